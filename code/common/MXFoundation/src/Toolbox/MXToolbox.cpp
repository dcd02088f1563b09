/*
 * Runs rapidxml parses so that a syntax error becomes either a fatal error or an ordinary failed
 * load, and reads pairs of integers from XML attributes. The parser reports errors through
 * parse_error_handler, which looks at a per-thread counter: at zero the error is fatal, above zero
 * it is thrown as a tParseFailure. ParseGuarded raises that counter for the length of one parse,
 * catches the exception and returns false.
 */
#include "Toolbox/MXToolbox.h"

#include "Foundation/MXError.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Parses on this thread that turn a syntax error into a failed load.
thread_local int t_iGuardedParses = 0;

// Text is copied in because the buffer may already be cut up when the error is caught; m_pWhere is
// only compared and subtracted later, not read through.
struct tParseFailure
{
    std::string m_strWhat;
    std::string m_strExcerpt;
    const char* m_pWhere;
};

// Trailing text is ignored and a value without leading digits gives 0: "12px" reads as 12, "px" as
// 0.
int32_t ReadInt(const rapidxml::xml_attribute<char>& attribute)
{
    // strtol with a wrapping conversion reads like atoi, without atoi's undefined out-of-range result.
    const std::string value(attribute.value(), attribute.value_size());
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
}
} // namespace

namespace rapidxml
{
void parse_error_handler(const char* what, void* where)
{
    const char* at = static_cast<const char*>(where);
    std::string excerpt = at ? std::string(at, strnlen(at, 30)) : std::string();
    if (t_iGuardedParses > 0)
        throw tParseFailure{what ? what : "", std::move(excerpt), at};
    MXFatal("Parse error : %s with '%s'", what, excerpt.c_str());
}
} // namespace rapidxml

bool MXToolbox::detail::ParseGuarded(tParseFunction parse, rapidxml::xml_document<char>& document, char* text,
                                     tXmlParseError* error)
{
    struct tGuard
    {
        tGuard() { ++t_iGuardedParses; }
        ~tGuard() { --t_iGuardedParses; }
    };
    // The text is cut up while it is parsed: remember where it ends for the excerpt of a missing root.
    const char* end = text ? text + std::strlen(text) : nullptr;
    try
    {
        // Unwinding destroys the guard before the catch block runs, so the counter is back to its
        // old value by then.
        tGuard guard;
        parse(document, text);
        const rapidxml::xml_node<char>* second = nullptr;
        int roots = 0;
        for (const rapidxml::xml_node<char>* node = document.first_node(); node; node = node->next_sibling())
        {
            // Comments and declarations are not counted. With three roots the second is still the
            // one reported, as the count equals 2 only once.
            if (node->type() == rapidxml::node_element && ++roots == 2)
                second = node;
        }
        // Called while the guard is still open, so the handler throws into the catch below instead
        // of ending the program.
        if (roots == 0)
            rapidxml::parse_error_handler("expected a root element", const_cast<char*>(end));
        if (second)
            rapidxml::parse_error_handler("expected only one root element", second->name());
        return true;
    }
    catch (const tParseFailure& failure)
    {
        document.clear(); // no half-built tree for the caller
        if (error)
        {
            error->m_strWhat = failure.m_strWhat;
            // For "<a/><b/>" the second root's name starts at offset 5. A position that is null or
            // outside the text gives 0, the same as an error on the first character.
            error->m_ulOffset = failure.m_pWhere && failure.m_pWhere >= text && failure.m_pWhere <= end
                                    ? static_cast<std::size_t>(failure.m_pWhere - text)
                                    : 0;
            return false;
        }
        MXWarning("Parse error : %s with '%s'", failure.m_strWhat.c_str(), failure.m_strExcerpt.c_str());
        return false;
    }
}

bool MXToolbox::LoadVector(const rapidxml::xml_node<char>* node, int32_t (&vector)[2])
{
    // Zeroed first, and written only once both attributes are found, so a failed read leaves 0, 0
    // and not half a vector.
    vector[0] = vector[1] = 0;
    if (!node)
    {
        MXWarning("Node for vector not found.");
        return false;
    }
    const rapidxml::xml_attribute<char>* x = node->first_attribute("x");
    const rapidxml::xml_attribute<char>* y = node->first_attribute("y");
    if (!x || !y)
    {
        MXWarning("Incomplete read vector.");
        return false;
    }
    vector[0] = ReadInt(*x);
    vector[1] = ReadInt(*y);
    return true;
}
