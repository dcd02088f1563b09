// The game's own framework process and the hub of the game layer: one per program, published process-wide
// (a second one is fatal). It owns the profile and the settings (loaded at construction, saved through the
// profile storage) and the four player slots. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "ProcessManager/MXProcess.h"
#include "actor/MXActorCallbacks.h"
#include "session/GHCoopSession.h"
#include "session/GHProfileStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXActorEntry;
class MXPlatform_Controller;
class MXPlatform_Player;
class GHProjectData_HeroClass;

class GHGameSession final : public MXAutoSingleton_ProcessShared<GHGameSession>,
                            public MXProcess,
                            public MXActorDestroyCallback
{
    MX_DECLARE_TYPE(GHGameSession)

    static constexpr const char* kCellTypeKey = "GHGameSession";
    static constexpr const char* kCellGroupKey = "instance";
    static constexpr uint32_t kPlayerSlots = 4;
    static constexpr uint32_t kNoSlot = 5;

    // Loads the profile and the settings before it returns.
    GHGameSession();
    ~GHGameSession() override;

    void OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument) override;
    bool OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance) override;
    void Update() override;
    // Once: the interface's default font comes from the font movie of the platform's language.
    void InitInterface();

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
    // Frees the slot (slots 1-3 go back to the free list, which stays sorted); a player that is not signed
    // in is released.
    bool RemoveUIPlayer(uint32_t slot);
    // The first slot whose platform player has the controller, else kNoSlot.
    uint32_t FindSlotOfController(MXPlatform_Controller* controller) const;
    // Offline and host: the slot's player. Client: the local player for the local slot, else null.
    MXPlatform_Player* GetPlatformPlayer(uint32_t slot) const;
    void ResetPlayerSlot(uint32_t slot);
    void ResetFreeLocalSlots() { m_aulFreeLocalSlots = {1, 2, 3}; }
    const std::vector<uint32_t>& GetFreeLocalSlots() const { return m_aulFreeLocalSlots; }
    // Offline with a platform player in slot 1, 2 or 3.
    bool IsLocalMultiplayer() const;
    // A local slot: the signed-in player's name, else the persona name ("player" numbered by the slot).
    // A remote slot: the name its peer registered.
    std::u16string GetPlayerName(uint32_t slot) const;

    // The tutorial page the player data unlocked; the tutorial state shows it and clears it.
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

    // Session process and player slots: spawning and despawning heroes, the actor lookups and the client's
    // periodic save.
    // Creates the slot's hero from the global config's player prefab at the slot's start position (offline
    // or hosting only); without a platform player the current one takes a slot. Each missing piece is
    // logged and leaves the slot empty.
    void SpawnPlayer(uint32_t slot, MXPlatform_Player* player, bool startOfLife);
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
    bool IsSignedInPlayer(const MXPlatform_Player* player) const;

    std::unique_ptr<GHProfileStorage> m_pStorage;
    MXPlatform_Player* m_apPlatformPlayers[kPlayerSlots] = {};
    MXActorEntry* m_apHeroes[kPlayerSlots] = {};
    GHProjectData_HeroClass* m_apHeroClasses[kPlayerSlots] = {};
    std::u16string m_astrDisplayNames[kPlayerSlots];
    std::vector<uint32_t> m_aulFreeLocalSlots{1, 2, 3};
    std::vector<MXPlatform_Player*> m_apCreatedPlayers; // made for controllers; released by the session
    uint32_t m_ulLocalPlayerIndex = 0;
    std::unique_ptr<GHCoopSession> m_pCoop;
    bool m_bInterfaceSetUp = false;
    bool m_bTutorialUnlockPending = false;
    int32_t m_iPendingTutorialStep = 0;
    bool m_bPerkPointGained = false;

    // Session process and player slots.
    void WatchActor(MXActorEntry* actor);
    void ForgetWatchedActors();
    std::vector<MXActorEntry*> m_apWatchedActors; // carry this session's destroy callback
    std::vector<uint32_t> m_aulAuthoritySlots;
    float m_fClientSaveTimer = 0.0f;
    float m_fClientSavePeriod = kClientSavePeriod;
};
