// The co-op lobby's screen: four player columns (name, hero class, level, who controls it, ready), mirrored
// from the game session's per-slot hero-class records and sent to the peers; local players join with their
// own pad's A, browse classes, ready up and leave with their own buttons. The host (or the one machine of a
// local game) starts once every classed slot is ready; a client follows once its own slot is ready and the
// host has chosen the mission. The owner state polls the pending action after Update. Main thread only.
#pragma once

#include "gamestates/GHGameStateConventions.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <memory>
#include <string>

class GHInterfaceCode_Messagebox;
class GHProjectData_HeroClass;
class MXPlatform_Controller;
class MXPlatform_Player;

class GHInterfaceCode_MultiplayerCharSelection final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_MultiplayerCharSelection)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_MultiplayerCharSelection)

    static constexpr uint32_t kSlots = 4;
    static constexpr float kStatusPeriod = 2.0f;

    enum eAction : int32_t
    {
        ACTION_BACK = 0,
        ACTION_FOLLOW_HOST = 1,
        ACTION_START = 2,
        ACTION_NONE = 3,
    };
    enum eDevice : int32_t
    {
        DEVICE_UNKNOWN = 0,
        DEVICE_KEYBOARD = 1,
        DEVICE_GAMEPAD = 2,
    };

    // Touches nothing: the data's prototype is made when the data loads, before any player exists.
    GHInterfaceCode_MultiplayerCharSelection();
    // Prepares the session's slots for the lobby: fresh runs, the first active player in slot 0 (given the
    // controller in use when no local player has it) and the other slots free. Fatal without a first
    // player. The owner calls it once, right after making the screen.
    void PrepareLobby();
    ~GHInterfaceCode_MultiplayerCharSelection() override;

    void Update(float deltaSeconds);
    // True when the event seated a new local player.
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    // A local player whose controller is connected: its column afresh.
    void UpdatePlayer(MXPlatform_Player* player);
    // The column of a local player that went away.
    void ClearPlayer(uint32_t slot);

    // The index-th selectable class; null (with a warning) past the end.
    GHProjectData_HeroClass* GetHeroClass(uint32_t index) const;
    // The last selectable class of that exact name; null (with a warning) for none.
    GHProjectData_HeroClass* GetHeroClassByName(const char* name) const;

    bool IsReady(uint32_t slot) const { return slot < kSlots && m_abReady[slot]; }
    GHProjectData_HeroClass* GetSlotClass(uint32_t slot) const
    {
        return slot < kSlots ? m_apHeroClass[slot] : nullptr;
    }
    uint32_t GetLevel(uint32_t slot) const { return slot < kSlots ? m_aulLevel[slot] : 0; }
    bool AreAllReady() const { return m_bAllReady; }
    bool IsUICreated() const { return m_bUICreated; }
    int32_t GetInputDevice() const { return m_iInputDevice; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }

    int32_t m_iAction = ACTION_NONE;

private:
    void SwitchLobbyInputMode();
    void AddLocalPlayer(MXPlatform_Controller* controller);
    void RefreshLocalPlayer(uint32_t slot);
    void RefreshLocalPlayers();
    void ShowError(const char* textKey);
    void CloseMessageBox();

    void OnHighlightedCharacterChanged(uint32_t slot, GHProjectData_HeroClass* heroClass);
    void SetReady(uint32_t slot, bool ready);
    void SyncRemoteSlot(uint32_t slot, bool onlyIfChanged);
    void SendPlayerStatus(uint32_t slot);
    void SendAllPlayerStatus();
    void SendPlayerLevels();
    void DescribeClasses();
    void UpdateInviteAvailability();
    void SetReadyFlag(uint32_t slot, bool ready);
    void SetPlayerName(uint32_t slot, const std::u16string& name);
    void SetPlayerOwner(uint32_t slot, const char* owner);
    void SendPlayerNetworkInformation(uint32_t slot);
    // The slot a movie callback names in its third value; false (with a warning) for none in 0-3.
    static bool CallbackSlot(const MXInterfaceValue* values, uint32_t count, uint32_t& slot);

    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
    GHMenuInputGate m_BoxGate; // the button that led to the box is no answer to it
    int32_t m_iInputDevice = DEVICE_UNKNOWN;
    bool m_abReady[kSlots] = {};
    bool m_abNameShown[kSlots] = {};
    GHProjectData_HeroClass* m_apHeroClass[kSlots] = {}; // not owned
    uint32_t m_aulLevel[kSlots] = {};
    bool m_bAllReady = false;
    bool m_bUICreated = false;
    bool m_bKeepPlayers = false; // the players and classes of the last visit stay
    uint32_t m_ulHighlightedClass = 0;
    float m_fRefreshTimer = 0.0f;
    bool m_bSynced = false;
};
