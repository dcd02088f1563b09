// The level actors of a defense mission: the bomb sites the players arm by touch and the mobs press, the
// defended zones that turn their group's threat into levels (and lose the mission at the last), the edge
// markers that point at what needs the players, and the barrier that level switches raise and lower.
// Main thread only.
#pragma once

#include "Geometry/MXAABB.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <vector>

class MXActorComponent_Effects;
class MXActorComponent_Trigger;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_RenderShapeMesh;

class GHActorCode_DefendTarget final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_DefendTarget)

    static constexpr uint32_t kStatusEffects = 5;
    static constexpr uint32_t kNoStatus = 5;

    struct tThreatContribution
    {
        float m_fThreat = 0.0f;
        MXActorEntry* m_pMob = nullptr; // watched
    };

    GHActorCode_DefendTarget() = default;
    GHActorCode_DefendTarget(const GHActorCode_DefendTarget&) = delete;
    GHActorCode_DefendTarget& operator=(const GHActorCode_DefendTarget&) = delete;
    // Stops listening and lets go of every contributing mob.
    ~GHActorCode_DefendTarget() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Listens for touches, fixes both boxes at its place, joins the current defense group, shows status 0.
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override { TickThreat(dt); }
    // A player beginning a contact arms it, once.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // 0-4 a status effect, 5 none.
    void SetStatus(uint32_t status);
    void NotifyMissionResult(bool won);
    void Arm();
    // Once the defense runs: every interval each unguarded mob in the threat box adds its threat.
    void TickThreat(float dt);

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;
    MXActorComponent_Effects* m_pEffects = nullptr;
    MXProjectData_Core_Raw_Effect* m_pStatusEffect[kStatusEffects] = {};
    MXProjectData_Core_Raw_Effect* m_pFailEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pSucceedEffect = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pDetonatorPrefab = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pDynamitePrefab = nullptr;
    MXProjectData_Core_Raw_ParticleSystem* m_pPrimedEffect = nullptr; // data only
    float m_fTickInterval = 1.0f;
    float m_fThreatDistance = 400.0f;
    float m_fPlayerDistance = 1000.0f;

    // Run time, read and written by the defense manager.
    uint32_t m_uiStatus = kNoStatus;
    bool m_bArmed = false;
    bool m_bTargeted = false;
    uint32_t m_uiThreatLevel = 0;
    float m_fThreat = 0.0f;
    float m_fTickTimer = 0.0f;
    MXAABB m_tThreatBox;
    MXAABB m_tPlayerBox;
    uint32_t m_uiGroup = 0;
    std::vector<tThreatContribution> m_aThreatContributions;
    MXActorEntry* m_pDynamite = nullptr;  // the world owns them
    MXActorEntry* m_pDetonator = nullptr; // watched
    bool m_bFinished = false;             // the mission result reached it

private:
    MXActorComponent_Effects* Effects() const;
    bool m_bListening = false;
};

class GHActorCode_DefendArea final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_DefendArea)

    static constexpr uint32_t kThresholds = 5;
    static constexpr uint32_t kLastLevel = 5;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Opens its defense group.
    void Init_PostComponents(int32_t) override;
    // The indicator toward it while its level is above 0, then the threat evaluation every interval.
    void Update(float dt) override;
    // The level the group threat reaches: each threshold in turn taken from it while it stays at or above 0.
    static uint32_t LevelForThreat(float threat, const float (&thresholds)[kThresholds]);

    float m_fTickInterval = 0.5f;
    float m_fThreatThreshold[kThresholds] = {};

    uint32_t m_uiGroup = 0;
    uint32_t m_uiThreatLevel = 0;
    float m_fGroupThreat = 0.0f;
    float m_fTickTimer = 0.5f; // the first evaluation comes half a second in, whatever the interval
};

class GHActorCode_OffscreenIndicator final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_OffscreenIndicator)

    static constexpr uint32_t kStatusEffects = 5;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Init_PostComponents(int32_t) override {}
    // Shows what the manager asked for in the frame before, then waits for the next request.
    void Update(float dt) override;
    // The manager's request: an idle indicator or a higher status takes it, an equal status only its alpha.
    void Request(int32_t status, float alpha);

    MXActorComponent_Effects* m_pEffects = nullptr;
    MXProjectData_Core_Raw_Effect* m_pStatusEffect[kStatusEffects] = {};

    uint32_t m_uiCurrentStatus = 0;
    uint32_t m_uiRequestedStatus = 0;
    bool m_bIdle = true;
    float m_fAlpha = 1.0f;
};

class GHActorCode_Barrier final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Barrier)

    // No updates: only switches move it.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiCodeFlags &= ~kUpdateFlag;
    }
    void Update(float) override {}
    // Keeps its mesh and applies its starting state.
    void Init_PostComponents(int32_t) override;
    // On: blocks navigation, back down with its mesh, the looping effect. Off: lifted out of the way,
    // meshless, the destruction effect, and destroyed when asked.
    void SetActive(bool on);

    MXActorComponent_Effects* m_pEffectComponent = nullptr;
    MXProjectData_Core_Raw_Effect* m_pOnDestructEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pWhileActiveEffect = nullptr;
    bool m_bStartsActive = true;
    bool m_bDestroyOnInactive = false;

    MXProjectData_Core_Raw_RenderShapeMesh* m_pCachedMesh = nullptr;
    bool m_bActive = false;
    bool m_bInitialised = false;

private:
    MXActorComponent_Effects* Effects() const;
};
