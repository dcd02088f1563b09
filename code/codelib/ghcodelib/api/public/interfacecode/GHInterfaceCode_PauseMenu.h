// The pause menu's screen: resume, options, help, invite, abort and exit, the pausing player's colour and
// equipment, and what leaving costs. It only records the player's choice; the pause state acts on it. The
// movie outlives the screen (the session keeps it between pauses), so the screen never removes it. Main
// thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>

struct GHProjectData_EquipmentInstance;
class GHProjectData_EquipmentVariant;

class GHInterfaceCode_PauseMenu final : public GHInterfaceCode, public MXInterfaceCallback
{
    MX_DECLARE_TYPE(GHInterfaceCode_PauseMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_PauseMenu)

    enum ePendingAction : int32_t
    {
        ACTION_EXIT = 0,
        ACTION_ABORTMISSION = 1,
        ACTION_NONE = 2,
        ACTION_RESUME = 3,
        ACTION_OPTIONS = 4,
        ACTION_INVITE = 5,
    };
    static constexpr uint32_t kPlayerColors[4] = {0x0048FF, 0xCC0000, 0x00CC00, 0xFFCC00};

    // Stores both and tells the movie whether help is offered.
    void AttachMovie(MXInterface* movie, bool showAbortMission);
    MXInterface* GetMovie() const { return m_pMovie; }
    // Fills the whole movie; run on "uicreated" and by the owner for a movie filled before.
    void Refresh();
    // Offline or hosting: the session's pause opener; a client: its local player.
    static uint32_t GetPausingPlayer();
    // Empty without a variant; see the pause menu's item texts.
    static std::string BuildItemText(const GHProjectData_EquipmentVariant* variant,
                                     const GHProjectData_EquipmentInstance* item);

    bool HandleInput(MXInputState* input) override;
    void InitBaseClass(MXInterfaceValue* values) override { SendInitBaseClass(m_pMovie, values); }
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;
    void ReceiveCallback(const char* command, const char* argument) override;

    int32_t m_iPendingAction = ACTION_NONE;

private:
    void Send(const char* method, const MXInterfaceValue* values, uint32_t count);
    void FillPlayerInfo(uint32_t player);

    MXInterface* m_pMovie = nullptr; // the session's cached movie
    bool m_bShowAbortMission = false;
    int32_t m_iLastDeviceKind = 0;
};
