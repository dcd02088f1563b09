// Component and code bases: exact-class lookups on an actor, creation by name, and the transform
// component's bounds.
#include "Geometry/MXTransformSpace.h"
#include "TypeManager/MXTypeInfo.h"
#include "TypeManager/MXTypeManager.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorTypeRegistration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A subclass: not what GetComponent<MXActorComponent_Object3D> looks for.
class MXTestObject3DVariant : public MXActorComponent_Object3D
{
    // The declaration gives the variant its own type info, with MXActorComponent_Object3D named as
    // parent below. That separate identity is what lets a lookup tell a subclass object from one
    // of the exact class.
    MX_DECLARE_TYPE(MXTestObject3DVariant)
};
MX_IMPLEMENT_TYPE(MXTestObject3DVariant, MXActorComponent_Object3D)

std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform> TransformAt(const MXVector3& position,
                                                                      float yawDegrees)
{
    // The local position, yaw and scale are written first and UpdateTransforms runs last, so
    // whatever it derives is built from these values. The scale is uneven on purpose for the
    // orientation check further down: a scale left in the Y row would show there as 3 instead of
    // 1.
    auto transform = std::make_unique<MXProjectData_Core_Raw_MXObjectTransform>();
    transform->m_LocalTransform->m_vPosition = position;
    transform->m_LocalTransform->m_vYPR = {yawDegrees, 0.0f, 0.0f};
    transform->m_LocalTransform->m_vScale = {1.0f, 3.0f, 1.0f};
    transform->UpdateTransforms();
    return transform;
}
} // namespace

TEST(ActorComponents, GetComponentMatchesTheExactClassOnlyFirstInListOrder)
{
    MXActorEntry actor;
    // The subclass goes in first and alone. A lookup that accepted derived classes would return it
    // for the base class, so the null result below proves that the match is on the exact type.
    auto* variant = new MXTestObject3DVariant;
    actor.AddComponent(variant);
    EXPECT_EQ(actor.GetComponent<MXActorComponent_Object3D>(), nullptr);
    EXPECT_EQ(actor.GetComponent<MXTestObject3DVariant>(), variant);

    // Two components of the same class are both accepted. The lookup walks the list in the order
    // of the AddComponent calls and stops at the first match, so the second one can't be reached
    // through GetComponent.
    auto* first = new MXActorComponent_Object3D;
    auto* second = new MXActorComponent_Object3D;
    actor.AddComponent(first);
    actor.AddComponent(second);
    EXPECT_EQ(actor.GetComponent<MXActorComponent_Object3D>(), first);
    // AddComponent also sets the back link from the component to its actor. The component isn't
    // given the actor anywhere else in this test.
    EXPECT_EQ(first->GetActorEntry(), &actor);
    EXPECT_STREQ(first->GetDebugName(), "");
}

TEST(ActorComponents, ComponentsAreCreatedByNameAndTheBasesNever)
{
    MXTypeManager* types = MXTypeManagerImpl::GetInstance();
    const MXTypeInfo* type = types->FindTypeByName("MXActorComponent_Object3D");
    ASSERT_NE(type, nullptr);
    // GetStaticType returns the address of a pointer to the type, hence the dereference. Equal
    // pointers show that the lookup by name and the static access reach one and the same type
    // object, so types can be compared by address.
    EXPECT_EQ(type, *MXActorComponent_Object3D::GetStaticType());
    EXPECT_EQ(type->m_pParent, *MXActorComponentCode::GetStaticType());
    // Create hands back a new object as the common base MXTypedObject, and the caller has to
    // delete it, which the unique_ptr does here.
    std::unique_ptr<MXTypedObject> created(type->Create());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetType(), type);
    // The downcast relies on the type having been looked up under this class's name. A new
    // transform component starts with flag value 1, the state that the bounds test later sees drop
    // to 0 when a mesh shape is linked.
    EXPECT_EQ(static_cast<MXActorComponent_Object3D*>(created.get())->m_uiComponentFlags, 1u);
    // The reflected type under the same name is what prefab data holds.
    EXPECT_NE(MXActorComponent_Object3D::GetReflectedDataType(), nullptr);
    // The type manager and the reflection data are separate registries, joined only by this
    // string. Renaming the class in one of them would break lookups that go from one to the other
    // by name.
    EXPECT_STREQ(MXActorComponent_Object3D::GetReflectedDataType()->GetName(), "MXActorComponent_Object3D");

    for (const char* base : {"MXActorComponentCode", "MXActorCode"})
    {
        SCOPED_TRACE(base);
        const MXTypeInfo* baseType = types->FindTypeByName(base);
        ASSERT_NE(baseType, nullptr);
        // Both bases can be found by name, yet Create returns null for them. Code that creates
        // from a type name must therefore check the object as well as the type.
        EXPECT_EQ(baseType->Create(), nullptr);
    }
}

TEST(ActorComponents, TheRegistrationListPrintsItsRecordNamesOnEveryRunAndRegistersNothingNew)
{
    // The names it prints, in order; the types it calls print nothing once registered.
    const std::string expected = "MXActorComponent_ControllerVibration::VibrationEffect\n"
                                 "MXActorTrigger_TriggerShapeContact_Payload\n"
                                 "MXActorTrigger_WorldGeomContact_Payload\n"
                                 "MXRenderNodeHandler_AA_Input\n"
                                 "MXRenderNodeHandler_CopyRenderTarget_Input\n"
                                 "MXRenderNodeHandler_Fade_Input\n"
                                 "MXRenderNodeHandler_Letterbox_Input\n"
                                 "MXRenderNodeHandler_LPP_LightExclusionVolumes_Input\n"
                                 "MXRenderNodeHandler_SSAO_Blur_Input\n"
                                 "MXRenderNodeHandler_UpdateShadowmask_Input\n"
                                 "MXRenderNodeHandler_CalculateShadowCameras_Input\n"
                                 "MXRenderNodeHandler_CalculateShadowCameras_Output\n"
                                 "MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input\n"
                                 "MXRenderNodeHandler_LPP_Ambient_Input\n"
                                 "MXRenderNodeHandler_BindLightingConstants_Input\n"
                                 "MXRenderNodeHandler_CalculateVisiblePawns_Input\n"
                                 "MXRenderNodeHandler_CalculateVisiblePawns_Output\n"
                                 "MXRenderNodeHandler_CubeSky_Input\n"
                                 "MXRenderNodeHandler_DepthOfField_Input\n"
                                 "MXRenderNodeHandler_DrawDebug_Input\n"
                                 "MXRenderNodeHandler_DrawInterface_Input\n"
                                 "MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input\n"
                                 "MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input\n"
                                 "MXRenderNodeHandler_DrawFullscreenQuad_Input\n"
                                 "MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input\n"
                                 "MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input\n"
                                 "MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input\n"
                                 "MXRenderNodeHandler_LPP_DirectionalLight_Input\n"
                                 "MXRenderNodeHandler_LPP_Materials_Input\n"
                                 "MXRenderNodeHandler_PresentSwapChain_Input\n"
                                 "MXRenderNodeHandler_SSAO_Input\n"
                                 "MXRenderNodeHandler_Trails_Input\n"
                                 "MXProjectData_ContactTag\n"
                                 "MXProjectData_ContactTagRef\n"
                                 "MXProjectData_ContactTagTopLevel\n"
                                 "MXRenderNodeHandler_DrawFullscreenSplashScreen_Input\n"
                                 "MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent\n"
                                 "MXNetwork_EffectEvent\n"
                                 "MXNetwork_EffectEvents_P2P\n"
                                 "MXNetwork_EffectStatus\n"
                                 "MXNetwork_EffectKeyFrame_Entry\n"
                                 "MXNetwork_EffectKeyFrame_P2P\n"
                                 "MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent\n"
                                 "MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch\n";
    MXTypeManager* types = MXTypeManagerImpl::GetInstance();
    // Both types are already known before the registration function is called in this test. Their
    // addresses are kept so that the end of the test can show they were not replaced. The asserts
    // matter, since two failed lookups would otherwise compare equal as null.
    const MXTypeInfo* component = types->FindTypeByName("MXActorComponent_Object3D");
    const MXTypeInfo* handler = types->FindTypeByName("MXRenderNodeHandler_Letterbox");
    ASSERT_NE(component, nullptr);
    ASSERT_NE(handler, nullptr);
    // The second pass shows that printing the names doesn't depend on being the first call: the
    // whole list comes out again, in the same order.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        // The capture must start before the call and be read before the next pass, because
        // googletest allows one stdout capture at a time and GetCapturedStdout ends it.
        testing::internal::CaptureStdout();
        MXRegisterActorAndRenderNodeTypes();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    }
    EXPECT_EQ(types->FindTypeByName("MXActorComponent_Object3D"), component);
    EXPECT_EQ(types->FindTypeByName("MXRenderNodeHandler_Letterbox"), handler);
}

TEST(ActorComponents, TheTransformKeepsPointBoundsUntilAMeshShapeTakesOver)
{
    MXActorEntry actor;
    auto* transformComponent = new MXActorComponent_Object3D;
    actor.AddComponent(transformComponent);
    // Init gets a bare pointer to this transform, so the unique_ptr stays in scope for the whole
    // test.
    auto transform = TransformAt({10, 20, 30}, 90.0f);
    transformComponent->Init(nullptr, nullptr, nullptr, transform.get());
    EXPECT_EQ(transformComponent->m_vPosition, MXVector3(10, 20, 30));
    EXPECT_EQ(transformComponent->m_vScale, MXVector3(1, 3, 1));
    // The orientation without scale.
    EXPECT_NEAR(transformComponent->m_mRotation[1][0], 1.0f, 1e-6f);
    // At a yaw of 90 degrees the Y row turns to (1, 0). The cosine of a rounded quarter turn is
    // not exactly zero in floats, so the row is checked with a tolerance, while the copied
    // position and scale must match exactly.
    EXPECT_NEAR(transformComponent->m_mRotation[1][1], 0.0f, 1e-6f);

    // Without a mesh shape, Update gives the actor bounds of zero size: minimum and maximum both
    // equal the position. Writing m_vPosition directly is enough for the next Update to move them,
    // as the step to (1, 2, 3) shows.
    transformComponent->Update(0.1f);
    EXPECT_EQ(actor.GetBounds().m_vMin, MXVector3(10, 20, 30));
    EXPECT_EQ(actor.GetBounds().m_vMax, MXVector3(10, 20, 30));
    transformComponent->m_vPosition = {1, 2, 3};
    transformComponent->Update(0.1f);
    EXPECT_EQ(actor.GetBounds().m_vMax, MXVector3(1, 2, 3));

    // Once a mesh shape is linked, the update flag goes and the bounds are left to it.
    transformComponent->m_pComponent_MeshShape =
        reinterpret_cast<MXActorComponent_MeshShape*>(transformComponent);
    // The link set above is the component's own address under another type, so it serves only as a
    // non-null mark. The new position differs from the last bounds, which makes a wrong write
    // visible: they would become (7, 7, 7) instead of staying at (1, 2, 3).
    transformComponent->m_vPosition = {7, 7, 7};
    transformComponent->Update(0.1f);
    EXPECT_EQ(transformComponent->m_uiComponentFlags, 0u);
    EXPECT_EQ(actor.GetBounds().m_vMax, MXVector3(1, 2, 3));
    // The false link is cleared before the actor goes out of scope, so nothing run during
    // destruction can follow it as if it were a mesh shape.
    transformComponent->m_pComponent_MeshShape = nullptr;
}
