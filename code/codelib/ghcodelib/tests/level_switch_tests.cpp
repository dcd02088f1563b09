// Level switches: an advanced trigger fires on damage, touch or lingering players, once or each time; its
// destroy and react passes reach tagged actors strictly within range; a host-only switch answers the
// leader's touch alone and gathers the party. Complex-trigger actors pair up in initialisation order, and a
// reset pair re-arms its sensor.
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ComplexTriggerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using tContact = MXActorTrigger_TriggerShapeContact_Payload;

class LevelSwitchTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHTestReflection();
        auto* player = new MXProjectData_ContactTag;
        player->m_strName = "player"; // its index is the registry's: the tag unregisters by it
        m_Tags.m_apTags.push_back(player);
        m_pLevel = std::make_unique<tNavLevel>();
        m_World = m_pLevel->m_pWorld.get();
        m_World->m_bDeferDestruction = true;
    }
    // A fresh level: the physics of the old one goes first, there is one at a time.
    void NewLevel()
    {
        m_pLevel.reset();
        m_pLevel = std::make_unique<tNavLevel>();
        m_World = m_pLevel->m_pWorld.get();
        m_World->m_bDeferDestruction = true;
    }
    void TearDown() override
    {
        m_pLevel.reset();
        GHSessionTest::TearDown();
    }
    // 0: "player"; 1 and 2: the level's two other tags, standing in for a target tag and a doomed tag.
    MXProjectData_ContactTag* Tag(size_t index) const
    {
        return index == 0   ? m_Tags.m_apTags[0]
               : index == 1 ? &m_pLevel->m_SpaceTag
                            : &m_pLevel->m_ConnectorTag;
    }

    // A switch at the position, listening to its own trigger component.
    GHActorCode_AdvancedTrigger* NewSwitch(const MXVector3& at, MXProjectData_ContactTag* tag = nullptr)
    {
        tNavTestWorld::tActor& actor = m_World->NewActor(at, tag, tag ? 10.0f : 0.0f);
        actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        auto* code = new GHActorCode_AdvancedTrigger;
        actor.m_pEntry->AddActorCode(code);
        return code;
    }
    static void Init(GHActorCode_AdvancedTrigger* code)
    {
        code->Init_PreComponents(nullptr, nullptr);
        code->Init_PostComponents(0);
    }
    static void Hit(GHActorCode_AdvancedTrigger* code, float amount)
    {
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = amount;
        code->GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<GHActorTrigger_TakeDamage>()
            ->Fire(&damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }
    static void Touch(GHActorCode_AdvancedTrigger* code, MXActorEntry* toucher)
    {
        tContact contact;
        contact.m_pActorA = code->GetActorEntry();
        contact.m_pActorB = toucher;
        contact.m_ulData = tContact::kEnter;
        code->GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
            ->Fire(&contact, tContact::GetReflectedDataType());
    }

    MXProjectData_ContactTagTopLevel m_Tags;
    std::unique_ptr<tNavLevel> m_pLevel;
    tNavTestWorld* m_World = nullptr;
};
} // namespace

// Each pass reaches the tagged actors strictly within range in all three axes; one at exactly the range, or
// further, is left alone. Fired twice, a once-only switch acts once; a multi-trigger one toggles its
// targets back.
TEST_F(LevelSwitchTest, ItsPassesActStrictlyWithinRangeOnceOrEachTime)
{
    struct tTarget
    {
        MXVector3 m_vAt;
        bool m_bReached;
    };
    const tTarget targets[] = {
        {{1999.0f, 0.0f, 0.0f}, true},        {{0.0f, 0.0f, -1999.0f}, true},
        {{1200.0f, 1200.0f, 1200.0f}, false}, // 1697 in two axes, but 2078 in all three
        {{2000.0f, 0.0f, 0.0f}, false},       {{0.0f, 2000.0f, 0.0f}, false},
        {{1500.0f, 1500.0f, 0.0f}, false},
    };
    for (const bool multi : {false, true})
    {
        SCOPED_TRACE(multi ? "multi-trigger" : "once");
        NewLevel();
        GHActorCode_AdvancedTrigger* fired = NewSwitch({0.0f, 0.0f, 0.0f});
        fired->m_pTagToActivate = Tag(1);
        fired->m_pTagToDestroy = Tag(2);
        fired->m_bAllowMultiTrigger = multi;
        Init(fired);
        std::vector<GHActorCode_AdvancedTrigger*> reacting;
        std::vector<MXActorEntry*> doomed;
        for (const tTarget& target : targets)
        {
            reacting.push_back(NewSwitch(target.m_vAt, Tag(1)));
            Init(reacting.back());
            doomed.push_back(m_World->NewActor(target.m_vAt, Tag(2), 10.0f).m_pEntry.get());
        }
        m_pLevel->Settle();

        fired->Activate();
        fired->Activate();
        for (size_t i = 0; i < std::size(targets); ++i)
        {
            SCOPED_TRACE(i);
            // A second firing toggles the reached switches back.
            EXPECT_EQ(reacting[i]->m_bSuppressedByComplexTrigger, targets[i].m_bReached && !multi);
            EXPECT_EQ(doomed[i]->m_bDestructionQueued, targets[i].m_bReached);
        }
        EXPECT_FALSE(fired->GetActorEntry()->m_bDestructionQueued);
    }
}

// Damage: a hit past the amount fires once and leaves nothing; with multi-trigger the amount comes back.
// Touch: only a "player" beginning a contact fires it. A suppressed switch ignores all of it.
TEST_F(LevelSwitchTest, DamageAndTouchFireItAndASuppressedSwitchIgnoresBoth)
{
    MXActorEntry* player = m_World->NewActor({0.0f, 0.0f, 0.0f}, Tag(0), 10.0f).m_pEntry.get();
    MXActorEntry* stranger = m_World->NewActor({0.0f, 0.0f, 0.0f}, Tag(1), 10.0f).m_pEntry.get();
    m_pLevel->Settle();
    struct tCase
    {
        const char* m_szCase;
        bool m_bMulti;
        float m_fRemainingAfter;
    };
    for (const tCase& test : {tCase{"once", false, 0.0f}, tCase{"multi-trigger", true, 100.0f}})
    {
        SCOPED_TRACE(test.m_szCase);
        GHActorCode_AdvancedTrigger* target = NewSwitch({500.0f, 0.0f, 0.0f}, Tag(1));
        Init(target);
        GHActorCode_AdvancedTrigger* code = NewSwitch({0.0f, 0.0f, 0.0f});
        code->m_pTagToActivate = Tag(1);
        code->m_bAllowMultiTrigger = test.m_bMulti;
        Init(code);
        m_pLevel->Settle();
        Hit(code, 60.0f);
        EXPECT_FLOAT_EQ(code->m_fRemainingDamage, 40.0f);
        EXPECT_FALSE(code->m_bHasFired);
        EXPECT_TRUE(code->m_bFlashActive) << "a hit flashes";
        Hit(code, 150.0f);
        EXPECT_TRUE(code->m_bHasFired);
        EXPECT_TRUE(target->m_bSuppressedByComplexTrigger);
        EXPECT_FLOAT_EQ(code->m_fRemainingDamage, test.m_fRemainingAfter);
        Hit(code, 150.0f);
        EXPECT_EQ(target->m_bSuppressedByComplexTrigger, !test.m_bMulti)
            << "a spent switch ignores the hit; a multi-trigger one fires again";
    }

    // Touch, switched on: a stranger does nothing, a player fires it; suppressed, nothing reaches it.
    GHActorCode_AdvancedTrigger* target = NewSwitch({500.0f, 0.0f, 0.0f}, Tag(1));
    Init(target);
    GHActorCode_AdvancedTrigger* touched = NewSwitch({0.0f, 0.0f, 0.0f});
    touched->m_pTagToActivate = Tag(1);
    touched->m_bTriggerOnContact = true;
    touched->m_bAllowMultiTrigger = true;
    Init(touched);
    m_pLevel->Settle();
    Touch(touched, stranger);
    EXPECT_FALSE(touched->m_bHasFired);
    Touch(touched, player);
    EXPECT_TRUE(touched->m_bHasFired);
    EXPECT_TRUE(target->m_bSuppressedByComplexTrigger);
    touched->m_bSuppressedByComplexTrigger = true;
    Touch(touched, player);
    Hit(touched, 500.0f);
    EXPECT_TRUE(target->m_bSuppressedByComplexTrigger) << "nothing reaches a suppressed switch";
    EXPECT_FLOAT_EQ(touched->m_fRemainingDamage, 100.0f);
}

// Proximity: each player within range adds its gain per second; the amount must pass the threshold.
TEST_F(LevelSwitchTest, LingeringPlayersFireItFasterTogether)
{
    struct tCase
    {
        const char* m_szCase;
        std::vector<MXVector3> m_avPlayers;
        float m_fNotYet, m_fFired; // seconds
    };
    const tCase cases[] = {
        {"one player near", {{400.0f, 0.0f, 0.0f}}, 9.9f, 10.2f},
        {"two players near", {{400.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 300.0f}}, 4.9f, 5.2f},
        {"one at exactly the range", {{500.0f, 0.0f, 0.0f}}, 60.0f, -1.0f},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szCase);
        NewLevel();
        for (const MXVector3& at : test.m_avPlayers)
            m_World->NewActor(at, Tag(0), 10.0f);
        GHActorCode_AdvancedTrigger* code = NewSwitch({0.0f, 0.0f, 0.0f});
        code->m_bTriggerOnProximity = true;
        Init(code);
        m_pLevel->Settle();
        const auto run = [&](float seconds)
        {
            for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame)
                code->Update(1.0f / 60.0f);
        };
        run(test.m_fNotYet);
        EXPECT_FALSE(code->m_bHasFired);
        if (test.m_fFired < 0.0f)
            continue;
        run(test.m_fFired - test.m_fNotYet);
        EXPECT_TRUE(code->m_bHasFired);
        EXPECT_LT(code->m_fProximityAmount, 10.0f) << "firing empties the amount";
    }
}

// A host-only switch: a non-leader's touch does nothing; the leader's gathers the
// party at the switch's offset, clears host-only and fires, and from then on anyone's touch counts.
TEST_F(LevelSwitchTest, AHostOnlySwitchAnswersOnlyTheLeaderAndGathersTheParty)
{
    MXActorEntry* leader = m_World->NewActor({-3000.0f, 0.0f, 0.0f}, Tag(0), 10.0f).m_pEntry.get();
    MXActorEntry* other = m_World->NewActor({3000.0f, 0.0f, 0.0f}, Tag(0), 10.0f).m_pEntry.get();
    leader->m_usNetworkId = 0x10;
    other->m_usNetworkId = 0x20;
    // Hand-built actors belong to no world's update regions.
    leader->m_bNoUpdateRegion = other->m_bNoUpdateRegion = true;
    m_pSession->AddPlayerActor(leader);
    m_pSession->AddPlayerActor(other);
    ASSERT_EQ(m_pSession->GetLeaderPlayer(), leader);
    GHActorCode_AdvancedTrigger* code = NewSwitch({100.0f, 0.0f, 0.0f});
    code->m_bTriggerOnContact = true;
    code->m_bAllowMultiTrigger = true;
    code->m_bHostOnly = true;
    code->m_bSummonToHost = true;
    code->m_bUseOffsetForTeleport = true;
    code->m_vTeleportOffset = MXVector3(0.0f, 0.0f, 50.0f);
    Init(code);
    m_pLevel->Settle();

    Touch(code, other);
    EXPECT_FALSE(code->m_bHasFired) << "not the leader";
    EXPECT_TRUE(code->m_bHostOnly);
    Touch(code, leader);
    EXPECT_TRUE(code->m_bHasFired);
    EXPECT_FALSE(code->m_bHostOnly);
    for (MXActorEntry* hero : {leader, other})
    {
        const MXVector3& at = hero->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
        EXPECT_FLOAT_EQ(at.x, 100.0f);
        EXPECT_FLOAT_EQ(at.z, 50.0f);
    }
    code->m_bHasFired = false;
    Touch(code, other);
    EXPECT_TRUE(code->m_bHasFired) << "once cleared, any player's touch fires it";
}

// Complex-trigger actors pair up in the order they initialise; without a manager an actor joins no pair.
// A sensor spends itself on a touch, and a reset of its pair arms it again; a destroyed actor leaves its
// pair.
TEST_F(LevelSwitchTest, ComplexTriggerActorsPairInOrderAndAResetPairRearmsItsSensor)
{
    MXActorEntry* player = m_World->NewActor({0.0f, 0.0f, 0.0f}, Tag(0), 10.0f).m_pEntry.get();
    m_pLevel->Settle();
    const auto pairing = [&](MXActorEntry* actor)
    {
        auto* component = new GHActorComponent_ComplexTrigger;
        actor->AddComponent(component);
        component->SetActorEntry(actor);
        component->Init(nullptr, nullptr, nullptr, nullptr);
        return component;
    };
    EXPECT_EQ(pairing(m_World->NewActor({}).m_pEntry.get())->m_uiPairId, 0u) << "no manager, no pair";

    GHWorldCode_ComplexTriggerManager manager;
    manager.SetWorld(m_World);
    m_World->m_apWorldCodes.push_back(&manager);
    MXActorEntry* sensorActor = m_World->NewActor({}).m_pEntry.get();
    auto* sensorTriggers = new MXActorComponent_Trigger;
    sensorActor->AddComponent(sensorTriggers);
    auto* sensor = new GHActorCode_Sensor;
    sensor->m_bDetectPlayer = true;
    sensorActor->AddActorCode(sensor);
    const uint32_t ids[] = {pairing(sensorActor)->m_uiPairId,
                            pairing(m_World->NewActor({}).m_pEntry.get())->m_uiPairId,
                            pairing(m_World->NewActor({}).m_pEntry.get())->m_uiPairId};
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 1u);
    EXPECT_EQ(ids[2], 2u) << "a third actor opens the next pair";
    EXPECT_EQ(manager.GetPair(2).m_pActorB, nullptr);
    sensor->Init_PostComponents(0);

    tContact touch;
    touch.m_pActorA = sensorActor;
    touch.m_pActorB = player;
    touch.m_ulData = tContact::kEnter;
    sensorTriggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->Fire(&touch,
                                                                           tContact::GetReflectedDataType());
    EXPECT_FALSE(sensor->m_bArmed);
    manager.ResetPair(1);
    EXPECT_TRUE(sensor->m_bArmed) << "its pair's reset re-arms it";

    m_World->Destroy(sensorActor);
    EXPECT_EQ(manager.GetPair(1).m_pActorA, nullptr);
    EXPECT_NE(manager.GetPair(1).m_pActorB, nullptr) << "the other actor keeps its pair";
    manager.ResetPair(1);
    std::erase(m_World->m_apWorldCodes, &manager);
}
