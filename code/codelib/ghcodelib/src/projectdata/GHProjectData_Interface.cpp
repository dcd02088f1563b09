/*
 * Registers achievements, interfaces, loading screen tips and font mappings with the reflection
 * system, and answers two lookups over that data: a copy of a screen's code object, and the font
 * mapping for a language. Each top-level type holds an array of pointers to its entries and
 * deletes them in its destructor, and an interface does the same with its code references. Both
 * lookups go through MXReflectionInterface and return null when it has no instance.
 */
#include "projectdata/GHProjectData_Interface.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeInfo.h"
#include "TypeManager/MXTypeManager.h"

#include <vector>

namespace
{
// Null entries are harmless because deleting null does nothing, but a pointer listed twice would
// be deleted twice. T must be a complete type here so that its destructor runs.
template <typename T> void GHInterfaceDeleteAll(MXArray<T*>& entries)
{
    for (T* entry : entries)
        delete entry;
    entries.clear();
}

// Whether the reflected type names a class derived from the game's interface code. The archive picks the
// type, so a file could otherwise make anything be used as a screen's code.
bool GHIsInterfaceCodeType(const MXReflectedDataType* type)
{
    // CloneInterfaceCode passes its type on unchecked, so a missing type has to be refused here.
    if (!type)
        return false;
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    // Inheritance is asked of MXTypeInfo, so the reflected type is matched to it by name. If
    // either name isn't found, the answer is false.
    const MXTypeInfo* base = types ? types->FindTypeByName("GHInterfaceCode") : nullptr;
    const MXTypeInfo* chosen = types ? types->FindTypeByName(type->GetName()) : nullptr;
    return base && chosen && chosen->IsDerivedFrom(base);
}
} // namespace

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Achievement, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_CategoryName>("Description")
        .With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // A lookup key that is marked as not serialized, read-only and hidden, so it isn't meant to be
    // authored in the property grid.
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_ulTrophyIDPS4).With<MXAttribute_CategoryName>("Platform PS4");
    MX_MEMBER(declaration, m_strTitle).With<MXAttribute_CategoryName>("Description");
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_CategoryName>("Description");
    MX_MEMBER(declaration, m_strIcon).With<MXAttribute_CategoryName>("Description");
}

GHProjectData_AchievementTopLevel::~GHProjectData_AchievementTopLevel()
{
    GHInterfaceDeleteAll(m_pAchievements);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_AchievementTopLevel, declaration)
{
    // The element type is given as a string, so renaming the class means changing the name here
    // too.
    declaration.PointerArray(&GHProjectData_AchievementTopLevel::m_pAchievements, "m_pAchievements",
                             GHTypeByName("GHProjectData_Achievement"));
}

GHProjectData_Interface::~GHProjectData_Interface()
{
    // Only the code references are deleted. m_pInterfaceTemplate is registered below as a
    // cross-reference and is left alone.
    GHInterfaceDeleteAll(m_apCode);
}

void* GHProjectData_Interface::CloneInterfaceCode(const char* screenName, MXReflectedDataType** type)
{
    // Cleared before any early return, so a caller never reads a stale type after a null result.
    if (type)
        *type = nullptr;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // The cast from an untyped result relies on the search being limited to this class's own
    // reflected type.
    auto* screen = static_cast<GHProjectData_Interface*>(
        reflection ? reflection->FindXRefObjectByName(screenName, GetReflectedDataType()) : nullptr);
    // Only the first code reference is used; later entries in the array have no effect.
    if (!screen || screen->m_apCode.empty() || !screen->m_apCode[0])
        return nullptr;
    const GHProjectData_Core_InterfaceCodeRef& code = *screen->m_apCode[0];
    if (!code.m_pData)
        return nullptr;
    // This has to come before the clone. Once it passes, the data type and the type manager are
    // both known to be non-null, which the lines below rely on.
    if (!GHIsInterfaceCodeType(code.m_pDataType))
    {
        MXWarning("Interface '%s' names code of type '%s', which is no interface code",
                  screen->m_strName.c_str(), code.m_pDataType ? code.m_pDataType->GetName() : "none");
        return nullptr;
    }
    // No null check on reflection is needed, since a screen can only have been found through it.
    void* copy = reflection->Clone(code.m_pData, code.m_pDataType);
    if (copy)
        MXCountReached(MXTypeManagerImpl::GetInstance()->FindTypeByName(code.m_pDataType->GetName()));
    if (copy && type)
        *type = code.m_pDataType;
    return copy;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Interface, declaration)
{
    declaration.XRefKeys("Interface: %s");
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    declaration
        .Pointer(&GHProjectData_Interface::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                 GHTypeByName("MXProjectData_Core_Raw_Interface"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0);
    declaration.PointerArray(&GHProjectData_Interface::m_apCode, "m_apCode",
                             GHTypeByName("GHProjectData_Core_InterfaceCodeRef"));
}

GHProjectData_InterfaceTopLevel::~GHProjectData_InterfaceTopLevel()
{
    // Deleting an interface runs its own destructor, which in turn deletes its code references.
    GHInterfaceDeleteAll(m_apInterface);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_InterfaceTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_InterfaceTopLevel::m_apInterface, "m_apInterface",
                             GHTypeByName("GHProjectData_Interface"));
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_LoadingScreenTips, declaration)
{
    declaration.XRefKeys("Tip: %s");
}

GHProjectData_LoadingScreenTipsTopLevel::~GHProjectData_LoadingScreenTipsTopLevel()
{
    GHInterfaceDeleteAll(m_apLoadingScreenTips);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_LoadingScreenTipsTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_LoadingScreenTipsTopLevel::m_apLoadingScreenTips,
                             "m_apLoadingScreenTips", GHTypeByName("GHProjectData_LoadingScreenTips"));
}

// An exact language match wins wherever it stands in the list; otherwise the first mapping with
// locale 0 is used. With locales 0, 3, 0, asking for 3 gives the second entry and asking for 5
// gives the first. With only 3 and 4 listed, asking for 5 gives null. The result is the registered
// object itself, not a copy.
const GHProjectData_FontMapping* GHProjectData_FontMapping::Choose(tLocale language)
{
    std::vector<void*> mappings;
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetXRefObjectsOfType(mappings, GetReflectedDataType(), false);
    const GHProjectData_FontMapping* fallback = nullptr;
    for (void* object : mappings)
    {
        const auto* mapping = static_cast<const GHProjectData_FontMapping*>(object);
        // A mapping without an interface is skipped even if its language matches, so a non-null
        // result has m_pInterface set.
        if (!mapping->m_pInterface)
            continue;
        if (mapping->m_eLocale == language)
            return mapping;
        // Keeps the first such entry and goes on searching, because an exact match may still
        // follow.
        if (!fallback && mapping->m_eLocale == 0)
            fallback = mapping;
    }
    return fallback;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_FontMapping, declaration)
{
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_eLocale).With<MXAttribute_DisplayNameFromMember>("%s");
    declaration
        .Pointer(&GHProjectData_FontMapping::m_pInterface, "m_pInterface",
                 GHTypeByName("MXProjectData_Core_Raw_Interface"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0)
        .With<MXAttribute_XRef>();
}

// A pointer obtained from Choose to one of these entries dangles once this has run.
GHProjectData_FontMappingTopLevel::~GHProjectData_FontMappingTopLevel()
{
    GHInterfaceDeleteAll(m_pFontMappings);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_FontMappingTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_FontMappingTopLevel::m_pFontMappings, "m_pFontMappings",
                             GHTypeByName("GHProjectData_FontMapping"));
}
