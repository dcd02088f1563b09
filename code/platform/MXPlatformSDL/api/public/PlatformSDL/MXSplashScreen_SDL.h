// The window splash on SDL: a borderless window at the bitmap's size, centred in the display's usable
// area, showing the bitmap with the progress text centred along its bottom 40 pixels, white on black.
// Text is drawn with FreeType from the system's sans-serif font (found through fontconfig); without a
// font the bitmap shows alone. Without a display no window is made and every call is harmless. At most one
// exists at a time. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "ResourceSystem/MXSplashScreen.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

class MXSplashScreenPCWindow final : public MXAutoSingleton<MXSplashScreenPCWindow>, public MXSplashScreen
{
public:
    // Paths are engine paths. Shows the window at once.
    MXSplashScreenPCWindow(const char* bitmapPath, const char* iconPath);
    ~MXSplashScreenPCWindow() override;
    MXSplashScreenPCWindow(const MXSplashScreenPCWindow&) = delete;
    MXSplashScreenPCWindow& operator=(const MXSplashScreenPCWindow&) = delete;

    // Takes a shown window down first.
    bool Show() override;
    bool Hide() override;
    bool GetSplashFlag() override { return false; }
    // Redraws, then handles the splash window's own pending events; other windows' events stay queued.
    void SetProgressText(const char* text) override;

    SDL_Window* GetWindow() const { return m_pWindow; }
    const std::string& GetProgressText() const { return m_strProgressText; }
    // Top-left corner of a window of that size centred in the area; a window larger than the area keeps
    // its top-left corner inside it.
    static void GetCentredPosition(const SDL_Rect& area, int32_t width, int32_t height, int32_t& x,
                                   int32_t& y);

private:
    class tTextRenderer;

    bool CreateSplashWindow();
    void Paint();

    std::string m_strClassName = "Splash";
    SDL_Surface* m_pBitmap = nullptr;
    int32_t m_iBitmapWidth = 0;
    int32_t m_iBitmapHeight = 0;
    std::string m_strProgressText;
    std::string m_strIconPath;
    SDL_Window* m_pWindow = nullptr;
    std::unique_ptr<tTextRenderer> m_pText;
};
