// Lightning arcs between elemental targets. A target, once its start delay is over, looks once for the
// nearest other active lightning target within the configured reach and spawns the configured arc prefab
// there, ending at itself. The arc actor's code keeps it on its two ends, switches its look between the
// standard and the damage ribbon as its fire hazard ticks, and ends it shortly after an end goes; the
// hazard deals the damage through the hull the arc component builds. Authority only; main thread only.
#pragma once

#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class MXActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class GHActorCode_FireHazard;
class GHActorComponent_ElementalArc;

class GHActorCode_ElementalArcTarget final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ElementalArcTarget)

    static constexpr uint32_t kLightningElement = 3;
    static constexpr uint32_t kLightningBit = 1u << kLightningElement;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override {}
    // The start delay, then one search.
    void Update(float dt) override;

    // The one search: an arc to the nearest active target carrying the element, if any.
    void TrySpawnArc();
    // An arc from the other target to this one.
    MXActorEntry* SpawnArc(MXActorEntry* other, MXProjectData_Core_Raw_ActorPrefab* prefab);

    bool IsActive() const { return m_bActive; }
    bool HasTriedArc() const { return m_bArcTried; }

    float m_fStartInactiveDuration = 1.0f; // seconds; 0 or less: active at once
    bool m_bElementLightning = false;

    // Run time.
    uint32_t m_uiElementMask = 0;
    bool m_bActive = false;
    float m_fInactiveTimer = -1.0f;
    bool m_bArcTried = false;
};

class GHActorCode_ElementalArc final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ElementalArc)

    // Longest an arc lingers once an end has gone, and the hazard's time when no damage look shows.
    static constexpr float kEndingTime = 0.25f;
    static constexpr float kQuickEnd = 0.01f;

    GHActorCode_ElementalArc() = default;
    GHActorCode_ElementalArc(const GHActorCode_ElementalArc&) = delete;
    GHActorCode_ElementalArc& operator=(const GHActorCode_ElementalArc&) = delete;
    // Leaves both ends; the ribbons go with the arc component.
    ~GHActorCode_ElementalArc() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;
    // An end going is forgotten; the arc then ends.
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    void SetEnds(MXActorEntry* source, MXActorEntry* target);
    // Removes both ribbons; the actor goes at the next update.
    void Finish();

    MXActorEntry* GetSource() const { return m_pSource; }
    MXActorEntry* GetTarget() const { return m_pTarget; }
    bool IsEnding() const { return m_bEnding; }
    bool IsFinished() const { return m_bFinished; }
    float GetDisplayTimer() const { return m_fDisplayTimer; }

private:
    void LeaveEnds();

    GHActorCode_FireHazard* m_pFireHazard = nullptr;
    GHActorComponent_ElementalArc* m_pArcComponent = nullptr;
    float m_fDisplayTimer = 0.0f; // above 0: the damage look
    bool m_bEnding = false;
    bool m_bFinished = false;
    MXActorEntry* m_pSource = nullptr; // the end the arc actor sits on
    MXActorEntry* m_pTarget = nullptr; // the far end
};
