// The Bullet layer's shared helpers: unit conversion, what the layer keeps on every collision object, and
// one scene (a dynamics world with its broadphase, dispatcher and pair filter).
//
// The engine speaks centimetres; Bullet's tolerances (margins, contact breaking, sleeping) assume
// metres, so lengths, velocities and impulses are scaled by kToBullet at this boundary and masses pass
// unchanged.
//
// Every collision object carries: user index = its collision group (0-31), user index 2 = what it is
// (tObjectKind), user index 3 = a serial unique for the process's lifetime (sets and pair lists key on
// it rather than on addresses, which are reused), user pointer = the engine object (actor or trigger)
// or null for a controller capsule.
#pragma once

#include "Physics/MXPhysicsTypes.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

class MXPhysicsProcessBullet;
class MXPhysicsQueryBullet;
class MXPhysicsTriggerBroadphaseBullet;

namespace MXPhysicsBullet
{
inline constexpr float kToBullet = 0.01f;
inline constexpr float kFromBullet = 100.0f;

inline btVector3 ToBulletPoint(const MXVector3& v)
{
    return btVector3(v.x, v.y, v.z) * kToBullet;
}
inline btVector3 ToBulletVector(const MXVector3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline MXVector3 FromBulletPoint(const btVector3& v)
{
    return {v.x() * kFromBullet, v.y() * kFromBullet, v.z() * kFromBullet};
}
inline MXVector3 FromBulletVector(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBullet(const MXQuaternion& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline MXQuaternion FromBullet(const btQuaternion& q)
{
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBulletTransform(const MXVector3& position, const MXQuaternion& rotation)
{
    return btTransform(ToBullet(rotation), ToBulletPoint(position));
}

enum tObjectKind : int
{
    OBJECT_NONE = 0,
    OBJECT_ACTOR = 1,
    OBJECT_TRIGGER = 2,
    OBJECT_CONTROLLER = 3,
};

inline uint32_t GetGroup(const btCollisionObject* object)
{
    return static_cast<uint32_t>(object->getUserIndex()) & 31u;
}
inline tObjectKind GetKind(const btCollisionObject* object)
{
    return static_cast<tObjectKind>(object->getUserIndex2());
}
inline uint32_t GetSerial(const btCollisionObject* object)
{
    return static_cast<uint32_t>(object->getUserIndex3());
}
// Groups are checked where they enter; a broken one here is our own fault.
void SetGroup(btCollisionObject* object, int32_t group);
void Tag(btCollisionObject* object, tObjectKind kind, int32_t group, void* userPointer);

// The probe against every object its box touches, as btCollisionWorld::contactTest does, but the broadphase
// walk keeps its storage per thread: Bullet's own allocates a stack on every call.
void ContactTest(btCollisionWorld& world, btCollisionObject& probe,
                 btCollisionWorld::ContactResultCallback& callback);

// Bullet allocations made since start (all of them go through the engine memory manager).
uint64_t GetAllocationCount();
} // namespace MXPhysicsBullet

// Kills pairs by the group matrix, and pairs that cannot produce anything: two bodies that never move
// (static or kinematic) unless both are triggers and one hears the other. Serves both worlds of a scene.
class MXPhysicsPairFilterBullet final : public btOverlapFilterCallback
{
public:
    explicit MXPhysicsPairFilterBullet(const MXPhysicsProcessBullet& process) : m_Process(process) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const MXPhysicsProcessBullet& m_Process;
};

class MXPhysicsSceneBullet
{
public:
    MXPhysicsSceneBullet(MXPhysicsProcessBullet& process, uint32_t sceneId, const MXVector3& gravity);
    ~MXPhysicsSceneBullet();
    MXPhysicsSceneBullet(const MXPhysicsSceneBullet&) = delete;
    MXPhysicsSceneBullet& operator=(const MXPhysicsSceneBullet&) = delete;

    uint32_t GetId() const { return m_ulId; }
    btDiscreteDynamicsWorld& GetWorld() { return *m_pWorld; }
    // Triggers touch only triggers, and no ray, sweep or body wants them: they live in a collision world of
    // their own, so that queries and the bodies' broadphase never walk past a crowd of them.
    btCollisionWorld& GetTriggerWorld() { return *m_pTriggerWorld; }
    MXPhysicsTriggerBroadphaseBullet& GetTriggerBroadphase() { return *m_pTriggerBroadphase; }
    // Finds the trigger pairs touching now. Triggers move only when their owners place them, between
    // steps, so one pass after a frame's sub-steps sees what a pass after each of them would.
    void DetectTriggerContacts();
    MXPhysicsQueryBullet& GetQuery() { return *m_pQuery; }
    void SetGravity(const MXVector3& gravity);
    // After a change of group or shape: drops the object's pairs so that they are filtered again, and
    // wakes what touched it.
    void RefilterObject(btCollisionObject* object);
    // The same for a trigger after a change of shape: its pairs are made afresh for the new shape.
    void RefilterTrigger(btCollisionObject* trigger);
    // Wakes every body in contact with the object.
    void WakeTouching(const btCollisionObject* object);

private:
    uint32_t m_ulId;
    std::unique_ptr<btDefaultCollisionConfiguration> m_pConfiguration;
    std::unique_ptr<btCollisionDispatcher> m_pDispatcher;
    std::unique_ptr<btDbvtBroadphase> m_pBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_pSolver;
    std::unique_ptr<MXPhysicsPairFilterBullet> m_pFilter;
    std::unique_ptr<btDiscreteDynamicsWorld> m_pWorld;
    std::unique_ptr<btCollisionDispatcher> m_pTriggerDispatcher;
    std::unique_ptr<MXPhysicsTriggerBroadphaseBullet> m_pTriggerBroadphase;
    std::unique_ptr<btCollisionWorld> m_pTriggerWorld;
    std::unique_ptr<MXPhysicsQueryBullet> m_pQuery;
};
