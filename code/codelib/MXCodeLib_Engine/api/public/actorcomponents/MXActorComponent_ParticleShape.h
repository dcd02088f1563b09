// Shows a particle system on its actor: owns one particle effect made through the particle service and the
// render pawn that carries the effect to the particle pass, and keeps the effect on the actor's transform.
// The effect reads the system through this component's member, so replacing the system here shows at once.
// Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

#include <cstdint>

class MXActorComponent_MeshShape;
class MXActorComponent_Object3D;
class MXParticleEffect;
class MXProjectData_Core_Raw_ParticleSystem;

class MXActorComponent_ParticleShape : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_ParticleShape)

    MXActorComponent_ParticleShape() = default;
    // Releases the effect through the service (when it still exists) and deletes the pawn.
    ~MXActorComponent_ParticleShape() override;
    MXActorComponent_ParticleShape(const MXActorComponent_ParticleShape&) = delete;
    MXActorComponent_ParticleShape& operator=(const MXActorComponent_ParticleShape&) = delete;

    // Takes the entry's particle system (else the prefab's), makes the pawn and the effect.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Places pawn and effect where the position component is; the effect's mesh emitters take the mesh
    // component's skin.
    void Update(float dt) override;
    void UpdateReplica(float dt) override { Update(dt); }
    // A hibernating actor's particles are neither simulated nor drawn.
    void OnHibernate(bool hibernating) override;
    // The system, the effect's flags and parameters and the skin actor travel in every update; a replica
    // makes its pawn and effect from the first one that names a system.
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    void SetParticleSystem(MXProjectData_Core_Raw_ParticleSystem* system) { m_pParticleSystem = system; }
    MXProjectData_Core_Raw_ParticleSystem* GetParticleSystem() const { return m_pParticleSystem; }
    // The network id of the actor whose skinned mesh the effect's mesh emitters spawn on.
    void SetSkinActorId(uint16_t id) { m_usSkinActorId = id; }
    uint16_t GetSkinActorId() const { return m_usSkinActorId; }
    MXParticleEffect* GetParticleEffect() const { return m_pEffect; }
    // The running effect's four custom values and its draw flag; nothing without an effect.
    void SetEffectCustomValues(float x, float y, float z, float w);
    void SetEffectDrawOnTop(bool onTop);
    MXProjectData_Core_Raw_EditorPawn* GetPawn() const { return m_pPawn; }
    // A parked effect is kept for a later play: it stops emitting and is neither simulated nor drawn, even
    // when its actor wakes; taken out again it starts over as a new effect would.
    void SetParked(bool parked);
    bool IsParked() const { return m_bParked; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // live siblings, bound by the actor
    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;

private:
    void CreatePawn(const MXProjectData_Core_Raw_MXObjectTransform& transform);
    void ReleaseEffect();
    void CreateEffect(const MXProjectData_Core_Raw_MXObjectTransform& transform);
    void BindSkin();
    void ApplyShown(bool hibernating);

    MXProjectData_Core_Raw_ParticleSystem* m_pParticleSystem = nullptr;
    MXParticleEffect* m_pEffect = nullptr;                // owned through the particle service
    MXProjectData_Core_Raw_EditorPawn* m_pPawn = nullptr; // owned
    uint16_t m_usSkinActorId = 0xFFFF;
    bool m_bPawnRegistered = false;
    bool m_bParked = false;
};
