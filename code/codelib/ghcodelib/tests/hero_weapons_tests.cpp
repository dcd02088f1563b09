// The hero's weapons and loadout on a hero the session spawns into a real world: when held and charged
// commands fire, what a shot costs and does to the hero, upgrades that change the shot, the secondary
// weapon's health, the equipment pieces the hero shows, its maximum health and its companions.
#include "Animation/MXAnimTask_Directional.h"
#include "Framework/MXTime.h"
#include "GHHeroTestInput.h"
#include "GHNetworkTestSupport.h"
#include "Input/MXInputTranslator.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ScriptedInputState.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "codelib/GHInputCommand.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXCachedXRefLookup.h"
#include "process/MXGameLogicProcess.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Builds by hand the data a hero needs: config, world, prefab, patterns and weapons. A test first
// changes Run() or the prefab, then calls Spawn(), because the hero takes its equipment over when
// it comes in. Later changes to the run reach it only through a refresh such as
// RefreshEquipmentStats.
class HeroArms : public GHGameSessionFixture
{
public:
    HeroArms() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        // The base makes the session, and Run() below goes through its player data.
        GHGameSessionFixture::SetUp();
        GHActorCode_Hero::GetStaticType();
        GHActorComponent_HeroEquipment::GetStaticType();
        GHActorComponent_ProjectileShooter::GetStaticType();
        // The translator is a global. TearDown puts the old one back, since m_Keys dies with the
        // fixture.
        m_pSavedKeyboard = g_pKeyboardTranslator;
        g_pKeyboardTranslator = &m_Keys;
        m_pConfig = std::make_unique<GHProjectData_GlobalConfig>();
        m_pWorldData = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
        // ActivateWorld below asks for the world by exactly this name.
        m_pWorldData->m_strName = "hero_arms_world";
        // AT_Center is where equipment hangs when its item type has no slot of its own. The hand
        // is given to the weapon frame explicitly, so the two cases can be told apart.
        m_pCenter = std::make_unique<MXAttachmentSlotTemplate>();
        m_pCenter->m_strName = "AT_Center";
        m_pHand = std::make_unique<MXAttachmentSlotTemplate>();
        m_pHand->m_strName = "AT_TestHand";
        for (auto* prefab : {&m_ShotPrefab, &m_PiecePrefab, &m_CompanionPrefab})
            prefab->m_apComponents.push_back(
                new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        m_ShotPrefab.m_strName = "arms_shot";
        m_PiecePrefab.m_strName = "arms_piece";
        m_CompanionPrefab.m_strName = "arms_companion";
        // The two projectiles differ in speed, and the burst and proc patterns use the second one.
        m_Projectile.m_fSpeed = 600.0f;
        m_Projectile.m_fRange = 500.0f;
        m_Other.m_fSpeed = 900.0f;

        m_pPrefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        m_pPrefab->m_strName = "hero_arms";
        m_pPrefab->m_bRequiresNetworkReplication = false;
        // The order counts: the shooter is component 4 and the equipment component 5, and both are
        // fetched by index just below. A further component has to go to the end, as the vibration
        // test does it.
        for (const MXTypeInfo* type :
             {*MXActorComponent_Object3D::GetStaticType(), *MXActorComponent_Motion::GetStaticType(),
              *MXActorComponent_Trigger::GetStaticType(), *MXActorComponent_Effects::GetStaticType(),
              *GHActorComponent_ProjectileShooter::GetStaticType(),
              *GHActorComponent_HeroEquipment::GetStaticType()})
            m_pPrefab->m_apComponents.push_back(new MXProjectData_Core_Raw_ActorComponent(type));
        auto* shooter =
            static_cast<GHActorComponent_ProjectileShooter*>(m_pPrefab->m_apComponents[4]->m_pData);
        shooter->m_pProjectilePrefab = &m_ShotPrefab;
        auto* equipment = static_cast<GHActorComponent_HeroEquipment*>(m_pPrefab->m_apComponents[5]->m_pData);
        equipment->m_ppDefaultSlots[ITEMTYPE_WEAPON_FRAME] = m_pHand.get();
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode(*GHActorCode_Hero::GetStaticType());
        auto* values = static_cast<GHActorCode_Hero*>(code->m_pData);
        // With a maximum of 100 one fifth of the health is 20, which the armour level numbers in
        // the tests build on. The floor of 25 matters only where a test lowers the maximum.
        values->m_fDefaultMaxHealth = 100.0f;
        values->m_fLowestMaxHealth = 25.0f;
        m_pPrefab->m_apActorCode.push_back(code);
        m_pConfig->m_pPlayer->m_pDefaultPlayerPrefab = m_pPrefab.get();
        // The config, the world data and the prefab are in place before the world is activated,
        // and the world before any hero is spawned into it.
        m_pGameLogic = std::make_unique<MXGameLogicProcess>();
        ASSERT_NE(m_pGameLogic->ActivateWorld("hero_arms_world", nullptr), nullptr);

        m_pSingle = NewPattern(&m_Projectile);
        m_pSpread = NewPattern(&m_Projectile, 3);
        m_pBurst = NewPattern(&m_Other);
        m_pProc = NewPattern(&m_Other);
        m_FrameVariant.m_pPrefab = &m_PiecePrefab;
        m_EngineVariant.m_pPrefab = &m_PiecePrefab;
        m_BarrelVariant.m_pPrefab = &m_PiecePrefab;
        m_HelmetVariant.m_pPrefab = &m_PiecePrefab;
        // The chest plate has no variant yet and so no piece to show. Tests that look at the piece
        // give it one before they spawn.
        Run()->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE] = GHMakeTestItem({});
        Run()->m_pWeapon = Weapon(Pattern(m_pSingle), true);
    }
    void TearDown() override
    {
        // The hero leaves while its world still exists, and the world goes before the prefabs and
        // patterns, which are fixture members and live until after TearDown.
        m_pSession->DespawnPlayer(0);
        m_pGameLogic.reset();
        g_pKeyboardTranslator = m_pSavedKeyboard;
        // Writes back what SetDelta saved, or 0 in a test that never called it.
        if (tTimeData* time = MXTime::GetTimeData())
            time->m_fDelta = m_fSavedDelta;
        GHGameSessionFixture::TearDown();
    }

    GHPlayerRunData* Run() { return m_pSession->GetPlayerData()->m_ppRunData[0]; }
    // Builds a pattern whose elements fan out in steps of 10 degrees: three elements stand at 0,
    // 10 and 20. The delay of 1 keeps the pattern's timer running after a shot, which lets
    // FindTimer tell afterwards which pattern fired, and blocks the next shot until Reload(). The
    // fixture owns the pattern, so callers keep a plain pointer.
    GHProjectData_ShotPattern* NewPattern(GHProjectData_Projectile* projectile, int elements = 1)
    {
        auto& pattern = *m_apPatterns.emplace_back(std::make_unique<GHProjectData_ShotPattern>());
        for (int i = 0; i < elements; ++i)
        {
            auto* element = new GHProjectData_ShotPattern_Element;
            element->m_fProjAngle = 10.0f * static_cast<float>(i);
            element->m_fFireDelay = 1.0f;
            element->m_pProjectile = projectile;
            pattern.m_apElements.push_back(element);
        }
        return &pattern;
    }
    // Wraps a pattern as a weapon attribute, the form in which a frame carries it. The attribute
    // only points to the pattern.
    static GHEquipmentAttribute* Pattern(GHProjectData_ShotPattern* pattern)
    {
        GHEquipmentAttribute* attribute = GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_PATTERN);
        attribute->m_pPattern = pattern;
        return attribute;
    }
    // A weapon whose frame carries the attributes (one of each kind); every part shows the test piece. The
    // frame's own variant holds them, so the attribute lists come back whenever they are rolled anew.
    GHProjectData_EquipmentWeaponInstance* Weapon(std::initializer_list<GHEquipmentAttribute*> frame,
                                                  bool primary)
    {
        // The variants are held through unique_ptr, so this reference and the pointers stored in
        // earlier weapons stay valid when the vector grows.
        auto& variant = *m_apFrameVariants.emplace_back(std::make_unique<GHProjectData_EquipmentVariant>());
        variant.m_pPrefab = &m_PiecePrefab;
        for (GHEquipmentAttribute* attribute : frame)
            variant.m_apAttributeSets[0]->m_apAttributes.push_back(attribute);
        // The caller gets a plain pointer and puts it into a run. A test that replaces a run's
        // weapon deletes the old one first.
        auto* weapon = new GHProjectData_EquipmentWeaponInstance;
        weapon->m_bIsPrimaryWeapon = primary;
        weapon->m_pFrame = GHMakeTestItem({});
        weapon->m_pEngine = GHMakeTestItem({});
        weapon->m_pBarrel = GHMakeTestItem({});
        // The variant has to be set before the rebuild, because the frame's item was made without
        // attributes and takes them from there. Without the rebuild the frame would carry no
        // pattern until the next roll.
        weapon->m_pFrame->m_ppVariant = &variant;
        weapon->m_pFrame->RebuildAttributes(ITEMTYPE_WEAPON_FRAME);
        weapon->m_pEngine->m_ppVariant = &m_EngineVariant;
        weapon->m_pBarrel->m_ppVariant = &m_BarrelVariant;
        return weapon;
    }
    // Short form for a weapon with one attribute, usually just its pattern.
    GHProjectData_EquipmentWeaponInstance* Weapon(GHEquipmentAttribute* frame, bool primary)
    {
        return Weapon({frame}, primary);
    }
    // Spawns the player of slot 0 at the origin and keeps pointers to the components the tests
    // poke at. Returns null if no hero came out, hence the ASSERT_NE around the calls. The
    // pointers are good only while that hero lives.
    GHActorCode_Hero* Spawn()
    {
        m_pSession->GetCoopSession().SetStartingLocation(MXVector3(0.0f, 0.0f, 0.0f), 0, false);
        m_pSession->SpawnPlayer(0, nullptr, true);
        MXActorEntry* actor = m_pSession->GetPlayer(0, true);
        m_pHero = actor ? actor->GetActorCode<GHActorCode_Hero>() : nullptr;
        if (m_pHero)
        {
            // The scripted keys reach the hero only through a keyboard controller.
            m_pHero->SetController(m_pKeyboard.get());
            m_pShooter = actor->GetComponent<GHActorComponent_ProjectileShooter>();
            m_pEquipment = actor->GetComponent<GHActorComponent_HeroEquipment>();
            m_pMotion = actor->GetComponent<MXActorComponent_Motion>();
        }
        return m_pHero;
    }
    // One fire routine; true when a shot left (the routine restarts the time since the last shot).
    bool Fire()
    {
        // Puts the last shot as far back as possible, so it cannot hold up the next one. The
        // routine sets the time to exactly 0 when it shoots, which makes the equality test below
        // sound. The pattern's own timer is separate and still blocks until Reload(). NextFrame
        // then lets a pressed key count as held in the next call.
        m_pHero->m_fTimeSinceLastShot = FLT_MAX;
        m_pHero->UpdateWeapons();
        m_Keys.NextFrame();
        return m_pHero->m_fTimeSinceLastShot == 0.0f;
    }
    // Every pattern timer runs out.
    void Reload() { m_pShooter->Update(100.0f); }
    // Call it once per test: a second call would save the first call's value as the one to
    // restore.
    void SetDelta(float dt)
    {
        tTimeData* time = MXTime::GetTimeData();
        ASSERT_NE(time, nullptr);
        m_fSavedDelta = time->m_fDelta;
        time->m_fDelta = dt;
    }

    MXInputTranslator* m_pSavedKeyboard = nullptr;
    tGHScriptedTranslator m_Keys;
    float m_fSavedDelta = 0.0f;
    MXRefPtr<MXPlatform_Controller> m_pKeyboard{
        new MXPlatformController_SDL(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
                                     0, true, MX_CONTROLLER_NO_USER)};
    std::unique_ptr<GHProjectData_GlobalConfig> m_pConfig;
    std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> m_pWorldData;
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> m_pPrefab;
    std::unique_ptr<MXAttachmentSlotTemplate> m_pCenter;
    std::unique_ptr<MXAttachmentSlotTemplate> m_pHand;
    std::unique_ptr<MXGameLogicProcess> m_pGameLogic;
    MXProjectData_Core_Raw_ActorPrefab m_ShotPrefab;
    MXProjectData_Core_Raw_ActorPrefab m_PiecePrefab;
    MXProjectData_Core_Raw_ActorPrefab m_CompanionPrefab;
    GHProjectData_Projectile m_Projectile;
    GHProjectData_Projectile m_Other;
    std::vector<std::unique_ptr<GHProjectData_ShotPattern>> m_apPatterns;
    // The four pointers below refer to patterns owned by m_apPatterns.
    GHProjectData_ShotPattern* m_pSingle = nullptr;
    GHProjectData_ShotPattern* m_pSpread = nullptr;
    GHProjectData_ShotPattern* m_pBurst = nullptr;
    GHProjectData_ShotPattern* m_pProc = nullptr;
    GHProjectData_EquipmentVariant m_FrameVariant;
    std::vector<std::unique_ptr<GHProjectData_EquipmentVariant>> m_apFrameVariants;
    GHProjectData_EquipmentVariant m_EngineVariant;
    GHProjectData_EquipmentVariant m_BarrelVariant;
    // Despite its name it also dresses the chest plate in the tests that watch that piece.
    GHProjectData_EquipmentVariant m_HelmetVariant;
    std::vector<std::unique_ptr<GHProjectData_MetaUpgrade>> m_apUpgrades;
    // Filled by Spawn() and null before it.
    GHActorCode_Hero* m_pHero = nullptr;
    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    GHActorComponent_HeroEquipment* m_pEquipment = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
};
} // namespace

TEST_F(HeroArms, ShootFiresFromTheSecondHeldFrameAndAnOffCentreAimStickFiresWithoutIt)
{
    ASSERT_NE(Spawn(), nullptr);
    ASSERT_NE(m_pHero->GetPrimaryShotInfo(), nullptr) << "the run's weapon became the primary shot record";
    EXPECT_EQ(m_pHero->m_pShotPattern, m_pSingle);
    m_pHero->m_vAimDirection = MXVector2(1.0f, 0.0f);

    // One press and no release: Fire() moves the scripted keys on by a frame, so the second call
    // sees the command held.
    m_Keys.Press(GHINPUTCOMMAND_SHOOT);
    EXPECT_FALSE(Fire()) << "the frame of the press";
    EXPECT_TRUE(Fire()) << "held";
    EXPECT_NE(m_pShooter->FindTimer(m_pSingle), nullptr);
    // Fire() has wound back the time since the last shot, so the refusal can come only from the
    // running pattern timer.
    EXPECT_FALSE(Fire()) << "the pattern's own delay paces the shots";

    // The keys are cleared and the timers run out, which leaves the missing command as the one
    // reason for not firing. The aim stick flag set next is then the one reason for firing.
    m_Keys.m_aStates.clear();
    Reload();
    EXPECT_FALSE(Fire()) << "nothing wants a shot";
    m_pHero->m_bPrevAimStickActive = true;
    EXPECT_TRUE(Fire()) << "the aim stick was off centre on the last input frame";
}

TEST_F(HeroArms, AChargedSecondaryFiresOnReleaseAndHalfARoundLeavesItToThePrimary)
{
    // The second value, 3, comes back further down as the most charge ticks the HUD may show.
    GHEquipmentAttribute* charge = GHMakeTestAttribute(ITEMATTRIBUTE_WEAPON_CHARGE_DPS, 1.0f);
    charge->m_fSecondValue = 3.0f;
    Run()->m_pSecondaryWeapon = Weapon({Pattern(m_pSpread), charge}, false);
    Run()->m_fSecondWeaponHealth = 10.0f;
    // A secondary shot costs one whole round, so 0.5 is too little, although the weapon is healthy
    // and its command is held.
    Run()->m_fSecondWeaponAmmo = 0.5f;
    ASSERT_NE(Spawn(), nullptr);
    // UpdateWeapons is given no frame time, so the charging below runs on the global one: 0.1 for
    // each Fire().
    SetDelta(0.1f);

    // Half a round: both commands held, the primary fires.
    m_Keys.Press(GHINPUTCOMMAND_SHOOT);
    m_Keys.Press(GHINPUTCOMMAND_SHOOTSECONDWEAPON);
    // The result is ignored, as this is only the frame of the press. The second call is the held
    // frame that shoots.
    Fire();
    EXPECT_TRUE(Fire());
    EXPECT_NE(m_pShooter->FindTimer(m_pSingle), nullptr);
    EXPECT_EQ(m_pShooter->FindTimer(m_pSpread), nullptr);
    // Both commands are let go, so the secondary's press below starts afresh with enough
    // ammunition.
    m_Keys.m_aStates.clear();

    Run()->m_fSecondWeaponAmmo = 2.0f;
    m_Keys.Press(GHINPUTCOMMAND_SHOOTSECONDWEAPON);
    // The first pass is the press and the next three are held frames. Holding a charge weapon must
    // never shoot by itself.
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_FALSE(Fire()) << "charging, frame " << frame;
    EXPECT_GT(m_pHero->m_fHudChargeTicks, 0.0f);
    EXPECT_LE(m_pHero->m_fHudChargeTicks, 3.0f) << "capped at the largest tick limit";
    // The release is set by hand in place of the held state. It is what sends the shot, and the
    // shot takes the ammunition from 2 to 1 and empties the charge shown.
    m_Keys.m_aStates[GHINPUTCOMMAND_SHOOTSECONDWEAPON] = COMMANDSTATE_RELEASED;
    EXPECT_TRUE(Fire()) << "the release fires the charge";
    EXPECT_NE(m_pShooter->FindTimer(m_pSpread), nullptr);
    EXPECT_EQ(Run()->m_fSecondWeaponAmmo, 1.0f) << "a secondary shot costs one round";
    EXPECT_EQ(m_pHero->m_fHudChargeTicks, 0.0f);
}

TEST_F(HeroArms, RecoilPushesAgainstTheAimAndAnUpwardPushLiftsAGroundedHero)
{
    ASSERT_NE(Spawn(), nullptr);
    // The aim's y is the world's z. Aiming straight down with power 300 pushes the hero up at 300
    // and off the ground; aiming right pushes it left at 300 and it stays grounded; no power
    // changes nothing.
    struct tCase
    {
        float m_fRecoilPower;
        MXVector2 m_vAim;
        MXVector3 m_vVelocity;
        bool m_bGrounded;
    };
    // Stability is 1: the push is the recoil power against the aim.
    const tCase cases[] = {
        {0.0f, {0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, true},
        {300.0f, {0.0f, -1.0f}, {0.0f, 0.0f, 300.0f}, false},
        {300.0f, {1.0f, 0.0f}, {-300.0f, 0.0f, 0.0f}, true},
    };
    for (const tCase& test : cases)
    {
        m_pSingle->m_fRecoilPower = test.m_fRecoilPower;
        // Velocity and ground contact are put back for every case, otherwise the push of the case
        // before would add to this one.
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
        m_pMotion->m_bOnGround = true;
        m_pHero->m_vAimDirection = test.m_vAim;
        m_pHero->m_bPrevAimStickActive = true;
        // All cases shoot the same pattern, whose timer would still be running from the last shot.
        Reload();
        ASSERT_TRUE(Fire()) << test.m_fRecoilPower;
        EXPECT_NEAR(m_pMotion->m_vVelocity.x, test.m_vVelocity.x, 0.01f) << test.m_fRecoilPower;
        EXPECT_NEAR(m_pMotion->m_vVelocity.z, test.m_vVelocity.z, 0.01f) << test.m_fRecoilPower;
        EXPECT_EQ(m_pMotion->m_bOnGround, test.m_bGrounded) << test.m_fRecoilPower;
    }
}

TEST_F(HeroArms, ScatterNeverMakesAnEndlessAngleGrowsWithShotsAndRecoversAfterTheDelay)
{
    GHProjectData_ConfigPlayer& player = *m_pConfig->m_pPlayer;
    // Round numbers, so the results can be worked out by hand: the growth per shot and the
    // recovery rate are both 1, and the recovery waits half a second.
    player.m_fBaseScatterHeight = 100.0f;
    player.m_fMaxScatterFactor = 2.0f;
    player.m_fPrecisionDecayFactor = 1.0f;
    player.m_fMinPrecisionFactor = 0.0f; // the penalty may reach the whole precision
    player.m_fPrecisionRecoverDelay = 0.5f;
    player.m_fPrecisionRecoveryRate = 1.0f;
    ASSERT_NE(Spawn(), nullptr);
    m_pHero->m_vAimDirection = MXVector2(1.0f, 0.0f);
    m_pHero->m_bPrevAimStickActive = true;

    // A weapon without precision: the scatter would be 0 / 0.
    ASSERT_EQ(m_pHero->GetPrimaryShotInfo()->m_fPrecision, 0.0f);
    EXPECT_TRUE(Fire()) << "the shot flies straight instead of at a NaN angle";
    // What a shot adds is a share of the precision, and a share of 0 is 0.
    EXPECT_EQ(m_pHero->m_fCurrentRecoil, 0.0f);

    // The run holds the weapon by plain pointer, so the old one is deleted first. The hero keeps
    // its old numbers until RefreshEquipmentStats, and the shot record is fetched again after
    // that.
    delete Run()->m_pWeapon;
    Run()->m_pWeapon = Weapon({Pattern(m_pSingle), GHMakeTestAttribute(ITEMATTRIBUTE_PRECISION, 0.5f)}, true);
    m_pHero->RefreshEquipmentStats();
    ASSERT_EQ(m_pHero->GetPrimaryShotInfo()->m_fPrecision, 0.5f);
    Reload();
    ASSERT_TRUE(Fire());
    EXPECT_FLOAT_EQ(m_pHero->m_fCurrentRecoil, 0.5f) << "one shot at rate 1 takes the whole precision";
    Reload();
    // The recoil of 0.5 has eaten up the precision of 0.5, so the scatter meets a zero once more,
    // this time through recoil and not through a weapon without precision.
    EXPECT_TRUE(Fire()) << "precision minus recoil is 0 now";

    // The wait counts from the shot just fired. After 0.3 it is not over; after 0.6 it is exceeded
    // by 0.1, and that part recovers 0.1 x rate 1 x precision 0.5 = 0.05, from 0.5 to 0.45.
    m_pHero->UpdatePrecision(0.3f);
    EXPECT_FLOAT_EQ(m_pHero->m_fCurrentRecoil, 0.5f) << "within the delay";
    m_pHero->UpdatePrecision(0.3f);
    EXPECT_NEAR(m_pHero->m_fCurrentRecoil, 0.5f - 0.1f * 0.5f, 1e-5f) << "the overshoot recovers";
    // Ten seconds would recover far more than is left, so the recoil has to stop at 0 and not go
    // negative.
    m_pHero->UpdatePrecision(10.0f);
    EXPECT_EQ(m_pHero->m_fCurrentRecoil, 0.0f);
}

TEST_F(HeroArms, OverrideAndAddUpgradesChangeTheShotAndAnOnShotProcFires)
{
    // The first upgrade swaps the weapon's pattern for another; the second adds a pattern and also
    // has an on-shot proc. With a chance of 1 the proc fires on every shot, which keeps the test
    // free of luck.
    auto& override = *m_apUpgrades.emplace_back(std::make_unique<GHProjectData_MetaUpgrade>());
    override.m_pMajorPrimaryWeapon.m_ePatternOverrideType = PATTERNOVERRIDE_OVERRIDE;
    override.m_pMajorPrimaryWeapon.m_pPattern = m_pSpread;
    auto& add = *m_apUpgrades.emplace_back(std::make_unique<GHProjectData_MetaUpgrade>());
    add.m_pMajorPrimaryWeapon.m_ePatternOverrideType = PATTERNOVERRIDE_ADD;
    add.m_pMajorPrimaryWeapon.m_pPattern = m_pBurst;
    add.m_pMinorHero.m_eGHUpgradeActionTrigger = UPGRADEACTION_ONSHOT;
    add.m_pMinorHero.m_fChance = 1.0f;
    add.m_pMinorHero.m_pOnTriggerPattern = m_pProc;
    Run()->m_apMetaUpgrades.push_back(&override);
    Run()->m_apMetaUpgrades.push_back(&add);
    ASSERT_NE(Spawn(), nullptr);
    m_pHero->m_bPrevAimStickActive = true;

    ASSERT_TRUE(Fire());
    EXPECT_EQ(m_pShooter->FindTimer(m_pSingle), nullptr) << "the override replaced the pattern";
    ASSERT_NE(m_pShooter->FindTimer(m_pSpread), nullptr);
    // The replaced pattern's projectile is kept with the shooter, under the pattern that now
    // fires. Writing it into the pattern would change it for everyone who uses that data, which
    // the last check rules out.
    const tGHShotPatternOverrides* overrides = m_pShooter->FindPatternOverrides(m_pSpread);
    ASSERT_NE(overrides, nullptr);
    EXPECT_EQ(overrides->m_pProjectileOverride, &m_Projectile) << "the old pattern's projectile";
    EXPECT_NE(m_pShooter->FindTimer(m_pBurst), nullptr) << "the added pattern fired alongside";
    EXPECT_NE(m_pShooter->FindTimer(m_pProc), nullptr) << "the on-shot proc fired";
    EXPECT_EQ(m_pSpread->m_apElements[0]->m_pProjectileOverride, nullptr)
        << "the shared pattern is untouched";
    // The run lists plain pointers to upgrades that the fixture owns, so the list is emptied
    // before they die. The other tests with upgrades end the same way.
    Run()->m_apMetaUpgrades.clear();
}

TEST_F(HeroArms, ASecondaryWeaponAtNoHealthBreaksAndAnUnrepairableOneTakesNoDamage)
{
    Run()->m_pSecondaryWeapon = Weapon(Pattern(m_pSpread), false);
    Run()->m_fSecondWeaponHealth = 10.0f;
    // The maximum is above the current health on purpose, to leave room for the healing below.
    Run()->m_fSecondWeaponHealthMax = 12.0f;
    Run()->m_fSecondWeaponAmmo = 2.0f;
    ASSERT_NE(Spawn(), nullptr);
    ASSERT_TRUE(m_pHero->HasSecondaryWeapon());
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = 3.0f;
    m_pHero->HandleTakeDamage(hit);
    EXPECT_EQ(m_pHero->m_fHealth, 97.0f);
    EXPECT_EQ(Run()->m_fSecondWeaponHealth, 7.0f) << "a hit wears the weapon as much as the hero";
    // 7 + 6 would be 13, so the heal is cut to 12.
    m_pHero->HealWeapon(6.0f);
    EXPECT_EQ(Run()->m_fSecondWeaponHealth, 12.0f) << "healing stops at the maximum";
    // DamageWeapon takes the change with its sign, so damage is negative. Minus 12 lands exactly
    // on 0, which already counts as broken, and the ammunition left goes with the weapon.
    m_pHero->DamageWeapon(-12.0f);
    EXPECT_EQ(Run()->m_fSecondWeaponHealth, 0.0f);
    EXPECT_EQ(Run()->m_fSecondWeaponAmmo, 0.0f);
    EXPECT_FALSE(m_pHero->HasSecondaryWeapon()) << "broken";
    m_pHero->HealWeapon(5.0f);
    EXPECT_EQ(Run()->m_fSecondWeaponHealth, 0.0f) << "a broken weapon is not repaired";

    // The health is set directly, as HealWeapon refuses a broken weapon. With a modifier of -1
    // neither call may move it: the damage would give 6, and the heal still has room below the
    // maximum of 12.
    Run()->m_fSecondWeaponHealth = 10.0f;
    m_pHero->GetSecondaryShotInfo()->m_fHealthModifier = -1.0f;
    m_pHero->DamageWeapon(-4.0f);
    m_pHero->HealWeapon(1.0f);
    EXPECT_EQ(Run()->m_fSecondWeaponHealth, 10.0f);
}

TEST_F(HeroArms, TheWeaponPartsHangAtTheirSlotsArmourAtCenterAndAPartlessWeaponKeepsTheOldOne)
{
    GHProjectData_HeroClass heroClass;
    heroClass.m_strName = "class_arms";
    // The class is a local of the test, so the run's pointer to it is cleared again at the end.
    Run()->m_pClass = &heroClass;
    Run()->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET] = GHMakeTestItem({});
    Run()->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET]->m_ppVariant = &m_HelmetVariant;
    ASSERT_NE(Spawn(), nullptr);
    ASSERT_NE(m_pEquipment, nullptr);
    MXActorEntry* hero = m_pEquipment->GetActorEntry();
    EXPECT_EQ(m_pEquipment->m_ppDefaultSlots[ITEMTYPE_WEAPON_FRAME], m_pHand.get());
    EXPECT_EQ(m_pEquipment->m_ppDefaultSlots[ITEMTYPE_ARMOR_1_HELMET], m_pCenter.get()) << "unset: AT_Center";

    // The frame hangs on the hero, and engine and barrel hang on the frame. Moving or replacing
    // the frame therefore takes the whole weapon along.
    ASSERT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_WEAPON_FRAME).size(), 1u);
    MXActorEntry* frame = m_pEquipment->GetWeaponActor();
    EXPECT_EQ(frame->m_pParent, hero);
    EXPECT_EQ(frame->m_ulAttachmentValue, 0u) << "no child slot for the frame";
    for (eGHItemType part : {ITEMTYPE_WEAPON_ENGINE, ITEMTYPE_WEAPON_BARREL})
    {
        ASSERT_EQ(m_pEquipment->GetSlotActors(part).size(), 1u) << part;
        EXPECT_EQ(m_pEquipment->GetSlotActors(part)[0]->m_pParent, frame) << part;
    }
    ASSERT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_1_HELMET).size(), 1u)
        << "full health shows the helmet";
    EXPECT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_1_HELMET)[0]->m_pParent, hero);

    // A temporary weapon is shown instead, and the primary again once it is gone.
    Run()->m_pTemporaryWeapon = Weapon(Pattern(m_pBurst), true);
    m_pEquipment->RefreshWeapon();
    // A refresh builds new actors, so a changed pointer shows that the weapon was replaced. The
    // old pointers are only compared from here on and must not be followed.
    EXPECT_NE(m_pEquipment->GetWeaponActor(), frame);
    MXActorEntry* temporary = m_pEquipment->GetWeaponActor();
    // The run's pointer is cleared along with the delete, since RefreshWeapon looks at it to
    // choose between the temporary and the primary weapon.
    delete Run()->m_pTemporaryWeapon;
    Run()->m_pTemporaryWeapon = nullptr;
    m_pEquipment->RefreshWeapon();
    EXPECT_NE(m_pEquipment->GetWeaponActor(), temporary);
    ASSERT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_WEAPON_FRAME).size(), 1u);

    // Without a barrel nothing changes.
    MXActorEntry* shown = m_pEquipment->GetWeaponActor();
    // A weapon lacking a part is not shown in pieces: the refresh gives up before it takes
    // anything down, so frame and barrel of the last complete weapon stay.
    delete Run()->m_pWeapon->m_pBarrel;
    Run()->m_pWeapon->m_pBarrel = nullptr;
    m_pEquipment->RefreshWeapon();
    EXPECT_EQ(m_pEquipment->GetWeaponActor(), shown);
    EXPECT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_WEAPON_BARREL).size(), 1u);

    // An empty slot refreshes to nothing.
    delete Run()->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET];
    Run()->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET] = nullptr;
    m_pEquipment->RefreshSlot(ITEMTYPE_ARMOR_1_HELMET);
    EXPECT_TRUE(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_1_HELMET).empty());
    Run()->m_pClass = nullptr;
}

TEST_F(HeroArms, TheSecondaryWeaponsNameIconAndAmmunitionReachTheSessionForItsDisplay)
{
    GHProjectData_EquipmentVariant category;
    category.m_strNameInterface = "str_arms_gun";
    // Nothing but a name key and an icon is set on this modifier, and the cursed flag checked
    // below has to come from that.
    GHProjectData_EquipmentVariant curse;
    curse.m_strNameInterface = "str_mod_curse_heavy";
    curse.m_strNameInterfaceIcon = "icon_curse";
    Run()->m_pSecondaryWeapon =
        Weapon({Pattern(m_pSpread), GHMakeTestAttribute(ITEMATTRIBUTE_AMMO_MAX, 6.0f)}, false);
    // The category and the modifier go onto the frame, and the name parts come out in that order:
    // category first, then modifiers. They travel as keys, so each receiver can show them in its
    // own language.
    Run()->m_pSecondaryWeapon->m_pFrame->m_ppCategory = &category;
    Run()->m_pSecondaryWeapon->m_pFrame->m_apModifiers.push_back(&curse);
    Run()->m_fSecondWeaponHealth = 10.0f;
    Run()->m_fSecondWeaponAmmo = 4.0f;
    ASSERT_NE(Spawn(), nullptr);

    const GHCoopSession& coop = m_pSession->GetCoopSession();
    const GHGameSession_Datagram_P2S_PlayerWeaponChanged& weapon = coop.GetWeaponRecord(0);
    ASSERT_EQ(weapon.m_aWeaponNamePartsNotTranslated.size(), 2u);
    EXPECT_EQ(weapon.m_aWeaponNamePartsNotTranslated[0], "str_arms_gun");
    EXPECT_EQ(weapon.m_aWeaponNamePartsNotTranslated[1], "str_mod_curse_heavy");
    EXPECT_EQ(weapon.m_strIconToBeShown, "icon_curse");
    EXPECT_TRUE(weapon.m_bCursed);
    EXPECT_FALSE(weapon.m_bBlessed) << "a curse is no blessing";

    // The ammunition travels with the health message: 4 as the run has it, and 6 from the weapon's
    // own attribute.
    m_pHero->SendPlayerHealthChanged();
    EXPECT_EQ(coop.GetPlayerStatus(0).m_fCurAmmo, 4.0f);
    EXPECT_EQ(coop.GetPlayerStatus(0).m_fMaxAmmo, 6.0f) << "the secondary record's maximum";
    // The variants are locals of this test, while the weapon outlives it in the run. Its pointers
    // to them are therefore cleared first.
    Run()->m_pSecondaryWeapon->m_pFrame->m_ppCategory = nullptr;
    Run()->m_pSecondaryWeapon->m_pFrame->m_apModifiers.clear();
}

TEST_F(HeroArms, TheMaximumHealthFollowsTheEquipmentAndNeverFallsBelowItsFloor)
{
    ASSERT_NE(Spawn(), nullptr);
    EXPECT_EQ(m_pHero->GetMaxHealth(), 100.0f);
    EXPECT_EQ(m_pHero->m_fHealth, 100.0f);
    // The maximum is worked out when it is asked for, so changing the default needs no refresh: 10
    // is under the floor and 25 comes back.
    m_pHero->m_fDefaultMaxHealth = 10.0f;
    EXPECT_EQ(m_pHero->GetMaxHealth(), 25.0f) << "the floor";
    m_pHero->m_fDefaultMaxHealth = 100.0f;

    // A frame that halves the maximum: the health is clamped, not healed.
    delete Run()->m_pWeapon;
    Run()->m_pWeapon =
        Weapon({Pattern(m_pSingle), GHMakeTestAttribute(ITEMATTRIBUTE_CHARHEALTH_MOD, 0.5f)}, true);
    m_pHero->RefreshEquipmentStats();
    EXPECT_EQ(m_pHero->GetMaxHealth(), 50.0f);
    EXPECT_EQ(m_pHero->m_fHealth, 50.0f);
    // The level counts started fifths of the current maximum: 50 of 50 is 5, 10 of 50 is 1, and
    // only 0 health gives 0.
    EXPECT_EQ(m_pHero->GetArmorLevel(), 5);
    m_pHero->m_fHealth = 10.0f;
    EXPECT_EQ(m_pHero->GetArmorLevel(), 1);
    m_pHero->m_fHealth = 0.0f;
    EXPECT_EQ(m_pHero->GetArmorLevel(), 0);
}

TEST_F(HeroArms, ARaisedMaximumAndTheClassHealthHealThroughTheOneWriterALoweredOneOnlyClamps)
{
    ASSERT_NE(Spawn(), nullptr);
    const float regenDelay = m_pConfig->m_pPlayer->m_fHealthRegenDelay;
    ASSERT_GT(regenDelay, 0.0f);
    // The wait is set to 0 by hand, so that a restart shows as the configured value and no restart
    // as 0.
    m_pHero->m_fHealthRegenDelay = 0.0f;

    delete Run()->m_pWeapon;
    Run()->m_pWeapon =
        Weapon({Pattern(m_pSingle), GHMakeTestAttribute(ITEMATTRIBUTE_CHARHEALTH_MOD, 2.0f)}, true);
    m_pHero->RefreshEquipmentStats();
    // A hero at full health stays full when the maximum doubles: 100 of 100 becomes 200 of 200.
    EXPECT_EQ(m_pHero->m_fHealth, 200.0f);
    EXPECT_EQ(Run()->m_fHealth, 200.0f) << "the run keeps the health the raise gave";
    EXPECT_EQ(m_pHero->m_fHealthRegenDelay, regenDelay) << "a gain restarts the regeneration's wait";

    delete Run()->m_pWeapon;
    // A plain weapon brings the maximum back to 100, so the health of 200 has to come down with
    // it.
    Run()->m_pWeapon = Weapon(Pattern(m_pSingle), true);
    m_pHero->m_fHealthRegenDelay = 0.0f;
    m_pHero->RefreshEquipmentStats();
    EXPECT_EQ(m_pHero->m_fHealth, 100.0f);
    EXPECT_EQ(Run()->m_fHealth, 100.0f);
    EXPECT_EQ(m_pHero->m_fHealthRegenDelay, 0.0f) << "a lowered maximum is no heal";

    // The class set-up hands over the run's health through the same writer.
    GHProjectData_HeroClass heroClass;
    heroClass.m_strName = "arms_class";
    Run()->m_pClass = &heroClass;
    // The hero stands at 100 and the run at 40. The set-up takes the run's number and restarts the
    // regeneration's wait, even though the hero ends with less than it had.
    Run()->m_fHealth = 40.0f;
    m_pHero->SetupForHeroClass(&heroClass, false, false);
    EXPECT_EQ(m_pHero->m_fHealth, 40.0f);
    EXPECT_EQ(m_pHero->m_fHealthRegenDelay, regenDelay);
    // The class is a local of this test, so the run must not keep pointing to it.
    Run()->m_pClass = nullptr;
}

// Items carry attribute lists rolled from their variant, category and mods. A hero coming in rolls them all
// anew, each inventory item as the type of the list it lies in; a class set-up only those of the runs'
// weapons.
TEST_F(HeroArms, ASpawnRollsEveryItemsAttributesAndAClassSetUpOnlyTheWeaponParts)
{
    GHPlayerData& data = *m_pSession->GetPlayerData();
    ASSERT_NE(data.m_pInventoryData, nullptr);
    ASSERT_NE(data.m_ppRunData[1], nullptr);
    // Variant and category carry different attribute kinds. An item's list of kinds therefore
    // tells which of the two were rolled into it.
    auto& variant = *m_apFrameVariants.emplace_back(std::make_unique<GHProjectData_EquipmentVariant>());
    auto& category = *m_apFrameVariants.emplace_back(std::make_unique<GHProjectData_EquipmentVariant>());
    variant.m_apAttributeSets[0]->m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 2.0f));
    category.m_apAttributeSets[0]->m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_RANGE, 3.0f));
    // Never rolled: no attribute list yet.
    auto unrolled = [&](MXArray<GHProjectData_EquipmentInstance*>& list)
    {
        auto* item = new GHProjectData_EquipmentInstance;
        item->m_ppVariant = &variant;
        item->m_ppCategory = &category;
        list.push_back(item);
        return item;
    };
    // Flattens an item's attribute instances into the kinds they hold, in order.
    auto kinds = [](const GHProjectData_EquipmentInstance* item)
    {
        std::vector<int32_t> out;
        for (const GHProjectData_EquipmentAttributeInstance* instance : item->m_apAttributes)
            for (const GHEquipmentAttribute* attribute : instance->m_apAttributes)
                out.push_back(attribute->m_eType);
        return out;
    };
    // Takes an item back to the state before any roll. The list holds plain pointers, so the
    // instances are deleted before it is emptied.
    auto clear = [](GHProjectData_EquipmentInstance* item)
    {
        for (GHProjectData_EquipmentAttributeInstance* instance : item->m_apAttributes)
            delete instance;
        item->m_apAttributes.clear();
    };
    GHPlayerInventoryData& inventory = *data.m_pInventoryData;
    GHProjectData_EquipmentInstance* chest =
        unrolled(inventory.m_apInventoryItems[ITEMTYPE_ARMOR_3_CHESTPLATE]);
    GHProjectData_EquipmentInstance* helmet = unrolled(inventory.m_apInventoryItems[ITEMTYPE_ARMOR_1_HELMET]);
    Run()->m_pSecondaryWeapon = Weapon(Pattern(m_pSpread), false);
    GHProjectData_EquipmentInstance* barrel = Run()->m_pWeapon->m_pBarrel;
    GHProjectData_EquipmentInstance* engine = Run()->m_pSecondaryWeapon->m_pEngine;
    // The second player's run gets a weapon too: the rolls cover both runs, not just the one of
    // the hero that spawns.
    data.m_ppRunData[1]->m_pWeapon = Weapon(Pattern(m_pSingle), true);
    GHProjectData_EquipmentInstance* otherBarrel = data.m_ppRunData[1]->m_pWeapon->m_pBarrel;
    for (GHProjectData_EquipmentInstance* part : {barrel, engine, otherBarrel})
    {
        // All three parts get the variant with the damage attribute and an empty list, so finding
        // that kind later proves that they were rolled.
        part->m_ppVariant = &variant;
        clear(part);
    }
    GHProjectData_HeroClass heroClass;
    heroClass.m_strName = "class_arms";
    Run()->m_pClass = &heroClass;
    data.m_iDifficultyMin = 2; // the class set-up keeps the run

    ASSERT_NE(Spawn(), nullptr);
    using tKinds = std::vector<int32_t>;
    // Both items have the same variant and the same category, so the difference comes from the
    // list they lie in: the chest plate gets both kinds, the variant's first, and the helmet just
    // the variant's.
    EXPECT_EQ(kinds(chest), (tKinds{ITEMATTRIBUTE_DPS, ITEMATTRIBUTE_RANGE}))
        << "a chest plate takes its category";
    EXPECT_EQ(kinds(helmet), tKinds{ITEMATTRIBUTE_DPS}) << "a helmet does not";
    for (const GHProjectData_EquipmentInstance* part : {barrel, engine, otherBarrel})
        EXPECT_EQ(kinds(part), tKinds{ITEMATTRIBUTE_DPS});
    EXPECT_EQ(m_pHero->GetPrimaryShotInfo()->m_pShotPattern, m_pSingle) << "the frame rolled back the same";

    // Emptied once more, so that anything found after the class set-up was rolled by it and is not
    // left over from the spawn.
    for (GHProjectData_EquipmentInstance* item : {chest, barrel, engine, otherBarrel})
        clear(item);
    m_pHero->SetupForHeroClass(&heroClass, false, false);
    EXPECT_TRUE(kinds(chest).empty()) << "the inventory waits for the next spawn";
    for (const GHProjectData_EquipmentInstance* part : {barrel, engine, otherBarrel})
        EXPECT_EQ(kinds(part), tKinds{ITEMATTRIBUTE_DPS});
    // The same barrel object shows that the set-up rolled the existing weapon and did not hand out
    // a new one.
    EXPECT_EQ(Run()->m_pWeapon->m_pBarrel, barrel) << "the same run";
    Run()->m_pClass = nullptr;
}

TEST_F(HeroArms, HitsAndHealsLeaveStatsAndShotAloneAndReDressOnlyWhenAFifthIsCrossed)
{
    GHProjectData_HeroClass heroClass;
    heroClass.m_strName = "class_arms";
    Run()->m_pClass = &heroClass;
    Run()->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE]->m_ppVariant = &m_HelmetVariant;
    ASSERT_NE(Spawn(), nullptr);
    // The numbers below need these two settings: the chest plate shows from level 2 up, and the
    // pieces do not depend on upgrades.
    ASSERT_EQ(m_pConfig->m_pPlayer->m_ulHealthPartsForChestplate, 2u);
    ASSERT_FALSE(m_pConfig->m_pPlayer->m_bArmorPiecesToMatchUpgrades);
    ASSERT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE).size(), 1u);
    // Takes the health to 99, still level 5, so the steps below start from 99.
    m_pHero->ChangeHealth(-1.0f);
    ASSERT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE).size(), 1u);
    ASSERT_EQ(m_pHero->GetPrimaryShotInfo()->m_pShotPattern, m_pSingle);

    // The run's weapon changes without the change being announced: health changes must not pick it up.
    delete Run()->m_pWeapon;
    // Had a health change read the equipment again, the maximum would jump to 200 and the pattern
    // would become the burst. Both are checked after every step.
    Run()->m_pWeapon =
        Weapon({Pattern(m_pBurst), GHMakeTestAttribute(ITEMATTRIBUTE_CHARHEALTH_MOD, 2.0f)}, true);
    // From 99 the health runs 94, 97, 37, 32, 12, 52. In fifths of 100, rounded up, that is level
    // 5, 5, 2, 2, 1, 3. The chest plate needs level 2, so it is gone at 12 and back at 52.
    struct
    {
        float m_fDelta;
        int32_t m_iLevel;
        size_t m_uiChestplates;
    } const steps[] = {{-5.0f, 5, 1}, {3.0f, 5, 1},   {-60.0f, 2, 1},
                       {-5.0f, 2, 1}, {-20.0f, 1, 0}, {40.0f, 3, 1}};
    int32_t level = 5;
    for (const auto& step : steps)
    {
        // Copied before the change, as the comparison below is about the very same actors and not
        // just their number.
        const std::vector<MXActorEntry*> before = m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE);
        m_pHero->ChangeHealth(step.m_fDelta);
        EXPECT_EQ(m_pHero->GetMaxHealth(), 100.0f) << step.m_fDelta;
        EXPECT_EQ(m_pHero->GetPrimaryShotInfo()->m_pShotPattern, m_pSingle) << step.m_fDelta;
        EXPECT_EQ(m_pHero->GetArmorLevel(), step.m_iLevel) << step.m_fDelta;
        EXPECT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE).size(), step.m_uiChestplates)
            << step.m_fDelta;
        if (step.m_iLevel == level)
        {
            EXPECT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE), before)
                << step.m_fDelta << ": no fifth crossed, the piece shown stays the same actor";
        }
        level = step.m_iLevel;
    }

    // The announced change is read.
    m_pSession->GetPlayerData()->m_bEquipmentChanged = true;
    m_pHero->UpdateEquipmentChanged();
    EXPECT_EQ(m_pHero->GetPrimaryShotInfo()->m_pShotPattern, m_pBurst);
    Run()->m_pClass = nullptr;
}

// An upgrade measured on the hero's health is the exception: its numbers follow every health change.
TEST_F(HeroArms, AnUpgradeMeasuredOnHealthFollowsEveryHealthChange)
{
    // The condition source captures nothing, so it reaches the hero through a static. Until the
    // hero is spawned it answers false, meaning there is no health to measure yet.
    static GHActorCode_Hero* s_pHero = nullptr;
    GHSetUpgradeConditionSource({nullptr, [](uint32_t, float& fraction)
                                 {
                                     if (!s_pHero)
                                         return false;
                                     fraction = s_pHero->m_fHealth / s_pHero->GetMaxHealth();
                                     return true;
                                 }});
    auto& upgrade = *m_apUpgrades.emplace_back(std::make_unique<GHProjectData_MetaUpgrade>());
    auto* below = new GHProjectData_UpgradeCondition; // owned by the upgrade
    below->m_eElement = UPGRADECONDITION_HERO_HEALTH_PERCENTAGE;
    below->m_eCondition = UPGRADECONDITION_LESS;
    below->m_fCompareValue = 0.5f;
    upgrade.m_pMinorHero.m_apUpgradeConditions.push_back(below);
    upgrade.m_pMinorHero.m_fRunSpeed = 2.0f;
    Run()->m_apMetaUpgrades.push_back(&upgrade);
    Run()->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE]->m_ppVariant = &m_HelmetVariant;
    ASSERT_NE(Spawn(), nullptr);
    s_pHero = m_pHero;
    m_pHero->m_fMoveSpeed = 800.0f;
    m_pHero->RefreshEquipmentStats();
    EXPECT_FLOAT_EQ(m_pHero->GetMaxRunSpeed(), 800.0f);
    // The health is 45 of 100 now. 0.45 is below the limit of 0.5, so the upgrade doubles the
    // speed of 800; at 75 further down it no longer applies.
    m_pHero->ChangeHealth(-55.0f);
    EXPECT_FLOAT_EQ(m_pHero->GetMaxRunSpeed(), 1600.0f) << "below half health";
    m_pHero->ChangeHealth(30.0f);
    EXPECT_FLOAT_EQ(m_pHero->GetMaxRunSpeed(), 800.0f);

    // The numbers follow, the armour pieces do not: across half health within one fifth the chest plate
    // shown stays the same actor.
    m_pHero->ChangeHealth(-20.0f);
    ASSERT_EQ(m_pHero->GetArmorLevel(), 3);
    const std::vector<MXActorEntry*> shown = m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE);
    ASSERT_EQ(shown.size(), 1u);
    m_pHero->ChangeHealth(-10.0f);
    EXPECT_FLOAT_EQ(m_pHero->GetMaxRunSpeed(), 1600.0f);
    m_pHero->ChangeHealth(10.0f);
    EXPECT_FLOAT_EQ(m_pHero->GetMaxRunSpeed(), 800.0f);
    EXPECT_EQ(m_pHero->GetArmorLevel(), 3);
    EXPECT_EQ(m_pEquipment->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE), shown);
    // The source is a global, so the hero pointer and the functions are taken out again before
    // another test can run into them.
    s_pHero = nullptr;
    GHSetUpgradeConditionSource({});
    Run()->m_apMetaUpgrades.clear();
}

TEST_F(HeroArms, TheFramesRunSpeedAndTheMercurialBoostSetTheRunSpeedBeforeSlowAndClamp)
{
    ASSERT_NE(Spawn(), nullptr);
    m_pHero->m_fMoveSpeed = 800.0f;
    m_pConfig->m_pMods->m_fMercurial_Move_Boost = 0.25f;
    // The factors multiply: 800 x 1.5 x 1.25 = 1500. The slow after a shot then halves that to
    // 750, and the ceiling comes last, cutting 1200 to 1000.
    struct
    {
        float m_fSpeedMod;
        bool m_bMercurial;
        bool m_bShotSlow;
        float m_fCeiling;
        float m_fExpected;
    } const cases[] = {
        {1.0f, false, false, 20000.0f, 800.0f}, {1.5f, false, false, 20000.0f, 1200.0f},
        {1.0f, true, false, 20000.0f, 1000.0f}, {1.5f, true, false, 20000.0f, 1500.0f},
        {1.5f, true, true, 20000.0f, 750.0f},   {1.5f, false, false, 1000.0f, 1000.0f},
    };
    for (const auto& c : cases)
    {
        delete Run()->m_pWeapon;
        // A frame holds one attribute of each kind, and these are three different kinds. The
        // ability is added in every case, set to none where it should do nothing.
        GHEquipmentAttribute* mercurial = GHMakeTestAttribute(ITEMATTRIBUTE_ARMOR_ABILITY);
        mercurial->m_eArmorAbility = c.m_bMercurial ? ARMORABILITY_MERCURIAL : ARMORABILITY_NONE;
        Run()->m_pWeapon = Weapon(
            {Pattern(m_pSingle), GHMakeTestAttribute(ITEMATTRIBUTE_CHARSPEED_MOD, c.m_fSpeedMod), mercurial},
            true);
        m_pHero->RefreshEquipmentStats();
        // The slow timer and the ceiling are set after the refresh, because they are read when the
        // speed is asked for and are not part of the equipment's numbers.
        m_pHero->m_fShotSlowTimer = c.m_bShotSlow ? 1.0f : 0.0f;
        m_pConfig->m_pPlayer->m_fMaximumRunSpeed = c.m_fCeiling;
        EXPECT_FLOAT_EQ(m_pHero->GetMaxRunSpeed(), c.m_fExpected)
            << c.m_fSpeedMod << " mercurial " << c.m_bMercurial << " slowed " << c.m_bShotSlow;

        // A run held long enough tops out at that speed.
        m_pHero->m_vMoveInput = MXVector2(1.0f, 0.0f);
        MXVector3 velocity(0.0f, 0.0f, 0.0f);
        // 120 frames of 1/60 are two seconds, long enough to reach the top. The velocity must
        // settle exactly on the limit and not swing past it.
        for (int frame = 0; frame < 120; ++frame)
            m_pHero->UpdateHorizontalVelocity(velocity, 1.0f / 60.0f, false);
        EXPECT_FLOAT_EQ(velocity.x, c.m_fExpected) << c.m_fSpeedMod;
    }
}

// Flight armour frees the vertical: the stick's y sets the climb at the run speed and gravity no longer
// pulls, whether the state asked for gravity or not.
TEST_F(HeroArms, FlightArmourClimbsWithTheStickAtTheRunSpeedAndIgnoresGravity)
{
    ASSERT_NE(Spawn(), nullptr);
    m_pHero->m_fMoveSpeed = 800.0f;
    m_pHero->m_fGravity = 6500.0f;
    m_pHero->m_fTerminalFallSpeed = 900000.0f;
    // With flight, z is the stick times 800: 0.5 gives 400, -1 gives -800, and a centred stick
    // hovers at 0. Without flight the stick does nothing: the fall of -300 gains 6500 x 0.1 = 650
    // with gravity and stays as it is without.
    const struct
    {
        bool m_bFlight;
        bool m_bGravity;
        float m_fStickY;
        float m_fExpectedZ;
    } cases[] = {
        {true, true, 0.5f, 400.0f},    {true, false, -1.0f, -800.0f},
        {true, true, 0.0f, 0.0f},      {false, true, 1.0f, -300.0f - 6500.0f * 0.1f},
        {false, false, 1.0f, -300.0f},
    };
    for (const auto& c : cases)
    {
        delete Run()->m_pWeapon;
        GHEquipmentAttribute* ability = GHMakeTestAttribute(ITEMATTRIBUTE_ARMOR_ABILITY);
        ability->m_eArmorAbility = c.m_bFlight ? ARMORABILITY_FLIGHT : ARMORABILITY_NONE;
        Run()->m_pWeapon = Weapon({Pattern(m_pSingle), ability}, true);
        m_pHero->RefreshEquipmentStats();
        ASSERT_EQ(m_pHero->IsEquipmentFlying(), c.m_bFlight);
        m_pHero->m_vMoveInput = MXVector2(0.0f, c.m_fStickY);
        // Starts out falling, so the flight cases also show that the old vertical speed is
        // replaced and not added to.
        MXVector3 velocity(0.0f, 0.0f, -300.0f);
        m_pHero->UpdateHorizontalVelocity(velocity, 0.1f, c.m_bGravity);
        EXPECT_FLOAT_EQ(velocity.z, c.m_fExpectedZ)
            << "flight " << c.m_bFlight << " gravity " << c.m_bGravity << " stick " << c.m_fStickY;
    }
}

// The aiming animation's recoil layer follows the recoil as a share of the most the primary weapon lets
// it reach; a weapon without precision divides by 1, and without a primary weapon the layer stays off.
TEST_F(HeroArms, TheAimTaskGetsTheRecoilAsAShareOfThePrimaryWeaponsMostRecoil)
{
    ASSERT_NE(Spawn(), nullptr);
    GHWorld_ProjectileShotInfo* primary = m_pHero->GetPrimaryShotInfo();
    ASSERT_NE(primary, nullptr);
    // The most recoil is the precision times (1 - 0.2). At precision 10 that is 8, so a recoil of
    // 4 gives a weight of 0.5 and a recoil of 8 gives 1. At precision 0 the divisor is 1, and 0.25
    // stays 0.25.
    m_pConfig->m_pPlayer->m_fMinPrecisionFactor = 0.2f;
    const struct
    {
        float m_fPrecision;
        float m_fRecoil;
        float m_fExpected;
    } cases[] = {{10.0f, 4.0f, 0.5f}, {10.0f, 8.0f, 1.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.25f}};
    MXAnimTask_Base1Layered3Directional task;
    for (const auto& c : cases)
    {
        primary->m_fPrecision = c.m_fPrecision;
        m_pHero->m_fCurrentRecoil = c.m_fRecoil;
        m_pHero->UpdateAnimTaskParameters(&task, false);
        EXPECT_FLOAT_EQ(task.m_fLayer2Weight, c.m_fExpected) << c.m_fPrecision << " " << c.m_fRecoil;
    }
    // The record is destroyed here, so the local pointer to it must not be used any more. The
    // recoil is left at 4 to show that the weight of 0 comes from the missing weapon.
    m_pHero->m_pPrimaryShotInfo.reset();
    m_pHero->m_fCurrentRecoil = 4.0f;
    m_pHero->UpdateAnimTaskParameters(&task, false);
    EXPECT_EQ(task.m_fLayer2Weight, 0.0f);
}

// The mouse aims from beside the weapon: level with the shooter's hand (10 above it), wherever the hand
// sits on this body, and at the hero's own x.
TEST_F(HeroArms, TheMouseAimsFromTheShootersHandHeight)
{
    ASSERT_NE(Spawn(), nullptr);
    // The position is kept in the actor and in its 3D component. Both are set, so it does not
    // matter which of them the aim reads.
    m_pHero->GetActorEntry()->SetPosition(MXVector3(250.0f, 0.0f, 40.0f), true);
    if (auto* place = m_pHero->GetActorEntry()->GetComponent<MXActorComponent_Object3D>())
        place->m_vPosition = MXVector3(250.0f, 0.0f, 40.0f);
    // The heights come to 40 + 35 + 10 = 85 and 40 + 140 + 10 = 190, so the hand's offset is
    // followed and no fixed body height is built in.
    for (const float hand : {35.0f, 140.0f})
    {
        m_pShooter->m_vOffset = MXVector3(0.0f, 0.0f, hand);
        MXVector3 reference;
        ASSERT_TRUE(m_pHero->GetMouseAimReference(reference));
        EXPECT_FLOAT_EQ(reference.x, 250.0f);
        EXPECT_FLOAT_EQ(reference.z, 40.0f + hand + 10.0f) << hand;
    }
    // Without a shooter there is no hand to aim from: the mouse aims nothing.
    m_pHero->m_pShootComponent = nullptr;
    MXVector3 reference;
    EXPECT_FALSE(m_pHero->GetMouseAimReference(reference));
}

TEST_F(HeroArms, AnInputLockedHeroLetsGoOfItsFireEffectsAndTakesNoMove)
{
    ASSERT_NE(Spawn(), nullptr);
    MXProjectData_Core_Raw_Effect fire;
    fire.m_strName = "ShotPattern_Fire";
    MXProjectData_Core_Raw_EffectBank bank;
    auto* instance = new MXProjectData_Core_Raw_EffectInstance; // owned by the bank
    instance->m_pEffect = &fire;
    // The sustain phase has a prefab, so the playing effect owns an actor that stays until
    // something lets go of it.
    instance->m_pEffectPhase[EFFECTPHASE_SUSTAIN].m_pPrefab = &m_PiecePrefab;
    bank.m_apEffects.push_back(instance);
    MXProjectData_Core_Raw_EffectBank_Ref ref;
    ref.m_pBank = &bank;
    MXActorComponent_Effects* effects = m_pHero->GetEffects();
    ASSERT_NE(effects, nullptr);
    effects->AddEffectBank(&ref);
    // Cleared so that a lookup by name from an earlier test cannot hide the effect made here. It
    // is cleared again at the end, because the effect is a local.
    MXCachedXRefLookup::GetInstance()->Clear();
    // Burning means that the effect is running and has at least one actor. A running entry whose
    // actors are gone does not count.
    const auto burning = [effects, &fire]
    {
        for (const MXActorComponent_Effects::tRunningMap& running : effects->GetRunningEffects())
            if (const auto it = running.find(&fire);
                it != running.end() && !it->second->m_apEffectActors.empty())
                return true;
        return false;
    };

    tScriptedInputState state;
    // The pass without a lock is the control: the same effect survives the input there, so its end
    // in the second pass is the lock's doing.
    for (const float lock : {0.0f, 0.5f})
    {
        effects->PlayEffect(&fire, false, 1.0f, 0.0f, false, false, false);
        ASSERT_TRUE(burning());
        m_pHero->m_fInputLockTimer = lock;
        m_Keys.m_aValues[GHINPUTCOMMAND_MOVERIGHT] = 1.0f;
        const bool taken = m_pHero->HandleInput(&state);
        EXPECT_EQ(burning(), lock == 0.0f) << lock;
        if (lock != 0.0f)
        {
            EXPECT_TRUE(taken) << "the lock takes the input";
            // The first pass left the move input at 1 and the key is still pushed, so the lock has
            // to set it to 0 and not merely skip the update.
            EXPECT_EQ(m_pHero->GetMoveInputX(), 0.0f) << "a locked hero takes no move";
        }
        else
            EXPECT_EQ(m_pHero->GetMoveInputX(), 1.0f);
        m_Keys.NextFrame();
    }
    m_Keys.m_aValues.clear();
    m_pHero->m_fInputLockTimer = 0.0f;
    // The bank and its reference are locals, so the hero lets go of them before the test ends.
    effects->RemoveEffectBank(&ref, false);
    MXCachedXRefLookup::GetInstance()->Clear();
}

TEST_F(HeroArms, TheHerosVibrationsFollowThePlayersSetting)
{
    // Added before the spawn, because the hero is built from the prefab, and at the end, because
    // SetUp's fixed indices must not shift.
    m_pPrefab->m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_ControllerVibration::GetStaticType()));
    ASSERT_NE(Spawn(), nullptr);
    auto* vibration = m_pHero->GetActorEntry()->GetComponent<MXActorComponent_ControllerVibration>();
    ASSERT_NE(vibration, nullptr);
    // The effect is made here under the name the hero's hurt vibration is looked up by, with the
    // lookup cache cleared after it so that it can be found.
    MXActorComponent_ControllerVibration::VibrationEffect hurt;
    hurt.m_strName = "Hero_Hurt";
    hurt.m_fVibrationTime = 1.0f;
    MXCachedXRefLookup::GetInstance()->Clear();
    GHPlayerConfigSettings* settings = m_pSession->GetConfigSettings();
    ASSERT_NE(settings, nullptr);

    for (const bool enabled : {false, true})
    {
        settings->m_bVibration = enabled;
        vibration->StopAllVibrations();
        // The second pass hits the same hero again, so a ghost time left by the first hit is taken
        // away to let the damage through.
        m_pHero->m_fGhostTimer = 0.0f;
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = 5.0f;
        m_pHero->GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<GHActorTrigger_TakeDamage>()
            ->Fire(&damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
        // Proves the hit was not ignored. Without it, the 0 vibrations expected for the disabled
        // setting could also mean that no damage was done.
        ASSERT_LT(m_pHero->m_fHealth, m_pHero->GetMaxHealth()) << "the hit landed";
        EXPECT_EQ(vibration->GetRunningEffects().size(), enabled ? 1u : 0u) << enabled;
        // Calls the vibration directly, past the damage trigger, so the setting has to be
        // respected there as well. When enabled the count stays 1: the same vibration is not
        // stacked on itself.
        m_pHero->PlayHeroVibration(GH_VIBRATION_HERO_HURT);
        EXPECT_EQ(vibration->GetRunningEffects().size(), enabled ? 1u : 0u) << "from the anim states too";
        // Back to full health, so the check that the hit landed means something in the next pass.
        m_pHero->ChangeHealth(100.0f);
    }
    vibration->StopAllVibrations();
    MXCachedXRefLookup::GetInstance()->Clear();
}

TEST_F(HeroArms, ThreeUpgradesWithOnePrefabGiveOneCompanionSpawnedOnce)
{
    for (int i = 0; i < 3; ++i)
    {
        auto& upgrade = *m_apUpgrades.emplace_back(std::make_unique<GHProjectData_MetaUpgrade>());
        upgrade.m_pMajorHero.m_pSpawnPrefab = &m_CompanionPrefab;
        upgrade.m_pMajorHero.m_fSpawnDelay = -1.0f;
        Run()->m_apMetaUpgrades.push_back(&upgrade);
    }
    ASSERT_NE(Spawn(), nullptr);
    // The spawn only makes the record, one per prefab and not per upgrade. The actor comes with
    // the first UpdateCompanions.
    ASSERT_EQ(m_pHero->GetCompanions().size(), 1u);
    m_pHero->UpdateCompanions(0.1f);
    MXActorEntry* companion = m_pHero->GetCompanions()[0].m_pActor;
    ASSERT_NE(companion, nullptr) << "a delay of -1 spawns at once";
    // The hero stands at height 0, so the companion appears 90 above it.
    EXPECT_EQ(companion->m_vPosition.z, 90.0f);
    MXWorld* world = companion->GetWorld();
    // The destruction is only queued here and carried out by the world's update. The record then
    // stays in the list without an actor, and that is how the hero knows not to spawn the
    // companion again.
    world->QueueActorDestruction(companion);
    world->Update(0.0f);
    EXPECT_EQ(m_pHero->GetCompanions()[0].m_pActor, nullptr) << "forgotten when the world tears it down";
    m_pHero->UpdateCompanions(5.0f);
    EXPECT_EQ(m_pHero->GetCompanions()[0].m_pActor, nullptr) << "spawned once only";
    Run()->m_apMetaUpgrades.clear();
}

TEST_F(HeroArms, ALinkedCompanionAimsWithTheHeroShootsWhenItShootsAndGoesWhenItDies)
{
    auto* code = new MXProjectData_Core_Raw_ActorEntryCode(*GHActorCode_GenericMob::GetStaticType());
    // The link is set in the prefab's data, so it has to be there before the hero spawns the
    // companion. The hero's record takes it over.
    static_cast<GHActorCode_GenericMob*>(code->m_pData)->m_bPlayerShotLinked = true;
    m_CompanionPrefab.m_apActorCode.push_back(code);
    auto& upgrade = *m_apUpgrades.emplace_back(std::make_unique<GHProjectData_MetaUpgrade>());
    upgrade.m_pMajorHero.m_pSpawnPrefab = &m_CompanionPrefab;
    upgrade.m_pMajorHero.m_fSpawnDelay = -1.0f;
    Run()->m_apMetaUpgrades.push_back(&upgrade);
    ASSERT_NE(Spawn(), nullptr);
    m_pHero->UpdateCompanions(0.1f);
    ASSERT_EQ(m_pHero->GetCompanions().size(), 1u);
    const GHActorCode_Hero::tCompanion& companion = m_pHero->GetCompanions()[0];
    ASSERT_NE(companion.m_pActor, nullptr);
    auto* mob = companion.m_pActor->GetActorCode<GHActorCode_GenericMob>();
    ASSERT_NE(mob, nullptr);
    EXPECT_TRUE(companion.m_bShootAlong) << "the mob's own link decides";

    // Aiming straight up is 90 degrees, which is the value the mob is handed.
    m_pHero->m_vAimDirection = MXVector2(0.0f, 1.0f);
    m_pHero->UpdateCompanions(0.1f);
    EXPECT_NEAR(mob->m_fCompanionValue, 90.0f, 1e-3f);
    EXPECT_FALSE(mob->m_bPlayerShotFire);
    // The first Fire() is the frame of the press and shoots nothing, the second does. The mob's
    // flag was still false before, so it was the shot that set it.
    m_Keys.Press(GHINPUTCOMMAND_SHOOT);
    Fire();
    EXPECT_TRUE(Fire());
    EXPECT_TRUE(mob->m_bPlayerShotFire) << "the hero's shot tells its companion to shoot";

    // Fetched while the companion still exists, as its actor is gone after the update that follows
    // the hero's death.
    MXWorld* world = companion.m_pActor->GetWorld();
    m_pHero->ChangeHealth(-1000.0f);
    world->Update(0.0f);
    EXPECT_EQ(m_pHero->GetCompanions()[0].m_pActor, nullptr) << "a companion dies with its hero";
    EXPECT_EQ(m_pHero->GetCompanions()[0].m_pPrefab, &m_CompanionPrefab);
    Run()->m_apMetaUpgrades.clear();
}

TEST_F(HeroArms, ABankTheCurrentPatternUsesStaysOnTheHeroWhenItsTemporaryTimeRunsOut)
{
    ASSERT_NE(Spawn(), nullptr);
    MXProjectData_Core_Raw_EffectBank bank;
    // Both patterns list the same reference, so one bank has two users on the hero: the temporary
    // one and the current pattern.
    auto* ref = new MXProjectData_Core_Raw_EffectBank_Ref; // owned by the single pattern
    ref->m_pBank = &bank;
    m_pSingle->m_apEffectBanks.push_back(ref);
    m_pBurst->m_apEffectBanks.push_back(ref);
    const auto& banks = m_pHero->GetEffects()->m_apEffectBanks;
    const auto onHero = [&banks, ref] { return std::find(banks.begin(), banks.end(), ref) != banks.end(); };

    m_pHero->AddTemporaryEffectBanks(m_pBurst);
    EXPECT_TRUE(onHero());
    m_pHero->ApplyPatternEffectBanks(m_pSingle);
    // The temporary time of three seconds is over, but its end may remove the bank only if the
    // current pattern does not list it too. Removing it regardless would silence the weapon in
    // use.
    m_pHero->UpdateTemporaryEffectBanks(3.5f);
    EXPECT_TRUE(onHero()) << "the current pattern still uses it";
    m_pHero->RemovePatternEffectBanks(m_pSingle);
    EXPECT_FALSE(onHero());

    // Added anew with no pattern using it. 2.9 seconds are within the three and 0.2 more make 3.1,
    // so this time the bank goes.
    m_pHero->AddTemporaryEffectBanks(m_pBurst);
    m_pHero->UpdateTemporaryEffectBanks(2.9f);
    EXPECT_TRUE(onHero());
    m_pHero->UpdateTemporaryEffectBanks(0.2f);
    EXPECT_FALSE(onHero()) << "three seconds after the last refresh";
    // The single pattern owns the reference, so it is taken out of the second list before the
    // patterns are destroyed.
    m_pBurst->m_apEffectBanks.clear();
}

// The secondary weapon's proc readiness climbs a tick value over the cap per tick; once full the weapon shows
// charged, and the next secondary shot is the proc shot that spends it and restarts the tick timer.
TEST_F(HeroArms, ProcReadinessClimbsByTicksChargesTheWeaponAndTheNextSecondaryShotSpendsIt)
{
    Run()->m_pSecondaryWeapon = Weapon(Pattern(m_pSpread), false);
    Run()->m_fSecondWeaponHealth = 10.0f;
    Run()->m_fSecondWeaponAmmo = 3.0f;
    Run()->m_fProcReadiness_RechargePercentage = 0.0f;
    ASSERT_NE(Spawn(), nullptr);
    GHWorld_ProjectileShotInfo* info = m_pHero->GetSecondaryShotInfo();
    ASSERT_NE(info, nullptr);
    // One tick adds 1 / 2 = 0.5 and comes every 0.5 seconds, so two ticks fill the readiness.
    info->m_fProcReadiness_RechargeTickRate = 0.5f;
    info->m_fProcReadiness_RechargeTickValue = 1.0f;
    info->m_fProcReadiness_RechargeCap = 2.0f;
    info->m_bHasProcableShotEffects = true;
    m_pHero->m_fRechargeTickTimer = 0.0f;

    // The timer starts at 0, so the first call ticks at once and gives 0.5. The next 0.3 leaves
    // 0.2 to wait, and the 0.3 after that passes it and brings the readiness to 1.
    const std::pair<float, float> steps[] = {{0.1f, 0.5f}, {0.3f, 0.5f}, {0.3f, 1.0f}};
    for (auto [dt, readiness] : steps)
    {
        m_pHero->UpdateProcReadiness(dt);
        EXPECT_FLOAT_EQ(Run()->m_fProcReadiness_RechargePercentage, readiness) << dt;
    }
    EXPECT_FALSE(m_pHero->m_bChargedEffectOn) << "the frame it fills only counts";
    // The charged state is looked at before the tick is counted, so it follows one call after the
    // readiness is full.
    m_pHero->UpdateProcReadiness(0.1f);
    EXPECT_TRUE(m_pHero->m_bChargedEffectOn);

    // This weapon has no charge attribute, so the press itself fires and a single Fire() is
    // enough.
    m_Keys.Press(GHINPUTCOMMAND_SHOOTSECONDWEAPON);
    ASSERT_TRUE(Fire());
    EXPECT_EQ(Run()->m_fProcReadiness_RechargePercentage, 0.0f) << "the proc shot spent it";
    EXPECT_EQ(m_pHero->m_fRechargeTickTimer, 0.5f);
    EXPECT_EQ(Run()->m_fSecondWeaponAmmo, 2.0f);
    // 0.1 is less than the restarted 0.5, so no tick comes yet. The call does see the spent
    // readiness and turns the charged state off.
    m_pHero->UpdateProcReadiness(0.1f);
    EXPECT_FALSE(m_pHero->m_bChargedEffectOn);
    EXPECT_FLOAT_EQ(Run()->m_fProcReadiness_RechargePercentage, 0.0f) << "the timer restarted at the rate";
}

// The equipment's orbital shields come one at a time at its spawn time, the first at once; a perk's extra
// ones never raise the count above three; they circle 150 out, 120 degrees apart, and go when the hero dies.
TEST_F(HeroArms, OrbitalShieldsComeAtTheirSpawnTimeCircleTheHeroAndGoWhenItDies)
{
    auto& upgrade = *m_apUpgrades.emplace_back(std::make_unique<GHProjectData_MetaUpgrade>());
    upgrade.m_pMajorHero.m_ulNumOrbitalShields = 2;
    upgrade.m_pMajorHero.m_fOrbitalShieldSpawnTime = 1.0f;
    Run()->m_apMetaUpgrades.push_back(&upgrade);
    ASSERT_NE(Spawn(), nullptr);
    m_pHero->m_pOrbitPrefab = &m_PiecePrefab;
    // The prefab was set after the spawn, so the stats are worked out once more before the shields
    // are counted.
    m_pEquipment->UpdateStats();

    // The first shield comes in the first call. 0.5 later the spawn time of 1 is not over, with
    // 0.6 more it is, and after that even 5 seconds add nothing, as the equipment grants two.
    const std::pair<float, std::size_t> steps[] = {{0.1f, 1u}, {0.5f, 1u}, {0.6f, 2u}, {5.0f, 2u}};
    for (auto [dt, count] : steps)
    {
        m_pHero->UpdateFireWalkAndShields(dt);
        EXPECT_EQ(m_pHero->GetOrbitalShields().size(), count) << dt;
    }
    // Two shields are out and three is the limit, so one of the five is made. The other four are
    // dropped and not kept for later, hence the 0 below.
    m_pHero->m_ulPendingOrbitalShields = 5;
    m_pHero->UpdateFireWalkAndShields(0.25f);
    const std::vector<MXActorEntry*> shields = m_pHero->GetOrbitalShields();
    ASSERT_EQ(shields.size(), 3u) << "a perk's shields stop at three";
    EXPECT_EQ(m_pHero->m_ulPendingOrbitalShields, 0u);

    const MXVector3 centre = m_pHero->GetActorEntry()->m_vPosition + MXVector3(0.0f, 0.0f, 90.0f);
    for (std::size_t j = 0; j < shields.size(); ++j)
    {
        const MXVector3 at = shields[j]->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
        // The angle is 0 straight above the centre and grows towards negative x. 57.29578 turns
        // radians into degrees.
        const float degrees = std::atan2(centre.x - at.x, at.z - centre.z) * 57.29578f;
        EXPECT_NEAR((at - centre).Length(), 150.0f, 1e-2f) << j;
        // The first shield stands at the orbit's phase, a share of a full turn, and each further
        // one 120 degrees on. With a phase of 0.5 they stand at 180, 300 and 60.
        const float expected =
            std::fmod(m_pHero->m_fOrbitPhase * 360.0f + 120.0f * static_cast<float>(j), 360.0f);
        // atan2 gives negative angles for half of the circle. Adding 360 before the remainder
        // brings both sides of the comparison into 0 to 360.
        EXPECT_NEAR(std::fmod(degrees + 360.0f, 360.0f), expected, 1e-2f) << j;
    }

    // The world is taken from a shield before the death, as the shields are gone after its update.
    MXWorld* world = shields[0]->GetWorld();
    m_pHero->ChangeHealth(-1000.0f);
    world->Update(0.0f);
    EXPECT_TRUE(m_pHero->GetOrbitalShields().empty()) << "the shields go with the hero";
    m_pHero->UpdateFireWalkAndShields(5.0f);
    EXPECT_TRUE(m_pHero->GetOrbitalShields().empty()) << "none for the dead";
    Run()->m_apMetaUpgrades.clear();
}

TEST_F(HeroArms, BuyingASecondaryWeaponDropsTheHeldOneWithItsModsHealthAndAmmunitionAndTakesTheNewOne)
{
    // Two weapon categories, a mod for each, and pickups the hero may drop its weapon as: one offering
    // another category, one offering the held weapon's, and the fallback for any variant.
    GHProjectData_EquipmentVariant held, bought, heldMod, boughtMod, other;
    held.m_strName = "arms_held_gun";
    other.m_strName = "arms_other_gun";
    bought.m_strName = "arms_bought_gun";
    bought.m_strNameInterface = "str_arms_bought";
    boughtMod.m_strNameInterface = "str_arms_mod";
    for (GHProjectData_EquipmentVariant* category : {&held, &bought, &other})
        category->m_eType = ITEMTYPE_INTERNAL_WEAPON_CATEGORY;
    // The pattern and the magazine of 6 belong to the category, so the new weapon has them only if
    // its attributes are rebuilt from what was bought.
    bought.m_apAttributeSets[0]->m_apAttributes.push_back(Pattern(m_pBurst));
    bought.m_apAttributeSets[0]->m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_AMMO_MAX, 6.0f));
    MXProjectData_Core_Raw_ActorPrefab otherPickup, heldPickup, anyPickup;
    for (auto [prefab, offered] :
         {std::pair{&otherPickup, &other}, std::pair{&heldPickup, &held},
          std::pair{&anyPickup, static_cast<GHProjectData_EquipmentVariant*>(nullptr)}})
    {
        prefab->m_apComponents.push_back(
            new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode(*GHActorCode_ItemPickup::GetStaticType());
        auto* data = static_cast<GHActorCode_ItemPickup*>(code->m_pData);
        // A pickup without a category is the fallback that can carry any weapon.
        data->m_pCategory = offered;
        // A pickup that rolled its own mods would hide whether it carries the ones the hero handed
        // over.
        data->m_bRandomizeUpgrade = false;
        prefab->m_apActorCode.push_back(code);
    }
    auto* heroData = static_cast<GHActorCode_Hero*>(m_pPrefab->m_apActorCode[0]->m_pData);
    heroData->m_pDropWeaponVariantPrefab = &anyPickup;
    // The wrong pickup is listed first, so simply taking the first entry would fail the test. The
    // list is part of the prefab's data and has to be filled before the spawn.
    for (MXProjectData_Core_Raw_ActorPrefab* prefab : {&otherPickup, &heldPickup})
    {
        auto* ref = new GHHeroWeaponPickupRef;
        ref->m_pWeaponPickup = prefab;
        heroData->m_aDropableWeaponPickups.push_back(ref);
    }

    Run()->m_pSecondaryWeapon = Weapon(Pattern(m_pSpread), false);
    Run()->m_pSecondaryWeapon->m_pFrame->m_ppCategory = &held;
    Run()->m_pSecondaryWeapon->m_pFrame->m_apModifiers.push_back(&heldMod);
    // Health, maximum and ammunition are three different numbers, so a mix-up on the way to the
    // pickup would show.
    Run()->m_fSecondWeaponHealth = 7.0f;
    Run()->m_fSecondWeaponHealthMax = 12.0f;
    Run()->m_fSecondWeaponAmmo = 2.0f;
    ASSERT_NE(Spawn(), nullptr);
    ASSERT_TRUE(m_pHero->HasSecondaryWeapon());
    MXWorld* world = m_pHero->GetActorEntry()->GetWorld();
    auto droppedAs = [world](const MXProjectData_Core_Raw_ActorPrefab& prefab)
    {
        std::vector<GHActorCode_ItemPickup*> found;
        // Finds pickups by the prefab they were made from and leaves out those already queued for
        // destruction.
        for (MXActorEntry* actor : world->GetAllActors())
            if (actor->m_pPrefab == &prefab && !actor->m_bDestructionQueued)
                found.push_back(actor->GetActorCode<GHActorCode_ItemPickup>());
        return found;
    };

    GHActorTrigger_ItemPickupTransaction_Payload goods;
    goods.m_pVariant = &bought;
    // The mod lies in the second place and the first stays empty. The new weapon must skip the gap
    // and end up with exactly one modifier.
    goods.m_apMods[1] = &boughtMod;
    // A negative amount means that the goods name no ammunition, and the weapon gets its full
    // magazine of 6.
    goods.m_fAmmo = -1.0f;
    ASSERT_TRUE(m_pHero->HandlePickupTrigger(
        &goods, GHActorTrigger_ItemPickupTransaction_Payload::GetReflectedDataType()));

    // The held weapon lies at the hero as the pickup of its category, with what it had.
    const std::vector<GHActorCode_ItemPickup*> dropped = droppedAs(heldPickup);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_TRUE(droppedAs(otherPickup).empty());
    EXPECT_TRUE(droppedAs(anyPickup).empty());
    const GHActorCode_ItemPickup& old = *dropped[0];
    EXPECT_EQ(old.m_pCategory, &held);
    // The held weapon's one modifier goes to the first place, and the mask of 1 marks just that
    // place as filled.
    EXPECT_EQ(old.m_apMods[0], &heldMod);
    EXPECT_EQ(old.m_apMods[1], nullptr);
    EXPECT_EQ(old.m_uiConfiguredModsMask, 1u);
    EXPECT_EQ(old.m_fHealth, 7.0f);
    EXPECT_EQ(old.m_fHealthMax, 12.0f);
    EXPECT_EQ(old.m_fAmmo, 2.0f);

    // The run's weapon is the bought one: its category, the payload's mods, attributes rebuilt from them,
    // full health at the configured maximum and a full magazine; the peers hear of it.
    const GHProjectData_EquipmentInstance& frame = *Run()->m_pSecondaryWeapon->m_pFrame;
    EXPECT_EQ(frame.m_ppCategory, &bought);
    EXPECT_EQ(
        std::vector<GHProjectData_EquipmentVariant*>(frame.m_apModifiers.begin(), frame.m_apModifiers.end()),
        std::vector<GHProjectData_EquipmentVariant*>{&boughtMod});
    ASSERT_NE(m_pHero->GetSecondaryShotInfo(), nullptr);
    EXPECT_EQ(m_pHero->GetSecondaryShotInfo()->m_pShotPattern, m_pBurst);
    EXPECT_EQ(Run()->m_fSecondWeaponHealthMax, m_pConfig->m_pPlayer->m_fSecondaryWeaponHealth);
    EXPECT_EQ(Run()->m_fSecondWeaponHealth, Run()->m_fSecondWeaponHealthMax);
    EXPECT_EQ(Run()->m_fSecondWeaponAmmo, 6.0f);
    EXPECT_TRUE(m_pSession->IsWeaponPickedUp());
    const GHGameSession_Datagram_P2S_PlayerWeaponChanged& record =
        m_pSession->GetCoopSession().GetWeaponRecord(0);
    // One part for the category and one for the mod.
    EXPECT_EQ(record.m_aWeaponNamePartsNotTranslated.size(), 2u);

    // A broken weapon is not dropped: buying again only replaces it.
    m_pHero->DamageWeapon(-1000.0f);
    ASSERT_FALSE(m_pHero->HasSecondaryWeapon());
    goods.m_pVariant = &held;
    ASSERT_TRUE(m_pHero->HandlePickupTrigger(
        &goods, GHActorTrigger_ItemPickupTransaction_Payload::GetReflectedDataType()));
    // The one pickup found is still that of the first purchase. Dropping the broken weapon would
    // have made a second pickup somewhere.
    EXPECT_EQ(droppedAs(heldPickup).size(), 1u);
    EXPECT_TRUE(droppedAs(anyPickup).empty());
    EXPECT_EQ(Run()->m_pSecondaryWeapon->m_pFrame->m_ppCategory, &held);
    // The variants are locals, so the weapon that stays in the run must not point to them any
    // longer.
    Run()->m_pSecondaryWeapon->m_pFrame->m_ppCategory = nullptr;
    Run()->m_pSecondaryWeapon->m_pFrame->m_apModifiers.clear();
    // The dropped pickup goes before its prefab does.
    for (GHActorCode_ItemPickup* pickup : droppedAs(heldPickup))
        world->QueueActorDestruction(pickup->GetActorEntry());
    world->Update(0.0f);
}

TEST_F(HeroArms, APickupWithoutANetworkIdNeitherTakesTheContactNorEndsAnother)
{
    ASSERT_NE(Spawn(), nullptr);
    // Sends one contact message, either entering or leaving. The trigger is reported as handled
    // even when the hero ignores the sender, so only the hero's fields show what became of it.
    auto tell = [this](uint16_t sender, bool enter)
    {
        GHActorTrigger_ItemPickupContact_Payload contact;
        contact.m_ulNetworkIdActorSender = sender;
        contact.m_bEnterContact = enter;
        contact.m_bLeaveContact = !enter;
        contact.m_fPickupTime = 0.5f;
        EXPECT_TRUE(m_pHero->HandlePickupTrigger(
            &contact, GHActorTrigger_ItemPickupContact_Payload::GetReflectedDataType()));
    };
    // The id of an actor that has none. The hero's own sign for having no contact is 0, as the
    // next check shows.
    constexpr uint16_t kNone = MXActorEntry::kNoNetworkId;
    tell(kNone, true);
    EXPECT_EQ(m_pHero->m_usPickupNetworkId, 0) << "an id-less pickup does not hold the one contact";
    tell(12, true);
    EXPECT_EQ(m_pHero->m_usPickupNetworkId, 12);
    // Enter and leave are both sent while contact 12 is held. If either were taken, the id or the
    // hold time checked below would be lost.
    tell(kNone, true);
    tell(kNone, false);
    EXPECT_EQ(m_pHero->m_usPickupNetworkId, 12) << "nor does leaving one end the contact with another";
    EXPECT_EQ(m_pHero->m_fPickupHoldTime, 0.5f);
    // The leave of the sender that holds the contact does end it.
    tell(12, false);
    EXPECT_EQ(m_pHero->m_usPickupNetworkId, 0);
}
