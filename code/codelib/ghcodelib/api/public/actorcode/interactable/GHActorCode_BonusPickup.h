// The small pickups placed in a level or dropped as loot: health, overdrive, a temporary weapon, crafting
// resources, salvage, keys, ammunition and weapon repair. The pickup pops up, falls to rest, and on a
// hero's touch hands its reward to the heroes by their gain triggers, then goes at once or after a short
// channel. Unattended pickups may despawn. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"

class MXActorComponent_Trigger;
class MXActorEntry;
class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
class GHProjectData_ShotPattern;

class GHActorCode_BonusPickup final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_BonusPickup)

    static constexpr uint32_t kFallFilter = 0x11C001u;
    static constexpr uint32_t kExtraSpawnFilter = 0x108001u;

    GHActorCode_BonusPickup() = default;
    GHActorCode_BonusPickup(const GHActorCode_BonusPickup&) = delete;
    GHActorCode_BonusPickup& operator=(const GHActorCode_BonusPickup&) = delete;
    ~GHActorCode_BonusPickup() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    // Channel, fall, despawn.
    void Update(float dt) override;
    // A hero's touch, and a hero's answer to an overdrive announcement.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // The salvage factor for that many heroes found.
    static float GoldFactor(size_t heroes);
    // Whether a health pickup would help anyone: some slot in use is below its maximum.
    static bool AnyPlayerHurt();

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr; // link on the same actor
    float m_fHeightOffset = 0.0f;
    float m_fLocalGravity = 1500.0f;
    float m_fLocalGravityMax = 6000.0f;
    float m_fInitialGravity = -800.0f; // negative: the pickup first rises
    // Prefab data always sets the pickup's kind and payload; a code built in place starts empty.
    eGHPickupType m_ePickupType = GHPICKUPTYPE_NONE;
    float m_fDespawnTime = 0.0f;
    float m_fSeenDistance = 0.0f;
    float m_fDespawnDistance = 0.0f;
    float m_fChannelTime = 5.0f;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr; // not owned
    float m_fPrimaryData = 0.0f;
    float m_fSecondaryData = 0.0f;
    MXProjectData_Core_Raw_Effect* m_pOnPickupEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pActiveEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pInProgressEffect = nullptr;
    bool m_bNoSpecialEvent = false;
    MXProjectData_Core_Raw_ActorPrefab* m_pExtraPickupPrefab = nullptr;

    // Run time.
    MXProjectData_ContactTag* m_pPlayerTag = nullptr;
    bool m_bSeen = false;
    float m_fDespawnTimer = 0.0f;
    float m_fChannelTimer = 0.0f;  // above 0 while the taken pickup lingers; triggers are ignored
    float m_fVerticalSpeed = 0.0f; // positive downward
    bool m_bLanded = false;
    bool m_bExtraSpawned = false;

private:
    void Fall(float dt);
    void UpdateDespawn(float dt);
    void Touched(MXActorEntry* toucher);
    void SpawnExtras();
    void QueueDestruction();
    bool IsQueued() const;
};
