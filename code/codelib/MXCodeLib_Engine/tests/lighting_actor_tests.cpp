// The lighting actors: light shapes (their pawn and how the render side reads them), lighting presets and
// layered gradients (pawn, lighting element and defaults), light-exclusion volumes (the registered box,
// removed with the code) and the world code that owns the exclusion service.
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "WorldTestSupport.h"
#include "actor/MXActorEntry.h"
#include "actorcodes/MXActorCode_LightExclusionVolume.h"
#include "actorcodes/MXActorCode_LightingPreset.h"
#include "actorcomponents/MXActorComponent_LightShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "worldcomponents/MXWorldComponent_LightExclusionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Lighting components and actor codes are initialised by hand, and only the last test builds a
// world around one. Their Init calls create pawns, lighting elements or exclusion boxes, which the
// tests look up in the reflection registry or the exclusion manager and expect to be gone after
// teardown or destruction. MXLightingSources leads back from a pawn's owner pointer and owner type
// to the object behind it. EnsureReflection has to run before any registry lookup, because
// Registered uses the instance without checking it.
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// The result is a snapshot of borrowed pointers: it does not follow later registrations, and an
// entry must not be read once its owner has gone.
template <typename T> std::vector<void*> Registered()
{
    std::vector<void*> out;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(out, T::GetReflectedDataType(), false);
    return out;
}

// Compares addresses only and never reads the object, so it can also be asked about a pawn that
// has already been taken down.
template <typename T> bool IsRegistered(const void* object)
{
    const std::vector<void*> all = Registered<T>();
    return std::find(all.begin(), all.end(), object) != all.end();
}

// A shape whose box is (-1, -2, -3) .. (1, 2, 3).
struct tShape
{
    tShape()
    {
        m_Mesh.m_boundingBox = MXAABB({-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f});
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        // m_Shape refers to the m_Mesh of the same tShape, so a copied tShape would still point at
        // the mesh of the one it was copied from.
        lod->m_apLayers[0]->m_pMesh = &m_Mesh;
        m_Shape.m_apLods.push_back(lod);
        m_Shape.PostLoad();
    }
    MXProjectData_Core_Raw_Mesh m_Mesh;
    MXProjectData_Core_Raw_RenderShapeMesh m_Shape;
};
} // namespace

TEST(LightShape, ThePawnFollowsThePositionComponentAndTheRenderSideReadsTheLight)
{
    EnsureReflection();
    MXProjectData_Core_Raw_MXObjectTransform spawn;
    spawn.m_LocalTransform->m_vPosition = {1.0f, 2.0f, 3.0f};
    // Only the local transform is filled in by hand; this call works out the world transform from
    // it.
    spawn.UpdateTransforms();

    MXActorEntry actor;
    auto* position = new MXActorComponent_Object3D;
    auto* light = new MXActorComponent_LightShape;
    actor.AddComponent(position);
    actor.AddComponent(light);
    EXPECT_EQ(light->m_fRadius, 500.0f);
    EXPECT_EQ(light->m_fProjectionAngle, 30.0f);
    EXPECT_EQ(light->m_eLightType, LIGHT_TYPE_POINT);
    EXPECT_EQ(light->m_color.g, 255);
    light->Init(nullptr, nullptr, nullptr, &spawn);
    MXProjectData_Core_Raw_EditorPawn* pawn = light->GetPawn();
    ASSERT_NE(pawn, nullptr);
    EXPECT_TRUE(IsRegistered<MXProjectData_Core_Raw_EditorPawn>(pawn));
    EXPECT_EQ(pawn->m_ulViewMask, 0xFFFFFFFFu);
    EXPECT_EQ(pawn->m_pTransform->m_WorldTransform->m_mScaled.GetTranslation(), MXVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(*pawn->m_ppMesh, nullptr) << "without an editor shape the sphere culls";

    // Without a position component the light stays where it was built.
    light->Update(0.1f);
    EXPECT_EQ(pawn->m_pTransform->m_WorldTransform->m_mScaled.GetTranslation(), MXVector3(1.0f, 2.0f, 3.0f));

    // The link is what makes Update move the pawn: the same call without it, just above, left the
    // pawn at its spawn position.
    light->m_pPositionComponent = position;
    position->m_vPosition = {100.0f, 0.0f, 50.0f};
    position->m_vScale = {2.0f, 1.0f, 1.0f};
    position->m_mRotation.SetFromYawPitchRoll(90.0f, 0.0f, 0.0f);
    light->Update(0.1f);
    const MXMatrix4x4& placed = pawn->m_pTransform->m_WorldTransform->m_mScaled;
    EXPECT_EQ(placed.GetTranslation(), MXVector3(100.0f, 0.0f, 50.0f));
    // Row 0 is the X axis, the only one with a scale other than 1, so each element is twice that
    // of the rotation.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(placed[0][c], 2.0f * position->m_mRotation.m_af[0][c], 1e-5f) << "scale times rotation";

    // The render side recognises the component, and entry data carrying one.
    const MXLightingSources* sources = MXLightingSources::Get();
    ASSERT_NE(sources, nullptr);
    // The pawn names its owner by pointer and reflected type. Asking for the wrong kind gives
    // null, not a wrongly cast pointer.
    EXPECT_EQ(sources->AsLightShape(pawn->m_pOwner, pawn->m_pOwnerType), light);
    EXPECT_EQ(sources->AsPreset(pawn->m_pOwner, pawn->m_pOwnerType), nullptr);
    MXProjectData_Core_Raw_ActorEntry entry;
    // Entry data without components is no light. Once a light-shape component is added, the same
    // call returns the object in that component's m_pData, so the component is found by searching
    // the entry's list.
    EXPECT_EQ(sources->AsLightShape(&entry, MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType()),
              nullptr);
    entry.m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_LightShape::GetStaticType()));
    EXPECT_EQ(sources->AsLightShape(&entry, MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType()),
              static_cast<MXActorComponent_LightShape*>(entry.m_apComponents[0]->m_pData));
    // The pawn goes with the light's actor. After this call `pawn` serves only as an address to
    // search for.
    actor.Teardown();
    EXPECT_FALSE(IsRegistered<MXProjectData_Core_Raw_EditorPawn>(pawn));
}

TEST(LightingPreset, PresetsAndGradientsMakeAPawnAndALightingElementThatGoWithThem)
{
    EnsureReflection();
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = {5.0f, 6.0f, 7.0f};
    transform.m_LocalTransform->m_vYPR = {0.0f, 45.0f, 0.0f};
    transform.UpdateTransforms();
    // Elements from elsewhere may already be registered, so the later counts are all relative to
    // this one.
    const size_t before = Registered<MXLightingElement_XREF>().size();

    auto preset = std::make_unique<MXActorCode_LightingPreset>();
    EXPECT_EQ(preset->m_eState, MXLightingPresetParams::STATE_PRIMARY);
    EXPECT_EQ(preset->m_fFogStart, 100.0f);
    EXPECT_EQ(preset->m_fFogEnd, 5000.0f);
    EXPECT_EQ(preset->m_fContrast, 1.0f);
    preset->Init_PreComponents(nullptr, &transform);
    EXPECT_EQ(preset->m_uiCodeFlags & MXActorCode::kUpdateFlag, 0u);
    auto gradient = std::make_unique<MXActorCode_LayeredGradient>();
    EXPECT_EQ(gradient->m_fRegionStart, -3.4028235e38f);
    gradient->Init_PreComponents(nullptr, &transform);

    const std::vector<void*> elements = Registered<MXLightingElement_XREF>();
    ASSERT_EQ(elements.size(), before + 2);
    // New elements are listed after the older ones, and the preset was initialised first. With 3
    // earlier elements the preset's would be at index 3 and the gradient's at index 4, and the
    // size check above guards both.
    const auto* presetElement = static_cast<MXLightingElement_XREF*>(elements[before]);
    const auto* gradientElement = static_cast<MXLightingElement_XREF*>(elements[before + 1]);
    EXPECT_EQ(presetElement->m_pPawn, preset->GetPawn());
    EXPECT_EQ(gradientElement->m_pPawn, gradient->GetPawn());
    // The preset's pawn stands where the actor does (its X axis is the light); the gradient's at the origin.
    EXPECT_EQ(preset->GetPawn()->m_pTransform->m_WorldTransform->m_mScaled[0][2],
              transform.m_WorldTransform->m_mScaled[0][2]);
    EXPECT_EQ(gradient->GetPawn()->m_pTransform->m_WorldTransform->m_mScaled.GetTranslation(), MXVector3());

    const MXLightingSources* sources = MXLightingSources::Get();
    const MXProjectData_Core_Raw_EditorPawn* pawn = preset->GetPawn();
    EXPECT_EQ(sources->AsPreset(pawn->m_pOwner, pawn->m_pOwnerType), preset.get());
    EXPECT_EQ(sources->AsGradient(pawn->m_pOwner, pawn->m_pOwnerType), nullptr);
    pawn = gradient->GetPawn();
    EXPECT_EQ(sources->AsGradient(pawn->m_pOwner, pawn->m_pOwnerType), gradient.get());

    // The two are destroyed one at a time, so each step shows that an object takes away its own
    // element and leaves the other's alone.
    preset.reset();
    EXPECT_EQ(Registered<MXLightingElement_XREF>().size(), before + 1)
        << "its element leaves with the preset";
    gradient.reset();
    EXPECT_EQ(Registered<MXLightingElement_XREF>().size(), before);
}

TEST(LightExclusionVolume, TheBoxAroundTheRotatedShapeIsRegisteredUntilTheCodeGoes)
{
    EnsureReflection();
    tShape shape;
    MXProjectData_Core_Raw_ActorEntry entry;
    // The volume gets its box from this shape, and the transform below then turns and moves it.
    // The entry only borrows the shape, which is declared first and so outlives it.
    entry.m_pDefaultEditorShape = &shape.m_Shape;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = {100.0f, 0.0f, 0.0f};
    transform.m_LocalTransform->m_vYPR = {90.0f, 0.0f, 0.0f};
    transform.UpdateTransforms();

    {
        // No service: nothing registered, nothing removed.
        MXActorCode_LightExclusionVolume volume;
        volume.Init_PreComponents(&entry, &transform);
        EXPECT_EQ(volume.GetVolumeId(), MXActorCode_LightExclusionVolume::kNoVolume);
    }

    // From here on a service exists, so the Init that gave kNoVolume above now yields an id. The
    // manager is declared before the volumes that use it and is therefore destroyed after them.
    MXLightExclusionManager manager;
    auto first = std::make_unique<MXActorCode_LightExclusionVolume>();
    first->Init_PreComponents(&entry, &transform);
    auto second = std::make_unique<MXActorCode_LightExclusionVolume>();
    // Without a transform the shape's box is registered as it stands, from (-1, -2, -3) to (1, 2,
    // 3).
    second->Init_PreComponents(&entry, nullptr);
    EXPECT_NE(first->GetVolumeId(), second->GetVolumeId());
    MXActorCode_LightExclusionVolume prefabOnly;
    prefabOnly.Init_PreComponents(nullptr, &transform);
    EXPECT_EQ(prefabOnly.GetVolumeId(), MXActorCode_LightExclusionVolume::kNoVolume) << "no entry data";

    std::vector<MXAABB> boxes;
    manager.GetVolumes(boxes);
    ASSERT_EQ(boxes.size(), 2u);
    // The shape box turned a quarter about the vertical axis: its x and y extents swap.
    const MXAABB& rotated = boxes[0];
    // The shape measures 2 by 4 by 6. After the 90 degree yaw the box is 4 by 2 by 6, and its
    // centre has moved to x = 100 with the transform.
    const MXVector3 size = rotated.m_vMax - rotated.m_vMin;
    EXPECT_NEAR(size.x, 4.0f, 1e-4f);
    EXPECT_NEAR(size.y, 2.0f, 1e-4f);
    EXPECT_NEAR(size.z, 6.0f, 1e-4f);
    EXPECT_NEAR((rotated.m_vMin.x + rotated.m_vMax.x) * 0.5f, 100.0f, 1e-4f);
    EXPECT_EQ(boxes[1].m_vMin, MXVector3(-1.0f, -2.0f, -3.0f));

    first.reset();
    // The vector is reused, so it is emptied first; boxes from the earlier call must not count
    // towards the new result.
    boxes.clear();
    manager.GetVolumes(boxes);
    ASSERT_EQ(boxes.size(), 1u) << "removing one leaves the other";
    // The box left over is the second volume's, so the first took out its own entry and not just
    // the last one added.
    EXPECT_EQ(boxes[0].m_vMax, MXVector3(1.0f, 2.0f, 3.0f));
    second.reset();
    boxes.clear();
    manager.GetVolumes(boxes);
    EXPECT_TRUE(boxes.empty()) << "nothing stays after its actor goes";
}

namespace
{
using LightExclusionWorld = WorldTest;
}

TEST_F(LightExclusionWorld, TheWorldCodePublishesTheServiceForTheWorldsLifetime)
{
    // No service is published at the start, so the instance seen after BuildWorld has to come from
    // the world code.
    EXPECT_EQ(MXLightExclusionInterface::GetInstance(), nullptr);
    // World code is created from the world data, so the entry must be in place before BuildWorld
    // is called.
    m_pWorldData->m_apWorldCode.push_back(
        new MXProjectData_Core_Raw_ActorWorldCode(*MXWorldComponent_LightExclusionManager::GetStaticType()));
    MXWorldImpl& world = BuildWorld();
    auto* code = static_cast<MXWorldComponent_LightExclusionManager*>(
        world.GetWorldCode(*MXWorldComponent_LightExclusionManager::GetStaticType()));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->GetManager(), nullptr);
    EXPECT_EQ(MXLightExclusionInterface::GetInstance(), code->GetManager());
    // Destroying the world ends its world code too, so `world` and `code` must not be used from
    // here on; only the static accessor is asked.
    m_pWorld.reset();
    EXPECT_EQ(MXLightExclusionInterface::GetInstance(), nullptr);
}
