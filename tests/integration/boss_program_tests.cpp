// The sample boss at the end of the booted sample's mission: built from its data with its five attacks on
// two tracks, asleep until a hero steps into its zone and the boss introduction is over, then fighting: the
// hero, made invulnerable, hits it as its shots would until it has lost both health stages. It dies once,
// is recorded as the player's kill, leaves its drop for the one player and leaves the world when its death
// has played.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "SampleSession.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "gamestates/GHGameStates.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHShotPattern.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

TEST(BossInTheMission, TheHeroWakesTheSampleBossAndFightsItToItsDeath)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Ignored));
    MXFramework* framework = at.m_pFramework;
    MXWorldImpl* world = at.m_pWorld;
    GHGameSession* session = at.m_pSession;
    MXActorEntry* hero = at.m_pHero;

    MXActorEntry* boss = nullptr;
    MXActorEntry* zone = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
    {
        const std::string prefab = actor->m_pPrefab ? actor->m_pPrefab->m_strName : "";
        if (prefab == "boss_sample")
            boss = actor;
        else if (prefab == "boss_intro_zone")
            zone = actor;
    }
    ASSERT_NE(boss, nullptr) << "the exit chunk's boss";
    ASSERT_NE(zone, nullptr);
    auto* code = boss->GetActorCode<GHActorCode_GenericBoss>();
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->m_apAttacks.size(), 5u);
    EXPECT_EQ(code->m_mapTracks.size(), 2u) << "a body track and a pattern track";
    EXPECT_EQ(code->m_apAttacks[2]->m_apSequence.size(), 1u);
    EXPECT_EQ(code->m_mapVariables.count("boss_sample_rage"), 1u);
    MXAnimGraph* graph = boss->GetComponent<MXActorComponent_AnimationGraph>()->GetGraph();
    ASSERT_NE(graph, nullptr);

    // Asleep before the party meets it.
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();
    EXPECT_EQ(code->GetAttackTarget(), nullptr);

    // The hero steps into the zone: the introduction plays once, and the boss wakes after it.
    session->PlaceHeroesAt(zone->m_vPosition);
    bool intro = false;
    for (int frame = 0; frame < 30 * 10 && !code->GetAttackTarget(); ++frame)
    {
        framework->RunFrame();
        auto* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        intro = intro || dynamic_cast<GHGameStateInterface_BossIntro*>(states->GetTopState()) != nullptr;
    }
    EXPECT_TRUE(intro) << "the boss introduction played";
    ASSERT_EQ(code->GetAttackTarget(), hero) << "the boss woke and took the hero as its target";

    // The fight: the hero stays near and hits the boss twice a second until it falls.
    std::set<std::string> states;
    const size_t records = session->GetMobDeathRecords().size();
    const uint32_t lastSerial = NewestActorSerial(*world);
    int frame = 0;
    int aimedShots = 0;
    // The cannon's pattern brings its effect bank while the cannon fires, and the end of the attack takes it
    // off again.
    auto* effects = boss->GetComponent<MXActorComponent_Effects>();
    ASSERT_NE(effects, nullptr);
    const GHProjectData_ShotPattern* cannon =
        GHMobComponent_Weapon::FindByName("sample_boss_cannon")
            ? GHMobComponent_Weapon::FindByName("sample_boss_cannon")->m_pShotPattern
            : nullptr;
    ASSERT_TRUE(cannon && cannon->m_apEffectBanks.size() == 1u) << "the cannon's pattern has its bank";
    const auto holdsCannonBank = [&]
    {
        return std::find(effects->m_apEffectBanks.begin(), effects->m_apEffectBanks.end(),
                         cannon->m_apEffectBanks[0]) != effects->m_apEffectBanks.end();
    };
    EXPECT_FALSE(holdsCannonBank()) << "not before any attack";
    int bankedRangedFrames = 0;
    int rangedFrames = 0;
    int idleBankedFrames = 0;
    for (; frame < 30 * 90 && code->m_fHealth > 0.0f; ++frame)
    {
        framework->RunFrame();
        states.insert(graph->GetCurrentState()->GetStateName());
        const bool ranged = code->m_pCurrentAttack && code->m_pCurrentAttack->m_pRangedWeapon &&
                            code->m_pCurrentAttack->m_pRangedWeapon->m_pShotPattern == cannon;
        rangedFrames += ranged;
        bankedRangedFrames += ranged && holdsCannonBank();
        idleBankedFrames += !code->m_pCurrentAttack && holdsCannonBank();
        // The cannon's shot plays a three-directional task, aimed along the attack's shooter.
        if (auto* aimed = dynamic_cast<MXAnimTask_3Directional*>(graph->GetCurrentTask()))
            aimedShots += std::string(graph->GetCurrentState()->GetStateName()) == "BossRangedAttack" &&
                          aimed->m_vFacing.x != 0.0f;
        if (frame % 15 == 0)
        {
            GHActorTrigger_TakeDamage_Payload hit;
            hit.m_fAmount = 20.0f;
            hit.m_uiPlayerIndex = 0;
            boss->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
                &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
        }
        if (frame % 60 == 0)
            session->PlaceHeroesAt(boss->m_vPosition + MXVector3(-500.0f, 0.0f, 0.0f));
    }
    ASSERT_LE(code->m_fHealth, 0.0f) << "the boss still stands after the fight";
    EXPECT_EQ(code->m_ulHealthStages, 1u) << "it lost its first stage on the way";
    std::string seen;
    for (const std::string& state : states)
        seen += state + " ";
    EXPECT_TRUE(states.count("BossRangedAttack") || states.count("BossMeleeAttack") ||
                states.count("BossChargeAttack") || states.count("BossMove"))
        << "it attacked or moved: " << seen;
    if (states.count("BossRangedAttack"))
    {
        EXPECT_GT(aimedShots, 0) << "its ranged attack aimed its three-directional shot";
    }
    EXPECT_GT(rangedFrames, 0) << "the cannon fired: " << seen;
    EXPECT_EQ(bankedRangedFrames, rangedFrames) << "the cannon's bank is held while its attack runs";
    EXPECT_EQ(idleBankedFrames, 0) << "and taken off when no attack runs";

    framework->RunFrame();
    framework->RunFrame();
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "BossDie");
    EXPECT_EQ(session->GetMobDeathRecords().size(), records + 1) << "the kill recorded once";
    int drops = 0;
    std::string salvage;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == "pickup_salvage")
        {
            drops += actor->m_uiSerial > lastSerial;
            salvage += " " + std::to_string(actor->m_uiSerial) + "@" + std::to_string(actor->m_vPosition.x) +
                       (actor->m_bDestructionQueued ? "(taken)" : "");
        }
    EXPECT_EQ(drops, 1) << "one drop for the one player; the boss fell at " << boss->m_vPosition.x
                        << ", the hero stands at " << hero->m_vPosition.x << ", salvage (serial@x) after "
                        << lastSerial << ":" << salvage;
    auto inWorld = [&]
    {
        const auto& actors = world->GetAllActors();
        return std::find(actors.begin(), actors.end(), boss) != actors.end();
    };
    int frames = 0;
    while (inWorld() && frames < 30 * 10)
    {
        framework->RunFrame();
        ++frames;
    }
    EXPECT_FALSE(inWorld()) << "gone once its death played";
}
