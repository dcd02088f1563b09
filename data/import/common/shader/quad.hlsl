// Screen quads of the fade and splash passes ("RI_QuadBuffer": position, uv, colour): the texture tinted by
// the vertex colour and blended by the colour's alpha.
#include "quad_vertex.hlsl"

Texture2D g_tQuad : register(t0);
SamplerState g_sQuad : register(s0);

float4 ps_main(VS_OUT input) : SV_Target
{
    float4 texel = g_tQuad.Sample(g_sQuad, input.uv);
#ifdef MX_QUAD_FADE
    // The overlay covers by the fade's alpha alone, so a fade texture with transparent texels still hides
    // the scene at 0.
    return float4(texel.rgb * input.color.rgb, input.color.a);
#else
    return texel * input.color;
#endif
}
