// The mission progress tracker and what reports to it: a quest item wins the mission 3 s after it is
// taken, every player dead loses it once, a time limit fails it, a paused timer stands still, a primary
// exit needs every member inside at once, counts and types outside the tables never wrap or spill, and an
// interface activation a peer forwards is taken only for the hero that peer plays.
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "GHCoopTestNetwork.h"
#include "GHNavTestWorld.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXCachedXRefLookup.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using tContact = MXActorTrigger_TriggerShapeContact_Payload;
using tTracker = GHWorldCode_MissionProgressTracker;

// An actor whose code reacts to its own trigger component's contacts, with a quest objective.
template <typename TCode> struct tObjectiveActor
{
    // The order matters: the trigger and the objective are added before the code, and
    // Init_PostComponents runs last, when the code can find both. An actor built this way is
    // registered with the tracker as soon as the constructor ends, so the fixture's world and
    // tracker must exist first.
    explicit tObjectiveActor(bool primary = true)
    {
        m_pTriggers = new MXActorComponent_Trigger;
        m_Entry.AddComponent(m_pTriggers);
        m_pObjective = new GHActorComponent_QuestObjective;
        m_pObjective->m_bIsPrimary = primary;
        m_Entry.AddComponent(m_pObjective);
        m_pCode = new TCode;
        // The code is put into the entry's list by hand, so it has to be told its entry here,
        // before its init runs.
        m_pCode->SetActorEntry(&m_Entry);
        m_Entry.m_apActorCodes.push_back(m_pCode);
        m_pCode->Init_PostComponents(0);
    }
    // Stands in for the physics: it reports a contact of the given kind between this actor and the
    // other. The payload lives on the stack and is valid only during the call.
    void Touch(MXActorEntry& other, uint32_t kind)
    {
        tContact payload;
        payload.m_pActorA = &m_Entry;
        payload.m_pActorB = &other;
        payload.m_ulData = kind;
        // The payload is passed with its type, which is how a listener that receives several
        // triggers can tell them apart.
        m_pTriggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->Fire(&payload,
                                                                            tContact::GetReflectedDataType());
    }
    MXActorEntry m_Entry;
    // Plain pointers to what the constructor gave to the entry, kept so that tests can reach the
    // parts without searching for them.
    MXActorComponent_Trigger* m_pTriggers = nullptr;
    GHActorComponent_QuestObjective* m_pObjective = nullptr;
    TCode* m_pCode = nullptr;
};

class MissionProgressTest : public GHGameSessionFixture
{
public:
    MissionProgressTest() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        // The base goes first, because it sets up the session that the tests use.
        GHGameSessionFixture::SetUp();
        // The frame clock is shared by the whole process. The fixture supplies its own only when
        // none exists yet, and otherwise drives the one it finds.
        if (!MXTime::GetTimeData())
        {
            MXTime::InitTimeData(m_Clock);
            m_ClockCell.Set(&m_Clock);
        }
        m_pTime = MXTime::GetTimeData();
        // A fixed start, so that time left over from an earlier test has no influence.
        m_pTime->m_fTotal = 100.0f;
        m_World = std::make_unique<tNavTestWorld>(nullptr, nullptr);
        m_pTracker = std::make_unique<tTracker>();
        m_pTracker->SetWorld(m_World.get());
        // The world gets a plain pointer; the tracker still belongs to m_pTracker. TearDown
        // depends on this.
        m_World->m_apWorldCodes.push_back(m_pTracker.get());
    }
    void TearDown() override
    {
        // The world goes before the tracker, since it holds a plain pointer to it, and the session
        // before the network it was given in BecomeHost.
        m_World.reset();
        m_pTracker.reset();
        m_pSession.reset();
        m_pNetwork.reset();
        // The cell is cleared only if it points at this fixture's clock, which dies with the
        // fixture. A clock supplied by someone else stays in place.
        if (m_ClockCell.Get() == &m_Clock)
            m_ClockCell.Set(nullptr);
        GHGameSessionFixture::TearDown();
    }
    // Frames of 1/60 s on the frame clock, each ending with the tracker's update.
    void Run(float seconds)
    {
        // The added 0.5 rounds to the nearest frame: 2.9 s gives 174 frames, where cutting off a
        // product just below 174 would give 173.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame)
        {
            // The clock moves before the update, so the tracker sees the total time and the
            // frame's length advance together.
            m_pTime->m_fTotal += 1.0f / 60.0f;
            m_pTracker->Update_PostActorComponents(1.0f / 60.0f);
        }
    }
    // The local hero in slot 0, alive or dead.
    void AddHero(bool dead)
    {
        m_Hero.m_usNetworkId = 0x10;
        // Tests call this again to kill the same hero. The actor is then not added twice, and only
        // the status of slot 0 is replaced.
        if (!m_pSession->GetPlayer(0, false))
            m_pSession->AddPlayerActor(&m_Hero);
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        status.m_ulPlayerIndex = 0;
        status.m_usNetworkId = 0x10;
        status.m_bIsDead = dead;
        m_pSession->GetCoopSession().StorePlayerStatus(status, 0);
    }
    // The same number goes to the primary and the secondary objective, so a test gets its time
    // limit whichever of the two reads it.
    void SelectMission(eGHMissionObjectiveType primary, eGHMissionObjectiveType secondary, float data)
    {
        auto mission = std::make_unique<tMissionInstance>();
        mission->m_ePrimaryMissionType = primary;
        mission->m_eSecondaryMissionType_1 = secondary;
        mission->m_fPrimaryMissionData = data;
        mission->m_fSecondaryMissionData1 = data;
        m_pSession->SetSelectedMission(std::move(mission));
    }
    int32_t MissionState() const { return m_pSession->GetMissionState(); }

    tTimeData m_Clock{};
    MXSharedMemoryPtr<tTimeData> m_ClockCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    tTimeData* m_pTime = nullptr;
    std::unique_ptr<tNavTestWorld> m_World;
    std::unique_ptr<tTracker> m_pTracker;
    MXActorEntry m_Hero;
    std::unique_ptr<GHCoopTestNetwork> m_pNetwork;
    // The network holds pointers to these, and TearDown drops it while they still exist.
    GHCoopTestPeer m_aPeers[2]{GHCoopTestPeer("second"), GHCoopTestPeer("third")};
};
} // namespace

TEST_F(MissionProgressTest, TouchingAPrimaryQuestItemWinsOnceThreeSecondsLaterAndALateFailureChangesNothing)
{
    AddHero(false);
    tObjectiveActor<GHActorCode_QuestItem> item;
    // Nothing was added by hand: the item registered itself as required when it was built.
    EXPECT_EQ(m_pTracker->GetObjectives(QUESTOBJECTIVE_QUEST_ITEMS, true).m_ulRequired, 1u);
    MXActorEntry first, second;
    item.Touch(first, tContact::kEnter);
    item.Touch(second, tContact::kEnter); // the same frame: counted once
    EXPECT_EQ(m_pTracker->GetObjectives(QUESTOBJECTIVE_QUEST_ITEMS, true).m_ulCompleted, 1u);
    EXPECT_TRUE(item.m_pCode->m_bPickedUp);

    // 174 frames, just short of the 3 s delay. The session must not hear of the win before the
    // tracker has succeeded.
    Run(2.9f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);
    EXPECT_EQ(MissionState(), GHGameSession::MISSIONSTATE_NONE);
    // Brings the total to 3.1 s, past the delay.
    Run(0.2f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_SUCCEEDED);
    EXPECT_EQ(MissionState(), GHGameSession::MISSIONSTATE_WON);

    // A defend area still ticking after the win must not report a loss as well.
    m_pTracker->FailMission();
    Run(1.0f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_SUCCEEDED);
    EXPECT_EQ(MissionState(), GHGameSession::MISSIONSTATE_WON);
}

TEST_F(MissionProgressTest, EveryUsedSlotDeadLosesOnceAndALivingOneKeepsTheMissionGoing)
{
    AddHero(false);
    tObjectiveActor<GHActorCode_QuestItem> item;
    // The untouched item keeps one primary objective open, so the mission cannot be won here and
    // can only go on or fail.
    Run(1.0f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);

    AddHero(true);
    // Six frames are enough: a loss does not wait the 3 s that a win does.
    Run(0.1f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_FAILED);
    EXPECT_EQ(MissionState(), GHGameSession::MISSIONSTATE_LOST);
    // Later objectives and failures change nothing.
    MXActorEntry toucher;
    item.Touch(toucher, tContact::kEnter);
    m_pTracker->FailMission();
    // Longer than the win delay, so a win started by the late touch would have shown by now.
    Run(4.0f);
    EXPECT_EQ(MissionState(), GHGameSession::MISSIONSTATE_LOST);
}

// A peer's hero whose replica goes on the host (out of the host's view, a world change) still plays: with the
// host's hero dead the mission goes on and the slot still counts; the replica built again is the slot's
// player. Once that peer leaves, every remaining player is dead and the mission is lost.
TEST_F(MissionProgressTest, ARemovedReplicaOfALivingPeersHeroNeitherLosesNorEmptiesItsSlotButALeaverDoes)
{
    m_pNetwork =
        std::make_unique<GHCoopTestNetwork>(true, std::vector<GHCoopTestPeer*>{&m_aPeers[0]}, nullptr);
    // The session must be the host before the peer joins, so that the join gives the peer a slot.
    m_pSession->BecomeHost(m_pNetwork.get());
    m_pNetwork->Join(&m_aPeers[0]);
    AddHero(false);
    const uint32_t slot = m_pSession->GetCoopSession().GetSlotOfPeer(&m_aPeers[0]);
    // The slot is used as a player index from here on, so a peer without one has to end the test.
    ASSERT_LT(slot, GHGameSession::kPlayerSlots);
    // Builds the peer's hero as the host sees it, as a replica with a fixed network id. The world
    // owns the actor, and the returned pointer is good until Destroy.
    const auto replicaOfPeer = [&]
    {
        MXActorEntry* hero = m_World->NewActor({}).m_pEntry.get();
        hero->m_usNetworkId = 0x4021;
        hero->m_eNetworkMode = ACTOR_NETWORK_REPLICA;
        return hero;
    };
    MXActorEntry* replica = replicaOfPeer();
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = slot;
    status.m_usNetworkId = 0x4021;
    // Delivered as a message from the peer, not stored directly as AddHero does. It ties id 0x4021
    // to the peer's slot, so the next line can find the replica there.
    m_pNetwork->Deliver(&m_aPeers[0], status);
    ASSERT_EQ(m_pSession->GetPlayer(static_cast<int32_t>(slot), true), replica);
    tObjectiveActor<GHActorCode_QuestItem> item;
    Run(0.5f);
    ASSERT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);

    // From here the living peer is all that keeps the mission going, and the line after takes away
    // its actor but not its status.
    AddHero(true);
    m_World->Destroy(replica);
    Run(0.5f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS) << "the peer's player lives";
    EXPECT_EQ(m_pSession->GetCoopSession().GetPlayerStatus(slot).m_usNetworkId, 0x4021);
    EXPECT_EQ(m_pSession->GetNumPlayers(), 2);
    // The slot still counts as a player although no actor stands behind it, so a caller must be
    // ready for null even for a used slot.
    EXPECT_EQ(m_pSession->GetPlayer(static_cast<int32_t>(slot), true), nullptr);
    // No new status is delivered: the id kept in the slot is enough to find the rebuilt actor.
    MXActorEntry* again = replicaOfPeer();
    EXPECT_EQ(m_pSession->GetPlayer(static_cast<int32_t>(slot), true), again);

    // Leaving empties the slot, which the loss of the actor did not. Only the dead hero in slot 0
    // is left to count.
    m_pNetwork->Drop(&m_aPeers[0]);
    Run(0.5f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_FAILED) << "the only one left is dead";
    EXPECT_EQ(MissionState(), GHGameSession::MISSIONSTATE_LOST);
}

TEST_F(MissionProgressTest, TheTimerEndsTheMissionByItsKind)
{
    const struct
    {
        const char* m_szCase;
        eGHMissionObjectiveType m_ePrimary, m_eSecondary;
        // Arming a survive mission already requires 1, so 0 here makes 1 and 1 makes 2.
        uint32_t m_ulSurviveRequired; // added by hand beyond the arming
        int32_t m_iState;
    } kCases[] = {
        {"a time limit fails though its bonus counted", QUESTOBJECTIVE_LOCATION, QUESTOBJECTIVE_TIMELIMIT, 0,
         tTracker::STATE_FAILED},
        {"a survive slot requiring 1 completes", QUESTOBJECTIVE_SURVIVE_TIME, QUESTOBJECTIVE_COUNT, 0,
         tTracker::STATE_SUCCEEDED},
        {"a survive slot requiring 2 is a time limit", QUESTOBJECTIVE_SURVIVE_TIME, QUESTOBJECTIVE_COUNT, 1,
         tTracker::STATE_FAILED},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_szCase);
        // Gives each row a fresh session and tracker. The calls still pair up: this ends the SetUp
        // that ran before the test or in the previous row, and the framework's own TearDown ends
        // the last one.
        TearDown();
        SetUp();
        AddHero(false);
        SelectMission(c.m_ePrimary, c.m_eSecondary, 5.0f);
        m_pTracker->ArmForMission();
        m_pTracker->ArmForMission(); // the loading screen reports again: armed once
        // Adding 0 leaves the armed count alone; in the last row it rises to 2, which one elapsed
        // timer cannot fill.
        m_pTracker->AddRequiredObjectives(QUESTOBJECTIVE_SURVIVE_TIME,
                                          static_cast<int32_t>(c.m_ulSurviveRequired), true);
        // Leaves a primary item open that is not taken, so the time limit runs out on an
        // unfinished mission.
        if (c.m_ePrimary == QUESTOBJECTIVE_LOCATION)
            m_pTracker->AddRequiredObjectives(QUESTOBJECTIVE_QUEST_ITEMS, 1, true);
        // A defend timer waits for the defense to begin.
        EXPECT_EQ(m_pTracker->m_bTimerRunning, c.m_ePrimary != QUESTOBJECTIVE_SURVIVE_TIME);
        m_pSession->SetMissionStatus(1);
        // Just under the 5 s given to SelectMission.
        Run(4.9f);
        EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);
        // 8.4 s in total, which covers the 5 s timer and the 3 s a success waits before it is
        // declared.
        Run(3.5f);
        EXPECT_EQ(m_pTracker->GetState(), c.m_iState);
    }
}

TEST_F(MissionProgressTest, APausedTimerStandsStillAndDoesNotJumpWhenResumed)
{
    AddHero(false);
    // An open objective, so the mission stays in progress while the timer is watched.
    m_pTracker->AddRequiredObjectives(QUESTOBJECTIVE_QUEST_ITEMS, 1, true);
    m_pTracker->m_fMissionTimer = 10.0f;
    m_pTracker->m_bTimerRunning = true;
    m_pTracker->m_fTimerLastTime = m_pTime->m_fTotal; // as the session arms it
    Run(2.0f);
    EXPECT_NEAR(m_pTracker->m_fMissionTimer, 8.0f, 0.05f);

    // While paused, 30 s of updates must take nothing off the 8 s that are left.
    m_pTracker->m_bTimerPaused = true;
    Run(30.0f);
    m_pTime->m_fTotal += 60.0f; // the world stood still under the menu too
    EXPECT_NEAR(m_pTracker->m_fMissionTimer, 8.0f, 0.05f);
    // What the mission state does when the menu closes.
    m_pTracker->m_bTimerPaused = false;
    // The stamp is renewed before the next update, so the time that passed during the pause is not
    // charged to the timer.
    m_pTracker->m_fTimerLastTime = m_pTime->m_fTotal;
    // One second of play takes one second off, from 8 to 7.
    Run(1.0f);
    EXPECT_NEAR(m_pTracker->m_fMissionTimer, 7.0f, 0.05f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);
}

TEST_F(MissionProgressTest, APrimaryExitNeedsEveryMemberInsideAndALeaveWithoutAnEnterNeverCompletesIt)
{
    // Two peers and the host make three members. The peers are not joined here and have no heroes
    // in the session, yet the exit waits for all three.
    m_pNetwork = std::make_unique<GHCoopTestNetwork>(
        true, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1]}, nullptr);
    m_pSession->BecomeHost(m_pNetwork.get());
    AddHero(false);
    tObjectiveActor<GHActorCode_LevelExit> exit;
    MXActorEntry players[3];
    // A reference to the live counters, so the checks below read the current numbers without
    // asking again.
    const auto& location = m_pTracker->GetObjectives(QUESTOBJECTIVE_LOCATION, true);

    // A leave reported without its enter (an actor that was inside when the level was built).
    {
        MXTestLogInterface log;
        exit.Touch(players[0], tContact::kLeave);
    }
    // The count stays at 0 and does not drop below it, which in an unsigned number would look like
    // a huge amount completed.
    EXPECT_EQ(location.m_ulCompleted, 0u);
    Run(4.0f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);

    exit.Touch(players[0], tContact::kEnter);
    exit.Touch(players[1], tContact::kEnter);
    // A stay is not a second enter; if it were counted, two players would pass for three.
    exit.Touch(players[1], tContact::kStay);
    Run(4.0f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS) << "two of three inside";

    // The third player completes the exit and the delay starts. After one second a leave brings
    // the count back to 2 and success is off again.
    exit.Touch(players[2], tContact::kEnter);
    Run(1.0f);
    exit.Touch(players[1], tContact::kLeave);
    EXPECT_EQ(location.m_ulCompleted, 2u);
    Run(4.0f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS) << "a leaver undoes it";

    exit.Touch(players[1], tContact::kEnter);
    // One second was already spent before the leave, so 1 + 2.1 = 3.1 s passes the 3 s delay. A
    // fresh delay would still have 0.9 s to go.
    Run(2.1f); // the delay is not restored when completeness broke
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_SUCCEEDED);
}

TEST_F(MissionProgressTest, CountsAndTypesOutsideTheTablesNeverWrapOrSpill)
{
    MXTestLogInterface log;
    m_pTracker->OnSpawnedObjective(QUESTOBJECTIVE_MOB_KILLS, 2, true);
    EXPECT_EQ(m_pTracker->GetObjectives(QUESTOBJECTIVE_MOB_KILLS, true).m_ulRequired, 0u)
        << "removing more than was required leaves none, not four billion";
    // QUESTOBJECTIVE_COUNT lies one past the last type and -1 before the first. Both calls must be
    // ignored and not write beside the table, and the rating of such a type is 0.
    m_pTracker->AddRequiredObjectives(QUESTOBJECTIVE_COUNT, 1, true);
    m_pTracker->AddCompletedObjectives(static_cast<eGHMissionObjectiveType>(-1), 1, false);
    EXPECT_EQ(m_pTracker->GetSecondaryRating(QUESTOBJECTIVE_COUNT), 0.0f);
    m_pTracker->AddRequiredObjectives(QUESTOBJECTIVE_RUSH, 1, false);
    m_pTracker->AddCompletedObjectives(QUESTOBJECTIVE_RUSH, 1, false);
    // One completed of one required gives the full rating of 1.
    EXPECT_EQ(m_pTracker->GetSecondaryRating(QUESTOBJECTIVE_RUSH), 1.0f);

    // A quest objective that never registered completes nothing; a second registration is refused.
    tObjectiveActor<GHActorCode_Sensor> sensor;
    // Comes before any registration, so the objective has no type yet under which it could be
    // counted.
    sensor.m_pObjective->CompleteObjective();
    sensor.m_pObjective->RegisterWithTracker(QUESTOBJECTIVE_QUEST_ITEMS);
    sensor.m_pObjective->RegisterWithTracker(QUESTOBJECTIVE_MOB_KILLS);
    // The first registration stands, and the refused one adds nothing under its own type.
    EXPECT_EQ(m_pTracker->GetObjectives(QUESTOBJECTIVE_QUEST_ITEMS, true).m_ulRequired, 1u);
    EXPECT_EQ(m_pTracker->GetObjectives(QUESTOBJECTIVE_MOB_KILLS, true).m_ulRequired, 0u);
    // Goes through the whole table of primary counts, so a completion that landed under a wrong
    // type would show up too. The completed rush objective was secondary and does not belong here.
    for (int32_t type = 0; type < tTracker::kTypes; ++type)
        EXPECT_EQ(m_pTracker->GetObjectives(static_cast<eGHMissionObjectiveType>(type), true).m_ulCompleted,
                  0u);
}

TEST_F(MissionProgressTest, ASecondaryObjectiveNeverBlocksSuccessAndFeedsTheRating)
{
    AddHero(false);
    tObjectiveActor<GHActorCode_QuestItem> primary;
    // Passing false makes it secondary. It registers like the other one but is left untouched.
    tObjectiveActor<GHActorCode_QuestItem> bonus(false);
    MXActorEntry toucher;
    primary.Touch(toucher, tContact::kEnter);
    Run(3.1f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_SUCCEEDED);
    // None of one completed gives 0, although the mission was won.
    EXPECT_EQ(m_pTracker->GetSecondaryRating(QUESTOBJECTIVE_QUEST_ITEMS), 0.0f);
}

TEST_F(MissionProgressTest, AnInterfaceActivationAPeerForwardsIsTakenOnlyForTheHeroThatPeerPlays)
{
    m_pNetwork = std::make_unique<GHCoopTestNetwork>(
        true, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1]}, nullptr);
    m_pSession->BecomeHost(m_pNetwork.get());
    // Each peer needs its slot before its hero's status arrives, since the loop below asks for the
    // slot by peer.
    m_pNetwork->Join(&m_aPeers[0]);
    m_pNetwork->Join(&m_aPeers[1]);
    // The host's hero leads in slot 0; each peer's hero, from its slot's block of ids, is a replica here.
    MXActorEntry* leader = m_World->NewActor({}).m_pEntry.get();
    leader->m_usNetworkId = 0x10;
    // The leader takes slot 0, so the AddHero that follows does not add m_Hero. It only stores a
    // living status for id 0x10, which is the leader's id as well.
    m_pSession->AddPlayerActor(leader);
    AddHero(false);
    const uint16_t peerHeroes[2] = {0x4021, 0x8032};
    for (uint32_t i = 0; i < 2; ++i)
    {
        MXActorEntry* hero = m_World->NewActor({}).m_pEntry.get();
        hero->m_usNetworkId = peerHeroes[i];
        hero->m_eNetworkMode = ACTOR_NETWORK_REPLICA;
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        // The slot comes from the session and the message from the peer itself, so each id is tied
        // to the peer that plays it.
        status.m_ulPlayerIndex = m_pSession->GetCoopSession().GetSlotOfPeer(&m_aPeers[i]);
        status.m_usNetworkId = peerHeroes[i];
        m_pNetwork->Deliver(&m_aPeers[i], status);
    }

    // The pod, dug out, with the leader inside asking for it.
    MXActorEntry* podActor = m_World->NewActor({}).m_pEntry.get();
    auto* podTriggers = new MXActorComponent_Trigger;
    podActor->AddComponent(podTriggers);
    auto* pod = new GHActorCode_EndLevelDropPod;
    podActor->AddActorCode(pod);
    pod->Init_PreComponents(nullptr, nullptr);
    pod->Init_PostComponents(0);
    pod->Activate();
    pod->Update(0.0f);
    // Runs past the pod's own waiting time, after which its trigger reacts to contacts.
    pod->Update(pod->m_fTimerBeforeTriggerActive + 0.1f);
    tContact inside;
    inside.m_pActorA = podActor;
    inside.m_pActorB = leader;
    inside.m_ulData = tContact::kEnter;
    {
        MXTestLogInterface quiet;
        podTriggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->Fire(&inside,
                                                                            tContact::GetReflectedDataType());
    }
    // Without a pending prompt the pod would ignore any press, and the refusals below would prove
    // nothing.
    ASSERT_TRUE(pod->IsPromptRequested());

    // An interface trigger that opens a menu for whoever activates it.
    MXProjectData_Core_GameState menu;
    menu.m_strName = "menu";
    MXActorEntry* panelActor = m_World->NewActor({}).m_pEntry.get();
    auto* panelTriggers = new MXActorComponent_Trigger;
    panelActor->AddComponent(panelTriggers);
    auto* panel = new GHActorCode_InterfacePlayerTrigger;
    panel->m_pTargetState = &menu;
    panelActor->AddActorCode(panel);
    panel->Init_PostComponents(0);

    // The activation carries only a network id. Who sent it is not part of the payload, so the
    // scope set up in the loop supplies that.
    const auto activate = [](MXActorComponent_Trigger* triggers, uint16_t hero)
    {
        GHActorTrigger_ActivateInterface_Payload activation;
        activation.m_usTriggeringActor = hero;
        triggers->GetTrigger<GHActorTrigger_ActivateInterface>()->Fire(
            &activation, GHActorTrigger_ActivateInterface_Payload::GetReflectedDataType());
    };
    const auto menusSent = [&]
    { return m_pNetwork->SentTo<GHGameSession_Datagram_S2P_AddGameState>(nullptr).size(); };

    struct tCase
    {
        GHCoopTestPeer* m_pPeer;
        uint16_t m_usHero;
        bool m_bTaken;
    };
    const tCase cases[] = {
        {&m_aPeers[0], 0x10, false},   // the leader's hero, named by a peer that does not play it
        {&m_aPeers[0], 0x8032, false}, // the other peer's hero
        {&m_aPeers[1], 0x8032, true},  // its own
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_pPeer->GetName() + " names " + std::to_string(test.m_usHero));
        MXTestLogInterface log;
        // The network keeps what it sent in earlier rows, so only the difference tells what this
        // row caused.
        const size_t before = menusSent();
        // For the rest of this pass, triggers count as forwarded by the given peer. The scope ends
        // with the pass, so the last activation of the test counts as the host's own.
        const MXWorldComponent_NetworkTriggerDispatcher::FiringPeerScope forwarded(test.m_pPeer);
        activate(podTriggers, test.m_usHero);
        activate(panelTriggers, test.m_usHero);
        // Holds for the accepted row too: the second peer may press for its hero, but that hero is
        // not the leader.
        EXPECT_EQ(pod->GetState(), DROPPOD_READY) << "only the leader's own press starts the victory";
        EXPECT_EQ(menusSent() - before, test.m_bTaken ? 1u : 0u);
        // A refusal must be logged and an accepted activation must not be, so the check goes both
        // ways.
        EXPECT_EQ(log.Contains("which it does not play"), !test.m_bTaken);
    }
    {
        MXTestLogInterface quiet;
        // The id that was refused when the first peer named it is accepted here, because no peer
        // scope is active.
        activate(podTriggers, 0x10);
    }
    EXPECT_EQ(pod->GetState(), DROPPOD_VICTORY) << "the host's own leader, fired here";
}

// Every program has its own copy of the tutorial and story zones: a copy tells the heroes its program owns
// and leaves a replica to its owner's copy, so the owner never hears its hero walk in twice.
TEST_F(MissionProgressTest, ATutorialOrStoryZoneTellsOnlyTheHeroesItsProgramOwns)
{
    // A trigger fired on a replica goes to its owner's program, once the rules let it: they see every one.
    struct tSentToOwners final : MXForwardedTriggerRules
    {
        // Null means no objection, so nothing is held back at this point and MayForward sees what
        // would go out.
        const char* Judge(MXPlatformNetworkPlayerHandle*, MXActorEntry*, MXReflectedDataType*, void*) override
        {
            return nullptr;
        }
        bool MayForward(MXReflectedDataType* type) override
        {
            // Notes the attempt and then refuses it, so the test learns of a forward without one
            // taking place.
            m_apTypes.push_back(type);
            return false;
        }
        std::vector<MXReflectedDataType*> m_apTypes;
    };
    struct tHeard final : MXActorReactionHandler
    {
        void HandleTrigger(void*, MXReflectedDataType* type) override { m_apTypes.push_back(type); }
        std::vector<MXReflectedDataType*> m_apTypes;
    };
    tSentToOwners sent;
    // The rules are one setting for the whole process and the replacement is a local object. The
    // old rules are put back before it goes out of scope, or later triggers would reach a dead
    // object.
    MXForwardedTriggerRules* const gameRules = MXWorldComponent_NetworkTriggerDispatcher::GetForwardingRules();
    MXWorldComponent_NetworkTriggerDispatcher::SetForwardingRules(&sent);
    tHeard heard;
    MXActorEntry* own = m_World->NewActor({}).m_pEntry.get();
    MXActorEntry* replica = m_World->NewActor({}).m_pEntry.get();
    replica->m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    // Both heroes get the same listeners, so a zone that wrongly told the replica would be
    // noticed, either in what was heard or in what was to be forwarded.
    for (MXActorEntry* hero : {own, replica})
    {
        auto* triggers = new MXActorComponent_Trigger;
        hero->AddComponent(triggers);
        triggers->GetTrigger<GHActorTrigger_Tutorial>()->AddListener(&heard);
        triggers->GetTrigger<GHActorTrigger_StorylineObject>()->AddListener(&heard);
    }
    tObjectiveActor<GHActorCode_Tutorial> tutorial;
    tObjectiveActor<GHActorCode_StorylineObject> story;
    // Two kinds, two heroes and two zones make eight touches, of which three may be heard. The own
    // hero comes first in each kind, and the tutorial zone before the story zone, which gives the
    // order expected below.
    for (uint32_t kind : {tContact::kEnter, tContact::kLeave})
        for (MXActorEntry* hero : {own, replica})
        {
            tutorial.Touch(*hero, kind);
            story.Touch(*hero, kind);
        }
    MXWorldComponent_NetworkTriggerDispatcher::SetForwardingRules(gameRules);
    EXPECT_EQ(heard.m_apTypes, (std::vector<MXReflectedDataType*>{
                                   GHActorTrigger_Tutorial_Payload::GetReflectedDataType(),
                                   GHActorTrigger_StorylineObject_Payload::GetReflectedDataType(),
                                   GHActorTrigger_Tutorial_Payload::GetReflectedDataType()}))
        << "the own hero: in at both, out of the tutorial zone (a story zone tells no leave)";
    EXPECT_EQ(sent.m_apTypes, std::vector<MXReflectedDataType*>()) << "nothing for the replica's owner";
}
