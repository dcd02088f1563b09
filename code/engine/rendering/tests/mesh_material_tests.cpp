// Mesh and material data: stored layout, ownership, the pass a material draws in and default-texture
// names.
#include "RenderTestSupport.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace render_test;

namespace
{
// Counts destructions, so a test sees which materials a mesh frees.
int g_iMaterialsDestroyed = 0;
// The mesh deletes its materials through base class pointers; the count works because the base
// destructor is virtual, as override here requires.
class CountedMaterial final : public MXProjectData_Core_Raw_Material
{
public:
    ~CountedMaterial() override { ++g_iMaterialsDestroyed; }
};
} // namespace

TEST(MeshData, StoredMembersKeepTheirNamesAndOrder)
{
    Reflection();
    MXResourceDescriptor_Core_Mesh::GetInstance();
    // Members are listed in stored order. The bounding box has no entry of its own but appears as
    // its two corners under dotted names, and m_aMaterials (records by value) is a different
    // member from m_apMaterials (pointers to owned materials).
    const std::vector<tMember> raw = {
        {"m_strName", REFLECTED_STRING},
        {"m_XRefGUID", REFLECTED_GUID},
        {"m_ulLocalIndex", REFLECTED_UINT32},
        {"m_aSubMesh", REFLECTED_ARRAY},
        {"m_boundingBox.m_vMin", REFLECTED_VECTOR3},
        {"m_boundingBox.m_vMax", REFLECTED_VECTOR3},
        {"m_aMaterials", REFLECTED_ARRAY},
        {"m_apMaterials", REFLECTED_POINTER_ARRAY},
        {"m_pRunResource", REFLECTED_OPAQUE_POINTER},
        {"m_pPayloadData", REFLECTED_OPAQUE_POINTER},
        {"m_pSkeleton", REFLECTED_POINTER},
        {"m_pRenderShape", REFLECTED_POINTER},
    };
    EXPECT_EQ(Members(MXProjectData_Core_Raw_Mesh::GetReflectedDataType()), raw);

    const std::vector<tMember> payload = Members(MXProjectData_Core_Mesh_Payload::GetReflectedDataType());
    // Seven members at 0 to 6 and then eight UV streams, one member for each array element, at 7
    // to 14.
    ASSERT_EQ(payload.size(), 15u);
    EXPECT_EQ(payload[0], (tMember{"m_aulIndices", REFLECTED_ARRAY}));
    EXPECT_EQ(payload[6], (tMember{"m_aBoneWeightStream", REFLECTED_ARRAY}));
    EXPECT_EQ(payload[7], (tMember{"m_aUVStream[0]", REFLECTED_ARRAY}));
    EXPECT_EQ(payload[14], (tMember{"m_aUVStream[7]", REFLECTED_ARRAY}));

    const MXReflectedDataType* handle = MXProjectData_Core_Cooked_MeshHandle::GetReflectedDataType();
    EXPECT_NE(handle->FindMemberIndex("m_aSubmesh"), -1); // spelled apart from the raw mesh's m_aSubMesh
    // -1 means that no such member exists; the lookup distinguishes upper and lower case.
    EXPECT_EQ(handle->FindMemberIndex("m_aSubMesh"), -1);

    const MXResourceDescriptor_Core_Mesh* descriptor = MXResourceDescriptor_Core_Mesh::GetInstance();
    EXPECT_STREQ(descriptor->GetTypeName(), "Rendering_Mesh");
    EXPECT_EQ(descriptor->GetRawDataType(), MXProjectData_Core_Raw_Mesh::GetReflectedDataType());
    EXPECT_EQ(descriptor->GetPayloadDataType(), MXProjectData_Core_Mesh_Payload::GetReflectedDataType());
}

TEST(MeshData, NewRecordsStartEmptyAndRoundTrip)
{
    Reflection();
    MXProjectData_Core_SubMesh fresh;
    // A new box is inverted, with the minimum at FLT_MAX and the maximum at -FLT_MAX, so the first
    // point taken in by min and max becomes both corners. Starting at zero would pull the origin
    // into the box.
    EXPECT_EQ(fresh.m_boundingBox.m_vMin.x, FLT_MAX);
    EXPECT_EQ(fresh.m_boundingBox.m_vMax.z, -FLT_MAX);

    MXProjectData_Core_Raw_Mesh mesh;
    mesh.m_strName = "crate";
    MXProjectData_Core_SubMesh subMesh;
    subMesh.m_ulIndexRange_Start = 6;
    subMesh.m_ulIndexCount = 30;
    subMesh.m_ulMaterialIndex = 1;
    subMesh.m_boundingBox = MXAABB({-1, -2, -3}, {1, 2, 3});
    mesh.m_aSubMesh.push_back(subMesh);
    mesh.m_aMaterials.emplace_back().m_diffuseTextureName = "rocks\\wall01";
    auto* own = new MXProjectData_Core_Raw_Material;
    own->m_strName = "crate_mat";
    mesh.m_apMaterials.push_back(own);

    const std::vector<uint8_t> bytes = Save(&mesh, MXProjectData_Core_Raw_Mesh::GetReflectedDataType());
    MXProjectData_Core_Raw_Mesh* copy = Load<MXProjectData_Core_Raw_Mesh>(bytes);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_aSubMesh.size(), 1u);
    EXPECT_EQ(copy->m_aSubMesh[0].m_ulIndexRange_Start, 6u);
    EXPECT_EQ(copy->m_aSubMesh[0].m_ulIndexCount, 30u);
    EXPECT_EQ(copy->m_aSubMesh[0].m_boundingBox.m_vMax.y, 2.0f);
    EXPECT_EQ(copy->m_aMaterials[0].m_diffuseTextureName, "rocks\\wall01");
    ASSERT_EQ(copy->m_apMaterials.size(), 1u);
    // The material was stored inside the mesh. The copy has one of its own, so deleting copy and
    // later destroying mesh free different objects.
    EXPECT_EQ(copy->m_apMaterials[0]->m_strName, "crate_mat");
    delete copy;
}

TEST(MeshData, DestroyingAMeshFreesItsOwnMaterialsOnly)
{
    Reflection();
    g_iMaterialsDestroyed = 0;
    // Lives outside the inner block so that it outlasts the mesh. Its own destruction comes after
    // the check and is not in the expected 2.
    CountedMaterial defaultMaterial;
    {
        MXProjectData_Core_Raw_Mesh mesh;
        mesh.m_apMaterials.push_back(new CountedMaterial);
        mesh.m_apMaterials.push_back(new CountedMaterial);
        // m_pDefaultMaterial is a pointer the mesh does not own. If the mesh deleted it, the count
        // would go past 2 and a stack object would have been freed.
        mesh.m_aMaterials.emplace_back().m_pDefaultMaterial = &defaultMaterial;
    }
    EXPECT_EQ(g_iMaterialsDestroyed, 2);
}

// A path starting with "u:\" loses everything up to and including its first "texture\" folder;
// other text is returned as it is. "u:\texture\a\texture\b" therefore gives "a\texture\b", not
// "b".
TEST(MaterialData, DefaultTextureNames)
{
    const struct
    {
        const char* m_szStored;
        const char* m_szResolved;
    } cases[] = {
        {"u:\\data\\texture\\rocks\\wall01", "rocks\\wall01"},
        {"rocks\\wall01", "rocks\\wall01"},                       // already a texture name
        {"u:\\data\\models\\wall01", "u:\\data\\models\\wall01"}, // no texture folder: unchanged
        {"c:\\texture\\wall01", "c:\\texture\\wall01"},           // only "u:\" paths are cut
        {"u:\\texture\\a\\texture\\b", "a\\texture\\b"},          // behind the first folder
    };
    for (const auto& entry : cases)
        EXPECT_EQ(MXProjectData_Core_Raw_MaterialTextureSlot::ResolveDefaultTextureName(entry.m_szStored),
                  entry.m_szResolved)
            << entry.m_szStored;
}

TEST(MaterialData, LoadedSlotFindsItsDefaultTexture)
{
    Reflection();
    MXProjectData_Core_Raw_Texture wall;
    wall.m_strName = "rocks\\wall01";
    // Taken out of the registry and registered again now that the name is set, so that the lookup
    // by name can find it.
    Reflection()->UnregisterXRefObject(&wall, MXProjectData_Core_Raw_Texture::GetReflectedDataType());
    Reflection()->RegisterXRefObject(&wall, MXProjectData_Core_Raw_Texture::GetReflectedDataType());
    MXProjectData_Core_Raw_Texture other;

    MXProjectData_Core_Raw_MaterialTextureSlot slot;
    slot.m_strSlotName = "diffuse";
    slot.m_strDefaultTexture = "u:\\data\\texture\\rocks\\wall01";
    MXProjectData_Core_Raw_MaterialTextureSlot kept = slot;
    kept.m_pTexture = &other;
    const MXReflectedDataType* type = MXProjectData_Core_Raw_MaterialTextureSlot::GetReflectedDataType();
    MXProjectData_Core_Raw_MaterialTextureSlot* loaded =
        Load<MXProjectData_Core_Raw_MaterialTextureSlot>(Save(&slot, const_cast<MXReflectedDataType*>(type)));
    ASSERT_NE(loaded, nullptr);
    // The test sets no texture on the saved slot, so the pointer can come only from the default
    // name: it is cut to "rocks\wall01", which is the name of wall.
    EXPECT_EQ(loaded->m_pTexture, &wall);
    delete loaded;

    // Called directly to cover the other case: the default name would lead to wall, yet the
    // pointer already set wins.
    kept.PostLoad();
    EXPECT_EQ(kept.m_pTexture, &other); // a slot with a texture keeps it
}

TEST(MaterialData, TheFirstBindingOfAPassDecides)
{
    Reflection();
    // The passes are left unnamed, so ChoosePass cannot be telling them apart by name.
    MXProjectData_Core_Raw_RenderPass gbuffer;
    MXProjectData_Core_Raw_RenderPass noSSAO;
    MXProjectData_Core_Raw_RenderPass other;
    auto* shader = reinterpret_cast<MXCompiledShaderPass_Ref*>(&other); // only compared, never used

    MXProjectData_Core_Raw_Material material;
    auto* outOfPass = new MXProjectData_Core_Raw_MaterialPassBinding;
    outOfPass->m_pRenderPass = &gbuffer; // no shader: the layer stays out of gbuffer
    auto* ignored = new MXProjectData_Core_Raw_MaterialPassBinding;
    ignored->m_pRenderPass = &gbuffer;
    ignored->m_pShader = shader;
    auto* drawn = new MXProjectData_Core_Raw_MaterialPassBinding;
    drawn->m_pRenderPass = &noSSAO;
    drawn->m_pShader = shader;
    // The order is what counts here: with ignored in front of outOfPass, gbuffer would be drawn
    // with the binding's shader.
    material.m_apBindings.push_back(outOfPass);
    material.m_apBindings.push_back(ignored);
    material.m_apBindings.push_back(drawn);

    MXProjectData_Core_Raw_MaterialPassBinding* binding = nullptr;
    EXPECT_EQ(material.ChoosePass(&gbuffer, &binding), MXProjectData_Core_Raw_Material::PASS_NOT_DRAWN);
    EXPECT_EQ(binding, outOfPass);
    EXPECT_EQ(material.ChoosePass(&noSSAO, &binding), MXProjectData_Core_Raw_Material::PASS_BINDING_SHADER);
    EXPECT_EQ(binding, drawn);
    // No binding at all means the default shader, the opposite of a binding without a shader. The
    // pointer, still set to drawn from the call before, is reset to null.
    EXPECT_EQ(material.ChoosePass(&other, &binding), MXProjectData_Core_Raw_Material::PASS_DEFAULT_SHADER);
    EXPECT_EQ(binding, nullptr);
}

TEST(MaterialData, ParametersStartAtTheirDefaultsAndStoreInTableOrder)
{
    Reflection();
    MXProjectData_Core_Raw_Material material;
    const MXProjectData_Core_Raw_Material_Params alone;
    // The element type is spelled out because the two addresses differ in constness, which a plain
    // braced list could not deduce.
    for (const MXProjectData_Core_Raw_Material_Params* params :
         std::initializer_list<const MXProjectData_Core_Raw_Material_Params*>{&material.m_props, &alone})
    {
        EXPECT_EQ(params->m_fSpecularMultiplier, 1.0f);
        EXPECT_EQ(params->m_fSpecularStrength, 4.0f);
        EXPECT_EQ(params->m_colMaterialAmbient[3], 255);
        EXPECT_EQ(params->m_fAlphaTestThreshold, 0.5f);
        EXPECT_EQ(params->m_fGlobalAmbientMultiplier, 0.5f);
        EXPECT_EQ(params->m_fGlobalLightmapMask, 0.0f);
        EXPECT_EQ(params->m_vRimParams.w, 0.0f);
        EXPECT_EQ(params->m_bAlphaTest, 0);
    }
    const std::vector<tMember> order =
        Members(MXProjectData_Core_Raw_Material_Params::GetReflectedDataType());
    ASSERT_EQ(order.size(), 9u);
    EXPECT_EQ(order[2], (tMember{"m_colMaterialAmbient", REFLECTED_COLOR}));
    EXPECT_EQ(order[3].m_strName, "m_fAlphaTestThreshold");
    EXPECT_EQ(order[8].m_strName, "m_bAlphaTest"); // first in memory, last in the archive
    // -1 cannot be a valid index, so a material that has no table entry yet is recognisable.
    EXPECT_EQ(material.m_iMaterialTableIndex, -1);
}
