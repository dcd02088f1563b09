// What the engine adds around the rapidxml parser: parsing of outside XML that reports a syntax error as
// a warning instead of stopping the program, and the reader of integer 2-vectors from node attributes.
//
// rapidxml is built without exceptions in every module (RAPIDXML_NO_EXCEPTIONS is a public definition
// of this module); its errors go to rapidxml::parse_error_handler, defined here. XML files are data:
// parse them with MXToolbox::ParseXml. A parse outside it stops the program with the same text.
#pragma once

#ifndef RAPIDXML_NO_EXCEPTIONS
#error "rapidxml must be built without exceptions: link MXFoundation, which defines RAPIDXML_NO_EXCEPTIONS"
#endif
#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace MXToolbox
{
// Where and why a parse failed: the offset into the parsed text, for callers that name the line.
struct tXmlParseError
{
    std::string m_strWhat;
    std::size_t m_ulOffset = 0;
};

namespace detail
{
using tParseFunction = void (*)(rapidxml::xml_document<char>& document, char* text);
bool ParseGuarded(tParseFunction parse, rapidxml::xml_document<char>& document, char* text,
                  tXmlParseError* error);
} // namespace detail

// Parses the zero-terminated text in place. Closing tags must name the element they close, and the
// document must hold exactly one root element (an empty or cut-off file holds none). On any of these
// errors: the warning "Parse error : <what> with '<at most 30 characters from the error on>'", an empty
// document and false. With `error` given, the failure goes there instead of the warning.
template <int Flags = 0>
[[nodiscard]] bool ParseXml(rapidxml::xml_document<char>& document, char* text,
                            tXmlParseError* error = nullptr)
{
    return detail::ParseGuarded([](rapidxml::xml_document<char>& d, char* t)
                                { d.template parse<Flags | rapidxml::parse_validate_closing_tags>(t); },
                                document, text, error);
}

// Reads the attributes "x" and "y" of the node with atoi's rules. A null node or a missing attribute is a
// warning, (0, 0) and false.
bool LoadVector(const rapidxml::xml_node<char>* node, int32_t (&vector)[2]);
} // namespace MXToolbox
