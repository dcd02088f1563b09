// The game's actor codes and components as prefabs store them and peers replicate them: declarations and
// defaults, the sub-chunk choice, what the networked components hand a client, and the aim turret's angle
// controller.
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "TypeManager/MXTypeManager.h"
#include "actorcode/GHActorCodes.h"
#include "actorcode/interactable/GHActorCode_BonusPickup.h"
#include "actorcomponents/GHActorComponents.h"
#include "projectdata/GHTrailInfo.h"
#include "world/MXWorldNetworkMessages.h"
#include "world/MXWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds the object through the constructor of T's reflected type, so a test gets what type-driven
// creation yields and not what a plain new would give. The caller owns the result and hands it
// back through Destroy, not delete.
template <typename T> T* CreateZeroed()
{
    return static_cast<T*>(T::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
}

// Counterpart of CreateZeroed, which releases through the same reflected constructor that made the
// object.
template <typename T> void Destroy(T* object)
{
    // The pointer comes in by value and is copied again here, so the caller's own variable keeps
    // its old address and must not be used afterwards.
    void* raw = object;
    T::GetReflectedDataType()->GetObjectConstructor()->Destroy(raw);
}

// Linear search by exact name over the reflected members, giving the first match or nullptr. A
// misspelt or renamed member therefore shows up as nullptr, which is why the callers mostly assert
// on the result before reading attributes.
const MXReflectedPrimitive* FindMember(MXReflectedDataType* type, const char* name)
{
    for (const MXReflectedPrimitive* member : type->GetMembers())
        if (std::strcmp(member->GetName(), name) == 0)
            return member;
    return nullptr;
}
} // namespace

// Walks one table row per class and compares the static type info, the type manager's entry and
// the reflected attributes. The four actor codes expect no network flag, seven components expect
// it, and the last two components expect neither flag.
TEST(ActorTypes, EveryCodeAndComponentIsAClassActorBuildCanMakeWithTheNetworkFlagOnlyWhereItReplicates)
{
    // Reflection and the component declarations come before the loop, because the loop looks
    // classes up by name in the type manager.
    GHTestReflection();
    GHDeclareActorComponentTypes();
    struct Case
    {
        // The getter returns the address of the type info pointer, not the pointer itself, hence
        // the extra dereference when the loop reads it.
        MXTypeInfo** (*staticType)();
        MXReflectedDataType* (*reflected)();
        const char* parent;
        bool network;
        bool noSkipVirtualNode;
    };
    const Case cases[] = {
        {&GHActorCode_ElementalArc::GetStaticType, &GHActorCode_ElementalArc::GetReflectedDataType,
         "MXActorCode", false, true},
        {&GHActorCode_ElementalArcTarget::GetStaticType,
         &GHActorCode_ElementalArcTarget::GetReflectedDataType, "MXActorCode", false, true},
        {&GHActorCode_SubChunkPrefab::GetStaticType, &GHActorCode_SubChunkPrefab::GetReflectedDataType,
         "MXActorCode", false, true},
        {&GHActorCode_BonusPickup::GetStaticType, &GHActorCode_BonusPickup::GetReflectedDataType,
         "MXActorCode", false, true},
        {&GHActorComponent_AmbientAudioRegion::GetStaticType,
         &GHActorComponent_AmbientAudioRegion::GetReflectedDataType, "MXActorComponentCode", true, true},
        {&GHActorComponent_MusicAudioRegion::GetStaticType,
         &GHActorComponent_MusicAudioRegion::GetReflectedDataType, "MXActorComponentCode", true, true},
        {&GHActorComponent_Trail::GetStaticType, &GHActorComponent_Trail::GetReflectedDataType,
         "MXActorComponentCode", true, true},
        {&GHActorComponent_HealthBar::GetStaticType, &GHActorComponent_HealthBar::GetReflectedDataType,
         "MXActorComponentCode", true, true},
        {&GHActorComponent_BodyShield::GetStaticType, &GHActorComponent_BodyShield::GetReflectedDataType,
         "MXActorComponentCode", true, true},
        {&GHActorComponent_ElementalArc::GetStaticType, &GHActorComponent_ElementalArc::GetReflectedDataType,
         "MXActorComponentCode", true, true},
        {&GHActorComponent_AimTurret::GetStaticType, &GHActorComponent_AimTurret::GetReflectedDataType,
         "MXActorComponentCode", true, true},
        {&GHActorComponent_DeleteOffscreen::GetStaticType,
         &GHActorComponent_DeleteOffscreen::GetReflectedDataType, "MXActorComponentCode", false, false},
        {&GHActorComponent_AttractedToPlayer::GetStaticType,
         &GHActorComponent_AttractedToPlayer::GetReflectedDataType, "MXActorComponentCode", false, false},
    };
    for (const Case& c : cases)
    {
        MXReflectedDataType* type = c.reflected();
        SCOPED_TRACE(type->GetName());
        const MXTypeInfo* info = *c.staticType();
        // Stops the test on null, since the checks below call through info.
        ASSERT_NE(info, nullptr);
        // Compares addresses: the name must lead to the very same type info, not to an equal
        // second registration.
        EXPECT_EQ(MXTypeManagerImpl::GetInstance()->FindTypeByName(type->GetName()), info);
        EXPECT_TRUE(info->IsDerivedFrom(MXTypeManagerImpl::GetInstance()->FindTypeByName(c.parent)));
        EXPECT_EQ(type->GetAttribute<MXAttribute_Network>() != nullptr, c.network);
        EXPECT_EQ(type->GetAttribute<MXAttribute_NoSkipVirtualNode>() != nullptr, c.noSkipVirtualNode);
        // A prefab's component record made "By Type" holds a zeroed object of the class.
        MXProjectData_Core_Raw_ActorComponent record(info);
        // The record was given just the static type info, so this shows it finding the matching
        // reflected type by itself.
        EXPECT_EQ(record.m_pDataType, type);
        EXPECT_NE(record.m_pData, nullptr);
    }
    EXPECT_TRUE(GHActorCode_ElementalArc::GetReflectedDataType()->GetMembers().empty());
    // A query for the attribute base finds any attribute at all.
    EXPECT_EQ(GHActorComponent_DeleteOffscreen::GetReflectedDataType()->GetAttribute<MXAttribute>(), nullptr);
    EXPECT_EQ(GHActorComponent_AttractedToPlayer::GetReflectedDataType()->GetAttribute<MXAttribute>(),
              nullptr);
}

// Every object here comes from a reflected creator, so the values read are those the class sets
// when constructed in place. Nonzero values such as 0.7 or -800 prove that creating "zeroed" still
// runs the defaults over the cleared memory.
TEST(ActorTypes, ConstructionInPlaceGivesTheStoredDefaults)
{
    auto* music = CreateZeroed<GHActorComponent_MusicAudioRegion>();
    EXPECT_EQ(music->m_strDebugDisplayName, "Music Region");
    EXPECT_EQ(music->m_box.m_vMin, MXVector3(0.0f, -500.0f, 0.0f));
    EXPECT_EQ(music->m_box.m_vMax, MXVector3(200.0f, 500.0f, 200.0f));
    // The comparison covers order and count as well as names. The box is listed as its two corners
    // under dotted names, not as one member.
    EXPECT_EQ(GHMemberNames(GHActorComponent_MusicAudioRegion::GetReflectedDataType()),
              (std::vector<std::string>{"m_pPositionComponent", "m_strDebugDisplayName", "m_pSound",
                                        "m_box.m_vMin", "m_box.m_vMax"}));
    Destroy(music);

    auto* shield = CreateZeroed<GHActorComponent_BodyShield>();
    EXPECT_TRUE(shield->m_bShieldFront);
    EXPECT_FLOAT_EQ(shield->m_fFrontPercent, 0.7f);
    EXPECT_EQ(shield->m_vHealthBarOffset, MXVector3(100.0f, 0.0f, 40.0f));
    EXPECT_FLOAT_EQ(shield->m_fHealth, 500.0f);
    Destroy(shield);

    auto* pickup = CreateZeroed<GHActorCode_BonusPickup>();
    EXPECT_FLOAT_EQ(pickup->m_fLocalGravity, 1500.0f);
    EXPECT_FLOAT_EQ(pickup->m_fLocalGravityMax, 6000.0f);
    EXPECT_FLOAT_EQ(pickup->m_fInitialGravity, -800.0f);
    EXPECT_FLOAT_EQ(pickup->m_fChannelTime, 5.0f);
    EXPECT_EQ(pickup->m_ePickupType, GHPICKUPTYPE_NONE);
    Destroy(pickup);

    auto* turret = CreateZeroed<GHActorComponent_AimTurret>();
    EXPECT_TRUE(turret->m_bActivated);
    EXPECT_FLOAT_EQ(turret->m_fMinFireAngle, -180.0f);
    EXPECT_FLOAT_EQ(turret->m_fMaxFireAngle, 180.0f);
    EXPECT_FLOAT_EQ(turret->m_fAngularVelocity, 180.0f);
    Destroy(turret);

    auto* bar = CreateZeroed<GHActorComponent_HealthBar>();
    // The default category is 1, so a bar left as plain zeroed memory would fail here.
    EXPECT_EQ(bar->m_eGenericMobKillCategory, 1);
    Destroy(bar);

    auto* attracted = CreateZeroed<GHActorComponent_AttractedToPlayer>();
    EXPECT_EQ(attracted->m_eAttractionType, ATTRACTEDTOPLAYER_STANDARD);
    EXPECT_FLOAT_EQ(attracted->m_fRadius, 1000.0f);
    Destroy(attracted);

    // Made by the filled creator, the controller keeps none of the fill pattern.
    MXReflectedDataType::ObjectConstructorBase* helpers =
        GHAimTurretHelper::GetReflectedDataType()->GetObjectConstructor();
    // The filled creator starts from memory that isn't zero. A member without a default would then
    // show the pattern, where zeroed memory would hide the gap behind a plausible 0, as with the
    // minimum angle and the default angle below.
    auto* helper = static_cast<GHAimTurretHelper*>(helpers->CreateFilled());
    EXPECT_FLOAT_EQ(helper->m_fMinAngle, 0.0f);
    EXPECT_FLOAT_EQ(helper->m_fMaxAngle, 180.0f);
    EXPECT_FLOAT_EQ(helper->m_fMaxVelocity, 180.0f);
    EXPECT_FLOAT_EQ(helper->m_fInterpoleDuration, 2.0f);
    EXPECT_EQ(helper->m_eState, AIMTURRETHELPER_NONE);
    EXPECT_FLOAT_EQ(helper->m_fDefaultAngle, 0.0f);
    void* raw = helper;
    helpers->Destroy(raw);

    EXPECT_STREQ(
        MXEnumConverter<eGHAimTurretHelperState>::Get().GetString(AIMTURRETHELPER_INTERPOLE_TO_DEFAULT),
        "Interpole to default");
    // The COUNT enumerator is no real choice, and the converter gives it the placeholder text
    // instead of a name.
    EXPECT_STREQ(MXEnumConverter<eAttractedToPlayer_Type>::Get().GetString(ATTRACTEDTOPLAYER_COUNT),
                 "[NONE]");
}

// Reads the attributes of individual members: a cross-reference marks a link to an object held
// elsewhere, while a list without that mark owns its records.
TEST(ActorTypes, LinksAndAssetsAreCrossReferencesAndTheEditorSettingsKeepTheirCategories)
{
    MXReflectedDataType* pickup = GHActorCode_BonusPickup::GetReflectedDataType();
    const MXReflectedPrimitive* trigger = FindMember(pickup, "m_pTriggerComponent");
    ASSERT_NE(trigger, nullptr);
    EXPECT_NE(trigger->GetAttribute<MXAttribute_XRef>(), nullptr);
    EXPECT_NE(trigger->GetAttribute<MXAttribute_HideInPropertyGrid>(), nullptr);
    const MXReflectedPrimitive* pattern = FindMember(pickup, "m_pShotPattern");
    ASSERT_NE(pattern, nullptr);
    EXPECT_NE(pattern->GetAttribute<MXAttribute_XRef>(), nullptr);
    // GetText is called on the attribute directly, so a member that lost its category would crash
    // the test here instead of failing an expectation.
    EXPECT_STREQ(pattern->GetAttribute<MXAttribute_CategoryName>()->GetText(), "Bonus Pickup");
    EXPECT_STREQ(
        FindMember(pickup, "m_pExtraPickupPrefab")->GetAttribute<MXAttribute_CategoryName>()->GetText(),
        "Special");
    // Owned lists hold their records whole.
    const MXReflectedPrimitive* tags =
        FindMember(GHActorCode_SubChunkPrefab::GetReflectedDataType(), "m_apTags");
    ASSERT_NE(tags, nullptr);
    // The missing attribute is the point: with a cross-reference mark the tags would be stored as
    // links and not whole.
    EXPECT_EQ(tags->GetAttribute<MXAttribute_XRef>(), nullptr);
    EXPECT_EQ(tags->m_eType, REFLECTED_POINTER_ARRAY);
    const MXReflectedPrimitive* sound =
        FindMember(GHActorComponent_AmbientAudioRegion::GetReflectedDataType(), "m_pSound");
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->GetAttribute<MXAttribute_DisplayName>()->GetText(), "Ambient Sound");
}

// Both difficulty bounds are inclusive: for 2..5, difficulties 2 and 5 pass while 1 and 6 fail.
// With a minimum of 2 and a maximum of -1 the range is open upward, so 60 passes.
TEST(ActorTypes, SubChunksAreChosenWithinTheirDifficultyBoundsAndNegativeBoundsAreNoBounds)
{
    struct Case
    {
        // The last two numbers are the arguments handed to IsCandidate, the first three are the
        // prefab's settings. The lifetime minimum is inclusive too: with 3 set, a lifetime of 2 is
        // refused and 3 is accepted, whatever the difficulty bounds say.
        int32_t minimum, maximum, lifetimeMinimum, difficulty, lifetime;
        bool candidate;
    };
    for (const Case& c :
         {Case{-1, -1, -1, 0, 0, true}, Case{-1, -1, -1, 99, -1, true}, Case{2, 5, -1, 1, 0, false},
          Case{2, 5, -1, 2, 0, true}, Case{2, 5, -1, 5, 0, true}, Case{2, 5, -1, 6, 0, false},
          Case{2, -1, -1, 60, 0, true},
          // No mission chosen passes both bounds, never the lifetime ceiling.
          Case{2, 5, -1, -1, 0, true}, Case{2, 5, 3, -1, 2, false}, Case{-1, -1, 3, 0, 3, true}})
    {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.difficulty);
        GHActorCode_SubChunkPrefab code;
        code.m_iDifficultyMin = c.minimum;
        code.m_iDifficultyMax = c.maximum;
        code.m_iLifetimeDifficultyMin = c.lifetimeMinimum;
        EXPECT_EQ(code.IsCandidate(c.difficulty, c.lifetime), c.candidate);
    }
}

// Carries host values to fresh client components through two records: the build record for what is
// set at creation, the update record for what changes later. Nothing is serialized here, so the
// test covers the components' own packing and reading and not the wire format.
TEST(ActorTypes, AClientShowsTheHostsHealthBarAndBodyShieldFromTheReplicationRecords)
{
    GHActorComponent_HealthBar hostBar;
    hostBar.m_fMaximumHealth = 300.0f;
    hostBar.m_fCurrentHealth = 150.0f;
    hostBar.m_bShown = true;
    hostBar.m_strName = "boss_name";
    hostBar.m_eGenericMobKillCategory = static_cast<eKillCategory>(4);
    GHActorComponent_BodyShield hostShield;
    hostShield.m_vHealthBarOffset = {-80.0f, 0.0f, 12.5f};
    hostShield.m_fHealth = 120.0f;

    tNetworkBuild_ActorState build;
    tNetworkUpdate_ActorState update;
    // Both components write into the same pair of records, so each must leave the other's fields
    // alone; the client checks below would show a clash.
    hostBar.WriteNetworkBuild(build);
    hostShield.WriteNetworkBuild(build);
    hostBar.WriteNetworkUpdate(update);
    hostShield.WriteNetworkUpdate(update);

    // The client's components start from their defaults, as replicas are made by type.
    auto* clientBar = CreateZeroed<GHActorComponent_HealthBar>();
    auto* clientShield = CreateZeroed<GHActorComponent_BodyShield>();
    clientBar->ReadNetworkBuild(build);
    clientShield->ReadNetworkBuild(build);
    tNetworkUpdate_InterpolatedState interpolated;
    // The client reads updates through the interpolated wrapper, so the host's record is placed in
    // its state first.
    interpolated.m_State = update;
    clientBar->ReadNetworkUpdate(interpolated);
    clientShield->ReadNetworkUpdate(interpolated);

    EXPECT_FLOAT_EQ(clientBar->m_fMaximumHealth, 300.0f);
    // Current health travels as a fraction of the maximum in seven bits. Half of 127 is 63.5, so
    // 150 of 300 comes back as about 148.8 or 151.2, and the tolerance is one full step of about
    // 2.36.
    EXPECT_NEAR(clientBar->m_fCurrentHealth, 150.0f, 300.0f / 127);
    EXPECT_FALSE(clientBar->m_bShown) << "without a HUD to show it on, the shown bit creates no bar";
    EXPECT_EQ(clientBar->m_strName, "boss_name");
    EXPECT_EQ(clientBar->m_eGenericMobKillCategory, 4);
    EXPECT_EQ(clientShield->m_vHealthBarOffset, MXVector3(-80.0f, 0.0f, 12.5f));
    EXPECT_FLOAT_EQ(clientShield->m_fHealth, 120.0f);

    // A bar whose mob has no maximum yet sends health 0 instead of an undefined conversion.
    hostBar.m_fMaximumHealth = 0.0f;
    hostBar.WriteNetworkUpdate(update);
    // The top bit is the shown flag, still set on the host's bar, and the seven health bits below
    // it are 0.
    EXPECT_EQ(update.m_ucHealthbarPackedData, 0x80);

    // A peer's class byte beyond the named categories shows a bar without a class name.
    build.m_ucHealthbarGenericMobKillCategory = 200;
    clientBar->ReadNetworkBuild(build);
    // The byte 200 isn't taken over as it stands: reading bounds it to 47, so later uses of the
    // category don't see the raw value.
    EXPECT_EQ(clientBar->m_eGenericMobKillCategory, 47);

    Destroy(clientBar);
    Destroy(clientShield);
}

// The trail look crosses as the host's number of the object; the replica takes its own object of that key.
TEST(ActorTypes, ATrailsLookReachesTheReplicaAsThePeersObjectOfTheSameKey)
{
    GHTestReflection();
    GHDeclareActorComponentTypes();
    MXDeclareWorldNetworkTypes();
    MXReflectedDataType* trailType = GHProjectData_TrailInfo::GetReflectedDataType();
    // These live on the stack and are what the replica's pointer is compared with, so they must
    // outlast each round trip. Their m_XRefGUID is the key that the host table refers to.
    GHProjectData_TrailInfo nearTrail, farTrail, localOnly;
    nearTrail.m_strName = "trail_near";
    farTrail.m_strName = "trail_far";
    localOnly.m_strName = "trail_local_only";
    // The host numbers the two it knows the other way round from their local order here.
    std::vector<tNetworkXRefRecord> hostTrails(2);
    hostTrails[0].m_strName = "trail_far";
    hostTrails[0].m_Guid = farTrail.m_XRefGUID;
    hostTrails[0].m_usNetworkIndex = 0;
    hostTrails[1].m_strName = "trail_near";
    hostTrails[1].m_Guid = nearTrail.m_XRefGUID;
    hostTrails[1].m_usNetworkIndex = 1;
    GHInstallHostTypeTable(trailType, hostTrails);

    GHActorComponent_Trail authority;
    authority.m_pTrailInfo = &nearTrail;
    MXNetworkMessage_UpdateWorldState sent;
    tNetworkUpdate_ActorState& update = sent.m_aUpdateActors.emplace_back();
    update.m_usActorNetworkId = 7;
    authority.WriteNetworkUpdate(update);

    // The record's bytes: its change mask (bits 3 and 11, in 7-bit groups), the id, the host's number 1 for
    // the trail, the attach parent (it always travels; "none").
    MXIOStream_MemoryDynamic stream;
    // The mask's first byte 0x88 is bit 3 plus the 0x80 that announces another group; the second,
    // 0x10, is bit 4 of the next seven, so 7 + 4 = 11. The 16-bit values follow low byte first: 07
    // 00 is id 7, 01 00 is trail number 1, and FE FF is 0xFFFE for no parent.
    GHTestReflection()->SerializeNetwork(&stream, &update, tNetworkUpdate_ActorState::GetReflectedDataType(),
                                         false);
    EXPECT_EQ(std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()),
              (std::vector<uint8_t>{0x88, 0x10, 0x07, 0x00, 0x01, 0x00, 0xFE, 0xFF}));

    struct tCase
    {
        const char* m_szWhat;
        GHProjectData_TrailInfo* m_pSent;
        GHProjectData_TrailInfo* m_pReceived;
    };
    // The last two rows both arrive as nullptr but for different reasons: one trail has no host
    // number, the other was never set.
    for (const tCase& test : {tCase{"a trail both sides have", &nearTrail, &nearTrail},
                              tCase{"the other one", &farTrail, &farTrail},
                              tCase{"one the host's table lacks arrives as none", &localOnly, nullptr},
                              tCase{"no trail", nullptr, nullptr}})
    {
        SCOPED_TRACE(test.m_szWhat);
        authority.m_pTrailInfo = test.m_pSent;
        // The same update record is rewritten for each row, so the write must also replace the
        // trail left by the row before, including with none.
        authority.WriteNetworkUpdate(sent.m_aUpdateActors[0]);
        MXReflectedDataType* type = nullptr;
        // Decoding allocates a new message and reports its type. The test owns that object and
        // must release it through that type's constructor.
        void* received =
            GHDecode(GHEncode(&sent, MXNetworkMessage_UpdateWorldState::GetReflectedDataType()), &type);
        ASSERT_NE(received, nullptr);
        // The check has to come before the cast below, which trusts the reported type.
        ASSERT_EQ(type, MXNetworkMessage_UpdateWorldState::GetReflectedDataType());
        const auto& message = *static_cast<MXNetworkMessage_UpdateWorldState*>(received);
        ASSERT_EQ(message.m_aUpdateActors.size(), 1u);
        // The replica's component starts from a stale look: what arrives replaces it.
        GHActorComponent_Trail replica;
        // Chosen so the starting value always differs from the expected one: near when far is
        // expected, far otherwise. A read that did nothing would therefore fail in every row, the
        // two nullptr rows included.
        replica.m_pTrailInfo = &farTrail == test.m_pReceived ? &nearTrail : &farTrail;
        tNetworkUpdate_InterpolatedState state;
        state.m_State = message.m_aUpdateActors[0];
        replica.ReadNetworkUpdate(state);
        EXPECT_EQ(replica.m_pTrailInfo, test.m_pReceived);
        EXPECT_EQ(state.m_State.m_usActorNetworkId, 7);
        // Comes last, because message refers into this object until here.
        type->GetObjectConstructor()->Destroy(received);
    }
    // Called without arguments to replace the table installed above, whose entries belong to this
    // test's own trails.
    GHInstallHostTypeTable();
}

// Hands one record straight from three writers to three readers, with no encoding between, so the
// sound pointer can be compared as it is.
TEST(ActorTypes, AudioArcAndTurretStateReachesTheClient)
{
    GHActorComponent_MusicAudioRegion region;
    auto* sound = reinterpret_cast<MXProjectData_Core_Raw_AudioSoundEntry*>(&region); // any address: not read
    // The address serves as a marker and is compared but not dereferenced, so it needs no real
    // sound entry.
    region.m_pSound = sound;
    GHActorComponent_ElementalArc arc;
    arc.SetTargetPoint({10.0f, -2.0f, 300.0f});
    GHActorComponent_AimTurret turret;
    turret.m_ulBoneID = 7;
    turret.m_fAppliedAngle = -45.0f;
    turret.m_bYAxis = true;

    tNetworkUpdate_InterpolatedState received;
    region.WriteNetworkUpdate(received.m_State);
    arc.WriteNetworkUpdate(received.m_State);
    turret.WriteNetworkUpdate(received.m_State);
    // In 0xBC00 the sign bit is set, the exponent field is 15, equal to the bias, and the fraction
    // is 0: minus 2 to the power 0.
    EXPECT_EQ(received.m_State.m_usSoundFadeOutTimePacked, 0xBC00); // -1 in half precision
    // Live, and without a trail service no ribbon to name.
    EXPECT_EQ(received.m_State.m_ucElementalArcFlags, GHActorComponent_ElementalArc::kActiveFlag);

    GHActorComponent_MusicAudioRegion clientRegion;
    GHActorComponent_ElementalArc clientArc;
    GHActorComponent_AimTurret clientTurret;
    clientRegion.ReadNetworkUpdate(received);
    clientArc.ReadNetworkUpdate(received);
    clientTurret.ReadNetworkUpdate(received);
    EXPECT_EQ(clientRegion.m_pSound, sound);
    EXPECT_EQ(clientArc.GetTargetPoint(), MXVector3(10.0f, -2.0f, 300.0f));
    EXPECT_TRUE(clientArc.IsActive());
    // Clears the active flag as a host would after its arc ended. The same client object reads
    // again, which shows that the arc can switch off after having been live.
    received.m_State.m_ucElementalArcFlags = 0;
    clientArc.ReadNetworkUpdate(received);
    EXPECT_FALSE(clientArc.IsActive()) << "the host's arc ended";
    EXPECT_EQ(clientTurret.m_ulBoneID, 7u);
    EXPECT_FLOAT_EQ(clientTurret.m_fAppliedAngle, -45.0f);
    EXPECT_TRUE(clientTurret.m_bYAxis);
}

// Follows one controller through a full cycle: AssignTarget starts a timed turn, Update completes
// it and goes over to following, ReleaseTarget starts the timed turn back, and Update ends in the
// idle state. The order of calls matters, since each step starts from the angle and state left by
// the one before.
TEST(AimTurretHelper, TurnsThroughItsFourStatesWithinTheRangeAndWrapsThrough180)
{
    GHAimTurretHelper helper;
    helper.m_fMinAngle = -90.0f;
    helper.m_fMaxAngle = 90.0f;
    // Outside the range, the end on the angle's side.
    helper.SetRequestedAngle(120.0f);
    EXPECT_FLOAT_EQ(helper.m_fAngleTarget, 90.0f);
    helper.SetRequestedAngle(-170.0f);
    EXPECT_FLOAT_EQ(helper.m_fAngleTarget, -90.0f);
    // Inside the range, so it is kept as it is and becomes the end of the timed turn below.
    helper.SetRequestedAngle(60.0f);

    helper.AssignTarget(1.0f);
    EXPECT_EQ(helper.m_eState, AIMTURRETHELPER_INTERPOLE_TO_TARGET);
    // Half of the one second has passed, so the angle is halfway from 0 to 60.
    helper.Update(0.5f);
    EXPECT_FLOAT_EQ(helper.m_fCurrentAngle, 30.0f);
    // The time would reach 1.25 s but stops at the duration of 1. That keeps the angle from
    // overshooting 60, and the same call moves on to following.
    helper.Update(0.75f);
    EXPECT_FLOAT_EQ(helper.m_fCurrentAngle, 60.0f);
    EXPECT_FLOAT_EQ(helper.m_fCurrentInterpoleTime, 1.0f);
    EXPECT_EQ(helper.m_eState, AIMTURRETHELPER_FOLLOW_TARGET);

    // Following turns at most the maximum velocity per second.
    helper.SetRequestedAngle(-60.0f);
    // The default maximum of 180 a second allows 45 degrees in 0.25 s, so the angle goes from 60
    // to 15.
    helper.Update(0.25f);
    EXPECT_FLOAT_EQ(helper.m_fCurrentAngle, 15.0f);
    // The gradient is the whole turn that was due before this step, -60 - 60 = -120, not the -75
    // still left after it.
    EXPECT_FLOAT_EQ(helper.m_fAngleGradient, -120.0f);

    helper.m_fDefaultAngle = 170.0f; // limited into the range when the turn back starts
    helper.ReleaseTarget(0.5f);
    EXPECT_EQ(helper.m_eState, AIMTURRETHELPER_INTERPOLE_TO_DEFAULT);
    // Longer than the half second given, so the turn back finishes in one call, at the limited
    // default of 90 and not at 170.
    helper.Update(1.0f);
    EXPECT_FLOAT_EQ(helper.m_fDefaultAngle, 90.0f);
    EXPECT_FLOAT_EQ(helper.m_fCurrentAngle, 90.0f);
    EXPECT_EQ(helper.m_eState, AIMTURRETHELPER_NONE);
    // In the idle state further time leaves the angle where it is.
    helper.Update(1.0f);
    EXPECT_FLOAT_EQ(helper.m_fCurrentAngle, 90.0f);

    // A range from 150 to -150 wraps through 180: the turn from 170 to -170 goes through it, and the
    // angle comes back into [-180, 180].
    GHAimTurretHelper wrapped;
    wrapped.m_fMinAngle = 150.0f;
    // The value is 570; taking off 360 twice gives -150.
    wrapped.m_fMaxAngle = -150.0f + 360.0f * 2; // brought into [-180, 180] first
    // With the minimum above the maximum, the range is the two pieces 150 to 180 and -180 to -150.
    // That is why 180 is inside and 0, which a plain low-to-high reading would have to reach
    // across, is outside.
    EXPECT_TRUE(wrapped.IsInRange(180.0f));
    EXPECT_FALSE(wrapped.IsInRange(0.0f));
    wrapped.m_fCurrentAngle = 170.0f;
    wrapped.SetRequestedAngle(-170.0f);
    // Set directly to skip the timed turn, so the next update already works by the velocity limit.
    wrapped.m_eState = AIMTURRETHELPER_FOLLOW_TARGET;
    wrapped.Update(0.05f);
    // The short way from 170 to -170 is 20 degrees up through 180, not 340 back through 0, which
    // lies outside the range.
    EXPECT_FLOAT_EQ(wrapped.m_fAngleGradient, 20.0f);
    // 0.05 s at 180 a second is 9 degrees, so 170 becomes 179, just short of the wrap.
    EXPECT_FLOAT_EQ(wrapped.m_fCurrentAngle, 179.0f);
    // The remaining 11 degrees are well within the limit of 180, so the angle reaches 190, which
    // is brought back as -170.
    wrapped.Update(1.0f);
    EXPECT_FLOAT_EQ(wrapped.m_fCurrentAngle, -170.0f);
}
