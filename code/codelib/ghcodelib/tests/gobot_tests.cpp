// The gobot on real physics and a hand-built graph of its states: its code keeps the mob's arrival radius
// at 500 and fires the secondary weapon whenever its pattern allows, its attack choice honours the firing
// band, the cooling pattern and the facing rule, and its walk goes step by step on alternating feet, stopping
// within 500 of the target facing it, or turning about within a step when the target is behind.
#include "GHAnimStateTestGraph.h"
#include "GHNavTestWorld.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Gobot.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "animstatecode/gobot/GHAnimStateCode_Gobot.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "world/GHWorldCode_ProjectileShots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One frame is a thirtieth of a second: ten frames make a third of a second and thirty play the
// one-second clip once.
constexpr float kGobotStep = 1.0f / 30.0f;

// Fixture that builds the ground, the weapon data and the state graph once per test. A test adds a
// hero, then calls NewGobot, and only after that may it use Frame, State or ForwardX, since the
// component pointers and the graph are null until then.
class GobotTest : public testing::Test, public tNavLevel, public tTeamTag, public tAnimStateTestGraph
{
protected:
    GobotTest()
    {
        GHResolveNavTags();
        // The state names matter: State() returns them and the tests compare against "Idle" and
        // "Move".
        AddState("Idle", &GHAnimStateCode_Gobot_Idle::GetStaticType, 2);
        AddState("Move", &GHAnimStateCode_Gobot_Move::GetStaticType, 4);
        AddState("AnimatedTurn", &GHAnimStateCode_Gobot_AnimatedTurn::GetStaticType, 1);
        AddState("RangedAttack", &GHAnimStateCode_Gobot_RangedAttack::GetStaticType, 8);
        AddState("Die", &GHAnimStateCode_GenericMob_Die::GetStaticType, 1);
        // Every task plays a one-second clip.
        m_Clip.m_fAnimLength = 1.0f;
        for (MXProjectData_Core_Raw_AnimationState* state : m_Definition.m_apStates)
            for (MXProjectData_Core_Raw_AnimationTask* task : state->m_apTasks)
            {
                // The cast is unchecked, so each task in this graph has to hold an
                // MXAnimTask_Simple. The clip set below is a member of the fixture and only lent
                // to the tasks; the destructor takes it back.
                auto* simple = static_cast<MXAnimTask_Simple*>(task->m_pData);
                simple->GetClip()->m_pClip = &m_Clip;
                simple->GetClip()->m_fClipEnd = 1.0f;
            }
        // Both speeds are equal, so the walking pace does not depend on whether the mob is
        // alarmed. At 300 a second a ten-frame step covers about 100 units.
        m_Body.m_fMoveSpeed_Idle = 300.0f;
        m_Body.m_fMoveSpeed_Alarmed = 300.0f;
        m_Body.m_fPhysicsClearanceHeight = 50.0f;
        m_Body.m_bMeleeAttack = false;
        // Wide enough for the heroes the tests place 300, 700 and 900 away.
        m_Weapon.m_fPerceptionRange = 2000.0f;
        m_Prefab.m_strName = "projectiles\\gobot_shot";
        m_Projectile.m_fSpeed = 600.0f;
        m_Projectile.m_fRange = 500.0f;
        m_Shots.SetWorld(m_pWorld.get());
        // The world keeps a plain pointer to this fixture member, which is why the destructor must
        // drop the world before the members go.
        m_pWorld->m_apWorldCodes.push_back(&m_Shots);
        // Stands in for building a prefab: a spawned actor is placed at the requested transform
        // and noted in m_apShots, so a test can count the shots and read their direction. The
        // noted pointers are borrowed from the world's entries.
        m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                   MXProjectData_Core_Raw_MXObjectTransform* transform,
                                   tNavTestWorld::tActor& actor)
        {
            actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
            m_apShots.push_back(actor.m_pEntry.get());
        };
        auto* element = new GHProjectData_ShotPattern_Element;
        // One second between shots. Tests that want another shot update the shooter for 40 frames
        // first, about 1.33 seconds, which is clear of this delay.
        element->m_fFireDelay = 1.0f;
        element->m_pProjectile = &m_Projectile;
        m_Pattern.m_apElements.push_back(element);
        AddGround(-2000.0f, 2000.0f);
        Settle();
    }
    // The world and the graph definition come from base classes and would outlive this class's own
    // members. Pointers to those members are therefore cleared here, and graph and world are
    // released by hand while the clip, the weapons and the shot code still exist.
    ~GobotTest() override
    {
        for (MXProjectData_Core_Raw_AnimationState* state : m_Definition.m_apStates)
            for (MXProjectData_Core_Raw_AnimationTask* task : state->m_apTasks)
                static_cast<MXAnimTask_Simple*>(task->m_pData)->GetClip()->m_pClip = nullptr;
        // The component was handed the graph without owning it, so its pointer is cleared before
        // m_pGraph frees the object. The check covers a test that never made a gobot.
        if (m_pMob)
            m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        // The graph was created for the gobot's entry, so it goes before the world that holds the
        // entry.
        m_pGraph.reset();
        m_pWorld->m_Build = nullptr;
        m_pWorld.reset();
    }

    // The returned entry is borrowed and lives as long as the world keeps its actor. Unlike the
    // gobot, the hero is created with the team tag.
    MXActorEntry* NewHero(const MXVector3& position)
    {
        tNavTestWorld::tActor& hero = m_pWorld->NewActor(position, m_pTag, 40.0f);
        hero.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        Settle();
        return hero.m_pEntry.get();
    }
    // A gobot on the ground at the position facing +x: the mob code, the gobot code, a shooter and a graph.
    void NewGobot(const MXVector3& position)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        MXActorEntry* entry = actor.m_pEntry.get();
        entry->AddComponent(new MXActorComponent_Trigger);
        auto* weight = new GHActorComponent_ForceWeight;
        weight->m_eWeightClass = GH_WEIGHTCLASS_1;
        entry->AddComponent(weight);
        m_pMotion = new MXActorComponent_Motion;
        m_pMotion->m_pPositionComponent = actor.m_pObject3D;
        // Set by hand here and again after each motion update in Frame.
        m_pMotion->m_bOnGround = true;
        entry->AddComponent(m_pMotion);
        m_pShooter = new GHActorComponent_ProjectileShooter;
        m_pShooter->m_pProjectilePrefab = &m_Prefab;
        entry->AddComponent(m_pShooter);
        m_pShooter->Init(nullptr, nullptr, nullptr, nullptr);
        auto* graph = new MXActorComponent_AnimationGraph;
        entry->AddComponent(graph);
        m_pMob = new GHActorCode_GenericMob;
        m_pMob->m_pBody = &m_Body;
        m_pMob->m_pWeapon = &m_Weapon;
        m_pMob->m_pPosition = actor.m_pObject3D;
        m_pMob->m_bPatrol = false;
        entry->AddActorCode(m_pMob);
        m_pGobot = new GHActorCode_Gobot;
        entry->AddActorCode(m_pGobot);
        // Called once the components and both actor codes are on the entry. The start-up frames
        // and the speed scale are written afterwards, so the values set here are the ones the
        // first update sees.
        m_pMob->Init_PostComponents(0);
        m_pMob->m_iStartupFrames = 0;
        m_pMob->m_fSpeedScale = 1.0f;
        m_pPosition = actor.m_pObject3D;
        // The fixture owns the graph and the component only borrows it. It is created last, when
        // the entry already carries the mob and gobot code its states work with.
        m_pGraph.reset(m_Process.CreateAnimGraph(&m_Definition, entry));
        graph->m_pGraph = m_pGraph.get();
    }
    // The order matters: the mob's update may change the arrival radius and the gobot's must come
    // after it to put 500 back. The graph runs before the motion, so a velocity chosen by a state
    // moves the gobot within the same frame.
    void Frame()
    {
        m_pMob->Update(kGobotStep);
        m_pGobot->Update(kGobotStep);
        m_pShooter->Update(kGobotStep);
        m_pGraph->Update(kGobotStep, nullptr, m_pMob->GetActorEntry());
        m_pMotion->Update(kGobotStep);
        m_pMotion->m_bOnGround = true;
    }
    // Reports the current task as finished without waiting for the clip, which lets a test end a
    // step after ten frames instead of a full second.
    void EndTask() { m_pGraph->GetCurrentStateCode()->OnTaskFinished(m_pGraph->GetCurrentTask()); }
    std::string State() const { return m_pGraph->GetCurrentState()->GetStateName(); }
    // The first row of the rotation is the forward axis: 1 means facing +x, -1 facing -x.
    float ForwardX() const { return m_pPosition->m_mRotation.GetRow(0).x; }

    MXProjectData_Core_Raw_AnimationClip m_Clip;
    GHMobComponent_Body m_Body;
    GHMobComponent_Weapon m_Weapon;
    GHMobComponent_Weapon m_Secondary;
    GHProjectData_ShotPattern m_Pattern;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    GHProjectData_Projectile m_Projectile;
    GHWorldCode_ProjectileShots m_Shots;
    std::vector<MXActorEntry*> m_apShots;
    GHActorCode_GenericMob* m_pMob = nullptr;
    GHActorCode_Gobot* m_pGobot = nullptr;
    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
};
} // namespace

TEST_F(GobotTest, TheCodeKeepsTheArrivalRadiusAndFiresTheSecondaryWeaponFromAbove)
{
    NewHero({300.0f, 0.0f, 0.0f});
    NewGobot({0.0f, 0.0f, 0.0f});
    // Only the secondary weapon gets a pattern here, so the shots counted below cannot come from
    // the main weapon.
    m_Secondary.m_pShotPattern = &m_Pattern;
    m_pGobot->m_pSecondaryWeapon = &m_Secondary;
    // The shooter is not updated in this loop, so no firing delay runs down and a second shot
    // cannot slip in before the count is checked.
    for (int frame = 0; frame < 5 && !m_pMob->m_pTarget; ++frame)
    {
        m_pMob->Update(kGobotStep);
        // Overwrites the radius between the two updates, in the place where the mob's own logic
        // would have left a value; the gobot has to restore 500 in the same frame.
        m_pMob->m_fArrivalRadius = 50.0f;
        m_pGobot->Update(kGobotStep);
    }
    ASSERT_NE(m_pMob->m_pTarget, nullptr);
    EXPECT_FLOAT_EQ(m_pMob->m_fArrivalRadius, 500.0f) << "whatever the mob's path logic set";
    EXPECT_TRUE(m_pMob->m_bWasDamaged) << "engaged once it has a target";
    EXPECT_EQ(m_pMob->m_vTargetPoint, MXVector3(300.0f, 0.0f, 0.0f));
    ASSERT_EQ(m_apShots.size(), 1u) << "fired as soon as the pattern allowed";
    // The shooter starts a mob's shots at its muzzle, whatever origin it is handed.
    const auto* shot = m_apShots[0]->GetComponent<MXActorComponent_Object3D>();
    // The x part of the rotated unit vector is the cosine of the angle to +x, so 0.99 allows about
    // 8 degrees.
    EXPECT_GT((MXVector3(1.0f, 0.0f, 0.0f) * shot->m_mRotation).x, 0.99f) << "facing +x: along +x";

    // Turned past -90 degrees of yaw the pattern goes along -x; without health nothing more is fired.
    for (int frame = 0; frame < 40; ++frame)
        m_pShooter->Update(kGobotStep);
    // The yaw is in radians: -2.0 is about -115 degrees. The gobot's own forward x is then only
    // about -0.42, yet the shot must be below -0.99, so the pattern is turned fully to -x and does
    // not follow the exact facing.
    m_pPosition->m_mRotation.SetFromYawPitchRoll(-2.0f, 0.0f, 0.0f);
    m_pGobot->Update(kGobotStep);
    ASSERT_EQ(m_apShots.size(), 2u);
    EXPECT_LT(
        (MXVector3(1.0f, 0.0f, 0.0f) * m_apShots[1]->GetComponent<MXActorComponent_Object3D>()->m_mRotation)
            .x,
        -0.99f);
    for (int frame = 0; frame < 40; ++frame)
        m_pShooter->Update(kGobotStep);
    // Health is removed only after another 40 shooter frames, so the missing shot is due to the
    // health and not to the firing delay.
    m_pMob->m_fCurrentHealth = 0.0f;
    m_pGobot->Update(kGobotStep);
    EXPECT_EQ(m_apShots.size(), 2u);
}

TEST_F(GobotTest, TheAttackChoiceHonoursTheFiringBandTheCoolingPatternAndTheFacingRule)
{
    NewHero({300.0f, 0.0f, 0.0f});
    NewGobot({0.0f, 0.0f, 0.0f});
    m_Weapon.m_pShotPattern = &m_Pattern;
    m_Weapon.m_fMinFiringRange = 200.0f;
    m_Weapon.m_fMaxFiringRange = 400.0f;
    for (int frame = 0; frame < 5 && !m_pMob->m_pTarget; ++frame)
        m_pMob->Update(kGobotStep);
    ASSERT_NE(m_pMob->m_pTarget, nullptr);
    // Starts as the gobot's position and is then replaced by the muzzle's. The firing band is
    // measured from the muzzle, so the distances below would be off if taken from the gobot
    // itself.
    MXVector3 muzzle = m_pPosition->m_vPosition;
    m_pShooter->GetMuzzlePosition(muzzle, &m_Pattern, false);
    struct tCase
    {
        float m_fDistance;
        bool m_bAttacks;
    };
    // The band is open at the near end and closed at the far end: exactly 200 is refused, exactly
    // 400 is accepted and 401 is refused again.
    for (const tCase& c :
         {tCase{200.0f, false}, tCase{300.0f, true}, tCase{400.0f, true}, tCase{401.0f, false}})
    {
        // Written straight into the mob, which is not updated again in this test and so cannot
        // replace it with the hero's position.
        m_pMob->m_vTargetPoint = muzzle + MXVector3(c.m_fDistance, 0.0f, 0.0f);
        EXPECT_EQ(m_pGobot->ChooseAttackState(),
                  c.m_bAttacks ? GHAnimStateCode_Gobot_RangedAttack::GetReflectedDataType() : nullptr)
            << "at " << c.m_fDistance;
    }
    m_pMob->m_vTargetPoint = muzzle + MXVector3(300.0f, 0.0f, 0.0f);
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    // Fires once by hand to start the delay. The shooter is never updated afterwards, so the
    // pattern is still cooling for both remaining checks.
    ASSERT_TRUE(m_pShooter->Shoot(&m_Pattern, zero, 0.0f, true, false, zero, true, zero, true, false));
    EXPECT_EQ(m_pGobot->ChooseAttackState(), GHAnimStateCode_Gobot_Idle::GetReflectedDataType())
        << "the pattern cools down: stand and wait";
    m_Weapon.m_bMustFaceTarget = true;
    // The distance is still 300, inside the band, and the pattern still cools, yet the answer is
    // null and not Idle: the facing rule takes precedence over waiting for the pattern.
    m_pMob->m_vTargetPoint = muzzle - MXVector3(300.0f, 0.0f, 0.0f);
    EXPECT_EQ(m_pGobot->ChooseAttackState(), nullptr) << "the target is behind";
}

TEST_F(GobotTest, AGobotWalksStepByStepOnAlternatingFeetAndStopsWithin500FacingItsTarget)
{
    NewHero({700.0f, 0.0f, 0.0f});
    NewGobot({0.0f, 0.0f, 0.0f});
    std::vector<bool> feet;
    bool moved = false;
    // Runs for at most ten seconds and stops at the first Idle after a walk; the flag keeps the
    // Idle before the walk from ending the loop at once.
    for (int frame = 0; frame < 300 && !(moved && State() == "Idle"); ++frame)
    {
        Frame();
        if (State() != "Move")
            continue;
        moved = true;
        // Counted on the loop's frame number, not from the start of the walk, so the first step
        // may be shorter than ten frames.
        if (frame % 10 == 9) // a step of a third of a second has played
        {
            // The foot is read before the task ends, because ending it may already begin the next
            // step on the other foot.
            feet.push_back(m_pGobot->m_bFootFlag);
            EndTask();
        }
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(State(), "Idle");
    // Guarantees at least one pair to compare below. Closing from 700 to 500 means 200 units,
    // about twenty frames at this speed.
    ASSERT_GE(feet.size(), 2u);
    for (std::size_t step = 1; step < feet.size(); ++step)
        EXPECT_NE(feet[step], feet[step - 1]) << "step " << step << " on the other foot";
    EXPECT_LE(700.0f - m_pPosition->m_vPosition.x, 500.0f);
    EXPECT_GT(700.0f - m_pPosition->m_vPosition.x, 400.0f) << "stopped soon after coming within 500";
    EXPECT_GT(ForwardX(), 0.0f) << "facing it";
    // Ten further frames show that the stop lasts and that no velocity is left over.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(m_pMotion->m_vVelocity.x, 0.0f);
}

TEST_F(GobotTest, WithTheTargetBehindItTurnsAboutWithinATurningStep)
{
    NewHero({-900.0f, 0.0f, 0.0f});
    NewGobot({0.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 10 && State() != "Move"; ++frame)
        Frame();
    ASSERT_EQ(State(), "Move");
    // The name check above guards this dereference, since the cast gives null for any other state
    // code. No task is ended by hand in this test.
    auto& move = *dynamic_cast<GHAnimStateCode_Gobot_Move*>(m_pGraph->GetCurrentStateCode());
    EXPECT_FLOAT_EQ(move.m_fTargetYaw, 180.0f) << "a turning step on the first foot";
    EXPECT_FLOAT_EQ(move.m_fYawRate, 180.0f) << "half round over the one-second clip";
    // At 180 degrees a second, or 6 a frame, the turn needs 30 frames. The five extra would carry
    // an unbounded turn to 210, so the checks below show that it stops at the target yaw and
    // clears its rate.
    for (int frame = 0; frame < 35; ++frame)
        Frame();
    EXPECT_FLOAT_EQ(move.m_fCurrentYaw, 180.0f);
    EXPECT_FLOAT_EQ(move.m_fYawRate, 0.0f);
    EXPECT_LT(ForwardX(), -0.99f) << "now facing the target";
}
