// The loading screen's movie while a world loads: progress, a status text, a tip, the mission number and
// one button (cancel or play). It only records whether the player pressed the button; the loading-screen
// state decides everything else. Without a movie every call does nothing. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>
#include <vector>

class MXInterface;
class MXProjectData_Core_Raw_Interface;

class GHInterfaceCode_LoadingScreen final : public GHInterfaceCode
{
    MX_DECLARE_TYPE(GHInterfaceCode_LoadingScreen)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_LoadingScreen)

    static constexpr const char* kMovieName = "interface_loadingscreen.gfx";

    // The interface system owns the movie; null detaches.
    void SetInterface(MXInterface* movie) { m_pInterface = movie; }
    MXInterface* GetInterface() const { return m_pInterface; }

    void SetText(const char* text);
    void SetProgress(uint32_t percent);
    // Works once per screen: the first button shown stays.
    void ShowButton(const char* label, bool enabled);
    void SetTip(const char* text);
    void ShowTip(bool visible);
    void SetMission(uint32_t mission);

    // Stored only: the loading state opens its fixed movie.
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    int32_t m_iCancelRequested = 0; // 1 once the player pressed the shown button; never reset
    bool m_bButtonShown = false;

private:
    void Invoke(const char* method, const std::vector<std::string>& arguments);

    MXInterface* m_pInterface = nullptr; // owned by the interface system
};
