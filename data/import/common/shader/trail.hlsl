// Trail ribbons ("Trail_VB": position, uv with the fade of the point as its third value, colour): the
// texture along the ribbon, tinted and faded towards its ends.
#include "common.hlsl"

Texture2D g_tTrail : register(t0);
SamplerState g_sTrail : register(s0);

struct VS_OUT
{
    float4 position : SV_Position;
    float3 uv : TEXCOORD0;
    float4 color : COLOR0;
};

VS_OUT vs_main(float3 position : POSITION, float3 uv : TEXCOORD0, float4 color : COLOR0)
{
    VS_OUT output;
    output.position = mul(float4(position, 1.0), g_mWorldViewProjection);
    output.uv = uv;
    output.color = color;
    return output;
}

float4 ps_main(VS_OUT input) : SV_Target
{
    float4 texel = g_tTrail.Sample(g_sTrail, input.uv.xy);
    return float4(texel.rgb * input.color.rgb, texel.a * input.color.a * input.uv.z);
}
