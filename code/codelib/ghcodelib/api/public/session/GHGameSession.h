// The game's own framework process and the hub of the game layer: one per program, published process-wide
// (a second one is fatal). It owns the profile and the settings (loaded at construction, saved through the
// profile storage) and the four player slots. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXAABB.h"
#include "Input/MXInputReceiver.h"
#include "ProcessManager/MXProcess.h"
#include "Reflection/MXArray.h"
#include "actor/MXActorCallbacks.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "session/GHCoopSession.h"
#include "session/GHProfileStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXActorEntry;
class MXPlatform_Controller;
class MXPlatform_Player;
class GHInterfaceCode;
class GHInterfaceDynamicDisplays;
class GHInterfaceTutorialMessages;
class GHMenuState;
struct GHPlatformEventHandlers;
class GHProjectData_HeroClass;
class GHRenderEffects;
class GHPerkHero;
class GHProjectData_Tag;
struct GHProjectData_TagRef;
class MXProjectData_Core_GameState;
class MXProjectData_Core_Raw_Interface;
class MXProjectData_Core_Raw_RenderShapeMesh;
struct MXMatrix3x3;
class GHWorldCode_LevelTemplate;
class MXProjectData_Core_Raw_ActorWorld;
struct tMissionInstance;
struct GHProjectData_EquipmentInstance;

// One reward of a won mission: an item, or (without one) an amount of something of a quality.
struct tGHMissionReward
{
    std::shared_ptr<GHProjectData_EquipmentInstance> m_pItem; // null: a reward without an item
    uint32_t m_ulQuality = 0;
    int32_t m_iAmount = 0;
};

class GHGameSession final : public MXAutoSingleton_ProcessShared<GHGameSession>,
                            public MXProcess,
                            public MXActorDestroyCallback,
                            public MXInputReceiver
{
    MX_DECLARE_TYPE(GHGameSession)

    static constexpr const char* kCellTypeKey = "GHGameSession";
    static constexpr const char* kCellGroupKey = "instance";
    static constexpr uint32_t kPlayerSlots = 4;
    static constexpr uint32_t kNoSlot = 5;

    // Loads the profile and the settings before it returns.
    GHGameSession();
    ~GHGameSession() override;

    // The frame's input goes to the game-state stack through the session.
    bool HandleInput(MXInputState* input) override;
    // The boss introduction runs for its timer (5 s from each mission start); the boss's code starts it.
    void SetBossIntroRunning(bool running) { m_bBossIntroRunning = running; }
    bool IsBossIntroRunning() const { return m_bBossIntroRunning; }
    float GetBossIntroTimer() const { return m_fBossIntroTimer; }
    void SetBossIntroTimer(float seconds) { m_fBossIntroTimer = seconds; }

    void OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument) override;
    bool OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance) override;
    void Update() override;
    // Queues the payload of every mesh whose resource lies in one of the preloaded folders and has none
    // loaded yet; returns how many were asked for. Attach runs it.
    static uint32_t PreloadMeshes();
    // Once: the interface's default font comes from the font movie of the platform's language; then the
    // dynamic-displays and tutorial-messages managers, which live as long as the session.
    void InitInterface();
    // Offline and host: each local slot's player posts the damage its slot dealt; a client posts its own
    // slot's with its player. The update runs it every kStatsFlushPeriod seconds of frame time.
    void FlushPlayerStats();
    static constexpr float kStatsFlushPeriod = 10.0f;

    // Profile and settings storage.
    void RequestProfileLoad() { m_pStorage->RequestProfileLoad(); }
    void WaitForProfileLoad() { m_pStorage->WaitForProfileLoad(); }
    void SaveProfile(bool saveGameOnly) { m_pStorage->SaveProfile(saveGameOnly); }
    void ResetPlayerData() { m_pStorage->ResetPlayerData(); }
    void ResetConfigSettings() { m_pStorage->ResetConfigSettings(); }
    bool IsSavingDone() { return m_pStorage->IsSavingDone(); }
    bool FileExistsBesideExecutable(const char* name) const
    {
        return m_pStorage->FileExistsBesideExecutable(name);
    }
    GHProfileStorage& GetProfileStorage() { return *m_pStorage; }
    GHPlayerData* GetPlayerData() { return m_pStorage->GetPlayerData(); }
    GHPlayerConfigSettings* GetConfigSettings() { return m_pStorage->GetConfigSettings(); }

    uint32_t GetLocalPlayerIndex() const { return m_ulLocalPlayerIndex; }

    // The game states' shared flags. Gameplay active: a mission world is played (no screen covers it).
    // Intro over: the level entry has ended (bosses wait for it).
    GHRenderEffects& GetRenderEffects() { return *m_pRenderEffects; }
    GHMenuState& GetMenuState() { return *m_pMenuState; }
    // The sign-in, controller, invitation and presence listeners; null until the state stack exists.
    GHPlatformEventHandlers* GetPlatformEventHandlers() const { return m_pPlatformEvents.get(); }
    bool IsGameplayActive() const { return m_bGameplayActive; }
    void SetGameplayActive(bool active) { m_bGameplayActive = active; }
    // Set when the results or the pause menu send a group back to the co-op lobby, which then keeps its
    // players and their classes; the lobby clears it as it is left.
    bool IsReturningToSelection() const { return m_bReturnToSelection; }
    void SetReturningToSelection(bool returning) { m_bReturnToSelection = returning; }
    bool IsIntroOver() const { return m_bIntroOver; }
    void SetIntroOver(bool over) { m_bIntroOver = over; }
    // The hub is the state the players are in (its menus may cover it).
    bool IsInHub() const { return m_bInHub; }
    void SetInHub(bool inHub) { m_bInHub = inHub; }
    // The player whose controller drives the pause menu.
    uint32_t GetPauseOpenerIndex() const { return m_ulPauseOpenerIndex; }
    void SetPauseOpenerIndex(uint32_t index) { m_ulPauseOpenerIndex = index; }
    // The pause menu's movie, kept between pauses with the player it was made for; owned by the interface
    // system.
    MXInterface* GetPauseMovie() const { return m_pPauseMovie; }
    uint32_t GetPauseMovieOwner() const { return m_ulPauseMovieOwner; }
    void SetPauseMovie(MXInterface* movie, uint32_t owner)
    {
        m_pPauseMovie = movie;
        m_ulPauseMovieOwner = owner;
    }
    // The rewards the results screen pages through, in order.
    std::vector<tGHMissionReward>& GetMissionRewards() { return m_aMissionRewards; }
    bool GetLastMissionResult() const { return m_bLastMissionResult; }
    void SetLastMissionResult(bool result) { m_bLastMissionResult = result; }
    // Set when the loading screen's player gives up: the mission is being abandoned.
    bool IsAbortingMission() const { return m_bAbortingMission; }
    void SetAbortingMission(bool aborting) { m_bAbortingMission = aborting; }
    // The mission's overlay code, owned by the session while a mission or preview shows it.
    GHInterfaceCode* GetHUD() const { return m_pHUD.get(); }
    void SetHUD(GHInterfaceCode* hud);

    // The co-op network session and the game's datagrams.
    GHCoopSession& GetCoopSession() { return *m_pCoop; }
    uint16_t BecomeHost(MXPlatformNetworkSession* session) { return m_pCoop->BecomeHost(session); }
    void JoinAsClient(MXPlatformNetworkSession* session) { m_pCoop->JoinAsClient(session); }
    // A local slot's player, or online a remote slot whose peer registered a name.
    bool HasPlayerName(uint32_t slot) const;
    void RegisterPlayerName(uint32_t slot) { m_pCoop->RegisterPlayerName(slot); }

    // Player slots: -1 is the local player's slot. Null for an index of 4 or more (logged). The local slot's
    // hero as stored; another slot's with `resolve`: the actor carrying the slot's network id (looked up
    // in the world when the stored one does not), without: the stored hero only when it is a replica.
    MXActorEntry* GetPlayer(int32_t slot, bool resolve);
    // Puts a local platform player into a slot: a signed-in player into an empty slot 0, others into the
    // lowest free slot of 1-3. False when it has a slot already or none is free.
    bool AddUIPlayer(MXPlatform_Player* player);
    // A new local player for the controller (fatal for null); false when the controller has a slot or none
    // is free.
    bool AddUIPlayerByPlatformController(MXPlatform_Controller* controller);
    // The session releases the signed-in player that press start made for a user and controller, when
    // it goes.
    void KeepBoundPlayer(MXPlatform_Player* player)
    {
        if (player)
            m_apBoundPlayers.push_back(player);
    }
    // Frees the slot (slots 1-3 go back to the free list, which stays sorted); a player that is not signed
    // in is released.
    bool RemoveUIPlayer(uint32_t slot);
    // The first slot whose platform player has the controller, else kNoSlot.
    uint32_t FindSlotOfController(MXPlatform_Controller* controller) const;
    // Offline and host: the slot's player. Client: the local player for the local slot, else null.
    MXPlatform_Player* GetPlatformPlayer(uint32_t slot) const;
    void ResetPlayerSlot(uint32_t slot);
    // The hero class a slot plays; null for none or a slot of 4 or more.
    GHProjectData_HeroClass* GetPlayerHeroClass(uint32_t slot) const
    {
        return slot < kPlayerSlots ? m_apHeroClasses[slot] : nullptr;
    }
    void SetPlayerHeroClass(uint32_t slot, GHProjectData_HeroClass* heroClass)
    {
        if (CheckSlot(static_cast<int32_t>(slot)))
            m_apHeroClasses[slot] = heroClass;
    }
    // Slots 1 to 3 free again, but for those the co-op session has given to joined players: a lobby opened
    // after someone joined must not hand that player's slot to the next.
    void ResetFreeLocalSlots();
    const std::vector<uint32_t>& GetFreeLocalSlots() const { return m_aulFreeLocalSlots; }
    // Offline with a platform player in slot 1, 2 or 3.
    bool IsLocalMultiplayer() const;
    // A local slot: the signed-in player's name, else the persona name ("player" numbered by the slot).
    // A remote slot: the name its peer registered.
    std::u16string GetPlayerName(uint32_t slot) const;

    // The tutorial page the player data unlocked; the tutorial state shows it and clears it.
    // The tutorial pages over the current state, in single player only; `onlyIfReached` opens nothing
    // before the first tutorial step was reached. Over the pause menu they take its place and give it back.
    void OpenTutorial(bool onlyIfReached);
    bool IsTutorialUnlockPending() const { return m_bTutorialUnlockPending; }
    int32_t GetPendingTutorialStep() const { return m_iPendingTutorialStep; }
    void SetPendingTutorialUnlock(int32_t step)
    {
        m_bTutorialUnlockPending = true;
        m_iPendingTutorialStep = step;
    }
    void ClearPendingTutorialUnlock() { m_bTutorialUnlockPending = false; }
    // Set on a level-up; gates a tutorial step and is cleared when a mission starts.
    bool IsPerkPointGained() const { return m_bPerkPointGained; }
    void SetPerkPointGained(bool gained) { m_bPerkPointGained = gained; }

    // Run flow: keys at the start of a run (kept by the co-op session), bosses, the tutorial's unlocks,
    // summons, a client's cooldown skill and the mission's mob deaths.
    void ResetTreasureKeys() { m_pCoop->ResetTreasureKeys(); }
    void InitLocalInitialPlayersKeys() { m_pCoop->InitLocalInitialPlayersKeys(); }
    void SendInitialPlayerKeys() { m_pCoop->SendInitialPlayerKeys(); }
    void TryApplyInitialKeys() { m_pCoop->TryApplyInitialKeys(); }
    void AddPlayerKeyFromPerk(uint32_t slot, int32_t amount) { m_pCoop->AddPlayerKeyFromPerk(slot, amount); }
    // Pushes the "gamestate_bossintro" state with the interface movie of that name, keeping the states below.
    void StartBossCutscene(const std::string& name);
    // The same intro with the movie and duration given, over the current state or in its place.
    void PushBossIntro(MXProjectData_Core_Raw_Interface* movie, float duration, bool keepBelow);

    // Announcements to every peer of the network session (nothing offline): a state for the clients to
    // push (kept over their current one; only the client whose hero has `actorId`, unless it is 0xFFFF),
    // the boss's cut-scene by its movie's name, an upgrade or a weapon taken, a destructible broken into
    // debris, and the local player's weapon record. The local slot above 3 is fatal for the weapon.
    void SendAddGameState(uint16_t actorId, const MXProjectData_Core_GameState* definition,
                          bool fadeAndTeardown = false);
    void SendBossCutscene(const std::string& name);
    void SendUpgradePickedUp(const std::string& icon);
    void SendWeaponPickedUp(const std::string& weapon);
    // A purchase that was neither an upgrade nor a weapon: every peer hides the offers it showed.
    void SendJackpodBought();
    void SendSpawnDestructible(const MXVector3& position, const MXMatrix3x3& rotation, const MXVector3& force,
                               MXProjectData_Core_Raw_RenderShapeMesh* mesh);
    void RefreshWeaponsOnClients();
    // The leader's slot (determined first when none is set, offline or hosting); 0 without player data.
    uint32_t GetLeaderPlayerIndex();
    // The leader's hero, else slot 0's; null when neither has one.
    MXActorEntry* GetLeaderPlayer();
    // Client: every slot's hero-class record has a class; otherwise no slot is free.
    bool IsPlayerListFull() const;
    // No player who carries a second weapon has it damaged: false as soon as a slot in play whose hero
    // holds one (or, without a hero here, whose status reports one) reads less weapon health than its most.
    bool AreSecondaryWeaponsFull();
    // The hero behind an actor for its perks: its actor code that is one; null for none.
    static GHPerkHero* FindPerkHero(MXActorEntry* actor);
    // A mob died: every slot's living hero fires its enemy-death perks.
    void OnEnemyDeadForLivingHeroes();
    // Notes the boss of the kill category as killed by the local run's class. Needs the player data.
    void OnBossKilled(uint32_t category);
    // Once a frame: offline with one player in a running level, the next tutorial page after 5 seconds of
    // play, or after the first weapon or perk point.
    void UpdateTutorialUnlocks(float simDelta);
    void ResetTutorialTimer() { m_fTutorialTimer = 0.0f; }
    bool IsWeaponPickedUp() const { return m_bWeaponPickedUp; }
    void SetWeaponPickedUp(bool pickedUp) { m_bWeaponPickedUp = pickedUp; }
    // Offline: the heroes go to the leader; the host tells the clients to; a client does nothing.
    void SummonPlayersToHost();
    // Every slot's hero (transform and character controller) to the position.
    void PlaceHeroesAt(const MXVector3& position);
    // One hero, transform and character controller, as PlaceHeroesAt places each.
    static void PlaceHeroAt(MXActorEntry* hero, const MXVector3& position);
    // Every local hero but `except` teleports to the leader at its next update.
    void RequestHeroesToLeader(const MXActorEntry* except);
    // Host: the buzzsaw of a client whose class has it, from the host's own configuration.
    void SpawnCooldownSkill(MXPlatformNetworkPlayerHandle* sender,
                            const GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill& datagram);
    // A mob died with the damage each slot dealt: recorded and told to all peers (nothing without damage).
    void RecordMobDeath(float damage0, float damage1, float damage2, float damage3, float time,
                        uint32_t category);
    // A death at the record's absolute time, kept with the time since the mission's first death.
    // At most kMaxMobDeathRecords a mission; later ones are dropped with one warning.
    static constexpr size_t kMaxMobDeathRecords = 4096;
    void AddMobDeathRecord(const GHGameSession_Datagram_P2S_MobDied& record);
    void ClearMobDeathRecords();
    const std::vector<GHGameSession_Datagram_P2S_MobDied>& GetMobDeathRecords() const { return m_aMobDeaths; }
    float GetLastMobDeathOffset() const { return m_fLastMobDeath; }

    // ---- Missions: the draw, selection, start and end, the difficulty window, chunk data, texts ----
    enum eMissionState : int32_t
    {
        MISSIONSTATE_NONE = 0,
        MISSIONSTATE_RUNNING = 1,
        MISSIONSTATE_LOST = 3,
        MISSIONSTATE_WON = 4,
    };
    struct tChunkBounds
    {
        MXAABB m_Bounds;
        std::string m_strName;
    };
    using tMissionList = std::vector<std::unique_ptr<tMissionInstance>>;

    // Seeds the program-wide and the session generator; 0 picks one (1 where the platform asks for a
    // fixed seed, else the frame clock's total time).
    void SetRandomSeed(uint32_t seed);
    uint32_t GetRandomSeed() const { return m_ulSeedInUse; }
    MXRandomGeneratorCRT& GetSessionRandom() { return m_SessionRandom; }
    // Appends the next mission, drawn by weight among the loaded worlds' level templates that fit the
    // profile's difficulty window, seeded by the saved or the configured seed. Nothing without a profile;
    // false, with a warning and nothing appended, when no template can be drawn.
    bool DetermineValidMissions(tMissionList& out, bool useSavedSeed);
    // A mission of the world made from its template: difficulty, lifetime and objectives.
    std::unique_ptr<tMissionInstance> MakeMissionInstance(MXProjectData_Core_Raw_ActorWorld* world,
                                                          GHWorldCode_LevelTemplate* levelTemplate);
    // Objective types from the template's tags, in tag order, on top of what the instance holds.
    static void ApplyMissionTags(tMissionInstance& mission, const GHWorldCode_LevelTemplate& levelTemplate);
    // The session owns the selected mission; null clears it and the mission state.
    void SetSelectedMission(std::unique_ptr<tMissionInstance> mission);
    tMissionInstance* GetSelectedMission() const { return m_pSelectedMission.get(); }
    // Null picks a random mood of the configuration.
    void SetMoodTag(GHProjectData_Tag* tag);
    GHProjectData_Tag* GetMoodTag() const { return m_pMoodTag; }
    void StartMission();
    // Ends the mission: moves the difficulty window, counts boons, keeps the auto-save, tells the peers
    // (host) and saves. Returns !aborted.
    bool FinishMission(bool success, float secondaryA, float secondaryB, bool aborted);
    int32_t GetMissionState() const { return m_iMissionState; }
    bool IsMissionFinishedNormally() const { return m_bMissionFinishedNormally; }
    void ClearMissionFinishedNormally() { m_bMissionFinishedNormally = false; }
    bool IsClientInMultiplayerRun() const { return m_pCoop->IsClientInMultiplayerRun(); }
    // The profile's window after a lost or won mission ("easy": below the window's midpoint).
    void ApplyMissionFailedDifficulty(bool easy);
    void ApplyMissionSucceededDifficulty(bool easy);
    // Offline with one local player: the run's auto-save follows the mission's end.
    void UpdateAutoSaveAfterMission(bool success, bool aborted);
    // The selected mission's difficulty lowered by the negative modifiers, never below 0; -1 without one.
    int32_t GetMissionDifficulty() const;
    void AddDifficultyModifier(float value) { m_afDifficultyModifiers.push_back(value); }
    // Takes back the newest modifier: a chunk selector pops the one it added once its chunk is built.
    void PopDifficultyModifier();
    const std::vector<float>& GetDifficultyModifiers() const { return m_afDifficultyModifiers; }
    // Replaces the set (list order, each tag once).
    void SetActiveSelectionTags(const std::vector<GHProjectData_Tag*>& tags);
    // The same from a list of tag references; references without a tag are skipped.
    void SetActiveSelectionTags(const MXArray<GHProjectData_TagRef*>& references);
    const std::vector<GHProjectData_Tag*>& GetActiveSelectionTags() const { return m_apActiveSelectionTags; }
    void AddChunkBounds(const MXAABB& bounds, const std::string& name);
    // Chunk selectors and update windows going away take every named chunk area with them.
    void ClearChunkBounds() { m_aChunkBounds.clear(); }

    // Level assembly: the chunk selectors draw their seeds from the chunk random state, which starts at
    // the session's seed; the host hands that seed to joining clients so that every peer builds the same
    // level. The inputs that chunk choices depend on beyond the seeds (the lifetime difficulty and the
    // player count) are fixed when a level starts and a client takes the host's.
    struct tLevelGeneration
    {
        uint32_t m_ulChunkRandomState = 0;
        uint32_t m_ulLastChunkSeed = 0;
        MXRandomGeneratorCRT* m_pChunkGenerator = nullptr; // the creating selector's, null between chunks
        bool m_bNoTagSelection = false;
        bool m_bInputsFixed = false;
        int32_t m_iLifetimeDifficulty = 0;
        uint32_t m_ulNumPlayers = 1;
    };
    tLevelGeneration& GetLevelGeneration() { return m_LevelGeneration; }
    // Starting seed and chunk random state together (a client takes the host's).
    void SetStartingSeed(uint32_t seed);
    // Host and offline: the local values; a client keeps what the host sent (see SetLevelInputs).
    void FixLevelInputs();
    void SetLevelInputs(int32_t lifetimeDifficulty, uint32_t players);
    const std::vector<tChunkBounds>& GetChunkBounds() const { return m_aChunkBounds; }
    // The first chunk holding the local hero (faces included), "[NO CHUNK FOUND]" when none does, empty
    // without a local hero.
    void GetCurrentChunkName(std::string& out);
    // Interface keys of a mission (null: the selected one).
    void GetMissionTexts(const tMissionInstance* mission, std::string& icon, std::string& typeKey,
                         std::string& label, std::string& text, std::string& extras) const;
    // Stores the status; a mission's tracker runs its timer while the status is 1 or 2.
    void SetMissionStatus(uint32_t status);
    // The drop pod's level-end prompt for a player, as this peer shows it.
    void ShowLevelEndPrompt(uint32_t player, bool show);
    void SetBombs(uint32_t active, uint32_t total);
    // A client's side of the host's mission start and end.
    void OnMissionStartedByHost(std::unique_ptr<tMissionInstance> mission);

    // Session process and player slots: spawning and despawning heroes, the actor lookups and the client's
    // periodic save.
    // Creates the slot's hero from the global config's player prefab at the slot's start position; in a
    // network session only for this peer's own slots (the local slot, or a local player's that no peer
    // plays). Without a platform player the current one takes a slot. Each missing piece is logged and
    // leaves the slot empty.
    void SpawnPlayer(uint32_t slot, MXPlatform_Player* player, bool startOfLife);
    // The local slot, or one a local player sits in that no remote peer plays.
    bool IsOwnSlot(uint32_t slot) const;
    // Queues the slot's hero for destruction; -1 is the local slot.
    void DespawnPlayer(int32_t slot);
    // A hero made elsewhere takes the first slot without one; its network id, or 0xFFFF when all are taken.
    uint16_t AddPlayerActor(MXActorEntry* actor);
    void OnActorDestroyed(MXActorEntry* actor) override;
    // Every slot without start position, hero or status; the peers are asked for their players.
    void ResetPlayers();
    // Online: the slots with a player's status; offline: the slots with a hero.
    int32_t GetNumPlayers() const;
    // The slot whose resolved player is the actor, or 0xFFFFFFFF.
    uint32_t GetPlayerIndexOfActor(MXActorEntry* actor);
    // The slots, ascending, whose resolved player is no replica.
    void CollectAuthorityPlayerSlots();
    const std::vector<uint32_t>& GetAuthorityPlayerSlots() const { return m_aulAuthoritySlots; }
    // A run that ends forgets who played it.
    void ClearAuthorityPlayerSlots() { m_aulAuthoritySlots.clear(); }
    // Client: the local slot for any controller (kNoSlot for none); otherwise FindSlotOfController.
    uint32_t GetSlotOfController(MXPlatform_Controller* controller) const;
    // Each local player's pads show its slot's colour (slots 0-3: blue, red, green, yellow); a client
    // colours only its own player's pads.
    void UpdateControllerLightColors();
    // A slot index of 0..3; anything else is logged as an invalid player index.
    static bool CheckSlot(int32_t slot);
    // While the network watch says connected: a client playing a mission of the host's run (and not
    // rejoining) saves its profile every client save period of simulation time.
    void UpdateClientAutoSave(float simDelta);
    float GetClientSaveTimer() const { return m_fClientSaveTimer; }
    static constexpr float kClientSavePeriod = 60.0f;

private:
    friend class GHCoopSession;
    template <typename T> void SendToAllPeers(const T& datagram);
    bool IsSignedInPlayer(const MXPlatform_Player* player) const;
    void ReturnFreeLocalSlot(uint32_t slot);

    std::unique_ptr<GHProfileStorage> m_pStorage;
    std::unique_ptr<GHRenderEffects> m_pRenderEffects;
    std::unique_ptr<GHMenuState> m_pMenuState;
    std::unique_ptr<GHPlatformEventHandlers> m_pPlatformEvents;
    MXRefPtr<GHInterfaceCode> m_pHUD;
    bool m_bGameplayActive = false;
    bool m_bReturnToSelection = false;
    bool m_bIntroOver = false;
    bool m_bInHub = false;
    bool m_bLastMissionResult = false;
    bool m_bAbortingMission = false;
    uint32_t m_ulPauseOpenerIndex = 0;
    MXInterface* m_pPauseMovie = nullptr;
    uint32_t m_ulPauseMovieOwner = 0;
    std::vector<tGHMissionReward> m_aMissionRewards;
    MXPlatform_Player* m_apPlatformPlayers[kPlayerSlots] = {};
    MXActorEntry* m_apHeroes[kPlayerSlots] = {};
    GHProjectData_HeroClass* m_apHeroClasses[kPlayerSlots] = {};
    double m_adBuzzsawThrownAt[kPlayerSlots] = {}; // seconds of the performance counter; 0: none yet
    std::u16string m_astrDisplayNames[kPlayerSlots];
    std::vector<uint32_t> m_aulFreeLocalSlots{1, 2, 3};
    std::vector<MXPlatform_Player*> m_apCreatedPlayers; // made for controllers; released by the session
    std::vector<MXPlatform_Player*> m_apBoundPlayers;   // signed-in players the front end bound; released too
    uint32_t m_ulLocalPlayerIndex = 0;
    std::unique_ptr<GHCoopSession> m_pCoop;
    bool m_bInterfaceSetUp = false;
    std::unique_ptr<GHInterfaceDynamicDisplays> m_pDynamicDisplays;
    std::unique_ptr<GHInterfaceTutorialMessages> m_pTutorialMessages;
    bool m_bTutorialUnlockPending = false;
    int32_t m_iPendingTutorialStep = 0;
    bool m_bPerkPointGained = false;
    bool m_bBossIntroRunning = false;
    float m_fBossIntroTimer = 5.0f;
    bool m_bWeaponPickedUp = false;
    float m_fTutorialTimer = 0.0f;
    float m_fStatsFlushTimer = 0.0f;
    std::vector<GHGameSession_Datagram_P2S_MobDied> m_aMobDeaths;
    bool m_bMobDeathsFull = false;
    float m_fFirstMobDeathTime = 0.0f;
    float m_fLastMobDeath = 0.0f; // the largest offset from the first death

    // Missions.
    void DropRemoteHeroes();
    bool IsOfflineSinglePlayer() const;
    MXRandomGeneratorCRT m_SessionRandom{0};
    uint32_t m_ulSeedInUse = 0;
    std::unique_ptr<tMissionInstance> m_pSelectedMission;
    GHProjectData_Tag* m_pMoodTag = nullptr; // not owned
    int32_t m_iMissionState = MISSIONSTATE_NONE;
    bool m_bMissionFinishedNormally = false;
    std::vector<float> m_afDifficultyModifiers;
    std::vector<GHProjectData_Tag*> m_apActiveSelectionTags; // not owned
    std::vector<tChunkBounds> m_aChunkBounds;
    tLevelGeneration m_LevelGeneration;

    // Session process and player slots.
    void WatchActor(MXActorEntry* actor);
    void ForgetWatchedActors();
    std::vector<MXActorEntry*> m_apWatchedActors; // carry this session's destroy callback
    std::vector<uint32_t> m_aulAuthoritySlots;
    float m_fClientSaveTimer = 0.0f;
    float m_fClientSavePeriod = kClientSavePeriod;
};
