// Declaring types: member records, widths, sealing, forward declarations, object constructors and the
// reads a type performs on its objects.
#include "ArchiveTestSupport.h"
#include "FatalSetting.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace
{
// Checks how C++ types are turned into reflected type records and what those records answer
// afterwards. Most fixture types are declared through macros, and asking for their type runs the
// declaration once and then yields the same sealed record; other tests drive a builder by hand,
// which has to fetch its record before adding members to it. Records live in a registry shared by
// the tests, looked up by name, so tests that observe a first declaration need types no other test
// touches. Declarations that stop the program run in death-test children, where their message and
// exit code are checked.
enum eDeclTestMode : int32_t
{
    DECLTEST_A,
    DECLTEST_B,
    DECLTEST_C,
};
} // namespace

// Supplies the names for the enumeration, which lets a member of this type carry a converter in
// its record. kCount has to agree with the number of strings added below.
template <> struct MXEnumDeclaration<eDeclTestMode>
{
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(DECLTEST_A, "DECLTEST_A");
        table.AddString(DECLTEST_B, "DECLTEST_B");
        table.AddString(DECLTEST_C, "DECLTEST_C");
    }
};

// Two 4-byte members, 8 bytes together. It serves as embedded object, pointee and array element in
// the types that follow, and it is the nested width of 8 expected later.
struct MXDeclTest_Inner
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_Inner)
    float m_fX = 0.0f;
    uint32_t m_ulY = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_Inner, declaration)
{
    MX_MEMBER(declaration, m_fX);
    MX_MEMBER(declaration, m_ulY);
}

// One member for each kind of record under test. The members stay public and in this order because
// the test takes their offsets from a real object.
struct MXDeclTest_Everything
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_Everything)
    uint32_t m_ulFirst = 0;
    std::string m_strName;
    char m_szTag[8] = {};
    eDeclTestMode m_eMode = DECLTEST_A;
    float m_fValue = 0.0f;
    double m_dValue = 0.0;
    MXVector2 m_vPos2;
    MXVector3 m_vPos3;
    MXVector4 m_vPos4;
    uint32_t m_ulColour = 0;
    int8_t m_cSmall = 0;
    uint8_t m_ucSmall = 0;
    bool m_bFlag = false;
    int16_t m_sShort = 0;
    uint16_t m_usShort = 0;
    int32_t m_iInt = 0;
    int64_t m_iqLong = 0;
    uint64_t m_uqLong = 0;
    MXDeclTest_Inner m_Inner;
    MXDeclTest_Inner* m_pInner = nullptr;
    MXArray<float> m_afValues;
    MXArray<MXDeclTest_Inner> m_aInners;
    MXArray<MXDeclTest_Inner*> m_apInners;
    void* m_pOpaque = nullptr;
    MXGuid m_Guid;
    std::u16string m_wstrText;
    uint64_t m_uqPlain = 0;
    MXArray<MXVector3> m_avPoints;
};
// The order of these lines sets the member indices, and the expected table in the test lists the
// same order; insert a member in both places.
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_Everything, declaration)
{
    MX_MEMBER(declaration, m_ulFirst);
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_szTag);
    MX_MEMBER(declaration, m_eMode);
    MX_MEMBER(declaration, m_fValue);
    MX_MEMBER(declaration, m_dValue);
    MX_MEMBER(declaration, m_vPos2);
    MX_MEMBER(declaration, m_vPos3);
    MX_MEMBER(declaration, m_vPos4);
    // The code is given by hand because the C++ type is a plain uint32_t, which would be recorded
    // as a number, as m_ulFirst is.
    MX_MEMBER(declaration, m_ulColour, REFLECTED_COLOR);
    MX_MEMBER(declaration, m_cSmall);
    MX_MEMBER(declaration, m_ucSmall);
    MX_MEMBER(declaration, m_bFlag);
    MX_MEMBER(declaration, m_sShort);
    MX_MEMBER(declaration, m_usShort);
    MX_MEMBER(declaration, m_iInt);
    MX_MEMBER(declaration, m_iqLong);
    MX_MEMBER(declaration, m_uqLong);
    MX_MEMBER(declaration, m_Inner);
    MX_MEMBER(declaration, m_pInner);
    MX_MEMBER(declaration, m_afValues);
    MX_MEMBER(declaration, m_aInners);
    MX_MEMBER(declaration, m_apInners);
    // A void pointer says nothing about its pointee, so the code is stated and the record carries
    // no pointee type.
    MX_MEMBER(declaration, m_pOpaque, REFLECTED_OPAQUE_POINTER);
    MX_MEMBER(declaration, m_Guid);
    MX_MEMBER(declaration, m_wstrText);
    MX_MEMBER(declaration, m_uqPlain, REFLECTED_PLAIN8);
    // Declares the array through the member function, naming the element code itself, where the
    // lines above leave it to the macro.
    declaration.Array(&MXDeclTest_Everything::m_avPoints, "m_avPoints", REFLECTED_VECTOR3);
}

// A member at offset 0 shares its owner's address.
struct MXDeclTest_NestedFirst
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_NestedFirst)
    MXDeclTest_Inner m_Inner;
    float m_fAfter = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_NestedFirst, declaration)
{
    MX_MEMBER(declaration, m_Inner);
    MX_MEMBER(declaration, m_fAfter);
}

struct MXDeclTest_Printed
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_Printed)
    float m_fValue = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_Printed, declaration)
{
    MX_MEMBER(declaration, m_fValue);
}

// The same shapes for tests that need a declared type: the two above are declared first by their own
// tests only, whatever order the tests run in.
struct MXDeclTest_Sealed
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_Sealed)
    float m_fValue = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_Sealed, declaration)
{
    MX_MEMBER(declaration, m_fValue);
}

struct MXDeclTest_NestedFirstCompared
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_NestedFirstCompared)
    MXDeclTest_Inner m_Inner;
    float m_fAfter = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_NestedFirstCompared, declaration)
{
    MX_MEMBER(declaration, m_Inner);
    MX_MEMBER(declaration, m_fAfter);
}

// Seen by attribute destruction: a sealed declaration must delete what it is handed.
class MXDeclTest_CountedAttribute : public MXAttribute
{
    // Constructor and destructor keep s_iLive equal to the number of living instances, so a count
    // of 0 right after handing one over means it was deleted inside that call.
    MX_DECLARE_TYPE(MXDeclTest_CountedAttribute)
    MXDeclTest_CountedAttribute() { ++s_iLive; }
    ~MXDeclTest_CountedAttribute() override { --s_iLive; }
    static inline int s_iLive = 0;
};
MX_IMPLEMENT_TYPE(MXDeclTest_CountedAttribute, MXAttribute)

struct MXDeclTest_Flags
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_Flags)
    uint32_t m_ulDirty = 0;
    std::string m_strLabel;
    float m_fSkipped = 0.0f;
    float m_fKept = 0.0f;
    MXArray<float> m_afList;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_Flags, declaration)
{
    // The mask member gets no dirty index of its own and is passed over when members are compared.
    MX_MEMBER(declaration, m_ulDirty).With<MXAttribute_DirtyMaskMember>();
    // The member's text is put into the format: with "Alpha" in the label the display name becomes
    // "Label: Alpha".
    MX_MEMBER(declaration, m_strLabel).With<MXAttribute_DisplayNameFromMember>("Label: %s");
    MX_MEMBER(declaration, m_fSkipped).With<MXAttribute_NoSerialize>();
    MX_MEMBER(declaration, m_fKept);
    MX_MEMBER(declaration, m_afList);
}

struct MXDeclTest_NamedType
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_NamedType)
    std::string m_strLabel;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_NamedType, declaration)
{
    // A fixed name on the type, next to a tagged member. The test expects the type's name to win
    // over the member's text.
    declaration.TypeAttribute<MXAttribute_DisplayName>("Fixed name");
    MX_MEMBER(declaration, m_strLabel).With<MXAttribute_DisplayName>();
}

struct MXDeclTest_NumericName
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_NumericName)
    uint32_t m_ulValue = 0;
    std::string m_strLater;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_NumericName, declaration)
{
    // Only the first tagged member counts, and a number has no text.
    MX_MEMBER(declaration, m_ulValue).With<MXAttribute_DisplayName>();
    MX_MEMBER(declaration, m_strLater).With<MXAttribute_DisplayName>();
}

struct MXDeclTest_Pointers
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_Pointers)
    MXDeclTest_Inner* m_pSet = nullptr;
    // Left without an initialiser on purpose of the tests: what it holds after creation shows how
    // the memory was prepared, and validation must report it by name. Giving it a default would
    // make those checks fail.
    MXDeclTest_Inner* m_pUnset;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_Pointers, declaration)
{
    MX_MEMBER(declaration, m_pSet);
    MX_MEMBER(declaration, m_pUnset);
}

// The counter starts at 0 and rises by one per call, so it tells whether and how often the hook
// ran.
struct MXDeclTest_WithPost
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_WithPost)
    void PostLoad() { ++m_iPostLoads; }
    int32_t m_iPostLoads = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXDeclTest_WithPost, declaration)
{
    MX_MEMBER(declaration, m_iPostLoads);
}

// Types whose declarations stop the program; only death-test children run them.
struct MXDeclTest_WrongWidth
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_WrongWidth)
    double m_dValue = 0.0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_WrongWidth, declaration)
{
    // An 8-byte double declared with a 4-byte code. The mismatch has to be caught while declaring,
    // since the member would otherwise be read and written at the wrong width.
    MX_MEMBER(declaration, m_dValue, REFLECTED_FLOAT);
}

enum eDeclTestSmall : uint8_t
{
    DECLTEST_SMALL,
};
// The enumeration takes one byte, while the enumeration code stands for 4, so the declaration must
// be refused.
struct MXDeclTest_SmallEnum
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_SmallEnum)
    eDeclTestSmall m_eSmall = DECLTEST_SMALL;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_SmallEnum, declaration)
{
    MX_MEMBER(declaration, m_eSmall);
}

// A name key with neither a GUID key nor an index key beside it, which is not enough to identify a
// cross-referenced object.
struct MXDeclTest_NameKeyOnly
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_NameKeyOnly)
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_NameKeyOnly, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
}

// The accepted counterpart: a name key together with a local-index key, and no GUID.
struct MXDeclTest_IndexKeyOnly
{
    MX_DECLARE_REFLECTED_TYPE(MXDeclTest_IndexKeyOnly)
    std::string m_strName;
    uint32_t m_ulIndex = 0xFFFFFFFF;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXDeclTest_IndexKeyOnly, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulIndex).With<MXAttribute_XRefKey>();
}

namespace
{
// Measures on a live object with char pointers, so the difference is in bytes. The member must
// belong to the object passed with it.
template <typename T, typename M> uint32_t OffsetIn(const T& object, const M& member)
{
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&member) -
                                 reinterpret_cast<const char*>(&object));
}

using archive_test::Reflection;

// Makes descriptor 1 a duplicate of descriptor 2. Death tests match their pattern against standard
// error, so a message printed to standard output would otherwise be missed. It is called in the
// child process, which leaves the parent's output alone.
void RedirectStdoutToStderr()
{
    dup2(2, 1);
}
} // namespace

TEST(ReflectedDeclaration, FirstDeclarationPrintsItsNameOnceSealsAndIsFoundByName)
{
    // Capture starts before the first fetch and covers the second too. One name in the output
    // therefore proves both that the first fetch printed and that the second did not.
    testing::internal::CaptureStdout();
    MXReflectedDataType* type = MXDeclTest_Printed::GetReflectedDataType();
    MXReflectedDataType* again = MXDeclTest_Printed::GetReflectedDataType();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MXDeclTest_Printed\n");

    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, again);
    EXPECT_TRUE(type->IsDeclarationSealed());
    EXPECT_EQ(Reflection()->FindDataType("MXDeclTest_Printed"), type);
    // Lookup by type name distinguishes case.
    EXPECT_EQ(Reflection()->FindDataType("mxdecltest_printed"), nullptr);
    EXPECT_STREQ(type->GetTypeName(), "MXDeclTest_Printed");
    EXPECT_EQ(type->GetSize(), sizeof(MXDeclTest_Printed));
}

TEST(ReflectedDeclaration, MembersRecordCodesOffsetsAndWidthsInDeclarationOrder)
{
    MXReflectedDataType* type = MXDeclTest_Everything::GetReflectedDataType();
    MXReflectedDataType* inner = MXDeclTest_Inner::GetReflectedDataType();
    // A real object whose member addresses give the expected offsets, so the table follows the
    // compiler's layout instead of fixed numbers.
    const MXDeclTest_Everything o;
    struct tExpected
    {
        const char* m_szName;
        int32_t m_iType;
        // The element code for arrays. Pointers and pointer arrays carry 1 here, the number the
        // system's messages print for a nested object.
        int32_t m_iChild;
        uint32_t m_ulOffset;
        // The space the member takes in its owner, not what it leads to: pointers are 8 and
        // strings and arrays 32, however much they hold.
        uint32_t m_ulWidth;
        MXReflectedDataType* m_pType;
    };
    const tExpected expected[] = {
        {"m_ulFirst", REFLECTED_UINT32, 0, OffsetIn(o, o.m_ulFirst), 4, nullptr},
        {"m_strName", REFLECTED_STRING, 0, OffsetIn(o, o.m_strName), 32, nullptr},
        {"m_szTag", REFLECTED_STATIC_STRING, 0, OffsetIn(o, o.m_szTag), 8, nullptr},
        {"m_eMode", REFLECTED_ENUM, 0, OffsetIn(o, o.m_eMode), 4, nullptr},
        {"m_fValue", REFLECTED_FLOAT, 0, OffsetIn(o, o.m_fValue), 4, nullptr},
        {"m_dValue", REFLECTED_DOUBLE, 0, OffsetIn(o, o.m_dValue), 8, nullptr},
        {"m_vPos2", REFLECTED_VECTOR2, 0, OffsetIn(o, o.m_vPos2), 8, nullptr},
        {"m_vPos3", REFLECTED_VECTOR3, 0, OffsetIn(o, o.m_vPos3), 12, nullptr},
        {"m_vPos4", REFLECTED_VECTOR4, 0, OffsetIn(o, o.m_vPos4), 16, nullptr},
        {"m_ulColour", REFLECTED_COLOR, 0, OffsetIn(o, o.m_ulColour), 4, nullptr},
        {"m_cSmall", REFLECTED_INT8, 0, OffsetIn(o, o.m_cSmall), 1, nullptr},
        {"m_ucSmall", REFLECTED_UINT8, 0, OffsetIn(o, o.m_ucSmall), 1, nullptr},
        {"m_bFlag", REFLECTED_UINT8, 0, OffsetIn(o, o.m_bFlag), 1, nullptr},
        {"m_sShort", REFLECTED_INT16, 0, OffsetIn(o, o.m_sShort), 2, nullptr},
        {"m_usShort", REFLECTED_UINT16, 0, OffsetIn(o, o.m_usShort), 2, nullptr},
        {"m_iInt", REFLECTED_INT32, 0, OffsetIn(o, o.m_iInt), 4, nullptr},
        {"m_iqLong", REFLECTED_INT64, 0, OffsetIn(o, o.m_iqLong), 8, nullptr},
        {"m_uqLong", REFLECTED_UINT64, 0, OffsetIn(o, o.m_uqLong), 8, nullptr},
        {"m_Inner", REFLECTED_NESTED, 0, OffsetIn(o, o.m_Inner), 8, inner},
        {"m_pInner", REFLECTED_POINTER, 1, OffsetIn(o, o.m_pInner), 8, inner},
        {"m_afValues", REFLECTED_ARRAY, REFLECTED_FLOAT, OffsetIn(o, o.m_afValues), 32, nullptr},
        {"m_aInners", REFLECTED_ARRAY, REFLECTED_NESTED, OffsetIn(o, o.m_aInners), 32, inner},
        {"m_apInners", REFLECTED_POINTER_ARRAY, 1, OffsetIn(o, o.m_apInners), 32, inner},
        {"m_pOpaque", REFLECTED_OPAQUE_POINTER, 0, OffsetIn(o, o.m_pOpaque), 8, nullptr},
        {"m_Guid", REFLECTED_GUID, 0, OffsetIn(o, o.m_Guid), 16, nullptr},
        {"m_wstrText", REFLECTED_WIDE_STRING, 0, OffsetIn(o, o.m_wstrText), 32, nullptr},
        {"m_uqPlain", REFLECTED_PLAIN8, 0, OffsetIn(o, o.m_uqPlain), 8, nullptr},
        {"m_avPoints", REFLECTED_ARRAY, REFLECTED_VECTOR3, OffsetIn(o, o.m_avPoints), 32, nullptr},
    };
    // Fatal on a mismatch, because the loop indexes members by the length of the expected table
    // and an index out of range stops the program.
    ASSERT_EQ(type->GetMemberCount(), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i)
    {
        const MXReflectedPrimitive* member = type->GetMemberInfo(i);
        SCOPED_TRACE(expected[i].m_szName);
        EXPECT_STREQ(member->GetName(), expected[i].m_szName);
        EXPECT_EQ(member->m_eType, expected[i].m_iType);
        EXPECT_EQ(member->m_eChildType, expected[i].m_iChild);
        EXPECT_EQ(member->m_ulOffset, expected[i].m_ulOffset);
        EXPECT_EQ(member->m_ulMemberSize, expected[i].m_ulWidth);
        EXPECT_EQ(member->m_ulMemberIndex, i);
        EXPECT_EQ(member->m_pPointerType, expected[i].m_pType);
    }
    // An enumeration with a name table carries it.
    const MXReflectedPrimitive* mode =
        type->GetMemberInfo(static_cast<uint32_t>(type->FindMemberIndex("m_eMode")));
    // Fatal when null, since the next line calls through the converter.
    ASSERT_NE(mode->m_pEnumConverter, nullptr);
    EXPECT_STREQ(mode->m_pEnumConverter->GetString(DECLTEST_B), "DECLTEST_B");
}

TEST(ReflectedDeclaration, MemberLookupIsExactAndCaseSensitive)
{
    MXReflectedDataType* type = MXDeclTest_Everything::GetReflectedDataType();
    // Index 1 because it was declared second. The names after it are near misses, one letter
    // short, one character long, other case, empty, and each gives -1.
    EXPECT_EQ(type->FindMemberIndex("m_strName"), 1);
    EXPECT_EQ(type->FindMemberIndex("M_STRNAME"), -1);
    EXPECT_EQ(type->FindMemberIndex("m_strNam"), -1);
    EXPECT_EQ(type->FindMemberIndex("m_strName2"), -1);
    EXPECT_EQ(type->FindMemberIndex(""), -1);
}

TEST(ReflectedDeclaration, WidthTableFollowsTheCodes)
{
    MXReflectedDataType* inner = MXDeclTest_Inner::GetReflectedDataType();
    EXPECT_EQ(MXGetReflectedMemberWidth(REFLECTED_NESTED, 0, inner), sizeof(MXDeclTest_Inner));
    EXPECT_EQ(MXGetReflectedMemberWidth(REFLECTED_NESTED, 0, nullptr), 0u);
    // This code has no width of its own and takes that of the child code: a vector of three floats
    // gives 12, a nested child gives the size of its type.
    EXPECT_EQ(MXGetReflectedMemberWidth(REFLECTED_SIZED_AS_CHILD, REFLECTED_VECTOR3, nullptr), 12u);
    EXPECT_EQ(MXGetReflectedMemberWidth(REFLECTED_SIZED_AS_CHILD, REFLECTED_NESTED, inner),
              sizeof(MXDeclTest_Inner));
    // Codes without a width, among them 0 and a negative one, yield 0 and do not stop the program.
    EXPECT_EQ(MXGetReflectedMemberWidth(REFLECTED_NONE, 0, nullptr), 0u);
    EXPECT_EQ(MXGetReflectedMemberWidth(0, 0, nullptr), 0u);
    EXPECT_EQ(MXGetReflectedMemberWidth(-3, 0, nullptr), 0u);
}

TEST(ReflectedDeclaration, NestedMemberAtOffsetZeroWarns)
{
    // Must exist before the fetch, because the warning is issued while the type is being declared
    // and a later fetch does not declare it again. The expected count is exactly one.
    MXTestLog log;
    MXDeclTest_NestedFirst::GetReflectedDataType();
    EXPECT_EQ(log.Count(MX_LOG_WARNING,
                        "Member m_Inner of type MXDeclTest_NestedFirst may not get serialized correctly"),
              1);
}

TEST(ReflectedDeclaration, SealedTypeTakesNothingMoreAndDeletesWhatItIsHanded)
{
    // Makes sure the type is sealed before a second builder opens the same name.
    MXReflectedDataType* type = MXDeclTest_Sealed::GetReflectedDataType();
    const uint32_t members = type->GetMemberCount();
    {
        MXReflectedDataTypeBuilder builder(
            "MXDeclTest_Sealed", sizeof(MXDeclTest_Sealed),
            new MXReflectedDataTypeBuilder::ObjectConstructor<MXDeclTest_Sealed>());
        EXPECT_TRUE(builder.IsDeclarationSealed());
        // The builder gives back the existing record, not a new one. Fetching is needed in its own
        // right too: a builder that is constructed and never fetched stops the program.
        EXPECT_EQ(builder.FetchDataType(), type);
        builder.AddMemberFloat("m_fOther", 0, 4);
        // The call takes ownership of the attribute even though it will not be attached, so a
        // refusal has to delete it; the counter returns to 0.
        builder.AddAttributeMember("m_fValue", 0, new MXDeclTest_CountedAttribute());
        EXPECT_EQ(MXDeclTest_CountedAttribute::s_iLive, 0);
        builder.AddAttributeType(new MXDeclTest_CountedAttribute());
        EXPECT_EQ(MXDeclTest_CountedAttribute::s_iLive, 0);
        builder.SealDeclaration();
        // Sealing and registering once more must have no effect. The checks after the block
        // compare member count, attributes and lookup with the state before.
        Reflection()->RegisterDataType(type);
    }
    EXPECT_EQ(type->GetMemberCount(), members);
    EXPECT_EQ(type->GetAttribute<MXDeclTest_CountedAttribute>(), nullptr);
    EXPECT_EQ(Reflection()->FindDataType("MXDeclTest_Sealed"), type);
}

TEST(ReflectedDeclaration, ForwardDeclaredTypeIsCompletedInPlaceByItsDeclaration)
{
    struct MXDeclTest_Later
    {
        float m_fA = 0.0f;
        float m_fB = 0.0f;
    };
    // Creates a record that is known by name and already registered, but has size 0, no
    // constructor and no seal until a declaration completes it.
    MXReflectedDataType* forward = MXForwardDeclareReflectedDataType("MXDeclTest_Later");
    EXPECT_EQ(forward->GetSize(), 0u);
    EXPECT_EQ(forward->GetObjectConstructor(), nullptr);
    EXPECT_FALSE(forward->IsDeclarationSealed());
    EXPECT_EQ(Reflection()->FindDataType("MXDeclTest_Later"), forward);

    // An embedded object of a type known by name only has width 0 until its declaration runs.
    {
        MXReflectedDataTypeBuilder builder("MXDeclTest_LaterOwner", 8, nullptr);
        // Size 0 is passed to agree with the forward type's present width. Passing the real size
        // here would be a mismatch, which ends the program.
        builder.AddMember(REFLECTED_NESTED, 0, forward, "m_Later", 0, 0, nullptr);
        EXPECT_EQ(builder.FetchDataType()->GetMemberInfo(0)->m_ulMemberSize, 0u);
        Reflection()->RegisterDataType(builder.FetchDataType());
    }

    MXReflectedDataTypeBuilder builder("MXDeclTest_Later", sizeof(MXDeclTest_Later),
                                       new MXReflectedDataTypeBuilder::ObjectConstructor<MXDeclTest_Later>());
    MXReflectedDataType* type = builder.FetchDataType();
    builder.AddMemberFloat("m_fA", 0, 4);
    builder.AddMemberFloat("m_fB", 4, 4);
    builder.SealDeclaration();
    Reflection()->RegisterDataType(type);
    // The same address as before: the declaration fills in the existing record, so pointers taken
    // while the type was known by name stay valid.
    EXPECT_EQ(type, forward);
    EXPECT_EQ(type->GetSize(), sizeof(MXDeclTest_Later));
    EXPECT_NE(type->GetObjectConstructor(), nullptr);
    EXPECT_EQ(type->GetMemberCount(), 2u);
}

TEST(ReflectedDeclaration, AttributesOfMembersSharingAnOffsetGoToTheFirst)
{
    MXReflectedDataTypeBuilder builder("MXDeclTest_SharedOffset", 4, nullptr);
    MXReflectedDataType* type = builder.FetchDataType();
    builder.AddMemberUnsignedInt32("m_ulAsNumber", 0, 4);
    builder.AddMember(REFLECTED_COLOR, 0, nullptr, "m_ulAsColour", 0, 4, nullptr);
    // The name given is that of the second member, yet the first member at offset 0 receives the
    // attribute, so for members sharing an offset the offset decides.
    builder.AddAttributeMember("m_ulAsColour", 0, new MXAttribute_ReadOnly());
    EXPECT_TRUE(type->GetMemberInfo(0)->HasAttribute<MXAttribute_ReadOnly>());
    EXPECT_FALSE(type->GetMemberInfo(1)->HasAttribute<MXAttribute_ReadOnly>());
    Reflection()->RegisterDataType(type);
}

TEST(ReflectedDeclaration, SealingAssignsDirtyIndicesStoredFlagsAndXRefKeys)
{
    MXReflectedDataType* flags = MXDeclTest_Flags::GetReflectedDataType();
    EXPECT_EQ(flags->GetDirtyMaskMember(), flags->GetMemberInfo(0));
    // Dirty indices count from 0 and pass over the mask member, which gets -1. The member that is
    // not stored still takes index 1, so being stored and being tracked are independent.
    const int32_t dirty[] = {-1, 0, 1, 2, 3};
    const uint8_t stored[] = {1, 1, 0, 1, 1};
    for (uint32_t i = 0; i < flags->GetMemberCount(); ++i)
    {
        EXPECT_EQ(flags->GetMemberInfo(i)->m_iDirtyIndex, dirty[i]) << i;
        EXPECT_EQ(flags->GetMemberInfo(i)->m_bSerialized, stored[i]) << i;
    }
    EXPECT_FALSE(flags->IsXRefType());
    // -1 stands for a type that has no local-index key.
    EXPECT_EQ(flags->GetLocalIndexOffset(), -1);

    // A name key with a local-index key is enough; there is no GUID to read.
    MXReflectedDataType* indexed = MXDeclTest_IndexKeyOnly::GetReflectedDataType();
    EXPECT_TRUE(indexed->IsXRefType());
    const MXDeclTest_IndexKeyOnly object{"Key", 3};
    EXPECT_EQ(indexed->GetLocalIndexOffset(), static_cast<int32_t>(OffsetIn(object, object.m_ulIndex)));
    EXPECT_EQ(indexed->GetXRefNameMember(), indexed->GetMemberInfo(0));
    EXPECT_EQ(indexed->GetXRefGUIDMember(), nullptr);
    EXPECT_STREQ(indexed->GetXRefName(&object), "Key");
    EXPECT_STREQ(indexed->GetXRefName(nullptr), "");
    // A recognisable value, so that a GUID written by mistake would be noticed.
    MXGuid guid{7, 8};
    // True is returned for a valid object even though the type has no GUID key and the output
    // stays as it was; false is returned for a null object. A caller cannot take true to mean that
    // a GUID was written.
    EXPECT_TRUE(indexed->GetXRefGUID(guid, &object));
    EXPECT_EQ(guid, (MXGuid{7, 8})); // untouched without a GUID key
    EXPECT_FALSE(indexed->GetXRefGUID(guid, nullptr));
    EXPECT_EQ(indexed->GetXRefIndex(&object), 3);

    // A type without a name key has no XRef name.
    const MXDeclTest_Flags plain;
    EXPECT_STREQ(flags->GetXRefName(&plain), "");
}

TEST(ReflectedDeclaration, DisplayNameComesFromTheTypeOrTheFirstTaggedTextMember)
{
    // Filled beforehand to show that the output is replaced, not appended to. A null object then
    // yields empty text.
    std::string out = "stale";
    MXDeclTest_Flags flags;
    flags.m_strLabel = "Alpha";
    MXDeclTest_Flags::GetReflectedDataType()->GetDisplayName(out, &flags);
    EXPECT_EQ(out, "Label: Alpha");
    MXDeclTest_Flags::GetReflectedDataType()->GetDisplayName(out, nullptr);
    EXPECT_EQ(out, "");

    MXDeclTest_NamedType named{"ignored"};
    MXDeclTest_NamedType::GetReflectedDataType()->GetDisplayName(out, &named);
    EXPECT_EQ(out, "Fixed name");

    out = "stale";
    // The number 5 is tagged first and has no text, so the result is empty. The search does not
    // move on to "Later".
    MXDeclTest_NumericName numeric{5, "Later"};
    MXDeclTest_NumericName::GetReflectedDataType()->GetDisplayName(out, &numeric);
    EXPECT_EQ(out, "");
}

TEST(ReflectedDeclaration, ObjectConstructorsFillConstructAndRunPostLoad)
{
    MXReflectedDataType* type = MXDeclTest_Pointers::GetReflectedDataType();
    auto* constructor = type->GetObjectConstructor();
    // The memory is zeroed before the constructor runs, so a pointer the constructor leaves alone
    // reads as null.
    auto* zeroed = static_cast<MXDeclTest_Pointers*>(constructor->CreateZeroed());
    EXPECT_EQ(zeroed->m_pUnset, nullptr);
    constructor->Destroy(zeroed);
    // Destroying null is accepted and does nothing.
    constructor->Destroy(nullptr);

    auto* filled = static_cast<MXDeclTest_Pointers*>(constructor->CreateFilled());
    EXPECT_EQ(filled->m_pSet, nullptr);
    // The memory is filled with 0xCD bytes before construction, and eight of them make up this
    // pointer. m_pSet is null all the same, because its initialiser runs afterwards.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(filled->m_pUnset), 0xCDCDCDCDCDCDCDCDull);
    constructor->Destroy(filled);

    // Storage supplied by the caller has to match the type in size and alignment. Nothing is
    // destroyed afterwards, which is fine for a type of one float and one integer.
    alignas(MXDeclTest_Inner) unsigned char storage[sizeof(MXDeclTest_Inner)];
    MXDeclTest_Inner::GetReflectedDataType()->GetObjectConstructor()->ConstructInPlace(storage);
    EXPECT_EQ(reinterpret_cast<MXDeclTest_Inner*>(storage)->m_fX, 0.0f);

    EXPECT_FALSE(constructor->HasPostLoad());
    auto* post = MXDeclTest_WithPost::GetReflectedDataType()->GetObjectConstructor();
    EXPECT_TRUE(post->HasPostLoad());
    auto* object = static_cast<MXDeclTest_WithPost*>(post->CreateZeroed());
    // Creation does not run the hook by itself: after this single explicit call the counter is 1,
    // not 2.
    post->PostLoad(object);
    EXPECT_EQ(object->m_iPostLoads, 1);
    post->Destroy(object);
}

TEST(ReflectedDeclaration, DefaultObjectValidationNamesUninitialisedPointers)
{
    std::string errors;
    // Reports pointers that a default object leaves uninitialised. m_pSet has an initialiser and
    // is therefore missing from the text.
    EXPECT_FALSE(MXDeclTest_Pointers::GetReflectedDataType()->ValidateDefaultObject(errors));
    EXPECT_EQ(errors,
              "Pointer member 'MXDeclTest_Pointers.m_pUnset' was not correctly initialized. This will cause "
              "crashes when importing resources.\n");
    // Cleared so that the empty check below speaks for the second type alone.
    errors.clear();
    EXPECT_TRUE(MXDeclTest_Everything::GetReflectedDataType()->ValidateDefaultObject(errors));
    EXPECT_TRUE(errors.empty());
}

TEST(ReflectedDeclaration, MemberComparisonSkipsTheDirtyMaskAndTreatsFilledContainersAsChanged)
{
    MXReflectedDataType* type = MXDeclTest_Flags::GetReflectedDataType();
    MXDeclTest_Flags a;
    MXDeclTest_Flags b;
    EXPECT_TRUE(type->CompareMembers(&a, &b));
    b.m_ulDirty = 5;
    // The masks now differ, 0 against 5, and the objects still count as equal.
    EXPECT_TRUE(type->CompareMembers(&a, &b));
    b.m_fSkipped = 2.0f; // not stored, but still compared
    EXPECT_FALSE(type->CompareMembers(&a, &b));
    // Put back so that the arrays are the only difference left to explain the next result.
    b.m_fSkipped = 0.0f;
    a.m_afList.push_back(1.0f);
    b.m_afList.push_back(1.0f);
    // Both arrays hold the same single value, yet the result is false: a container with content
    // counts as changed without its elements being compared. False therefore means "may differ".
    EXPECT_FALSE(type->CompareMembers(&a, &b));
    MXDeclTest_Flags c;
    c.m_strLabel = "x";
    // Even an object compared with itself counts as changed once its string holds text.
    EXPECT_FALSE(type->CompareMembers(&c, &c));

    MXReflectedDataType* owner = MXDeclTest_NestedFirstCompared::GetReflectedDataType();
    MXDeclTest_NestedFirstCompared x;
    MXDeclTest_NestedFirstCompared y;
    // The difference lies inside an embedded object at offset 0, so the comparison has to descend
    // into it.
    y.m_Inner.m_ulY = 1;
    EXPECT_FALSE(owner->CompareMembers(&x, &y));
}

TEST(ReflectedDeclaration, CoreTypesDescribeTypeAndMemberRecords)
{
    // The system describes its own records: a type record is itself an object of the core type,
    // and its members are objects of the core member type.
    MXReflectedDataType* core = Reflection()->GetCoreType();
    MXReflectedDataType* member = Reflection()->GetCoreMemberType();
    EXPECT_STREQ(core->GetName(), "MXReflectedDataTypeImpl");
    EXPECT_STREQ(member->GetName(), "MXReflectedPrimitive");
    EXPECT_EQ(Reflection()->FindDataType("MXReflectedDataTypeImpl"), core);
    EXPECT_TRUE(core->IsDeclarationSealed());

    struct tExpected
    {
        const char* m_szName;
        int32_t m_iType;
        uint32_t m_ulWidth;
        MXReflectedDataType* m_pType;
    };
    // The two tables refer to each other: a type record points at member records, and a member
    // record points back at a type record through m_pPointerType. Both core types must exist
    // before either can be complete.
    const tExpected coreMembers[] = {
        {"m_ulSize", REFLECTED_UINT32, 4, nullptr},
        {"m_strName", REFLECTED_STRING, 32, nullptr},
        {"m_apMembers", REFLECTED_POINTER_ARRAY, 32, member},
    };
    const tExpected memberMembers[] = {
        {"m_strName", REFLECTED_STRING, 32, nullptr},   {"m_ulMemberSize", REFLECTED_UINT32, 4, nullptr},
        {"m_eType", REFLECTED_ENUM, 4, nullptr},        {"m_eChildType", REFLECTED_ENUM, 4, nullptr},
        {"m_ulOffset", REFLECTED_UINT32, 4, nullptr},   {"m_ulMemberIndex", REFLECTED_UINT32, 4, nullptr},
        {"m_pPointerType", REFLECTED_POINTER, 8, core},
    };
    // Generic because the two tables have different lengths. A failed fatal check returns from the
    // lambda alone, so the second table is still checked after the first fails.
    auto check = [](MXReflectedDataType* type, const auto& expected)
    {
        ASSERT_EQ(type->GetMemberCount(), std::size(expected));
        for (uint32_t i = 0; i < std::size(expected); ++i)
        {
            const MXReflectedPrimitive* record = type->GetMemberInfo(i);
            EXPECT_STREQ(record->GetName(), expected[i].m_szName);
            EXPECT_EQ(record->m_eType, expected[i].m_iType) << expected[i].m_szName;
            EXPECT_EQ(record->m_ulMemberSize, expected[i].m_ulWidth) << expected[i].m_szName;
            EXPECT_EQ(record->m_pPointerType, expected[i].m_pType) << expected[i].m_szName;
            EXPECT_EQ(record->m_pEnumConverter, nullptr);
        }
    };
    check(core, coreMembers);
    check(member, memberMembers);
    EXPECT_NE(core->GetMemberInfo(1)->GetAttribute<MXAttribute_DisplayNameFromMember>(), nullptr);

    // A type record reads its own name through the core type.
    std::string shown;
    // The object passed is a type record, which the core type reads like any other object: its
    // name member supplies the display name.
    core->GetDisplayName(shown, MXDeclTest_Sealed::GetReflectedDataType());
    EXPECT_EQ(shown, "MXDeclTest_Sealed");
}

TEST(ReflectedDeclarationDeathTest, BrokenDeclarationsStopTheProgram)
{
    struct tCase
    {
        const char* m_szWhat;
        // Kept as a function so that nothing runs while the table is built; the body is executed
        // later, inside a child process.
        std::function<void()> m_Run;
        const char* m_szMessage;
    };
    const tCase cases[] = {
        {"wrong width", [] { MXDeclTest_WrongWidth::GetReflectedDataType(); },
         "Reflection system - Member 'MXDeclTest_WrongWidth::m_dValue' of type '5' expected to be size 8 "
         "bytes but "
         "system would allocate 4 bytes"},
        {"enumeration of one byte", [] { MXDeclTest_SmallEnum::GetReflectedDataType(); },
         "Member 'MXDeclTest_SmallEnum::m_eSmall' of type '4' expected to be size 1 bytes but system would "
         "allocate 4 bytes"},
        {"nested type known by name only",
         []
         {
             // No declaration follows, so the nested type keeps width 0 and the stated 8 bytes
             // cannot match.
             MXReflectedDataType* forward = MXForwardDeclareReflectedDataType("MXDeclTest_NotYet");
             MXReflectedDataTypeBuilder builder("MXDeclTest_NotYetOwner", 16, nullptr);
             builder.FetchDataType();
             builder.AddMember(REFLECTED_NESTED, 0, forward, "m_NotYet", 8, 8, nullptr);
         },
         "Member 'MXDeclTest_NotYetOwner::m_NotYet' of type '1' expected to be size 8 bytes but system would "
         "allocate 0 bytes"},
        {"name key without GUID or index key", [] { MXDeclTest_NameKeyOnly::GetReflectedDataType(); },
         "XRef data type 'MXDeclTest_NameKeyOnly' didn't have a member of type 'MXGuid' tagged with "
         "'MXAttribute_XRefKey' - Check the reflection system registration"},
        {"builder never fetched",
         [] { MXReflectedDataTypeBuilder builder("MXDeclTest_Unfetched", 4, nullptr); },
         "Reflected data type 'MXDeclTest_Unfetched' has been constructed, but never fetched'"},
        {"null pointee",
         []
         {
             MXReflectedDataTypeBuilder builder("MXDeclTest_NullPointee", 8, nullptr);
             builder.FetchDataType();
             builder.AddMemberPointer(nullptr, "m_pWhat", 0, 8);
         },
         "Reflection system - Member 'MXDeclTest_NullPointee::m_pWhat' requires valid pointer reflection "
         "type."},
        {"null pointee of an array",
         []
         {
             MXReflectedDataTypeBuilder builder("MXDeclTest_NullArrayPointee", 32, nullptr);
             builder.FetchDataType();
             builder.AddMemberArrayPointer(nullptr, "m_apWhat", 0, 32);
         },
         "Member 'MXDeclTest_NullArrayPointee::m_apWhat' requires valid pointer reflection type."},
        {"dynamic pointer before its type member",
         []
         {
             MXReflectedDataTypeBuilder builder("MXDeclTest_Dynamic", 16, nullptr);
             builder.FetchDataType();
             // The member holding the type is named but has not been added yet. A dynamic pointer
             // needs it first, so that the pointee's type can be found through it.
             builder.AddMemberDynamicRefTypePointer("m_pData", "m_pDataType", 0);
         },
         "Failed to find ref type member 'm_pDataType' for dynamic refpointer 'MXDeclTest_Dynamic::m_pData'"},
        {"attribute for no member",
         []
         {
             MXReflectedDataTypeBuilder builder("MXDeclTest_NoMember", 8, nullptr);
             builder.FetchDataType();
             builder.AddMemberFloat("m_fA", 0, 4);
             // The type has one member, at offset 0, so nothing matches offset 4 or the given
             // name.
             builder.AddAttributeMember("m_fB", 4, new MXAttribute_ReadOnly());
         },
         "Reflection system - Member 'MXDeclTest_NoMember::m_fB' not found and attribute of type "
         "'MXAttribute_ReadOnly' could not yet be added."},
        {"null member attribute",
         []
         {
             MXReflectedDataTypeBuilder builder("MXDeclTest_NullAttribute", 8, nullptr);
             builder.FetchDataType();
             builder.AddAttributeMember("m_fA", 0, nullptr);
         },
         "Reflection system - Member 'MXDeclTest_NullAttribute::m_fA' requires valid attribute object."},
        {"null type attribute",
         []
         {
             MXReflectedDataTypeBuilder builder("MXDeclTest_NullTypeAttribute", 8, nullptr);
             builder.FetchDataType();
             builder.AddAttributeType(nullptr);
         },
         "Reflection system - Type 'MXDeclTest_NullTypeAttribute' requires valid attribute object."},
        {"member index out of range", [] { MXDeclTest_Inner::GetReflectedDataType()->GetMemberInfo(2); },
         "Specified invalid member index '2' for reflected data type 'MXDeclTest_Inner'"},
        {"XRef index without key",
         []
         {
             MXDeclTest_Inner inner;
             MXDeclTest_Inner::GetReflectedDataType()->SetXRefIndex(&inner, 0);
         },
         "Tried to instantiate an XREF object 'MXDeclTest_Inner', but no index was specified."},
    };
    // Declared up front because two cases use this type, and those are meant to fail in the call
    // under test and not during a first declaration.
    MXDeclTest_Inner::GetReflectedDataType();
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        // The statement runs in a child process, so a stopped program or a half-built type does
        // not affect the remaining cases. The child must exit with 255, and the message may appear
        // anywhere in its output, among the type names that declarations print.
        EXPECT_EXIT(
            {
                RedirectStdoutToStderr();
                c.m_Run();
            },
            testing::ExitedWithCode(255), testing::HasSubstr(c.m_szMessage));
    }
}

TEST(DeclarationDeathTest, AnUnfetchedBuilderThrowsToItsCallerWithTheExceptionSettingOn)
{
    // The same mistake as in the table above, but reported as an exception that the test can catch
    // in its own process. The braces end the builder's life inside the checked statement, and the
    // type name differs from the one used by the child-process case.
    MX_EXPECT_FATAL_THROWN(
        { MXReflectedDataTypeBuilder builder("MXDeclTest_UnfetchedThrown", 4, nullptr); },
        "Reflected data type 'MXDeclTest_UnfetchedThrown' has been constructed, but never fetched");
}
