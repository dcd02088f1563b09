/*
 * Implements the editor's actions on actor prefabs: making an entry an instance of a prefab,
 * writing a prefab out as text, moving an entry's children into a prefab, and cloning a prefab's
 * actors back into an entry. Hook functions decide which actions to offer for an object and build
 * them; other hooks supply names and icons and react when an entry changes parent. Actions that
 * change records keep the displaced objects so that Do and Undo can alternate, and m_bDone tells
 * their destructors which objects the action owns at that moment. Editor pawns are released and
 * recreated as entries move between owners.
 */
#include "ProjectData/MXActorPrefabEditing.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXTransformSpace.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream_File.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

MX_IMPLEMENT_TYPE(MXNativeAction_ActorAsPrefabInstance, MXReflectedObjectAction)
MX_IMPLEMENT_TYPE(MXNativeAction_ActorPrefab_Export, MXReflectedObjectAction)
MX_IMPLEMENT_TYPE(MXNativeAction_ActorPrefab_Update, MXReflectedObjectAction)
MX_IMPLEMENT_TYPE(MXNativeAction_ActorPrefab_Extract, MXReflectedObjectAction)

namespace
{
using tPrefab = MXProjectData_Core_Raw_ActorPrefab;
using tEntry = MXProjectData_Core_Raw_ActorEntry;

MXReflectedDataType* EntryType()
{
    return tEntry::GetReflectedDataType();
}

MXReflectedDataType* PrefabType()
{
    return tPrefab::GetReflectedDataType();
}

// The member an action must find before it attaches entries; fatal when the type lacks it.
const MXReflectedPrimitive* RequireMember(MXReflectedDataType* type, const char* name)
{
    // The member is found by its spelling, so renaming a record member means changing the strings
    // passed in here too.
    const int32_t index = type->FindMemberIndex(name);
    if (index < 0)
        MXFatal("Failed to find expected primitive '%s.%s'", type->GetName(), name);
    return type->GetMemberInfo(static_cast<uint32_t>(index));
}

// Hands an entry to its new owner through the entry type's parent-changed handler.
void Attach(MXReflectedDataType* ownerType, void* owner, const MXReflectedPrimitive* member, tEntry* entry)
{
    // Only notifies: the caller has already put the entry into the owner's list. Without a
    // handler, or with one that has no callback, nothing happens.
    if (const auto* handler = EntryType()->GetAttribute<MXAttribute_Event_ParentChanged>())
    {
        if (handler->GetCallback())
            handler->GetCallback()(ownerType, owner, member, entry);
    }
}

template <typename T> void AppendAll(MXArray<T*>& to, const std::vector<T*>& from)
{
    for (T* element : from)
        to.push_back(element);
}

template <typename T> std::vector<T*> Copy(const MXArray<T*>& from)
{
    // Copies the pointers, not the objects, so the result stays usable after the source array is
    // cleared.
    return std::vector<T*>(from.begin(), from.end());
}

// Every prefab the entries instance, and those the instanced prefabs' actors instance in turn.
void CollectPrefabClosure(const std::vector<tEntry*>& entries, std::set<const tPrefab*>& closure)
{
    std::vector<const tEntry*> pending(entries.begin(), entries.end());
    while (!pending.empty())
    {
        const tEntry* entry = pending.back();
        pending.pop_back();
        // The insert doubles as the visited test, so prefabs that instance each other do not loop:
        // if A's actors instance B and B's instance A, the set ends as A and B. Null entries and
        // entries without a prefab are dropped here.
        if (!entry || !entry->m_pPrefab || !closure.insert(entry->m_pPrefab).second)
            continue;
        pending.insert(pending.end(), entry->m_pPrefab->m_apActors.begin(), entry->m_pPrefab->m_apActors.end());
    }
}

std::vector<tPrefab*> RegisteredPrefabs()
{
    std::vector<void*> objects;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(objects, PrefabType(), false);
    std::vector<tPrefab*> prefabs;
    for (void* object : objects)
        prefabs.push_back(static_cast<tPrefab*>(object));
    return prefabs;
}

template <typename tRecord> void RecordParentChanged(MXReflectedDataType* parentType, void* parent, void* object)
{
    auto* record = static_cast<tRecord*>(object);
    if (!record || !record->m_pData || !record->m_pDataType)
        return;
    // The handler belongs to the type of the wrapped data, not to the record type, so each kind of
    // component or code can react in its own way.
    const auto* handler = record->m_pDataType->template GetAttribute<MXAttribute_Event_ParentHierarchyChanged>();
    if (!handler || !handler->GetCallback())
        return;
    // Ordered from the outside in: the parent first, then the record that holds the data. A null
    // parent is passed on as it is.
    const std::vector<std::pair<void*, MXReflectedDataType*>> chain = {
        {parent, parentType}, {record, tRecord::GetReflectedDataType()}};
    handler->GetCallback()(chain, record->m_pData);
}

template <typename tRecord>
void DrawRecords(const MXArray<tRecord*>& records, bool component, MXProjectData_Core_Raw_EditorPawn* pawn,
                 uint32_t view)
{
    // Drawing is left to a hook. Without one nothing is drawn, and the component flag tells the
    // hook which of the two record kinds it is given.
    const auto draw = MXActorEditorHooks::Get().m_pfnDrawDebug;
    if (!draw)
        return;
    for (tRecord* record : records)
    {
        if (record && record->m_pData)
            draw(record->m_pData, component, pawn, view);
    }
}

// Shape angles in the outside editor's convention, from the engine's yaw, pitch and roll in degrees.
MXVector3 OutsideAngles(const MXVector3& ypr)
{
    constexpr float kRadiansPerDegree = 0.017453292f;
    constexpr float kDegreesPerRadian = 57.29578f;
    MXMatrix3x3 m;
    m.SetFromYawPitchRoll(ypr.x * kRadiansPerDegree, ypr.y * kRadiansPerDegree, ypr.z * kRadiansPerDegree);
    // Length of the first two elements of row 0, which shrinks to 0 as the second angle nears 90
    // degrees either way. Being never negative, it also keeps that angle between -90 and 90. A row
    // 0 of (0, 1, 0) gives b = 1 and a first angle of 90.
    const float b = std::sqrt(m.m_af[0][1] * m.m_af[0][1] + m.m_af[0][0] * m.m_af[0][0]);
    float first = 0.0f, second = 0.0f, third = 0.0f;
    if (b > 1.9073486328125e-6f)
    {
        first = std::atan2(m.m_af[0][1], m.m_af[0][0]);
        second = std::atan2(-m.m_af[0][2], b);
        third = std::atan2(m.m_af[1][2], m.m_af[2][2]);
    }
    else
    {
        // Here both elements that give the first angle are close to 0 and would yield noise. The
        // first and third angles turn about the same axis in this position, so the first stays 0
        // and the third takes the whole turn.
        second = std::atan2(-m.m_af[0][2], b);
        third = std::atan2(-m.m_af[2][1], m.m_af[1][1]);
    }
    return MXVector3{first * kDegreesPerRadian, second * kDegreesPerRadian, third * kDegreesPerRadian};
}

// Text bound for an XML attribute: the importer must read back what was written.
std::string EscapeAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // A single pass over the input, so the ampersands that the replacements bring in are not
    // escaped again. Apostrophes can stay because AppendShape puts its values in double quotes.
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void AppendShape(std::string& text, const std::string& meshName, const std::string& shapeName,
                 const MXVector3& position, const MXVector3& angles, const MXVector3& scale)
{
    // The longest float printed with %f takes 47 characters (sign, 39 digits, point, 6 decimals).
    // Three of them with two commas and the terminating zero come to 144, which fits in 160.
    char numbers[3][160];
    std::snprintf(numbers[0], sizeof numbers[0], "%f,%f,%f", position.x, position.y, position.z);
    std::snprintf(numbers[1], sizeof numbers[1], "%f,%f,%f", angles.x, angles.y, angles.z);
    std::snprintf(numbers[2], sizeof numbers[2], "%f,%f,%f", scale.x, scale.y, scale.z);
    text += "<shape class=\"StaticMeshShape\">\n";
    text += "\t<property name=\"MeshFileName\" value=\"staticmeshes\\" + EscapeAttribute(meshName) + ".vmesh\" />\n";
    text += "\t<property name=\"ShapeName\" value=\"" + EscapeAttribute(shapeName) + "\" />\n";
    text += "\t<property name=\"Position\" value=\"" + std::string(numbers[0]) + "\" />\n";
    text += "\t<property name=\"Orientation\" value=\"" + std::string(numbers[1]) + "\" />\n";
    text += "\t<property name=\"Scaling\" value=\"" + std::string(numbers[2]) + "\" />\n";
    text += "</shape>\n";
}

// A prefab name stays below the export folder: no rooted name, no drive, no "." or ".." step.
bool IsExportNameSafe(const std::string& name)
{
    // A colon is refused at any position, not just after a drive letter.
    if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string::npos)
        return false;
    // Both separators split the name, so subfolders are allowed: "mobs\orc" passes and
    // "mobs\..\orc" does not. The loop runs while start equals the size so that a trailing
    // separator is seen: "mobs\" has size 5, the second round starts at 5, finds an empty step and
    // fails.
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string step = name.substr(start, end - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

MXActorEditorHooks& MXActorEditorHooks::Get()
{
    // One table shared by the whole editor, created on the first call. Functions here test the
    // hook they want before calling it, so a hook may stay unset.
    static MXActorEditorHooks s_Hooks;
    return s_Hooks;
}

// --- Editor hooks -----------------------------------------------------------------------------------------

void MXActorEntryDisplayName(std::string& out, const MXReflectedDataType* type, const void* object)
{
    if (!object || type != EntryType())
        return;
    const auto* entry = static_cast<const tEntry*>(object);
    out = entry->m_strName;
    // 8 is the length of the marker. A marker anywhere in the name replaces the whole shown name:
    // "[PREFAB]old" on an entry that instances "orc" is shown as "[PREFAB]orc". The stored name
    // does not change.
    if (out.size() >= 8 && out.find("[PREFAB]") != std::string::npos)
        out = entry->m_pPrefab ? "[PREFAB]" + entry->m_pPrefab->m_strName : "[PREFAB] - Please manually rename";
}

namespace
{
void ComponentIcons(std::vector<std::string>& out, const MXArray<MXProjectData_Core_Raw_ActorComponent*>& records)
{
    for (const MXProjectData_Core_Raw_ActorComponent* record : records)
    {
        if (!record || !record->m_pDataType)
            continue;
        // The icon comes from the type of the wrapped data; types without an icon attribute add
        // nothing to the list.
        if (auto* icon = record->m_pDataType->GetAttribute<MXAttribute_Icon>())
            icon->GetIcon(out, record->m_pDataType, record->m_pData);
    }
}
} // namespace

void MXActorPrefabIcons(std::vector<std::string>& out, const MXReflectedDataType* type, const void* prefab)
{
    if (prefab && type == PrefabType())
        ComponentIcons(out, static_cast<const tPrefab*>(prefab)->m_apComponents);
}

void MXActorEntryIcons(std::vector<std::string>& out, const MXReflectedDataType* type, const void* entry)
{
    if (entry && type == EntryType())
        ComponentIcons(out, static_cast<const tEntry*>(entry)->m_apComponents);
}

void MXActorEntryParentChanged(MXReflectedDataType* parentType, void* parent, const MXReflectedPrimitive*,
                               void* object)
{
    auto* entry = static_cast<tEntry*>(object);
    if (!entry)
        return;
    // A null parent means the entry was taken out of its owner, so its pawn and its parent links
    // go.
    if (!parent)
    {
        MXReleaseEntryEditorPawn(*entry);
        return;
    }
    MXCreateEntryEditorPawn(*entry);
    // Only a parent entry sets links. Under a prefab the entry is a root and its links stay as
    // they are, so an entry coming from another parent must go through MXReleaseEntryEditorPawn
    // first, which clears them.
    if (parentType == EntryType())
    {
        auto* parentEntry = static_cast<tEntry*>(parent);
        entry->m_pParentActor = parentEntry;
        entry->m_pTransform->m_pParentTransform = parentEntry->m_pTransform;
    }
}

void MXActorCodeParentChanged(MXReflectedDataType* parentType, void* parent, const MXReflectedPrimitive*,
                              void* record)
{
    RecordParentChanged<MXProjectData_Core_Raw_ActorEntryCode>(parentType, parent, record);
}

void MXActorComponentParentChanged(MXReflectedDataType* parentType, void* parent, const MXReflectedPrimitive*,
                                   void* record)
{
    RecordParentChanged<MXProjectData_Core_Raw_ActorComponent>(parentType, parent, record);
}

bool MXActorEntryAfterDrop(MXAttributeEventArgs_DragDrop* arguments)
{
    auto* entry = arguments ? static_cast<tEntry*>(arguments->m_pSource) : nullptr;
    // Returns true on every path, including when there is nothing to adjust.
    if (!entry || !entry->m_pTransform)
        return true;
    MXProjectData_Core_Raw_MXObjectTransform& transform = *entry->m_pTransform;
    MXProjectData_Core_Raw_MXObjectTransform* const remembered = transform.m_pParentTransform;
    // Only entries have a transform to hang under. Any other drop target, a prefab for instance,
    // yields null and the entry is placed without a parent.
    const auto transformOf = [](MXReflectedDataType* type, void* object) -> MXProjectData_Core_Raw_MXObjectTransform*
    { return object && type == EntryType() ? static_cast<tEntry*>(object)->m_pTransform : nullptr; };
    MXProjectData_Core_Raw_MXObjectTransform* newParent = transformOf(arguments->m_pTargetType, arguments->m_pTarget);
    MXProjectData_Core_Raw_MXObjectTransform* oldParent =
        transformOf(arguments->m_pPreviousParentType, arguments->m_pPreviousParent);
    const float oldScale = oldParent ? oldParent->m_WorldTransform->m_fUniformHierarchyScale : 1.0f;

    // The drop may already have set the new parent, so the old one is put back for a moment to
    // work out where the entry stood in the world before the drop.
    transform.m_pParentTransform = oldParent;
    transform.UpdateTransforms();
    // A copy, not a reference, because the following calls recompute the very transform it comes
    // from.
    const MXTransformSpace world = *transform.m_WorldTransform;
    transform.SetLocalFromWorld(world, newParent, oldScale);
    // The link found on entry is restored before the final update, so this function changes the
    // local placement but not the parent.
    transform.m_pParentTransform = remembered;
    transform.UpdateTransforms();
    return true;
}

void MXActorPrefabExportActions(std::vector<MXRefPtr<MXNativeAction>>& out, void*, void*, void* context2, void*,
                                void*)
{
    // The prefab arrives in the third context argument, not as the object. It must not be null, as
    // the action's constructor treats that as fatal.
    out.emplace_back(new MXNativeAction_ActorPrefab_Export(static_cast<tPrefab*>(context2)));
}

void MXActorPrefabMobInstanceActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0, void*, void*,
                                     void*, void* object)
{
    auto* prefab = static_cast<tPrefab*>(object);
    if (!prefab)
        return;
    const auto isMob = [](const tEntry* entry)
    {
        const std::string& name = entry->m_strName;
        // Matches exactly three letters in any case, such as "Mob" or "MOB". The cast to unsigned
        // char is needed because tolower is undefined for negative values other than EOF.
        return name.size() == 3 && std::tolower(static_cast<unsigned char>(name[0])) == 'm' &&
               std::tolower(static_cast<unsigned char>(name[1])) == 'o' &&
               std::tolower(static_cast<unsigned char>(name[2])) == 'b';
    };
    const auto mob = std::find_if(prefab->m_apActors.begin(), prefab->m_apActors.end(),
                                  [&](const tEntry* entry) { return entry && isMob(entry); });
    // Only the prefab's direct actors are searched and the first match is used; without one no
    // action is offered.
    if (mob == prefab->m_apActors.end())
        return;
    std::set<const tPrefab*> closure;
    CollectPrefabClosure(Copy(prefab->m_apActors), closure);
    for (tPrefab* other : RegisteredPrefabs())
    {
        // Leaves out this prefab and those its actors already instance, directly or through other
        // prefabs. If its mob instances A, A's actors instance B, and C is also registered, only C
        // is offered. The final 1 makes the action replace the editor shape as well.
        if (other != prefab && !closure.count(other))
            out.emplace_back(new MXNativeAction_ActorAsPrefabInstance(*mob, other, context0, 1));
    }
}

void MXActorEntryExtractActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0, void*, void*, void*,
                                void* object)
{
    auto* entry = static_cast<tEntry*>(object);
    // The same condition the action's constructor insists on, so the menu never builds one that
    // ends in its fatal error.
    if (entry && entry->m_pPrefab)
        out.emplace_back(new MXNativeAction_ActorPrefab_Extract(context0, entry));
}

void MXActorEntryUpdateActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0, void*, void*, void*,
                               void* object)
{
    auto* entry = static_cast<tEntry*>(object);
    if (!entry)
        return;
    std::set<const tPrefab*> closure;
    CollectPrefabClosure(Copy(entry->m_apChildren), closure);
    for (tPrefab* prefab : RegisteredPrefabs())
    {
        // An update moves the entry's children into the prefab. A prefab those children already
        // instance would end up containing itself, so it is not offered.
        if (!closure.count(prefab))
            out.emplace_back(new MXNativeAction_ActorPrefab_Update(prefab, entry, context0));
    }
}

// --- Editor pawns -----------------------------------------------------------------------------------------

void MXCreatePrefabEditorPawn(tPrefab& prefab)
{
    // An existing pawn makes this a no-op, so it may be called repeatedly.
    if (!MXGetGlobalInfoFlag() || prefab.m_pEditorPawn)
        return;
    auto* pawn = new MXProjectData_Core_Raw_EditorPawn;
    pawn->m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
    // The pawn keeps the address of the prefab's pointer, not its value, so a shape assigned later
    // shows up without rebuilding the pawn. The prefab must therefore outlive its pawn.
    pawn->m_ppMesh = &prefab.m_pDefaultEditorShape;
    const MXActorEditorHooks& hooks = MXActorEditorHooks::Get();
    if (hooks.m_pfnCreateEffect)
        pawn->m_pParticleEffect =
            hooks.m_pfnCreateEffect(&prefab.m_pDefaultParticleShape, MXVector3{0.0f, 0.0f, 0.0f}, MXMatrix3x3(), 1.0f,
                                    false);
    pawn->m_ppPrefab = nullptr;
    pawn->m_pOwner = &prefab;
    pawn->m_pOwnerType = PrefabType();
    pawn->m_pCallback = &prefab;
    prefab.m_pEditorPawn = pawn;
}

void MXCreateEntryEditorPawn(tEntry& entry)
{
    if (!MXGetGlobalInfoFlag() || entry.m_pEditorPawn)
        return;
    auto* pawn = new MXProjectData_Core_Raw_EditorPawn;
    pawn->m_pTransform = entry.m_pTransform; // lent
    pawn->m_ppMesh = &entry.m_pDefaultEditorShape;
    const MXActorEditorHooks& hooks = MXActorEditorHooks::Get();
    if (hooks.m_pfnCreateEffect && entry.m_pTransform)
    {
        // The effect starts at the world placement of this moment; MXDrawEntryEditorPawn places it
        // again on each draw, so later moves are followed.
        const MXTransformSpace& world = *entry.m_pTransform->m_WorldTransform;
        MXMatrix3x3 rotation;
        // Only the 3x3 rotation part is taken; the position is passed separately.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotation.m_af[row][column] = world.m_mRigid.m_af[row][column];
        pawn->m_pParticleEffect =
            hooks.m_pfnCreateEffect(&entry.m_pDefaultParticleShape, world.m_vPosition, rotation, 1.0f, false);
    }
    pawn->m_ppPrefab = &entry.m_pPrefab;
    pawn->m_pOwner = &entry;
    pawn->m_pOwnerType = EntryType();
    pawn->m_pCallback = &entry;
    entry.m_pEditorPawn = pawn;
}

void MXReleaseEditorPawnEffect(MXProjectData_Core_Raw_EditorPawn* pawn)
{
    if (!pawn || !pawn->m_pParticleEffect)
        return;
    if (const auto release = MXActorEditorHooks::Get().m_pfnReleaseEffect)
        release(pawn->m_pParticleEffect);
    // Cleared so that a second call finds nothing left to release.
    pawn->m_pParticleEffect = nullptr;
}

void MXReleaseEntryEditorPawn(tEntry& entry)
{
    // The parent links, here and at the end, are cleared even when there is no pawn, so this is
    // also the way to detach an entry from its tree. The entry's place in its owner's list is left
    // to the caller.
    entry.m_pParentActor = nullptr;
    if (MXProjectData_Core_Raw_EditorPawn* pawn = entry.m_pEditorPawn)
    {
        // Must come before the delete, as the effect is reached through the pawn.
        MXReleaseEditorPawnEffect(pawn);
        pawn->m_pTransform = nullptr; // the entry's own
        delete pawn;
        entry.m_pEditorPawn = nullptr;
    }
    if (entry.m_pTransform)
        entry.m_pTransform->m_pParentTransform = nullptr;
}

void MXDrawPrefabEditorPawn(tPrefab& prefab, MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t view)
{
    DrawRecords(prefab.m_apActorCode, false, pawn, view);
    DrawRecords(prefab.m_apComponents, true, pawn, view);
}

void MXDrawEntryEditorPawn(tEntry& entry, MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t view)
{
    // The prefab's records are drawn with the entry's pawn, so each instance shows them at its own
    // place. The entry's own records follow.
    if (entry.m_pPrefab)
        MXDrawPrefabEditorPawn(*entry.m_pPrefab, pawn, view);
    const MXActorEditorHooks& hooks = MXActorEditorHooks::Get();
    if (pawn && pawn->m_pParticleEffect && hooks.m_pfnPlaceEffect && pawn->m_pTransform)
        hooks.m_pfnPlaceEffect(pawn->m_pParticleEffect, *pawn->m_pTransform);
    DrawRecords(entry.m_apActorCode, false, pawn, view);
    DrawRecords(entry.m_apComponents, true, pawn, view);
}

// --- As prefab instance -------------------------------------------------------------------------------------

MXNativeAction_ActorAsPrefabInstance::MXNativeAction_ActorAsPrefabInstance(tEntry* entry, tPrefab* prefab,
                                                                           void* context, int32_t replaceEditorShape)
    : m_strLabel(prefab ? prefab->m_strName : "(none)"), m_pContext(context), m_pEntry(entry), m_pPrefab(prefab),
      m_iReplaceEditorShape(replaceEditorShape)
{
    // A null prefab, by contrast, is accepted: the label reads "(none)" and Do then clears the
    // entry's prefab.
    if (!entry)
        MXFatal("Cannot accept a NULL Actor for this action.");
}

MXNativeAction_ActorAsPrefabInstance::~MXNativeAction_ActorAsPrefabInstance()
{
    // While the action is done, the entry no longer holds the saved components and shape, so they
    // belong to the action and die with it. After Undo the entry has them back and nothing may be
    // deleted here.
    if (!m_bDone)
        return;
    for (MXProjectData_Core_Raw_ActorComponent* record : m_apSavedComponents)
        delete record; // with its data
    if (m_iReplaceEditorShape && m_pSavedEditorShape)
    {
        // The shape is destroyed through its reflected type, looked up by name, and not with a
        // plain delete.
        MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType(
            "MXProjectData_Core_Raw_RenderShapeMesh");
        if (type && type->GetObjectConstructor())
            type->GetObjectConstructor()->Destroy(m_pSavedEditorShape);
    }
}

void MXNativeAction_ActorAsPrefabInstance::Do()
{
    m_pSavedPrefab = m_pEntry->m_pPrefab;
    m_pEntry->m_pPrefab = m_pPrefab;
    // Saved on the first Do and kept for later ones; it has to happen before the clear below,
    // which drops the entry's only pointers to these records.
    if (m_apSavedComponents.empty())
        m_apSavedComponents = Copy(m_pEntry->m_apComponents);
    m_pEntry->m_apComponents.clear();
    if (m_iReplaceEditorShape)
    {
        if (!m_pSavedEditorShape)
            m_pSavedEditorShape = m_pEntry->m_pDefaultEditorShape;
        // Without a shape of its own the entry can fall back on its prefab's shape, as ExportText
        // does.
        m_pEntry->m_pDefaultEditorShape = nullptr;
    }
    m_bDone = true;
}

void MXNativeAction_ActorAsPrefabInstance::Undo()
{
    m_pEntry->m_pPrefab = m_pSavedPrefab;
    // Appending restores the original list because Do left it empty.
    AppendAll(m_pEntry->m_apComponents, m_apSavedComponents);
    if (m_iReplaceEditorShape)
        m_pEntry->m_pDefaultEditorShape = m_pSavedEditorShape;
    // Hands the components and the shape back to the entry as far as the destructor is concerned.
    m_bDone = false;
}

void MXNativeAction_ActorAsPrefabInstance::GetAffectedObjects(std::vector<void*>& out)
{
    out.push_back(m_pEntry);
}

void MXNativeAction_ActorAsPrefabInstance::GetRelatedObjects(std::vector<void*>& out)
{
    if (m_pContext)
        out.push_back(m_pContext);
}

// --- Export -------------------------------------------------------------------------------------------------

MXNativeAction_ActorPrefab_Export::MXNativeAction_ActorPrefab_Export(tPrefab* prefab) : m_pPrefab(prefab)
{
    // Tested before the label is built, since that reads the prefab's name.
    if (!prefab)
        MXFatal("Expected valid prefab for export- but NULL was passed - check with a programmer");
    m_strLabel = "Export prefab " + prefab->m_strName;
}

std::string MXNativeAction_ActorPrefab_Export::ExportText(const tPrefab& prefab)
{
    std::string text = "<root>\n"
                       "<info createdby=\"Quillon\" />\n"
                       "<header version=\"0\" name=\"dungeon_3x6_block_BL\" description=\"\" category=\"\" "
                       "convertible=\"True\" autosavebinary=\"False\" relativefilenames=\"False\">\n"
                       "</header>\n";
    const auto meshName = [](const MXProjectData_Core_Raw_RenderShapeMesh* mesh)
    {
        // Looked up once and kept for the rest of the run. If the type is not found, mesh names
        // are written empty.
        static MXReflectedDataType* const s_pMeshType =
            MXReflectionInterface::GetInstance()->FindDataType("MXProjectData_Core_Raw_RenderShapeMesh");
        return std::string(s_pMeshType ? s_pMeshType->GetXRefName(mesh) : "");
    };
    // The prefab's own shape forms the origin of the export: no offset, no turn, unit scale.
    if (prefab.m_pDefaultEditorShape)
        AppendShape(text, meshName(prefab.m_pDefaultEditorShape), prefab.m_strName, MXVector3{0.0f, 0.0f, 0.0f},
                    MXVector3{0.0f, 0.0f, 0.0f}, MXVector3{1.0f, 1.0f, 1.0f});

    // The nested entries are written as a flat list, so their world placement is used. Working
    // from the back of the stack sets the order: with actors A and B, and C a child of B, the
    // shapes come out as B, C, A.
    std::vector<const tEntry*> pending(prefab.m_apActors.begin(), prefab.m_apActors.end());
    while (!pending.empty())
    {
        const tEntry* entry = pending.back();
        pending.pop_back();
        if (!entry)
            continue;
        // Done before the shape test, so the children of an entry without a shape are still
        // exported.
        pending.insert(pending.end(), entry->m_apChildren.begin(), entry->m_apChildren.end());
        const MXProjectData_Core_Raw_RenderShapeMesh* mesh = entry->m_pDefaultEditorShape;
        // The entry's own shape wins; the shape of the instanced prefab is the fallback.
        if (!mesh && entry->m_pPrefab)
            mesh = entry->m_pPrefab->m_pDefaultEditorShape;
        if (!mesh || !entry->m_pTransform)
            continue;
        const MXTransformSpace& world = *entry->m_pTransform->m_WorldTransform;
        AppendShape(text, meshName(mesh), entry->m_strName, world.m_vPosition, OutsideAngles(world.m_vYPR),
                    world.m_vScale);
    }
    text += "</root>";
    return text;
}

void MXNativeAction_ActorPrefab_Export::DoExport(const tPrefab* prefab)
{
    if (!prefab)
        return;
    // Checked before the name becomes part of a path, so a refused name creates neither folder nor
    // file.
    if (!IsExportNameSafe(prefab->m_strName))
    {
        MXWarning("Prefab name '%s' cannot be exported: it would leave the export folder", prefab->m_strName.c_str());
        return;
    }
    std::string root;
    // Without a file system interface the root stays empty and the path is relative. The root is
    // joined as it comes, with no separator added.
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
        files->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, root);
    const std::string path = root + "export\\actorprefabs\\" + prefab->m_strName + ".prefab";
    // Cut from the full path, so backslash folders inside the name are included: "mobs\orc" needs
    // export\actorprefabs\mobs.
    const std::size_t slash = path.find_last_of('\\');
    MXCreateDirectory(path.substr(0, slash), true);

    // The text is complete before the file is opened for writing.
    const std::string text = ExportText(*prefab);
    MXIOStream_File file;
    if (!file.Open(path.c_str(), MXIOStream::OPEN_WRITE))
    {
        MXWarning("Failed to open file '%s' for export - please check read only flags or lock status", path.c_str());
        return;
    }
    file.Write(text.data(), text.size());
    file.Close();
}

// --- Update -------------------------------------------------------------------------------------------------

MXNativeAction_ActorPrefab_Update::MXNativeAction_ActorPrefab_Update(tPrefab* prefab, tEntry* entry, void* context)
    : m_strLabel("Update prefab " + (prefab ? prefab->m_strName : std::string())), m_pPrefab(prefab), m_pEntry(entry),
      m_pContext(context)
{
}

MXNativeAction_ActorPrefab_Update::~MXNativeAction_ActorPrefab_Update()
{
    // While the update is done, the prefab's former actors are held only by this action. After
    // Undo they are back in the prefab. The entry's children are never deleted here, as either the
    // prefab or the entry holds them.
    if (!m_bDone)
        return;
    for (tEntry* actor : m_apFormerActors)
        delete actor;
}

void MXNativeAction_ActorPrefab_Update::EmptyBoth()
{
    // Both saved lists are released because Do and Undo each find a different one attached. This
    // also clears the parent links, so entries reach their next owner without old ones. The lists
    // must have been saved before this runs, since the two arrays are emptied at the end.
    for (tEntry* child : m_apFormerChildren)
        MXReleaseEntryEditorPawn(*child);
    for (tEntry* actor : m_apFormerActors)
        MXReleaseEntryEditorPawn(*actor);
    m_pEntry->m_apChildren.clear();
    m_pPrefab->m_apActors.clear();
}

void MXNativeAction_ActorPrefab_Update::Do()
{
    // Asked for first, so a missing member is reported before any list is changed.
    const MXReflectedPrimitive* actors = RequireMember(PrefabType(), "m_apActors");
    // With children a and b on the entry and actor x in the prefab, Do leaves a and b in the
    // prefab, none on the entry, and x held by the action. Undo brings back x in the prefab and a
    // and b on the entry. The saved lists are kept for a repeated Do.
    if (m_apFormerChildren.empty())
        m_apFormerChildren = Copy(m_pEntry->m_apChildren);
    if (m_apFormerActors.empty())
        m_apFormerActors = Copy(m_pPrefab->m_apActors);
    EmptyBoth();
    if (!m_pSavedPrefab)
        m_pSavedPrefab = m_pEntry->m_pPrefab;
    m_pEntry->m_pPrefab = m_pPrefab;
    AppendAll(m_pPrefab->m_apActors, m_apFormerChildren);
    m_bDone = true;
    // Runs after the list is filled, because the handler may build pawns for entries that should
    // already be in place.
    for (tEntry* child : m_apFormerChildren)
        Attach(PrefabType(), m_pPrefab, actors, child);
}

void MXNativeAction_ActorPrefab_Update::Undo()
{
    // Takes the children out of the prefab before the former actors return to it.
    EmptyBoth();
    m_pEntry->m_pPrefab = m_pSavedPrefab;
    AppendAll(m_pPrefab->m_apActors, m_apFormerActors);
    AppendAll(m_pEntry->m_apChildren, m_apFormerChildren);
    m_bDone = false;
    const MXReflectedPrimitive* actors = RequireMember(PrefabType(), "m_apActors");
    for (tEntry* actor : m_apFormerActors)
        Attach(PrefabType(), m_pPrefab, actors, actor);
    // Attaching with the entry type as owner is what gives the children their parent links again;
    // the actors above are attached to the prefab.
    const MXReflectedPrimitive* children = RequireMember(EntryType(), "m_apChildren");
    for (tEntry* child : m_apFormerChildren)
        Attach(EntryType(), m_pEntry, children, child);
}

void MXNativeAction_ActorPrefab_Update::GetAffectedObjects(std::vector<void*>& out)
{
    // Both records change: the entry loses its children and gains a prefab, and the prefab gets
    // new actors.
    out.push_back(m_pEntry);
    out.push_back(m_pPrefab);
}

void MXNativeAction_ActorPrefab_Update::GetRelatedObjects(std::vector<void*>& out)
{
    out.push_back(m_pContext);
    if (m_pPrefab->m_pRunResource)
        out.push_back(m_pPrefab->m_pRunResource);
}

void MXNativeAction_ActorPrefab_Update::GetChangedEntries(std::vector<tChangedEntry>& out)
{
    out.emplace_back(EntryType(), m_pEntry, m_pContext);
}

// --- Extract ------------------------------------------------------------------------------------------------

MXNativeAction_ActorPrefab_Extract::MXNativeAction_ActorPrefab_Extract(void* context, tEntry* entry)
    : m_pEntry(entry), m_pContext(context)
{
    if (!entry || !entry->m_pPrefab)
        MXFatal("Expected valid actor entry with a valid prefab actor such that the prefab can be opened for edit.");
    // The prefab is looked up by name among the registered objects and not taken from the entry's
    // pointer. The lookup may find nothing; the label is then empty and EnsureLocalStore makes no
    // clones.
    m_pPrefab = static_cast<tPrefab*>(
        MXReflectionInterface::GetInstance()->FindXRefObjectByName(entry->m_pPrefab->m_strName.c_str(), PrefabType()));
    m_strLabel = m_pPrefab ? "Extract prefab " + m_pPrefab->m_strName : std::string();
}

MXNativeAction_ActorPrefab_Extract::~MXNativeAction_ActorPrefab_Extract()
{
    // The reverse of the other actions: once done, the clones belong to the entry; before Do or
    // after Undo only this action holds them.
    if (m_bDone)
        return;
    for (tEntry* clone : m_apClones)
        delete clone;
}

void MXNativeAction_ActorPrefab_Extract::EnsureLocalStore()
{
    // The clones are made once, on the first Do that finds actors. A repeated Do puts the same
    // objects back, so pointers to them held elsewhere stay valid.
    if (!m_apClones.empty() || !m_pPrefab || m_pPrefab->m_apActors.empty())
        return;
    // All actors lose their pawns and parent links before the first one is cloned, so the cloning
    // meets neither.
    for (tEntry* actor : m_pPrefab->m_apActors)
        MXReleaseEntryEditorPawn(*actor);
    for (tEntry* actor : m_pPrefab->m_apActors)
        m_apClones.push_back(static_cast<tEntry*>(MXReflectionInterface::GetInstance()->Clone(actor, EntryType())));
    const MXReflectedPrimitive* actors = RequireMember(PrefabType(), "m_apActors");
    // The originals never left the prefab's list; this only lets the handler rebuild what was
    // released above.
    for (tEntry* actor : m_pPrefab->m_apActors)
        Attach(PrefabType(), m_pPrefab, actors, actor);
}

void MXNativeAction_ActorPrefab_Extract::Do()
{
    EnsureLocalStore();
    m_pEntry->m_pPrefab = nullptr;
    // The clones go behind the entry's existing children: a child a and prefab actors x and y give
    // a, then the clones of x and y.
    AppendAll(m_pEntry->m_apChildren, m_apClones);
    m_bDone = true;
    const MXReflectedPrimitive* children = RequireMember(EntryType(), "m_apChildren");
    for (tEntry* clone : m_apClones)
        Attach(EntryType(), m_pEntry, children, clone);
}

void MXNativeAction_ActorPrefab_Extract::Undo()
{
    // Removes the clones one at a time instead of clearing the list, because the entry may have
    // children of its own. A clone no longer in the list is passed over.
    for (tEntry* clone : m_apClones)
    {
        const auto at = std::find(m_pEntry->m_apChildren.begin(), m_pEntry->m_apChildren.end(), clone);
        if (at != m_pEntry->m_apChildren.end())
            m_pEntry->m_apChildren.erase(at);
    }
    m_bDone = false;
    m_pEntry->m_pPrefab = m_pPrefab;
    // The clones stay alive for a repeated Do, but outside the tree they must keep neither pawn
    // nor parent links.
    for (tEntry* clone : m_apClones)
        MXReleaseEntryEditorPawn(*clone);
}

void MXNativeAction_ActorPrefab_Extract::GetAffectedObjects(std::vector<void*>& out)
{
    out.push_back(m_pEntry);
}

void MXNativeAction_ActorPrefab_Extract::GetRelatedObjects(std::vector<void*>& out)
{
    out.push_back(m_pContext);
}

void MXNativeAction_ActorPrefab_Extract::GetChangedEntries(std::vector<tChangedEntry>& out)
{
    // After Do the clones are what is new; before it, and after Undo, the entry itself is
    // reported.
    if (m_bDone)
    {
        for (tEntry* clone : m_apClones)
            out.emplace_back(EntryType(), clone, m_pContext);
    }
    else
        out.emplace_back(EntryType(), m_pEntry, m_pContext);
}
