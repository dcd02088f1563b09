// The level designer's switch: enough damage, a player's touch or players lingering near it fire it, once
// or each time. Firing destroys the actors of one contact tag within its range and makes those of another
// react (spawners start, exploders fire, camera zones and other switches toggle). A host-only switch answers
// the leader's touch alone and can gather the party first. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

class MXActorComponent_MeshShape;
class MXActorComponent_Trigger;
class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_RenderShapeMesh;
struct GHActorTrigger_TakeDamage_Payload;

class GHActorCode_AdvancedTrigger final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_AdvancedTrigger)

    GHActorCode_AdvancedTrigger() = default;
    GHActorCode_AdvancedTrigger(const GHActorCode_AdvancedTrigger&) = delete;
    GHActorCode_AdvancedTrigger& operator=(const GHActorCode_AdvancedTrigger&) = delete;
    // Stops listening to the trigger component.
    ~GHActorCode_AdvancedTrigger() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    // The white flash, then proximity: each player nearer than the range adds to the amount.
    void Update(float dt) override;
    // Listens to contacts and damage; the actor's own trigger component when the data named none.
    void Init_PostComponents(int32_t) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // Fires once, or each time with multi-trigger: the destroy pass, then the reactions of the tagged
    // actors strictly within range. Also called by a dying mob or boss that carries this code.
    void Activate();

    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;
    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;
    MXProjectData_ContactTag* m_pTagToActivate = nullptr;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pDamagedShape = nullptr;
    float m_fToActivateRange = 2000.0f;
    bool m_bTriggerOnDamage = true;
    float m_fDamageTriggerAmount = 100.0f;
    bool m_bTriggerOnContact = false;
    bool m_bTriggerOnProximity = false;
    float m_fProximityThreshold = 100.0f;
    float m_fProximityGainPPS = 10.0f;
    float m_fProximityRange = 500.0f;
    bool m_bAllowMultiTrigger = false;
    bool m_bSelfDestructOnTrigger = false;
    bool m_bSuppressedByComplexTrigger = false;
    bool m_bHostOnly = false;
    bool m_bSummonToHost = false;
    bool m_bUseOffsetForTeleport = false;
    MXVector3 m_vTeleportOffset{0.0f, 0.0f, 0.0f};
    MXProjectData_ContactTag* m_pTagToDestroy = nullptr;

    // Run time.
    float m_fRemainingDamage = 0.0f; // also what the actor's health bar shows
    float m_fProximityAmount = 0.0f;
    bool m_bHasFired = false;
    bool m_bFlashActive = false;
    float m_fFlashTimer = 0.0f;

private:
    void HandleDamage(const GHActorTrigger_TakeDamage_Payload& damage);
    void HandleTouch(MXActorEntry* toucher);
    void UpdateFlash(float dt);
    // The reactions of one tagged actor, in the table's order.
    void React(MXActorEntry* target);

    bool m_bListening = false;
};

void GHDeclareAdvancedTriggerTypes();
