/*
 * Turns an XML configuration stream into a raw input translator object, or returns null after a
 * warning when the text cannot be used. ConvertToRaw reads the whole stream into memory, parses it
 * with rapidxml, then walks the root three times: element sets first, then inputs, then the
 * controller mapping. Inputs refer to sets by name, so the sets must all be known before the first
 * input is resolved, wherever they stand in the file. The small helpers above it turn attribute
 * text into values and decide what a missing attribute means.
 */
#include "importers/MXResourceImporter_InputTranslator.h"

#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "ResourceTypes/MXResourceTypes_Input.h"
#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace
{
using tNode = rapidxml::xml_node<char>;

// Sources are hand-written configuration files; anything larger is not one.
constexpr int64_t kMaxSourceSize = 16 * 1024 * 1024;

// Null means the attribute is absent; an attribute that is present but empty gives a non-null
// empty string. The pointer refers to text held for the XML document, so copy it if it must
// outlive the parse.
const char* Attribute(const tNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// A missing attribute counts as false. "YES" and "True" pass because case is ignored, while a
// number must be exactly "1": "01" is false.
bool IsTrue(const char* text)
{
    return text && (strcasecmp(text, "yes") == 0 || strcasecmp(text, "true") == 0 || strcmp(text, "1") == 0);
}

// Missing text and text without a leading number both give 0. For example "0.5" gives 0.5, and
// "1e39" gives 0 because it is above FLT_MAX, about 3.4e38.
float ReadTriggerValue(const char* text)
{
    if (!text)
        return 0.0f;
    const double value = std::atof(text);
    // Values a float cannot hold, and denormals, read as 0.
    if (value > FLT_MAX || value < -FLT_MAX || (value > -FLT_MIN && value < FLT_MIN))
        return 0.0f;
    return static_cast<float>(value);
}

// Only a missing attribute gives -1. Text that does not start with a number gives 0 from atoi,
// which is the same as a real index 0.
int32_t ReadIndex(const char* text)
{
    return text ? std::atoi(text) : -1;
}

std::string LowerAscii(const char* text)
{
    std::string lower = text ? text : "";
    for (char& c : lower)
    {
        // Only A to Z are changed, independent of the locale: 'Q' is 81, and 81 - 65 + 97 is 113,
        // 'q'. Bytes of multi-byte characters pass through untouched.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// False for an element type the format does not know.
bool LoadElementSet(MXProjectData_Core_Raw_InputElementSet& set, const tNode* node, const std::string& source)
{
    // Elements are appended in document order. A set without elements is accepted; on a bad type
    // the elements read so far stay in the set, and the caller gives up the whole configuration.
    for (const tNode* child = node->first_node("Element"); child; child = child->next_sibling("Element"))
    {
        MXProjectData_Core_Raw_InputElement element;
        const char* type = Attribute(child, "type");
        // Type names are matched case-sensitively, so "Button" falls through to the warning below.
        if (type && strcmp(type, "button") == 0)
        {
            element.m_eType = INPUTELEMENT_BUTTON;
            element.m_eButton = MXFindInputEnumValue<eInputButton>(Attribute(child, "button"));
        }
        else if (type && strcmp(type, "key") == 0)
        {
            element.m_eType = INPUTELEMENT_KEY;
            // The key's name comes from the attribute "button", as for buttons. It is lowered
            // before the lookup, so "A" and "a" find the same key; button and control names are
            // looked up as written.
            const char* key = Attribute(child, "button");
            element.m_eKey = key ? MXFindInputEnumValue<tInputKey>(LowerAscii(key).c_str()) : INPUTKEY_NONE;
        }
        else if (type && strcmp(type, "analog") == 0)
        {
            element.m_eType = INPUTELEMENT_ANALOG;
            element.m_eAnalogControl = MXFindInputEnumValue<eInputAnalogControl>(Attribute(child, "control"));
            element.m_fTriggerValue = ReadTriggerValue(Attribute(child, "trigger_value"));
        }
        else
        {
            MXWarning("Invalid input element type '%s' in file '%s'", type ? type : "", source.c_str());
            return false;
        }
        element.m_bActive = IsTrue(Attribute(child, "active"));
        set.m_aElements.push_back(element);
    }
    return true;
}
} // namespace

MXResourceDescriptor* MXResourceImporter_InputTranslator::GetDescriptor() const
{
    return MXResourceDescriptor_Core_InputTranslator::GetInstance();
}

void* MXResourceImporter_InputTranslator::ConvertToRaw(void*& payload, MXResource*, MXIOStream* source, void*)
{
    // The result goes back only through the return value, and payload is always cleared. The
    // returned pointer is a MXProjectData_Core_Raw_InputTranslator, so that is the type to cast it
    // back to.
    payload = nullptr;
    return ConvertToRaw(source);
}

MXProjectData_Core_Raw_InputTranslator* MXResourceImporter_InputTranslator::ConvertToRaw(MXIOStream* source)
{
    if (!source)
        return nullptr;
    // Stored before anything can fail, because every warning below names the source.
    m_strSourceName = source->GetName();
    const int64_t size = source->GetSize();
    // The check comes before the cast to size_t, where a negative size would turn into a huge
    // allocation.
    if (size < 0 || size > kMaxSourceSize)
    {
        MXWarning("Cannot read input translator config file '%s'", m_strSourceName.c_str());
        return nullptr;
    }
    // The extra byte keeps the text zero-terminated, which the parser needs to find its end. The
    // buffer is declared before the document and so outlives it; rapidxml nodes point into the
    // text they were parsed from.
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    // A short read counts as a failure. A size of 0 skips the read and ends at the empty-file
    // warning below, since the buffer then holds just the terminator.
    if (size > 0 && source->Read(text.data(), static_cast<uint64_t>(size)) != size)
    {
        MXWarning("Cannot read input translator config file '%s'", m_strSourceName.c_str());
        return nullptr;
    }
    // The XML toolbox refuses a document without a root; a file with no element at all has its own warning.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); }))
    {
        MXWarning("Empty input translator config file '%s'", m_strSourceName.c_str());
        return nullptr;
    }
    rapidxml::xml_document<char> document;
    if (!MXToolbox::ParseXml(document, text.data()))
    {
        MXWarning("Malformed input translator config file '%s'", m_strSourceName.c_str());
        return nullptr;
    }
    const tNode* root = document.first_node();
    if (!root)
    {
        MXWarning("Empty input translator config file '%s'", m_strSourceName.c_str());
        return nullptr;
    }

    // Held here until the end, so each early return below drops the half-built configuration.
    std::unique_ptr<MXProjectData_Core_Raw_InputTranslator> config(
        new MXProjectData_Core_Raw_InputTranslator);
    // Lookup by name for the inputs below; the pointers are those stored in the configuration.
    std::unordered_map<std::string, MXProjectData_Core_Raw_InputElementSet*> sets;
    for (const tNode* node = root->first_node("ElementSet"); node; node = node->next_sibling("ElementSet"))
    {
        auto* set = new MXProjectData_Core_Raw_InputElementSet;
        // The set joins the configuration before it is filled, so a failing load does not leave it
        // without a holder.
        config->m_apElementSets.push_back(set);
        // Only the set's own name attribute names it: "typematic" or element names do not rename it.
        if (const char* name = Attribute(node, "name"))
            set->m_strName = name;
        if (!LoadElementSet(*set, node, m_strSourceName))
            return nullptr;
        // With two sets of the same name the later one wins: try_emplace keeps the first, then the
        // entry is redirected. Both stay in m_apElementSets, but inputs can reach only the second.
        auto [it, inserted] = sets.try_emplace(set->m_strName, set);
        if (!inserted)
        {
            MXWarning("More than one input element set with name '%s' registered for file '%s'",
                      set->m_strName.c_str(), m_strSourceName.c_str());
            it->second = set;
        }
    }
    for (const tNode* node = root->first_node("Input"); node; node = node->next_sibling("Input"))
    {
        auto* command = new MXProjectData_Core_Raw_InputCommand;
        config->m_apCommands.push_back(command);
        if (const char* name = Attribute(node, "name"))
            command->m_strName = name;
        // The file can only switch repeating on; the delays are fixed at 0.5 before the first
        // repeat and 0.1 between repeats. Each such command gets its own info object, listed in
        // the configuration and pointed to by the command.
        if (IsTrue(Attribute(node, "typematic")))
        {
            auto* info = new MXProjectData_Core_Raw_InputTypematicRateInfo;
            info->m_fTypematicInitialDelay = 0.5f;
            info->m_fTypematicRepeatDelay = 0.1f;
            config->m_apTypematicInfo.push_back(info);
            command->m_pTypematicInfo = info;
        }
        for (const tNode* setNode = node->first_node("Set"); setNode; setNode = setNode->next_sibling("Set"))
        {
            const char* name = Attribute(setNode, "name");
            const auto it = sets.find(name ? name : "");
            // One unknown name rejects the whole file, so a returned configuration has no
            // unresolved references.
            if (it == sets.end())
            {
                MXWarning("Failed to find element set '%s' in '%s'", name ? name : "",
                          m_strSourceName.c_str());
                return nullptr;
            }
            // Commands that name the same set share one object, so changing its elements changes
            // all of them.
            command->m_apElementSet.push_back(it->second);
        }
    }
    // Only the first Controller node is read. Without one, the descriptor pointer keeps its
    // initial value.
    if (const tNode* node = root->first_node("Controller"))
    {
        auto* descriptor = new MXProjectData_Core_Raw_InputControllerDescriptor;
        config->m_pControllerDescriptor = descriptor;
        for (const tNode* child = node->first_node("Button"); child; child = child->next_sibling("Button"))
        {
            // The two lists are parallel: entry i of m_aFromButton belongs to entry i of
            // m_aToButton, so both must grow together. The axis lists below follow the same rule.
            descriptor->m_aFromButton.push_back(MXFindInputEnumValue<eInputButton>(Attribute(child, "name")));
            descriptor->m_aToButton.push_back(ReadIndex(Attribute(child, "button_index")));
        }
        for (const tNode* child = node->first_node("Axis"); child; child = child->next_sibling("Axis"))
        {
            descriptor->m_aFromAnalog.push_back(
                MXFindInputEnumValue<eInputAnalogControl>(Attribute(child, "name")));
            descriptor->m_aToAnalog.push_back(ReadIndex(Attribute(child, "axis_index")));
        }
    }
    // From here on the caller holds the configuration.
    return config.release();
}
