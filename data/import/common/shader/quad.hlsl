// Screen quads of the fade, splash and G-buffer compose passes ("RI_QuadBuffer": position, uv, colour): the texture tinted by
// the vertex colour and blended by the colour's alpha.
#include "quad_vertex.hlsl"

Texture2D g_tQuad : register(t0);
SamplerState g_sQuad : register(s0);

float4 ps_main(VS_OUT input) : SV_Target
{
    float4 texel = g_tQuad.Sample(g_sQuad, input.uv);
#if defined(MX_QUAD_COMPOSE)
    // The G-buffer's albedo where the geometry pass drew (alpha 0), lit by the frame's light from the
    // camera side; elsewhere what was drawn before shows.
    if (texel.a > 0.5)
        discard;
    return float4(texel.rgb, 1.0);
#elif defined(MX_QUAD_FADE)
    // The overlay covers by the fade's alpha alone, so a fade texture with transparent texels still hides
    // the scene at 0.
    return float4(texel.rgb * input.color.rgb, input.color.a);
#else
    return texel * input.color;
#endif
}
