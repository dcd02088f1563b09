// Cooked meshes (position, normal, uv 0, tangent) drawn with one diffuse texture, a material colour and
// the frame's light.
#include "mesh_vertex.hlsl"

cbuffer Material : register(b7)
{
    float4 g_vDiffuseColor;
};

Texture2D g_tDiffuse : register(t0);
SamplerState g_sDiffuse : register(s0);

float4 ps_main(VS_OUT input) : SV_Target
{
    const float3 normal = normalize(input.normal);
    const float lit = saturate(dot(normal, -normalize(g_vLightDirection.xyz + float3(0.0, 0.0, -1e-4))));
    const float4 texel = g_tDiffuse.Sample(g_sDiffuse, input.uv) * g_vDiffuseColor;
    return float4(texel.rgb * (0.3 + lit * g_vLightColor.rgb), texel.a);
}
