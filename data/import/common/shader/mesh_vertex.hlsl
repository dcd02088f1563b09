// The vertex stage of cooked meshes (position, normal, uv 0, tangent): placed by the world-view-projection
// matrix, the normal turned into the world. With MX_SKINNED defined the mesh is skinned first: each vertex
// names four bones (uv set 6) with their weights (uv set 7), and the bone rows (buffer 8) turn and move it
// from the bind pose into the pose.
#include "common.hlsl"

#ifdef MX_SKINNED
cbuffer Bones : register(b8)
{
    float4 g_avBoneTranslation[256];
    float4 g_avBoneRotation[256]; // quaternions
    float4 g_avBoneModel[256];    // model-space position, accumulated scale in w
};

float3 RotateByQuaternion(float4 q, float3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}
#endif

struct VS_IN
{
    float4 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
#ifdef MX_SKINNED
    float4 bones : TEXCOORD6;
    float4 weights : TEXCOORD7;
#endif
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
    float3 position = input.position.xyz;
    float3 normal = input.normal;
#ifdef MX_SKINNED
    float3 skinnedPosition = float3(0.0, 0.0, 0.0);
    float3 skinnedNormal = float3(0.0, 0.0, 0.0);
    for (int i = 0; i < 4; ++i)
    {
        const uint bone = min((uint)input.bones[i], 255u);
        const float weight = input.weights[i];
        const float4 rotation = g_avBoneRotation[bone];
        skinnedPosition += weight * (RotateByQuaternion(rotation, position) + g_avBoneTranslation[bone].xyz);
        skinnedNormal += weight * RotateByQuaternion(rotation, normal);
    }
    position = skinnedPosition;
    normal = skinnedNormal;
#endif
    output.position = mul(float4(position, 1.0), g_mWorldViewProjection);
    output.uv = input.uv;
    output.normal = mul(normal, (float3x3)g_mWorld);
    return output;
}
