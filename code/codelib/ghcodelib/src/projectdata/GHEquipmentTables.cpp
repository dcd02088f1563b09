/*
 * Holds the ownership and the reflected layout of the item template folders and the quality roll
 * tables. The top level owns a root folder and the roll tables, and a folder owns its templates
 * and subfolders, so deleting the top level takes down the whole tree through nested destructors.
 * The lists are freed through one shared helper.
 */
#include "projectdata/GHEquipmentTables.h"

#include <unordered_set>

namespace
{
// Each record is freed by exactly one owner, and once even when a list names it twice.
template <typename T> void GHEquipmentTablesDeleteOnce(MXArray<T*>& list)
{
    // The set lives for one call and so catches repeats within one list only; a record must not
    // appear in two lists.
    std::unordered_set<const void*> deleted;
    for (T*& entry : list)
    {
        // The address is noted before the delete, so a later duplicate is only compared and never
        // followed.
        if (entry && deleted.insert(entry).second)
            delete entry;
        entry = nullptr;
    }
    list.clear();
}
} // namespace

GH_IMPLEMENT_REFLECTED_TYPE(GHItemQualityRollTable_Entry, declaration)
{
    MX_MEMBER(declaration, m_eQuality).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_fChance);
}

GHItemQualityRollTable::~GHItemQualityRollTable()
{
    GHEquipmentTablesDeleteOnce(m_apEntries);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHItemQualityRollTable, declaration)
{
    declaration.XRefKeys();
    declaration.GetBuilder().AddAttributeMember(
        "m_strName",
        static_cast<uint32_t>(MXGetMemberOffset<GHItemQualityRollTable>(&GHItemQualityRollTable::m_strName)),
        new MXAttribute_DisplayNameFromMember("Quality Roll Table : %s"));
    MX_MEMBER(declaration, m_apEntries);
}

GHProjectData_ItemTemplateFolder::~GHProjectData_ItemTemplateFolder()
{
    GHEquipmentTablesDeleteOnce(m_apItemTemplates);
    // Each subfolder runs this same destructor, so the tree is freed depth first.
    GHEquipmentTablesDeleteOnce(m_apItemTemplateFolders);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ItemTemplateFolder, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_apItemTemplates);
    MX_MEMBER(declaration, m_apItemTemplateFolders);
}

// A root folder exists from the start, so a new table has one before any data is read into it.
GHProjectData_EquipmentTableTopLevel::GHProjectData_EquipmentTableTopLevel()
    : m_pItemTemplateRootFolder(new GHProjectData_ItemTemplateFolder)
{
    m_pItemTemplateRootFolder->m_strName = "root";
}

GHProjectData_EquipmentTableTopLevel::~GHProjectData_EquipmentTableTopLevel()
{
    delete m_pItemTemplateRootFolder;
    GHEquipmentTablesDeleteOnce(m_apQualityRollTables);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentTableTopLevel, declaration)
{
    // The result is dropped: the call asks for the folder type ahead of the member that points to
    // it.
    GHProjectData_ItemTemplateFolder::GetReflectedDataType();
    MX_MEMBER(declaration, m_pItemTemplateRootFolder);
    MX_MEMBER(declaration, m_apQualityRollTables);
}
