/*
 * Describes the render state groups (blend, depth-stencil, rasterizer, sampler, tesselation and
 * texture) to the reflection system, and gives some of them a content hash. The enum tables pair
 * values with their names, and the MX_MEMBER lists name the stored fields in order. Those lists do
 * double duty: hashing and comparison walk them through GetReflectedDataType, so a field that is
 * not listed affects neither. Commit ties this together by refreshing m_ulHash and then creating
 * the device state, and it has to run again after a stored field changes.
 */
#include "Rendering/MXStateGroups.h"

#include "Reflection/MXReflectionDeclaration.h"

#include <cstring>

// Each string repeats its enumerator letter for letter, as in the other tables here. The reserved
// value is listed too, so it has a name like the rest.
void MXEnumDeclaration<eTextureAddressMode>::Declare(MXEnumConverterBase& table)
{
    table.AddString(TEXTURE_ADDRESS_RESERVED_0, "TEXTURE_ADDRESS_RESERVED_0");
    table.AddString(TEXTURE_ADDRESS_WRAP, "TEXTURE_ADDRESS_WRAP");
    table.AddString(TEXTURE_ADDRESS_MIRROR, "TEXTURE_ADDRESS_MIRROR");
    table.AddString(TEXTURE_ADDRESS_CLAMP, "TEXTURE_ADDRESS_CLAMP");
    table.AddString(TEXTURE_ADDRESS_BORDER, "TEXTURE_ADDRESS_BORDER");
    table.AddString(TEXTURE_ADDRESS_MIRROR_ONCE, "TEXTURE_ADDRESS_MIRROR_ONCE");
}

// In these names a filter applies to the stages written just before it: MIN_MAG_POINT_MIP_LINEAR
// is point for minifying and magnifying, and linear between mips. The COMPARISON forms compare the
// samples with a reference value before filtering, as shadow maps need.
void MXEnumDeclaration<eFilterMode>::Declare(MXEnumConverterBase& table)
{
    table.AddString(FILTER_MIN_MAG_MIP_POINT, "FILTER_MIN_MAG_MIP_POINT");
    table.AddString(FILTER_MIN_MAG_POINT_MIP_LINEAR, "FILTER_MIN_MAG_POINT_MIP_LINEAR");
    table.AddString(FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT, "FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT");
    table.AddString(FILTER_MIN_POINT_MAG_MIP_LINEAR, "FILTER_MIN_POINT_MAG_MIP_LINEAR");
    table.AddString(FILTER_MIN_LINEAR_MAG_MIP_POINT, "FILTER_MIN_LINEAR_MAG_MIP_POINT");
    table.AddString(FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR, "FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR");
    table.AddString(FILTER_MIN_MAG_LINEAR_MIP_POINT, "FILTER_MIN_MAG_LINEAR_MIP_POINT");
    table.AddString(FILTER_MIN_MAG_MIP_LINEAR, "FILTER_MIN_MAG_MIP_LINEAR");
    table.AddString(FILTER_ANISOTROPIC, "FILTER_ANISOTROPIC");
    table.AddString(FILTER_COMPARISON_MIN_MAG_MIP_POINT, "FILTER_COMPARISON_MIN_MAG_MIP_POINT");
    table.AddString(FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR, "FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR");
    table.AddString(FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT,
                    "FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT");
    table.AddString(FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR, "FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR");
    table.AddString(FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT, "FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT");
    table.AddString(FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR,
                    "FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR");
    table.AddString(FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT, "FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT");
    table.AddString(FILTER_COMPARISON_MIN_MAG_MIP_LINEAR, "FILTER_COMPARISON_MIN_MAG_MIP_LINEAR");
    table.AddString(FILTER_COMPARISON_ANISOTROPIC, "FILTER_COMPARISON_ANISOTROPIC");
    table.AddString(FILTER_DEFAULT, "FILTER_DEFAULT");
}

// By the usual convention SUBTRACT takes the destination from the source and REV_SUBTRACT the
// source from the destination: with terms of 0.75 and 0.25 the results are 0.5 and -0.5. MIN and
// MAX ignore the blend factors.
void MXEnumDeclaration<eBlendOp>::Declare(MXEnumConverterBase& table)
{
    table.AddString(BLEND_OP_RESERVED_0, "BLEND_OP_RESERVED_0");
    table.AddString(BLEND_OP_ADD, "BLEND_OP_ADD");
    table.AddString(BLEND_OP_SUBTRACT, "BLEND_OP_SUBTRACT");
    table.AddString(BLEND_OP_REV_SUBTRACT, "BLEND_OP_REV_SUBTRACT");
    table.AddString(BLEND_OP_MIN, "BLEND_OP_MIN");
    table.AddString(BLEND_OP_MAX, "BLEND_OP_MAX");
}

void MXEnumDeclaration<eBlendMode>::Declare(MXEnumConverterBase& table)
{
    table.AddString(BLEND_RESERVED_0, "BLEND_RESERVED_0");
    table.AddString(BLEND_ZERO, "BLEND_ZERO");
    table.AddString(BLEND_ONE, "BLEND_ONE");
    table.AddString(BLEND_SRC_COLOR, "BLEND_SRC_COLOR");
    table.AddString(BLEND_INV_SRC_COLOR, "BLEND_INV_SRC_COLOR");
    table.AddString(BLEND_SRC_ALPHA, "BLEND_SRC_ALPHA");
    table.AddString(BLEND_INV_SRC_ALPHA, "BLEND_INV_SRC_ALPHA");
    table.AddString(BLEND_DEST_ALPHA, "BLEND_DEST_ALPHA");
    table.AddString(BLEND_INV_DEST_ALPHA, "BLEND_INV_DEST_ALPHA");
    table.AddString(BLEND_DEST_COLOR, "BLEND_DEST_COLOR");
    table.AddString(BLEND_INV_DEST_COLOR, "BLEND_INV_DEST_COLOR");
    table.AddString(BLEND_SRC_ALPHA_SAT, "BLEND_SRC_ALPHA_SAT");
    table.AddString(BLEND_BLEND_FACTOR, "BLEND_BLEND_FACTOR");
    table.AddString(BLEND_INV_BLEND_FACTOR, "BLEND_INV_BLEND_FACTOR");
    table.AddString(BLEND_SRC1_COLOR, "BLEND_SRC1_COLOR");
    table.AddString(BLEND_INV_SRC1_COLOR, "BLEND_INV_SRC1_COLOR");
    table.AddString(BLEND_SRC1_ALPHA, "BLEND_SRC1_ALPHA");
    table.AddString(BLEND_INV_SRC1_ALPHA, "BLEND_INV_SRC1_ALPHA");
}

void MXEnumDeclaration<eComparisonFunc>::Declare(MXEnumConverterBase& table)
{
    table.AddString(COMPARISON_RESERVED_0, "COMPARISON_RESERVED_0");
    table.AddString(COMPARISON_NEVER, "COMPARISON_NEVER");
    table.AddString(COMPARISON_LESS, "COMPARISON_LESS");
    table.AddString(COMPARISON_EQUAL, "COMPARISON_EQUAL");
    table.AddString(COMPARISON_LESS_EQUAL, "COMPARISON_LESS_EQUAL");
    table.AddString(COMPARISON_GREATER, "COMPARISON_GREATER");
    table.AddString(COMPARISON_NOT_EQUAL, "COMPARISON_NOT_EQUAL");
    table.AddString(COMPARISON_GREATER_EQUAL, "COMPARISON_GREATER_EQUAL");
    table.AddString(COMPARISON_ALWAYS, "COMPARISON_ALWAYS");
}

// The SAT forms stop at the ends of the 8-bit stencil range while plain INCR and DECR wrap: one
// more than 255 stays 255 with INCR_SAT and becomes 0 with INCR.
void MXEnumDeclaration<eStencilOp>::Declare(MXEnumConverterBase& table)
{
    table.AddString(STENCIL_OP_RESERVED_0, "STENCIL_OP_RESERVED_0");
    table.AddString(STENCIL_OP_KEEP, "STENCIL_OP_KEEP");
    table.AddString(STENCIL_OP_ZERO, "STENCIL_OP_ZERO");
    table.AddString(STENCIL_OP_REPLACE, "STENCIL_OP_REPLACE");
    table.AddString(STENCIL_OP_INCR_SAT, "STENCIL_OP_INCR_SAT");
    table.AddString(STENCIL_OP_DECR_SAT, "STENCIL_OP_DECR_SAT");
    table.AddString(STENCIL_OP_INVERT, "STENCIL_OP_INVERT");
    table.AddString(STENCIL_OP_INCR, "STENCIL_OP_INCR");
    table.AddString(STENCIL_OP_DECR, "STENCIL_OP_DECR");
}

void MXEnumDeclaration<eFillMode>::Declare(MXEnumConverterBase& table)
{
    table.AddString(FILL_RESERVED_0, "FILL_RESERVED_0");
    table.AddString(FILL_RESERVED_1, "FILL_RESERVED_1");
    table.AddString(FILL_WIREFRAME, "FILL_WIREFRAME");
    table.AddString(FILL_SOLID, "FILL_SOLID");
}

// Which side is the front is not part of this value; it depends on the winding, which the
// rasterizer group stores separately in m_bFlag_CCW.
void MXEnumDeclaration<eCullMode>::Declare(MXEnumConverterBase& table)
{
    table.AddString(CULL_RESERVED_0, "CULL_RESERVED_0");
    table.AddString(CULL_NONE, "CULL_NONE");
    table.AddString(CULL_FRONT, "CULL_FRONT");
    table.AddString(CULL_BACK, "CULL_BACK");
}

void MXEnumDeclaration<eTextureType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(TEXTURE_TYPE_DIFFUSE, "TEXTURE_TYPE_DIFFUSE");
    table.AddString(TEXTURE_TYPE_NORMAL, "TEXTURE_TYPE_NORMAL");
    table.AddString(TEXTURE_TYPE_SPECULAR, "TEXTURE_TYPE_SPECULAR");
    table.AddString(TEXTURE_TYPE_CUSTOM, "TEXTURE_TYPE_CUSTOM");
}

// Folds bytes into a running hash. A count of zero returns the seed unchanged, and passing an
// earlier result as the seed continues that hash. From seed 0, the bytes 1 and 2 give 1 and then
// 65 ^ 2 = 67.
uint32_t MXStateGroupHash(const uint8_t* pBytes, uint32_t ulCount, uint32_t ulHash)
{
    for (uint32_t i = 0; i < ulCount; ++i)
    {
        // Bytes are widened as signed, so 0x80 becomes 0xFFFFFF80 and reaches the high bits too.
        // Reading them as unsigned would change the hashes of data with bytes of 128 or more.
        const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(pBytes[i])));
        // The multiplication pushes high bits out of the 32-bit range, where unsigned arithmetic
        // wraps; the shift by 25 feeds the upper seven back in at the bottom.
        ulHash = (ulHash * 65u) ^ ((ulHash >> 25) + b);
    }
    return ulHash;
}

namespace
{
// The stored members' bytes in declaration order: padding and run-time state never reach the hash,
// so equal content hashes equally.
uint32_t HashStoredMembers(const void* group, const MXReflectedDataType* type)
{
    // The hash runs on from member to member, so the order of the MX_MEMBER lines is part of the
    // result: moving one can change the hash of the same content.
    uint32_t hash = 0;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        hash = MXStateGroupHash(reinterpret_cast<const uint8_t*>(member->GetAddress(group)),
                                member->m_ulMemberSize, hash);
    return hash;
}

// Compares the same bytes that HashStoredMembers reads, so groups found equal here also compute
// equal hashes.
bool StoredMembersEqual(const void* first, const void* second, const MXReflectedDataType* type)
{
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        if (std::memcmp(member->GetAddress(first), member->GetAddress(second), member->m_ulMemberSize) != 0)
            return false;
    }
    return true;
}
} // namespace

// The alpha fields count even when m_bSeparateAlphaBlend is false, so groups that differ only
// there are not equal. m_ulHash stays out of the list: otherwise each Commit would hash the
// previous result as well.
MX_IMPLEMENT_REFLECTED_TYPE(MXStateGroupBlend, declaration)
{
    MX_MEMBER(declaration, m_ucBlendMask);
    MX_MEMBER(declaration, m_bSeparateAlphaBlend);
    MX_MEMBER(declaration, m_eBlendOp);
    MX_MEMBER(declaration, m_eSrcBlend);
    MX_MEMBER(declaration, m_eDestBlend);
    MX_MEMBER(declaration, m_eBlendOpAlpha);
    MX_MEMBER(declaration, m_eSrcBlendAlpha);
    MX_MEMBER(declaration, m_eDestBlendAlpha);
    MX_MEMBER(declaration, m_ulColorWriteMask);
}

uint32_t MXStateGroupBlend::ComputeHash() const
{
    return HashStoredMembers(this, GetReflectedDataType());
}

bool MXStateGroupBlend::IsEqual(const MXStateGroupBlend& other) const
{
    // Differing hashes settle it without touching the members; equal ones still need the byte
    // test, because two contents can collide. Both groups need a Commit after their last edit, or
    // a stale hash decides.
    return m_ulHash == other.m_ulHash && StoredMembersEqual(this, &other, GetReflectedDataType());
}

// The hash comes first so that CreateDeviceState runs with a value that matches the current
// members.
void MXStateGroupBlend::Commit()
{
    m_ulHash = ComputeHash();
    CreateDeviceState();
}

// The stencil reference is hashed with the rest, so two groups that differ only in m_ulStencilRef
// are distinct content.
MX_IMPLEMENT_REFLECTED_TYPE(MXStateGroupDepthStencil, declaration)
{
    MX_MEMBER(declaration, m_bDepth);
    MX_MEMBER(declaration, m_bDepthWrite);
    MX_MEMBER(declaration, m_eDepthComparisonFunc);
    MX_MEMBER(declaration, m_bStencil);
    MX_MEMBER(declaration, m_ucStencilReadMask);
    MX_MEMBER(declaration, m_ucStencilWriteMask);
    MX_MEMBER(declaration, m_ulStencilRef);
    MX_MEMBER(declaration, m_eStencilFailOp_Front);
    MX_MEMBER(declaration, m_eStencilFailOp_Back);
    MX_MEMBER(declaration, m_eStencilDepthFailOp_Front);
    MX_MEMBER(declaration, m_eStencilDepthFailOp_Back);
    MX_MEMBER(declaration, m_eStencilPassOp_Front);
    MX_MEMBER(declaration, m_eStencilPassOp_Back);
    MX_MEMBER(declaration, m_eStencilComparisonFunc_Front);
    MX_MEMBER(declaration, m_eStencilComparisonFunc_Back);
    MX_MEMBER(declaration, m_bTwoSidedStencil);
}

uint32_t MXStateGroupDepthStencil::ComputeHash() const
{
    return HashStoredMembers(this, GetReflectedDataType());
}

void MXStateGroupDepthStencil::Commit()
{
    m_ulHash = ComputeHash();
    CreateDeviceState();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXStateGroupRasterizer, declaration)
{
    MX_MEMBER(declaration, m_eFillMode);
    MX_MEMBER(declaration, m_eCullMode);
    MX_MEMBER(declaration, m_iDepthBias);
    MX_MEMBER(declaration, m_fDepthBiasClamp);
    MX_MEMBER(declaration, m_fSlopeScaledDepthBias);
    MX_MEMBER(declaration, m_bFlag_CCW);
    MX_MEMBER(declaration, m_bFlag_DepthClip);
    MX_MEMBER(declaration, m_bFlag_Multisample);
    MX_MEMBER(declaration, m_bFlag_ScissorTest);
}

// m_fMipLodBias enters the hash by its bits, so 0.0 and -0.0 feed it different bytes though they
// compare equal as numbers.
MX_IMPLEMENT_REFLECTED_TYPE(MXStateGroupSampler, declaration)
{
    MX_MEMBER(declaration, m_eFilter);
    MX_MEMBER(declaration, m_eTextureAddressMode_U);
    MX_MEMBER(declaration, m_eTextureAddressMode_V);
    MX_MEMBER(declaration, m_eTextureAddressMode_W);
    MX_MEMBER(declaration, m_fMipLodBias);
    MX_MEMBER(declaration, m_ulMaxAni);
    MX_MEMBER(declaration, m_eComparisonFunc);
}

uint32_t MXStateGroupSampler::ComputeHash() const
{
    return HashStoredMembers(this, GetReflectedDataType());
}

void MXStateGroupSampler::Commit()
{
    m_ulHash = ComputeHash();
    CreateDeviceState();
}

// Registers no members, so reflection knows the type but finds no stored fields in it.
MX_IMPLEMENT_REFLECTED_TYPE(MXStateGroupTesselation, declaration) {}

MX_IMPLEMENT_REFLECTED_TYPE(MXStateGroupTexture, declaration)
{
    MX_MEMBER(declaration, m_eTextureType);
}
