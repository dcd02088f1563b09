// Shot records and world records as the world code and peers use them: the defaults the shooter relies
// on, independent copies of shot statistics, batches of at most 16 shots, the wire round trip, force
// limits, pattern mirroring and the check a joining client makes on the host's world data.
#include "GHNetworkTestSupport.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldCode_NavigationRequests.h"
#include "world/GHWorldCode_ProjectileShots.h"
#include "world/GHWorldCodes.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records are made either through their reflected constructor or with plain new, then checked
// against literal expected values. The two templates pair reflected creation with reflected
// destruction, and QueueOf builds numbered shot entries for the batching test. Tests that create,
// clone or encode through reflection call GHTestReflection() first. The round-trip test also
// installs a network type table and empties it again at its end, so that state does not carry over
// to whatever runs next.
template <typename T> T* CreateInPlace()
{
    return static_cast<T*>(T::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
}

// Releases an object through the same constructor object that CreateInPlace took it from; plain
// delete is not used on such objects.
template <typename T> void DestroyInPlace(T* object)
{
    T::GetReflectedDataType()->GetObjectConstructor()->Destroy(object);
}

// An entry's id is its position, so a count of 17 gives ids 0 to 16, and all entries are built
// from one source shot. Callers do not free the entries: GHSendProjectileShotQueue empties the
// queue.
MXArray<GHNetwork_CreateProjectileShot_Entry*> QueueOf(uint32_t count)
{
    MXArray<GHNetwork_CreateProjectileShot_Entry*> queue;
    GHWorld_ProjectileShotData shot;
    shot.m_pProjectileShotInfo = new GHWorld_ProjectileShotInfo;
    for (uint32_t i = 0; i < count; ++i)
        queue.push_back(GHCreateProjectileShotEntry(static_cast<uint16_t>(i), shot));
    return queue;
}
} // namespace

TEST(ShotRecords, ConstructInPlaceGivesTheDefaultsShootersRelyOn)
{
    GHTestReflection();
    // In spite of the name CreateZeroed, the object must come out with its non-zero defaults, not
    // just cleared memory.
    auto* entry = CreateInPlace<GHNetwork_CreateProjectileShot_Entry>();
    // The unset id cannot be 0, which is a usable id: QueueOf numbers its entries from 0.
    EXPECT_EQ(entry->m_usActorNetworkId, 0xFFFF);
    const GHWorld_ProjectileShotData& shot = entry->m_shotData;
    EXPECT_TRUE(shot.m_bMirrored);
    EXPECT_TRUE(shot.m_shotData.m_bShootInLocalSpace);
    EXPECT_EQ(shot.m_shotData.m_fSalvoDelay, 0.0f);
    EXPECT_EQ(shot.m_pProjectileShotInfo, nullptr);
    const tOverdriveBonusData& bonus = shot.m_overdriveData;
    // Comparing all seven values as one vector ties each to its position. The first five start at
    // 1.0f, while projectile size and force class start at 0.0f. A force class of 0 adds nothing
    // to the sum, which is why 1 + 2 gives 3 in the force class test below.
    EXPECT_EQ(
        (std::vector<float>{bonus.m_fRateOfFire, bonus.m_fProjectileSpeed, bonus.m_fEffectProcChanceMult,
                            bonus.m_fForceValue, bonus.m_fArcPullCooldownReduction, bonus.m_fProjectileSize,
                            bonus.m_fForceClass}),
        (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(bonus.m_bPiercing);
    DestroyInPlace(entry);

    auto* info = CreateInPlace<GHWorld_ProjectileShotInfo>();
    EXPECT_TRUE(info->m_bIsPrimaryWeapon);
    EXPECT_EQ(info->m_fCurrentChargeTicks, 1.0f);
    EXPECT_EQ(info->m_fHealthModifier, 1.0f);
    EXPECT_EQ(info->m_fAmmoRegenManualMultiplier, 1.0f);
    EXPECT_EQ(info->m_fProcReadiness_RechargeCap, 1.0f);
    EXPECT_EQ(info->m_ulElementMask, 0u);
    EXPECT_EQ(info->m_pShotPattern, nullptr);
    EXPECT_TRUE(info->m_apProcShotPatterns.empty());
    DestroyInPlace(info);

    auto* arc = CreateInPlace<GHWorldComponent_ArcConnectorDatagram_S2P>();
    EXPECT_FALSE(arc->m_bHasClosestPlayer);
    EXPECT_EQ(arc->m_vPosition.x, 0.0f);
    DestroyInPlace(arc);
}

TEST(ShotRecords, ShotInformationHasOneMemberPerStatisticInItsFixedOrder)
{
    MXReflectedDataType* type = GHWorld_ProjectileShotInfo::GetReflectedDataType();
    // An ASSERT, because the lookups below index up to 54 and would run past the end of a shorter
    // list.
    ASSERT_EQ(type->GetMemberCount(), 55u);
    const auto& members = type->GetMembers();
    EXPECT_STREQ(members[0]->m_strName.c_str(), "m_fPerkDmgMod");
    // An array member is listed once per element: index 0 sits at 43 and index 2 at 45. Adding or
    // removing a statistic ahead of these shifts every later position and fails the checks here.
    EXPECT_STREQ(members[43]->m_strName.c_str(), "m_pfShooterPerkMod[ 0 ]");
    EXPECT_STREQ(members[45]->m_strName.c_str(), "m_pfShooterPerkMod[ 2 ]");
    EXPECT_STREQ(members[54]->m_strName.c_str(), "m_bHasProcableShotEffects");
    EXPECT_EQ(GHWorld_ProjectileShotData::GetReflectedDataType()->GetMemberCount(), 20u);
}

TEST(ShotRecords, AQueuedEntryOwnsItsOwnCopyOfTheShotInformation)
{
    GHTestReflection();
    GHWorld_ProjectileShotData shot;
    shot.m_fAngle = 30.0f;
    shot.m_bMirrored = false;
    shot.m_pProjectileShotInfo = new GHWorld_ProjectileShotInfo;
    shot.m_pProjectileShotInfo->m_fDamagePerShot = 4.0f;
    GHNetwork_CreateProjectileShot_Entry* entry = GHCreateProjectileShotEntry(7, shot);
    // Changes the source after the entry exists. If the entry had kept the pointer instead of
    // copying, it would now read 9 and not 4.
    shot.m_pProjectileShotInfo->m_fDamagePerShot = 9.0f;

    EXPECT_EQ(entry->m_usActorNetworkId, 7);
    EXPECT_EQ(entry->m_shotData.m_fAngle, 30.0f);
    EXPECT_FALSE(entry->m_shotData.m_bMirrored);
    ASSERT_NE(entry->m_shotData.m_pProjectileShotInfo, nullptr);
    EXPECT_NE(entry->m_shotData.m_pProjectileShotInfo, shot.m_pProjectileShotInfo);
    EXPECT_EQ(entry->m_shotData.m_pProjectileShotInfo->m_fDamagePerShot, 4.0f);
    // Deleting the entry must leave the source's shot information alone, since that is still
    // deleted separately below.
    delete entry;

    delete shot.m_pProjectileShotInfo;
    // Cleared so that the next entry is built from a null pointer, not from the freed one. A shot
    // without information is valid, and its entry carries null as well.
    shot.m_pProjectileShotInfo = nullptr;
    entry = GHCreateProjectileShotEntry(1, shot);
    EXPECT_EQ(entry->m_shotData.m_pProjectileShotInfo, nullptr);
    delete entry;
}

TEST(ShotRecords, AFramesQueueGoesInBatchesOfAtMostSixteenAndIsEmptied)
{
    GHTestReflection();
    struct Case
    {
        uint32_t queued;
        std::vector<uint32_t> batches;
    };
    // An empty queue must not produce an empty batch: 0 entries give no call at all. 16 fills one
    // batch exactly, 17 spills a single entry into a second, and 40 splits into 16 + 16 + 8.
    for (const Case& c :
         {Case{0, {}}, Case{1, {1}}, Case{16, {16}}, Case{17, {16, 1}}, Case{40, {16, 16, 8}}})
    {
        SCOPED_TRACE(c.queued);
        MXArray<GHNetwork_CreateProjectileShot_Entry*> queue = QueueOf(c.queued);
        std::vector<uint32_t> sizes;
        std::vector<uint16_t> order;
        // The callback notes sizes and ids and keeps no entry pointers, because the entries are
        // freed as part of the send.
        GHSendProjectileShotQueue(queue,
                                  [&](const GHNetwork_CreateProjectileShot_P2P& batch)
                                  {
                                      sizes.push_back(static_cast<uint32_t>(batch.m_apRequests.size()));
                                      for (const GHNetwork_CreateProjectileShot_Entry* entry :
                                           batch.m_apRequests)
                                          order.push_back(entry->m_usActorNetworkId);
                                  });
        EXPECT_EQ(sizes, c.batches);
        // Ids equal queue positions, so this also covers batch boundaries: with 17 queued, the
        // second batch must start with id 16. The size check above is what proves that none are
        // missing.
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], i) << "entries go in queue order";
        EXPECT_TRUE(queue.empty());
    }
    // Without a network session nothing goes out, and the entries are still freed.
    MXArray<GHNetwork_CreateProjectileShot_Entry*> queue = QueueOf(3);
    GHSendProjectileShotQueue(queue, nullptr);
    EXPECT_TRUE(queue.empty());
}

TEST(ShotRecords, ABatchAndTheArcConnectorStateRoundTripBetweenPeers)
{
    GHTestReflection();
    MXReflectedDataType* batchType = GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType();
    MXReflectedDataType* arcType = GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType();
    // The result is dropped, so the call counts for its effect alone. Like the two lookups above,
    // it comes before the type table is installed.
    GHWorld_ProjectileShotInfo::GetReflectedDataType();
    GHInstallHostTypeTable();
    auto* batch = CreateInPlace<GHNetwork_CreateProjectileShot_P2P>();
    // Two different ids give the entries different contents (angles 30 and 120, z of 3 and 12), so
    // swapped or merged entries would fail the deep comparison.
    for (uint16_t id : {3, 12})
    {
        auto* entry = new GHNetwork_CreateProjectileShot_Entry;
        entry->m_usActorNetworkId = id;
        entry->m_shotData.m_fAngle = id * 10.0f;
        entry->m_shotData.m_vPosition = {1.0f, 2.0f, static_cast<float>(id)};
        entry->m_shotData.m_pProjectileShotInfo = new GHWorld_ProjectileShotInfo;
        GHFillMembers(entry->m_shotData.m_pProjectileShotInfo,
                      GHWorld_ProjectileShotInfo::GetReflectedDataType(), id);
        // The batch takes over the entry and its shot information; destroying the batch below is
        // their release.
        batch->m_apRequests.push_back(entry);
    }
    const std::vector<uint8_t> bytes = GHEncode(batch, batchType);
    MXReflectedDataType* receivedType = nullptr;
    void* received = GHDecode(bytes, &receivedType);
    ASSERT_NE(received, nullptr);
    // The decoder is not told what to expect: it reports the type it found in the bytes.
    EXPECT_EQ(receivedType, batchType);
    EXPECT_TRUE(GHDeepEqual(batch, received, batchType));
    batchType->GetObjectConstructor()->Destroy(received);
    DestroyInPlace(batch);

    // Lives on the stack, so only the decoded copy needs destroying.
    GHWorldComponent_ArcConnectorDatagram_S2P farewell;
    farewell.m_usActorId = GHWorldComponent_ArcConnectorDatagram_S2P::kNoActor;
    received = GHDecode(GHEncode(&farewell, arcType), &receivedType);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(static_cast<GHWorldComponent_ArcConnectorDatagram_S2P*>(received)->m_usActorId, 0xFFFF);
    EXPECT_TRUE(GHDeepEqual(&farewell, received, arcType));
    arcType->GetObjectConstructor()->Destroy(received);
    // Empties the table installed above, which would otherwise stay in the shared reflection
    // object for later tests.
    GHTestReflection()->SetNetworkTypeTable({});
}

TEST(ShotRecords, ForceClassAddsUpToTheLimitOfFive)
{
    tOverdriveBonusData bonus;
    EXPECT_EQ(GHGetCombinedForceClass(GH_FORCECLASS_1, 2, bonus), 3);
    bonus.m_fForceClass = 2.0f;
    // The three parts add up to 2 + 3 + 2 = 7, which is cut to 5. The next case, 0 + 1 + 2 = 3,
    // stays under the limit and is returned as it is.
    EXPECT_EQ(GHGetCombinedForceClass(GH_FORCECLASS_2, 3, bonus), 5);
    EXPECT_EQ(GHGetCombinedForceClass(GH_FORCECLASS_0, 1, bonus), 3);
}

TEST(ShotRecords, APatternMirrorsOnlyForAimsStrictlyBetween90And270Degrees)
{
    GHTestReflection();
    GHProjectData_ShotPattern pattern;
    struct Case
    {
        float aim;
        bool mirrored;
    };
    // Aims outside 0 to 360 are wrapped before the test: -180 and 540 both count as 180 and
    // mirror, while -90 counts as 270, which is on the excluded boundary.
    for (const Case& c : {Case{0.0f, false}, Case{90.0f, false}, Case{90.5f, true}, Case{180.0f, true},
                          Case{270.0f, false}, Case{-180.0f, true}, Case{540.0f, true}, Case{-90.0f, false}})
    {
        SCOPED_TRACE(c.aim);
        EXPECT_EQ(pattern.IsMirrored(c.aim), c.mirrored);
    }
    pattern.m_bMirroring = false;
    // Switching mirroring off overrides the aim, even at 180 where it would otherwise apply.
    EXPECT_FALSE(pattern.IsMirrored(180.0f));

    pattern.m_bMirroring = true;
    GHProjectData_ShotPattern_Element element;
    element.m_fProjAngle = 10.0f;
    // In local space the element's angle is applied relative to the aim, and mirroring turns its
    // sign: 180 - 10 = 170. Aiming at 0 does not mirror, so the result is 0 + 10 = 10.
    EXPECT_EQ(pattern.GetShotAngle(element, 180.0f), 170.0f);
    EXPECT_EQ(pattern.GetShotAngle(element, 0.0f), 10.0f);
    element.m_bShootInLocalSpace = false;
    // Outside local space the aim is not added, but it still decides the mirroring: 10 becomes
    // -10.
    EXPECT_EQ(pattern.GetShotAngle(element, 180.0f), -10.0f);
}

TEST(ShotRecords, AShotPatternOwnsItsElementsAndStartsWithItsDesignDefaults)
{
    GHTestReflection();
    auto* pattern = CreateInPlace<GHProjectData_ShotPattern>();
    EXPECT_EQ(pattern->m_strName, "[DEFAULT]");
    EXPECT_TRUE(pattern->m_bMirroring);
    EXPECT_TRUE(pattern->m_bRestartFireEffectWithShot);
    EXPECT_STREQ(MXEnumConverter<eGHVibration>::Get().GetString(pattern->m_eVibrationEffect), "[NONE]");
    // The pattern owns the element from here on and frees it when destroyed.
    pattern->m_apElements.push_back(new GHProjectData_ShotPattern_Element);
    // Clones own their elements: destroying both frees each once.
    MXReflectedDataType* type = GHProjectData_ShotPattern::GetReflectedDataType();
    auto* copy = static_cast<GHProjectData_ShotPattern*>(GHTestReflection()->Clone(pattern, type));
    // An ASSERT, because the next line reads element 0 of the copy.
    ASSERT_EQ(copy->m_apElements.size(), 1u);
    EXPECT_NE(copy->m_apElements[0], pattern->m_apElements[0]);
    DestroyInPlace(copy);
    DestroyInPlace(pattern);
}

TEST(ClientWorldSpawn, SeedsWithoutTheirPrefabsAreRefusedWithAWarningNotAFatalError)
{
    tInitalData_ClientWorldSpawn data;
    EXPECT_TRUE(data.IsConsistent());
    data.m_aSeed = {1u, 2u, 3u};
    data.m_apPrefabs = {nullptr, nullptr};
    // Three seeds against two prefabs is inconsistent. The check compares counts and does not look
    // at the pointers: a third null entry is enough to make it pass, and empty data passes as 0
    // against 0.
    EXPECT_FALSE(data.IsConsistent());
    data.m_apPrefabs.push_back(nullptr);
    EXPECT_TRUE(data.IsConsistent());
}

TEST(LevelTemplate, AZeroFilledTemplateIsAnEligibleUntypedMissionOfTheWholeDifficultyRange)
{
    GHTestReflection();
    MXReflectedDataType* type = GHWorldCode_LevelTemplate::GetReflectedDataType();
    ASSERT_EQ(type->GetMemberCount(), 21u);
    auto* level = static_cast<GHWorldCode_LevelTemplate*>(type->GetObjectConstructor()->CreateZeroed());
    EXPECT_EQ(level->m_fFrequencyWeight, 1.0f);
    EXPECT_EQ(level->m_ulMinDifficulty, 0u);
    EXPECT_EQ(level->m_ulMaxDifficulty, 100u);
    EXPECT_STREQ(MXEnumConverter<eMissionIcon>::Get().GetString(level->m_eMissionIcon), "missiontype_none");
    // The closing entry has a different name from the default icon, so a default that wrongly
    // landed one past the last value would show up in the check above.
    EXPECT_STREQ(MXEnumConverter<eMissionIcon>::Get().GetString(MISSIONTYPE_COUNT), "[NONE]");
    EXPECT_FALSE(level->m_bIsGateMission || level->m_bIsTutorialLevel);
    type->GetObjectConstructor()->Destroy(level);
}

TEST(WorldCodes, TheMemberlessWorldCodesStoreNothingAndShowInTheEditorTree)
{
    GHTestReflection();
    for (MXReflectedDataType* type : {GHWorldCode_AmbientAudioPlayer::GetReflectedDataType(),
                                      GHWorldCode_NavigationRequests::GetReflectedDataType(),
                                      GHWorldCode_ProjectileShots::GetReflectedDataType(),
                                      GHWorldCode_LightFlagManager::GetReflectedDataType(),
                                      GHWorldCode_MusicAudioPlayer::GetReflectedDataType()})
    {
        SCOPED_TRACE(type->GetName());
        EXPECT_EQ(type->GetMemberCount(), 0u);
        EXPECT_NE(type->GetAttribute<MXAttribute_NoSkipVirtualNode>(), nullptr);
        MXReflectedDataType::ObjectConstructorBase* constructor = type->GetObjectConstructor();
        // Creating and destroying must work for a type with no members too.
        constructor->Destroy(constructor->CreateZeroed());
    }
}
