// Ray and sweep queries of one scene. Hits are accepted by the group of the hit object against the
// caller's mask; trigger volumes are never hits. Queries take no lock: a worker that may overlap a step
// holds the scene lock.
#pragma once

#include "MXPhysicsBullet.h"
#include "Physics/MXPhysicsInterface.h"

class MXPhysicsQueryBullet final : public MXPhysicsQueryInterface
{
public:
    explicit MXPhysicsQueryBullet(btCollisionWorld* world);

    int LinearCapsuleSweep(std::vector<MXPhysicsSweepHit>& hits, int32_t maxHits, const MXVector3& offset,
                           float radius, const MXVector3& position, const MXVector3& motion,
                           uint32_t groupMask, uint32_t flags) override;
    int LinearCapsuleSweepZeroOffset(std::vector<MXPhysicsSweepHit>& hits, int32_t maxHits, float radius,
                                     const MXVector3& position, const MXVector3& motion, uint32_t flags,
                                     uint32_t groupMask) override;
    uint32_t SweepNearest(std::vector<MXPhysicsSweepHit>& hits, uint32_t maxHits, const MXAABB& localBox,
                          const MXMatrix3x3& rotation, const MXVector3& position, const MXVector3& motion,
                          uint32_t groupMask, uint32_t unused) override;
    bool RaycastNearest(const MXVector3& origin, const MXVector3& direction, float distance,
                        uint32_t groupMask, MXPhysicsRaycastHit* hit) override;
    bool RaycastAny(const MXVector3& origin, const MXVector3& direction, float distance,
                    uint32_t groupMask) override;
    bool RaycastAll(const MXVector3& origin, const MXVector3& direction, float distance, uint32_t groupMask,
                    std::vector<MXPhysicsRaycastHit>* hits, bool sortByDistance) override;

    // The engine object, owning actor entry and component of a hit object; all null for objects that
    // carry no actor (controller capsules).
    static void DescribeObject(const btCollisionObject* object, void*& physicsObject,
                               MXActorEntry*& actorEntry, void*& component);

private:
    btCollisionWorld* m_pWorld;
};
