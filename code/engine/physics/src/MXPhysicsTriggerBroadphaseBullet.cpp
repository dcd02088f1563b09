#include "MXPhysicsTriggerBroadphaseBullet.h"

#include "MXPhysicsActorInterfaceBullet.h"
#include "MXPhysicsBullet.h"

using namespace MXPhysicsBullet;

namespace
{
// Bullet's own broadphase margin, in its units.
constexpr btScalar kMargin = 0.05f;
constexpr uint32_t kNotMoved = 0xFFFFFFFFu;
// Passes a trigger stays unplaced before its box in the tree shrinks back to its own, as in Bullet's
// broadphase, whose pairs of boxes that no longer meet are then dropped.
constexpr uint64_t kPassesToRest = 2;

bool Hears(const MXPhysicsTriggerBroadphaseBullet::tClassKey& a,
           const MXPhysicsTriggerBroadphaseBullet::tClassKey& b)
{
    return a.m_bListens && (a.m_bHearsAll || (a.m_uqHeard & b.m_uqCarried) != 0);
}

// Whether members of the two classes may be paired: the pair filter's own rule for two triggers.
bool Pairable(const MXPhysicsTriggerBroadphaseBullet::tClassKey& a,
              const MXPhysicsTriggerBroadphaseBullet::tClassKey& b)
{
    return !a.m_bTrigger || !b.m_bTrigger || Hears(a, b) || Hears(b, a);
}
} // namespace

struct MXPhysicsTriggerBroadphaseBullet::tProxy : btBroadphaseProxy
{
    tProxy(const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr, int group, int mask)
        : btBroadphaseProxy(aabbMin, aabbMax, userPtr, group, mask)
    {
    }
    btDbvtNode* m_pLeaf = nullptr;
    uint32_t m_ulClass = 0;
    uint32_t m_ulMovedIndex = kNotMoved;
    uint32_t m_ulAwakeIndex = kNotMoved; // in the list of those whose box in the tree may reach ahead
    uint64_t m_uqPlacedPass = 0;         // the last pass before its last placing
};

namespace
{
struct tPairFinder final : btDbvt::ICollide
{
    tPairFinder(btOverlappingPairCache& cache, btBroadphaseProxy* proxy, uint64_t& candidates)
        : m_Cache(cache), m_pProxy(proxy), m_uqCandidates(candidates)
    {
    }
    void Process(const btDbvtNode* leaf) override
    {
        auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
        if (other == m_pProxy)
            return;
        ++m_uqCandidates;
        // The cache keeps one pair per two proxies, whichever of them found it.
        m_Cache.addOverlappingPair(m_pProxy, other);
    }
    btOverlappingPairCache& m_Cache;
    btBroadphaseProxy* m_pProxy;
    uint64_t& m_uqCandidates;
};

// Hands each leaf met to the callback.
struct tAabbVisitor final : btDbvt::ICollide
{
    explicit tAabbVisitor(btBroadphaseAabbCallback& callback) : m_Callback(callback) {}
    void Process(const btDbvtNode* leaf) override
    {
        m_Callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
    btBroadphaseAabbCallback& m_Callback;
};

} // namespace

MXPhysicsTriggerBroadphaseBullet::MXPhysicsTriggerBroadphaseBullet(btOverlapFilterCallback* filter,
                                                                   float prediction)
    : m_pPairCache(std::make_unique<btHashedOverlappingPairCache>()), m_fPrediction(prediction)
{
    m_pPairCache->setOverlapFilterCallback(filter);
}

MXPhysicsTriggerBroadphaseBullet::~MXPhysicsTriggerBroadphaseBullet()
{
    // The world let go of its objects first; what is left here is ours to free.
    for (const std::unique_ptr<tClass>& type : m_apClasses)
        while (type->m_Tree.m_root)
        {
            btDbvtNode* node = type->m_Tree.m_root;
            while (!node->isleaf())
                node = node->childs[0];
            auto* proxy = static_cast<tProxy*>(node->data);
            type->m_Tree.remove(node);
            delete proxy;
        }
}

uint32_t MXPhysicsTriggerBroadphaseBullet::ClassOf(const void* clientObject)
{
    tClassKey key;
    const auto* object = static_cast<const btCollisionObject*>(clientObject);
    if (object && GetKind(object) == OBJECT_TRIGGER && object->getUserPointer())
        key = static_cast<const MXPhysicsTriggerBullet*>(object->getUserPointer())->GetClassKey();
    for (uint32_t i = 0; i < m_apClasses.size(); ++i)
        if (m_apClasses[i]->m_Key == key)
            return i;
    const auto index = static_cast<uint32_t>(m_apClasses.size());
    auto& added = m_apClasses.emplace_back(std::make_unique<tClass>());
    added->m_Key = key;
    for (uint32_t i = 0; i <= index; ++i)
        if (Pairable(key, m_apClasses[i]->m_Key))
        {
            added->m_aulPartners.push_back(i);
            if (i != index)
                m_apClasses[i]->m_aulPartners.push_back(index);
        }
    return index;
}

void MXPhysicsTriggerBroadphaseBullet::Join(std::vector<tProxy*>& list, uint32_t tProxy::*index,
                                            tProxy* proxy)
{
    if (proxy->*index != kNotMoved)
        return;
    proxy->*index = static_cast<uint32_t>(list.size());
    list.push_back(proxy);
}

void MXPhysicsTriggerBroadphaseBullet::Leave(std::vector<tProxy*>& list, uint32_t tProxy::*index,
                                             tProxy* proxy)
{
    if (proxy->*index == kNotMoved)
        return;
    tProxy* last = list.back();
    list[proxy->*index] = last;
    last->*index = proxy->*index;
    list.pop_back();
    proxy->*index = kNotMoved;
}

void MXPhysicsTriggerBroadphaseBullet::MarkPlaced(tProxy* proxy)
{
    proxy->m_uqPlacedPass = m_uqPass;
    Join(m_apAwake, &tProxy::m_ulAwakeIndex, proxy);
}

void MXPhysicsTriggerBroadphaseBullet::DropAwake(tProxy* proxy)
{
    Leave(m_apAwake, &tProxy::m_ulAwakeIndex, proxy);
}

void MXPhysicsTriggerBroadphaseBullet::MarkMoved(tProxy* proxy)
{
    Join(m_apMoved, &tProxy::m_ulMovedIndex, proxy);
}

btBroadphaseProxy* MXPhysicsTriggerBroadphaseBullet::createProxy(const btVector3& aabbMin,
                                                                 const btVector3& aabbMax, int, void* userPtr,
                                                                 int collisionFilterGroup,
                                                                 int collisionFilterMask, btDispatcher*)
{
    auto* proxy = new tProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    proxy->m_uniqueId = m_iNextUid++;
    proxy->m_ulClass = ClassOf(userPtr);
    proxy->m_pLeaf =
        m_apClasses[proxy->m_ulClass]->m_Tree.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    // Its pairs are found with the next pass, before any event can be told.
    MarkMoved(proxy);
    MarkPlaced(proxy);
    return proxy;
}

void MXPhysicsTriggerBroadphaseBullet::destroyProxy(btBroadphaseProxy* proxyInterface,
                                                    btDispatcher* dispatcher)
{
    auto* proxy = static_cast<tProxy*>(proxyInterface);
    m_apClasses[proxy->m_ulClass]->m_Tree.remove(proxy->m_pLeaf);
    Leave(m_apMoved, &tProxy::m_ulMovedIndex, proxy);
    DropAwake(proxy);
    m_pPairCache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    delete proxy;
}

void MXPhysicsTriggerBroadphaseBullet::setAabb(btBroadphaseProxy* proxyInterface, const btVector3& aabbMin,
                                               const btVector3& aabbMax, btDispatcher*)
{
    auto* proxy = static_cast<tProxy*>(proxyInterface);
    btDbvt& tree = m_apClasses[proxy->m_ulClass]->m_Tree;
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool moved = true;
    if (proxy->m_ulAwakeIndex == kNotMoved)
        tree.update(proxy->m_pLeaf, volume); // at rest its box was its own: it is re-sorted as it is
    else if (Intersect(proxy->m_pLeaf->volume, volume))
    {
        // The box in the tree reaches ahead along the move; it is re-sorted only once the trigger leaves it.
        const btVector3 delta = aabbMin - proxy->m_aabbMin;
        btVector3 velocity = (proxy->m_aabbMax - proxy->m_aabbMin) * 0.5f * m_fPrediction;
        for (int axis = 0; axis < 3; ++axis)
            if (delta[axis] < 0.0f)
                velocity[axis] = -velocity[axis];
        moved = tree.update(proxy->m_pLeaf, volume, velocity, kMargin);
    }
    else
        tree.update(proxy->m_pLeaf, volume);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (moved)
        MarkMoved(proxy);
    MarkPlaced(proxy);
}

void MXPhysicsTriggerBroadphaseBullet::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                                               btVector3& aabbMax) const
{
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void MXPhysicsTriggerBroadphaseBullet::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    ++m_uqPass;
    // A trigger left where it is for a while gets its own box back in the tree, not the one reaching ahead
    // along its last move: pairs that box no longer meets are dropped below, and with them their contacts.
    // Bullet's own broadphase does the same, and a trigger at rest beside another leaves it only then.
    bool rested = false;
    for (size_t i = 0; i < m_apAwake.size();)
    {
        tProxy* proxy = m_apAwake[i];
        if (proxy->m_uqPlacedPass + kPassesToRest > m_uqPass)
        {
            ++i;
            continue;
        }
        DropAwake(proxy);
        btDbvtVolume own = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
        m_apClasses[proxy->m_ulClass]->m_Tree.update(proxy->m_pLeaf, own);
        rested = true;
    }
    if (m_apMoved.empty() && !rested)
        return;
    for (tProxy* proxy : m_apMoved)
    {
        tPairFinder finder(*m_pPairCache, proxy, m_uqCandidates);
        for (uint32_t partner : m_apClasses[proxy->m_ulClass]->m_aulPartners)
        {
            const btDbvt& tree = m_apClasses[partner]->m_Tree;
            if (tree.m_root)
                tree.collideTVNoStackAlloc(tree.m_root, proxy->m_pLeaf->volume, m_Stack, finder);
        }
    }
    for (tProxy* proxy : m_apMoved)
        proxy->m_ulMovedIndex = kNotMoved;
    m_apMoved.clear();

    // Only a moved box can part from another; the pairs are few (pairable and touching boxes only).
    struct tParted final : btOverlapCallback
    {
        bool processOverlap(btBroadphasePair& pair) override
        {
            const auto* a = static_cast<const tProxy*>(pair.m_pProxy0);
            const auto* b = static_cast<const tProxy*>(pair.m_pProxy1);
            return !Intersect(a->m_pLeaf->volume, b->m_pLeaf->volume);
        }
    } parted;
    m_pPairCache->processAllOverlappingPairs(&parted, dispatcher);

    // Keeps the trees from degrading as leaves are re-sorted, a little each pass as Bullet does.
    for (const std::unique_ptr<tClass>& type : m_apClasses)
        if (type->m_Tree.m_root)
            type->m_Tree.optimizeIncremental(1);
}

void MXPhysicsTriggerBroadphaseBullet::CollideVolume(const btDbvtVolume& volume,
                                                     btDbvt::ICollide& collider) const
{
    thread_local btNodeStack stack;
    for (const std::unique_ptr<tClass>& type : m_apClasses)
        if (type->m_Tree.m_root)
            type->m_Tree.collideTVNoStackAlloc(type->m_Tree.m_root, volume, stack, collider);
}

void MXPhysicsTriggerBroadphaseBullet::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                                btBroadphaseAabbCallback& callback)
{
    tAabbVisitor visitor(callback);
    CollideVolume(btDbvtVolume::FromMM(aabbMin, aabbMax), visitor);
}

void MXPhysicsTriggerBroadphaseBullet::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                               btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                               const btVector3& aabbMax)
{
    thread_local btNodeStack stack;
    tAabbVisitor visitor(rayCallback); // a ray callback is an AABB callback too
    for (const std::unique_ptr<tClass>& type : m_apClasses)
        if (type->m_Tree.m_root)
            type->m_Tree.rayTestInternal(type->m_Tree.m_root, rayFrom, rayTo,
                                         rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                                         rayCallback.m_lambda_max, aabbMin, aabbMax, stack, visitor);
}

void MXPhysicsTriggerBroadphaseBullet::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    bool any = false;
    btDbvtVolume bounds;
    for (const std::unique_ptr<tClass>& type : m_apClasses)
        if (type->m_Tree.m_root)
        {
            if (any)
                Merge(bounds, type->m_Tree.m_root->volume, bounds);
            else
                bounds = type->m_Tree.m_root->volume;
            any = true;
        }
    if (!any)
        bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}
