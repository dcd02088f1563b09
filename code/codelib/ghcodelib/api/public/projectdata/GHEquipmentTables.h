// The equipment tables: item templates arranged in a tree of named folders, and the named quality roll
// tables. The loot and the hero classes point at templates; mobs point at roll tables.
#pragma once

#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipment.h"

#include <string>

struct GHItemQualityRollTable_Entry
{
    MX_DECLARE_REFLECTED_TYPE(GHItemQualityRollTable_Entry)
    eGHItemQuality m_eQuality = ITEMQUALITY_COMMON;
    float m_fChance = 0.0f; // weight or probability: the reader of the table decides
};

class GHItemQualityRollTable : public MXXRefObject<GHItemQualityRollTable>
{
    MX_DECLARE_REFLECTED_TYPE(GHItemQualityRollTable)
    GHItemQualityRollTable() = default;
    GHItemQualityRollTable(const GHItemQualityRollTable&) = delete;
    GHItemQualityRollTable& operator=(const GHItemQualityRollTable&) = delete;
    virtual ~GHItemQualityRollTable();

    std::string m_strName = "[DEFAULT]";
    MXArray<GHItemQualityRollTable_Entry*> m_apEntries; // owned
};

struct GHProjectData_ItemTemplateFolder
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ItemTemplateFolder)
    GHProjectData_ItemTemplateFolder() = default;
    GHProjectData_ItemTemplateFolder(const GHProjectData_ItemTemplateFolder&) = delete;
    GHProjectData_ItemTemplateFolder& operator=(const GHProjectData_ItemTemplateFolder&) = delete;
    ~GHProjectData_ItemTemplateFolder();

    std::string m_strName = "[UNNAMED]";
    MXArray<GHEquipmentItemTemplate*> m_apItemTemplates;                // owned
    MXArray<GHProjectData_ItemTemplateFolder*> m_apItemTemplateFolders; // owned
};

// The resource's root. Owns its folder tree and its roll tables.
struct GHProjectData_EquipmentTableTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentTableTopLevel)
    GHProjectData_EquipmentTableTopLevel();
    GHProjectData_EquipmentTableTopLevel(const GHProjectData_EquipmentTableTopLevel&) = delete;
    GHProjectData_EquipmentTableTopLevel& operator=(const GHProjectData_EquipmentTableTopLevel&) = delete;
    ~GHProjectData_EquipmentTableTopLevel();

    // A new folder named "root"; the archive replaces (and frees) it when it holds the stored tree.
    GHProjectData_ItemTemplateFolder* m_pItemTemplateRootFolder = nullptr;
    MXArray<GHItemQualityRollTable*> m_apQualityRollTables;
};
