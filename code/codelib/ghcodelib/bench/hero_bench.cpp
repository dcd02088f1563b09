// The hero's frame for four local heroes: input, update and movement as their anim states call it, against
// a hand-written loop that only integrates the same four velocities (the floor). Then one hero as a mission
// has it, with a session, a run's weapon and armour, its shooter, equipment and effects, hit and healed
// through its triggers every frame, beside a floor that does by hand what such a frame must.
#include "../tests/GHHeroTestInput.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceLan.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ScriptedInputState.h"
#include "StandaloneFramework.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "codelib/GHInputCommand.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicProcess.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldNetworkRecords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

// Heap allocations of the program, counted by the replaced operator new (game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
// Simulation step in seconds. Speeds and accelerations in the floors are per second, so both get
// multiplied by this: 4000 * kFrame adds about 66.7 to a velocity in one frame.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHeroes = 4;

// Builds its heroes by hand, with no session, world or prefab, so the constructor does the wiring
// itself. The global translator pointers aim at a member of this struct, so it must stay where it
// was built, and two of them must not be alive at once.
struct tHeroes
{
    tHeroes()
    {
        // Both globals get the same scripted translator, so keyboard and gamepad lookups see the
        // same commands.
        g_pKeyboardTranslator = &m_Keys;
        g_pGamepadTranslator = &m_Keys;
        // Set once and left held, so the timed frames all run on the same scripted input.
        m_Keys.m_aStates[GHINPUTCOMMAND_MOVERIGHT] = COMMANDSTATE_HELD;
        for (int i = 0; i < kHeroes; ++i)
        {
            MXActorEntry& actor = m_aActors[i];
            auto* place = new MXActorComponent_Object3D;
            auto* motion = new MXActorComponent_Motion;
            // No prefab spawn links the components here, so the motion component is told by hand
            // which place it moves.
            motion->m_pPositionComponent = place;
            actor.AddComponent(place);
            actor.AddComponent(motion);
            auto* hero = new GHActorCode_Hero;
            actor.AddActorCode(hero);
            // The components are already on the actor and the entry is set before the two init
            // calls. Frame goes through the hero's m_pMotionComponent, which this constructor does
            // not set, so the hero has to pick it up during its own set-up.
            hero->SetActorEntry(&actor);
            hero->Init_PreComponents(nullptr, nullptr);
            hero->Init_PostComponents(0);
            hero->SetController(m_pKeyboard.get());
            m_apHeroes[i] = hero;
        }
    }
    ~tHeroes()
    {
        // Runs while the keyboard, the input state and the scripted keys are still alive, because
        // members are destroyed only after this body ends.
        for (MXActorEntry& actor : m_aActors)
            actor.Teardown();
        // m_Keys dies with this struct, so the globals must not keep pointing at it.
        g_pKeyboardTranslator = nullptr;
        g_pGamepadTranslator = nullptr;
    }
    void Frame()
    {
        // One hero finishes its whole frame before the next begins. UpdateMovement comes before
        // the motion component's Update, so what it decides is applied in the same frame and not
        // one frame late.
        for (GHActorCode_Hero* hero : m_apHeroes)
        {
            hero->HandleInput(&m_State);
            hero->Update(kFrame);
            hero->UpdateMovement(kFrame, true);
            hero->m_pMotionComponent->Update(kFrame);
        }
    }

    // Members are initialised in declaration order, so the framework is up before the controller
    // and the actors below are constructed.
    MXFramework* m_pFramework = MXStandaloneFramework();
    tGHScriptedTranslator m_Keys;
    tScriptedInputState m_State;
    // One controller is shared by the four heroes.
    MXRefPtr<MXPlatform_Controller> m_pKeyboard{
        new MXPlatformController_SDL(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
                                     0, true, MX_CONTROLLER_NO_USER)};
    // Declared after the controller and the keys, so the actors are destroyed before them. The
    // pointers in m_apHeroes only borrow the hero codes added to these actors.
    std::array<MXActorEntry, kHeroes> m_aActors;
    std::array<GHActorCode_Hero*, kHeroes> m_apHeroes{};
};

// Four heroes a frame; "allocs_per_frame" counts the heap allocations of a frame after two warm ones.
void BM_HeroFrame4(benchmark::State& state)
{
    // Built outside the timed loop, so set-up is not measured. The library may call this function
    // several times to settle on an iteration count, and each call gets fresh heroes.
    tHeroes heroes;
    heroes.Frame();
    heroes.Frame();
    // Taken after the warm frames, so lists and caches that grow on first use are not charged to
    // the timed ones.
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        heroes.Frame();
    // An average in floating point: one allocation in 1000 frames shows as 0.001 and not as 0. The
    // count covers the whole program, so allocations made by other threads during the loop are
    // included.
    state.counters["allocs_per_frame"] =
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeroFrame4)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: the same four velocities accelerated, capped and integrated by hand.
void BM_HeroFrame4Floor(benchmark::State& state)
{
    // Start at rest and carry over from one iteration to the next, so the caps below are soon
    // reached and then hold for the rest of the run.
    std::array<MXVector3, kHeroes> positions{};
    std::array<MXVector3, kHeroes> velocities{};
    for (auto _ : state)
    {
        for (int i = 0; i < kHeroes; ++i)
        {
            // Gains about 66.7 a frame and reaches 800 after about 12 frames. The fall below gains
            // about 108.3 a frame and takes about 60 to reach its cap; it is negative, hence max
            // where this line has min.
            velocities[i].x = std::min(velocities[i].x + 4000.0f * kFrame, 800.0f);
            velocities[i].z = std::max(velocities[i].z - 6500.0f * kFrame, -6500.0f);
            positions[i] = positions[i] + velocities[i] * kFrame;
        }
        // Makes the positions count as used, so the compiler cannot drop the loop. The velocities
        // feed into them and are kept alive that way.
        benchmark::DoNotOptimize(positions);
    }
}
BENCHMARK(BM_HeroFrame4Floor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One hero spawned by the session into an active world: a run with a weapon (its frame's pattern, engine and
// barrel pieces) and a chest plate shown, the prefab's shooter, equipment, effects and triggers.
struct tArmedHero
{
    // The order matters: environment and user file before the services, services before the
    // session, prefabs and config before the world, and the run's equipment before the spawn that
    // dresses the hero. The checks at the end stop the program if any part of this did not take.
    tArmedHero()
    {
        // mkdtemp replaces the X characters in place, so it needs this writable string and not a
        // literal. m_Folder takes the name only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "mxbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Folder = pattern;
        // The last argument of 1 replaces a value already in the environment. These must be set
        // before the services are initialised below.
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        setenv("LANG", "C", 1);
        setenv("KELVARAN_LAN", "loopback", 1);
        // An ofstream does not create missing folders, so this comes first. The stream is a
        // temporary, closed at the end of its statement, so the file is complete before the
        // services start.
        std::filesystem::create_directories(m_Folder / "Kelvaran");
        std::ofstream(m_Folder / "Kelvaran" / "user.txt") << "id=77\nname=bench\n";
        m_pServices = std::make_unique<MXPlatformServiceLan>();
        m_pServices->Initialize("");
        m_pSession = std::make_unique<GHGameSession>();
        // The session's own translators are its to free: put back before it goes.
        m_pSavedKeyboard = std::exchange(g_pKeyboardTranslator, &m_Keys);
        m_pSavedGamepad = std::exchange(g_pGamepadTranslator, &m_Keys);
        m_Keys.m_aStates[GHINPUTCOMMAND_MOVERIGHT] = COMMANDSTATE_HELD;

        m_pConfig = std::make_unique<GHProjectData_GlobalConfig>();
        // This record is not passed to ActivateWorld, which gets only a name, so the two strings
        // must stay the same.
        m_WorldData.m_strName = "hero_bench_world";
        m_Hand.m_strName = "AT_BenchHand";
        m_Center.m_strName = "AT_Center"; // where armour pieces hang without a slot of their own
        for (auto* prefab : {&m_ShotPrefab, &m_PiecePrefab})
            prefab->m_apComponents.push_back(
                new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        m_ShotPrefab.m_strName = "hero_bench_shot";
        m_PiecePrefab.m_strName = "hero_bench_piece";
        m_Prefab.m_strName = "hero_bench";
        m_Prefab.m_bRequiresNetworkReplication = false;
        // The order of this list is relied on below: counting from zero, the shooter is entry 4
        // and the equipment entry 5. Adding or moving a type means changing those indices too, as
        // the static_casts there check nothing.
        for (const MXTypeInfo* type :
             {*MXActorComponent_Object3D::GetStaticType(), *MXActorComponent_Motion::GetStaticType(),
              *MXActorComponent_Trigger::GetStaticType(), *MXActorComponent_Effects::GetStaticType(),
              *GHActorComponent_ProjectileShooter::GetStaticType(),
              *GHActorComponent_HeroEquipment::GetStaticType()})
            m_Prefab.m_apComponents.push_back(new MXProjectData_Core_Raw_ActorComponent(type));
        static_cast<GHActorComponent_ProjectileShooter*>(m_Prefab.m_apComponents[4]->m_pData)
            ->m_pProjectilePrefab = &m_ShotPrefab;
        // Only the weapon frame gets a default slot. The chest plate has none and goes to the
        // centre slot.
        static_cast<GHActorComponent_HeroEquipment*>(m_Prefab.m_apComponents[5]->m_pData)
            ->m_ppDefaultSlots[ITEMTYPE_WEAPON_FRAME] = &m_Hand;
        // The hero's settings are written into the prefab's own data, before anything is spawned
        // from it. A full health of 100 leaves ample room for the hit of 10.
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode(*GHActorCode_Hero::GetStaticType());
        static_cast<GHActorCode_Hero*>(code->m_pData)->m_fDefaultMaxHealth = 100.0f;
        m_Prefab.m_apActorCode.push_back(code);
        m_pConfig->m_pPlayer->m_pDefaultPlayerPrefab = &m_Prefab;
        m_pGameLogic = std::make_unique<MXGameLogicProcess>();
        if (!m_pGameLogic->ActivateWorld("hero_bench_world", nullptr))
            Fail("no world");

        m_Projectile.m_fSpeed = 600.0f;
        m_Projectile.m_fRange = 500.0f;
        auto* element = new GHProjectData_ShotPattern_Element;
        element->m_fFireDelay = 1.0f;
        element->m_pProjectile = &m_Projectile;
        m_Pattern.m_apElements.push_back(element);
        for (GHProjectData_EquipmentVariant* variant : {&m_Frame, &m_Engine, &m_Barrel, &m_Chest})
            variant->m_pPrefab = &m_PiecePrefab;
        GHEquipmentAttribute::GetReflectedDataType(); // owners free attributes through the declared type
        // The weapon's shots hang on a chain: frame variant, attribute, pattern, element,
        // projectile. The attribute is put on the variant before an instance is made from it
        // further down.
        auto* shots = new GHEquipmentAttribute;
        shots->m_eType = ITEMATTRIBUTE_PROJECTILE_PATTERN;
        shots->m_pPattern = &m_Pattern;
        m_Frame.m_apAttributeSets[0]->m_apAttributes.push_back(shots);
        // A reference into the session's own player data, so the changes below are what the spawn
        // finds.
        GHPlayerRunData& run = *m_pSession->GetPlayerData()->m_ppRunData[0];
        m_Class.m_strName = "hero_bench_class";
        run.m_pClass = &m_Class; // a run of a class is dressed when the hero comes in
        // Makes one item of a variant. The variant is set before RebuildAttributes, which is given
        // only the item type. The caller takes over the new object.
        auto part = [](GHProjectData_EquipmentVariant& variant, eGHItemType type)
        {
            auto* item = new GHProjectData_EquipmentInstance;
            item->m_ppVariant = &variant;
            item->RebuildAttributes(type);
            return item;
        };
        run.m_pWeapon = new GHProjectData_EquipmentWeaponInstance;
        run.m_pWeapon->m_pFrame = part(m_Frame, ITEMTYPE_WEAPON_FRAME);
        run.m_pWeapon->m_pEngine = part(m_Engine, ITEMTYPE_WEAPON_ENGINE);
        run.m_pWeapon->m_pBarrel = part(m_Barrel, ITEMTYPE_WEAPON_BARREL);
        // The slot may already hold an item, which would be lost when overwritten. Deleting null
        // does nothing, so an empty slot needs no test.
        delete run.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE];
        run.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE] =
            part(m_Chest, ITEMTYPE_ARMOR_3_CHESTPLATE);

        m_pSession->GetCoopSession().SetStartingLocation(MXVector3(0.0f, 0.0f, 0.0f), 0, false);
        m_pSession->SpawnPlayer(0, nullptr, true);
        MXActorEntry* actor = m_pSession->GetPlayer(0, true);
        // A missing actor and an actor without the hero code both end as null and fail at the same
        // check.
        m_pHero = actor ? actor->GetActorCode<GHActorCode_Hero>() : nullptr;
        if (!m_pHero)
            Fail("no hero");
        // Without this check and the next, a hero with no weapon or armour would still run, and
        // the benchmark would report the time of a cheaper frame.
        if (!m_pHero->GetPrimaryShotInfo())
            Fail("no weapon record");
        if (actor->GetComponent<GHActorComponent_HeroEquipment>()
                ->GetSlotActors(ITEMTYPE_ARMOR_3_CHESTPLATE)
                .empty())
            Fail("no chest plate shown");
        m_pHero->SetController(m_pKeyboard.get());
        m_pTriggers = actor->GetComponent<MXActorComponent_Trigger>();
        // Hit and heal are equal, so a frame ends at the health it began with, however many are
        // run: 100, 90, 100.
        m_Hit.m_fAmount = 10.0f;
        m_Heal.m_fAmount = 10.0f;
        // One trial frame proves that both triggers work. The exact comparison holds because whole
        // numbers of this size, such as 100 and 90, have no rounding error in a float.
        const float full = m_pHero->m_fHealth;
        Frame();
        if (m_fHealthAfterHit != full - m_Hit.m_fAmount || m_pHero->m_fHealth != full)
            Fail("the hit or the heal did not land");
    }
    // Being noreturn, it lets the constructor use the checked pointers afterwards without an else
    // branch.
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "The armed hero bench cannot set up: %s\n", what);
        std::abort();
    }
    // Takes things down from the top: the player, the world's process, the session, outstanding
    // jobs, then the services. The pointers are reset by hand because plain member destruction
    // would come too late for the steps in between.
    ~tArmedHero()
    {
        m_pSession->DespawnPlayer(0);
        // m_Class is a member of this struct and only lent to the run, so the run lets go of it
        // before the session is destroyed.
        m_pSession->GetPlayerData()->m_ppRunData[0]->m_pClass = nullptr;
        m_pGameLogic.reset();
        g_pKeyboardTranslator = m_pSavedKeyboard;
        g_pGamepadTranslator = m_pSavedGamepad;
        m_pSession.reset();
        // Jobs started earlier may still be running, so they are waited for before the services
        // are destroyed.
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        m_pServices.reset();
        std::error_code ignored;
        // The error_code form does not throw, which matters in a destructor, where an escaping
        // exception would end the program.
        std::filesystem::remove_all(m_Folder, ignored);
    }
    // Input with the fire routine the anim states end it with, update and movement, then a hit (past the
    // ghost time the last one started) and a heal back.
    void Frame()
    {
        m_pHero->HandleInput(&m_State);
        // The fixture sets only the move-right command, so this runs the weapon routine without a
        // scripted fire command.
        m_pHero->UpdateWeapons();
        m_pHero->Update(kFrame);
        m_pHero->UpdateMovement(kFrame, true);
        m_pHero->m_pMotionComponent->Update(kFrame);
        // Frames follow each other without real waiting, so the ghost time from the last hit is
        // cleared by hand. Otherwise it could swallow this hit, and the heal would then have
        // nothing to restore.
        m_pHero->m_fGhostTimer = 0.0f;
        m_pTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &m_Hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
        // Read between the two triggers, as the hero's health is back to full by the end of the
        // frame. This relies on Fire having taken effect by the time it returns.
        m_fHealthAfterHit = m_pHero->m_fHealth;
        m_pTriggers->GetTrigger<GHActorTrigger_GetHealed>()->Fire(
            &m_Heal, GHActorTrigger_GetHealed_Payload::GetReflectedDataType());
    }

    MXFramework* m_pFramework = MXStandaloneFramework(); // before any data below registers itself
    std::filesystem::path m_Folder;
    std::unique_ptr<MXPlatformServiceLan> m_pServices;
    std::unique_ptr<GHGameSession> m_pSession;
    std::unique_ptr<GHProjectData_GlobalConfig> m_pConfig;
    MXProjectData_Core_Raw_ActorWorld m_WorldData;
    MXAttachmentSlotTemplate m_Hand;
    MXAttachmentSlotTemplate m_Center;
    MXProjectData_Core_Raw_ActorPrefab m_ShotPrefab;
    MXProjectData_Core_Raw_ActorPrefab m_PiecePrefab;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    std::unique_ptr<MXGameLogicProcess> m_pGameLogic;
    GHProjectData_Projectile m_Projectile;
    GHProjectData_ShotPattern m_Pattern;
    GHProjectData_EquipmentVariant m_Frame, m_Engine, m_Barrel, m_Chest;
    GHProjectData_HeroClass m_Class;
    tGHScriptedTranslator m_Keys;
    MXInputTranslator* m_pSavedKeyboard = nullptr;
    MXInputTranslator* m_pSavedGamepad = nullptr;
    tScriptedInputState m_State;
    MXRefPtr<MXPlatform_Controller> m_pKeyboard{
        new MXPlatformController_SDL(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
                                     0, true, MX_CONTROLLER_NO_USER)};
    // Borrowed, like m_pTriggers below: both belong to the spawned actor and must not be used
    // after DespawnPlayer.
    GHActorCode_Hero* m_pHero = nullptr;
    MXActorComponent_Trigger* m_pTriggers = nullptr;
    GHActorTrigger_TakeDamage_Payload m_Hit;
    GHActorTrigger_GetHealed_Payload m_Heal;
    float m_fHealthAfterHit = 0.0f;
};

// The armed hero's frame, hit and healed; "allocs_per_frame" after two warm frames (the goal is none).
void BM_HeroFrameArmedHitAndHealed(benchmark::State& state)
{
    tArmedHero hero;
    // The constructor has already run one frame as its check, so three have passed before counting
    // starts.
    hero.Frame();
    hero.Frame();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        hero.Frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeroFrameArmedHitAndHealed)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: what such a frame must do at least, by hand: the velocity integrated, the hit and the heal
// clamped into the health, the armour level counted and the player's status record written each time.
void BM_HeroFrameArmedHitAndHealedFloor(benchmark::State& state)
{
    MXVector3 position{};
    MXVector3 velocity{};
    // Starts at the armed hero's maximum, so the hit and heal below pass through the same values.
    float health = 100.0f;
    int32_t level = 5;
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    for (auto _ : state)
    {
        velocity.x = std::min(velocity.x + 4000.0f * kFrame, 800.0f);
        velocity.z = std::max(velocity.z - 6500.0f * kFrame, -6500.0f);
        position = position + velocity * kFrame;
        // The hit gives 90 and a level of ceil(90 / 20) = ceil(4.5) = 5; the heal gives 100 and
        // ceil(5) = 5. The level is worked out both times although it does not change.
        for (const float delta : {-10.0f, 10.0f})
        {
            health = std::clamp(health + delta, 0.0f, 100.0f);
            level = static_cast<int32_t>(std::ceil(health / 20.0f));
            status.m_fHealth = health;
            status.m_fCurrentMaxHealth = 100.0f;
            // The level is stored in the record so that its calculation counts as used; nothing
            // here reads the field as an index.
            status.m_ulPlayerIndex = static_cast<uint32_t>(level);
            // Inside the inner loop, so the record of the hit is really written and not merged
            // into that of the heal.
            benchmark::DoNotOptimize(status);
        }
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_HeroFrameArmedHitAndHealedFloor)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
