// The framework configuration types: member layout (what archives rely on), construction and ownership,
// lookup by name, game-state definitions built for a class, and render-config selection.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Fixture for the whole suite. The reflection interface is a process-wide singleton, so
// initialisation is guarded and runs only when no earlier test has already brought it up.
class ProjectDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
    }
};

// A game-state class: registered with the type manager and reflected under the same name.
class MXGameState : public MXTypedObject
{
    MX_DECLARE_TYPE(MXGameState)
};
// Has both a type-manager entry and a reflection declaration. The initial value 7 lets a test tell
// a properly constructed object from merely allocated memory.
class MXTestGameState_Reflected : public MXGameState
{
    MX_DECLARE_TYPE(MXTestGameState_Reflected)
    MX_DECLARE_REFLECTED_TYPE(MXTestGameState_Reflected)
    uint32_t m_ulLevel = 7;
};
// Has a type-manager entry only. A definition built for this class finds no reflected type, which
// drives the warning path below.
class MXTestGameState_Unreflected : public MXGameState
{
    MX_DECLARE_TYPE(MXTestGameState_Unreflected)
};
// The base is registered as abstract, and the by-type constructor list checked further down
// expects the two concrete classes without it. Another concrete subclass of this base in the same
// binary would have to be added to that expectation.
MX_IMPLEMENT_ABSTRACT_TYPE(MXGameState, MXTypedObject)
MX_IMPLEMENT_TYPE(MXTestGameState_Reflected, MXGameState)
MX_IMPLEMENT_TYPE(MXTestGameState_Unreflected, MXGameState)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestGameState_Reflected, declaration)
{
    MX_MEMBER(declaration, m_ulLevel);
}

// Comparable snapshot of one reflected member: its name, numeric type code and size in bytes.
// Holding plain values lets a whole layout be written as a literal table.
struct tMember
{
    std::string m_strName;
    int32_t m_iType;
    uint32_t m_ulWidth;
    bool operator==(const tMember&) const = default;
    // Lets a failed comparison print entries such as "m_strName/2/32" instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const tMember& m)
    {
        return out << m.m_strName << "/" << m.m_iType << "/" << m.m_ulWidth;
    }
};

// Keeps the order of GetMembers, so comparing two results checks declaration order as well as
// content.
std::vector<tMember> Members(const MXReflectedDataType* type)
{
    std::vector<tMember> members;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        members.push_back({member->m_strName, member->m_eType, member->m_ulMemberSize});
    return members;
}

// The name must exist on the type: the index is used unchecked and callers dereference the result
// at once. Where a type declares the same name twice, tests go by index instead.
const MXReflectedPrimitive* Member(const MXReflectedDataType* type, const char* name)
{
    return type->GetMemberInfo(static_cast<uint32_t>(type->FindMemberIndex(name)));
}

std::string DisplayFormat(const MXReflectedPrimitive* member)
{
    auto* attribute = member->GetAttribute<MXAttribute_DisplayNameFromMember>();
    return attribute ? attribute->GetText() : "<none>";
}
} // namespace

TEST_F(ProjectDataTest, MembersAreDeclaredInArchiveOrderWithTheirCodesAndWidths)
{
    // The three leading members shared by the cross-referenced types. They come first in each such
    // layout, so a change here shifts every member that follows.
    const std::vector<tMember> xref = {
        {"m_strName", 2, 32}, {"m_XRefGUID", 24, 16}, {"m_ulLocalIndex", 16, 4}};
    // Puts the shared members in front of a type's own. For the game state that gives 3 + 2 = 5
    // entries, the same count the attribute test expects.
    auto with = [&](std::vector<tMember> rest)
    {
        std::vector<tMember> all = xref;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    struct tCase
    {
        MXReflectedDataType* m_pType;
        std::vector<tMember> m_aMembers;
    };
    // Each row pins one type's full layout. Reordering, renaming, adding or resizing a member
    // fails its row, and pointer members of 8 bytes tie the table to a 64-bit build.
    const tCase cases[] = {
        {MXProjectData_Core_CodeLibrary::GetReflectedDataType(),
         {{"m_strName", 2, 32}, {"m_strProjectFile", 2, 32}, {"m_strDLLName", 2, 32}}},
        {MXProjectData_Core_GameInfo::GetReflectedDataType(),
         {{"m_strAppName", 2, 32},
          {"m_strInfo", 2, 32},
          {"m_ulIconId", 16, 4},
          {"m_strGameTitle", 2, 32},
          {"m_aLibraries", 22, 32}}},
        {MXProjectData_Core_MemoryPool::GetReflectedDataType(), xref},
        {MXProjectData_Core_ProcessInstance::GetReflectedDataType(),
         {{"m_strProcessTypeName", 2, 32}, {"m_apMemoryPools", 22, 32}}},
        {MXProjectData_Core_ProcessConfig::GetReflectedDataType(),
         {{"m_strName", 2, 32}, {"m_apProcess", 22, 32}}},
        {MXProjectData_Core_FrameworkInstance::GetReflectedDataType(), with({{"m_pGame", 19, 8},
                                                                             {"m_pConfig", 19, 8},
                                                                             {"m_bShippingVersion", 12, 1},
                                                                             {"m_strRegion", 2, 32}})},
        {MXProjectData_Core_GameState::GetReflectedDataType(),
         with({{"m_pDataType", 19, 8}, {"m_pData", 19, 8}})},
        {MXProjectData_Core_RenderConfig_Action::GetReflectedDataType(),
         {{"m_strName", 2, 32},
          {"m_strValue", 2, 32},
          {"m_fValue", 5, 4},
          {"m_bValue", 12, 1},
          {"m_slValue", 15, 4},
          {"m_ulValue", 16, 4}}},
        {MXProjectData_Core_RenderConfig::GetReflectedDataType(),
         {{"m_strName", 2, 32},
          {"m_strDisplayStringId", 2, 32},
          {"m_bIsDefault", 12, 1},
          {"m_ulOrder", 16, 4},
          {"m_apActions", 22, 32}}},
        // The name is declared twice: archives carry it twice.
        {MXProjectData_Core_RenderConfigSet::GetReflectedDataType(),
         with({{"m_strName", 2, 32}, {"m_apConfigs", 22, 32}})},
    };
    for (const tCase& test : cases)
    {
        // Names the type in any failure, since all rows share the same assertions.
        SCOPED_TRACE(test.m_pType->GetName());
        EXPECT_TRUE(test.m_pType->IsDeclarationSealed());
        // Vector equality covers count, order, code and width together, so a single swapped pair
        // is enough to fail.
        EXPECT_EQ(Members(test.m_pType), test.m_aMembers);
    }

    // The pointees the framework follows, and the types only known by code 19 or 22.
    auto* instance = MXProjectData_Core_FrameworkInstance::GetReflectedDataType();
    // The table cannot tell two pointers of the same code and width apart, so the pointed-to types
    // are compared here by descriptor identity. For the array members the pointer type is that of
    // the elements.
    EXPECT_EQ(Member(instance, "m_pGame")->m_pPointerType,
              MXProjectData_Core_GameInfo::GetReflectedDataType());
    EXPECT_EQ(Member(instance, "m_pConfig")->m_pPointerType,
              MXProjectData_Core_ProcessConfig::GetReflectedDataType());
    EXPECT_EQ(Member(MXProjectData_Core_ProcessConfig::GetReflectedDataType(), "m_apProcess")->m_pPointerType,
              MXProjectData_Core_ProcessInstance::GetReflectedDataType());
    EXPECT_EQ(
        Member(MXProjectData_Core_ProcessInstance::GetReflectedDataType(), "m_apMemoryPools")->m_pPointerType,
        MXProjectData_Core_MemoryPool::GetReflectedDataType());
    // Being a cross-referenced type goes with the three leading members. The process config also
    // starts with a name, but it is its own member and has no GUID or local index, so it must
    // answer false.
    EXPECT_TRUE(instance->IsXRefType());
    EXPECT_TRUE(MXProjectData_Core_MemoryPool::GetReflectedDataType()->IsXRefType());
    EXPECT_FALSE(MXProjectData_Core_ProcessConfig::GetReflectedDataType()->IsXRefType());
}

TEST_F(ProjectDataTest, DisplayNamesAndEditorAttributesSitOnTheirMembers)
{
    auto* set = MXProjectData_Core_RenderConfigSet::GetReflectedDataType();
    // Index 0 is the name from the shared block and index 3 the second declaration, after GUID (1)
    // and local index (2). A lookup by name could reach only one of them.
    EXPECT_EQ(DisplayFormat(set->GetMemberInfo(0)), "Config Set: %s");
    EXPECT_EQ(DisplayFormat(set->GetMemberInfo(3)), "<none>")
        << "the attribute belongs to the first name record";
    EXPECT_EQ(DisplayFormat(
                  Member(MXProjectData_Core_ProcessInstance::GetReflectedDataType(), "m_strProcessTypeName")),
              "Process: %s");
    EXPECT_EQ(DisplayFormat(Member(MXProjectData_Core_RenderConfig::GetReflectedDataType(), "m_strName")),
              "%s");

    auto* state = MXProjectData_Core_GameState::GetReflectedDataType();
    EXPECT_EQ(state->GetMemberCount(), 5u);
    EXPECT_EQ(DisplayFormat(Member(state, "m_strName")), "Game State : %s");
    EXPECT_TRUE(Member(state, "m_pData")->HasAttribute<MXAttribute_HideVirtualNode>());
    EXPECT_TRUE(Member(state, "m_pDataType")->HasAttribute<MXAttribute_HideInPropertyGrid>());
    // The data pointer has no fixed class; the neighbouring type member tells which one it holds.
    // The link must be the very same member record, not an equal copy.
    EXPECT_EQ(Member(state, "m_pData")->m_pDynamicTypeMember, Member(state, "m_pDataType"));
    EXPECT_EQ(Member(state, "m_pDataType")->m_pPointerType,
              MXReflectionInterface::GetInstance()->GetCoreType());

    auto* actions = Member(MXProjectData_Core_RenderConfig::GetReflectedDataType(), "m_apActions");
    // Stops here when the attribute is missing, because the next line dereferences it.
    ASSERT_NE(actions->GetAttribute<MXAttribute_DisplayName>(), nullptr);
    EXPECT_STREQ(actions->GetAttribute<MXAttribute_DisplayName>()->GetText(), "Actions");
    EXPECT_STREQ(actions->GetAttribute<MXAttribute_CategoryName>()->GetText(), "Actions");
    EXPECT_STREQ(actions->GetAttribute<MXAttribute_Description>()->GetText(), "");
}

TEST_F(ProjectDataTest, AFrameworkInstanceIsFoundByNameWhileItLives)
{
    // Construction alone must supply the game info and process config; both start out empty, and
    // nothing is assigned before they are checked.
    auto* instance = new MXProjectData_Core_FrameworkInstance;
    ASSERT_NE(instance->m_pGame, nullptr);
    ASSERT_NE(instance->m_pConfig, nullptr);
    EXPECT_TRUE(instance->m_pGame->m_aLibraries.empty());
    EXPECT_TRUE(instance->m_pConfig->m_apProcess.empty());
    EXPECT_FALSE(instance->m_bShippingVersion);

    // The name is written straight to the field after construction, so the lookup has to compare
    // current names rather than one recorded when the instance was created.
    instance->m_strName = "Findable";
    EXPECT_EQ(MXProjectData_Core_FrameworkInstance::FindByName("Findable"), instance);
    EXPECT_EQ(MXProjectData_Core_FrameworkInstance::FindByName("Other"), nullptr);
    // Destruction must also take the instance out of the lookup, otherwise the next search would
    // hand back a dangling pointer.
    delete instance;
    EXPECT_EQ(MXProjectData_Core_FrameworkInstance::FindByName("Findable"), nullptr);
}

TEST_F(ProjectDataTest, AGameStateDefinitionHoldsANewObjectOfItsReflectedClass)
{
    // Created before any definition so that it catches the warning issued during construction.
    MXTestLog log;
    // The result is dropped on purpose: the call makes sure the reflected type exists before the
    // constructor below looks for it.
    MXTestGameState_Reflected::GetReflectedDataType();
    MXProjectData_Core_GameState reflected(*MXTestGameState_Reflected::GetStaticType());
    EXPECT_EQ(reflected.m_strName, "[DEFAULT]");
    EXPECT_EQ(reflected.m_pDataType, MXTestGameState_Reflected::GetReflectedDataType());
    ASSERT_NE(reflected.m_pData, nullptr);
    // Reading 7 shows that the object's constructor ran and that the data really is of the
    // reflected class.
    EXPECT_EQ(static_cast<MXTestGameState_Reflected*>(reflected.m_pData)->m_ulLevel, 7u);

    // Without a reflected type the definition is still usable as an object: it keeps the default
    // name, leaves both pointers null and logs exactly one warning.
    MXProjectData_Core_GameState unreflected(*MXTestGameState_Unreflected::GetStaticType());
    EXPECT_EQ(unreflected.m_strName, "[DEFAULT]");
    EXPECT_EQ(unreflected.m_pDataType, nullptr);
    EXPECT_EQ(unreflected.m_pData, nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING,
                        "Gamestate 'MXTestGameState_Unreflected' not registered in the reflection "
                        "system - gamestate will not run!"),
              1);

    // Editors create one definition per concrete game-state class.
    auto* byType = MXProjectData_Core_GameState::GetReflectedDataType()
                       ->GetAttribute<MXAttribute_CtorByTypeInheritance>();
    ASSERT_NE(byType, nullptr);
    EXPECT_STREQ(byType->GetLabel(), "By Type");
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> constructors;
    byType->GetCtorAttribs(constructors, nullptr, nullptr, nullptr);
    std::vector<std::string> labels;
    for (auto& constructor : constructors)
        labels.push_back(constructor->GetLabel());
    // Compared without order, since the sequence in which classes are listed is not part of the
    // contract.
    EXPECT_THAT(labels,
                testing::UnorderedElementsAre("MXTestGameState_Reflected", "MXTestGameState_Unreflected"));
    for (auto& constructor : constructors)
    {
        // Only the reflected class is instantiated; the other one would yield a definition without
        // a type or data.
        if (std::string(constructor->GetLabel()) != "MXTestGameState_Reflected")
            continue;
        auto* created =
            static_cast<MXProjectData_Core_GameState*>(constructor->CreateObject(nullptr, nullptr, nullptr));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->m_pDataType, MXTestGameState_Reflected::GetReflectedDataType());
        // The created definition belongs to the caller, so it is deleted here.
        delete created;
    }
}

TEST_F(ProjectDataTest, SelectConfigMakesTheLastConfigOfThatOrderActive)
{
    MXProjectData_Core_RenderConfigSet set;
    // Orders 1, 2, 1 make indices 0 and 2 collide, which shows which of two matches is chosen.
    for (uint32_t order : {1u, 2u, 1u})
    {
        auto* config = new MXProjectData_Core_RenderConfig;
        config->m_ulOrder = order;
        set.m_apConfigs.push_back(config);
    }
    EXPECT_EQ(set.GetActiveConfig(), nullptr);
    set.SelectConfig(5);
    EXPECT_EQ(set.GetActiveConfig(), nullptr) << "no match leaves a fresh set without a config";
    // Both index 0 and index 2 match; the later one wins.
    set.SelectConfig(1);
    EXPECT_EQ(set.GetActiveConfig(), set.m_apConfigs[2]);
    set.SelectConfig(2);
    EXPECT_EQ(set.GetActiveConfig(), set.m_apConfigs[1]);
    // Matches none of 1, 2, 1, so the config at index 1 chosen just before stays active.
    set.SelectConfig(-1);
    EXPECT_EQ(set.GetActiveConfig(), set.m_apConfigs[1]) << "no match keeps the active config";
}

TEST_F(ProjectDataTest, RenderConfigSetKeepsBothNameMembersThroughAnArchive)
{
    MXProjectData_Core_RenderConfigSet set;
    // Assigned once, although two member records describe a name; the archive is expected to hold
    // this text at both places.
    set.m_strName = "Quality";
    auto* config = new MXProjectData_Core_RenderConfig;
    config->m_strName = "High";
    config->m_ulOrder = 2;
    auto* action = new MXProjectData_Core_RenderConfig_Action;
    action->m_strName = "MipSkip";
    action->m_ulValue = 1;
    config->m_apActions.push_back(action);
    set.m_apConfigs.push_back(config);

    MXReflectedDataType* type = MXProjectData_Core_RenderConfigSet::GetReflectedDataType();
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, &set, type, nullptr, true);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stream.GetSize()));
    // Writing left the position at the end, so the stream is rewound before its bytes are copied
    // out.
    stream.Seek(0);
    stream.Read(bytes.data(), bytes.size());

    // The root record follows the header: type id, name, GUID, local index, then the name once more.
    const std::vector<uint8_t> name = {8, 0, 0, 0, 'Q', 'u', 'a', 'l', 'i', 't', 'y', 0};
    // 24 bytes of header plus the 4-byte type id put the first name at offset 28. Each name takes
    // 12 bytes: a little-endian length of 8, seven letters and the terminator.
    const std::size_t first = 24 + 4;
    // 28 + 12 for the name, 16 for the GUID and 4 for the local index give offset 60.
    const std::size_t second = first + name.size() + 16 + 4;
    // At least 72 bytes are needed, or the comparisons below would read past the end of the
    // buffer.
    ASSERT_GE(bytes.size(), second + name.size());
    EXPECT_TRUE(std::equal(name.begin(), name.end(), bytes.begin() + first));
    EXPECT_TRUE(std::equal(name.begin(), name.end(), bytes.begin() + second));

    // Rewinds again, as the raw read above consumed the stream.
    stream.Seek(0);
    MXReflectedDataType* readType = type;
    auto* read = static_cast<MXProjectData_Core_RenderConfigSet*>(
        MXReflectionInterface::GetInstance()->Deserialize(&stream, &readType, true, true, true));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_strName, "Quality");
    // The active config is not restored by loading, so a loaded set needs a selection before it
    // has one.
    EXPECT_EQ(read->GetActiveConfig(), nullptr);
    ASSERT_EQ(read->m_apConfigs.size(), 1u);
    EXPECT_EQ(read->m_apConfigs[0]->m_strName, "High");
    ASSERT_EQ(read->m_apConfigs[0]->m_apActions.size(), 1u);
    EXPECT_EQ(read->m_apConfigs[0]->m_apActions[0]->m_strName, "MipSkip");
    EXPECT_EQ(read->m_apConfigs[0]->m_apActions[0]->m_ulValue, 1u);
    // Selecting by 2 succeeds only if the config's order survived the round trip too.
    read->SelectConfig(2);
    EXPECT_EQ(read->GetActiveConfig(), read->m_apConfigs[0]);
    delete read;
}

TEST_F(ProjectDataTest, TheSoftwareRasteriserStartsFromTheConfigMarkedForIt)
{
    // Configs: "High" flagged default, "Low" marked for the software rasteriser (the action set), "Mid"
    // carrying the action cleared.
    auto makeSet = [](MXProjectData_Core_RenderConfigSet& set, bool withSoftwareLevel)
    {
        const char* names[] = {"Low", "Mid", "High"};
        for (uint32_t order = 0; order < 3; ++order)
        {
            auto* config = new MXProjectData_Core_RenderConfig;
            config->m_strName = names[order];
            config->m_ulOrder = order;
            config->m_bIsDefault = order == 2;
            // With the software level, "Low" and "Mid" get the action; without it only "Mid" does.
            // "High" never carries it, so it can win only through its default flag.
            if (order < 2 && (withSoftwareLevel || order == 1))
            {
                auto* action = new MXProjectData_Core_RenderConfig_Action;
                action->m_strName = "softwareDefault";
                // True for "Low", false for "Mid". A search that tested only for the action's
                // presence would wrongly pick "Mid" in the unmarked case.
                action->m_bValue = order == 0;
                config->m_apActions.push_back(action);
            }
            set.m_apConfigs.push_back(config);
        }
    };
    struct tCase
    {
        bool m_bSoftware;
        bool m_bWithSoftwareLevel;
        const char* m_szExpected;
    };
    // The mark counts only in software mode: hardware ignores it and takes "High", software takes
    // "Low", and software without a marked config falls back to the flagged "High".
    for (const tCase& c : {tCase{false, true, "High"}, tCase{true, true, "Low"}, tCase{true, false, "High"}})
    {
        SCOPED_TRACE(std::string(c.m_bSoftware ? "software" : "hardware") +
                     (c.m_bWithSoftwareLevel ? ", marked" : ", unmarked"));
        // The switch is static and affects every set, so it is put in place before the default is
        // looked up.
        MXProjectData_Core_RenderConfigSet::SetSoftwareRasteriser(c.m_bSoftware);
        MXProjectData_Core_RenderConfigSet set;
        makeSet(set, c.m_bWithSoftwareLevel);
        ASSERT_NE(set.FindDefaultConfig(), nullptr);
        EXPECT_EQ(set.FindDefaultConfig()->m_strName, c.m_szExpected);
        EXPECT_EQ(set.GetActiveConfig(), nullptr) << "finding selects nothing";
        // Called for its side effect: with nothing active yet, it selects the default config,
        // unlike the pure lookup above.
        set.GetDefaultConfigOrder();
        EXPECT_EQ(set.GetActiveConfig()->m_strName, c.m_szExpected);
        // A stored choice still wins.
        set.SelectConfigByOrder(1);
        // Order 1 is "Mid", which is no case's default, so getting 1 back proves the existing
        // selection was kept.
        EXPECT_EQ(set.GetDefaultConfigOrder(), 1u);
    }
    // The static setting outlives this test; resetting it keeps later tests in the same process on
    // the hardware default.
    MXProjectData_Core_RenderConfigSet::SetSoftwareRasteriser(false);
}
