#include "MXLanPlay.h"
#include "MXLanPlayWorldReport.h"
#include "MXLaunchEnvironment.h"

#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Foundation/MXStringUtils.h"
#include "Framework/MXActorReactionHandler.h"
#include "Framework/MXFramework.h"
#include "Interface/MXInterface.h"
#include "Movie/MXMovie.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformUser.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorCallbacks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"
#include "world/MXWorldNetworkMessages.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// Replicas that move further than this within one frame are reported: the rover's own pace never does.
constexpr float kReportedStep = 100.0f;
constexpr size_t kLongestCommand = 200;

// Tells the damage one of our spawned actors takes, with the members a peer's hit carries and the health a
// mob has left after it.
class tDamageReport final : public MXActorReactionHandler
{
public:
    explicit tDamageReport(MXActorEntry* actor) : m_pActor(actor)
    {
        if (auto* trigger = TriggerOf(actor))
            trigger->AddListener(this);
    }
    tDamageReport(const tDamageReport&) = delete;
    tDamageReport& operator=(const tDamageReport&) = delete;
    ~tDamageReport() override
    {
        if (auto* trigger = TriggerOf(m_pActor))
            trigger->RemoveListener(this);
    }

    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() || !payload)
            return;
        const auto& damage = *static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload);
        const auto* mob = m_pActor->GetActorCode<GHActorCode_GenericMob>();
        std::printf(
            "LAN play: actor %u took %.1f damage (player %u, force class %d, value %.1f, elements %u, "
            "friendly %d), health %.1f\n",
            m_pActor->m_usNetworkId, damage.m_fAmount, damage.m_uiPlayerIndex,
            static_cast<int>(damage.m_eForceClass), damage.m_fForceValue, damage.m_uiElementMask,
            damage.m_bPlayerFriendly ? 1 : 0, mob ? mob->m_fCurrentHealth : 0.0f);
        std::fflush(stdout);
    }

    MXActorEntry* m_pActor;

private:
    static MXActorTrigger* TriggerOf(MXActorEntry* actor)
    {
        auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
        return triggers ? triggers->GetTrigger<GHActorTrigger_TakeDamage>() : nullptr;
    }
};

MXWorld* LanPlayWorld()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    return gameLogic ? gameLogic->GetWorld() : nullptr;
}

class MXLanPlay final : public MXPlatformServices_Matchmaking_CreateSessionCallback,
                        public MXPlatformMatchmaking_JoinSessionCallback,
                        public MXPlatformMatchmaking_GameInviteCallback,
                        public MXNetworkDatagramCallback,
                        public MXPlatformNetworkSessionDestroyCallback,
                        public MXFrameworkEventCallback,
                        public MXActorDestroyCallback,
                        public MXActorReactionHandler,
                        public MXGameStateCallback
{
public:
    MXLanPlay(MXPlatformServiceMatchmaking* matchmaking, bool takesCommands)
        : m_pMatchmaking(matchmaking), m_bReadsCommands(takesCommands)
    {
    }

    void OnSessionCreated(MXPlatformNetworkSession* session) override
    {
        Say("hosting lobby %llu", static_cast<unsigned long long>(session->GetSessionHandle()));
        // The game session hears of everything first; what it made of it is reported after.
        if (GHGameSession* game = GHGameSession::GetInstance())
            game->BecomeHost(session);
        Watch(session);
    }
    void OnCreateSessionError(int32_t code) override { Say("could not host a lobby (error %d)", code); }
    void OnGameInviteReceived() override
    {
        if (m_bJoining)
            return;
        m_bJoining = true;
        const int32_t started = m_pMatchmaking->JoinMultiplayerSessionAsync(0, this);
        if (started != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
            Say("could not join the lobby (error %d)", started);
    }
    void OnSessionJoined(MXPlatformNetworkSession* session) override
    {
        Say("joined lobby %llu", static_cast<unsigned long long>(session->GetSessionHandle()));
        if (GHGameSession* game = GHGameSession::GetInstance())
            game->JoinAsClient(session);
        Watch(session);
    }
    void OnJoinSessionError(int32_t code) override { Say("could not join the lobby (error %d)", code); }

    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override
    {
        const char* name = sender ? sender->GetName().c_str() : "?";
        GHGameSession* game = GHGameSession::GetInstance();
        if (type == MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType())
        {
            Say("player %s completed the handshake", name);
            if (game && game->GetCoopSession().GetSlotOfPeer(sender) < GHGameSession::kPlayerSlots)
                Say("player %s plays slot %u", name, game->GetCoopSession().GetSlotOfPeer(sender));
        }
        else if (type == MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType())
            Say("player %s left", name);
        else if (type == GHGameSession_Datagram_S2P_PlayerStartPosition::GetReflectedDataType())
        {
            // Only the host gives slots; the game session ignores anyone else's word, and so does this.
            if (IsFromHost(sender))
                OnSlotGiven(game);
        }
        else if (type == GHGameSession_Datagram_S2P_RegisterPlayerName::GetReflectedDataType())
            ReportNames(game);
        else if (type == MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType())
        {
            if (IsFromHost(sender) && FirstFrom(m_aWorldStates, sender))
                Say("world state from the host %s", name);
        }
        else if (type == MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType())
        {
            if (FirstFrom(m_aHeartbeats, sender))
                Say("heartbeat from %s", name);
        }
        else if (type == MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType())
        {
            if (FirstFrom(m_aAnswers, sender))
                Say("heartbeat answer from %s", name);
        }
        else if (type == MXNetworkMessage_UpdateWorldState::GetReflectedDataType())
            ReportReplicas(*static_cast<MXNetworkMessage_UpdateWorldState*>(object), sender);
        else if (type == MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType())
            ReportKeyframe(*static_cast<MXNetworkMessage_Keyframe_UpdateWorldState*>(object), sender);
        else if (type == MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType())
            ReportSnapshot(*static_cast<MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot*>(object), sender);
        else if (type ==
                 GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus::GetReflectedDataType())
        {
            const auto& status =
                *static_cast<const GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus*>(object);
            Say("%s tells slot %u's level-end prompt %s", name, static_cast<unsigned>(status.m_uiPlayerIndex),
                status.m_bShow ? "shown" : "hidden");
        }
    }
    void OnNetworkSessionDestroyed(MXPlatformNetworkSession*) override
    {
        m_pSession = nullptr;
        Say("left the session");
    }
    // A session that ended without this player's choice returns to the main menu with its reason.
    void OnGameStateChanged(MXGameState* top) override
    {
        const auto* menu = dynamic_cast<const GHGameStateInterface_MainMenu*>(top);
        if (menu && !menu->m_strPendingErrorText.empty())
            Say("the main menu shows \"%s\"", menu->m_strPendingErrorText.c_str());
        // A test driving the menus by keys waits for the screens by these lines.
        const std::string name = top ? top->GetType()->m_strName : "(none)";
        if (m_bReadsCommands && name != m_strLastState)
        {
            m_strLastState = name;
            Say("state %s", name.c_str());
        }
    }
    static MXGameStateManager* States()
    {
        MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
        return gameLogic ? gameLogic->GetGameStateManager() : nullptr;
    }

    // The top game state when it is of type T, or null.
    template <typename T> static const T* TopState()
    {
        MXGameStateManager* states = States();
        return states ? dynamic_cast<const T*>(states->GetTopState()) : nullptr;
    }

    // The movie runtime a state shows, or null before it has one.
    template <typename T> static MXMovie* MovieOf(const T* state)
    {
        auto* movie = state ? dynamic_cast<MXMovieInstance*>(state->GetMovie()) : nullptr;
        return movie ? movie->FindMovie() : nullptr;
    }

    // Once a frame, on the main thread between the processes' updates.
    void OnFrameworkEvent(uint32_t eventIndex, void*) override
    {
        if (eventIndex != FRAMEWORK_EVENT_PIPELINE_FRAME_START)
            return;
        ReportReplicaSteps();
        ReportKeys();
        ReportOwnHero();
        ReportGold();
        if (!m_bReadsCommands)
            return;
        ReportMission();
        ReportListedGames();
        ReportMainMenuFocus();
        ReportLobby();
        ReportHeroes();
        ReportPlayers();
        ReportPerkFirings();
        ReleaseTappedKeys();
        ReadCommands();
    }

    // Which button the main menu's focus frame stands on, each time that changes: the focus also moves by
    // itself (a rejoin search that finds a game puts it on "rejoin"), so a test walks it by these lines.
    void ReportMainMenuFocus()
    {
        MXMovie* runtime = MovieOf(TopState<GHGameStateInterface_MainMenu>());
        tMovieDisplayInfo focus;
        if (!runtime || !runtime->GetDisplayInfo("menu.focus", focus) || !focus.m_bVisible)
        {
            m_strMainMenuFocus.clear();
            return;
        }
        static constexpr const char* kButtons[] = {
            "continue", "rejoin",       "singleplayer",          "multiplayer",
            "unlocks",  "storyunlocks", "multiplayerQuickMatch", "multiplayerCustomMatch",
            "options",  "exit",         "switchprofile"};
        std::string focused;
        for (const char* key : kButtons)
        {
            tMovieDisplayInfo button;
            const std::string path = std::string("menu.button_") + key;
            if (!runtime->GetDisplayInfo(path.c_str(), button) || !button.m_bVisible)
                continue;
            // The frame sits just above and left of its button: a little more so beside a side button.
            const bool side = button.m_dX > 0.0;
            if (std::fabs(focus.m_dY - (button.m_dY - (side ? 6.0 : 2.0))) < 1.0 &&
                std::fabs(focus.m_dX - (side ? button.m_dX - 6.0 : -4.0)) < 1.0)
                focused = key;
        }
        if (focused.empty() || focused == m_strMainMenuFocus)
            return;
        m_strMainMenuFocus = focused;
        Say("the main menu's focus is on %s", focused.c_str());
    }

    // The games the online menu shows, as the player reads them, each time the list changes.
    void ReportListedGames()
    {
        const auto* online = TopState<GHGameStateInterface_Multiplayer>();
        MXMovie* runtime = MovieOf(online);
        if (!runtime)
        {
            m_pReadyOnlineMenu = nullptr;
            return;
        }
        // Keys pressed before the movie's first frame go nowhere: a test waits for this line. The first frame
        // puts the focus frame on the first button.
        tMovieDisplayInfo focus;
        if (!runtime->GetDisplayInfo("focus", focus) || focus.m_dX <= 0.0)
            return;
        if (m_pReadyOnlineMenu != online)
        {
            m_pReadyOnlineMenu = online;
            m_strOnlineFocus.clear();
            Say("the online menu is ready");
        }
        // Where the focus frame stands: on a button of the left column (70 apart) or a listed game (60
        // apart), so that a test moves it until it is where it wants it.
        const bool onButton = focus.m_dX < 500.0;
        const long row = std::lround((focus.m_dY - (onButton ? 184.0 : 244.0)) / (onButton ? 70.0 : 60.0));
        const std::string focused = std::string(onButton ? "button " : "game ") + std::to_string(row);
        if (focused != m_strOnlineFocus)
        {
            m_strOnlineFocus = focused;
            Say("the online menu's focus is on %s", focused.c_str());
        }
        std::string listed;
        constexpr int kRows = 8;
        for (int row = 0; row < kRows; ++row)
        {
            std::string text;
            const std::string path = "list.row" + std::to_string(row);
            tMovieDisplayInfo info;
            if (!runtime->GetDisplayInfo(path.c_str(), info) || !info.m_bVisible ||
                !runtime->GetText((path + ".label").c_str(), false, text))
                continue;
            listed += (listed.empty() ? "\"" : ", \"") + Printable(text) + "\"";
        }
        if (listed == m_strListedGames)
            return;
        m_strListedGames = listed;
        if (!listed.empty())
            Say("the online menu lists %s", listed.c_str());
    }

    // The lobby's columns as this machine shows them (class and readiness), each time they change.
    void ReportLobby()
    {
        const auto* lobby = TopState<GHGameStateInterface_MultiplayerCharSelection>();
        const GHInterfaceCode_MultiplayerCharSelection* code = lobby ? lobby->GetCode() : nullptr;
        if (!code)
            return;
        std::string line;
        for (uint32_t slot = 0; slot < GHInterfaceCode_MultiplayerCharSelection::kSlots; ++slot)
        {
            const GHProjectData_HeroClass* heroClass = code->GetSlotClass(slot);
            line += (slot ? ", " : "") + std::to_string(slot) + "=" +
                    (heroClass ? Printable(heroClass->m_strName) : "-") +
                    (code->IsReady(slot) ? " ready" : "");
        }
        if (line == m_strLobby)
            return;
        m_strLobby = line;
        Say("lobby %s", line.c_str());
    }

    // How many heroes the world holds, each time that changes: our own and the other players' replicas, as
    // the game finds them by the network ids of the players' slots (a replica has no hero code).
    void ReportHeroes()
    {
        MXWorld* world = LanPlayWorld();
        GHGameSession* game = GHGameSession::GetInstance();
        int heroes = 0;
        if (world)
            for (MXActorEntry* actor : world->GetAllActors())
                heroes += actor->GetActorCode<GHActorCode_Hero>() && !actor->m_bDestructionQueued;
        if (world && game)
            for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            {
                MXActorEntry* hero = game->GetPlayer(static_cast<int32_t>(slot), true);
                heroes += hero && hero->IsReplica() && !hero->m_bDestructionQueued;
            }
        if (heroes == m_iLastHeroes)
            return;
        m_iLastHeroes = heroes;
        Say("%d heroes in the world", heroes);
    }

    // How many players the session counts (what per-player loot and scaling go by), each time that changes.
    void ReportPlayers()
    {
        GHGameSession* game = GHGameSession::GetInstance();
        const int players = game ? game->GetNumPlayers() : -1;
        if (players == m_iLastPlayers)
            return;
        m_iLastPlayers = players;
        if (game)
            Say("%d players in the session", players);
    }

    // How often each of this player's perks has fired in the run, each time a count changes.
    void ReportPerkFirings()
    {
        GHGameSession* game = GHGameSession::GetInstance();
        GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
        const GHPlayerRunData* run =
            data ? data->m_ppRunData[game->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots] : nullptr;
        if (!run)
            return;
        for (const GHPerkRunData* perk : run->m_aPerkRunData)
        {
            if (!perk)
                continue;
            auto& last = m_aPerkFirings[perk->m_strPerkName];
            if (last == perk->m_TriggerCount)
                continue;
            last = perk->m_TriggerCount;
            Say("perk %s fired %u times", Printable(perk->m_strPerkName).c_str(), last);
        }
    }

    void OnActorDestroyed(MXActorEntry* entry) override
    {
        std::erase(m_apWatchedContacts, entry);
        std::erase_if(m_apDamageReports, [entry](const auto& report) { return report->m_pActor == entry; });
        auto seen = std::find_if(m_aReplicas.begin(), m_aReplicas.end(),
                                 [&](const tSeenReplica& r) { return r.m_pEntry == entry; });
        if (seen == m_aReplicas.end())
            return;
        Say("replica %u went", seen->m_usId);
        m_aReplicas.erase(seen);
    }

    void Leave(MXPlatformServiceLan* services)
    {
        // The replicas outlive this object: they must not call it back.
        for (const tSeenReplica& replica : m_aReplicas)
            replica.m_pEntry->RemoveDestroyCallback(this);
        m_aReplicas.clear();
        for (MXActorEntry* actor : m_apWatchedContacts)
        {
            actor->RemoveDestroyCallback(this);
            if (auto* contact = ContactTriggerOf(actor))
                contact->RemoveListener(this);
        }
        m_apWatchedContacts.clear();
        m_apDamageReports.clear();
        if (m_pSession)
        {
            for (MXReflectedDataType* type : WatchedTypes())
                m_pSession->UnregisterForNetworkDatagram(type, this);
            // On purpose: no lost-connection message.
            if (GHGameSession* game = GHGameSession::GetInstance())
                game->GetCoopSession().LeaveNetworkSession();
            else
                m_pMatchmaking->LeaveSession();
            // The next platform update ends the session, which tells the other members.
            services->Update();
        }
        ReleaseLocalPlayer();
    }

    // The local player engages the first controller, as the start screen has it do, and plays slot 0.
    void EngageLocalPlayer(MXPlatformServiceLan* services)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        MXPlatformServiceUser* users = services->GetUserService();
        MXPlatformServiceInput* input = services->GetInputService();
        if (!game || !users || !input || users->GetFirstActivePlayer())
            return;
        std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
        input->GetControllers(controllers);
        if (controllers.empty())
        {
            Say("no controller for the local player");
            return;
        }
        m_pLocalPlayer = users->CreatePlayer(users->GetLocalUser(), controllers.front().get());
        if (m_pLocalPlayer && !game->AddUIPlayer(m_pLocalPlayer))
            ReleaseLocalPlayer();
        m_pUsers = users;
    }

private:
    void ReleaseLocalPlayer()
    {
        if (!m_pLocalPlayer)
            return;
        if (GHGameSession* game = GHGameSession::GetInstance();
            game && game->GetPlatformPlayer(0) == m_pLocalPlayer)
            game->RemoveUIPlayer(0);
        if (m_pUsers)
            m_pUsers->RemovePlayer(m_pLocalPlayer);
        delete m_pLocalPlayer;
        m_pLocalPlayer = nullptr;
    }
    // The host gave this client its slot: the character selection would now make the players known.
    void OnSlotGiven(GHGameSession* game)
    {
        if (!game || m_bSlotReported)
            return;
        m_bSlotReported = true;
        const uint32_t slot = game->GetLocalPlayerIndex();
        Say("this player plays slot %u", slot);
        game->RegisterPlayerName(slot);
        game->GetCoopSession().SendRequestPlayers();
        ReportNames(game);
    }
    // Every slot's name as this peer knows it, each time that changes.
    void ReportNames(GHGameSession* game)
    {
        if (!game)
            return;
        std::string line;
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
        {
            std::string name;
            if (!MXWideToUtf8(game->GetPlayerName(slot).c_str(), name))
                name.assign(1, '?'); // not `= "?"`: GCC 12 warns of an overlapping copy there
            if (slot)
                line += ", ";
            line += std::to_string(slot) + "=" + name;
        }
        if (line == m_strLastNames)
            return;
        m_strLastNames = line;
        Say("names %s", line.c_str());
    }
    struct tSeenReplica
    {
        uint16_t m_usId;
        MXActorEntry* m_pEntry;
        MXPlatformNetworkPlayerHandle* m_pOwner;
        MXVector3 m_vFirst;
        MXVector3 m_vLast; // where it stood in the previous frame
        bool m_bMoved;
        bool m_bVelocityShown;
        bool m_bTriggerShown = false;
        bool m_bParticlesShown = false;
        bool m_bSoundShown = false;
    };
    tSeenReplica* FindReplica(uint16_t id)
    {
        auto seen = std::find_if(m_aReplicas.begin(), m_aReplicas.end(),
                                 [&](const tSeenReplica& r) { return r.m_usId == id; });
        return seen == m_aReplicas.end() ? nullptr : &*seen;
    }

    // An update names replicas built from earlier keyframes: where each first stood, and that it moved.
    void ReportReplicas(const MXNetworkMessage_UpdateWorldState& message,
                        MXPlatformNetworkPlayerHandle* sender)
    {
        MXWorld* world = LanPlayWorld();
        if (!world)
            return;
        constexpr float kMovedFar = 20.0f;
        const char* owner = sender ? sender->GetName().c_str() : "?";
        for (const tNetworkUpdate_ActorState& update : message.m_aUpdateActors)
        {
            MXActorEntry* replica = world->GetActorByNetworkId(update.m_usActorNetworkId);
            if (!replica || !replica->IsReplica())
                continue;
            const MXVector3& at = replica->m_vPosition;
            tSeenReplica* seen = FindReplica(update.m_usActorNetworkId);
            if (!seen)
            {
                m_aReplicas.push_back({update.m_usActorNetworkId, replica, sender, at, at, false, false});
                replica->AddDestroyCallback(this);
                Say("replica %u of %s at (%.0f, %.0f, %.0f)", update.m_usActorNetworkId, owner, at.x, at.y,
                    at.z);
            }
            else if (!seen->m_bMoved && (at - seen->m_vFirst).Length() > kMovedFar)
            {
                seen->m_bMoved = true;
                Say("replica %u moved to (%.0f, %.0f, %.0f)", update.m_usActorNetworkId, at.x, at.y, at.z);
            }
        }
    }

    // A far move of the authority shows as one step (a snap) or as several (a glide).
    void ReportReplicaSteps()
    {
        for (tSeenReplica& replica : m_aReplicas)
        {
            const MXVector3& at = replica.m_pEntry->m_vPosition;
            const float step = (at - replica.m_vLast).Length();
            if (step > kReportedStep)
                Say("replica %u stepped %.0f units to (%.0f, %.0f, %.0f)", replica.m_usId, step, at.x, at.y,
                    at.z);
            // The replica's motion carries the velocity of its glide: shown in a frame it glided, since a
            // glide that ended before the next update leaves it at rest.
            const auto* motion = replica.m_pEntry->GetComponent<MXActorComponent_Motion>();
            if (replica.m_bMoved && !replica.m_bVelocityShown && motion && step > 0.0f &&
                motion->m_vVelocity.LengthSquared() > 0.0f)
            {
                replica.m_bVelocityShown = true;
                Say("replica %u velocity (%.0f, %.0f, %.0f)", replica.m_usId, motion->m_vVelocity.x,
                    motion->m_vVelocity.y, motion->m_vVelocity.z);
            }
            replica.m_vLast = at;
            ReportReplicaParts(replica);
        }
    }

    // What the replica's shapes and sounds do, each once: a trigger in the physics under its tags, the
    // particle system it shows, the sound it plays.
    static void ReportReplicaParts(tSeenReplica& replica)
    {
        const MXActorEntry& actor = *replica.m_pEntry;
        const auto* shape = actor.GetComponent<MXActorComponent_TriggerShape>();
        if (!replica.m_bTriggerShown && shape && !shape->GetPhysicsTriggers().empty())
        {
            replica.m_bTriggerShown = true;
            std::string tags;
            for (const MXProjectData_ContactTagRef* entry : shape->m_apContactTags)
                if (entry && entry->m_pTag)
                    tags += " " + entry->m_pTag->m_strName;
            Say("replica %u carries a trigger tagged%s", replica.m_usId, tags.c_str());
        }
        const auto* particles = actor.GetComponent<MXActorComponent_ParticleShape>();
        if (!replica.m_bParticlesShown && particles && particles->GetParticleEffect() &&
            particles->GetParticleSystem())
        {
            replica.m_bParticlesShown = true;
            Say("replica %u shows particle system %s", replica.m_usId,
                particles->GetParticleSystem()->m_strName.c_str());
        }
        if (replica.m_bSoundShown)
            return;
        const auto* sound3D = actor.GetComponent<MXActorComponent_SoundSource3D>();
        const auto* sound2D = actor.GetComponent<MXActorComponent_SoundSource2D>();
        const MXProjectData_Core_Raw_AudioSoundEntry* sample =
            sound3D && sound3D->m_pProxy     ? sound3D->m_pSample
            : sound2D && sound2D->m_bStarted ? sound2D->m_pSample
                                             : nullptr;
        if (!sample)
            return;
        replica.m_bSoundShown = true;
        Say("replica %u plays sound %s", replica.m_usId, sample->m_strName.c_str());
    }

    static MXActorTrigger_TriggerShapeContact* ContactTriggerOf(MXActorEntry* actor)
    {
        auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
        return triggers ? triggers->GetTrigger<MXActorTrigger_TriggerShapeContact>() : nullptr;
    }
    // Our own actor's trigger shape reports who enters and leaves it.
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
            return;
        const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        if (contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kStay)
            return;
        const bool replica = contact.m_pActorB && contact.m_pActorB->IsReplica();
        Say("actor %u: %s %u %s", contact.m_ulNetworkIdActorA, replica ? "replica" : "actor",
            contact.m_ulNetworkIdActorB,
            contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter ? "entered" : "left");
    }

    void ReportKeyframe(const MXNetworkMessage_Keyframe_UpdateWorldState& message,
                        MXPlatformNetworkPlayerHandle* sender)
    {
        for (const uint16_t id : message.m_ausDeletedActors)
            if (const tSeenReplica* seen = FindReplica(id); seen && seen->m_pOwner == sender)
                Say("a keyframe from %s removes replica %u", sender->GetName().c_str(), id);
    }

    void ReportSnapshot(const MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot& message,
                        MXPlatformNetworkPlayerHandle* sender)
    {
        for (const tSeenReplica& seen : m_aReplicas)
            if (seen.m_pOwner == sender &&
                std::find(message.m_ausActiveActors.begin(), message.m_ausActiveActors.end(), seen.m_usId) ==
                    message.m_ausActiveActors.end())
                Say("a snapshot from %s leaves out replica %u", sender->GetName().c_str(), seen.m_usId);
    }

    // KELVARAN_LAN_COMMANDS=1: lines on standard input act on this program's own networked actors and on the
    // run's keys, so that a test (or a developer) can make the other members' replicas appear, move far and
    // go, and see a payment reach every member:
    //   spawn <prefab>                 a replicated actor of that prefab at the origin; what enters and
    //                                  leaves its trigger shape and the damage it takes are reported
    //   move <id> <dx> <dy> <dz>       moves our authority with that network id by the offset
    //   shoot <id> <pattern> <angle>   our authority with that network id fires the shot pattern from where
    //                                  it stands at the angle (degrees, 0 along +x, 90 up), as a player's
    //                                  shot
    //   remove <id>                    removes our authority with that network id
    //   where <id>                     tells where the actor or replica with that network id stands (and
    //                                  our own actor's prefab)
    //   key <name> down|up             presses or lets go a keyboard key (SDL's key names: D, Space)
    //   tap <name>                     presses a key and lets it go two frames later
    //   keys <kind> <amount>           the run's treasure keys of a kind (0-2) change by the amount, as an
    //                                  item purchase pays them: a client only pays (a negative amount)
    //   hit <id> <amount>              this player hits the actor (ours or a replica) for the amount
    //   bid <pickup> <hero>            bids for the pickup (ours or a replica) in the name of that hero,
    //                                  whoever plays it, with this player's gold and run
    //   level                          tells the assembled level: every chunk and dressing slot, where it
    //                                  stands and what it chose, in creation order
    //   hero to <id>                   our hero stands where the actor or replica with that network id stands
    //   hero dies                      our hero takes a blow past its health
    //   hero guarded | hero unguarded  our hero takes no damage, or takes it again (the debug
    //                                  invulnerability), so that a test can keep it among the mobs
    //   inspect                        opens the actor inspector over the running state (Escape ends it)
    //   interact <id> as <hero>        fires the interface activation at the actor with that network id
    //                                  naming that hero, as a hero pressing Interact does (a lying peer names
    //                                  another's)
    //   objectives                     the host counts every primary objective of the mission complete
    //   arc                            tells the arc connector's point, its players' centre and its closest
    //                                  player
    //   actor of <prefab>              tells the network id of the first actor of our world built from the
    //                                  prefab (a level's platform, a taxi)
    //   hero on <id>                   our hero stands on top of the actor or replica with that network id
    //   count <prefab>                 tells how many actors this program built from that prefab and keeps
    //                                  (a replica is built from its parts and names no prefab)
    //   send start | send mission      sends the mission state to the peers, or a mission to play, as only
    //                                  the host may: a client's is refused by the host
    //   perk <name>                    this player's hero class takes a pick of the named perk; how often
    //                                  each of its perks fired in the run is reported as it changes
    //   forge damage <id> <amount> <player> <kill>
    //                                  fires a hit at the actor naming any player, amount (nan, -5 ...) and
    //                                  kill flag, as a hostile peer would
    //   forge contact <id>             fires our hero's coming into the actor's trigger, wherever it stands
    //   forge invulnerable <id> | forge victory <id>
    //                                  fires what only the host may send at the actor (a hero)
    //   forge gold <id> <amount>       fires a gold gain at the actor (a hero)
    //   forge transaction <id> <cost>  fires a pickup sale costing gold at the actor (a hero), no bid asked
    //   forge status <hero> <gold> <health>
    //                                  sends this slot's status naming that hero, gold and health
    //   forge class <name>             tells the peers this player's hero class
    //   forge buzzsaw <count> <up>     sends that many buzzsaw requests for our hero at once, that far
    //                                  above where the ability puts it
    //   forge bars <count>             sends that many enemy health bars, ids 0 and up
    //   forge intro <count>            tells the peers that many times of our hero at the first boss
    //                                  introduction zone of the world, without going there
    //   forge players <count>          sends that many requests for the players at once
    //   forge shots <count>            sends that many full batches of shots from our hero at once
    //   forge debris <mesh> <count>    tells the peers that many times of a prop broken into that mesh at our
    //                                  hero's place (the origin without one)
    //   ledger                         tells each slot's hero, gold and health as this program records
    //                                  them, and whether our own hero is invulnerable
    //   upgrade <name>                 this player's run takes the named meta upgrade and the HUD lists it,
    //                                  as taking its pickup does
    void ReadCommands()
    {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        while (poll(&input, 1, 0) > 0)
        {
            char buffer[512];
            const ssize_t size = read(STDIN_FILENO, buffer, sizeof(buffer));
            if (size <= 0)
            {
                // Closed or unreadable: nothing more will come.
                m_bReadsCommands = false;
                return;
            }
            for (ssize_t i = 0; i < size; ++i)
            {
                if (buffer[i] != '\n')
                {
                    if (m_strCommand.size() < kLongestCommand)
                        m_strCommand += buffer[i];
                    continue;
                }
                RunCommand(m_strCommand);
                m_strCommand.clear();
            }
        }
    }

    void RunCommand(const std::string& line)
    {
        MXWorld* world = LanPlayWorld();
        char prefab[kLongestCommand + 1] = {};
        unsigned id = 0;
        float dx = 0.0f, dy = 0.0f, dz = 0.0f;
        char rest = 0;
        if (MXRunWorldReportCommand(line))
            return;
        if (std::sscanf(line.c_str(), "spawn %200s %c", prefab, &rest) == 1)
        {
            auto* data = MXProjectData_Core_Raw_ActorPrefab::FindByName(prefab);
            if (!data || !world)
            {
                Say("cannot spawn '%s': %s", Printable(prefab).c_str(),
                    world ? "no such prefab" : "no world yet");
                return;
            }
            // Replicated whatever the prefab says: a mob the level keeps local is still the peers' to see.
            const int32_t authority = ACTOR_NETWORK_AUTHORITY;
            MXActorEntry* actor = world->CreateActor(data, nullptr, nullptr, true, &authority, false);
            if (!actor)
            {
                Say("cannot spawn '%s'", Printable(prefab).c_str());
                return;
            }
            Say("spawned %s as actor %u", Printable(prefab).c_str(), actor->m_usNetworkId);
            if (auto* contact = ContactTriggerOf(actor))
            {
                contact->AddListener(this);
                actor->AddDestroyCallback(this);
                m_apWatchedContacts.push_back(actor);
                m_apDamageReports.push_back(std::make_unique<tDamageReport>(actor));
            }
        }
        else if (line.rfind("shoot ", 0) == 0)
            RunShootCommand(world, line);
        else if (std::sscanf(line.c_str(), "move %u %f %f %f %c", &id, &dx, &dy, &dz, &rest) == 4 &&
                 std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz))
        {
            MXActorEntry* actor = OwnAuthority(world, id);
            auto* transform = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
            if (!transform)
            {
                Say("no authority %u with a transform to move", id);
                return;
            }
            transform->m_vPosition += MXVector3(dx, dy, dz);
            actor->SetPosition(transform->m_vPosition, true);
            const MXVector3& at = transform->m_vPosition;
            Say("moved authority %u to (%.0f, %.0f, %.0f)", id, at.x, at.y, at.z);
        }
        else if (char key[32] = {}, way[8] = {};
                 std::sscanf(line.c_str(), "key %31s %7s %c", key, way, &rest) == 2)
            PushKey(key, way);
        else if (char key[32] = {}; std::sscanf(line.c_str(), "tap %31s %c", key, &rest) == 1)
            TapKey(key);
        else if (std::sscanf(line.c_str(), "where %u %c", &id, &rest) == 1)
            SayWhere(world, id);
        else if (unsigned second = 0; std::sscanf(line.c_str(), "where %u %u %c", &id, &second, &rest) == 2)
        {
            // Both told from the same frame, so that moving actors can be compared.
            SayWhere(world, id);
            SayWhere(world, second);
        }
        else if (std::sscanf(line.c_str(), "remove %u %c", &id, &rest) == 1)
        {
            MXActorEntry* actor = OwnAuthority(world, id);
            if (!actor)
            {
                Say("no authority %u to remove", id);
                return;
            }
            world->QueueActorDestruction(actor);
            Say("removed authority %u", id);
        }
        else if (line.rfind("keys ", 0) == 0)
            RunKeysCommand(line);
        else if (line.rfind("hit ", 0) == 0)
            RunHitCommand(world, line);
        else if (line.rfind("bid ", 0) == 0)
            RunBidCommand(world, line);
        else if (line == "level")
            SayLevel(world);
        else if (std::sscanf(line.c_str(), "hero to %u %c", &id, &rest) == 1)
            PlaceOwnHero(world, id);
        else if (line == "hero dies")
            KillOwnHero();
        else if (line == "hero guarded" || line == "hero unguarded")
            GuardOwnHero(line == "hero guarded");
        else if (line == "inspect")
            OpenInspector();
        else if (unsigned hero = 0; std::sscanf(line.c_str(), "interact %u as %u %c", &id, &hero, &rest) == 2)
            Interact(world, id, hero);
        else if (line == "objectives")
            CompleteObjectives(world);
        else if (line == "arc")
            SayArcConnector(world);
        else if (std::sscanf(line.c_str(), "actor of %200s %c", prefab, &rest) == 1)
            SayActorOf(world, prefab);
        else if (std::sscanf(line.c_str(), "hero on %u %c", &id, &rest) == 1)
            PlaceOwnHeroOn(world, id);
        else if (std::sscanf(line.c_str(), "count %200s %c", prefab, &rest) == 1)
            CountActors(world, prefab);
        else if (char perk[kLongestCommand + 1] = {};
                 std::sscanf(line.c_str(), "perk %200s %c", perk, &rest) == 1)
            TakePerk(perk);
        else if (line == "send start" || line == "send mission")
            SendHostOnly(line == "send start");
        else if (line.rfind("forge ", 0) == 0 || line == "ledger")
            RunHostileCommand(world, line);
        else if (char upgrade[kLongestCommand + 1] = {};
                 std::sscanf(line.c_str(), "upgrade %200s %c", upgrade, &rest) == 1)
            TakeUpgrade(upgrade);
        else if (!line.empty())
            Say("unknown command '%s'", Printable(line).c_str());
    }

    void TakeUpgrade(const char* name)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
        GHPlayerRunData* run = code ? code->GetRunData() : nullptr;
        GHProjectData_MetaUpgrade* upgrade = GHProjectData_MetaUpgrade::FindByName(name);
        if (!upgrade || !run || !run->CanAddMetaUpgrade(upgrade))
        {
            Say("cannot take upgrade '%s': %s", Printable(name).c_str(),
                !upgrade ? "no such upgrade"
                : run    ? "no more picks"
                         : "no run");
            return;
        }
        run->AddMetaUpgrade(upgrade);
        if (auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(game->GetHUD()))
            hud->CollectUpgrade(game->GetLocalPlayerIndex(), upgrade->m_strIcon.c_str());
        Say("took upgrade %s", upgrade->m_strName.c_str());
    }

    void TakePerk(const char* name)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
        const uint32_t slot = game ? game->GetLocalPlayerIndex() : GHPlayerData::kPlayerSlots;
        GHProjectData_Perk* perk = GHProjectData_Perk::FindByName(name);
        // Without a class there is no perks record to add to (asking for one would be fatal).
        if (!perk || !data || !data->HasCharacterClass(slot))
        {
            Say("cannot take perk '%s': %s", Printable(name).c_str(),
                perk ? "no hero class" : "no such perk");
            return;
        }
        data->GetCharacterPerks(slot, nullptr)->AddPerk(perk, false);
        Say("took perk %s", perk->m_strName.c_str());
    }

    void CountActors(MXWorld* world, const char* prefab)
    {
        size_t count = 0;
        if (world)
            for (const MXActorEntry* actor : world->GetAllActors())
                count +=
                    !actor->m_bDestructionQueued && actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab;
        Say("%zu actors of %s", count, Printable(prefab).c_str());
    }

    void RunShootCommand(MXWorld* world, const std::string& line)
    {
        char pattern[kLongestCommand + 1] = {};
        char rest = 0;
        unsigned id = 0;
        float angle = 0.0f;
        if (std::sscanf(line.c_str(), "shoot %u %200s %f %c", &id, pattern, &angle, &rest) != 3 ||
            !std::isfinite(angle))
        {
            Say("shoot takes an actor, a shot pattern and a finite angle: '%s'", Printable(line).c_str());
            return;
        }
        MXActorEntry* actor = OwnAuthority(world, id);
        auto* shooter = actor ? actor->GetComponent<GHActorComponent_ProjectileShooter>() : nullptr;
        auto* data = GHProjectData_ShotPattern::FindByName(pattern);
        if (!shooter || !data)
        {
            Say("cannot shoot: %s", shooter ? "no such shot pattern" : "no authority with a shooter");
            return;
        }
        tShotPatternRequest request;
        request.m_pPattern = data;
        request.m_vOrigin = actor->m_vPosition;
        request.m_fAngle = angle;
        request.m_bIsPlayer = true;
        request.m_bAutoSalvoDelay = true;
        if (shooter->ShootPattern(request))
            Say("actor %u shot %s", id, Printable(pattern).c_str());
        else
            Say("actor %u shot nothing", id);
    }

    // A hit of this player's on any actor: a replica's goes to the peer that owns the actor.
    void RunHitCommand(MXWorld* world, const std::string& line)
    {
        unsigned id = 0;
        float amount = 0.0f;
        char rest = 0;
        if (std::sscanf(line.c_str(), "hit %u %f %c", &id, &amount, &rest) != 2 || !std::isfinite(amount))
        {
            Say("hit takes an actor and a finite amount: '%s'", Printable(line).c_str());
            return;
        }
        MXActorEntry* actor = TriggeredActor(world, id);
        GHGameSession* game = GHGameSession::GetInstance();
        if (!actor || !game)
        {
            Say("no actor %u to hit", id);
            return;
        }
        GHActorTrigger_TakeDamage_Payload hit;
        hit.m_fAmount = amount;
        hit.m_uiPlayerIndex = game->GetLocalPlayerIndex();
        actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
        Say("hit actor %u for %.1f", id, amount);
    }

    // A bid for the pickup that names whatever hero it is told, with this player's gold and run: what a
    // peer forging a bid for another player's hero would send.
    void RunBidCommand(MXWorld* world, const std::string& line)
    {
        unsigned pickup = 0, hero = 0;
        char rest = 0;
        if (std::sscanf(line.c_str(), "bid %u %u %c", &pickup, &hero, &rest) != 2 ||
            hero >= MXActorEntry::kNoNetworkId)
        {
            Say("bid takes a pickup and a hero: '%s'", Printable(line).c_str());
            return;
        }
        MXActorEntry* actor = TriggeredActor(world, pickup);
        GHGameSession* game = GHGameSession::GetInstance();
        GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
        GHPlayerRunData* run =
            data ? data->m_ppRunData[game->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots] : nullptr;
        if (!actor || !run)
        {
            Say("no pickup %u to bid for", pickup);
            return;
        }
        GHActorTrigger_ItemPickupBid_Payload bid;
        bid.m_ulNetworkIdActorSender = static_cast<uint16_t>(hero);
        bid.m_iHeroGold = static_cast<int32_t>(std::min<uint32_t>(run->m_iGold, INT32_MAX));
        bid.m_fHeroHealth = 100.0f;
        bid.m_fCostModifier = 1.0f;
        bid.m_pPlayerRunData = static_cast<GHPlayerRunData*>(
            MXReflectionInterface::GetInstance()->Clone(run, GHPlayerRunData::GetReflectedDataType()));
        // Our own hero waits for the answer, as when it bids itself.
        if (MXActorEntry* own = game->GetPlayer(-1, false); own && own->m_usNetworkId == hero)
            if (auto* code = own->GetActorCode<GHActorCode_Hero>())
                code->NoteBidSent(static_cast<uint16_t>(pickup));
        actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_ItemPickupBid>()->Fire(
            &bid, GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType());
        Say("bid for pickup %u as hero %u", pickup, hero);
    }

    // What only the host may send, sent by whoever runs the command: a client's must be refused by the host.
    // "start" puts the mission state on the peers, "mission" names the mission they are to play.
    void SendHostOnly(bool start)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        if (!game || !game->GetCoopSession().GetNetworkSession())
        {
            Say("no session to send to");
            return;
        }
        if (start)
        {
            GHGameSession_Datagram_S2P_AddGameState state;
            state.m_strGameState = "game_mission";
            game->GetCoopSession().SendToAllPeers(
                &state, GHGameSession_Datagram_S2P_AddGameState::GetReflectedDataType());
            Say("sent a mission start");
            return;
        }
        GHGameSession::tMissionList missions;
        if (!game->DetermineValidMissions(missions, false) || missions.empty())
        {
            Say("no mission to send");
            return;
        }
        GHGameSession_Datagram_S2P_MissionStarted started;
        started.m_pMission = missions.front().get();
        game->GetCoopSession().SendToAllPeers(
            &started, GHGameSession_Datagram_S2P_MissionStarted::GetReflectedDataType());
        started.m_pMission = nullptr; // the list's, not the datagram's
        Say("sent a mission choice");
    }

    // ---- a hostile peer: requests with forged fields through the real session, and the records a test
    // compares before and after them.
    template <typename TTrigger, typename TPayload>
    void ForgeTrigger(MXWorld* world, unsigned id, TPayload& payload, const char* what)
    {
        MXActorEntry* actor = TriggeredActor(world, id);
        if (!actor)
        {
            Say("no actor %u to forge %s at", id, what);
            return;
        }
        actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<TTrigger>()->Fire(
            &payload, TPayload::GetReflectedDataType());
        Say("forged %s at actor %u", what, id);
    }

    void RunHostileCommand(MXWorld* world, const std::string& line)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        unsigned id = 0, player = 0, kill = 0, count = 0;
        long gold = 0;
        char amount[32] = {}, health[32] = {};
        char rest = 0;
        if (line == "ledger")
            SayLedger(world);
        else if (std::sscanf(line.c_str(), "forge damage %u %31s %u %u %c", &id, amount, &player, &kill,
                             &rest) == 4)
        {
            GHActorTrigger_TakeDamage_Payload hit;
            hit.m_fAmount = std::strtof(amount, nullptr);
            hit.m_uiPlayerIndex = player;
            hit.m_bKillMob = kill != 0;
            ForgeTrigger<GHActorTrigger_TakeDamage>(world, id, hit, "damage");
        }
        else if (std::sscanf(line.c_str(), "forge contact %u %c", &id, &rest) == 1)
        {
            // Our hero coming into the actor's trigger, wherever the two stand.
            MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
            MXActorTrigger_TriggerShapeContact_Payload contact;
            contact.m_pActorA = TriggeredActor(world, id);
            contact.m_pActorB = hero;
            contact.m_ulNetworkIdActorA = static_cast<uint16_t>(std::min(id, 0xFFFFu));
            contact.m_ulNetworkIdActorB = hero ? hero->m_usNetworkId : MXActorEntry::kNoNetworkId;
            contact.m_ulData = MXActorTrigger_TriggerShapeContact_Payload::kEnter;
            ForgeTrigger<MXActorTrigger_TriggerShapeContact>(world, id, contact, "a contact");
        }
        else if (std::sscanf(line.c_str(), "forge invulnerable %u %c", &id, &rest) == 1)
        {
            GHActorTrigger_SetInvulnerable_Payload guard;
            guard.m_bActive = true;
            ForgeTrigger<GHActorTrigger_SetInvulnerable>(world, id, guard, "invulnerability");
        }
        else if (std::sscanf(line.c_str(), "forge victory %u %c", &id, &rest) == 1)
        {
            GHActorTrigger_StartVictory_Payload victory;
            victory.m_usPlayerNetworkId = static_cast<uint16_t>(id);
            ForgeTrigger<GHActorTrigger_StartVictory>(world, id, victory, "victory");
        }
        else if (std::sscanf(line.c_str(), "forge gold %u %ld %c", &id, &gold, &rest) == 2)
        {
            GHActorTrigger_GainSalvage_Payload gain;
            gain.m_fAmount = static_cast<float>(gold);
            gain.m_eType = GHPICKUPTYPE_SALVAGE;
            ForgeTrigger<GHActorTrigger_GainSalvage>(world, id, gain, "gold");
        }
        else if (std::sscanf(line.c_str(), "forge transaction %u %ld %c", &id, &gold, &rest) == 2)
        {
            GHActorTrigger_ItemPickupTransaction_Payload sale;
            sale.m_iCost = static_cast<int32_t>(std::clamp<long>(gold, 0, INT32_MAX));
            sale.m_ePickupTypeCost = GHPICKUPTYPE_SALVAGE;
            ForgeTrigger<GHActorTrigger_ItemPickupTransaction>(world, id, sale, "a sale");
        }
        else if (std::sscanf(line.c_str(), "forge status %u %ld %31s %c", &id, &gold, health, &rest) == 3)
        {
            MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
            if (!session)
            {
                Say("no session to forge a status in");
                return;
            }
            GHGameSession_Datagram_P2S_PlayerHealthChanged status =
                game->GetCoopSession().GetPlayerStatus(game->GetLocalPlayerIndex());
            status.m_ulPlayerIndex = game->GetLocalPlayerIndex();
            status.m_usNetworkId = static_cast<uint16_t>(std::min(id, 0xFFFFu));
            status.m_ulGold = static_cast<uint32_t>(std::clamp<long>(gold, 0, UINT32_MAX));
            status.m_fHealth = std::strtof(health, nullptr);
            status.m_fCurrentMaxHealth = std::max(status.m_fCurrentMaxHealth, status.m_fHealth);
            session->SendDatagram(nullptr, &status,
                                  GHGameSession_Datagram_P2S_PlayerHealthChanged::GetReflectedDataType(), 2);
            Say("forged a status naming hero %u", id);
        }
        else if (char name[kLongestCommand + 1] = {};
                 std::sscanf(line.c_str(), "forge class %200s %c", name, &rest) == 1)
        {
            // A player picks its own class: what a client may tell, the ground a buzzsaw request stands on.
            GHProjectData_HeroClass* heroClass = GHProjectData_HeroClass::FindByName(name);
            if (!heroClass || !game)
            {
                Say("no hero class '%s'", Printable(name).c_str());
                return;
            }
            game->GetCoopSession().SetPlayerHeroClass(game->GetLocalPlayerIndex(), heroClass, true);
            Say("told the class %s", heroClass->m_strName.c_str());
        }
        else if (float up = 0.0f;
                 std::sscanf(line.c_str(), "forge buzzsaw %u %f %c", &count, &up, &rest) == 2 &&
                 count <= 1000 && std::isfinite(up))
        {
            MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
            const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
            if (!session || !hero)
            {
                Say("no session or hero to forge a buzzsaw for");
                return;
            }
            GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill skill;
            skill.m_vPosition = hero->m_vPosition + MXVector3(0.0f, 0.0f, 151.0f + up);
            skill.m_usOwningPlayer = hero->m_usNetworkId;
            if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
                config && config->m_pAbilities)
                skill.m_pPrefab = config->m_pAbilities->m_pBuzzsawPrefab;
            for (unsigned i = 0; i < count; ++i)
                session->SendDatagram(
                    nullptr, &skill,
                    GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill::GetReflectedDataType(), 2);
            Say("forged %u buzzsaw requests %.0f above the hero's", count, up);
        }
        else if (std::sscanf(line.c_str(), "forge bars %u %c", &count, &rest) == 1 && count <= 5000)
        {
            MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
            if (!session)
            {
                Say("no session to forge health bars in");
                return;
            }
            for (unsigned i = 0; i < count; ++i)
            {
                GHGameSession_Datagram_P2P_CreateHealthBar bar;
                bar.m_strId = std::to_string(i);
                bar.m_fScale = 1.0f;
                bar.m_uiMaxHP = 100;
                bar.m_strName = "forged";
                session->SendDatagram(nullptr, &bar,
                                      GHGameSession_Datagram_P2P_CreateHealthBar::GetReflectedDataType(), 2);
            }
            Say("forged %u health bars", count);
        }
        else if (std::sscanf(line.c_str(), "forge intro %u %c", &count, &rest) == 1 && count <= 100)
        {
            // The movie of the first boss introduction zone of our world: one the peers' zones play too.
            MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
            const GHActorCode_BossIntroTrigger* zone = nullptr;
            if (world)
                for (MXActorEntry* actor : world->GetAllActors())
                    if (!zone && actor)
                        zone = actor->GetActorCode<GHActorCode_BossIntroTrigger>();
            if (!session || !zone || !zone->m_pInterfaceTemplate)
            {
                Say("no session or boss introduction zone to forge an introduction from");
                return;
            }
            GHGameSession_Datagram_S2P_SendBossCutscene intro;
            intro.m_strBossName = zone->m_pInterfaceTemplate->m_strName;
            for (unsigned i = 0; i < count; ++i)
                session->SendDatagram(nullptr, &intro,
                                      GHGameSession_Datagram_S2P_SendBossCutscene::GetReflectedDataType(), 2);
            Say("forged %u boss introductions", count);
        }
        else if (std::sscanf(line.c_str(), "forge shots %u %c", &count, &rest) == 1 && count <= 200)
        {
            // Full batches of the hero's bullet from our hero, high above it, all at once.
            MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
            const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
            auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("projectile_hero");
            auto* bullet = GHProjectData_Projectile::FindByName("sample_bullet");
            if (!session || !hero || !prefab || !bullet)
            {
                Say("no session, hero or bullet to forge shots with");
                return;
            }
            GHWorld_ProjectileShotData shot;
            shot.m_pProjectilePrefab = prefab;
            shot.m_shotData.m_pProjectile = bullet;
            shot.m_vPosition = hero->m_vPosition + MXVector3(0.0f, 0.0f, 2000.0f);
            for (unsigned b = 0; b < count; ++b)
            {
                GHNetwork_CreateProjectileShot_P2P batch;
                for (uint32_t i = 0; i < GHNetwork_CreateProjectileShot_P2P::kMaxEntries; ++i)
                    batch.m_apRequests.push_back(GHCreateProjectileShotEntry(hero->m_usNetworkId, shot));
                session->SendDatagram(nullptr, &batch,
                                      GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType(), 2);
            }
            Say("forged %u batches of shots", count);
        }
        else if (std::sscanf(line.c_str(), "forge players %u %c", &count, &rest) == 1 && count <= 1000)
        {
            for (unsigned i = 0; i < count && game; ++i)
                game->GetCoopSession().SendRequestPlayers();
            Say("forged %u requests for the players", count);
        }
        else if (char mesh[kLongestCommand + 1] = {};
                 std::sscanf(line.c_str(), "forge debris %200s %u %c", mesh, &count, &rest) == 2 &&
                 count <= 100)
        {
            const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
            MXProjectData_Core_Raw_RenderShapeMesh* shape =
                MXProjectData_Core_Raw_RenderShapeMesh::FindByName(mesh);
            if (!game || !shape)
            {
                Say("no session or no mesh '%s' to forge a broken prop of", Printable(mesh).c_str());
                return;
            }
            const MXVector3 at = hero ? hero->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
            for (unsigned i = 0; i < count; ++i)
                game->SendSpawnDestructible(at, MXMatrix3x3(), MXVector3(0.0f, 0.0f, 100.0f), shape);
            Say("forged %u broken props", count);
        }
        else
            Say("unknown forgery '%s'", Printable(line).c_str());
    }

    void SayLedger(MXWorld* world)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
        if (!game || !data)
        {
            Say("no ledger");
            return;
        }
        for (uint32_t slot = 0; slot < GHPlayerData::kPlayerSlots; ++slot)
        {
            const GHPlayerRunData* run = data->m_ppRunData[slot];
            if (!run)
                continue;
            Say("ledger slot %u hero %u gold %lld health %.1f", slot,
                static_cast<unsigned>(game->GetCoopSession().GetPlayerStatus(slot).m_usNetworkId),
                static_cast<long long>(run->m_iGold), run->m_fHealth);
        }
        MXActorEntry* hero = game->GetPlayer(-1, false);
        const auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
        if (code)
            Say("ledger own hero health %.1f invulnerable %d", code->m_fHealth,
                code->m_bInvulnerable ? 1 : 0);
        const GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
        Say("ledger %zu health bars", displays ? displays->GetEnemyHealthBars().size() : size_t{0});
        Say("ledger %zu actors", world ? world->GetAllActors().size() : size_t{0});
    }

    // Any actor, ours or a replica, that has a trigger component.
    static MXActorEntry* TriggeredActor(MXWorld* world, unsigned id)
    {
        MXActorEntry* actor = world && id < MXActorEntry::kNoNetworkId
                                  ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                  : nullptr;
        return actor && !actor->m_bDestructionQueued && actor->GetComponent<MXActorComponent_Trigger>()
                   ? actor
                   : nullptr;
    }

    // A key pressed or let go as the keyboard would, into the focused program window (keys are read only
    // while it has the focus).
    static void PushKey(const char* name, const char* way)
    {
        const SDL_Scancode scancode = SDL_GetScancodeFromName(name);
        const bool down = std::strcmp(way, "down") == 0;
        if (scancode == SDL_SCANCODE_UNKNOWN || (!down && std::strcmp(way, "up") != 0))
        {
            Say("key takes a key name and down or up: '%s %s'", Printable(name).c_str(),
                Printable(way).c_str());
            return;
        }
        SDL_Event event{};
        for (Uint32 id = 1; id < 16 && !event.type; ++id)
            if (SDL_GetWindowFromID(id))
            {
                event.type = SDL_WINDOWEVENT;
                event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                event.window.windowID = id;
                SDL_PushEvent(&event);
            }
        event = SDL_Event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        if (SDL_PushEvent(&event) != 1)
        {
            Say("key %s could not be pushed: %s", Printable(name).c_str(), SDL_GetError());
            return;
        }
        Say("key %s %s", Printable(name).c_str(), down ? "down" : "up");
    }

    // Pressed now and let go two frames later: press and release never share a frame, and the key is held
    // for one frame at most, so that it repeats (a menu moves again after a held 0.6 s) only when a single
    // frame takes that long.
    void TapKey(const char* name)
    {
        if (SDL_GetScancodeFromName(name) == SDL_SCANCODE_UNKNOWN)
        {
            Say("tap takes a key name: '%s'", Printable(name).c_str());
            return;
        }
        PushKey(name, "down");
        m_aTaps.push_back({name, kTapFrames});
    }
    void ReleaseTappedKeys()
    {
        for (auto tap = m_aTaps.begin(); tap != m_aTaps.end();)
        {
            if (--tap->second > 0)
            {
                ++tap;
                continue;
            }
            PushKey(tap->first.c_str(), "up");
            tap = m_aTaps.erase(tap);
        }
    }

    void RunKeysCommand(const std::string& line)
    {
        char kindText[16] = {}, amountText[16] = {};
        char rest = 0;
        long kind = -1, amount = 0;
        GHGameSession* game = GHGameSession::GetInstance();
        if (std::sscanf(line.c_str(), "keys %15s %15s %c", kindText, amountText, &rest) != 2 ||
            !ParseWhole(kindText, kind) || !ParseWhole(amountText, amount) || kind < 0 ||
            kind >= static_cast<long>(GHCoopSession::kKeyKinds) || amount < INT32_MIN || amount > INT32_MAX)
        {
            Say("keys takes a kind from 0 to 2 and a whole amount: '%s'", Printable(line).c_str());
            return;
        }
        if (!game)
        {
            Say("no game session for keys");
            return;
        }
        GHCoopSession& coop = game->GetCoopSession();
        if (coop.IsOnlineClient())
        {
            if (amount >= 0)
            {
                Say("a client only pays keys: the amount must be below 0");
                return;
            }
            coop.SendClientConsumedKeys(static_cast<uint32_t>(kind), static_cast<int32_t>(amount));
            Say("paid %ld keys of kind %ld", -amount, kind);
            return;
        }
        coop.AddTreasureKeys(static_cast<uint32_t>(kind), static_cast<int32_t>(amount));
    }
    void PlaceOwnHero(MXWorld* world, unsigned id)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        const MXActorEntry* target = world && id < MXActorEntry::kNoNetworkId
                                         ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                         : nullptr;
        if (!hero || !target)
        {
            Say("cannot place the hero: %s", hero ? "no such actor" : "no hero");
            return;
        }
        const MXVector3 at = target->m_vPosition;
        GHGameSession::PlaceHeroAt(hero, at);
        Say("the hero stands at (%.0f, %.0f, %.0f)", at.x, at.y, at.z);
    }
    // The first actor of our world built from that prefab (a level's platform, a taxi).
    static void SayActorOf(MXWorld* world, const char* prefab)
    {
        for (MXActorEntry* actor : world ? world->GetAllActors() : std::vector<MXActorEntry*>{})
            if (actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab)
            {
                Say("%s is actor %u", Printable(prefab).c_str(), actor->m_usNetworkId);
                return;
            }
        Say("no actor of %s", Printable(prefab).c_str());
    }
    static void SayWhere(MXWorld* world, unsigned id)
    {
        const MXActorEntry* actor = world && id < MXActorEntry::kNoNetworkId
                                        ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                        : nullptr;
        if (!actor)
        {
            Say("no actor %u", id);
            return;
        }
        // Our own actor names its prefab too: a replica is built from its parts and has none.
        const MXVector3& at = actor->m_vPosition;
        const std::string prefab = actor->m_pPrefab ? ", a " + Printable(actor->m_pPrefab->m_strName) : "";
        Say("%s %u is at (%.0f, %.0f, %.0f)%s", actor->IsReplica() ? "replica" : "actor", id, at.x, at.y,
            at.z, prefab.c_str());
    }
    // Our hero standing on top of the actor's box, over its middle.
    void PlaceOwnHeroOn(MXWorld* world, unsigned id)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        const MXActorEntry* target = world && id < MXActorEntry::kNoNetworkId
                                         ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                         : nullptr;
        if (!hero || !target)
        {
            Say("cannot place the hero: %s", hero ? "no such actor" : "no hero");
            return;
        }
        const MXAABB& box = target->GetBounds();
        const MXVector3 at((box.m_vMin.x + box.m_vMax.x) * 0.5f, 0.0f, box.m_vMax.z + 2.0f);
        GHGameSession::PlaceHeroAt(hero, at);
        Say("the hero stands on %u at (%.0f, %.0f, %.0f)", id, at.x, at.y, at.z);
    }
    // The developer's actor inspector over whatever runs; Escape or F2 ends it.
    void OpenInspector()
    {
        MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
        MXGameStateManager* states = logic ? logic->GetGameStateManager() : nullptr;
        // One queued this frame counts too: the stack takes it at the next update, and a second inspector
        // over the first would save the first's drawing flags and restore those at its end.
        const MXTypeInfo* inspector = *GHGameStateGame_DebugInspect::GetStaticType();
        if (states && (states->FindState(inspector, true) || states->FindState(inspector, false)))
        {
            Say("already inspecting");
            return;
        }
        MXGameState* opened = states ? CloneStateDefinition("debug_inspect") : nullptr;
        if (!opened)
        {
            Say("no inspector to open");
            return;
        }
        states->AddStateToStack(opened, true);
        Say("inspecting");
    }
    void KillOwnHero()
    {
        GHGameSession* game = GHGameSession::GetInstance();
        MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
        auto* triggers = hero ? hero->GetComponent<MXActorComponent_Trigger>() : nullptr;
        if (!code || !triggers)
        {
            Say("no hero to die");
            return;
        }
        GHActorTrigger_TakeDamage_Payload blow;
        blow.m_fAmount = 100.0f * code->GetMaxHealth();
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &blow, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
        Say(code->m_bIsDead ? "the hero died" : "the hero lives on");
    }
    void GuardOwnHero(bool guarded)
    {
        GHGameSession* game = GHGameSession::GetInstance();
        MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
        if (!code)
        {
            Say("no hero to guard");
            return;
        }
        code->m_bDebugHeroInvuln = guarded;
        Say(guarded ? "the hero is guarded" : "the hero is unguarded");
    }
    void Interact(MXWorld* world, unsigned id, unsigned hero)
    {
        MXActorEntry* actor = world && id < MXActorEntry::kNoNetworkId
                                  ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                  : nullptr;
        auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
        if (!triggers || hero >= MXActorEntry::kNoNetworkId)
        {
            Say("no actor %u to interact with as %u", id, hero);
            return;
        }
        GHActorTrigger_ActivateInterface_Payload activation;
        activation.m_usTriggeringActor = static_cast<uint16_t>(hero);
        triggers->GetTrigger<GHActorTrigger_ActivateInterface>()->Fire(
            &activation, GHActorTrigger_ActivateInterface_Payload::GetReflectedDataType());
        Say("interacted with %u as %u", id, hero);
    }
    static void CompleteObjectives(MXWorld* world)
    {
        auto* tracker = GHWorldCode_MissionProgressTracker::Find(world);
        GHGameSession* game = GHGameSession::GetInstance();
        if (!tracker || !game || !game->GetCoopSession().IsHost())
        {
            Say("only the host's mission counts objectives");
            return;
        }
        for (int32_t type = 0; type < QUESTOBJECTIVE_COUNT; ++type)
        {
            const auto kind = static_cast<eGHMissionObjectiveType>(type);
            const auto& slot = tracker->GetObjectives(kind, true);
            // A location needs every player inside it at once.
            const int64_t needed =
                static_cast<int64_t>(slot.m_ulRequired) *
                (type == QUESTOBJECTIVE_LOCATION ? std::max<int64_t>(game->GetNumPlayers(), 1) : 1);
            if (needed > slot.m_ulCompleted)
                tracker->AddCompletedObjectives(kind, static_cast<int32_t>(needed - slot.m_ulCompleted),
                                                true);
        }
        Say("the objectives are complete");
    }
    // The mission's state, the leader and the drop pod (as the host runs it), each time they change.
    void ReportMission()
    {
        GHGameSession* game = GHGameSession::GetInstance();
        auto* tracker = GHWorldCode_MissionProgressTracker::Find(LanPlayWorld());
        if (!game || !tracker)
            return;
        if (const int32_t state = game->GetMissionState(); state != m_iLastMissionState)
        {
            m_iLastMissionState = state;
            Say("mission state %d", state);
        }
        if (const uint32_t leader = game->GetLeaderPlayerIndex(); leader != m_uiLastLeader)
        {
            m_uiLastLeader = leader;
            Say("the leader is slot %u", leader);
        }
        // Looked up afresh: a replica pod may go between frames.
        MXActorEntry* podActor = nullptr;
        for (MXActorEntry* actor : LanPlayWorld()->GetAllActors())
            if (actor->GetActorCode<GHActorCode_EndLevelDropPod>() && !actor->m_bDestructionQueued)
                podActor = actor;
        const auto* pod = podActor ? podActor->GetActorCode<GHActorCode_EndLevelDropPod>() : nullptr;
        if (!pod)
            return;
        const int32_t podState = pod->IsActive() ? static_cast<int32_t>(pod->GetState()) : -1;
        // A session gives the host's actors new ids: the pod is told again under its new one.
        if (podState == m_iLastPodState && pod->IsPromptRequested() == m_bLastPodPrompt &&
            podActor->m_usNetworkId == m_usLastPod)
            return;
        m_usLastPod = podActor->m_usNetworkId;
        m_iLastPodState = podState;
        m_bLastPodPrompt = pod->IsPromptRequested();
        Say("the drop pod %u is in state %d, prompt %s", podActor->m_usNetworkId, podState,
            m_bLastPodPrompt ? "requested" : "none");
    }
    static void SayArcConnector(MXWorld* world)
    {
        const GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(world);
        if (!arc)
        {
            Say("no arc connector");
            return;
        }
        MXVector3 point, centre, closest;
        arc->GetPosition(point);
        arc->GetTrueCenter(centre);
        const bool hasClosest = arc->GetClosestPlayer(closest);
        Say("arc connector at (%.0f, %.0f, %.0f), centre (%.0f, %.0f, %.0f), closest %s(%.0f, %.0f, %.0f)",
            point.x, point.y, point.z, centre.x, centre.y, centre.z, hasClosest ? "" : "none ", closest.x,
            closest.y, closest.z);
    }
    // Two programs that built the same level from the same seed tell the same line.
    static void SayLevel(const MXWorld* world)
    {
        if (!world)
        {
            Say("no level yet");
            return;
        }
        std::string level;
        const auto slot = [&level](const MXActorEntry& actor, const MXVector3& at, const std::string& chosen)
        {
            char place[96];
            std::snprintf(place, sizeof(place), "(%.0f, %.0f, %.0f)=", at.x, at.y, at.z);
            level += level.empty() ? "" : " ";
            level += (actor.m_pEntryData ? actor.m_pEntryData->m_strName : "?") + place + chosen;
        };
        for (MXActorEntry* actor : world->GetAllActors())
        {
            if (const auto* chunk = actor->GetActorCode<GHActorCode_ChunkSelector>())
                slot(*actor, actor->m_vPosition,
                     chunk->m_pChosenPrefab ? chunk->m_pChosenPrefab->m_strName : "-");
            if (const auto* dressing = actor->GetActorCode<GHActorCode_SubChunkSelector>())
                slot(*actor, dressing->m_vPosition, dressing->m_strChosenPrefabName);
        }
        Say("level %s", level.c_str());
    }
    // A whole decimal number and nothing else.
    static bool ParseWhole(const char* text, long& value)
    {
        char* end = nullptr;
        errno = 0;
        value = std::strtol(text, &end, 10);
        return errno == 0 && end != text && *end == 0;
    }
    // The run's key counts (none, normal, big), each time they change.
    void ReportKeys()
    {
        GHGameSession* game = GHGameSession::GetInstance();
        if (!game)
            return;
        int32_t counts[GHCoopSession::kKeyKinds];
        for (uint32_t kind = 0; kind < GHCoopSession::kKeyKinds; ++kind)
            counts[kind] = game->GetCoopSession().GetTreasureKeys(kind);
        if (std::equal(std::begin(counts), std::end(counts), std::begin(m_aiLastKeys)))
            return;
        std::copy(std::begin(counts), std::end(counts), std::begin(m_aiLastKeys));
        Say("treasure keys %d %d %d", counts[0], counts[1], counts[2]);
    }

    // This player's hero, each time it is another actor: what the other members see as its replica. And
    // the pickup it is offered, each time that changes.
    void ReportOwnHero()
    {
        GHGameSession* game = GHGameSession::GetInstance();
        const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        const uint16_t id = hero ? hero->m_usNetworkId : MXActorEntry::kNoNetworkId;
        if (id != m_usOwnHero)
        {
            m_usOwnHero = id;
            if (hero)
                Say("this player's hero is actor %u in slot %u", id, game->GetLocalPlayerIndex());
        }
        const auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
        const uint16_t offered = code ? code->m_usPickupNetworkId : 0;
        if (offered == m_usOfferedPickup)
            return;
        m_usOfferedPickup = offered;
        if (offered)
            Say("this player's hero is offered pickup %u", offered);
        else
            Say("this player's hero is offered no pickup");
    }

    // The run's gold of this player, each time it changes.
    void ReportGold()
    {
        GHGameSession* game = GHGameSession::GetInstance();
        GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
        const GHPlayerRunData* run =
            data ? data->m_ppRunData[game->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots] : nullptr;
        const int64_t gold = run ? static_cast<int64_t>(run->m_iGold) : -1;
        if (gold == m_iLastGold)
            return;
        m_iLastGold = gold;
        if (run)
            Say("gold %lld", static_cast<long long>(gold));
    }

    // Only our own actors: a replica follows its peer, whatever we do to it here.
    static MXActorEntry* OwnAuthority(MXWorld* world, unsigned id)
    {
        if (!world || id >= MXActorEntry::kNoNetworkId)
            return nullptr;
        MXActorEntry* actor = world->GetActorByNetworkId(static_cast<uint16_t>(id));
        return actor && actor->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY && !actor->m_bDestructionQueued
                   ? actor
                   : nullptr;
    }

    static std::string Printable(const std::string& text)
    {
        std::string out = text;
        for (char& c : out)
            if (!std::isprint(static_cast<unsigned char>(c)))
                c = '?';
        return out;
    }

    static std::vector<MXReflectedDataType*> WatchedTypes()
    {
        return {MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(),
                MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
                MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType(),
                MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(),
                MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType(),
                MXNetworkMessage_UpdateWorldState::GetReflectedDataType(),
                MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType(),
                MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType(),
                GHGameSession_Datagram_S2P_PlayerStartPosition::GetReflectedDataType(),
                GHGameSession_Datagram_S2P_RegisterPlayerName::GetReflectedDataType(),
                GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus::GetReflectedDataType()};
    }
    void Watch(MXPlatformNetworkSession* session)
    {
        m_pSession = session;
        for (MXReflectedDataType* type : WatchedTypes())
            session->RegisterForNetworkDatagram(type, this);
        session->AddDestroyCallback(this);
    }
    [[gnu::format(printf, 1, 2)]] static void Say(const char* format, ...)
    {
        std::printf("LAN play: ");
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::printf("\n");
        std::fflush(stdout);
    }
    // Null is never the host: the local player's own session never hands it a message from itself.
    bool IsFromHost(const MXPlatformNetworkPlayerHandle* sender) const
    {
        return sender && m_pSession && sender == m_pSession->GetHostPlayer();
    }
    // True the first time the sender is met: some messages are told once per peer.
    static bool FirstFrom(std::vector<MXPlatformNetworkPlayerHandle*>& seen,
                          MXPlatformNetworkPlayerHandle* sender)
    {
        if (std::find(seen.begin(), seen.end(), sender) != seen.end())
            return false;
        seen.push_back(sender);
        return true;
    }

    MXPlatformServiceMatchmaking* m_pMatchmaking;
    MXPlatformNetworkSession* m_pSession = nullptr;
    MXPlatformServiceUser* m_pUsers = nullptr;
    MXPlatform_Player* m_pLocalPlayer = nullptr; // made here, released at the stop
    bool m_bSlotReported = false;
    std::string m_strLastNames;
    bool m_bJoining = false;
    bool m_bReadsCommands;
    std::string m_strCommand;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aWorldStates;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aHeartbeats;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aAnswers;
    std::vector<tSeenReplica> m_aReplicas;
    std::vector<MXActorEntry*> m_apWatchedContacts; // our spawned actors whose contacts are reported
    std::vector<std::unique_ptr<tDamageReport>> m_apDamageReports; // and the damage they take
    int32_t m_aiLastKeys[GHCoopSession::kKeyKinds] = {};
    uint16_t m_usOwnHero = MXActorEntry::kNoNetworkId;
    int32_t m_iLastMissionState = -1;
    uint32_t m_uiLastLeader = ~0u;
    int32_t m_iLastPodState = -2;
    bool m_bLastPodPrompt = false;
    uint16_t m_usLastPod = MXActorEntry::kNoNetworkId;
    uint16_t m_usOfferedPickup = 0;
    int64_t m_iLastGold = -1;
    static constexpr int kTapFrames = 2;
    std::vector<std::pair<std::string, int>> m_aTaps; // keys held down and the frames until their release
    std::string m_strLobby;
    std::string m_strLastState;
    std::string m_strListedGames;
    const GHGameStateInterface_Multiplayer* m_pReadyOnlineMenu = nullptr; // only compared, never used
    std::string m_strOnlineFocus;
    std::string m_strMainMenuFocus;
    int m_iLastHeroes = -1;
    int m_iLastPlayers = -1;
    std::map<std::string, uint32_t> m_aPerkFirings; // by perk name, in the run of this player
};

MXLanPlay* g_pLanPlay = nullptr;

// Four, as the multiplayer menu asks; a number from 5 to 8 in KELVARAN_HOST_LOBBY lets more members into
// the lobby than the game has slots, so that the game session's own refusal can be seen.
uint32_t LobbyMembers()
{
    constexpr uint32_t kPlayers = 4;
    const int members = std::atoi(std::getenv("KELVARAN_HOST_LOBBY"));
    return members > static_cast<int>(kPlayers) && members <= 8 ? static_cast<uint32_t>(members) : kPlayers;
}
} // namespace

namespace
{
// ---- The title's press start ----
// At the title the player engages a controller by pressing start there. A program started past the title
// (a mission, the preview, a hosted lobby) or driven by its command input has no one to press it: its local
// player engages the first controller at once.
bool StartsPastTheTitle()
{
    for (const char* setting :
         {"KELVARAN_LAN_COMMANDS", "KELVARAN_HOST_LOBBY", "KELVARAN_MISSION", "KELVARAN_PREVIEW"})
        if (MXIsSettingOn(setting))
            return true;
    return false;
}
} // namespace

void MXStartLanPlay(MXPlatformServiceLan* services)
{
    MXPlatformServiceMatchmaking* matchmaking = services ? services->GetMatchmakingService() : nullptr;
    if (!matchmaking || g_pLanPlay)
        return;
    g_pLanPlay = new MXLanPlay(matchmaking, MXIsSettingOn("KELVARAN_LAN_COMMANDS"));
    if (MXFramework* framework = MXFramework::GetInstance())
        framework->AddEventListener(FRAMEWORK_EVENT_PIPELINE_FRAME_START, g_pLanPlay);
    if (StartsPastTheTitle())
        g_pLanPlay->EngageLocalPlayer(services);
    if (MXGameStateManager* states = MXLanPlay::States())
        states->AddListener(g_pLanPlay);
    if (MXIsSettingOn("KELVARAN_HOST_LOBBY"))
    {
        constexpr int32_t kPublic = 0;
        constexpr int32_t kAnySkill = -1;
        const int32_t started =
            matchmaking->StartMultiplayerSessionAsync(kPublic, LobbyMembers(), g_pLanPlay, kAnySkill);
        if (started != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
            std::printf("LAN play: could not host a lobby (error %d)\n", started);
        return;
    }
    // A lobby named on the command line arrives as an invitation, now or once its owner answers.
    matchmaking->RegisterGameInviteCallback(g_pLanPlay);
}

void MXStopLanPlay(MXPlatformServiceLan* services)
{
    if (!g_pLanPlay)
        return;
    if (MXFramework* framework = MXFramework::GetInstance())
        framework->RemoveEventListener(FRAMEWORK_EVENT_PIPELINE_FRAME_START, g_pLanPlay);
    g_pLanPlay->Leave(services);
    if (MXGameStateManager* states = MXLanPlay::States())
        states->RemoveListener(g_pLanPlay);
    if (MXPlatformServiceMatchmaking* matchmaking = services->GetMatchmakingService())
        matchmaking->UnregisterGameInviteCallback(g_pLanPlay);
    delete g_pLanPlay;
    g_pLanPlay = nullptr;
}
