// The geometry pass: cooked meshes (position, normal, uv 0) written into the G-buffer. Target 0 holds the
// albedo (diffuse texture times the material's ambient colour) with alpha 0 where geometry was drawn,
// target 1 the world normal mapped to 0..1, target 2 the material's table index as a byte in red and its
// specular strength / 255 in green. The game's exposed shape value w whitens the albedo (0 none, 1 white):
// a hit flashes its target.
#include "mesh_vertex.hlsl"

cbuffer Material : register(b7)
{
    float4 g_vSpecular;        // multiplier, strength
    float4 g_vAmbientColor;    // rgb, alpha-test threshold
    float4 g_vAmbientAndIndex; // ambient multiplier, (table index + 0.5) / 255
    float4 g_vAmbient;
    float4 g_vRimColor;
    float4 g_vRimParams;
};

cbuffer GameLogic : register(b9)
{
    float4 g_vGameLogicExposed;
};

Texture2D g_tDiffuse : register(t0);
SamplerState g_sDiffuse : register(s0);

struct PS_OUT
{
    float4 albedo : SV_Target0;
    float4 normal : SV_Target1;
    float4 material : SV_Target2;
};

PS_OUT ps_main(VS_OUT input)
{
    PS_OUT output;
    const float4 texel = g_tDiffuse.Sample(g_sDiffuse, input.uv);
    const float whiteout = saturate(g_vGameLogicExposed.w);
    output.albedo = float4(lerp(texel.rgb * g_vAmbientColor.rgb, float3(1.0, 1.0, 1.0), whiteout), 0.0);
    output.normal = float4(normalize(input.normal) * 0.5 + 0.5, 1.0);
    output.material = float4(g_vAmbientAndIndex.y, g_vSpecular.y / 255.0, 0.0, 1.0);
    return output;
}
