/*
 * Checks that classes can be found and created by name, and that type records keep their index and
 * identity in whatever order classes register. Tests of creation and pending names use the
 * process-wide manager, which other code also fills, so they look only at particular names. Tests
 * of numbering build their own manager, where exact counts and indexes can be expected. Broken
 * registrations end the process and therefore run in EXPECT_EXIT children.
 */
#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"
#include "TypeManager/MXPendingClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace
{
// Fills the creator argument where only the type record matters; no test here creates an object of
// a class registered with it.
MXTypedObject* CreateNull()
{
    return nullptr;
}
} // namespace

TEST(TypeManager, UnreferencedClassIsCreatedByName)
{
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    // The class is named only as a string, and nothing in this file uses its C++ type, so its
    // registration has to be present without any such reference.
    MXRefPtr<MXTypedObject> leaf(types->CreateObject("MXTestUnreferencedLeaf"));
    ASSERT_TRUE(leaf);
    const MXTypeInfo* type = leaf->GetType();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->m_strName, "MXTestUnreferencedLeaf");
    ASSERT_NE(type->m_pParent, nullptr);
    EXPECT_EQ(type->m_pParent->m_strName, "MXTestUnreferencedBase");
    ASSERT_NE(type->m_pParent->m_pParent, nullptr);
    EXPECT_EQ(type->m_pParent->m_pParent->m_strName, "MXTypedObject");
    EXPECT_EQ(type->m_pParent->m_pParent->m_iTypeIndex, 0);
    EXPECT_TRUE(leaf->IsA(types->FindTypeByName("MXTestUnreferencedBase")));
    EXPECT_TRUE(leaf->IsA<MXTypedObject>());

    EXPECT_EQ(types->CreateObject("MXTestUnreferencedBase"), nullptr); // abstract
    EXPECT_EQ(types->CreateObject("MXTestNoSuchClass"), nullptr);
    EXPECT_EQ(types->CreateObject("mxtestunreferencedleaf"), nullptr); // names are exact
    // Index 0 is a valid answer, the root type, so a miss is reported as 0xFFFFFFFF instead.
    EXPECT_EQ(types->FindTypeIndexByName("MXTestNoSuchClass"), 0xFFFFFFFFu);

    // Validate ends the process on a broken hierarchy, so merely returning from it is part of the
    // check.
    types->Validate();
    EXPECT_TRUE(types->IsValidated());
}

TEST(TypeManager, APendingClassIsToldApartUntilAClassOfItsNameRegisters)
{
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    MXAddPendingClass("MXTestPending");
    // Adding an empty name must not make the empty name count as pending.
    MXAddPendingClass("");
    EXPECT_TRUE(MXIsPendingClass("MXTestPending"));
    EXPECT_FALSE(MXIsPendingClass("MXTestpending")) << "names are exact";
    EXPECT_FALSE(MXIsPendingClass(""));
    EXPECT_FALSE(MXIsPendingClass(nullptr));
    // Creation gives null for a pending class just as for an unknown one; MXIsPendingClass is what
    // tells the two apart.
    EXPECT_EQ(types->CreateObject("MXTestPending"), nullptr);
    // Static, so that the address handed to the process-wide manager stays valid after the test
    // returns.
    static MXTypeInfo* s_pCell = nullptr;
    types->RegisterTemplate(&s_pCell, 0, "MXTestPending", "MXTypedObject", &CreateNull, sizeof(MXTypedObject),
                            0, 0);
    EXPECT_FALSE(MXIsPendingClass("MXTestPending")) << "built now";
}

TEST(TypeManager, RegistrationOrderAndPlaceholders)
{
    MXTypeManagerImpl types; // a fresh manager, not the process-wide one
    EXPECT_EQ(types.GetTypeCount(), 1u);
    EXPECT_EQ(types.GetTypeByIndex(0)->m_strName, "MXTypedObject");

    MXTypeInfo* childCell = nullptr;
    MXTypeInfo* parentCell = nullptr;
    // "Parent" is not known yet, so a placeholder record is made for it before the child gets its
    // own: the root has index 0, Parent 1 and Child 2.
    MXTypeInfo* child = types.RegisterTemplate(&childCell, 0, "Child", "Parent", &CreateNull, 16, 0, 0);
    MXTypeInfo* parent = types.FindTypeByName("Parent");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->m_iTypeIndex, 1);
    EXPECT_EQ(child->m_iTypeIndex, 2);
    EXPECT_EQ(child->m_pParent, parent);

    // The parent completes its placeholder and keeps its index.
    MXTypeInfo* parentAgain = types.RegisterTemplate(&parentCell, 1, "Parent", "MXTypedObject", &CreateNull, 8, 0, 0);
    EXPECT_EQ(parentAgain, parent);
    EXPECT_EQ(parent->m_iTypeIndex, 1);
    EXPECT_EQ(parent->m_pParent, types.GetTypeByIndex(0));

    // Registering again overwrites the record in place.
    EXPECT_EQ(types.RegisterTemplate(&childCell, 0, "Child", "Parent", &CreateNull, 32, 0, 0), child);
    // The size goes from 16 to 32 in the same record, and the count stays at 3: root, Parent and
    // Child.
    EXPECT_EQ(child->m_ulObjectSize, 32u);
    EXPECT_EQ(types.GetTypeCount(), 3u);

    std::vector<MXTypeInfo*> derived;
    // The given type itself is left out, so the root yields 2 of the 3 records, here in index
    // order.
    types.CollectDerivedTypes(derived, types.GetTypeByIndex(0));
    ASSERT_EQ(derived.size(), 2u);
    EXPECT_EQ(derived[0], parent);
    EXPECT_EQ(derived[1], child);

    std::vector<std::string> names;
    // Takes an index rather than a record and, unlike the call above, includes the type itself:
    // index 1 gives Parent and Child, index 0 gives all three names.
    types.CollectTypeNamesDerivedFrom(names, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"Parent", "Child"}));
    names.clear();
    types.CollectTypeNamesDerivedFrom(names, 0);
    EXPECT_EQ(names.front(), "MXTypedObject");
    EXPECT_EQ(names.size(), 3u);

    types.Validate();
    EXPECT_TRUE(types.IsValidated());
}

TEST(TypeManagerDeathTest, BrokenRegistrationsAreFatal)
{
    struct tCase
    {
        const char* m_szName;
        const char* m_szParent;
        const char* m_szMessage;
    };
    // Each row breaks one argument and keeps the other valid, so the message shows which check
    // fired. Null and empty are told apart.
    const tCase cases[] = {
        {nullptr, "MXTypedObject", "No name specified!"},
        {"X", nullptr, "No parent specified!"},
        {"", "MXTypedObject", "Empty name specified!"},
        {"X", "", "Empty parent name specified!"},
    };
    for (const tCase& c : cases)
    {
        // Every row needs a child of its own, because the first fatal report ends the process it
        // happens in.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                MXTypeInfo* cell = nullptr;
                MXObjectFactory<MXTypedObject> factory(&cell, c.m_szName, c.m_szParent, true);
            },
            ::testing::ExitedWithCode(255), c.m_szMessage);
    }

    // A placeholder parent that never registered breaks the hierarchy.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXTypeManagerImpl types;
            MXTypeInfo* cell = nullptr;
            types.RegisterTemplate(&cell, 0, "Orphan", "NeverRegistered", &CreateNull, 8, 0, 0);
            types.Validate();
        },
        ::testing::ExitedWithCode(255), "Invalid class hierarchy");
}
