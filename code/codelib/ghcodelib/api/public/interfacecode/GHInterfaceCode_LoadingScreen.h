// The loading screen's movie while a mission loads: progress, a status text, a tip, the next mission and
// one button (cancel or play). It only reports whether the player pressed "cancel"; the loading-screen
// state decides everything else. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>

class MXProjectData_Core_Raw_Interface;

class GHInterfaceCode_LoadingScreen final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_LoadingScreen)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_LoadingScreen)

    static constexpr const char* kMovieName = "interface_loadingscreen.gfx";

    GHInterfaceCode_LoadingScreen();

    // Each call warns and does nothing without a movie (a movie that failed to load must not end the
    // program).
    void SetText(const char* text);
    void SetProgress(uint32_t percent);
    // Works once per screen: the first button shown stays.
    void ShowButton(const char* label, bool enabled);
    void SetTip(const char* text);
    void ShowTip(bool visible);
    void SetMission(uint32_t mission);

    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    // Stored only: the loading state opens its fixed movie.
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    int32_t m_iCancelRequested = 0; // 1 once the movie reported "cancel"; never reset
    bool m_bButtonShown = false;

private:
    // False, with the screen's warning, without a movie.
    bool HasMovie(const char* method);
    void SendValue(const char* method, const MXInterfaceValue& value);
};
