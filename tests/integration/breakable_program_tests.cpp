// Things that break in the booted sample's mission: a crate hit past its health breaks into one debris
// piece per block of its broken mesh, and the pieces go after their despawn time; a primed barrel of the
// cluster bursts after its telegraph and its shards set the others off; the fire and lightning patches burn
// with their effect loops.
// Between two programs on loopback: a crate broken on the host leaves as many pieces on the joiner, made
// there from the host's word, never doubled by replicas.
#include "MissionPlay.h"
#include "ProgramProcesses.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ScopedEnv.h"
#include "actor/MXActorEntry.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcode/interactable/GHActorCode_Destructable.h"
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr float kBreakFrameStep = 1.0f / 30.0f;

std::vector<MXActorEntry*> BreakableActorsOf(const char* prefab)
{
    std::vector<MXActorEntry*> found;
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab && !actor->m_bDestructionQueued)
            found.push_back(actor);
    return found;
}

// Whether the effect key has a live effect actor on the actor.
bool BreakablePlaysEffect(MXActorEntry* actor, const MXProjectData_Core_Raw_Effect* effect)
{
    const auto* effects = actor->GetComponent<MXActorComponent_Effects>();
    if (!effects)
        return false;
    for (const MXActorComponent_Effects::tRunningMap& running : effects->GetRunningEffects())
        if (auto it = running.find(effect); it != running.end() && !it->second->m_apEffectActors.empty())
            return true;
    return false;
}

void HitActor(MXActorEntry* actor, float amount)
{
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = amount;
    hit.m_vForceVec = MXVector3(0.0f, 0.0f, 1.0f);
    hit.m_uiPlayerIndex = 0;
    actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
}
} // namespace

TEST(BreakablesInTheMission, CratesBreakIntoTheirBlocksBarrelsSetEachOtherOffAndHazardsBurn)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    auto engine = std::make_unique<tSampleSessionEngine>();
    MXFramework* framework = engine->m_Engine.m_pFramework;
    ASSERT_NE(EnterMissionToPlay(*engine, kBreakFrameStep), nullptr);

    // The layer's crates: a hit short of their health leaves them whole, the rest breaks one into eight.
    std::vector<MXActorEntry*> crates = BreakableActorsOf("crate_breakable");
    ASSERT_EQ(crates.size(), 2u);
    auto* crate = crates.front()->GetActorCode<GHActorCode_Destructable>();
    ASSERT_NE(crate, nullptr);
    HitActor(crates.front(), 20.0f);
    EXPECT_FALSE(crate->m_bDestroyed);
    EXPECT_FLOAT_EQ(crate->m_fCurrentHealth, 10.0f);
    HitActor(crates.front(), 10.0f);
    EXPECT_TRUE(crate->m_bDestroyed);
    HitActor(crates.front(), 10.0f);
    EXPECT_EQ(BreakableActorsOf("debris_piece").size(), 8u) << "one piece per block, once";
    framework->RunFrame();
    EXPECT_EQ(BreakableActorsOf("crate_breakable").size(), 1u);
    // The pieces fall and go after their four seconds.
    const auto height = []
    {
        return BreakableActorsOf("debris_piece")
            .front()
            ->GetComponent<MXActorComponent_Object3D>()
            ->m_vPosition.z;
    };
    const float before = height();
    for (int frame = 0; frame < 20; ++frame)
        framework->RunFrame();
    ASSERT_EQ(BreakableActorsOf("debris_piece").size(), 8u);
    EXPECT_NE(height(), before) << "the pieces move";
    for (int frame = 0; frame < 140 && !BreakableActorsOf("debris_piece").empty(); ++frame)
        framework->RunFrame();
    EXPECT_TRUE(BreakableActorsOf("debris_piece").empty());

    // The layer's row of barrels: the left one primed bursts after its 1.5 s fuse and fires its shards,
    // which prime the next; when that one bursts, its shards prime the last, out of the first one's reach.
    std::vector<MXActorEntry*> barrels = BreakableActorsOf("barrel_explosive");
    ASSERT_EQ(barrels.size(), 3u);
    std::sort(barrels.begin(), barrels.end(),
              [](const MXActorEntry* a, const MXActorEntry* b)
              { return a->m_vPosition.x < b->m_vPosition.x; });
    auto* first = barrels[0]->GetActorCode<GHActorCode_ExplodingBarrel>();
    ASSERT_NE(first, nullptr);
    first->Prime();
    EXPECT_EQ(first->m_eBarrelState, GHActorCode_ExplodingBarrel::kPrimed);
    const size_t shardsBefore = BreakableActorsOf("projectile_hero").size();
    int frames = 0;
    for (; frames < 90 && first->m_eBarrelState != GHActorCode_ExplodingBarrel::kExploded; ++frames)
    {
        framework->RunFrame();
        if (first->m_fFuse >= 1.0f)
        {
            EXPECT_FALSE(first->m_bTelegraphPlayed) << "the telegraph waits for the last second";
        }
    }
    EXPECT_TRUE(first->m_bTelegraphPlayed);
    ASSERT_EQ(first->m_eBarrelState, GHActorCode_ExplodingBarrel::kExploded);
    EXPECT_GE(frames, 44) << "not before its fuse of 1.5 s";
    // Its blast is its shot pattern: eight shards all round, fired through its shooter.
    EXPECT_GE(BreakableActorsOf("projectile_hero").size(), shardsBefore + 8) << "the shards fly";
    auto exploded = [&]
    {
        return std::count_if(barrels.begin(), barrels.end(),
                             [](const MXActorEntry* barrel)
                             {
                                 return barrel->GetActorCode<GHActorCode_ExplodingBarrel>()->m_eBarrelState ==
                                        GHActorCode_ExplodingBarrel::kExploded;
                             });
    };
    EXPECT_EQ(exploded(), 1);
    auto* next = barrels[1]->GetActorCode<GHActorCode_ExplodingBarrel>();
    auto* last = barrels[2]->GetActorCode<GHActorCode_ExplodingBarrel>();
    for (int frame = 0; frame < 15 && next->m_eBarrelState == GHActorCode_ExplodingBarrel::kIdle; ++frame)
        framework->RunFrame();
    EXPECT_EQ(next->m_eBarrelState, GHActorCode_ExplodingBarrel::kPrimed)
        << "primed by the shards, its own fuse burning";
    EXPECT_EQ(last->m_eBarrelState, GHActorCode_ExplodingBarrel::kIdle) << "beyond the first one's shards";
    for (int frame = 0; frame < 60 && last->m_eBarrelState == GHActorCode_ExplodingBarrel::kIdle; ++frame)
        framework->RunFrame();
    EXPECT_EQ(next->m_eBarrelState, GHActorCode_ExplodingBarrel::kExploded);
    EXPECT_EQ(last->m_eBarrelState, GHActorCode_ExplodingBarrel::kPrimed) << "by the next one's shards";
    for (int frame = 0; frame < 90 && exploded() < 3; ++frame)
        framework->RunFrame();
    EXPECT_EQ(exploded(), 3) << "the neighbours follow";
    EXPECT_EQ(BreakableActorsOf("barrel_explosive").size(), 3u) << "exploded barrels stay, broken";

    // The patches: the fire burns; the lightning switches between active and resting.
    std::vector<MXActorEntry*> fire = BreakableActorsOf("hazard_fire");
    std::vector<MXActorEntry*> lightning = BreakableActorsOf("hazard_lightning");
    ASSERT_EQ(fire.size(), 1u);
    ASSERT_EQ(lightning.size(), 1u);
    auto* burning = fire.front()->GetActorCode<GHActorCode_FireHazard>();
    EXPECT_EQ(burning->m_uiElements, GHActorCode_FireHazard::kFire);
    ASSERT_NE(burning->m_pFireEffect, nullptr);
    EXPECT_TRUE(BreakablePlaysEffect(fire.front(), burning->m_pFireEffect)) << "flames while it burns";
    auto* shock = lightning.front()->GetActorCode<GHActorCode_FireHazard>();
    ASSERT_NE(shock, nullptr);
    ASSERT_NE(shock->m_pLightningEffect, nullptr);
    const bool phase = shock->m_bPhaseActive;
    int switched = 0;
    int resting = -1; // frames since the sparks were stopped
    for (int frame = 0; frame < 150 && switched < 2; ++frame)
    {
        const bool was = shock->m_bPhaseActive;
        framework->RunFrame();
        switched += shock->m_bPhaseActive != was;
        if (shock->m_bPhaseActive && !was)
        {
            EXPECT_TRUE(BreakablePlaysEffect(lightning.front(), shock->m_pLightningEffect))
                << "sparks when on";
        }
        resting = shock->m_bPhaseActive ? -1 : (was ? 0 : resting + (resting >= 0));
        // A stopped effect fades for its half second.
        if (resting == 20)
        {
            EXPECT_FALSE(BreakablePlaysEffect(lightning.front(), shock->m_pLightningEffect))
                << "none when off";
        }
    }
    EXPECT_EQ(switched, 2) << "two switches in five seconds of 2 s phases";
    EXPECT_EQ(shock->m_bPhaseActive, phase);
    EXPECT_TRUE(BreakablePlaysEffect(fire.front(), burning->m_pFireEffect)) << "the flames go on";
    MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
}

namespace
{
// The count `side` gives for the prefab, asked now; -1 when it does not answer in time.
long BreakableCount(tProcess& side, const std::string& prefab, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "count " + prefab);
    const std::string told = " actors of " + prefab + "\n";
    if (!WaitForOutput(side, told, deadline, from))
        return -1;
    const size_t at = side.m_strOutput.rfind("LAN play: ", side.m_strOutput.find(told, from));
    return std::strtol(side.m_strOutput.c_str() + at + 10, nullptr, 10);
}
} // namespace

TEST(BreakablePrograms, ACrateBrokenOnTheHostLeavesAsManyPiecesOnTheJoinerAndNoneTwice)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    const std::vector<std::string> settings = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    ASSERT_TRUE(StartLanPair(pair, "breakcrate", settings, settings, true, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const std::string heroSaid = "LAN play: this player's hero is actor ";
    ASSERT_TRUE(WaitForOutput(host, heroSaid, deadline)) << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(joiner, heroSaid, deadline)) << joiner.m_strOutput;

    // A crate of the host's; the joiner sees its replica, then the host breaks it.
    const size_t seen = joiner.m_strOutput.size();
    SendLine(host, "spawn crate_breakable");
    const std::string spawned = "LAN play: spawned crate_breakable as actor ";
    ASSERT_TRUE(WaitForOutput(host, spawned, deadline)) << host.m_strOutput;
    const long crate =
        std::strtol(host.m_strOutput.c_str() + host.m_strOutput.find(spawned) + spawned.size(), nullptr, 10);
    ASSERT_GT(crate, 0);
    // Off the heroes' plane, standing on the ground.
    SendLine(host, "move " + std::to_string(crate) + " 0 250 50");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: moved authority " + std::to_string(crate), deadline))
        << host.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(joiner, "LAN play: replica " + std::to_string(crate) + " of 1111", deadline, seen))
        << joiner.m_strOutput;
    EXPECT_EQ(BreakableCount(host, "debris_piece", deadline), 0);
    EXPECT_EQ(BreakableCount(joiner, "debris_piece", deadline), 0);
    SendLine(host, "hit " + std::to_string(crate) + " 1000");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: hit actor " + std::to_string(crate), deadline))
        << host.m_strOutput;

    // Both programs hold the eight blocks: each made its own, and the joiner got no replicas of the host's.
    long onHost = -1, onJoiner = -1;
    for (int attempt = 0; attempt < 40 && (onHost != 8 || onJoiner != 8); ++attempt)
    {
        onHost = BreakableCount(host, "debris_piece", deadline);
        onJoiner = BreakableCount(joiner, "debris_piece", deadline);
    }
    EXPECT_EQ(onHost, 8) << host.m_strOutput;
    EXPECT_EQ(onJoiner, 8) << joiner.m_strOutput;
    SendLine(host, "where " + std::to_string(crate));
    EXPECT_TRUE(WaitForOutput(host, "LAN play: no actor " + std::to_string(crate), deadline))
        << "the crate went";

    ExpectCommandedPairStops(host, joiner, deadline);
}

// A crate of the joiner's, broken on the joiner, leaves its pieces on the host too: a client's props (its
// hero's shields among them) break where the client runs them. A broken prop the joiner tells of again, or
// where none of its props stands, makes no more.
TEST(BreakablePrograms, ACrateBrokenOnTheJoinerLeavesItsPiecesOnTheHostAndNoForgedOnes)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    const std::vector<std::string> settings = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    ASSERT_TRUE(StartLanPair(pair, "breakjoinercrate", settings, settings, true, deadline, failure))
        << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const std::string heroSaid = "LAN play: this player's hero is actor ";
    ASSERT_TRUE(WaitForOutput(host, heroSaid, deadline)) << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(joiner, heroSaid, deadline)) << joiner.m_strOutput;

    const size_t seen = host.m_strOutput.size();
    SendLine(joiner, "spawn crate_breakable");
    const std::string spawned = "LAN play: spawned crate_breakable as actor ";
    ASSERT_TRUE(WaitForOutput(joiner, spawned, deadline)) << joiner.m_strOutput;
    const long crate = std::strtol(
        joiner.m_strOutput.c_str() + joiner.m_strOutput.find(spawned) + spawned.size(), nullptr, 10);
    ASSERT_GT(crate, 0);
    SendLine(joiner, "move " + std::to_string(crate) + " 0 250 50");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: moved authority " + std::to_string(crate), deadline))
        << joiner.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(host, "LAN play: replica " + std::to_string(crate) + " of 2222", deadline, seen))
        << host.m_strOutput;
    // The replica's place on the host: the joiner's next update after the move.
    ASSERT_TRUE(WaitFrames(host, 30, deadline));
    EXPECT_EQ(BreakableCount(host, "debris_piece", deadline), 0);
    SendLine(joiner, "hit " + std::to_string(crate) + " 1000");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: hit actor " + std::to_string(crate), deadline))
        << joiner.m_strOutput;

    long onHost = -1, onJoiner = -1;
    for (int attempt = 0; attempt < 40 && (onHost != 8 || onJoiner != 8); ++attempt)
    {
        onHost = BreakableCount(host, "debris_piece", deadline);
        onJoiner = BreakableCount(joiner, "debris_piece", deadline);
    }
    EXPECT_EQ(onHost, 8) << host.m_strOutput;
    EXPECT_EQ(onJoiner, 8) << joiner.m_strOutput;

    // Twenty more at the joiner's hero, where none of its props stands: the host makes none of them.
    SendLine(joiner, "forge debris crate_broken 20");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: forged 20 broken props", deadline)) << joiner.m_strOutput;
    ASSERT_TRUE(WaitFrames(host, 30, deadline));
    EXPECT_LE(BreakableCount(host, "debris_piece", deadline), 8) << host.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}
