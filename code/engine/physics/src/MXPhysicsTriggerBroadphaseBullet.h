// The triggers' broadphase. Triggers are sorted into classes by what they carry and what they hear, one tree
// per class. A moved trigger is tested only against the trees of the classes it or they can hear: a crowd of
// shots that hear none of their own is never tested against itself, so the candidates found are the pairs
// the pair filter can keep, and the work grows with the shots, not with their square.
//
// Pairs live in a hashed pair cache as in Bullet's own broadphases, so the world's dispatcher, its manifolds
// and the pair filter (the group matrix) work on them unchanged. Boxes reach ahead along their last move as
// btDbvtBroadphase's velocity prediction does. Pairs are sought when the world computes them (under the scene
// lock), not when a trigger is placed, so a trigger placed twice in a frame is tested once.
#pragma once

#include "MXPhysicsBullet.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <memory>
#include <vector>

class MXPhysicsTriggerBroadphaseBullet final : public btBroadphaseInterface
{
public:
    // prediction: how far a box reaches ahead along its move, in its own half sizes.
    explicit MXPhysicsTriggerBroadphaseBullet(float prediction);
    ~MXPhysicsTriggerBroadphaseBullet() override;
    MXPhysicsTriggerBroadphaseBullet(const MXPhysicsTriggerBroadphaseBullet&) = delete;
    MXPhysicsTriggerBroadphaseBullet& operator=(const MXPhysicsTriggerBroadphaseBullet&) = delete;

    // userPtr is the collision object; a trigger's class comes from its hearing, anything else pairs with
    // every class.
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    // Both walk every class; their storage is kept per thread (overlap queries run on the workers).
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &m_PairCache; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &m_PairCache; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    uint32_t GetClassCount() const { return static_cast<uint32_t>(m_apClasses.size()); }

private:
    struct tClass;
    struct tProxy;

    uint32_t FindClass(const MXPhysicsTriggerHearing& hearing);

    btHashedOverlappingPairCache m_PairCache;
    std::vector<std::unique_ptr<tClass>> m_apClasses;
    std::vector<tProxy*> m_apMoved; // placed or made since pairs were last sought
    std::vector<tProxy*> m_apFree;
    btNodeStack m_Stack; // of calculateOverlappingPairs
    float m_fPrediction;
    int m_iNextUid = 1;
};
