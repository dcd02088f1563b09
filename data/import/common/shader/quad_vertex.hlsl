// The vertex stage of textured, vertex-coloured quads ("RI_QuadBuffer": position, uv, colour), placed by
// the world-view-projection matrix (MX_QUAD_AT_FAR: at the far plane's depth).
#include "common.hlsl"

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
#if defined(MX_QUAD_AT_FAR)
    // On the far plane: with a "greater" depth test the quad leaves out the pixels nothing was drawn over.
    output.position.z = output.position.w;
#endif
    output.uv = input.uv;
    output.color = input.color;
    return output;
}
