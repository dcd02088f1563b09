// Cooked meshes (position, normal, uv 0, tangent) drawn with one diffuse texture, a material colour and
// the frame's light.
#include "common.hlsl"

cbuffer Material : register(b7)
{
    float4 g_vDiffuseColor;
};

Texture2D g_tDiffuse : register(t0);
SamplerState g_sDiffuse : register(s0);

struct VS_IN
{
    float4 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};

struct VS_OUT
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float3 normal : NORMAL0;
};

VS_OUT vs_main(VS_IN input)
{
    VS_OUT output;
    output.position = mul(float4(input.position.xyz, 1.0), g_mWorldViewProjection);
    output.uv = input.uv;
    output.normal = mul(input.normal, (float3x3)g_mWorld);
    return output;
}

float4 ps_main(VS_OUT input) : SV_Target
{
    const float3 normal = normalize(input.normal);
    const float lit = saturate(dot(normal, -normalize(g_vLightDirection.xyz + float3(0.0, 0.0, -1e-4))));
    const float4 texel = g_tDiffuse.Sample(g_sDiffuse, input.uv) * g_vDiffuseColor;
    return float4(texel.rgb * (0.3 + lit * g_vLightColor.rgb), texel.a);
}
