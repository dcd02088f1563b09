// Two small screens with one movie each: the subtitle lines under a video (the video state shows or hides
// a line on every update and the screen swallows all input meanwhile), and the finish-game screen, which
// only reports that its movie's "back" was pressed. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>

class GHInterfaceCode_Subtitles final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_Subtitles)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_Subtitles)

    GHInterfaceCode_Subtitles() : GHInterfaceCode_MovieScreen({"Subtitles"}) {}
    // Attached with Init and DeInit: the owner removes the movie.
    ~GHInterfaceCode_Subtitles() override { m_pInterface = nullptr; }

    void ShowText(const char* text);
    void HideText();

    bool HandleInput(MXInputState*) override { return true; }
    void OnCallback(const char*, const MXInterfaceValue*, uint32_t) override {}
    void ReceiveCallback(const char*, const char*) override {}
};

class GHInterfaceCode_FinishGame final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_FinishGame)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_FinishGame)

    GHInterfaceCode_FinishGame() : GHInterfaceCode_MovieScreen({"buttonPushed"}) { m_bOpen = true; }
    // The owner attaches, detaches and removes the movie.
    ~GHInterfaceCode_FinishGame() override { m_pInterface = nullptr; }

    // Passes the event on; the screen never claims it.
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    int32_t m_iBackPending = 1; // 0 once the movie reported "back"
};
