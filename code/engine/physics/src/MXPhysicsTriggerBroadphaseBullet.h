// The trigger world's broadphase: one bounding-volume tree per class of triggers (triggers that hear and
// carry the same tags), and a trigger that moved is looked for only in the trees of the classes it can pair
// with. A crowd of shots that hear none of each other's tags is thus never tested against itself, and the
// cost of a frame grows with the shots rather than with the shots' neighbours.
//
// Pairs live in an ordinary hashed pair cache behind the scene's pair filter: a pair is made when the boxes
// of two pairable triggers meet and dropped when they no longer do, exactly as Bullet's own broadphase
// does, so the dispatcher and the trigger-pair diff above it see the same pairs.
#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstdint>
#include <memory>
#include <vector>

class MXPhysicsTriggerBroadphaseBullet final : public btBroadphaseInterface
{
public:
    // What decides whom a trigger pairs with. An object that is no trigger pairs with everything.
    struct tClassKey
    {
        bool m_bTrigger = false;
        bool m_bListens = false;
        bool m_bHearsAll = false;
        uint64_t m_uqHeard = 0;
        uint64_t m_uqCarried = 0;
        bool operator==(const tClassKey&) const = default;
    };

    // `prediction`: how far ahead of its move a trigger's box in the tree reaches, in half sizes, so that a
    // moving trigger is re-sorted every few moves rather than every move.
    MXPhysicsTriggerBroadphaseBullet(btOverlapFilterCallback* filter, float prediction);
    ~MXPhysicsTriggerBroadphaseBullet() override;
    MXPhysicsTriggerBroadphaseBullet(const MXPhysicsTriggerBroadphaseBullet&) = delete;
    MXPhysicsTriggerBroadphaseBullet& operator=(const MXPhysicsTriggerBroadphaseBullet&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    // New pairs of the triggers that moved since the last call, then pairs whose boxes parted are dropped.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return m_pPairCache.get(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return m_pPairCache.get(); }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // Every leaf whose box meets the volume, tree by tree. The walk's storage is kept per thread.
    void CollideVolume(const btDbvtVolume& volume, btDbvt::ICollide& collider) const;
    // Pairs offered to the pair cache (and so to the filter) since the broadphase was made.
    uint64_t GetCandidateCount() const { return m_uqCandidates; }
    uint32_t GetClassCount() const { return static_cast<uint32_t>(m_apClasses.size()); }

private:
    struct tProxy;
    struct tClass
    {
        tClassKey m_Key;
        btDbvt m_Tree;
        std::vector<uint32_t> m_aulPartners; // classes whose members this class's members may pair with
    };

    uint32_t ClassOf(const void* clientObject);
    // A proxy knows its place in the moved and awake lists, so it joins and leaves either at once.
    static void Join(std::vector<tProxy*>& list, uint32_t tProxy::*index, tProxy* proxy);
    static void Leave(std::vector<tProxy*>& list, uint32_t tProxy::*index, tProxy* proxy);
    void MarkMoved(tProxy* proxy);
    void MarkPlaced(tProxy* proxy);
    void DropAwake(tProxy* proxy);

    std::unique_ptr<btHashedOverlappingPairCache> m_pPairCache;
    std::vector<std::unique_ptr<tClass>> m_apClasses;
    std::vector<tProxy*> m_apMoved;
    std::vector<tProxy*> m_apAwake; // placed within the last passes
    btNodeStack m_Stack;            // of the pair search, on the stepping thread
    float m_fPrediction;
    int m_iNextUid = 1;
    uint64_t m_uqPass = 0;
    uint64_t m_uqCandidates = 0;
};
