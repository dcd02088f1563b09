// The way out of a mission: a pod hidden in the level that the mission progress tracker wakes once every
// primary objective is done. It digs out, becomes usable, shows the leader the level-end prompt while the
// leader stands in it, and after the leader's interaction sends every player to a victory position and
// reports itself finished; the tracker then ends the mission. Only the host runs it. Also the exploder,
// which fires one shot pattern when told to, and the pod's three anim states. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "animstatecode/GHNeutralAnimStateCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class MXActorComponent_AnimationGraph;
class MXActorComponent_Effects;
class MXActorComponent_Trigger;
class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_Effect;
class GHActorComponent_ProjectileShooter;
class GHProjectData_ShotPattern;

enum eGHEndLevelDropPodState : int32_t
{
    DROPPOD_ACTIVATED = 0,
    DROPPOD_DIGGING_OUT = 1,
    DROPPOD_READY = 2,
    DROPPOD_VICTORY = 3,
    DROPPOD_FINISHED = 5,
};

enum eGHEndLevelDropPodEffects : int32_t
{
    DROPPODEFFECT_EXPLOSION_TELEGRAPH = 0,
    DROPPODEFFECT_ITEM_ONPICKUP = 1,
    DROPPODEFFECT_ITEM_ONINTERACT = 2,
    DROPPODEFFECT_COUNT = 3,
};
template <> struct MXEnumDeclaration<eGHEndLevelDropPodEffects>
{
    static constexpr int32_t kCount = DROPPODEFFECT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
// The effect resource of that name, resolved once per lookup cache.
MXProjectData_Core_Raw_Effect* GHGetEndLevelDropPodEffect(eGHEndLevelDropPodEffects effect);

class GHActorCode_EndLevelDropPod final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_EndLevelDropPod)

    GHActorCode_EndLevelDropPod() = default;
    GHActorCode_EndLevelDropPod(const GHActorCode_EndLevelDropPod&) = delete;
    GHActorCode_EndLevelDropPod& operator=(const GHActorCode_EndLevelDropPod&) = delete;
    ~GHActorCode_EndLevelDropPod() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_bActive = false;
    }
    void Update(float dt) override;
    // Listens to the trigger component, hides the mesh and links itself to the world's tracker.
    void Init_PostComponents(int32_t) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    void OnActorDestroyed(MXActorEntry*) override {}
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // Restarts the sequence from the dig-out.
    void Activate();
    bool IsFinished() const { return m_eState == DROPPOD_FINISHED; }
    void Deactivate() { m_bActive = false; }
    // The level-end prompt of the prompt player: on this peer's HUD and, online, to every peer.
    void ShowPressInteractText(bool show);
    // Every present player, slot order, to a victory position beside the pod.
    void StartVictory();
    void StartDigOut();

    bool IsActive() const { return m_bActive; }
    bool IsInteractable() const { return m_bInteractable; }
    bool IsPromptRequested() const { return m_bPromptRequested; }
    eGHEndLevelDropPodState GetState() const { return m_eState; }

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;
    MXProjectData_ContactTag* m_pTagToActivate = nullptr; // data only
    float m_fToActivateRange = 2000.0f;                   // data only
    float m_fTimerBeforeTriggerActive = 2.0f;
    float m_fAnimationVictoryDelay = 10.0f;
    float m_fTakeOffDelay = 8.0f; // data only
    MXVector3 m_vInitialOffset{-200.0f, 0.0f, 0.0f};
    MXVector3 m_vPerPlayerOffset{100.0f, 0.0f, 0.0f};

private:
    void PlayPodEffect(eGHEndLevelDropPodEffects effect);
    void HandleContact(MXActorEntry* other, uint32_t kind);
    void HandleActivation(uint16_t actorId);

    bool m_bActive = false;
    MXActorComponent_Effects* m_pEffects = nullptr;
    MXActorComponent_AnimationGraph* m_pAnimationGraph = nullptr;
    bool m_bInteractable = false;
    eGHEndLevelDropPodState m_eState = DROPPOD_ACTIVATED;
    float m_fTimer = 0.0f;
    bool m_bPromptRequested = false;
    uint32_t m_uiPromptPlayerIndex = 0;
    bool m_bListening = false;
};

class GHActorCode_Exploder final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Exploder)

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float) override {}
    // Prefab data leaves the link to the actor's own shooter unnamed: it is the actor's shooter.
    void Init_PostComponents(int32_t) override;

    // Fires the pattern from the actor's position; every call fires again. Without a shooter it is fatal.
    void Explode();

    GHActorComponent_ProjectileShooter* m_pShootComponent = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;
    float m_fShotAngle = 0.0f;
};

// The pod's anim states: the dig-out and the take-off show the hidden mesh; the dig-out rests in idle.
class GHAnimStateCode_DropPodBase : public GHNeutralAnimStateCode
{
public:
    // Plays the state's own first task instead of the entry task.
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    GHActorCode_EndLevelDropPod* m_pActorCode = nullptr;

protected:
    static void ShowMesh(MXActorEntry* entry);
};

class GHAnimStateCode_DropPod_DigOut final : public GHAnimStateCode_DropPodBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_DropPod_DigOut)
    void Update(float, MXAnimGraph*, MXActorEntry* entry) override { ShowMesh(entry); }
    void OnTaskFinished(MXAnimTask*) override;
};

class GHAnimStateCode_DropPod_Idle final : public GHAnimStateCode_DropPodBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_DropPod_Idle)
};

class GHAnimStateCode_DropPod_TakeOff final : public GHAnimStateCode_DropPodBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_DropPod_TakeOff)
    void Update(float, MXAnimGraph*, MXActorEntry* entry) override { ShowMesh(entry); }
};

// The pod's codes and states, for the types a start-up declares.
void GHDeclareEndLevelDropPodTypes();
