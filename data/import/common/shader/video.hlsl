// Movie pictures from the decoder's planes: Y, Cb and Cr in single-channel textures, the chroma planes
// halved across (4:2:0, 4:2:2) and down (4:2:0) as their size tells. The quad's texture coordinates are
// texels of the Y plane, so the picture's place inside the decoded frame rides on them. Each texel is
// converted with the player's integer formula, then filtered as a linear sampler filters an RGB picture:
// the same image the player's RGB rows give.
#include "quad_vertex.hlsl"

Texture2D<float> g_tLuma : register(t0);
SamplerState g_tLuma_s : register(s0);
Texture2D<float> g_tCb : register(t1);
SamplerState g_tCb_s : register(s1);
Texture2D<float> g_tCr : register(t2);
SamplerState g_tCr_s : register(s2);

int PlaneByte(Texture2D<float> plane, int2 texel)
{
    return int(plane.Load(int3(texel, 0)) * 255.0 + 0.5);
}

// c = 298 (Y - 16) + 128, d = Cb - 128, e = Cr - 128; R = (c + 409 e) >> 8, G = (c - 100 d - 208 e) >> 8,
// B = (c + 516 d) >> 8, each clamped to 0..255.
float3 TexelColour(int2 texel, int2 chromaShift)
{
    const int c = 298 * (PlaneByte(g_tLuma, texel) - 16) + 128;
    const int2 chroma = texel >> chromaShift;
    const int d = PlaneByte(g_tCb, chroma) - 128;
    const int e = PlaneByte(g_tCr, chroma) - 128;
    const int3 rgb = int3(c + 409 * e, c - 100 * d - 208 * e, c + 516 * d) >> 8;
    return float3(clamp(rgb, 0, 255)) / 255.0;
}

float4 ps_main(VS_OUT input) : SV_Target
{
    float lumaWidth, lumaHeight, chromaWidth, chromaHeight;
    g_tLuma.GetDimensions(lumaWidth, lumaHeight);
    g_tCb.GetDimensions(chromaWidth, chromaHeight);
    const int2 shift = int2(chromaWidth < lumaWidth ? 1 : 0, chromaHeight < lumaHeight ? 1 : 0);
    const int2 last = int2(lumaWidth, lumaHeight) - 1;
    // The four texels around the sample point, clamped to the plane's edge.
    const float2 at = input.uv - 0.5;
    const float2 base = floor(at);
    const float2 weight = at - base;
    const int2 t0 = clamp(int2(base), int2(0, 0), last);
    const int2 t1 = clamp(int2(base) + 1, int2(0, 0), last);
    const float3 top = lerp(TexelColour(t0, shift), TexelColour(int2(t1.x, t0.y), shift), weight.x);
    const float3 bottom = lerp(TexelColour(int2(t0.x, t1.y), shift), TexelColour(t1, shift), weight.x);
    return float4(lerp(top, bottom, weight.y), 1.0) * input.color;
}
