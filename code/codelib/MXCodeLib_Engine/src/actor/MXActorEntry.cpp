#include "actor/MXActorEntry.h"

MXActorEntry::~MXActorEntry()
{
    for (MXActorCode* code : m_apActorCodes)
        delete code;
    for (MXActorComponentCode* component : m_apComponents)
        delete component;
}

void MXActorEntry::AddComponent(MXActorComponentCode* component)
{
    component->SetActorEntry(this);
    m_apComponents.push_back(component);
}

void MXActorEntry::AddActorCode(MXActorCode* code)
{
    code->SetActorEntry(this);
    m_apActorCodes.push_back(code);
}
