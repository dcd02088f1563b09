/*
 * Checks how MXToolbox reads two integers from an XML node and how it reports parse failures.
 * Table rows run through one loop: the text is copied, parsed into a fresh document, and the
 * outcome is compared with the row. A failed ParseXml leaves either one warning with an excerpt
 * or, when the caller passes an error object, a message and offset there. Parsing directly on the
 * document, without ParseXml, is fatal instead.
 */
#include "MXIOTestSupport.h"
#include "Toolbox/MXToolbox.h"

#include <gmock/gmock.h>

namespace
{
TEST(LoadVector, ReadsXAndYAttributes)
{
    struct tCase
    {
        const char* m_szXml;
        bool m_bResult;
        int32_t m_aExpected[2];
        const char* m_szWarning;
    };
    // Attribute order does not matter, and numbers are read leniently: an empty x gives 0 and
    // "7abc" gives 7. With y missing, the x of 12 is not kept; both components come back 0.
    const tCase cases[] = {
        {R"(<WorldExtents x="12" y="-3"/>)", true, {12, -3}, nullptr},
        {R"(<WorldExtents x="" y="7abc"/>)", true, {0, 7}, nullptr},
        {R"(<WorldExtents y="5" x="+8"/>)", true, {8, 5}, nullptr},
        {R"(<WorldExtents x="12"/>)", false, {0, 0}, "Incomplete read vector."},
        {R"(<WorldExtents/>)", false, {0, 0}, "Incomplete read vector."},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szXml);
        // rapidxml parses in place and its nodes point into this buffer, so each row needs a
        // writable copy, declared before the document to outlive it.
        std::string text = c.m_szXml;
        rapidxml::xml_document<char> document;
        ASSERT_TRUE(MXToolbox::ParseXml(document, text.data()));
        tWarningRecorder warnings;
        // Starting from 99 shows that the zeros of a failed read are written by LoadVector, not
        // left over.
        int32_t vector[2] = {99, 99};
        EXPECT_EQ(MXToolbox::LoadVector(document.first_node(), vector), c.m_bResult);
        EXPECT_THAT(vector, ::testing::ElementsAre(c.m_aExpected[0], c.m_aExpected[1]));
        if (c.m_szWarning)
            EXPECT_TRUE(warnings.Contains(c.m_szWarning));
        else
            EXPECT_TRUE(warnings.Messages().empty());
    }

    tWarningRecorder warnings;
    int32_t vector[2] = {1, 1};
    EXPECT_FALSE(MXToolbox::LoadVector(nullptr, vector));
    EXPECT_THAT(vector, ::testing::ElementsAre(0, 0));
    EXPECT_TRUE(warnings.Contains("Node for vector not found."));
}

// 100 characters of good XML, then an attribute without quotes and a long tail.
std::string BrokenAfter100()
{
    // The opening tag is 20 characters; 18 fillers of 4 bring it to 92, and 3 spaces pad it to 95.
    // The 5 characters of "<x a=" then put the unquoted value at offset 100.
    std::string text = "<world name=\"north\">";
    while (text.size() + 4 <= 95)
        text += "<a/>";
    text.resize(95, ' ');
    return text + "<x a=0123456789abcdefghijklmnopqrstuvwxyz/></world>";
}

TEST(ParseXml, MalformedTextIsAWarningWithAnExcerpt)
{
    struct tCase
    {
        std::string m_strXml;
        const char* m_szExpected;
    };
    // The last five rows break no tag but lack exactly one root element. With two roots the
    // excerpt is only the second one's name, 'b', though an attribute follows it.
    const tCase cases[] = {
        {BrokenAfter100(), "Parse error : expected ' or \" with '0123456789abcdefghijklmnopqrst'$"},
        {"<a><b></a>", "Parse error : .* with '.*'"},
        {"<a>&#xZZ;</a>", "Parse error : .* with '.*'"},
        {"<a", "Parse error : .* with ''"},
        {"<a><b></c></a>", "Parse error : invalid closing tag name with '></a>'$"},
        {"<a><b></b></B>", "Parse error : invalid closing tag name with '>'$"},
        {"<a/><b x=\"1\"/>", "Parse error : expected only one root element with 'b'$"},
        {"<a/>\n<!-- c --><a/>", "Parse error : expected only one root element with 'a'$"},
        {"", "Parse error : expected a root element with ''$"},
        {" \r\n ", "Parse error : expected a root element with ''$"},
        {"<?xml version=\"1.0\"?><!-- cut off here -->", "Parse error : expected a root element with ''$"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_strXml);
        std::string text = c.m_strXml;
        rapidxml::xml_document<char> document;
        tWarningRecorder warnings;
        EXPECT_FALSE(MXToolbox::ParseXml(document, text.data()));
        EXPECT_EQ(document.first_node(), nullptr) << "no half-built tree";
        ASSERT_EQ(warnings.Messages().size(), 1u);
        EXPECT_THAT(warnings.Messages()[0], ::testing::ContainsRegex(c.m_szExpected));
    }

    // The excerpt holds exactly 30 characters of the text from the error on.
    std::string text = BrokenAfter100();
    rapidxml::xml_document<char> document;
    tWarningRecorder warnings;
    EXPECT_FALSE(MXToolbox::ParseXml(document, text.data()));
    const std::string& message = warnings.Messages().at(0);
    const std::size_t open = message.find(" with '");
    ASSERT_NE(open, std::string::npos);
    // Taking off the 7 characters of " with '" and the closing quote leaves the excerpt alone.
    EXPECT_EQ(message.size() - (open + 7) - 1, 30u) << message;

    // The parser stays usable after a failure.
    std::string good = "<ok/>";
    EXPECT_TRUE(MXToolbox::ParseXml(document, good.data()));
    EXPECT_STREQ(document.first_node()->name(), "ok");
}

TEST(ParseXml, AFailureAskedForGoesToTheCallerWithItsOffsetInsteadOfAWarning)
{
    struct tCase
    {
        std::string m_strXml;
        std::size_t m_ulOffset;
    };
    // Offsets count from 0. In the first row "<a>" and the newline take 4 characters, the indent 2
    // and "<b x=" 5, so the unquoted 1 is at 11; in the second, 10 is the > of the wrong closing
    // tag.
    const tCase cases[] = {
        {"<a>\n  <b x=1/>\n</a>", 11},
        {"<a>\n<b></c></a>", 10},
        {"", 0},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_strXml);
        std::string text = c.m_strXml;
        rapidxml::xml_document<char> document;
        tWarningRecorder warnings;
        MXToolbox::tXmlParseError error;
        EXPECT_FALSE(MXToolbox::ParseXml(document, text.data(), &error));
        EXPECT_TRUE(warnings.Messages().empty());
        EXPECT_FALSE(error.m_strWhat.empty());
        EXPECT_EQ(error.m_ulOffset, c.m_ulOffset);
    }
}

TEST(ParseXml, OneRootBesideDeclarationAndCommentsIsADocument)
{
    // These flags keep the declaration and comments as nodes beside the root, and they must not
    // count as further roots. The lookup below needs the name because the first node can be the
    // declaration.
    constexpr int kFlags = rapidxml::parse_declaration_node | rapidxml::parse_comment_nodes;
    for (const char* xml :
         {"<?xml version=\"1.0\"?>\n<!-- c -->\n<root><a></a></root>\n<!-- end -->", "<root/>"})
    {
        SCOPED_TRACE(xml);
        std::string text = xml;
        rapidxml::xml_document<char> document;
        tWarningRecorder warnings;
        EXPECT_TRUE(MXToolbox::ParseXml<kFlags>(document, text.data()));
        ASSERT_NE(document.first_node("root"), nullptr);
        EXPECT_TRUE(warnings.Messages().empty());
    }
}

TEST(ParseXmlDeathTest, AParseOutsideTheToolboxStops)
{
    MX_EXPECT_FATAL(
        {
            std::string text = BrokenAfter100();
            rapidxml::xml_document<char> document;
            document.parse<0>(text.data());
        },
        "Parse error : expected ' or \" with '0123456789abcdefghijklmnopqrst'");
}
} // namespace
