// The sample game played through from start-up as a player plays it, by the scripts in playthroughs/: each
// step reaches the program as SDL key, mouse and pad events, and the tests check what the game reports
// (the states entered, the kills and rewards, the profile on disk and on the next start). One player wins a
// mission and comes back to the hub; one loses; two programs on loopback play a mission together.
#include "Animation/MXAnimGraph.h"
#include "Framework/MXTime.h"
#include "HeapInUse.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Interface/MXInterface.h"
#include "MXScreenshot.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "PlayScript.h"
#include "ProgramProcesses.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "StateSteps.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_Hub.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/MXGameStateManagerImpl.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_MainMenu.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHPerks.h"
#include "session/GHGameSession.h"
#include "session/GHProfileStorage.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"

#include <SDL.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 30.0f;
constexpr float kDefaultWait = 30.0f;

std::string ScriptPath(const char* name)
{
    return std::string(MX_PLAYTHROUGH_DIR) + "/" + name;
}

// One player's playthrough inside the test's process: the program's own start-up on the sample, frames at
// a fixed step, the script's devices pushed onto SDL's queue.
class SoloPlaythrough : public ::testing::Test, protected tStateSteps
{
protected:
    SoloPlaythrough() : tStateSteps("playthrough", kStep) {}
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        CaptureErrors();
    }
    void TearDown() override
    {
        Stop();
        std::printf(
            "playthrough: the hero was judged on %d frames of play, %d outside the middle of the frame\n",
            m_iFramesJudged, m_iFramesOff);
        EXPECT_EQ(m_iFramesOff, 0) << "the hero left the middle 80 % of the frame: "
                                   << testing::PrintToString(m_aOffFrame);
        if (MXTime::GetTimeData())
            MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
        // The program's standard error holds nothing but the line that says the machine has no sound.
        if (ReleaseErrors())
        {
            EXPECT_THAT(UnexpectedErrorEntries(m_strErrorFile), testing::IsEmpty())
                << "standard error (" << m_strErrorFile << ") holds more than the no-sound line";
        }
    }

    // The program runs in this process: its standard error, with the warnings the program writes there, goes
    // to a file of this test's from the first start to the last stop. A crash's report stays in that file,
    // which is named at once.
    void CaptureErrors()
    {
        const std::string folder = std::string(MX_TEST_BINARY_DIR) + "/test-tmp";
        std::filesystem::create_directories(folder);
        m_strErrorFile = folder + "/playthrough-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                         std::to_string(getpid()) + "-stderr.txt";
        std::printf("playthrough: standard error goes to %s\n", m_strErrorFile.c_str());
        std::fflush(stdout);
        std::fflush(stderr);
        const int file = open(m_strErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0) << m_strErrorFile;
        m_iSavedErrors = dup(STDERR_FILENO);
        ASSERT_GE(m_iSavedErrors, 0);
        ASSERT_GE(dup2(file, STDERR_FILENO), 0);
        close(file);
        MXInstallDefaultLogInterface();
        MXGetLogContainer()->m_apInterfaces.front()->AddListener(&m_ErrorLog);
    }
    // Gives standard error back and repeats there what the program wrote; false when nothing was captured.
    bool ReleaseErrors()
    {
        if (m_iSavedErrors < 0)
            return false;
        MXGetLogContainer()->m_apInterfaces.front()->RemoveListener(&m_ErrorLog);
        std::fflush(stderr);
        dup2(m_iSavedErrors, STDERR_FILENO);
        close(m_iSavedErrors);
        m_iSavedErrors = -1;
        std::ifstream written(m_strErrorFile);
        std::fputs(std::string(std::istreambuf_iterator<char>(written), {}).c_str(), stderr);
        return true;
    }

    // Starts the program on the test's user folder, which outlives each start.
    void Start()
    {
        m_pEngine = std::make_unique<tSampleEngine>(BootSampleEngine(true, true));
        m_pFramework = m_pEngine->m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        m_pFramework->SetFrameLimit(1);
        StartGame(m_pEngine->m_pResources, m_pFramework);
        MXTime::GetTimeData()->m_fFixedDelta = kStep;
        m_aEntered.clear();
        m_aHeap.clear();
        m_fSeconds = 0.0f;
        m_strKeepAt.clear();
        FocusProgramWindow();
    }
    void Stop()
    {
        if (m_pPad)
            SDL_JoystickClose(m_pPad);
        m_pPad = nullptr;
        if (m_iPadDevice >= 0)
            SDL_JoystickDetachVirtual(m_iPadDevice);
        m_iPadDevice = -1;
        if (!m_pEngine)
            return;
        ShutdownWithPads(*m_pEngine);
        delete m_pEngine->m_pResources;
        m_pEngine.reset();
        m_pFramework = nullptr;
    }

    // Runs the script's steps in order; stops at the first that fails, naming its line.
    void Play(const char* name)
    {
        std::string error;
        const std::vector<tPlayStep> steps = ReadPlayScript(ScriptPath(name), error);
        ASSERT_FALSE(steps.empty()) << error;
        for (const tPlayStep& step : steps)
        {
            std::printf("%s:%d: %s\n", name, step.m_iLine, step.m_strText.c_str());
            std::fflush(stdout);
            const std::string failure = Run(step);
            ASSERT_TRUE(failure.empty()) << name << ":" << step.m_iLine << ": '" << step.m_strText
                                         << "': " << failure << "\nstates entered: " << EnteredList();
        }
    }

    GHGameSession* Session() const { return GHGameSession::GetInstance(); }
    GHPlayerData* Profile() const { return Session() ? Session()->GetPlayerData() : nullptr; }
    std::string EnteredList() const
    {
        std::string list;
        for (const std::string& name : m_aEntered)
            list += name + " ";
        return list;
    }
    // The experience the hero classes hold, a level counted as the experience it took.
    static uint32_t HeroClassExperience(const GHPlayerData& profile)
    {
        uint32_t experience = 0;
        for (const GHPlayerCharacterPerks* perks : profile.m_apCharacterPerks)
        {
            if (!perks)
                continue;
            experience += perks->m_ulCurrentXP;
            for (uint32_t level = 0; level < perks->m_ulLevel + perks->m_ulLevelUnclaimed; ++level)
                experience += GHPlayerCharacterPerks::GetXPForLevel(level);
        }
        return experience;
    }
    static uint32_t Kills(const GHPlayerData& profile)
    {
        const auto& counts = profile.m_pUnlockables->m_auiKillCountPerCategory;
        return std::accumulate(counts.begin(), counts.end(), 0u);
    }

    tScratchFolder m_UserData;
    tScopedEnv m_Xdg{"XDG_DATA_HOME", m_UserData.Path().string()};
    tScopedEnv m_Preview{"KELVARAN_PREVIEW", nullptr};
    tScopedEnv m_Mission{"KELVARAN_MISSION", nullptr};
    tScopedEnv m_Seed{"KELVARAN_SEED", "7"};
    std::unique_ptr<tSampleEngine> m_pEngine;

private:
    // One frame, the hero kept where the last "go" took it: the mobs push it about.
    void Step()
    {
        if (!m_strKeepAt.empty() && ++m_iKeepFrames % 30 == 0 && Hero())
            Place(m_strKeepAt);
        Frame();
        NoteWhatIsShown();
        NoteFraming();
        // The heap once a second of the mission's play (not of the hero's death, a one-off, nor of the
        // results' screens over it), for its growth to be read at the end.
        if (++m_iHeapFrames % 30 == 0 && Hero() && !Hero()->IsDead() &&
            dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState()) &&
            !Top<GHGameStateInterface_SuccessfulMissionMenu>() &&
            !Top<GHGameStateInterface_LostMissionMenu>())
            m_aHeap.push_back({m_fSeconds, HeapInUse()});
        // The hero's health as it changes, every five seconds at most: a fight is read from the log.
        if (GHActorCode_Hero* hero = Hero();
            hero && ++m_iHealthFrames % 150 == 0 && hero->m_fHealth != m_fLastHealth)
        {
            m_fLastHealth = hero->m_fHealth;
            std::printf("playthrough: the hero's health is %.0f at %.2f s, %u kills\n", m_fLastHealth,
                        m_fSeconds, Profile() ? Kills(*Profile()) : 0u);
            std::fflush(stdout);
        }
    }
    bool Until(const std::function<bool()>& done, float seconds)
    {
        for (const float end = m_fSeconds + seconds; m_fSeconds < end;)
        {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }

    MXWorld* World() const { return MXGameLogicInterface::GetInstance()->GetWorld(); }
    GHActorCode_Hero* Hero() const
    {
        MXActorEntry* hero = Session() ? Session()->GetPlayer(-1, false) : nullptr;
        return hero && !hero->m_bDestructionQueued ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    }
    template <typename T> MXActorEntry* FirstWith() const
    {
        if (MXWorld* world = World())
            for (MXActorEntry* actor : world->GetAllActors())
                if (actor->GetActorCode<T>() && !actor->m_bDestructionQueued)
                    return actor;
        return nullptr;
    }
    // A mob of the level still standing (not the shooting range's dummy, which never strikes): the next one
    // each time, so that the hero meets every striker in turn.
    MXActorEntry* NextLivingMob()
    {
        std::vector<MXActorEntry*> mobs;
        if (MXWorld* world = World())
            for (MXActorEntry* actor : world->GetAllActors())
                if (auto* mob = actor->GetActorCode<GHActorCode_GenericMob>();
                    mob && mob->m_fCurrentHealth > 0.0f && !actor->m_bDestructionQueued &&
                    !(actor->m_pPrefab && actor->m_pPrefab->m_strName == "target_dummy") &&
                    !IsBurrowing(*mob))
                    mobs.push_back(actor);
        return mobs.empty() ? nullptr : mobs[m_uMobTurn++ % mobs.size()];
    }
    // A mob that circles through the ground (the worm) is under it much of the time: no place to stand by.
    static bool IsBurrowing(const GHActorCode_GenericMob& mob)
    {
        return mob.m_pBody && mob.m_pBody->m_eMovementType == MOBMOVEMENT_SPIRAL;
    }
    // The first actor of the level made from the named prefab, not yet going.
    MXActorEntry* FirstOfPrefab(const std::string& name) const
    {
        if (MXWorld* world = World())
            for (MXActorEntry* actor : world->GetAllActors())
                if (actor->m_pPrefab && actor->m_pPrefab->m_strName == name && !actor->m_bDestructionQueued)
                    return actor;
        return nullptr;
    }
    // Brings the hero to the named place ("item", "exit", "pod", "mob", or a pickup the level holds by
    // its prefab's name); false when there is none.
    bool Place(const std::string& where)
    {
        MXActorEntry* target = where == "item"                  ? FirstWith<GHActorCode_QuestItem>()
                               : where == "exit"                ? FirstWith<GHActorCode_LevelExit>()
                               : where == "pod"                 ? FirstWith<GHActorCode_EndLevelDropPod>()
                               : where == "tutorial"            ? FirstWith<GHActorCode_Tutorial>()
                               : where == "mob"                 ? NextLivingMob()
                               : where.rfind("pickup_", 0) == 0 ? FirstOfPrefab(where)
                                                                : nullptr;
        if (!target || !Hero())
            return false;
        Session()->PlaceHeroesAt(target->m_vPosition);
        // The camera catches up with a hero taken somewhere at once; it is timed from here.
        m_fOffScreen = 0.0f;
        return true;
    }
    // What the player saw, as it shows: the objective panel's texts, the drop pod drawn, the hero's
    // victory. Read each frame, since the mission's world goes with its results.
    void NoteWhatIsShown()
    {
        if (GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
            messages && messages->IsObjectiveShown() && messages->GetScreen() &&
            messages->GetScreen()->GetInterface() && Session() && Session()->GetSelectedMission())
        {
            MXMovie* movie =
                static_cast<MXMovieInstance*>(messages->GetScreen()->GetInterface())->FindMovie();
            tMovieDisplayInfo panel;
            std::string label, text, icon, typeKey, wantLabel, wantText, extras;
            if (movie && movie->GetDisplayInfo("objective", panel) && panel.m_bVisible)
            {
                movie->GetText("objective.first", false, label);
                movie->GetText("objective.second", false, text);
                Session()->GetMissionTexts(Session()->GetSelectedMission(), icon, typeKey, wantLabel,
                                           wantText, extras);
                // The movie shows the texts of the mission's keys; noted each time the panel comes up.
                const std::string shown = label + " / " + text;
                if (!label.empty() && !wantLabel.empty() && wantLabel != "str_ObjectiveTitle" &&
                    !m_bObjectiveNoted)
                {
                    m_bObjectiveNoted = true;
                    m_aObjectivesShown.push_back(shown);
                    std::printf("playthrough: the objective panel shows '%s' (%s, %s) at %.2f s\n",
                                shown.c_str(), wantLabel.c_str(), wantText.c_str(), m_fSeconds);
                }
            }
        }
        if (GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
            !messages || !messages->IsObjectiveShown())
            m_bObjectiveNoted = false;
        if (MXActorEntry* pod = FirstWith<GHActorCode_EndLevelDropPod>())
        {
            auto* mesh = pod->GetComponent<MXActorComponent_MeshShape>();
            const MXProjectData_Core_Raw_EditorPawn* pawn = mesh ? mesh->GetPawn() : nullptr;
            // Shown and found inside the view by the last visibility pass.
            if (pawn && pawn->m_ulViewMask != 0 && (pawn->m_ulVisibility & 1u) && !m_bPodDrawn)
            {
                m_bPodDrawn = true;
                std::printf("playthrough: the drop pod is drawn at %.2f s\n", m_fSeconds);
            }
        }
        // The camera keeps the living hero in the picture while the mission is played: a hero the script
        // takes somewhere at once is caught up with in a moment, never left outside.
        if (GHActorCode_Hero* hero = Hero(); hero && !hero->IsDead() && Top<GHGameStateGame_PlayMission>())
        {
            MXVector2 screen;
            float aspect = 0.0f;
            const MXVector3 at = hero->GetActorEntry()->m_vPosition;
            if (GHProjectToScreen(at, screen, aspect))
            {
                const bool outside = screen.x < 0.0f || screen.x > 1.0f || screen.y < 0.0f || screen.y > 1.0f;
                m_fOffScreen = outside ? m_fOffScreen + kStep : 0.0f;
                if (m_fOffScreen > m_fLongestOffScreen)
                {
                    m_fLongestOffScreen = m_fOffScreen;
                    std::snprintf(m_szOffScreenAt, sizeof(m_szOffScreenAt),
                                  "the hero at (%.0f, %.0f) showed at (%.2f, %.2f) of the screen at %.2f s",
                                  at.x, at.z, screen.x, screen.y, m_fSeconds);
                }
            }
        }
        else
            m_fOffScreen = 0.0f;
        if (GHActorCode_Hero* hero = Hero(); hero && !m_bVictoryEntered)
        {
            auto* graph = hero->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>();
            MXAnimGraph* running = graph ? graph->GetGraph() : nullptr;
            if (running && MXTypedCast<GHAnimStateCode_Hero_Victory>(running->GetCurrentStateCode()))
            {
                m_bVictoryEntered = true;
                std::printf("playthrough: the hero enters its victory at %.2f s\n", m_fSeconds);
            }
        }
    }
    // Where the playing hero shows on the game's camera, each frame of a mission's play: its middle must
    // stay within the middle 80 % of the frame. A "go" puts the hero far off in one frame, and the camera
    // follows in its own time: the two seconds after such a jump are not judged, nor a dead hero, nor a
    // camera that a camera zone holds on its own place, nor a hero the script's jumps put outside the camera
    // area that holds the camera. The boss's arena lies far from where the camera's actor was placed: the
    // frames after its introduction are judged like any other.
    void NoteFraming()
    {
        GHActorCode_Hero* hero = Hero();
        auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState());
        if (!hero || hero->IsDead() || hero->m_bCameraOverride || !play || !play->IsLevelEntryFinished() ||
            Top<GHGameState_LoadingScreen>() || Top<GHGameStateInterface_SuccessfulMissionMenu>() ||
            Top<GHGameStateInterface_LostMissionMenu>())
        {
            m_iFramingGrace = kFramingGrace;
            return;
        }
        const MXVector3 feet = hero->GetActorEntry()->m_vPosition;
        std::vector<MXAABB> areas;
        World()->GetAreaBoxes(areas);
        if (const uint32_t area = World()->FindAreaIndex(feet.x, feet.z);
            area < areas.size() && (feet.x < areas[area].m_vMin.x || feet.x > areas[area].m_vMax.x))
        {
            m_iFramingGrace = kFramingGrace;
            return;
        }
        const MXVector3 jump = feet - m_vLastHeroFeet;
        m_vLastHeroFeet = feet;
        if (jump.x * jump.x + jump.y * jump.y + jump.z * jump.z > 200.0f * 200.0f)
            m_iFramingGrace = kFramingGrace;
        if (m_iFramingGrace > 0)
        {
            --m_iFramingGrace;
            return;
        }
        std::vector<MXRenderCamera*> cameras;
        MXRendererInterface::GetInstance()->CollectCameras(cameras);
        MXVector3 screen(-1.0f, -1.0f, -1.0f);
        if (cameras.empty() || !cameras.front()->WorldToScreen(screen, feet + MXVector3(0.0f, 0.0f, 75.0f)))
            screen = MXVector3(-1.0f, -1.0f, -1.0f);
        ++m_iFramesJudged;
        const bool inside = screen.x >= 0.1f && screen.x <= 0.9f && screen.y >= 0.1f && screen.y <= 0.9f;
        if (!inside && m_aOffFrame.size() < 5)
        {
            MXVector3 eye(0.0f, 0.0f, 0.0f);
            if (!cameras.empty())
                cameras.front()->GetPosition(eye);
            char line[200];
            std::snprintf(
                line, sizeof(line),
                "at %.2f s the hero at (%.0f, %.0f, %.0f) shows at (%.2f, %.2f), the camera at (%.0f, "
                "%.0f, %.0f)",
                m_fSeconds, feet.x, feet.y, feet.z, screen.x, screen.y, eye.x, eye.y, eye.z);
            m_aOffFrame.push_back(line);
        }
        m_iFramesOff += inside ? 0 : 1;
    }
    // The key texts the shown tutorial message names; empty while none is shown.
    std::string TutorialKeys() const
    {
        GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
        if (!messages || !messages->IsMessageShown() || !messages->GetScreen() ||
            !messages->GetScreen()->GetInterface())
            return {};
        MXMovie* movie = static_cast<MXMovieInstance*>(messages->GetScreen()->GetInterface())->FindMovie();
        tMovieDisplayInfo panel;
        std::string keys;
        if (movie && movie->GetDisplayInfo("message", panel) && panel.m_bVisible)
            movie->GetText("message.keys", false, keys);
        return keys;
    }
    // The stack's state names, bottom first.
    std::vector<std::string> StackNames() const
    {
        std::vector<std::string> names;
        for (const MXRefPtr<MXGameState>& state : static_cast<MXGameStateManagerImpl*>(m_pStates)->GetStack())
            names.push_back(state ? state->GetType()->m_strName : "(null)");
        return names;
    }
    // The dropped pickup is still in the world, untaken.
    bool DroppedPickupWaits() const
    {
        MXWorld* world = World();
        if (!world || !m_pDropped)
            return false;
        for (MXActorEntry* actor : world->GetAllActors())
            if (actor == m_pDropped)
                return !actor->m_bDestructionQueued;
        return false;
    }
    GHActorCode_EndLevelDropPod* Pod() const
    {
        MXActorEntry* pod = FirstWith<GHActorCode_EndLevelDropPod>();
        return pod ? pod->GetActorCode<GHActorCode_EndLevelDropPod>() : nullptr;
    }

    // Whether the state or event a wait names holds now; false with `known` cleared for a name the format
    // does not have.
    bool Holds(const std::string& what, bool& known) const
    {
        known = true;
        GHGameSession* session = Session();
        if (what == "loaded")
        {
            auto* loading = Top<GHGameState_LoadingScreen>();
            return loading && loading->GetCode() && loading->GetCode()->m_bButtonShown;
        }
        if (what == "hero")
        {
            if (auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState());
                play && !play->IsLevelEntryFinished())
                return false;
            return Hero() && m_pStates->GetTopState() && !Top<GHGameState_LoadingScreen>();
        }
        if (what == "item")
        {
            MXWorld* world = World();
            if (world)
                for (MXActorEntry* actor : world->GetAllActors())
                    if (auto* item = actor->GetActorCode<GHActorCode_QuestItem>(); item && item->m_bPickedUp)
                        return true;
            return false;
        }
        if (what == "objectives")
        {
            auto* tracker = World() ? GHWorldCode_MissionProgressTracker::Find(World()) : nullptr;
            return tracker &&
                   tracker->GetState() >= GHWorldCode_MissionProgressTracker::STATE_OBJECTIVES_DONE;
        }
        if (what == "pod")
            return Pod() && Pod()->IsPromptRequested();
        if (what == "tutorial")
            return TutorialKeys() != "";
        if (what == "dead")
            return Hero() && Hero()->IsDead();
        // What a dropped pickup paid, against the run as it was at the drop.
        if (what == "gold-gained" || what == "ammo-gained" || what == "weapon-healed")
        {
            GHPlayerRunData* run = Profile() ? Profile()->m_ppRunData[0] : nullptr;
            if (!run || !Hero())
                return false;
            if (what == "gold-gained")
                return int64_t(run->m_iGold) > int64_t(m_iGoldAtDrop);
            if (what == "ammo-gained")
                return run->m_fSecondWeaponAmmo > m_fAmmoAtDrop && !DroppedPickupWaits();
            return run->m_fSecondWeaponHealth > m_fWeaponHealthAtDrop && !DroppedPickupWaits();
        }
        // The secondary weapon bought and working, and then worn by the hits the hero took.
        if (what == "weapon" || what == "weapon-damaged")
        {
            GHPlayerRunData* run = Profile() ? Profile()->m_ppRunData[0] : nullptr;
            if (!run || !Hero() || !(run->m_fSecondWeaponHealth > 0.0f))
                return false;
            return what == "weapon" || run->m_fSecondWeaponHealth < run->m_fSecondWeaponHealthMax;
        }
        if (what == "key-gained")
            return session && session->GetCoopSession().GetTreasureKeys(1) > m_iKeysAtStart;
        // This mission's kills left energy that the hero took as experience.
        if (what == "experience-gained")
            return Profile() && Profile()->m_pUnlockables &&
                   Profile()->m_pUnlockables->GetCurrentMissionStat().m_ulXPCollected > 0.0f;
        if (what == "won")
            return session && session->GetMissionState() == GHGameSession::MISSIONSTATE_WON;
        if (what == "lost")
            return session && session->GetMissionState() == GHGameSession::MISSIONSTATE_LOST;
        if (what.rfind("GH", 0) == 0)
        {
            const MXGameState* top = m_pStates->GetTopState();
            return top && top->GetType()->m_strName == what;
        }
        known = false;
        return false;
    }
    std::string WaitFor(const std::string& what, float seconds)
    {
        bool known = true;
        Holds(what, known);
        if (!known)
            return "no such state or event: " + what;
        if (!Until([&] { return Holds(what, known); }, seconds))
            return what + " did not come within " + std::to_string(int(seconds)) + " game seconds";
        return {};
    }

    // The window pixel of a point on the 1280x720 stage, shown whole and centred.
    void StageToWindow(float x, float y, int& px, int& py) const
    {
        const GHPlayerConfigSettings* settings = Session()->GetConfigSettings();
        const float width = float(settings->m_ulResolution_Width),
                    height = float(settings->m_ulResolution_Height);
        const float scale = std::min(width / 1280.0f, height / 720.0f);
        px = int((width - 1280.0f * scale) / 2.0f + x * scale);
        py = int((height - 720.0f * scale) / 2.0f + y * scale);
    }

    std::string Pad(const std::string& name, int state)
    {
        if (!m_pPad)
            return "no pad attached";
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID)
            return "no such pad button: " + name;
        for (const int value : state < 0 ? std::vector<int>{1, 0} : std::vector<int>{state})
        {
            if (SDL_JoystickSetVirtualButton(m_pPad, button, Uint8(value)) != 0)
                return SDL_GetError();
            Steps(3);
        }
        return {};
    }

    // What went wrong with the step, or empty.
    std::string Run(const tPlayStep& step)
    {
        const std::string& verb = step.Word(0);
        const size_t words = step.m_aWords.size();
        float seconds = kDefaultWait;
        if (verb == "wait" && words >= 2 && words <= 3)
            return step.Number(2, kDefaultWait, seconds) ? WaitFor(step.Word(1), seconds) : "a bad bound";
        if (verb == "frames" && words == 2)
        {
            float count = 0.0f;
            if (!step.Number(1, 0.0f, count))
                return "a bad count";
            Steps(int(count));
            return {};
        }
        if ((verb == "tap" && words == 2) || (verb == "key" && words == 3))
        {
            const SDL_Scancode key = SDL_GetScancodeFromName(step.Word(1).c_str());
            if (key == SDL_SCANCODE_UNKNOWN)
                return "no such key: " + step.Word(1);
            if (verb == "key" && step.Word(2) != "down" && step.Word(2) != "up")
                return "a key goes down or up";
            FocusProgramWindow();
            for (const bool down : {true, false})
                if (verb == "tap" || down == (step.Word(2) == "down"))
                {
                    PushKey(key, down);
                    Steps(3);
                }
            return {};
        }
        if (verb == "press" && (words == 4 || words == 5) && step.Word(2) == "until")
        {
            const SDL_Scancode key = SDL_GetScancodeFromName(step.Word(1).c_str());
            bool known = true;
            Holds(step.Word(3), known);
            if (key == SDL_SCANCODE_UNKNOWN || !known || !step.Number(4, kDefaultWait, seconds))
                return "press takes a key, until, a state or event and a bound";
            for (const float end = m_fSeconds + seconds; !Holds(step.Word(3), known); Steps(9))
            {
                if (m_fSeconds >= end)
                    return step.Word(3) + " did not come within " + std::to_string(int(seconds)) +
                           " game seconds";
                FocusProgramWindow();
                PushKey(key, true);
                Steps(3);
                PushKey(key, false);
                Steps(3);
            }
            return {};
        }
        if (verb == "click" && words == 3)
        {
            float x = 0.0f, y = 0.0f;
            if (!step.Number(1, 0.0f, x) || !step.Number(2, 0.0f, y) || x > 1280.0f || y > 720.0f)
                return "click takes a point of the 1280x720 screen";
            StageToWindow(x, y, m_iPointerX, m_iPointerY);
            PushMouseMotion(m_iPointerX, m_iPointerY);
            Steps(2);
            for (const bool down : {true, false})
            {
                PushMouseButton(SDL_BUTTON_LEFT, down, m_iPointerX, m_iPointerY);
                Steps(3);
            }
            return {};
        }
        if (verb == "mouse" && words == 4 && step.Word(1) == "to")
        {
            float x = 0.0f, y = 0.0f;
            if (!step.Number(2, 0.0f, x) || !step.Number(3, 0.0f, y) || x > 1280.0f || y > 720.0f)
                return "mouse to takes a point of the 1280x720 screen";
            StageToWindow(x, y, m_iPointerX, m_iPointerY);
            PushMouseMotion(m_iPointerX, m_iPointerY);
            Steps(2);
            return {};
        }
        if (verb == "mouse" && words == 3 && step.Word(1) == "left" &&
            (step.Word(2) == "down" || step.Word(2) == "up"))
        {
            PushMouseButton(SDL_BUTTON_LEFT, step.Word(2) == "down", m_iPointerX, m_iPointerY);
            Steps(2);
            return {};
        }
        if (verb == "pad" && words == 2 && step.Word(1) == "attach")
        {
            m_iPadDevice = AttachVirtualGamepad("Playthrough Pad", 0x5779);
            if (m_iPadDevice < 0 || !(m_pPad = SDL_JoystickOpen(m_iPadDevice)))
                return SDL_GetError();
            Steps(5);
            return {};
        }
        if (verb == "pad" && words == 2)
            return Pad(step.Word(1), -1);
        if (verb == "pad" && words == 3 && (step.Word(2) == "down" || step.Word(2) == "up"))
            return Pad(step.Word(1), step.Word(2) == "down" ? 1 : 0);
        if (verb == "picture" && words == 2)
        {
            // Only when asked for: KELVARAN_PLAYTHROUGH_PICTURES names the folder.
            const char* folder = std::getenv("KELVARAN_PLAYTHROUGH_PICTURES");
            if (!folder || !*folder)
                return {};
            std::string error;
            const std::string path = std::string(folder) + "/" + step.Word(1) + ".png";
            if (!MXWriteScreenshot(m_pEngine->m_pPipeline, path, error))
                return "the picture was not written: " + error;
            std::printf("playthrough: picture %s\n", path.c_str());
            return {};
        }
        if (verb == "stack" && words >= 2)
        {
            const std::vector<std::string> want(step.m_aWords.begin() + 1, step.m_aWords.end());
            const std::vector<std::string> have = StackNames();
            if (have == want)
                return {};
            std::string list;
            for (const std::string& name : have)
                list += " " + name;
            return "the state stack is" + list;
        }
        if (verb == "drop" && words == 2)
        {
            // As a mob's loot lands: the game's own pickup at the hero's feet.
            auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(step.Word(1).c_str());
            GHPlayerRunData* run = Profile() ? Profile()->m_ppRunData[0] : nullptr;
            if (!prefab || !Hero() || !World() || !run)
                return "no prefab " + step.Word(1) + " or no hero to drop it at";
            m_iGoldAtDrop = run->m_iGold;
            m_fAmmoAtDrop = run->m_fSecondWeaponAmmo;
            m_fWeaponHealthAtDrop = run->m_fSecondWeaponHealth;
            std::printf(
                "playthrough: before the %s the run holds %d gold, ammunition %.1f, weapon health %.1f\n",
                step.Word(1).c_str(), run->m_iGold, run->m_fSecondWeaponAmmo, run->m_fSecondWeaponHealth);
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition = Hero()->GetActorEntry()->m_vPosition;
            transform.UpdateTransforms();
            m_pDropped = World()->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
            Steps(1);
            return m_pDropped ? std::string() : "the pickup was not made";
        }
        if ((verb == "go" || verb == "stand") && words == 2)
        {
            if (!Place(step.Word(1)))
                return "no " + step.Word(1) + " or no hero in this world";
            m_iKeysAtStart = Session()->GetCoopSession().GetTreasureKeys(1);
            m_strKeepAt = verb == "stand" ? step.Word(1) : std::string();
            m_iKeepFrames = 0;
            Steps(1);
            return {};
        }
        return "not a step of the format";
    }

    int32_t m_iPadDevice = -1;
    SDL_Joystick* m_pPad = nullptr;
    int m_iSavedErrors = -1;
    std::string m_strErrorFile;
    MXStandardErrorLogListener m_ErrorLog;
    int m_iPointerX = 0;
    int m_iPointerY = 0;
    std::string m_strKeepAt; // where "stand" keeps the hero, or empty
    size_t m_uMobTurn = 0;
    int m_iKeepFrames = 0;
    int m_iHealthFrames = 0;
    float m_fLastHealth = -1.0f;
    int m_iHeapFrames = 0;
    static constexpr int kFramingGrace = 60;
    int m_iFramingGrace = kFramingGrace;
    MXVector3 m_vLastHeroFeet{0.0f, 0.0f, 0.0f};
    MXActorEntry* m_pDropped = nullptr; // compared, never read, once the world may have let it go
    int32_t m_iGoldAtDrop = 0;
    float m_fAmmoAtDrop = 0.0f;
    float m_fWeaponHealthAtDrop = 0.0f;
    int32_t m_iKeysAtStart = 0; // the group's keys when the hero was last taken somewhere

protected:
    // What the player was shown: each distinct objective text, the drop pod drawn, the victory entered.
    std::vector<std::string> m_aObjectivesShown;
    bool m_bPodDrawn = false;
    bool m_bVictoryEntered = false;
    bool m_bObjectiveNoted = false; // while the panel stays up
    // The longest the living hero stayed outside the picture in play, game seconds, and where it was.
    float m_fOffScreen = 0.0f;
    float m_fLongestOffScreen = 0.0f;
    char m_szOffScreenAt[160] = "";
    static constexpr float kMostSecondsOffScreen = 1.5f;
    void ExpectTheHeroAlwaysShown() const
    {
        EXPECT_LT(m_fLongestOffScreen, kMostSecondsOffScreen)
            << "the camera lost the hero for " << m_fLongestOffScreen << " s: " << m_szOffScreenAt;
    }
    // The frames of play whose hero was judged, those that showed it outside the middle of the frame, and
    // the first few of those.
    int m_iFramesJudged = 0;
    int m_iFramesOff = 0;
    std::vector<std::string> m_aOffFrame;

    // The heap in use each second of a mission's play: (game seconds, bytes).
    std::vector<std::pair<float, std::size_t>> m_aHeap;

    // The mission's play holds its memory flat: past the first seconds' pools and caches, what the heap
    // gains over the rest of the mission is allocator noise, not a frame's or a shot's worth kept each time.
    void ExpectFlatHeap() const
    {
        constexpr float kWarmUp = 10.0f;
        const auto warm =
            std::find_if(m_aHeap.begin(), m_aHeap.end(),
                         [&](const auto& sample) { return sample.first >= m_aHeap.front().first + kWarmUp; });
        ASSERT_TRUE(warm != m_aHeap.end() && m_aHeap.back().first - warm->first >= 10.0f)
            << "too short a mission to read its heap: " << m_aHeap.size() << " seconds";
        std::size_t most = 0;
        for (auto sample = warm; sample != m_aHeap.end(); ++sample)
            most = std::max(most, sample->second);
        const double seconds = m_aHeap.back().first - warm->first;
        const double growth = (double(m_aHeap.back().second) - double(warm->second)) / seconds;
        std::printf("playthrough: the heap held %zu bytes after the mission's first seconds, %zu at the end, "
                    "%zu at most: %.0f bytes a second over %.0f s\n",
                    warm->second, m_aHeap.back().second, most, growth, seconds);
        EXPECT_LT(growth, kMostHeapGrowthPerSecond) << "bytes a second of the mission";
    }
    static constexpr double kMostHeapGrowthPerSecond = 65536.0;

    // The same for each mission of a playthrough that plays several: the samples of one mission follow
    // each other a second apart, and a mission's level is its own to build, not growth of the last one's.
    void ExpectFlatHeapInEachMission()
    {
        const std::vector<std::pair<float, std::size_t>> all = m_aHeap;
        size_t checked = 0;
        for (size_t begin = 0; begin < all.size();)
        {
            size_t end = begin + 1;
            while (end < all.size() && all[end].first - all[end - 1].first < 2.0f)
                ++end;
            m_aHeap.assign(all.begin() + long(begin), all.begin() + long(end));
            if (m_aHeap.back().first - m_aHeap.front().first >= 25.0f)
            {
                ExpectFlatHeap();
                ++checked;
            }
            begin = end;
        }
        m_aHeap = all;
        EXPECT_GT(checked, 0u) << "no mission was long enough to read its heap";
    }

    // The session's save has finished without a write error and left a profile in the user folder.
    void ExpectProfileSavedOnDisk();
    // The profile saved, the program stopped and started again on the same user folder to its main menu.
    void SaveStopAndStartAgain();
};

// The saved profile's file in the user folder; empty when there is none.
std::filesystem::path SavedProfile(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().filename() == "savegamev2.dat")
            return entry.path();
    return {};
}

void SoloPlaythrough::ExpectProfileSavedOnDisk()
{
    GHGameSession* session = Session();
    ASSERT_TRUE(RunUntil([session] { return session->IsSavingDone(); }, 10.0f));
    EXPECT_FALSE(session->GetProfileStorage().HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));
    const std::filesystem::path saved = SavedProfile(m_UserData.Path());
    ASSERT_FALSE(saved.empty()) << "no saved profile under " << m_UserData.Path();
    EXPECT_GT(std::filesystem::file_size(saved), 0u);
}

void SoloPlaythrough::SaveStopAndStartAgain()
{
    ExpectProfileSavedOnDisk();
    if (HasFatalFailure())
        return;
    Stop();
    Start();
    Play("second_start.play");
}
} // namespace

TEST_F(SoloPlaythrough, FromStartUpToAWonMissionItsResultsTheHubAndTheProfileOnTheNextStart)
{
    Start();
    Play("solo_win.play");
    ASSERT_FALSE(HasFatalFailure());
    ExpectFlatHeap();
    ExpectTheHeroAlwaysShown();
    for (const char* name : {"GHGameState_BumperVideo", "GHGameStateInterface_MainMenu_PressStart",
                             "GHGameStateInterface_MainMenu", "GHGameStateInterface_CharSelection",
                             "GHGameState_LoadingScreen", "GHGameStateGame_PlayMission",
                             "GHGameStateInterface_SuccessfulMissionMenu", "GHGameStateInterface_HQ"})
        EXPECT_TRUE(Entered(name)) << name << " in " << EnteredList();

    // What the won mission left in the profile: the next mission open, the run going on, the kills.
    GHPlayerData* profile = Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(Session()->IsInHub());
    EXPECT_GE(profile->m_iDifficultyMax, 2) << "the next mission is open";
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsSuccess, 1u);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsFailed, 0u);
    ASSERT_NE(profile->m_ppRunData[0], nullptr);
    ASSERT_NE(profile->m_ppRunData[0]->m_pClass, nullptr);
    const std::string heroClass = profile->m_ppRunData[0]->m_pClass->m_strName;
    const int32_t difficultyMax = profile->m_iDifficultyMax;
    const uint32_t gold = profile->m_ppRunData[0]->m_iGold;
    const uint32_t kills = Kills(*profile);
    const uint32_t experience = profile->m_uiTotalXP;
    std::printf("profile: class %s, difficulty max %d, gold %u, kills %u, experience %u\n", heroClass.c_str(),
                difficultyMax, gold, kills, experience);

    // Saved on disk, and read back by the next start of the program.
    SaveStopAndStartAgain();
    ASSERT_FALSE(HasFatalFailure());
    profile = Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->m_iDifficultyMax, difficultyMax);
    EXPECT_EQ(Kills(*profile), kills);
    EXPECT_EQ(profile->m_uiTotalXP, experience);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsSuccess, 1u);
    auto* menu = Top<GHGameStateInterface_MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(profile->m_bHasProgressSaved);
    EXPECT_TRUE(menu->GetCode()->m_bContinueEnabled) << "the menu offers to continue the saved run";
}

// One player goes round the game's road: a won mission and its results lead to the hub, whose map and pad
// start the next mission; that one is lost and its results lead back to the main menu; the program then
// starts again on what was saved. Every step's whole state stack is the script's; what the player was shown
// is checked as it showed: each mission's objective texts, the drop pod drawn, the victory entered, and
// what the dropped salvage, ammunition and repair kit paid.
TEST_F(SoloPlaythrough, RoundAWonMissionTheHubALostMissionAndTheMenusThenAgainWithTheProgressKept)
{
    Start();
    Play("solo_round.play");
    ASSERT_FALSE(HasFatalFailure());
    ExpectFlatHeapInEachMission();
    ExpectTheHeroAlwaysShown();
    for (const char* name : {"GHGameStateInterface_SuccessfulMissionMenu", "GHGameStateInterface_HQ",
                             "GHGameStateInterface_MissionMap", "GHGameStateInterface_LostMissionMenu",
                             "GHGameStateInterface_MainMenu"})
        EXPECT_TRUE(Entered(name)) << name << " in " << EnteredList();
    EXPECT_GE(m_aObjectivesShown.size(), 2u) << "each mission shows its objective";
    EXPECT_TRUE(m_bPodDrawn) << "the drop pod was drawn once it dug out";
    EXPECT_TRUE(m_bVictoryEntered) << "the hero entered its victory at the pod";

    GHPlayerData* profile = Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsSuccess, 1u);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsFailed, 1u);
    EXPECT_GT(profile->m_pUnlockables->m_uiGoldPickedup, 0u) << "the salvage counted as picked up";
    EXPECT_GT(profile->m_pUnlockables->m_uiKeysPickedup_Normal, 0u) << "the arena's key counted";
    EXPECT_GT(HeroClassExperience(*profile), 0u) << "the energy taken stays with the hero class";
    EXPECT_FALSE(profile->m_bHasProgressSaved) << "the lost mission ended the run";
    const uint32_t kills = Kills(*profile);
    const uint32_t experience = profile->m_uiTotalXP;
    const uint32_t classExperience = HeroClassExperience(*profile);
    const int32_t difficultyMax = profile->m_iDifficultyMax;

    SaveStopAndStartAgain();
    ASSERT_FALSE(HasFatalFailure());
    profile = Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsSuccess, 1u);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsFailed, 1u);
    EXPECT_EQ(Kills(*profile), kills);
    EXPECT_EQ(profile->m_uiTotalXP, experience);
    EXPECT_EQ(profile->m_iDifficultyMax, difficultyMax);
    EXPECT_EQ(HeroClassExperience(*profile), classExperience) << "the class keeps its experience";
    auto* menu = Top<GHGameStateInterface_MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->GetCode()->m_bContinueEnabled) << "no run to continue after the loss";
}

// The program started and stopped in one process again and again, as the playthroughs do one after another:
// each start finds the sounds its screens play, and says nothing more on standard error than the first.
TEST_F(SoloPlaythrough, StartedThreeTimesInOneProcessEachStartPlaysItsSounds)
{
    for (int start = 0; start < 3; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        Start();
        Play("second_start.play");
        ASSERT_FALSE(HasFatalFailure());
        Frames(90); // the menu's music and its sounds
        Stop();
    }
}

// The hero walks into the level's mobs without fighting back until their strikes and shots kill it: the
// mission is lost, the defeat screen shows, and the profile on disk (read back by the next start) counts
// the failed run and offers no run to continue.
TEST_F(SoloPlaythrough, FromStartUpByPadToAMissionLostToTheMobsAndTheDefeatScreen)
{
    Start();
    Play("solo_loss.play");
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name :
         {"GHGameState_BumperVideo", "GHGameStateInterface_MainMenu", "GHGameStateInterface_CharSelection",
          "GHGameStateGame_PlayMission", "GHGameStateInterface_LostMissionMenu"})
        EXPECT_TRUE(Entered(name)) << name << " in " << EnteredList();
    EXPECT_FALSE(Entered("GHGameStateInterface_SuccessfulMissionMenu"));
    EXPECT_EQ(Session()->GetMissionState(), GHGameSession::MISSIONSTATE_LOST);
    ExpectFlatHeap();
    ExpectTheHeroAlwaysShown();

    GHPlayerData* profile = Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_GT(profile->m_pUnlockables->GetCurrentMissionStat().m_fDamageReceived, 0.0f);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsFailed, 1u);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsSuccess, 0u);
    EXPECT_FALSE(profile->m_bHasProgressSaved) << "a lost mission ends the run";
    const uint32_t kills = Kills(*profile);
    SaveStopAndStartAgain();
    ASSERT_FALSE(HasFatalFailure());
    profile = Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->m_pUnlockables->m_ulNumRunsFailed, 1u);
    EXPECT_EQ(Kills(*profile), kills);
    EXPECT_FALSE(profile->m_bHasProgressSaved);
    auto* menu = Top<GHGameStateInterface_MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->GetCode()->m_bContinueEnabled) << "no run to continue after the loss";
}

namespace
{
struct tCoopSeenWorld
{
    std::vector<tReportedActor> m_aActors;
    float m_afCamera[3] = {};
    bool m_bCamera = false;
    const tReportedActor* Find(long id) const
    {
        for (const tReportedActor& actor : m_aActors)
            if (actor.m_lId == id)
                return &actor;
        return nullptr;
    }
};

// The actors of a "world" report (its lines from the head to "world end").
tCoopSeenWorld CoopWorldOfReport(const std::string& report)
{
    tCoopSeenWorld world;
    world.m_aActors = ReportedActors(report);
    const size_t camera = report.find("LAN play: world camera (");
    world.m_bCamera = camera != std::string::npos &&
                      std::sscanf(report.c_str() + camera, "LAN play: world camera (%f, %f, %f)",
                                  &world.m_afCamera[0], &world.m_afCamera[1], &world.m_afCamera[2]) == 3;
    return world;
}

// The level as a program built it for itself: its solid pieces with a mesh, by name, prefab and place.
std::vector<std::string> CoopLevelOf(const tCoopSeenWorld& world, size_t& drawn)
{
    std::vector<std::string> level;
    drawn = 0;
    for (const tReportedActor& actor : world.m_aActors)
        if (actor.m_strMode == "local" && actor.Has(" solid") &&
            (actor.Has(" drawn") || actor.Has(" hidden")))
        {
            char place[64];
            std::snprintf(place, sizeof(place), "(%.0f, %.0f, %.0f)", actor.m_afAt[0], actor.m_afAt[1],
                          actor.m_afAt[2]);
            level.push_back(actor.m_strName + " " + actor.m_strPrefab + " " + place);
            drawn += actor.Has(" drawn");
        }
    std::sort(level.begin(), level.end());
    return level;
}

float CoopDistance(const float a[3], const float b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// A program's "results" report: the kills its session recorded, the gold of every named slot, the group's
// keys, its own player's class record and kill totals, and whether its last save is written.
struct tCoopResults
{
    std::string m_strKills;                    // the count and the categories, in the order of the deaths
    std::map<unsigned, unsigned long> m_aGold; // slot -> gold
    std::string m_strKeys;
    unsigned m_uOwnSlot = 0;
    std::string m_strClass;
    unsigned long m_aulExperience[3] = {}; // level, unclaimed levels, experience toward the next
    unsigned long long m_uqKills = 0;      // the profile's kills of every category
    unsigned long long m_uqClassKills = 0; // its class record's
    bool m_bSaved = false;
    bool m_bWhole = false;
};

tCoopResults CoopResultsOfReport(const std::string& report)
{
    tCoopResults results;
    std::istringstream lines(report);
    int parts = 0;
    for (std::string line; std::getline(lines, line);)
    {
        unsigned slot = 0;
        unsigned long gold = 0;
        char name[128] = {};
        if (line.rfind("LAN play: results kills ", 0) == 0)
            results.m_strKills = line.substr(24), ++parts;
        else if (std::sscanf(line.c_str(), "LAN play: results slot %u gold %lu", &slot, &gold) == 2)
            results.m_aGold[slot] = gold;
        else if (line.rfind("LAN play: results keys ", 0) == 0)
            results.m_strKeys = line.substr(23), ++parts;
        else if (std::sscanf(
                     line.c_str(),
                     "LAN play: results own slot %u class '%127[^']' level %lu unclaimed %lu experience %lu "
                     "kills %llu class kills %llu",
                     &results.m_uOwnSlot, name, &results.m_aulExperience[0], &results.m_aulExperience[1],
                     &results.m_aulExperience[2], &results.m_uqKills, &results.m_uqClassKills) == 7)
            results.m_strClass = name, ++parts;
        else if (line.rfind("LAN play: results saved ", 0) == 0)
            results.m_bSaved = line.substr(24) == "yes", ++parts;
    }
    results.m_bWhole = parts == 4;
    return results;
}

// What a program's saved profile holds of the same: read back from its file as the game reads it.
struct tCoopSavedProfile
{
    std::string m_strFailure; // empty when the file was read
    unsigned long long m_uqKills = 0;
    std::map<std::string, std::array<unsigned long, 3>> m_aClasses; // class -> level, unclaimed, experience
    std::map<std::string, unsigned long long> m_aClassKills;
    std::map<unsigned, unsigned long> m_aGold; // slot -> the run's gold
};

tCoopSavedProfile ReadCoopSavedProfile(const std::filesystem::path& file)
{
    tCoopSavedProfile saved;
    std::ifstream input(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)),
                                     std::istreambuf_iterator<char>());
    size_t offset = 0, size = 0;
    if (bytes.empty() ||
        GHProfileStorage::UnwrapContainer(bytes, offset, size) != GHProfileStorage::eUnwrap::OK)
    {
        saved.m_strFailure = "no whole saved profile at " + file.string();
        return saved;
    }
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // The profile holds copies of data records (the class records' perks, the weapon parts' attributes)
    // that the player data's own declarations only name; the program declares them with the data tables.
    GHDeclarePlayerDataTypes();
    GHEquipmentAttribute::GetReflectedDataType();
    GHProjectData_Perk::GetReflectedDataType();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes.data() + offset, size);
    stream.Seek(0);
    MXReflectedDataType* type = GHPlayerData::GetReflectedDataType();
    std::unique_ptr<GHPlayerData> data(
        static_cast<GHPlayerData*>(reflection->DeserializeOwnedGraph(&stream, &type)));
    reflection->RunPendingPostLoads();
    // This process loads no data: every reference waits queued, and would be resolved into the freed
    // profile by the next engine this process starts.
    if (data)
        reflection->DropPendingOf(data.get(), type);
    if (!data)
    {
        saved.m_strFailure = "the saved profile at " + file.string() + " does not read";
        return saved;
    }
    if (data->m_pUnlockables)
        for (uint32_t count : data->m_pUnlockables->m_auiKillCountPerCategory)
            saved.m_uqKills += count;
    for (const GHPlayerCharacterPerks* perks : data->m_apCharacterPerks)
        if (perks)
        {
            saved.m_aClasses[perks->m_strCharacterName] = {perks->m_ulLevel, perks->m_ulLevelUnclaimed,
                                                           perks->m_ulCurrentXP};
            unsigned long long kills = 0;
            for (uint32_t count : perks->m_auiKillCountPerCategory)
                kills += count;
            saved.m_aClassKills[perks->m_strCharacterName] = kills;
        }
    for (uint32_t slot = 0; slot < GHPlayerData::kPlayerSlots; ++slot)
        if (const GHPlayerRunData* run = data->m_ppRunData[slot])
            saved.m_aGold[slot] = run->m_iGold;
    return saved;
}
} // namespace

namespace
{
// A playthrough of two programs, each its own process on loopback, fed the script's steps for it through
// its command input (keys pushed onto its SDL queue there) and read by what it prints. A step's bound in
// seconds counts the program's own frames at its paced 60 a second: on a slow machine it stretches with them.
class tCoopPlaythrough
{
public:
    // Each program by the name its steps give it ("host", "joiner", ...).
    explicit tCoopPlaythrough(std::vector<std::pair<std::string, tProcess*>> sides)
        : m_aSides(std::move(sides)), m_auMarks(m_aSides.size(), 0)
    {
    }

    // What went wrong with the step, or empty.
    std::string Run(const tPlayStep& step)
    {
        tProcess* side = nullptr;
        size_t* found = nullptr;
        for (size_t i = 0; i < m_aSides.size(); ++i)
            if (m_aSides[i].first == step.m_strSide)
            {
                side = m_aSides[i].second;
                found = &m_auMarks[i];
            }
        if (!side)
            return "the step names no program of this playthrough";
        size_t& mark = *found;
        const std::string& verb = step.Word(0);
        const size_t words = step.m_aWords.size();
        float seconds = kDefaultWait * 4.0f;
        if (verb == "wait" && (words == 2 || words == 3))
        {
            if (!step.Number(2, seconds, seconds))
                return "a bad bound";
            if (!Until(
                    *side, [&] { return LastState(*side, mark) == step.Word(1); }, seconds))
                return step.Word(1) + " was not printed; the last state was " + LastState(*side, mark);
            return {};
        }
        if (verb == "see" && words >= 2)
        {
            const std::regex pattern(Rest(step, 1));
            if (!Until(
                    *side, [&] { return Seen(*side, mark, pattern); }, seconds))
                return "no line matched";
            return {};
        }
        if (verb == "tap" && words == 2)
            return Tap(*side, mark, step.Word(1));
        if (verb == "frames" && words == 2)
        {
            // A screen that takes keys only once it is ready (the mission map): its frames pass first.
            float frames = 0.0f;
            if (!step.Number(1, 0.0f, frames))
                return "a bad frame count";
            Until(
                *side, [] { return false; }, frames / kPacedFrames);
            return {};
        }
        if (verb == "stack" && words >= 2)
        {
            // The whole stack, asked for again until it matches: a state uncovered by a pop at once (a
            // fade's end) tells no listener, so no "state" line says so.
            const std::regex pattern("^LAN play: states " + Rest(step, 1) + "$");
            const long first = FramesDrawn(*side, ProgramDeadline());
            std::string last;
            for (long now = first; first >= 0 && now >= 0 && now - first <= long(seconds * kPacedFrames);
                 now = FramesDrawn(*side, ProgramDeadline()))
            {
                mark = side->m_strOutput.size();
                SendLine(*side, "states");
                if (!Until(
                        *side, [&] { return Seen(*side, mark, std::regex("^LAN play: states ")); }, 5.0f))
                    continue;
                if (Seen(*side, mark, pattern))
                    return {};
                const size_t at = side->m_strOutput.find("LAN play: states ", mark);
                last = side->m_strOutput.substr(at, side->m_strOutput.find('\n', at) - at);
            }
            return "the stack never matched; the last was '" + last + "'";
        }
        if (verb == "press" && words >= 5 && step.Word(2) == "until" && step.Word(3) == "see")
        {
            const std::regex pattern(Rest(step, 4));
            const auto seen = [&] { return Seen(*side, mark, pattern); };
            std::string tappedIn;
            const long first = FramesDrawn(*side, ProgramDeadline());
            for (int taps = 0; taps < 24;)
            {
                if (const long now = FramesDrawn(*side, ProgramDeadline());
                    first < 0 || now < 0 || now - first > long(seconds * kPacedFrames))
                    break;
                if (Until(*side, seen, 2.0f))
                    return {};
                // No key before the first screen or while a screen fades: it would land on whatever
                // screen comes next.
                const std::string state = LastState(*side, mark);
                if (state.empty() || state == "GHGameStateGame_WaitForFade" || state == "(none)")
                    continue;
                // A key that took the program to another screen has done its work: another tap would act
                // on the next screen (press start's key is the main menu's accept).
                if (taps > 0 && state != tappedIn)
                    return Until(*side, seen, seconds) ? std::string()
                                                       : "no line matched after the key changed the state";
                tappedIn = state;
                if (std::string failure = Tap(*side, mark, step.Word(1), false); !failure.empty())
                    return failure;
                ++taps;
            }
            return "no line matched after 24 taps";
        }
        if (verb == "do" && words >= 2)
        {
            mark = side->m_strOutput.size();
            SendLine(*side, Rest(step, 1));
            return {};
        }
        if (verb == "go" && words == 2 && step.Word(1) == "pod")
        {
            // The pod's id as the program names it, then the hero placed there.
            const size_t from = side->m_strOutput.size();
            SendLine(*side, "actor of drop_pod");
            const long id = NumberSaid(*side, "drop_pod is actor ", ProgramDeadline(), from);
            if (id < 0)
                return "the program names no drop pod";
            mark = side->m_strOutput.size();
            SendLine(*side, "hero to " + std::to_string(id));
            return Until(
                       *side, [&] { return Seen(*side, mark, std::regex("the hero stands at")); }, seconds)
                       ? std::string()
                       : "the hero was not placed";
        }
        if (verb == "go" && words == 2)
        {
            // A piece of the level that has no network id (the hub's mission pad): our hero is moved
            // along the level to where the world report has it.
            const size_t from = side->m_strOutput.size();
            SendLine(*side, "world");
            const std::string end = "LAN play: world end\n";
            if (!Until(
                    *side, [&] { return side->m_strOutput.find(end, from) != std::string::npos; }, seconds))
                return "the program told no world";
            const std::string heroSaid = "LAN play: this player's hero is actor ";
            const size_t said = side->m_strOutput.rfind(heroSaid);
            if (said == std::string::npos)
                return "the program named no hero";
            const long hero = std::strtol(side->m_strOutput.c_str() + said + heroSaid.size(), nullptr, 10);
            float target = 0.0f, at = 0.0f;
            bool foundTarget = false, foundHero = false;
            const size_t stop = side->m_strOutput.find(end, from);
            for (size_t line = side->m_strOutput.find("LAN play: world actor ", from); line < stop;
                 line = side->m_strOutput.find("LAN play: world actor ", line + 1))
            {
                long id = -1;
                char mode[16] = {}, name[128] = {}, prefab[128] = {};
                float x = 0.0f;
                if (std::sscanf(side->m_strOutput.c_str() + line,
                                "LAN play: world actor %ld %15s %127s %127s (%f", &id, mode, name, prefab,
                                &x) != 5)
                    continue;
                if (!foundTarget && step.Word(1) == prefab)
                    target = x, foundTarget = true;
                if (id == hero && std::string(mode) == "authority")
                    at = x, foundHero = true;
            }
            if (!foundTarget || !foundHero)
                return foundTarget ? "the world report has no hero of ours"
                                   : "the world has no " + step.Word(1);
            mark = side->m_strOutput.size();
            SendLine(*side, "move " + std::to_string(hero) + " " + std::to_string(target - at) + " 0 0");
            return Until(
                       *side,
                       [&]
                       { return Seen(*side, mark, std::regex("moved authority " + std::to_string(hero))); },
                       seconds)
                       ? std::string()
                       : "the hero was not moved";
        }
        if (verb == "kill" && words == 2)
            return Kill(*side, step.Word(1), seconds);
        if (verb == "compare" && words == 2 && (step.Word(1) == "world" || step.Word(1) == "results"))
        {
            // Asked again until every program agrees: a replica glides after its authority, and a reward
            // fired at another program's hero reaches it a round later.
            const bool world = step.Word(1) == "world";
            const long first = FramesDrawn(*side, ProgramDeadline());
            std::string failure = "no program answered";
            for (long now = first; first >= 0 && now >= 0 && now - first <= long(seconds * kPacedFrames);
                 now = FramesDrawn(*side, ProgramDeadline()))
            {
                if ((failure = world ? CompareWorlds() : CompareResults()).empty())
                    return {};
                Pause(*side, 10);
            }
            return failure;
        }
        return "not a step for a program of a co-op playthrough";
    }

    // Where each program keeps its saved profile, in the order of the programs.
    void SetProfiles(std::vector<std::filesystem::path> profiles) { m_aProfiles = std::move(profiles); }

private:
    static constexpr float kPacedFrames = 60.0f; // a second's frames
    static std::string Rest(const tPlayStep& step, size_t from)
    {
        std::string rest;
        for (size_t i = from; i < step.m_aWords.size(); ++i)
            rest += (i > from ? " " : "") + step.m_aWords[i];
        return rest;
    }
    // Reads every program (none may block on a full pipe) until `done` or `side` has drawn the frames of
    // that many seconds.
    bool Until(tProcess& side, const std::function<bool()>& done, float seconds)
    {
        const tDeadline deadline = ProgramDeadline();
        const long first = FramesDrawn(side, deadline);
        for (long now = first; now >= 0 && now - first <= long(seconds * kPacedFrames);)
        {
            for (auto& [name, process] : m_aSides)
                ReadAvailable(*process);
            if (done())
                return true;
            now = FramesDrawn(side, deadline);
        }
        for (auto& [name, process] : m_aSides)
            ReadAvailable(*process);
        return done();
    }
    static void ReadAvailable(tProcess& process)
    {
        for (pollfd entry{process.m_iOutput, POLLIN, 0};
             process.m_iOutput >= 0 && poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN);)
        {
            char buffer[4096];
            const ssize_t size = read(process.m_iOutput, buffer, sizeof(buffer));
            if (size <= 0)
                return;
            process.m_strOutput.append(buffer, static_cast<size_t>(size));
        }
    }
    // The last state the program printed, at or after the mark or before it (the state it is in).
    static std::string LastState(const tProcess& side, size_t)
    {
        const std::string prefix = "LAN play: state ";
        const size_t at = side.m_strOutput.rfind(prefix);
        const size_t end = at == std::string::npos ? at : side.m_strOutput.find('\n', at);
        return end == std::string::npos
                   ? std::string()
                   : side.m_strOutput.substr(at + prefix.size(), end - at - prefix.size());
    }
    // Whether a whole line at or after the mark matches.
    static bool Seen(const tProcess& side, size_t mark, const std::regex& pattern)
    {
        const std::string& output = side.m_strOutput;
        size_t start = output.rfind('\n', mark ? mark - 1 : 0);
        start = start == std::string::npos || mark == 0 ? 0 : start + 1;
        for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
            if (std::regex_search(output.begin() + long(start), output.begin() + long(end), pattern))
                return true;
        return false;
    }
    // A key pressed and let go two frames later; the next step waits until it is up. The mark moves past
    // what came before the key, unless `moveMark` is off (a "press until" keeps its first mark).
    std::string Tap(tProcess& side, size_t& mark, const std::string& key, bool moveMark = true)
    {
        const size_t from = side.m_strOutput.size();
        if (moveMark)
            mark = from;
        SendLine(side, "tap " + key);
        const std::regex up("^LAN play: key " + key + " up$");
        if (!Until(
                side, [&] { return Seen(side, from, up); }, 30.0f))
            return "the key " + key + " never came up";
        return {};
    }

    // Sends the command and reads every program until `side` has told the line that ends its answer: the
    // answer from the command on, or empty.
    std::string Ask(tProcess& side, const std::string& command, const std::string& last)
    {
        const size_t from = side.m_strOutput.size();
        SendLine(side, command);
        size_t end = std::string::npos;
        const auto told = [&]
        {
            const size_t at = side.m_strOutput.find(last, from);
            end = at == std::string::npos ? at : side.m_strOutput.find('\n', at);
            return end != std::string::npos;
        };
        if (!Until(side, told, 30.0f))
            return {};
        return side.m_strOutput.substr(from, end + 1 - from);
    }
    // Lets that many of the program's frames pass, reading every program meanwhile.
    void Pause(tProcess& side, long frames)
    {
        Until(
            side, [] { return false; }, float(frames) / kPacedFrames);
    }
    tCoopSeenWorld AskWorld(tProcess& side)
    {
        return CoopWorldOfReport(Ask(side, "world", "LAN play: world end"));
    }
    tCoopResults AskResults(tProcess& side)
    {
        return CoopResultsOfReport(Ask(side, "results", "LAN play: results saved "));
    }
    static unsigned long KillCount(const tCoopResults& results)
    {
        return std::strtoul(results.m_strKills.c_str(), nullptr, 10);
    }
    // The network id of the program's own hero, as it last told it; -1 before it had one.
    static long OwnHero(const tProcess& side)
    {
        const std::string said = "LAN play: this player's hero is actor ";
        const size_t at = side.m_strOutput.rfind(said);
        return at == std::string::npos
                   ? -1
                   : std::strtol(side.m_strOutput.c_str() + at + said.size(), nullptr, 10);
    }

    // The group gathers at the host's mob of that prefab nearest to the program's hero, the host's hero first
    // (the host announces what its view holds), and the program fells it; done once the host has recorded the
    // kill.
    std::string Kill(tProcess& side, const std::string& prefab, float seconds)
    {
        tProcess& host = *m_aSides.front().second;
        const long hero = OwnHero(side);
        const tCoopSeenWorld world = AskWorld(host);
        const tReportedActor* at = world.Find(hero);
        if (!at)
            return "the host has no hero " + std::to_string(hero);
        const tReportedActor* mob = nullptr;
        for (const tReportedActor& actor : world.m_aActors)
            if (actor.m_strPrefab == prefab && actor.m_strMode == "authority" &&
                (!mob || CoopDistance(actor.m_afAt, at->m_afAt) < CoopDistance(mob->m_afAt, at->m_afAt)))
                mob = &actor;
        if (!mob)
            return "the host has no " + prefab;
        const long id = mob->m_lId;
        const unsigned long before = KillCount(AskResults(host));
        for (auto& [name, program] : m_aSides)
        {
            tProcess& member = *program;
            // A member holds the host's mob once the host's view takes it in.
            const long first = FramesDrawn(member, ProgramDeadline());
            bool held = &member == &host;
            for (long now = first;
                 !held && first >= 0 && now >= 0 && now - first <= long(seconds * kPacedFrames);
                 now = FramesDrawn(member, ProgramDeadline()))
                if (!(held = AskWorld(member).Find(id) != nullptr))
                    Pause(member, 10);
            if (!held)
                return name + " never held the host's " + prefab + " " + std::to_string(id);
            const size_t from = member.m_strOutput.size();
            SendLine(member, "hero to " + std::to_string(id));
            if (!Until(
                    member, [&] { return Seen(member, from, std::regex("the hero stands at")); }, seconds))
                return name + "'s hero was not placed at the " + prefab;
        }
        // Blows a hero can deal (the host refuses more in one), until the host records the kill.
        const long first = FramesDrawn(host, ProgramDeadline());
        for (long now = first; first >= 0 && now >= 0 && now - first <= long(seconds * kPacedFrames);
             now = FramesDrawn(host, ProgramDeadline()))
        {
            SendLine(side, "hit " + std::to_string(id) + " 20");
            Pause(side, 5);
            if (KillCount(AskResults(host)) > before)
                return {};
        }
        return "the host recorded no kill of the " + prefab + " " + std::to_string(id);
    }

    // Every program holds what the host holds: the same level built for itself, every player's hero where its
    // owner has it, and the host's networked actors in the host's view (mobs, their drops, the placed loot)
    // as replicas where the host has them; what is empty when they agree.
    std::string CompareWorlds()
    {
        std::vector<tCoopSeenWorld> worlds;
        for (auto& [name, process] : m_aSides)
        {
            worlds.push_back(AskWorld(*process));
            if (worlds.back().m_aActors.empty())
                return name + " told no world";
        }
        const tCoopSeenWorld& host = worlds.front();
        size_t drawn = 0;
        const std::vector<std::string> level = CoopLevelOf(host, drawn);
        if (level.empty() || drawn == 0)
            return "the host draws no level";
        for (size_t i = 1; i < worlds.size(); ++i)
        {
            const std::vector<std::string> other = CoopLevelOf(worlds[i], drawn);
            std::vector<std::string> apart;
            std::set_symmetric_difference(level.begin(), level.end(), other.begin(), other.end(),
                                          std::back_inserter(apart));
            if (!apart.empty())
                return m_aSides[i].first + "'s level differs from the host's at " + apart.front();
            if (drawn == 0)
                return m_aSides[i].first + " draws none of its level";
        }
        constexpr float kHeroBound = 60.0f; // idle heroes; the reports come a few frames apart
        for (size_t owner = 0; owner < m_aSides.size(); ++owner)
        {
            const long id = OwnHero(*m_aSides[owner].second);
            const tReportedActor* own = worlds[owner].Find(id);
            if (!own || own->m_strMode != "authority")
                return m_aSides[owner].first + " holds no hero " + std::to_string(id) + " of its own";
            for (size_t i = 0; i < worlds.size(); ++i)
            {
                const tReportedActor* seen = worlds[i].Find(id);
                const std::string what = m_aSides[i].first + "'s copy of " + m_aSides[owner].first +
                                         "'s hero " + std::to_string(id);
                if (!seen || seen->m_strMode != (i == owner ? "authority" : "replica"))
                    return what + " is missing or not a replica";
                if (CoopDistance(seen->m_afAt, own->m_afAt) > kHeroBound)
                    return what + " stands " + std::to_string(CoopDistance(seen->m_afAt, own->m_afAt)) +
                           " from where its owner has it";
            }
        }
        // The host's networked actors its view holds: those the host announces to every member (an awake
        // authority whose box, grown by 600, meets the host camera's view); the view reaches well beyond
        // 1,000 along the level either side of the camera. Effect actors (the bullets every program makes
        // from the shots it is told of, the flames played on an actor) are each program's own and not
        // compared.
        const auto inView = [&host](const tReportedActor& actor)
        {
            return actor.m_strMode == "authority" && !actor.Has(" hibernating") && host.m_bCamera &&
                   std::fabs(actor.m_afAt[0] - host.m_afCamera[0]) <= 1000.0f &&
                   std::fabs(actor.m_afAt[2] - host.m_afCamera[2]) <= 700.0f;
        };
        // A mob walks between the reports and a replica glides after it; a pickup lies still once landed.
        const auto bound = [](const tReportedActor& actor)
        { return actor.m_strPrefab.starts_with("pickup_") ? 100.0f : 300.0f; };
        size_t compared = 0;
        for (const tReportedActor& actor : host.m_aActors)
        {
            if (!inView(actor))
                continue;
            ++compared;
            for (size_t i = 1; i < worlds.size(); ++i)
            {
                const tReportedActor* seen = worlds[i].Find(actor.m_lId);
                const std::string what = m_aSides[i].first + "'s copy of the host's " + actor.m_strPrefab +
                                         " " + std::to_string(actor.m_lId);
                if (!seen || seen->m_strMode != "replica")
                    return what + " is missing or not a replica";
                if (CoopDistance(seen->m_afAt, actor.m_afAt) > bound(actor))
                    return what + " stands " + std::to_string(CoopDistance(seen->m_afAt, actor.m_afAt)) +
                           " from where the host has it";
            }
        }
        if (compared == 0)
            return "the host's view holds none of its networked actors";
        constexpr long kHostIds = 0x4000; // the host's block of network ids (slot 0)
        for (size_t i = 1; i < worlds.size(); ++i)
            for (const tReportedActor& actor : worlds[i].m_aActors)
            {
                // Nothing of the host's that the host no longer has, or has elsewhere.
                if (actor.m_strMode == "replica" && actor.m_lId < kHostIds)
                {
                    const tReportedActor* own = host.Find(actor.m_lId);
                    const std::string what = m_aSides[i].first + "'s replica " + std::to_string(actor.m_lId);
                    if (!own || own->m_strMode != "authority")
                        return what + " has no authority on the host";
                    if (CoopDistance(own->m_afAt, actor.m_afAt) > bound(*own))
                        return what + " (the host's " + own->m_strPrefab + ") stands " +
                               std::to_string(CoopDistance(own->m_afAt, actor.m_afAt)) + " from it";
                }
                // Mobs, spawners and pickups are the host's alone: a member that made its own fought or
                // collected a copy of its own.
                const bool owned = actor.m_strMode == "local" || actor.m_strMode == "authority";
                if (owned &&
                    (actor.m_strPrefab.starts_with("mob_") || actor.m_strPrefab.starts_with("spawner_") ||
                     actor.m_strPrefab.starts_with("pickup_")))
                    return m_aSides[i].first + " made " + actor.m_strPrefab + " " +
                           std::to_string(actor.m_lId) + " itself";
            }
        return {};
    }

    // Every program tells the same kills, the same gold of every player in play and the same keys, and its
    // profile counts every kill, for its player's class too; each has written its profile, and the profile
    // read back holds those kills and its own slot's gold as the host saved its record of that slot.
    // Experience is each program's own (it credits only its own hero), and a pickup's reward goes to the
    // heroes still in the level: a hero that boarded the drop pod misses what the others take after it, so
    // the class records' experience is not compared across copies.
    std::string CompareResults()
    {
        std::vector<tCoopResults> all;
        for (auto& [name, process] : m_aSides)
        {
            all.push_back(AskResults(*process));
            if (!all.back().m_bWhole)
                return name + " told no whole results";
        }
        const tCoopResults& host = all.front();
        if (KillCount(host) == 0)
            return "the host recorded no kill";
        for (size_t i = 0; i < all.size(); ++i)
        {
            const tCoopResults& own = all[i];
            const std::string& name = m_aSides[i].first;
            if (own.m_strKills != host.m_strKills)
                return name + " tells kills '" + own.m_strKills + "', the host '" + host.m_strKills + "'";
            if (own.m_aGold != host.m_aGold)
                return name + "'s gold of the players differs from the host's";
            if (own.m_aGold.size() != m_aSides.size())
                return name + " tells the gold of " + std::to_string(own.m_aGold.size()) + " players in play";
            if (own.m_strKeys != host.m_strKeys)
                return name + " tells keys '" + own.m_strKeys + "', the host '" + host.m_strKeys + "'";
            if (own.m_strClass.empty())
                return name + " tells no class of its own player";
            if (own.m_uqKills != host.m_uqKills || own.m_uqClassKills != host.m_uqClassKills)
                return name + "'s profile counts " + std::to_string(own.m_uqKills) + " kills, " +
                       std::to_string(own.m_uqClassKills) + " for its class; the host's " +
                       std::to_string(host.m_uqKills) + ", " + std::to_string(host.m_uqClassKills);
            if (!own.m_bSaved)
                return name + " has not written its profile yet";
        }
        // Every program saved its profile as the mission ended. What the won mission's results fell (the
        // mobs in view) can still leave loot the heroes take, which the next save holds: the saved gold and
        // experience are the mission's end, never more than told now.
        std::vector<tCoopSavedProfile> saved;
        for (size_t i = 0; i < all.size() && i < m_aProfiles.size(); ++i)
        {
            saved.push_back(ReadCoopSavedProfile(m_aProfiles[i]));
            if (!saved.back().m_strFailure.empty())
                return m_aSides[i].first + ": " + saved.back().m_strFailure;
        }
        for (size_t i = 0; i < saved.size(); ++i)
        {
            const tCoopResults& own = all[i];
            const tCoopSavedProfile& profile = saved[i];
            const std::string& name = m_aSides[i].first;
            if (profile.m_uqKills != own.m_uqKills)
                return name + "'s saved profile counts " + std::to_string(profile.m_uqKills) +
                       " kills, its results " + std::to_string(own.m_uqKills);
            const auto record = profile.m_aClasses.find(own.m_strClass);
            if (record == profile.m_aClasses.end())
                return name + "'s saved profile holds no record of its class";
            if (profile.m_aClassKills.at(own.m_strClass) != own.m_uqClassKills)
                return name + "'s saved record of " + own.m_strClass + " counts " +
                       std::to_string(profile.m_aClassKills.at(own.m_strClass)) + " kills, its results " +
                       std::to_string(own.m_uqClassKills);
            const std::array<unsigned long, 3> told = {own.m_aulExperience[0], own.m_aulExperience[1],
                                                       own.m_aulExperience[2]};
            if (record->second > told)
                return name + "'s saved record of its class holds more than its results tell";
            // Its own player's gold: as the host saved its record of that slot, and no more than told now.
            const auto gold = profile.m_aGold.find(own.m_uOwnSlot);
            const auto hostGold = saved.front().m_aGold.find(own.m_uOwnSlot);
            if (gold == profile.m_aGold.end() || hostGold == saved.front().m_aGold.end())
                return name + "'s or the host's saved profile holds no run of slot " +
                       std::to_string(own.m_uOwnSlot);
            if (gold->second != hostGold->second)
                return name + "'s saved run holds " + std::to_string(gold->second) +
                       " gold, the host's record of slot " + std::to_string(own.m_uOwnSlot) + " " +
                       std::to_string(hostGold->second);
            if (gold->second > own.m_aGold.at(own.m_uOwnSlot))
                return name + "'s saved run holds more gold than its results tell";
        }
        return {};
    }

    std::vector<std::pair<std::string, tProcess*>> m_aSides;
    std::vector<size_t> m_auMarks;
    std::vector<std::filesystem::path> m_aProfiles;
};
} // namespace

namespace
{
// A co-op playthrough's program, started at the front end with paced frames: several engines share the
// machine.
tProcess StartCoopProgram(const std::string& folder, const std::string& port, const std::string& name,
                          const std::string& userId, std::string& errors)
{
    errors = folder + "/" + name + "-stderr.txt";
    return StartProgram({MX_KELVARAN_EXECUTABLE},
                        {"KELVARAN_LAN=loopback", "KELVARAN_LAN_PORT=" + port,
                         "XDG_DATA_HOME=" + folder + "/" + name, "KELVARAN_USER_ID=" + userId, "USER=" + name,
                         "KELVARAN_LAN_COMMANDS=1", "KELVARAN_PREVIEW=0", "KELVARAN_UNPACED=0",
                         "KELVARAN_SEED=7"},
                        true, errors);
}

// Runs a co-op script's steps; the first that fails stops the test, with what every program printed.
void PlayCoopScript(const char* script, tCoopPlaythrough& play,
                    const std::vector<std::pair<std::string, tProcess*>>& sides)
{
    std::string error;
    const std::vector<tPlayStep> steps = ReadPlayScript(ScriptPath(script), error);
    ASSERT_FALSE(steps.empty()) << error;
    for (const tPlayStep& step : steps)
    {
        std::printf("%s:%d: %s\n", script, step.m_iLine, step.m_strText.c_str());
        std::fflush(stdout);
        const std::string failure = play.Run(step);
        if (failure.empty())
            continue;
        std::string printed;
        for (const auto& [name, process] : sides)
            printed += "\n" + name + ":\n" + process->m_strOutput;
        FAIL() << script << ":" << step.m_iLine << ": '" << step.m_strText << "': " << failure << printed;
    }
}
} // namespace

// Both programs from start-up through the multiplayer menu and the lobby into one mission, which the host's
// leader ends at the drop pod; both show the results and go on to the hub with nothing of the mission left
// on their stacks, then from the hub's map and pad into the next mission, and neither says more on standard
// error than that it has no sound.
TEST(CoopPlaythrough, TwoProgramsFromTheMultiplayerMenuThroughACoopMissionToTheResultsOnBoth)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    const std::string folder =
        std::string(MX_TEST_BINARY_DIR) + "/test-tmp/playthrough-coop-" + std::to_string(getpid());
    // Fresh user folders on every run, a repeated one too: the comparisons count from new profiles.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string port = LanPortFor("playthrough-coop");
    tLanPair pair;
    pair.m_Host = StartCoopProgram(folder, port, "Hostelle", "8301", pair.m_strHostErrors);
    pair.m_Joiner = StartCoopProgram(folder, port, "Bram", "8302", pair.m_strJoinerErrors);
    ASSERT_GT(pair.m_Host.m_iPid, 0);
    ASSERT_GT(pair.m_Joiner.m_iPid, 0);
    const std::vector<std::pair<std::string, tProcess*>> sides = {{"host", &pair.m_Host},
                                                                  {"joiner", &pair.m_Joiner}};
    tCoopPlaythrough play(sides);
    play.SetProfiles({std::filesystem::path(folder) / "Hostelle" / "Kelvaran" / "8301" / "savegamev2.dat",
                      std::filesystem::path(folder) / "Bram" / "Kelvaran" / "8302" / "savegamev2.dat"});
    PlayCoopScript("coop.play", play, sides);
    if (HasFatalFailure())
        return;
    const tDeadline deadline = ProgramDeadline();
    EXPECT_EQ(StopProgram(pair.m_Host, deadline), 0);
    EXPECT_EQ(StopProgram(pair.m_Joiner, deadline), 0);
    // What each printed, beside its standard error, for a warning to be read against the steps.
    std::ofstream(folder + "/Hostelle-stdout.txt") << pair.m_Host.m_strOutput;
    std::ofstream(folder + "/Bram-stdout.txt") << pair.m_Joiner.m_strOutput;
    EXPECT_TRUE(UnexpectedErrorEntries(pair.m_strHostErrors).empty());
    EXPECT_TRUE(UnexpectedErrorEntries(pair.m_strJoinerErrors).empty());
}

namespace
{
// Programs of a test; one that stopped early leaves none behind.
struct tProgramGroup
{
    tProgramGroup() = default;
    tProgramGroup(const tProgramGroup&) = delete;
    tProgramGroup& operator=(const tProgramGroup&) = delete;
    ~tProgramGroup()
    {
        for (tProcess& program : m_aPrograms)
            KillProgram(program);
    }
    std::vector<tProcess> m_aPrograms;
    std::vector<std::string> m_astrErrors;
};
} // namespace

// Four programs, a full group: the host hosts and three joiners find its game one after another, all four
// go through one mission to its results, on to the hub and into the next mission, each with the whole
// group's heroes in its world
// and nothing of the mission left on its stack; each saved its profile, and none says more on standard
// error than that it has no sound.
TEST(CoopPlaythrough, FourProgramsThroughACoopMissionToTheResultsTheHubAndTheNextMissionOnEveryOne)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    const std::string folder =
        std::string(MX_TEST_BINARY_DIR) + "/test-tmp/playthrough-coop4-" + std::to_string(getpid());
    // Fresh user folders on every run, a repeated one too: the comparisons count from new profiles.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string port = LanPortFor("playthrough-coop4");
    const char* const names[] = {"Hostelle", "Bram", "Cato", "Dara"};
    const char* const sideNames[] = {"host", "joiner", "joiner2", "joiner3"};
    tProgramGroup group;
    group.m_aPrograms.resize(4);
    group.m_astrErrors.resize(4);
    std::vector<std::pair<std::string, tProcess*>> sides;
    for (size_t i = 0; i < 4; ++i)
    {
        group.m_aPrograms[i] =
            StartCoopProgram(folder, port, names[i], std::to_string(8311 + i), group.m_astrErrors[i]);
        ASSERT_GT(group.m_aPrograms[i].m_iPid, 0) << names[i];
        sides.emplace_back(sideNames[i], &group.m_aPrograms[i]);
    }
    tCoopPlaythrough play(sides);
    std::vector<std::filesystem::path> profiles;
    for (size_t i = 0; i < 4; ++i)
        profiles.push_back(std::filesystem::path(folder) / names[i] / "Kelvaran" / std::to_string(8311 + i) /
                           "savegamev2.dat");
    play.SetProfiles(profiles);
    PlayCoopScript("coop4.play", play, sides);
    if (HasFatalFailure())
        return;
    const tDeadline deadline = ProgramDeadline();
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(StopProgram(group.m_aPrograms[i], deadline), 0) << names[i];
        std::ofstream(folder + "/" + names[i] + "-stdout.txt") << group.m_aPrograms[i].m_strOutput;
        EXPECT_TRUE(UnexpectedErrorEntries(group.m_astrErrors[i]).empty()) << names[i];
        // Each copy keeps its own player's progress in its own user folder.
        const std::filesystem::path save = std::filesystem::path(folder) / names[i] / "Kelvaran" /
                                           std::to_string(8311 + i) / "savegamev2.dat";
        std::error_code noFile;
        const bool saved = std::filesystem::file_size(save, noFile) > 0 && !noFile;
        EXPECT_TRUE(saved) << names[i] << " saved no profile at " << save;
    }
}
