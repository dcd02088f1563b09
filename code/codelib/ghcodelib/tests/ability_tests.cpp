// Ability objects driven by hand-made contacts and updates over real physics: what a push area gives the
// projectiles entering it and when it goes, a zap beam's one live frame and its stagger, the spawn abilities'
// movers against ground and walls and their lifetime, the trail's ribbon corners, and lightning arcs from
// the search of their targets to their end.
#include "GHNavTestWorld.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXTrails.h"
#include "actorcode/abilities/GHActorCode_PushArea.h"
#include "actorcode/abilities/GHActorCode_SpawnAbility.h"
#include "actorcode/element/GHActorCode_ElementalArc.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponents.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTrailInfo.h"
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// The three contact kinds Contact puts into m_ulData. The abilities here differ in which they
// heed: a push area acts on a beginning contact alone, while a live zap beam also hits on a
// continuing one.
constexpr uint32_t kAbilityEnter = MXActorTrigger_TriggerShapeContact_Payload::kEnter;
constexpr uint32_t kAbilityStay = MXActorTrigger_TriggerShapeContact_Payload::kStay;
constexpr uint32_t kAbilityLeave = MXActorTrigger_TriggerShapeContact_Payload::kLeave;

// Listens to one trigger and keeps a copy of each payload of its type, so a test can read the
// values after the sender's own payload is gone. NewTagged hands the trigger the log's address, so
// the log must be alive whenever that trigger fires.
template <typename Payload> class AbilityPayloadLog final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        // The payload arrives untyped, so the cast is valid only once the reflected type has
        // matched. Payloads of other types are passed over silently.
        if (type == Payload::GetReflectedDataType())
            m_aPayloads.push_back(*static_cast<Payload*>(payload));
    }
    std::vector<Payload> m_aPayloads;
};

struct tProjectileTag : tNavLevel::tBorrowedTag
{
    static MXProjectData_ContactTag* Own()
    {
        // Made on first use and never freed, so every tProjectileTag in the process hands the base
        // the same tag object and its address stays valid from test to test.
        static auto* s_pTag = new MXProjectData_ContactTag;
        return s_pTag;
    }
    tProjectileTag() : tBorrowedTag(GH_TAG_PROJECTILE, Own(), "projectile") {}
};

class AbilityTest : public testing::Test, public tNavLevel
{
protected:
    // The expiry tests read m_bDestructionQueued from an actor after its code has asked for it to
    // go, so the entry has to outlive that request.
    void SetUp() override { m_pWorld->m_bDeferDestruction = true; }

    // An actor with a trigger component and the code, linked to it.
    template <typename T> T& NewCode(const MXVector3& position = {})
    {
        // Neither Init call is made here. The test first sets the fields and then initialises,
        // because Init_PreComponents already acts on some of them: a push area's duration decides
        // there whether it updates at all.
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        auto* code = new T;
        // Linked by hand before the code joins the actor, so the code has its trigger component by
        // the time the test runs the Init calls.
        code->m_pTriggerComponent = triggers;
        actor.m_pEntry->AddActorCode(code);
        return *code;
    }
    // An actor whose trigger shape carries the tag, with a trigger component the log listens to.
    template <typename Trigger, typename Payload>
    MXActorEntry* NewTagged(MXProjectData_ContactTag* tag, AbilityPayloadLog<Payload>& log,
                            const MXVector3& position = {})
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position, tag, 10.0f);
        actor.m_pEntry->m_vPosition = position;
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        triggers->GetTrigger<Trigger>()->AddListener(&log);
        return actor.m_pEntry.get();
    }
    // Stands in for the physics: it fires the code's own contact trigger with the ability as actor
    // A and the other actor as B, so a test picks the kind and moment of each contact. The payload
    // lives on the stack and is valid only during Fire.
    static void Contact(MXActorCode& code, MXActorEntry* other, uint32_t kind)
    {
        MXActorTrigger_TriggerShapeContact_Payload contact;
        contact.m_pActorA = code.GetActorEntry();
        contact.m_pActorB = other;
        contact.m_ulData = kind;
        code.GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
            ->Fire(&contact, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
    }
    // The world's trail service, published while the test runs.
    MXTrailManager& AddTrailManager()
    {
        // Initialised before it is published in the world, so whoever looks the service up finds
        // its manager ready. The world gets a plain pointer to a fixture member.
        m_Trails.Init();
        m_pWorld->m_apWorldCodes.push_back(&m_Trails);
        return *m_Trails.GetManager();
    }
    // m_Trails is a member of this class and is destroyed before the tNavLevel base that holds the
    // world. Clearing the list here keeps the world from being left with a pointer to a dead
    // component.
    void TearDown() override { m_pWorld->m_apWorldCodes.clear(); }

    MXWorldComponent_TrailManager m_Trails;
};

// Compares each axis on its own with an absolute tolerance of 0.001, enough for rounding in
// positions of a few hundred units.
void ExpectNearAbility(const MXVector3& actual, const MXVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}
} // namespace

// --- Push areas
// -------------------------------------------------------------------------------------------------

TEST_F(AbilityTest, APushAreaGivesAnEnteringProjectileItsShoveModifiersElementsAndLifetime)
{
    tProjectileTag projectileTag;
    tMobTag mobTag;
    struct tCase
    {
        bool m_bGoopy;
        bool m_bFlaming;
        uint64_t m_ulElements;
    };
    // The element mask gets 2 for goopy and 4 for flaming, so both together give 2 + 4 = 6 and
    // neither gives 0.
    for (const tCase& test :
         {tCase{false, false, 0}, tCase{true, false, 2}, tCase{false, true, 4}, tCase{true, true, 6}})
    {
        auto& area = NewCode<GHActorCode_PushArea>();
        area.m_vPushVector = MXVector3(0.0f, 0.0f, 300.0f);
        area.m_fDPSMod = 2.0f;
        area.m_fRangeMod = 0.5f;
        area.m_fSpeedMod = 1.5f;
        area.m_fGravityMod = 0.25f;
        // Only the NPC flag is set; the player flag keeps its default. The two expectations on the
        // payload below therefore differ, which shows that the flags are carried separately.
        area.m_bEffectNPCShot = false;
        area.m_eElementAdd.m_bGoopy = test.m_bGoopy;
        area.m_eElementAdd.m_bFlaming = test.m_bFlaming;
        area.Init_PreComponents(nullptr, nullptr);
        area.Init_PostComponents(0);
        AbilityPayloadLog<GHActorTrigger_GetPushed_Payload> log;
        MXActorEntry* shot = NewTagged<GHActorTrigger_GetPushed>(projectileTag.m_pTag, log);
        AbilityPayloadLog<GHActorTrigger_GetPushed_Payload> mobLog;
        MXActorEntry* mob = NewTagged<GHActorTrigger_GetPushed>(mobTag.m_pTag, mobLog);

        // The contacts that must do nothing come first, while both logs are still empty. The
        // single entry counted later can then only come from the beginning contact of the
        // projectile.
        Contact(area, shot, kAbilityStay);
        Contact(area, shot, kAbilityLeave);
        Contact(area, mob, kAbilityEnter);
        EXPECT_TRUE(log.m_aPayloads.empty()) << "only a contact that begins pushes";
        EXPECT_TRUE(mobLog.m_aPayloads.empty()) << "only projectiles are pushed";
        Contact(area, shot, kAbilityEnter);
        ASSERT_EQ(log.m_aPayloads.size(), 1u);
        const GHActorTrigger_GetPushed_Payload& push = log.m_aPayloads[0];
        EXPECT_EQ(push.m_ulElementAdd, test.m_ulElements);
        ExpectNearAbility(push.m_vShoveVector, MXVector3(0.0f, 0.0f, 300.0f), "shove");
        EXPECT_FLOAT_EQ(push.m_fDPSMod, 2.0f);
        EXPECT_FLOAT_EQ(push.m_fRangeMod, 0.5f);
        EXPECT_FLOAT_EQ(push.m_fSpeedMod, 1.5f);
        EXPECT_FLOAT_EQ(push.m_fGravityMod, 0.25f);
        EXPECT_TRUE(push.m_bEffectPlayerShot);
        EXPECT_FALSE(push.m_bEffectNPCShot);
        // The test sets no lifetime on the area, so this limit is one the area supplies by itself.
        EXPECT_FLOAT_EQ(push.m_fProjectileMaxLifeTime, 1.5f);
    }
}

// An area with a duration goes once it has run out; one without never updates.
TEST_F(AbilityTest, APushAreaWithADurationExpiresAndOneWithoutLivesOn)
{
    auto& lasting = NewCode<GHActorCode_PushArea>();
    // The duration stays at its default here. Without a countdown the code does not ask for
    // updates, which the flag test below reads directly.
    lasting.Init_PreComponents(nullptr, nullptr);
    EXPECT_EQ(lasting.m_uiCodeFlags & MXActorCode::kUpdateFlag, 0u);

    auto& timed = NewCode<GHActorCode_PushArea>();
    timed.m_fDuration = 1.0f;
    timed.Init_PreComponents(nullptr, nullptr);
    ASSERT_NE(timed.m_uiCodeFlags & MXActorCode::kUpdateFlag, 0u) << "the countdown must run";
    // 29 frames of 1/30 s make about 0.967 s, just short of the duration. The thirtieth adds
    // 0.0001 s on top, so rounding in the summed floats cannot leave the countdown a hair above
    // zero.
    for (int frame = 0; frame < 29; ++frame)
        timed.Update(1.0f / 30.0f);
    EXPECT_FALSE(timed.GetActorEntry()->m_bDestructionQueued);
    timed.Update(1.0f / 30.0f + 1e-4f);
    EXPECT_TRUE(timed.GetActorEntry()->m_bDestructionQueued) << "gone when the second has run out";
}

// --- Zap beams
// --------------------------------------------------------------------------------------------------

TEST_F(AbilityTest, AZapBeamHurtsMobsOnlyDuringItsOneLiveFrameAndStaggersTwoClassesAboveTheirWeight)
{
    tMobTag mobTag;
    tPlayerTag playerTag;
    auto& beam = NewCode<GHActorCode_ZapBeam>();
    beam.m_fPushMultiplier = 3.0f;
    beam.Init_PreComponents(nullptr, nullptr);
    beam.Init_PostComponents(0);
    AbilityPayloadLog<GHActorTrigger_TakeDamage_Payload> mobLog;
    MXActorEntry* mob = NewTagged<GHActorTrigger_TakeDamage>(mobTag.m_pTag, mobLog);
    auto* weight = new GHActorComponent_ForceWeight;
    // Class 3 and value 40 are the inputs of the stagger expected below: the force class is two
    // higher, 3 + 2 = 5, and the force is the push multiplier times the value, 3 × 40 = 120.
    weight->m_eWeightClass = static_cast<eGHWeightClass>(3);
    weight->m_fWeightValue = 40.0f;
    mob->AddComponent(weight);
    AbilityPayloadLog<GHActorTrigger_TakeDamage_Payload> playerLog;
    MXActorEntry* player = NewTagged<GHActorTrigger_TakeDamage>(playerTag.m_pTag, playerLog);

    // Arm takes the damage amount and whether to push. An armed beam goes live at its first Update
    // and is spent at its second, so what a contact does depends on how many updates have passed.
    beam.Arm(12.0f, true);
    Contact(beam, mob, kAbilityEnter);
    EXPECT_TRUE(mobLog.m_aPayloads.empty()) << "armed, not live before its first update";
    beam.Update(1.0f / 30.0f);
    ASSERT_TRUE(beam.IsLive());
    // Both contacts fall within the live frame, so it is their kind and the other actor's tag that
    // stop them, not the beam's state.
    Contact(beam, mob, kAbilityLeave);
    Contact(beam, player, kAbilityEnter);
    EXPECT_TRUE(mobLog.m_aPayloads.empty()) << "an ended contact does nothing";
    EXPECT_TRUE(playerLog.m_aPayloads.empty()) << "only mobs are hurt";
    // A continuing contact has to count: a mob that stood in the beam before the live frame began
    // had its beginning contact ignored above and would otherwise escape unhurt.
    Contact(beam, mob, kAbilityStay);
    ASSERT_EQ(mobLog.m_aPayloads.size(), 1u);
    const GHActorTrigger_TakeDamage_Payload& hit = mobLog.m_aPayloads[0];
    EXPECT_FLOAT_EQ(hit.m_fAmount, 12.0f);
    EXPECT_EQ(hit.m_eForceClass, static_cast<eGHForceClass>(5));
    EXPECT_FLOAT_EQ(hit.m_fForceValue, 120.0f) << "the multiplier times the weight value";
    ExpectNearAbility(hit.m_vForceVec, MXVector3(0.0f, 0.0f, 1.0f), "straight up");
    EXPECT_EQ(hit.m_uiPlayerIndex, 4u);
    EXPECT_EQ(hit.m_vDamageOrigin.x, FLT_MAX);
    EXPECT_TRUE(hit.m_bPlayerFriendly) << "a defined value: the players' weapon";

    // The second update ends the live frame. The same mob and a beginning contact are used again,
    // so only the spent state can explain why the log stays at one entry.
    beam.Update(1.0f / 30.0f);
    EXPECT_TRUE(beam.IsSpent());
    Contact(beam, mob, kAbilityEnter);
    EXPECT_EQ(mobLog.m_aPayloads.size(), 1u) << "spent after its one frame";

    auto& plain = NewCode<GHActorCode_ZapBeam>();
    plain.Arm(5.0f, false);
    // The payload is built directly, without Init calls or a contact. The mob still carries its
    // weight of class 3 and value 40, so the zero force comes from the push flag given to Arm and
    // not from a missing weight.
    const GHActorTrigger_TakeDamage_Payload quiet = plain.MakeDamagePayload(mob);
    EXPECT_EQ(quiet.m_eForceClass, GH_FORCECLASS_0) << "no push without the flag";
    EXPECT_EQ(quiet.m_fForceValue, 0.0f);
}

// --- Spawn abilities
// --------------------------------------------------------------------------------------------

namespace
{
MXPhysicsQueryInterface* AbilitySceneQuery()
{
    return MXPhysicsInterface::GetInstance()->CreateQuery(0);
}
} // namespace

TEST_F(AbilityTest, TheMoversBounceSlideAndTurnBackAsTheirTypesSay)
{
    // The ground's surface is at height 0 and the wall's near face at x = 100; with the radius of
    // 10 a mover therefore rests at z = 10 and stops at x = 90. Both are placed and settled before
    // the first Step queries them.
    AddGround(-2000.0f, 2000.0f);
    AddWall(100.0f, 300.0f);
    Settle();
    // A bare object without an actor is enough, because Step works on the position and velocity
    // passed in and writes the results back into them.
    GHActorCode_SpawnAbility mover;
    mover.m_fRadius = 10.0f;

    // Bouncy: dropped on flat ground at 100 it leaves at 80.
    mover.m_eAbilityType = SPAWNABILITY_BOUNCY;
    // Gravity is off so that the bounce alone changes the speed. From 15 the step of 100 × 0.1
    // would end at 5, inside the radius, so the mover is put at 10 and leaves at 100 × 0.8 = 80.
    mover.m_fGravity = 0.0f;
    MXVector3 p(-500.0f, 0.0f, 15.0f);
    MXVector3 v(0.0f, 0.0f, -100.0f);
    mover.Step(AbilitySceneQuery(), 0.1f, p, v);
    ExpectNearAbility(p, MXVector3(-500.0f, 0.0f, 10.0f), "one radius above the ground");
    ExpectNearAbility(v, MXVector3(0.0f, 0.0f, 80.0f), "the bounce keeps 0.8");
    // In the air it falls under gravity.
    mover.m_fGravity = 500.0f;
    // The order shows in the height: the speed first becomes -500 × 0.1 = -50, then the step takes
    // 5 off the height and gives 495. Moving before applying gravity would leave it at 500.
    p = MXVector3(-500.0f, 0.0f, 500.0f);
    v = MXVector3(100.0f, 0.0f, 0.0f);
    mover.Step(AbilitySceneQuery(), 0.1f, p, v);
    ExpectNearAbility(v, MXVector3(100.0f, 0.0f, -50.0f), "gravity first");
    ExpectNearAbility(p, MXVector3(-490.0f, 0.0f, 495.0f), "then the step");

    // Buzzsaw: moving in +x into the wall, whose snapped position lies behind it, it turns back at its
    // height.
    mover.m_eAbilityType = SPAWNABILITY_BUZZSAW;
    // At 95 the mover is already closer to the wall than its radius, so it is set back to 90
    // although it was heading for 125. Gravity is still 500 from the case before, and the
    // unchanged height and zero v.z show that this type ignores it.
    p = MXVector3(95.0f, 0.0f, 50.0f);
    v = MXVector3(300.0f, 0.0f, 0.0f);
    mover.Step(AbilitySceneQuery(), 0.1f, p, v);
    EXPECT_FLOAT_EQ(v.x, -300.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_NEAR(p.x, 90.0f, 1e-2f);
    EXPECT_FLOAT_EQ(p.z, 50.0f);

    // Tank: at its speed along its heading; into the wall the turning part of its velocity is dropped.
    mover.m_eAbilityType = SPAWNABILITY_TANK;
    // The velocity of length 1 serves only as a heading. Step scales it to the mover's own speed
    // of 300, and 0.1 s of that is the 30 units from -300 to -270.
    p = MXVector3(-300.0f, 0.0f, 50.0f);
    v = MXVector3(1.0f, 0.0f, 0.0f);
    mover.Step(AbilitySceneQuery(), 0.1f, p, v);
    ExpectNearAbility(v, MXVector3(300.0f, 0.0f, 0.0f), "scaled to its speed");
    ExpectNearAbility(p, MXVector3(-270.0f, 0.0f, 50.0f), "moved a tenth of it");
    // The velocity of 300 left by the step before is used on purpose. In 0.2 s it would carry the
    // mover from 50 to 110, past the stopping place at 90.
    p = MXVector3(50.0f, 0.0f, 50.0f);
    mover.Step(AbilitySceneQuery(), 0.2f, p, v);
    EXPECT_EQ(v.x, 0.0f) << "it does not turn round";
    EXPECT_NEAR(p.x, 90.0f, 1.0f) << "stopped a radius from the wall";
    // A zero vector has no direction to scale to the speed, so the mover must stay put and not
    // divide by a length of zero.
    v = MXVector3();
    p = MXVector3(-300.0f, 0.0f, 50.0f);
    mover.Step(AbilitySceneQuery(), 0.1f, p, v);
    ExpectNearAbility(p, MXVector3(-300.0f, 0.0f, 50.0f), "without a velocity it stays");
}

TEST_F(AbilityTest, AThrownObjectGoesWhenItsLifetimeRunsOutAndALaunchGivesItsVelocity)
{
    auto& thrown = NewCode<GHActorCode_SpawnAbility>();
    thrown.m_eAbilityType = SPAWNABILITY_NONE;
    thrown.Init_PostComponents(0);
    // The direction has length 2 and the speed is 0. A result of 300 shows that the direction is
    // normalised first, since 600 would come out otherwise, and that a speed of zero selects the
    // object's own.
    GHLaunchSpawnAbility(thrown.GetActorEntry(), MXVector3(0.0f, 0.0f, 2.0f), 0.0f, 0.5f);
    ExpectNearAbility(thrown.m_vVelocity, MXVector3(0.0f, 0.0f, 300.0f),
                      "along the direction at its own speed");
    GHLaunchSpawnAbility(thrown.GetActorEntry(), MXVector3(1.0f, 0.0f, 0.0f), 50.0f, 0.5f);
    ExpectNearAbility(thrown.m_vVelocity, MXVector3(50.0f, 0.0f, 0.0f), "or at the thrower's speed");
    // 0.3 s leaves the object inside its lifetime of 0.5 s; the second update brings the total to
    // 0.6 s and ends it.
    thrown.Update(0.3f);
    EXPECT_FALSE(thrown.GetActorEntry()->m_bDestructionQueued);
    thrown.Update(0.3f);
    EXPECT_TRUE(thrown.GetActorEntry()->m_bDestructionQueued);
}

// --- Trails
// -----------------------------------------------------------------------------------------------------

TEST(TrailQuad, TheRibbonIsTurnedARightAngleInThePlaneAndRepeatsPerSpacing)
{
    // P is the direction (x, z) turned to (z, -x) and scaled by the whole width, so the ribbon
    // reaches 10 to either side and is 20 across. The texture repeats 100 / 50 = 2 times.
    const tGHRibbonQuad quad = GHActorComponent_Trail::ComputeQuad({0, 0, 0}, {100, 0, 0}, 10.0f, 50.0f);
    ExpectNearAbility(quad.m_avCorners[0], MXVector3(0, 0, -10), "A + P");
    ExpectNearAbility(quad.m_avCorners[1], MXVector3(0, 0, 10), "A - P");
    ExpectNearAbility(quad.m_avCorners[2], MXVector3(100, 0, -10), "B + P");
    ExpectNearAbility(quad.m_avCorners[3], MXVector3(100, 0, 10), "B - P");
    EXPECT_FLOAT_EQ(quad.m_fRepeat, 2.0f);
    // Upwards the same turn gives P = (5, 0, 0). A spacing of zero would mean a division by zero,
    // so the repeat falls back to the length itself.
    const tGHRibbonQuad vertical = GHActorComponent_Trail::ComputeQuad({0, 0, 0}, {0, 0, 80}, 5.0f, 0.0f);
    ExpectNearAbility(vertical.m_avCorners[0], MXVector3(5, 0, 0), "a vertical segment is offset along x");
    EXPECT_FLOAT_EQ(vertical.m_fRepeat, 80.0f) << "no spacing: the length";
}

TEST_F(AbilityTest, ATrailDrawsItsQuadThroughTheManagerAndCoincidingPointsRemoveIt)
{
    MXTrailManager& trails = AddTrailManager();
    tNavTestWorld::tActor& actor = m_pWorld->NewActor({});
    auto* trail = new GHActorComponent_Trail;
    actor.m_pEntry->AddComponent(trail);
    trail->SetPoints({0, 0, 0}, {100, 0, 0});
    trail->DrawTrail();
    EXPECT_TRUE(trails.GetTrails().empty()) << "no trail info: a warning, nothing drawn";

    GHProjectData_TrailInfo bare;
    bare.m_fTrailWidth = 10.0f;
    bare.m_fTrailSpacing = 50.0f;
    // The trail info is a local, while the component holding this pointer belongs to the world and
    // outlives it. The pointer is therefore taken back at the end of the test.
    trail->m_pTrailInfo = &bare;
    trail->DrawTrail();
    EXPECT_TRUE(trails.GetTrails().empty()) << "without texture and shader it never shows";

    MXProjectData_Core_Raw_Texture texture;
    MXCompiledShaderPass_Ref shader;
    // The last two things the ribbon needs. The same DrawTrail call that drew nothing before now
    // succeeds, so each missing resource is tolerated and can be supplied later.
    bare.m_pLinkTexture = &texture;
    bare.m_pLinkShader = &shader;
    trail->DrawTrail();
    ASSERT_EQ(trails.GetTrails().size(), 1u);
    const MXTrailEffectImpl& effect = *trails.GetTrails().front();
    // A straight ribbon yields four live points, with the quad's A end at index 0 and its B end at
    // index 3. The repeat of 100 / 50 = 2 appears as the texture coordinate of the far end.
    ASSERT_EQ(effect.GetLiveCount(), 4u);
    ExpectNearAbility(effect.GetLivePoint(0).m_vEdgeA, MXVector3(0, 0, -10), "A + P");
    ExpectNearAbility(effect.GetLivePoint(0).m_vEdgeB, MXVector3(0, 0, 10), "A - P");
    ExpectNearAbility(effect.GetLivePoint(3).m_vEdgeA, MXVector3(100, 0, -10), "B + P");
    ExpectNearAbility(effect.GetLivePoint(3).m_vEdgeB, MXVector3(100, 0, 10), "B - P");
    EXPECT_FLOAT_EQ(effect.GetLivePoint(3).m_fU, 2.0f);

    // The points differ by 0.000005 on each axis, which a float near 1 can still tell apart. The
    // component must therefore use a small threshold and not test for equality, or it would try to
    // find the direction of a nearly empty segment.
    trail->SetPoints({1, 1, 1}, {1.000005f, 1.000005f, 1.000005f});
    trail->DrawTrail();
    EXPECT_TRUE(trails.GetTrails().empty()) << "coinciding points remove the ribbon";
    EXPECT_EQ(trail->GetTrailEffect(), nullptr);
    trail->m_pTrailInfo = nullptr;
}

// --- Elemental arcs
// ---------------------------------------------------------------------------------------------

TEST(ArcGeometry, TwoTargetsTenApartGetAHullAndRibbonTwentyFiveLongTowardsTheFarEnd)
{
    const MXVector3 start(0.0f, 50.0f, 0.0f);
    const MXVector3 end(6.0f, 90.0f, 8.0f); // 10 apart in the plane
    // The depth difference of 40 is left out: the length is √(6² + 8²) = 10, which is under the
    // minimum. The direction (0.6, 0.8) times 25 gives the offset (15, 20), and y stays at the
    // start's 50.
    const MXVector3 far = GHActorComponent_ElementalArc::ExtendToMinimum(start, end);
    ExpectNearAbility(far, MXVector3(15.0f, 50.0f, 20.0f), "25 along the direction, at the start's depth");
    // Coinciding ends give no direction, so a fixed offset of 25 on both x and z is used. That arc
    // is about 35 long, not 25.
    ExpectNearAbility(GHActorComponent_ElementalArc::ExtendToMinimum(start, start),
                      MXVector3(25.0f, 50.0f, 25.0f), "ends in one place");
    std::vector<MXVector3> hull;
    // The hull points are relative to the start, unlike the ribbon's corners further down, which
    // are in world space. Indices 0 to 3 belong to the start and 4 to 7 to the extended end, each
    // reaching 100 below and above in depth.
    GHActorComponent_ElementalArc::ComputeHullPoints(start, end, 20.0f, hull);
    ASSERT_EQ(hull.size(), 8u);
    // Side offset: half the logic width, turned a right angle from (0.6, 0, 0.8).
    const MXVector3 side(-8.0f, 0.0f, 6.0f);
    ExpectNearAbility(hull[0], MXVector3() - side + MXVector3(0, -100, 0), "start - P, below");
    ExpectNearAbility(hull[3], side + MXVector3(0, 100, 0), "start + P, above");
    ExpectNearAbility(hull[4], far - start - side + MXVector3(0, -100, 0), "end - P, below");
    ExpectNearAbility(hull[7], far - start + side + MXVector3(0, 100, 0), "end + P, above");
    // P is turned the other way from the trail's: (x, z) becomes (-z, x), so (0.6, 0.8) with width
    // 5 gives (-4, 3). The repeat uses the unextended distance, 10 / 5 = 2, where the extended one
    // would give 5.
    const tGHRibbonQuad quad = GHActorComponent_ElementalArc::ComputeArcQuad(start, end, 5.0f, 5.0f);
    ExpectNearAbility(quad.m_avCorners[2], far + MXVector3(-4.0f, 0.0f, 3.0f), "end + P");
    EXPECT_FLOAT_EQ(quad.m_fRepeat, 2.0f) << "the real length over the spacing";
}

namespace
{
// A hand-built arc actor: transform, arc component and trigger shape, fire hazard and arc code.
struct tAbilityArcActor
{
    GHActorCode_FireHazard* m_pHazard = nullptr;
    GHActorCode_ElementalArc* m_pCode = nullptr;
    GHActorComponent_ElementalArc* m_pComponent = nullptr;
};

// The component and the fire hazard join the actor before the arc code is initialised, because its
// updates work through both: the hazard says whether damage is being dealt, and the component
// shows the matching ribbon.
void BuildAbilityArc(tNavTestWorld::tActor& actor, tAbilityArcActor& out)
{
    out.m_pComponent = new GHActorComponent_ElementalArc;
    out.m_pComponent->m_pPositionComponent = actor.m_pObject3D;
    out.m_pComponent->m_fStandardTrailWidth = 5.0f;
    out.m_pComponent->m_fDamageTrailWidth = 8.0f;
    actor.m_pEntry->AddComponent(out.m_pComponent);
    out.m_pHazard = new GHActorCode_FireHazard;
    actor.m_pEntry->AddActorCode(out.m_pHazard);
    out.m_pCode = new GHActorCode_ElementalArc;
    actor.m_pEntry->AddActorCode(out.m_pCode);
    out.m_pCode->Init_PreComponents(nullptr, nullptr);
    out.m_pCode->Init_PostComponents(0);
}
} // namespace

TEST_F(AbilityTest, AnArcFollowsItsEndsAndEndsSoonAfterOneGoesQuickerWithoutTheDamageLook)
{
    MXTrailManager& trails = AddTrailManager();
    // Both looks run through the same steps in one world. Each pass must leave the trail manager
    // empty, since the next one expects to count exactly one ribbon.
    for (const bool damageLook : {true, false})
    {
        MXActorEntry* source = m_pWorld->NewActor({0, 0, 0}).m_pEntry.get();
        MXActorEntry* target = m_pWorld->NewActor({300, 0, 0}).m_pEntry.get();
        tAbilityArcActor arc;
        BuildAbilityArc(m_pWorld->NewActor({0, 0, 0}), arc);
        arc.m_pCode->SetEnds(source, target);
        ExpectNearAbility(arc.m_pComponent->GetTargetPoint(), MXVector3(300, 0, 0), "the far end");
        // The damage tick is set by hand and the hazard itself is never updated here, so the arc
        // code's reaction to the flag is all that is observed.
        arc.m_pHazard->m_bDamageTick = damageLook;
        arc.m_pCode->Update(0.1f);
        if (damageLook)
        {
            EXPECT_NE(arc.m_pComponent->GetDamageTrail(), nullptr);
            EXPECT_EQ(arc.m_pComponent->GetStandardTrail(), nullptr);
            EXPECT_FLOAT_EQ(arc.m_pCode->GetDisplayTimer(), 2.0f) << "held for the display time";
            // With the tick gone the display timer alone keeps the damage ribbon up, and the count
            // of one trail below shows that the standard ribbon does not appear beside it.
            arc.m_pHazard->m_bDamageTick = false;
            arc.m_pCode->Update(0.2f); // 1.8 s of the damage look left
        }
        else
        {
            EXPECT_NE(arc.m_pComponent->GetStandardTrail(), nullptr);
            EXPECT_EQ(arc.m_pComponent->GetDamageTrail(), nullptr);
        }
        EXPECT_EQ(trails.GetTrails().size(), 1u);
        EXPECT_TRUE(arc.m_pComponent->IsActive());

        // The notice is given by hand and the target's entry still exists. The arc only takes note
        // of it here; the next Update starts the ending.
        arc.m_pCode->OnActorDestroyed(target);
        arc.m_pCode->Update(0.1f);
        EXPECT_TRUE(arc.m_pCode->IsEnding());
        EXPECT_FALSE(arc.m_pComponent->IsActive());
        // The hazard's duration is cut to the time the arc may still linger. The update that
        // starts the ending already counts: its 0.1 s exceeds 0.01, so the plain arc is finished
        // at once, while the damage look needs three updates, 0.3 s, to pass 0.25.
        EXPECT_FLOAT_EQ(arc.m_pHazard->m_fDuration, damageLook ? 0.25f : 0.01f);
        EXPECT_EQ(arc.m_pCode->IsFinished(), !damageLook) << "only the damage look lingers";
        arc.m_pCode->Update(0.1f);
        arc.m_pCode->Update(0.1f);
        EXPECT_TRUE(arc.m_pCode->IsFinished()) << "within its quarter second";
        EXPECT_TRUE(trails.GetTrails().empty()) << "finishing removes the ribbons";
        // Finishing and queueing the actor's destruction are checked apart, with one more update
        // given in between.
        arc.m_pCode->Update(0.1f);
        EXPECT_TRUE(arc.m_pCode->GetActorEntry()->m_bDestructionQueued);
        arc.m_pComponent->RemoveTrails();
    }
}

TEST_F(AbilityTest, ATargetSearchesOnceAndArcsFromTheNearestActiveLightningTarget)
{
    tMobTag tag; // any tag gives the targets a trigger shape the overlap finds
    GHProjectData_GlobalConfig config;
    MXProjectData_Core_Raw_ActorPrefab arcPrefab;
    arcPrefab.m_strName = "arc_test";
    config.m_pElement->m_pLightningArcBeamPrefab = &arcPrefab;
    config.m_pElement->m_fLightningArcMaximumDistance = 1000.0f;
    std::vector<tAbilityArcActor> arcs;
    // Stands in for the arc prefab's contents: each actor the world spawns becomes a complete arc
    // and is recorded in order. The callback refers to locals of this test, so it has to be
    // removed before they go out of scope.
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*,
                            tNavTestWorld::tActor& actor) { BuildAbilityArc(actor, arcs.emplace_back()); };
    auto target = [&](const MXVector3& at, float delay, bool lightning) -> GHActorCode_ElementalArcTarget&
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(at, tag.m_pTag, 10.0f);
        auto* code = new GHActorCode_ElementalArcTarget;
        // Set before Init_PreComponents, which already uses the delay: a target with none is
        // active straight after it, without an update.
        code->m_fStartInactiveDuration = delay;
        code->m_bElementLightning = lightning;
        actor.m_pEntry->AddActorCode(code);
        code->Init_PreComponents(nullptr, nullptr);
        return *code;
    };
    GHActorCode_ElementalArcTarget& searcher = target({0, 0, 0}, 0.5f, true);
    // The expected choice. The other candidates are also within the maximum distance of 1000, even
    // the third at about 912 with its depth counted, so they lose by being inactive, lacking
    // lightning or being farther away, not by range.
    GHActorCode_ElementalArcTarget& near = target({200, 0, 0}, 0.0f, true);
    target({-100, 0, 50}, 5.0f, true);  // nearer, but not active yet
    target({0, 900, 150}, 0.0f, false); // nearest in the plane, without lightning
    target({400, -300, 0}, 0.0f, true);
    // The search is an overlap over the physics shapes, so all targets are placed and settled
    // before the searcher's first update.
    Settle();
    EXPECT_TRUE(near.IsActive()) << "no start delay: active at once";

    // Two steps of 0.25 add up to exactly 0.5 in floating point, so the start delay ends on the
    // second update without any margin for rounding.
    searcher.Update(0.25f);
    EXPECT_FALSE(searcher.HasTriedArc()) << "still inactive";
    searcher.Update(0.25f);
    EXPECT_TRUE(searcher.HasTriedArc());
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].m_pCode->GetSource(), near.GetActorEntry()) << "from the found target";
    EXPECT_EQ(arcs[0].m_pCode->GetTarget(), searcher.GetActorEntry()) << "to the searching one";
    // The attempt is remembered, so later updates neither search again nor spawn a second arc,
    // although the same target is still in reach.
    searcher.Update(0.25f);
    EXPECT_EQ(arcs.size(), 1u) << "one search only";
    m_pWorld->m_Build = nullptr;
}
