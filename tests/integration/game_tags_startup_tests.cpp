// The game's tags, mob components and ragdoll meshes on the booted engine: the sample's contact tags are
// found by value (one loaded later only after the game-logic process attaches again), the session links
// the tag trees, "By Tag" offers every loaded tag, and the mobs and ragdolls keep their references.
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHRagdollMeshs.h"
#include "projectdata/GHTags.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// Boots the sample engine once and holds several kinds of loaded data against that single boot, so
// the sections share its state and run in a fixed order. Contact tags come first, because that
// part restarts a framework instance. Tag ancestry, the offered choices, the mob records and the
// ragdoll table are then read from whatever that restart left behind. A short run of the loop and
// the shutdown close the test. Most checks compare pointers, so a reference has to lead to the
// very object a lookup by name returns.
TEST(GameTagsAtStartup, ContactTagsAreFoundByValueTagTreesLinkAndMobsAndRagdollsKeepTheirReferences)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScratchFolder userData;
    // Set before the boot, so anything that reads XDG_DATA_HOME during start-up gets the scratch
    // folder. Locals end in reverse order, so this one goes before the folder whose path it holds.
    tScopedEnv xdg{"XDG_DATA_HOME", userData.Path().string()};
    tSampleEngine engine = BootSampleEngine(true, true);

    auto* mob = MXProjectData_ContactTag::FindByName("mob");
    ASSERT_NE(mob, nullptr) << "the sample's contact tag";
    EXPECT_EQ(GHGetContactTag(GH_TAG_MOB), mob);
    EXPECT_EQ(GHGetContactTag(GH_TAG_PLAYER), MXProjectData_ContactTag::FindByName("player"));
    EXPECT_EQ(GHGetContactTag(GH_TAG_NEUTRAL), nullptr) << "the sample has none";
    // Registered after the names were resolved: still null until the game-logic process attaches again.
    auto* late = new MXProjectData_ContactTagTopLevel;
    auto* neutral = new MXProjectData_ContactTag;
    neutral->m_strName = "neutral";
    late->m_apTags.push_back(neutral);
    // The tag now exists by name, yet the lookup by value still gives null: it answers from what
    // was resolved earlier and does not search again on each call.
    EXPECT_EQ(GHGetContactTag(GH_TAG_NEUTRAL), nullptr);
    const auto& instances = engine.m_pFramework->GetActiveInstances();
    const auto kelvaran = std::find_if(instances.begin(), instances.end(),
                                       [](auto* instance) { return instance->m_strName == "Kelvaran"; });
    ASSERT_NE(kelvaran, instances.end());
    // The pointer is copied out of the iterator first, so nothing below depends on the list of
    // active instances staying unchanged through the deactivation.
    MXProjectData_Core_FrameworkInstance* instance = *kelvaran;
    engine.m_pFramework->DeactivateInstance(instance);
    engine.m_pFramework->ActivateInstance("Kelvaran", nullptr);
    EXPECT_EQ(GHGetContactTag(GH_TAG_NEUTRAL), neutral);
    // Resolving again has to give the same object for names that were already found, not just fill
    // in the new one.
    EXPECT_EQ(GHGetContactTag(GH_TAG_MOB), mob);
    delete late;

    // The session attached after the data: tag filters take a tag's ancestors.
    auto* biome = GHProjectData_Tag::FindByName("biome");
    auto* lavaCave = GHProjectData_Tag::FindByName("lava_cave");
    ASSERT_NE(biome, nullptr);
    ASSERT_NE(lavaCave, nullptr);
    EXPECT_TRUE(lavaCave->MatchesFilter(biome));
    EXPECT_TRUE(lavaCave->MatchesFilter(GHProjectData_Tag::FindByName("cave")));
    // The negative case: "forest" is loaded too, as the label list below shows, but lies outside
    // lava_cave's ancestry, so a filter that let everything through would fail here.
    EXPECT_FALSE(lavaCave->MatchesFilter(GHProjectData_Tag::FindByName("forest")));
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
    GHProjectData_ChunkSpawnQuota::GetReflectedDataType()
        ->GetAttribute<MXAttribute_CtorByContext>()
        ->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
    std::vector<std::string> labels;
    for (const auto& choice : choices)
        labels.push_back(choice->GetLabel());
    // Sorting starts at the second label, so "NONE" must already be first as delivered, while the
    // tags may come in any order.
    std::sort(labels.begin() + 1, labels.end());
    // The order is by character code: capitals precede lower case, so "TAG_Mission_Story_Side"
    // comes before "biome", and a prefix such as "chunk" precedes "chunk_arena". A tag added to
    // the sample data needs its entry at that place.
    EXPECT_EQ(labels, (std::vector<std::string>{"NONE",
                                                "Tag: TAG_Mission_Primary_Defend",
                                                "Tag: TAG_Mission_Primary_Traverse_Kill",
                                                "Tag: TAG_Mission_Secondary_Collect",
                                                "Tag: TAG_Mission_Secondary_Kill",
                                                "Tag: TAG_Mission_Secondary_TimeLimit",
                                                "Tag: TAG_Mission_Story_Main",
                                                "Tag: TAG_Mission_Story_Side",
                                                "Tag: biome",
                                                "Tag: boss_room",
                                                "Tag: cave",
                                                "Tag: chunk",
                                                "Tag: chunk_arena",
                                                "Tag: chunk_corridor",
                                                "Tag: chunk_exit",
                                                "Tag: chunk_gap",
                                                "Tag: chunk_start",
                                                "Tag: dressing",
                                                "Tag: dressing_arch",
                                                "Tag: dressing_crates",
                                                "Tag: dressing_pillars",
                                                "Tag: filter_cave",
                                                "Tag: filter_surface",
                                                "Tag: forest",
                                                "Tag: lava_cave",
                                                "Tag: mood_calm",
                                                "Tag: mood_deep",
                                                "Tag: mood_tense",
                                                "Tag: open_Left_TRUE",
                                                "Tag: open_Right_TRUE"}));

    auto* goblin = GHMobComponent_Body::FindByName("sample_goblin");
    ASSERT_NE(goblin, nullptr);
    EXPECT_EQ(goblin->m_eMovementType, MOBMOVEMENT_GROUND_JUMPER);
    EXPECT_EQ(goblin->m_eWeightClass, GH_WEIGHTCLASS_2);
    // Starts at the count value, so the name check below relies on the call having written a real
    // category.
    eKillCategory category = KILLCATEGORY_COUNT;
    ASSERT_TRUE(goblin->GetCountedKillCategory(category));
    EXPECT_STREQ(MXEnumConverter<eKillCategory>::Get().GetString(category), "goblin_melee");
    EXPECT_EQ(goblin->m_ulNumHealthStages, 2u);
    EXPECT_EQ(goblin->m_fMoveSpeed_Alarmed, 650.0f);
    EXPECT_EQ(goblin->m_fMoveSpeed_Idle, 500.0f) << "unwritten values keep their defaults";
    EXPECT_EQ(goblin->m_pMultiplayerDamageScaler,
              GHProjectData_MultiplayerDamageScaler::FindByName("sample_linear"));
    // The comparison above would also pass with null on both sides; this rules that out.
    EXPECT_NE(goblin->m_pMultiplayerDamageScaler, nullptr);
    auto* blaster = GHMobComponent_Weapon::FindByName("sample_blaster");
    ASSERT_NE(blaster, nullptr);
    EXPECT_NE(blaster->m_pShotPattern, nullptr);
    EXPECT_EQ(blaster->m_pShotPattern, GHProjectData_ShotPattern::FindByName("sample_burst"));
    EXPECT_EQ(blaster->m_fMinFireAngle, -45.0f);
    EXPECT_EQ(blaster->m_RangedTiming.m_pfMoveSpeed[ATTACK_COMMITTED], 500.0f);

    MXResource* ragdolls = engine.m_pResources->GetResourceByName(
        GHResourceDescriptor_RagdollMeshs::GetInstance(), "sample_ragdolls", false);
    ASSERT_NE(ragdolls, nullptr);
    // The cast is unchecked and rests on the resource having been requested through the ragdoll
    // descriptor.
    auto* root = static_cast<GHProjectData_RagdollMeshsTopLevel*>(ragdolls->GetCommonRawData());
    ASSERT_NE(root, nullptr);
    // Stops the test on any other size, since the lines below index element 0.
    ASSERT_EQ(root->m_apMeshs.size(), 1u);
    ASSERT_NE(root->m_apMeshs[0], nullptr);
    EXPECT_NE(root->m_apMeshs[0]->m_pMesh, nullptr) << "found after the later pass loaded it";
    EXPECT_NE(root->m_apMeshs[0]->m_pPhysics, nullptr);
    EXPECT_EQ(root->m_apMeshs[0]->m_pHeroClass, nullptr);

    // The limit has to be set before the loop starts, so that RunLoop returns after two frames.
    engine.m_pFramework->SetFrameLimit(2);
    engine.m_pFramework->RunLoop();
    ShutdownWithPads(engine);
    // The resources are deleted by the test itself, and only once the engine has shut down.
    delete engine.m_pResources;
}
