// The hub between missions and the menus its world opens over it. The hub shows its world with the local
// hero and the HUD; a client keeps the host's world and follows the host into the next mission. The
// mission map, opened by the hub's map table, lets the host (or the single player) choose the next mission;
// a client is told that only the host may. Main thread only.
#pragma once

#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"

#include <memory>

class GHInterfaceCode_MissionMap;
class GHInterfaceCode_Messagebox;

class GHGameStateInterface_HQ final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_HQ)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_HQ)
    static constexpr float kFollowFadeDelay = 10.0f;
    static constexpr float kFollowFadeSpeed = -2.0f;

    GHGameStateInterface_HQ() = default;
    explicit GHGameStateInterface_HQ(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* state) override;
    // The heroes walk the hub: the input goes to the world; nothing is consumed.
    bool HandleInput(MXInputState* input) override;

    MXWorld* GetWorld() const { return m_pWorld; }
    // Pushes the pause menu over the hub for that player's controller.
    void OpenPauseMenu(uint32_t playerIndex);

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr; // stored; the hub opens no movie
    MXProjectData_Core_Raw_ActorWorld* m_pWorldDesc = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pMusicTrack = nullptr;

private:
    static bool OwnsWorld();

    MXWorld* m_pWorld = nullptr;
    bool m_bFollowing = false;
};

// Over the hub: the map of the missions on offer. Offline and on the host it clears the session's mission
// choice each time it opens and closes once the player leaves or starts a mission; on a client it shows
// only a message box, which takes input after a second and closes the map with its ok.
class GHGameStateInterface_MissionMap final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_MissionMap)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_MissionMap)
    static constexpr float kMessageBoxInputDelay = 1.0f;
    static constexpr const char* kOnlyHostText = "str_only_host_mission";

    GHGameStateInterface_MissionMap() = default;
    explicit GHGameStateInterface_MissionMap(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    ~GHGameStateInterface_MissionMap() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_MissionMap* GetCode() const { return m_pCode; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }
    MXInterface* GetMovie() const { return m_pMovie; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;

private:
    MXInterface* m_pMovie = nullptr;               // owned by the interface system
    GHInterfaceCode_MissionMap* m_pCode = nullptr; // owned
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
    float m_fMessageBoxInputDelay = kMessageBoxInputDelay;
    GHMenuInputGate m_InputGate;
};
