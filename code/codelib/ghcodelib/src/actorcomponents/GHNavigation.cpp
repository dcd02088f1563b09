/*
 * Builds and maintains the graph that mobs are routed over, in the plane y = 0. A space probes the
 * ground to the left and right of its actor, spawns connectors on the way and turns the walked
 * cross-sections into trigger volumes, through which a point is later matched to its space.
 * Connectors link to their index neighbours within a space and, inside a search's link radius, to
 * connectors of other spaces; both lists are cached. A temporary space is one connector that is
 * switched on and off. Contact tags must be resolved before the graph is queried from a worker.
 */
#include "actorcomponents/GHNavigation.h"
#include "codelib/GHWorldAccess.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXGlobalInfo.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint32_t kGroundMask = 0x19E001;    // world geometry and the walkable special groups
constexpr uint32_t kPermeableMask = 0x108000; // ground one can drop through
constexpr uint32_t kSightMask = 0x16009;
// Length of one walking step in BuildNavSpace. With kMaxWalk at 25000, a side ends after at most
// 500 steps.
constexpr float kStep = 50.0f;
constexpr float kProbe = 200.0f;
constexpr float kMaxWalk = 25000.0f;
// Used both to compute the jump velocity and to sample the arc. The two must agree, or the sampled
// arc would not end at the target.
constexpr float kJumpFlightTime = 0.6f;

std::atomic<int32_t> g_iNavChangeCounter{0};

// Null without a physics interface. The ray helpers below treat a null query as no hit, so their
// callers need no check of their own.
MXPhysicsQueryInterface* GHNavQuery(uint32_t scene = 0)
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    return physics ? physics->CreateQuery(scene) : nullptr;
}

// A zero-length ray sees everything (and Bullet misbehaves on one).
bool GHRayAny(MXPhysicsQueryInterface* query, const MXVector3& from, const MXVector3& to, uint32_t mask)
{
    MXVector3 direction = to - from;
    const float length = direction.Length();
    // Written as a negation so that a NaN length is refused as well.
    if (!query || !(length > 0.0f))
        return false;
    direction *= 1.0f / length;
    return query->RaycastAny(from, direction, length, mask);
}

// Unlike GHRayAny this does not normalise, so the direction has to be a unit vector already.
bool GHRayAnyAlong(MXPhysicsQueryInterface* query, const MXVector3& from, const MXVector3& direction,
                   float length, uint32_t mask)
{
    return query && length > 0.0f && query->RaycastAny(from, direction, length, mask);
}

bool GHRayNearest(MXPhysicsQueryInterface* query, const MXVector3& from, const MXVector3& direction,
                  float length, uint32_t mask, MXPhysicsRaycastHit& hit)
{
    return query && query->RaycastNearest(from, direction, length, mask, &hit);
}

// The two tags the graph is found by. The worker's batch cannot resolve names, so main-thread callers
// refresh these before a batch starts.
std::atomic<MXProjectData_ContactTag*> g_pSpaceTag{nullptr};
std::atomic<MXProjectData_ContactTag*> g_pConnectorTag{nullptr};

} // namespace

void GHResolveNavTags()
{
    g_pSpaceTag.store(GHGetContactTag(GH_TAG_NAVIGATION_SPACE), std::memory_order_relaxed);
    g_pConnectorTag.store(GHGetContactTag(GH_TAG_NAVIGATION_CONNECTOR), std::memory_order_relaxed);
}

namespace
{
// The first actor whose trigger shape in the box carries the tag; no allocation once warm.
MXActorEntry* GHFirstTaggedInBox(const MXProjectData_ContactTag* tag, const MXAABB& box)
{
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!actors || !tag)
        return nullptr;
    // One buffer per thread: it keeps its capacity between calls, and simultaneous lookups on the
    // main thread and a worker do not share it.
    thread_local std::vector<void*> owners;
    owners.clear();
    actors->OverlapBox(owners, box, 0);
    for (void* owner : owners)
    {
        // The overlap returns untyped owners; the cast relies on them being trigger shapes.
        const auto* shape = static_cast<const MXActorComponent_TriggerShape*>(owner);
        if (shape && shape->HasContactTag(tag))
            return shape->m_pActorEntry;
    }
    return nullptr;
}

// A half size of 0 shrinks the box to the point itself, which GHFindNavSpaceAt uses as its exact
// test.
MXAABB GHBoxAround(const MXVector3& point, float half)
{
    return MXAABB(point - MXVector3(half, half, half), point + MXVector3(half, half, half));
}

// Adds the four corners of a 200 by 200 square standing across the walking direction, relative to
// o. Since p is kept about 100 above the ground, the square reaches from the ground to about 200
// above it. Each call adds exactly four points, upper pair first.
void GHAddCrossSection(std::vector<MXVector3>& out, const MXVector3& p, const MXVector3& o)
{
    const float x = p.x - o.x;
    out.emplace_back(x, p.y - 100.0f - o.y, p.z + 100.0f - o.z);
    out.emplace_back(x, p.y + 100.0f - o.y, p.z + 100.0f - o.z);
    out.emplace_back(x, p.y - 100.0f - o.y, p.z - 100.0f - o.z);
    out.emplace_back(x, p.y + 100.0f - o.y, p.z - 100.0f - o.z);
}

bool GHInEditor()
{
    // A missing shared cell counts as not being in the editor.
    MXSharedMemoryPtr<tGlobalInfo> info(tGlobalInfo::kCellTypeKey, tGlobalInfo::kCellGroupKey);
    return info.Get() && info.Get()->m_bFlag != 0;
}

float GHGravity()
{
    // Without a loaded global config, the default of a freshly constructed one is used, so jump
    // arcs still have a gravity.
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config ? config->m_fGravity : GHProjectData_GlobalConfig().m_fGravity;
}

void GHIconNamed(std::vector<std::string>& out, const char* name)
{
    out.emplace_back(name);
}
void GHIconNavSpace(std::vector<std::string>& out, const MXReflectedDataType*, const void*)
{
    GHIconNamed(out, "icon_navigationspace");
}
void GHIconNavConnector(std::vector<std::string>& out, const MXReflectedDataType*, const void*)
{
    GHIconNamed(out, "icon_navconnector");
}
void GHIconNavigation(std::vector<std::string>& out, const MXReflectedDataType*, const void*)
{
    GHIconNamed(out, "icon_navigation");
}
void GHIconTempNavSpace(std::vector<std::string>& out, const MXReflectedDataType*, const void*)
{
    GHIconNamed(out, "icon_navigationspace_temporary");
}

// Data that leaves the transform link unset means the actor's own transform.
template <typename T> void GHBindTransform(T& component)
{
    if (!component.m_pPositionComponent && component.m_pActorEntry)
        component.m_pPositionComponent =
            component.m_pActorEntry->template GetComponent<MXActorComponent_Object3D>();
}

// Shared by the four component types below; T must have an m_pPositionComponent to link.
template <typename T>
void GHDeclareNavComponent(MXReflectedTypeDeclaration<T>& declaration,
                           void (*icon)(std::vector<std::string>&, const MXReflectedDataType*, const void*))
{
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    if (icon)
        declaration.template TypeAttribute<MXAttribute_Icon>(icon);
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
}
} // namespace

// Numbered by the actor's place in its world's creation order rather than by a program-wide count, so a
// level routes its mobs alike however many levels the program has played before; golden-ratio steps
// spread consecutive numbers evenly over every residue.
uint32_t GHNavIdentity(const MXActorEntry* entry)
{
    // Adding 1 keeps serial 0 apart from the 0 returned for no actor. The product wraps at 32
    // bits: serial 0 gives 2654435761, serial 1 gives 1013904226. The odd multiplier keeps
    // different 32-bit serials different.
    return entry ? (entry->m_uiSerial + 1u) * 2654435761u : 0u;
}

int32_t GHGetNavChangeCounter()
{
    // Acquire pairs with the increment below: a reader that sees a new count also sees what was
    // written before it was raised.
    return g_iNavChangeCounter.load(std::memory_order_acquire);
}

// Marks the same-space neighbour lists as stale without touching them. Each connector compares its
// stamp with the counter the next time it is expanded.
void GHIncrementNavChangeCounter()
{
    g_iNavChangeCounter.fetch_add(1, std::memory_order_acq_rel);
}

// --- Point to space ------------------------------------------------------------------------------------

GHActorComponent_NavSpace* GHFindNavSpaceAt(const MXVector3& point, bool exactOnly, bool throughConnectors)
{
    if (!g_pSpaceTag.load(std::memory_order_relaxed))
        GHResolveNavTags();
    // Both tags are read once, so a refresh on another thread cannot change them between the steps
    // of this lookup.
    const MXProjectData_ContactTag* spaceTag = g_pSpaceTag.load(std::memory_order_relaxed);
    const MXProjectData_ContactTag* connectorTag = g_pConnectorTag.load(std::memory_order_relaxed);
    auto spaceOf = [](MXActorEntry* actor)
    { return actor ? actor->GetComponent<GHActorComponent_NavSpace>() : nullptr; };

    // The search widens step by step: the exact point, connectors within 50, then spaces within
    // 200 and 400. A point 300 beyond a space's edge is missed at 200 and found at 400. The first
    // tagged actor decides the result, even if it turns out to have no space component.
    if (MXActorEntry* actor = GHFirstTaggedInBox(spaceTag, GHBoxAround(point, 0.0f)))
        return spaceOf(actor);
    // This step comes before the exactOnly check, so a caller that sets both flags still gets the
    // connector's 50 unit tolerance.
    if (throughConnectors)
        if (MXActorEntry* actor = GHFirstTaggedInBox(connectorTag, GHBoxAround(point, 50.0f)))
        {
            auto* connector = actor->GetComponent<GHActorComponent_NavConnector>();
            return connector ? connector->m_pOwnerSpace : nullptr;
        }
    if (exactOnly)
        return nullptr;
    if (MXActorEntry* actor = GHFirstTaggedInBox(spaceTag, GHBoxAround(point, 200.0f)))
        return spaceOf(actor);
    return spaceOf(GHFirstTaggedInBox(spaceTag, GHBoxAround(point, 400.0f)));
}

// --- Connector -----------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_NavConnector)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_NavConnector, declaration)
{
    GHDeclareNavComponent(declaration, &GHIconNavConnector);
}

uint32_t GHActorComponent_NavConnector::GetIdentity() const
{
    return GHNavIdentity(m_pActorEntry);
}

void GHActorComponent_NavConnector::Init(MXProjectData_Core_Raw_ActorComponent*,
                                         MXProjectData_Core_Raw_ActorEntry*,
                                         MXProjectData_Core_Raw_ActorPrefab*,
                                         MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Connectors have no work per frame; their lists are refreshed on demand in ExpandNeighbours.
    m_uiComponentFlags &= ~kUpdateFlag;
    GHBindTransform(*this);
}

MXVector3 GHActorComponent_NavConnector::GetPosition() const
{
    return m_pPositionComponent ? m_pPositionComponent->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
}

// True as well when the point coincides with the connector or no physics query exists, because
// GHRayAny reports no hit then.
bool GHActorComponent_NavConnector::HasLineOfSight(const MXVector3& point) const
{
    return !GHRayAny(GHNavQuery(), GetPosition(), point, kSightMask);
}

// Tests one direction only: the jump arc runs from this connector to the other, and only the other
// one's enabled flag is looked at. A link back needs its own call.
bool GHActorComponent_NavConnector::CanTraverseTo(const GHActorComponent_NavConnector* other) const
{
    if (!other || !other->m_bEnabled)
        return false;
    const MXVector3 from = GetPosition();
    const MXVector3 to = other->GetPosition();
    if (other->m_pOwnerSpace == m_pOwnerSpace)
    {
        if (HasLineOfSight(to))
            return true;
        // A low obstacle may block the straight line, so a detour over a point 100 above the
        // middle is accepted too. Between (0, 0, 50) and (500, 0, 50) that point is (250, 0, 150),
        // and both ends have to see it.
        const MXVector3 hop = (from + to) * 0.5f + MXVector3(0.0f, 0.0f, 100.0f);
        return HasLineOfSight(hop) && other->HasLineOfSight(hop);
    }
    // A jump: the arc sampled at a third and two thirds of the flight, in the plane of play.
    const MXVector3 velocity =
        GHAnimStateCode_GenericMob_Jump::CalculateJumpVelocity(from, to, kJumpFlightTime);
    const float gravity = GHGravity();
    MXPhysicsQueryInterface* query = GHNavQuery();
    MXVector3 previous = from;
    // Three straight pieces stand in for the arc, ending at 0.2, 0.4 and 0.6 of flight time. One
    // blocked piece rejects the link.
    for (int i = 1; i <= 3; ++i)
    {
        // The last sample is the target itself rather than a computed point, so rounding cannot
        // leave the final piece short of it.
        MXVector3 sample = to;
        if (i < 3)
        {
            const float t = static_cast<float>(i) / 3.0f * kJumpFlightTime;
            sample =
                MXVector3(from.x + t * velocity.x, 0.0f, from.z + t * velocity.z - 0.5f * gravity * t * t);
        }
        if (GHRayAny(query, previous, sample, kSightMask))
            return false;
        previous = sample;
    }
    return true;
}

void GHActorComponent_NavConnector::RefreshSameSpaceNeighbours()
{
    // Cleared before the owner check, so a connector without a space ends up with no neighbours
    // instead of stale ones.
    m_apSameSpaceNeighbours.clear();
    if (!m_pOwnerSpace)
        return;
    // BuildNavSpace sorts this list by x and numbers it, so the entries one below and one above
    // are the nearest connectors to the left and right.
    const auto& list = m_pOwnerSpace->m_apConnectors;
    const int64_t count = static_cast<int64_t>(list.size());
    // Signed 64-bit arithmetic makes the candidate below index 0 come out as -1, which the range
    // check rejects. Connectors at either end therefore get at most one neighbour.
    for (const int64_t candidate : {static_cast<int64_t>(m_iIndex) - 1, static_cast<int64_t>(m_iIndex) + 1})
        if (candidate >= 0 && candidate < count && CanTraverseTo(list[static_cast<size_t>(candidate)]))
            m_apSameSpaceNeighbours.push_back(list[static_cast<size_t>(candidate)]);
}

void GHActorComponent_NavConnector::RefreshCrossSpaceLinks(float radius)
{
    // Only one radius is cached at a time; a search with another radius discards the previous
    // list.
    m_CrossSpaceLinks.clear();
    // The entry is created before the early return below, because ExpandNeighbours dereferences it
    // afterwards. Without physics or a tag it stays an empty list.
    std::vector<GHActorComponent_NavConnector*>& links = m_CrossSpaceLinks[radius];
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    const MXProjectData_ContactTag* tag = g_pConnectorTag.load(std::memory_order_relaxed);
    if (!actors || !tag)
        return;
    std::vector<void*> owners;
    actors->OverlapSphere(owners, GetPosition(), radius, 0);
    // An actor with several trigger shapes can be reported once per shape. Remembering it avoids
    // duplicate links and repeated ray tests.
    std::vector<MXActorEntry*> seen;
    for (void* owner : owners)
    {
        const auto* shape = static_cast<const MXActorComponent_TriggerShape*>(owner);
        if (!shape || !shape->HasContactTag(tag) || !shape->m_pActorEntry)
            continue;
        if (std::find(seen.begin(), seen.end(), shape->m_pActorEntry) != seen.end())
            continue;
        seen.push_back(shape->m_pActorEntry);
        auto* other = shape->m_pActorEntry->GetComponent<GHActorComponent_NavConnector>();
        // Connectors of the same space are left out because the index neighbours cover them.
        // CanTraverseTo stands last since it casts rays.
        if (!other || other == this || other->m_pOwnerSpace == m_pOwnerSpace || !CanTraverseTo(other))
            continue;
        links.push_back(other);
    }
}

bool GHActorComponent_NavConnector::ExpandNeighbours(tGHPathSearch& search,
                                                     const GHActorComponent_NavConnector* from)
{
    const int32_t counter = GHGetNavChangeCounter();
    // A differing stamp means the graph changed since the last refresh, so the neighbours are
    // gathered anew, at most once per counter value.
    if (m_iNeighbourStamp != counter)
    {
        m_iNeighbourStamp = counter;
        RefreshSameSpaceNeighbours();
    }
    // The counter does not govern these links. They are gathered when the radius has no entry,
    // which is the case after the map was cleared or last filled for another radius. The radius is
    // a float key, so it has to match exactly.
    auto links = m_CrossSpaceLinks.find(search.m_fLinkRadius);
    if (links == m_CrossSpaceLinks.end())
    {
        RefreshCrossSpaceLinks(search.m_fLinkRadius);
        links = m_CrossSpaceLinks.find(search.m_fLinkRadius);
    }
    // Enabled is checked at each expansion because a cached neighbour may have been switched off
    // since. Leaving out the connector the search came from avoids stepping straight back.
    for (GHActorComponent_NavConnector* neighbour : m_apSameSpaceNeighbours)
        if (neighbour->m_bEnabled && neighbour != from)
            search.AddSuccessor(neighbour);
    for (GHActorComponent_NavConnector* neighbour : links->second)
        if (neighbour->m_bEnabled && neighbour != from)
            search.AddSuccessor(neighbour);
    // True also when no successor was added.
    return true;
}

// --- Space ---------------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_NavSpace)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_NavSpace, declaration)
{
    GHDeclareNavComponent(declaration, &GHIconNavSpace);
}

void GHActorComponent_NavSpace::Init(MXProjectData_Core_Raw_ActorComponent*,
                                     MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                     MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_bBuilt = false;
    m_fElapsed = 0.0f;
    GHBindTransform(*this);
}

void GHActorComponent_NavSpace::Update(float dt)
{
    // Tries each frame until BuildNavSpace finds ground, and gives up once more than one second
    // has added up. With steps of 0.25 that makes five tries, since a total of exactly 1.0 still
    // allows one more.
    if (m_bBuilt || m_fElapsed > 1.0f || !m_pPositionComponent)
        return;
    m_fElapsed += dt;
    GHResolveNavTags();
    std::vector<MXVector3> points;
    MXVector3 origin;
    BuildNavSpace(0, m_pPositionComponent->m_vPosition, points, origin);
    // No points means that no ground was found yet, or that the start already lay in another space
    // or lacked headroom.
    if (points.empty() || !m_pActorEntry)
        return;
    if (auto* shape = m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>())
        shape->AddConvexTriggers(points, origin);
}

// The connector list is filled here and not in SpawnConnector, which passes this space to
// CreateActor and sets owner and kind only after that returns. Do not rely on either field at this
// point.
void GHActorComponent_NavSpace::OnActorCreated(MXActorEntry* entry)
{
    if (auto* connector = entry ? entry->GetComponent<GHActorComponent_NavConnector>() : nullptr)
        m_apConnectors.push_back(connector);
}

void GHActorComponent_NavSpace::BuildNavSpace(uint32_t scene, const MXVector3& probe,
                                              std::vector<MXVector3>& points, MXVector3& origin)
{
    MXPhysicsQueryInterface* query = GHNavQuery(scene);
    const MXVector3 down(0.0f, 0.0f, -1.0f);
    const MXVector3 up(0.0f, 0.0f, 1.0f);
    MXPhysicsRaycastHit hit;
    // The probe's y is ignored, as the graph lies at y = 0. A miss leaves m_bBuilt false, so
    // Update can try again.
    if (!GHRayNearest(query, MXVector3(probe.x, 0.0f, probe.z), down, kProbe, kGroundMask, hit))
        return;
    // Moved off the surface along its normal so that the following rays do not start in the
    // ground.
    const MXVector3 start = hit.m_vPosition + hit.m_vNormal;
    // From here on there is no retry, even if one of the checks below ends the build without
    // points.
    m_bBuilt = true;
    // Ground that already belongs to a space is not covered a second time. The space's own
    // triggers cannot match here, as they are added after the build.
    if (GHFindNavSpaceAt(start, true, false))
        return;
    const bool editor = GHInEditor();
    if (!editor && GHRayAnyAlong(query, start, up, kProbe, kGroundMask))
        return;
    SpawnConnector(start + MXVector3(0.0f, 0.0f, 25.0f), GHActorComponent_NavConnector::KIND_OTHER);

    origin = start + MXVector3(0.0f, 0.0f, 100.0f);
    const MXVector3 p0(origin.x, 0.0f, origin.z);
    std::vector<MXVector3> sides[2];
    // The starting section goes into the right-hand list only, so it appears once when both sides
    // are joined.
    GHAddCrossSection(sides[1], p0, p0);
    // Pass 0 walks towards negative x and pass 1 towards positive x. The pass number also serves
    // as the kind of a connector placed beyond a ledge.
    for (int32_t i = 0; i < 2; ++i)
    {
        const MXVector3 d(i == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
        MXVector3 p = p0;
        MXVector3 lastGround = hit.m_vPosition;
        float sinceConnector = 0.0f;
        float walked = 0.0f;
        for (;;)
        {
            if (GHRayAnyAlong(query, p, d, kStep, kGroundMask))
                break; // a wall
            // Stops at the border of another space so that the two do not overlap.
            if (GHFindNavSpaceAt(p + d * kStep, true, false))
                break;
            // The headroom is tested upwards and downwards, so a surface that rays hit from one
            // side only still counts. The editor skips this test.
            if (!editor && (GHRayAnyAlong(query, p, up, kProbe, kGroundMask) ||
                            GHRayAnyAlong(query, p + up * kProbe, down, kProbe, kGroundMask)))
                break; // no headroom
            sinceConnector += kStep;
            // Checked before the step is taken. From the start the sum first passes 500 on the
            // eleventh round, at 550, and the connector goes to the ground reached after ten
            // steps, 500 away.
            if (sinceConnector > 500.0f)
            {
                sinceConnector = 0.0f;
                SpawnConnector(lastGround + MXVector3(0.0f, 0.0f, 50.0f),
                               GHActorComponent_NavConnector::KIND_OTHER);
            }
            p += d * kStep;
            walked += kStep;
            MXPhysicsRaycastHit ground;
            // The ray starts about 100 above the previous ground and is 200 long, so ground up to
            // about 100 lower is still walked onto. A deeper drop counts as a ledge.
            if (GHRayNearest(query, p, down, kProbe, kGroundMask, ground))
            {
                const bool temporaryGround =
                    ground.m_pActorEntry &&
                    ground.m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>();
                // An ordinary space ends where temporary ground begins, and a temporary one where
                // it ends. The connector left at the border gives the other space something to
                // link to.
                if (temporaryGround != m_bTemporary)
                {
                    SpawnConnector(ground.m_vPosition + MXVector3(0.0f, 0.0f, 50.0f),
                                   GHActorComponent_NavConnector::KIND_OTHER);
                    break;
                }
                // The permeable bits are part of kGroundMask too, so this second ray matters only
                // where a permeable surface lies beneath the first hit. The walk then follows the
                // permeable one.
                MXPhysicsRaycastHit permeable;
                if (GHRayNearest(query, p, down, kProbe, kPermeableMask, permeable))
                    ground = permeable;
                lastGround = ground.m_vPosition;
                // Going back to 100 above the new ground lets the walk follow slopes and keeps the
                // next probe's reach the same.
                p = ground.m_vPosition + up * 100.0f;
                GHAddCrossSection(sides[i], p, origin);
                if (walked < kMaxWalk)
                    continue;
                break;
            }
            // A ledge: an end connector beyond it unless something stands below the lip.
            const MXVector3 end = p + d * kStep - up * 100.0f;
            if (!GHRayAny(query, p, end, kGroundMask))
                SpawnConnector(end, i);
            break;
        }
    }
    // The left side was collected walking away from the start, so it is reversed. Sections found
    // at -50 and -100 on the left and 0 and 50 on the right come out as -100, -50, 0, 50. The four
    // corners inside each left section are reversed with them.
    points.insert(points.end(), sides[0].rbegin(), sides[0].rend());
    points.insert(points.end(), sides[1].begin(), sides[1].end());
    // RefreshSameSpaceNeighbours takes adjacent indices for adjacent places, so sorting has to
    // come before numbering. Connectors with equal x keep their creation order.
    std::stable_sort(m_apConnectors.begin(), m_apConnectors.end(),
                     [](const GHActorComponent_NavConnector* a, const GHActorComponent_NavConnector* b)
                     { return a->GetPosition().x < b->GetPosition().x; });
    for (size_t index = 0; index < m_apConnectors.size(); ++index)
        m_apConnectors[index]->m_iIndex = static_cast<int32_t>(index);
}

void GHActorComponent_NavSpace::SpawnConnector(const MXVector3& position, int32_t kind)
{
    MXWorld* world = GHGetActiveWorld();
    if (!m_pActorEntry || !world)
        return;
    auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(kGHNavConnectorPrefab);
    if (!prefab)
    {
        MXWarning("Nav connector prefab '%s' not found", kGHNavConnectorPrefab);
        return;
    }
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = position;
    transform.UpdateTransforms();
    MXActorEntry* actor = world->CreateActor(prefab, &transform, this, false, nullptr, false);
    if (auto* connector = actor ? actor->GetComponent<GHActorComponent_NavConnector>() : nullptr)
    {
        // The owner is a plain pointer back to this space; CanTraverseTo compares it to tell
        // walking within a space from jumping between two.
        connector->m_pOwnerSpace = this;
        connector->m_iKind = kind;
    }
}

// Picks the connector nearest along x among those that can see the point, ignoring height. Null if
// none has a clear line; on a tie the earlier one in the list wins.
GHActorComponent_NavConnector* GHActorComponent_NavSpace::FindConnectorAt(const MXVector3& point) const
{
    GHActorComponent_NavConnector* best = nullptr;
    float bestDistance = FLT_MAX;
    for (GHActorComponent_NavConnector* connector : m_apConnectors)
    {
        if (!connector->HasLineOfSight(point))
            continue;
        const float distance = std::fabs(connector->GetPosition().x - point.x);
        if (!best || distance < bestDistance)
        {
            best = connector;
            bestDistance = distance;
        }
    }
    return best;
}

// --- Temporary space -----------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_TempNavSpace)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_TempNavSpace, declaration)
{
    GHDeclareNavComponent(declaration, &GHIconTempNavSpace);
}

void GHActorComponent_TempNavSpace::Init(MXProjectData_Core_Raw_ActorComponent*,
                                         MXProjectData_Core_Raw_ActorEntry* entryData,
                                         MXProjectData_Core_Raw_ActorPrefab* prefab,
                                         MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_uiComponentFlags &= ~kUpdateFlag;
    GHBindTransform(*this);
    // The actor's own shape takes precedence over the one from its prefab.
    MXProjectData_Core_Raw_RenderShapeMesh* shape = entryData ? entryData->m_pDefaultEditorShape : nullptr;
    if (!shape && prefab)
        shape = prefab->m_pDefaultEditorShape;
    // Leaving here keeps m_fHeight as it was. While it is FLT_MAX, SetActive does nothing.
    if (!shape)
        return;
    MXProjectData_Core_Raw_Mesh* mesh = shape->m_pCollisionMesh;
    // A mesh whose local index is 0xFFFFFFFF is treated like a missing one, and the fallback mesh
    // is used.
    if (!mesh || mesh->m_ulLocalIndex == 0xFFFFFFFF)
        mesh = shape->m_pCollisionMesh_Fallback;
    if (!mesh)
        return;
    m_fHeight = mesh->m_boundingBox.m_vMax.z - mesh->m_boundingBox.m_vMin.z;
}

// Switches the space on or off; repeating the current state changes nothing. m_pNavSpace is set
// exactly while the space is on, so it doubles as the state.
void GHActorComponent_TempNavSpace::SetActive(bool on)
{
    if (m_fHeight == FLT_MAX)
        return;
    if (!on)
    {
        if (!m_pNavSpace)
            return;
        // Drops only this component's share. The connector holds another in m_pKeptSpace, so its
        // plain owner pointer stays valid while it is disabled.
        m_pNavSpace.reset();
        // The disabled connector stays watched: the next switch-on takes it up again.
        if (m_pConnectorActor)
            DisableConnector();
        return;
    }
    MXWorld* world = GHGetActiveWorld();
    if (m_pNavSpace || !m_pActorEntry || !world || !m_pPositionComponent)
        return;
    GHResolveNavTags();
    // The connector sits 30 above the shape: a position of z = 200 and a height of 80 put it at
    // 310.
    const MXVector3 top = m_pPositionComponent->m_vPosition + MXVector3(0.0f, 0.0f, m_fHeight + 30.0f);
    // Other connectors and paths may still point at the old connector, so it is never destroyed; a fresh
    // one per toggle would pile disabled actors up in the world, so the old one comes back instead.
    if (auto* old = m_pConnectorActor ? m_pConnectorActor->GetComponent<GHActorComponent_NavConnector>()
                                      : nullptr;
        old && old->m_pKeptSpace && old->m_pPositionComponent)
    {
        old->m_pPositionComponent->m_vPosition = top;
        // These links were gathered from the previous position. With the map empty, the next
        // expansion gathers them from the new one.
        old->m_CrossSpaceLinks.clear();
        old->m_UnreachableSet.clear();
        old->m_bEnabled = true;
        m_pNavSpace = old->m_pKeptSpace;
        return;
    }
    // This actor is about to be replaced. Once the pointer moves on, the destructor could no
    // longer unregister from it, and it would keep a callback to a destroyed component.
    if (m_pConnectorActor)
        m_pConnectorActor->RemoveDestroyCallback(this);
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = top;
    transform.UpdateTransforms();
    auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(kGHNavConnectorPrefab);
    MXActorEntry* actor =
        prefab ? world->CreateActor(prefab, &transform, nullptr, false, nullptr, false) : nullptr;
    // Lets OnActorDestroyed clear m_pConnectorActor if the world removes the actor first.
    if (actor)
        actor->AddDestroyCallback(this);
    m_pConnectorActor = actor;
    auto* connector = actor ? actor->GetComponent<GHActorComponent_NavConnector>() : nullptr;
    if (!connector)
        return;
    // Held by a shared pointer so that the connector, and a mob through SetCurrentSpace, can keep
    // the space alive after it is switched off.
    m_pNavSpace = std::make_shared<GHActorComponent_NavSpace>(true);
    connector->m_pOwnerSpace = m_pNavSpace.get();
    connector->m_pKeptSpace = m_pNavSpace;
    // Added by hand because CreateActor was given null here instead of a space, so no
    // OnActorCreated call fills the list.
    m_pNavSpace->m_apConnectors.push_back(connector);
}

// Needs a non-null m_pConnectorActor, which both callers check first.
void GHActorComponent_TempNavSpace::DisableConnector()
{
    auto* connector = m_pConnectorActor->GetComponent<GHActorComponent_NavConnector>();
    if (!connector)
        return;
    // Raised only on a real change, because a new count makes connectors gather their neighbours
    // again.
    if (connector->m_bEnabled)
        GHIncrementNavChangeCounter();
    connector->m_bEnabled = false;
}

void GHActorComponent_TempNavSpace::OnActorDestroyed(MXActorEntry* entry)
{
    if (m_pConnectorActor && entry == m_pConnectorActor)
    {
        m_pConnectorActor->RemoveDestroyCallback(this);
        m_pConnectorActor = nullptr;
    }
}

GHActorComponent_TempNavSpace::~GHActorComponent_TempNavSpace()
{
    if (!m_pConnectorActor)
        return;
    // Unregistered whether the space is on or off, since the connector actor outlives this
    // component.
    m_pConnectorActor->RemoveDestroyCallback(this);
    // If the space is still on, its connector is disabled but left in the world, as in SetActive,
    // because other connectors may point to it.
    if (m_fHeight != FLT_MAX && m_pNavSpace)
    {
        m_pNavSpace.reset();
        DisableConnector();
    }
}

// --- Navigation component ------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_Navigation)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_Navigation, declaration)
{
    GHDeclareNavComponent(declaration, &GHIconNavigation);
}

void GHActorComponent_Navigation::Init(MXProjectData_Core_Raw_ActorComponent*,
                                       MXProjectData_Core_Raw_ActorEntry*,
                                       MXProjectData_Core_Raw_ActorPrefab*,
                                       MXProjectData_Core_Raw_MXObjectTransform*)
{
    // No work per frame here either.
    m_uiComponentFlags &= ~kUpdateFlag;
    GHBindTransform(*this);
    m_fRandomFactor = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 1.0f);
    SetCurrentSpace(nullptr);
}

void GHActorComponent_Navigation::SetCurrentSpace(GHActorComponent_NavSpace* space)
{
    m_pCurrentSpace = space;
    // For a space not owned by a shared pointer, lock gives null rather than throwing, and only
    // the plain pointer is kept. For a temporary space it adds a share, so the space stays valid
    // while this component refers to it. Both fields must change together.
    m_pKeptSpace = space ? space->weak_from_this().lock() : nullptr;
}
