/*
 * Tests the two-way lookup between enum values and names, with tables filled by specialisations of
 * MXEnumDeclaration. Each specialisation gives kCount and a Declare that adds names through
 * AddString, and constructing the enum's MXEnumConverter checks the result. Sound tables are
 * reached through the shared Get, while the broken ones are constructed as locals inside
 * EXPECT_EXIT, where the fatal exit ends a child process and not the test run.
 */
#include "Foundation/MXEnumConverter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Constant initialisation sets this to 0 before any dynamic initialiser runs, so the increment
// from a table built during static initialisation is not overwritten.
int g_iThreeDeclarations = 0;

enum eThree
{
    THREE_A,
    THREE_B,
    THREE_C,
};
// The enums without enumerators serve only as template arguments; their tables use plain numbers.
enum eNamedClosing
{
};
enum eNoZero
{
};
enum eOneTwice
{
};
enum eTwoMissing
{
};
enum eLastTwice
{
};
enum eZeroTwiceTwoMissing
{
};
} // namespace

template <> struct MXEnumDeclaration<eThree>
{
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table)
    {
        ++g_iThreeDeclarations;
        table.AddString(THREE_A, "THREE_A");
        table.AddString(THREE_B, "THREE_B");
        table.AddString(THREE_C, "THREE_C");
    }
};

// Values 0 and 1 fill kCount, and 2 names the closing slot just past them, which other tables
// leave undeclared.
template <> struct MXEnumDeclaration<eNamedClosing>
{
    static constexpr int32_t kCount = 2;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(0, "ZERO");
        table.AddString(1, "ONE");
        table.AddString(2, "ANY");
    }
};

// Only 1 and 2 are named for a kCount of 3. A gap at 0 is accepted and reads as "[NONE]", whereas
// the gap at 2 in eTwoMissing is fatal.
template <> struct MXEnumDeclaration<eNoZero>
{
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(1, "ONE");
        table.AddString(2, "TWO");
    }
};

// Five values, broken in the ways a table can be.
template <> struct MXEnumDeclaration<eOneTwice>
{
    static constexpr int32_t kCount = 5;
    static void Declare(MXEnumConverterBase& table)
    {
        for (uint32_t v : {0, 1, 2, 3, 4})
            table.AddString(v, "NAME");
        table.AddString(1, "AGAIN");
    }
};

template <> struct MXEnumDeclaration<eTwoMissing>
{
    static constexpr int32_t kCount = 5;
    static void Declare(MXEnumConverterBase& table)
    {
        for (uint32_t v : {0, 1, 3, 4})
            table.AddString(v, "NAME");
    }
};

// Repeating 4 with the same name ends in the constructor's completeness check, unlike the second
// name for 1 in eOneTwice, which AddString itself refuses.
template <> struct MXEnumDeclaration<eLastTwice>
{
    static constexpr int32_t kCount = 5;
    static void Declare(MXEnumConverterBase& table)
    {
        for (uint32_t v : {0, 1, 2, 3, 4, 4})
            table.AddString(v, "NAME");
    }
};

template <> struct MXEnumDeclaration<eZeroTwiceTwoMissing>
{
    static constexpr int32_t kCount = 5;
    static void Declare(MXEnumConverterBase& table)
    {
        for (uint32_t v : {0, 0, 1, 3, 4})
            table.AddString(v, "NAME");
    }
};

TEST(EnumConverter, NamesRoundTripAndGapsShowNone)
{
    // Built during static initialisation, before any test asked for it.
    EXPECT_EQ(g_iThreeDeclarations, 1);
    const MXEnumConverter<eThree>& three = MXEnumConverter<eThree>::Get();
    EXPECT_EQ(&three, &MXEnumConverter<eThree>::Get());
    EXPECT_EQ(g_iThreeDeclarations, 1);
    EXPECT_EQ(three.GetCount(), 3);
    // One string more than kCount: index 3 is the closing slot, "[NONE]" unless declared, while 4
    // lies past the table and gives "[ERROR]".
    ASSERT_EQ(three.GetNumStrings(), 4u);
    for (uint32_t value : {THREE_A, THREE_B, THREE_C})
    {
        uint32_t parsed = 99;
        ASSERT_TRUE(three.GetValue(three.GetString(value), parsed));
        EXPECT_EQ(parsed, value);
    }
    EXPECT_STREQ(three.GetString(THREE_B), "THREE_B");
    EXPECT_STREQ(three.GetString(3), "[NONE]");
    EXPECT_STREQ(three.GetString(4), "[ERROR]");
    // A failed lookup, a null name included, must leave the output as it was.
    uint32_t untouched = 99;
    EXPECT_FALSE(three.GetValue("THREE_D", untouched));
    EXPECT_FALSE(three.GetValue(nullptr, untouched));
    EXPECT_EQ(untouched, 99u);

    const MXEnumConverter<eNamedClosing>& closing = MXEnumConverter<eNamedClosing>::Get();
    EXPECT_STREQ(closing.GetString(2), "ANY");

    const MXEnumConverter<eNoZero>& noZero = MXEnumConverter<eNoZero>::Get();
    EXPECT_STREQ(noZero.GetString(0), "[NONE]");
    EXPECT_STREQ(noZero.GetString(2), "TWO");
    EXPECT_STREQ(noZero.GetString(3), "[NONE]");
}

using EnumConverterDeathTest = ::testing::Test;

TEST(EnumConverterDeathTest, BrokenTablesAreFatalWithTheirLocation)
{
    // The program-wide "file::function(line)" prefix, then the table's own text.
    const std::string addString = "Default::MXFoundation/src/foundation/"
                                  "MXEnumConverter::MXEnumConverterBase::AddString\\([0-9]+\\)\n\t";
    const std::string constructor = "Default::MXFoundation/api/public/Foundation/MXEnumConverter::"
                                    "MXEnumConverter<[^>]*%s>::MXEnumConverter\\([0-9]+\\)\n\t"
                                    "Failed to declare all strings in enum table";
    // Works on a copy, so the %s in the shared pattern is still there for the next call. For
    // eTwoMissing the type part becomes MXEnumConverter<[^>]*eTwoMissing>, which accepts whatever
    // qualification is printed before the name.
    auto inConstructorOf = [&](const char* name)
    {
        std::string text = constructor;
        return text.replace(text.find("%s"), 2, name);
    };
    // EXPECT_EXIT matches only what the child writes to stderr, so dup2 sends its stdout there as
    // well.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXEnumConverter<eOneTwice> table;
        },
        ::testing::ExitedWithCode(255), addString + "String 1 \\(AGAIN\\) already defined as NAME");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXEnumConverter<eTwoMissing> table;
        },
        ::testing::ExitedWithCode(255), inConstructorOf("eTwoMissing"));
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXEnumConverter<eLastTwice> table;
        },
        ::testing::ExitedWithCode(255), inConstructorOf("eLastTwice"));
    // The count comes out right here, yet value 2 has no name.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXEnumConverter<eZeroTwiceTwoMissing> table;
        },
        ::testing::ExitedWithCode(255), inConstructorOf("eZeroTwiceTwoMissing"));
}
