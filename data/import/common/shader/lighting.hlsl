// The light pre-pass. The G-buffer holds the albedo (alpha 0 where geometry was drawn), the world normal
// mapped to 0..1, the material index and specular strength, and the depth (1 where nothing was drawn).
// Light passes add into the light buffer: the main directional light over the whole screen, point and spot
// lights over their volumes (a negative light's pass subtracts by its blend state); pixels whose stencil a
// light-exclusion box set are left out by the passes' stencil test. The ambient pass then composes the
// image: albedo times (ambient from the depth gradient, occluded + accumulated light), fogged by depth.
// The sun is masked by the screen-space shadow mask.
//   MX_LPP_DIRECTIONAL (MX_LPP_LOW_QUALITY: diffuse only), MX_LPP_POINT, MX_LPP_SPOT, MX_LPP_EXCLUSION,
//   MX_LPP_AMBIENT (MX_LPP_AMBIENT_LOW: no fog; MX_LPP_AMBIENT_MEDIUM: a flat ambient).
#include "common.hlsl"

cbuffer Custom : register(b2)
{
    float4 g_vCustom0;                    // c0: light position in view space, radius; ambient: region
    float4 g_vLightColorLocal;            // c1
    row_major float4x4 g_mInverseProjection; // c2-c5
    row_major float4x4 g_mView;           // c6-c9
    float4 g_vSpotCone;                   // c10: cos(half angle), 1 / (1 - cos)
    float4 g_vSpotAxis;                   // c11: the light's axis in view space
};

#define DEPTH_RANGE g_avFrameRegisters[12] // near, far, 1 / (far - near), far - near
#define FOG_RANGE g_avFrameRegisters[19]
#define AMBIENT_FADING g_avFrameRegisters[23]

// View-space position of a screen point (uv: row 0 on top) at a depth-buffer value.
float3 ViewPosition(float2 uv, float depth)
{
    const float4 ndc = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    const float4 view = mul(ndc, g_mInverseProjection);
    return view.xyz / view.w;
}

// View depth of a depth-buffer value of the camera's perspective (0 at the near plane, 1 at the far one);
// the full-screen quad draws without the camera's matrices, the depth range stays.
float ViewDepth(float depth)
{
    return DEPTH_RANGE.x * DEPTH_RANGE.y / (DEPTH_RANGE.y - depth * DEPTH_RANGE.w);
}

float3 ViewNormal(float3 worldNormal)
{
    return normalize(mul(worldNormal, (float3x3)g_mView));
}

#if defined(MX_LPP_EXCLUSION)

struct VS_IN
{
    float3 position : POSITION;
};

float4 vs_main(VS_IN input) : SV_Position
{
    return mul(float4(input.position, 1.0), g_mWorldViewProjection);
}

// Writes only the stencil (the pass has no colour target).
float4 ps_main(float4 position : SV_Position) : SV_Target
{
    return float4(0.0, 0.0, 0.0, 0.0);
}

#elif defined(MX_LPP_POINT) || defined(MX_LPP_SPOT)

Texture2D<float> DepthTexture : register(t0);
SamplerState DepthTexture_s : register(s0);
Texture2D NormalTexture : register(t1);
SamplerState NormalTexture_s : register(s1);

struct VS_IN
{
    float4 position : POSITION;
};

struct VOLUME_OUT
{
    float4 position : SV_Position;
    float3 view : TEXCOORD0; // the volume's surface in view space
};

VOLUME_OUT vs_main(VS_IN input)
{
    VOLUME_OUT output;
    output.position = mul(float4(input.position.xyz, 1.0), g_mWorldViewProjection);
    output.view = mul(float4(input.position.xyz, 1.0), g_mWorldView).xyz;
    return output;
}

float4 ps_main(VOLUME_OUT input) : SV_Target
{
    // The target is the G-buffer's size: its texels are read as they are, with no filtering to work out.
    const int3 texel = int3(input.position.xy, 0);
    const float depth = DepthTexture.Load(texel);
    if (depth >= 1.0)
        discard;
    // What the G-buffer holds lies on the ray through the volume's surface, at its own view depth: two
    // divisions, where the inverse projection would take five.
    const float3 p = input.view * (ViewDepth(depth) / input.view.z);
    const float3 toLight = g_vCustom0.xyz - p;
    const float distance = length(toLight);
    const float3 l = toLight / max(distance, 0.0001);
    float falloff = saturate(1.0 - distance / g_vCustom0.w);
    falloff *= falloff;
#if defined(MX_LPP_SPOT)
    const float along = dot(-l, normalize(g_vSpotAxis.xyz));
    falloff *= saturate((along - g_vSpotCone.x) * g_vSpotCone.y);
#endif
    // Most of a volume's pixels lie out of the light's reach (or outside its cone): they would add
    // nothing, so they are dropped before the normal is read.
    if (falloff <= 0.0)
        discard;
    const float3 n = ViewNormal(NormalTexture.Load(texel).xyz * 2.0 - 1.0);
    const float diffuse = saturate(dot(n, l));
    return float4(g_vLightColorLocal.rgb * diffuse * falloff, 0.0);
}

#elif defined(MX_LPP_DIRECTIONAL)

// Its depth test leaves out the sky (depth 1) before the pixel stage, which drops those pixels too.
#define MX_QUAD_AT_FAR 1
#include "quad_vertex.hlsl"

Texture2D<float> DepthTexture : register(t0);
SamplerState DepthTexture_s : register(s0);
Texture2D NormalTexture : register(t1);
SamplerState NormalTexture_s : register(s1);
Texture2D ShadowMask : register(t2);
SamplerState ShadowMask_s : register(s2);

float4 ps_main(VS_OUT input) : SV_Target
{
    // The target is the G-buffer's size: its texels are read as they are. The depth test has left out the
    // sky already; only the highlight needs the depth.
    const int3 texel = int3(input.position.xy, 0);
    // Green: how much of the sun reaches the pixel. The mask may be smaller than the screen.
    const float sun = ShadowMask.SampleLevel(ShadowMask_s, input.uv, 0.0).g;
    const float3 worldNormal = normalize(NormalTexture.Load(texel).xyz * 2.0 - 1.0);
    const float3 towardLight = -normalize(g_vLightDirection.xyz);
    const float diffuse = saturate(dot(worldNormal, towardLight));
    float3 light = g_vLightColor.rgb * diffuse * sun;
#if !defined(MX_LPP_LOW_QUALITY)
    // A highlight toward the viewer.
    const float3 p = ViewPosition(input.uv, DepthTexture.Load(texel));
    const float3 n = ViewNormal(worldNormal);
    const float3 l = normalize(mul(towardLight, (float3x3)g_mView));
    const float3 h = normalize(l - normalize(p));
    light += g_vLightColor.rgb * sun * (diffuse > 0.0 ? 0.35 * pow(saturate(dot(n, h)), 24.0) : 0.0);
#endif
    return float4(light, 0.0);
}

#elif defined(MX_LPP_AMBIENT)

#include "quad_vertex.hlsl"

Texture2D DiffuseResult : register(t0);
SamplerState DiffuseResult_s : register(s0);
Texture2D<float> LPP_Depth : register(t1);
SamplerState LPP_Depth_s : register(s1);
Texture2D LPP_Result : register(t2);
SamplerState LPP_Result_s : register(s2);
Texture2D DepthAmbientGradient : register(t3);
SamplerState DepthAmbientGradient_s : register(s3);
Texture2D DepthFogGradient : register(t4);
SamplerState DepthFogGradient_s : register(s4);
Texture2D ShadowResult : register(t5);
SamplerState ShadowResult_s : register(s5);

float4 ps_main(VS_OUT input) : SV_Target
{
    // The target is the G-buffer's size: its texels are read as they are (the occlusion, smaller, is
    // filtered).
    const int3 texel = int3(input.position.xy, 0);
    const float4 albedo = DiffuseResult.Load(texel);
    const float depth = LPP_Depth.Load(texel);
    const float z = ViewDepth(depth);
    const float3 light = LPP_Result.Load(texel).rgb;
#if defined(MX_LPP_AMBIENT_MEDIUM)
    const float3 ambient = float3(0.22, 0.22, 0.24);
#else
    // A region, when one applies, spans the gradient instead of the ambient fading range.
    const float u = g_vCustom0.z != 0.0 ? saturate((z - g_vCustom0.x) * g_vCustom0.z)
                                        : saturate((z - AMBIENT_FADING.x) * AMBIENT_FADING.z);
    const float3 ambient = DepthAmbientGradient.SampleLevel(DepthAmbientGradient_s, float2(u, 0.5), 0.0).rgb;
#endif
    // Ambient occlusion shades the ambient term only, at half strength. It and the gradients are only ever
    // magnified here: their top level is read without working out a level of detail.
    const float occlusion = lerp(1.0, ShadowResult.SampleLevel(ShadowResult_s, input.uv, 0.0).r, 0.5);
    float3 color = albedo.rgb * (ambient * occlusion + light);
#if !defined(MX_LPP_AMBIENT_LOW)
    const float t = saturate((z - FOG_RANGE.x) * FOG_RANGE.z);
    const float4 fog = DepthFogGradient.SampleLevel(DepthFogGradient_s, float2(t, 0.5), 0.0);
    color = lerp(color, fog.rgb, t * fog.a);
#endif
    return float4(color, 1.0);
}

#endif
