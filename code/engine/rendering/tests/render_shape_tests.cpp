// Render shapes: construction "By Mesh", bounds after loading and the stored format.
#include "Animation/MXAnimationData.h"
#include "Reflection/MXAttributes.h"
#include "RenderTestSupport.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace render_test;
using testing::ElementsAre;

namespace
{
using tShape = MXProjectData_Core_Raw_RenderShapeMesh;
using tLod = MXProjectData_Core_Raw_RenderShapeMeshLod;
using tLibrary = MXProjectData_Core_RenderShapeLibrary_TopLevel;

// All 32 bits set, so it equals -1 stored in an unsigned index. The tests use it both as a
// material slot that names nothing and as the sub-mesh index that a new, still meshless layer
// starts with.
constexpr uint32_t kNoSlot = 0xFFFFFFFF;

// A mesh "crate" whose sub-meshes use the given material slots; the slots name "stone" and "metal",
// which are registered, and "ghost", which is not.
class RenderShapeTest : public testing::Test
{
protected:
    // The order of the names fixes the slot numbers used by the tests: 0 is "stone", 1 is "metal",
    // 2 is "ghost", and 3 is the first slot past the end. The materials are created under their
    // names before any shape is built, because building looks them up by name.
    void SetUp() override
    {
        Reflection();
        for (const char* name : {"stone", "metal"})
        {
            m_apMaterials.push_back(std::make_unique<MXProjectData_Core_Raw_Material>());
            m_apMaterials.back()->m_strName = name;
        }
        m_pSkeleton = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
        m_pSkeleton->m_strName = "crate_skeleton";
        m_pMesh = std::make_unique<MXProjectData_Core_Raw_Mesh>();
        m_pMesh->m_strName = "crate";
        // All six components differ, so swapped corners or axes would show up when a shape's
        // bounds are compared with this box.
        m_pMesh->m_boundingBox = MXAABB({-1, -2, -3}, {4, 5, 6});
        m_pMesh->m_pSkeleton = m_pSkeleton.get();
        // "ghost" gets an entry in the mesh's material list but no material object of that name,
        // which is what makes its lookup fail.
        for (const char* name : {"stone", "metal", "ghost"})
        {
            MXProjectData_Core_Raw_MaterialInfo info;
            info.m_strName = name;
            m_pMesh->m_aMaterials.push_back(info);
        }
    }
    // Replaces the sub-meshes with one per given slot, in order, so the position in the list is
    // the sub-mesh index. {0, 1, 0} gives three sub-meshes, of which 0 and 2 share slot 0.
    void SetSlots(std::initializer_list<uint32_t> slots)
    {
        m_pMesh->m_aSubMesh.clear();
        for (uint32_t slot : slots)
        {
            MXProjectData_Core_SubMesh subMesh;
            subMesh.m_ulMaterialIndex = slot;
            m_pMesh->m_aSubMesh.push_back(subMesh);
        }
    }
    // Goes through the lookup by name rather than through m_apMaterials, so the expectations
    // compare against the very object that is registered under that name.
    MXProjectData_Core_Raw_Material* Material(const char* name)
    {
        return MXProjectData_Core_Raw_Material::FindByName(name);
    }

    // What the editor offers under "By Mesh" for the type, built from the choice that holds the mesh.
    template <typename T>
    T* BuildByMesh(const MXProjectData_Core_Raw_Mesh* mesh, std::vector<std::string>* labels = nullptr)
    {
        // T is a template parameter, so the "template" keyword is needed here; without it the "<"
        // after GetAttribute would be parsed as a comparison.
        auto* attribute = T::GetReflectedDataType()->template GetAttribute<MXAttribute_CtorByContext>();
        // A fatal ASSERT cannot be used in a function that returns a value, hence the non-fatal
        // check followed by an explicit return of null. Callers assert on the result before they
        // use it.
        EXPECT_NE(attribute, nullptr);
        if (!attribute)
            return nullptr;
        EXPECT_STREQ(attribute->GetLabel(), "By Mesh");
        std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
        attribute->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
        // Stays null when no choice holds the mesh.
        T* built = nullptr;
        for (const MXRefPtr<MXAttribute_ConstructorBase>& choice : choices)
        {
            // Labels are collected from each choice, also after the object was built, which is why
            // the loop does not stop at the match.
            if (labels)
                labels->push_back(choice->GetLabel());
            // The choices arrive as base pointers and the cast is unchecked, so it relies on this
            // attribute offering choices of its own type. The context carries the mesh's address
            // as an integer in m_uqValue4. A null mesh therefore matches the first choice whose
            // value is 0, and testing "built" first keeps a later match from creating a second
            // object.
            const auto* context = static_cast<MXAttribute_CtorByContext*>(choice.get())->GetBoundContext();
            if (!built && context && reinterpret_cast<const void*>(context->m_uqValue4) == mesh)
                built = static_cast<T*>(choice->CreateObject(nullptr, nullptr, nullptr));
        }
        // A raw pointer that the caller has to take over: the tests put it into a library's array
        // or into a unique_ptr.
        return built;
    }

    // Members are destroyed in reverse order, so the mesh goes before the skeleton it points to,
    // and both go before the materials.
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_Material>> m_apMaterials;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeleton;
    std::unique_ptr<MXProjectData_Core_Raw_Mesh> m_pMesh;
};

// One layer reduced to the two values that the tests compare. The defaulted comparison checks the
// material by address, so a match means the same object and not merely one with equal content.
struct tLayerView
{
    uint32_t m_ulSubMesh;
    const MXProjectData_Core_Raw_Material* m_pMaterial;
    bool operator==(const tLayerView&) const = default;
};
// Copies the layers into plain values in their stored order; matching the layer pointers
// themselves would only compare addresses.
std::vector<tLayerView> Layers(const tLod& lod)
{
    std::vector<tLayerView> layers;
    for (const MXProjectData_Core_Raw_RenderShapeMeshLayer* layer : lod.m_apLayers)
        layers.push_back({layer->m_ulSubMeshIndex, layer->m_pMaterial});
    return layers;
}

// Compares the two corners separately, so a failure tells which of them is off.
void ExpectBox(const MXAABB& box, const MXAABB& expected)
{
    EXPECT_EQ(box.m_vMin, expected.m_vMin);
    EXPECT_EQ(box.m_vMax, expected.m_vMax);
}
} // namespace

TEST_F(RenderShapeTest, ByMeshGivesALayerPerSubMeshWithItsSlotsMaterialAndTheMeshsBoundsOnceLoaded)
{
    // Slot 0 is repeated so that sub-mesh index and slot differ: the third layer has index 2 but
    // slot 0, "stone". Using the index as the slot would look for "ghost" there and give no
    // material.
    SetSlots({0, 1, 0});
    std::vector<std::string> labels;
    auto library = std::make_unique<tLibrary>();
    tShape* shape = BuildByMesh<tShape>(m_pMesh.get(), &labels);
    ASSERT_NE(shape, nullptr);
    library->m_apMeshShapes.push_back(shape);
    // The list cannot be empty here, since a shape was built from one of its choices.
    EXPECT_EQ(labels.front(), "NONE");

    EXPECT_EQ(shape->m_strName, "crate");
    EXPECT_EQ(shape->m_pCollisionMesh, m_pMesh.get());
    ASSERT_EQ(shape->m_apLods.size(), 1u);
    EXPECT_EQ(shape->m_apLods[0]->m_pSkeleton, m_pSkeleton.get());
    EXPECT_THAT(Layers(*shape->m_apLods[0]),
                ElementsAre(tLayerView{0, Material("stone")}, tLayerView{1, Material("metal")},
                            tLayerView{2, Material("stone")}));
    for (const MXProjectData_Core_Raw_RenderShapeMeshLayer* layer : shape->m_apLods[0]->m_apLayers)
        EXPECT_EQ(layer->m_pMesh, m_pMesh.get());
    EXPECT_EQ(shape->GetFirstMesh(), m_pMesh.get());

    // Bounds are run-time state: a stored library gets them from the first layer's mesh when it loads.
    const std::vector<uint8_t> bytes = Save(library.get(), tLibrary::GetReflectedDataType());
    // Both shapes are named "crate", and the last check expects that name to find the loaded one,
    // so the original library goes before the load. The pointer "shape" is not used after this.
    library.reset();
    std::unique_ptr<tLibrary> loaded(Load<tLibrary>(bytes));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apMeshShapes.size(), 1u);
    const tShape* read = loaded->m_apMeshShapes[0];
    // The stored layer refers to the mesh instead of containing it. The fixture's mesh must
    // therefore still exist while the library loads, and the loaded shape points to that same
    // object.
    EXPECT_EQ(read->GetFirstMesh(), m_pMesh.get());
    EXPECT_THAT(Layers(*read->m_apLods[0]),
                ElementsAre(tLayerView{0, Material("stone")}, tLayerView{1, Material("metal")},
                            tLayerView{2, Material("stone")}));
    ExpectBox(read->GetBounds(), m_pMesh->m_boundingBox);
    EXPECT_EQ(tShape::FindByName("crate"), read);
}

// A slot of -1 or past the mesh's materials names nothing; a name with no registered material warns once,
// naming both, and the layer draws with the passes' defaults.
TEST_F(RenderShapeTest, LayersWhoseSlotNamesNoRegisteredMaterialHaveNone)
{
    // Slot 2 is "ghost", kNoSlot names nothing, 3 is one past the three materials, and 1 is
    // "metal". The layers still count 0 to 3, so a sub-mesh without a material keeps its layer.
    SetSlots({2, kNoSlot, 3, 1});
    // Has to exist before the build, which is when the warning is logged.
    MXTestLogInterface log;
    std::unique_ptr<tLod> lod(BuildByMesh<tLod>(m_pMesh.get()));
    ASSERT_NE(lod, nullptr);
    EXPECT_THAT(Layers(*lod), ElementsAre(tLayerView{0, nullptr}, tLayerView{1, nullptr},
                                          tLayerView{2, nullptr}, tLayerView{3, Material("metal")}));
    // The first count takes in each message about a missing material and the second only the one
    // with both names. Both being 1 shows that the slots -1 and 3 stay silent.
    EXPECT_EQ(log.Count("Failed to find material"), 1);
    EXPECT_EQ(log.Count("Failed to find material 'ghost' for mesh 'crate'"), 1);
}

// A plain construction and the "NONE" choice differ: the plain shape is called "DEFAULT" and the
// plain LOD starts with one meshless layer, while "NONE" gives an empty name and a LOD without
// layers.
TEST_F(RenderShapeTest, PlainAndNoneConstructionsAndEmptyBounds)
{
    tShape plain;
    EXPECT_EQ(plain.m_strName, "DEFAULT");
    EXPECT_TRUE(plain.m_apLods.empty() && plain.m_apAttachmentSlots.empty());
    EXPECT_EQ(plain.m_vLocalCollisionScale, MXVector3(1, 1, 1));
    EXPECT_EQ(plain.m_vCollisionOffset, MXVector3(0, 0, 0));
    ExpectBox(plain.GetBounds(), MXAABB());
    EXPECT_EQ(plain.GetFirstMesh(), nullptr);

    tLod lod;
    ASSERT_EQ(lod.m_apLayers.size(), 1u);
    EXPECT_EQ(lod.m_apLayers[0]->m_pMesh, nullptr);
    EXPECT_EQ(lod.m_apLayers[0]->m_ulSubMeshIndex, kNoSlot);

    // A null mesh selects the choice whose stored value is 0.
    std::unique_ptr<tShape> none(BuildByMesh<tShape>(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_strName, "");
    EXPECT_TRUE(none->m_apLods.empty());
    std::unique_ptr<tLod> noneLod(BuildByMesh<tLod>(nullptr));
    ASSERT_NE(noneLod, nullptr);
    EXPECT_TRUE(noneLod->m_apLayers.empty());
    EXPECT_EQ(noneLod->m_pSkeleton, nullptr);

    // Loaded: a shape without LODs, and one whose first layer has no mesh, keep empty bounds.
    auto library = std::make_unique<tLibrary>();
    auto* empty = new tShape;
    empty->m_strName = "no_lods";
    auto* meshless = new tShape;
    meshless->m_strName = "first_layer_meshless";
    meshless->m_apLods.push_back(new tLod); // its one layer has no mesh
    // The second layer does have a mesh with a box that is not empty. Bounds that stay empty after
    // loading show that layer 0 alone is asked, not the first layer that happens to have a mesh.
    meshless->m_apLods[0]->m_apLayers.push_back(new MXProjectData_Core_Raw_RenderShapeMeshLayer);
    meshless->m_apLods[0]->m_apLayers[1]->m_pMesh = m_pMesh.get();
    library->m_apMeshShapes.push_back(empty);
    library->m_apMeshShapes.push_back(meshless);
    std::unique_ptr<tLibrary> loaded(Load<tLibrary>(Save(library.get(), tLibrary::GetReflectedDataType())));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apMeshShapes.size(), 2u);
    for (const tShape* shape : loaded->m_apMeshShapes)
    {
        // The name tells which of the two shapes failed, since both go through the same check.
        SCOPED_TRACE(shape->m_strName);
        ExpectBox(shape->GetBounds(), MXAABB());
    }
}

// ElementsAre compares order and number as well as content, so a member that is added, dropped,
// moved or given another kind fails here. Such a change alters what Save writes.
TEST(RenderShapeFormat, StoredMembersInOrder)
{
    Reflection();
    EXPECT_THAT(Members(MXProjectData_Core_Raw_RenderShapeMeshLayer::GetReflectedDataType()),
                ElementsAre(tMember{"m_pMesh", REFLECTED_POINTER}, tMember{"m_pMaterial", REFLECTED_POINTER},
                            tMember{"m_ulSubMeshIndex", REFLECTED_UINT32}));
    EXPECT_THAT(Members(MXProjectData_Core_Raw_RenderShapeMeshLod::GetReflectedDataType()),
                ElementsAre(tMember{"m_apLayers", REFLECTED_POINTER_ARRAY},
                            tMember{"m_pSkeleton", REFLECTED_POINTER}));
    // The bounds are absent from this list, which is why loading has to work them out from the
    // first layer's mesh. The kinds are those of the storage: m_iLodCategory is stored unsigned
    // and m_bDontImport as one byte.
    EXPECT_THAT(
        Members(MXProjectData_Core_Raw_RenderShapeMesh::GetReflectedDataType()),
        ElementsAre(
            tMember{"m_strName", REFLECTED_STRING}, tMember{"m_XRefGUID", REFLECTED_GUID},
            tMember{"m_ulLocalIndex", REFLECTED_UINT32}, tMember{"m_pCollisionMesh", REFLECTED_POINTER},
            tMember{"m_pCollisionMesh_Fallback", REFLECTED_POINTER},
            tMember{"m_pSkinningResultMesh", REFLECTED_POINTER},
            tMember{"m_pAnimationSkeleton", REFLECTED_POINTER}, tMember{"m_iLodCategory", REFLECTED_UINT32},
            tMember{"m_apLods", REFLECTED_POINTER_ARRAY},
            tMember{"m_apAttachmentSlots", REFLECTED_POINTER_ARRAY},
            tMember{"m_vLocalCollisionScale", REFLECTED_VECTOR3},
            tMember{"m_vCollisionOffset", REFLECTED_VECTOR3}, tMember{"m_bDontImport", REFLECTED_UINT8}));
    EXPECT_THAT(Members(MXProjectData_Core_RenderShapeLibrary_TopLevel::GetReflectedDataType()),
                ElementsAre(tMember{"m_apMeshShapes", REFLECTED_POINTER_ARRAY}));
    // The layer's and the shape's mesh references are cross-references, never copies.
    EXPECT_NE(Member(MXProjectData_Core_Raw_RenderShapeMeshLayer::GetReflectedDataType(), "m_pMesh")
                  ->GetAttribute<MXAttribute_XRef>(),
              nullptr);
    // The member's kind is REFLECTED_POINTER with or without the attribute, so the lists above
    // would not notice its loss.
    EXPECT_NE(Member(MXProjectData_Core_Raw_RenderShapeMesh::GetReflectedDataType(), "m_pAnimationSkeleton")
                  ->GetAttribute<MXAttribute_XRef>(),
              nullptr);
}
