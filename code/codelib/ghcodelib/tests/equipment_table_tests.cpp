// Quality roll tables and the item-template folder tree: what a new table holds, and what an archive
// brings back (order of templates and folders, the root folder replaced, every object freed once).
#include "GHNetworkTestSupport.h"
#include "projectdata/GHEquipmentTables.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Trees of folders and item templates are built by hand here, written to an archive, and compared
// with what is read back. This helper makes one folder with its templates in the given order, and
// the caller nests it by pushing it into a parent's folder list, which takes over the raw pointer.
// The tests then walk the loaded tree by index, look objects up by name, and destroy the top-level
// table to see that everything beneath it goes too.
GHProjectData_ItemTemplateFolder* EquipmentTableFolder(const char* name,
                                                       std::initializer_list<const char*> templates)
{
    auto* folder = new GHProjectData_ItemTemplateFolder;
    folder->m_strName = name;
    for (const char* templateName : templates)
    {
        auto* itemTemplate = new GHEquipmentItemTemplate;
        itemTemplate->m_strName = templateName;
        folder->m_apItemTemplates.push_back(itemTemplate);
    }
    return folder;
}

// Lists names in stored order, so comparing vectors checks count and order together. A null slot
// becomes "<null>", which makes a failed comparison readable where a dereference would crash.
std::vector<std::string> EquipmentTableTemplateNames(const GHProjectData_ItemTemplateFolder& folder)
{
    std::vector<std::string> names;
    for (const GHEquipmentItemTemplate* itemTemplate : folder.m_apItemTemplates)
        names.push_back(itemTemplate ? itemTemplate->m_strName : "<null>");
    return names;
}
} // namespace

TEST(EquipmentTables, NewTablesHoldTheirDefaultsAndTheDescriptorItsTypes)
{
    // Reflection is set up before the descriptor and the type queries below, which rely on it.
    GHTestReflection();
    MXResourceDescriptor* descriptor = GHResourceDescriptor_EquipmentTables::GetInstance();
    EXPECT_STREQ(descriptor->GetTypeName(), "ghequiptables");
    EXPECT_STREQ(descriptor->GetShortName(), "gh_equiptables");
    EXPECT_EQ(descriptor->GetRawDataType(), GHProjectData_EquipmentTableTopLevel::GetReflectedDataType());
    // The variants declare the same types: the roll tables are complete types from either descriptor.
    GHResourceDescriptor_EquipmentVariants::GetInstance();
    EXPECT_TRUE(GHItemQualityRollTable::GetReflectedDataType()->IsDeclarationSealed());
    EXPECT_TRUE(GHItemQualityRollTable::GetReflectedDataType()->IsXRefType());

    // The constructor makes the root folder itself, so code that fills a new table can use the
    // root at once, as the round trip test does.
    GHProjectData_EquipmentTableTopLevel tables;
    ASSERT_NE(tables.m_pItemTemplateRootFolder, nullptr);
    EXPECT_EQ(tables.m_pItemTemplateRootFolder->m_strName, "root");
    EXPECT_TRUE(tables.m_pItemTemplateRootFolder->m_apItemTemplates.empty());
    EXPECT_TRUE(tables.m_apQualityRollTables.empty());
    GHItemQualityRollTable rollTable;
    EXPECT_EQ(rollTable.m_strName, "[DEFAULT]");
    EXPECT_EQ(GHProjectData_ItemTemplateFolder().m_strName, "[UNNAMED]");
    EXPECT_EQ(GHEquipmentItemTemplate().m_strName, "[UNNAMED]");
    // Names are compared as an ordered list, so adding, removing, renaming or reordering a member
    // of either type fails here. The roll table's reference GUID and local index sit between its
    // name and its entries.
    EXPECT_EQ(GHMemberNames(GHProjectData_EquipmentTableTopLevel::GetReflectedDataType()),
              (std::vector<std::string>{"m_pItemTemplateRootFolder", "m_apQualityRollTables"}));
    EXPECT_EQ(GHMemberNames(GHItemQualityRollTable::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_apEntries"}));
}

TEST(EquipmentTables, ANestedFolderTreeAndRollTablesRoundTripInOrderAndFreeOnce)
{
    GHTestReflection();
    GHResourceDescriptor_EquipmentTables::GetInstance();
    auto* tables = new GHProjectData_EquipmentTableTopLevel;
    // The templates are added to the root that the constructor made. Assigning a new folder to the
    // pointer would lose the existing one.
    GHProjectData_ItemTemplateFolder* root = tables->m_pItemTemplateRootFolder;
    root->m_apItemTemplates.push_back(new GHEquipmentItemTemplate);
    root->m_apItemTemplates[0]->m_strName = "rt_first";
    GHProjectData_ItemTemplateFolder* weapons = EquipmentTableFolder("weapons", {"rt_frame", "rt_barrel"});
    GHProjectData_ItemTemplateFolder* deep = EquipmentTableFolder("deep", {"rt_deep"});
    // The names are put in reverse alphabetical order, so a load that sorted them would be caught.
    // This folder is three levels below the root: weapons, deep, deeper.
    deep->m_apItemTemplateFolders.push_back(EquipmentTableFolder("deeper", {"rt_deeper_b", "rt_deeper_a"}));
    weapons->m_apItemTemplateFolders.push_back(deep);
    // A folder with no templates and no subfolders must still come back, as the second child of
    // "weapons".
    weapons->m_apItemTemplateFolders.push_back(EquipmentTableFolder("empty", {}));
    root->m_apItemTemplateFolders.push_back(weapons);
    root->m_apItemTemplateFolders.push_back(EquipmentTableFolder("armour", {"rt_helmet"}));
    auto* rollTable = new GHItemQualityRollTable;
    rollTable->m_strName = "rt_rolls";
    // Two entries with different qualities and chances let the check on index 1 detect swapped
    // entries as well as lost values.
    for (auto [quality, chance] :
         {std::pair{ITEMQUALITY_COMMON, 0.7f}, std::pair{ITEMQUALITY_LEGENDARY, 0.3f}})
    {
        auto* entry = new GHItemQualityRollTable_Entry;
        entry->m_eQuality = quality;
        entry->m_fChance = chance;
        rollTable->m_apEntries.push_back(entry);
    }
    tables->m_apQualityRollTables.push_back(rollTable);
    MXReflectedDataType* type = GHProjectData_EquipmentTableTopLevel::GetReflectedDataType();
    const std::vector<uint8_t> bytes = GHArchive(tables, type);
    // The original goes before the archive is read. The templates and roll tables are found by
    // name further down, and with both trees alive two objects would share each name. It also
    // means the loaded tree cannot lean on pointers into the old one.
    delete tables;

    auto* loaded = static_cast<GHProjectData_EquipmentTableTopLevel*>(GHReadArchive(bytes, type));
    ASSERT_NE(loaded, nullptr);
    // The stored root replaces the constructor's (the leak check sees a default that is not freed).
    const GHProjectData_ItemTemplateFolder* back = loaded->m_pItemTemplateRootFolder;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_strName, "root");
    EXPECT_EQ(EquipmentTableTemplateNames(*back), (std::vector<std::string>{"rt_first"}));
    ASSERT_EQ(back->m_apItemTemplateFolders.size(), 2u);
    const GHProjectData_ItemTemplateFolder* backWeapons = back->m_apItemTemplateFolders[0];
    EXPECT_EQ(backWeapons->m_strName, "weapons");
    EXPECT_EQ(EquipmentTableTemplateNames(*backWeapons), (std::vector<std::string>{"rt_frame", "rt_barrel"}));
    // Two children are expected: "deep" at index 0 and "empty" at index 1, the order in which they
    // were pushed.
    ASSERT_EQ(backWeapons->m_apItemTemplateFolders.size(), 2u);
    EXPECT_EQ(backWeapons->m_apItemTemplateFolders[1]->m_strName, "empty");
    const GHProjectData_ItemTemplateFolder* backDeep = backWeapons->m_apItemTemplateFolders[0];
    ASSERT_EQ(backDeep->m_apItemTemplateFolders.size(), 1u);
    EXPECT_EQ(EquipmentTableTemplateNames(*backDeep->m_apItemTemplateFolders[0]),
              (std::vector<std::string>{"rt_deeper_b", "rt_deeper_a"}));
    EXPECT_EQ(back->m_apItemTemplateFolders[1]->m_strName, "armour");
    // Comparing addresses, not names, proves that the lookup returns the very template held in the
    // loaded tree: index 1, since "rt_deeper_b" was stored first.
    EXPECT_EQ(GHEquipmentItemTemplate::FindByName("rt_deeper_a"),
              backDeep->m_apItemTemplateFolders[0]->m_apItemTemplates[1]);
    ASSERT_EQ(loaded->m_apQualityRollTables.size(), 1u);
    const GHItemQualityRollTable* backRolls = loaded->m_apQualityRollTables[0];
    EXPECT_EQ(GHItemQualityRollTable::FindByName("rt_rolls"), backRolls);
    ASSERT_EQ(backRolls->m_apEntries.size(), 2u);
    EXPECT_EQ(backRolls->m_apEntries[1]->m_eQuality, ITEMQUALITY_LEGENDARY);
    EXPECT_FLOAT_EQ(backRolls->m_apEntries[1]->m_fChance, 0.3f);
    // The object was created by the archive reader through its reflected type, so it is released
    // through that type's constructor object. Destroying the top level must reach the deepest
    // folder, which the lookup after it confirms.
    type->GetObjectConstructor()->Destroy(loaded);
    EXPECT_EQ(GHEquipmentItemTemplate::FindByName("rt_deeper_a"), nullptr) << "unregistered when freed";

    // A table that lists one roll table twice frees it once (a second free stops the sanitizer).
    auto* twice = new GHProjectData_EquipmentTableTopLevel;
    // The same pointer goes in before and after a null entry, so deleting the table has to skip
    // the null and also recognise a repeat that is not adjacent.
    auto* shared = new GHItemQualityRollTable;
    twice->m_apQualityRollTables.push_back(shared);
    twice->m_apQualityRollTables.push_back(nullptr);
    twice->m_apQualityRollTables.push_back(shared);
    delete twice;
}
