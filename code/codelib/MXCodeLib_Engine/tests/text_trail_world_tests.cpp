// The text label component (what it draws and where) and the world code that owns the trail service.
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRenderDebugManager.h"
#include "Rendering/MXTrails.h"
#include "WorldTestSupport.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TextShape.h"
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Takes out what was drawn since the last call. HandOver empties the manager, so a second call
// without new drawing returns nothing. The texts are copied because the draw lists end with this
// function.
std::vector<MXRenderDebugManager::Text> HandedTexts(MXRenderDebugManager& manager)
{
    MXRenderDebugManager::tDrawLists lists;
    manager.HandOver(lists, 0.0f);
    std::vector<MXRenderDebugManager::Text> texts;
    lists.m_Texts.ForEach([&](const MXRenderDebugManager::Text& text) { texts.push_back(text); });
    return texts;
}
} // namespace

TEST(TextShape, DrawsItsTextWhereItsActorIsAndReplicasStayPut)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // Nobody passes this manager to the label, so it has to exist before the first draw and
    // outlive the last one.
    MXRenderDebugManager manager;
    MXProjectData_Core_Raw_MXObjectTransform spawn;
    spawn.m_LocalTransform->m_vPosition = {1.0f, 2.0f, 3.0f};
    // Brings the world transform in line with the local position just set, before the label reads
    // its place from spawn.
    spawn.UpdateTransforms();

    MXActorEntry actor;
    auto* position = new MXActorComponent_Object3D;
    auto* label = new MXActorComponent_TextShape;
    actor.AddComponent(position);
    actor.AddComponent(label);
    label->m_strText = "gate";
    label->m_color = {255, 128, 0, 200};
    label->Init(nullptr, nullptr, nullptr, &spawn);

    // Without a position component the label keeps the place it was made at.
    label->Update(0.1f);
    std::vector<MXRenderDebugManager::Text> texts = HandedTexts(manager);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].m_strText, "gate");
    EXPECT_EQ(texts[0].m_vPosition, MXVector3(1.0f, 2.0f, 3.0f));
    // The colour is packed with alpha on top and red at the bottom: 200 is C8, blue 0 is 00, green
    // 128 is 80 and red 255 is FF.
    EXPECT_EQ(texts[0].m_ulColor, 0xC80080FFu);
    EXPECT_EQ(texts[0].m_bScreen, 0);
    EXPECT_TRUE(HandedTexts(manager).empty()) << "drawn for one frame";

    // Linked by hand: although the actor has a position component, the label has not followed it
    // so far.
    label->m_pPositionComponent = position;
    position->m_vPosition = {10.0f, 0.0f, 0.0f};
    label->Update(0.1f);
    position->m_vPosition = {99.0f, 0.0f, 0.0f};
    // The replica update draws the label again but does not read the position, so the text stays
    // at 10 although the component has moved to 99. Both texts arrive in one hand-over.
    label->UpdateReplica(0.1f);
    texts = HandedTexts(manager);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].m_vPosition, MXVector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(texts[1].m_vPosition, MXVector3(10.0f, 0.0f, 0.0f)) << "a replica does not follow";

    // An empty text still draws, once per placement of the view in the editor.
    label->m_strText.clear();
    MXProjectData_Core_Raw_EditorPawn pawn;
    MXProjectData_Core_Raw_MXObjectTransform a, b;
    a.m_LocalTransform->m_vPosition = {5.0f, 0.0f, 0.0f};
    a.UpdateTransforms();
    b.m_LocalTransform->m_vPosition = {6.0f, 0.0f, 0.0f};
    b.UpdateTransforms();
    // The pawn is placed twice in view 2 and not at all in view 3. Drawing both views therefore
    // gives two texts, the second at b.
    pawn.m_aInstances[2] = {&a, &b};
    label->DrawDebug({&pawn, 2});
    label->DrawDebug({&pawn, 3});
    texts = HandedTexts(manager);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].m_vPosition.x, 6.0f);
    // The transforms are locals that are destroyed before the pawn, so the pawn must let go of
    // their addresses first.
    pawn.m_aInstances[2].clear();
    actor.Teardown();
}

namespace
{
using TrailWorld = WorldTest;
}

TEST_F(TrailWorld, TheWorldCodePublishesTheTrailServiceAndAgesTrailsEachFrame)
{
    EXPECT_EQ(MXTrailInterface::GetInstance(), nullptr) << "no world code, no trails";
    // World code is created from the records in the world data, so the record has to be there
    // before BuildWorld.
    m_pWorldData->m_apWorldCode.push_back(
        new MXProjectData_Core_Raw_ActorWorldCode(*MXWorldComponent_TrailManager::GetStaticType()));
    MXWorldImpl& world = BuildWorld();
    auto* code = static_cast<MXWorldComponent_TrailManager*>(
        world.GetWorldCode(*MXWorldComponent_TrailManager::GetStaticType()));
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(MXTrailInterface::GetInstance(), code->GetManager());

    MXTrailEffect* trail =
        MXTrailInterface::GetInstance()->CreateTrailEffect(0.5f, 0.0f, 0.0f, nullptr, nullptr, false);
    trail->AddPoint({0, 0, 0}, {0, 0, 1}, 0xFFFFFFFFu);
    // Ageing the trail by 1 s does not remove the point by itself. The world's next Update does,
    // although it lasts only 0.016 s, which shows that the world code runs its manager each frame.
    trail->AdvanceTime(1.0f);
    EXPECT_TRUE(trail->HasPoints());
    world.Update(0.016f);
    EXPECT_FALSE(trail->HasPoints()) << "aged after the components' update";
    // The trail goes back to its manager while the manager still exists; destroying the world then
    // withdraws the service.
    MXTrailInterface::GetInstance()->RemoveTrailEffect(trail);
    m_pWorld.reset();
    EXPECT_EQ(MXTrailInterface::GetInstance(), nullptr);
}
