// Shadows, screen-space passes and the sky of the sample pipeline.
//   MX_SHADOW_DEPTH: mesh depth into the first cascade's tile of the shadow atlas (the frame's view is the
//     light's, the projection the cascade's).
//   MX_SHADOW_MASK: "Shadow_ScreenResult_Cascaded": each pixel of the view's depth taken into light space
//     and compared with the atlas; green 1 where the sun reaches it, 0 in shadow (red stays 32 / 255, as a
//     mask cleared with shadows off).
//   MX_SSAO, MX_SSAO_BLUR: occlusion from the depth turned by the noise texture (red, the view depth packed
//     in green and blue), and its separable, depth-aware blur (both drawn at whatever size the pipeline
//     gives their targets).
//   MX_DOF (MX_DOF_PASSTHROUGH): blur by depth outside the focus range, or the image as it is.
//   MX_AA (MX_AA_TONEMAP_ONLY): a luminance-edge blend, then the colour matrix; or the matrix alone.
//   MX_SKY: the sky cube at the far plane, sampled along the direction from its centre.
#include "common.hlsl"

#define DEPTH_RANGE g_avFrameRegisters[12] // near, far, 1 / (far - near), far - near

struct tCascade
{
    row_major float4x4 m_mProjection;
    float4 m_vOffset;
    float4 m_vScale; // w is 1 for a cascade in use, 0 beyond the count
};

cbuffer ShadowData : register(b6)
{
    row_major float4x4 g_mShadowView; // light view, or view-to-light while the mask is drawn
    tCascade g_aCascades[4];
};

#if defined(MX_SHADOW_DEPTH)

struct VS_IN
{
    float4 position : POSITION;
};

float4 vs_main(VS_IN input) : SV_Position
{
    const float4 light = mul(float4(input.position.xyz, 1.0), g_mWorldView);
    return mul(light, g_aCascades[0].m_mProjection);
}

float4 ps_main(float4 position : SV_Position) : SV_Target
{
    return float4(0.0, 0.0, 0.0, 0.0);
}

#elif defined(MX_SKY)

TextureCube g_tSky : register(t0);
SamplerState g_sSky : register(s0);

struct SKY_IN
{
    float3 position : POSITION;
    float3 normal : NORMAL;
};

struct SKY_OUT
{
    float4 position : SV_Position;
    float3 direction : TEXCOORD0;
};

SKY_OUT vs_main(SKY_IN input)
{
    SKY_OUT output;
    const float4 clip = mul(float4(input.position, 1.0), g_mWorldViewProjection);
    // Just inside the far plane: drawn only where nothing nearer was, never clipped away.
    output.position = float4(clip.xy, clip.w * 0.99999, clip.w);
    output.direction = input.normal;
    return output;
}

float4 ps_main(SKY_OUT input) : SV_Target
{
    // The cube's faces are far smaller than the screen: always magnified, read at the top level. A cube
    // is read along a direction of any length.
    return float4(g_tSky.SampleLevel(g_sSky, input.direction, 0.0).rgb, 1.0);
}

#else

#include "quad_vertex.hlsl"

cbuffer Custom : register(b2)
{
    float4 g_avCustom[14];
};

// View-space position of a screen point (uv: row 0 on top) at a depth-buffer value, through the inverse
// projection held from register `first`.
float3 PostViewPosition(float2 uv, float depth, int first)
{
    const float4 ndc = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    const float4 view = ndc.x * g_avCustom[first] + ndc.y * g_avCustom[first + 1] + ndc.z * g_avCustom[first + 2] +
                        ndc.w * g_avCustom[first + 3];
    return view.xyz / view.w;
}

float PostViewDepth(float depth)
{
    return DEPTH_RANGE.x * DEPTH_RANGE.y / (DEPTH_RANGE.y - depth * DEPTH_RANGE.w);
}

// The occlusion target carries the view depth beside the occlusion, as a fraction of the far plane in two
// 8-bit channels: sixteen bits, and linear, so a filtered tap unpacks to the average of its texels' depths.
float2 PackBlurDepth(float z)
{
    const float scaled = floor(saturate(z / DEPTH_RANGE.y) * 65535.0 + 0.5);
    const float high = floor(scaled / 256.0);
    return float2(high, scaled - high * 256.0) / 255.0;
}

float UnpackBlurDepth(float2 packed)
{
    return (packed.x * 256.0 + packed.y) * (255.0 / 65535.0) * DEPTH_RANGE.y;
}

#if defined(MX_SHADOW_MASK)

Texture2D<float> DepthTexture : register(t0);
SamplerState DepthTexture_s : register(s0);
Texture2D<float> ShadowTexture : register(t1);
SamplerState ShadowTexture_s : register(s1);

float4 ps_main(VS_OUT input) : SV_Target
{
    // The mask may be smaller than the view's depth: each of its texels takes the depth under its centre.
    float depthWidth, depthHeight;
    DepthTexture.GetDimensions(depthWidth, depthHeight);
    const float depth = DepthTexture.Load(int3(input.uv * float2(depthWidth, depthHeight), 0));
    if (depth >= 1.0)
        return float4(32.0 / 255.0, 1.0, 1.0, 1.0);
    const float3 view = PostViewPosition(input.uv, depth, 4);
    const float4 light = mul(float4(view, 1.0), g_mShadowView);
    float width, height;
    ShadowTexture.GetDimensions(width, height);
    const float tiles = max(floor(width / height + 0.5), 1.0);
    float lit = 1.0;
    [unroll] for (int k = 0; k < 4; ++k)
    {
        const tCascade cascade = g_aCascades[k];
        if (cascade.m_vScale.w == 0.0)
            break;
        const float3 tc = light.xyz * cascade.m_vScale.xyz + cascade.m_vOffset.xyz;
        if (all(tc.xy >= 0.0) && all(tc.xy <= 1.0))
        {
            const float2 atlas = float2((tc.x + k) / tiles, tc.y);
            const float stored = ShadowTexture.SampleLevel(ShadowTexture_s, atlas, 0.0);
            // About 20 world units of the cascade's depth range, so a surface does not shadow itself.
            lit = tc.z - 0.00001 > stored ? 0.0 : 1.0;
            break;
        }
    }
    return float4(32.0 / 255.0, lit, 1.0, 1.0);
}

#elif defined(MX_SSAO)

Texture2D<float> DepthTexture : register(t0);
SamplerState DepthTexture_s : register(s0);
Texture2D NormalTexture : register(t1);
SamplerState NormalTexture_s : register(s1);
Texture2D NoiseTexture : register(t2);
SamplerState NoiseTexture_s : register(s2);

// c8.x the projection's x scale, c12 (power, radius, falloff depth, intensity), c13 (bias). Drawn at any
// size over the full-size depth: two pairs of opposite taps on a cross turned by the noise, each a plain
// texel load. A pair whose taps are together nearer than the point lies in a hollow: the point is occluded.
// A plane never is (its view depth curves away from the camera), nor is a point beside a silhouette far in
// front of it (the falloff).
float4 ps_main(VS_OUT input) : SV_Target
{
    float width, height;
    DepthTexture.GetDimensions(width, height);
    const float2 size = float2(width, height);
    const int2 pixel = int2(input.uv * size);
    const float depth = DepthTexture.Load(int3(pixel, 0));
    if (depth >= 1.0)
        return float4(1.0, PackBlurDepth(DEPTH_RANGE.y), 1.0);
    const float z = PostViewDepth(depth);
    // The noise turns the cross per target pixel, repeating every four.
    float2 turn = NoiseTexture.Load(int3(int2(input.position.xy) & 3, 0)).xy;
    turn *= rsqrt(max(dot(turn, turn), 1e-4));
    // The radius in the world, as pixels at this depth.
    const float2 reach = turn * (g_avCustom[12].y * g_avCustom[8].x * 0.5 * width / max(z, 1.0));
    const int2 across = int2(reach);
    const int2 along = int2(-reach.y, reach.x);
    const int2 limit = int2(size) - 1;
    float occlusion = 0.0;
    [unroll] for (int i = 0; i < 2; ++i)
    {
        const int2 offset = i == 0 ? across : along;
        const float a = PostViewDepth(DepthTexture.Load(int3(clamp(pixel + offset, int2(0, 0), limit), 0)));
        const float b = PostViewDepth(DepthTexture.Load(int3(clamp(pixel - offset, int2(0, 0), limit), 0)));
        const float hollow = 2.0 * z - a - b;
        occlusion += saturate((hollow - g_avCustom[13].x) / g_avCustom[12].y) *
                     step(hollow, g_avCustom[12].z);
    }
    const float ao = pow(saturate(1.0 - occlusion * 0.5 * g_avCustom[12].w), g_avCustom[12].x);
    return float4(ao, PackBlurDepth(z), 1.0);
}

#elif defined(MX_SSAO_BLUR)

Texture2D BaseTexture : register(t0);
SamplerState BaseTexture_s : register(s0);

// c0: the step between taps, across or down. Three taps, the outer two filtered between two texels each,
// so one direction spans five; taps across a depth edge do not bleed into it. The depth comes with the
// occlusion (green and blue), so the blur reads one texture; it passes the centre's depth on unblurred.
// The target is the texture's size: the centre is its own texel, read as it is.
float4 ps_main(VS_OUT input) : SV_Target
{
    const float4 centre = BaseTexture.Load(int3(input.position.xy, 0));
    const float z = UnpackBlurDepth(centre.gb);
    float sum = centre.r * 2.0;
    float weight = 2.0;
    [unroll] for (int i = -1; i <= 1; i += 2)
    {
        const float4 tap = BaseTexture.SampleLevel(BaseTexture_s, input.uv + g_avCustom[0].xy * i, 0.0);
        const float w = saturate(1.0 - abs(UnpackBlurDepth(tap.gb) - z) / 50.0);
        sum += tap.r * w;
        weight += w;
    }
    return float4(sum / weight, centre.gb, 1.0);
}

#elif defined(MX_DOF)

Texture2D<float> DepthTexture : register(t0);
SamplerState DepthTexture_s : register(s0);
Texture2D HiTexture : register(t1);
SamplerState HiTexture_s : register(s1);

// c0 (focus start, focus end), c1 (1 / w, 1 / h, 4 / w, 4 / h).
float4 ps_main(VS_OUT input) : SV_Target
{
    const float4 sharp = HiTexture.Load(int3(input.position.xy, 0));
#if defined(MX_DOF_PASSTHROUGH)
    return sharp;
#else
    const float z = PostViewDepth(DepthTexture.Sample(DepthTexture_s, input.uv));
    // Sharp up to the end of the focus range, fully soft one range length beyond it.
    const float blur = saturate((z - g_avCustom[0].y) / max(g_avCustom[0].y - g_avCustom[0].x, 1.0));
    if (blur <= 0.0)
        return sharp;
    float4 soft = float4(0.0, 0.0, 0.0, 0.0);
    [unroll] for (int y = -1; y <= 1; ++y)
        [unroll] for (int x = -1; x <= 1; ++x)
            soft += HiTexture.Sample(HiTexture_s, input.uv + float2(x, y) * g_avCustom[1].zw * 0.5);
    return lerp(sharp, soft / 9.0, saturate(blur));
#endif
}

#elif defined(MX_AA)

Texture2D g_tImage : register(t0);
SamplerState g_sImage : register(s0);

// c0-c3 the colour matrix (rows), c4 (1 / width, 1 / height).
float3 Grade(float3 color)
{
    const float4 c = float4(color, 1.0);
    return saturate(float3(dot(g_avCustom[0], c), dot(g_avCustom[1], c), dot(g_avCustom[2], c)));
}

float Luma(float3 c)
{
    return dot(c, float3(0.299, 0.587, 0.114));
}

float4 ps_main(VS_OUT input) : SV_Target
{
    // The image is the target's size: its texels are read as they are, the neighbours clamped to it.
    const int2 pixel = int2(input.position.xy);
    const float3 centre = g_tImage.Load(int3(pixel, 0)).rgb;
#if defined(MX_AA_TONEMAP_ONLY)
    return float4(Grade(centre), 1.0);
#else
    float width, height;
    g_tImage.GetDimensions(width, height);
    const int2 last = int2(width, height) - 1;
    const float3 n = g_tImage.Load(int3(pixel.x, max(pixel.y - 1, 0), 0)).rgb;
    const float3 s = g_tImage.Load(int3(pixel.x, min(pixel.y + 1, last.y), 0)).rgb;
    const float3 w = g_tImage.Load(int3(max(pixel.x - 1, 0), pixel.y, 0)).rgb;
    const float3 e = g_tImage.Load(int3(min(pixel.x + 1, last.x), pixel.y, 0)).rgb;
    const float lc = Luma(centre);
    const float lo = min(lc, min(min(Luma(n), Luma(s)), min(Luma(w), Luma(e))));
    const float hi = max(lc, max(max(Luma(n), Luma(s)), max(Luma(w), Luma(e))));
    // Flat regions stay exactly as they are; only luminance edges are softened.
    if (hi - lo < max(0.0312, hi * 0.125))
        return float4(Grade(centre), 1.0);
    const float3 blended = (centre * 4.0 + n + s + w + e) / 8.0;
    return float4(Grade(blended), 1.0);
#endif
}

#endif
#endif
