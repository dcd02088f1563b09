/*
 * Declares the reflected layout of a font mapping, which ties a locale to an interface, and picks
 * the mapping for a language.
 */
#include "projectdata/GHFontMapping.h"

#include "Reflection/MXAttributes.h"

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_FontMapping, declaration)
{
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // Marked as part of the key but not as stored data, and kept out of the editor's reach.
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

// Returns the first usable mapping for the language, else the first usable one with locale 0, else
// null. The result points into the caller's list.
const GHProjectData_FontMapping* GHSelectFontMapping(const MXArray<GHProjectData_FontMapping*>& mappings,
                                                     tLocale language)
{
    const GHProjectData_FontMapping* fallback = nullptr;
    for (const GHProjectData_FontMapping* mapping : mappings)
    {
        // A mapping without an interface counts as absent, even when its locale matches, so the
        // fallback can still step in.
        if (!mapping || !mapping->m_pInterface)
            continue;
        if (mapping->m_eLocale == language)
            return mapping;
        // Only remembered, because an exact match may still follow. With locales 0, 3, 0, asking
        // for 3 gives the second mapping and asking for 5 gives the first.
        if (!fallback && mapping->m_eLocale == 0)
            fallback = mapping;
    }
    return fallback;
}
