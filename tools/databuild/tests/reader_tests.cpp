// The readable form of reflected objects: every member kind read from its text form, and every way a
// source can be wrong stopping the read with the file, the line and the member.
#include "DataBuild/MXReflectedXmlReader.h"
#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"
#include "TypeManager/MXPendingClasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Feeds XML text to MXReflectedXmlReader and checks either the object it builds or the message it
// refuses with. The reflection declarations of the small types here decide which member names and
// text forms the reader accepts, so a declaration and the XML strings have to be changed together.
// The fixture creates the reflection interface before it asks for a type, because the declarations
// use that interface. An object read through the fixture stays in its fields until TearDown
// destroys it through the type the reader reported, while refused sources go through readers of
// their own.
enum eDBTestShape : uint32_t
{
    DBTEST_SHAPE_BOX,
    DBTEST_SHAPE_CAPSULE,
    DBTEST_SHAPE_COUNT,
};
} // namespace

// Gives the converter the text of each enumerator, so m_eShape="capsule" reads as
// DBTEST_SHAPE_CAPSULE. A number is accepted too, but has to name an enumerator: "1" is the
// capsule, while "2" equals kCount and is refused as malformed.
template <> struct MXEnumDeclaration<eDBTestShape>
{
    static constexpr int32_t kCount = DBTEST_SHAPE_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(DBTEST_SHAPE_BOX, "box");
        table.AddString(DBTEST_SHAPE_CAPSULE, "capsule");
    }
};

namespace
{
// The target of cross-references. A live instance is found by its m_strName, so the tests put
// instances on the stack, name them, and expect the reader to hand back those very addresses.
struct MXDBTest_Named : public MXXRefObject<MXDBTest_Named>
{
    MX_DECLARE_REFLECTED_TYPE(MXDBTest_Named)
    std::string m_strName;
};

// The plain object used wherever a member holds an object: embedded, owned by pointer, in a
// pointer array, in an inline array and behind a dynamic pointer.
struct MXDBTest_Leaf
{
    MX_DECLARE_REFLECTED_TYPE(MXDBTest_Leaf)
    int32_t m_slValue = 0;
    std::string m_strLabel;
};

struct MXDBTest_Other
{
    MX_DECLARE_REFLECTED_TYPE(MXDBTest_Other)
    float m_fScale = 0.0f;
};

// Holds members of many kinds side by side, so that one source can cover them and a bad value can
// be tried against each text form. A member is known to the reader by the name in the declaration
// below, not by its place here.
struct MXDBTest_All
{
    MX_DECLARE_REFLECTED_TYPE(MXDBTest_All)
    MXDBTest_All() : m_pOwned(new MXDBTest_Leaf) { m_pOwned->m_slValue = 99; }
    // Frees what this object owns: m_pOwned, the leaves and the dynamic object. m_pNamed and
    // m_apNamed are left alone, because they can point at objects on a test's stack. m_pAny is a
    // void pointer, so it can be destroyed only through the constructor object of the type kept
    // beside it.
    ~MXDBTest_All()
    {
        delete m_pOwned;
        for (MXDBTest_Leaf* leaf : m_apLeaves)
            delete leaf;
        if (m_pAny && m_pAnyType)
            m_pAnyType->GetObjectConstructor()->Destroy(m_pAny);
    }
    // The destructor deletes raw pointers, so a copy would delete the same leaves a second time.
    MXDBTest_All(const MXDBTest_All&) = delete;
    MXDBTest_All& operator=(const MXDBTest_All&) = delete;

    std::string m_strText;
    std::u16string m_wstrText;
    eDBTestShape m_eShape = DBTEST_SHAPE_BOX;
    float m_fValue = 0.0f;
    double m_dValue = 0.0;
    MXVector2 m_vPair;
    MXVector3 m_vPosition;
    MXVector4 m_vPlane;
    // Four numbers from 0 to 255 in the text form. "10,20,30" is one short, 256 is out of range,
    // and "010" is refused for its leading zero.
    uint8_t m_acColor[4] = {};
    int8_t m_cSmall = 0;
    // Reads as an 8-bit number although it is named as a flag: "1" is accepted, "true" and "256"
    // are malformed.
    uint8_t m_bFlag = 0;
    int16_t m_sShort = 0;
    uint16_t m_usShort = 0;
    int32_t m_slValue = 0;
    uint32_t m_ulValue = 0;
    int64_t m_sqValue = 0;
    uint64_t m_uqValue = 0;
    MXGuid m_Guid;
    MXDBTest_Leaf m_Nested;
    MXDBTest_Leaf m_aSlots[1]; // reflected by an indexed name
    // The constructor's initializer wins over this default, so a new object starts with a leaf
    // whose value is 99. That lets the tests tell a replaced pointer (8) and a cleared one (null)
    // from one the reader never touched.
    MXDBTest_Leaf* m_pOwned = nullptr;
    MXDBTest_Named* m_pNamed = nullptr;
    MXArray<MXDBTest_Leaf*> m_apLeaves;
    MXArray<MXDBTest_Named*> m_apNamed;
    MXArray<uint32_t> m_aulNumbers;
    MXArray<std::string> m_astrWords;
    MXArray<MXDBTest_Leaf> m_aInline;
    // Tells what m_pAny points at. The destructor needs both fields set before it destroys the
    // object, so they have to change together.
    MXReflectedDataType* m_pAnyType = nullptr;
    void* m_pAny = nullptr;
    uint32_t m_ulHidden = 0;
    void* m_pRuntime = nullptr;
};

MX_IMPLEMENT_REFLECTED_TYPE(MXDBTest_Named, declaration)
{
    // The type lists no member by hand: its keys, the name among them, come from this call.
    declaration.XRefKeys();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXDBTest_Leaf, declaration)
{
    MX_MEMBER(declaration, m_slValue);
    MX_MEMBER(declaration, m_strLabel);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXDBTest_Other, declaration)
{
    MX_MEMBER(declaration, m_fScale);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXDBTest_All, declaration)
{
    using T = MXDBTest_All;
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_wstrText);
    MX_MEMBER(declaration, m_eShape);
    MX_MEMBER(declaration, m_fValue);
    MX_MEMBER(declaration, m_dValue);
    MX_MEMBER(declaration, m_vPair);
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_vPlane);
    // The kind is stated by hand because the field is a bare uint8_t[4], which does not say that
    // it is a colour.
    declaration.Member(&T::m_acColor, "m_acColor", REFLECTED_COLOR);
    MX_MEMBER(declaration, m_cSmall);
    MX_MEMBER(declaration, m_bFlag);
    MX_MEMBER(declaration, m_sShort);
    MX_MEMBER(declaration, m_usShort);
    MX_MEMBER(declaration, m_slValue);
    MX_MEMBER(declaration, m_ulValue);
    MX_MEMBER(declaration, m_sqValue);
    MX_MEMBER(declaration, m_uqValue);
    MX_MEMBER(declaration, m_Guid);
    declaration.Nested(&T::m_Nested, "m_Nested", MXDBTest_Leaf::GetReflectedDataType());
    // The name carries an index, yet the source writes plain <m_aSlots>. That works because no
    // other member of this type shares the bare name; MXDBTest_Picks covers the case where several
    // do.
    declaration.Nested(&T::m_aSlots, "m_aSlots[ SLOT_FIRST ]", MXDBTest_Leaf::GetReflectedDataType());
    declaration.Pointer(&T::m_pOwned, "m_pOwned", MXDBTest_Leaf::GetReflectedDataType());
    // The attribute turns the pointer into a cross-reference: its text is the name of an object to
    // look up, such as "north". Without it, as with m_pOwned above, the member element holds the
    // object itself.
    declaration.Pointer(&T::m_pNamed, "m_pNamed", MXDBTest_Named::GetReflectedDataType())
        .With<MXAttribute_XRef>();
    declaration.PointerArray(&T::m_apLeaves, "m_apLeaves", MXDBTest_Leaf::GetReflectedDataType());
    declaration.PointerArray(&T::m_apNamed, "m_apNamed", MXDBTest_Named::GetReflectedDataType())
        .With<MXAttribute_XRef>();
    // The element kind decides what the member element may hold. Numbers and strings come as
    // <value> elements, while the REFLECTED_NESTED array below holds whole objects and so needs
    // their type as well.
    declaration.Array(&T::m_aulNumbers, "m_aulNumbers", REFLECTED_UINT32);
    declaration.Array(&T::m_astrWords, "m_astrWords", REFLECTED_STRING);
    declaration.Array(&T::m_aInline, "m_aInline", REFLECTED_NESTED, MXDBTest_Leaf::GetReflectedDataType());
    // Calls through the interface instance, so the interface has to exist before this declaration
    // runs. SetUpTestSuite sees to that order.
    declaration.Pointer(&T::m_pAnyType, "m_pAnyType", MXReflectionInterface::GetInstance()->GetCoreType());
    // The last argument is the name of the sibling member that records the type. Renaming
    // m_pAnyType means changing this string too.
    declaration.DynamicPointer(&T::m_pAny, "m_pAny", "m_pAnyType");
    // This member and m_pRuntime are declared but not stored, one by its attribute and the other
    // by its opaque kind. Naming either in a source gives "is not stored in resources", which
    // differs from the "unknown member" of a misspelling.
    MX_MEMBER(declaration, m_ulHidden).With<MXAttribute_NoSerialize>();
    declaration.Member(&T::m_pRuntime, "m_pRuntime", REFLECTED_OPAQUE_POINTER);
}

// Holds pointers to objects that its owner owns: a pipeline node's pins.
struct MXDBTest_User
{
    MX_DECLARE_REFLECTED_TYPE(MXDBTest_User)
    MXDBTest_Leaf* m_pLeaf = nullptr;
    MXDBTest_Other* m_pOther = nullptr;
    MXReflectedDataType* m_pAnyType = nullptr;
    // Takes a shared object by reference, as in m_pAny="#fade". The reader then fills m_pAnyType
    // from that object when the source leaves it out, and refuses the source when it names another
    // type.
    void* m_pAny = nullptr;
};

// Owns its leaves and users; the users' pointers are not owned.
struct MXDBTest_Shares
{
    MX_DECLARE_REFLECTED_TYPE(MXDBTest_Shares)
    MXDBTest_Shares() = default;
    // Deletes each leaf once through m_apLeaves, however many users point at it. MXDBTest_User has
    // no destructor that follows its pointers, so a leaf shared by two users is not freed again.
    ~MXDBTest_Shares()
    {
        for (MXDBTest_Leaf* leaf : m_apLeaves)
            delete leaf;
        for (MXDBTest_User* user : m_apUsers)
            delete user;
    }
    MXDBTest_Shares(const MXDBTest_Shares&) = delete;
    MXDBTest_Shares& operator=(const MXDBTest_Shares&) = delete;
    MXArray<MXDBTest_Leaf*> m_apLeaves;
    MXArray<MXDBTest_User*> m_apUsers;
};

MX_IMPLEMENT_REFLECTED_TYPE(MXDBTest_User, declaration)
{
    MX_MEMBER(declaration, m_pLeaf);
    MX_MEMBER(declaration, m_pOther);
    declaration.Pointer(&MXDBTest_User::m_pAnyType, "m_pAnyType",
                        MXReflectionInterface::GetInstance()->GetCoreType());
    declaration.DynamicPointer(&MXDBTest_User::m_pAny, "m_pAny", "m_pAnyType");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXDBTest_Shares, declaration)
{
    MX_MEMBER(declaration, m_apLeaves);
    MX_MEMBER(declaration, m_apUsers);
}

// Three pointers declared one by one under indexed names that share their bare name.
struct MXDBTest_Picks
{
    MX_DECLARE_REFLECTED_TYPE(MXDBTest_Picks)
    MXDBTest_Named* m_pPick0 = nullptr;
    MXDBTest_Named* m_pPick1 = nullptr;
    MXDBTest_Named* m_pPick2 = nullptr;
};

MX_IMPLEMENT_REFLECTED_TYPE(MXDBTest_Picks, declaration)
{
    MXReflectedDataType* named = MXDBTest_Named::GetReflectedDataType();
    // The declared names have spaces inside the brackets, but sources and messages write them
    // without: "m_pPick[ 0 ]" is matched and reported as 'm_pPick[0]'.
    declaration.Pointer(&MXDBTest_Picks::m_pPick0, "m_pPick[ 0 ]", named).With<MXAttribute_XRef>();
    declaration.Pointer(&MXDBTest_Picks::m_pPick1, "m_pPick[ 1 ]", named).With<MXAttribute_XRef>();
    declaration.Pointer(&MXDBTest_Picks::m_pPick2, "m_pPick[ 2 ]", named).With<MXAttribute_XRef>();
}

// A source the reader refuses: nothing is handed out and the message holds `error`.
void ExpectReadRefused(const char* file, const char* xml, MXReflectedDataType* expected, const char* error)
{
    // Puts the source into any failure below, since the callers run this in a loop over their
    // tables.
    SCOPED_TRACE(xml);
    // A new reader for each source, so nothing read in one case can affect the next.
    MXReflectedXmlReader reader;
    MXReflectedDataType* type = nullptr;
    std::string message;
    EXPECT_EQ(reader.Read(file, xml, expected, type, message), nullptr);
    // The type has to stay null along with the object, so a caller cannot take a refused source
    // for a typed result.
    EXPECT_EQ(type, nullptr);
    // Looks for a part of the message, which lets a table row leave out the file and line where
    // they are not the point.
    EXPECT_THAT(message, testing::HasSubstr(error));
}

class ReflectedXmlReaderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Another suite in the same program may have created the interface already, so it is made
        // only when there is none. This has to come before the calls below, whose declarations use
        // it.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXDBTest_All::GetReflectedDataType();
        // Asked for by itself because the declaration of MXDBTest_All does not mention this type,
        // although sources put it behind m_pAny by name.
        MXDBTest_Other::GetReflectedDataType();
        MXDBTest_Shares::GetReflectedDataType();
    }
    // Runs after the test body has ended, also when an ASSERT left it early. Named objects on the
    // test's stack are gone by then, which does no harm because the destructor of MXDBTest_All
    // does not follow its cross-references. After a refused read the object is null and there is
    // nothing to destroy.
    void TearDown() override
    {
        if (m_pObject)
            m_pType->GetObjectConstructor()->Destroy(m_pObject);
    }

    // Keeps the result in the fixture, which destroys it in TearDown. Call it once per test: a
    // second call would overwrite m_pObject and the first object would never be freed. On a
    // refusal it returns null and m_strError holds the reason.
    MXDBTest_All* Read(const std::string& text)
    {
        m_pObject = m_Reader.Read("all.xml", text, MXDBTest_All::GetReflectedDataType(), m_pType, m_strError);
        return static_cast<MXDBTest_All*>(m_pObject);
    }

    MXReflectedXmlReader m_Reader;
    void* m_pObject = nullptr;
    MXReflectedDataType* m_pType = nullptr;
    std::string m_strError;
};

TEST_F(ReflectedXmlReaderTest, EveryMemberKindReadsFromItsTextForm)
{
    MXDBTest_Named target;
    target.m_strName = "north";
    const MXDBTest_All* all = Read(R"(<?xml version="1.0"?>
<!-- every kind a source can hold -->
<MXDBTest_All m_strText="a &amp; b" m_wstrText="grüße" m_eShape="capsule" m_fValue="1.5" m_dValue="-2.25e3"
              m_vPair="1,2" m_vPosition="1.000000,-2.5,3" m_vPlane="0,0,1,-4" m_acColor="10,20,30,255"
              m_cSmall="-128" m_bFlag="1" m_sShort="-300" m_usShort="65535" m_slValue="-2147483648"
              m_ulValue="4294967295" m_sqValue="-9223372036854775808" m_uqValue="18446744073709551615"
              m_Guid="12345678901234567890,42" m_pNamed="north" m_pAnyType="">
    <m_Nested><MXDBTest_Leaf m_slValue="7" m_strLabel="inner"/></m_Nested>
    <m_aSlots><MXDBTest_Leaf m_slValue="6"/></m_aSlots>
    <m_pOwned><MXDBTest_Leaf m_slValue="8"/></m_pOwned>
    <m_apLeaves>
        <MXDBTest_Leaf m_slValue="1"/>
        <MXDBTest_Leaf m_slValue="2"/>
    </m_apLeaves>
    <m_apNamed><value>north</value><value>south</value><value>south</value></m_apNamed>
    <m_aulNumbers><value>3</value><value>0</value></m_aulNumbers>
    <m_astrWords><value>one</value><value/></m_astrWords>
    <m_aInline><MXDBTest_Leaf m_slValue="5" m_strLabel="x"/></m_aInline>
    <m_pAny><MXDBTest_Other m_fScale="0.5"/></m_pAny>
</MXDBTest_All>
)");
    ASSERT_NE(all, nullptr) << m_strError;
    EXPECT_EQ(m_pType, MXDBTest_All::GetReflectedDataType());
    EXPECT_EQ(all->m_strText, "a & b");
    EXPECT_EQ(all->m_wstrText, u"grüße");
    EXPECT_EQ(all->m_eShape, DBTEST_SHAPE_CAPSULE);
    EXPECT_EQ(all->m_fValue, 1.5f);
    // The exponent form is accepted: -2.25e3 is -2.25 times 1000.
    EXPECT_EQ(all->m_dValue, -2250.0);
    EXPECT_EQ(all->m_vPair.x, 1.0f);
    EXPECT_EQ(all->m_vPair.y, 2.0f);
    EXPECT_EQ(all->m_vPosition.y, -2.5f);
    EXPECT_EQ(all->m_vPosition.z, 3.0f);
    EXPECT_EQ(all->m_vPlane.w, -4.0f);
    EXPECT_THAT(all->m_acColor, testing::ElementsAre(10, 20, 30, 255));
    // This and several integers below sit at the very end of their range, so a reader that parsed
    // through a narrower or wrongly signed type would fail here. The table of bad values tries
    // -129, one step further.
    EXPECT_EQ(all->m_cSmall, -128);
    EXPECT_EQ(all->m_bFlag, 1);
    EXPECT_EQ(all->m_sShort, -300);
    EXPECT_EQ(all->m_usShort, 65535);
    EXPECT_EQ(all->m_slValue, INT32_MIN);
    EXPECT_EQ(all->m_ulValue, UINT32_MAX);
    EXPECT_EQ(all->m_sqValue, INT64_MIN);
    EXPECT_EQ(all->m_uqValue, UINT64_MAX);
    EXPECT_EQ(all->m_Guid.m_uqData1, 12345678901234567890ull);
    EXPECT_EQ(all->m_Guid.m_uqData2, 42u);
    EXPECT_EQ(all->m_Nested.m_slValue, 7);
    EXPECT_EQ(all->m_Nested.m_strLabel, "inner");
    EXPECT_EQ(all->m_aSlots[0].m_slValue, 6); // an indexed member goes by its bare name
    ASSERT_NE(all->m_pOwned, nullptr);
    EXPECT_EQ(all->m_pOwned->m_slValue, 8) << "the object the constructor made is replaced";
    ASSERT_EQ(all->m_apLeaves.size(), 2u);
    EXPECT_EQ(all->m_apLeaves[1]->m_slValue, 2);
    EXPECT_THAT(all->m_aulNumbers, testing::ElementsAre(3u, 0u));
    // An empty <value/> counts as an element holding an empty string; it is not dropped from the
    // array.
    EXPECT_THAT(all->m_astrWords, testing::ElementsAre("one", ""));
    ASSERT_EQ(all->m_aInline.size(), 1u);
    EXPECT_EQ(all->m_aInline[0].m_strLabel, "x");
    // The source gives m_pAnyType as empty, so the type comes from the element inside <m_pAny>.
    // Asserted before the cast below, which would be wrong for another type.
    ASSERT_EQ(all->m_pAnyType, MXDBTest_Other::GetReflectedDataType())
        << "a dynamic pointer records its type";
    EXPECT_EQ(static_cast<MXDBTest_Other*>(all->m_pAny)->m_fScale, 0.5f);

    // A cross-reference finds the object in memory; one that is not stands in by its name alone.
    EXPECT_EQ(all->m_pNamed, &target);
    ASSERT_EQ(all->m_apNamed.size(), 3u);
    EXPECT_EQ(all->m_apNamed[0], &target);
    ASSERT_NE(all->m_apNamed[1], nullptr);
    EXPECT_EQ(all->m_apNamed[1]->m_strName, "south");
    EXPECT_EQ(all->m_apNamed[1], all->m_apNamed[2]) << "one stand-in per name";
    EXPECT_EQ(all->m_apNamed[1]->m_XRefGUID, MXGuid()) << "found by name when loaded";
    EXPECT_EQ(MXDBTest_Named::FindByName("south"), nullptr) << "a stand-in is never found";
}

TEST_F(ReflectedXmlReaderTest, EnumeratorsAndPointersTakeTheirOtherForms)
{
    // The enumerator is given by number, and the type member names a type although no m_pAny
    // follows: the type is set and the object stays null.
    const MXDBTest_All* all = Read(R"(<MXDBTest_All m_eShape="1" m_pAnyType="MXDBTest_Other" m_pNamed="">
    <m_pOwned/>
</MXDBTest_All>)");
    ASSERT_NE(all, nullptr) << m_strError;
    EXPECT_EQ(all->m_eShape, DBTEST_SHAPE_CAPSULE);
    EXPECT_EQ(all->m_pAnyType, MXDBTest_Other::GetReflectedDataType());
    EXPECT_EQ(all->m_pAny, nullptr);
    EXPECT_EQ(all->m_pNamed, nullptr);
    EXPECT_EQ(all->m_pOwned, nullptr) << "an empty member element makes the pointer null";
}

TEST_F(ReflectedXmlReaderTest, IndexedMembersSharingABareNameGoByTheirWholeName)
{
    MXDBTest_Named second;
    second.m_strName = "second";
    MXDBTest_Named third;
    third.m_strName = "third";
    MXReflectedDataType* picksType = MXDBTest_Picks::GetReflectedDataType();
    // Reads without the fixture's helper, which expects MXDBTest_All, but stores into the same
    // fields so that TearDown still frees the object. The indices are given out of order and
    // without 0, so picking by position would fill the wrong pointers.
    m_pObject = m_Reader.Read("picks.xml", R"(<MXDBTest_Picks m_pPick[2]="third" m_pPick[1]="second"/>)",
                              picksType, m_pType, m_strError);
    const auto* picks = static_cast<MXDBTest_Picks*>(m_pObject);
    ASSERT_NE(picks, nullptr) << m_strError;
    EXPECT_EQ(picks->m_pPick0, nullptr);
    EXPECT_EQ(picks->m_pPick1, &second);
    EXPECT_EQ(picks->m_pPick2, &third);

    struct tCase
    {
        const char* m_szXml;
        const char* m_szError;
    };
    const tCase cases[] = {
        // The bare name would pick one of three: it names none.
        {"<MXDBTest_Picks m_pPick=\"second\"/>",
         "picks.xml:1: member 'm_pPick' of type 'MXDBTest_Picks' is ambiguous: name one of 'm_pPick[0]', "
         "'m_pPick[1]', 'm_pPick[2]'"},
        {"<MXDBTest_Picks m_pPick[3]=\"second\"/>", "unknown member 'm_pPick[3]' of type 'MXDBTest_Picks'"},
        {"<MXDBTest_Picks m_pPick[=\"second\"/>", "unknown member 'm_pPick[' of type 'MXDBTest_Picks'"},
        {"<MXDBTest_Picks m_pPic=\"second\"/>", "unknown member 'm_pPic' of type 'MXDBTest_Picks'"},
    };
    for (const tCase& c : cases)
        ExpectReadRefused("picks.xml", c.m_szXml, picksType, c.m_szError);
}

// One object, many owners' pointers: named where it is read, referred to by name after it.
TEST_F(ReflectedXmlReaderTest, SharedObjectsAreReadOnceAndReferredToByName)
{
    // A local type instead of m_pType: this object is not handed to the fixture, and the test
    // deletes it itself further down.
    MXReflectedDataType* type = nullptr;
    // The leaf takes its share name where it is defined, and "#fade" refers to it afterwards. The
    // first user leaves out the type of m_pAny and the second names it; both have to end with the
    // same pointer and type.
    void* read = m_Reader.Read("shares.xml", R"(<MXDBTest_Shares>
    <m_apLeaves><MXDBTest_Leaf mx.share="fade" m_slValue="3"/><MXDBTest_Leaf m_slValue="4"/></m_apLeaves>
    <m_apUsers>
        <MXDBTest_User m_pLeaf="#fade" m_pAny="#fade"/>
        <MXDBTest_User m_pLeaf="#fade" m_pAnyType="MXDBTest_Leaf" m_pAny="#fade"/>
    </m_apUsers>
</MXDBTest_Shares>)",
                               MXDBTest_Shares::GetReflectedDataType(), type, m_strError);
    ASSERT_NE(read, nullptr) << m_strError;
    auto* shares = static_cast<MXDBTest_Shares*>(read);
    ASSERT_EQ(shares->m_apUsers.size(), 2u);
    for (MXDBTest_User* user : shares->m_apUsers)
    {
        EXPECT_EQ(user->m_pLeaf, shares->m_apLeaves[0]);
        EXPECT_EQ(user->m_pAny, shares->m_apLeaves[0]);
        EXPECT_EQ(user->m_pAnyType, MXDBTest_Leaf::GetReflectedDataType())
            << "a dynamic pointer takes its type";
    }
    // m_pObject was never set, so TearDown will not destroy this object a second time.
    delete shares;

    struct tCase
    {
        const char* m_szXml;
        const char* m_szError;
    };
    // The first row puts the users before the leaves: a reference is resolved against objects
    // already read, so one pointing forward is refused. The later rows cover a repeated name, an
    // empty one, and a shared object whose type does not fit the pointer or the type named beside
    // it.
    const tCase cases[] = {
        {"<MXDBTest_Shares><m_apUsers>\n<MXDBTest_User m_pLeaf=\"#fade\"/></m_apUsers>"
         "<m_apLeaves><MXDBTest_Leaf mx.share=\"fade\"/></m_apLeaves></MXDBTest_Shares>",
         "shares.xml:2: member 'm_pLeaf' refers to shared object 'fade', which no earlier object is named"},
        {"<MXDBTest_Shares><m_apLeaves><MXDBTest_Leaf mx.share=\"fade\"/>\n<MXDBTest_Leaf mx.share=\"fade\"/>"
         "</m_apLeaves></MXDBTest_Shares>",
         "shares.xml:2: shared object name 'fade' is empty or given twice"},
        {"<MXDBTest_Shares><m_apLeaves><MXDBTest_Leaf mx.share=\"\"/></m_apLeaves></MXDBTest_Shares>",
         "shared object name '' is empty or given twice"},
        {"<MXDBTest_Shares><m_apLeaves><MXDBTest_Leaf mx.share=\"fade\"/></m_apLeaves>"
         "<m_apUsers><MXDBTest_User m_pOther=\"#fade\"/></m_apUsers></MXDBTest_Shares>",
         "member 'm_pOther' holds an object of type 'MXDBTest_Other', not the 'MXDBTest_Leaf' shared as "
         "'fade'"},
        {"<MXDBTest_Shares><m_apLeaves><MXDBTest_Leaf mx.share=\"fade\"/></m_apLeaves><m_apUsers>"
         "<MXDBTest_User m_pAnyType=\"MXDBTest_Other\" m_pAny=\"#fade\"/></m_apUsers></MXDBTest_Shares>",
         "member 'm_pAnyType' names type 'MXDBTest_Other', not 'MXDBTest_Leaf'"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szXml);
        // A fresh reader keeps the name 'fade' of one row from counting as already given in the
        // next.
        MXReflectedXmlReader reader;
        std::string error;
        EXPECT_EQ(reader.Read("shares.xml", c.m_szXml, MXDBTest_Shares::GetReflectedDataType(), type, error),
                  nullptr);
        EXPECT_THAT(error, testing::HasSubstr(c.m_szError));
    }
}

TEST_F(ReflectedXmlReaderTest, ABadSourceStopsWithFileLineAndMember)
{
    // Has to come before the rows are read: once the name is added, the reader reports a class the
    // game does not have yet instead of an unknown type.
    MXAddPendingClass("MXDBTest_Pending");
    struct tCase
    {
        const char* m_szXml;
        const char* m_szError;
    };
    const tCase cases[] = {
        // Unknown types and members.
        {"<MXDBTest_Al/>", "all.xml:1: unknown type 'MXDBTest_Al'"},
        {"<MXDBTest_Other/>", "all.xml:1: element 'MXDBTest_Other' must be an object of type 'MXDBTest_All'"},
        {"<MXDBTest_All\n m_fValue=\"1\"\n m_fValeu=\"2\"/>",
         "all.xml:3: unknown member 'm_fValeu' of type 'MXDBTest_All'"},
        {"<MXDBTest_All>\n<m_aSlot/></MXDBTest_All>",
         "all.xml:2: unknown member 'm_aSlot' of type 'MXDBTest_All'"},
        {"<MXDBTest_All>\n<m_Nested><MXDBTest_Leaf\n m_slValeu=\"1\"/></m_Nested></MXDBTest_All>",
         "all.xml:3: unknown member 'm_slValeu' of type 'MXDBTest_Leaf'"},
        {"<MXDBTest_All>\n\n<m_apLeaves><MXDBTest_Lef/></m_apLeaves></MXDBTest_All>",
         "all.xml:3: unknown type 'MXDBTest_Lef'"},
        {"<MXDBTest_All>\n<m_apLeaves><MXDBTest_Other/></m_apLeaves></MXDBTest_All>",
         "all.xml:2: element 'MXDBTest_Other' must be an object of type 'MXDBTest_Leaf'"},
        {"<MXDBTest_All m_pAnyType=\"MXDBTest_Othr\"/>",
         "all.xml:1: member 'm_pAnyType' names unknown type 'MXDBTest_Othr'"},
        // A class the program names but has not built is told apart from a misspelling.
        {"<MXDBTest_Pending/>", "all.xml:1: type 'MXDBTest_Pending', a class the game does not have yet"},
        {"<MXDBTest_All m_pAnyType=\"MXDBTest_Pending\"/>",
         "all.xml:1: member 'm_pAnyType' names type 'MXDBTest_Pending', a class the game does not have yet"},
        {"<MXDBTest_All m_pAnyType=\"MXDBTest_Leaf\">\n<m_pAny><MXDBTest_Other/></m_pAny></MXDBTest_All>",
         "all.xml:2: member 'm_pAnyType' names type 'MXDBTest_Leaf', not 'MXDBTest_Other'"},
        // Members in the wrong form or not stored.
        {"<MXDBTest_All m_ulHidden=\"1\"/>",
         "all.xml:1: member 'm_ulHidden' of type 'MXDBTest_All' is not stored in resources"},
        {"<MXDBTest_All m_pRuntime=\"1\"/>",
         "all.xml:1: member 'm_pRuntime' of type 'MXDBTest_All' is not stored in resources"},
        {"<MXDBTest_All m_fValue=\"1\" m_fValue=\"2\"/>", "all.xml:1: member 'm_fValue' is given twice"},
        {"<MXDBTest_All m_aulNumbers=\"1\"/>",
         "all.xml:1: member 'm_aulNumbers' holds objects or several values"},
        {"<MXDBTest_All>\n<m_fValue>1</m_fValue></MXDBTest_All>",
         "all.xml:2: member 'm_fValue' holds one value"},
        {"<MXDBTest_All>\n<m_aulNumbers><item>1</item></m_aulNumbers></MXDBTest_All>",
         "all.xml:2: member 'm_aulNumbers' holds <value> elements, not 'item'"},
        {"<MXDBTest_All>\n<m_Nested/></MXDBTest_All>",
         "all.xml:2: member 'm_Nested' holds exactly one object"},
        {"<MXDBTest_All>\n<m_pOwned><MXDBTest_Leaf/>\n<MXDBTest_Leaf/></m_pOwned></MXDBTest_All>",
         "all.xml:3: member 'm_pOwned' holds at most one object"},
        {"<MXDBTest_All>\n text</MXDBTest_All>", "all.xml:2: object 'MXDBTest_All' holds text"},
        {"<MXDBTest_All>\n<m_Nested><MXDBTest_Leaf mx.share=\"x\"/></m_Nested></MXDBTest_All>",
         "all.xml:2: an embedded object of type 'MXDBTest_Leaf' cannot be shared"},
        // Malformed values, each against its member's text form.
        {"<MXDBTest_All\n m_fValue=\"1.5f\"/>",
         "all.xml:2: member 'm_fValue' has the malformed value '1.5f'"},
        {"<MXDBTest_All m_fValue=\"nan\"/>", "member 'm_fValue' has the malformed value 'nan'"},
        {"<MXDBTest_All m_fValue=\"1e39\"/>", "member 'm_fValue' has the malformed value '1e39'"},
        {"<MXDBTest_All m_fValue=\"\"/>", "member 'm_fValue' has the malformed value ''"},
        {"<MXDBTest_All m_dValue=\"inf\"/>", "member 'm_dValue' has the malformed value 'inf'"},
        {"<MXDBTest_All m_ulValue=\"-1\"/>", "member 'm_ulValue' has the malformed value '-1'"},
        {"<MXDBTest_All m_ulValue=\"4294967296\"/>",
         "member 'm_ulValue' has the malformed value '4294967296'"},
        {"<MXDBTest_All m_ulValue=\"3.6\"/>", "member 'm_ulValue' has the malformed value '3.6'"},
        {"<MXDBTest_All m_ulValue=\"+1\"/>", "member 'm_ulValue' has the malformed value '+1'"},
        {"<MXDBTest_All m_ulValue=\" 1\"/>", "member 'm_ulValue' has the malformed value ' 1'"},
        {"<MXDBTest_All m_ulValue=\"0x10\"/>", "member 'm_ulValue' has the malformed value '0x10'"},
        {"<MXDBTest_All m_bFlag=\"true\"/>", "member 'm_bFlag' has the malformed value 'true'"},
        {"<MXDBTest_All m_bFlag=\"256\"/>", "member 'm_bFlag' has the malformed value '256'"},
        {"<MXDBTest_All m_cSmall=\"-129\"/>", "member 'm_cSmall' has the malformed value '-129'"},
        {"<MXDBTest_All m_sShort=\"32768\"/>", "member 'm_sShort' has the malformed value '32768'"},
        {"<MXDBTest_All m_vPosition=\"1,2\"/>", "member 'm_vPosition' has the malformed value '1,2'"},
        {"<MXDBTest_All m_vPosition=\"1, 2,3\"/>", "member 'm_vPosition' has the malformed value '1, 2,3'"},
        {"<MXDBTest_All m_vPair=\"1,2,3\"/>", "member 'm_vPair' has the malformed value '1,2,3'"},
        {"<MXDBTest_All m_acColor=\"10,20,30\"/>", "member 'm_acColor' has the malformed value '10,20,30'"},
        {"<MXDBTest_All m_acColor=\"10,20,30,256\"/>",
         "member 'm_acColor' has the malformed value '10,20,30,256'"},
        {"<MXDBTest_All m_acColor=\"010,20,30,40\"/>",
         "member 'm_acColor' has the malformed value '010,20,30,40'"},
        {"<MXDBTest_All m_Guid=\"1\"/>", "member 'm_Guid' has the malformed value '1'"},
        {"<MXDBTest_All m_eShape=\"sphere\"/>", "member 'm_eShape' has the malformed value 'sphere'"},
        {"<MXDBTest_All m_eShape=\"2\"/>", "member 'm_eShape' has the malformed value '2'"},
        {"<MXDBTest_All m_wstrText=\"&#xFFFF;&#x10FFFF;\xff\"/>",
         "member 'm_wstrText' has the malformed value"},
        {"<MXDBTest_All>\n<m_aulNumbers><value>1</value>\n<value>x</value></m_aulNumbers></MXDBTest_All>",
         "all.xml:3: member 'm_aulNumbers' has the malformed value 'x'"},
        // Text that is no XML.
        {"<MXDBTest_All>\n\n<m_Nested></MXDBTest_All>", "all.xml:3: invalid closing tag name"},
        {"<MXDBTest_All m_fValue=1/>", "all.xml:1: expected ' or \""},
        {"", "all.xml:1: expected a root element"},
    };
    // The expected type is the same for each row, which is why the known type MXDBTest_Other is
    // refused as a root element.
    for (const tCase& c : cases)
        ExpectReadRefused("all.xml", c.m_szXml, MXDBTest_All::GetReflectedDataType(), c.m_szError);
}
} // namespace
