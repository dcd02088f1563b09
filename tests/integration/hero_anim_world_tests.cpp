// The hero's anim graph on the real engine, offscreen: an actor built from a prefab carrying the sample
// "hero" graph, a character-controller motion and a stand-in for the hero's actor code falls onto the
// ground, lands, runs, jumps and lands again through the graph's states. The stand-in plays the hero's
// part (gravity, run speed, the refill of the jump on the ground, the player's commands); the states,
// the graph, the motion and the world are the program's own.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationDefinition.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionInterface.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHReflection.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

class GHHeroAnimProbe final : public GHHeroAnimHost
{
    MX_DECLARE_ACTOR_TYPE(GHHeroAnimProbe)

    void Update(float) override
    {
        auto* motion = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Motion>() : nullptr;
        if (motion && motion->m_bOnGround)
            m_iJumpsLeft = 1;
        // The player's commands reach the graph before it updates, as the hero's input does.
        if (auto* graph =
                m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>() : nullptr)
            graph->HandleInput(nullptr);
        for (int32_t& state : m_aiCommands)
            state = state == 3 ? 2 : state == 1 ? 0 : state;
    }
    void UpdateHorizontalVelocity(MXVector3& velocity, float dt, bool applyGravity) override
    {
        velocity.x = m_fMoveX * 400.0f;
        if (applyGravity)
            velocity.z -= 2000.0f * dt;
    }
    // An aimed task's clip length, as the hero reads it: the jump's rise time.
    float UpdateAnimTaskParameters(MXAnimTask* task, bool startOfState) override
    {
        if (auto* aimed = MXTypedCast<MXAnimTask_Base1Layered3Directional>(task))
            return aimed->m_pForwardInstance ? aimed->m_pForwardInstance->GetLength() : 0.0f;
        return GHHeroAnimHost::UpdateAnimTaskParameters(task, startOfState);
    }
    int32_t GetCommandState(eGHInputCommand command) const override { return m_aiCommands[command]; }
    bool HasController() const override { return true; }
    MXActorComponent_Effects* GetEffects() const override
    {
        return m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
    }
    const MXProjectData_Core_Raw_Effect* GetHeroEffect(eGHHeroEffects effect) const override
    {
        m_astrEffects.emplace_back(MXEnumConverter<eGHHeroEffects>::Get().GetString(effect));
        return nullptr;
    }
    int32_t GetJumpsLeft() const override { return m_iJumpsLeft; }
    void SetJumpsLeft(int32_t jumps) override { m_iJumpsLeft = jumps; }
    float GetMoveInputX() const override { return m_fMoveX; }

    int32_t m_aiCommands[20] = {};
    int32_t m_iJumpsLeft = 0;
    float m_fMoveX = 0.0f;
    mutable std::vector<std::string> m_astrEffects;
};
MX_IMPLEMENT_ACTOR_TYPE(GHHeroAnimProbe, "GHHeroAnimHost")
GH_IMPLEMENT_REFLECTED_TYPE(GHHeroAnimProbe, declaration) {}

namespace
{
template <typename T> T* FindByName(const char* name)
{
    return static_cast<T*>(
        MXReflectionInterface::GetInstance()->FindXRefObjectByName(name, T::GetReflectedDataType()));
}

template <typename T>
MXProjectData_Core_Raw_ActorComponent* Component(MXProjectData_Core_Raw_ActorPrefab& prefab)
{
    auto* record = new MXProjectData_Core_Raw_ActorComponent(*T::GetStaticType());
    prefab.m_apComponents.push_back(record);
    return record;
}
} // namespace

TEST(HeroAnimWorldTest, AHeroFallsLandsRunsJumpsAndLandsThroughItsGraph)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    auto* graphData = FindByName<MXProjectData_Core_Raw_AnimationGraph>("hero");
    ASSERT_NE(graphData, nullptr) << "the sample's hero graph was built and loaded";
    MXActorEntry* walker = FindActorOfEntry(*world, "walker");
    ASSERT_NE(walker, nullptr);
    auto* walkerMesh = walker->GetComponent<MXActorComponent_MeshShape>();
    ASSERT_NE(walkerMesh, nullptr);

    GHHeroAnimProbe::GetStaticType();
    MXProjectData_Core_Raw_ActorPrefab prefab;
    prefab.m_strName = "hero_anim_probe";
    prefab.m_bRequiresNetworkReplication = false;
    prefab.m_pDefaultEditorShape = walkerMesh->GetMesh(); // the sample chain
    prefab.m_apActorCode.push_back(
        new MXProjectData_Core_Raw_ActorEntryCode(*GHHeroAnimProbe::GetStaticType()));
    Component<MXActorComponent_Object3D>(prefab);
    Component<MXActorComponent_MeshShape>(prefab);
    static_cast<MXActorComponent_AnimationGraph*>(Component<MXActorComponent_AnimationGraph>(prefab)->m_pData)
        ->m_pGraphResource = graphData;
    auto* motionData =
        static_cast<MXActorComponent_Motion*>(Component<MXActorComponent_Motion>(prefab)->m_pData);
    motionData->m_eMotionStyle = MOTIONSTYLE_CHARACTER_CONTROLLER;
    // Only the states' own ground snap holds the hero down, so a jump can leave the ground.
    motionData->m_bRaycastControllerSnapToGround = false;
    // Off the play plane, clear of the heroes' climbing set, so the ground is the floor.
    motionData->m_vPositionConstraintMask = MXVector3(1.0f, 1.0f, 1.0f);
    Component<MXActorComponent_Effects>(prefab);
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = MXVector3(500.0f, 600.0f, 300.0f);
    transform.UpdateTransforms();
    MXActorEntry* hero = world->CreateActor(&prefab, &transform, nullptr, false, nullptr, false);
    ASSERT_NE(hero, nullptr);
    auto* probe = hero->GetActorCode<GHHeroAnimProbe>();
    auto* motion = hero->GetComponent<MXActorComponent_Motion>();
    auto* position = hero->GetComponent<MXActorComponent_Object3D>();
    MXAnimGraph* graph = hero->GetComponent<MXActorComponent_AnimationGraph>()->GetGraph();
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(graph, nullptr);
    auto state = [&] { return std::string(graph->GetCurrentState()->GetStateName()); };

    // In the air at the start: the fall loop, then the landing and its effect, then standing.
    std::vector<std::string> seen;
    for (int frame = 0; frame < 120 && !(motion->m_bOnGround && state() == "Idle"); ++frame)
    {
        RunSampleFrames(*framework, 1);
        if (seen.empty() || seen.back() != state())
            seen.push_back(state());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"FallLoop", "Land", "Idle"}));
    EXPECT_NEAR(position->m_vPosition.z, 0.0f, 5.0f) << "standing on the ground";
    EXPECT_EQ(std::count(probe->m_astrEffects.begin(), probe->m_astrEffects.end(), "Hero_Land"), 1);

    // Steering runs; a jump rises, letting go of Jump falls, and the touch-down while steering runs on.
    probe->m_fMoveX = 1.0f;
    RunSampleFrames(*framework, 2);
    EXPECT_EQ(state(), "Run");
    const float runStart = position->m_vPosition.x;
    RunSampleFrames(*framework, 10);
    EXPECT_GT(position->m_vPosition.x, runStart + 20.0f);
    probe->m_aiCommands[GHINPUTCOMMAND_JUMP] = 3;
    RunSampleFrames(*framework, 1);
    EXPECT_EQ(state(), "Jump");
    EXPECT_EQ(probe->m_iJumpsLeft, 0);
    RunSampleFrames(*framework, 8);
    const float top = position->m_vPosition.z;
    EXPECT_GT(top, 50.0f) << "the rise follows the jump clip";
    probe->m_aiCommands[GHINPUTCOMMAND_JUMP] = 1; // released this frame, up from the next
    RunSampleFrames(*framework, 2);
    EXPECT_EQ(state(), "FallLoop");
    for (int frame = 0; frame < 120 && !motion->m_bOnGround; ++frame)
        RunSampleFrames(*framework, 1);
    RunSampleFrames(*framework, 1);
    EXPECT_EQ(state(), "Run") << "landing while steering runs on";
    EXPECT_NEAR(position->m_vPosition.z, 0.0f, 5.0f);

    world->QueueActorDestruction(hero);
    RunSampleFrames(*framework, 1);
    ExpectOnlyKnownSampleWarnings(log);
    framework->Shutdown();
    delete engine.m_pResources;
}
