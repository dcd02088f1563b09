// Contact tags: what an archive of the tags carries, and how references find their tag (by GUID before
// name) or stay empty while it is not loaded.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
MXReflectionInterface* ContactTagReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

template <typename T> void Write(MXIOStream_MemoryDynamic& stream, const T& object)
{
    ContactTagReflection()->Serialize(&stream, &object, T::GetReflectedDataType(), nullptr, true);
    stream.Seek(0);
}

// A reference not found while reading waits in the reflection system's queue: the owner takes it out
// before freeing the object.
template <typename T> struct tReadDeleter
{
    void operator()(T* object) const
    {
        ContactTagReflection()->DropPendingOf(object, T::GetReflectedDataType());
        delete object;
    }
};

// As a resource's raw file is read: stored GUIDs kept, references resolved at once.
template <typename T> std::unique_ptr<T, tReadDeleter<T>> Read(MXIOStream_MemoryDynamic& stream)
{
    MXReflectedDataType* type = T::GetReflectedDataType();
    return std::unique_ptr<T, tReadDeleter<T>>(
        static_cast<T*>(ContactTagReflection()->Deserialize(&stream, &type, true, false, true)));
}

MXProjectData_ContactTag* NewTag(MXProjectData_ContactTagTopLevel& top, const char* name)
{
    auto* tag = new MXProjectData_ContactTag;
    tag->m_strName = name;
    top.m_apTags.push_back(tag);
    return tag;
}
} // namespace

TEST(ContactTags, TheTagResourceKeepsNamesGuidsAndDescriptions)
{
    ContactTagReflection();
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member : MXProjectData_ContactTag::GetReflectedDataType()->GetMembers())
        names.push_back(member->m_strName);
    EXPECT_EQ(names,
              (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_strDescription"}));

    MXIOStream_MemoryDynamic stream;
    MXGuid guid;
    {
        MXProjectData_ContactTagTopLevel top;
        MXProjectData_ContactTag* hazard = NewTag(top, "hazard");
        hazard->m_strDescription = "burns\nwhoever stands in it";
        NewTag(top, "player");
        guid = hazard->m_XRefGUID;
        Write(stream, top);
    }
    auto copy = Read<MXProjectData_ContactTagTopLevel>(stream);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_apTags.size(), 2u);
    EXPECT_EQ(copy->m_apTags[0]->m_strName, "hazard");
    EXPECT_EQ(copy->m_apTags[0]->m_strDescription, "burns\nwhoever stands in it");
    EXPECT_EQ(copy->m_apTags[0]->m_XRefGUID, guid);
    EXPECT_EQ(copy->m_apTags[1]->m_strName, "player");
    // Loaded tags are findable by name, which is how code asks for them.
    EXPECT_EQ(MXProjectData_ContactTag::FindByName("player"), copy->m_apTags[1]);
}

TEST(ContactTags, ReferencesFindTheirTagByGuidFirstAndStayEmptyWithoutIt)
{
    ContactTagReflection();
    MXProjectData_ContactTagTopLevel top;
    MXProjectData_ContactTag* first = NewTag(top, "hazard");
    MXProjectData_ContactTag* second = NewTag(top, "hazard");
    ASSERT_NE(first->m_XRefGUID, second->m_XRefGUID);

    MXProjectData_ContactTagRef toSecond;
    toSecond.m_pTag = second;
    MXIOStream_MemoryDynamic stream;
    Write(stream, toSecond);
    auto resolved = Read<MXProjectData_ContactTagRef>(stream);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->m_pTag, second);

    MXIOStream_MemoryDynamic orphan;
    {
        MXProjectData_ContactTagTopLevel other;
        MXProjectData_ContactTagRef toGhost;
        toGhost.m_pTag = NewTag(other, "ghost");
        Write(orphan, toGhost);
    }
    auto unresolved = Read<MXProjectData_ContactTagRef>(orphan);
    ASSERT_NE(unresolved, nullptr);
    EXPECT_EQ(unresolved->m_pTag, nullptr);
}
