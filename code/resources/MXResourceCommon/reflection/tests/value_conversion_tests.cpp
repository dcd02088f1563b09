// Reading a member value as another primitive type or as text, the member map between two types and the
// element helpers the archive reader relies on.
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXRelfectedDataTypeConverter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// The enumerators take the values 0 and 1. EnumerationsUseTheirNameTable reads 1 as a name and
// uses 2, 3 and 1000 as values that have none, so adding an enumerator shifts its expectations.
enum eConvTestState : int32_t
{
    CONVTEST_IDLE,
    CONVTEST_RUN,
};
} // namespace

template <> struct MXEnumDeclaration<eConvTestState>
{
    // Equals the number of names Declare adds. The value equal to this count, 2, reads as
    // "[NONE]", and values above it read as "[ERROR]".
    static constexpr int32_t kCount = 2;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(CONVTEST_IDLE, "CONVTEST_IDLE");
        table.AddString(CONVTEST_RUN, "CONVTEST_RUN");
    }
};

namespace
{
// Builds a member record by hand, without a declared type around it, so a test can treat any
// address as a member of the given code. The child type starts as REFLECTED_NONE; tests that need
// a child type, an enum table or a nested type set it on the returned record. The name matters to
// the tests that look for it in an error message.
std::unique_ptr<MXReflectedPrimitive> Record(eReflectedType code, const char* name = "m_Value")
{
    auto record = std::make_unique<MXReflectedPrimitive>();
    record->m_strName = name;
    record->m_eType = code;
    record->m_eChildType = REFLECTED_NONE;
    record->m_ulMemberSize = MXGetReflectedMemberWidth(code, 0, nullptr);
    return record;
}

// The temporary record is gone once the conversion statement ends. The text is written into the
// local string, so nothing returned depends on that record.
std::string AsText(eReflectedType code, const void* value)
{
    std::string text;
    Record(code)->GetAsDynamicString(value, &text);
    return text;
}

// Picks the getter that belongs to T at compile time, so one table of cases can be checked against
// every integer width. T must be one of the eight fixed-width integers, as the last branch takes
// whatever the others did not.
template <typename T> T AsInteger(eReflectedType code, const void* value)
{
    // Starting at zero means that an expected 0 covers both a conversion that wrote 0 and one that
    // left the output alone.
    T out{};
    auto record = Record(code);
    if constexpr (std::is_same_v<T, int8_t>)
        record->GetAsSignedInt8(value, &out);
    else if constexpr (std::is_same_v<T, uint8_t>)
        record->GetAsUnsignedInt8(value, &out);
    else if constexpr (std::is_same_v<T, int16_t>)
        record->GetAsSignedInt16(value, &out);
    else if constexpr (std::is_same_v<T, uint16_t>)
        record->GetAsUnsignedInt16(value, &out);
    else if constexpr (std::is_same_v<T, int32_t>)
        record->GetAsSignedInt32(value, &out);
    else if constexpr (std::is_same_v<T, uint32_t>)
        record->GetAsUnsignedInt32(value, &out);
    else if constexpr (std::is_same_v<T, int64_t>)
        record->GetAsSignedInt64(value, &out);
    else
        record->GetAsUnsignedInt64(value, &out);
    return out;
}
} // namespace

// Text behaves as if it were first read as a number that must fit an unsigned 32-bit integer and
// then cut to the target's width. "-5" and "4294967296" lie outside that range and "abc" is no
// number, so they give 0 for every target. "3.6" gives 4, whereas a float member is truncated.
// "300" is 0x12C, whose low byte 0x2C is the 44 seen in both 8-bit columns.
TEST(ValueConversion, TextReadAsIntegersOfEveryWidth)
{
    struct tCase
    {
        const char* m_szText;
        // One expected value per target width. All are held as int64_t so that signed and unsigned
        // results share a table, which is why the uint64_t result is cast before it is compared.
        int64_t m_iInt8, m_iUInt8, m_iInt16, m_iUInt16, m_iInt32, m_iUInt32, m_iInt64, m_iUInt64;
    };
    const tCase cases[] = {
        {"-5", 0, 0, 0, 0, 0, 0, 0, 0},
        {"3.6", 4, 4, 4, 4, 4, 4, 4, 4},
        {"4294967296", 0, 0, 0, 0, 0, 0, 0, 0},
        // High bits are dropped, 64-bit targets keep the 32-bit value.
        {"4294967295", -1, 255, -1, 65535, -1, 4294967295, 4294967295, 4294967295},
        {"300", 44, 44, 300, 300, 300, 300, 300, 300},
        {"abc", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const tCase& c : cases)
    {
        // A REFLECTED_STRING member is a std::string object, so the getter needs the address of
        // one and not that of the characters in the table.
        const std::string text = c.m_szText;
        EXPECT_EQ(AsInteger<int8_t>(REFLECTED_STRING, &text), c.m_iInt8) << c.m_szText;
        EXPECT_EQ(AsInteger<uint8_t>(REFLECTED_STRING, &text), c.m_iUInt8) << c.m_szText;
        EXPECT_EQ(AsInteger<int16_t>(REFLECTED_STRING, &text), c.m_iInt16) << c.m_szText;
        EXPECT_EQ(AsInteger<uint16_t>(REFLECTED_STRING, &text), c.m_iUInt16) << c.m_szText;
        EXPECT_EQ(AsInteger<int32_t>(REFLECTED_STRING, &text), c.m_iInt32) << c.m_szText;
        EXPECT_EQ(AsInteger<uint32_t>(REFLECTED_STRING, &text), c.m_iUInt32) << c.m_szText;
        EXPECT_EQ(AsInteger<int64_t>(REFLECTED_STRING, &text), c.m_iInt64) << c.m_szText;
        EXPECT_EQ(static_cast<int64_t>(AsInteger<uint64_t>(REFLECTED_STRING, &text)), c.m_iUInt64)
            << c.m_szText;
    }
    // An inline static string without terminator is read only up to the member's width.
    const char inlineText[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(AsInteger<uint32_t>(REFLECTED_STATIC_STRING, inlineText), 12345678u);
}

// The kind of source decides what happens to a value that does not fit. Integer members saturate
// at the limits of the target, while real members are truncated toward zero and then keep only
// their low bits. So 300 read as uint8_t gives 255 from an int32_t, but 300.7f gives 300 - 256 =
// 44.
TEST(ValueConversion, NumbersBetweenWidthsSaturateOrTruncate)
{
    const float f300 = 300.7f;
    const float fNegative = -3.9f;
    const double dHuge = 1e30;
    const double dTop = 18446744073709551615.0; // rounds to 2^64: outside every 64-bit integer
    // This is 1.5 times 2^63, or 13835058055282163712: too large for int64_t but still below 2^64,
    // and exactly representable as a double. It shows that unsigned targets may use the upper half
    // of their range.
    const double dHigh = 9223372036854775808.0 * 1.5;
    const int32_t i300 = 300, iMinus3 = -3;
    const uint32_t u3000000000 = 3000000000u;
    const uint16_t u40000 = 40000;
    const int64_t iVeryNegative = -100000;
    const uint64_t uqHuge = 0xFFFFFFFFFFFFFFFFull;
    const MXGuid guid{77, 99};

    EXPECT_EQ(AsInteger<uint8_t>(REFLECTED_FLOAT, &f300), 44);
    EXPECT_EQ(AsInteger<int32_t>(REFLECTED_FLOAT, &fNegative), -3);
    EXPECT_EQ(AsInteger<uint8_t>(REFLECTED_FLOAT, &fNegative), 253); // truncated to -3, then the low bits
    // A real outside the 64-bit range gives 0 and does not saturate, unlike the integer sources
    // below.
    EXPECT_EQ(AsInteger<int64_t>(REFLECTED_DOUBLE, &dHuge), 0);
    EXPECT_EQ(AsInteger<uint64_t>(REFLECTED_DOUBLE, &dTop), 0u);
    EXPECT_EQ(AsInteger<uint64_t>(REFLECTED_DOUBLE, &dHigh), 13835058055282163712ull);
    EXPECT_EQ(AsInteger<uint8_t>(REFLECTED_INT32, &i300), 255);
    // The same -3 gives 0 for an unsigned target and stays -3 for a signed one, because the limits
    // come from the target type.
    EXPECT_EQ(AsInteger<uint8_t>(REFLECTED_INT32, &iMinus3), 0);
    EXPECT_EQ(AsInteger<int8_t>(REFLECTED_INT32, &iMinus3), -3);
    EXPECT_EQ(AsInteger<int32_t>(REFLECTED_UINT32, &u3000000000), 2147483647);
    EXPECT_EQ(AsInteger<int16_t>(REFLECTED_UINT16, &u40000), 32767);
    EXPECT_EQ(AsInteger<int16_t>(REFLECTED_INT64, &iVeryNegative), -32768);
    EXPECT_EQ(AsInteger<int64_t>(REFLECTED_UINT64, &uqHuge), INT64_MAX);
    // A GUID read as an integer yields its first half, here 77; the 99 in the second half is not
    // used.
    EXPECT_EQ(AsInteger<uint16_t>(REFLECTED_GUID, &guid), 77);

    // Enumerations keep their value only at 32 bits.
    const uint32_t enumValue = 0x80000001u;
    EXPECT_EQ(AsInteger<int32_t>(REFLECTED_ENUM, &enumValue), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(AsInteger<uint32_t>(REFLECTED_ENUM, &enumValue), 0x80000001u);
    // Neither a narrower nor a wider target receives the enumeration value: both end at 0, though
    // the 64-bit one would have room for it.
    EXPECT_EQ(AsInteger<uint8_t>(REFLECTED_ENUM, &enumValue), 0);
    EXPECT_EQ(AsInteger<int64_t>(REFLECTED_ENUM, &enumValue), 0);

    // Reals from integers and text.
    float f = 1.0f;
    // The largest uint64_t has no exact float form and rounds to 2^64, hence the comparison with a
    // tolerance.
    Record(REFLECTED_UINT64)->GetAsFloat(&uqHuge, &f);
    EXPECT_FLOAT_EQ(f, 18446744073709551615.0f);
    // The smallest normal float is about 1.18e-38 and the largest about 3.4e38, so these two texts
    // lie just outside the range on either side.
    const std::string tiny = "1e-39";
    const std::string big = "1e39";
    const std::string normal = "-2.5";
    Record(REFLECTED_STRING)->GetAsFloat(&tiny, &f);
    // f still held 2^64 from the read before, so this zero was written by the conversion.
    EXPECT_EQ(f, 0.0f);
    Record(REFLECTED_STRING)->GetAsFloat(&big, &f);
    EXPECT_EQ(f, 0.0f);
    Record(REFLECTED_STRING)->GetAsFloat(&normal, &f);
    EXPECT_EQ(f, -2.5f);
    double d = 0.0;
    Record(REFLECTED_STRING)->GetAsDouble(&tiny, &d);
    EXPECT_DOUBLE_EQ(d, 1e-39); // doubles are not range-checked
    // Narrowing a double member has no range check such as the one for text: 1e300 becomes
    // infinity and not 0.
    const double dBeyondFloat = 1e300;
    Record(REFLECTED_DOUBLE)->GetAsFloat(&dBeyondFloat, &f);
    EXPECT_TRUE(std::isinf(f));
    // A colour read as one real gives its first channel scaled to the range 0 to 1: 51 / 255 =
    // 0.2.
    const uint8_t colour[4] = {51, 0, 0, 0};
    Record(REFLECTED_COLOR)->GetAsFloat(colour, &f);
    EXPECT_FLOAT_EQ(f, 0.2f);
}

// Checks the text written for each kind of member and, for colours, vectors, GUIDs and wide text,
// that reading text gives the value back. Vectors use six decimals, so the values here are ones
// that survive that format unchanged.
TEST(ValueConversion, TextFormsRoundTrip)
{
    const uint8_t colour[4] = {10, 20, 30, 40};
    EXPECT_EQ(AsText(REFLECTED_COLOR, colour), "10,20,30,40");
    const std::string colourText = "10,20,30,40";
    uint8_t colourBack[4] = {};
    // The getter returns null although it succeeds: a pointer comes back only when the member
    // already holds the requested form, and here the result exists only in colourBack.
    EXPECT_EQ(Record(REFLECTED_STRING)->GetAsColor(&colourText, colourBack), nullptr);
    EXPECT_EQ(std::memcmp(colourBack, colour, 4), 0);

    const MXVector3 v3(1.0f, 2.0f, 3.0f);
    const std::string v3Text = AsText(REFLECTED_VECTOR3, &v3);
    EXPECT_EQ(v3Text, "1.000000,2.000000,3.000000");
    MXVector3 v3Back;
    Record(REFLECTED_STRING)->GetAsVector3(&v3Text, &v3Back);
    EXPECT_EQ(v3Back.x, 1.0f);
    EXPECT_EQ(v3Back.y, 2.0f);
    EXPECT_EQ(v3Back.z, 3.0f);
    // Reading three components into a two-component vector uses the first two and ignores the
    // rest.
    MXVector2 v2Back;
    Record(REFLECTED_STRING)->GetAsVector2(&v3Text, &v2Back);
    EXPECT_EQ(v2Back.x, 1.0f);
    EXPECT_EQ(v2Back.y, 2.0f);
    // Components the text does not give keep what the caller had.
    MXVector4 v4Back(9.0f, 9.0f, 9.0f, 7.0f);
    Record(REFLECTED_STRING)->GetAsVector4(&v3Text, &v4Back);
    EXPECT_EQ(v4Back.z, 3.0f);
    EXPECT_EQ(v4Back.w, 7.0f);

    // Each half is printed as an unsigned decimal number. Both have their top bit set, so a signed
    // conversion on either way would show up as a minus sign or a changed value.
    const MXGuid guid{0xFEDCBA9876543210ull, 18446744073709551615ull};
    const std::string guidText = AsText(REFLECTED_GUID, &guid);
    EXPECT_EQ(guidText, "18364758544493064720,18446744073709551615");
    MXGuid guidBack;
    Record(REFLECTED_STRING)->GetAsGuid(&guidText, &guidBack);
    EXPECT_EQ(guidBack, guid);

    // Both 64-bit values exceed 32 bits, so a conversion through a narrower type would change the
    // text. The int8_t below must come out as a number and not as a character.
    const int64_t i64 = -9000000000;
    const uint64_t u64 = 9000000000;
    const int8_t i8 = -7;
    const uint16_t u16 = 65535;
    const float f = 0.5f;
    const double dbl = -1.25;
    EXPECT_EQ(AsText(REFLECTED_INT64, &i64), "-9000000000");
    EXPECT_EQ(AsText(REFLECTED_UINT64, &u64), "9000000000");
    EXPECT_EQ(AsText(REFLECTED_INT8, &i8), "-7");
    EXPECT_EQ(AsText(REFLECTED_UINT16, &u16), "65535");
    EXPECT_EQ(AsText(REFLECTED_FLOAT, &f), "0.500000");
    EXPECT_EQ(AsText(REFLECTED_DOUBLE, &dbl), "-1.250000");

    // Wide text goes through UTF-8.
    const std::string accented = "caf\xC3\xA9";
    std::u16string wide;
    Record(REFLECTED_STRING)->GetAsDynamicWString(&accented, &wide);
    EXPECT_EQ(wide, u"caf\u00E9");
    // A wide string member can hand out its own characters, so the pointer must be that of the
    // string itself and not of a copy.
    EXPECT_EQ(Record(REFLECTED_WIDE_STRING)->GetAsStaticWString(&wide), wide.c_str());
}

// Covers both text getters with a name table and without one. Value 1 has a name, 2 equals the
// declared count, and 3 and 1000 lie beyond it.
TEST(ValueConversion, EnumerationsUseTheirNameTable)
{
    auto record = Record(REFLECTED_ENUM);
    // Record leaves the table out, so it is attached by hand.
    record->m_pEnumConverter = &MXEnumConverter<eConvTestState>::Get();
    // Too short for the expected names: "[ERROR]" alone needs eight bytes. The static getter
    // therefore has to answer with its returned pointer and not through this buffer.
    char unused[4];
    const uint32_t values[] = {1, 2, 3, 1000};
    const char* expected[] = {"CONVTEST_RUN", "[NONE]", "[ERROR]", "[ERROR]"};
    for (std::size_t i = 0; i < std::size(values); ++i)
    {
        std::string text;
        record->GetAsDynamicString(&values[i], &text);
        EXPECT_EQ(text, expected[i]) << values[i];
        EXPECT_STREQ(record->GetAsStaticString(&values[i], unused), expected[i]) << values[i];
    }
    // Without a table the number itself is printed, and as a signed one: 0xFFFFFFFE becomes "-2".
    // The static getter has no name to point at and returns null.
    record->m_pEnumConverter = nullptr;
    const uint32_t negative = 0xFFFFFFFEu;
    std::string text;
    record->GetAsDynamicString(&negative, &text);
    EXPECT_EQ(text, "-2");
    EXPECT_EQ(record->GetAsStaticString(&negative, unused), nullptr);
}

TEST(ValueConversion, VectorsAndColours)
{
    // Components are clamped to the range 0 to 1 and scaled by 255, with the fraction cut off: 1.5
    // gives 255, -0.5 gives 0, and 0.5 gives 127.5 and so 127.
    const MXVector4 bright(1.5f, -0.5f, 0.5f, 1.0f);
    uint8_t colour[4] = {};
    Record(REFLECTED_VECTOR4)->GetAsColor(&bright, colour);
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[1], 0);
    EXPECT_EQ(colour[2], 127);
    EXPECT_EQ(colour[3], 255);

    const MXVector2 flat(0.0f, 1.0f);
    Record(REFLECTED_VECTOR2)->GetAsColor(&flat, colour);
    EXPECT_EQ(colour[0], 0);
    EXPECT_EQ(colour[3], 255);

    // A plain number is clamped to 255, and red and blue both receive it. Into a vector, as the
    // end of this test shows, a scalar goes to x while y becomes 0.
    const int32_t level = 300;
    Record(REFLECTED_INT32)->GetAsColor(&level, colour);
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[2], 255);

    const uint8_t rgba[4] = {255, 0, 51, 0};
    // The nines are a marker: a component still at 9 after the call would not have been written.
    MXVector3 fromColour(9.0f, 9.0f, 9.0f);
    Record(REFLECTED_COLOR)->GetAsVector3(rgba, &fromColour);
    EXPECT_EQ(fromColour.x, 1.0f);
    EXPECT_EQ(fromColour.y, 0.0f);
    EXPECT_FLOAT_EQ(fromColour.z, 0.2f);

    const MXVector2 small(4.0f, 5.0f);
    MXVector4 widened(9.0f, 9.0f, 9.0f, 9.0f);
    // Components missing from a shorter vector member are set to zero. Text with too few
    // components differs, as TextFormsRoundTrip shows: there the caller's value stays.
    Record(REFLECTED_VECTOR2)->GetAsVector4(&small, &widened);
    EXPECT_EQ(widened.y, 5.0f);
    EXPECT_EQ(widened.z, 0.0f);
    EXPECT_EQ(widened.w, 0.0f);

    const double scalar = 2.5;
    MXVector3 fromScalar(9.0f, 9.0f, 9.0f);
    Record(REFLECTED_DOUBLE)->GetAsVector3(&scalar, &fromScalar);
    EXPECT_EQ(fromScalar.x, 2.5f);
    EXPECT_EQ(fromScalar.y, 0.0f);
}

// When the member's storage already starts with the requested form, the getter returns its
// address, and the output may then be null. Callers can use this to avoid a copy, but the pointer
// lives only as long as the member.
TEST(ValueConversion, ValueOfTheRequestedFormIsReturnedItself)
{
    const MXVector3 v(1.0f, 2.0f, 3.0f);
    float first = 0.0f;
    // With an output given, both happen: the address of x is returned and its value is written.
    EXPECT_EQ(Record(REFLECTED_VECTOR3)->GetAsFloat(&v, &first), &v.x);
    EXPECT_EQ(first, 1.0f);
    // A three-component vector begins with a valid two-component one, so its own address is
    // returned. It has no fourth component, so the request for a four-component vector below gives
    // null.
    EXPECT_EQ(static_cast<const void*>(Record(REFLECTED_VECTOR3)->GetAsVector2(&v, nullptr)), &v);
    EXPECT_EQ(Record(REFLECTED_VECTOR3)->GetAsVector4(&v, nullptr), nullptr);
    const uint32_t enumValue = 3;
    EXPECT_EQ(Record(REFLECTED_ENUM)->GetAsUnsignedInt32(&enumValue, nullptr), &enumValue);
    const std::string text = "x";
    EXPECT_EQ(Record(REFLECTED_STRING)->GetAsDynamicString(&text, nullptr), &text);
    // Without out and without a value of the requested form nothing happens.
    EXPECT_EQ(Record(REFLECTED_STRING)->GetAsFloat(&text, nullptr), nullptr);
}

// Each block runs in a child process that must end with code 255. Only the child's stderr is
// matched, so dup2 first joins stdout to it, and the message is found whichever stream it is
// printed on.
TEST(ValueConversionDeathTest, UnsupportedCodesStopNamingTheConversion)
{
    const MXArray<float> array;
    const std::string text;
    // The output is null here, and the call must still stop: an unsupported code is an error even
    // if no result was asked for.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            Record(REFLECTED_ARRAY, "m_afList")->GetAsColor(&array, nullptr);
        },
        testing::ExitedWithCode(255), "GetAsColor.*Unknown type to convert for property m_afList");
    // Integer reads report the name of a shared helper and not that of the getter called, so the
    // pattern differs from the other two.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            int32_t out = 0;
            Record(REFLECTED_POINTER_ARRAY, "m_apList")->GetAsSignedInt32(&array, &out);
        },
        testing::ExitedWithCode(255),
        "MXReflectedDataType_ConvertHelper.*Unknown type to convert for property m_apList");
    // A dynamic string converts to wide text, as TextFormsRoundTrip shows, but an inline static
    // string has no such conversion.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::u16string out;
            Record(REFLECTED_STATIC_STRING, "m_szTag")->GetAsDynamicWString(&text, &out);
        },
        testing::ExitedWithCode(255), "GetAsDynamicWString.*Unknown type to convert for property m_szTag");
}

namespace
{
// The source side of the member map, and also the element type and nested type used by the
// construction test. Its string member makes a real constructor and destructor necessary.
struct MXConvTest_Old
{
    MX_DECLARE_REFLECTED_TYPE(MXConvTest_Old)
    float m_fSpeed = 0.0f;
    uint32_t m_ulGone = 0;
    std::string m_strName;
};

// The target side of the member map. It shares only m_strName with the old type, at another
// position, and its two arrays serve the element width test.
struct MXConvTest_New
{
    MX_DECLARE_REFLECTED_TYPE(MXConvTest_New)
    std::string m_strName;
    uint32_t m_ulSpeed = 0;
    uint32_t m_ulAdded = 0;
    MXArray<MXConvTest_Old> m_aOld;
    MXArray<std::string> m_astrNames;
};
} // namespace

// The order of these calls gives the member indices: m_fSpeed 0, m_ulGone 1, m_strName 2.
// MemberMapMatchesNamesExactly refers to them by number.
MX_IMPLEMENT_REFLECTED_TYPE(MXConvTest_Old, declaration)
{
    MX_MEMBER(declaration, m_fSpeed);
    MX_MEMBER(declaration, m_ulGone);
    MX_MEMBER(declaration, m_strName);
}

// m_strName has index 0 here, and the arrays have 3 and 4, which
// ElementWidthsAndDefaultConstruction asks for by number. A member inserted before them moves
// those indices.
MX_IMPLEMENT_REFLECTED_TYPE(MXConvTest_New, declaration)
{
    MX_MEMBER(declaration, m_strName);
    // Names match exactly: a different letter case is another member.
    declaration.Member(&MXConvTest_New::m_ulSpeed, "m_fspeed");
    MX_MEMBER(declaration, m_ulAdded);
    MX_MEMBER(declaration, m_aOld);
    MX_MEMBER(declaration, m_astrNames);
}

// The map gives, for each source member, the index of the target member of the same name, or -1 if
// there is none.
TEST(ValueConversion, MemberMapMatchesNamesExactly)
{
    MXReflectedDataType* oldType = MXConvTest_Old::GetReflectedDataType();
    MXReflectedDataType* newType = MXConvTest_New::GetReflectedDataType();
    const MXRelfectedDataTypeConverter map(oldType, newType);
    // An assertion and not an expectation, since the reads below need three entries.
    ASSERT_EQ(map.GetSourceCount(), 3u);
    // m_fSpeed finds no partner because the target registers "m_fspeed". m_strName, at source
    // index 2, is found at target index 0 even though the positions differ.
    EXPECT_EQ(map.GetTargetIndex(0), -1);
    EXPECT_EQ(map.GetTargetIndex(1), -1);
    EXPECT_EQ(map.GetTargetIndex(2), 0);
    const MXRelfectedDataTypeConverter identity(newType, newType);
    for (uint32_t i = 0; i < identity.GetSourceCount(); ++i)
        EXPECT_EQ(identity.GetTargetIndex(i), static_cast<int32_t>(i));

    // A null type on either side is a fatal error; here it is the target.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXRelfectedDataTypeConverter broken(oldType, nullptr);
        },
        testing::ExitedWithCode(255), "Failed to supply both types for conversion");
}

TEST(ValueConversion, ElementWidthsAndDefaultConstruction)
{
    const MXReflectedDataType* newType = MXConvTest_New::GetReflectedDataType();
    const MXReflectedPrimitive* nestedArray = newType->GetMemberInfo(3);
    const MXReflectedPrimitive* stringArray = newType->GetMemberInfo(4);
    EXPECT_EQ(GetChildMemberSize(*nestedArray), sizeof(MXConvTest_Old));
    // 32 bytes is the size of std::string in 64-bit libstdc++, and the wide string below has the
    // same size there. Another standard library can need other numbers.
    EXPECT_EQ(GetChildMemberSize(*stringArray), 32u);

    // The record stays an array throughout; only its child type changes, and that alone decides
    // the element width.
    auto record = Record(REFLECTED_ARRAY);
    const std::pair<eReflectedType, uint32_t> widths[] = {
        {REFLECTED_ENUM, 4},  {REFLECTED_VECTOR2, 8}, {REFLECTED_VECTOR3, 12}, {REFLECTED_GUID, 16},
        {REFLECTED_INT16, 2}, {REFLECTED_UINT8, 1},   {REFLECTED_DOUBLE, 8},   {REFLECTED_WIDE_STRING, 32},
    };
    for (const auto& [child, width] : widths)
    {
        record->m_eChildType = child;
        EXPECT_EQ(GetChildMemberSize(*record), width) << child;
    }
    // The child type is changed in the child process only, so the record of this test is not
    // affected.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            record->m_eChildType = REFLECTED_ARRAY;
            GetChildMemberSize(*record);
        },
        testing::ExitedWithCode(255), "Arrays of arrays not allowed");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            record->m_eChildType = REFLECTED_PLAIN8;
            GetChildMemberSize(*record);
        },
        testing::ExitedWithCode(255), "Unknown type");

    // Nested objects get their constructor, strings an empty text, plain values are left alone.
    alignas(MXConvTest_Old) std::byte storage[sizeof(MXConvTest_Old)];
    // Filled with a pattern that is neither 0.0f nor an empty string, so the checks below hold
    // only if the constructor really ran.
    std::memset(storage, 0xAB, sizeof(storage));
    auto nested = Record(REFLECTED_NESTED);
    // A nested member finds the constructor to run through this type, which Record does not set.
    nested->m_pPointerType = MXConvTest_Old::GetReflectedDataType();
    DoDefaultConstructor(storage, *nested);
    auto* constructed = reinterpret_cast<MXConvTest_Old*>(storage);
    EXPECT_EQ(constructed->m_fSpeed, 0.0f);
    EXPECT_TRUE(constructed->m_strName.empty());
    // The object was built inside raw bytes, so no destructor runs for it by itself; this call
    // releases what its string holds.
    constructed->~MXConvTest_Old();

    uint32_t plain = 0xABABABAB;
    DoDefaultConstructor(&plain, *Record(REFLECTED_UINT32));
    EXPECT_EQ(plain, 0xABABABABu);
    // A pointer member is neither left alone like a plain value nor constructed: asking for it is
    // a fatal error.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            DoDefaultConstructor(&plain, *Record(REFLECTED_POINTER));
        },
        testing::ExitedWithCode(255), "Didn't implement a type for basic object construction");
}
