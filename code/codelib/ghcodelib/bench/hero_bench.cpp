// The hero's frame for four local heroes: input, update and movement as their anim states call it, against
// a hand-written loop that only integrates the same four velocities (the floor).
#include "../tests/GHHeroTestInput.h"
#include "Platform/MXPlatformController.h"
#include "ScriptedInputState.h"
#include "StandaloneFramework.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHInputCommand.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

// Heap allocations of the program, counted by the replaced operator new (game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHeroes = 4;

struct tHeroes
{
    tHeroes()
    {
        g_pKeyboardTranslator = &m_Keys;
        g_pGamepadTranslator = &m_Keys;
        m_Keys.m_aStates[GHINPUTCOMMAND_MOVERIGHT] = COMMANDSTATE_HELD;
        for (int i = 0; i < kHeroes; ++i)
        {
            MXActorEntry& actor = m_aActors[i];
            auto* place = new MXActorComponent_Object3D;
            auto* motion = new MXActorComponent_Motion;
            motion->m_pPositionComponent = place;
            actor.AddComponent(place);
            actor.AddComponent(motion);
            auto* hero = new GHActorCode_Hero;
            actor.AddActorCode(hero);
            hero->SetActorEntry(&actor);
            hero->Init_PreComponents(nullptr, nullptr);
            hero->Init_PostComponents(0);
            hero->SetController(m_pKeyboard.get());
            m_apHeroes[i] = hero;
        }
    }
    ~tHeroes()
    {
        for (MXActorEntry& actor : m_aActors)
            actor.Teardown();
        g_pKeyboardTranslator = nullptr;
        g_pGamepadTranslator = nullptr;
    }
    void Frame()
    {
        for (GHActorCode_Hero* hero : m_apHeroes)
        {
            hero->HandleInput(&m_State);
            hero->Update(kFrame);
            hero->UpdateMovement(kFrame, true);
            hero->m_pMotionComponent->Update(kFrame);
        }
    }

    MXFramework* m_pFramework = MXStandaloneFramework();
    tGHScriptedTranslator m_Keys;
    tScriptedInputState m_State;
    MXRefPtr<MXPlatform_Controller> m_pKeyboard{
        new MXPlatformController_SDL(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
                                     0, true, MX_CONTROLLER_NO_USER)};
    std::array<MXActorEntry, kHeroes> m_aActors;
    std::array<GHActorCode_Hero*, kHeroes> m_apHeroes{};
};

// Four heroes a frame; "allocs_per_frame" counts the heap allocations of a frame after two warm ones.
void BM_HeroFrame4(benchmark::State& state)
{
    tHeroes heroes;
    heroes.Frame();
    heroes.Frame();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        heroes.Frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeroFrame4)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: the same four velocities accelerated, capped and integrated by hand.
void BM_HeroFrame4Floor(benchmark::State& state)
{
    std::array<MXVector3, kHeroes> positions{};
    std::array<MXVector3, kHeroes> velocities{};
    for (auto _ : state)
    {
        for (int i = 0; i < kHeroes; ++i)
        {
            velocities[i].x = std::min(velocities[i].x + 4000.0f * kFrame, 800.0f);
            velocities[i].z = std::max(velocities[i].z - 6500.0f * kFrame, -6500.0f);
            positions[i] = positions[i] + velocities[i] * kFrame;
        }
        benchmark::DoNotOptimize(positions);
    }
}
BENCHMARK(BM_HeroFrame4Floor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
