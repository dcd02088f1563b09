// Debug lines and shapes ("DEBUG_BUFFER": position, colour) and debug text ("DEBUG_FONT_BUFFER": position,
// uv, colour; the font's glyphs in the texture's alpha).
#include "common.hlsl"

struct VS_OUT
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 color : COLOR0;
};

#ifdef MX_DEBUG_FONT
Texture2D g_tFont : register(t0);
SamplerState g_sFont : register(s0);

VS_OUT vs_main(float3 position : POSITION, float2 uv : TEXCOORD0, float4 color : COLOR0)
{
    VS_OUT output;
    output.position = mul(float4(position, 1.0), g_mWorldViewProjection);
    output.uv = uv;
    output.color = color;
    return output;
}

float4 ps_main(VS_OUT input) : SV_Target
{
    return float4(input.color.rgb, input.color.a * g_tFont.Sample(g_sFont, input.uv).a);
}
#else
VS_OUT vs_main(float3 position : POSITION, float4 color : COLOR0)
{
    VS_OUT output;
    output.position = mul(float4(position, 1.0), g_mWorldViewProjection);
    output.uv = float2(0.0, 0.0);
    output.color = color;
    return output;
}

float4 ps_main(VS_OUT input) : SV_Target
{
    return input.color;
}
#endif
