/*
 * Builds the descriptors of the core data resource types and checks raw actor data before a
 * resource keeps it. A descriptor constructor passes its settings to the common base, makes sure
 * reflection is running, declares the record types its data can contain and stores the top-level
 * one as the raw type. MXResource_CheckedRaw guards the two ways in which raw data arrives, the
 * load phase and direct binding, and asks CheckRawObject for the verdict. The prefab, layer and
 * world resources answer with their own validators, and refused objects are destroyed instead of
 * being kept.
 */
#include "ResourceTypes/MXResourceTypes_Core.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_CameraShake.h"
#include "ProjectData/MXProjectData_Core_ResourceSystem.h"
#include "Reflection/MXReflectionInterface.h"

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_GameStateLibrary, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_FrameworkConfig, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_AttachmentTemplates, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_CameraShake, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_ActorPrefab, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_ActorLayer, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_ActorWorld, MXResource)

namespace
{
// Runs the one-time set-up only while there is no interface, so every constructor below can call
// it in any order. It has to come before the first GetReflectedDataType call.
void CoreEnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kGameStateLibrary = {
    "GameState Library", "gamestatelibrary", nullptr, false, false, false, 3, true, false, false, true};
constexpr tCoreTypeSettings kFrameworkConfig = {
    "Framework Config", "frameworkconfig", nullptr, false, false, false, 3, true, false, false, true};
constexpr tCoreTypeSettings kActorPrefab = {"actor_prefab", "actorprefab", nullptr, false, false, false, 3,
                                            true,           false,         false,   true};
constexpr tCoreTypeSettings kActorLayer = {"actor_layer", "actorlayer", nullptr, false, false, false, 3,
                                           true,          false,        false,   true};
constexpr tCoreTypeSettings kActorWorld = {"actor_world", "actorworld", nullptr, false, false, false, 3,
                                           true,          false,        false,   true};
// Per render API, unlike the actor types, and with a raw load priority of 0 where its neighbours
// use 3.
constexpr tCoreTypeSettings kAttachmentTemplates = {
    "attachmenttemplates", "attachtemplates", nullptr, true, false, false, 0, true, false, false, true};
// Combines the per render API flag of the attachment templates with the raw load priority 3 of the
// other types.
constexpr tCoreTypeSettings kCameraShake = {"Camera_Shake", "camerashake", nullptr, true, false, false, 3,
                                            true,           false,         false,   true};
} // namespace

// Gives a descriptor class its single instance as a function-local static, so the constructor, and
// with it the reflection set-up, runs on first use and not during static initialisation.
#define MX_IMPLEMENT_DESCRIPTOR_INSTANCE(Descriptor)                                                         \
    Descriptor* Descriptor::GetInstance()                                                                    \
    {                                                                                                        \
        static Descriptor s_Instance;                                                                        \
        return &s_Instance;                                                                                  \
    }

MX_IMPLEMENT_DESCRIPTOR_INSTANCE(MXResourceDescriptor_Core_GameStateLibrary)
MX_IMPLEMENT_DESCRIPTOR_INSTANCE(MXResourceDescriptor_Core_FrameworkConfig)
MX_IMPLEMENT_DESCRIPTOR_INSTANCE(MXResourceDescriptor_AttachmentTemplates)
MX_IMPLEMENT_DESCRIPTOR_INSTANCE(MXResourceDescriptor_Core_CameraShake)
MX_IMPLEMENT_DESCRIPTOR_INSTANCE(MXResourceDescriptor_Core_ActorPrefab)
MX_IMPLEMENT_DESCRIPTOR_INSTANCE(MXResourceDescriptor_Core_ActorLayer)
MX_IMPLEMENT_DESCRIPTOR_INSTANCE(MXResourceDescriptor_Core_ActorWorld)

MXResourceDescriptor_Core_GameStateLibrary::MXResourceDescriptor_Core_GameStateLibrary()
    : MXResourceDescriptor_CoreType(kGameStateLibrary)
{
    CoreEnsureReflection();
    m_pRawDataType = MXProjectData_Core_GameStateLibrary::GetReflectedDataType();
}

MXResourceDescriptor_Core_FrameworkConfig::MXResourceDescriptor_Core_FrameworkConfig()
    : MXResourceDescriptor_CoreType(kFrameworkConfig)
{
    CoreEnsureReflection();
    m_pRawDataType = MXProjectData_Core_FrameworkConfig_TopLevel::GetReflectedDataType();
}

MXResourceDescriptor_AttachmentTemplates::MXResourceDescriptor_AttachmentTemplates()
    : MXResourceDescriptor_CoreType(kAttachmentTemplates)
{
    CoreEnsureReflection();
    // These results are not stored: the calls declare the slot types that can occur inside the
    // top-level record, so they are known by name when such data is read.
    MXAttachmentSlot::GetReflectedDataType();
    MXAttachmentSlotTemplate::GetReflectedDataType();
    m_pRawDataType = MXProjectData_MXProjectData_AttachmentTemplateTopLevel::GetReflectedDataType();
}

MXResourceDescriptor_Core_CameraShake::MXResourceDescriptor_Core_CameraShake()
    : MXResourceDescriptor_CoreType(kCameraShake)
{
    CoreEnsureReflection();
    m_pRawDataType = MXProjectData_Core_CameraShakeLibrary::GetReflectedDataType();
}

MXResourceDescriptor_Core_ActorPrefab::MXResourceDescriptor_Core_ActorPrefab()
    : MXResourceDescriptor_CoreType(kActorPrefab)
{
    CoreEnsureReflection();
    // Only the prefab type becomes the raw type; entry code and entries are declared because a
    // prefab contains them.
    MXProjectData_Core_Raw_ActorEntryCode::GetReflectedDataType();
    m_pRawDataType = MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType();
}

MXResourceDescriptor_Core_ActorLayer::MXResourceDescriptor_Core_ActorLayer()
    : MXResourceDescriptor_CoreType(kActorLayer)
{
    CoreEnsureReflection();
    // A layer can hold entries with components, triggers and prefab references, so their types are
    // declared before the layer type is stored as the raw type.
    MXProjectData_Core_Raw_ActorTrigger::GetReflectedDataType();
    MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorComponent::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorLayerRef::GetReflectedDataType();
    m_pRawDataType = MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType();
}

MXResourceDescriptor_Core_ActorWorld::MXResourceDescriptor_Core_ActorWorld()
    : MXResourceDescriptor_CoreType(kActorWorld)
{
    CoreEnsureReflection();
    // The world reaches prefabs, entries and layers through its layer and sub-world references,
    // hence the longer list.
    MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorComponent::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorLayerRef::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorldRef::GetReflectedDataType();
    m_pRawDataType = MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType();
}

// Compares type pointers, so only an exact match with the descriptor's raw type counts. Without a
// type or a descriptor the answer is false and the entry is left unchecked.
bool MXResource_CheckedRaw::IsCheckedType(const MXReflectedDataType* type) const
{
    return type && m_pDescriptor && type == m_pDescriptor->GetRawDataType();
}

// Lets the base class do the phase, then removes the raw entries that fail their check. The next
// phase is returned as the base gave it, so a refusal does not stop the load: the resource goes on
// without that entry.
int32_t MXResource_CheckedRaw::OnLoadPhase(MXResourceLoadContext* context)
{
    // Has to run before the loop, which inspects the entries as this phase leaves them.
    const int32_t next = MXResource::OnLoadPhase(context);
    if (context->m_iPart != RESOURCE_PART_RAW)
        return next;
    MXArray<tDataEntry*>& entries = m_pRawData->m_apData;
    // The index moves on only when an entry is kept. With entries A, B, C and B refused at index
    // 1, the erase shifts C to index 1, and it is checked next instead of being skipped.
    for (size_t i = 0; i < entries.size();)
    {
        tDataEntry* entry = entries[i];
        // The type test stands before CheckRawObject because the overrides cast the untyped
        // pointer to their own record type without looking at it.
        if (entry && entry->m_pData && IsCheckedType(entry->m_pType) && !CheckRawObject(entry->m_pData))
        {
            MXWarning("Refused the raw data of resource '%s'", m_strName.c_str());
            delete entry;
            entries.erase(entries.begin() + i);
            continue;
        }
        ++i;
    }
    return next;
}

// Binds an object only if it passes the check. A null object, or a resource whose raw type is
// unknown, goes straight to the base class, as there is nothing to check or nothing to check it
// against. A refused object is destroyed here, so the caller must not use it after the call. The
// signature has no type, so the object must be of the descriptor's raw type.
void MXResource_CheckedRaw::BindRawData(void* object, MXPlatformInfo* key, bool destroyOld)
{
    MXReflectedDataType* type = m_pDescriptor ? m_pDescriptor->GetRawDataType() : nullptr;
    if (!object || !type || CheckRawObject(object))
    {
        MXResource::BindRawData(object, key, destroyOld);
        return;
    }
    MXWarning("Refused the raw data of resource '%s'", m_strName.c_str());
    // The refused object may already be this resource's own: drop its entry with it.
    MXArray<tDataEntry*>& entries = m_pRawData->m_apData;
    // Returning as soon as the entry is found matters: falling through would destroy the same
    // object a second time below.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i] && entries[i]->m_pData == object)
        {
            delete entries[i];
            entries.erase(entries.begin() + i);
            return;
        }
    }
    // Reached when no entry holds the object. What the reflection system still has pending for it
    // is dropped while the address is valid, and only then is the object destroyed.
    MXReflectionInterface::GetInstance()->DropPendingOf(object, type);
    // The pointer is untyped, so destruction goes through the reflected type, which knows the real
    // one.
    type->GetObjectConstructor()->Destroy(object);
}

bool MXResourcePlugin_Core_ActorPrefab::CheckRawObject(void* object)
{
    // True means accepted. The validator takes a mutable record because it may also mend it, for
    // instance by correcting a wrong parent link.
    return MXValidateActorPrefab(*static_cast<MXProjectData_Core_Raw_ActorPrefab*>(object),
                                 m_strName.c_str());
}

bool MXResourcePlugin_Core_ActorLayer::CheckRawObject(void* object)
{
    return MXValidateActorLayer(*static_cast<MXProjectData_Core_Raw_ActorLayer*>(object), m_strName.c_str());
}

bool MXResourcePlugin_Core_ActorWorld::CheckRawObject(void* object)
{
    return MXValidateActorWorld(*static_cast<MXProjectData_Core_Raw_ActorWorld*>(object), m_strName.c_str());
}
