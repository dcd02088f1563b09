// The level actors that make up a mission's goals and its scripting: quest items and sensors, the level
// exit, the mission-ready pad of the hub, storyline and tutorial zones, the boss-intro and interface
// triggers and the named marker nodes. Each reacts to its own trigger shape's contacts. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>
#include <vector>

class MXActorComponent_Trigger;
struct MXActorTrigger_TriggerShapeContact_Payload;
class MXProjectData_Core_GameState;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_Interface;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_RenderShapeMesh;
class GHProjectData_StorylineSnippet;

// What the zone codes share: the trigger component they listen to, and letting go of it.
class GHActorCode_ContactZone : public MXActorCode
{
public:
    GHActorCode_ContactZone() = default;
    GHActorCode_ContactZone(const GHActorCode_ContactZone&) = delete;
    GHActorCode_ContactZone& operator=(const GHActorCode_ContactZone&) = delete;
    ~GHActorCode_ContactZone() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiCodeFlags &= ~kUpdateFlag;
    }
    void Update(float) override {}
    void Init_PostComponents(int32_t) override { Listen(); }

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;

protected:
    // Listens to the contacts (and, when asked, the interface activations) of the trigger component; the
    // actor's own one when the data named none.
    void Listen(bool activations = false);
    // The contact's actor that is not this one.
    MXActorEntry* OtherActor(const MXActorTrigger_TriggerShapeContact_Payload& contact) const;

private:
    bool m_bListening = false;
    bool m_bListeningToActivations = false;
};

class GHActorCode_QuestItem final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_QuestItem)
    // Registers its objective as a quest item.
    void Init_PostComponents(int32_t) override;
    // The first entering actor picks it up.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    MXProjectData_Core_Raw_RenderShapeMesh* m_pActivatedShape = nullptr;
    MXProjectData_Core_Raw_Effect* m_pOnPickupEffect = nullptr;
    bool m_bPickedUp = false;
};

class GHActorCode_Sensor final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Sensor)
    void Init_PostComponents(int32_t) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    // Once until re-armed: shows the triggered particle system.
    void Activate();
    // Its pair was reset: armed again, the previous particle system back.
    void Rearm();

    MXProjectData_Core_Raw_ParticleSystem* m_pTriggeredParticle = nullptr;
    bool m_bDetectPlayer = false;
    bool m_bDetectNPC = false;
    bool m_bDetectProjectile = false;
    bool m_bArmed = false;
    MXProjectData_Core_Raw_ParticleSystem* m_pSavedParticle = nullptr;
};

class GHActorCode_LevelExit final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_LevelExit)
    // Registers its objective as a location.
    void Init_PostComponents(int32_t) override;
    // An entry counts one completion and tells the entering actor; a leave takes one back.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
};

enum eMissionReadyEffects : int32_t
{
    MISSIONREADY_1 = 0,
    MISSIONREADY_2 = 1,
    MISSIONREADY_3 = 2,
    MISSIONREADY_4 = 3,
    MISSIONREADY_COUNT = 4,
};
template <> struct MXEnumDeclaration<eMissionReadyEffects>
{
    static constexpr int32_t kCount = MISSIONREADY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

class GHActorCode_MissionReadyTrigger final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_MissionReadyTrigger)

    static constexpr float kSoloLockout = 60.0f;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Light, particles and text follow the selected mission; everyone on the pad starts it (alone at once,
    // a group after the countdown).
    void Update(float dt) override;
    void Init_PostComponents(int32_t) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    static MXProjectData_Core_Raw_Effect* GetCountdownEffect(eMissionReadyEffects effect);
    void UpdateCountdownEffect();
    void StartMission();

    std::string m_strPopupText;
    MXProjectData_Core_GameState* m_pTargetState = nullptr; // data only: the pad starts "game_mission"
    bool m_bKeepCurrentState = false;                       // data only
    float m_fLightIntensity = 3.0f;
    float m_fFadeTime = 0.5f;
    MXProjectData_Core_Raw_ParticleSystem* m_pActiveEffect = nullptr;

    int32_t m_iPlayersInside = 0;
    uint32_t m_uiCountdown = 0;
    float m_fCountdownTimer = 0.0f;
    float m_fTargetLightIntensity = 0.0f;
    float m_fFadeRate = 1.0f;
};

class GHActorCode_StorylineObject final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_StorylineObject)
    // Every entering actor gets the snippet.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    GHProjectData_StorylineSnippet* m_pSnippet = nullptr;
};

class GHActorCode_Tutorial final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Tutorial)
    // Entering shows the message to the actor, leaving hides it.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    std::string m_strMessage;
    eGHInputCommand m_eCommand_1{};
    eGHInputCommand m_eCommand_2{};
    eGHInputCommand m_eCommand_3{};
};

class GHActorCode_BossIntroTrigger final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_BossIntroTrigger)
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Once per player: the intro here and on every peer.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    MXProjectData_Core_GameState* m_pTargetState = nullptr; // data only: the intro is "gamestate_bossintro"
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    float m_fStartDelayBoss = 3.0f;
    bool m_bKeepCurrentState = true;
    std::vector<uint16_t> m_aTriggeredPlayers;
};

class GHActorCode_InterfacePlayerTrigger final : public GHActorCode_ContactZone
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_InterfacePlayerTrigger)
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // The debug label over the trigger while gameplay runs.
    void Update(float dt) override;
    void Init_PostComponents(int32_t) override { Listen(true); }
    // Contacts show the popup to the player inside; Interact opens the target state for that player.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    std::string m_strPopupText;
    std::string m_strDebugText;
    MXProjectData_Core_GameState* m_pTargetState = nullptr;
    bool m_bKeepCurrentState = false;
};

class GHActorCode_MarkerNode final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_MarkerNode)
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiCodeFlags &= ~kUpdateFlag;
    }
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    std::string m_strNodeName;
};

void GHDeclareMissionActorCodeTypes();
