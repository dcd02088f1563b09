/*
 * Answers ray casts and box sweeps against one Bullet collision world, scaling engine units to
 * Bullet's on the way in and back on the way out. A query builds a short-lived callback on the
 * stack, lets Bullet feed it objects and hits, then reads the outcome from it once the call
 * returns. The callbacks share AcceptsObject as their filter, and DescribeObject turns a hit
 * Bullet object into engine pointers. The box sweep runs in two passes whose order matters: a
 * contact test lists what the box already overlaps, then the sweep skips those objects. Between
 * calls only the world pointer and a per-thread collecting buffer persist.
 */
#include "MXPhysicsQueryBullet.h"

#include "MXPhysicsActorInterfaceBullet.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>

using namespace MXPhysicsBullet;

namespace
{
// Bit n of the mask stands for group n: mask 0x5 (binary 101) accepts groups 0 and 2 and rejects
// group 1. The shift is defined only for groups 0 to 31.
bool AcceptsObject(const btCollisionObject* object, uint32_t groupMask)
{
    // Trigger volumes carry no actor: reading one as a body would give garbage.
    if (GetKind(object) == OBJECT_TRIGGER)
        return false;
    return ((groupMask >> GetGroup(object)) & 1u) != 0;
}

// Whether a ray can be cast: a direction, and a finite distance of at least 0.
bool IsCastable(const MXVector3& direction, float distance)
{
    // A NaN distance fails the >= test and infinity is caught by isfinite. The zero-direction test
    // protects the later normalisation, which would divide by a length of 0.
    return !direction.IsZero() && distance >= 0.0f && std::isfinite(distance);
}

// A ray over the engine's distance, in Bullet units; false for a zero direction.
bool MakeRay(const MXVector3& origin, const MXVector3& direction, float distance, btVector3& from,
             btVector3& to)
{
    if (!IsCastable(direction, distance))
        return false;
    const btVector3 unit = ToBulletVector(direction).normalized();
    // The origin and the distance are scaled to Bullet units, but the direction is only
    // normalised, so kToBullet enters the end point once.
    from = ToBulletPoint(origin);
    to = from + unit * (distance * kToBullet);
    return true;
}

// The nearest accepted hit, found by walking the broadphase straight: the world's own ray test would build
// a second copy of the ray and normalise its direction again before the walk can start.
//
// The ray's ends are those the stock ray test is given and are written whole (one 16-byte store each):
// Bullet reads them as whole vectors, and a vector assembled from narrower stores stalls that read. Only
// the walk's culling values are taken from the caller's unit direction rather than from the ends: the
// walk tests every object whose fattened bounds the ray meets, a margin far wider than the rounding that
// separates the two, and each object is tested exactly on the same ends, so the hits are the same.
struct tRayNearestWalk final : btBroadphaseRayCallback
{
    // Carries the best hit from object to object during one walk. Its fraction starts at 1, the
    // end of the ray, and only shrinks: after a hit at 0.4, one at 0.7 is not reported and one at
    // 0.2 replaces it.
    struct tResult final : btCollisionWorld::RayResultCallback
    {
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            // Bullet passes only hits nearer than the nearest so far.
            m_closestHitFraction = result.m_hitFraction;
            // hasHit() tests this pointer, so setting it is what turns the query into a hit.
            m_collisionObject = result.m_collisionObject;
            // Only the rotation part of the transform is applied, since a normal is a direction.
            // It is not normalised here; RaycastNearest does that once, for the final hit.
            m_Normal = normalInWorldSpace ? result.m_hitNormalLocal
                                          : result.m_collisionObject->getWorldTransform().getBasis() *
                                                result.m_hitNormalLocal;
            // Bullet takes the returned fraction as the new clipping limit within the shape being
            // tested.
            return result.m_hitFraction;
        }
        btVector3 m_Normal;
    };

    // Fills everything the broadphase walk reads before it starts. The caller must have passed
    // IsCastable first: a zero direction would make the scale factor below infinite.
    tRayNearestWalk(const MXVector3& origin, const MXVector3& direction, float distance, uint32_t mask)
        : m_ulMask(mask)
    {
        // This assigns the whole flag word, so Bullet's back-face filter stays off and triangles
        // are also hit from behind.
        m_Result.m_flags = btTriangleRaycastCallback::kF_UseSubSimplexConvexCastRaytest;
        __m128 unit = _mm_setr_ps(direction.x, direction.y, direction.z, 0.0f);
        // A unit direction comes back from Bullet's normalisation bit for bit (a factor of exactly 1):
        // skip it then. The squared length is summed in Bullet's order.
        const btScalar length2 =
            direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
        // For direction (3, 0, 4) the squared length is 25, the factor 0.2 and the unit vector
        // (0.6, 0, 0.8).
        if (length2 != 1.0f)
            unit = _mm_mul_ps(unit, _mm_set1_ps(btScalar(1.0) / btSqrt(length2)));
        const btScalar length = distance * kToBullet;
        const __m128 from =
            _mm_mul_ps(_mm_setr_ps(origin.x, origin.y, origin.z, 0.0f), _mm_set1_ps(kToBullet));
        _mm_storeu_ps(m_From.m_floats, from);
        _mm_storeu_ps(m_To.m_floats, _mm_add_ps(from, _mm_mul_ps(unit, _mm_set1_ps(length))));
        // As Bullet: a zero component gets a large finite inverse, never an infinite one.
        const __m128 zero = _mm_cmpeq_ps(unit, _mm_setzero_ps());
        // A branch-free choice per lane: where the component is 0 the mask picks the large
        // constant and discards the infinity from the division. Unit (0.6, 0, 0.8) gives about
        // (1.67, BT_LARGE_FLOAT, 1.25). A component of -0 also compares equal to 0 and gets the
        // positive constant.
        const __m128 inverse = _mm_or_ps(_mm_and_ps(zero, _mm_set1_ps(BT_LARGE_FLOAT)),
                                         _mm_andnot_ps(zero, _mm_div_ps(_mm_set1_ps(1.0f), unit)));
        _mm_storeu_ps(m_rayDirectionInverse.m_floats, inverse);
        // Each sign picks which bound of a box the ray meets first on that axis. A ray straight
        // down y has inverse y = -1, so m_signs[1] is 1 and the upper y bound is the near one. The
        // fourth lane is ignored.
        const int negative = _mm_movemask_ps(_mm_cmplt_ps(inverse, _mm_setzero_ps()));
        m_signs[0] = negative & 1;
        m_signs[1] = (negative >> 1) & 1;
        m_signs[2] = (negative >> 2) & 1;
        // The inverses belong to a unit direction, so the walk measures along the ray in Bullet
        // units, and its limit must be the scaled length, not a fraction.
        m_lambda_max = length;
    }
    // Called by the broadphase for each object whose bounds the ray meets, in no order of distance
    // that this code relies on; m_Result sorts out the nearest.
    bool process(const btBroadphaseProxy* proxy) override
    {
        // A hit at the very start ends the walk.
        if (m_Result.m_closestHitFraction == btScalar(0.0))
            return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // This is the only group filter on this path: rayTestSingle does not consult
        // needsCollision as the world's own ray test does. Returning true skips the object and
        // lets the walk go on.
        if (!AcceptsObject(object, m_ulMask))
            return true;
        const btTransform from(btMatrix3x3::getIdentity(), m_From);
        const btTransform to(btMatrix3x3::getIdentity(), m_To);
        // Passing the same m_Result for each object is what makes the nearest hit win across
        // objects, as its fraction limits the next test.
        btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(),
                                        object->getWorldTransform(), m_Result);
        return true;
    }
    // Ray ends in Bullet units. RaycastNearest reads them again, to start the walk and to place
    // the hit point.
    btVector3 m_From, m_To;
    uint32_t m_ulMask;
    tResult m_Result;
};

// Stops at the first accepted hit, whichever it is, so the object it holds need not be the
// nearest.
struct tRayAnyCallback final : btCollisionWorld::RayResultCallback
{
    explicit tRayAnyCallback(uint32_t mask) : m_ulMask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_ulMask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override
    {
        // Needed although the caller never looks at the object: hasHit() reports true only when
        // this is set.
        m_collisionObject = result.m_collisionObject;
        // A fraction of 0 ends the traversal.
        m_closestHitFraction = 0.0f;
        return 0.0f;
    }
    uint32_t m_ulMask;
};

// Records hits in the order Bullet reports them. Because clipping never tightens, one object can
// add several entries, for instance one for each mesh triangle the ray crosses.
struct tRayAllCallback final : btCollisionWorld::RayResultCallback
{
    tRayAllCallback(const btVector3& from, const btVector3& to, float distance, uint32_t mask,
                    std::vector<MXPhysicsRaycastHit>* hits)
        : m_From(from), m_To(to), m_fDistance(distance), m_ulMask(mask), m_pHits(hits)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_ulMask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        m_collisionObject = result.m_collisionObject;
        ++m_ulCount;
        // With a null list the hits are only counted.
        if (m_pHits)
        {
            MXPhysicsRaycastHit& hit = m_pHits->emplace_back();
            const btVector3 normal =
                normalInWorldSpace
                    ? result.m_hitNormalLocal
                    : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            hit.m_vPosition = FromBulletPoint(m_From.lerp(m_To, result.m_hitFraction));
            hit.m_vNormal = FromBulletVector(normal.normalized());
            // The fraction is free of units, so multiplying by the engine distance needs no
            // conversion: 0.25 of a ray of 40 is 10.
            hit.m_fDistance = result.m_hitFraction * m_fDistance;
            MXPhysicsQueryBullet::DescribeObject(result.m_collisionObject, hit.m_pPhysicsObject,
                                                 hit.m_pActorEntry, hit.m_pComponent);
        }
        // Every hit: the clipping fraction stays at 1.
        return m_closestHitFraction;
    }
    btVector3 m_From, m_To;
    float m_fDistance;
    uint32_t m_ulMask;
    std::vector<MXPhysicsRaycastHit>* m_pHits;
    uint32_t m_ulCount = 0;
};

// Objects the box overlaps at its start pose: the sweep itself does not report them.
struct tOverlapCallback final : btCollisionWorld::ContactResultCallback
{
    // The probe's address is kept both to exclude it from the test and to tell which side of a
    // contact pair is the other object.
    tOverlapCallback(const btCollisionObject* self, uint32_t mask) : m_pSelf(self), m_ulMask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_pSelf && AcceptsObject(object, m_ulMask);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override
    {
        // Negative distance means penetration, in Bullet units. Mere touching, or a depth below
        // 0.0001, is not an overlap, so such an object stays available to the sweep.
        if (point.getDistance() > -1.0e-4f)
            return 0.0f;
        // The probe may stand on either side of the pair, so the other object is found by
        // comparison.
        const btCollisionObject* other = wrap0->getCollisionObject() == m_pSelf ? wrap1->getCollisionObject()
                                                                                : wrap0->getCollisionObject();
        // Every point of one object arrives before the next object's.
        if (m_ulCount != 0 && m_apObjects[m_ulCount - 1] == other)
            return 0.0f;
        // Once the array is full, further objects are dropped. Each object keeps the normal of its
        // first point that is deep enough, which need not be the deepest.
        if (m_ulCount < kMaxOverlaps)
        {
            m_apObjects[m_ulCount] = other;
            // Bullet's normal points from the second object towards the first. Flipping it when
            // the other object comes first makes stored normals point from that object towards the
            // box.
            m_avNormals[m_ulCount] =
                other == wrap1->getCollisionObject() ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            ++m_ulCount;
        }
        return 0.0f;
    }
    static constexpr uint32_t kMaxOverlaps = 128;
    const btCollisionObject* m_pSelf;
    uint32_t m_ulMask;
    // Neither array is initialised; only the first m_ulCount entries may be read.
    const btCollisionObject* m_apObjects[kMaxOverlaps];
    btVector3 m_avNormals[kMaxOverlaps];
    uint32_t m_ulCount = 0;
};

// A raw sweep hit, still in Bullet units, with the fraction measured along the motion. Conversion
// waits until appendSweep, so hits that are not returned cost none.
struct tSweepHit
{
    const btCollisionObject* m_pObject;
    btVector3 m_vPoint;
    btVector3 m_vNormal;
    float m_fFraction;
};

// Holds a reference to the overlap list and reads it during the sweep, so that list must be
// complete beforehand and outlive this object.
struct tSweepAllCallback final : btCollisionWorld::ConvexResultCallback
{
    tSweepAllCallback(uint32_t mask, const tOverlapCallback& overlaps) : m_ulMask(mask), m_Overlaps(overlaps)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!AcceptsObject(object, m_ulMask))
            return false;
        // Without this check, an object overlapped at the start could be returned twice, once from
        // each pass.
        for (uint32_t i = 0; i < m_Overlaps.m_ulCount; ++i)
            if (m_Overlaps.m_apObjects[i] == object)
                return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (m_ulCount < kMaxHits)
        {
            const btVector3 normal =
                normalInWorldSpace
                    ? result.m_hitNormalLocal
                    : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            // The point needs no transform: despite its name, Bullet delivers m_hitPointLocal in
            // world space for convex sweeps. Only the normal may be local.
            m_aHits[m_ulCount++] = {result.m_hitCollisionObject, result.m_hitPointLocal, normal,
                                    static_cast<float>(result.m_hitFraction)};
        }
        // The fraction is left at its initial 1, so a near hit does not hide those behind it.
        return m_closestHitFraction;
    }
    static constexpr uint32_t kMaxHits = 128;
    uint32_t m_ulMask;
    const tOverlapCallback& m_Overlaps;
    tSweepHit m_aHits[kMaxHits];
    uint32_t m_ulCount = 0;
};
} // namespace

// The world is borrowed, not owned, and must outlive this object: queries dereference the pointer
// without checking it again.
MXPhysicsQueryBullet::MXPhysicsQueryBullet(btCollisionWorld* world) : m_pWorld(world)
{
    if (!world)
        MXFatal("No scene passed to the query interface implementation!");
}

void MXPhysicsQueryBullet::DescribeObject(const btCollisionObject* object, void*& physicsObject,
                                          MXActorEntry*& actorEntry, void*& component)
{
    // Cleared first, so the early return leaves all three outputs null rather than stale.
    physicsObject = nullptr;
    actorEntry = nullptr;
    component = nullptr;
    if (GetKind(object) != OBJECT_ACTOR || !object->getUserPointer())
        return;
    auto* actor = static_cast<MXPhysicsActorBullet*>(object->getUserPointer());
    // The cast to the base class comes before the pointer decays to void*, because the two
    // addresses may differ. Readers must cast it back to MXPhysicsActor*, not to the Bullet class.
    physicsObject = static_cast<MXPhysicsActor*>(actor);
    actorEntry = actor->GetDescriptor()->m_pOwnerActorEntry;
    component = actor->GetDescriptor()->m_pOwnerComponent;
}

int MXPhysicsQueryBullet::LinearCapsuleSweep(std::vector<MXPhysicsSweepHit>& hits, int32_t maxHits,
                                             const MXVector3&, float, const MXVector3&,
                                             const MXVector3& motion, uint32_t, uint32_t flags)
{
    if (motion.IsZero())
    {
        MXWarning("No movement, no results are possible.");
        return 0;
    }
    // Does not return yet, so a call with neither flags nor hits allowed logs both warnings.
    if (flags == 0)
        MXWarning("No flags set for linear cast, no results are possible!");
    if (maxHits == 0)
        MXWarning("MaxHits == 0, no results are possible!");
    else if (maxHits == -1)
        MXFatal("Invalid number of max hits specified");
    else if (maxHits < 0)
    {
        // Read as unsigned it would reserve gigabytes.
        MXWarning("Invalid number of max hits specified: %i", maxHits);
        return 0;
    }
    if (flags == 0 || maxHits == 0)
        return 0;
    hits.reserve(static_cast<size_t>(maxHits));
    return static_cast<int>(hits.size());
}

int MXPhysicsQueryBullet::LinearCapsuleSweepZeroOffset(std::vector<MXPhysicsSweepHit>& hits, int32_t maxHits,
                                                       float radius, const MXVector3& position,
                                                       const MXVector3& motion, uint32_t flags,
                                                       uint32_t groupMask)
{
    // Flags and group mask come in opposite orders in the two signatures. Both are uint32_t, so
    // the compiler would not notice a swap.
    return LinearCapsuleSweep(hits, maxHits, MXVector3(), radius, position, motion, groupMask, flags);
}

// Appends to the list without clearing it and returns its total size: with 2 entries already there
// and 1 new hit the result is 3. A limit of 1 gives the nearest hit; a larger one gives overlaps
// first, then sweep hits in the order Bullet reported them, not sorted by distance.
uint32_t MXPhysicsQueryBullet::SweepNearest(std::vector<MXPhysicsSweepHit>& hits, uint32_t maxHits,
                                            const MXAABB& localBox, const MXMatrix3x3& rotation,
                                            const MXVector3& position, const MXVector3& motion,
                                            uint32_t groupMask, uint32_t)
{
    const MXVector3 halfExtents = (localBox.m_vMax - localBox.m_vMin) * 0.5f;
    const MXVector3 localCentre = (localBox.m_vMin + localBox.m_vMax) * 0.5f;
    // The box need not be centred on the origin, so its centre is rotated before the position is
    // added. Row i of the matrix is the image of local axis i: centre (1, 0, 0) with first row (0,
    // 1, 0) lands at position + (0, 1, 0).
    const MXVector3 worldCentre{localCentre.x * rotation[0][0] + localCentre.y * rotation[1][0] +
                                    localCentre.z * rotation[2][0] + position.x,
                                localCentre.x * rotation[0][1] + localCentre.y * rotation[1][1] +
                                    localCentre.z * rotation[2][1] + position.y,
                                localCentre.x * rotation[0][2] + localCentre.y * rotation[1][2] +
                                    localCentre.z * rotation[2][2] + position.z};
    // Written as a negated "greater than" so that NaN extents are refused along with flat and
    // inverted boxes.
    if (maxHits == 0 || groupMask == 0 ||
        !(halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f))
        return static_cast<uint32_t>(hits.size());
    MXQuaternion orientation;
    orientation.SetFromMatrix3x3(rotation);
    const btTransform start(ToBullet(orientation), ToBulletPoint(worldCentre));
    // The margin set below is half the smallest scaled half extent, capped at 0.04: 0.05 gives
    // 0.025, while 0.5 gives 0.04.
    btBoxShape box(ToBulletPoint(halfExtents));
    // A margin inside the box keeps its outline exact.
    box.setMargin(
        std::min(0.04f, 0.5f * std::min({halfExtents.x, halfExtents.y, halfExtents.z}) * kToBullet));

    // A temporary stand for the box, used in the contact test only. It refers to the box without
    // owning it, so the box is declared first and destroyed last.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(start);
    tOverlapCallback overlaps(&probe, groupMask);
    ContactTest(*m_pWorld, probe, overlaps);

    const float length = motion.Length();
    tSweepAllCallback sweepCallback(groupMask, overlaps);
    tSweepAllCallback* sweep = &sweepCallback;
    // With no motion, or one whose length is not finite, only the starting overlaps are reported.
    if (length > 0.0f && std::isfinite(length))
    {
        btTransform end = start;
        end.setOrigin(start.getOrigin() + ToBulletPoint(motion));
        m_pWorld->convexSweepTest(&box, start, end, *sweep);
    }

    // An overlap has no travel, so it reports the caller's position and distance 0 instead of a
    // contact point.
    auto appendOverlap = [&](uint32_t i)
    {
        MXPhysicsSweepHit& hit = hits.emplace_back();
        hit.m_vPosition = position;
        hit.m_vNormal = FromBulletVector(overlaps.m_avNormals[i]);
        hit.m_fDistance = 0.0f;
        void* component;
        DescribeObject(overlaps.m_apObjects[i], hit.m_pPhysicsObject, hit.m_pActorEntry, component);
    };
    auto appendSweep = [&](const tSweepHit& source)
    {
        MXPhysicsSweepHit& hit = hits.emplace_back();
        // The length is in engine units: fraction 0.25 of a motion of 8 gives 2.
        hit.m_fDistance = source.m_fFraction * length;
        // A hit at distance 0 reports the start position, matching what overlaps return.
        hit.m_vPosition = hit.m_fDistance <= 0.0f ? position : FromBulletPoint(source.m_vPoint);
        hit.m_vNormal = FromBulletVector(source.m_vNormal.normalized());
        void* component;
        DescribeObject(source.m_pObject, hit.m_pPhysicsObject, hit.m_pActorEntry, component);
    };

    const uint32_t total = overlaps.m_ulCount + sweep->m_ulCount;
    if (total != 0)
    {
        if (maxHits == 1)
        {
            // An overlap lies at distance 0, so no sweep hit can be nearer.
            if (overlaps.m_ulCount)
                appendOverlap(0);
            else
            {
                // Entry 0 exists here, since the total is not 0 and there are no overlaps. The
                // strict comparison keeps the first of equally near hits.
                const tSweepHit* nearest = &sweep->m_aHits[0];
                for (uint32_t i = 1; i < sweep->m_ulCount; ++i)
                    if (sweep->m_aHits[i].m_fFraction < nearest->m_fFraction)
                        nearest = &sweep->m_aHits[i];
                appendSweep(*nearest);
            }
        }
        else
        {
            // One counter serves both loops, so the limit covers them together: with a limit of 4,
            // 3 overlaps and 5 sweep hits, the caller gets the 3 overlaps and the first sweep hit.
            uint32_t appended = 0;
            for (uint32_t i = 0; i < overlaps.m_ulCount && appended < maxHits; ++i, ++appended)
                appendOverlap(i);
            for (uint32_t i = 0; i < sweep->m_ulCount && appended < maxHits; ++i, ++appended)
                appendSweep(sweep->m_aHits[i]);
        }
    }
    return static_cast<uint32_t>(hits.size());
}

// The hit may be null when only the yes or no matters; on a miss it is left untouched.
bool MXPhysicsQueryBullet::RaycastNearest(const MXVector3& origin, const MXVector3& direction, float distance,
                                          uint32_t groupMask, MXPhysicsRaycastHit* hit)
{
    if (!IsCastable(direction, distance))
        return false;
    tRayNearestWalk walk(origin, direction, distance, groupMask);
    // Calls walk.process for the candidates; the walk doubles as both the ray description and the
    // result holder.
    m_pWorld->getBroadphase()->rayTest(walk.m_From, walk.m_To, walk);
    const tRayNearestWalk::tResult& result = walk.m_Result;
    if (!result.hasHit())
        return false;
    if (hit)
    {
        // The point is rebuilt from the ray's ends in Bullet units, then converted.
        btVector3 point;
        point.setInterpolate3(walk.m_From, walk.m_To, result.m_closestHitFraction);
        *hit = MXPhysicsRaycastHit();
        hit->m_vPosition = FromBulletPoint(point);
        hit->m_vNormal = FromBulletVector(result.m_Normal.normalized());
        hit->m_fDistance = result.m_closestHitFraction * distance;
        DescribeObject(result.m_collisionObject, hit->m_pPhysicsObject, hit->m_pActorEntry,
                       hit->m_pComponent);
    }
    return true;
}

bool MXPhysicsQueryBullet::RaycastAny(const MXVector3& origin, const MXVector3& direction, float distance,
                                      uint32_t groupMask)
{
    btVector3 from, to;
    // An invalid ray is answered as a miss, the same as in the other ray queries.
    if (!MakeRay(origin, direction, distance, from, to))
        return false;
    tRayAnyCallback callback(groupMask);
    m_pWorld->rayTest(from, to, callback);
    return callback.hasHit();
}

bool MXPhysicsQueryBullet::RaycastAll(const MXVector3& origin, const MXVector3& direction, float distance,
                                      uint32_t groupMask, std::vector<MXPhysicsRaycastHit>* hits,
                                      bool sortByDistance)
{
    btVector3 from, to;
    if (!MakeRay(origin, direction, distance, from, to))
        return false;
    // Collected aside so that a miss leaves the caller's list untouched.
    thread_local std::vector<MXPhysicsRaycastHit> s_aCollected;
    // The buffer keeps its capacity, and its old hits, from this thread's previous call; without
    // the clear those would be returned again.
    s_aCollected.clear();
    tRayAllCallback callback(from, to, distance, groupMask, &s_aCollected);
    m_pWorld->rayTest(from, to, callback);
    if (callback.m_ulCount == 0)
        return false;
    if (hits)
    {
        // Replaces the caller's list, unlike SweepNearest, which appends. Copying leaves the
        // buffer's memory with the thread for the next call.
        hits->assign(s_aCollected.begin(), s_aCollected.end());
        // Unsorted hits stay in Bullet's reporting order; the stable sort keeps that order among
        // hits at equal distance.
        if (sortByDistance)
            std::stable_sort(hits->begin(), hits->end(),
                             [](const MXPhysicsRaycastHit& a, const MXPhysicsRaycastHit& b)
                             { return a.m_fDistance < b.m_fDistance; });
    }
    return true;
}
