// The hub's mission map: the missions on offer as flags at fixed places on a map, the details of the flag
// the player points at, and the start of the chosen one, which becomes the session's selected mission.
// The screen records "exit" (0) or a started mission (2) as its pending action; its owner polls it. Main
// thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <array>
#include <cstdint>
#include <string>

class GHLootTable;
class MXProjectData_Core_Raw_ActorWorld;

class GHInterfaceCode_MissionMap final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_MissionMap)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_MissionMap)

    enum eAction : int32_t
    {
        ACTION_EXIT = 0,
        ACTION_OPEN = 1,
        ACTION_STARTED = 2,
    };
    static constexpr uint32_t kNoFlag = 0xFFFFFFFFu;
    struct tFlagPosition
    {
        uint32_t m_ulX, m_ulY;
    };
    // The map's places on its 1920x1080 picture, by flag number; there are no others.
    static constexpr std::array<tFlagPosition, 10> kFlagPositions = {{{437, 323},
                                                                      {301, 683},
                                                                      {704, 775},
                                                                      {1047, 480},
                                                                      {1405, 651},
                                                                      {1557, 400},
                                                                      {841, 386},
                                                                      {1011, 776},
                                                                      {1733, 810},
                                                                      {1291, 400}}};

    GHInterfaceCode_MissionMap() : GHInterfaceCode_MovieScreen({"buttonPushed", "flagselected"}) {}

    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    // Draws the missions on offer and shows them; nothing without the platform services or a movie.
    void FillMissionFlags();
    // Replaces the shown flags by these missions, in order; missions beyond the map's places are dropped.
    void ShowMissionFlags(GHGameSession::tMissionList missions);
    // The details of the mission of flag n; a flag beyond the list shows nothing.
    void ShowMissionInformation(uint32_t flag);
    const GHGameSession::tMissionList& GetMissions() const { return m_apMissions; }

    // The icon key, mission type key and secondary text of a mission as the map shows them.
    static void GetFlagTexts(const tMissionInstance& mission, std::string& icon, std::string& typeKey,
                             std::string& extras);

    // Declared settings the screen itself leaves unused.
    MXProjectData_Core_Raw_ActorWorld* m_pRandomMissionRequirement = nullptr;
    uint32_t m_ulMaxAdditionalMissions = 3;
    GHLootTable* m_pMissionRewardLootTable = nullptr;

    int32_t m_iPendingAction = ACTION_OPEN;

private:
    void StartMission(uint32_t flag);

    GHGameSession::tMissionList m_apMissions; // in flag order
};
