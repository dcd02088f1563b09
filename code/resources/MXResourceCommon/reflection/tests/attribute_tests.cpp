// Attribute queries by class, the construction attributes, attributes created by name, and native actions.
#include "IO/MXReflectedObjCtorContext.h"
#include "Reflection/MXNativeAction.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

// The classes form a small tree: Concrete1 and Abstract derive from Base, Concrete2 derives from
// Abstract, and Lonely stands apart with no subclasses. The inheritance test depends on this
// shape, so another concrete class under Base would change the number of offers it expects.
class MXAttrTest_Base : public MXTypedObject
{
    MX_DECLARE_TYPE(MXAttrTest_Base)
};
class MXAttrTest_Concrete1 : public MXAttrTest_Base
{
    MX_DECLARE_TYPE(MXAttrTest_Concrete1)
};
class MXAttrTest_Abstract : public MXAttrTest_Base
{
    MX_DECLARE_TYPE(MXAttrTest_Abstract)
};
class MXAttrTest_Concrete2 : public MXAttrTest_Abstract
{
    MX_DECLARE_TYPE(MXAttrTest_Concrete2)
};
class MXAttrTest_Lonely : public MXTypedObject
{
    MX_DECLARE_TYPE(MXAttrTest_Lonely)
};
MX_IMPLEMENT_TYPE(MXAttrTest_Base, MXTypedObject)
MX_IMPLEMENT_TYPE(MXAttrTest_Concrete1, MXAttrTest_Base)
MX_IMPLEMENT_ABSTRACT_TYPE(MXAttrTest_Abstract, MXAttrTest_Base)
MX_IMPLEMENT_TYPE(MXAttrTest_Concrete2, MXAttrTest_Abstract)
MX_IMPLEMENT_TYPE(MXAttrTest_Lonely, MXTypedObject)

struct MXAttrTest_Data
{
    MX_DECLARE_REFLECTED_TYPE(MXAttrTest_Data)
    std::string m_strName;
    MXGuid m_Guid;
    uint32_t m_ulIndex = 0xFFFFFFFF;
    MXAttrTest_Data* m_pOther = nullptr;
    float m_fPlain = 0.0f;
};
// The order of the type attributes matters, because a query returns the first match. NoSorting has
// to stay first and the display name "first" has to come before "second" for the query test to
// hold.
MX_IMPLEMENT_REFLECTED_TYPE(MXAttrTest_Data, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>(
        "By Type", "MXAttrTest_Base", new MXAttribute_CtorByTypeInheritance::ObjectCtor<MXAttrTest_Base>());
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_DisplayName>("first");
    declaration.TypeAttribute<MXAttribute_DisplayName>("second");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_Guid).With<MXAttribute_XRefKey>();
    // The only member with two attributes: it shows that a second one does not replace the first,
    // and that NoSerialize clears the member's serialized flag.
    MX_MEMBER(declaration, m_ulIndex).With<MXAttribute_XRefKey>().With<MXAttribute_NoSerialize>();
    MX_MEMBER(declaration, m_pOther).With<MXAttribute_XRef>();
    // Left without attributes as the negative case for the member queries.
    MX_MEMBER(declaration, m_fPlain);
}

// Carries no type attribute, so it must be missing from a listing by attribute yet present in the
// listing of all types.
struct MXAttrTest_Local
{
    MX_DECLARE_REFLECTED_TYPE(MXAttrTest_Local)
    float m_fValue = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXAttrTest_Local, declaration)
{
    MX_MEMBER(declaration, m_fValue);
}

// Built from a context by the construction-by-context attribute.
struct MXAttrTest_FromContext
{
    // Keeps the context's name as a string, which lets the test see which context the object was
    // built from.
    explicit MXAttrTest_FromContext(const MXReflectedObjCtorContext& context) : m_strFrom(context.m_strName)
    {
    }
    std::string m_strFrom;
};

// Do and Undo dereference the target, so an action made with the default null pointer may be
// created but not run.
class MXAttrTest_Action final : public MXReflectedObjectAction
{
    MX_DECLARE_TYPE(MXAttrTest_Action)
    explicit MXAttrTest_Action(int* target = nullptr) : m_piTarget(target) {}
    const char* GetDescription() const override { return "Increment"; }
    // The post-increment stores the old value and raises the target: with 4, m_iBefore becomes 4
    // and the target 5.
    void Do() override { m_iBefore = (*m_piTarget)++; }
    // Writes the stored value back instead of subtracting one, so Do has to run first; otherwise
    // the target would be set to the initial 0.
    void Undo() override { *m_piTarget = m_iBefore; }
    void GetAffectedObjects(std::vector<void*>& out) override { out.push_back(m_piTarget); }
    void GetRelatedObjects(std::vector<void*>&) override {}
    bool QueryClassFlag() const override { return true; }
    void GetChangedEntries(std::vector<tChangedEntry>&) override {}

private:
    int* m_piTarget;
    int m_iBefore = 0;
};
MX_IMPLEMENT_TYPE(MXAttrTest_Action, MXReflectedObjectAction)

namespace
{
MXTypeManagerImpl* Types()
{
    return MXTypeManagerImpl::GetInstance();
}

// Adds the contexts in the order in which the test expects the choices, and their names become the
// labels. The three pointers are ignored, so the test can pass null for them.
void MakeTwoContexts(std::vector<MXReflectedObjCtorContext*>& out, void*, void*, void*)
{
    out.push_back(new MXReflectedObjCtorContext("NONE", 0, 0, 0, nullptr, 0));
    out.push_back(new MXReflectedObjCtorContext("Chosen", 1, 2, 3, nullptr, 4));
}

// The object arrives untyped and is taken to be an int, so the caller has to pass the address of
// one.
void OfferIncrement(std::vector<MXRefPtr<MXNativeAction>>& out, void*, void*, void*, void*, void* object)
{
    out.emplace_back(new MXAttrTest_Action(static_cast<int*>(object)));
}

// Needed only for its address, which the event attribute has to hand back.
void NoParentChange(MXReflectedDataType*, void*, const MXReflectedPrimitive*, void*) {}
} // namespace

TEST(Attributes, QueriesFindTheFirstAttributeOfAClassOrItsSubclasses)
{
    MXReflectedDataType* type = MXAttrTest_Data::GetReflectedDataType();
    // No attribute of exactly this class was declared; the query succeeds because the construction
    // attribute derives from it.
    EXPECT_NE(type->GetAttribute<MXAttribute_ConstructorBase>(), nullptr);
    EXPECT_EQ(type->GetAttribute<MXAttribute_ConstructorBase>(),
              type->GetAttribute<MXAttribute_CtorByTypeInheritance>());
    // Asking for the root attribute class matches everything, so the result is simply the first
    // attribute declared.
    EXPECT_EQ(type->GetAttribute<MXAttribute>(), type->GetAttribute<MXAttribute_NoSorting>());
    EXPECT_NE(type->GetAttribute<MXAttribute_Network>(), nullptr);
    EXPECT_EQ(type->GetAttribute<MXAttribute_SparseNetwork>(), nullptr);
    // The type does have a construction attribute, but of another class: a query accepts the class
    // and its subclasses, not its siblings.
    EXPECT_EQ(type->GetAttribute<MXAttribute_CtorByContext>(), nullptr);
    EXPECT_STREQ(type->GetAttribute<MXAttribute_DisplayName>()->GetText(), "first");
    // A null class is a valid question and gets null back.
    EXPECT_EQ(type->GetAttribute(nullptr), nullptr);

    struct tCase
    {
        const char* m_szMember;
        bool m_bKey;
        bool m_bNoSerialize;
        bool m_bXRef;
    };
    const tCase members[] = {
        {"m_strName", true, false, false}, {"m_Guid", true, false, false},
        {"m_ulIndex", true, true, false},  {"m_pOther", false, false, true},
        {"m_fPlain", false, false, false},
    };
    for (const tCase& c : members)
    {
        // The found index is cast and used at once, so each name in the table must be a reflected
        // member.
        const MXReflectedPrimitive* member =
            type->GetMemberInfo(static_cast<uint32_t>(type->FindMemberIndex(c.m_szMember)));
        EXPECT_EQ(member->HasAttribute<MXAttribute_XRefKey>(), c.m_bKey) << c.m_szMember;
        EXPECT_EQ(member->HasAttribute<MXAttribute_NoSerialize>(), c.m_bNoSerialize) << c.m_szMember;
        EXPECT_EQ(member->m_bSerialized, c.m_bNoSerialize ? 0 : 1) << c.m_szMember;
        EXPECT_EQ(member->HasAttribute<MXAttribute_XRef>(), c.m_bXRef) << c.m_szMember;
        // NoSerialize can be left out of this expectation because the one member that has it is
        // also a key. A row with NoSerialize alone would need it added.
        EXPECT_EQ(member->HasAttribute<MXAttribute>(), c.m_bKey || c.m_bXRef) << c.m_szMember;
    }
}

TEST(Attributes, TypesAreListedByTypeAttribute)
{
    MXReflectedDataType* networked = MXAttrTest_Data::GetReflectedDataType();
    MXReflectedDataType* local = MXAttrTest_Local::GetReflectedDataType();
    std::vector<MXReflectedDataType*> found;
    // GetStaticType gives the address of the type info pointer, hence the dereference here and in
    // the later comparisons.
    MXReflectionInterface::GetInstance()->GetDataTypesWithAttribute(found,
                                                                    *MXAttribute_Network::GetStaticType());
    // Checks for presence, not an exact list, since other types in the program may be registered
    // as well.
    EXPECT_THAT(found, testing::Contains(networked));
    EXPECT_THAT(found, testing::Not(testing::Contains(local)));

    std::vector<MXReflectedDataType*> all;
    MXReflectionInterface::GetInstance()->GetAllDataTypes(all);
    EXPECT_THAT(all, testing::IsSupersetOf({networked, local}));
}

TEST(Attributes, ConstructionByInheritanceOffersEachConcreteDerivedClass)
{
    auto* declared =
        MXAttrTest_Data::GetReflectedDataType()->GetAttribute<MXAttribute_CtorByTypeInheritance>();
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> offered;
    // The declared attribute is not bound to a class itself. It fills the list with attributes
    // that are, one per concrete class, each labelled with the class name.
    declared->GetCtorAttribs(offered, nullptr, nullptr, nullptr);
    // Base is concrete but is not offered, because it has concrete subclasses. Abstract is
    // skipped, yet the search goes on below it and finds Concrete2.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_STREQ(offered[0]->GetLabel(), "MXAttrTest_Concrete1");
    EXPECT_STREQ(offered[1]->GetLabel(), "MXAttrTest_Concrete2");

    // The object comes back as an untyped pointer and belongs to the caller. The type check then
    // proves that the offer built Concrete2 and not the Base named in the object constructor.
    auto* created = static_cast<MXAttrTest_Base*>(offered[1]->CreateObject(nullptr, nullptr, nullptr));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetType(), *MXAttrTest_Concrete2::GetStaticType());
    delete created;

    // Without a concrete derived class the base itself is offered; an unknown base offers nothing.
    MXAttribute_CtorByTypeInheritance lonely(
        "By Type", "MXAttrTest_Lonely",
        new MXAttribute_CtorByTypeInheritance::ObjectCtor<MXAttrTest_Lonely>());
    // Emptied so that the size counts only the offers of the next attribute.
    offered.clear();
    lonely.GetCtorAttribs(offered, nullptr, nullptr, nullptr);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_STREQ(offered[0]->GetLabel(), "MXAttrTest_Lonely");

    // Created before the call so that the warning is logged while it exists. An unknown base name
    // must give exactly one warning and no offers, without stopping the program.
    MXTestLog log;
    MXAttribute_CtorByTypeInheritance unknown(
        "By Type", "MXAttrTest_Nowhere",
        new MXAttribute_CtorByTypeInheritance::ObjectCtor<MXAttrTest_Base>());
    offered.clear();
    unknown.GetCtorAttribs(offered, nullptr, nullptr, nullptr);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(log.Count(MX_LOG_WARNING,
                        "Cannot find inherit from typed object info for typename 'MXAttrTest_Nowhere'"),
              1);
}

TEST(Attributes, ConstructionByContextOffersOneChoicePerContext)
{
    MXAttribute_CtorByContext declared("By Interface", &MakeTwoContexts,
                                       new MXAttribute_CtorByContext::ObjectCtor<MXAttrTest_FromContext>());
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> offered;
    declared.GetCtorAttribs(offered, nullptr, nullptr, nullptr);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_STREQ(offered[0]->GetLabel(), "NONE");
    EXPECT_STREQ(offered[1]->GetLabel(), "Chosen");
    // The second offer is bound to the second context, so the name "Chosen" travels from the
    // context through the offer into the new object.
    auto* created = static_cast<MXAttrTest_FromContext*>(offered[1]->CreateObject(nullptr, nullptr, nullptr));
    EXPECT_EQ(created->m_strFrom, "Chosen");
    delete created;
    EXPECT_TRUE(offered[0]->IsA<MXAttribute_ConstructorBase>());
}

TEST(Attributes, FlagAttributesAreCreatedByName)
{
    MXTypedObject* object = Types()->CreateObject("MXAttribute_ReadOnly");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), *MXAttribute_ReadOnly::GetStaticType());
    EXPECT_TRUE(object->IsA<MXAttribute>());
    delete object;
    // The two base classes cannot be created by name, and the answer is null. This differs from
    // the attributes in the death test below, whose creation ends the program.
    EXPECT_EQ(Types()->CreateObject("MXAttribute"), nullptr);
    EXPECT_EQ(Types()->CreateObject("MXAttribute_ConstructorBase"), nullptr);
    MXAttributeRegistration::InitializeReferences();
}

TEST(Attributes, NativeActionsAreOfferedDoneAndUndone)
{
    MXAttribute_NativeAction attribute("Increment", &OfferIncrement);
    EXPECT_STREQ(attribute.GetName(), "Increment");
    int value = 4;
    std::vector<MXRefPtr<MXNativeAction>> actions;
    // The address of the local value goes through the attribute to OfferIncrement as the object,
    // so the action changes this very variable: 4 becomes 5 on Do and 4 again on Undo.
    attribute.GetNativeActions(actions, nullptr, nullptr, nullptr, nullptr, &value);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_STREQ(actions[0]->GetDescription(), "Increment");
    actions[0]->Do();
    EXPECT_EQ(value, 5);
    actions[0]->Undo();
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(actions[0]->IsA<MXReflectedObjectAction>());

    const MXTypeInfo* native = Types()->FindTypeByName("MXNativeAction");
    const MXTypeInfo* reflected = Types()->FindTypeByName("MXReflectedObjectAction");
    ASSERT_NE(native, nullptr);
    ASSERT_NE(reflected, nullptr);
    // Both action classes are registered as abstract, so they serve as bases and not as types to
    // create.
    EXPECT_TRUE(native->m_bAbstract);
    EXPECT_TRUE(reflected->m_bAbstract);
    // Type infos are compared by address. The chain runs from MXReflectedObjectAction through
    // MXNativeAction to MXTypedObject.
    EXPECT_EQ(native->m_pParent, *MXTypedObject::GetStaticType());
    EXPECT_EQ(reflected->m_pParent, native);
}

TEST(AttributesDeathTest, AttributesWithoutTheirFunctionStopTheProgram)
{
    struct tCase
    {
        const char* m_szWhat;
        std::function<void()> m_Run;
        const char* m_szMessage;
    };
    // The first six rows create an attribute by name, which leaves no way to pass its function or
    // object constructor. The next two pass a null object constructor, and the last two build a
    // valid attribute but use it before it is bound. Each message is a fragment, so the text
    // around it may vary.
    const tCase cases[] = {
        {"native action by name", [] { Types()->CreateObject("MXAttribute_NativeAction"); },
         "Cannot retrieve the native actions for a reflected data type without a valid function."},
        {"parent-changed event by name", [] { Types()->CreateObject("MXAttribute_Event_ParentChanged"); },
         "The attribute requires a valid function delegate to be passed to the constructor."},
        {"hierarchy event by name", [] { Types()->CreateObject("MXAttribute_Event_ParentHierarchyChanged"); },
         "The attribute requires a valid function delegate to be passed to the constructor."},
        {"drop event by name", [] { Types()->CreateObject("MXAttribute_Event_AfterDragDrop"); },
         "The attribute requires a valid function delegate to be passed to the constructor."},
        {"construction by inheritance by name",
         [] { Types()->CreateObject("MXAttribute_CtorByTypeInheritance"); },
         "without a valid typed object info to work from."},
        {"construction by context by name", [] { Types()->CreateObject("MXAttribute_CtorByContext"); },
         "without a valid function to retrieve the constructor context for the constructor."},
        {"inheritance without object constructor",
         [] { MXAttribute_CtorByTypeInheritance("By Type", "MXAttrTest_Base", nullptr); },
         "by the typed object inheritance without a valid object constructor for the reflected data type."},
        {"context without object constructor",
         [] { MXAttribute_CtorByContext("By", &MakeTwoContexts, nullptr); },
         "with constructor context without a valid object constructor for the reflected data type."},
        {"unbound inheritance construction",
         []
         {
             // Takes the attribute straight from the type instead of from GetCtorAttribs, so no
             // concrete class is bound to it and CreateObject has nothing to build.
             MXAttrTest_Data::GetReflectedDataType()
                 ->GetAttribute<MXAttribute_CtorByTypeInheritance>()
                 ->CreateObject(nullptr, nullptr, nullptr);
         },
         "Cannot construct the reflected object without a concrete typed object info. This means that no "
         "concrete "
         "typed objects was found as inherited from the given type 'MXAttrTest_Base'"},
        {"unbound context construction",
         []
         {
             MXAttribute_CtorByContext declared(
                 "By", &MakeTwoContexts, new MXAttribute_CtorByContext::ObjectCtor<MXAttrTest_FromContext>());
             // Having a function that can supply contexts is not enough: only the attributes
             // offered by GetCtorAttribs carry a context.
             declared.CreateObject(nullptr, nullptr, nullptr);
         },
         "Cannot construct the reflected object without a constructor context. This means that no "
         "constructor "
         "context was provided to this attribute."},
    };
    // Events with their function are fine.
    MXAttribute_Event_ParentChanged withCallback(&NoParentChange);
    // Built in the test process itself, not in a child, so a stop here would end the whole run.
    EXPECT_EQ(withCallback.GetCallback(), &NoParentChange);
    for (const tCase& c : cases)
    {
        // Names the row in a failure report, as all rows share the same check.
        SCOPED_TRACE(c.m_szWhat);
        // Each row runs in its own child process, so one stop does not prevent the next row.
        // Standard output is sent to standard error because only the latter is matched.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.m_Run();
            },
            testing::ExitedWithCode(255), testing::HasSubstr(c.m_szMessage));
    }
}
