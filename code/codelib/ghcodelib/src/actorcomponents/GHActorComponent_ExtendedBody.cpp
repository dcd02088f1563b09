/*
 * Pulls a chain of separately spawned body actors and one tail along the path the head has taken.
 * SpawnSegments builds the chain and sets how much path is kept, AddTrailPoint records the path,
 * and Update walks it from the newest point backwards to place and turn the segments. Update moves
 * nothing until the trail holds two points. The list of segments is shared by placement, death
 * effects and destruction, and a separate list of recent hits keeps one hit from counting on
 * several segments.
 */
#include "actorcomponents/GHActorComponent_ExtendedBody.h"

#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_SimpleSkeletalAnimation.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegToRad = 0.017453292f;
} // namespace

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_ExtendedBody)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_ExtendedBody, declaration)
{
    using T = GHActorComponent_ExtendedBody;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pPosition, "m_pPosition", "MXActorComponent_Object3D");
    GHDeclareAssetReference(declaration, &T::m_pBodyPrefab, "m_pBodyPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    GHDeclareAssetReference(declaration, &T::m_pTailPrefab, "m_pTailPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    MX_MEMBER(declaration, m_fSeperationDist);
    MX_MEMBER(declaration, m_fAnimPausePerSegment);
    MX_MEMBER(declaration, m_fBodyScale);
    MX_MEMBER(declaration, m_fMultiHitTimer);
}

GHActorComponent_ExtendedBody::~GHActorComponent_ExtendedBody()
{
    DestroySegments();
}

// Returns null without a prefab or world, or when creation fails, and then adds nothing to
// m_apSegments. The list therefore holds no null from here, and the loops over it use its entries
// unchecked.
MXActorEntry* GHActorComponent_ExtendedBody::SpawnSegment(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                          MXProjectData_Core_Raw_MXObjectTransform& transform,
                                                          float delay)
{
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    MXActorEntry* segment =
        prefab && world ? world->CreateActor(prefab, &transform, nullptr, true, nullptr, false) : nullptr;
    if (!segment)
        return nullptr;
    // The back link lets the segment's code reach this component; DestroySegments clears it again.
    if (auto* code = segment->GetActorCode<GHActorCode_ExtraBody>())
        code->m_pOwner = this;
    if (auto* animation = segment->GetComponent<MXActorComponent_SimpleSkeletalAnimation>())
        animation->m_fStartDelay = delay;
    if (segment != m_pActorEntry && m_pActorEntry)
    {
        // Detached from any parent it was created with, so it does not end up in two child lists.
        if (segment->m_pParent)
            segment->m_pParent->RemoveChild(segment, false);
        segment->m_pParent = m_pActorEntry;
        m_pActorEntry->AddChild(segment);
    }
    m_apSegments.push_back(segment);
    return segment;
}

void GHActorComponent_ExtendedBody::BindPosition()
{
    // Data that leaves the link unset means the head's own transform.
    if (!m_pPosition && m_pActorEntry)
        m_pPosition = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
}

void GHActorComponent_ExtendedBody::SpawnSegments(uint16_t count)
{
    BindPosition();
    MXProjectData_Core_Raw_MXObjectTransform transform;
    if (m_pPosition)
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
    // The same pitch that TurnSegment uses when m_bClockwise is set.
    transform.m_LocalTransform->m_vYPR = MXVector3(0.0f, 270.0f, 0.0f);
    transform.m_LocalTransform->m_vScale = MXVector3(m_fBodyScale, m_fBodyScale, m_fBodyScale);
    transform.UpdateTransforms();
    // Each segment starts its animation one pause later than the one before, which makes a wave:
    // with a pause of 0.1 and a count of 3 the body gets 0, 0.1 and 0.2, the tail 0.3.
    for (uint16_t i = 0; i < count; ++i)
        SpawnSegment(m_pBodyPrefab, transform, static_cast<float>(i) * m_fAnimPausePerSegment);
    SpawnSegment(m_pTailPrefab, transform, static_cast<float>(count) * m_fAnimPausePerSegment);
    // Update needs count + 1 gaps of path, and two more are kept in reserve. With a count of 4 and
    // a distance of 50 it walks up to 250 and the trail keeps about 350.
    m_fMaxTrailLength = static_cast<float>(count + 3) * m_fSeperationDist;
}

void GHActorComponent_ExtendedBody::AddTrailPoint(const MXVector3& position)
{
    if (m_avTrail.empty())
    {
        m_avTrail.push_back(position);
        return;
    }
    // Taken before the new point is added, so trimming starts only on a trail that already had a
    // link.
    const bool hadTwo = m_avTrail.size() >= 2;
    const float step = (position - m_avTrail.back()).Length();
    // A head that stands still adds no point, which keeps links of zero length out of the trail.
    if (step > 0.0f)
    {
        m_fTrailLength += step;
        m_avTrail.push_back(position);
    }
    if (hadTwo && m_fTrailLength > m_fMaxTrailLength)
    {
        const float oldest = (m_avTrail[1] - m_avTrail[0]).Length();
        // The oldest point goes only if what remains is still longer than the limit, at most one
        // point a call. With a limit of 350 and a length of 380, an oldest link of 20 is dropped,
        // but one of 40 stays because 340 would be too short.
        if (m_fTrailLength - oldest > m_fMaxTrailLength)
        {
            m_fTrailLength -= oldest;
            m_avTrail.erase(m_avTrail.begin());
        }
    }
}

// Eases the segment's rotation towards the direction between two path points, seen in the x-z
// plane; y plays no part. Equal points give a roll of 0.
void GHActorComponent_ExtendedBody::TurnSegment(MXActorEntry* segment, const MXVector3& from,
                                                const MXVector3& towards, float dt) const
{
    auto* transform = segment->GetComponent<MXActorComponent_Object3D>();
    if (!transform)
        return;
    const float roll = std::atan2(towards.z - from.z, towards.x - from.x);
    MXMatrix3x3 pitch;
    pitch.SetFromYawPitchRoll(0.0f, (m_bClockwise ? 270.0f : 90.0f) * kDegToRad, 0.0f);
    MXMatrix3x3 rolled;
    rolled.SetFromYawPitchRoll(0.0f, 0.0f, roll);
    MXQuaternion current;
    MXQuaternion target;
    current.SetFromMatrix3x3(transform->m_mRotation);
    target.SetFromMatrix3x3(pitch * rolled);
    MXQuaternion turned;
    // The share turned per call is capped at 1 so that a long frame cannot overshoot: a dt of 0.05
    // turns 40 % of the way, 0.125 or more turns all of it.
    MXQuaternion::Slerp(turned, current, target, std::min(8.0f * dt, 1.0f));
    turned.GetMatrix3x3(transform->m_mRotation);
}

void GHActorComponent_ExtendedBody::Update(float dt)
{
    // Runs before the early return, so remembered hits expire even when there is no chain to move.
    UpdateHitTimers(dt);
    BindPosition();
    if (m_apSegments.empty() || m_avTrail.size() < 2 || !m_pPosition || !m_pActorEntry)
        return;
    const size_t count = m_apSegments.size();
    MXAABB box = m_pActorEntry->GetBounds();
    MXVector3 walk = m_pPosition->m_vPosition;
    size_t index = m_avTrail.size() - 1;
    MXVector3 previous = walk;
    // One round more than there are segments: round j places segment j and turns segment j - 1, so
    // the last round only finds the point that the last segment needs for its direction.
    for (size_t j = 0; j <= count; ++j)
    {
        // The first segment sits at the head itself, the others one separation further along the
        // path.
        float remaining = j == 0 ? 0.0f : m_fSeperationDist;
        MXVector3 lastPassed = previous;
        bool found = false;
        MXVector3 point;
        while (index > 0)
        {
            const MXVector3& next = m_avTrail[index];
            const float distance = (next - walk).Length();
            // Strictly greater, so the division below never meets a zero distance. With 50
            // remaining and links of 20 and 40, the first link is passed, leaving 30, and the
            // point lies at 0.75 of the second.
            if (distance > remaining)
            {
                point = walk + (next - walk) * (remaining / distance);
                found = true;
                break;
            }
            remaining -= distance;
            walk = next;
            lastPassed = next;
            --index;
        }
        // The path is still too short for this segment, so it and those behind it stay where they
        // are.
        if (!found)
            break;
        if (j < count)
        {
            MXActorEntry* segment = m_apSegments[j];
            auto* transform = segment->GetComponent<MXActorComponent_Object3D>();
            if (transform && (transform->m_vPosition.x != point.x || transform->m_vPosition.y != point.y ||
                              transform->m_vPosition.z != point.z))
            {
                transform->m_vPosition = point;
                segment->SetPosition(point, true);
                MXAABB segmentBox = segment->GetBounds();
                // Made relative to the point, because the matrix below adds that translation
                // again.
                segmentBox.m_vMin -= point;
                segmentBox.m_vMax -= point;
                MXMatrix4x4 world;
                world.SetMatrix3x3(transform->m_mRotation);
                world.SetTranslation(point);
                box.AddTransformedAABB(segmentBox, world);
            }
        }
        // Turned towards the last trail point passed on the way here, or towards the segment's own
        // place if none was passed, so the chain bends with the path.
        if (j >= 1)
            TurnSegment(m_apSegments[j - 1], point, lastPassed, dt);
        // The next round goes on from here with the same index, which uses up the rest of the
        // current link.
        walk = point;
        previous = point;
    }
    m_pActorEntry->SetBounds(box);
}

// Returns false for an origin that is still remembered, compared exactly, so the caller must pass
// identical coordinates for the same hit. A repeat does not restart the time. With
// m_fMultiHitTimer at 0 or below nothing is stored and hits are not filtered.
bool GHActorComponent_ExtendedBody::RegisterHit(const MXVector3& origin)
{
    for (const tHit& hit : m_aHits)
        if (hit.m_vPosition.x == origin.x && hit.m_vPosition.y == origin.y && hit.m_vPosition.z == origin.z)
            return false;
    if (m_fMultiHitTimer > 0.0f)
        m_aHits.push_back({m_fMultiHitTimer, origin});
    return true;
}

void GHActorComponent_ExtendedBody::UpdateHitTimers(float dt)
{
    for (tHit& hit : m_aHits)
        hit.m_fRemaining -= dt;
    std::erase_if(m_aHits, [](const tHit& hit) { return hit.m_fRemaining <= 0.0f; });
}

// Has to run before DestroySegments, which empties the list this reads.
void GHActorComponent_ExtendedBody::PlaySegmentDeathEffects()
{
    for (MXActorEntry* segment : m_apSegments)
    {
        auto* code = segment->GetActorCode<GHActorCode_ExtraBody>();
        auto* effects = segment->GetComponent<MXActorComponent_Effects>();
        if (!code || !code->m_pDeathEffect || !effects)
            continue;
        effects->PlayEffect(code->m_pDeathEffect, false, 1.0f, 0.0f, false, true, false);
        effects->ReleaseEffect(code->m_pDeathEffect, false, true);
    }
}

void GHActorComponent_ExtendedBody::DestroySegments()
{
    // Emptied first: a segment's code unlinks itself while the world destroys it.
    std::vector<MXActorEntry*> segments;
    segments.swap(m_apSegments);
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    for (MXActorEntry* segment : segments)
    {
        // Destruction is only queued, so the segment may outlive this component and must not keep
        // a pointer to it.
        if (auto* code = segment->GetActorCode<GHActorCode_ExtraBody>())
            code->m_pOwner = nullptr;
        if (world)
            world->QueueActorDestruction(segment);
    }
}

// Segments behind the removed one move up an index and so close the gap on the next Update. An
// unknown segment is ignored, which covers calls made during DestroySegments.
void GHActorComponent_ExtendedBody::ForgetSegment(MXActorEntry* segment)
{
    auto it = std::find(m_apSegments.begin(), m_apSegments.end(), segment);
    if (it != m_apSegments.end())
        m_apSegments.erase(it);
}
