// Breakable props, exploding barrels and elemental hazards driven by hand-made triggers: what damage does
// to a prop's health and when it breaks (once), how a barrel primes, telegraphs and explodes, what a hazard
// deals on entry and per tick and how hard lightning pushes, and the turn a patch takes on the ground.
#include "GHNavTestWorld.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcode/interactable/GHActorCode_Debris.h"
#include "actorcode/interactable/GHActorCode_Destructable.h"
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSessionDatagrams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Sets up props, barrels and hazards as bare actors, fires damage and contact triggers at them by
// hand, and reads the outcome from their fields, from the debris pieces built and from DamageLog.
// DamageLog compares the type before it casts the payload and stores a copy, because the sender's
// payload lives only for the call. A test makes an object with NewCode, sets its fields, calls
// Start for both initialisation steps, and only then uses Hit, Contact or Update. Hit and Contact
// go through the actor's trigger component, so they reach just those codes that are listening at
// that moment.
class DamageLog final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
            m_aHits.push_back(*static_cast<GHActorTrigger_TakeDamage_Payload*>(payload));
    }
    std::vector<GHActorTrigger_TakeDamage_Payload> m_aHits;
};

// The prefab, mesh, shape and list are members because the world's build hook and the props keep
// pointers to them throughout a test.
class BreakableTest : public testing::Test, public tNavLevel
{
protected:
    void SetUp() override
    {
        // Destroyed actors are only marked, so a test can still read a broken prop and ask whether
        // its removal was queued.
        m_pWorld->m_bDeferDestruction = true;
        // The debris prefab: a piece is a physics body with the debris code.
        m_DebrisPrefab.m_strName = "debris_piece";
        m_Config.m_pDebrisObject = &m_DebrisPrefab;
        // Every prefab built in these tests becomes a debris piece, whichever prefab was asked
        // for. The hook also lists the pieces, which is how the tests count them.
        m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                   MXProjectData_Core_Raw_MXObjectTransform*, tNavTestWorld::tActor& actor)
        {
            auto* physics = new MXActorComponent_Physics;
            physics->m_eGroup = PHYSICSGROUP_DYNAMIC;
            actor.m_pEntry->AddComponent(physics);
            auto* debris = new GHActorCode_Debris;
            debris->m_fDespawnTime = 2.0f;
            actor.m_pEntry->AddActorCode(debris);
            // Called by hand here, after the despawn time has been set.
            debris->Init_PreComponents(nullptr, nullptr);
            m_apPieces.push_back(actor.m_pEntry.get());
        };
        // A broken mesh of three parts side by side.
        for (int part = 0; part < 3; ++part)
        {
            // The reference is used only within this turn, since the next emplace_back may move
            // the parts in memory.
            MXProjectData_Core_SubMesh& block = m_BrokenMesh.m_aSubMesh.emplace_back();
            // The boxes are 30 wide with gaps of 10: 0 to 30, 40 to 70 and 80 to 110 along x. The
            // whole mesh's box below therefore spans 0 to 110.
            block.m_boundingBox =
                MXAABB({part * 40.0f, -20.0f, -20.0f}, {part * 40.0f + 30.0f, 20.0f, 20.0f});
        }
        m_BrokenMesh.m_boundingBox = MXAABB({0.0f, -20.0f, -20.0f}, {110.0f, 20.0f, 20.0f});
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        // A new level of detail comes with a layer of its own. It is deleted and the list emptied,
        // so that there are exactly three layers, one for each part, and not four.
        delete lod->m_apLayers[0];
        lod->m_apLayers.clear();
        for (uint32_t part = 0; part < 3; ++part)
        {
            auto* layer = new MXProjectData_Core_Raw_RenderShapeMeshLayer;
            layer->m_pMesh = &m_BrokenMesh;
            layer->m_ulSubMeshIndex = part;
            lod->m_apLayers.push_back(layer);
        }
        m_BrokenShape.m_apLods.push_back(lod);
    }
    // The hook captures this fixture, so it is taken off before the fixture's members are
    // destroyed.
    void TearDown() override { m_pWorld->m_Build = nullptr; }

    // Returns the code before it has been initialised, so that the test can set health, flags or
    // further components first and then call Start.
    template <typename T> T& NewCode(const MXVector3& position = {})
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        auto* code = new T;
        code->m_pTriggerComponent = triggers;
        actor.m_pEntry->AddActorCode(code);
        return *code;
    }
    // Runs the two steps in the order the codes expect. Fields such as a hazard's element flags
    // are turned into working values here, so setting them later would come too late.
    template <typename T> static void Start(T& code)
    {
        code.Init_PreComponents(nullptr, nullptr);
        code.Init_PostComponents(0);
    }
    // An actor that logs the damage it takes; a force-weight component of the class when it is not negative.
    MXActorEntry* NewTarget(DamageLog& log, int32_t weightClass, const MXVector3& position = {})
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        // The position is written to the entry as well as given to NewActor, so both places where
        // it can be looked up agree.
        actor.m_pEntry->m_vPosition = position;
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        // The trigger keeps a plain pointer to the log, so the log has to live as long as the
        // target can still be hit.
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(&log);
        // Class 0 is a real weight class, so a negative number is what stands for no component at
        // all.
        if (weightClass >= 0)
        {
            auto* weight = new GHActorComponent_ForceWeight;
            weight->m_eWeightClass = static_cast<eGHWeightClass>(weightClass);
            weight->m_fWeightValue = 50.0f;
            actor.m_pEntry->AddComponent(weight);
        }
        return actor.m_pEntry.get();
    }
    // Only the amount matters to simple cases, so the element mask and force class default to 0.
    // The force always points straight up.
    static void Hit(MXActorCode& code, float amount, uint32_t elements = 0, int32_t forceClass = 0)
    {
        GHActorTrigger_TakeDamage_Payload hit;
        hit.m_fAmount = amount;
        hit.m_uiElementMask = elements;
        hit.m_eForceClass = static_cast<eGHForceClass>(forceClass);
        hit.m_vForceVec = MXVector3(0.0f, 0.0f, 1.0f);
        code.GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<GHActorTrigger_TakeDamage>()
            ->Fire(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }
    // The hazard is entered as actor A and the toucher as actor B, and the kind says whether the
    // toucher has just entered or is staying.
    static void Contact(GHActorCode_FireHazard& hazard, MXActorEntry* other, uint32_t kind)
    {
        MXActorTrigger_TriggerShapeContact_Payload contact;
        contact.m_pActorA = hazard.GetActorEntry();
        contact.m_pActorB = other;
        contact.m_ulData = kind;
        hazard.GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
            ->Fire(&contact, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
    }
    // Pieces whose removal is queued still exist here, so the flag decides which of them count as
    // living.
    size_t LivePieces() const
    {
        return std::count_if(m_apPieces.begin(), m_apPieces.end(),
                             [](const MXActorEntry* piece) { return !piece->m_bDestructionQueued; });
    }

    GHProjectData_GlobalConfig m_Config;
    MXProjectData_Core_Raw_ActorPrefab m_DebrisPrefab;
    MXProjectData_Core_Raw_Mesh m_BrokenMesh;
    MXProjectData_Core_Raw_RenderShapeMesh m_BrokenShape;
    std::vector<MXActorEntry*> m_apPieces;
};
} // namespace

TEST_F(BreakableTest, DamageCountsHealthDownAndBreaksThePropOnceAForceDestructionPropOnlyByABlast)
{
    constexpr uint32_t kBlast = GHActorCode_Destructable::kBlastElement;
    // A row describes the prop, one hit, and the state expected right after it; a negative amount
    // heals.
    struct tCase
    {
        const char* m_szWhat;
        float m_fHealth;
        bool m_bForce;
        bool m_bIndestructible;
        float m_fAmount;
        uint32_t m_uiElements;
        int32_t m_iForceClass;
        bool m_bBreaks;
        float m_fHealthAfter;
    };
    // Ordinary props subtract the amount: 30 - 20 leaves 10, and 30 - (-5) gives 35 with no upper
    // limit. A forced prop ignores the amount and needs both the blast bit and a force class,
    // which then take its health to 0 even with no damage.
    const tCase cases[] = {
        {"a hit short of its health", 30.0f, false, false, 20.0f, 0, 0, false, 10.0f},
        {"a hit to exactly 0", 30.0f, false, false, 30.0f, 0, 0, true, 0.0f},
        {"a negative hit heals past the start", 30.0f, false, false, -5.0f, 0, 0, false, 35.0f},
        {"no health: any hit, even 0", 0.0f, false, false, 0.0f, 0, 0, true, 0.0f},
        {"indestructible", 1.0f, false, true, 1000.0f, kBlast, 3, false, 1.0f},
        {"forced: a big hit without the blast bit", 1.0f, true, false, 1000.0f, 0x4, 3, false, 1.0f},
        {"forced: the blast bit without a force class", 1.0f, true, false, 1000.0f, kBlast, 0, false, 1.0f},
        {"forced: the blast bit with a force class, no damage", 1.0f, true, false, 0.0f, kBlast, 2, true,
         0.0f},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szWhat);
        auto& prop = NewCode<GHActorCode_Destructable>();
        prop.m_fHealth = test.m_fHealth;
        prop.m_bForceDestruction = test.m_bForce;
        prop.m_bIndestructible = test.m_bIndestructible;
        Start(prop);
        EXPECT_EQ(prop.m_uiCodeFlags & MXActorCode::kUpdateFlag, 0u) << "the world never updates a prop";
        Hit(prop, test.m_fAmount, test.m_uiElements, test.m_iForceClass);
        EXPECT_EQ(prop.m_bDestroyed, test.m_bBreaks);
        EXPECT_EQ(prop.GetActorEntry()->m_bDestructionQueued, test.m_bBreaks);
        EXPECT_FLOAT_EQ(prop.m_fCurrentHealth, test.m_fHealthAfter);
        // A blast breaks all but the indestructible; a broken prop hears nothing more.
        Hit(prop, 1000.0f, kBlast, 3);
        // The second hit is a full blast, so every row but the indestructible one must be broken
        // by now, and those that broke at the first hit stay broken.
        EXPECT_EQ(prop.m_bDestroyed, test.m_bBreaks || !test.m_bIndestructible);
    }
    // An indestructible prop still breaks when told to.
    auto& prop = NewCode<GHActorCode_Destructable>();
    prop.m_bIndestructible = true;
    Start(prop);
    // Destruct skips the tests that a hit has to pass, so the indestructible flag does not stop
    // it.
    prop.Destruct(MXVector3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(prop.m_bDestroyed);
}

TEST_F(BreakableTest, APropBreaksOnceIntoOnePiecePerPartAndAPeersWordMakesTheSamePiecesHere)
{
    auto& prop = NewCode<GHActorCode_Destructable>(MXVector3(100.0f, 0.0f, 200.0f));
    prop.m_pExplodedShape = &m_BrokenShape;
    prop.m_fHealth = 10.0f;
    Start(prop);
    // The first hit brings the health of 10 to 0 and breaks the prop. The second hit and the
    // direct Destruct must then add no pieces.
    Hit(prop, 10.0f);
    Hit(prop, 10.0f);
    prop.Destruct(MXVector3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(m_apPieces.size(), 3u) << "one piece per part, once";
    for (MXActorEntry* piece : m_apPieces)
    {
        const auto* physics = piece->GetComponent<MXActorComponent_Physics>();
        EXPECT_NE(physics->GetPhysicsActor(), nullptr) << "each part has a body of its own";
        EXPECT_TRUE(physics->IsPhysicsDrivingTransform());
        // All pieces are placed at the prop's own position; the distance between the parts is
        // already in the mesh, so no piece is shifted by its index.
        EXPECT_EQ(piece->GetComponent<MXActorComponent_Object3D>()->m_vPosition,
                  MXVector3(100.0f, 0.0f, 200.0f));
    }

    // A peer's word: the same three pieces here; a word naming no mesh or a place that is not a number, none.
    GHGameSession_Datagram_S2P_SpawnDestructible word;
    word.m_vPos = MXVector3(-50.0f, 0.0f, 100.0f);
    // The fourth number is the real part, so this is a quarter turn about z, and {0, 0, 0, 1}
    // further down is no turn.
    word.m_quat = MXVector4(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    word.m_vForce = MXVector3(0.0f, 0.0f, 500.0f);
    word.m_pMesh = &m_BrokenShape;
    EXPECT_EQ(GHSpawnDebrisFromDatagram(word), 3u);
    // From here each word has a single fault, and the fault before it is put right first. A count
    // of 0 can thus be traced to the one field that is bad.
    word.m_vPos.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(GHSpawnDebrisFromDatagram(word), 0u);
    word.m_vPos.x = 0.0f;
    // A quaternion of length 0 describes no rotation and cannot be normalised, so the word is
    // refused like a position that is not a number.
    word.m_quat = MXVector4(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GHSpawnDebrisFromDatagram(word), 0u);
    word.m_quat = MXVector4(0.0f, 0.0f, 0.0f, 1.0f);
    word.m_pMesh = nullptr;
    EXPECT_EQ(GHSpawnDebrisFromDatagram(word), 0u);
    // Three pieces from the prop and three from the good word; the refused words have built
    // nothing.
    ASSERT_EQ(m_apPieces.size(), 6u);

    // The pieces go once their despawn time has passed, not before.
    for (MXActorEntry* piece : m_apPieces)
        piece->UpdateActorCodes(1.5f);
    EXPECT_EQ(LivePieces(), 6u);
    for (MXActorEntry* piece : m_apPieces)
        piece->UpdateActorCodes(1.0f);
    EXPECT_EQ(LivePieces(), 0u);

    // A part past the mesh's parts makes a piece without a body; without a mesh there is no piece.
    MXActorEntry* outside =
        GHActorCode_Debris::SpawnDebris(MXVector3(), MXMatrix3x3(), 3, MXVector3(), &m_BrokenShape);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->GetComponent<MXActorComponent_Physics>()->GetPhysicsActor(), nullptr);
    EXPECT_EQ(GHActorCode_Debris::SpawnDebris(MXVector3(), MXMatrix3x3(), 0, MXVector3(), nullptr), nullptr);
}

TEST_F(BreakableTest, ABarrelPrimesOnceByDamageTelegraphsInItsLastSecondAndExplodesAfterItsFuse)
{
    auto& barrel = NewCode<GHActorCode_ExplodingBarrel>();
    barrel.m_fHealth = 20.0f;
    barrel.m_fPrimeTime = 1.5f;
    Start(barrel);
    // 20 - 15 leaves 5, so the barrel stays idle; the next hit of 5 brings it to exactly 0, which
    // is enough to prime it.
    Hit(barrel, 15.0f);
    EXPECT_EQ(barrel.m_eBarrelState, GHActorCode_ExplodingBarrel::kIdle);
    Hit(barrel, 5.0f);
    ASSERT_EQ(barrel.m_eBarrelState, GHActorCode_ExplodingBarrel::kPrimed) << "health at 0 primes";
    barrel.Prime();
    EXPECT_FLOAT_EQ(barrel.m_fFuse, 1.5f) << "a second Prime does not restart the fuse";
    Hit(barrel, 100.0f);
    EXPECT_FLOAT_EQ(barrel.m_fHealth, 0.0f) << "a primed barrel's health no longer changes";

    // The telegraph's timing needs an effects component: the mission test shows it.
    int updates = 0;
    // The limit of 100 updates ends the loop if the barrel never explodes, and the count below
    // then fails.
    while (barrel.m_eBarrelState != GHActorCode_ExplodingBarrel::kExploded && updates < 100)
    {
        // 0.25 and 1.5 are exact in binary, so the fuse hits 0 exactly after six steps and the
        // count cannot vary by rounding.
        barrel.Update(0.25f);
        ++updates;
    }
    EXPECT_EQ(updates, 8) << "6 updates to the fuse's end, one more to fall below 0, one to explode";
    barrel.Prime();
    EXPECT_EQ(barrel.m_eBarrelState, GHActorCode_ExplodingBarrel::kExploded) << "exploded stays exploded";

    // A shoved barrel bounces off a wall, keeping 80 % of its speed.
    auto& shoved = NewCode<GHActorCode_ExplodingBarrel>();
    auto* weight = new GHActorComponent_ForceWeight;
    // Added before Start so that the barrel already has the component when it initialises.
    shoved.GetActorEntry()->AddComponent(weight);
    Start(shoved);
    weight->m_fPushSpeed = 500.0f;
    weight->m_vPushDirection = MXVector3(1.0f, 0.0f, 0.0f);
    weight->m_uiForceClass = 4;
    weight->m_fForceValue = 300.0f;
    MXActorTrigger_WorldGeomContact_Payload wall;
    wall.m_Hit.m_vNormal = MXVector3(-1.0f, 0.0f, 0.0f);
    shoved.GetActorEntry()
        ->GetComponent<MXActorComponent_Trigger>()
        ->GetTrigger<MXActorTrigger_WorldGeomContact>()
        ->Fire(&wall, MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType());
    // The push runs straight into the wall, whose normal points back along -x, so the reflected
    // direction is -1 in x. The speed goes from 500 to 400.
    EXPECT_FLOAT_EQ(weight->m_vPushDirection.x, -1.0f);
    EXPECT_FLOAT_EQ(weight->m_fPushSpeed, 400.0f);

    // A fuse of 0: the second update after priming explodes it.
    auto& quick = NewCode<GHActorCode_ExplodingBarrel>();
    // The prime time is left at its default, which gives the fuse of 0 that this case needs.
    Start(quick);
    quick.Prime();
    // Even a tiny step takes a fuse of 0 below 0. That update only marks the explosion as due, and
    // the next one carries it out.
    quick.Update(0.01f);
    EXPECT_EQ(quick.m_eBarrelState, GHActorCode_ExplodingBarrel::kExplosionDue);
    quick.Update(0.01f);
    EXPECT_EQ(quick.m_eBarrelState, GHActorCode_ExplodingBarrel::kExploded);
}

TEST_F(BreakableTest, AHazardHurtsOnEntryAndEachTickAndLightningPushesTwoClassesUpToTheHighest)
{
    constexpr uint32_t kEnter = MXActorTrigger_TriggerShapeContact_Payload::kEnter;
    constexpr uint32_t kStay = MXActorTrigger_TriggerShapeContact_Payload::kStay;
    auto& fire = NewCode<GHActorCode_FireHazard>();
    fire.m_fDamage = 5.0f;
    fire.m_fTimeInterval = 0.5f;
    // The flags are what a designer sets; Start turns them into the element mask checked below.
    fire.m_elementDropDown.m_bFlaming = true;
    Start(fire);
    EXPECT_EQ(fire.m_uiElements, GHActorCode_FireHazard::kFire);
    DamageLog log;
    // The walker stands 100 along x from the hazard at the origin, so the direction away from it
    // is exactly 1 in x.
    MXActorEntry* walker = NewTarget(log, -1, MXVector3(100.0f, 0.0f, 0.0f));
    Contact(fire, walker, kEnter);
    ASSERT_EQ(log.m_aHits.size(), 1u) << "hurt on entry at once";
    EXPECT_FLOAT_EQ(log.m_aHits[0].m_fAmount, 5.0f);
    EXPECT_EQ(log.m_aHits[0].m_uiElementMask, GHActorCode_FireHazard::kFire);
    EXPECT_FLOAT_EQ(log.m_aHits[0].m_vForceVec.x, 1.0f) << "away from the hazard";
    // Staying hurts only in the updates whose tick came: the first, then every half second.
    int ticks = 0;
    for (int update = 0; update < 20; ++update)
    {
        // Update comes before the contact because it decides whether this is a tick; the contact
        // that follows hurts only if it is.
        fire.Update(0.1f);
        const size_t before = log.m_aHits.size();
        Contact(fire, walker, kStay);
        ticks += log.m_aHits.size() > before;
    }
    // 20 updates of 0.1 s make 2 s. The first update ticks and three more follow at half-second
    // steps, which makes four.
    EXPECT_EQ(ticks, 4) << "two seconds of half-second ticks";

    // Lightning: straight up, two force classes above the toucher's weight, never past the highest class.
    auto& shock = NewCode<GHActorCode_FireHazard>();
    shock.m_elementDropDown.m_bShocking = true;
    Start(shock);
    struct tCase
    {
        int32_t m_iWeightClass; // negative: no force-weight component
        int32_t m_iPushClass;
        float m_fForceValue;
    };
    // The push class is the weight class plus 2, held at 7: 3 gives 5, 5 gives 7, and 6 also gives
    // 7 instead of 8. The force of 150 is three times the weight value of 50 that NewTarget sets.
    // Without a component the push is class 6 with a force of 3.
    const tCase cases[] = {{0, 2, 150.0f}, {3, 5, 150.0f}, {5, 7, 150.0f}, {6, 7, 150.0f}, {-1, 6, 3.0f}};
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_iWeightClass);
        // A new log for each row, so the single hit expected is that row's own. Its target is
        // touched only within the same turn.
        DamageLog pushed;
        Contact(shock, NewTarget(pushed, test.m_iWeightClass), kEnter);
        ASSERT_EQ(pushed.m_aHits.size(), 1u);
        EXPECT_EQ(pushed.m_aHits[0].m_eForceClass, test.m_iPushClass);
        EXPECT_FLOAT_EQ(pushed.m_aHits[0].m_fForceValue, test.m_fForceValue);
        EXPECT_FLOAT_EQ(pushed.m_aHits[0].m_vForceVec.z, 1.0f);
    }

    // A resting hazard hears nothing; its first periodic update switches the phase.
    auto& periodic = NewCode<GHActorCode_FireHazard>();
    periodic.m_bPeriodicHazard = true;
    periodic.m_elementDropDown.m_bFlaming = true;
    Start(periodic);
    // The phase changes on the first update, so a periodic hazard has to be updated once before
    // its resting phase can be tested.
    periodic.Update(0.1f);
    EXPECT_FALSE(periodic.m_bPhaseActive) << "an initially active hazard starts by resting";
    DamageLog spared;
    Contact(periodic, NewTarget(spared, -1), kEnter);
    EXPECT_TRUE(spared.m_aHits.empty());
}

TEST(FireHazardGround, APatchTakesTheGroundsNormalAsItsUpAxisFlatGroundIncluded)
{
    // All four have length 1, as 0.6 and 0.8 squared add up to 1. Flat ground is listed because
    // its normal equals the world's up axis, where a cross product of the two would vanish and
    // leave no side axis.
    const MXVector3 normals[] = {
        {0.0f, 0.0f, 1.0f}, {0.6f, 0.0f, 0.8f}, {-0.6f, 0.0f, 0.8f}, {0.0f, 0.6f, 0.8f}};
    for (const MXVector3& normal : normals)
    {
        SCOPED_TRACE(testing::Message() << normal.x << ", " << normal.y << ", " << normal.z);
        const MXMatrix3x3 turn = GHActorCode_FireHazard::FlatOnGround(normal);
        for (int row = 0; row < 3; ++row)
        {
            EXPECT_NEAR(turn.GetRow(row).Length(), 1.0f, 1e-5f) << "row " << row;
            // Starting at row + 1 compares each pair of rows once: 0 with 1, 0 with 2 and 1 with
            // 2.
            for (int other = row + 1; other < 3; ++other)
                EXPECT_NEAR(turn.GetRow(row).Dot(turn.GetRow(other)), 0.0f, 1e-5f);
        }
        // For three perpendicular unit rows this product is 1 for a rotation and -1 for a mirror
        // image, which the length and angle checks above cannot tell apart.
        EXPECT_NEAR(turn.GetRow(0).Cross(turn.GetRow(1)).Dot(turn.GetRow(2)), 1.0f, 1e-5f) << "not mirrored";
        // The dot product of two unit vectors is 1 only when they point the same way, so the third
        // row must be the normal itself.
        EXPECT_NEAR(turn.GetRow(2).Dot(normal), 1.0f, 1e-5f) << "up along the normal";
    }
}
