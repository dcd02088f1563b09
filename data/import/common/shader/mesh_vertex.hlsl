// The vertex stage of cooked meshes (position, normal, uv 0, tangent): placed by the world-view-projection
// matrix, the normal turned into the world.
#include "common.hlsl"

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
