// Overlays that follow things in the world, in one full-screen movie: the players' name tags, the rising
// flying texts (gold, experience, pickups) and the health bars of enemies. Callers place name tags and bars
// in a 1920x1080 frame; flying texts are projected here from a world position. The manager singleton owns
// the screen; game code reaches it through the manager and checks both for null. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Foundation/MXEnumConverter.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MXVector3;

// The colour a player's panel and name tag show, by player index.
enum tPlayerHUDColor : int32_t
{
    PLAYERHUDCOLOR_BLUE = 0,
    PLAYERHUDCOLOR_RED = 1,
    PLAYERHUDCOLOR_GREEN = 2,
    PLAYERHUDCOLOR_YELLOW = 3,
};

template <> struct MXEnumDeclaration<tPlayerHUDColor>
{
    static constexpr int32_t kCount = 4;
    static void Declare(MXEnumConverterBase& table);
};

class GHInterfaceCode_DynamicDisplays final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_DynamicDisplays)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_DynamicDisplays)

    static constexpr const char* kMovieName = "interface_dynamicDisplays.gfx";
    static constexpr uint32_t kSlots = 4;

    GHInterfaceCode_DynamicDisplays();
    // The movie stays with the interface system: its owner removes it.
    ~GHInterfaceCode_DynamicDisplays() override { m_pInterface = nullptr; }

    // A failed creation changes nothing.
    void CreateMovie();
    // Forgets the movie without removing it (the manager removes it).
    void ForgetMovie() { m_pInterface = nullptr; }

    void ShowPlayerName(uint32_t slot, bool shown);
    void SetPlayerName(uint32_t slot, const std::u16string& name, uint32_t x, uint32_t y, uint32_t colour);
    void UpdatePlayerNamePosition(uint32_t slot, uint32_t x, uint32_t y);
    // Projected with the first render camera into 1920x1080; without a camera the world x and y stand.
    void AddFlyingText(const char* text, const char* colour, const MXVector3& position, float scale,
                       uint32_t last);
    void CreateEnemyHealthBar(const std::string& id, uint32_t x, uint32_t y, float scale,
                              const char* barClass, uint32_t maximum, const std::string& name);
    void UpdateEnemyHealthBarPosition(const std::string& id, uint32_t x, uint32_t y, float scale);
    void UpdateEnemyHealthBarValue(const std::string& id, uint32_t value);
    // Drops the first entry with the id (also without a movie), then tells the movie.
    void RemoveEnemyHealthBar(const std::string& id);
    void RemoveAllEnemyHealthBars();

    bool HandleInput(MXInputState*) override { return false; }
    void OnCallback(const char*, const MXInterfaceValue*, uint32_t) override {}

    bool IsNameShown(uint32_t slot) const { return m_abNameShown[slot % kSlots]; }
    // The dead state the HUD last sent for a slot; the HUD reads and writes it.
    std::array<bool, kSlots> m_abDead{};
    const std::vector<std::string>& GetEnemyHealthBars() const { return m_astrEnemyHealthBars; }

    // A world position on the first render camera in a 1920x1080 frame; false without a camera. Negative
    // or off-screen projections clamp into the frame.
    static bool ProjectToHud(const MXVector3& position, uint32_t& x, uint32_t& y);

private:
    std::array<bool, kSlots> m_abNameShown{};
    std::vector<std::string> m_astrEnemyHealthBars;
};

// Made once by the game session; owns the screen and removes its movie when it goes.
class GHInterfaceDynamicDisplays final : public MXAutoSingleton_ProcessShared<GHInterfaceDynamicDisplays>
{
public:
    static constexpr const char* kCellTypeKey = "GHInterfaceDynamicDisplays";
    static constexpr const char* kCellGroupKey = "instance";

    GHInterfaceDynamicDisplays();
    ~GHInterfaceDynamicDisplays() override;
    GHInterfaceCode_DynamicDisplays* GetScreen() const { return m_pScreen.get(); }
    // The screen of the running manager, or null.
    static GHInterfaceCode_DynamicDisplays* GetActiveScreen();

private:
    MXRefPtr<GHInterfaceCode_DynamicDisplays> m_pScreen;
};
