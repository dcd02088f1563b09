// State groups and vertex declarations: defaults, name tables, content hashes, member (archive) order and
// round trips, stream bits and semantics.
#include "RenderTestSupport.h"
#include "Rendering/MXStateGroups.h"
#include "Rendering/MXVertexBufferSource.h"

#include <gtest/gtest.h>

#include <memory>

using namespace render_test;

// Checks the stored, hashed and bound form of render state groups and vertex declarations, so that
// a changed default, enum name, member order or hash rule fails a test. The state group tests run
// from construction through Commit, which refreshes the hash and builds the device state, to
// comparison by hash and content. The round trips save an object through its reflected data type,
// load it into a new object and compare the two. The vertex tests tie a stream's bit to its
// component in the declaration and to the semantic name a shader uses for it.
TEST(StateGroups, NewGroupsCarryTheirDefaults)
{
    MXStateGroupDepthStencil depth;
    EXPECT_TRUE(depth.m_bDepth && depth.m_bDepthWrite);
    EXPECT_EQ(depth.m_eDepthComparisonFunc, COMPARISON_LESS_EQUAL);
    EXPECT_FALSE(depth.m_bStencil || depth.m_bTwoSidedStencil);
    EXPECT_EQ(depth.m_ucStencilReadMask, 0xFF);
    EXPECT_EQ(depth.m_ucStencilWriteMask, 0xFF);
    for (eStencilOp op :
         {depth.m_eStencilFailOp_Front, depth.m_eStencilFailOp_Back, depth.m_eStencilDepthFailOp_Front,
          depth.m_eStencilDepthFailOp_Back, depth.m_eStencilPassOp_Front, depth.m_eStencilPassOp_Back})
        EXPECT_EQ(op, STENCIL_OP_KEEP);
    EXPECT_EQ(depth.m_eStencilComparisonFunc_Back, COMPARISON_GREATER);
    // The hash stays 0 until Commit runs, even though the members already hold meaningful
    // defaults.
    EXPECT_EQ(depth.GetHash(), 0u);

    MXStateGroupRasterizer raster;
    EXPECT_EQ(raster.m_eFillMode, FILL_SOLID);
    EXPECT_EQ(raster.m_eCullMode, CULL_BACK);
    EXPECT_TRUE(raster.m_bFlag_DepthClip);
    EXPECT_FALSE(raster.m_bFlag_CCW);

    MXStateGroupSampler sampler;
    EXPECT_EQ(sampler.m_eFilter, FILTER_DEFAULT);
    EXPECT_EQ(sampler.m_eTextureAddressMode_U, TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(sampler.m_eTextureAddressMode_V, TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(sampler.m_eTextureAddressMode_W, TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(sampler.m_ulMaxAni, 1u);
    EXPECT_EQ(sampler.m_eComparisonFunc, COMPARISON_LESS);
    for (float channel : sampler.m_afBorderColor)
        EXPECT_EQ(channel, 1.0f);

    MXStateGroupBlend blend;
    EXPECT_EQ(blend.m_eSrcBlend, BLEND_ONE);
    EXPECT_EQ(blend.m_eDestBlendAlpha, BLEND_ONE);
    EXPECT_EQ(blend.m_eBlendOpAlpha, BLEND_OP_ADD);
    EXPECT_EQ(blend.m_ulColorWriteMask, 0xFFFFFFFFu);
    EXPECT_EQ(MXStateGroupTexture().m_eTextureType, TEXTURE_TYPE_CUSTOM);
}

TEST(StateGroups, NameTablesFollowTheValues)
{
    struct tCase
    {
        // A reference, so a case looks up the shared converter itself; the table must outlive the
        // case list.
        const MXEnumConverterBase& m_Table;
        uint32_t m_ulValue;
        const char* m_szName;
    };
    const tCase cases[] = {
        {MXEnumConverter<eFilterMode>::Get(), 18, "FILTER_DEFAULT"}, // no "[NONE]" entry
        {MXEnumConverter<eFilterMode>::Get(), 0, "FILTER_MIN_MAG_MIP_POINT"},
        {MXEnumConverter<eBlendMode>::Get(), 18, "[NONE]"},
        {MXEnumConverter<eBlendMode>::Get(), 12, "BLEND_BLEND_FACTOR"},
        {MXEnumConverter<eBlendMode>::Get(), 17, "BLEND_INV_SRC1_ALPHA"},
        {MXEnumConverter<eTextureAddressMode>::Get(), 6, "[NONE]"},
        {MXEnumConverter<eComparisonFunc>::Get(), 8, "COMPARISON_ALWAYS"},
        {MXEnumConverter<eStencilOp>::Get(), 5, "STENCIL_OP_DECR_SAT"},
        {MXEnumConverter<eFillMode>::Get(), 1, "FILL_RESERVED_1"},
        {MXEnumConverter<eCullMode>::Get(), 4, "[NONE]"},
        {MXEnumConverter<eTextureType>::Get(), 2, "TEXTURE_TYPE_SPECULAR"},
        {MXEnumConverter<eBlendOp>::Get(), 3, "BLEND_OP_REV_SUBTRACT"},
    };
    for (const tCase& test : cases)
    {
        EXPECT_STREQ(test.m_Table.GetString(test.m_ulValue), test.m_szName);
        // Preset to a number that no case expects, so a lookup that reports success without
        // writing its result fails the comparison below.
        uint32_t value = 99;
        ASSERT_TRUE(test.m_Table.GetValue(test.m_szName, value)) << test.m_szName;
        // Looking up "[NONE]" must succeed, but the value it yields is left open here. The other
        // names must map back to exactly the number they came from.
        if (std::string(test.m_szName) != "[NONE]")
        {
            EXPECT_EQ(value, test.m_ulValue) << test.m_szName;
        }
    }
    // The back-face stencil pass operation is stored with the stencil table.
    const MXReflectedPrimitive* passBack =
        Member(MXStateGroupDepthStencil::GetReflectedDataType(), "m_eStencilPassOp_Back");
    ASSERT_NE(passBack, nullptr);
    // Compares addresses, not contents: the member must point at the one shared stencil table, so
    // a lookup through the member and a direct lookup cannot disagree.
    EXPECT_EQ(passBack->m_pEnumConverter, &MXEnumConverter<eStencilOp>::Get());
    uint32_t value = 0;
    ASSERT_TRUE(passBack->m_pEnumConverter->GetValue("STENCIL_OP_INVERT", value));
    EXPECT_EQ(value, static_cast<uint32_t>(STENCIL_OP_INVERT));
}

TEST(StateGroups, MembersAreDeclaredInStoredOrder)
{
    Reflection();
    // The vectors compare element by element, so a renamed, added, removed or moved member fails,
    // as does a changed number beside a name. Data already saved depends on this order; moving a
    // declaration in the class is therefore a format change, not a tidy-up.
    EXPECT_EQ(Members(MXStateGroupBlend::GetReflectedDataType()),
              (std::vector<tMember>{{"m_ucBlendMask", 12},
                                    {"m_bSeparateAlphaBlend", 12},
                                    {"m_eBlendOp", 4},
                                    {"m_eSrcBlend", 4},
                                    {"m_eDestBlend", 4},
                                    {"m_eBlendOpAlpha", 4},
                                    {"m_eSrcBlendAlpha", 4},
                                    {"m_eDestBlendAlpha", 4},
                                    {"m_ulColorWriteMask", 16}}));
    EXPECT_EQ(Members(MXStateGroupRasterizer::GetReflectedDataType()),
              (std::vector<tMember>{{"m_eFillMode", 4},
                                    {"m_eCullMode", 4},
                                    {"m_iDepthBias", 15},
                                    {"m_fDepthBiasClamp", 5},
                                    {"m_fSlopeScaledDepthBias", 5},
                                    {"m_bFlag_CCW", 12},
                                    {"m_bFlag_DepthClip", 12},
                                    {"m_bFlag_Multisample", 12},
                                    {"m_bFlag_ScissorTest", 12}}));
    EXPECT_EQ(Members(MXStateGroupSampler::GetReflectedDataType()),
              (std::vector<tMember>{{"m_eFilter", 4},
                                    {"m_eTextureAddressMode_U", 4},
                                    {"m_eTextureAddressMode_V", 4},
                                    {"m_eTextureAddressMode_W", 4},
                                    {"m_fMipLodBias", 5},
                                    {"m_ulMaxAni", 16},
                                    {"m_eComparisonFunc", 4}}));
    // Pins just the number of members for this group; a swap of two of them would pass here.
    EXPECT_EQ(MXStateGroupDepthStencil::GetReflectedDataType()->GetMemberCount(), 16u);
    EXPECT_EQ(Members(MXStateGroupTexture::GetReflectedDataType()),
              (std::vector<tMember>{{"m_eTextureType", 4}}));
    // A group without members is still a valid reflected type.
    EXPECT_EQ(MXStateGroupTesselation::GetReflectedDataType()->GetMemberCount(), 0u);
}

TEST(StateGroups, DepthStencilRoundTripsAndHashesAlikeAfterCommit)
{
    MXStateGroupDepthStencil original;
    // The values differ from the defaults where those are pinned above, for example a write mask
    // of 0x0F against 0xFF, so a member skipped by saving or loading cannot pass by keeping its
    // default.
    original.m_bDepthWrite = false;
    original.m_bStencil = true;
    original.m_ucStencilWriteMask = 0x0F;
    original.m_ulStencilRef = 7;
    original.m_eStencilPassOp_Back = STENCIL_OP_INCR;
    original.m_eStencilComparisonFunc_Front = COMPARISON_ALWAYS;
    std::unique_ptr<MXStateGroupDepthStencil> copy(
        Load<MXStateGroupDepthStencil>(Save(&original, MXStateGroupDepthStencil::GetReflectedDataType())));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->m_bDepthWrite);
    EXPECT_TRUE(copy->m_bStencil);
    EXPECT_EQ(copy->m_ucStencilWriteMask, 0x0F);
    EXPECT_EQ(copy->m_ulStencilRef, 7u);
    EXPECT_EQ(copy->m_eStencilPassOp_Back, STENCIL_OP_INCR);
    EXPECT_EQ(copy->m_eStencilComparisonFunc_Front, COMPARISON_ALWAYS);

    // Both sides need their own Commit before the hashes can be compared, because the hash is set
    // there and not when members are written or loaded.
    original.Commit();
    copy->Commit();
    EXPECT_NE(original.GetHash(), 0u);
    EXPECT_EQ(copy->GetHash(), original.GetHash());
    copy->m_eStencilPassOp_Back = STENCIL_OP_DECR;
    copy->Commit();
    EXPECT_NE(copy->GetHash(), original.GetHash()) << "one changed member changes the hash";
}

TEST(StateGroups, BlendGroupsAreEqualOnlyWithEqualHashesAndContent)
{
    // Counts the device state builds that Commit triggers through the virtual call. The override
    // does not call the base version.
    class CountingBlend : public MXStateGroupBlend
    {
    public:
        void CreateDeviceState() override { ++m_iBuilt; }
        int m_iBuilt = 0;
    };
    CountingBlend first, second;
    first.Commit();
    EXPECT_FALSE(first.IsEqual(second)) << "equal members, different hashes";
    second.Commit();
    EXPECT_TRUE(first.IsEqual(second));
    // By now the group has been committed once and compared twice, so a count of 1 also shows that
    // IsEqual builds nothing.
    EXPECT_EQ(first.m_iBuilt, 1) << "Commit builds the device state";
    // Without a new Commit the second group keeps its old hash, which still matches the first, so
    // the content comparison has to find the difference. After the Commit below, the hash reflects
    // the new blend factor too.
    second.m_eSrcBlend = BLEND_SRC_ALPHA;
    EXPECT_FALSE(first.IsEqual(second));
    second.Commit();
    EXPECT_FALSE(first.IsEqual(second));
    // The hash is a function of content: committing again changes nothing.
    const uint32_t hash = second.GetHash();
    second.Commit();
    EXPECT_EQ(second.GetHash(), hash);
}

TEST(StateGroups, HashFollowsTheSignedByteRecurrence)
{
    // 0x80 counts as -128: h = (0 * 65) ^ (0 + 0xFFFFFF80).
    const uint8_t bytes[] = {0x80, 0x01};
    const uint32_t first = 0xFFFFFF80u;
    // Worked through: 0xFFFFFF80 * 65 wraps to 0xFFFFDF80, the top seven bits give 127, plus the
    // byte 1 makes 0x80, and the exclusive or yields 0xFFFFDF00. Reading bytes as unsigned would
    // already change the first step to 0x80 and with it the hashes of such content.
    const uint32_t expected = (first * 65u) ^ ((first >> 25) + 1u);
    EXPECT_EQ(MXStateGroupHash(bytes, 1), first);
    EXPECT_EQ(MXStateGroupHash(bytes, 2), expected);
}

TEST(VertexDeclarations, NewDeclarationBindsNothingWhateverTheMask)
{
    MXVertexBufferSource_tVertexDeclaration declaration;
    EXPECT_EQ(declaration.m_usVertexStride, 0);
    // A fresh declaration must return a component for each stream bit, marked as not present, so
    // callers can test IsPresent without a null check for these bits.
    for (uint32_t bit = 0; bit < kVertexStreamCount; ++bit)
    {
        const MXVertexBufferSource_tVertexComponent* component = declaration.GetStreamComponent(1u << bit);
        ASSERT_NE(component, nullptr);
        EXPECT_FALSE(component->IsPresent());
        EXPECT_EQ(component->m_size, VERTEX_FORMAT_FLOAT32x4);
    }
    // Even with both masks fully set the result is 0, since a stream also needs a component that
    // is present.
    EXPECT_EQ(declaration.GetBoundStreams(0xFFFFFFFFu, 0xFFFFFFFFu), 0u);

    // Offset 0 is a real offset; only requested streams the pass reads bind.
    declaration.m_position.m_usOffset = 0;
    declaration.m_uv[7].m_usOffset = 12;
    // Position is bit 0 and texture set 7 is bit 12, giving 0x1 | 0x1000 = 0x1001. The next two
    // checks narrow one mask at a time, and a stream must pass both.
    EXPECT_EQ(declaration.GetBoundStreams(0xFFFFFFFFu, 0xFFFFFFFFu), 0x1001u);
    EXPECT_EQ(declaration.GetBoundStreams(VERTEX_STREAM_POSITION, 0xFFFFFFFFu), 0x1u);
    EXPECT_EQ(declaration.GetBoundStreams(0xFFFFFFFFu, 0x1000u), 0x1000u);
    EXPECT_EQ(declaration.GetStreamComponent(0x1000u), &declaration.m_uv[7]) << "texture set 7 is bit 12";
}

TEST(VertexDeclarations, CookerAndBindingNameEveryStreamAlike)
{
    // Each bit's semantic finds the same bit again: the bitangent arrives under one name.
    for (uint32_t bit = 0; bit < kVertexStreamCount; ++bit)
    {
        const tVertexStreamSemantic semantic = MXGetVertexStreamSemantic(bit);
        // Reset for each bit, so a result left from the previous stream cannot satisfy the check.
        uint32_t mask = 0;
        ASSERT_TRUE(MXFindVertexStreamBit(semantic.m_szSemantic, semantic.m_ulSemanticIndex, mask)) << bit;
        EXPECT_EQ(mask, 1u << bit) << semantic.m_szSemantic;
    }
    EXPECT_STREQ(MXGetVertexStreamSemantic(3).m_szSemantic, "BITANGENT");
    uint32_t mask = 99;
    // Shaders written either way read the bitangent stream.
    EXPECT_TRUE(MXFindVertexStreamBit("binormal", 0, mask));
    EXPECT_EQ(mask, static_cast<uint32_t>(VERTEX_STREAM_BITANGENT));
    // SV_VertexID is a system value generated by the pipeline, not read from a vertex buffer. It
    // is therefore recognised but adds no stream, and the mask must be overwritten with 0 rather
    // than keep the bitangent bit.
    EXPECT_TRUE(MXFindVertexStreamBit("SV_VertexID", 0, mask));
    EXPECT_EQ(mask, 0u);
    // Failure covers both an unknown semantic and a known one with an index out of range: texture
    // sets run from 0 to 7, so TEXCOORD 8 has no bit.
    EXPECT_FALSE(MXFindVertexStreamBit("BLENDWEIGHT", 0, mask));
    EXPECT_FALSE(MXFindVertexStreamBit("TEXCOORD", 8, mask));
}

TEST(VertexDeclarations, StoredWithBracketedSetNamesAndRoundTrip)
{
    Reflection();
    // The array is stored as eight separate members named by index, so the list comes to 2 + 8 + 4
    // = 14 entries, in this order.
    std::vector<tMember> expected = {{"m_usVertexStride", 14}, {"m_position", 1}};
    for (int set = 0; set < 8; ++set)
        expected.push_back({"m_uv[" + std::to_string(set) + "]", 1});
    for (const char* name : {"m_normal", "m_tangent", "m_bitangent", "m_color"})
        expected.push_back({name, 1});
    EXPECT_EQ(Members(MXVertexBufferSource_tVertexDeclaration::GetReflectedDataType()), expected);
    EXPECT_EQ(Members(MXVertexBufferSource_tVertexComponent::GetReflectedDataType()),
              (std::vector<tMember>{{"m_usOffset", 14}, {"m_size", 4}}));

    // The debug-font layout: stride 24, position, texture set 0 and colour.
    MXVertexBufferSource_tVertexDeclaration font;
    font.m_usVertexStride = 24;
    // The components are packed without gaps: three floats fill bytes 0 to 11, two floats 12 to 19
    // and four colour bytes 20 to 23, which ends exactly at the stride of 24.
    font.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    font.m_uv[0] = {12, VERTEX_FORMAT_FLOAT32x2};
    font.m_color = {20, VERTEX_FORMAT_UNORM8x4};
    std::unique_ptr<MXVertexBufferSource_tVertexDeclaration> copy(
        Load<MXVertexBufferSource_tVertexDeclaration>(
            Save(&font, MXVertexBufferSource_tVertexDeclaration::GetReflectedDataType())));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_usVertexStride, 24);
    EXPECT_EQ(copy->m_uv[0].m_usOffset, 12);
    EXPECT_EQ(copy->m_uv[0].m_size, VERTEX_FORMAT_FLOAT32x2);
    EXPECT_EQ(copy->m_color.m_size, VERTEX_FORMAT_UNORM8x4);
    // A component that was not set must still read as absent after loading; if it came back with
    // offset 0 it would count as present and bind.
    EXPECT_FALSE(copy->m_uv[1].IsPresent());
    EXPECT_EQ(copy->GetBoundStreams(0xFFFFFFFFu, 0xFFFFFFFFu),
              static_cast<uint32_t>(VERTEX_STREAM_POSITION | VERTEX_STREAM_COLOR | VERTEX_STREAM_UV0));
    // The packed format takes 11 + 11 + 10 = 32 bits, so 4 bytes for all three channels together.
    EXPECT_EQ(MXGetVertexElementSize(VERTEX_FORMAT_FLOAT11_11_10), 4u);
    EXPECT_EQ(MXGetVertexElementSize(VERTEX_FORMAT_NONE), 0u);
}
