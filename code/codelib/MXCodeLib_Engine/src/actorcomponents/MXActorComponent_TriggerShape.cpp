/*
 * Gives an actor a volume in the physics scene and reports which other trigger shapes enter, stay
 * in or leave it. Init, or ReadNetworkUpdate on a replica, fills a descriptor and creates the
 * physics triggers; Update then moves them. Physics calls back into OnTriggerEnter and
 * OnTriggerLeave, which filter by tag and pass events through Fire to the sibling trigger
 * component. An overlap is recorded on both sides, in m_OverlapSet here and in
 * m_apContainingShapes of the other shape, and both records must be undone together. The static
 * queries at the end ask physics for overlapping owners and turn them into actor entries.
 */
#include "actorcomponents/MXActorComponent_TriggerShape.h"

#include "Foundation/MXError.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXPhysicsMeshSource_RawMesh.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "world/MXWorldNetworkRecords.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

// The actor pointers are not declared as members, so only the two ids and the event value are
// reflected; PostLoad finds the pointers again from the ids.
MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXActorTrigger_TriggerShapeContact_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulNetworkIdActorA);
    MX_MEMBER(declaration, m_ulNetworkIdActorB);
    MX_MEMBER(declaration, m_ulData);
}

void MXActorTrigger_TriggerShapeContact_Payload::PostLoad()
{
    // A payload read from a peer names its actors by network id; ids the current world lacks stay null.
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    MXWorld* world = logic ? logic->GetWorld() : nullptr;
    // With no game logic or no world there is nothing to look the ids up in, and the pointers are
    // left as they were.
    if (!world)
        return;
    m_pActorA = world->GetActorByNetworkId(m_ulNetworkIdActorA);
    m_pActorB = world->GetActorByNetworkId(m_ulNetworkIdActorB);
}

// The other actor is always actor B. Its tags are read at the time of the call, so a tag added or
// removed since the contact counts as it stands now.
bool MXActorTrigger_TriggerShapeContact_Payload::DoesOtherActorHaveTag(
    const MXProjectData_ContactTag* tag) const
{
    // A contact from a shape that has gone since, or a payload without actor B: no tag to have.
    const auto* shape = m_pActorB ? m_pActorB->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    if (!shape)
    {
        MXWarning(
            "Actor got a shape contact trigger but the other actor has no MXActorComponent_TriggerShape");
        return false;
    }
    return shape->HasContactTag(tag);
}

MX_IMPLEMENT_ACTOR_TRIGGER(MXActorTrigger_TriggerShapeContact)
MX_IMPLEMENT_REFLECTED_TYPE(MXActorTrigger_TriggerShapeContact, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_TriggerShape)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_TriggerShape, declaration)
{
    using tClass = MXActorComponent_TriggerShape;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_triggershape");
    MX_MEMBER(declaration, m_strDebugDisplayName);
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pTriggerComponent, "m_pTriggerComponent",
                 MXActorComponent_Trigger::GetReflectedDataType())
        .HiddenXRef();
    MX_MEMBER(declaration, m_apContactTags);
    MX_MEMBER(declaration, m_apRelevantTags);
    // The box is stored as two plain vectors under dotted names.
    const uint32_t box = static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_vTriggerBox));
    declaration.GetBuilder().AddMember(REFLECTED_VECTOR3, 0, nullptr, "m_vTriggerBox.m_vMin",
                                       box + static_cast<uint32_t>(offsetof(MXAABB, m_vMin)),
                                       sizeof(MXVector3), nullptr);
    declaration.GetBuilder().AddMember(REFLECTED_VECTOR3, 0, nullptr, "m_vTriggerBox.m_vMax",
                                       box + static_cast<uint32_t>(offsetof(MXAABB, m_vMax)),
                                       sizeof(MXVector3), nullptr);
    MX_MEMBER(declaration, m_fTriggerRadius);
    MX_MEMBER(declaration, m_bInheritOrientation);
    MX_MEMBER(declaration, m_pConvexMeshShape).With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>();
}

namespace
{
// The absolute values keep the extents positive under a mirroring scale or swapped corners. A box
// from (-1, 0, 0) to (3, 2, 0) with scale (2, -1, 1) has size (4, 2, 0) and gives (4, 1, 0).
MXVector3 HalfExtents(const MXAABB& box, const MXVector3& scale)
{
    const MXVector3 size = box.m_vMax - box.m_vMin;
    return {std::fabs(size.x * scale.x * 0.5f), std::fabs(size.y * scale.y * 0.5f),
            std::fabs(size.z * scale.z * 0.5f)};
}

MXQuaternion TriggerShapeQuaternionOf(const MXMatrix3x3& rotation)
{
    MXQuaternion q;
    q.SetFromMatrix3x3(rotation);
    // Rounding in the matrix can leave the quaternion slightly off unit length, so it is
    // normalised before use as a rotation.
    q.Normalize();
    return q;
}

// The box centre placed by the transform component: scaled, turned, moved (row vectors).
MXVector3 PlacedCentre(const MXAABB& box, const MXActorComponent_Object3D& transform)
{
    // The scale applies along the shape's own axes, so it has to come before the turn. Without
    // rotation, a centre of (1, 0, 0), a scale of (2, 1, 1) and a position of (10, 0, 0) give (12,
    // 0, 0).
    const MXVector3 centre = (box.m_vMin + box.m_vMax) * 0.5f;
    const MXVector3& s = transform.m_vScale;
    return MXVector3(centre.x * s.x, centre.y * s.y, centre.z * s.z) * transform.m_mRotation +
           transform.m_vPosition;
}
} // namespace

MXActorComponent_TriggerShape::~MXActorComponent_TriggerShape()
{
    // Teardown normally ran Shutdown; a component dropped without it still lets go of its triggers.
    EndOverlaps();
    RemovePhysicsTriggers();
    // The tags must outlive EndOverlaps: it makes the shapes holding this one call OnTriggerLeave,
    // which tests this shape's contact tags through IsRelevant. With the tags gone, those shapes
    // would fire no leave event.
    DeleteTags(m_apContactTags);
    DeleteTags(m_apRelevantTags);
}

// Entries without a tag are skipped, so the result can be shorter than m_apContactTags.
std::vector<uint32_t> MXActorComponent_TriggerShape::ContactTagIndices() const
{
    std::vector<uint32_t> indices;
    for (const MXProjectData_ContactTagRef* entry : m_apContactTags)
        if (entry && entry->m_pTag)
            indices.push_back(entry->m_pTag->m_ulLocalIndex);
    return indices;
}

// Fills in what all triggers of this shape share: owner, callback and tags. The geometry is left
// to the caller. The tags are copied as they are now, which is why a later change to them has to
// be passed on through CarryTagsOnTriggers.
MXPhysicsTriggerDescriptor MXActorComponent_TriggerShape::NewDescriptor() const
{
    MXPhysicsTriggerDescriptor descriptor;
    // The static queries cast the owners physics returns back to MXActorComponent_TriggerShape, so
    // the pointer stored here must be of exactly that type.
    descriptor.m_pOwner = const_cast<MXActorComponent_TriggerShape*>(this);
    descriptor.m_pActorEntry = m_pActorEntry;
    descriptor.m_pCallback = const_cast<MXActorComponent_TriggerShape*>(this);
    descriptor.m_aulContactTags = ContactTagIndices();
    // Overlaps reach OnTriggerEnter only for shapes carrying a relevant tag: two shapes neither of which
    // carries a tag the other finds relevant need not be paired at all.
    for (const MXProjectData_ContactTagRef* entry : m_apRelevantTags)
        if (entry && entry->m_pTag)
            descriptor.m_aulHeardTags.push_back(entry->m_pTag->m_ulLocalIndex);
    // A shape with contact tags but no relevant ones can still be noticed by others, but has
    // nothing to listen for itself.
    descriptor.m_bListens = !descriptor.m_aulHeardTags.empty();
    return descriptor;
}

// A null result is not stored, so the loops over m_apTriggers can use each entry without a check.
// The triggers are given back through RemoveTrigger and not deleted here.
void MXActorComponent_TriggerShape::CreateTrigger(const MXPhysicsTriggerDescriptor& descriptor)
{
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!actors)
    {
        MXWarning("No physics: the trigger shape gets no trigger");
        return;
    }
    if (MXPhysicsTrigger* trigger = actors->CreateTrigger(descriptor))
        m_apTriggers.push_back(trigger);
}

// Drops the physics side alone. The overlap records stay as they are; RemoveAllTriggers is the
// method that ends those as well.
void MXActorComponent_TriggerShape::RemovePhysicsTriggers()
{
    // Without physics the triggers went with it.
    if (MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface())
        for (MXPhysicsTrigger* trigger : m_apTriggers)
            actors->RemoveTrigger(trigger);
    m_apTriggers.clear();
}

// The component owns the reference entries but not the tags they point to, so only the entries are
// deleted. Clearing the list lets the destructor run after Shutdown without deleting them twice.
void MXActorComponent_TriggerShape::DeleteTags(MXArray<MXProjectData_ContactTagRef*>& tags)
{
    for (MXProjectData_ContactTagRef* entry : tags)
        delete entry;
    tags.clear();
}

// Only null links are filled in, so a sibling named by the data is kept and a repeated call
// changes nothing that is already bound. Both Init and ReadNetworkBuild call this, as either can
// be the first to need the siblings.
void MXActorComponent_TriggerShape::BindSiblings()
{
    // Data that names no sibling (the data builder cannot name one) means the actor's own.
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
}

// The descriptor receives a raw pointer, while the component keeps ownership in m_pMeshSource. The
// source therefore lives until the component goes or the next call replaces it. Without a convex
// mesh the descriptor is left unchanged.
void MXActorComponent_TriggerShape::UseConvexMesh(MXPhysicsTriggerDescriptor& descriptor)
{
    if (!m_pConvexMeshShape)
        return;
    m_pMeshSource = std::make_unique<MXPhysicsMeshSource_RawMesh>(m_pConvexMeshShape,
                                                                  MXResourceSystem_RefImpl::GetInstance());
    descriptor.m_pConvexMeshSource = m_pMeshSource.get();
}

// The transform and its m_WorldTransform are both dereferenced without a check, so the caller must
// supply them.
void MXActorComponent_TriggerShape::Init(MXProjectData_Core_Raw_ActorComponent*,
                                         MXProjectData_Core_Raw_ActorEntry*,
                                         MXProjectData_Core_Raw_ActorPrefab*,
                                         MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    BindSiblings();
    const MXTransformSpace& world = *transform->m_WorldTransform;
    MXPhysicsTriggerDescriptor descriptor = NewDescriptor();
    // The index 0xFFFFFFFF marks a tag that was not found in the tag list. In the actor's own data
    // that is a fatal error, whereas ReadNetworkBuild only warns and skips such a tag.
    for (const MXProjectData_ContactTagRef* entry : m_apContactTags)
        if (entry && entry->m_pTag && entry->m_pTag->m_ulLocalIndex == 0xFFFFFFFF)
            MXFatal("Contact Tag encountered that does not exist in mx_contacttags: '%s'",
                    entry->m_pTag->m_strName.c_str());
    descriptor.m_vHalfExtents = HalfExtents(m_vTriggerBox, world.m_vScale);
    descriptor.m_vPosition = (m_vTriggerBox.m_vMin + m_vTriggerBox.m_vMax) * 0.5f + world.m_vPosition;
    // Without inherited orientation the descriptor keeps its default rotation.
    if (m_bInheritOrientation)
        descriptor.m_qRotation = TriggerShapeQuaternionOf(world.m_mRigid.GetMatrix3x3());
    descriptor.m_vScale = world.m_vScale;
    UseConvexMesh(descriptor);
    descriptor.m_fRadius = m_fTriggerRadius;

    // Stands for "not placed yet". If a trigger is only made later, the squared distance from here
    // overflows to infinity in Update, which exceeds the threshold and forces the first
    // SetTransform.
    m_vLastPosition = {FLT_MAX, FLT_MAX, FLT_MAX};
    const MXVector3& h = descriptor.m_vHalfExtents;
    // One non-zero extent or a radius is enough, so a flat box with half extents (2, 0, 2) still
    // gets a trigger. A convex mesh alone does not count.
    if (h.x != 0.0f || h.y != 0.0f || h.z != 0.0f || m_fTriggerRadius != 0.0f)
    {
        m_vLastPosition = descriptor.m_vPosition;
        CreateTrigger(descriptor);
    }
    // IsRelevant and HasRelevantTag look in this set and not in m_apRelevantTags, so a tag added
    // to the list after this point has no effect on them.
    for (const MXProjectData_ContactTagRef* entry : m_apRelevantTags)
        if (entry && entry->m_pTag)
            m_RelevantTagSet.insert(entry->m_pTag);
}

// Does two independent things: it moves the triggers after the position component, then sends a
// stay event for each actor inside. Either part is skipped when it has no component or nothing to
// work on.
void MXActorComponent_TriggerShape::Update(float)
{
    if (m_pPositionComponent && !m_apTriggers.empty())
    {
        MXQuaternion rotation = m_qRotationOffset;
        if (m_bInheritOrientation)
            rotation = m_qRotationOffset * TriggerShapeQuaternionOf(m_pPositionComponent->m_mRotation);
        const MXVector3 position = PlacedCentre(m_vTriggerBox, *m_pPositionComponent);
        const MXVector3 moved = position - m_vLastPosition;
        // Moves of up to 5 units are held back, since 25 is the squared distance: (3, 4, 0) gives
        // 25 and is not sent, (3, 4, 1) gives 26 and is. The last position changes only when one
        // is sent, so slow drift adds up until it passes the limit. A change of rotation, however
        // small, is sent at once, along with the current position.
        if (moved.LengthSquared() > 25.0f || rotation.x != m_qLastRotation.x ||
            rotation.y != m_qLastRotation.y || rotation.z != m_qLastRotation.z ||
            rotation.w != m_qLastRotation.w)
        {
            m_vLastPosition = position;
            m_qLastRotation = rotation;
            for (MXPhysicsTrigger* trigger : m_apTriggers)
                trigger->SetTransform(position, rotation);
        }
    }
    // Fire would return at once without a trigger component; testing for it here also saves
    // copying the set.
    if (m_pTriggerComponent && !m_OverlapSet.empty())
    {
        // Over a copy, as a handler may end overlaps; the copy's storage is kept for the next update (a
        // nested update finds it taken and makes its own).
        std::vector<MXActorEntry*> inside = std::move(m_apInside);
        inside.assign(m_OverlapSet.begin(), m_OverlapSet.end());
        for (MXActorEntry* other : inside)
            Fire(other, MXActorTrigger_TriggerShapeContact_Payload::kStay);
        inside.clear();
        m_apInside = std::move(inside);
    }
}

// True only for a trigger that the build record can describe. Hulls made by AddConvexTriggers are
// not part of that record, so a shape that has them but neither a box with size nor a positive
// radius counts as having none.
bool MXActorComponent_TriggerShape::HasReplicatedTrigger() const
{
    const MXVector3 size = m_vTriggerBox.m_vMax - m_vTriggerBox.m_vMin;
    return !m_apTriggers.empty() &&
           (size.x != 0.0f || size.y != 0.0f || size.z != 0.0f || m_fTriggerRadius > 0.0f);
}

void MXActorComponent_TriggerShape::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    record.m_pConvexMeshShape = m_pConvexMeshShape;
    record.m_bInheritOrientation = m_bInheritOrientation;
    record.m_bHasTrigger = HasReplicatedTrigger();
    // The remaining fields are left untouched without a trigger; ReadNetworkBuild stops at the
    // same flag and does not read them.
    if (!record.m_bHasTrigger)
        return;
    for (const MXProjectData_ContactTagRef* entry : m_apContactTags)
        if (entry && entry->m_pTag)
            record.m_apTags.push_back(entry->m_pTag);
    // Half floats keep 11 significant bits, so a replica's box can differ slightly from this one:
    // between 2048 and 4096 only even numbers can be held, and 2049 is rounded to a neighbour.
    record.m_usTriggerBoxMinX = MXConvertFloatToHalf(m_vTriggerBox.m_vMin.x);
    record.m_usTriggerBoxMinY = MXConvertFloatToHalf(m_vTriggerBox.m_vMin.y);
    record.m_usTriggerBoxMinZ = MXConvertFloatToHalf(m_vTriggerBox.m_vMin.z);
    record.m_usTriggerBoxMaxX = MXConvertFloatToHalf(m_vTriggerBox.m_vMax.x);
    record.m_usTriggerBoxMaxY = MXConvertFloatToHalf(m_vTriggerBox.m_vMax.y);
    record.m_usTriggerBoxMaxZ = MXConvertFloatToHalf(m_vTriggerBox.m_vMax.z);
    record.m_fTriggerRadius = m_fTriggerRadius;
}

// Only stores the shape's data. The trigger itself is made by ReadNetworkUpdate once an update
// carries the trigger flag, so the tags, box and radius have to be in place before that.
void MXActorComponent_TriggerShape::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    BindSiblings();
    if (!record.m_bHasTrigger)
        return;
    m_pConvexMeshShape = record.m_pConvexMeshShape;
    m_bInheritOrientation = record.m_bInheritOrientation;
    // The record replaces the tags; without this, a second record would add its tags to those of
    // the first.
    DeleteTags(m_apContactTags);
    for (MXProjectData_ContactTag* tag : record.m_apTags)
    {
        if (!tag)
            continue;
        // The tag is the peer's word: one this program never indexed cannot be registered.
        if (tag->m_ulLocalIndex == 0xFFFFFFFF)
        {
            MXWarning(
                "A replica's trigger names contact tag '%s', which does not exist in mx_contacttags: skipped",
                tag->m_strName.c_str());
            continue;
        }
        auto* entry = new MXProjectData_ContactTagRef;
        entry->m_pTag = tag;
        m_apContactTags.push_back(entry);
    }
    // Triggers made before are paired by the tags as they are now.
    CarryTagsOnTriggers();
    m_vTriggerBox.m_vMin = {MXConvertHalfToFloat(record.m_usTriggerBoxMinX),
                            MXConvertHalfToFloat(record.m_usTriggerBoxMinY),
                            MXConvertHalfToFloat(record.m_usTriggerBoxMinZ)};
    m_vTriggerBox.m_vMax = {MXConvertHalfToFloat(record.m_usTriggerBoxMaxX),
                            MXConvertHalfToFloat(record.m_usTriggerBoxMaxY),
                            MXConvertHalfToFloat(record.m_usTriggerBoxMaxZ)};
    // A NaN radius would compare as different from zero in ReadNetworkUpdate and get a trigger
    // created, so a value that is not finite becomes zero.
    m_fTriggerRadius = std::isfinite(record.m_fTriggerRadius) ? record.m_fTriggerRadius : 0.0f;
}

// Only sets the bit and does not clear it, so the record has to arrive with the flag unset.
void MXActorComponent_TriggerShape::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    if (HasReplicatedTrigger())
        record.m_ucFlags |= tNetworkUpdate_ActorState::kTriggerFlag;
}

// Brings the replica's trigger in line with the flag: it is created when wanted and missing,
// removed when present and not wanted, and otherwise just moved.
void MXActorComponent_TriggerShape::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    const tNetworkUpdate_ActorState& record = state.m_State;
    MXMatrix3x3 rotation;
    state.m_qRotation.GetMatrix3x3(rotation);
    const MXVector3 position =
        (m_vTriggerBox.m_vMin + m_vTriggerBox.m_vMax) * 0.5f * rotation + state.m_vPosition;
    const bool wanted = (record.m_ucFlags & tNetworkUpdate_ActorState::kTriggerFlag) != 0;
    if (wanted && m_apTriggers.empty())
    {
        // The scale goes into the trigger at creation only; the SetTransform calls below carry
        // position and rotation.
        const MXVector3 scale = MXUnpackQuantizedScale(record.m_transform);
        MXPhysicsTriggerDescriptor descriptor = NewDescriptor();
        descriptor.m_vHalfExtents = HalfExtents(m_vTriggerBox, scale);
        descriptor.m_vPosition = position;
        if (m_bInheritOrientation)
            descriptor.m_qRotation = state.m_qRotation;
        descriptor.m_vScale = scale;
        UseConvexMesh(descriptor);
        descriptor.m_fRadius = m_fTriggerRadius;
        const MXVector3& h = descriptor.m_vHalfExtents;
        if (h.x != 0.0f || h.y != 0.0f || h.z != 0.0f || m_fTriggerRadius != 0.0f)
            CreateTrigger(descriptor);
    }
    // Ending the overlaps keeps the tags: the authority may give the shape a trigger again.
    else if (!wanted && !m_apTriggers.empty())
        RemoveAllTriggers();
    // This also places a trigger created just above, and does nothing after a removal, as the list
    // is then empty. There is no distance threshold here, so even small moves reach physics.
    const MXQuaternion& turn = m_bInheritOrientation ? state.m_qRotation : m_qRotationOffset;
    for (MXPhysicsTrigger* trigger : m_apTriggers)
        trigger->SetTransform(position, turn);
}

// Does nothing unless the actor has a trigger component holding a shape contact trigger. Actor A
// is this shape's actor and actor B the other one.
void MXActorComponent_TriggerShape::Fire(MXActorEntry* other, uint32_t event)
{
    if (!m_pTriggerComponent)
        return;
    auto* trigger = m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>();
    if (!trigger)
        return;
    MXActorTrigger_TriggerShapeContact_Payload payload;
    payload.m_pActorA = m_pActorEntry;
    payload.m_pActorB = other;
    // The ids go along with the pointers because only the ids are reflected; an absent actor is
    // given id 0.
    payload.m_ulNetworkIdActorA = m_pActorEntry ? m_pActorEntry->m_usNetworkId : 0;
    payload.m_ulNetworkIdActorB = other ? other->m_usNetworkId : 0;
    payload.m_ulData = event;
    trigger->SetOwner(m_pActorEntry);
    trigger->Fire(&payload, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
}

// The test runs one way: the other shape's contact tags against this shape's relevant tags. Of two
// overlapping shapes, one may therefore react while the other ignores the contact.
bool MXActorComponent_TriggerShape::IsRelevant(const MXActorComponent_TriggerShape& other) const
{
    bool carries = false;
    for (const MXProjectData_ContactTagRef* entry : other.m_apContactTags)
        if (entry && m_RelevantTagSet.count(entry->m_pTag))
            carries = true;
    if (!carries)
        return false;
    // A replica reacts only to shapes whose actor is neither a replica nor effect-local, so two
    // replicas that meet cause no event here. A shape without an actor entry is treated as
    // ACTOR_NETWORK_LOCAL.
    if (m_pActorEntry && m_pActorEntry->m_eNetworkMode == ACTOR_NETWORK_REPLICA)
    {
        const int32_t mode = other.m_pActorEntry ? other.m_pActorEntry->m_eNetworkMode : ACTOR_NETWORK_LOCAL;
        return mode != ACTOR_NETWORK_REPLICA && mode != ACTOR_NETWORK_EFFECT_LOCAL;
    }
    return true;
}

void MXActorComponent_TriggerShape::OnTriggerEnter(void* otherOwner)
{
    auto* other = static_cast<MXActorComponent_TriggerShape*>(otherOwner);
    if (!other || !IsRelevant(*other))
        return;
    // The back link lets the other shape find this one in EndOverlaps when it goes first. The
    // search keeps this shape in the list at most once.
    auto& containing = other->m_apContainingShapes;
    if (std::find(containing.begin(), containing.end(), this) == containing.end())
        containing.push_back(this);
    // The set is keyed by actor, so further overlaps with the same one fire nothing: three hulls
    // entered one after another give three calls but a single enter event.
    if (!m_OverlapSet.insert(other->m_pActorEntry).second)
        return;
    Fire(other->m_pActorEntry, MXActorTrigger_TriggerShapeContact_Payload::kEnter);
}

// The relevance test is repeated here, so the other shape must still carry its tags when the
// overlap ends, or the call returns before undoing anything.
void MXActorComponent_TriggerShape::OnTriggerLeave(void* otherOwner)
{
    auto* other = static_cast<MXActorComponent_TriggerShape*>(otherOwner);
    if (!other || !IsRelevant(*other))
        return;
    auto& containing = other->m_apContainingShapes;
    if (auto it = std::find(containing.begin(), containing.end(), this); it != containing.end())
        containing.erase(it);
    // An actor no longer in the set has already left, so the leave event is not fired a second
    // time.
    if (m_OverlapSet.erase(other->m_pActorEntry) == 0)
        return;
    // For an actor queued for destruction both records are undone, but no leave event is sent.
    if (other->m_pActorEntry && other->m_pActorEntry->m_bDestructionQueued)
        return;
    Fire(other->m_pActorEntry, MXActorTrigger_TriggerShapeContact_Payload::kLeave);
}

// Forgets the actor without firing an event. The pointer is only compared and not dereferenced, so
// the entry behind it need not be usable any more.
void MXActorComponent_TriggerShape::TriggerCallbackHook3(void* removedActorEntry)
{
    m_OverlapSet.erase(static_cast<MXActorEntry*>(removedActorEntry));
}

void MXActorComponent_TriggerShape::OnActorDestroyed(MXActorEntry* entry)
{
    auto* shape = entry ? entry->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    if (!shape)
        return;
    // The normal leave comes first, so that an event can still fire. It returns early when the
    // shape no longer counts as relevant, for instance after losing its tag, so the lines below
    // remove both records regardless; otherwise a pointer to the destroyed actor would remain in
    // the set.
    OnTriggerLeave(shape);
    auto& containing = shape->m_apContainingShapes;
    containing.erase(std::remove(containing.begin(), containing.end(), this), containing.end());
    m_OverlapSet.erase(entry);
}

// Undoes the overlaps in both directions. Actors inside this shape are dropped without a leave
// event from it, while the shapes that contain this one go through OnTriggerLeave and may fire
// theirs.
void MXActorComponent_TriggerShape::EndOverlaps()
{
    const std::set<MXActorEntry*> inside = m_OverlapSet;
    for (MXActorEntry* actor : inside)
    {
        auto* shape = actor ? actor->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
        if (!shape)
            continue;
        auto& containing = shape->m_apContainingShapes;
        if (auto it = std::find(containing.begin(), containing.end(), this); it != containing.end())
            containing.erase(it);
    }
    m_OverlapSet.clear();
    // A copy is needed because OnTriggerLeave erases the holder from m_apContainingShapes while
    // the loop runs.
    const std::vector<MXActorComponent_TriggerShape*> holders = m_apContainingShapes;
    for (MXActorComponent_TriggerShape* holder : holders)
    {
        holder->OnTriggerLeave(this);
        // Covers the case where OnTriggerLeave returned early as not relevant and left this actor
        // in the holder's set.
        holder->m_OverlapSet.erase(m_pActorEntry);
    }
    m_apContainingShapes.clear();
}

void MXActorComponent_TriggerShape::RemoveAllTriggers()
{
    // The overlaps end first: should removing a trigger lead to a call of OnTriggerLeave on this
    // shape, the set is already empty and nothing fires.
    EndOverlaps();
    RemovePhysicsTriggers();
}

void MXActorComponent_TriggerShape::Shutdown()
{
    RemoveAllTriggers();
    DeleteTags(m_apContactTags);
    DeleteTags(m_apRelevantTags);
    // With the set empty IsRelevant is false for any shape, so a callback arriving after this
    // changes nothing.
    m_RelevantTagSet.clear();
}

// Splits a long list of points into several hull triggers and adds them to those already present.
// An empty list gives zero chunks and so no trigger.
void MXActorComponent_TriggerShape::AddConvexTriggers(const std::vector<MXVector3>& points,
                                                      const MXVector3& position)
{
    // Rounds up so that a partly filled last chunk gets its own hull. Were kHullChunk 16, 40
    // points would give 55 / 16 = 3 chunks, ending at points 16, 32 and 40.
    const size_t chunks = (points.size() + kHullChunk - 1) / kHullChunk;
    for (size_t i = 0; i < chunks; ++i)
    {
        const size_t begin = i * kHullChunk;
        const size_t end = std::min(points.size(), begin + kHullChunk);
        // Each later chunk starts kHullOverlap points early, so neighbouring hulls share points
        // and leave no gap between them. Such a hull can hold up to kHullChunk + kHullOverlap
        // points. The overlap must not exceed kHullChunk, or the unsigned subtraction would wrap
        // for the second chunk.
        const size_t from = i == 0 ? begin : begin - kHullOverlap;
        MXPhysicsTriggerDescriptor descriptor = NewDescriptor();
        descriptor.m_avHullPoints.assign(points.begin() + static_cast<std::ptrdiff_t>(from),
                                         points.begin() + static_cast<std::ptrdiff_t>(end));
        descriptor.m_vPosition = position;
        CreateTrigger(descriptor);
    }
}

// Reshapes the newest trigger in place and leaves earlier hulls alone. Exactly kHullChunk points
// are still accepted.
void MXActorComponent_TriggerShape::ModifyLastConvexTrigger(const std::vector<MXVector3>& points)
{
    if (m_apTriggers.empty())
        return;
    if (points.size() > kHullChunk)
    {
        MXWarning("Cannot modify the last convex hull with more than 16 points. This is intended for simple, "
                  "single trigger hulls of less than 16 points.");
        return;
    }
    MXPhysicsTrigger* last = m_apTriggers.back();
    // Hull points in the descriptor are what tells a hull from a box, radius or mesh trigger, as
    // only AddConvexTriggers fills them.
    if (last->GetDescriptor()->m_avHullPoints.empty())
    {
        MXWarning("Cannot modify the last tigger, sine it is not a convex hull.");
        return;
    }
    last->UpdateShape(points);
}

// Replaces instead of resizing: all existing triggers go, whatever their kind, and a single one
// with the new radius is made at the position component itself, not at the box centre. An
// unchanged radius leaves the triggers alone.
void MXActorComponent_TriggerShape::SetTriggerRadius(float radius)
{
    if (radius == m_fTriggerRadius || !m_pPositionComponent)
        return;
    RemovePhysicsTriggers();
    if (radius == 0.0f)
        return;
    m_fTriggerRadius = radius;
    MXPhysicsTriggerDescriptor descriptor = NewDescriptor();
    descriptor.m_fRadius = radius;
    descriptor.m_vPosition = m_pPositionComponent->m_vPosition;
    CreateTrigger(descriptor);
}

void MXActorComponent_TriggerShape::SetTriggerBox(const MXAABB& box)
{
    if ((box.m_vMin == m_vTriggerBox.m_vMin && box.m_vMax == m_vTriggerBox.m_vMax) || !m_pPositionComponent)
        return;
    RemovePhysicsTriggers();
    if (box.m_vMin.x == box.m_vMax.x || box.m_vMin.y == box.m_vMax.y || box.m_vMin.z == box.m_vMax.z)
        return;
    // Update computes the centre from the stored box, so the new box has to be stored for later
    // moves to agree with the trigger created here.
    m_vTriggerBox = box;
    MXPhysicsTriggerDescriptor descriptor = NewDescriptor();
    descriptor.m_vHalfExtents = HalfExtents(box, m_pPositionComponent->m_vScale);
    descriptor.m_vPosition = PlacedCentre(box, *m_pPositionComponent);
    descriptor.m_qRotation = TriggerShapeQuaternionOf(m_pPositionComponent->m_mRotation);
    CreateTrigger(descriptor);
}

// Adding a tag twice has no effect, which keeps one entry per tag for RemoveContactTag to find.
void MXActorComponent_TriggerShape::AddContactTag(MXProjectData_ContactTag* tag)
{
    if (HasContactTag(tag))
        return;
    auto* entry = new MXProjectData_ContactTagRef;
    entry->m_pTag = tag;
    m_apContactTags.push_back(entry);
    // Existing triggers got their tags when they were created and have to be told about the new
    // one.
    CarryTagsOnTriggers();
}

// Passes on the whole list and not just the newest tag, so AddCarriedTag is also called for tags a
// trigger already carries.
void MXActorComponent_TriggerShape::CarryTagsOnTriggers()
{
    for (const MXProjectData_ContactTagRef* entry : m_apContactTags)
        if (entry && entry->m_pTag)
            for (MXPhysicsTrigger* trigger : m_apTriggers)
                trigger->AddCarriedTag(entry->m_pTag->m_ulLocalIndex);
}

void MXActorComponent_TriggerShape::RemoveContactTag(MXProjectData_ContactTag* tag)
{
    for (auto it = m_apContactTags.begin(); it != m_apContactTags.end(); ++it)
        if (*it && (*it)->m_pTag == tag)
        {
            // Deletes the entry and not the tag. The erase invalidates the iterator, so the loop
            // has to end here.
            delete *it;
            m_apContactTags.erase(it);
            return;
        }
}

bool MXActorComponent_TriggerShape::HasRelevantTag(const MXProjectData_ContactTag* tag) const
{
    return m_RelevantTagSet.count(tag) != 0;
}

// Tags are compared by pointer, so another tag object with the same name would not match.
bool MXActorComponent_TriggerShape::HasContactTag(const MXProjectData_ContactTag* tag) const
{
    for (const MXProjectData_ContactTagRef* entry : m_apContactTags)
        if (entry && entry->m_pTag == tag)
            return true;
    return false;
}

namespace
{
// A shape made of several hulls is overlapped once per hull: keep its first report only.
// In place: the list keeps its storage.
void KeepFirstOfEach(std::vector<void*>& owners, const void* skipped = nullptr)
{
    // Everything before `kept` is the result so far, and only that part is searched. With B
    // skipped, A B A C becomes A C. Writing cannot overtake reading, as at most one element is
    // kept for each one read.
    auto kept = owners.begin();
    for (void* owner : owners)
        if (owner != skipped && std::find(owners.begin(), kept, owner) == kept)
            *kept++ = owner;
    owners.erase(kept, owners.end());
}

// Each overlapped shape's actor once, when it carries the tag (any shape without a tag).
uint32_t AppendCarriers(const std::vector<void*>& owners, const MXProjectData_ContactTag* tag,
                        std::vector<MXActorEntry*>& out)
{
    // Counts only what this call adds; the output list is not cleared, so results of several
    // queries can be gathered in one list.
    uint32_t appended = 0;
    for (void* owner : owners)
    {
        const auto* shape = static_cast<const MXActorComponent_TriggerShape*>(owner);
        if (shape && (!tag || shape->HasContactTag(tag)))
        {
            out.push_back(shape->m_pActorEntry);
            ++appended;
        }
    }
    return appended;
}

// Queries run every frame for every mob: the owners they gather go through one list per thread, kept
// between calls, so a warm frame allocates nothing.
std::vector<void*>& OwnerScratch()
{
    // All queries on a thread share this list and each call empties it, so a query must be done
    // with its owners before another one starts.
    thread_local std::vector<void*> s_apOwners;
    s_apOwners.clear();
    return s_apOwners;
}

// The carriers of the trigger shapes in the box that carry any of the `count` tags (every shape for none).
uint32_t AppendInBox(const MXProjectData_ContactTag* const* tags, size_t count, const MXAABB& box,
                     std::vector<MXActorEntry*>& out)
{
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!actors)
        return 0;
    std::vector<void*>& owners = OwnerScratch();
    actors->OverlapBox(owners, box, 0);
    KeepFirstOfEach(owners);
    // No tags means no filter, so every overlapped shape is reported.
    if (count == 0)
        return AppendCarriers(owners, nullptr, out);
    uint32_t appended = 0;
    for (void* owner : owners)
    {
        const auto* shape = static_cast<const MXActorComponent_TriggerShape*>(owner);
        for (size_t i = 0; i < count; ++i)
            if (shape && shape->HasContactTag(tags[i]))
            {
                out.push_back(shape->m_pActorEntry);
                ++appended;
            }
    }
    return appended;
}
} // namespace

// A null tag finds nothing here, unlike in the box and sphere queries, where it stands for any
// shape.
uint32_t MXActorComponent_TriggerShape::GetActorsWithContactTag(const MXProjectData_ContactTag* tag,
                                                                std::vector<MXActorEntry*>& out)
{
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!tag || !actors)
        return 0;
    std::vector<void*>& owners = OwnerScratch();
    actors->GetContactTagOwners(owners, tag->m_ulLocalIndex);
    // Physics has already selected by tag index, so no tag is passed on for a second test.
    return AppendCarriers(owners, nullptr, out);
}

uint32_t MXActorComponent_TriggerShape::GetActorsInBoxWithContactTags(
    const std::vector<const MXProjectData_ContactTag*>& tags, const MXAABB& box,
    std::vector<MXActorEntry*>& out)
{
    return AppendInBox(tags.data(), tags.size(), box, out);
}

uint32_t MXActorComponent_TriggerShape::GetActorsInBoxWithContactTag(const MXProjectData_ContactTag* tag,
                                                                     const MXAABB& box,
                                                                     std::vector<MXActorEntry*>& out)
{
    // The address of the parameter serves as an array of one tag; for a null tag the count is 0,
    // which selects every shape.
    return AppendInBox(&tag, tag ? 1 : 0, box, out);
}

uint32_t MXActorComponent_TriggerShape::GetActorsInSphereWithContactTag(const MXProjectData_ContactTag* tag,
                                                                        const MXVector3& centre, float radius,
                                                                        std::vector<MXActorEntry*>& out)
{
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!actors)
        return 0;
    std::vector<void*>& owners = OwnerScratch();
    actors->OverlapSphere(owners, centre, radius, 0);
    // Without this, a shape made of several hulls would have its actor reported once per hull.
    KeepFirstOfEach(owners);
    return AppendCarriers(owners, tag, out);
}

// Tests the shape's first trigger only, so for a shape split into several hulls the answer covers
// the first one. A shape without triggers overlaps nothing.
uint32_t
MXActorComponent_TriggerShape::GetActorsOverlappingTrigger(const MXProjectData_ContactTag* tag,
                                                           const MXActorComponent_TriggerShape* shape,
                                                           std::vector<MXActorEntry*>& out)
{
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!actors || !shape || shape->m_apTriggers.empty())
        return 0;
    std::vector<void*>& owners = OwnerScratch();
    actors->OverlapTrigger(owners, shape->m_apTriggers.front(), shape->m_apTriggers.front()->GetSceneId());
    // The shape itself is left out, as its own triggers can be among those found.
    KeepFirstOfEach(owners, shape);
    return AppendCarriers(owners, tag, out);
}
