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
class GHInterfaceCode_ArmoryMenu;
class GHInterfaceCode_CraftingMenu;
class GHInterfaceCode_UnlocksMenu;
class GHInterfaceCode_Newspaper;
class GHCamera_PlayerZoom;
class MXProjectData_Core_Raw_AudioSoundEntryCollection;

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
    ~GHGameStateInterface_HQ() override;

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
    // A string-table id shown in a message box once the hub is up (a mission that could not be built).
    std::string m_strPendingNotice;
    GHInterfaceCode_Messagebox* GetNoticeBox() const { return m_pNoticeBox.get(); }

private:
    static bool OwnsWorld();
    // True when the hub cannot be built and the game went back to the main menu.
    bool RefuseWhenUnbuilt();

    bool m_bBuildChecked = false;
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pNoticeBox;

    MXWorld* m_pWorld = nullptr;
    bool m_bFollowing = false;
    // The Back press that closed a screen over the hub, seen again once that screen resets the input,
    // must not open the pause menu: the first input frames after a screen closes open none.
    uint32_t m_ulPauseBlockedFrames = 0;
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

// Over the hub, at the armory or the crafting bench: the view closes in on the local hero, the heroes stand
// still and the screen takes the input; the state finishes once the screen asks to leave. Leaving the
// crafting bench also resets the input translators, so that a held key does not walk the hero on.
class GHGameStateInterface_HubStation : public GHGameState_Declared
{
public:
    ~GHGameStateInterface_HubStation() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_MovieScreen* GetScreen() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }
    GHCamera_PlayerZoom* GetCamera() const { return m_pCamera.get(); }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;

protected:
    GHGameStateInterface_HubStation() = default;
    explicit GHGameStateInterface_HubStation(MXProjectData_Core_Raw_Interface* interfaceTemplate)
        : m_pInterfaceTemplate(interfaceTemplate)
    {
    }
    virtual const char* ScreenName() const = 0;
    virtual const MXTypeInfo* ScreenType() const = 0;
    virtual bool WantsToLeave() const = 0;
    virtual bool IsCrafting() const = 0;

private:
    std::unique_ptr<GHCamera_PlayerZoom> m_pCamera;
    MXInterface* m_pMovie = nullptr;                // owned by the interface system
    GHInterfaceCode_MovieScreen* m_pCode = nullptr; // owned
    GHMenuInputGate m_InputGate;
    bool m_bLeaving = false;
};

class GHGameStateInterface_ArmoryMenu final : public GHGameStateInterface_HubStation
{
    MX_DECLARE_TYPE(GHGameStateInterface_ArmoryMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_ArmoryMenu)
    GHGameStateInterface_ArmoryMenu() = default;
    explicit GHGameStateInterface_ArmoryMenu(const MXReflectedObjCtorContext& context)
        : GHGameStateInterface_HubStation(GHGetContextInterface(context))
    {
    }
    GHInterfaceCode_ArmoryMenu* GetCode() const;

protected:
    const char* ScreenName() const override { return "interface_armorymenu"; }
    const MXTypeInfo* ScreenType() const override;
    bool WantsToLeave() const override;
    bool IsCrafting() const override { return false; }
};

class GHGameStateInterface_CraftingMenu final : public GHGameStateInterface_HubStation
{
    MX_DECLARE_TYPE(GHGameStateInterface_CraftingMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_CraftingMenu)
    GHGameStateInterface_CraftingMenu() = default;
    explicit GHGameStateInterface_CraftingMenu(const MXReflectedObjCtorContext& context)
        : GHGameStateInterface_HubStation(GHGetContextInterface(context))
    {
    }
    GHInterfaceCode_CraftingMenu* GetCode() const;

protected:
    const char* ScreenName() const override { return "interface_craftingmenu"; }
    const MXTypeInfo* ScreenType() const override;
    bool WantsToLeave() const override;
    bool IsCrafting() const override { return true; }
};

// The two unlock galleries: ordinary unlocks and story unlocks, one screen in two modes. Entered by a
// faded switch, left by a faded switch to the main menu; the profile is saved on the way out when 'new'
// marks were cleared.
class GHGameStateInterface_UnlockGallery : public GHGameState_Declared
{
public:
    static constexpr float kBackFadeDelay = 10.0f;
    static constexpr float kBackFadeSpeed = -2.0f;
    ~GHGameStateInterface_UnlockGallery() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_UnlocksMenu* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;

protected:
    GHGameStateInterface_UnlockGallery() = default;
    explicit GHGameStateInterface_UnlockGallery(MXProjectData_Core_Raw_Interface* interfaceTemplate)
        : m_pInterfaceTemplate(interfaceTemplate)
    {
    }
    virtual bool IsStory() const = 0;

private:
    MXInterface* m_pMovie = nullptr;                // owned by the interface system
    GHInterfaceCode_UnlocksMenu* m_pCode = nullptr; // owned
    GHMenuInputGate m_InputGate;
    bool m_bLeaving = false;
};

class GHGameStateInterface_UnlocksMenu final : public GHGameStateInterface_UnlockGallery
{
    MX_DECLARE_TYPE(GHGameStateInterface_UnlocksMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_UnlocksMenu)
    GHGameStateInterface_UnlocksMenu() = default;
    explicit GHGameStateInterface_UnlocksMenu(const MXReflectedObjCtorContext& context)
        : GHGameStateInterface_UnlockGallery(GHGetContextInterface(context))
    {
    }

protected:
    bool IsStory() const override { return false; }
};

class GHGameStateInterface_StoryUnlocksMenu final : public GHGameStateInterface_UnlockGallery
{
    MX_DECLARE_TYPE(GHGameStateInterface_StoryUnlocksMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_StoryUnlocksMenu)
    GHGameStateInterface_StoryUnlocksMenu() = default;
    explicit GHGameStateInterface_StoryUnlocksMenu(const MXReflectedObjCtorContext& context)
        : GHGameStateInterface_UnlockGallery(GHGetContextInterface(context))
    {
    }

protected:
    bool IsStory() const override { return true; }
};

// The newspaper between missions: what is new since the last one, once. It plays menu music, quiets the
// "FX" group while shown and, once the page was read, finishes (pushed over a results screen) or leads to
// its next state.
class GHGameStateInterface_Newspaper final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_Newspaper)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_Newspaper)
    GHGameStateInterface_Newspaper() = default;
    explicit GHGameStateInterface_Newspaper(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    static constexpr float kFxFadeTime = 1.0f;
    static constexpr float kLongFadeThreshold = 0.5f;
    static constexpr float kNextFadeSpeed = -2.0f;
    ~GHGameStateInterface_Newspaper() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_Newspaper* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }
    bool IsLeaving() const { return m_bLeaving; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pMusicCollection = nullptr;
    // Not declared: set by the state that opens it; empty finishes back to the state below.
    std::string m_strNextState;
    float m_fNextFadeDelay = 0.0f;

private:
    MXInterface* m_pMovie = nullptr;              // owned by the interface system
    GHInterfaceCode_Newspaper* m_pCode = nullptr; // owned
    bool m_bLeaving = false;
};
