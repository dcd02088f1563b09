// The handlers that fill the G-buffer, without a device: the deferred material table's entries and
// indices, the material registers, the choice of shader pass and texture inputs, the visibility pass's
// culling and distribution into render passes, and the skinning bone rows.
#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Geometry/MXTransformSpace.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "RenderTestSupport.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXParticleInterface.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXSkinningHelper.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using tTexel = MXRenderNodeHandler_LPP_Materials::tTexel;

// Makes a material that differs from the defaults in its ambient colour and multiplier. The other
// fields keep the constructor's values, which several expected texels and registers below rely on.
std::unique_ptr<MXProjectData_Core_Raw_Material> MaterialWith(uint8_t r, uint8_t g, uint8_t b,
                                                              float multiplier)
{
    render_test::Reflection();
    auto material = std::make_unique<MXProjectData_Core_Raw_Material>();
    material->m_props.m_colMaterialAmbient[0] = r;
    material->m_props.m_colMaterialAmbient[1] = g;
    material->m_props.m_colMaterialAmbient[2] = b;
    material->m_props.m_colMaterialAmbient[3] = 77; // not stored
    material->m_props.m_fGlobalAmbientMultiplier = multiplier;
    return material;
}

void ExpectTexel(const tTexel& texel, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(texel.m_af[0], r);
    EXPECT_FLOAT_EQ(texel.m_af[1], g);
    EXPECT_FLOAT_EQ(texel.m_af[2], b);
    EXPECT_FLOAT_EQ(texel.m_af[3], a);
}

// A compiled pass with a pixel-stage texture table of the given types, and sampler names for them.
class MXTestPass final : public MXCompiledShaderPass
{
public:
    // A texture's position in the list is its input index. Samplers bring their own index instead,
    // which need not lie within the texture table.
    MXTestPass(std::vector<eTextureType> types, std::vector<std::pair<uint32_t, std::string>> samplers)
    {
        for (eTextureType type : types)
        {
            MXStateGroupTexture texture;
            texture.m_eTextureType = type;
            m_aTextures.push_back(texture);
        }
        for (auto& [index, name] : samplers)
        {
            MXConstantBufferDescriptor::tEntry entry;
            entry.m_ulIndex = index;
            entry.m_strName = name;
            m_Descriptor.m_aSamplers.push_back(entry);
        }
        // The base class is pointed at a member of this object, so a pass has to stay where it was
        // built. The tests create it with new and share it by reference.
        m_pDescriptor[CONSTANT_TABLE_PIXEL] = &m_Descriptor;
    }
    uint32_t GetSamplerCount(uint32_t ulTable) const override
    {
        return ulTable == CONSTANT_TABLE_PIXEL ? static_cast<uint32_t>(m_aTextures.size()) : 0;
    }
    // Null is the answer for another shader stage or an index past the table, so a search over the
    // inputs ends without reading outside the vector.
    const MXStateGroupTexture* GetTexture(uint32_t ulTable, uint32_t ulIndex) const override
    {
        return ulTable == CONSTANT_TABLE_PIXEL && ulIndex < m_aTextures.size() ? &m_aTextures[ulIndex]
                                                                               : nullptr;
    }

private:
    std::vector<MXStateGroupTexture> m_aTextures;
    MXConstantBufferDescriptor m_Descriptor;
};

// Render passes and bindings name their shader through such a reference and not by the compiled
// pass itself, so each test pass needs one that outlives its use.
std::unique_ptr<MXCompiledShaderPass_Ref> BoundRef(MXCompiledShaderPass* pass)
{
    auto ref = std::make_unique<MXCompiledShaderPass_Ref>();
    ref->SetCompiledPass(pass);
    return ref;
}
} // namespace

// Four materials give three distinct entries after the default one. The build writes each
// material's index back into the material, where the draw code finds it.
TEST(DeferredMaterialTable, EqualParametersShareAnEntryAndTheTexelsAreExact)
{
    MXRenderNodeHandler_LPP_Materials table;
    auto orange = MaterialWith(255, 128, 0, 2.0f);
    auto sameAsOrange = MaterialWith(255, 128, 0, 2.0f);
    sameAsOrange->m_props.m_colMaterialAmbient[3] = 3; // the ambient alpha is not part of the entry
    auto grey = MaterialWith(100, 100, 100, 0.5f);
    auto rimDiffers = MaterialWith(255, 128, 0, 2.0f);
    // One step in the rim light's alpha, 254 in place of 255, is enough to need an entry of its
    // own.
    rimDiffers->m_props.m_colRimlightColor[3] = 254;

    const std::vector<void*> materials = {orange.get(), grey.get(), sameAsOrange.get(), rimDiffers.get()};
    // The result counts entry 0, the default, so three distinct materials give 4. Indices follow
    // first appearance: orange 1, grey 2, the equal material 1 again, and the one with the other
    // rim colour 3.
    EXPECT_EQ(table.BuildTable(materials, 64), 4u);
    EXPECT_EQ(orange->m_iMaterialTableIndex, 1);
    EXPECT_EQ(grey->m_iMaterialTableIndex, 2);
    EXPECT_EQ(sameAsOrange->m_iMaterialTableIndex, 1);
    EXPECT_EQ(rimDiffers->m_iMaterialTableIndex, 3);

    const std::vector<tTexel>& texels = table.GetTable();
    // An entry takes three texels, so entry i starts at texel 3 * i and four entries make 12.
    ASSERT_EQ(texels.size(), 12u);
    ExpectTexel(texels[0], 1.0f, 1.0f, 0.0f, 0.25f); // the default entry
    ExpectTexel(texels[1], 2.0f, 2.0f, 2.0f, 2.0f);
    ExpectTexel(texels[2], 1.0f, 1.0f, 0.0f, 1.0f);
    // The first texel of entry 1 holds the ambient colour divided by 255, with the multiplier 2 in
    // the fourth component where the colour's own alpha is left out.
    ExpectTexel(texels[3], 1.0f, 128.0f / 255.0f, 0.0f, 2.0f);
    ExpectTexel(texels[4], 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectTexel(texels[5], 1.0f, 1.0f, 1.0f, 1.0f);
    // Texel 11 is 3 * 3 + 2, the last one of entry 3. It carries the rim colour, whose changed
    // alpha shows as 254 / 255.
    ExpectTexel(texels[11], 1.0f, 1.0f, 1.0f, 254.0f / 255.0f);

    // Rebuilt each frame: the same set in the same order gets the same indices; none gives entry 0 only.
    EXPECT_EQ(table.BuildTable(materials, 64), 4u);
    EXPECT_EQ(rimDiffers->m_iMaterialTableIndex, 3);
    EXPECT_EQ(table.BuildTable({}, 64), 1u);
    // A build without materials must also shrink the table to the three texels of the default
    // entry and leave nothing of the previous frame.
    EXPECT_EQ(table.GetTable().size(), 3u);
}

// The hash runs over the 48 bytes of a key: three texels of four floats. The test repeats the
// recurrence by hand so that a change of its shifts or signs is noticed.
TEST(DeferredMaterialTable, TheHashFollowsTheSignedByteRecurrence)
{
    MXRenderNodeHandler_LPP_Materials::tEntryKey key{};
    // With every byte zero the running value never leaves 0.
    EXPECT_EQ(MXRenderNodeHandler_LPP_Materials::HashEntry(key), 0u);
    // 1.0f is 00 00 80 3F: bytes 0, 0, -128, 63 then zeros.
    key[0].m_af[0] = 1.0f;
    // Bytes are added with their sign. The third byte, -128, turns 0 into 0xFFFFFF80. The fourth
    // then gives (127 + 63) ^ (h * 65) = 0xBE ^ 0xFFFFDF80 = 0xFFFFDF3E. Read as unsigned, the
    // third byte would give 0x80 and a different hash.
    uint32_t h = 0;
    const int8_t bytes[4] = {0, 0, -128, 63};
    for (int i = 0; i < 48; ++i)
        h = ((h >> 25) + static_cast<uint32_t>(static_cast<int32_t>(i < 4 ? bytes[i] : 0))) ^ (h * 65u);
    EXPECT_EQ(MXRenderNodeHandler_LPP_Materials::HashEntry(key), h);
}

// Two limits apply and the smaller one wins: the texels of the texture divided by 3, and the 256
// values of an index byte.
TEST(DeferredMaterialTable, EntriesPastTheTextureOrTheIndexByteFallBackToTheDefaultWithAWarning)
{
    struct tCase
    {
        const char* m_szName;
        uint32_t m_ulTexels;
        uint32_t m_ulMaterials;
        uint32_t m_ulEntries;
    };
    // 9 texels hold 3 entries, so 2 materials beside the default. 3 * 1024 texels would hold 1024
    // entries, but the byte stops the table at 256, so 255 materials fit.
    const tCase cases[] = {
        {"texture holds three entries", 9, 5, 3},
        {"index byte holds 256 entries", 3 * 1024, 300, 256},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        std::vector<std::unique_ptr<MXProjectData_Core_Raw_Material>> owned;
        std::vector<void*> materials;
        for (uint32_t i = 0; i < test.m_ulMaterials; ++i)
        {
            // The counter is spread over red and green so that all 300 materials differ: number
            // 255 is (255, 0) and number 256 is (0, 1). Equal ones would share an entry and the
            // table would not fill up.
            owned.push_back(MaterialWith(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 1.0f));
            materials.push_back(owned.back().get());
        }
        MXTestLogInterface log;
        MXRenderNodeHandler_LPP_Materials table;
        EXPECT_EQ(table.BuildTable(materials, test.m_ulTexels), test.m_ulEntries);
        EXPECT_EQ(table.GetTable().size(), 3u * test.m_ulEntries);
        // The default entry shifts everything by one: the material at position entries - 2 is the
        // last to fit and gets index entries - 1. In the first case that is material 1 with index
        // 2. The next material and the last one fall back to 0.
        EXPECT_EQ(owned[test.m_ulEntries - 2]->m_iMaterialTableIndex,
                  static_cast<int32_t>(test.m_ulEntries - 1));
        EXPECT_EQ(owned[test.m_ulEntries - 1]->m_iMaterialTableIndex, 0);
        EXPECT_EQ(owned.back()->m_iMaterialTableIndex, 0);
        // One warning is expected for the whole build, although 3 materials are turned away in the
        // first case and 45 in the second.
        uint32_t warnings = 0;
        for (const tLoggedMessage& message : log.m_aMessages)
            warnings += message.m_strText.find("Deferred material table is full") != std::string::npos;
        EXPECT_EQ(warnings, 1u);
    }
}

// Six registers of four floats are filled from one material. Values that differ from each other
// are chosen so that a swapped register or component shows.
TEST(GeometryPass, MaterialRegistersCarryTheTableIndexAsAByte)
{
    auto material = MaterialWith(255, 0, 51, 0.75f);
    material->m_props.m_fSpecularMultiplier = 2.0f;
    material->m_props.m_fSpecularStrength = 16.0f;
    material->m_props.m_fAlphaTestThreshold = 0.25f;
    material->m_props.m_vRimParams = {1.0f, 2.0f, 3.0f, 4.0f};
    material->m_iMaterialTableIndex = 7;
    float registers[6][4];
    MXRenderNodeHandler_Draw_MeshShape_EditorPawns::MakeMaterialRegisters(*material, registers);
    // Index 7 is stored as 7.5 / 255: multiplied by 255 it lies half a step above 7 and truncates
    // to 7 despite rounding errors. In the second register, blue 51 becomes 0.2 and the fourth
    // component is the alpha-test threshold, not the colour's alpha of 77.
    const float expected[6][4] = {
        {2.0f, 16.0f, 0.0f, 0.0f},   {1.0f, 0.0f, 0.2f, 0.25f}, {0.75f, 7.5f / 255.0f, 0.0f, 0.0f},
        {0.75f, 0.75f, 0.75f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},  {1.0f, 2.0f, 3.0f, 4.0f},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(registers[r][c], expected[r][c]) << r << "," << c;
}

// The range is half open, from first up to but without end, and the shape has two layers. Index
// 255 stands for all of them.
TEST(GeometryPass, AnEntryDrawsAllLayersOrTheOneOfItsIndexAndNoneBeyond)
{
    struct tCase
    {
        uint8_t m_ucIndex;
        uint32_t m_ulFirst;
        uint32_t m_ulEnd;
    };
    // An index past the last layer gives an empty range at the index itself, such as 3 to 3, so a
    // loop over it draws nothing. It is not pulled back to a layer that exists.
    const tCase cases[] = {{255, 0, 2}, {0, 0, 1}, {1, 1, 2}, {2, 2, 2}, {3, 3, 3}};
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(static_cast<int>(test.m_ucIndex));
        // Both outputs start at 99, a value no case expects, so a result that was not written is
        // noticed.
        uint32_t first = 99;
        uint32_t end = 99;
        MXRenderNodeHandler_Draw_MeshShape_EditorPawns::GetLayerRange(test.m_ucIndex, 2, first, end);
        EXPECT_EQ(first, test.m_ulFirst);
        EXPECT_EQ(end, test.m_ulEnd);
    }
}

// The choice has an order: a material's binding for this pass comes first, then the skinned
// shader, then the alpha-test shader, then the plain one.
TEST(GeometryPass, ThePassFollowsSkinningAlphaTestAndTheMaterialsBinding)
{
    render_test::Reflection();
    MXRefPtr<MXCompiledShaderPass> plain(new MXTestPass({}, {}));
    MXRefPtr<MXCompiledShaderPass> alpha(new MXTestPass({}, {}));
    MXRefPtr<MXCompiledShaderPass> skinned(new MXTestPass({}, {}));
    MXRefPtr<MXCompiledShaderPass> bound(new MXTestPass({}, {}));
    auto plainRef = BoundRef(plain.get());
    auto alphaRef = BoundRef(alpha.get());
    auto skinnedRef = BoundRef(skinned.get());
    auto boundRef = BoundRef(bound.get());

    MXProjectData_Core_Raw_RenderPass pass;
    pass.m_pShader = plainRef.get();
    pass.m_pShader_Skinned = skinnedRef.get();
    auto material = MaterialWith(1, 2, 3, 1.0f);
    // The flag is set before the pass has an alpha-test shader, so the first call below covers the
    // fallback to the plain one.
    material->m_props.m_bAlphaTest = 1;
    MXShaderCachedSlot* slot = nullptr;
    using tHandler = MXRenderNodeHandler_Draw_MeshShape_EditorPawns;

    // Without an alpha-test variant the plain pass draws; with one, it does.
    EXPECT_EQ(tHandler::ChoosePass(&pass, material.get(), false, &slot), plain.get());
    pass.m_pShader_AlphaTest = alphaRef.get();
    EXPECT_EQ(tHandler::ChoosePass(&pass, material.get(), false, &slot), alpha.get());
    // Skinning wins over the alpha test when both apply, since the pass has no shader here that
    // does both.
    EXPECT_EQ(tHandler::ChoosePass(&pass, material.get(), true, &slot), skinned.get());
    // Without a material there is no alpha-test flag to follow, and the plain shader is taken.
    EXPECT_EQ(tHandler::ChoosePass(&pass, nullptr, false, &slot), plain.get());
    EXPECT_EQ(slot, nullptr);

    // A binding for this pass replaces the choice and brings its cached slot.
    auto* binding = new MXProjectData_Core_Raw_MaterialPassBinding;
    // The binding is matched by its render pass, so it replaces the shader in this pass.
    binding->m_pRenderPass = &pass;
    binding->m_pShader = boundRef.get();
    material->m_apBindings.push_back(binding);
    EXPECT_EQ(tHandler::ChoosePass(&pass, material.get(), false, &slot), bound.get());
    EXPECT_EQ(slot, binding);
    // A binding whose shader is missing yields no pass at all. There is no return to the shaders
    // of the render pass, so the caller has to cope with null.
    binding->m_pShader = nullptr;
    EXPECT_EQ(tHandler::ChoosePass(&pass, material.get(), false, &slot), nullptr);
}

// Skinned drawing needs both a pose on the entry and bone streams in the mesh. A mesh whose
// payload has not arrived is judged by the pose alone.
TEST(GeometryPass, OnlyAMeshWithBoneStreamsIsDrawnSkinnedUnderAPose)
{
    // The lowest non-null address with the right alignment serves as a pose. It must not be
    // dereferenced.
    MXSkeletonPose* pose = reinterpret_cast<MXSkeletonPose*>(alignof(MXSkeletonPose)); // only compared
    MXProjectData_Core_Mesh_Payload rigid;
    rigid.m_aPositionStream.push_back({});
    // The skinned payload is the rigid one plus an index and a weight for its one vertex, so the
    // bone streams are the whole difference between the two cases.
    MXProjectData_Core_Mesh_Payload skinned = rigid;
    skinned.m_aBoneIndexStream.push_back({});
    skinned.m_aBoneWeightStream.push_back({1.0f, 0.0f, 0.0f, 0.0f});
    struct tCase
    {
        bool m_bPose;
        MXProjectData_Core_Mesh_Payload* m_pPayload;
        bool m_bSkinned;
    };
    const tCase cases[] = {
        {false, &skinned, false},
        {true, &rigid, false},
        {true, &skinned, true},
        {true, nullptr, true}, // not loaded yet: the pose decides, as before
    };
    for (const tCase& test : cases)
    {
        MXVisibleMeshEntry entry;
        entry.m_pSkeletonPose = test.m_bPose ? pose : nullptr;
        MXProjectData_Core_Raw_Mesh mesh;
        mesh.m_pPayloadData = test.m_pPayload;
        EXPECT_EQ(MXRenderNodeHandler_Draw_MeshShape_EditorPawns::DrawsSkinned(entry, mesh), test.m_bSkinned)
            << test.m_bPose << " " << (test.m_pPayload == &skinned);
        // The payload is a local of the test, so it is taken off the mesh before the mesh is
        // destroyed.
        mesh.m_pPayloadData = nullptr;
    }
}

// A slot named after a texture type is matched to the first input of that type, and other names to
// a sampler of the same name.
TEST(GeometryPass, TextureSlotsMapByTypeOrBySamplerName)
{
    render_test::Reflection();
    MXRefPtr<MXCompiledShaderPass> pass(new MXTestPass(
        {TEXTURE_TYPE_CUSTOM, TEXTURE_TYPE_DIFFUSE, TEXTURE_TYPE_DIFFUSE, TEXTURE_TYPE_SPECULAR},
        {{5, "g_tMask"}}));
    MXArray<MXProjectData_Core_Raw_MaterialTextureSlot*> slots;
    const char* names[] = {"diffuse", "normal", "specular", "g_tMask", "G_TMASK"};
    // The array passed on holds bare pointers, so this vector keeps the slots alive for both
    // calls.
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_MaterialTextureSlot>> owned;
    for (const char* name : names)
    {
        owned.push_back(std::make_unique<MXProjectData_Core_Raw_MaterialTextureSlot>());
        owned.back()->m_strSlotName = name;
        slots.push_back(owned.back().get());
    }
    MXShaderCachedSlot slot;
    MXRenderNodeHandler_Draw_MeshShape_EditorPawns::EnsureShaderCachedSlot(pass.get(), slot, slots);
    const uint32_t unbound = MXShaderCachedSlot::kUnbound;
    // diffuse takes input 1, the first of the two diffuse inputs, and specular takes 3. g_tMask
    // takes 5 from its sampler entry although the texture table ends at 3. normal has no input,
    // and G_TMASK stays unbound because the comparison respects case.
    EXPECT_EQ(slot.m_aulSlotToInput, (std::vector<uint32_t>{1, unbound, 3, 5, unbound}));
    EXPECT_TRUE(slot.IsBuiltFor(pass.get()));
    // The flag has to be down again after the build, or the next user of the slot would find it
    // still taken.
    EXPECT_EQ(slot.m_bBusy, 0);

    // Built once per pass: a second call for the same pass keeps the table.
    slot.m_aulSlotToInput[0] = 9;
    MXRenderNodeHandler_Draw_MeshShape_EditorPawns::EnsureShaderCachedSlot(pass.get(), slot, slots);
    EXPECT_EQ(slot.m_aulSlotToInput[0], 9u);
}

namespace
{
// A camera at the origin looking along +z with a 90 degree view; the box of the test mesh is 2 units wide.
class VisiblePawnsTest : public testing::Test
{
protected:
    // Wires one mesh into a shape with a single level of detail and prepares an ordinary and a
    // shadow render pass that share a shader reference.
    void SetUp() override
    {
        render_test::Reflection();
        m_Camera.SetProjection(90.0f, 90.0f, 1.0f);
        m_Camera.SetNearFar(1.0f, 5000.0f);
        m_pMesh = std::make_unique<MXProjectData_Core_Raw_Mesh>();
        m_pMesh->m_boundingBox = MXAABB({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        m_pShape = std::make_unique<MXProjectData_Core_Raw_RenderShapeMesh>();
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        lod->m_apLayers[0]->m_pMesh = m_pMesh.get();
        m_pShape->m_apLods.push_back(lod);
        // PostLoad() runs once the layer has its mesh and the mesh has its box. A test that
        // changes the box afterwards has to call it again.
        m_pShape->PostLoad();
        m_pShaderRef = std::make_unique<MXCompiledShaderPass_Ref>();
        // The reference names no compiled pass. Its presence is what matters, since a pass without
        // a shader receives no mesh entries.
        m_Ordinary.m_pShader = m_pShaderRef.get();
        m_Shadow.m_pShader = m_pShaderRef.get();
        m_Shadow.m_bShadowCastersToVisible = true;
    }

    // Adds a pawn for all views. The region mask is kept as a pointer, so the caller's variable
    // must outlive the pawn's use and can be changed between frames. Null means the pawn belongs
    // to no region and counts as visible everywhere.
    MXProjectData_Core_Raw_EditorPawn* AddPawn(const MXVector3& position, const uint64_t* regions)
    {
        auto pawn = std::make_unique<MXProjectData_Core_Raw_EditorPawn>();
        pawn->m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
        pawn->m_pTransform->m_LocalTransform->m_vPosition = position;
        // The world transform is derived from the local one here; without this call the check
        // would not see the new position.
        pawn->m_pTransform->UpdateTransforms();
        // All pawns look at the fixture's one slot, so setting that slot gives every pawn its
        // shape at once, even after the pawn was added.
        pawn->m_ppMesh = &m_pShapeSlot;
        pawn->m_ulViewMask = 0xFFFFFFFFu;
        pawn->m_ulEditorPawn = 0;
        pawn->m_puqUpdateRegionMask = regions;
        m_apPawns.push_back(std::move(pawn));
        return m_apPawns.back().get();
    }

    // The order is that of the AddPawn() calls, and the indices in a batch refer to it.
    std::vector<MXProjectData_Core_Raw_EditorPawn*> Pawns() const
    {
        std::vector<MXProjectData_Core_Raw_EditorPawn*> pawns;
        for (const auto& pawn : m_apPawns)
            pawns.push_back(pawn.get());
        return pawns;
    }

    MXRenderCameraImpl m_Camera;
    std::unique_ptr<MXProjectData_Core_Raw_Mesh> m_pMesh;
    std::unique_ptr<MXProjectData_Core_Raw_RenderShapeMesh> m_pShape;
    // Starts empty on purpose: a test sets it when its pawns should have a shape.
    MXProjectData_Core_Raw_RenderShapeMesh* m_pShapeSlot = nullptr;
    std::unique_ptr<MXCompiledShaderPass_Ref> m_pShaderRef;
    MXProjectData_Core_Raw_RenderPass m_Ordinary;
    MXProjectData_Core_Raw_RenderPass m_Shadow;
    // Declared last and so destroyed first, while the slot, shape and mesh that the pawns point to
    // still exist.
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_EditorPawn>> m_apPawns;
};
} // namespace

// Bit 0 of a pawn's visibility means in view and bit 1 within the shadow margin, so the possible
// results are 3, 2 and 0.
TEST_F(VisiblePawnsTest, PawnsAreCulledByFrustumShadowMarginAndRegions)
{
    m_pShapeSlot = m_pShape.get();
    // A pawn takes part if its mask shares at least one bit with the active regions: 0b0100 does,
    // 0b1010 does not.
    const uint64_t active = 0b0101;
    const uint64_t inActive = 0b0100;
    const uint64_t elsewhere = 0b1010;
    MXProjectData_Core_Raw_EditorPawn* seen = AddPawn({0.0f, 0.0f, 100.0f}, &inActive);
    MXProjectData_Core_Raw_EditorPawn* behind = AddPawn({0.0f, 0.0f, -500.0f}, &inActive);
    MXProjectData_Core_Raw_EditorPawn* far = AddPawn({0.0f, 0.0f, -3000.0f}, &inActive);
    MXProjectData_Core_Raw_EditorPawn* otherRegion = AddPawn({0.0f, 0.0f, 100.0f}, &elsewhere);
    // Stands as far behind the camera as the pawn above, but has no region mask and is reported as
    // visible all the same.
    MXProjectData_Core_Raw_EditorPawn* free = AddPawn({0.0f, 0.0f, -3000.0f}, nullptr);
    MXProjectData_Core_Raw_EditorPawn* otherView = AddPawn({0.0f, 0.0f, 100.0f}, &inActive);
    // With no view bit set, the pawn is passed over before its position matters, although it
    // stands in plain sight.
    otherView->m_ulViewMask = 0;

    MXPawnFrustumBatch batch;
    const std::vector<MXProjectData_Core_Raw_EditorPawn*> pawns = Pawns();
    MXCalculatePawnFrustumCheckJob::CheckPawns(m_Camera.GetFrustum(), 0, pawns.data(),
                                               static_cast<int32_t>(pawns.size()), &batch, active);
    // Listed: in view, in the shadow margin, beyond both (with both bits clear) and the free pawn.
    EXPECT_EQ(batch.m_aulIndices, (std::vector<uint32_t>{0, 1, 2, 4}));
    // Comparing two bits leaves out the higher ones, which carry other information about the pawn.
    EXPECT_EQ(seen->m_ulVisibility & 3u, 3u);
    EXPECT_EQ(behind->m_ulVisibility & 3u, 2u);
    EXPECT_EQ(far->m_ulVisibility & 3u, 0u);
    EXPECT_EQ(free->m_ulVisibility & 3u, 3u);
    EXPECT_EQ(batch.m_iTested, 4);
    EXPECT_EQ(batch.m_iOutsideRegions, 1);
    // The pawns at -500 and -3000 are both outside the view. The second is also outside the margin
    // and is counted again in the next figure.
    EXPECT_EQ(batch.m_iOutsideFrustum, 2);
    EXPECT_EQ(batch.m_iOutsideBoth, 1);
    EXPECT_TRUE(otherRegion->m_aInstances[0].empty());
    EXPECT_TRUE(otherView->m_aInstances[0].empty());
    // A pawn that no world places has a single instance, its own transform.
    ASSERT_EQ(seen->m_aInstances[0].size(), 1u);
    EXPECT_EQ(seen->m_aInstances[0][0], seen->m_pTransform);
}

// Turned, unevenly scaled pawns of an off-centre mesh around the view's edges and its shadow margin: the
// bits are those of the box of the eight placed corners against the planes, grown by the margin or not.
TEST_F(VisiblePawnsTest, TurnedAndScaledPawnsAreCulledByTheBoxOfTheirPlacedCorners)
{
    // A box that is not centred on the origin makes turning and mirroring move its centre, which a
    // check that used the extents alone would get wrong.
    m_pMesh->m_boundingBox = MXAABB({-1.0f, -3.0f, 0.5f}, {4.0f, 2.0f, 1.5f});
    // The fixture prepared the shape with the old box, so this is repeated for the new one.
    m_pShape->PostLoad();
    m_pShapeSlot = m_pShape.get();
    const uint64_t regions = 1;
    for (int i = 0; i < 400; ++i)
    {
        // Along the side planes (x = z), behind the near plane and past the margin, in every turn.
        const float z = static_cast<float>(i % 20) * 60.0f - 400.0f;
        // z runs from -400 to 740 in steps of 60. x follows it with an offset of -1800, -900, 0,
        // 900 or 1800 and up to 18 more. For i = 47, z is 20, the offset 0 and the extra 15, so x
        // is 35.
        const float x =
            z + static_cast<float>(i / 20 % 5) * 900.0f - 1800.0f + static_cast<float>(i % 7) * 3.0f;
        MXProjectData_Core_Raw_EditorPawn* pawn = AddPawn({x, static_cast<float>(i % 3) * 5.0f, z}, &regions);
        MXTransformSpace& local = *pawn->m_pTransform->m_LocalTransform;
        // The factors share no divisor with 360 or 180, so the angles run through the full turns
        // without soon repeating.
        local.m_vYPR = {static_cast<float>(i * 37 % 360), static_cast<float>(i * 53 % 180) - 90.0f,
                        static_cast<float>(i * 71 % 360)};
        // The three axes are scaled differently, and every sixth pawn is mirrored along z, where
        // minimum and maximum change places.
        local.m_vScale = {1.0f + static_cast<float>(i % 4) * 40.0f, 0.5f + static_cast<float>(i % 5) * 30.0f,
                          i % 6 == 0 ? -20.0f : 25.0f};
        // AddPawn() updated the transforms with the position alone; the rotation and scale set
        // since then need this second update.
        pawn->m_pTransform->UpdateTransforms();
    }
    MXPawnFrustumBatch batch;
    const std::vector<MXProjectData_Core_Raw_EditorPawn*> pawns = Pawns();
    const tFrustum& frustum = m_Camera.GetFrustum();
    MXCalculatePawnFrustumCheckJob::CheckPawns(frustum, 0, pawns.data(), static_cast<int32_t>(pawns.size()),
                                               &batch, regions);
    int inView = 0;
    int inMarginOnly = 0;
    for (const MXProjectData_Core_Raw_EditorPawn* pawn : pawns)
    {
        const MXAABB& local = m_pMesh->m_boundingBox;
        const MXMatrix4x4& world = pawn->m_pTransform->m_WorldTransform->m_mScaled;
        MXAABB box;
        // The three bits of the counter pick minimum or maximum for x, y and z. Corner 5, binary
        // 101, is maximum x, minimum y and maximum z.
        for (uint32_t corner = 0; corner < 8; ++corner)
            box.AddPoint(world.TransformPoint({corner & 1 ? local.m_vMax.x : local.m_vMin.x,
                                               corner & 2 ? local.m_vMax.y : local.m_vMin.y,
                                               corner & 4 ? local.m_vMax.z : local.m_vMin.z}));
        // This has to be worked out before the box is grown by the margin, because the same box is
        // changed in place below.
        const bool seen = MXFrustumOverlapsAABB(frustum.m_aPlanes, box);
        const MXVector3 margin{MXCalculatePawnFrustumCheckJob::kShadowMargin,
                               MXCalculatePawnFrustumCheckJob::kShadowMargin,
                               MXCalculatePawnFrustumCheckJob::kShadowMargin};
        box.m_vMin = box.m_vMin - margin;
        box.m_vMax = box.m_vMax + margin;
        const bool nearby = MXFrustumOverlapsAABB(frustum.m_aPlanes, box);
        // Being in view implies being in the margin as well, so the expected bits are 3, 2 or 0
        // and never 1.
        EXPECT_EQ(pawn->m_ulVisibility & 3u, seen     ? 3u
                                             : nearby ? 2u
                                                      : 0u)
            << "pawn at " << pawn->m_pTransform->m_LocalTransform->m_vPosition.x << ", "
            << pawn->m_pTransform->m_LocalTransform->m_vPosition.z;
        inView += seen;
        inMarginOnly += !seen && nearby;
    }
    // The table reaches every outcome.
    EXPECT_GT(inView, 0);
    EXPECT_GT(inMarginOnly, 0);
    EXPECT_GT(batch.m_iOutsideBoth, 0);
}

// The four pawns are in view, in the margin, in view without a shadow, and out of reach. The
// ordinary pass must take the first and third, and the shadow pass the first and second.
TEST_F(VisiblePawnsTest, ShadowPassesTakePawnsInTheMarginOrdinaryPassesOnlyThoseInView)
{
    m_pShapeSlot = m_pShape.get();
    const uint64_t regions = 1;
    MXProjectData_Core_Raw_EditorPawn* seen = AddPawn({0.0f, 0.0f, 100.0f}, &regions);
    // The sub-mesh and the shading values have to arrive unchanged in the entry as layer index and
    // shape parameters.
    seen->m_ucSubMesh = 3;
    seen->m_vShading1 = {1.0f, 2.0f, 3.0f, 4.0f};
    AddPawn({0.0f, 0.0f, -500.0f}, &regions);                    // shadow margin
    // The bit of value 4 is set before the frustum check, which rewrites the two lowest bits and
    // must leave this one alone.
    AddPawn({0.0f, 0.0f, 100.0f}, &regions)->m_ulVisibility = 4; // never casts shadows
    AddPawn({0.0f, 0.0f, -3000.0f}, &regions);                   // beyond both
    m_pShapeSlot = m_pShape.get();

    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&m_Ordinary, &m_Shadow});
    handler.RunFrustumChecks(m_Camera.GetFrustum(), 0, Pawns());
    // The list holds every pawn that was tested, including the one beyond both limits.
    // Distribute() then selects by the visibility bits.
    EXPECT_EQ(handler.GetVisiblePawns().size(), 4u);
    handler.Distribute(0);

    // Distribute() writes the next set while the current one stays as it is, so a frame still
    // being drawn does not see the new entries.
    const std::vector<MXVisibleMeshEntry>& ordinary = m_Ordinary.GetNextSlot().m_aMeshEntries;
    const std::vector<MXVisibleMeshEntry>& shadow = m_Shadow.GetNextSlot().m_aMeshEntries;
    ASSERT_EQ(ordinary.size(), 2u);
    ASSERT_EQ(shadow.size(), 2u);
    // The translation is in the fourth row of the matrix, so [3][2] is z.
    EXPECT_FLOAT_EQ(ordinary[0].m_mWorld[3][2], 100.0f);
    EXPECT_EQ(ordinary[0].m_pShapeMesh, m_pShape.get());
    EXPECT_EQ(ordinary[0].m_ucLayerIndex, 3);
    EXPECT_FLOAT_EQ(ordinary[0].m_vShapeParams.w, 4.0f);
    EXPECT_FLOAT_EQ(shadow[0].m_mWorld[3][2], 100.0f);
    EXPECT_FLOAT_EQ(shadow[1].m_mWorld[3][2], -500.0f);
    EXPECT_TRUE(m_Ordinary.GetCurrentSlot().m_aMeshEntries.empty());

    // The next frame's hook makes the written set current; the one after empties it.
    handler.HandlerHook4({});
    EXPECT_EQ(m_Ordinary.GetCurrentSlot().m_aMeshEntries.size(), 2u);
    handler.HandlerHook4({});
    handler.HandlerHook4({});
    EXPECT_TRUE(m_Ordinary.GetCurrentSlot().m_aMeshEntries.empty());
}

// The threaded check must give what a single run over the list gives: the same pawns in the same
// order, with nothing dropped or doubled where the batches meet.
TEST_F(VisiblePawnsTest, OnTheWorkers601PawnsMakeTwoBatchesMergedInOrder)
{
    // The message system is created if no earlier test in this process has done so.
    if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
        MXMessageInterface::CreateMessageSystem();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    auto* framework = MXFramework::Create(context);
    {
        m_pShapeSlot = m_pShape.get();
        const uint64_t regions = 1;
        // The last pawn gets no region mask. Standing alone at the end, it shows that the
        // remainder after the first 600 is checked too.
        for (uint32_t i = 0; i < 601; ++i)
            AddPawn({0.0f, 0.0f, 100.0f + static_cast<float>(i)}, i == 600 ? nullptr : &regions);
        // One far behind the camera: tested, listed with both bits clear.
        m_apPawns[599]->m_pTransform->m_LocalTransform->m_vPosition = {0.0f, 0.0f, -3000.0f};
        m_apPawns[599]->m_pTransform->UpdateTransforms();

        MXRenderNodeHandler_CalculateVisiblePawns handler;
        handler.SetThreadedFrustumChecks(true);
        const std::vector<MXProjectData_Core_Raw_EditorPawn*> pawns = Pawns();
        handler.RunFrustumChecks(m_Camera.GetFrustum(), 0, pawns);
        // Even pawn 599, whose visibility bits are clear, has to be listed at its place.
        EXPECT_EQ(handler.GetVisiblePawns(), pawns);
        EXPECT_EQ(pawns[599]->m_ulVisibility & 3u, 0u);
        EXPECT_EQ(pawns[600]->m_ulVisibility & 3u, 3u);
        for (MXProjectData_Core_Raw_EditorPawn* pawn : pawns)
            ASSERT_EQ(pawn->m_aInstances[0].size(), 1u);
    }
    // The registrations are taken out of the static slot for the time of Shutdown() and put back
    // afterwards. Shutdown() finds an empty slot, and later tests in the process still have their
    // registrations.
    auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
    auto* registrations = registry.Get();
    registry.Set(nullptr);
    framework->Shutdown();
    registry.Set(registrations);
}

// An entry needs both a shader on the pass and a shape on the pawn. Each is left out in turn.
TEST_F(VisiblePawnsTest, APassWithoutShadersOrAPawnWithoutAShapeGetsNoEntries)
{
    AddPawn({0.0f, 0.0f, 100.0f}, nullptr); // always in view; the slot holds no shape yet
    MXProjectData_Core_Raw_RenderPass bare;
    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&m_Ordinary, &bare});
    handler.RunFrustumChecks(m_Camera.GetFrustum(), 0, Pawns());
    handler.Distribute(0);
    EXPECT_TRUE(m_Ordinary.GetNextSlot().m_aMeshEntries.empty());

    // The shape arrives after the frustum check. A second Distribute() is enough to pick it up,
    // because the slot is read when the entries are written.
    m_pShapeSlot = m_pShape.get();
    handler.Distribute(0);
    EXPECT_EQ(m_Ordinary.GetNextSlot().m_aMeshEntries.size(), 1u);
    EXPECT_TRUE(bare.GetNextSlot().m_aMeshEntries.empty());
}

namespace
{
// A bone buffer whose upload needs no device.
class MXTestBoneBuffer final : public MXConstantBuffer
{
public:
    // Leaves the state of a finished upload: no pending run and nothing dirty. The next fill can
    // then mark a run of its own.
    void Upload(MXRenderInterface*) override
    {
        m_ulRunRegisters = 0;
        m_bDirty = false;
    }
    // Registers are stored as integers, so the bits are copied into floats rather than converted.
    std::array<float, 4> Row(uint32_t row) const
    {
        std::array<float, 4> values;
        std::memcpy(values.data(), m_aRegisters[row].m_aulValues, sizeof(values));
        return values;
    }
};

// A chain standing up along +z: bone j is 10 above its parent, with the matching inverse bind offset.
std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> Chain(uint32_t bones)
{
    // Bones are made from the root upwards because each one takes its parent from the array. Bone
    // 2 ends up at z = 20 in the model, and its inverse offset of -20 brings it back to the
    // origin.
    render_test::Reflection();
    auto skeleton = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
    for (uint32_t j = 0; j < bones; ++j)
    {
        auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
        bone->m_strName = "Link" + std::to_string(j);
        bone->m_ulBoneIndex = j;
        bone->m_vLocalTranslation = {0.0f, 0.0f, j ? 10.0f : 0.0f};
        bone->m_vInvObjTranslation = {0.0f, 0.0f, -10.0f * static_cast<float>(j)};
        bone->m_pParentBone = j ? skeleton->m_apBones[j - 1] : nullptr;
        skeleton->m_apBones.push_back(bone);
    }
    return skeleton;
}
} // namespace

// In the bind pose the bone's position and its inverse offset cancel, so skinning must leave the
// vertices where they are.
TEST(SkinningBoneBuffer, ABindPoseGivesIdentityRowsAndModelPositions)
{
    auto data = Chain(3);
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    MXTestBoneBuffer buffer;
    // The fill writes just the rows of the skeleton's own bones, so the rest of the buffer has to
    // be made neutral first.
    MXSkinningHelper::ResetToIdentity(buffer);
    MXSkinningHelper::UpdateSkinningFor(buffer, &pose);
    EXPECT_TRUE(buffer.m_bDirty);
    for (uint32_t j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        // The buffer holds three tables of 256 rows: translations from row 0, rotations from 256
        // and model positions from 512. Bone j has row j in each.
        const std::array<float, 4> translation = buffer.Row(j);
        const std::array<float, 4> rotation = buffer.Row(256 + j);
        const std::array<float, 4> model = buffer.Row(512 + j);
        // For bone 2 the translation is 20 - 20 = 0, the rotation is the identity with w = 1, and
        // the model position is z = 20.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(translation[c], 0.0f, 1e-4f);
        EXPECT_NEAR(rotation[3], 1.0f, 1e-6f);
        EXPECT_NEAR(model[2], 10.0f * static_cast<float>(j), 1e-4f);
        EXPECT_FLOAT_EQ(model[3], 1.0f);
    }
    // Rows past the skeleton stay neutral.
    EXPECT_EQ(buffer.Row(3), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(buffer.Row(256 + 3), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(buffer.Row(512 + 3), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
}

// A partial upload saves copying the whole buffer, but it must cover every row changed since the
// last one. The cases differ in what is still waiting when a skeleton is filled in.
TEST(SkinningBoneBuffer, AFillMarksOnlyTheSkeletonsRowsOfEachTableAsDirty)
{
    auto five = Chain(5), two = Chain(2);
    MXSkeletonMX skeletonFive(five.get()), skeletonTwo(two.get());
    MXSkeletonPose poseFive(&skeletonFive), poseTwo(&skeletonTwo);
    poseFive.ResetToBindPose();
    poseTwo.ResetToBindPose();
    MXTestBoneBuffer buffer;
    struct tCase
    {
        const char* m_szSteps;     // r: reset to identity, u: upload, 5 / 2: fill from that skeleton
        uint32_t m_ulRunRegisters; // 0: the whole buffer
    };
    // After a five-bone fill, two bones leave the run at 5, since those rows are still waiting.
    // With an upload in between it becomes 2. After a reset without an upload it stays 0, because
    // the whole buffer is due and a short run would lose the neutral rows.
    for (const tCase& test :
         {tCase{"ru5", 5}, tCase{"ru52", 5}, tCase{"ru5u2", 2}, tCase{"r2", 0}, tCase{"ru", 0}})
    {
        SCOPED_TRACE(test.m_szSteps);
        for (const char* step = test.m_szSteps; *step; ++step)
        {
            if (*step == 'r')
                MXSkinningHelper::ResetToIdentity(buffer);
            else if (*step == 'u')
                buffer.Upload(nullptr);
            else
                MXSkinningHelper::UpdateSkinningFor(buffer, *step == '5' ? &poseFive : &poseTwo);
        }
        EXPECT_EQ(buffer.m_ulRunRegisters, test.m_ulRunRegisters);
        if (test.m_ulRunRegisters)
        {
            EXPECT_TRUE(buffer.m_bDirty);
            EXPECT_EQ(buffer.m_ulFirstRegister, 0u);
            // One run per table: translations, rotations and model positions, each starting
            // kMaxBones rows after the one before.
            EXPECT_EQ(buffer.m_ulRunCount, 3u);
            EXPECT_EQ(buffer.m_ulRunStride, MXSkinningHelper::kMaxBones);
        }
    }
}

// The limit is 255 bones. At 256 the skeleton is refused with a warning.
TEST(SkinningBoneBuffer, ASkeletonOf256BonesLeavesTheBufferNeutralWithAWarning)
{
    MXTestBoneBuffer buffer;
    MXSkinningHelper::ResetToIdentity(buffer);
    struct tCase
    {
        uint32_t m_ulBones;
        bool m_bWarned;
    };
    // The order matters, as both cases use the same buffer without a reset. The refused fill has
    // to clear what the 255 bones left behind.
    for (const tCase& test : {tCase{255, false}, tCase{256, true}})
    {
        SCOPED_TRACE(test.m_ulBones);
        auto data = Chain(test.m_ulBones);
        MXSkeletonMX skeleton(data.get());
        MXSkeletonPose pose(&skeleton);
        pose.ResetToBindPose();
        MXTestLogInterface log;
        MXSkinningHelper::UpdateSkinningFor(buffer, &pose);
        bool warned = false;
        for (const tLoggedMessage& message : log.m_aMessages)
            warned |= message.m_strText.find("too many bones") != std::string::npos;
        EXPECT_EQ(warned, test.m_bWarned);
        // Bone 254 stands at 254 * 10 = 2540. After the refused skeleton the same row must read 0,
        // not the old 2540. The tolerance allows for rounding along the chain.
        EXPECT_NEAR(buffer.Row(512 + 254)[2], test.m_bWarned ? 0.0f : 2540.0f, 1e-2f);
    }
}

namespace
{
// An entry of project data with its editor pawn, as the editor makes them: the pawn borrows the entry's
// transform and reads the entry's shape and prefab through their slots.
MXProjectData_Core_Raw_ActorEntry* EntryWithPawn(const char* name, const MXVector3& position)
{
    auto* entry = new MXProjectData_Core_Raw_ActorEntry;
    entry->m_strName = name;
    // The local position is set without updating the world transform. The tests that use this
    // leave the placing to Gather().
    entry->m_pTransform->m_LocalTransform->m_vPosition = position;
    auto* pawn = new MXProjectData_Core_Raw_EditorPawn;
    pawn->m_pTransform = entry->m_pTransform;
    pawn->m_pOwner = entry;
    pawn->m_pOwnerType = MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType();
    // The pawn holds the addresses of the entry's fields, so the entry has to outlive it, and a
    // shape or prefab assigned to the entry later is seen by the pawn.
    pawn->m_ppMesh = &entry->m_pDefaultEditorShape;
    pawn->m_ppPrefab = &entry->m_pPrefab;
    entry->m_pEditorPawn = pawn;
    return entry;
}

// Bit n of the mask shows the world in view n: 1 is view 0 and 2 is view 1. Gather() finds the
// world without being given it, so it takes part for as long as the returned pointer is held.
std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> WorldAt(const MXVector3& position, uint32_t viewMask)
{
    auto world = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    world->m_pTransform->m_LocalTransform->m_vPosition = position;
    world->m_ulViewMask = viewMask;
    return world;
}

// An inactive record names the layer without showing it.
MXProjectData_Core_Raw_ActorLayerRef* RefTo(MXProjectData_Core_Raw_ActorLayer* layer, bool active)
{
    auto* ref = new MXProjectData_Core_Raw_ActorLayerRef;
    ref->m_pLayerRef = layer;
    ref->m_bIsActiveLayer = active;
    return ref;
}

// Lists where the pawn's instances stand in one view, in instance order, which is the order of the
// worlds that place it.
std::vector<MXVector3> Positions(const MXProjectData_Core_Raw_EditorPawn& pawn, uint32_t view)
{
    std::vector<MXVector3> positions;
    for (const MXProjectData_Core_Raw_MXObjectTransform* transform : pawn.m_aInstances[view])
        positions.push_back(transform->m_WorldTransform->m_mScaled.GetTranslation());
    return positions;
}
} // namespace

// Each position is a sum along the chain from world to entry to prefab, and each world adds one
// instance to every pawn it reaches.
TEST_F(VisiblePawnsTest, LayersShownByTwoWorldsAndThePrefabsTheirEntriesPlaceAreGatheredPerWorld)
{
    MXTestLogInterface log;
    // A prefab whose one entry sits 10 above the prefab's origin; an entry of the shared layer places it.
    auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    // The prefab has an editor shape of its own, which the entry placing it will draw.
    prefab->m_strName = "tower";
    prefab->m_pDefaultEditorShape = m_pShape.get();
    MXProjectData_Core_Raw_ActorEntry* top = EntryWithPawn("top", {0.0f, 0.0f, 10.0f});
    prefab->m_apActors.push_back(top);

    auto layer = std::make_unique<MXProjectData_Core_Raw_ActorLayer>();
    MXProjectData_Core_Raw_ActorEntry* placed = EntryWithPawn("placed", {0.0f, 0.0f, 100.0f});
    placed->m_pPrefab = prefab.get();
    MXProjectData_Core_Raw_ActorEntry* child = EntryWithPawn("child", {5.0f, 0.0f, 0.0f});
    // The parent is set before PostLoad() runs, and the child is placed relative to it: 5 along x
    // from wherever the parent stands.
    child->m_pParentActor = placed;
    child->PostLoad();
    placed->m_apChildren.push_back(child);
    layer->m_apActors.push_back(placed);
    auto hidden = std::make_unique<MXProjectData_Core_Raw_ActorLayer>();
    MXProjectData_Core_Raw_ActorEntry* unseen = EntryWithPawn("unseen", {});
    hidden->m_apActors.push_back(unseen);

    // Two worlds of view 0 show the layer; the second names the other layer through an inactive record,
    // and a world of another view shows both.
    auto east = WorldAt({1000.0f, 0.0f, 0.0f}, 1u);
    east->m_apLayers.push_back(RefTo(layer.get(), true));
    auto north = WorldAt({0.0f, 2000.0f, 0.0f}, 1u);
    north->m_apLayers.push_back(RefTo(layer.get(), true));
    north->m_apLayers.push_back(RefTo(hidden.get(), false));
    auto elsewhere = WorldAt({0.0f, 0.0f, 0.0f}, 2u);
    elsewhere->m_apLayers.push_back(RefTo(layer.get(), true));
    elsewhere->m_apLayers.push_back(RefTo(hidden.get(), true));

    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.Gather(0);
    const MXProjectData_Core_Raw_EditorPawn& placedPawn = *placed->m_pEditorPawn;
    EXPECT_EQ(Positions(placedPawn, 0),
              (std::vector<MXVector3>{{1000.0f, 0.0f, 100.0f}, {0.0f, 2000.0f, 100.0f}}));
    // For the first world, 1000 + 5 in x and the parent's 100 in z.
    EXPECT_EQ(Positions(*child->m_pEditorPawn, 0),
              (std::vector<MXVector3>{{1005.0f, 0.0f, 100.0f}, {5.0f, 2000.0f, 100.0f}}));
    // The one active record for this layer belongs to a world of view 1, so gathering view 0 must
    // leave the entry without an instance and the layer not visible.
    EXPECT_TRUE(unseen->m_pEditorPawn->m_aInstances[0].empty());
    EXPECT_TRUE(layer->m_bVisible);
    EXPECT_FALSE(hidden->m_bVisible);
    // The prefab's entry is placed at each placement of the entry that instances it, owned by that entry's
    // pawn; the placing pawn draws the prefab's shape.
    EXPECT_TRUE(prefab->m_bShown);
    const MXProjectData_Core_Raw_EditorPawn& topPawn = *top->m_pEditorPawn;
    // The z is the placing entry's 100 plus the 10 inside the prefab.
    EXPECT_EQ(Positions(topPawn, 0),
              (std::vector<MXVector3>{{1000.0f, 0.0f, 110.0f}, {0.0f, 2000.0f, 110.0f}}));
    ASSERT_TRUE(topPawn.m_pInstanceOwners);
    // The owners run parallel to the instances, so the owner at position 1 belongs to the
    // placement in the second world.
    ASSERT_EQ(topPawn.m_pInstanceOwners->size(), 2u);
    EXPECT_EQ((*topPawn.m_pInstanceOwners)[1].second, &placedPawn);
    // The pawn's mesh slot now points at the prefab and no longer at the entry's own shape field.
    EXPECT_EQ(placedPawn.m_ppMesh, &prefab->m_pDefaultEditorShape);

    // Every instance has its own identity, kept from run to run.
    std::vector<uint64_t> keys;
    for (const auto* pawn : {&placedPawn, &topPawn})
        for (const MXProjectData_Core_Raw_MXObjectTransform* transform : pawn->m_aInstances[0])
            keys.push_back(MXRenderNodeHandler_CalculateVisiblePawns::GetInstanceKey(transform));
    // Two pawns with two placements each must give four different keys.
    EXPECT_EQ(std::set<uint64_t>(keys.begin(), keys.end()).size(), 4u);
    handler.HandlerHook7(nullptr); // no camera: nothing is gathered or written
    handler.Gather(0);
    std::vector<uint64_t> again;
    for (const auto* pawn : {&placedPawn, &topPawn})
        for (const MXProjectData_Core_Raw_MXObjectTransform* transform : pawn->m_aInstances[0])
            again.push_back(MXRenderNodeHandler_CalculateVisiblePawns::GetInstanceKey(transform));
    EXPECT_EQ(again, keys);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0);
}

// The entry inside the prefab places that same prefab again. The expansion has to stop at the
// repeat, or it would go on without end.
TEST_F(VisiblePawnsTest, APrefabThatPlacesItselfIsExpandedOnceWithAWarning)
{
    MXTestLogInterface log;
    auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    prefab->m_strName = "mirror";
    MXProjectData_Core_Raw_ActorEntry* inner = EntryWithPawn("inner", {0.0f, 0.0f, 10.0f});
    inner->m_pPrefab = prefab.get();
    prefab->m_apActors.push_back(inner);
    auto layer = std::make_unique<MXProjectData_Core_Raw_ActorLayer>();
    MXProjectData_Core_Raw_ActorEntry* placed = EntryWithPawn("placed", {});
    placed->m_pPrefab = prefab.get();
    layer->m_apActors.push_back(placed);
    auto world = WorldAt({}, 1u);
    world->m_apLayers.push_back(RefTo(layer.get(), true));

    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.Gather(0);
    // One instance at z = 10. A second round would have added another at 20.
    EXPECT_EQ(Positions(*inner->m_pEditorPawn, 0), (std::vector<MXVector3>{{0.0f, 0.0f, 10.0f}}));
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Circular prefab reference"), 1);
}

namespace
{
// A physics actor without a simulation: it remembers its place and user pointer, and its velocity,
// impulse and collision calls do nothing.
class MXTestPhysicsActor final : public MXPhysicsActor
{
public:
    const MXPhysicsActorDescriptor* GetDescriptor() const override { return &m_Descriptor; }
    void GetPhysicsTransform(MXVector3& position, MXQuaternion& rotation) const override
    {
        position = m_vPosition;
        rotation = m_qRotation;
    }
    void SetPhysicsTransform(const MXVector3& position, const MXQuaternion& rotation, bool) override
    {
        m_vPosition = position;
        m_qRotation = rotation;
        ++m_iMoves;
    }
    void SetLinearVelocity(const MXVector3&) override {}
    void SetAngularVelocity(const MXVector3&) override {}
    void GetLinearVelocity(MXVector3&) const override {}
    void SetMovementType(int32_t) override {}
    void AddImpulse(const MXVector3&) override {}
    void SetCollisionGroup(int32_t) override {}
    void GetAabbInfos() override {}
    void UpdateTransformListener(const MXVector3&, const MXQuaternion&) override {}
    uint32_t GetSceneId() const override { return 0; }
    void* GetUserPointer() const override { return m_pUser; }
    void SetUserPointer(void* pointer) override { m_pUser = pointer; }
    void SetCollisionFilterInfoEx() override {}

    MXPhysicsActorDescriptor m_Descriptor;
    MXVector3 m_vPosition;
    MXQuaternion m_qRotation;
    int32_t m_iMoves = 0;
    void* m_pUser = nullptr;
};

// Keeps a list of the actors that exist and a count of those ever made, so a test can tell an
// actor that was moved from one that was replaced.
class MXTestPhysicsActors final : public MXPhysicsActorInterface
{
public:
    MXPhysicsActor* CreateActor(const MXPhysicsActorDescriptor& descriptor) override
    {
        auto* actor = new MXTestPhysicsActor;
        actor->m_Descriptor = descriptor;
        actor->m_vPosition = descriptor.m_vPosition;
        // This reference stands for the interface's own hold on the actor and is given back in
        // RemoveActor().
        actor->AddRef();
        m_apLive.push_back(actor);
        ++m_iCreated;
        return actor;
    }
    void RemoveActor(MXPhysicsActor* actor) override
    {
        // Taken off the list before the reference is released, since the release may destroy the
        // actor.
        std::erase(m_apLive, actor);
        actor->Release();
    }
    void CreateJoint() override {}
    void CreatePhantom() override {}
    MXPhysicsCharacterController*
    CreateCharacterController(const MXPhysicsCharacterControllerDescriptor&) override
    {
        return nullptr;
    }
    MXPhysicsTrigger* CreateTrigger(const MXPhysicsTriggerDescriptor&) override { return nullptr; }
    void RemoveJoint(MXPhysicsJoint*) override {}
    void RemovePhantom() override {}
    void RemoveCharacterController(MXPhysicsCharacterController*) override {}
    void RemoveTrigger(MXPhysicsTrigger*) override {}
    void CalcFilterInfo() override {}
    uint32_t GetContactTagOwners(std::vector<void*>&, uint32_t) override { return 0; }
    uint32_t OverlapTrigger(std::vector<void*>&, MXPhysicsTrigger*, uint32_t) override { return 0; }
    uint32_t OverlapSphere(std::vector<void*>&, const MXVector3&, float, uint32_t) override { return 0; }
    uint32_t OverlapBox(std::vector<void*>&, const MXAABB&, uint32_t) override { return 0; }
    MXPhysicsActorRagdoll* CreateRagdoll(const MXPhysicsRagdollDescriptor&) override { return nullptr; }
    void RemoveRagdoll(MXPhysicsActorRagdoll*) override {}

    std::vector<MXPhysicsActor*> m_apLive;
    int32_t m_iCreated = 0;
};
} // namespace

// The mirror is followed through its life: made when drawn, moved with the pawn, replaced on a new
// scale, removed with the region, and made again on return.
TEST_F(VisiblePawnsTest, DrawnInstancesAreMirroredAndANewScaleOrLeavingTheViewReplacesTheMirror)
{
    m_pShapeSlot = m_pShape.get();
    // Not constant, because the pawn keeps its address and the test moves the pawn out of the
    // active region by changing it.
    uint64_t regions = 1;
    MXProjectData_Core_Raw_EditorPawn* pawn = AddPawn({0.0f, 0.0f, 100.0f}, &regions);
    pawn->m_ulViewMask = 1;
    pawn->m_bCreatePhysicsEntry = 1;
    AddPawn({0.0f, 0.0f, 200.0f}, &regions)->m_ulViewMask = 1; // asks for no mirror

    MXTestPhysicsActors actors;
    // The source belongs to the class and not to one handler. It is therefore cleared at the end,
    // so that later tests do not inherit the region.
    MXRenderNodeHandler_CalculateVisiblePawns::SetActiveRegionSource([] { return uint64_t{1}; });
    {
        MXRenderNodeHandler_CalculateVisiblePawns handler;
        handler.SetPhysicsActorInterface(&actors);
        // The order is needed: the mirror follows the instances that Gather() lists and the result
        // of the frustum check, so it has to run after both.
        auto frame = [&]
        {
            handler.Gather(0);
            handler.RunFrustumChecks(m_Camera.GetFrustum(), 0, Pawns());
            handler.UpdatePhysicsMirror(0);
        };
        frame();
        const uint64_t key = MXRenderNodeHandler_CalculateVisiblePawns::GetInstanceKey(pawn->m_pTransform);
        // Two pawns are drawn, but just the one that asked for a physics entry gets an actor.
        ASSERT_EQ(actors.m_apLive.size(), 1u);
        auto* mirror = static_cast<MXTestPhysicsActor*>(actors.m_apLive[0]);
        EXPECT_EQ(handler.FindPhysicsMirror(key), mirror);
        EXPECT_EQ(mirror->m_vPosition, MXVector3(0.0f, 0.0f, 100.0f));
        EXPECT_EQ(mirror->m_Descriptor.m_iGroup, static_cast<int32_t>(0x80000000u));
        ASSERT_EQ(mirror->m_Descriptor.m_apShapes.size(), 1u);
        EXPECT_EQ(mirror->m_Descriptor.m_apShapes[0]->m_iKind, MXPhysicsShape::KIND_MESH);
        // The user pointer leads from an actor back to the pawn and the instance it mirrors.
        auto* entry = static_cast<MXEditorPhysicsEntry*>(mirror->GetUserPointer());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_pPawn, pawn);
        EXPECT_EQ(entry->m_uqInstanceKey, key);

        // Moved: the same actor follows.
        pawn->m_pTransform->m_LocalTransform->m_vPosition = {10.0f, 0.0f, 100.0f};
        pawn->m_pTransform->UpdateTransforms();
        frame();
        ASSERT_EQ(actors.m_apLive.size(), 1u);
        // The same actor at a new place shows that moving does not create a new one.
        EXPECT_EQ(actors.m_apLive[0], mirror);
        EXPECT_EQ(mirror->m_vPosition, MXVector3(10.0f, 0.0f, 100.0f));

        // Scaled: a shape is made at one scale, so the actor is replaced.
        pawn->m_pTransform->m_LocalTransform->m_vScale = {2.0f, 2.0f, 2.0f};
        pawn->m_pTransform->UpdateTransforms();
        frame();
        ASSERT_EQ(actors.m_apLive.size(), 1u);
        // Two made and one alive: the old actor was removed when the one with the new scale came.
        EXPECT_EQ(actors.m_iCreated, 2);
        auto* scaled = static_cast<MXTestPhysicsActor*>(actors.m_apLive[0]);
        EXPECT_EQ(scaled->m_Descriptor.m_apShapes[0]->m_vScale, MXVector3(2.0f, 2.0f, 2.0f));

        // Out of the active regions, the pawn is not drawn and loses its mirror in the same run.
        regions = 2;
        frame();
        EXPECT_TRUE(actors.m_apLive.empty());
        regions = 1;
        frame();
        EXPECT_EQ(actors.m_apLive.size(), 1u);
    }
    MXRenderNodeHandler_CalculateVisiblePawns::SetActiveRegionSource(nullptr);
    // The handler takes its mirrors with it.
    EXPECT_TRUE(actors.m_apLive.empty());
}

// The entry must not point at the pawn's live pose, which may change before the pass is drawn.
// Each pass gets a copy of its own.
TEST_F(VisiblePawnsTest, ASkinnedPawnsEntriesShareOneCopyOfItsPoseAndDebugItemsAreCopied)
{
    m_pShapeSlot = m_pShape.get();
    MXProjectData_Core_Raw_EditorPawn* pawn = AddPawn({0.0f, 0.0f, 100.0f}, nullptr);
    auto data = Chain(2);
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    pawn->m_pSkeletonPose = &pose;
    // This pawn has debug items but no pose, so its entry also shows that the pose is not carried
    // over from the pawn before it.
    MXProjectData_Core_Raw_EditorPawn* marked = AddPawn({0.0f, 0.0f, 150.0f}, nullptr);
    MXEditorPawnItem item;
    item.m_ulKind = 3;
    item.m_afScreenBounds[2] = 0.5f;
    marked->m_aDebugItems.push_back(item);
    // The pass asks for debug items and has no shader. The items must arrive all the same, while
    // mesh entries stay out.
    MXProjectData_Core_Raw_RenderPass debug;
    debug.m_bDebugPrimitivesToVisible = true;

    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&m_Ordinary, &m_Shadow, &debug});
    handler.RunFrustumChecks(m_Camera.GetFrustum(), 0, Pawns());
    handler.Distribute(0);
    const std::vector<MXVisibleMeshEntry>& ordinary = m_Ordinary.GetNextSlot().m_aMeshEntries;
    const std::vector<MXVisibleMeshEntry>& shadow = m_Shadow.GetNextSlot().m_aMeshEntries;
    ASSERT_EQ(ordinary.size(), 2u);
    ASSERT_EQ(shadow.size(), 2u);
    ASSERT_NE(ordinary[0].m_pSkeletonPose, nullptr);
    // A different pose object over the same skeleton: the pose is copied and the skeleton is
    // shared.
    EXPECT_NE(ordinary[0].m_pSkeletonPose, &pose);
    EXPECT_EQ(ordinary[0].m_pSkeletonPose->GetSkeleton(), &skeleton);
    EXPECT_NE(shadow[0].m_pSkeletonPose, ordinary[0].m_pSkeletonPose) << "one copy per pass";
    EXPECT_EQ(ordinary[1].m_pSkeletonPose, nullptr);
    // The debug pass takes the marked pawn's items instead of its mesh.
    ASSERT_EQ(debug.GetNextSlot().m_aDebugItemLists.size(), 1u);
    EXPECT_EQ(debug.GetNextSlot().m_aDebugItemLists[0].m_aItems[0].m_ulKind, 3u);
    EXPECT_FLOAT_EQ(debug.GetNextSlot().m_aDebugItemLists[0].m_aItems[0].m_afScreenBounds[2], 0.5f);
    EXPECT_TRUE(debug.GetNextSlot().m_aMeshEntries.empty()) << "no shader of its own";
    // The copies go with their set (the sanitizer sees any that stay).
    for (int i = 0; i < 3; ++i)
        handler.HandlerHook4({});
}

// Both handlers write to the same pawn's instance list. Each may remove just the placements it
// made itself.
TEST_F(VisiblePawnsTest, TwoPassesOnOneViewEachKeepTheirOwnPlacements)
{
    auto layer = std::make_unique<MXProjectData_Core_Raw_ActorLayer>();
    MXProjectData_Core_Raw_ActorEntry* placed = EntryWithPawn("placed", {0.0f, 0.0f, 100.0f});
    layer->m_apActors.push_back(placed);
    auto world = WorldAt({1000.0f, 0.0f, 0.0f}, 1u);
    world->m_apLayers.push_back(RefTo(layer.get(), true));

    // Declared outside the inner scope so that it outlives the first handler, whose end must not
    // take this one's placement along.
    MXRenderNodeHandler_CalculateVisiblePawns second;
    {
        MXRenderNodeHandler_CalculateVisiblePawns first;
        first.Gather(0);
        second.Gather(0); // the first pass's placement is not taken into the second's pool
    }
    // The first pass went with its placements; the second's stay in the pawn's list and its pool.
    EXPECT_EQ(Positions(*placed->m_pEditorPawn, 0), (std::vector<MXVector3>{{1000.0f, 0.0f, 100.0f}}));
    // Gathering again replaces the handler's earlier placement, so the list stays at one instance
    // however often it runs.
    second.Gather(0);
    second.Gather(0);
    EXPECT_EQ(Positions(*placed->m_pEditorPawn, 0), (std::vector<MXVector3>{{1000.0f, 0.0f, 100.0f}}));
}

// The same pawn has a mesh and an effect, and the kind of pass decides which of the two is taken.
TEST_F(VisiblePawnsTest, ParticleEffectsGoOnlyToPassesThatTakeParticles)
{
    const uint64_t regions = 1;
    int effect = 0; // the pass only carries the address
    MXProjectData_Core_Raw_EditorPawn* particles = AddPawn({0.0f, 0.0f, 100.0f}, &regions);
    particles->m_pParticleEffect = &effect;
    m_pShapeSlot = m_pShape.get();
    MXProjectData_Core_Raw_RenderPass particlePass;
    particlePass.m_bAddParticlesToVisible = true;
    // The particle pass has a shader, so its lack of mesh entries comes from its being a particle
    // pass and not from a missing shader.
    particlePass.m_pShader = m_pShaderRef.get();

    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&m_Ordinary, &particlePass});
    handler.RunFrustumChecks(m_Camera.GetFrustum(), 0, Pawns());
    handler.Distribute(0);
    const auto& entries = particlePass.GetNextSlot().m_aParticles;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].m_pParticle, &effect);
    // The pawn stands at z = 100, yet the entry's matrix has no translation. Adding the pawn's
    // position here would move the effect twice.
    EXPECT_EQ(entries[0].m_mWorld[3][2], 0.0f) << "a component's pawn places its effect where it stands";
    EXPECT_TRUE(particlePass.GetNextSlot().m_aMeshEntries.empty());
    EXPECT_EQ(m_Ordinary.GetNextSlot().m_aMeshEntries.size(), 1u) << "its mesh still draws in other passes";
    EXPECT_TRUE(m_Ordinary.GetNextSlot().m_aParticles.empty());
}

namespace
{
// Stands in for the particles process: notes what the pass next writes when the pass waits for it.
class MXTestParticleService final : public MXParticleInterface
{
public:
    void BindRenderer(MXParticleRenderBinding*) override {}
    void UnbindRenderer() override {}
    MXParticleEffect* CreateEffect(MXProjectData_Core_Raw_ParticleSystem* const*, const MXVector3&,
                                   const MXMatrix3x3&, float, bool) override
    {
        return nullptr;
    }
    void SetEffectState(MXParticleEffect*, bool) override {}
    void ReleaseEffect(MXParticleEffect*) override {}
    // Notes how many particle entries the watched pass already has at the moment of the wait.
    // Without a pass it notes -1, which cannot be mistaken for a count.
    bool WaitForUpdate() override
    {
        ++m_iWaits;
        m_iParticlesWhenWaited = m_pPass ? static_cast<int>(m_pPass->GetNextSlot().m_aParticles.size()) : -1;
        return true;
    }

    MXProjectData_Core_Raw_RenderPass* m_pPass = nullptr;
    int m_iWaits = 0;
    int m_iParticlesWhenWaited = -1;
};
} // namespace

// The order is checked from inside the wait: the effects must not be listed yet when the service
// is asked, and must be there when the hook returns.
TEST_F(VisiblePawnsTest, TheFrameWaitsForTheParticleUpdateBeforeItPlacesEffects)
{
    int effect = 0;
    // The pawn is not handed to the handler; the hook has to find it.
    AddPawn({0.0f, 0.0f, 100.0f}, nullptr)->m_pParticleEffect = &effect;
    MXProjectData_Core_Raw_RenderPass particlePass;
    particlePass.m_bAddParticlesToVisible = true;
    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&particlePass});
    // The hook does nothing without a camera, so the whole run depends on this line.
    handler.SetCamera(&m_Camera);

    // The service is created after the handler and is not passed to it, so the handler has to look
    // it up when the hook runs.
    MXTestParticleService service;
    service.m_pPass = &particlePass;
    handler.HandlerHook7(nullptr);
    EXPECT_EQ(service.m_iWaits, 1);
    EXPECT_EQ(service.m_iParticlesWhenWaited, 0) << "waited before the effects were placed";
    // The pass has no shader, and still takes the effect: particle entries do not depend on one.
    EXPECT_EQ(particlePass.GetNextSlot().m_aParticles.size(), 1u);
}
