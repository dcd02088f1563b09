// Device-independent descriptions of fixed-function GPU state: blending, depth and stencil, rasterisation,
// sampling and the role of a texture slot. They are stored inside shader data, so member order is archive
// order. A back end derives a device class from each group and builds its state object in
// CreateDeviceState; the content hash lets it skip rebinding a group equal to the one bound last.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXReflectedDataType.h"

#include <cstdint>

// Value 0 of several enumerations is reserved; a back end maps it to the first real value.
enum eTextureAddressMode : int32_t
{
    TEXTURE_ADDRESS_RESERVED_0,
    TEXTURE_ADDRESS_WRAP,
    TEXTURE_ADDRESS_MIRROR,
    TEXTURE_ADDRESS_CLAMP,
    TEXTURE_ADDRESS_BORDER,
    TEXTURE_ADDRESS_MIRROR_ONCE,
};

enum eFilterMode : int32_t
{
    FILTER_MIN_MAG_MIP_POINT,
    FILTER_MIN_MAG_POINT_MIP_LINEAR,
    FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT,
    FILTER_MIN_POINT_MAG_MIP_LINEAR,
    FILTER_MIN_LINEAR_MAG_MIP_POINT,
    FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR,
    FILTER_MIN_MAG_LINEAR_MIP_POINT,
    FILTER_MIN_MAG_MIP_LINEAR,
    FILTER_ANISOTROPIC,
    FILTER_COMPARISON_MIN_MAG_MIP_POINT,
    FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR,
    FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT,
    FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR,
    FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT,
    FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR,
    FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT,
    FILTER_COMPARISON_MIN_MAG_MIP_LINEAR,
    FILTER_COMPARISON_ANISOTROPIC,
    // The renderer's choice: trilinear, or anisotropic when anisotropy is configured.
    FILTER_DEFAULT,
};

enum eBlendOp : int32_t
{
    BLEND_OP_RESERVED_0,
    BLEND_OP_ADD,
    BLEND_OP_SUBTRACT,
    BLEND_OP_REV_SUBTRACT,
    BLEND_OP_MIN,
    BLEND_OP_MAX,
};

// No gaps: from BLEND_BLEND_FACTOR on the values sit two below the usual device numbering.
enum eBlendMode : int32_t
{
    BLEND_RESERVED_0,
    BLEND_ZERO,
    BLEND_ONE,
    BLEND_SRC_COLOR,
    BLEND_INV_SRC_COLOR,
    BLEND_SRC_ALPHA,
    BLEND_INV_SRC_ALPHA,
    BLEND_DEST_ALPHA,
    BLEND_INV_DEST_ALPHA,
    BLEND_DEST_COLOR,
    BLEND_INV_DEST_COLOR,
    BLEND_SRC_ALPHA_SAT,
    BLEND_BLEND_FACTOR,
    BLEND_INV_BLEND_FACTOR,
    BLEND_SRC1_COLOR,
    BLEND_INV_SRC1_COLOR,
    BLEND_SRC1_ALPHA,
    BLEND_INV_SRC1_ALPHA,
};

enum eComparisonFunc : int32_t
{
    COMPARISON_RESERVED_0,
    COMPARISON_NEVER,
    COMPARISON_LESS,
    COMPARISON_EQUAL,
    COMPARISON_LESS_EQUAL,
    COMPARISON_GREATER,
    COMPARISON_NOT_EQUAL,
    COMPARISON_GREATER_EQUAL,
    COMPARISON_ALWAYS,
};

enum eStencilOp : int32_t
{
    STENCIL_OP_RESERVED_0,
    STENCIL_OP_KEEP,
    STENCIL_OP_ZERO,
    STENCIL_OP_REPLACE,
    STENCIL_OP_INCR_SAT,
    STENCIL_OP_DECR_SAT,
    STENCIL_OP_INVERT,
    STENCIL_OP_INCR,
    STENCIL_OP_DECR,
};

// Both reserved values draw as wireframe.
enum eFillMode : int32_t
{
    FILL_RESERVED_0,
    FILL_RESERVED_1,
    FILL_WIREFRAME,
    FILL_SOLID,
};

enum eCullMode : int32_t
{
    CULL_RESERVED_0,
    CULL_NONE,
    CULL_FRONT,
    CULL_BACK,
};

enum eTextureType : int32_t
{
    TEXTURE_TYPE_DIFFUSE,
    TEXTURE_TYPE_NORMAL,
    TEXTURE_TYPE_SPECULAR,
    TEXTURE_TYPE_CUSTOM,
};

#define MX_STATE_ENUM_TABLE(Enum, Count)                                                                     \
    template <> struct MXEnumDeclaration<Enum>                                                               \
    {                                                                                                        \
        static constexpr int32_t kCount = Count;                                                             \
        static void Declare(MXEnumConverterBase& table);                                                     \
    };
MX_STATE_ENUM_TABLE(eTextureAddressMode, 6)
// Nineteen names and no "[NONE]": FILTER_DEFAULT is the closing entry.
MX_STATE_ENUM_TABLE(eFilterMode, 18)
MX_STATE_ENUM_TABLE(eBlendOp, 6)
MX_STATE_ENUM_TABLE(eBlendMode, 18)
MX_STATE_ENUM_TABLE(eComparisonFunc, 9)
MX_STATE_ENUM_TABLE(eStencilOp, 9)
MX_STATE_ENUM_TABLE(eFillMode, 4)
MX_STATE_ENUM_TABLE(eCullMode, 4)
MX_STATE_ENUM_TABLE(eTextureType, 4)
#undef MX_STATE_ENUM_TABLE

// h = (h × 65) XOR ((h >> 25) + b) over the bytes, each taken as a signed byte. Identifies a group's
// content within one run; never stored.
uint32_t MXStateGroupHash(const uint8_t* pBytes, uint32_t ulCount, uint32_t ulHash = 0);

class MXStateGroupBlend
{
    MX_DECLARE_REFLECTED_TYPE(MXStateGroupBlend)

    MXStateGroupBlend() = default;
    virtual ~MXStateGroupBlend() = default;
    // Equal hashes and equal stored members.
    virtual bool IsEqual(const MXStateGroupBlend& other) const;
    // Stores the content hash, then builds the device state.
    virtual void Commit();
    virtual void CreateDeviceState() {}

    uint32_t GetHash() const { return m_ulHash; }

    uint8_t m_ucBlendMask = 0; // bit i: blending on render target i
    bool m_bSeparateAlphaBlend = false;
    eBlendOp m_eBlendOp = BLEND_OP_ADD;
    eBlendMode m_eSrcBlend = BLEND_ONE;
    eBlendMode m_eDestBlend = BLEND_ONE;
    eBlendOp m_eBlendOpAlpha = BLEND_OP_ADD;
    eBlendMode m_eSrcBlendAlpha = BLEND_ONE;
    eBlendMode m_eDestBlendAlpha = BLEND_ONE;
    uint32_t m_ulColorWriteMask = 0xFFFFFFFFu; // bits 4i..4i+3: red, green, blue, alpha of target i

protected:
    uint32_t ComputeHash() const;
    uint32_t m_ulHash = 0;
};

class MXStateGroupDepthStencil
{
    MX_DECLARE_REFLECTED_TYPE(MXStateGroupDepthStencil)

    MXStateGroupDepthStencil() = default;
    virtual ~MXStateGroupDepthStencil() = default;
    virtual void Commit();
    virtual void CreateDeviceState() {}

    uint32_t GetHash() const { return m_ulHash; }

    bool m_bDepth = true;
    bool m_bDepthWrite = true;
    eComparisonFunc m_eDepthComparisonFunc = COMPARISON_LESS_EQUAL;
    bool m_bStencil = false;
    uint8_t m_ucStencilReadMask = 0xFF;
    uint8_t m_ucStencilWriteMask = 0xFF;
    uint32_t m_ulStencilRef = 0; // applied when the group is bound
    eStencilOp m_eStencilFailOp_Front = STENCIL_OP_KEEP;
    eStencilOp m_eStencilFailOp_Back = STENCIL_OP_KEEP;
    eStencilOp m_eStencilDepthFailOp_Front = STENCIL_OP_KEEP;
    eStencilOp m_eStencilDepthFailOp_Back = STENCIL_OP_KEEP;
    eStencilOp m_eStencilPassOp_Front = STENCIL_OP_KEEP;
    eStencilOp m_eStencilPassOp_Back = STENCIL_OP_KEEP;
    eComparisonFunc m_eStencilComparisonFunc_Front = COMPARISON_GREATER;
    eComparisonFunc m_eStencilComparisonFunc_Back = COMPARISON_GREATER;
    bool m_bTwoSidedStencil = false;

protected:
    uint32_t ComputeHash() const;
    uint32_t m_ulHash = 0;
};

// No content hash: devices rebuild it whenever the pass is built.
class MXStateGroupRasterizer
{
    MX_DECLARE_REFLECTED_TYPE(MXStateGroupRasterizer)

    MXStateGroupRasterizer() = default;
    virtual ~MXStateGroupRasterizer() = default;
    virtual void CreateDeviceState() {}

    eFillMode m_eFillMode = FILL_SOLID;
    eCullMode m_eCullMode = CULL_BACK;
    int32_t m_iDepthBias = 0;
    float m_fDepthBiasClamp = 0.0f;
    float m_fSlopeScaledDepthBias = 0.0f;
    bool m_bFlag_CCW = false; // the device's front-counter-clockwise setting is its negation
    bool m_bFlag_DepthClip = true;
    bool m_bFlag_Multisample = false;
    bool m_bFlag_ScissorTest = false;
};

class MXStateGroupSampler
{
    MX_DECLARE_REFLECTED_TYPE(MXStateGroupSampler)

    MXStateGroupSampler() = default;
    virtual ~MXStateGroupSampler() = default;
    virtual void Commit();
    virtual void CreateDeviceState() {}

    uint32_t GetHash() const { return m_ulHash; }

    eFilterMode m_eFilter = FILTER_DEFAULT;
    eTextureAddressMode m_eTextureAddressMode_U = TEXTURE_ADDRESS_WRAP;
    eTextureAddressMode m_eTextureAddressMode_V = TEXTURE_ADDRESS_WRAP;
    eTextureAddressMode m_eTextureAddressMode_W = TEXTURE_ADDRESS_WRAP;
    float m_fMipLodBias = 0.0f;
    uint32_t m_ulMaxAni = 1; // devices take the renderer's anisotropy setting instead
    eComparisonFunc m_eComparisonFunc = COMPARISON_LESS;

    float m_afBorderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // red, green, blue, alpha; not stored

protected:
    uint32_t ComputeHash() const;
    uint32_t m_ulHash = 0;
};

// Carries nothing; kept so stored shader data names it.
class MXStateGroupTesselation
{
    MX_DECLARE_REFLECTED_TYPE(MXStateGroupTesselation)
};

// The role of one texture slot of a compiled stage.
class MXStateGroupTexture
{
    MX_DECLARE_REFLECTED_TYPE(MXStateGroupTexture)

    eTextureType m_eTextureType = TEXTURE_TYPE_CUSTOM;
    void* m_pTexture = nullptr; // the bound texture; not stored
};
