#include "Foundation/MXStringUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_map>

namespace
{
std::u16string Units(std::initializer_list<char16_t> units)
{
    return std::u16string(units);
}
} // namespace

// --- Paths --------------------------------------------------------------------------------------------

TEST(PathHelpers, Examples)
{
    using Helper = std::function<std::string(std::string)>;
    const Helper fileName = [](std::string p) { return MXGetPathFileName(p); };
    const Helper directory = [](std::string p) { return MXGetPathDirectory(p); };
    const Helper directoryOrEmpty = [](std::string p) { return MXGetPathDirectoryOrEmpty(p); };
    const Helper extension = [](std::string p) { return MXGetPathExtension(p); };
    const Helper removeExtension = [](std::string p) { return MXRemovePathExtension(p), p; };
    const Helper lower = [](std::string p) { return MXStringToLower(p), p; };
    const Helper normalize = [](std::string p) { return MXNormalizePath(p), p; };

    struct tCase
    {
        const char* m_szHelper;
        const Helper& m_Helper;
        std::string m_strIn;
        std::string m_strExpected;
    };
    const tCase cases[] = {
        {"file name", fileName, "a/b\\c/d", "c/d"}, // a '\' wins over a later '/'
        {"file name", fileName, "a/b/c", "c"},
        {"file name", fileName, "file", "file"},
        {"file name", fileName, "dir\\", ""},
        {"directory", directory, "a/b\\c/d", "a/b"},
        {"directory", directory, "a/b/c", "a/b"},
        {"directory", directory, "file", "file"},
        {"directory or empty", directoryOrEmpty, "x\\y.z", "x"},
        {"directory or empty", directoryOrEmpty, "file", ""},
        {"extension", extension, "dir.x\\file", "x\\file"}, // a '.' in a folder name counts
        {"extension", extension, "a\\b.tar.gz", "gz"},
        {"extension", extension, "a\\b", ""},
        {"remove extension", removeExtension, "a\\b.tar.gz", "a\\b.tar"},
        {"remove extension", removeExtension, "a\\b", "a\\b"},
        {"lower", lower, "AbZ\\\xC4\xD6.DDS", "abz\\\xC4\xD6.dds"}, // bytes of 0x80 and above stay
        {"normalize", normalize, "A\\b\\..\\c", "a\\c"},
        {"normalize", normalize, "a\\b\\c\\..\\..\\d", "a\\d"},
        {"normalize", normalize, "a\\b\\..", "a\\"},
        {"normalize", normalize, "X\\..\\Y\\..\\Z", "x\\..\\z"}, // only a step with a folder before it
        {"normalize", normalize, "\\..\\x", "\\..\\x"},
        {"normalize", normalize, "dir\\..\\x", "dir\\..\\x"},
        {"normalize", normalize, "ab", "ab"},
        // A name that begins with two dots is not a parent step: nothing of it is eaten.
        {"normalize", normalize, "a\\b\\..x", "a\\b\\..x"},
        {"normalize", normalize, "a\\b\\...\\c", "a\\b\\...\\c"},
        {"normalize", normalize, "a\\b\\..\\..x", "a\\..x"},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(c.m_Helper(c.m_strIn), c.m_strExpected) << c.m_szHelper << " of " << c.m_strIn;
}

// --- Text conversion ----------------------------------------------------------------------------------

TEST(TextConversion, Utf8ToWide)
{
    struct tCase
    {
        std::string m_strBytes;
        bool m_bConverts;
        std::u16string m_strUnits;
    };
    const tCase cases[] = {
        {"\x41\xC3\xA9\x42", true, Units({0x41, 0xE9, 0x42})},
        {"\xE2\x82\xAC", true, Units({0x20AC})},
        {"", true, Units({})},
        {"\xF0\x9F\x98\x80", true, Units({0xD83D, 0xDE00})}, // outside the basic plane: a pair
        {"\xF4\x8F\xBF\xBF", true, Units({0xDBFF, 0xDFFF})}, // U+10FFFF, the last character
        {"\xEF\xBF\xBF", true, Units({0xFFFF})},
        {"\x41\xFF\x42", false, {}},
        {"\x41\x80\x42", false, {}}, // continuation byte without lead
        {"\x41\xC3", false, {}},     // text ends inside a sequence
        {"\xE2\x82", false, {}},
        {"\xF0\x9F\x98", false, {}},
        {"\xC3\x41", false, {}}, // bad continuation byte
        {"\xE2\xC3\xA9", false, {}},
        // Overlong forms: each would turn into a character that a check on the bytes never saw.
        {"..\xC0\xAF", false, {}},   // '/'
        {"\xE0\x80\xAF", false, {}}, // '/'
        {"\xC1\x9C", false, {}},     // '\'
        {"a\xC0\x80"
         "b",
         false,
         {}},                                    // an embedded NUL
        {"\xF0\x82\x82\xAC", false, {}},         // the euro sign in four bytes
        {"\xED\xA0\x80", false, {}},             // an encoded surrogate half
        {"\xED\xA0\xBD\xED\xB8\x80", false, {}}, // a pair encoded half by half
        {"\xF4\x90\x80\x80", false, {}},         // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false, {}},
    };
    for (const tCase& c : cases)
    {
        const std::string bytes = ::testing::PrintToString(c.m_strBytes);
        std::u16string fromText = u"stale";
        std::u16string fromString = u"stale";
        EXPECT_EQ(MXUtf8ToWide(c.m_strBytes.c_str(), fromText), c.m_bConverts) << bytes;
        EXPECT_EQ(MXUtf8StringToWide(c.m_strBytes, fromString), c.m_bConverts) << bytes;
        // A failed conversion leaves nothing a caller could use as a cut-off text.
        EXPECT_EQ(fromText, c.m_strUnits) << bytes;
        EXPECT_EQ(fromString, c.m_strUnits) << bytes;
    }
}

TEST(TextConversion, WideToUtf8)
{
    struct tCase
    {
        std::u16string m_strUnits;
        bool m_bConverts;
        std::string m_strBytes;
    };
    const tCase cases[] = {
        {Units({0x20AC}), true, "\xE2\x82\xAC"},
        {Units({0x41, 0x7F}), true, "\x41\x7F"},
        {Units({0x80, 0x7FF}), true, "\xC2\x80\xDF\xBF"},
        {Units({0x800, 0xFFFF}), true, "\xE0\xA0\x80\xEF\xBF\xBF"},
        {Units({0xD83D, 0xDE00}), true, "\xF0\x9F\x98\x80"}, // a pair is one four-byte character
        {Units({0xD800, 0xDC00, 0x41}), true, "\xF0\x90\x80\x80\x41"},
        {Units({}), true, ""},
        {Units({0xD83D}), false, ""},         // lone high half at the end
        {Units({0xD83D, 0x41}), false, ""},   // high half before another character
        {Units({0x41, 0xDE00}), false, ""},   // lone low half
        {Units({0xDE00, 0xD83D}), false, ""}, // halves in the wrong order
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.m_strBytes));
        std::string fromText = "stale";
        std::string fromString = "stale";
        EXPECT_EQ(MXWideToUtf8(c.m_strUnits.c_str(), fromText), c.m_bConverts);
        EXPECT_EQ(MXWideStringToUtf8(c.m_strUnits, fromString), c.m_bConverts);
        EXPECT_EQ(fromText, c.m_strBytes);
        EXPECT_EQ(fromString, c.m_strBytes);
    }
    std::string none = "stale";
    EXPECT_TRUE(MXWideToUtf8(nullptr, none));
    EXPECT_EQ(none, "");
}

TEST(TextConversion, EveryCharacterSurvivesBothWays)
{
    // Every character of the basic plane and, as pairs, of all others; the surrogate range holds none.
    std::u16string every;
    for (uint32_t code = 1; code <= 0x10FFFF; ++code)
    {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        if (code < 0x10000)
        {
            every.push_back(static_cast<char16_t>(code));
        }
        else
        {
            every.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            every.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
    std::string utf8;
    ASSERT_TRUE(MXWideStringToUtf8(every, utf8));
    std::u16string back;
    ASSERT_TRUE(MXUtf8StringToWide(utf8, back));
    EXPECT_EQ(back, every);
}

TEST(TextConversion, WidenKeepsEachByteAsItsValue)
{
    EXPECT_EQ(MXWidenString("A\xE9\xFF"), Units({0x41, 0xE9, 0xFF}));
    EXPECT_EQ(MXWidenString(""), Units({}));
}

// --- Numbers ------------------------------------------------------------------------------------------

TEST(StringToUInt32, Examples)
{
    struct tCase
    {
        const char* m_szText;
        uint32_t m_ulExpected;
    };
    const tCase cases[] = {
        {"4294967295", 4294967295u},
        {"4294967296", 0},
        {"99999999999", 0},
        {"12abc", 12},
        {"+7", 7},
        {"-7", 0},
        {"2.5", 3},
        {"1e3", 1},
        {"", 0},
        {"+", 0},
        {"007", 7},
        {"3 4", 3},
        {".5", 1},
        {"12.49", 12},
        {"+4294967295.4", 4294967295u},
        {"4294967295.5", 0}, // rounds past the range
        {"-2.5", 0},
        {nullptr, 0},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(MXStringToUInt32(c.m_szText), c.m_ulExpected) << (c.m_szText ? c.m_szText : "(null)");
}

// --- Hashing ------------------------------------------------------------------------------------------

TEST(StringHash, Fnv1)
{
    EXPECT_EQ(MXHashStringFNV1(""), 0x811C9DC5u);
    EXPECT_EQ(MXHashStringFNV1("a"), 0x050C5D7Eu);
    EXPECT_EQ(MXHashStringFNV1("foobar"), 0x31F0B262u);
    EXPECT_EQ(MXHashStringFNV1("\xFF"), 0x050C5DE0u); // bytes are unsigned
    static_assert(MXHashStringFNV1("a") == 0x050C5D7Eu);

    std::unordered_map<std::string, int, MXStringHash, std::equal_to<>> map;
    map["MXGuid"] = 1;
    EXPECT_EQ(MXStringHash{}(std::string("MXGuid")), 0xE95E34B9u);
    EXPECT_EQ(map.count("MXGuid"), 1u);
    EXPECT_EQ(map.count(std::string_view("MXGUID")), 0u);
}
