// Constant buffers every engine pass shares; the registers are the render interface's.
#ifndef MX_COMMON_HLSL
#define MX_COMMON_HLSL

cbuffer Frame : register(b0)
{
    float4 g_avFrameRegisters[24];
    float4 g_vLightDirection; // register 24: the direction light travels
    float4 g_vLightColor;     // register 25
};

cbuffer Object : register(b1)
{
    row_major float4x4 g_mWorldView;           // registers 0-3
    row_major float4x4 g_mWorldViewProjection; // registers 4-7
    row_major float4x4 g_mWorld;               // registers 8-11
};

#endif
