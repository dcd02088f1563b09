// The resource system's own data types: the configuration and game-state tops and the editor entries own
// what they hold.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "ProjectData/MXProjectData_Core_ResourceSystem.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResourceContexts.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Returns the global reflection instance and creates it on first use, so the tests here work alone
// and in any order.
MXReflectionInterface* ResourceSystemDataReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// Counts destructor runs of MXTestEditorObject. It is shared by the whole file, so a test has to
// set it to 0 before it relies on the number.
int g_iDestroyed = 0;
struct MXTestEditorObject
{
    MX_DECLARE_REFLECTED_TYPE(MXTestEditorObject)
    ~MXTestEditorObject() { ++g_iDestroyed; }
    uint32_t m_ulValue = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXTestEditorObject, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

// Creates the object through its reflected constructor and pairs it with its type. m_pType must
// describe what m_pData points to, and both have to be set before the entry is handed over. The
// caller owns the returned entry until it is put into a collection or a resource entry.
MXProjectData_Core_Raw_EditorEntry* ResourceSystemDataNewEntry(uint32_t value)
{
    auto* entry = new MXProjectData_Core_Raw_EditorEntry;
    entry->m_pType = MXTestEditorObject::GetReflectedDataType();
    auto* object = static_cast<MXTestEditorObject*>(entry->m_pType->GetObjectConstructor()->CreateZeroed());
    object->m_ulValue = value;
    entry->m_pData = object;
    return entry;
}
} // namespace

TEST(ResourceSystemData, ConfigurationAndStateLibrariesReadBackWhatTheyHold)
{
    ResourceSystemDataReflection();
    MXProjectData_Core_FrameworkConfig_TopLevel config;
    EXPECT_EQ(config.m_apFrameworkInstances.size(), 0u);
    auto* instance = new MXProjectData_Core_FrameworkInstance;
    instance->m_strName = "Dedicated";
    config.m_apFrameworkInstances.push_back(instance);

    MXIOStream_MemoryDynamic stream;
    ResourceSystemDataReflection()->Serialize(
        &stream, &config, MXProjectData_Core_FrameworkConfig_TopLevel::GetReflectedDataType(), nullptr, true);
    stream.Seek(0);
    delete config.m_apFrameworkInstances[0]; // the copy must not meet its original by name
    // The pointer in the array is dangling after the delete. It has to go before config is
    // destroyed, or the instance would be freed twice.
    config.m_apFrameworkInstances.clear();
    // Deserialize takes the address of the type pointer, so the type has to sit in a variable.
    MXReflectedDataType* type = MXProjectData_Core_FrameworkConfig_TopLevel::GetReflectedDataType();
    std::unique_ptr<MXProjectData_Core_FrameworkConfig_TopLevel> copy(
        static_cast<MXProjectData_Core_FrameworkConfig_TopLevel*>(
            ResourceSystemDataReflection()->Deserialize(&stream, &type, true, true, true)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_apFrameworkInstances.size(), 1u);
    EXPECT_EQ(copy->m_apFrameworkInstances[0]->m_strName, "Dedicated");

    MXProjectData_Core_GameStateLibrary library;
    library.m_apStates.push_back(new MXProjectData_Core_GameState);
    library.m_apStates.push_back(new MXProjectData_Core_GameState);
    // Both definitions go with the library (the sanitizers watch).
}

TEST(ResourceSystemData, EditorEntriesDestroyTheirObjectsOnce)
{
    ResourceSystemDataReflection();
    g_iDestroyed = 0;
    // Four objects hang at different depths: raw data, payload, an entry in the nested collection
    // and one directly in the outer collection. Pushing the resource entry gives the collection
    // the whole tree, so the test deletes nothing itself.
    auto* resource = new MXProjectData_Core_Raw_EditorResourceEntry;
    resource->m_pRawData = ResourceSystemDataNewEntry(1);
    resource->m_pPayloadData = ResourceSystemDataNewEntry(2);
    resource->m_pContents = new MXProjectData_Core_Raw_EditorCollection;
    resource->m_pContents->m_apData.push_back(ResourceSystemDataNewEntry(3));

    MXProjectData_Core_Raw_EditorCollection collection;
    collection.m_apData.push_back(ResourceSystemDataNewEntry(4));
    collection.m_apResourceData.push_back(resource);
    collection.Clear();
    // Fewer than 4 would mean a branch was missed, more that an object was destroyed twice. The
    // arrays must be empty as well, since the collection's own destructor still runs at the end of
    // the test.
    EXPECT_EQ(g_iDestroyed, 4);
    EXPECT_EQ(collection.m_apData.size(), 0u);
    EXPECT_EQ(collection.m_apResourceData.size(), 0u);
}
