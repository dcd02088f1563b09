/*
 * Makes short-lived physical pieces out of the parts of a mesh and removes them when their time is
 * up. SpawnDebris, SpawnDebrisFromActor and the datagram handler all end in GHCreateDebrisPiece,
 * which creates the configured debris actor and has SetupDebris give it its mesh part and motion.
 * After that each piece runs on its own, with Update counting down to its removal.
 */
#include "actorcode/interactable/GHActorCode_Debris.h"

#include "Foundation/MXError.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/MXWorld.h"

#include <cmath>

namespace
{
// Converts the angles from GetYawPitchRoll for m_vYPR, which is filled in degrees: a quarter turn
// of 1.5708 becomes 90.
constexpr float kGHDebrisDegreesPerRadian = 57.29578f;

MXActorEntry* GHCreateDebrisPiece(MXWorld* world, const MXVector3& position, const MXMatrix3x3& rotation,
                                  uint8_t part, const MXVector3& velocity,
                                  MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Everything needed is checked before the actor is created, so a missing mesh, world or debris
    // object yields null and leaves nothing behind in the world.
    if (!mesh || !world || !config || !config->m_pDebrisObject)
        return nullptr;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    rotation.GetYawPitchRoll(yaw, pitch, roll);
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = position;
    transform.m_LocalTransform->m_vYPR = MXVector3(yaw, pitch, roll) * kGHDebrisDegreesPerRadian;
    transform.UpdateTransforms();
    // Local on every peer: the breaking peer tells the others, and each makes its own pieces.
    MXActorEntry* actor =
        world->CreateActor(config->m_pDebrisObject, &transform, nullptr, false, nullptr, false);
    auto* debris = actor ? actor->GetActorCode<GHActorCode_Debris>() : nullptr;
    if (!debris)
        return nullptr;
    // Pieces start without spin; any tumbling has to come from the physics.
    debris->SetupDebris(mesh, part, velocity, MXVector3(0.0f, 0.0f, 0.0f));
    return actor;
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Debris)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Debris, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_fDespawnTime);
}

void GHActorCode_Debris::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                            MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_fDespawnTimer = m_fDespawnTime;
}

void GHActorCode_Debris::Update(float dt)
{
    m_fDespawnTimer -= dt;
    // A piece at exactly zero lives for one more update. The queued flag keeps later updates from
    // queueing the same actor again while it awaits removal.
    if (m_fDespawnTimer >= 0.0f || !m_pActorEntry || m_pActorEntry->m_bDestructionQueued)
        return;
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(m_pActorEntry);
}

// Shape and physics get the same mesh and part, so the body matches what is drawn. Either
// component may be absent and is then skipped.
void GHActorCode_Debris::SetupDebris(MXProjectData_Core_Raw_RenderShapeMesh* mesh, uint8_t part,
                                     const MXVector3& velocity, const MXVector3& angularVelocity)
{
    if (!m_pActorEntry)
        return;
    if (auto* shape = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>())
        shape->SetMesh(mesh, part);
    if (auto* physics = m_pActorEntry->GetComponent<MXActorComponent_Physics>())
        physics->MakeDynamicBox(mesh, part, velocity, angularVelocity);
}

// A part is one layer of the first level of detail. A mesh that is null or has no such level
// counts as 0 parts, so a loop over them does nothing.
uint32_t GHActorCode_Debris::CountParts(const MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    if (!mesh || mesh->m_apLods.empty() || !mesh->m_apLods[0])
        return 0;
    return static_cast<uint32_t>(mesh->m_apLods[0]->m_apLayers.size());
}

MXActorEntry* GHActorCode_Debris::SpawnDebris(const MXVector3& position, const MXMatrix3x3& rotation,
                                              uint8_t part, const MXVector3& velocity,
                                              MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    // Uses the active world, as there is no source actor to take one from; SpawnDebrisFromActor
    // uses the world of its source.
    return GHCreateDebrisPiece(GHGetActiveWorld(), position, rotation, part, velocity, mesh);
}

MXActorEntry* GHActorCode_Debris::SpawnDebrisFromActor(MXActorEntry* source, uint8_t part,
                                                       const MXVector3& velocity,
                                                       MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    const auto* place = source ? source->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!place)
        return nullptr;
    const auto* sourceShape = source->GetComponent<MXActorComponent_MeshShape>();
    // A mesh passed by the caller wins over the source's own. If both are missing, the null mesh
    // makes GHCreateDebrisPiece return null.
    if (!mesh && sourceShape)
        mesh = sourceShape->GetMesh();
    MXActorEntry* piece = GHCreateDebrisPiece(GHGetActorWorld(source), place->m_vPosition, place->m_mRotation,
                                              part, velocity, mesh);
    auto* pieceShape = piece ? piece->GetComponent<MXActorComponent_MeshShape>() : nullptr;
    if (pieceShape && pieceShape->GetPawn())
    {
        const auto* sourcePawn = sourceShape ? sourceShape->GetPawn() : nullptr;
        // The piece takes over the shading value of the object it broke from, or zeros when the
        // source has no pawn to copy from.
        pieceShape->GetPawn()->m_vShading1 =
            sourcePawn ? sourcePawn->m_vShading1 : MXVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return piece;
}

// Spawns every part of a prop broken on another peer and returns how many pieces were really made.
// Values from the datagram are checked before use, and a rejected one gives 0.
uint32_t GHSpawnDebrisFromDatagram(const GHGameSession_Datagram_S2P_SpawnDestructible& datagram)
{
    const MXVector3& at = datagram.m_vPos;
    const MXVector3& force = datagram.m_vForce;
    const MXVector4& turn = datagram.m_quat;
    const float length = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z + turn.w * turn.w);
    // The length stands in for all four quaternion components, since a NaN or infinity in any of
    // them makes it non-finite. The lower bound keeps the division below away from zero.
    const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) &&
                        std::isfinite(force.x) && std::isfinite(force.y) && std::isfinite(force.z) &&
                        std::isfinite(length) && length > 1.0e-6f;
    if (!datagram.m_pMesh || !finite)
    {
        MXWarning("A peer's broken prop named no known mesh or a place, turn or force that is not finite: "
                  "ignored");
        return 0;
    }
    // Dividing by the length makes a unit quaternion: (0, 0, 0, 2) has length 2 and becomes (0, 0,
    // 0, 1).
    MXQuaternion rotation(turn.x / length, turn.y / length, turn.z / length, turn.w / length);
    MXMatrix3x3 matrix;
    rotation.GetMatrix3x3(matrix);
    uint32_t made = 0;
    const uint32_t parts = GHActorCode_Debris::CountParts(datagram.m_pMesh);
    // The second bound keeps the kWholeMesh value from being passed as an ordinary part index.
    // Each non-null piece adds 1 to the count, and a failed one does not stop the rest.
    for (uint32_t part = 0; part < parts && part < GHActorCode_Debris::kWholeMesh; ++part)
        made += GHActorCode_Debris::SpawnDebris(at, matrix, static_cast<uint8_t>(part), force,
                                                datagram.m_pMesh) != nullptr;
    return made;
}
