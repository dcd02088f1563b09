/*
 * Joins pairs of actors with a damaging beam. A target, once active, makes one search for the
 * nearest other active target sharing an element and spawns an arc actor between the two. The
 * arc's code tracks both ends through destroy callbacks, moves its actor to the source on update,
 * and reads the fire hazard on the same actor to choose between a standard and a damage ribbon.
 * Its component turns the two points into a convex trigger hull and ribbon quads, and sends the
 * target point and state flags over the network for replicas. SetEnds has to follow the arc's
 * initialisation, which clears the ends and looks up the component.
 */
#include "actorcode/element/GHActorCode_ElementalArc.h"

#include "Foundation/MXError.h"
#include "Geometry/MXHalfFloat.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Rendering/MXTrails.h"
#include "actor/MXActorEntry.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "world/MXWorld.h"
#include "world/MXWorldNetworkRecords.h"

#include <cfloat>
#include <cmath>
#include <vector>

// --- Target
// ----------------------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ElementalArcTarget)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ElementalArcTarget, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_fStartInactiveDuration).With<MXAttribute_CategoryName>("Activation");
    MX_MEMBER(declaration, m_bElementLightning).With<MXAttribute_CategoryName>("Elements");
}

void GHActorCode_ElementalArcTarget::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                        MXProjectData_Core_Raw_MXObjectTransform*)
{
    // A duration of 0 or less makes the target active from the start.
    if (m_fStartInactiveDuration > 0.0f)
    {
        m_fInactiveTimer = m_fStartInactiveDuration;
        m_bActive = false;
    }
    else
        m_bActive = true;
    if (m_bElementLightning)
        m_uiElementMask |= kLightningBit;
}

void GHActorCode_ElementalArcTarget::Update(float dt)
{
    if (!m_bActive)
    {
        if (m_fInactiveTimer > 0.0f)
        {
            m_fInactiveTimer -= dt;
            if (m_fInactiveTimer <= 0.0f)
                m_bActive = true;
        }
        // When the timer runs out in this very update, control falls through and the search is
        // made at once, not one update later.
        if (!m_bActive)
            return;
    }
    if (!m_bArcTried)
        TrySpawnArc();
}

void GHActorCode_ElementalArcTarget::TrySpawnArc()
{
    // Set before the checks, so a missing transform, config, physics interface or partner is not
    // tried again. A target that finds nobody can still be found by one that searches later.
    m_bArcTried = true;
    auto* transform = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!transform)
    {
        MXWarning("Cannot spawn elemental arcs without a object3d component");
        return;
    }
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const GHProjectData_ConfigElement* elements = config ? config->m_pElement : nullptr;
    // One entry per element this target can use, holding the nearest partner found so far. FLT_MAX
    // as the starting distance lets the first match win.
    struct tCandidate
    {
        uint32_t m_uiElement;
        MXProjectData_Core_Raw_ActorPrefab* m_pPrefab;
        float m_fBestDistanceSquared;
        MXActorEntry* m_pBest;
    };
    std::vector<tCandidate> candidates;
    // A candidate exists only when elements is set, so past the empty check below elements can be
    // read without another test.
    if (elements && elements->m_pLightningArcBeamPrefab && (m_uiElementMask & kLightningBit) != 0)
        candidates.push_back({kLightningElement, elements->m_pLightningArcBeamPrefab, FLT_MAX, nullptr});
    if (candidates.empty())
        return;

    MXPhysicsActorInterface* physics = MXPhysicsInterface::GetRunningActorInterface();
    if (!physics)
        return;
    const MXVector3 own = transform->m_vPosition;
    std::vector<void*> owners;
    // The sphere is centred on this target and decides who is in reach; the loop below then ranks
    // the hits by their x-z distance alone.
    physics->OverlapSphere(owners, own, elements->m_fLightningArcMaximumDistance, 0);
    constexpr std::size_t kMaxOverlaps = 512;
    // Keeps the first 512 hits in the query's own order, which bounds the loop below; the distance
    // ranking sees just these.
    if (owners.size() > kMaxOverlaps)
        owners.resize(kMaxOverlaps);
    for (void* owner : owners)
    {
        // The query returns untyped pointers, and the cast relies on each being a trigger shape
        // component. A target is therefore found through its trigger shape, not through its
        // transform.
        const auto* shape = static_cast<const MXActorComponent_TriggerShape*>(owner);
        MXActorEntry* other = shape ? shape->m_pActorEntry : nullptr;
        if (!other || other == m_pActorEntry)
            continue;
        auto* otherTransform = other->GetComponent<MXActorComponent_Object3D>();
        auto* otherTarget = other->GetActorCode<GHActorCode_ElementalArcTarget>();
        if (!otherTransform || !otherTarget)
            continue;
        for (tCandidate& candidate : candidates)
        {
            // m_uiElement is a bit number, not a mask: a value of 2 would test mask 4. A partner
            // still waiting out its inactive time is passed over.
            if (!otherTarget->m_bActive ||
                (otherTarget->m_uiElementMask & (1u << candidate.m_uiElement)) == 0)
                continue;
            // The depth axis does not count: arcs join what lines up on the play plane.
            const float dz = otherTransform->m_vPosition.z - own.z;
            const float dx = otherTransform->m_vPosition.x - own.x;
            // Squared distances rank the same as real ones and save the root. From an origin at
            // zero, a partner at (3, 9, 4) scores 25 and beats one at (6, 0, 0) with 36, although
            // it is farther away in three dimensions.
            const float d = dz * dz + dx * dx;
            // The strict comparison keeps the first of two equally near partners, and an actor
            // listed twice changes nothing.
            if (d < candidate.m_fBestDistanceSquared)
            {
                candidate.m_fBestDistanceSquared = d;
                candidate.m_pBest = other;
            }
        }
    }
    for (const tCandidate& candidate : candidates)
        if (candidate.m_pBest)
            SpawnArc(candidate.m_pBest, candidate.m_pPrefab);
}

// Creates the arc actor at the partner's position, because the partner becomes the source and this
// actor the target. Returns null if a transform, the world or the prefab is missing; a prefab
// without arc code still yields its actor, but with no ends set.
MXActorEntry* GHActorCode_ElementalArcTarget::SpawnArc(MXActorEntry* other,
                                                       MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    auto* own = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    auto* far = other ? other->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!own || !far)
    {
        MXWarning("Cannot spawn elemental arc without a object3d component");
        return nullptr;
    }
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (!world || !prefab)
        return nullptr;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = far->m_vPosition;
    transform.UpdateTransforms();
    MXActorEntry* arc = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
    if (auto* code = arc ? arc->GetActorCode<GHActorCode_ElementalArc>() : nullptr)
        code->SetEnds(other, m_pActorEntry);
    return arc;
}

// --- Arc
// -------------------------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ElementalArc)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ElementalArc, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GHActorCode_ElementalArc::~GHActorCode_ElementalArc()
{
    // The ribbons go with the arc component, which may already be gone when the actor is torn down.
    LeaveEnds();
}

// Undoes the registrations made by SetEnds. An actor that is both source and target was registered
// once, so it is removed once. Calling this with no ends set does nothing.
void GHActorCode_ElementalArc::LeaveEnds()
{
    if (m_pSource)
        m_pSource->RemoveDestroyCallback(this);
    if (m_pTarget && m_pTarget != m_pSource)
        m_pTarget->RemoveDestroyCallback(this);
    m_pSource = nullptr;
    m_pTarget = nullptr;
}

void GHActorCode_ElementalArc::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                  MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_fDisplayTimer = 0.0f;
    m_bEnding = false;
    m_bFinished = false;
    // Drops callbacks left from an earlier pair. It also means that ends set before this call are
    // lost.
    LeaveEnds();
}

void GHActorCode_ElementalArc::Init_PostComponents(int32_t)
{
    m_pFireHazard = m_pActorEntry ? m_pActorEntry->GetActorCode<GHActorCode_FireHazard>() : nullptr;
    m_pArcComponent = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ElementalArc>() : nullptr;
}

void GHActorCode_ElementalArc::SetEnds(MXActorEntry* source, MXActorEntry* target)
{
    // The old ends are unregistered first; overwriting the pointers would leave their callbacks
    // pointing at this arc with no way to remove them.
    LeaveEnds();
    m_pSource = source;
    m_pTarget = target;
    if (m_pSource)
        m_pSource->AddDestroyCallback(this);
    if (m_pTarget && m_pTarget != m_pSource)
        m_pTarget->AddDestroyCallback(this);
    // The hull is built at the component's first update, which may come before this code's.
    auto* far = m_pTarget ? m_pTarget->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (m_pArcComponent && far)
        m_pArcComponent->SetTargetPoint(far->m_vPosition);
}

void GHActorCode_ElementalArc::OnActorDestroyed(MXActorEntry* actor)
{
    if (actor && actor == m_pSource)
    {
        // If the actor is both ends, its single registration is left for the block below to
        // remove.
        if (m_pTarget != m_pSource)
            m_pSource->RemoveDestroyCallback(this);
        m_pSource = nullptr;
    }
    // Deliberately not an else branch: one actor serving as both ends must be cleared from both
    // pointers in the same call.
    if (actor && actor == m_pTarget)
    {
        m_pTarget->RemoveDestroyCallback(this);
        m_pTarget = nullptr;
    }
}

// Removes the ribbons now but leaves the actor in place; the next Update sees m_bFinished and
// queues the destruction.
void GHActorCode_ElementalArc::Finish()
{
    if (m_pArcComponent)
        m_pArcComponent->RemoveTrails();
    m_bFinished = true;
}

void GHActorCode_ElementalArc::Update(float dt)
{
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (!world)
        return;
    // The arc cannot work without its hazard, component or trail manager, so a lack of any of them
    // ends it the same way as a normal finish.
    if (!m_pFireHazard || !m_pArcComponent || !GHTrailManagerOfActor(m_pActorEntry) || m_bFinished)
    {
        world->QueueActorDestruction(m_pActorEntry);
        return;
    }
    auto* own = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    auto* source = m_pSource ? m_pSource->GetComponent<MXActorComponent_Object3D>() : nullptr;
    auto* target = m_pTarget ? m_pTarget->GetComponent<MXActorComponent_Object3D>() : nullptr;
    // Without a source the actor stays where it last was and the target point is not refreshed, so
    // a dying arc keeps its last shape.
    if (own && source)
    {
        GHMoveActor(m_pActorEntry, source->m_vPosition);
        if (target)
            m_pArcComponent->SetTargetPoint(target->m_vPosition);
    }
    // Losing either end starts the ending, and m_bEnding makes this block run once. From then on
    // the timer is no longer refreshed and can only run down.
    if ((!m_pSource || !m_pTarget) && !m_bEnding)
    {
        m_bEnding = true;
        // Shortens a long remaining display time to kEndingTime but never lengthens a short one.
        if (m_fDisplayTimer > kEndingTime)
            m_fDisplayTimer = kEndingTime;
        // With the damage ribbon showing, the hazard is given the ribbon's remaining time;
        // otherwise it gets kQuickEnd.
        m_pFireHazard->m_fDuration = m_pArcComponent->GetDamageTrail() ? m_fDisplayTimer : kQuickEnd;
    }
    m_fDisplayTimer -= dt;
    if (!m_bEnding)
    {
        // A periodic hazard overwrites the timer on each update, so there it serves as a plain
        // on/off sign. Otherwise a damage tick restarts the countdown: with a display duration of
        // 0.5 and steps of 0.125, the timer reaches 0 on the fourth update after the tick and the
        // standard ribbon returns.
        if (m_pFireHazard->m_bPeriodicHazard)
            m_fDisplayTimer = m_pFireHazard->m_bPhaseActive ? 1.0f : -1.0f;
        else if (m_pFireHazard->m_bDamageTick)
            m_fDisplayTimer = m_pArcComponent->m_fDamageFXDisplayDuration;
    }
    // A timer of exactly 0 does not finish the arc; it falls to the last branch and shows the
    // standard ribbon.
    if (m_fDisplayTimer < 0.0f && m_bEnding)
        Finish();
    else if (m_fDisplayTimer > 0.0f)
    {
        // The new ribbon is requested before the old one is removed. Ensure does nothing if the
        // ribbon exists, so this can run on every update.
        m_pArcComponent->EnsureDamageTrail();
        MXTrailEffect* standard = m_pArcComponent->GetStandardTrail();
        m_pArcComponent->RemoveTrailEffect(standard);
    }
    else
    {
        MXTrailEffect* damage = m_pArcComponent->GetDamageTrail();
        m_pArcComponent->RemoveTrailEffect(damage);
        m_pArcComponent->EnsureStandardTrail();
    }
    // An ending arc is switched off here while its damage ribbon may still be showing for the rest
    // of the timer.
    m_pArcComponent->SetActive(!m_bEnding && !m_bFinished);
}

// --- Component
// -------------------------------------------------------------------------------------------------

GHActorComponent_ElementalArc::~GHActorComponent_ElementalArc()
{
    RemoveTrails();
}

void GHActorComponent_ElementalArc::Init(MXProjectData_Core_Raw_ActorComponent*,
                                         MXProjectData_Core_Raw_ActorEntry*,
                                         MXProjectData_Core_Raw_ActorPrefab*,
                                         MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Prefabs leave the links to the actor's own components unnamed.
    if (m_pActorEntry && !m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (m_pActorEntry && !m_pTriggerShapeComponent)
        m_pTriggerShapeComponent = m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>();
    RemoveTrails();
}

// Pushes the end out along the same x-z direction until the beam has kMinimumLength. An offset of
// dx 0.03 and dz 0.04 has length 0.05; if that is too short, the new offset is 0.6 and 0.8 of the
// minimum. A replaced end takes the start's height, while a long enough one keeps its own.
MXVector3 GHActorComponent_ElementalArc::ExtendToMinimum(const MXVector3& start, const MXVector3& end)
{
    const float dx = end.x - start.x;
    const float dz = end.z - start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length >= kMinimumLength)
        return end;
    // Ends in one place give no direction and would divide by zero, so a fixed diagonal is used.
    // Both axes get the full minimum, which makes this beam about 1.41 times that length.
    if (length == 0.0f)
        return MXVector3(start.x + kMinimumLength, start.y, start.z + kMinimumLength);
    return MXVector3(start.x + kMinimumLength * dx / length, start.y, start.z + kMinimumLength * dz / length);
}

namespace
{
// The arc's direction in the x-z plane, unit length (zero for ends in one place).
MXVector3 GHArcDirection(const MXVector3& start, const MXVector3& end)
{
    MXVector3 n(end.x - start.x, 0.0f, end.z - start.z);
    n.Normalize();
    return n;
}
} // namespace

// Fills out with the eight corners of a box around the beam, relative to start: four at the start,
// then four at the end. logicWidth is the full width, so a beam along x with width 2 reaches from
// z -1 to z +1. The fixed corner order lets Update compare two hulls index by index.
void GHActorComponent_ElementalArc::ComputeHullPoints(const MXVector3& start, const MXVector3& end,
                                                      float logicWidth, std::vector<MXVector3>& out)
{
    const MXVector3 e = ExtendToMinimum(start, end);
    const MXVector3 n = GHArcDirection(start, e);
    const float w = logicWidth * 0.5f;
    const MXVector3 side(-n.z * w, 0.0f, n.x * w);
    const MXVector3 down(0.0f, -kHullHalfDepth, 0.0f);
    const MXVector3 up(0.0f, kHullHalfDepth, 0.0f);
    out.clear();
    for (const MXVector3& end3 : {start, e})
    {
        out.push_back(end3 - side + down - start);
        out.push_back(end3 + side + down - start);
        out.push_back(end3 - side + up - start);
        out.push_back(end3 + side + up - start);
    }
}

// Builds the flat ribbon in the x-z plane. Here width is laid off on each side of the centre line,
// so 0.5 gives a strip 1 unit across, unlike the hull's full width.
tGHRibbonQuad GHActorComponent_ElementalArc::ComputeArcQuad(const MXVector3& start, const MXVector3& end,
                                                            float width, float spacing)
{
    const float dx = end.x - start.x;
    const float dz = end.z - start.z;
    // Measured before the end is extended, so the texture repeat follows the real distance: length
    // 6 with spacing 2 repeats 3 times.
    const float length = std::sqrt(dx * dx + dz * dz);
    const MXVector3 e = ExtendToMinimum(start, end);
    const MXVector3 n = GHArcDirection(start, e);
    const MXVector3 side(-n.z * width, 0.0f, n.x * width);
    tGHRibbonQuad quad;
    quad.m_avCorners[0] = start + side;
    quad.m_avCorners[1] = start - side;
    quad.m_avCorners[2] = e + side;
    quad.m_avCorners[3] = e - side;
    // A spacing of 0 would make the repeat infinite: the length is used then, as the trail does.
    quad.m_fRepeat = spacing != 0.0f ? length / spacing : length;
    return quad;
}

void GHActorComponent_ElementalArc::ComputeTriggerPoints(std::vector<MXVector3>& out) const
{
    // A beam of no width spans no volume, and no hull can be made of it: a replica, built without the
    // prefab's data, knows no width.
    if (!(m_fDamageTrailLogicWidth > 0.0f))
    {
        out.clear();
        return;
    }
    const MXVector3 start = m_pPositionComponent ? m_pPositionComponent->m_vPosition : MXVector3();
    ComputeHullPoints(start, m_vTargetPoint, m_fDamageTrailLogicWidth, out);
}

void GHActorComponent_ElementalArc::BuildTrigger()
{
    if (!m_pTriggerShapeComponent)
        return;
    // Set only once a trigger shape is known; without one, each active update comes back here and
    // returns early.
    m_bHullBuilt = true;
    if (!m_pPositionComponent)
    {
        m_pTriggerShapeComponent->RemoveAllTriggers();
        return;
    }
    ComputeTriggerPoints(m_avHullPoints);
    if (m_avHullPoints.empty())
        return;
    m_pTriggerShapeComponent->RemoveAllTriggers();
    m_pTriggerShapeComponent->AddConvexTriggers(m_avHullPoints, m_pPositionComponent->m_vPosition);
}

void GHActorComponent_ElementalArc::Update(float)
{
    // While inactive, the hull and the ribbon quads stay as last set.
    if (!m_bActive)
        return;
    if (!m_bHullBuilt)
        BuildTrigger();
    else if (m_pTriggerShapeComponent)
    {
        std::vector<MXVector3>& points = m_avNewHullPoints;
        ComputeTriggerPoints(points);
        // A changed point count forces a rebuild and also keeps the index loop within both arrays.
        bool moved = points.size() != m_avHullPoints.size();
        // The comparison is with the last hull handed to physics, not with the last update, so
        // slow drift adds up until it passes the threshold. The points are relative to the start,
        // so moving both ends by the same amount counts as no change.
        for (std::size_t i = 0; !moved && i < points.size(); ++i)
            moved = (points[i] - m_avHullPoints[i]).LengthSquared() > kRebuildDistanceSquared;
        if (moved)
        {
            m_pTriggerShapeComponent->ModifyLastConvexTrigger(points);
            // Swapping stores the new hull and keeps the old buffer for the next comparison, which
            // avoids an allocation per update.
            m_avHullPoints.swap(points);
        }
    }
    UpdateTrailQuad(m_pStandardTrail, m_fStandardTrailWidth, m_fStandardTrailWorldSpacing);
    UpdateTrailQuad(m_pDamageTrail, m_fDamageTrailWidth, m_fDamageTrailWorldSpacing);
}

void GHActorComponent_ElementalArc::UpdateTrailQuad(MXTrailEffect* trail, float width, float spacing)
{
    if (!trail || !m_pPositionComponent)
        return;
    const tGHRibbonQuad quad =
        ComputeArcQuad(m_pPositionComponent->m_vPosition, m_vTargetPoint, width, spacing);
    trail->SetQuad(quad.m_avCorners[0], quad.m_avCorners[1], quad.m_avCorners[2], quad.m_avCorners[3],
                   0xFFFFFFFFu, quad.m_fRepeat);
}

// Shapes the new ribbon at once, so it has a valid quad before the component's next update.
// Without a trail manager the result is null, and the Ensure methods try again on their next call.
MXTrailEffect* GHActorComponent_ElementalArc::CreateTrailEffect(MXProjectData_Core_Raw_Texture* texture,
                                                                MXCompiledShaderPass_Ref* shader, float width,
                                                                float spacing)
{
    MXTrailManager* trails = GHTrailManagerOfActor(m_pActorEntry);
    MXTrailEffect* trail =
        trails ? trails->CreateTrailEffect(-1.0f, -1.0f, FLT_MAX, texture, shader, false) : nullptr;
    UpdateTrailQuad(trail, width, spacing);
    return trail;
}

void GHActorComponent_ElementalArc::EnsureDamageTrail()
{
    if (!m_pDamageTrail)
        m_pDamageTrail = CreateTrailEffect(m_pDamageTexture, m_pDamageShader, m_fDamageTrailWidth,
                                           m_fDamageTrailWorldSpacing);
}

void GHActorComponent_ElementalArc::EnsureStandardTrail()
{
    if (!m_pStandardTrail)
        m_pStandardTrail = CreateTrailEffect(m_pStandardTexture, m_pStandardShader, m_fStandardTrailWidth,
                                             m_fStandardTrailWorldSpacing);
}

// Hands the ribbon back to the trail manager and clears whichever member points to it, then the
// caller's pointer. The members are cleared even when no manager is found, so no stale pointer
// remains.
void GHActorComponent_ElementalArc::RemoveTrailEffect(MXTrailEffect*& trail)
{
    if (!trail)
        return;
    if (MXTrailManager* trails = GHTrailManagerOfActor(m_pActorEntry))
        trails->RemoveTrailEffect(trail);
    if (trail == m_pDamageTrail)
        m_pDamageTrail = nullptr;
    if (trail == m_pStandardTrail)
        m_pStandardTrail = nullptr;
    // Cleared last, because the comparisons above need its value.
    trail = nullptr;
}

void GHActorComponent_ElementalArc::RemoveTrails()
{
    // Local copies are passed because the function clears the pointer it is given as well as the
    // matching member.
    MXTrailEffect* damage = m_pDamageTrail;
    RemoveTrailEffect(damage);
    MXTrailEffect* standard = m_pStandardTrail;
    RemoveTrailEffect(standard);
}

void GHActorComponent_ElementalArc::ReadNetworkBuild(const tNetworkBuild_ActorState&)
{
    // Looks the links up afresh, replacing whatever was there, whereas Init fills in only the
    // missing ones.
    m_pPositionComponent = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    m_pTriggerShapeComponent =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    RemoveTrails();
}

void GHActorComponent_ElementalArc::WriteNetworkUpdate(tNetworkUpdate_ActorState& state)
{
    // Half floats carry about 11 significant bits, so precision drops with distance: between 512
    // and 1024 the steps are 0.5. A replica's end point can therefore differ slightly from the
    // sender's.
    state.m_usElementalArcTargetX = MXConvertFloatToHalf(m_vTargetPoint.x);
    state.m_usElementalArcTargetY = MXConvertFloatToHalf(m_vTargetPoint.y);
    state.m_usElementalArcTargetZ = MXConvertFloatToHalf(m_vTargetPoint.z);
    // Ribbon presence is sent rather than the display timer, so a replica needs no hazard state to
    // show the right ribbon.
    state.m_ucElementalArcFlags =
        static_cast<uint8_t>((m_bActive ? kActiveFlag : 0) | (m_pDamageTrail ? kDamageStripFlag : 0) |
                             (m_pStandardTrail ? kStandardStripFlag : 0));
}

void GHActorComponent_ElementalArc::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    // Read before the flags, because a ribbon created below is shaped from m_vTargetPoint straight
    // away.
    const MXVector3 target(MXConvertHalfToFloat(state.m_State.m_usElementalArcTargetX),
                           MXConvertHalfToFloat(state.m_State.m_usElementalArcTargetY),
                           MXConvertHalfToFloat(state.m_State.m_usElementalArcTargetZ));
    // A peer's point becomes a physics hull: a non-finite one keeps the last.
    if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z))
        m_vTargetPoint = target;
    // Each flag is applied on its own, and repeating the same state neither recreates nor removes
    // a ribbon.
    const uint8_t flags = state.m_State.m_ucElementalArcFlags;
    if (flags & kDamageStripFlag)
        EnsureDamageTrail();
    else
    {
        MXTrailEffect* damage = m_pDamageTrail;
        RemoveTrailEffect(damage);
    }
    if (flags & kStandardStripFlag)
        EnsureStandardTrail();
    else
    {
        MXTrailEffect* standard = m_pStandardTrail;
        RemoveTrailEffect(standard);
    }
    m_bActive = (flags & kActiveFlag) != 0;
    // The replica follows at once; its update reads no time.
    if (m_bActive)
        Update(0.0f);
}
