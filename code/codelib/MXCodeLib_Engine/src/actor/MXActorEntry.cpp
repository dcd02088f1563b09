/*
 * Builds an actor's codes and components, updates them, keeps its links to parent and children,
 * and takes it all down again. An actor is made either from records, in passes that create, link
 * and then initialise the objects, or from a network build state, which gives components only.
 * m_apActorCodes and m_apComponentCodes own their objects: updates, hibernation and linking walk
 * them in order, and Teardown deletes what they hold. A parent link is stored on both sides, and
 * SetParent is the call that sets both. The world supplies the region mask and the scheduling
 * region.
 */
#include "actor/MXActorEntry.h"

#include "Geometry/MXHalfFloat.h"
#include "world/MXWorldNetworkRecords.h"

#include "Foundation/MXError.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeManager.h"
#include "world/MXWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace
{
// A running object of the record's type with the record's settings, or null when the record is
// incomplete or its type (which comes from data) is no class derived from Base.
template <typename Base> Base* CreateFromRecord(MXReflectedDataType* type, void* data)
{
    if (!type || !data)
        return nullptr;
    // The class is looked up by the name in the data and checked before anything is made, so the
    // cast below only ever meets an object derived from Base.
    const MXTypeInfo* typeClass = MXTypeManagerImpl::GetInstance()->FindTypeByName(type->GetName());
    if (!typeClass || typeClass->m_bAbstract || !typeClass->IsDerivedFrom(*Base::GetStaticType()))
        return nullptr;
    // Concrete classes derive from their base first, so the object and its base share the address.
    auto* object = static_cast<Base*>(MXReflectionInterface::GetInstance()->CopyAsType(data, type));
    if (object)
        MXCountReached(typeClass);
    return object;
}

// Turns a missing record into an empty string, so the warning below can print both names whichever
// of them is null.
const char* NameOf(const MXProjectData_Core_Raw_ActorEntry* entry)
{
    return entry ? entry->m_strName.c_str() : "";
}
const char* NameOf(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    return prefab ? prefab->m_strName.c_str() : "";
}

// Keeps the order of the rest, and an absent value changes nothing. The lists it serves refuse
// duplicates on adding, so removing one match is enough.
template <typename T> void EraseFirst(std::vector<T*>& list, T* value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        list.erase(it);
}
} // namespace

// The transform is read at once and must not be null, while entryData and prefab may each be null.
MXActorEntry::MXActorEntry(MXWorldImpl* world, MXProjectData_Core_Raw_ActorEntry* entryData,
                           MXProjectData_Core_Raw_ActorPrefab* prefab,
                           MXProjectData_Core_Raw_MXObjectTransform* transform, int32_t networkMode)
{
    if (!world)
        MXFatal("No world specified for new actor entry - All instantiated actors MUST be added to a world");
    const MXVector3 position = transform->m_WorldTransform->m_vPosition;
    m_Bounds = MXAABB(position, position);
    m_vPosition = position;
    m_ulUpdateRegionMask = world->GetUpdateRegionMask(position);

    // Mode, id and world are set before any code is made, because Init_PreComponents already runs
    // with this actor in hand. Only an authority draws an id from the world.
    m_eNetworkMode = networkMode;
    m_usNetworkId = networkMode == ACTOR_NETWORK_AUTHORITY ? world->GetNetworkActorId() : kNoNetworkId;
    m_pEntryData = entryData;
    m_pPrefab = prefab;
    m_pWorld = world;

    // Codes: the entry's records, then the prefab's.
    std::vector<std::pair<MXActorCode*, MXProjectData_Core_Raw_ActorEntryCode*>> codes;
    auto addCodes = [&](MXArray<MXProjectData_Core_Raw_ActorEntryCode*>& records)
    {
        for (MXProjectData_Core_Raw_ActorEntryCode* record : records)
        {
            if (!record)
                continue;
            MXActorCode* code = CreateFromRecord<MXActorCode>(record->m_pDataType, record->m_pData);
            if (!code)
            {
                MXWarning(
                    "ACTOR CODE DATA FAILURE! Did not find data or data type '%s' for actor '%s' or prefab "
                    "'%s'- possibly caused by not properly registering the actor code object in the codelib",
                    record->m_strName.c_str(), NameOf(entryData), NameOf(prefab));
                continue;
            }
            code->SetActorEntry(this);
            code->SetData(record->m_pDataType);
            // No component exists yet, nor do later codes, and pointer members are not linked.
            // Work that needs other parts of the actor belongs in Init_PostComponents.
            code->Init_PreComponents(entryData, transform);
            m_apActorCodes.push_back(code);
            codes.emplace_back(code, record);
        }
    };
    if (entryData)
        addCodes(entryData->m_apActorCode);
    if (prefab)
        addCodes(prefab->m_apActorCode);

    // Components: the same order; incomplete records are passed over without a word.
    std::vector<std::pair<MXActorComponentCode*, MXProjectData_Core_Raw_ActorComponent*>> components;
    auto addComponents = [&](MXArray<MXProjectData_Core_Raw_ActorComponent*>& records)
    {
        for (MXProjectData_Core_Raw_ActorComponent* record : records)
        {
            if (!record)
                continue;
            MXActorComponentCode* component =
                CreateFromRecord<MXActorComponentCode>(record->m_pDataType, record->m_pData);
            if (!component)
                continue;
            component->SetActorEntry(this);
            m_apComponentCodes.push_back(component);
            components.emplace_back(component, record);
        }
    };
    // Linking takes the first component whose type matches, so the entry's component is preferred
    // to one of the same type from the prefab.
    if (entryData)
        addComponents(entryData->m_apComponents);
    if (prefab)
        addComponents(prefab->m_apComponents);

    // Each object resolves against the record it was made from, whatever records failed before it.
    for (auto& [code, record] : codes)
        ResolveDataReferences(code, record->m_pDataType);
    for (auto& [component, record] : components)
        ResolveDataReferences(component, record->m_pDataType);

    // Linking is done, so Init may follow pointers to other components, though those later in the
    // list have not had their own Init yet. The codes get their second call once all of these
    // have.
    for (auto& [component, record] : components)
        component->Init(record, entryData, prefab, transform);
    for (MXActorCode* code : m_apActorCodes)
        code->Init_PostComponents(0);

    // Either record can ask for this. The actor then keeps its own copy of both transforms, apart
    // from the caller's, until Teardown deletes it.
    if ((entryData && entryData->m_bPartialReplication) || (prefab && prefab->m_bPartialReplication))
    {
        m_pOwnedTransform = new MXProjectData_Core_Raw_MXObjectTransform;
        *m_pOwnedTransform->m_LocalTransform = *transform->m_LocalTransform;
        *m_pOwnedTransform->m_WorldTransform = *transform->m_WorldTransform;
    }
}

// Makes a replica. No codes are made, no pointer members are linked and Init is not called: the
// components get their state from ReadNetworkBuild.
MXActorEntry::MXActorEntry(MXWorldImpl* world, const tNetworkBuild_ActorState& state)
{
    if (!world)
        MXFatal("No world specified for new actor entry - All instantiated actors MUST be added to a world");
    m_pWorld = world;
    m_bBuiltFromNetwork = 1;
    m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    m_usNetworkId = state.m_usActorNetworkId;
    // With every bit set, the replica counts as being in all update regions until SetPosition
    // works out a mask.
    m_ulUpdateRegionMask = ~uint64_t(0);
    m_vPosition = MXVector3(MXConvertHalfToFloat(state.m_transform.m_usPosX),
                            MXConvertHalfToFloat(state.m_transform.m_usPosY),
                            MXConvertHalfToFloat(state.m_transform.m_usPosZ));
    m_Bounds = MXAABB(m_vPosition, m_vPosition);

    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    for (const uint16_t index : state.m_ausComponentTable)
    {
        MXReflectedDataType* type = reflection->GetNetworkDataType(index);
        if (!type)
            continue;
        // The table is a peer's word: only classes that really are components are made and run.
        const MXTypeInfo* typeClass = MXTypeManagerImpl::GetInstance()->FindTypeByName(type->GetName());
        if (!typeClass || typeClass->m_bAbstract ||
            !typeClass->IsDerivedFrom(*MXActorComponentCode::GetStaticType()) ||
            !type->GetObjectConstructor())
        {
            MXWarning("A replica's component table names '%s', which is no component: skipped",
                      type->GetName());
            continue;
        }
        auto* component = static_cast<MXActorComponentCode*>(type->GetObjectConstructor()->CreateZeroed());
        if (!component)
            continue;
        MXCountReached(typeClass);
        component->SetActorEntry(this);
        m_apComponentCodes.push_back(component);
    }
    // A separate loop, so that each component finds the whole list in place when it reads the
    // state.
    for (MXActorComponentCode* component : m_apComponentCodes)
        component->ReadNetworkBuild(state);
}

MXActorEntry::~MXActorEntry()
{
    Teardown();
}

// Replaces each pointer that came with the data by this actor's own object of the same type. A
// null member stays null, and one without a match keeps its value. The type names must be equal;
// being derived from the named type is not enough.
void MXActorEntry::ResolveDataReferences(void* object, MXReflectedDataType* dataType)
{
    const uint32_t memberCount = dataType->GetMemberCount();
    for (uint32_t i = 0; i < memberCount; ++i)
    {
        const MXReflectedPrimitive* member = dataType->GetMemberInfo(i);
        if (member->m_eType != REFLECTED_POINTER && member->m_eType != REFLECTED_OPAQUE_POINTER)
            continue;
        void** slot = reinterpret_cast<void**>(member->GetAddress(object));
        if (!*slot)
            continue;
        // The member stands for the type it points to.
        const MXReflectedDataType* pointee = member->GetPointerType(object);
        if (!pointee)
            continue;
        const char* name = pointee->GetName();
        // For example, a member that stands for MXActorComponent_Object3D receives the first such
        // component in the list.
        for (MXActorComponentCode* component : m_apComponentCodes)
            if (component->GetType()->m_strName == name)
            {
                *slot = component;
                break;
            }
        // Searched even when a component has matched, so a code with the same type name would take
        // its place.
        for (MXActorCode* code : m_apActorCodes)
            if (code->GetType()->m_strName == name)
            {
                *slot = code;
                break;
            }
    }
}

// The actor takes ownership, so a component may be added only once. The caller still has to set
// its pointer members and call Init.
void MXActorEntry::AddComponent(MXActorComponentCode* component)
{
    MXCountReached(component->GetType());
    component->SetActorEntry(this);
    m_apComponentCodes.push_back(component);
}

// Ownership passes to the actor here too, and neither of the code's two Init calls is made.
void MXActorEntry::AddActorCode(MXActorCode* code)
{
    MXCountReached(code->GetType());
    code->SetActorEntry(this);
    m_apActorCodes.push_back(code);
}

// Others are told first and memory is freed last. The destructor calls this as well; after an
// earlier call it finds empty lists and null pointers and has nothing left to do.
void MXActorEntry::Teardown()
{
    // The parent's components are told while this actor is still whole. RemoveChild leaves
    // m_pParent set, and the clean-up further down needs it.
    if (m_pParent)
        m_pParent->RemoveChild(this, true);
    // All components shut down before any is deleted, so each can still reach its siblings and the
    // codes.
    for (MXActorComponentCode* component : m_apComponentCodes)
        component->Shutdown();
    delete m_pOwnedTransform;
    m_pOwnedTransform = nullptr;

    // A callback may remove itself or others while it is told.
    if (!m_apDestroyCallbacks.empty())
    {
        // The copy does not follow later changes: a callback removed by an earlier one is still
        // called in this round and must still exist.
        const std::vector<MXActorDestroyCallback*> callbacks = m_apDestroyCallbacks;
        for (MXActorDestroyCallback* callback : callbacks)
            callback->OnActorDestroyed(this);
    }
    // Callbacks owned by this actor would dangle in the parent's list once its objects are
    // deleted. The loop below does the same for the children, which are set free and not
    // destroyed.
    if (m_pParent)
        std::erase_if(m_pParent->m_apDestroyCallbacks,
                      [this](MXActorDestroyCallback* callback) { return callback->GetOwnerActor() == this; });
    for (MXActorEntry* child : m_apChildEntries)
    {
        std::erase_if(child->m_apDestroyCallbacks,
                      [this](MXActorDestroyCallback* callback) { return callback->GetOwnerActor() == this; });
        child->m_pParent = nullptr;
    }
    m_ulAttachmentValue = 0;
    // Finds nothing if the first call removed this actor; it matters when a Shutdown or a callback
    // has attached it again.
    if (m_pParent)
        m_pParent->RemoveChild(this, false);
    m_pParent = nullptr;

    std::vector<MXActorCode*> codes;
    std::vector<MXActorComponentCode*> components;
    // The lists are emptied before anything is deleted, so a destructor that looks at the actor
    // does not meet freed objects there.
    codes.swap(m_apActorCodes);
    components.swap(m_apComponentCodes);
    for (MXActorCode* code : codes)
        delete code;
    for (MXActorComponentCode* component : components)
        delete component;

    // Swapping with an empty vector also gives back the memory, which clear would keep.
    std::vector<tHibernationSlot>().swap(m_aHibernationSlots);
    std::vector<MXActorDestroyCallback*>().swap(m_apDestroyCallbacks);
    std::vector<MXActorEntry*>().swap(m_apChildEntries);
}

void MXActorEntry::UpdateActorCodes(float dt)
{
    if (IsReplica() || m_bFrozen)
        return;
    for (MXActorCode* code : m_apActorCodes)
        if (code->m_uiCodeFlags & MXActorCode::kUpdateFlag)
            code->Update(dt);
}

void MXActorEntry::UpdateComponents(float dt)
{
    if (IsReplica() || m_bFrozen)
    {
        // kUpdateFlag is not asked here: every component gets UpdateReplica. A frozen authority
        // takes this path too.
        for (MXActorComponentCode* component : m_apComponentCodes)
            component->UpdateReplica(dt);
        return;
    }
    for (MXActorComponentCode* component : m_apComponentCodes)
        if (component->m_uiComponentFlags & MXActorComponentCode::kUpdateFlag)
            component->Update(dt);
}

MXWorld* MXActorEntry::GetWorld() const
{
    return m_pWorld;
}

void MXActorEntry::SetPosition(const MXVector3& position, bool force)
{
    m_vPosition = position;
    const uint64_t oldMask = m_ulUpdateRegionMask;
    m_ulUpdateRegionMask = m_bNoUpdateRegion ? ~uint64_t(0) : m_pWorld->GetUpdateRegionMask(position);
    // Counts mask changes and forced moves, but not on replicas.
    if (!IsReplica() && (force || oldMask != m_ulUpdateRegionMask))
        ++m_usRegionChangeCount;
    // force plays no part here. The new mask is already stored when the world is called, and an
    // actor with a parent is left where it is.
    if (m_bHibernating && !m_pParent && oldMask != m_ulUpdateRegionMask)
        m_pWorld->MoveHibernation(this);
}

void MXActorEntry::SetHibernating(bool on)
{
    if (m_bHibernating == on)
        return;
    // Set before the calls, so they see the new state and a nested call with the same value
    // returns at once.
    m_bHibernating = on;
    for (MXActorCode* code : m_apActorCodes)
        code->OnHibernate(on);
    for (MXActorComponentCode* component : m_apComponentCodes)
        component->OnHibernate(on);
}

void MXActorEntry::ComputeUpdateInterval()
{
    if (m_bNoUpdateRegion)
    {
        m_uiUpdateInterval = 0;
        return;
    }
    const MXAABB& region = m_pWorld->GetSchedulingRegion();
    // Has to leave before the clamps, which are only defined while each minimum is not above its
    // maximum.
    if (IsEmptySchedulingRegion(region))
    {
        m_uiUpdateInterval = 0;
        return;
    }
    const MXVector3 centre = (m_Bounds.m_vMin + m_Bounds.m_vMax) * 0.5f;
    const MXVector3 nearest{std::clamp(centre.x, region.m_vMin.x, region.m_vMax.x),
                            std::clamp(centre.y, region.m_vMin.y, region.m_vMax.y),
                            std::clamp(centre.z, region.m_vMin.z, region.m_vMax.z)};
    const float m = (nearest - centre).LengthSquared() - 0.5f * (region.m_vMax - region.m_vMin).Length();
    // A centre inside the region is its own nearest point and gets 0. NaN fails each comparison
    // and, like infinity, ends at 8 before the fmod, whose result could not be converted. The last
    // branch gives 8 to 15: 16,000,003 leaves 3 and yields 11.
    if (m <= 0.0f)
        m_uiUpdateInterval = 0;
    else if (m < 1'000'000.0f)
        m_uiUpdateInterval = 1;
    else if (m < 4'000'000.0f)
        m_uiUpdateInterval = 4;
    else if (m < 16'000'000.0f)
        m_uiUpdateInterval = 6;
    else if (!std::isfinite(m))
        m_uiUpdateInterval = 8;
    else // the low bits of the integer part, without a conversion that overflows
        m_uiUpdateInterval = 8 + static_cast<uint32_t>(std::fmod(std::floor(double(m)), 8.0));
}

// A null newParent detaches, and passing the actor itself is ignored. The value from b is stored
// in both remaining cases, on detaching too.
void MXActorEntry::SetParent(MXActorEntry* newParent, const void* a, const void* b, bool notify,
                             const MXMatrix4x4* p)
{
    if (newParent == this)
        return;
    m_ulAttachmentValue = reinterpret_cast<uint64_t>(b);
    // Runs while m_pParent still names the old parent, so that is what OnChildDetached sees.
    if (m_pParent)
        m_pParent->RemoveChild(this, notify);
    m_pParent = newParent;
    if (!newParent)
        return;
    newParent->AddChild(this);
    if (notify)
        for (MXActorComponentCode* component : newParent->m_apComponentCodes)
            component->AttachChild(this, a, b, p);
}

// Fills only the parent's side; m_pParent is left to SetParent.
void MXActorEntry::AddChild(MXActorEntry* child)
{
    if (std::find(m_apChildEntries.begin(), m_apChildEntries.end(), child) == m_apChildEntries.end())
        m_apChildEntries.push_back(child);
}

// Does nothing, and tells nobody, when the actor is not a child. Otherwise the child is still
// listed while the components are told.
void MXActorEntry::RemoveChild(MXActorEntry* child, bool notify)
{
    auto it = std::find(m_apChildEntries.begin(), m_apChildEntries.end(), child);
    if (it == m_apChildEntries.end())
        return;
    if (notify)
        for (MXActorComponentCode* component : m_apComponentCodes)
            component->OnChildDetached(child);
    // Searches again because OnChildDetached may have changed the list and made the iterator
    // invalid.
    EraseFirst(m_apChildEntries, child);
}

// A callback added twice is told once. The list does not own it, so it must be removed before it
// is destroyed.
void MXActorEntry::AddDestroyCallback(MXActorDestroyCallback* callback)
{
    if (std::find(m_apDestroyCallbacks.begin(), m_apDestroyCallbacks.end(), callback) ==
        m_apDestroyCallbacks.end())
        m_apDestroyCallbacks.push_back(callback);
}

// May be called from within OnActorDestroyed, since Teardown walks a copy.
void MXActorEntry::RemoveDestroyCallback(MXActorDestroyCallback* callback)
{
    EraseFirst(m_apDestroyCallbacks, callback);
}
