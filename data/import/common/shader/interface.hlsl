// Textured, vertex-coloured quads of the render interface ("RI_QuadBuffer": position, uv, colour).
#include "quad_vertex.hlsl"

Texture2D g_tDiffuse : register(t0);
SamplerState g_sDiffuse : register(s0);

float4 ps_main(VS_OUT input) : SV_Target
{
    return g_tDiffuse.Sample(g_sDiffuse, input.uv) * input.color;
}
