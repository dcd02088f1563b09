// What the core importers share of reading a source: the whole stream as zero-terminated text for the XML
// parser, and attributes read by name.
#pragma once

#include "IO/MXIOStream.h"
#include "Toolbox/MXToolbox.h"

#include <vector>

// The whole stream and a terminating zero (just the zero for a null or empty stream).
std::vector<char> MXReadImportSource(MXIOStream* source);

// The attribute's value, or null when the node or the attribute is missing.
const char* MXImportAttribute(const rapidxml::xml_node<char>* node, const char* name);
