#include "MXPhysicsTriggerBroadphaseBullet.h"

#include "MXPhysicsActorInterfaceBullet.h"

#include <algorithm>

using namespace MXPhysicsBullet;

namespace
{
// Bullet units, as btDbvtBroadphase pads a box that had to grow.
constexpr btScalar kMargin = btScalar(0.05);

// What an object that is not a trigger hears and carries: everything, so it is paired as before.
constexpr MXPhysicsTriggerHearing kHearsEverything{true, true, ~0ull, ~0ull};
} // namespace

struct MXPhysicsTriggerBroadphaseBullet::tClass
{
    MXPhysicsTriggerHearing m_Hearing;
    btDbvt m_Tree;
    // The classes whose triggers this one's may pair with, itself among them when its triggers hear each
    // other.
    std::vector<uint32_t> m_aulPartners;
};

struct MXPhysicsTriggerBroadphaseBullet::tProxy : btBroadphaseProxy
{
    BT_DECLARE_ALIGNED_ALLOCATOR();
    btDbvtNode* m_pLeaf = nullptr;
    uint32_t m_ulClass = 0;
    int32_t m_iMovedAt = -1; // index in the moved list, or -1
};

namespace
{
// Adds the pair of the proxy with every other proxy whose leaf its leaf touches.
struct tPairCollider final : btDbvt::ICollide
{
    tPairCollider(btOverlappingPairCache& pairs, btBroadphaseProxy* proxy) : m_Pairs(pairs), m_pProxy(proxy)
    {
    }
    void Process(const btDbvtNode* leaf) override
    {
        auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
        if (other != m_pProxy)
            m_Pairs.addOverlappingPair(m_pProxy, other);
    }
    btOverlappingPairCache& m_Pairs;
    btBroadphaseProxy* m_pProxy;
};

struct tAabbCollider final : btDbvt::ICollide
{
    explicit tAabbCollider(btBroadphaseAabbCallback& callback) : m_Callback(callback) {}
    void Process(const btDbvtNode* leaf) override
    {
        m_Callback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
    btBroadphaseAabbCallback& m_Callback;
};

struct tRayCollider final : btDbvt::ICollide
{
    explicit tRayCollider(btBroadphaseRayCallback& callback) : m_Callback(callback) {}
    void Process(const btDbvtNode* leaf) override
    {
        m_Callback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
    btBroadphaseRayCallback& m_Callback;
};
} // namespace

MXPhysicsTriggerBroadphaseBullet::MXPhysicsTriggerBroadphaseBullet(float prediction)
    : m_fPrediction(prediction)
{
}

MXPhysicsTriggerBroadphaseBullet::~MXPhysicsTriggerBroadphaseBullet()
{
    // The world removed its objects first; what is left are spare proxies.
    for (tProxy* proxy : m_apFree)
        delete proxy;
}

uint32_t MXPhysicsTriggerBroadphaseBullet::FindClass(const MXPhysicsTriggerHearing& hearing)
{
    for (uint32_t i = 0; i < m_apClasses.size(); ++i)
        if (m_apClasses[i]->m_Hearing == hearing)
            return i;
    // Classes are few (one per kind of trigger in the game) and kept once made.
    const auto index = static_cast<uint32_t>(m_apClasses.size());
    auto added = std::make_unique<tClass>();
    added->m_Hearing = hearing;
    for (uint32_t i = 0; i < index; ++i)
    {
        tClass& other = *m_apClasses[i];
        if (hearing.Hears(other.m_Hearing) || other.m_Hearing.Hears(hearing))
        {
            added->m_aulPartners.push_back(i);
            other.m_aulPartners.push_back(index);
        }
    }
    if (hearing.Hears(hearing))
        added->m_aulPartners.push_back(index);
    m_apClasses.push_back(std::move(added));
    return index;
}

btBroadphaseProxy* MXPhysicsTriggerBroadphaseBullet::createProxy(const btVector3& aabbMin,
                                                                 const btVector3& aabbMax, int shapeType,
                                                                 void* userPtr, int collisionFilterGroup,
                                                                 int collisionFilterMask, btDispatcher*)
{
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    const auto* trigger = object && GetKind(object) == OBJECT_TRIGGER
                              ? static_cast<const MXPhysicsTriggerBullet*>(object->getUserPointer())
                              : nullptr;
    const uint32_t classIndex = FindClass(trigger ? trigger->GetHearing() : kHearsEverything);

    tProxy* proxy;
    if (m_apFree.empty())
        proxy = new tProxy;
    else
    {
        proxy = m_apFree.back();
        m_apFree.pop_back();
    }
    proxy->m_clientObject = userPtr;
    proxy->m_collisionFilterGroup = collisionFilterGroup;
    proxy->m_collisionFilterMask = collisionFilterMask;
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->m_uniqueId = m_iNextUid++;
    (void)shapeType;
    proxy->m_ulClass = classIndex;
    proxy->m_pLeaf = m_apClasses[classIndex]->m_Tree.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    proxy->m_iMovedAt = static_cast<int32_t>(m_apMoved.size());
    m_apMoved.push_back(proxy);
    return proxy;
}

void MXPhysicsTriggerBroadphaseBullet::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher)
{
    auto* proxy = static_cast<tProxy*>(absProxy);
    m_apClasses[proxy->m_ulClass]->m_Tree.remove(proxy->m_pLeaf);
    proxy->m_pLeaf = nullptr;
    m_PairCache.removeOverlappingPairsContainingProxy(proxy, dispatcher);
    if (proxy->m_iMovedAt >= 0)
    {
        tProxy* last = m_apMoved.back();
        m_apMoved[static_cast<size_t>(proxy->m_iMovedAt)] = last;
        last->m_iMovedAt = proxy->m_iMovedAt;
        m_apMoved.pop_back();
        proxy->m_iMovedAt = -1;
    }
    proxy->m_clientObject = nullptr;
    m_apFree.push_back(proxy);
}

void MXPhysicsTriggerBroadphaseBullet::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin,
                                               const btVector3& aabbMax, btDispatcher*)
{
    auto* proxy = static_cast<tProxy*>(absProxy);
    btDbvt& tree = m_apClasses[proxy->m_ulClass]->m_Tree;
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool grown;
    if (Intersect(proxy->m_pLeaf->volume, box))
    {
        // Moving: the leaf reaches ahead along the move, so it is re-sorted only every few moves.
        const btVector3 delta = aabbMin - proxy->m_aabbMin;
        btVector3 velocity((aabbMax - aabbMin) * (btScalar(0.5) * m_fPrediction));
        for (int axis = 0; axis < 3; ++axis)
            if (delta[axis] < 0)
                velocity[axis] = -velocity[axis];
        grown = tree.update(proxy->m_pLeaf, box, velocity, kMargin);
    }
    else
    {
        // Teleported.
        tree.update(proxy->m_pLeaf, box);
        grown = true;
    }
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (grown && proxy->m_iMovedAt < 0)
    {
        proxy->m_iMovedAt = static_cast<int32_t>(m_apMoved.size());
        m_apMoved.push_back(proxy);
    }
}

void MXPhysicsTriggerBroadphaseBullet::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                                               btVector3& aabbMax) const
{
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void MXPhysicsTriggerBroadphaseBullet::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    for (const std::unique_ptr<tClass>& each : m_apClasses)
        if (each->m_Tree.m_root)
            each->m_Tree.optimizeIncremental(1);
    if (m_apMoved.empty())
        return;

    // New pairs: each moved leaf against the trees of its partner classes only.
    for (tProxy* proxy : m_apMoved)
    {
        proxy->m_iMovedAt = -1;
        tPairCollider collider(m_PairCache, proxy);
        const btDbvtVolume& volume = proxy->m_pLeaf->volume;
        for (const uint32_t partner : m_apClasses[proxy->m_ulClass]->m_aulPartners)
        {
            const btDbvt& tree = m_apClasses[partner]->m_Tree;
            if (tree.m_root)
                tree.collideTVNoStackAlloc(tree.m_root, volume, m_Stack, collider);
        }
    }
    m_apMoved.clear();

    // Pairs whose leaves parted; a removal puts the last pair in its place.
    btBroadphasePairArray& pairs = m_PairCache.getOverlappingPairArray();
    for (int i = 0; i < pairs.size();)
    {
        auto* a = static_cast<tProxy*>(pairs[i].m_pProxy0);
        auto* b = static_cast<tProxy*>(pairs[i].m_pProxy1);
        if (Intersect(a->m_pLeaf->volume, b->m_pLeaf->volume))
            ++i;
        else
            m_PairCache.removeOverlappingPair(a, b, dispatcher);
    }
}

void MXPhysicsTriggerBroadphaseBullet::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                                btBroadphaseAabbCallback& callback)
{
    thread_local btNodeStack stack;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    tAabbCollider collider(callback);
    for (const std::unique_ptr<tClass>& each : m_apClasses)
        if (each->m_Tree.m_root)
            each->m_Tree.collideTVNoStackAlloc(each->m_Tree.m_root, bounds, stack, collider);
}

void MXPhysicsTriggerBroadphaseBullet::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                               btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                               const btVector3& aabbMax)
{
    thread_local btAlignedObjectArray<const btDbvtNode*> stack;
    tRayCollider collider(rayCallback);
    for (const std::unique_ptr<tClass>& each : m_apClasses)
        if (each->m_Tree.m_root)
            each->m_Tree.rayTestInternal(each->m_Tree.m_root, rayFrom, rayTo,
                                         rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                                         rayCallback.m_lambda_max, aabbMin, aabbMax, stack, collider);
}

void MXPhysicsTriggerBroadphaseBullet::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    bool any = false;
    btDbvtVolume bounds;
    for (const std::unique_ptr<tClass>& each : m_apClasses)
        if (each->m_Tree.m_root)
        {
            if (any)
                Merge(bounds, each->m_Tree.m_root->volume, bounds);
            else
                bounds = each->m_Tree.m_root->volume;
            any = true;
        }
    if (!any)
        bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}
