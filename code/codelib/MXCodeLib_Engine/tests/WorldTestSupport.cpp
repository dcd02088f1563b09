/*
 * Registers the recording components and codes with the type system and builds the project data
 * records that carry them. NewEntry combines the code and component builders under one tag, so
 * both objects log with the same prefix.
 */
#include "WorldTestSupport.h"

#include "Reflection/MXAttributes.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXTestComponent)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestComponent, declaration)
{
    MX_MEMBER(declaration, m_strTag);
    declaration.Pointer(&MXTestComponent::m_pPeer, "m_pPeer", MXTestPeerComponent::GetReflectedDataType())
        .With<MXAttribute_XRef>();
}

MX_IMPLEMENT_ACTOR_COMPONENT(MXTestPeerComponent)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestPeerComponent, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

MX_IMPLEMENT_ACTOR_CODE(MXTestCode)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestCode, declaration)
{
    MX_MEMBER(declaration, m_strTag);
}

MX_IMPLEMENT_ACTOR_TYPE(MXTestWorldCode, "MXWorldCode")
MX_IMPLEMENT_REFLECTED_TYPE(MXTestWorldCode, declaration)
{
    MX_MEMBER(declaration, m_strTag);
}

MX_IMPLEMENT_ACTOR_TYPE(MXTestOtherWorldCode, "MXWorldCode")
MX_IMPLEMENT_REFLECTED_TYPE(MXTestOtherWorldCode, declaration)
{
    (void)declaration;
}

MXProjectData_Core_Raw_ActorComponent* NewComponentRecord(const char* tag)
{
    auto* record = new MXProjectData_Core_Raw_ActorComponent(*MXTestComponent::GetStaticType());
    // The cast is unchecked: it holds because the record was just constructed with
    // MXTestComponent's own type.
    static_cast<MXTestComponent*>(record->m_pData)->m_strTag = tag;
    return record;
}

MXProjectData_Core_Raw_ActorEntryCode* NewCodeRecord(const char* tag)
{
    auto* record = new MXProjectData_Core_Raw_ActorEntryCode(*MXTestCode::GetStaticType());
    static_cast<MXTestCode*>(record->m_pData)->m_strTag = tag;
    return record;
}

MXProjectData_Core_Raw_ActorEntry* NewEntry(const char* name, const MXVector3& position, const char* tag)
{
    auto* entry = new MXProjectData_Core_Raw_ActorEntry;
    entry->m_strName = name;
    entry->m_pTransform->m_LocalTransform->m_vPosition = position;
    // Called after the position is written, so that what it works out takes in the new position.
    entry->m_pTransform->UpdateTransforms();
    // A null tag leaves the entry with a name and a transform only.
    if (tag)
    {
        entry->m_apActorCode.push_back(NewCodeRecord(tag));
        entry->m_apComponents.push_back(NewComponentRecord(tag));
    }
    return entry;
}

MXProjectData_Core_Raw_ActorWorldCode* NewWorldCodeRecord(const MXTypeInfo* typeClass, const char* tag)
{
    auto* record = new MXProjectData_Core_Raw_ActorWorldCode(typeClass);
    // A tag may only be given when typeClass is MXTestWorldCode, because the cast assumes that
    // class. For MXTestOtherWorldCode, which has no m_strTag, pass null.
    if (tag)
        static_cast<MXTestWorldCode*>(record->m_pData)->m_strTag = tag;
    return record;
}
