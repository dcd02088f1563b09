// The window splash, offscreen: size and place from the bitmap, the progress text along the bottom, Hide's
// answers, other windows' events left alone, one splash at a time, and no display at all.
#include "FatalSetting.h"
#include "PlatformSDL/MXSDLEventDispatcher.h"
#include "PlatformSDL/MXSplashScreen_SDL.h"
#include "ScratchFolder.h"
#include "TestLog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint8_t kBlue[3] = {0x20, 0x40, 0xC0};

// A bitmap of one colour, written by SDL into the scratch folder; its engine path.
std::string WriteBitmap(const tScratchFolder& folder, int width, int height)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBlue[0], kBlue[1], kBlue[2]));
    const std::string path = folder / "splash.bmp";
    EXPECT_EQ(SDL_SaveBMP(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
    return path;
}

struct tPixel
{
    uint8_t r, g, b;
};
tPixel ReadPixel(SDL_Surface* surface, int x, int y)
{
    Uint32 value = 0;
    const uint8_t* at = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                        x * surface->format->BytesPerPixel;
    std::memcpy(&value, at, surface->format->BytesPerPixel);
    tPixel pixel{};
    SDL_GetRGB(value, surface->format, &pixel.r, &pixel.g, &pixel.b);
    return pixel;
}

class SplashScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        MXSDLEventDispatcher::Get().Initialize();
        if (!MXSDLEventDispatcher::Get().IsVideoAvailable())
            GTEST_SKIP() << "no SDL video";
    }
    tScratchFolder m_Scratch;
};
} // namespace

TEST(SplashScreenPlacement, CentredInTheUsableArea)
{
    struct tCase
    {
        SDL_Rect m_Area;
        int32_t m_iWidth, m_iHeight, m_iX, m_iY;
    };
    const tCase cases[] = {
        {{0, 0, 1920, 1040}, 640, 480, 640, 280},
        {{100, 50, 800, 600}, 400, 200, 300, 250},
        // Larger than the area: the corner stays inside it.
        {{0, 0, 800, 600}, 1000, 700, 0, 0},
    };
    for (const tCase& c : cases)
    {
        int32_t x = -1, y = -1;
        MXSplashScreenPCWindow::GetCentredPosition(c.m_Area, c.m_iWidth, c.m_iHeight, x, y);
        EXPECT_EQ(x, c.m_iX);
        EXPECT_EQ(y, c.m_iY);
    }
}

TEST_F(SplashScreen, ShowsTheBitmapCentredWithTheProgressTextAlongTheBottom)
{
    const int width = 320, height = 200;
    auto splash = std::unique_ptr<MXSplashScreen>(MXCreateWindowSplash(
        WriteBitmap(m_Scratch, width, height).c_str(), (m_Scratch / "splash.ico").c_str()));
    ASSERT_TRUE(splash);
    auto* window = static_cast<MXSplashScreenPCWindow*>(splash.get())->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(MXGetErrorGlobals()->m_pSplashWindow, window);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    SDL_Rect area;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, area.x + (area.w - width) / 2);
    EXPECT_EQ(y, area.y + (area.h - height) / 2);
    EXPECT_FALSE(splash->GetSplashFlag());

    splash->SetProgressText("Creating file table");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_MUSTLOCK(surface), SDL_FALSE);
    // Above the text area only the bitmap; in it white glyphs on black around the middle.
    int white = 0, black = 0, otherAbove = 0;
    long whiteX = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
        {
            const tPixel p = ReadPixel(surface, px, py);
            const bool isBlue = p.r == kBlue[0] && p.g == kBlue[1] && p.b == kBlue[2];
            if (py < height - 40)
                otherAbove += !isBlue;
            else if (p.r == 255 && p.g == 255 && p.b == 255)
                ++white, whiteX += px;
            else if (p.r == 0 && p.g == 0 && p.b == 0)
                ++black;
        }
    EXPECT_EQ(otherAbove, 0);
    if (white == 0)
        GTEST_SKIP() << "no system font for the text";
    EXPECT_GT(black, 0);
    EXPECT_NEAR(double(whiteX) / white, width / 2.0, 12.0);
    EXPECT_EQ(static_cast<MXSplashScreenPCWindow*>(splash.get())->GetProgressText(), "Creating file table");

    // Another text replaces the first: fewer glyphs, fewer white pixels.
    splash->SetProgressText("Go");
    int whiteAfter = 0;
    for (int py = height - 40; py < height; ++py)
        for (int px = 0; px < width; ++px)
        {
            const tPixel p = ReadPixel(surface, px, py);
            whiteAfter += p.r == 255 && p.g == 255 && p.b == 255;
        }
    EXPECT_GT(whiteAfter, 0);
    EXPECT_LT(whiteAfter, white);

    // Glyphs drawn before are drawn again alike: the same text after another gives the same pixels.
    auto textArea = [&]
    {
        std::vector<uint32_t> pixels;
        for (int py = height - 40; py < height; ++py)
            for (int px = 0; px < width; ++px)
            {
                const tPixel p = ReadPixel(surface, px, py);
                pixels.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        return pixels;
    };
    const std::vector<uint32_t> go = textArea();
    splash->SetProgressText("Good to go");
    EXPECT_NE(textArea(), go);
    splash->SetProgressText("Go");
    EXPECT_EQ(textArea(), go);

    // The same text again leaves the window as it is.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 255, 0));
    splash->SetProgressText("Go");
    EXPECT_EQ(ReadPixel(surface, width / 2, height - 20).g, 255);
}

TEST_F(SplashScreen, HideAnswersWhetherAWindowWasTakenDown)
{
    MXSplashScreenPCWindow splash(WriteBitmap(m_Scratch, 64, 48).c_str(), "");
    EXPECT_TRUE(splash.Hide());
    EXPECT_EQ(MXGetErrorGlobals()->m_pSplashWindow, nullptr);
    EXPECT_FALSE(splash.Hide());
    splash.SetProgressText("nothing to draw on");
    EXPECT_TRUE(splash.Show());
    EXPECT_TRUE(splash.Show()); // takes the shown window down first
    EXPECT_NE(splash.GetWindow(), nullptr);
    EXPECT_TRUE(splash.Hide());
}

TEST_F(SplashScreen, AMissingOrDamagedBitmapStillGivesAWindowAndIsReported)
{
    const std::string damaged = m_Scratch / "damaged.bmp";
    std::FILE* file = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("BM not really a bitmap", file);
    std::fclose(file);
    // An engine path is named in the form the user finds it on disk.
    const std::string missing = m_Scratch / "missing.bmp";
    std::string engineForm = missing;
    std::replace(engineForm.begin(), engineForm.end(), '/', '\\');
    const std::pair<std::string, std::string> cases[] = {
        {missing, missing}, {damaged, damaged}, {engineForm, missing}};
    for (const auto& [path, shown] : cases)
    {
        SCOPED_TRACE(path);
        MXTestLogInterface log;
        MXSplashScreenPCWindow splash(path.c_str(), "");
        EXPECT_TRUE(splash.Hide());
        EXPECT_EQ(log.Count(MX_LOG_WARNING, "Splash bitmap '" + shown + "' could not be loaded"), 1);
    }
}

TEST_F(SplashScreen, ProgressTextLeavesOtherWindowsEventsQueued)
{
    SDL_Window* main = SDL_CreateWindow("main", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(main, nullptr);
    MXSplashScreenPCWindow splash(WriteBitmap(m_Scratch, 64, 48).c_str(), "");
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    auto push = [](SDL_Window* window, Uint32 type)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_WINDOWEVENT)
        {
            event.window.event = SDL_WINDOWEVENT_EXPOSED;
            event.window.windowID = SDL_GetWindowID(window);
        }
        else
            event.button.windowID = SDL_GetWindowID(window);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    push(main, SDL_WINDOWEVENT);
    push(splash.GetWindow(), SDL_WINDOWEVENT);
    push(main, SDL_MOUSEBUTTONDOWN);
    push(splash.GetWindow(), SDL_MOUSEBUTTONDOWN);
    splash.SetProgressText("Loading");

    SDL_Event events[8];
    const int count = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    int mainEvents = 0;
    for (int i = 0; i < count; ++i)
    {
        const Uint32 id =
            events[i].type == SDL_WINDOWEVENT ? events[i].window.windowID : events[i].button.windowID;
        EXPECT_NE(id, SDL_GetWindowID(splash.GetWindow()));
        mainEvents += id == SDL_GetWindowID(main);
    }
    EXPECT_EQ(mainEvents, 2);
    SDL_DestroyWindow(main);
}

TEST(SplashScreenDeathTest, OneWindowSplashAtATime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    MX_EXPECT_FATAL_THROWN(
        {
            MXSplashScreenPCWindow first("", "");
            MXSplashScreenPCWindow second("", "");
        },
        "Tried to instantiate singleton more than once");
}

TEST(SplashScreenDeathTest, WithoutADisplayThereIsNoSplashAndNothingFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            MXSDLEventDispatcher::Get().Initialize();
            if (MXSDLEventDispatcher::Get().IsVideoAvailable())
                std::_Exit(5);
            std::unique_ptr<MXSplashScreen> splash(
                MXCreateWindowSplash("res\\splash.bmp", "res\\splash.ico"));
            if (!splash)
                std::_Exit(6);
            splash->SetProgressText("Creating file table");
            const bool shown = splash->Show();
            const bool hidden = splash->Hide();
            std::_Exit(!shown && !hidden && MXGetErrorGlobals()->m_pSplashWindow == nullptr ? 0 : 7);
        },
        testing::ExitedWithCode(0), "");
}
