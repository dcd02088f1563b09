// The HUD's update job for four players' panels on frames where nothing changed: queued and run by the
// interface system as the mission does it, with "allocs_per_frame" (the goal is none). The floor does the
// least any HUD must each frame by hand: the same four records compared with the last values and the
// every-frame calls made straight on the panel movie. Both frames advance the same movies. The level's
// minimap is set up, as in a mission.
#include "FileManager/MXFileSystemInterface.h"
#include "Geometry/MXAABB.h"
#include "Interface/MXInterfaceProcess.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformServiceLan.h"
#include "StandaloneFramework.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Heap allocations of the program, counted by the replaced operator new (game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr uint32_t kHudBenchPlayers = 4;
constexpr float kHudBenchFrame = 1.0f / 60.0f;

const char* const kHudBenchMethods[] = {
    "initBaseClass",       "ShowPlayer",           "SetPlayerPortrait",     "SetPlayerColor",
    "SetPlayerHealth",     "SetDeathCounter",      "SetPlayerLevelUp",      "ShowPlayerXPBar",
    "ShowPlayerLevel",     "SetPlayerXP",          "SetPlayerGoldValue",    "CreateWeaponDisplay",
    "SetPlayerAmmo",       "DestroyWeaponDisplay", "SetPlayerWeaponHealth", "SetArmorAbilityValue",
    "SetArmorAbilityInfo", "ShowTimerCounter",     "SetTimerCounter",       "SetPlayerDead"};

const char* const kHudBenchMinimapMethods[] = {"initBaseClass", "SetupChunk",           "UpdateChunk",
                                               "ShowPlayer",    "UpdatePlayerPosition", "CreateObject",
                                               "RemoveObject",  "SetKeyCountSmall",     "SetKeyCountSuper"};

// A movie whose methods keep the last values, so every call reaches a script function.
template <std::size_t N> std::string HudBenchMovie(const char* const (&methods)[N])
{
    std::string script = "var last = {};\n";
    for (const char* method : methods)
        script += std::string("function ") + method + "() { last." + method + " = arguments[1]; }\n";
    return "<movie width=\"1280\" height=\"720\"><script><![CDATA[\n" + script + "]]></script></movie>";
}

// A session with four players' records, the interface system and the HUD over the bench movie.
struct tHudBench
{
    tHudBench()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mxbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Folder = pattern;
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        setenv("LANG", "C", 1);
        setenv("KELVARAN_LAN", "loopback", 1);
        std::filesystem::create_directories(m_Folder / "Kelvaran");
        std::ofstream(m_Folder / "Kelvaran" / "user.txt") << "id=77\nname=bench\n";
        std::filesystem::create_directories(m_Folder / "import" / "common" / "interface");
        const std::filesystem::path movies = m_Folder / "import" / "common" / "interface";
        std::ofstream(movies / "interface_hud.gfx") << HudBenchMovie(kHudBenchMethods);
        std::ofstream(movies / "interface_minimap.gfx") << HudBenchMovie(kHudBenchMinimapMethods);

        MXStandaloneFramework();
        m_pServices = std::make_unique<MXPlatformServiceLan>();
        m_pServices->Initialize("");
        m_pSession = std::make_unique<GHGameSession>();
        if (!MXFileSystemInterface::GetInstance())
            MXFileSystemInterface::DoOneTimeInit();
        MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
        std::string root = m_Folder.string() + "/";
        for (char& c : root)
            if (c == '/')
                c = '\\';
        files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, root.c_str());
        files->AddSearchPath(".\\", 0);

        m_pProcess = std::make_unique<MXInterfaceProcess>();
        m_pHud = new GHInterfaceCode_HUD;
        m_pHud->CreateMovies();
        if (!m_pHud->GetInterface())
            std::abort();
        GHCoopSession& coop = m_pSession->GetCoopSession();
        for (uint32_t i = 0; i < kHudBenchPlayers; ++i)
        {
            GHGameSession_Datagram_P2S_PlayerHealthChanged status;
            status.m_usNetworkId = static_cast<uint16_t>(i);
            status.m_ulPlayerIndex = i;
            status.m_fHealth = 80.0f;
            status.m_fCurrentMaxHealth = 100.0f;
            status.m_fCurOverdrive = 30.0f;
            status.m_fMaxOverdrive = 100.0f;
            status.m_ulXP = 40;
            status.m_ulNextLevelXP = 100;
            status.m_ulGold = 120 + i;
            status.m_fCurAmmo = 12.0f;
            status.m_fMaxAmmo = 20.0f;
            status.m_fCurWeaponHealth = 50.0f;
            status.m_fMaxWeaponHealth = 100.0f;
            coop.StorePlayerStatus(status, 0);
        }
        m_pHud->InitPlayers();
        // A mission's level: two areas make the minimap's grid, so the frames poll players, not set-up.
        const std::vector<MXAABB> areas = {MXAABB({0, 0, -8000}, {7500, 0, 0}),
                                           MXAABB({7500, 0, -8000}, {15000, 0, 0})};
        if (!m_pHud->SetupMinimapFromAreas(areas, {{0, 0, 0, 0}, {0, 0, 0, 0}}))
            std::abort();
    }
    ~tHudBench()
    {
        m_pHud->RemoveMovies();
        m_pHud = nullptr;
        m_pProcess.reset();
        MXFileSystemInterface::GetInstance()->RemoveSearchPath(".\\", 0);
        m_pSession.reset();
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        m_pServices.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    void HudFrame()
    {
        m_pHud->QueueUpdateJob();
        m_pProcess->Update();
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<MXPlatformServiceLan> m_pServices;
    std::unique_ptr<GHGameSession> m_pSession;
    std::unique_ptr<MXInterfaceProcess> m_pProcess;
    MXRefPtr<GHInterfaceCode_HUD> m_pHud;
};

void HudBenchReportAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocs_per_frame"] =
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations());
}

void BM_HudJobFourPlayersUnchanged(benchmark::State& state)
{
    tHudBench bench;
    // The first frames send everything once; later ones find nothing changed.
    for (int i = 0; i < 3; ++i)
        bench.HudFrame();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        bench.HudFrame();
    HudBenchReportAllocations(state, before);
}
BENCHMARK(BM_HudJobFourPlayersUnchanged)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the change checks written out over the same records and the calls a frame must make anyway
// (armor value, experience bar, level and colour per panel), then the same interface update.
void BM_HudJobFourPlayersUnchangedFloor(benchmark::State& state)
{
    tHudBench bench;
    bench.HudFrame();
    const GHCoopSession& coop = bench.m_pSession->GetCoopSession();
    std::array<uint32_t, kHudBenchPlayers> lastGold{}, lastHealth{};
    MXInterfaceUIElement* root = bench.m_pHud->GetInterface()->GetRootElement();
    const char* const colours[kHudBenchPlayers] = {"blue", "red", "green", "yellow"};
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        uint32_t changes = 0;
        for (uint32_t i = 0; i < kHudBenchPlayers; ++i)
        {
            const GHGameSession_Datagram_P2S_PlayerHealthChanged& record = coop.GetPlayerStatus(i);
            const uint32_t health = static_cast<uint32_t>(record.m_fHealth);
            changes += record.m_ulGold != lastGold[i] || health != lastHealth[i];
            lastGold[i] = record.m_ulGold;
            lastHealth[i] = health;
            const uint32_t armor =
                static_cast<uint32_t>(100.0f / record.m_fMaxOverdrive * record.m_fCurOverdrive);
            const MXInterfaceValue value[2] = {GHInterfaceCode::UnsignedValue(i),
                                               GHInterfaceCode::UnsignedValue(armor)};
            root->invoke("SetArmorAbilityValue", value, 2);
            const MXInterfaceValue bar[2] = {GHInterfaceCode::UnsignedValue(i),
                                             GHInterfaceCode::BoolValue(true)};
            root->invoke("ShowPlayerXPBar", bar, 2);
            const MXInterfaceValue level[4] = {
                GHInterfaceCode::UnsignedValue(i), GHInterfaceCode::BoolValue(false),
                GHInterfaceCode::UnsignedValue(0), GHInterfaceCode::UnsignedValue(0)};
            root->invoke("ShowPlayerLevel", level, 4);
            const MXInterfaceValue colour[2] = {GHInterfaceCode::UnsignedValue(i),
                                                GHInterfaceCode::StringValue(colours[i])};
            root->invoke("SetPlayerColor", colour, 2);
        }
        benchmark::DoNotOptimize(changes);
        bench.m_pProcess->Update();
    }
    HudBenchReportAllocations(state, before);
}
BENCHMARK(BM_HudJobFourPlayersUnchangedFloor)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
