// Contact tags: named labels on physics shapes and triggers ("player", "hazard") that game code asks
// about. Tags are defined once, in the one "mxcontacttags" resource, as cross-referenced objects; other
// data names a tag through a tag reference, stored by the tag's name and GUID and resolved on load. The
// tag's local index is the small integer key of per-tag lists.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <string>

class MXProjectData_ContactTag : public MXXRefObject<MXProjectData_ContactTag>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_ContactTag)

    std::string m_strName;
    std::string m_strDescription;
};

class MXProjectData_ContactTagRef
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_ContactTagRef)

    MXProjectData_ContactTag* m_pTag = nullptr; // XRef; null while the tag is not loaded
};

// The raw data of the contact-tag resource; owns its tags.
class MXProjectData_ContactTagTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_ContactTagTopLevel)

    MXProjectData_ContactTagTopLevel() = default;
    ~MXProjectData_ContactTagTopLevel();
    MXProjectData_ContactTagTopLevel(const MXProjectData_ContactTagTopLevel&) = delete;
    MXProjectData_ContactTagTopLevel& operator=(const MXProjectData_ContactTagTopLevel&) = delete;

    MXArray<MXProjectData_ContactTag*> m_apTags;
};

// Registered by the engine code library's type registration, not by the core plug-in.
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_ContactTags, MXResourcePlugin_ContactTags)
