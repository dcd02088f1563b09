// The hero's cooldown ability and its shot bonus. The meter recharges up to the activation cost; the
// cooldown-ability command spends it on the class's ability (harpoon shot, buzzsaw, rage aura or the class's
// own pattern). The tier (0..3) rises while the hero stands in any raging player's radius and falls back
// otherwise; while it is not 0 the hero's shots take the ramped bonus from here. Main thread only.
#pragma once

#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "world/GHWorldNetworkRecords.h"

#include <cstdint>

class MXActorComponent_Object3D;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Texture;
class MXCompiledShaderPass_Ref;
class GHActorCode_Hero;
struct GHWorld_ProjectileShotInfo;

class GHActorComponent_Overdrive final : public MXActorComponentCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_Overdrive)

    // Mode values as the status record carries them in `m_uiActiveOverdrive`.
    static constexpr int32_t kModeNone = 0;
    static constexpr int32_t kModeRage = 1;
    static constexpr int32_t kModeHarpoon = 6;
    static constexpr int32_t kModeHeroCustom = 7;

    // Values of one bonus across the tiers: tier 1 ramps from the first to the second, tier 2 from the
    // third to the fourth, tier 3 holds the fifth.
    struct tOverdriveRampingParams
    {
        MX_DECLARE_REFLECTED_TYPE(tOverdriveRampingParams)
        float m_fMinimumTierValue = 0.0f;
        float m_fBaseTargetScalingValue = 0.0f;
        float m_fBaseOverdriveJumpThreshold = 0.0f;
        float m_fMaximumTierTargetScalingValue = 0.0f;
        float m_fMaximumTierJumpThreshold = 0.0f;
    };

    GHActorComponent_Overdrive() = default;
    GHActorComponent_Overdrive(const GHActorComponent_Overdrive&) = delete;
    GHActorComponent_Overdrive& operator=(const GHActorComponent_Overdrive&) = delete;
    // Lets go of the thrown buzzsaw's watch.
    ~GHActorComponent_Overdrive() override;

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float dt) override;

    // Mode, cost and duration for the player's class; the meter is full afterwards. A null shot info
    // defers the set-up to the next update.
    void SetupForWeapon(const GHWorld_ProjectileShotInfo* shotInfo);
    // Spends a full meter on the class's ability; refused while it runs, below the cost, at cost 0 or
    // while the set-up is pending.
    void Activate();
    // Handles `GHActorTrigger_GainOverdrive` only: the amount becomes the player's experience.
    void HandleTrigger(void* payload, MXReflectedDataType* type);
    // At tier 0 the neutral record.
    void GetBonusData(tOverdriveBonusData& out) const;
    // The ability is ready again; the while-cooldown perks and the ability's effect end.
    void RefillMeter();

    void UpdateTier(float dt, bool inRange);
    float GetTierDuration(int32_t tier) const;
    float GetRampValue(const tOverdriveRampingParams& params) const;

    int32_t GetTier() const { return m_iTier; }
    float GetTierTimer() const { return m_fTierTimer; }
    float GetMeter() const { return m_fMeter; }
    void SetMeter(float meter) { m_fMeter = meter; }
    float GetActivationCost() const { return m_fActivationCost; }
    float GetDuration() const { return m_fDuration; }
    float GetRemainingActiveTime() const { return m_fRemainingActiveTime; }
    int32_t GetMode() const { return m_iMode; }
    bool IsSetupPending() const { return m_bSetupPending; }
    // The mode the status record shows: the mode while the ability runs, else 0.
    uint32_t GetActiveMode() const
    {
        return m_fRemainingActiveTime > 0.0f ? static_cast<uint32_t>(m_iMode) : 0u;
    }
    // The buzzsaw this hero threw last, while it lives; null otherwise.
    MXActorEntry* GetThrownBuzzsaw() const { return m_pThrownBuzzsaw; }
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    tOverdriveRampingParams m_RateOfFireParams;
    tOverdriveRampingParams m_ProjectileSpeedParams;
    tOverdriveRampingParams m_EffectProcChanceMultParams;
    tOverdriveRampingParams m_ForceValueParams;
    tOverdriveRampingParams m_ArcPullCooldownReductionParams;
    tOverdriveRampingParams m_ProjectileSizeParams;
    tOverdriveRampingParams m_ForceClassParams;
    bool m_bPiercing = false;
    float m_pfMinimumToBaseTime[4] = {};
    float m_pfBaseToMaximum[4] = {};
    float m_fMaximumToBase = 0.0f;
    float m_fBaseToMinimum = 0.0f;
    GHActorCode_Hero* m_pHero = nullptr;              // the actor's own, not owned
    MXActorComponent_Object3D* m_pPosition = nullptr; // the actor's own, not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pAnchorPrefab = nullptr;
    float m_fTrailWidth = 30.0f;
    float m_fTrailSpacing = 100.0f;
    MXProjectData_Core_Raw_Texture* m_pTrailTexture = nullptr;
    MXCompiledShaderPass_Ref* m_pTrailShader = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pBeamPrefab = nullptr;
    float m_fMaxOverdrive = 250.0f;

private:
    void ThrowBuzzsaw();

    int32_t m_iTier = 0;
    float m_fTierTimer = 0.0f;
    bool m_bRising = false;
    float m_fRemainingActiveTime = 0.0f;
    float m_fMeter = 0.0f;
    float m_fActivationCost = 100.0f;
    float m_fDuration = 0.0f;
    int32_t m_iMode = kModeNone;
    bool m_bSetupPending = false;
    MXActorEntry* m_pThrownBuzzsaw = nullptr; // watched, owned by the world
};
