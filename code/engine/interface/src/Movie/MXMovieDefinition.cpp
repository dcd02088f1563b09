/*
 * Turns the XML bytes of a movie into an MXMovieDefinition, and holds the MXMovieValue factories
 * and the UTF-8, UTF-16 and HTML text conversions. Load makes an empty definition and gives its
 * data to a reader, which parses its own copy of the bytes and walks the tree; ReadChild and
 * ReadObject call each other to go down through nested display objects. Files that the movie names
 * are opened through the environment's callbacks during that walk. The first error is logged and
 * travels up through the callers as false, so Load returns either a fully read definition or null.
 */
#include "Foundation/MXError.h"
#include "Movie/MXMovieData.h"

#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
// Reads one movie file; every complaint names the file and line.
class MXMovieFileReader
{
public:
    // Keeps references to all three arguments, so they must outlive the reader. A reader serves
    // one Read: the object count is not reset between calls.
    MXMovieFileReader(const std::string& path, const std::vector<uint8_t>& bytes,
                      const MXMovieEnvironment& environment)
        : m_strPath(path), m_Bytes(bytes), m_Environment(environment)
    {
    }

    // Fills data as it goes, so after a false return data may be half filled and has to be thrown
    // away, as Load does.
    bool Read(MXMovieDefinition::tData& data)
    {
        // Checked before the copy below, so an oversized file costs no second buffer.
        if (m_Bytes.size() > kMovieMaxFileBytes)
            return Fail(nullptr, "the file is larger than %u bytes",
                        static_cast<unsigned>(kMovieMaxFileBytes));
        // rapidxml parses in place: it needs a writable, zero-terminated buffer, and its nodes
        // point into that buffer. The copy is a member so that it outlives the document and LineOf
        // can turn node pointers into offsets.
        m_Text.assign(m_Bytes.begin(), m_Bytes.end());
        m_Text.push_back('\0');
        rapidxml::xml_document<char> document;
        MXToolbox::tXmlParseError error;
        // The error offset is clamped to the terminator, the last byte of m_Text, so the pointer
        // given to Fail stays inside the buffer.
        if (!MXToolbox::ParseXml(document, m_Text.data(), &error))
            return Fail(m_Text.data() + std::min(error.m_ulOffset, m_Text.size() - 1), "malformed XML (%s)",
                        error.m_strWhat.c_str());
        rapidxml::xml_node<char>* movie = document.first_node();
        if (!movie || std::strcmp(movie->name(), "movie") != 0)
            return Fail(movie ? movie->name() : nullptr, "the root element is not <movie>");
        if (!ReadFloat(movie, "width", data.m_fWidth, 1.0f, 16384.0f) ||
            !ReadFloat(movie, "height", data.m_fHeight, 1.0f, 16384.0f) ||
            !ReadFloat(movie, "framerate", data.m_fFrameRate, 1.0f, 240.0f))
            return false;
        data.m_Root.m_strName = "_root";
        // Scripts, fonts and the library are recognised at this level only. Inside a clip the same
        // element names reach ReadChild, which refuses them as unknown.
        for (rapidxml::xml_node<char>* node = movie->first_node(); node; node = node->next_sibling())
        {
            if (std::strcmp(node->name(), "library") == 0)
            {
                for (rapidxml::xml_node<char>* symbol = node->first_node(); symbol;
                     symbol = symbol->next_sibling())
                {
                    if (std::strcmp(symbol->name(), "symbol") != 0)
                        return Fail(symbol->name(), "<library> holds only <symbol> elements");
                    tMovieObjectTemplate object;
                    // A symbol is read as a clip at depth 1, like a direct child of the movie, and
                    // counts toward the same object limit.
                    if (!ReadObject(symbol, tMovieObjectTemplate::KIND_CLIP, object, 1))
                        return false;
                    if (object.m_strName.empty())
                        return Fail(symbol->name(), "a <symbol> needs a name");
                    // A later symbol with the same name replaces the earlier one. The name is used
                    // as the map key before the move assignment empties the object.
                    data.m_Symbols[object.m_strName] = std::move(object);
                }
            }
            else if (std::strcmp(node->name(), "script") == 0)
            {
                // Tested before the script is read, so no file beyond the limit is opened.
                if (data.m_aScripts.size() >= kMovieMaxScriptFiles)
                    return Fail(node->name(), "more than %u scripts",
                                static_cast<unsigned>(kMovieMaxScriptFiles));
                tMovieScript script;
                if (!ReadScript(node, script))
                    return false;
                data.m_aScripts.push_back(std::move(script));
            }
            else if (std::strcmp(node->name(), "font") == 0)
            {
                if (data.m_aFonts.size() >= kMovieMaxFonts)
                    return Fail(node->name(), "more than %u fonts", static_cast<unsigned>(kMovieMaxFonts));
                tMovieFont font;
                if (!ReadFont(node, font))
                    return false;
                data.m_aFonts.push_back(std::move(font));
            }
            else if (!ReadChild(node, data.m_Root, 1))
                return false;
        }
        return ReadClipAttributes(movie, data.m_Root);
    }

private:
    // Always returns false, so that callers can log and leave with one return statement. The
    // format attribute counts the hidden this as argument 1, which makes the format string
    // argument 3. Messages longer than 511 characters are cut.
    __attribute__((format(printf, 3, 4))) bool Fail(const char* where, const char* format, ...)
    {
        char message[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        MXWarningOn("Movie", "%s:%u: %s", m_strPath.c_str(), LineOf(where), message);
        return false;
    }

    // Lines are counted in the original bytes: parsing writes terminators over some of the copy's.
    uint32_t LineOf(const char* where) const
    {
        if (!where || where < m_Text.data() || where >= m_Text.data() + m_Text.size())
            return 1;
        const std::size_t offset = static_cast<std::size_t>(where - m_Text.data());
        // The line is one more than the newlines before the offset. In "<movie>\n<bad/>" the name
        // "bad" starts at offset 9, one newline comes before it, and the result is 2. The offset
        // is capped because the copy is one byte longer than the original.
        return 1u +
               static_cast<uint32_t>(std::count(
                   m_Bytes.begin(),
                   m_Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(offset, m_Bytes.size())), '\n'));
    }

    static rapidxml::xml_attribute<char>* Attribute(rapidxml::xml_node<char>* node, const char* name)
    {
        return node->first_attribute(name);
    }

    // A missing attribute is no error: out keeps the value the caller put there, which is how the
    // template defaults survive. The other attribute readers that fill an out parameter work the
    // same way.
    bool ReadFloat(rapidxml::xml_node<char>* node, const char* name, float& out, float low, float high)
    {
        rapidxml::xml_attribute<char>* attribute = Attribute(node, name);
        if (!attribute)
            return true;
        char* end = nullptr;
        const double value = std::strtod(attribute->value(), &end);
        // The whole text must be consumed, so "12px" is refused, as are an empty value, infinity
        // and NaN. The range is tested on the double, before narrowing to float.
        if (end == attribute->value() || *end != '\0' || !std::isfinite(value) || value < low || value > high)
            return Fail(attribute->value(), "%s=\"%s\" is not a number from %g to %g", name,
                        attribute->value(), static_cast<double>(low), static_cast<double>(high));
        out = static_cast<float>(value);
        return true;
    }

    bool ReadUnsigned(rapidxml::xml_node<char>* node, const char* name, uint32_t& out, uint32_t low,
                      uint32_t high)
    {
        rapidxml::xml_attribute<char>* attribute = Attribute(node, name);
        if (!attribute)
            return true;
        char* end = nullptr;
        const unsigned long value = std::strtoul(attribute->value(), &end, 10);
        // strtoul accepts a minus sign and wraps the result, hence the test for '-'. A number too
        // large for it comes back as ULONG_MAX, which is above the limits used here and fails the
        // range test.
        if (end == attribute->value() || *end != '\0' || attribute->value()[0] == '-' || value < low ||
            value > high)
            return Fail(attribute->value(), "%s=\"%s\" is not a whole number from %u to %u", name,
                        attribute->value(), low, high);
        out = static_cast<uint32_t>(value);
        return true;
    }

    bool ReadBool(rapidxml::xml_node<char>* node, const char* name, bool& out)
    {
        rapidxml::xml_attribute<char>* attribute = Attribute(node, name);
        if (!attribute)
            return true;
        if (std::strcmp(attribute->value(), "true") == 0)
            out = true;
        else if (std::strcmp(attribute->value(), "false") == 0)
            out = false;
        else
            return Fail(attribute->value(), "%s=\"%s\" is neither true nor false", name, attribute->value());
        return true;
    }

    // Writes red, green, blue and alpha in that order; the short form gets alpha 255.
    bool ReadColor(rapidxml::xml_node<char>* node, uint8_t (&out)[4])
    {
        rapidxml::xml_attribute<char>* attribute = Attribute(node, "color");
        if (!attribute)
            return true;
        const char* text = attribute->value();
        const std::size_t length = std::strlen(text);
        // The scan skips the leading '#'. For an empty string it starts at the end instead of one
        // past it, and the length test below then refuses the value.
        const bool hex =
            std::all_of(text + (length ? 1 : 0), text + length,
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        if (text[0] != '#' || (length != 7 && length != 9) || !hex)
            return Fail(text, "color=\"%s\" is not #RRGGBB or #RRGGBBAA", text);
        const unsigned long value = std::strtoul(text + 1, nullptr, 16);
        // "#FF8000" gives 0xFF8000, which becomes 0xFF8000FF and is split from the top byte down
        // into 255, 128, 0, 255.
        const unsigned long rgba = length == 7 ? (value << 8 | 0xFFu) : value;
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(rgba >> (24 - 8 * i));
        return true;
    }

    // A src attribute wins over inline text, which is then not looked at. The file and first line
    // are stored with the source so that a position in the script can be traced back to where it
    // was written.
    bool ReadScript(rapidxml::xml_node<char>* node, tMovieScript& script)
    {
        if (rapidxml::xml_attribute<char>* source = Attribute(node, "src"))
        {
            std::vector<uint8_t> bytes;
            if (!ReadNested(source->value(), "script", bytes))
                return false;
            script.m_strSource.assign(bytes.begin(), bytes.end());
            // ReadNested has just set m_strNestedPath to the built path; it must be copied before
            // another nested read overwrites it.
            script.m_strFile = m_strNestedPath;
            script.m_ulFirstLine = 1;
            return true;
        }
        // The text (or CDATA) child carries the source.
        for (rapidxml::xml_node<char>* text = node->first_node(); text; text = text->next_sibling())
        {
            // The pieces are joined in document order, and the line is taken from the first piece
            // that has any text.
            if (text->type() == rapidxml::node_data || text->type() == rapidxml::node_cdata)
            {
                if (script.m_strSource.empty())
                    script.m_ulFirstLine = LineOf(text->value());
                script.m_strSource.append(text->value(), text->value_size());
            }
        }
        script.m_strFile = m_strPath;
        return true;
    }

    // An image's src names a texture next to the movie: the texture resource of that name is drawn.
    bool ReadImageSource(rapidxml::xml_node<char>* node, tMovieObjectTemplate& object)
    {
        rapidxml::xml_attribute<char>* source = Attribute(node, "src");
        if (!source)
            return true;
        // Without a URL builder the path stays empty, and any image that has a src fails to load.
        // The texture itself is not opened here; only its resource name is worked out.
        std::string path = m_Environment.m_fnBuildURL
                               ? m_Environment.m_fnBuildURL(source->value(), ParentPath())
                               : std::string();
        if (path.empty() || !*source->value())
            return Fail(source->value(), "the image \"%s\" cannot be opened", source->value());
        // The steps below depend on this form: the folder prefix is compared in lower case with
        // backslashes. "Import/Common/Interface/Icons/Coin.PNG" ends up as "icons\coin".
        for (char& c : path)
            c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        static constexpr std::string_view kInterfaceFolder = "import\\common\\interface\\";
        if (path.compare(0, kInterfaceFolder.size(), kInterfaceFolder) == 0)
            path.erase(0, kInterfaceFolder.size());
        const std::size_t dot = path.rfind('.');
        // The last dot starts an extension only if no separator follows it. In "v1.2\coin" the dot
        // belongs to the folder, so the name is left whole.
        if (dot != std::string::npos && path.find('\\', dot) == std::string::npos)
            path.erase(dot);
        object.m_strImage = path;
        return true;
    }

    // The bytes are stored as read; whether they form a usable font is not checked here.
    bool ReadFont(rapidxml::xml_node<char>* node, tMovieFont& font)
    {
        rapidxml::xml_attribute<char>* name = Attribute(node, "name");
        rapidxml::xml_attribute<char>* source = Attribute(node, "src");
        if (!name || !source || !*name->value())
            return Fail(node->name(), "a <font> needs a name and a src");
        font.m_strName = name->value();
        if (!ReadNested(source->value(), "font", font.m_acBytes))
            return false;
        return true;
    }

    // A file the movie names, next to the movie: the URL builder decides whether it may be opened.
    bool ReadNested(const char* name, const char* what, std::vector<uint8_t>& bytes)
    {
        const std::string path =
            m_Environment.m_fnBuildURL ? m_Environment.m_fnBuildURL(name, ParentPath()) : std::string();
        // All three ways to fail give the same message: the builder returned no path, there is no
        // open callback, or the open itself failed.
        if (path.empty() || !m_Environment.m_fnOpenFile || !m_Environment.m_fnOpenFile(path, bytes))
            return Fail(name, "the %s \"%s\" cannot be opened", what, name);
        if (bytes.size() > kMovieMaxFileBytes)
            return Fail(name, "the %s \"%s\" is too large", what, name);
        // Set only on success, for ReadScript to pick up.
        m_strNestedPath = path;
        return true;
    }

    // The trailing separator is kept: "ui\hud\main.xml" gives "ui\hud\". A path without a
    // separator gives an empty string.
    std::string ParentPath() const
    {
        const std::size_t slash = m_strPath.find_last_of("\\/");
        return slash == std::string::npos ? std::string() : m_strPath.substr(0, slash + 1);
    }

    bool ReadClipAttributes(rapidxml::xml_node<char>* node, tMovieObjectTemplate& object)
    {
        return ReadUnsigned(node, "frames", object.m_ulFrames, 1, kMovieMaxFrames) &&
               ReadBool(node, "playing", object.m_bPlaying);
    }

    // Reads the attributes common to all kinds, then those of the given kind. Text and image
    // objects return early, so their child elements are not read; clips and buttons go on to
    // frames and children.
    bool ReadObject(rapidxml::xml_node<char>* node, tMovieObjectTemplate::eKind kind,
                    tMovieObjectTemplate& object, uint32_t depth)
    {
        // Each nested object adds one to depth, so this also bounds the recursion between
        // ReadObject and ReadChild. Depth 32 is still accepted.
        if (depth > kMovieMaxDepth)
            return Fail(node->name(), "display objects nest deeper than %u",
                        static_cast<unsigned>(kMovieMaxDepth));
        // Counts over the whole file, library symbols included, not per parent.
        if (++m_ulObjects > kMovieMaxObjects)
            return Fail(node->name(), "more than %u display objects",
                        static_cast<unsigned>(kMovieMaxObjects));
        object.m_eKind = kind;
        if (rapidxml::xml_attribute<char>* name = Attribute(node, "name"))
        {
            // A missing name is allowed and stays empty, but a name that is written must be valid.
            // The limit of 128 is in UTF-8 bytes.
            object.m_strName = name->value();
            // Names are paths' parts and script property names.
            if (object.m_strName.empty() || object.m_strName.find('.') != std::string::npos ||
                object.m_strName.size() > 128)
                return Fail(name->value(), "name=\"%s\" is empty, too long or holds a '.'", name->value());
        }
        constexpr float kFar = 1.0e6f;
        if (!ReadFloat(node, "x", object.m_fX, -kFar, kFar) ||
            !ReadFloat(node, "y", object.m_fY, -kFar, kFar) ||
            !ReadFloat(node, "width", object.m_fWidth, 0.0f, kFar) ||
            !ReadFloat(node, "height", object.m_fHeight, 0.0f, kFar) ||
            !ReadFloat(node, "rotation", object.m_fRotation, -kFar, kFar) ||
            !ReadBool(node, "visible", object.m_bVisible) || !ReadColor(node, object.m_aucColor))
            return false;
        if (kind == tMovieObjectTemplate::KIND_TEXT)
        {
            if (!ReadFloat(node, "size", object.m_fFontSize, 1.0f, 512.0f) ||
                !ReadBool(node, "html", object.m_bHtml))
                return false;
            if (rapidxml::xml_attribute<char>* font = Attribute(node, "font"))
                object.m_strFont = font->value();
            object.m_strText = MXMovieUtf8ToUtf16(std::string(node->value(), node->value_size()));
            return true;
        }
        if (kind == tMovieObjectTemplate::KIND_BUTTON)
        {
            // A button's label is its text.
            if (rapidxml::xml_attribute<char>* label = Attribute(node, "label"))
                object.m_strText = MXMovieUtf8ToUtf16(label->value());
        }
        if (kind == tMovieObjectTemplate::KIND_IMAGE)
            return ReadImageSource(node, object);
        // Must come before the children: their label, key and frame elements are checked against
        // the frame count read here.
        if (!ReadClipAttributes(node, object))
            return false;
        for (rapidxml::xml_node<char>* child = node->first_node(); child; child = child->next_sibling())
        {
            if (!ReadChild(child, object, depth + 1))
                return false;
        }
        // The sort is stable, so two keys on the same frame keep the order in which the file lists
        // them.
        std::stable_sort(object.m_aKeys.begin(), object.m_aKeys.end(),
                         [](const tMovieKey& a, const tMovieKey& b) { return a.m_ulFrame < b.m_ulFrame; });
        return true;
    }

    // Adds one child element to parent: a display object, a label, a key or a frame script. An
    // unknown element fails the load, so a misspelt name does not pass unnoticed.
    bool ReadChild(rapidxml::xml_node<char>* node, tMovieObjectTemplate& parent, uint32_t depth)
    {
        // Text and other nodes that are not elements are skipped.
        if (node->type() != rapidxml::node_element)
            return true;
        const char* name = node->name();
        static constexpr std::pair<const char*, tMovieObjectTemplate::eKind> kKinds[] = {
            {"clip", tMovieObjectTemplate::KIND_CLIP},
            {"text", tMovieObjectTemplate::KIND_TEXT},
            {"image", tMovieObjectTemplate::KIND_IMAGE},
            {"button", tMovieObjectTemplate::KIND_BUTTON}};
        for (const auto& [element, kind] : kKinds)
        {
            if (std::strcmp(name, element) == 0)
            {
                // The child is built in place. The reference stays valid during the recursion
                // because nested reads append to the child's own vectors, not to this one.
                parent.m_aChildren.emplace_back();
                return ReadObject(node, kind, parent.m_aChildren.back(), depth);
            }
        }
        if (std::strcmp(name, "label") == 0)
        {
            uint32_t frame = 1;
            rapidxml::xml_attribute<char>* label = Attribute(node, "name");
            // The frame of a label may be left out and is then 1. ReadUnsigned has already logged
            // a bad number, so Fail is called only for the missing name; the key and frame
            // branches follow the same pattern.
            if (!label || !ReadUnsigned(node, "frame", frame, 1, parent.m_ulFrames))
                return label ? false : Fail(name, "a <label> needs a name");
            parent.m_aLabels.emplace_back(label->value(), frame);
            return true;
        }
        if (std::strcmp(name, "key") == 0)
        {
            tMovieKey key;
            if (!Attribute(node, "frame") ||
                !ReadUnsigned(node, "frame", key.m_ulFrame, 1, parent.m_ulFrames))
                return Attribute(node, "frame") ? false : Fail(name, "a <key> needs a frame");
            constexpr float kFar = 1.0e6f;
            if (!ReadFloat(node, "x", key.m_fX, -kFar, kFar) ||
                !ReadFloat(node, "y", key.m_fY, -kFar, kFar) ||
                !ReadFloat(node, "rotation", key.m_fRotation, -kFar, kFar))
                return false;
            // The mask records which attributes were written, since the value alone cannot tell:
            // x="0" sets MASK_X and moves the object to 0, while a key without x leaves that bit
            // clear.
            key.m_ulMask = (Attribute(node, "x") ? tMovieDisplayInfo::MASK_X : 0u) |
                           (Attribute(node, "y") ? tMovieDisplayInfo::MASK_Y : 0u) |
                           (Attribute(node, "rotation") ? tMovieDisplayInfo::MASK_ROTATION : 0u);
            parent.m_aKeys.push_back(key);
            return true;
        }
        if (std::strcmp(name, "frame") == 0)
        {
            uint32_t frame = 1;
            if (!Attribute(node, "number") || !ReadUnsigned(node, "number", frame, 1, parent.m_ulFrames))
                return Attribute(node, "number") ? false : Fail(name, "a <frame> needs a number");
            tMovieScript script;
            // Tested first because ReadScript would otherwise accept the src and open the file.
            if (Attribute(node, "src"))
                return Fail(name, "frame scripts are written inline");
            if (!ReadScript(node, script))
                return false;
            parent.m_aFrameScripts.emplace_back(frame, std::move(script));
            return true;
        }
        return Fail(name, "unknown element <%s>", name);
    }

    const std::string& m_strPath;
    const std::vector<uint8_t>& m_Bytes;
    const MXMovieEnvironment& m_Environment;
    std::vector<char> m_Text;
    std::string m_strNestedPath; // the path of the last nested file read
    uint32_t m_ulObjects = 0;
};
} // namespace

// Defined here because tData is complete only where MXMovieData.h is included, and destroying the
// data needs the complete type.
MXMovieDefinition::~MXMovieDefinition() = default;

// The reader lives only for this call, so the references it holds to the arguments stay valid. On
// failure the half-filled definition is destroyed on return.
std::shared_ptr<MXMovieDefinition> MXMovieDefinition::Load(const std::string& path,
                                                           const std::vector<uint8_t>& bytes,
                                                           const MXMovieEnvironment& environment)
{
    std::shared_ptr<MXMovieDefinition> definition(new MXMovieDefinition);
    definition->m_strPath = path;
    definition->m_pData = std::make_unique<tData>();
    MXMovieFileReader reader(path, bytes, environment);
    if (!reader.Read(*definition->m_pData))
        return nullptr;
    return definition;
}

// Load sets m_pData before it gives a definition out, so the getters use it without a null test.
float MXMovieDefinition::GetWidth() const
{
    return m_pData->m_fWidth;
}

float MXMovieDefinition::GetHeight() const
{
    return m_pData->m_fHeight;
}

float MXMovieDefinition::GetFrameRate() const
{
    return m_pData->m_fFrameRate;
}

// Each factory sets the type tag and the one field that goes with it; a reader of the value has to
// look at the tag first.
MXMovieValue MXMovieValue::Bool(bool b)
{
    MXMovieValue v;
    v.m_eType = TYPE_BOOL;
    v.m_bValue = b;
    return v;
}

MXMovieValue MXMovieValue::Int(int32_t i)
{
    MXMovieValue v;
    v.m_eType = TYPE_INT;
    v.m_slValue = i;
    return v;
}

MXMovieValue MXMovieValue::UInt(uint32_t u)
{
    MXMovieValue v;
    v.m_eType = TYPE_UINT;
    v.m_ulValue = u;
    return v;
}

MXMovieValue MXMovieValue::Number(double d)
{
    MXMovieValue v;
    v.m_eType = TYPE_NUMBER;
    v.m_dValue = d;
    return v;
}

MXMovieValue MXMovieValue::String(std::string s)
{
    MXMovieValue v;
    v.m_eType = TYPE_STRING;
    v.m_strText = std::move(s);
    return v;
}

MXMovieValue MXMovieValue::WString(std::u16string s)
{
    MXMovieValue v;
    v.m_eType = TYPE_WSTRING;
    v.m_wstrText = std::move(s);
    return v;
}

// Shares m_strText with String, so only the tag tells an object path from ordinary text.
MXMovieValue MXMovieValue::DisplayObject(std::string path)
{
    MXMovieValue v;
    v.m_eType = TYPE_DISPLAY_OBJECT;
    v.m_strText = std::move(path);
    return v;
}

// Never fails: bytes that do not form a sequence become U+FFFD.
std::u16string MXMovieUtf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        // Stays in force for a byte that cannot start a sequence, such as a stray continuation
        // byte.
        uint32_t code = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80)
            code = c;
        else if ((c & 0xE0) == 0xC0)
            length = 2, code = c & 0x1Fu;
        else if ((c & 0xF0) == 0xE0)
            length = 3, code = c & 0x0Fu;
        else if ((c & 0xF8) == 0xF0)
            length = 4, code = c & 0x07u;
        if (length > 1)
        {
            bool valid = i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k)
            {
                const auto part = static_cast<unsigned char>(text[i + k]);
                valid = (part & 0xC0) == 0x80;
                code = code << 6 | (part & 0x3Fu);
            }
            // Only the lead byte is skipped, so the bytes after it are examined again and a valid
            // character among them is not lost. The cut-off pair E2 82 gives two U+FFFD.
            if (!valid)
                code = 0xFFFD, length = 1;
        }
        i += length;
        if (code >= 0x10000 && code <= 0x10FFFF)
        {
            // Split into a surrogate pair: U+1F600 leaves 0xF600, whose upper ten bits give D83D
            // and lower ten DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(code > 0xFFFF ? 0xFFFD : code));
    }
    return out;
}

std::string MXMovieUtf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        uint32_t code = text[i];
        // The bounds test comes before the look at the next unit. The increment in the sum
        // consumes the low half, so the loop does not visit it again; a surrogate without its
        // partner becomes U+FFFD.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00u);
        else if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        if (code < 0x80)
            out.push_back(static_cast<char>(code));
        else if (code < 0x800)
        {
            // U+00E9, for example, becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | code >> 18));
            out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// Each input character is looked at once, so the ampersands it adds are not escaped again. Calling
// it on its own output would do that: "&lt;" becomes "&amp;lt;". Working by byte leaves UTF-8
// intact, because multi-byte sequences contain no ASCII bytes.
std::string MXMovieEscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
            break;
        }
    }
    return out;
}
