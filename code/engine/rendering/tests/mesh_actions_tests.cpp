// The rendering actions a raw mesh offers the editor, and what they do to its
// materials' pass bindings.
#include "Reflection/MXAttributes.h"
#include "RenderTestSupport.h"
#include "Rendering/MXNativeAction_Mesh.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "TypeManager/MXTypeInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace render_test;
using testing::ElementsAre;

namespace {
using tBinding = MXProjectData_Core_Raw_MaterialPassBinding;

// Index i names the shader expected on override action i, so the order must match the offered
// actions. Index 6 is the one the offer test removes.
const char *const kShaders[] = {
    "LPP_GBuffer_Default",
    "LPP_GBuffer_Default_Skinned",
    "LPP_GBuffer_AlphaTest",
    "LPP_GBuffer_AlternateLight",
    "LPP_GBuffer_AlternateLight_Skinned",
    "LPP_GBuffer_AlternateLight_AlphaTest",
    "LPP_GBuffer_AlternateLight_Skinned_AlphaTest",
};

// The deferred pipeline's geometry passes and shaders, and a mesh with two
// materials of its own.
class MeshActionsTest : public testing::Test {
protected:
  void SetUp() override {
    Reflection();
    for (const char *name : {"gbuffer", "gbuffer_noSSAO", "gbuffer_door"}) {
      m_Passes[name] = std::make_unique<MXProjectData_Core_Raw_RenderPass>();
      m_Passes[name]->m_strName = name;
    }
    for (const char *name : kShaders) {
      m_Shaders[name] = std::make_unique<MXCompiledShaderPass_Ref>();
      m_Shaders[name]->m_strName = name;
    }
    m_pMesh = std::make_unique<MXProjectData_Core_Raw_Mesh>();
    m_pMesh->m_strName = "door";
    for (const char *name : {"door_frame", "door_panel"}) {
      m_pMesh->m_apMaterials.push_back(new MXProjectData_Core_Raw_Material);
      m_pMesh->m_apMaterials.back()->m_strName = name;
    }
  }

  // Asks for the actions through the mesh type's attribute, so the lookup from the reflected type
  // is covered too. If the attribute is missing the list comes back empty, so callers assert the
  // size before indexing.
  std::vector<MXRefPtr<MXNativeAction>> Offer() {
    auto *attribute = MXProjectData_Core_Raw_Mesh::GetReflectedDataType()
                          ->GetAttribute<MXAttribute_NativeAction>();
    std::vector<MXRefPtr<MXNativeAction>> actions;
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the early return below avoids the null pointer.
    EXPECT_NE(attribute, nullptr);
    if (!attribute)
      return actions;
    EXPECT_STREQ(attribute->GetName(), "Rendering");
    attribute->GetNativeActions(actions, nullptr, nullptr, nullptr, nullptr,
                                m_pMesh.get());
    return actions;
  }
  // operator[] inserts an empty entry for an unknown name, so a misspelt name gives null instead
  // of an error. The same holds for Shader().
  MXProjectData_Core_Raw_RenderPass *Pass(const char *name) {
    return m_Passes[name].get();
  }
  MXCompiledShaderPass_Ref *Shader(const char *name) {
    return m_Shaders[name].get();
  }

  // Holds only the two pointers a binding is compared by. The view does not refer to the binding
  // itself, so it can still be compared after an action has removed that binding.
  struct tBindingView {
    const MXProjectData_Core_Raw_RenderPass *m_pPass;
    const MXCompiledShaderPass_Ref *m_pShader;
    bool operator==(const tBindingView &) const = default;
  };
  static std::vector<tBindingView>
  Bindings(const MXProjectData_Core_Raw_Material &material) {
    std::vector<tBindingView> views;
    for (const tBinding *binding : material.m_apBindings)
      views.push_back({binding->m_pRenderPass, binding->m_pShader});
    return views;
  }

  std::map<std::string, std::unique_ptr<MXProjectData_Core_Raw_RenderPass>>
      m_Passes;
  std::map<std::string, std::unique_ptr<MXCompiledShaderPass_Ref>> m_Shaders;
  // Declared last so that it is destroyed first, while the passes and shaders its bindings point
  // to still exist.
  std::unique_ptr<MXProjectData_Core_Raw_Mesh> m_pMesh;
};
} // namespace

// Fixes the positions that the later tests rely on: 0 to 6 are overrides, 7 is the mesh decal
// action and 8 the revert.
TEST_F(MeshActionsTest, NineActionsAreOfferedInOrder) {
  const char *const overrides[] = {
      "Override nonSSAO",
      "Override nonSSAO Skinned",
      "Override nonSSAO AlphaTested",
      "Override nonSSAO AlternateLight",
      "Override nonSSAO AlternateLight Skinned",
      "Override nonSSAO AlternateLight AlphaTested",
      "Override nonSSAO AlternateLight Skinned AlphaTested",
  };
  // The last alternate-light shader is optional: without it the seventh action
  // sets no shader.
  for (const bool withLast : {true, false}) {
    SCOPED_TRACE(withLast ? "every shader"
                          : "no skinned alpha-tested alternate light");
    // The erased shader stays away for the rest of the test, so the run with the full set has to
    // come first.
    if (!withLast)
      m_Shaders.erase(kShaders[6]);
    std::vector<MXRefPtr<MXNativeAction>> actions = Offer();
    ASSERT_EQ(actions.size(), 9u);
    for (int i = 0; i < 7; ++i) {
      auto *action = MXTypedCast<MXNativeAction_Mesh_OverrideShaderBinding>(
          actions[i].get());
      ASSERT_NE(action, nullptr) << i;
      EXPECT_STREQ(action->GetDescription(), overrides[i]);
      // The condition groups as (i < 6 || withLast). For i = 6 without the last shader it expects
      // null and does not call Shader(), which would put an empty entry back into the map.
      EXPECT_EQ(action->GetShader(),
                i < 6 || withLast ? Shader(kShaders[i]) : nullptr);
      EXPECT_EQ(action->GetTargetPass(), Pass("gbuffer_noSSAO"));
      EXPECT_EQ(action->GetSourcePass(), Pass("gbuffer"));
      EXPECT_EQ(action->GetMesh(), m_pMesh.get());
    }
    EXPECT_NE(
        MXTypedCast<MXNativeAction_Mesh_SetMeshDecalBindings>(actions[7].get()),
        nullptr);
    EXPECT_STREQ(actions[7]->GetDescription(), "Set MeshDecal bindings");
    EXPECT_NE(
        MXTypedCast<MXNativeAction_Mesh_RevertShaderBinding>(actions[8].get()),
        nullptr);
    EXPECT_STREQ(actions[8]->GetDescription(), "Revert Shader Override");
    for (const MXRefPtr<MXNativeAction> &action : actions)
      EXPECT_EQ(action->GetRefCount(), 1); // the list's reference only
  }
}

// Takes away one pass or shader per case and expects the factory to stop with a fatal message and
// to leave the caller's list empty, not half filled.
TEST_F(MeshActionsTest,
       AMissingPassOrRequiredShaderStopsBeforeAnyActionIsMade) {
  struct tCase {
    const char *m_szRemoved;
    bool m_bPass;
    const char *m_szMessage;
  };
  const tCase cases[] = {
      {"gbuffer_noSSAO", true,
       "RenderPasses no longer match hardcodeed native actions changed"},
      {"gbuffer", true,
       "RenderPasses no longer match hardcodeed native actions changed"},
      {"LPP_GBuffer_AlphaTest", false,
       "Shaders no longer match hardcodeed native actions changed"},
      {"LPP_GBuffer_AlternateLight_AlphaTest", false,
       "Shaders no longer match hardcodeed native actions changed"},
  };
  for (const tCase &test : cases) {
    SCOPED_TRACE(test.m_szRemoved);
    // Puts back what the previous case erased. Without it the second case would run with both
    // gbuffer passes gone and no longer show which one was missed.
    SetUp();
    if (test.m_bPass)
      m_Passes.erase(test.m_szRemoved);
    else
      m_Shaders.erase(test.m_szRemoved);
    std::vector<MXRefPtr<MXNativeAction>> actions;
    ExpectFatal(
        [&] {
          MXProjectData_Core_Raw_Mesh::GetRenderingActions(
              actions, nullptr, nullptr, nullptr, nullptr, m_pMesh.get());
        },
        "Default", test.m_szMessage);
    EXPECT_TRUE(actions.empty());
  }
}

// Runs override, second override and revert on the same mesh. Each Undo is called with the mesh as
// the matching Do left it, so the steps unwind in the order 2, 8, 0.
TEST_F(MeshActionsTest,
       OverrideMovesEveryMaterialToTheOtherPassAndRevertRemovesBoth) {
  std::vector<MXRefPtr<MXNativeAction>> actions = Offer();
  ASSERT_EQ(actions.size(), 9u);
  MXProjectData_Core_Raw_Material &frame = *m_pMesh->m_apMaterials[0];
  // A binding for another pass is left alone by both actions.
  frame.m_apBindings.push_back(new tBinding);
  frame.m_apBindings[0]->m_pRenderPass = Pass("gbuffer_door");

  actions[0]->Do();
  const tBindingView door{Pass("gbuffer_door"), nullptr};
  const tBindingView noSSAO{Pass("gbuffer_noSSAO"),
                            Shader("LPP_GBuffer_Default")};
  // A binding without a shader keeps the material out of gbuffer. Merely leaving the binding out
  // would let it draw there with the default shader, in addition to gbuffer_noSSAO.
  const tBindingView gbufferOff{Pass("gbuffer"), nullptr};
  EXPECT_THAT(Bindings(frame), ElementsAre(door, noSSAO, gbufferOff));
  EXPECT_THAT(Bindings(*m_pMesh->m_apMaterials[1]),
              ElementsAre(noSSAO, gbufferOff));

  // A second override reuses the bindings it made.
  actions[2]->Do();
  // Still two entries: the shader of the gbuffer_noSSAO binding changed from LPP_GBuffer_Default
  // to LPP_GBuffer_AlphaTest and nothing was appended.
  EXPECT_THAT(Bindings(*m_pMesh->m_apMaterials[1]),
              ElementsAre(tBindingView{Pass("gbuffer_noSSAO"),
                                       Shader("LPP_GBuffer_AlphaTest")},
                          gbufferOff));
  // Restores the shader of the first override instead of removing the bindings, because they
  // existed before this action ran.
  actions[2]->Undo();
  EXPECT_THAT(Bindings(*m_pMesh->m_apMaterials[1]),
              ElementsAre(noSSAO, gbufferOff));

  // Removes the bindings for both passes, leaving frame with one of its three and the other
  // material with none.
  actions[8]->Do();
  EXPECT_THAT(Bindings(frame), ElementsAre(door));
  EXPECT_TRUE(m_pMesh->m_apMaterials[1]->m_apBindings.empty());
  actions[8]->Undo();
  EXPECT_THAT(Bindings(frame), ElementsAre(door, noSSAO, gbufferOff));
  // Here the bindings do go away, since this action was the one that added them.
  actions[0]->Undo();
  EXPECT_THAT(Bindings(frame), ElementsAre(door));
  EXPECT_TRUE(m_pMesh->m_apMaterials[1]->m_apBindings.empty());
}

TEST_F(MeshActionsTest, MeshDecalsNeedThreeMaterialsAndUndoPutsTheMeshBack) {
  std::vector<MXRefPtr<MXNativeAction>> actions = Offer();
  ASSERT_EQ(actions.size(), 9u);
  actions[7]->Do(); // two materials: nothing happens
  EXPECT_EQ(m_pMesh->m_apMaterials.size(), 2u);
  EXPECT_EQ(m_pMesh->m_pRenderShape, nullptr);

  for (const char *name : {"door_glass_Alpha", "door_cull", "door_spare"}) {
    m_pMesh->m_apMaterials.push_back(new MXProjectData_Core_Raw_Material);
    m_pMesh->m_apMaterials.back()->m_strName = name;
  }
  // Kept to check later that Undo returns this very object and not a copy with the same name.
  MXProjectData_Core_Raw_Material *spare = m_pMesh->m_apMaterials[4];
  // The frame's texture is not loaded: the copies made from it wait for it to
  // resolve.
  MXReflectionInterface *reflection = MXReflectionInterface::GetInstance();
  void *absent = nullptr;
  // A newly generated GUID matches no loaded object, so the reference has to stay unresolved.
  MXGuid unknown;
  MXGuid::GenerateNew(unknown);
  reflection->QueuePendingXRef(
      &absent, "not_loaded", unknown,
      MXProjectData_Core_Raw_Texture::GetReflectedDataType());
  // After this call absent is non-null although nothing was loaded. The slot below carries that
  // value as its texture pointer, so it must not be dereferenced.
  reflection->ResolvePendingXRefs(true);
  ASSERT_NE(absent, nullptr);
  auto *slot = new MXProjectData_Core_Raw_MaterialTextureSlot;
  slot->m_strSlotName = "diffuse";
  slot->m_pTexture = static_cast<MXProjectData_Core_Raw_Texture *>(absent);
  m_pMesh->m_apMaterials[0]->m_apTextureSlots.push_back(slot);
  actions = Offer();
  actions[7]->Do();
  // The first three stay ("door_frame" interior, "door_panel" interior too,
  // "door_glass_Alpha" exterior); the interior copy comes from the first
  // interior one.
  std::vector<std::string> names;
  for (const MXProjectData_Core_Raw_Material *material : m_pMesh->m_apMaterials)
    names.push_back(material->m_strName);
  // Five materials become six: indices 0 to 2 stay, the two behind them leave the list and three
  // decal copies take indices 3 to 5.
  EXPECT_THAT(names, ElementsAre("door_frame", "door_panel", "door_glass_Alpha",
                                 "door_meshdecal_interior",
                                 "door_meshdecal_exterior_at",
                                 "door_meshdecal_exterior"));
  const tBindingView off{Pass("gbuffer"), nullptr};
  EXPECT_THAT(Bindings(*m_pMesh->m_apMaterials[3]),
              ElementsAre(off, tBindingView{Pass("gbuffer_door"), nullptr}));
  ASSERT_NE(m_pMesh->m_pRenderShape, nullptr);
  EXPECT_EQ(m_pMesh->m_pRenderShape->m_strName, "door");
  EXPECT_TRUE(m_pMesh->m_pRenderShape->m_bDontImport);
  ASSERT_EQ(m_pMesh->m_pRenderShape->m_apLods.size(), 1u);
  std::vector<uint32_t> subMeshes;
  for (const MXProjectData_Core_Raw_RenderShapeMeshLayer *layer :
       m_pMesh->m_pRenderShape->m_apLods[0]->m_apLayers)
    subMeshes.push_back(layer->m_ulSubMeshIndex);
  EXPECT_THAT(subMeshes, ElementsAre(2u, 2u, 0u, 1u, 1u));
  // Layer and material numbers differ: layer 4 draws sub-mesh 1 with material 5,
  // door_meshdecal_exterior.
  EXPECT_EQ(m_pMesh->m_pRenderShape->m_apLods[0]->m_apLayers[4]->m_pMaterial,
            m_pMesh->m_apMaterials[5]);

  actions[7]->Undo();
  EXPECT_EQ(m_pMesh->m_pRenderShape, nullptr);
  ASSERT_EQ(m_pMesh->m_apMaterials.size(), 5u);
  EXPECT_EQ(m_pMesh->m_apMaterials[4], spare);
  // The undone copies took their waiting references with them
  // (AddressSanitizer).
  reflection->ResolvePendingXRefs(false);
}
