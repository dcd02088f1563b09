// Textured, vertex-coloured quads of the render interface ("RI_QuadBuffer": position, uv, colour).
#include "common.hlsl"

Texture2D g_tDiffuse : register(t0);
SamplerState g_sDiffuse : register(s0);

struct VS_IN
{
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 color : COLOR0;
};

struct VS_OUT
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 color : COLOR0;
};

VS_OUT vs_main(VS_IN input)
{
    VS_OUT output;
    output.position = mul(float4(input.position, 1.0), g_mWorldViewProjection);
    output.uv = input.uv;
    output.color = input.color;
    return output;
}

float4 ps_main(VS_OUT input) : SV_Target
{
    return g_tDiffuse.Sample(g_sDiffuse, input.uv) * input.color;
}
