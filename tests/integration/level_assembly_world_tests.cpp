// The sample missions' levels assembled on the real engine, offscreen: the session's seed decides every
// chunk and dressing, the level template's quotas hold over many seeds, a client given the host's record
// builds the same level, every mission's chunks between the start and the exit hold mobs, underground chunks
// leave the shadow pass, and only the chunks near the camera's focus update.
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "SampleSession.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "actorcode/rendering/GHActorCode_MissionGradient.h"
#include "actorcodes/MXActorCode_LightingPreset.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHTags.h"
#include "session/GHCoopSession.h"
#include "world/GHWorldCode_ClientWorldSpawn.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/GHWorldUpdateRegions.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_LightExclusionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Changing the folder in a constructor lets the member order of tAssembly put it ahead of the
// engine's boot. The check is an EXPECT because gtest's ASSERT macros return from the function and
// cannot stand in a constructor. The working folder is the whole process's and is not put back.
struct tInDataFolder
{
    tInDataFolder() { EXPECT_EQ(chdir(MX_DATA_DIR), 0); }
};

// What a test needs to build levels. Members are made in the order they are declared and destroyed
// in reverse: the log is there before the engine boots and still there while the engine goes down,
// and the folder is set in between. Keep that order when adding a member.
struct tAssembly
{
    // A destructor's body runs before the members are destroyed, so the world is left while the
    // engine that holds it still stands.
    ~tAssembly() { MXGameLogicInterface::GetInstance()->ActivateWorld(nullptr, nullptr); }

    // A fresh level of the mission world from the seed.
    MXWorldImpl* Build(uint32_t seed, const char* mission = "mission_outpost")
    {
        // The earlier level is left before the seed changes, so a pointer from one Build must not
        // be used after the next; tests that compare levels keep the strings of LevelOf instead.
        // The seed has to be in the session before the mission is activated, because the chunks
        // are chosen while the world is being built.
        MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
        gameLogic->ActivateWorld(nullptr, nullptr);
        m_Engine.Session()->SetRandomSeed(seed);
        return static_cast<MXWorldImpl*>(gameLogic->ActivateWorld(mission, nullptr));
    }

    // Declared first, so it also spans the engine's start and end.
    MXTestLog m_Log;
    tInDataFolder m_Folder; // before the engine boots
    tSampleSessionEngine m_Engine;
};

// The casts cut toward zero, so 599.9 reads as 599 and -0.4 as 0. Two places less than a unit
// apart can therefore give the same text, which is fine for slots that lie far apart.
std::string PositionText(const MXVector3& at)
{
    return "(" + std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)) + "," +
           std::to_string(static_cast<int>(at.z)) + ")";
}

// What the level holds, in creation order: each chunk slot's prefab and each dressing slot's prefab, with
// the slot's name and position.
std::vector<std::string> LevelOf(const MXWorldImpl& world)
{
    // One line for each selector, such as "slot_exit(8000,0,0)=chunk_exit". The order is part of
    // the result: two levels compare equal only if the same slots were created in the same order
    // with the same choices. A chunk slot without a choice ends in "-", a dressing slot without
    // one ends in "=", which the seed test looks for.
    std::vector<std::string> level;
    for (MXActorEntry* actor : world.GetAllActors())
    {
        // An actor that was not made from a level or prefab entry has no entry data, hence the
        // "?".
        const std::string name = actor->m_pEntryData ? actor->m_pEntryData->m_strName : "?";
        if (auto* chunk = actor->GetActorCode<GHActorCode_ChunkSelector>())
            level.push_back(name + PositionText(actor->m_vPosition) + "=" +
                            (chunk->m_pChosenPrefab ? chunk->m_pChosenPrefab->m_strName : "-"));
        // The position comes from the dressing's own record, the one its seed is mixed from, and
        // not from the actor.
        if (auto* dressing = actor->GetActorCode<GHActorCode_SubChunkSelector>())
            level.push_back(name + PositionText(dressing->m_vPosition) + "=" +
                            dressing->m_strChosenPrefabName);
    }
    return level;
}

// A prefab that was never chosen has no key at all, so callers ask contains() before at(), which
// would throw for a missing name.
std::map<std::string, int> ChunkCounts(const MXWorldImpl& world)
{
    std::map<std::string, int> counts;
    for (MXActorEntry* actor : world.GetAllActors())
        if (auto* chunk = actor->GetActorCode<GHActorCode_ChunkSelector>())
            if (chunk->m_pChosenPrefab)
                ++counts[chunk->m_pChosenPrefab->m_strName];
    return counts;
}

// Finds a slot by the name of its entry. The selector check comes first so that another actor
// whose entry has the same name is not taken for the slot; null when the level has no such slot.
MXActorEntry* ChunkSlot(const MXWorldImpl& world, const char* slot)
{
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->GetActorCode<GHActorCode_ChunkSelector>() && actor->m_pEntryData &&
            actor->m_pEntryData->m_strName == slot)
            return actor;
    return nullptr;
}
} // namespace

TEST(LevelAssembly, TheSeedDecidesEveryChunkAndDressingAndAnotherSeedChangesThem)
{
    tAssembly test;
    MXWorldImpl* world = test.Build(77);
    ASSERT_NE(world, nullptr);
    // The strings are copies, so they outlast this world and can be compared with the levels built
    // after it.
    const std::vector<std::string> first = LevelOf(*world);
    // Five chunk slots, two dressings in each chunk.
    ASSERT_EQ(first.size(), 15u);
    EXPECT_NE(std::find(first.begin(), first.end(), "slot_start(0,0,0)=chunk_start"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "slot_exit(8000,0,0)=chunk_exit"), first.end());
    for (const std::string& slot : first)
        EXPECT_NE(slot.back(), '=') << slot << ": every dressing slot found a dressing";

    EXPECT_EQ(LevelOf(*test.Build(77)), first) << "the same seed builds the same level";
    bool changed = false;
    // A single other seed may by chance draw the same level, so up to twelve are tried, 78 to 89,
    // and the loop ends at the first that differs.
    for (uint32_t seed = 78; seed < 90 && !changed; ++seed)
        changed = LevelOf(*test.Build(seed)) != first;
    EXPECT_TRUE(changed) << "no other seed changed the level";

    // The player starts at the start chunk's marker; only the banner of the session's mood is built.
    test.m_Engine.Session()->SetMoodTag(GHProjectData_Tag::FindByName("mood_calm"));
    // The level is built again because the mood takes effect during the build: the world that
    // already stands keeps what it was built with.
    world = test.Build(77);
    const MXVector3 start = test.m_Engine.Session()->GetCoopSession().GetStartingLocation(0);
    EXPECT_EQ(start.x, 600.0f);
    EXPECT_EQ(start.z, 0.0f);
    int calm = 0;
    int tense = 0;
    for (MXActorEntry* actor : world->GetAllActors())
    {
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == "mood_banner_calm")
            ++calm;
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == "mood_banner_tense")
            ++tense;
    }
    EXPECT_EQ(calm, 1);
    EXPECT_EQ(tense, 0);
}

// Each mission names its own mood, and the mood makes the level's one sun with its own sky and light, and
// the mood's own gradients (no fallback to the base ones): the three missions never look alike.
TEST(LevelAssembly, EachMissionsMoodLightsItsLevelWithItsOwnSunSkyAndFog)
{
    tAssembly test;
    struct tCase
    {
        // One mission with the mood its template must name and the sky texture that mood's sun
        // must carry.
        const char* m_szMission;
        const char* m_szMood;
        const char* m_szSky;
    };
    const tCase cases[] = {{"mission_outpost", "mood_tense", "sky_tense"},
                           {"mission_mine", "mood_deep", "sky_deep"},
                           {"mission_gate", "mood_calm", "sky_cubemap"}};
    std::vector<const MXProjectData_Core_Raw_Texture*> skies;
    std::vector<float> lights;
    for (const tCase& mission : cases)
    {
        SCOPED_TRACE(mission.m_szMission);
        GHProjectData_Tag* mood = GHProjectData_Tag::FindByName(mission.m_szMood);
        ASSERT_NE(mood, nullptr);
        // Each mission is built twice. This first level only serves to read the mood from the
        // template's tags; the test then gives the session that mood and builds again with the
        // same seed, and the sun, sky and gradients are looked up in the second level.
        MXWorldImpl* world = test.Build(77, mission.m_szMission);
        ASSERT_NE(world, nullptr);
        auto* level = static_cast<GHWorldCode_LevelTemplate*>(
            world->GetWorldCode(*GHWorldCode_LevelTemplate::GetStaticType()));
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(std::any_of(level->m_apTags.begin(), level->m_apTags.end(),
                                [mood](const GHProjectData_TagRef* ref)
                                { return ref && ref->m_pTag == mood; }))
            << "the template names its mood";

        test.m_Engine.Session()->SetMoodTag(mood);
        world = test.Build(77, mission.m_szMission);
        ASSERT_NE(world, nullptr);
        // Drops the five letters of "mood_": "mood_tense" becomes "tense", and the sun's prefab is
        // then expected as "mood_light_tense" and the gradients as "grad_ambient_tense" and
        // "grad_fog_tense". A new mood has to follow the same naming.
        const std::string suffix = std::string(mission.m_szMood).substr(5);
        std::vector<MXActorEntry*> suns;
        for (MXActorEntry* actor : world->GetAllActors())
            if (actor->GetActorCode<MXActorCode_LightingPreset>())
                suns.push_back(actor);
        ASSERT_EQ(suns.size(), 1u) << "one sun, the mood's";
        ASSERT_NE(suns[0]->m_pPrefab, nullptr);
        EXPECT_EQ(suns[0]->m_pPrefab->m_strName, "mood_light_" + suffix);
        const MXActorCode_LightingPreset* sun = suns[0]->GetActorCode<MXActorCode_LightingPreset>();
        ASSERT_NE(sun->m_pSkyBox, nullptr);
        EXPECT_EQ(sun->m_pSkyBox, MXProjectData_Core_Raw_Texture::FindByName(mission.m_szSky));
        EXPECT_EQ(sun->m_eState, MXLightingPresetParams::STATE_PRIMARY);
        // The world changes with the next mission, so only the texture's pointer is kept, and it
        // is only compared, never followed.
        skies.push_back(sun->m_pSkyBox);
        // Folds the light's strength and the fog's end into one number to compare: a strength of
        // 1.5 with a fog end of 400 would give 1900.
        lights.push_back(sun->m_fLightMult * 1000.0f + sun->m_fFogEnd);

        auto* gradient = GHWorldCode_MissionGradient::Find(world);
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(gradient->GetAmbientGradient(), "grad_ambient_" + suffix);
        EXPECT_EQ(gradient->GetFogGradient(), "grad_fog_" + suffix);
    }
    ASSERT_EQ(skies.size(), 3u);
    EXPECT_NE(skies[0], skies[1]);
    EXPECT_NE(skies[1], skies[2]);
    EXPECT_NE(skies[0], skies[2]);
    EXPECT_NE(lights[0], lights[1]) << "the mine's light is not the outpost's";
}

// The quotas are limits on a random choice, so one level proves little; twenty levels are drawn
// and each must keep them.
TEST(LevelAssembly, TheTemplatesQuotasHoldOverManySeeds)
{
    tAssembly test;
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        // The product is unsigned and wraps at 2^32, which spreads the small loop numbers over the
        // whole range: 2 gives 5308871522 - 4294967296 = 1013904226. The factor is odd, so no two
        // loop numbers share a seed. The failure messages name the loop number; to build the same
        // level elsewhere, multiply it first.
        MXWorldImpl* world = test.Build(seed * 2654435761u);
        ASSERT_NE(world, nullptr);
        const std::map<std::string, int> counts = ChunkCounts(*world);
        // A name that was never chosen counts as 0. The map is const, so operator[], which would
        // insert the name, is not available.
        const auto count = [&](const char* name) { return counts.contains(name) ? counts.at(name) : 0; };
        EXPECT_GE(count("chunk_arena"), 1) << "seed " << seed << ": the arena's minimum";
        EXPECT_LE(count("chunk_gap"), 1) << "seed " << seed << ": the gap's maximum";
        EXPECT_EQ(count("chunk_start"), 1);
        EXPECT_EQ(count("chunk_exit"), 1);
    }
}

// A group of four plays a mission built from the chunks: the host answers each player's start request with
// its slot's start, and a slot the level leaves without one has nowhere to enter the level.
TEST(LevelAssembly, EveryChunkMissionGivesEachOfTheFourSlotsAStartOfItsOwn)
{
    tAssembly test;
    for (const char* mission : {"mission_outpost", "mission_mine", "mission_gate"})
    {
        ASSERT_NE(test.Build(77, mission), nullptr) << mission;
        // Read anew after each build, since the starts belong to the level just built.
        const GHCoopSession& coop = test.m_Engine.Session()->GetCoopSession();
        std::vector<std::string> starts;
        for (uint32_t slot = 0; slot < GHCoopSession::kPlayerSlots; ++slot)
        {
            EXPECT_TRUE(coop.HasStartingLocation(slot)) << mission << ": slot " << slot;
            starts.push_back(PositionText(coop.GetStartingLocation(slot)));
        }
        // std::unique only finds neighbours that are equal, so the list is sorted first; it
        // returns the end exactly when no two starts are the same. The places are compared as
        // whole units.
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(std::unique(starts.begin(), starts.end()), starts.end()) << mission << ": one place each";
    }
}

// Each of the three missions builds a level with mobs in every chunk between the start and the exit and none
// in the start chunk, where the hero comes in; the gate's quota gives it two arenas, each with its worm.
TEST(LevelAssembly, EveryMissionsMiddleChunksHoldMobsAndTheStartChunkNone)
{
    tAssembly test;
    for (const char* mission : {"mission_outpost", "mission_mine", "mission_gate"})
    {
        for (uint32_t seed = 1; seed <= 6; ++seed)
        {
            SCOPED_TRACE(std::string(mission) + " seed " + std::to_string(seed));
            MXWorldImpl* world = test.Build(seed * 2654435761u, mission);
            ASSERT_NE(world, nullptr);
            // Chunk slots lie 2000 apart from 0: a mob belongs to the slot nearest to it.
            int mobs[5] = {};
            int worms = 0;
            for (MXActorEntry* actor : world->GetAllActors())
            {
                // The target dummy by the start is no foe: only the mob kinds count.
                if (!actor->GetActorCode<GHActorCode_GenericMob>() || !actor->m_pPrefab ||
                    !actor->m_pPrefab->m_strName.starts_with("mob_"))
                    continue;
                // Rounds to the nearest slot: a mob at x = 3100 gives 1.55 and counts for slot 2,
                // one at 2900 gives 1.45 and counts for slot 1. Slot 4 reaches from 7000 to just
                // under 9000.
                const int slot = static_cast<int>(std::lround(actor->m_vPosition.x / 2000.0f));
                // The range check keeps a mob outside the row of chunks from writing past the
                // array.
                if (slot >= 0 && slot < 5)
                    ++mobs[slot];
                // Worms are counted over the whole level as well as in their slot, because the
                // arenas they are compared with are counted by prefab and not by place.
                if (actor->m_pPrefab && actor->m_pPrefab->m_strName == "mob_worm")
                    ++worms;
            }
            const std::map<std::string, int> counts = ChunkCounts(*world);
            EXPECT_EQ(mobs[0], 0) << "no mob in the start chunk";
            for (int slot = 1; slot <= 3; ++slot)
                EXPECT_GE(mobs[slot], 2) << "slot " << slot;
            EXPECT_GE(mobs[4], 1) << "the exit's guards";
            const int arenas = counts.contains("chunk_arena") ? counts.at("chunk_arena") : 0;
            EXPECT_EQ(worms, arenas) << "a worm in every arena";
            if (std::string(mission) == "mission_gate")
            {
                EXPECT_GE(arenas, 2) << "the gate's minimum of arenas";
            }
        }
    }
}

TEST(LevelAssembly, AClientGivenTheHostsRecordBuildsTheHostsLevel)
{
    tAssembly test;
    // The mood is set before the host's level is built, so that the record has one to carry.
    test.m_Engine.Session()->SetMoodTag(GHProjectData_Tag::FindByName("mood_tense"));
    MXWorldImpl* host = test.Build(4242);
    ASSERT_NE(host, nullptr);
    const std::vector<std::string> hostLevel = LevelOf(*host);
    auto* spawn = static_cast<GHWorldCode_ClientWorldSpawn*>(
        host->GetWorldCode(*GHWorldCode_ClientWorldSpawn::GetStaticType()));
    ASSERT_NE(spawn, nullptr);
    // The test owns the record from here on. It is used long after the host's world has gone, once
    // for the matching client and once, cut short, for the refusal.
    std::unique_ptr<tInitalData_ClientWorldSpawn> record(spawn->MakeRecord());
    EXPECT_EQ(record->m_ulStartingSeed, 4242u);
    EXPECT_EQ(record->m_aSeed.size(), 5u) << "one seed per chunk slot";
    EXPECT_EQ(record->m_strMood, "mood_tense");

    // The client drew its own seed and mood; the host's record puts it on the host's.
    test.m_Engine.Session()->SetMoodTag(GHProjectData_Tag::FindByName("mood_calm"));
    // Had seed 99 happened to build the host's level, the match further down would prove nothing,
    // so the difference is asserted first.
    MXWorldImpl* client = test.Build(99);
    ASSERT_NE(LevelOf(*client), hostLevel);
    MXGameLogicInterface::GetInstance()->ActivateWorld(nullptr, nullptr);
    // The receiver is a local that the test adds to no world: what the record decides has to reach
    // the level that is activated next. Build is not used for that level, because it would set a
    // seed of the client's own after the record was applied.
    GHWorldCode_ClientWorldSpawn receiver;
    receiver.ApplyRecord(*record);
    client = static_cast<MXWorldImpl*>(
        MXGameLogicInterface::GetInstance()->ActivateWorld("mission_outpost", nullptr));
    EXPECT_EQ(LevelOf(*client), hostLevel);
    EXPECT_EQ(test.m_Engine.Session()->GetMoodTag(), GHProjectData_Tag::FindByName("mood_tense"));

    // A record whose seeds and prefabs do not pair up keeps no pairs and ends nothing.
    record->m_apPrefabs.pop_back();
    // A fresh receiver, so that no pairs from the good record can be mistaken for pairs of this
    // one, which has one prefab fewer than it was made with.
    GHWorldCode_ClientWorldSpawn refused;
    refused.ApplyRecord(*record);
    EXPECT_TRUE(refused.GetSelections().empty());
    EXPECT_TRUE(test.m_Log.Contains("seeds and prefabs must pair up"));
}

// Two effects of a chunk's place on one level: first what lying under ground does to its meshes
// and to the lights, then what distance from the focus does to its actors.
TEST(LevelAssembly, UndergroundChunksLeaveTheShadowPassAndOnlyChunksNearTheFocusUpdate)
{
    tAssembly test;
    MXWorldImpl* world = test.Build(77);
    ASSERT_NE(world, nullptr);
    // The middle slot lies under ground: its chunk's meshes cast no shadow, a surface chunk's do, and
    // its box is excluded from the lights.
    int underground = 0;
    int surface = 0;
    for (MXActorEntry* actor : world->GetAllActors())
    {
        auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
        if (!mesh || !mesh->GetPawn() || !actor->m_pEntryData || actor->m_pEntryData->m_strName != "ground")
            continue;
        // In this mask a set bit 4 means that the mesh casts no shadow, so the underground chunk
        // must have it and the surface chunk must not.
        const bool noShadow = (mesh->GetPawn()->m_ulVisibility & 4u) != 0;
        // The middle slot stands at x = 4000 and its chunk reaches 1000 to either side; the start
        // chunk is the one below 1000. Meshes of the other chunks are left out of both counts.
        if (actor->m_vPosition.x > 3000.0f && actor->m_vPosition.x < 5000.0f)
        {
            ++underground;
            EXPECT_TRUE(noShadow);
        }
        else if (actor->m_vPosition.x < 1000.0f)
        {
            ++surface;
            EXPECT_FALSE(noShadow);
        }
    }
    EXPECT_GE(underground + surface, 1);
    auto* lights = static_cast<MXWorldComponent_LightExclusionManager*>(
        world->GetWorldCode(*MXWorldComponent_LightExclusionManager::GetStaticType()));
    ASSERT_NE(lights, nullptr);
    std::vector<MXAABB> volumes;
    lights->GetManager()->GetVolumes(volumes);
    // Only the middle slot is an underground one, so there is exactly one volume. Its low side in
    // x is the chunk's own edge, 4000 - 1000 = 3000, while the padding shows in the top of y, 1000
    // + 120 = 1120.
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].m_vMin.x, 3000.0f);
    EXPECT_EQ(volumes[0].m_vMax.y, 1000.0f + 120.0f) << "raised by the configured padding";

    // A view around the start chunk: the far chunks sleep, and wake when the view reaches them.
    MXActorEntry* start = ChunkSlot(*world, "slot_start");
    MXActorEntry* exit = ChunkSlot(*world, "slot_exit");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(exit, nullptr);
    // The chunks' own actors; the sun above the level lies in no chunk's region.
    const auto hibernatingNear = [&](float x)
    {
        // Returns the sleeping actors first and the waking ones second. The 900 units to either
        // side stay inside one chunk, as slots lie 2000 apart, and replicas are left out of both
        // counts.
        int asleep = 0;
        int awake = 0;
        for (MXActorEntry* actor : world->GetAllActors())
            if (actor->m_vPosition.x > x - 900.0f && actor->m_vPosition.x < x + 900.0f &&
                std::fabs(actor->m_vPosition.z) < 900.0f && !actor->IsReplica())
                (actor->m_bHibernating ? asleep : awake) += 1;
        return std::pair(asleep, awake);
    };
    // Setting the regions puts nothing to sleep by itself; the world's next Update does, so each
    // change of focus is followed by one step before the counts are read.
    GHSetWorldUpdateRegions({0.0f, 0.0f, 0.0f}, 600.0f, 400.0f);
    world->Update(1.0f / 30.0f);
    EXPECT_EQ(hibernatingNear(0.0f).first, 0) << "the start chunk updates";
    EXPECT_GT(hibernatingNear(8000.0f).first, 0) << "the exit chunk sleeps";
    GHSetWorldUpdateRegions({8000.0f, 0.0f, 0.0f}, 600.0f, 400.0f);
    world->Update(1.0f / 30.0f);
    EXPECT_EQ(hibernatingNear(8000.0f).first, 0) << "the exit chunk is back";
    EXPECT_GT(hibernatingNear(0.0f).first, 0) << "the start chunk sleeps in its turn";
}

// The update region widens with the screen's proportions, while the view box keeps its width and
// changes its depth instead. Both are computed when the regions are set, so no world update is
// needed here.
TEST(LevelAssembly, TheCameraRegionsFollowTheScreenAndAMissingHeightKeepsTheSixteenTenthsProportions)
{
    tAssembly test;
    MXWorldImpl* world = test.Build(77);
    ASSERT_NE(world, nullptr);
    GHPlayerConfigSettings* settings = test.m_Engine.Session()->GetConfigSettings();
    ASSERT_NE(settings, nullptr);
    // The offset is a global that would reach later tests. It is put back at the end, and the
    // checks in between are all EXPECTs, which do not return early and so cannot skip that.
    const float savedOffset = g_fCameraZOffset;
    g_fCameraZOffset = 100.0f;
    struct tCase
    {
        uint32_t m_ulWidth;
        uint32_t m_ulHeight;
        // The screen's width to height divided by 1.6: 1920x1200 gives 1, 1920x1080 gives 1.778 /
        // 1.6 = 1.111. A height of 0 has no proportions to divide and has to come out as 1 too.
        float m_fK;
    };
    for (const tCase& c :
         {tCase{1920, 1200, 1.0f}, tCase{1920, 0, 1.0f}, tCase{1920, 1080, (1920.0f / 1080.0f) / 1.6f}})
    {
        settings->m_ulResolution_Width = c.m_ulWidth;
        settings->m_ulResolution_Height = c.m_ulHeight;
        GHSetWorldUpdateRegions({1000.0f, 0.0f, 500.0f}, 600.0f, 400.0f);
        const MXAABB& update = world->GetActiveUpdateRegion();
        // The distance from the focus to the region's edge is twice the view's half width, times
        // the factor: 1200 for the first two screens, about 1333 for 1920x1080.
        EXPECT_FLOAT_EQ(update.m_vMax.x - 1000.0f, 2.0f * 600.0f * c.m_fK)
            << c.m_ulWidth << "x" << c.m_ulHeight;
        EXPECT_FLOAT_EQ(update.m_vMin.z, 500.0f - 100.0f - 400.0f);
        const MXAABB& view = world->GetSchedulingRegion();
        EXPECT_FLOAT_EQ(view.m_vMax.x, 1600.0f) << "the view box is as wide as the view";
        // The far edge in z is 500 - 100 + 120 = 520 at a factor of 1; at 1.111 the 120 shrinks to
        // 108 and the edge lies at 508.
        EXPECT_FLOAT_EQ(view.m_vMax.z, 500.0f - 100.0f + 0.3f * 400.0f / c.m_fK)
            << "shifted by the offset too";
    }
    g_fCameraZOffset = savedOffset;
}

// Each row sets up one actor by hand and gives its component a single update, so the two ways of
// removal, by view and by timer, are judged apart.
TEST(LevelAssembly, DeleteOffscreenRemovesWhatTheLastViewDidNotSeeAndWhatOutlivesItsTimer)
{
    tAssembly test;
    MXWorldImpl* world = test.Build(77);
    ASSERT_NE(world, nullptr);
    MXProjectData_Core_Raw_ActorPrefab* prop = MXProjectData_Core_Raw_ActorPrefab::FindByName("prop");
    ASSERT_NE(prop, nullptr);
    struct tCase
    {
        const char* m_szWhat;
        bool m_bOffScreenKill;
        bool m_bSeen;
        bool m_bLinkMesh;
        bool m_bTimerKill;
        float m_fTimer;
        bool m_bRemoved;
    };
    // The first row also has a timer of 0 and stays, because its timer is not switched on. The
    // third counts as unseen although the mesh's bit is set, because the component has no mesh
    // linked to read it from.
    const tCase cases[] = {
        {"seen by the last view", true, true, true, false, 0.0f, false},
        {"not seen", true, false, true, false, 0.0f, true},
        {"no mesh to see", true, true, false, false, 0.0f, true},
        {"timer of 0", false, false, true, true, 0.0f, true},
        {"timer left", false, false, true, true, 5.0f, false},
    };
    for (const tCase& c : cases)
    {
        MXActorEntry* actor = world->CreateActor(prop, nullptr, nullptr, false, nullptr, false);
        ASSERT_NE(actor, nullptr);
        auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->GetPawn(), nullptr);
        // Bit 1 of the mask stands for "seen by the last view". The test sets or clears it itself,
        // since no frame is drawn here.
        if (c.m_bSeen)
            mesh->GetPawn()->m_ulVisibility |= 1u;
        else
            mesh->GetPawn()->m_ulVisibility &= ~1u;
        auto* offscreen = new GHActorComponent_DeleteOffscreen;
        actor->AddComponent(offscreen);
        offscreen->m_pMeshComponent = c.m_bLinkMesh ? mesh : nullptr;
        offscreen->m_bUseOffScreenKill = c.m_bOffScreenKill;
        offscreen->m_bUseTimerKill = c.m_bTimerKill;
        offscreen->m_fTimer = c.m_fTimer;
        // The component is updated directly and not through the world: one step takes a thirtieth
        // of a second, so 5 seconds are far from over, and an actor marked for removal is still
        // there to be read on the next line.
        offscreen->Update(1.0f / 30.0f);
        EXPECT_EQ(actor->m_bDestructionQueued, c.m_bRemoved) << c.m_szWhat;
    }
}

// A window leaves its mark in two places, the session's named areas and the world's update
// windows, and the two are taken back differently when its actor goes.
TEST(LevelAssembly, AnUpdateWindowAddsTheBoxAroundItsTurnedBoxAndTakesBackOnlyItsOwnRegion)
{
    tAssembly test;
    MXWorldImpl* world = test.Build(77);
    ASSERT_NE(world, nullptr);
    MXProjectData_Core_Raw_ActorPrefab* slot = MXProjectData_Core_Raw_ActorPrefab::FindByName("level_slot");
    ASSERT_NE(slot, nullptr);
    GHGameSession* session = test.m_Engine.Session();
    // The level may have areas and windows of its own, so the checks count from what was there
    // before.
    const size_t areasBefore = session->GetChunkBounds().size();
    std::vector<std::pair<MXAABB, uint32_t>> before;
    world->GetUpdateWindows(before);

    const auto window = [&](float yaw, float x)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = {x, 0.0f, 0.0f};
        transform.m_LocalTransform->m_vYPR = {yaw, 0.0f, 0.0f};
        transform.UpdateTransforms();
        MXActorEntry* actor = world->CreateActor(slot, &transform, nullptr, false, nullptr, false);
        auto* code = new GHActorCode_UpdateWindow;
        actor->AddActorCode(code);
        code->m_vBoxMin = {-100.0f, -100.0f, -10.0f};
        code->m_vBoxMax = {100.0f, 100.0f, 10.0f};
        code->m_strName = "window";
        // The code is added after CreateActor has run, so its start-up step is called by hand,
        // once the box and name it reads are set.
        code->Init_PreComponents(nullptr, &transform);
        return actor;
    };
    // The box is 200 by 200 seen along its turning axis; turned by 45 degrees it spans 200 *
    // 1.414, about 283, which is what the upright box around it must cover. The second window is
    // not turned and serves to show what stays behind.
    MXActorEntry* turned = window(45.0f, 20000.0f);
    window(0.0f, 30000.0f);
    std::vector<std::pair<MXAABB, uint32_t>> after;
    world->GetUpdateWindows(after);
    ASSERT_EQ(after.size(), before.size() + 2);
    ASSERT_EQ(session->GetChunkBounds().size(), areasBefore + 2);
    // The first new area sits at the old count. Its middle is x = 20000, so its two edges add up
    // to 40000. The reference points into the session's list and must not be read after the update
    // below empties it.
    const MXAABB& box = session->GetChunkBounds()[areasBefore].m_Bounds;
    EXPECT_GT(box.m_vMax.x - box.m_vMin.x, 200.0f) << "the box around the turned box is wider";
    EXPECT_NEAR(box.m_vMin.x + box.m_vMax.x, 40000.0f, 1.0f);

    // Destruction is only queued here; the window gives back its region during the update that
    // follows.
    world->QueueActorDestruction(turned);
    world->Update(1.0f / 30.0f);
    EXPECT_TRUE(session->GetChunkBounds().empty()) << "the named areas go as a whole";
    std::vector<std::pair<MXAABB, uint32_t>> left;
    world->GetUpdateWindows(left);
    EXPECT_EQ(left.size(), before.size() + 1) << "only its own region goes";
}

namespace
{
// A chunk whose prefab holds a chunk selector of its own before a dressing slot; tags and prefabs made here.
struct tNestedChunkFixture
{
    GHProjectData_Tag* Tag(const char* name)
    {
        // The tag lives on the heap and only its owner moves when the vector grows, so the pointer
        // handed out stays good for the fixture's life.
        auto& tag = m_apTags.emplace_back(std::make_unique<GHProjectData_Tag>());
        tag->m_strName = name;
        return tag.get();
    }
    // Makes a new record at every call, so no two lists share one.
    static GHProjectData_TagRef* Ref(GHProjectData_Tag* tag)
    {
        auto* reference = new GHProjectData_TagRef;
        reference->m_pTag = tag;
        return reference;
    }
    // One required tag and a weight of 1: only a prefab that carries the tag can be chosen. With
    // tags that only this fixture uses, the choice is certain whatever the seed.
    static GHProjectData_TagSelectionGroup* Group(GHProjectData_Tag* include)
    {
        auto* group = new GHProjectData_TagSelectionGroup;
        group->m_fWeight = 1.0f;
        group->m_apMustIncludeAllTags.push_back(Ref(include));
        return group;
    }
    // The record keeps the code as its base class, so the type passed beside it must be that of
    // the object really made.
    static void AddCode(MXArray<MXProjectData_Core_Raw_ActorEntryCode*>& codes, MXActorCode* data,
                        MXReflectedDataType* type)
    {
        auto* record = new MXProjectData_Core_Raw_ActorEntryCode;
        record->m_pDataType = type;
        record->m_pData = data;
        codes.push_back(record);
    }
    // The marker with its tag is what makes a prefab a chunk that a selector can find; the prefab
    // itself stays in the fixture's ownership.
    MXProjectData_Core_Raw_ActorPrefab* Chunk(const char* name, GHProjectData_Tag* tag)
    {
        auto& prefab = m_apPrefabs.emplace_back(std::make_unique<MXProjectData_Core_Raw_ActorPrefab>());
        prefab->m_strName = name;
        auto* marker = new GHActorCode_ChunkPrefab;
        marker->m_bIsDressed = true;
        marker->m_apTags.push_back(Ref(tag));
        AddCode(prefab->m_apActorCode, marker, GHActorCode_ChunkPrefab::GetReflectedDataType());
        return prefab.get();
    }
    // Chooses a chunk by one tag and, if given a filter, hands that tag to the dressings inside
    // the chunk. The nested selector gets none, so tags it failed to give back would show in the
    // outer chunk's dressing.
    static GHActorCode_ChunkSelector* Selector(GHProjectData_Tag* choose, GHProjectData_Tag* filter)
    {
        auto* selector = new GHActorCode_ChunkSelector;
        selector->m_bIsUndergroundChunk = false;
        selector->m_apSelectionChoices.push_back(Group(choose));
        if (filter)
            selector->m_apFilterTags.push_back(Ref(filter));
        return selector;
    }

    tNestedChunkFixture()
    {
        GHProjectData_Tag* outerTag = Tag("test_nested_outer");
        GHProjectData_Tag* innerTag = Tag("test_nested_inner");
        GHProjectData_Tag* filterTag = Tag("test_nested_filter");
        // The result is not kept: the nested selector finds this chunk by its tag.
        Chunk("test_nested_inner_chunk", innerTag);
        MXProjectData_Core_Raw_ActorPrefab* outer = Chunk("test_nested_outer_chunk", outerTag);
        // Entries are built last to first: the nested selector runs before the dressing slot.
        auto* dressing = new MXProjectData_Core_Raw_ActorEntry;
        dressing->m_strName = "dressing";
        // Away from the nested chunk at the origin, which gives the dressing's seed a position
        // other than zero to mix in.
        dressing->m_pTransform->m_LocalTransform->m_vPosition = {300, 0, 0};
        auto* slot = new GHActorCode_SubChunkSelector;
        slot->m_apFilterTags.push_back(Ref(filterTag));
        AddCode(dressing->m_apActorCode, slot, GHActorCode_SubChunkSelector::GetReflectedDataType());
        outer->m_apActors.push_back(dressing);
        auto* nested = new MXProjectData_Core_Raw_ActorEntry;
        nested->m_strName = "nested";
        AddCode(nested->m_apActorCode, Selector(innerTag, nullptr),
                GHActorCode_ChunkSelector::GetReflectedDataType());
        outer->m_apActors.push_back(nested);

        // The slot is a plain prefab without a chunk marker. Creating it runs the outer selector,
        // which builds the outer chunk, whose nested selector builds the inner one.
        m_pSlot = m_apPrefabs.emplace_back(std::make_unique<MXProjectData_Core_Raw_ActorPrefab>()).get();
        m_pSlot->m_strName = "test_nested_slot";
        AddCode(m_pSlot->m_apActorCode, Selector(outerTag, filterTag),
                GHActorCode_ChunkSelector::GetReflectedDataType());
    }

    // Prefabs before tags: the records point at the tags.
    std::vector<std::unique_ptr<GHProjectData_Tag>> m_apTags;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab>> m_apPrefabs;
    MXProjectData_Core_Raw_ActorPrefab* m_pSlot = nullptr;
};
} // namespace

// A chunk selector inside a chunk hands the outer chunk's generator and filter tags back when it is done:
// the outer chunk's later dressings still pass its filter and seed from its seed, on every peer alike.
TEST(LevelAssembly, ANestedChunkSelectorLeavesTheOuterChunksSeedAndTagsToItsLaterDressings)
{
    tAssembly test;
    MXWorldImpl* world = test.Build(77);
    ASSERT_NE(world, nullptr);
    {
        tNestedChunkFixture fixture;
        // The fixture's prefabs outlive the world's actors made from them.
        struct tEndWorld
        {
            // Declared after the fixture, so it is destroyed before it, and also when an ASSERT
            // leaves the block early. The actors are gone by the time their prefabs and tags are
            // freed.
            ~tEndWorld() { MXGameLogicInterface::GetInstance()->ActivateWorld(nullptr, nullptr); }
        } endWorld;
        // A copy taken before the slot is made, so that the last check can tell whether both
        // selectors took their tags back.
        const std::vector<GHProjectData_Tag*> levelTags = test.m_Engine.Session()->GetActiveSelectionTags();
        MXProjectData_Core_Raw_MXObjectTransform at;
        // Far off in z from the level's chunks, which lie along z = 0.
        at.m_LocalTransform->m_vPosition = {0, 0, 20000};
        at.UpdateTransforms();
        MXActorEntry* slot = world->CreateActor(fixture.m_pSlot, &at, nullptr, false, nullptr, false);
        ASSERT_NE(slot, nullptr);
        auto* outer = slot->GetActorCode<GHActorCode_ChunkSelector>();
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(outer->m_pChosenPrefab, nullptr);
        EXPECT_EQ(outer->m_pChosenPrefab->m_strName, "test_nested_outer_chunk");

        const GHActorCode_ChunkSelector* nested = nullptr;
        const GHActorCode_SubChunkSelector* dressing = nullptr;
        for (MXActorEntry* actor : world->GetAllActors())
        {
            if (actor->m_pEntryData && actor->m_pEntryData->m_strName == "nested")
                nested = actor->GetActorCode<GHActorCode_ChunkSelector>();
            if (actor->m_pEntryData && actor->m_pEntryData->m_strName == "dressing")
                dressing = actor->GetActorCode<GHActorCode_SubChunkSelector>();
        }
        ASSERT_NE(nested, nullptr);
        ASSERT_NE(nested->m_pChosenPrefab, nullptr) << "the nested selector must publish its own state";
        ASSERT_NE(dressing, nullptr);
        // The expected seed is worked out again from the outer chunk's seed and the dressing's
        // position. Had the nested selector left its own seed in force, the dressing would have
        // mixed from that one and the two would differ.
        EXPECT_EQ(dressing->m_ulSeed,
                  GHActorCode_SubChunkSelector::MixSeed(outer->m_ulSeed, dressing->m_vPosition, nullptr));
        EXPECT_EQ(test.m_Engine.Session()->GetActiveSelectionTags(), levelTags)
            << "the outer chunk's own go too";
    }
}
