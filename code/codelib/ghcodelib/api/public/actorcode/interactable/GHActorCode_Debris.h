// A short-lived physics piece: one part of a broken mesh (or a whole one), thrown off with a velocity,
// tumbling under its own simulated box, and removed after its despawn time. Pieces are made from the global
// configuration's debris prefab by the two static spawn operations. Pieces are never replicated: every peer
// makes its own from what it is told, so a peer never sees a piece twice. Main thread only.
#pragma once

#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class MXActorEntry;
class MXProjectData_Core_Raw_RenderShapeMesh;
struct GHGameSession_Datagram_S2P_SpawnDestructible;

class GHActorCode_Debris : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Debris)

    // Part index for the whole mesh.
    static constexpr uint8_t kWholeMesh = 255;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    // Counts the piece's life down; it goes once the timer is below 0.
    void Update(float dt) override;
    void Init_PostComponents(int32_t) override {}
    // Shows the part (255: the whole mesh) and gives the piece a dynamic box for it moving with the
    // velocities (the linear one scaled by a random factor in [0.5, 1)).
    virtual void SetupDebris(MXProjectData_Core_Raw_RenderShapeMesh* mesh, uint8_t part,
                             const MXVector3& velocity, const MXVector3& angularVelocity);

    // A piece of the debris prefab at the position and rotation; null without a mesh, when nothing was
    // created, or when the prefab carries no debris code (the created actor then stays).
    static MXActorEntry* SpawnDebris(const MXVector3& position, const MXMatrix3x3& rotation, uint8_t part,
                                     const MXVector3& velocity, MXProjectData_Core_Raw_RenderShapeMesh* mesh);
    // A piece where the source stands, looking like it (its mesh unless one is given, and its shader
    // values); null when the source has no transform.
    static MXActorEntry* SpawnDebrisFromActor(MXActorEntry* source, uint8_t part, const MXVector3& velocity,
                                              MXProjectData_Core_Raw_RenderShapeMesh* mesh);
    // The number of parts of the mesh's first level of detail; 0 without one.
    static uint32_t CountParts(const MXProjectData_Core_Raw_RenderShapeMesh* mesh);

    float m_fDespawnTime = 0.0f; // seconds the piece lives

    // Run time.
    float m_fDespawnTimer = 0.0f;
};

// A peer's prop broke: the same pieces here, one per part of its exploded mesh, at its place and turn. A
// datagram without a known mesh or with a place, turn or force that is not finite is dropped with a warning.
// The number of pieces made.
uint32_t GHSpawnDebrisFromDatagram(const GHGameSession_Datagram_S2P_SpawnDestructible& datagram);
