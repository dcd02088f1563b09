// The particle pass. Each particle arrives as one record (position and half size, colour, angle and the
// layer's quad aspect, animation frame, normal): with a geometry shader the record is one point that the
// geometry stage expands into a camera-facing quad; without one (MX_PARTICLE_NOGS) the record comes four
// times with its corner in uv set 2 and the vertex stage places the corner. The pixel stage writes the
// texture times the particle's colour, premultiplied by its alpha, for the pass's blend state to add or
// lay over the particle buffer.
#include "common.hlsl"

cbuffer ParticleLayer : register(b2)
{
    row_major float4x4 g_colortransformcute; // 0-3
    row_major float4x4 g_colortransformdark; // 4-7
    float4 vDrawParams;                      // 8: per draw, z -1 for mirrored uvs
    float4 vCustomValues;                    // 9: per draw, the effect's custom values
    float4 g_fsoftedgedistance;              // 10
    float4 g_CameraOffset;                   // 11
    float4 vStepTexel;                       // 12: 1 / frames across, 1 / frames down, 1 / texels
    float4 vConfig;                          // 13
    float4 vSubDivAspect;                    // 14: frames across and down, quad aspect
    float4 vCornerUV;                        // 15: quad corners around the particle's centre
};

struct VS_PARTICLE
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float4 data0 : TEXCOORD0; // angle, 0, 0, aspect
    float4 data1 : TEXCOORD1; // frame, 0, 0, angle
    float4 normal : TEXCOORD3;
#ifdef MX_PARTICLE_NOGS
    float2 corner : TEXCOORD2;
#endif
};

struct PS_PARTICLE
{
    float4 position : SV_Position;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

// One corner (0..1 across and down) of the particle's quad, facing the camera.
PS_PARTICLE ParticleCorner(float4 positionAndSize, float4 color, float angle, float2 corner)
{
    PS_PARTICLE output;
    const float2 local = float2(lerp(vCornerUV.x, vCornerUV.z, corner.x), lerp(vCornerUV.y, vCornerUV.w, corner.y)) *
                         (2.0 * positionAndSize.w);
    const float s = sin(angle);
    const float c = cos(angle);
    float4 view = mul(float4(positionAndSize.xyz, 1.0), g_mWorldView);
    view.xy += float2(local.x * c - local.y * s, local.x * s + local.y * c);
    const float4x4 projection =
        float4x4(g_avFrameRegisters[0], g_avFrameRegisters[1], g_avFrameRegisters[2], g_avFrameRegisters[3]);
    output.position = mul(view, projection);
    output.color = color;
    output.uv = float2(vDrawParams.z < 0.0 ? 1.0 - corner.x : corner.x, corner.y);
    return output;
}

#ifdef MX_PARTICLE_NOGS
PS_PARTICLE vs_main(VS_PARTICLE input)
{
    return ParticleCorner(input.position, input.color, input.data0.x, input.corner);
}
#else
struct GS_PARTICLE
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float4 data0 : TEXCOORD0;
};

GS_PARTICLE vs_main(VS_PARTICLE input)
{
    GS_PARTICLE output;
    output.position = input.position;
    output.color = input.color;
    output.data0 = input.data0;
    return output;
}

[maxvertexcount(4)]
void gs_main(point GS_PARTICLE input[1], inout TriangleStream<PS_PARTICLE> stream)
{
    // The same quad as the four corners without a geometry shader, as a strip.
    stream.Append(ParticleCorner(input[0].position, input[0].color, input[0].data0.x, float2(0.0, 0.0)));
    stream.Append(ParticleCorner(input[0].position, input[0].color, input[0].data0.x, float2(0.0, 1.0)));
    stream.Append(ParticleCorner(input[0].position, input[0].color, input[0].data0.x, float2(1.0, 0.0)));
    stream.Append(ParticleCorner(input[0].position, input[0].color, input[0].data0.x, float2(1.0, 1.0)));
}
#endif

Texture2D BaseTexture : register(t0);
SamplerState BaseSampler : register(s0);

float4 ps_main(PS_PARTICLE input) : SV_Target
{
    const float4 color = mul(BaseTexture.Sample(BaseSampler, input.uv) * input.color, g_colortransformcute);
    return float4(color.rgb * color.a, color.a);
}
