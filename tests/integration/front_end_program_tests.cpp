// The program's front end as a player meets it: the logo video, press start, the main menu and the hero
// selection, into the mission, driven through SDL's event queue by the keyboard alone, the mouse alone and
// a virtual pad alone (press start binds the pad that was pressed), and the switch to another account.
// Each state entered is printed.
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Framework/MXTime.h"
#include "Interface/MXInterface.h"
#include "Interface/MXInterfaceInternalization.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "Particles/MXParticleEffect.h"
#include "Particles/MXParticlesProcess.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/Handlers/MXRenderNodeHandler_DrawDebug.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "StateSteps.h"
#include "TargetReadback.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "audio/GHAudioManager.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "session/GHProfileStorage.h"
#include "world/MXWorld.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 30.0f;

class FrontEndTest : public ::testing::Test, protected tStateSteps
{
protected:
    FrontEndTest() : tStateSteps("front end", kStep) {}
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        m_pFramework->SetFrameLimit(1);
        StartGame(m_pEngine->m_Engine.m_pResources, m_pFramework);
        MXTime::GetTimeData()->m_fFixedDelta = kStep;
        FocusProgramWindow();
    }
    void TearDown() override
    {
        if (m_pPad)
            SDL_JoystickClose(m_pPad);
        if (m_iPadDevice >= 0)
            SDL_JoystickDetachVirtual(m_iPadDevice);
        m_pEngine.reset();
    }

    // A left click just inside a display object of the movie, in window pixels of the stage shown whole.
    void Click(MXInterface* movie, const std::string& path)
    {
        ASSERT_NE(movie, nullptr);
        MXMovie* runtime = static_cast<MXMovieInstance*>(movie)->FindMovie();
        tMovieDisplayInfo info;
        ASSERT_TRUE(runtime->GetDisplayInfo(path.c_str(), info)) << path;
        // Every button is larger than 40 units both ways: 20 in is inside it.
        double x = info.m_dX + 20.0, y = info.m_dY + 20.0;
        for (std::string parent = path; parent.rfind('.') != std::string::npos;)
        {
            parent.resize(parent.rfind('.'));
            tMovieDisplayInfo above;
            runtime->GetDisplayInfo(parent.c_str(), above);
            x += above.m_dX;
            y += above.m_dY;
        }
        // The picture's size: offscreen the window itself is a stand-in of 1x1.
        const tPictureSize drawn = DrawnPictureSize();
        const int width = static_cast<int>(drawn.m_ulWidth);
        const int height = static_cast<int>(drawn.m_ulHeight);
        float stageWidth = 0.0f, stageHeight = 0.0f;
        runtime->GetStageSize(stageWidth, stageHeight);
        const double scale = std::min(width / stageWidth, height / stageHeight);
        const int px = static_cast<int>((width - stageWidth * scale) / 2.0 + x * scale);
        const int py = static_cast<int>((height - stageHeight * scale) / 2.0 + y * scale);
        PushMouseMotion(px, py);
        Frames(2);
        for (const bool down : {true, false})
        {
            PushMouseButton(SDL_BUTTON_LEFT, down, px, py);
            Frames(3);
        }
    }
    void AttachPad()
    {
        m_iPadDevice = AttachVirtualGamepad("Virtual Menu Pad", 0x5778);
        ASSERT_GE(m_iPadDevice, 0) << SDL_GetError();
        m_pPad = SDL_JoystickOpen(m_iPadDevice);
        ASSERT_NE(m_pPad, nullptr) << SDL_GetError();
        Frames(5);
    }
    void TapPad(SDL_GameControllerButton button)
    {
        for (const Uint8 state : {Uint8(1), Uint8(0)})
        {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(m_pPad, button, state), 0) << SDL_GetError();
            Frames(3);
        }
    }

    // The kind of the controller press start bound to the first player (-1 without one).
    static int64_t BoundControllerKind()
    {
        MXPlatformServiceUser* users = MXPlatformServices::GetInstance()->GetUserService();
        MXPlatform_Player* player = users ? users->GetFirstActivePlayer() : nullptr;
        MXPlatform_Controller* controller = player ? player->GetActiveController() : nullptr;
        return controller ? int64_t(controller->GetDeviceKind()) : -1;
    }

    // The chain's checks that do not depend on the device: the mission runs with the hero class the
    // selection showed first.
    void ExpectMissionWithFocusedClass(const std::string& focused)
    {
        ASSERT_TRUE(RunUntil(
            [this] { return dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState()); }));
        GHGameSession* session = m_pEngine->Session();
        ASSERT_NE(session->GetPlayerHeroClass(0), nullptr);
        EXPECT_EQ(session->GetPlayerHeroClass(0)->m_strName, focused);
        GHPlayerData* profile = m_pEngine->Profile();
        ASSERT_NE(profile->m_ppRunData[0], nullptr);
        ASSERT_NE(profile->m_ppRunData[0]->m_pClass, nullptr);
        EXPECT_EQ(profile->m_ppRunData[0]->m_pClass->m_strName, focused) << "the run plays the chosen class";
        EXPECT_NE(session->GetSelectedMission(), nullptr);
        Frames(2);
        EXPECT_NE(Top<GHGameState_LoadingScreen>(), nullptr);
        EXPECT_FALSE(Pipeline()->IsWorldShown()) << "the mission's world rests behind the loading screen";
        const std::vector<std::string> expected = {
            "GHGameState_BumperVideo", "GHGameStateInterface_MainMenu_PressStart",
            "GHGameStateInterface_MainMenu", "GHGameStateInterface_CharSelection"};
        for (const std::string& name : expected)
            EXPECT_NE(std::find(m_aEntered.begin(), m_aEntered.end(), name), m_aEntered.end()) << name;
    }

    // A movie's text field as the player reads it, and the bright glyph pixels in a stage rectangle of the
    // presented picture (the 1280x720 stage shown whole).
    static std::string Text(MXInterface* movie, const char* path)
    {
        std::string text;
        static_cast<MXMovieInstance*>(movie)->FindMovie()->GetText(path, false, text);
        return text;
    }
    MXRenderPipelineImpl* Pipeline() const
    {
        return static_cast<MXRenderPipelineImpl*>(m_pEngine->m_Engine.m_pPipeline);
    }
    uint32_t BrightPixels(float x0, float y0, float x1, float y1) const
    {
        MXRenderWindow* swapChain =
            static_cast<MXRenderPipelineImpl*>(m_pEngine->m_Engine.m_pPipeline)->GetSwapChain();
        const tTargetImage shown =
            ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);
        const float scale = std::min(shown.m_ulWidth / 1280.0f, shown.m_ulHeight / 720.0f);
        const float left = (shown.m_ulWidth - 1280.0f * scale) / 2.0f,
                    top = (shown.m_ulHeight - 720.0f * scale) / 2.0f;
        uint32_t count = 0;
        for (auto y = uint32_t(top + y0 * scale); y < uint32_t(top + y1 * scale); ++y)
            for (auto x = uint32_t(left + x0 * scale); x < uint32_t(left + x1 * scale); ++x)
            {
                const auto texel = shown.At(x, y);
                count += texel[0] > 170 && texel[1] > 170 && texel[2] > 170;
            }
        return count;
    }
    // The screens are reached at the suites' small size; the frames whose glyphs are counted are drawn at
    // the size the profile stores, as the player sees them.
    void DrawAt(tPictureSize size)
    {
        const GHPlayerConfigSettings* settings = m_pEngine->Session()->GetConfigSettings();
        ASSERT_TRUE(DrawPictureAt(m_pFramework, size, static_cast<int32_t>(settings->m_ulWindowStyle)));
    }
    tPictureSize PlayersSize() const
    {
        const GHPlayerConfigSettings* settings = m_pEngine->Session()->GetConfigSettings();
        return {settings->m_ulResolution_Width, settings->m_ulResolution_Height};
    }

    // Through the keyboard to the main menu and the hero selection, reading each screen's texts in the
    // language of the locale and their glyphs on the picture.
    void ExpectReadableScreens(const char* singlePlayer, const char* chooseHero, const char* gunner)
    {
        const tPictureSize small = DrawnPictureSize();
        ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
        TapKey(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
        TapKey(SDL_SCANCODE_SPACE);
        ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
        Frames(15);
        MXInterface* menu = Top<GHGameStateInterface_MainMenu>()->GetMovie();
        EXPECT_EQ(Text(menu, "menu.button_singleplayer.label"), singlePlayer);
        ASSERT_NO_FATAL_FAILURE(DrawAt(PlayersSize()));
        // The "single player" label: menu (80, 190) + row 76 + (28, 12), 400 x 40.
        EXPECT_GT(BrightPixels(108.0f, 278.0f, 508.0f, 318.0f), 100u);
        EXPECT_EQ(BrightPixels(600.0f, 300.0f, 1200.0f, 600.0f), 0u) << "the empty right half stays dark";
        ASSERT_NO_FATAL_FAILURE(DrawAt(small));
        TapKey(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(WaitFor<GHGameStateInterface_CharSelection>());
        auto* selection = Top<GHGameStateInterface_CharSelection>();
        ASSERT_TRUE(RunUntil([selection] { return !selection->GetCode()->GetFocusedClass().empty(); }));
        Frames(15);
        EXPECT_EQ(Text(selection->GetMovie(), "title"), chooseHero);
        EXPECT_EQ(Text(selection->GetMovie(), "hero.heroName"), gunner);
        ASSERT_NO_FATAL_FAILURE(DrawAt(PlayersSize()));
        EXPECT_GT(BrightPixels(80.0f, 40.0f, 880.0f, 110.0f), 200u) << "the title";
        EXPECT_GT(BrightPixels(184.0f, 154.0f, 604.0f, 214.0f), 100u) << "the hero's name";
    }

    // Through the keyboard from the logo to the hero selection, its class list filled.
    GHGameStateInterface_CharSelection* KeyboardToTheHeroSelection()
    {
        EXPECT_TRUE(WaitFor<GHGameState_BumperVideo>());
        TapKey(SDL_SCANCODE_ESCAPE);
        EXPECT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
        TapKey(SDL_SCANCODE_SPACE);
        EXPECT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
        Frames(5);
        TapKey(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(WaitFor<GHGameStateInterface_CharSelection>());
        auto* selection = Top<GHGameStateInterface_CharSelection>();
        EXPECT_TRUE(selection &&
                    RunUntil([selection] { return !selection->GetCode()->GetFocusedClass().empty(); }));
        Frames(5);
        return selection;
    }
    // The perk screen on top, with its offers drawn and shown.
    GHGameStateInterface_ManagePerks* WaitForPerkOffers()
    {
        if (!RunUntil(
                [this]
                {
                    return Top<GHGameStateInterface_ManagePerks>() &&
                           Top<GHGameStateInterface_ManagePerks>()->GetCode() &&
                           Top<GHGameStateInterface_ManagePerks>()->GetCode()->GetOffer(1);
                },
                10.0f))
            return nullptr;
        Frames(5);
        return Top<GHGameStateInterface_ManagePerks>();
    }
    static std::string Translated(const std::string& key)
    {
        return MXInterfaceInternalization::GetOrCreateInstance()->Translate(key);
    }

    tScopedEnv m_Preview{"KELVARAN_PREVIEW", nullptr};
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    int32_t m_iPadDevice = -1;
    SDL_Joystick* m_pPad = nullptr;
};
} // namespace

TEST_F(FrontEndTest, TheKeyboardAloneLeadsFromTheLogoToTheMissionWithTheChosenClass)
{
    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    Frames(5);
    // Held, Escape skips nothing; its release does.
    PushKey(SDL_SCANCODE_ESCAPE, true);
    Frames(4);
    EXPECT_NE(Top<GHGameState_BumperVideo>(), nullptr) << "a held key does not skip the video";
    PushKey(SDL_SCANCODE_ESCAPE, false);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    auto* pressStart = Top<GHGameStateInterface_MainMenu_PressStart>();
    EXPECT_EQ(pressStart->GetPhase(), GHGameStateInterface_MainMenu_PressStart::PHASE_WAITING);
    TapKey(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>()) << "press start finished";
    EXPECT_EQ(BoundControllerKind(), int64_t(MX_CONTROLLER_KIND_KEYBOARD_MOUSE));
    auto* menu = Top<GHGameStateInterface_MainMenu>();
    ASSERT_NE(menu->GetCode(), nullptr);
    Frames(5);
    EXPECT_FALSE(Pipeline()->IsWorldShown()) << "no world behind the menu: its passes rest";
    const MXProjectData_Core_Raw_AudioSoundEntry* music =
        GHAudioManager::GetInstance().GetRequestedMusic().m_pSound;
    EXPECT_EQ(music ? music->m_strName : "", "music_menu") << "the menu asks for its music";
    // The focus starts on "singleplayer" without a saved run; down and up come back to it.
    TapKey(SDL_SCANCODE_DOWN);
    TapKey(SDL_SCANCODE_UP);
    EXPECT_EQ(menu->GetCode()->m_iSelection, GHInterfaceCode_MainMenu::SELECTION_IDLE);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_CharSelection>());
    auto* selection = Top<GHGameStateInterface_CharSelection>();
    ASSERT_TRUE(RunUntil([selection] { return !selection->GetCode()->GetFocusedClass().empty(); }));
    const std::string focused = selection->GetCode()->GetFocusedClass();
    Frames(5);
    TapKey(SDL_SCANCODE_RETURN);
    ExpectMissionWithFocusedClass(focused);
}

// The logo's frames, from the first on, show no world: nothing is drawn for the resting world's particles
// or for a debug drawing without records. The composite leaves out a particle buffer nothing was drawn
// into, which its pass would lay over the scene without changing a pixel.
TEST_F(FrontEndTest, TheLogoFramesDrawNoParticleCompositeAndNoEmptyDebugDrawing)
{
    MXRenderPipelineImpl* pipeline = Pipeline();
    MXRenderNodeHandler_DrawFullscreenQuad* composite = nullptr;
    MXRenderNodeHandler_DrawDebug* debug = nullptr;
    for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
    {
        if (auto* quad = dynamic_cast<MXRenderNodeHandler_DrawFullscreenQuad*>(node->GetHandler()))
            composite = quad;
        if (auto* lines = dynamic_cast<MXRenderNodeHandler_DrawDebug*>(node->GetHandler()))
            debug = lines;
    }
    ASSERT_TRUE(composite && debug);
    ASSERT_NE(Top<GHGameState_BumperVideo>(), nullptr);
    for (int frame = 1; frame <= 5; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(pipeline->IsWorldShown());
        EXPECT_EQ(composite->GetDrawCount(), 0u);
        EXPECT_EQ(debug->GetDrawCount(), 0u);
        EXPECT_FALSE(debug->HasVertexBuffers()) << "nothing made for a drawing without records";
        Frames(1);
    }
    // Nothing read or wrote the particles' targets or the scene's colour: none has device storage yet.
    for (const char* name : {"ParticleBuffer", "ParticleAccum", "SceneColor"})
    {
        auto* texture = static_cast<MXTexture*>(pipeline->FindRenderBufferTexture(name));
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_FALSE(texture->HasDeviceStorage()) << name;
    }
}

TEST_F(FrontEndTest, TheMouseAloneLeadsFromTheLogoToTheMission)
{
    // The logo runs to its end by itself.
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    auto* menu = dynamic_cast<GHGameStateInterface_MainMenu*>(m_pStates->GetBottomState());
    ASSERT_NE(menu, nullptr);
    // The intro ends in the press-start prompt, which a click anywhere answers.
    Frames(60);
    tMovieDisplayInfo prompt;
    ASSERT_TRUE(
        static_cast<MXMovieInstance*>(menu->GetMovie())->FindMovie()->GetDisplayInfo("pressStart", prompt));
    EXPECT_TRUE(prompt.m_bVisible) << "the intro has shown the prompt";
    Click(menu->GetMovie(), "anywhere");
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
    EXPECT_TRUE(menu->GetCode()->m_bIntroComplete);
    Frames(5);
    Click(menu->GetMovie(), "menu.button_singleplayer.hit");
    ASSERT_TRUE(WaitFor<GHGameStateInterface_CharSelection>());
    auto* selection = Top<GHGameStateInterface_CharSelection>();
    ASSERT_TRUE(RunUntil([selection] { return !selection->GetCode()->GetFocusedClass().empty(); }));
    const std::string focused = selection->GetCode()->GetFocusedClass();
    Frames(5);
    Click(selection->GetMovie(), "choose");
    ExpectMissionWithFocusedClass(focused);
}

// The keyboard comes first in the controller list; press start binds the pad that was pressed.
TEST_F(FrontEndTest, APadAloneLeadsFromTheLogoToTheMission)
{
    AttachPad();
    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    Frames(3);
    TapPad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    MXPlatformServices::GetInstance()->GetInputService()->GetControllers(controllers);
    ASSERT_GE(controllers.size(), 2u);
    ASSERT_EQ(controllers.front()->GetDeviceKind(), MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    TapPad(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
    EXPECT_EQ(BoundControllerKind(), int64_t(MX_CONTROLLER_KIND_GAMEPAD)) << "the pressing pad is bound";
    Frames(5);
    TapPad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    TapPad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    TapPad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_CharSelection>());
    auto* selection = Top<GHGameStateInterface_CharSelection>();
    ASSERT_TRUE(RunUntil([selection] { return !selection->GetCode()->GetFocusedClass().empty(); }));
    const std::string focused = selection->GetCode()->GetFocusedClass();
    Frames(5);
    TapPad(SDL_CONTROLLER_BUTTON_A);
    ExpectMissionWithFocusedClass(focused);
}

namespace
{
class FrontEndEnglishTest : public FrontEndTest
{
    tScopedEnv m_Language{"LC_ALL", "en_US.UTF-8"};
};
class FrontEndGermanTest : public FrontEndTest
{
    tScopedEnv m_Language{"LC_ALL", "de_DE.UTF-8"};
};
} // namespace

TEST_F(FrontEndEnglishTest, TheMenusTextsAreDrawnInEnglish)
{
    ExpectReadableScreens("Single player", "Choose your hero", "Gunner");
}

TEST_F(FrontEndGermanTest, TheMenusTextsAreDrawnInGerman)
{
    ExpectReadableScreens("Einzelspieler", "Wähle deinen Helden", "Kanonier");
}

// A re-roll on the hero selection spends the last boon and opens the perk screen, which offers the held perk
// first; taking the new one replaces it, and the selection lists the new perk.
TEST_F(FrontEndTest, ARerollWithTheLastBoonOffersTheHeldPerkFirstAndTakingTheNewOneReplacesIt)
{
    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    GHPlayerData* profile = m_pEngine->Profile();
    GHProjectData_Perk* evasion = GHProjectData_Perk::FindByName("sample_evasion");
    ASSERT_NE(evasion, nullptr);
    profile->m_uiNumBoons = 1;
    std::vector<void*> classes;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        classes, GHProjectData_HeroClass::GetReflectedDataType(), false);
    for (void* heroClass : classes)
        profile->GetCharacterPerks(0, static_cast<GHProjectData_HeroClass*>(heroClass))
            ->AddPerk(evasion, false);

    GHGameStateInterface_CharSelection* selection = KeyboardToTheHeroSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(Text(selection->GetMovie(), "perks.rows.perk0.perkName"), Translated("sample_evasion"));
    TapKey(SDL_SCANCODE_R);
    GHGameStateInterface_ManagePerks* perks = WaitForPerkOffers();
    ASSERT_NE(perks, nullptr) << "the re-roll opens the perk screen";
    EXPECT_EQ(profile->m_uiNumBoons, 0u);
    EXPECT_EQ(Text(selection->GetMovie(), "boons"), "0");
    EXPECT_EQ(perks->GetCode()->GetOffer(1), evasion) << "the held perk is offered first";
    const GHProjectData_Perk* fresh = perks->GetCode()->GetOffer(2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, evasion);
    EXPECT_EQ(Text(perks->GetMovie(), "offer1.perkName"), Translated("sample_evasion"));
    EXPECT_EQ(Text(perks->GetMovie(), "offer1.tag"), Translated("str_Keep"));
    EXPECT_EQ(Text(perks->GetMovie(), "offer2.perkName"), Translated(fresh->m_strName));

    TapKey(SDL_SCANCODE_DOWN);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_CharSelection>()) << "the re-roll ends after one choice";
    const auto* heroClass =
        GHProjectData_HeroClass::FindByName(selection->GetCode()->GetFocusedClass().c_str());
    const GHPlayerCharacterPerks* record = profile->GetCharacterPerks(0, heroClass);
    EXPECT_EQ(record->GetPerkStackCount(evasion), 0u);
    EXPECT_EQ(record->GetPerkStackCount(fresh), 1u);
    Frames(5);
    EXPECT_EQ(Text(selection->GetMovie(), "perks.rows.perk0.perkName"), Translated(fresh->m_strName));
    EXPECT_TRUE(RunUntil([this] { return m_pEngine->Session()->IsSavingDone(); }));
    EXPECT_EQ(selection->GetCode()->m_iAction, GHInterfaceCode_CharSelection::ACTION_IDLE);
}

// Levels left to claim after a won mission open the perk screen over the results, again for each level: the
// keyboard takes the first, the mouse the second and the pad the third, and then the run goes on to the hub.
TEST_F(FrontEndTest, LevelsLeftAtTheResultsReopenThePerkScreenForKeyboardMouseAndPad)
{
    AttachPad();
    GHGameStateInterface_CharSelection* selection = KeyboardToTheHeroSelection();
    ASSERT_NE(selection, nullptr);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(
        RunUntil([this] { return dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState()); }));
    GHGameStateGame_PlayMission* play = PlayUntilMissionEntered(m_pFramework, m_pStates, kStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());

    GHGameSession* session = m_pEngine->Session();
    GHPlayerData* profile = m_pEngine->Profile();
    GHPlayerCharacterPerks* record = profile->GetCharacterPerks(session->GetLocalPlayerIndex(), nullptr);
    record->m_ulLevelUnclaimed = 3;
    const uint32_t level = record->m_ulLevel;
    const size_t held = record->m_apPerks.size();
    session->FinishMission(true, 0.0f, 0.0f, false);
    profile->m_iDifficultyMax = 2;
    ASSERT_TRUE(WaitFor<GHGameStateInterface_SuccessfulMissionMenu>());
    auto* results = Top<GHGameStateInterface_SuccessfulMissionMenu>();
    ASSERT_TRUE(RunUntil([results] { return results->GetCode() && results->GetCode()->GetInterface(); }));
    MXInterface* resultsMovie = results->GetCode()->GetInterface();
    ASSERT_TRUE(
        RunUntil([resultsMovie] { return Text(resultsMovie, "nextLabel") == Translated("str_Back"); }));
    TapKey(SDL_SCANCODE_RETURN);

    const std::function<void(GHGameStateInterface_ManagePerks*)> devices[] = {
        [this](GHGameStateInterface_ManagePerks*) { TapKey(SDL_SCANCODE_RETURN); },
        [this](GHGameStateInterface_ManagePerks* perks) { Click(perks->GetMovie(), "offer2.hit"); },
        [this](GHGameStateInterface_ManagePerks*) { TapPad(SDL_CONTROLLER_BUTTON_A); },
    };
    const GHGameStateInterface_ManagePerks* previous = nullptr;
    for (size_t claimed = 0; claimed < std::size(devices); ++claimed)
    {
        SCOPED_TRACE(claimed);
        GHGameStateInterface_ManagePerks* perks = WaitForPerkOffers();
        ASSERT_NE(perks, nullptr) << "the perk screen opens while levels remain";
        EXPECT_NE(perks, previous) << "each level gets a fresh screen";
        previous = perks;
        const MXRefPtr<MXGameState> keep(perks);
        EXPECT_NE(Text(perks->GetMovie(), "title").find(Translated("str_PerksUnlocked")), std::string::npos);
        devices[claimed](perks);
        ASSERT_TRUE(RunUntil([&] { return record->m_ulLevelUnclaimed == 2 - claimed; }, 5.0f));
        EXPECT_EQ(record->m_ulLevel, level + claimed + 1);
        EXPECT_EQ(record->m_apPerks.size(), held + claimed + 1);
    }
    // No level left: the results go on to the hub.
    ASSERT_TRUE(RunUntil(
        [this]
        {
            auto* hub = dynamic_cast<GHGameStateInterface_HQ*>(m_pStates->GetBottomState());
            return hub && !Top<GHGameStateInterface_ManagePerks>() &&
                   !Top<GHGameStateInterface_SuccessfulMissionMenu>();
        }));
    EXPECT_TRUE(RunUntil([session] { return session->IsSavingDone(); }));
}

// The main menu's Unlocks gallery by keyboard: an upgrade just unlocked shows with its 'new' mark, which
// seeing it in focus clears; Escape fades back to the main menu, and the profile keeps the cleared mark.
TEST_F(FrontEndTest, TheUnlocksGalleryOpensFromTheMainMenuAndSeeingANewUnlockClearsItsMark)
{
    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    Frames(5);
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    TapKey(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>()) << "press start finished";
    Frames(5);
    GHPlayerUnlockableData* unlocks = m_pEngine->Profile()->m_pUnlockables;
    GHProjectData_MetaUpgrade* plans = GHProjectData_MetaUpgrade::FindByName("salvage_plans");
    ASSERT_NE(plans, nullptr);
    unlocks->UnlockMetaUpgrade(plans);
    bool isNew = false;
    ASSERT_TRUE(unlocks->IsUpgradeUnlocked_Meta(plans, &isNew, nullptr, nullptr));
    ASSERT_TRUE(isNew);

    // Single player, multiplayer, then the unlocks.
    TapKey(SDL_SCANCODE_DOWN);
    TapKey(SDL_SCANCODE_DOWN);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_UnlocksMenu>()) << "the gallery after the fade";
    auto* gallery = Top<GHGameStateInterface_UnlocksMenu>();
    ASSERT_NE(gallery->GetCode(), nullptr);
    ASSERT_TRUE(RunUntil([gallery] { return gallery->GetCode()->NewMarksCleared(); }, 3.0f))
        << "the first entry comes into focus and is seen";
    EXPECT_EQ(Text(gallery->GetMovie(), "title"), "Unlocks");
    EXPECT_EQ(Text(gallery->GetMovie(), "detail.detailName"), "Salvage plans");
    ASSERT_TRUE(unlocks->IsUpgradeUnlocked_Meta(plans, &isNew, nullptr, nullptr));
    EXPECT_FALSE(isNew);

    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>()) << "back to the main menu";
    GHGameSession* session = m_pEngine->Session();
    ASSERT_TRUE(RunUntil([session] { return session->IsSavingDone(); }, 5.0f));
    // What is on disk says so too.
    session->GetProfileStorage().ClearReadDone();
    session->GetProfileStorage().RequestProfileLoad();
    session->GetProfileStorage().WaitForProfileLoad();
    unlocks = session->GetPlayerData()->m_pUnlockables;
    isNew = true;
    EXPECT_TRUE(unlocks->IsUpgradeUnlocked_Meta(plans, &isNew, nullptr, nullptr)) << "the unlock was saved";
    EXPECT_FALSE(isNew) << "and so was its cleared mark";
}

// The pad the player plays with is unplugged in the mission: the mission pauses, the disconnect box covers
// the pause menu, and a key of the keyboard makes it the player's controller; the pause menu then takes it.
TEST_F(FrontEndTest, APadUnpluggedInTheMissionPausesShowsTheDisconnectBoxAndAKeyTakesOver)
{
    AttachPad();
    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    Frames(3);
    TapPad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    TapPad(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
    Frames(5);
    TapPad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_CharSelection>());
    auto* selection = Top<GHGameStateInterface_CharSelection>();
    ASSERT_TRUE(RunUntil([selection] { return !selection->GetCode()->GetFocusedClass().empty(); }));
    Frames(5);
    TapPad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(
        RunUntil([this] { return dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState()); }));
    GHGameStateGame_PlayMission* play = PlayUntilMissionEntered(m_pFramework, m_pStates, kStep);
    ASSERT_NE(play, nullptr);
    MXPlatform_Player* player = m_pEngine->Session()->GetPlatformPlayer(0);
    ASSERT_NE(player, nullptr);
    // Press start bound the pad it was pressed on.
    ASSERT_NE(player->GetActiveController(), nullptr);
    ASSERT_EQ(player->GetActiveController()->GetDeviceKind(), MX_CONTROLLER_KIND_GAMEPAD);
    Frames(5);
    ASSERT_EQ(Top<GHGameStateGame_PlayMission>(), play);

    SDL_JoystickClose(m_pPad);
    m_pPad = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(m_iPadDevice), 0) << SDL_GetError();
    m_iPadDevice = -1;
    ASSERT_TRUE(WaitFor<GHGameState_HandleControllerDisconnect>(2.0f))
        << "the loss is answered in the mission";
    auto* lost = Top<GHGameState_HandleControllerDisconnect>();
    EXPECT_NE(dynamic_cast<GHGameStateInterface_PauseMenu*>(m_pStates->GetPreviousState()), nullptr)
        << "paused first";
    EXPECT_FALSE(play->GetWorld() && play->GetWorld()->IsUpdateEnabled()) << "offline the mission stops";
    ASSERT_NE(lost->GetMessageBox(), nullptr);
    Frames(10);
    EXPECT_NE(lost->GetMessageBox()->GetInterface(), nullptr) << "the box shows its movie";

    TapKey(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_PauseMenu>(2.0f)) << "a key hands the keyboard to the player";
    ASSERT_NE(player->GetActiveController(), nullptr);
    EXPECT_EQ(player->GetActiveController()->GetDeviceKind(), MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    Frames(5);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([this] { return Top<GHGameStateGame_PlayMission>() != nullptr; }, 2.0f))
        << "the keyboard drives the pause menu: Enter resumes";
    EXPECT_TRUE(Entered("GHGameState_HandleControllerDisconnect"));
}

// "Switch profile", the last button of the main menu: with this machine's one account the pick is cancelled
// and the menu keeps its loaded profile; with a second account the player plays as it, its profile is
// loaded from its own folder and the menu shows its name; the next switch goes back to the first.
TEST_F(FrontEndTest, SwitchProfilePlaysAsTheMachinesNextAccountAndLoadsItsProfile)
{
    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    TapKey(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
    Frames(5);
    auto* menu = Top<GHGameStateInterface_MainMenu>();
    auto* lan = dynamic_cast<MXPlatformServiceLan*>(MXPlatformServices::GetInstance());
    ASSERT_NE(lan, nullptr);
    MXPlatformLanProfile* account = lan->GetProfile();
    const uint64_t first = account->GetUserId();
    const std::string firstFolder = account->GetUserFolder();
    MXPlatformServiceUser* users = lan->GetUserService();
    const auto switchProfile = [this, menu](bool focusIt)
    {
        const auto entries = [this]
        {
            return std::count(m_aEntered.begin(), m_aEntered.end(),
                              std::string("GHGameStateInterface_MainMenu_SwitchProfile"));
        };
        const auto before = entries();
        // Up from the first button wraps round to the last one; the focus stays there afterwards.
        if (focusIt)
            TapKey(SDL_SCANCODE_UP);
        TapKey(SDL_SCANCODE_RETURN);
        // A cancelled pick may come and go within the key's frames.
        return RunUntil([&] { return entries() > before && Top<GHGameStateInterface_MainMenu>() == menu; },
                        10.0f);
    };

    GHPlayerData* loaded = m_pEngine->Profile();
    ASSERT_TRUE(switchProfile(true));
    EXPECT_EQ(account->GetUserId(), first) << "one account: the pick is cancelled";
    EXPECT_EQ(m_pEngine->Profile(), loaded) << "and the profile is not loaded again";

    const uint64_t second = first + 1;
    const std::filesystem::path secondFolder =
        std::filesystem::path(firstFolder).parent_path() / std::to_string(second);
    std::filesystem::create_directories(secondFolder);
    std::ofstream(secondFolder / "name.txt") << "Bea\n";
    loaded->m_uiNumBoons = 4;
    ASSERT_TRUE(switchProfile(false));
    EXPECT_EQ(account->GetUserId(), second);
    EXPECT_EQ(account->GetUserFolder(), secondFolder.string());
    ASSERT_NE(users->GetFirstActivePlayer(), nullptr);
    EXPECT_EQ(users->GetFirstActivePlayer()->GetUser()->GetUserId(), second);
    ASSERT_NE(m_pEngine->Profile(), nullptr);
    EXPECT_EQ(m_pEngine->Profile()->m_uiNumBoons, 0u) << "the new account's own profile";
    Frames(3);
    EXPECT_EQ(Text(menu->GetMovie(), "profile"), "Bea");

    ASSERT_TRUE(switchProfile(false));
    EXPECT_EQ(account->GetUserId(), first) << "round to the first account";
    EXPECT_EQ(account->GetUserFolder(), firstFolder);
    EXPECT_TRUE(RunUntil([this] { return m_pEngine->Session()->IsSavingDone(); }));
}

// The hero selection stands over the hub world: the zoom camera is on the hero, who wears the look of the
// class the movie shows and changes with it; back at the main menu the world and the hero are gone.
TEST_F(FrontEndTest, TheHeroSelectionShowsTheHeroOfTheShownClassInTheHub)
{
    GHGameStateInterface_CharSelection* selection = KeyboardToTheHeroSelection();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(MXGameLogicInterface::GetInstance()->GetWorld(), nullptr) << "the hub is up behind the screen";
    ASSERT_NE(selection->GetCamera(), nullptr);
    EXPECT_TRUE(selection->GetCamera()->IsRegistered());
    GHGameSession* session = m_pEngine->Session();
    auto shows = [&](const std::string& name)
    {
        MXActorEntry* hero = session->GetPlayer(-1, false);
        const auto* heroClass = GHProjectData_HeroClass::FindByName(name.c_str());
        const auto* mesh = hero ? hero->GetComponent<MXActorComponent_MeshShape>() : nullptr;
        return heroClass && mesh && mesh->GetMesh() && selection->GetShownHeroClass() == heroClass &&
               heroClass->m_overridesPlayer.m_pDefaultEditorShape == mesh->GetMesh() &&
               Text(selection->GetMovie(), "hero.heroName") == Translated(name) &&
               !Text(selection->GetMovie(), "hero.abilities").empty();
    };
    const std::string first = selection->GetCode()->GetFocusedClass();
    ASSERT_TRUE(RunUntil([&] { return shows(first); })) << first;

    // Right and left walk the classes, locked ones too; the hero follows each.
    std::vector<std::string> seen = {first};
    for (SDL_Scancode key : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT})
    {
        TapKey(key);
        ASSERT_TRUE(RunUntil([&] { return selection->GetCode()->GetFocusedClass() != seen.back(); }));
        seen.push_back(selection->GetCode()->GetFocusedClass());
        EXPECT_TRUE(RunUntil([&] { return shows(seen.back()); })) << seen.back();
    }
    EXPECT_EQ(seen[3], seen[1]) << "left comes back to the class before";
    EXPECT_EQ(selection->GetCode()->m_iAction, GHInterfaceCode_CharSelection::ACTION_IDLE);

    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
    EXPECT_EQ(MXGameLogicInterface::GetInstance()->GetWorld(), nullptr);
    EXPECT_EQ(session->GetPlayer(-1, false), nullptr);
}

// The hero's idle effects sit on its body: over two seconds of the hero selection, no particle of the
// jet pack or the back glow rises above the hero's head, where they hid the face the camera zooms on.
TEST_F(FrontEndTest, TheHerosIdleEffectsStayBelowItsHeadInTheHeroSelection)
{
    GHGameStateInterface_CharSelection* selection = KeyboardToTheHeroSelection();
    ASSERT_NE(selection, nullptr);
    MXActorEntry* hero = m_pEngine->Session()->GetPlayer(-1, false);
    ASSERT_NE(hero, nullptr);
    auto* effects = hero->GetComponent<MXActorComponent_Effects>();
    auto* place = hero->GetComponent<MXActorComponent_Object3D>();
    ASSERT_TRUE(effects && place);
    // The top of the hero's trigger box, its head.
    constexpr float kHeroHeight = 180.0f;
    uint32_t sampled = 0;
    for (int step = 0; step < 6; ++step)
    {
        Frames(10);
        MXParticlesProcess::GetInstance()->WaitForUpdate();
        const float head = place->m_vPosition.z + kHeroHeight;
        for (const auto& bank : effects->GetRunningEffects())
            for (const auto& [effect, running] : bank)
                for (MXActorEntry* actor : running->m_apEffectActors)
                {
                    auto* shape = actor ? actor->GetComponent<MXActorComponent_ParticleShape>() : nullptr;
                    MXParticleEffect* particles = shape ? shape->GetParticleEffect() : nullptr;
                    if (!particles)
                        continue;
                    for (const MXParticleLayer* layer : particles->GetLayers())
                    {
                        if (layer->GetLiveCount() <= 0)
                            continue;
                        ++sampled;
                        EXPECT_LT(layer->GetBoundingBox().m_vMax.z, head)
                            << running->m_pTemplate->m_pEffect->m_strName << " at frame step " << step;
                    }
                }
    }
    EXPECT_GT(sampled, 0u) << "the idle effects play in the hero selection";
}
