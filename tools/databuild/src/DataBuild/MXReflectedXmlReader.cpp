#include "DataBuild/MXReflectedXmlReader.h"
#include "Reflection/MXLayoutView.h"

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXStringUtils.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedDataType.h"
#include "TypeManager/MXPendingClasses.h"
#include "Reflection/MXReflectionInterface.h"
#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace
{
using tXmlNode = rapidxml::xml_node<char>;
using tAttribute = rapidxml::xml_attribute<char>;

// Names an object so that owned pointers elsewhere in the file can refer to it ("#name").
constexpr const char* kShareNameAttribute = "mx.share";

// Unwinds a read to Read(), which turns it into the reported text.
struct tReadError
{
    const char* m_pWhere; // into the parsed text
    std::string m_strWhat;
};

// An object made for a member that is not attached yet: destroyed through its type unless released.
class tOwnedObject
{
public:
    // Takes ownership. The type may be null as long as the object is null too, which is how an
    // empty owned pointer is guarded.
    tOwnedObject(void* object, MXReflectedDataType* type) : m_pObject(object), m_pType(type) {}
    ~tOwnedObject()
    {
        if (m_pObject)
            m_pType->GetObjectConstructor()->Destroy(m_pObject);
    }
    // A copy would destroy the same object a second time.
    tOwnedObject(const tOwnedObject&) = delete;
    tOwnedObject& operator=(const tOwnedObject&) = delete;
    void* Get() const { return m_pObject; }
    // Hands ownership to the caller and leaves null behind, so the destructor then does nothing.
    void* Release() { return std::exchange(m_pObject, nullptr); }

private:
    void* m_pObject;
    MXReflectedDataType* m_pType;
};

// Codes whose value fits in one piece of text. The range test leans on the order of the code
// constants: a code added between the string and the unsigned 64-bit one counts as a value unless
// it is excluded here.
bool IsValueCode(int32_t code)
{
    return (code >= REFLECTED_STRING && code <= REFLECTED_UINT64 && code != REFLECTED_STATIC_STRING) ||
           code == REFLECTED_GUID || code == REFLECTED_WIDE_STRING;
}

// Components as value conversion scans them; no spaces, which its scan would stop at.
std::vector<std::string_view> SplitComponents(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the length is npos, which takes the rest of the text. Empty
        // pieces are kept: "1,2," gives "1", "2" and "", so a stray comma shows up as a wrong
        // count or a malformed part.
        parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// Plain decimals only: no sign for unsigned values, no '+', no spaces, no other base.
bool ParseSigned(std::string_view text, int64_t minimum, int64_t maximum, int64_t& out)
{
    const char* end = text.data() + text.size();
    // from_chars takes no leading blanks and no '+', and reports values beyond 64 bits as an
    // error. Comparing the stop position with the end refuses trailing text: "12a" stops at the
    // 'a' and "0x10" at the 'x'. The narrower limits are applied afterwards, so 128 parses but
    // fails for a maximum of 127.
    const auto [at, result] = std::from_chars(text.data(), end, out);
    return !text.empty() && result == std::errc() && at == end && out >= minimum && out <= maximum;
}

bool ParseUnsigned(std::string_view text, uint64_t maximum, uint64_t& out)
{
    // The minus sign is turned away up front, so "-1" cannot end up as a huge unsigned value.
    if (text.empty() || text.front() == '-')
        return false;
    const char* end = text.data() + text.size();
    const auto [at, result] = std::from_chars(text.data(), end, out);
    return result == std::errc() && at == end && out <= maximum;
}

// A finite decimal number that fits the target width.
bool ParseReal(std::string_view text, bool single, double& out)
{
    if (text.empty() || text.front() == '+')
        return false;
    const char* end = text.data() + text.size();
    // The general format allows both "0.5" and "1e3". It also accepts "inf" and "nan", which the
    // finite test then refuses.
    const auto [at, result] = std::from_chars(text.data(), end, out, std::chars_format::general);
    if (result != std::errc() || at != end || !std::isfinite(out))
        return false;
    // The value is range-checked as a double: "1e39" is fine for a double member but too large for
    // a float one. Precision lost in narrowing is not an error.
    return !single || std::fabs(out) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool ParseRealList(std::string_view text, std::size_t count)
{
    // Checks only; the parsed numbers are dropped, because the conversion scans the text again
    // itself. Components are held to the range of a float.
    const std::vector<std::string_view> parts = SplitComponents(text);
    double value;
    return parts.size() == count &&
           std::all_of(parts.begin(), parts.end(),
                       [&](std::string_view part) { return ParseReal(part, true, value); });
}

// Colour channels are read with "%hhi", which takes a leading 0 as octal: plain decimals without one.
bool ParseColor(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitComponents(text);
    uint64_t value;
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(),
                                            [&](std::string_view part) {
                                                // A lone "0" passes through the size test, "10"
                                                // through its first digit, and "010" is refused, as
                                                // octal scanning would make it 8.
                                                return ParseUnsigned(part, 255, value) &&
                                                       (part.size() == 1 || part.front() != '0');
                                            });
}

bool ParseGuid(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitComponents(text);
    uint64_t value;
    // Both halves may use the full 64 bits; exactly one comma is required.
    return parts.size() == 2 && ParseUnsigned(parts[0], UINT64_MAX, value) &&
           ParseUnsigned(parts[1], UINT64_MAX, value);
}

// The expectation quoted in the malformed-value message. It goes by the given code rather than the
// member's own type, since for an array the code is that of its elements. The wording has to match
// what the parsers above accept.
const char* DescribeCode(int32_t code, const MXReflectedPrimitive& member)
{
    switch (code)
    {
    case REFLECTED_ENUM:
        return member.m_pEnumConverter ? "an enumerator name or number" : "an unsigned 32-bit number";
    case REFLECTED_FLOAT:
        return "a finite 32-bit decimal number";
    case REFLECTED_DOUBLE:
        return "a finite decimal number";
    case REFLECTED_VECTOR2:
        return "two numbers separated by a comma";
    case REFLECTED_VECTOR3:
        return "three numbers separated by commas";
    case REFLECTED_VECTOR4:
        return "four numbers separated by commas";
    case REFLECTED_COLOR:
        return "four numbers from 0 to 255 separated by commas";
    case REFLECTED_INT8:
        return "a whole number from -128 to 127";
    case REFLECTED_UINT8:
        return "a whole number from 0 to 255";
    case REFLECTED_INT16:
        return "a whole number from -32768 to 32767";
    case REFLECTED_UINT16:
        return "a whole number from 0 to 65535";
    case REFLECTED_INT32:
        return "a signed 32-bit whole number";
    case REFLECTED_UINT32:
        return "an unsigned 32-bit whole number";
    case REFLECTED_INT64:
        return "a signed 64-bit whole number";
    case REFLECTED_UINT64:
        return "an unsigned 64-bit whole number";
    case REFLECTED_GUID:
        return "two unsigned 64-bit numbers separated by a comma";
    case REFLECTED_WIDE_STRING:
        return "UTF-8 text";
    default:
        return "a value";
    }
}

class tReadContext
{
public:
    tReadContext(std::vector<std::pair<void*, MXReflectedDataType*>>& standIns) : m_aStandIns(standIns) {}

    // A new object of the element's type, or of `expected` when given (then the element must name it).
    void* ReadNewObject(const tXmlNode& element, MXReflectedDataType* expected, MXReflectedDataType*& type)
    {
        // The out parameter is set before the checks that may throw, so after a failure it can
        // name a type although no object is returned; Read() resets it.
        type = FindType(element);
        // The types must be identical; a different type is refused here even if it is related to
        // the expected one.
        if (expected && type != expected)
            Fail(element.name(),
                 "element '" + Name(element) + "' must be an object of type '" + expected->GetName() + "'");
        MXReflectedDataType::ObjectConstructorBase* constructor = type->GetObjectConstructor();
        if (!constructor)
            Fail(element.name(), "type '" + Name(element) + "' cannot be created");
        // From here on a failure destroys the object, together with whatever its type's
        // destruction covers, until Release() hands it to the caller.
        tOwnedObject object(constructor->CreateZeroed(), type);
        if (const tAttribute* shareName = element.first_attribute(kShareNameAttribute))
        {
            const std::string name(shareName->value(), shareName->value_size());
            // emplace changes nothing when the name exists and says so in its second result, which
            // is how duplicates are caught. The name is registered before the members are read, so
            // an object nested inside can already refer to the one that encloses it.
            if (name.empty() || !m_Shared.emplace(name, tShared{object.Get(), type}).second)
                Fail(shareName->name(), "shared object name '" + name + "' is empty or given twice");
        }
        ReadMembers(element, object.Get(), type, true);
        return object.Release();
    }

    // Fills the members of an existing object from the element's attributes and children.
    void ReadMembers(const tXmlNode& element, void* object, MXReflectedDataType* type,
                     bool mayBeShared = false)
    {
        // Holds the reflected member names, not the spellings in the file. "m_a" and "m_a[INDEX]"
        // for the same member therefore count as given twice, and so does an attribute repeated as
        // a child element.
        std::set<std::string_view> given;
        for (const tAttribute* attribute = element.first_attribute(); attribute;
             attribute = attribute->next_attribute())
        {
            if (std::string_view(attribute->name(), attribute->name_size()) == kShareNameAttribute)
            {
                // Only objects of their own (pointees) can be shared; an embedded one lives in its owner.
                if (!mayBeShared)
                    Fail(attribute->name(), "an embedded object of type '" + std::string(type->GetName()) +
                                                "' cannot be shared");
                continue;
            }
            // The name is passed without its length, which relies on the parser having
            // zero-terminated it in the buffer.
            const MXReflectedPrimitive& member = FindMember(attribute->name(), type);
            if (!given.insert(member.GetName()).second)
                Fail(attribute->name(), "member '" + std::string(member.GetName()) + "' is given twice");
            ReadAttributeMember(*attribute, member, object);
        }
        // Children come after all attributes, so a type member written as an attribute is already
        // in place when the dynamic pointer it describes is read from a child element. Members
        // that are not mentioned keep the value they had.
        for (const tXmlNode* child = element.first_node(); child; child = child->next_sibling())
        {
            if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata)
                Fail(TextStart(*child), "object '" + std::string(type->GetName()) +
                                            "' holds text: members are attributes or child elements");
            // Comments and other non-element nodes are skipped.
            if (child->type() != rapidxml::node_element)
                continue;
            const MXReflectedPrimitive& member = FindMember(child->name(), type);
            if (!given.insert(member.GetName()).second)
                Fail(child->name(), "member '" + std::string(member.GetName()) + "' is given twice");
            ReadElementMember(*child, member, object);
        }
    }

    // The position should point into the parse buffer, normally at the name or text at fault,
    // since the line number is derived from it.
    [[noreturn]] static void Fail(const char* where, std::string what)
    {
        throw tReadError{where, std::move(what)};
    }

private:
    static std::string Name(const tXmlNode& node) { return std::string(node.name(), node.name_size()); }
    // Where stray text begins, for its line.
    static const char* TextStart(const tXmlNode& data)
    {
        const char* text = data.value();
        const char* end = text + data.value_size();
        // Stray text often begins with the line break after the previous tag; skipping it reports
        // the line of the first visible character instead of the line above.
        while (text < end && (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n'))
            ++text;
        return text;
    }

    // A class the game names but has not built yet is told apart from a misspelt name.
    static std::string UnknownType(const std::string& name)
    {
        if (MXIsPendingClass(name.c_str()))
            return "type '" + name + "', a class the game does not have yet";
        return "unknown type '" + name + "'";
    }

    // Fails rather than returning null, so callers can use the result unchecked.
    MXReflectedDataType* FindType(const tXmlNode& element)
    {
        MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType(Name(element).c_str());
        if (!type)
            Fail(element.name(), UnknownType(Name(element)));
        return type;
    }

    // A member's name as a source writes it: without the blanks, which no XML name can hold.
    static std::string WithoutBlanks(std::string_view name)
    {
        // Drops the space character alone; tabs and other white space stay.
        std::string out;
        for (char c : name)
            if (c != ' ')
                out += c;
        return out;
    }

    // An indexed member ("m_a[ INDEX ]") goes by its whole name without blanks ("m_a[INDEX]"), or by its
    // bare name ("m_a") when no other member shares that bare name.
    static int32_t FindIndexedMember(const char* name, MXReflectedDataType* type)
    {
        const std::string_view wanted(name);
        const auto& members = type->GetMembers();
        // Whole names are tried over all members first, so an exact name wins before the bare-name
        // rule can call it ambiguous.
        for (std::size_t i = 0; i < members.size(); ++i)
            if (WithoutBlanks(members[i]->GetName()) == wanted)
                return static_cast<int32_t>(i);
        std::vector<std::size_t> sharing;
        for (std::size_t i = 0; i < members.size(); ++i)
        {
            const std::string_view full(members[i]->GetName());
            // The character after the bare name has to be the bracket: "m_a" finds "m_a[ X ]" but
            // not "m_ab[ X ]".
            if (full.size() > wanted.size() && full.starts_with(wanted) && full[wanted.size()] == '[')
                sharing.push_back(i);
        }
        if (sharing.size() == 1)
            return static_cast<int32_t>(sharing[0]);
        // Several candidates are an error that lists their full names, since picking the first
        // would make the meaning depend on member order.
        if (sharing.size() > 1)
        {
            std::string names;
            for (std::size_t i : sharing)
                names += (names.empty() ? "'" : ", '") + WithoutBlanks(members[i]->GetName()) + "'";
            Fail(name, "member '" + std::string(name) + "' of type '" + type->GetName() +
                           "' is ambiguous: name one of " + names);
        }
        // No match is left to the caller to report, unlike an ambiguous name.
        return -1;
    }

    static const MXReflectedPrimitive& FindMember(const char* name, MXReflectedDataType* type)
    {
        // The type's own lookup goes first; the indexed forms are a fallback for names it does not
        // know.
        int32_t index = type->FindMemberIndex(name);
        if (index < 0)
            index = FindIndexedMember(name, type);
        if (index < 0)
            Fail(name, "unknown member '" + std::string(name) + "' of type '" + type->GetName() + "'");
        const MXReflectedPrimitive& member = *type->GetMembers()[static_cast<std::size_t>(index)];
        // Naming a member that is not serialized is an error rather than silently ignored, so a
        // source cannot appear to set something that is not stored.
        if (!member.m_bSerialized || member.HasAttribute<MXAttribute_NoSerialize>() ||
            member.m_eType == REFLECTED_OPAQUE_POINTER)
            Fail(name, "member '" + std::string(name) + "' of type '" + type->GetName() +
                           "' is not stored in resources");
        return member;
    }

    static bool IsXRef(const MXReflectedPrimitive& member) { return member.HasAttribute<MXAttribute_XRef>(); }

    // A pointer to the type that describes types, without a companion type member: its text names
    // a reflected type, and the pointer does not own its target.
    bool IsTypeReference(const MXReflectedPrimitive& member) const
    {
        return member.m_eType == REFLECTED_POINTER && !member.m_pDynamicTypeMember &&
               member.m_pPointerType == MXReflectionInterface::GetInstance()->GetCoreType();
    }

    // Members written as one attribute: values, cross-references and references to reflected types.
    bool IsAttributeMember(const MXReflectedPrimitive& member) const
    {
        // Together with the element reader this gives each member kind one way of being written: a
        // member accepted here is refused as a child element, and the other way round. The one
        // exception is an owned pointer given as "#name".
        return IsValueCode(member.m_eType) || (member.m_eType == REFLECTED_POINTER && IsXRef(member)) ||
               IsTypeReference(member);
    }

    void ReadAttributeMember(const tAttribute& attribute, const MXReflectedPrimitive& member, void* object)
    {
        // Has to come before the attribute test, which would turn an owned pointer away.
        if (IsSharedReference(attribute, member))
        {
            ReadSharedReference(attribute, member, object);
            return;
        }
        if (!IsAttributeMember(member))
            Fail(attribute.name(), "member '" + std::string(member.GetName()) +
                                       "' holds objects or several values: give it as a child element");
        const std::string_view text(attribute.value(), attribute.value_size());
        if (member.m_eType == REFLECTED_POINTER)
        {
            void** slot = reinterpret_cast<void**>(member.GetAddress(object));
            if (IsTypeReference(member))
                *slot = ReadTypeReference(attribute.name(), member, text);
            else
                *slot = ReadXRef(attribute.name(), member, text);
            return;
        }
        // The member's own code is passed on; arrays call the same function with their element
        // code.
        ReadValue(attribute.name(), member, member.m_eType, text, member.GetAddress(object));
    }

    // An owned pointer given as "#name": the object shared under that name, read earlier in the file.
    bool IsSharedReference(const tAttribute& attribute, const MXReflectedPrimitive& member) const
    {
        // Cross-references are ruled out first, so a '#' at the start of a cross-referenced name
        // is simply part of that name. The length is tested before the first character is looked
        // at; an empty text is thus no shared reference, and for an owned pointer it is refused as
        // an attribute.
        return member.m_eType == REFLECTED_POINTER && !IsXRef(member) && !IsTypeReference(member) &&
               attribute.value_size() > 0 && attribute.value()[0] == '#';
    }

    void ReadSharedReference(const tAttribute& attribute, const MXReflectedPrimitive& member, void* object)
    {
        const std::string name(attribute.value() + 1, attribute.value_size() - 1);
        // Names resolve in document order, attributes before children, so a reference to an object
        // that appears later in the file fails here.
        const auto found = m_Shared.find(name);
        if (found == m_Shared.end())
            Fail(attribute.name(), "member '" + std::string(member.GetName()) +
                                       "' refers to shared object '" + name +
                                       "', which no earlier object is named");
        const tShared& shared = found->second;
        void** slot = reinterpret_cast<void**>(member.GetAddress(object));
        if (member.m_pDynamicTypeMember)
        {
            auto** typeSlot = reinterpret_cast<MXReflectedDataType**>(
                const_cast<std::byte*>(member.m_pDynamicTypeMember->GetAddress(object)));
            // A type already recorded must agree with the shared object's; an empty type slot
            // accepts whatever type the object has.
            if (*typeSlot && *typeSlot != shared.m_pType)
                Fail(attribute.name(), "member '" + std::string(member.m_pDynamicTypeMember->GetName()) +
                                           "' names type '" + (*typeSlot)->GetName() + "', not '" +
                                           shared.m_pType->GetName() + "'");
            // The old pointee is destroyed under the type recorded so far, so this has to come
            // before the type slot is overwritten.
            DestroyPointee(*slot, *typeSlot);
            *typeSlot = shared.m_pType;
        }
        else
        {
            // Loading refuses a pointer to an object of another type: refuse it here, with the line.
            if (!MXIsLayoutView(shared.m_pType, member.m_pPointerType))
                Fail(attribute.name(), "member '" + std::string(member.GetName()) +
                                           "' holds an object of type '" + member.m_pPointerType->GetName() +
                                           "', not the '" + shared.m_pType->GetName() + "' shared as '" +
                                           name + "'");
            DestroyPointee(*slot, member.m_pPointerType);
        }
        *slot = shared.m_pObject;
    }

    void ReadElementMember(const tXmlNode& element, const MXReflectedPrimitive& member, void* object)
    {
        if (IsAttributeMember(member))
            Fail(element.name(),
                 "member '" + std::string(member.GetName()) + "' holds one value: give it as an attribute");
        // The element only wraps the member's content. Attributes belong to the object elements
        // inside it, one level down.
        if (element.first_attribute())
            Fail(element.first_attribute()->name(),
                 "member element '" + std::string(member.GetName()) + "' takes no attributes");
        std::byte* address = member.GetAddress(object);
        switch (member.m_eType)
        {
        case REFLECTED_NESTED:
        {
            const std::vector<const tXmlNode*> objects = ChildElements(element);
            if (objects.size() != 1)
                Fail(element.name(),
                     "member '" + std::string(member.GetName()) + "' holds exactly one object");
            // The object's element is still written out and must name the declared type, although
            // the type is already known from the member.
            if (FindType(*objects[0]) != member.m_pPointerType)
                Fail(objects[0]->name(), "member '" + std::string(member.GetName()) +
                                             "' holds an object of type '" +
                                             member.m_pPointerType->GetName() + "'");
            // Filled in place inside its owner, with no creation and no guard. Sharing stays off
            // by default, so "mx.share" is refused here.
            ReadMembers(*objects[0], address, member.m_pPointerType);
            return;
        }
        case REFLECTED_POINTER:
            ReadOwnedPointer(element, member, object);
            return;
        case REFLECTED_POINTER_ARRAY:
            ReadPointerArray(element, member, *reinterpret_cast<MXArrayBase*>(address));
            return;
        case REFLECTED_ARRAY:
            ReadValueArray(element, member, *reinterpret_cast<MXArrayBase*>(address));
            return;
        default:
            Fail(element.name(),
                 "member '" + std::string(member.GetName()) + "' is of a kind sources cannot hold");
        }
    }

    static std::vector<const tXmlNode*> ChildElements(const tXmlNode& element)
    {
        std::vector<const tXmlNode*> children;
        for (const tXmlNode* child = element.first_node(); child; child = child->next_sibling())
        {
            if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata)
                Fail(TextStart(*child),
                     "member element '" + Name(element) + "' holds text outside its elements");
            // Comments are dropped, so the result holds elements in document order and may be
            // empty.
            if (child->type() == rapidxml::node_element)
                children.push_back(child);
        }
        return children;
    }

    // The <value> entries of an array of values or of cross-references.
    static std::vector<const tXmlNode*> ValueElements(const tXmlNode& element)
    {
        std::vector<const tXmlNode*> values = ChildElements(element);
        for (const tXmlNode* value : values)
        {
            if (Name(*value) != "value")
                Fail(value->name(),
                     "member '" + Name(element) + "' holds <value> elements, not '" + Name(*value) + "'");
            if (value->first_attribute())
                Fail(value->first_attribute()->name(), "a <value> element takes no attributes");
            // Text and comments may stand inside an entry; a nested element would otherwise be
            // overlooked, as only the entry's text is used.
            for (const tXmlNode* inner = value->first_node(); inner; inner = inner->next_sibling())
                if (inner->type() == rapidxml::node_element)
                    Fail(inner->name(), "a <value> element holds only text");
        }
        return values;
    }

    // Replaces the pointee with the object in the element; an empty element sets the pointer to
    // null. The new object is read completely before the old one is destroyed, so a failure while
    // reading leaves the slot as it was.
    void ReadOwnedPointer(const tXmlNode& element, const MXReflectedPrimitive& member, void* object)
    {
        const std::vector<const tXmlNode*> objects = ChildElements(element);
        if (objects.size() > 1)
            Fail(objects[1]->name(),
                 "member '" + std::string(member.GetName()) + "' holds at most one object");
        void** slot = reinterpret_cast<void**>(member.GetAddress(object));
        MXReflectedDataType* newType = nullptr;
        void* created = nullptr;
        if (!objects.empty())
        {
            // A dynamic pointer takes any type and records it in its type member.
            MXReflectedDataType* expected = member.m_pDynamicTypeMember ? nullptr : member.m_pPointerType;
            created = ReadNewObject(*objects[0], expected, newType);
        }
        // Covers the type check below: the new object has left its own guard but is not attached
        // yet.
        tOwnedObject guard(created, newType);
        if (member.m_pDynamicTypeMember)
        {
            auto** typeSlot = reinterpret_cast<MXReflectedDataType**>(
                const_cast<std::byte*>(member.m_pDynamicTypeMember->GetAddress(object)));
            // Compared only when there is a new object. With an empty element the pointer is
            // cleared and the type slot becomes null as well, even if a type had been named.
            if (*typeSlot && created && *typeSlot != newType)
                Fail(objects[0]->name(), "member '" + std::string(member.m_pDynamicTypeMember->GetName()) +
                                             "' names type '" + (*typeSlot)->GetName() + "', not '" +
                                             newType->GetName() + "'");
            // Same order as for shared references: destroy under the old type, then record the new
            // one.
            DestroyPointee(*slot, *typeSlot);
            *typeSlot = newType;
        }
        else
            DestroyPointee(*slot, member.GetPointerType(object));
        *slot = guard.Release();
    }

    // Clears the slot in every case, so it cannot be destroyed twice through this pointer. Without
    // a type or a constructor nothing is destroyed and the pointer is just dropped.
    static void DestroyPointee(void*& pointee, MXReflectedDataType* type)
    {
        if (pointee && type && type->GetObjectConstructor())
            type->GetObjectConstructor()->Destroy(pointee);
        pointee = nullptr;
    }

    void ReadPointerArray(const tXmlNode& element, const MXReflectedPrimitive& member, MXArrayBase& array)
    {
        // The file's list replaces the present content. Owned pointees have to go before the
        // elements are cleared, as the array's slots are what refers to them; cross-referenced
        // objects belong to someone else and are left alone.
        for (std::size_t i = 0; i < array.GetCount(); ++i)
            if (!IsXRef(member))
                DestroyPointee(*static_cast<void**>(array.GetElement(i)), member.m_pPointerType);
        array.ClearElements();
        if (IsXRef(member))
        {
            for (const tXmlNode* value : ValueElements(element))
            {
                // The target is looked up before the array grows, so a failing reference does not
                // leave an unfilled slot behind.
                void* target =
                    ReadXRef(value->name(), member, std::string_view(value->value(), value->value_size()));
                array.ResizeElements(array.GetCount() + 1);
                *static_cast<void**>(array.GetElement(array.GetCount() - 1)) = target;
            }
            return;
        }
        for (const tXmlNode* child : ChildElements(element))
        {
            MXReflectedDataType* type = nullptr;
            // Read and guarded before the array grows; ownership passes to the slot only once that
            // slot exists. The elements must be exactly of the declared pointer type.
            tOwnedObject created(ReadNewObject(*child, member.m_pPointerType, type), type);
            array.ResizeElements(array.GetCount() + 1);
            *static_cast<void**>(array.GetElement(array.GetCount() - 1)) = created.Release();
        }
    }

    void ReadValueArray(const tXmlNode& element, const MXReflectedPrimitive& member, MXArrayBase& array)
    {
        // The member's own code says "array"; what the entries look like is decided by the element
        // code.
        const int32_t child = member.m_eChildType;
        array.ClearElements();
        if (child == REFLECTED_NESTED)
        {
            for (const tXmlNode* object : ChildElements(element))
            {
                if (FindType(*object) != member.m_pPointerType)
                    Fail(object->name(), "member '" + std::string(member.GetName()) +
                                             "' holds objects of type '" + member.m_pPointerType->GetName() +
                                             "'");
                // Here the element comes first, because the object is filled in place. Its address
                // is fetched again after each resize, since growing may move the elements.
                array.ResizeElements(array.GetCount() + 1);
                ReadMembers(*object, array.GetElement(array.GetCount() - 1), member.m_pPointerType);
            }
            return;
        }
        // Only these element codes are stored in archives.
        if (!IsValueCode(child) || child == REFLECTED_WIDE_STRING)
            Fail(element.name(),
                 "member '" + std::string(member.GetName()) + "' is of a kind sources cannot hold");
        for (const tXmlNode* value : ValueElements(element))
        {
            array.ResizeElements(array.GetCount() + 1);
            ReadValue(value->name(), member, child, std::string_view(value->value(), value->value_size()),
                      static_cast<std::byte*>(array.GetElement(array.GetCount() - 1)));
        }
    }

    void* ReadTypeReference(const char* where, const MXReflectedPrimitive& member, std::string_view text)
    {
        // An empty text means no type and gives null.
        if (text.empty())
            return nullptr;
        MXReflectedDataType* type =
            MXReflectionInterface::GetInstance()->FindDataType(std::string(text).c_str());
        if (!type)
            Fail(where, "member '" + std::string(member.GetName()) + "' names " + UnknownType(std::string(text)));
        return type;
    }

    // The object of that name when it is in memory, else a stand-in holding the name.
    void* ReadXRef(const char* where, const MXReflectedPrimitive& member, std::string_view text)
    {
        // An empty text means no reference and gives null, so a target with an empty name cannot
        // be asked for.
        if (text.empty())
            return nullptr;
        MXReflectedDataType* type = member.m_pPointerType;
        const MXReflectedPrimitive* nameKey = type ? type->GetXRefNameMember() : nullptr;
        if (!nameKey || nameKey->m_eType != REFLECTED_STRING || !type->GetObjectConstructor())
            Fail(where, "member '" + std::string(member.GetName()) + "' refers to objects that have no name");
        const std::string name(text);
        if (void* found = MXReflectionInterface::GetInstance()->FindXRefObjectByName(name.c_str(), type))
            return found;
        for (const auto& [standIn, standInType] : m_aStandIns)
            if (standInType == type &&
                *reinterpret_cast<const std::string*>(nameKey->GetAddress(standIn)) == name)
                return standIn;
        void* standIn = type->GetObjectConstructor()->CreateZeroed();
        // Not findable, and with no GUID: the reference is resolved by its name alone.
        MXReflectionInterface::GetInstance()->UnregisterXRefObject(standIn, type);
        *reinterpret_cast<std::string*>(nameKey->GetAddress(standIn)) = name;
        if (const MXReflectedPrimitive* guidKey = type->GetXRefGUIDMember())
            std::memset(guidKey->GetAddress(standIn), 0, sizeof(MXGuid));
        m_aStandIns.emplace_back(standIn, type);
        return standIn;
    }

    // Checks the text against the code's text form, then stores it through value conversion.
    static void ReadValue(const char* where, const MXReflectedPrimitive& member, int32_t code,
                          std::string_view text, std::byte* address)
    {
        // Describes the already parsed value to the conversion: its type is set to what was
        // parsed, and the GetAs call converts from there to the target's width.
        MXReflectedPrimitive source;
        source.m_strName = member.GetName();
        // Does not return, because Fail throws; the lines after a call can rely on a valid value.
        const auto bad = [&]()
        {
            Fail(where, "member '" + std::string(member.GetName()) + "' has the malformed value '" +
                            std::string(text) + "': expected " + DescribeCode(code, member));
        };
        switch (code)
        {
        // Taken as it stands; any text is valid, the empty one included.
        case REFLECTED_STRING:
            *reinterpret_cast<std::string*>(address) = std::string(text);
            return;
        case REFLECTED_WIDE_STRING:
            if (!MXUtf8StringToWide(text, *reinterpret_cast<std::u16string*>(address)))
                bad();
            return;
        case REFLECTED_ENUM:
        {
            // An enumerator's name, or its number when it has one.
            uint32_t value = 0;
            uint64_t number = 0;
            const MXEnumConverterBase* names = member.m_pEnumConverter;
            // Names are tried first, so a text that is both a name and a number counts as the
            // name.
            const bool named = names && names->GetValue(std::string(text).c_str(), value);
            if (!named)
            {
                // With three enumerators the numbers 0 to 2 are accepted. The lower bound of 1
                // keeps the subtraction from wrapping round for an empty enumeration, which then
                // accepts just 0. Without a converter the whole unsigned 32-bit range is allowed.
                const uint64_t limit =
                    names ? static_cast<uint64_t>(std::max(names->GetCount(), 1)) - 1 : UINT32_MAX;
                if (!ParseUnsigned(text, limit, number))
                    bad();
                value = static_cast<uint32_t>(number);
            }
            // Enumerations are stored as four bytes whatever their declared type.
            std::memcpy(address, &value, sizeof(value));
            return;
        }
        case REFLECTED_FLOAT:
        case REFLECTED_DOUBLE:
        {
            double value = 0;
            if (!ParseReal(text, code == REFLECTED_FLOAT, value))
                bad();
            // The number was parsed as a double for both widths, so that is the source type; the
            // float case narrows it after the range check.
            source.m_eType = REFLECTED_DOUBLE;
            if (code == REFLECTED_FLOAT)
                source.GetAsFloat(&value, reinterpret_cast<float*>(address));
            else
                source.GetAsDouble(&value, reinterpret_cast<double*>(address));
            return;
        }
        case REFLECTED_INT8:
        case REFLECTED_INT16:
        case REFLECTED_INT32:
        case REFLECTED_INT64:
        {
            // One row per width in the order the row choice below uses: "200" for an 8-bit member
            // is checked against -128 to 127 and refused, and for a 16-bit one it passes.
            static constexpr int64_t kLimits[][2] = {
                {INT8_MIN, INT8_MAX}, {INT16_MIN, INT16_MAX}, {INT32_MIN, INT32_MAX}, {INT64_MIN, INT64_MAX}};
            const int row = code == REFLECTED_INT8    ? 0
                            : code == REFLECTED_INT16 ? 1
                            : code == REFLECTED_INT32 ? 2
                                                      : 3;
            int64_t value = 0;
            if (!ParseSigned(text, kLimits[row][0], kLimits[row][1], value))
                bad();
            // All signed widths are parsed as 64 bits and narrowed by the conversion. The limits
            // above guarantee that narrowing does not change the value.
            source.m_eType = REFLECTED_INT64;
            if (code == REFLECTED_INT8)
                source.GetAsSignedInt8(&value, reinterpret_cast<int8_t*>(address));
            else if (code == REFLECTED_INT16)
                source.GetAsSignedInt16(&value, reinterpret_cast<int16_t*>(address));
            else if (code == REFLECTED_INT32)
                source.GetAsSignedInt32(&value, reinterpret_cast<int32_t*>(address));
            else
                source.GetAsSignedInt64(&value, reinterpret_cast<int64_t*>(address));
            return;
        }
        case REFLECTED_UINT8:
        case REFLECTED_UINT16:
        case REFLECTED_UINT32:
        case REFLECTED_UINT64:
        {
            // The unsigned widths work the same way with an upper limit alone; 256 is refused for
            // 8 bits and accepted for 16.
            const uint64_t maximum = code == REFLECTED_UINT8    ? UINT8_MAX
                                     : code == REFLECTED_UINT16 ? UINT16_MAX
                                     : code == REFLECTED_UINT32 ? UINT32_MAX
                                                                : UINT64_MAX;
            uint64_t value = 0;
            if (!ParseUnsigned(text, maximum, value))
                bad();
            source.m_eType = REFLECTED_UINT64;
            if (code == REFLECTED_UINT8)
                source.GetAsUnsignedInt8(&value, reinterpret_cast<uint8_t*>(address));
            else if (code == REFLECTED_UINT16)
                source.GetAsUnsignedInt16(&value, reinterpret_cast<uint16_t*>(address));
            else if (code == REFLECTED_UINT32)
                source.GetAsUnsignedInt32(&value, reinterpret_cast<uint32_t*>(address));
            else
                source.GetAsUnsignedInt64(&value, reinterpret_cast<uint64_t*>(address));
            return;
        }
        case REFLECTED_VECTOR2:
        case REFLECTED_VECTOR3:
        case REFLECTED_VECTOR4:
        case REFLECTED_COLOR:
        case REFLECTED_GUID:
        {
            // The subtraction yields the component count, 2, 3 or 4, only while the vector codes
            // have the values 7, 8 and 9; renumbering them breaks this check.
            const bool valid = code == REFLECTED_COLOR ? ParseColor(text)
                               : code == REFLECTED_GUID
                                   ? ParseGuid(text)
                                   : ParseRealList(text, static_cast<std::size_t>(code - 5));
            if (!valid)
                bad();
            const std::string value(text);
            // These kinds are converted from the text itself, not from parsed numbers. That is why
            // the form is checked so strictly beforehand: by then a wrong count, a blank or an
            // overflow has been refused.
            source.m_eType = REFLECTED_STRING;
            if (code == REFLECTED_VECTOR2)
                source.GetAsVector2(&value, reinterpret_cast<MXVector2*>(address));
            else if (code == REFLECTED_VECTOR3)
                source.GetAsVector3(&value, reinterpret_cast<MXVector3*>(address));
            else if (code == REFLECTED_VECTOR4)
                source.GetAsVector4(&value, reinterpret_cast<MXVector4*>(address));
            else if (code == REFLECTED_COLOR)
                source.GetAsColor(&value, reinterpret_cast<uint8_t*>(address));
            else
                source.GetAsGuid(&value, reinterpret_cast<MXGuid*>(address));
            return;
        }
        // Reached by codes that have no text form here, such as nested objects, pointers and
        // arrays.
        default:
            Fail(where, "member '" + std::string(member.GetName()) + "' is of a kind sources cannot hold");
        }
    }

    std::vector<std::pair<void*, MXReflectedDataType*>>& m_aStandIns;
    struct tShared
    {
        void* m_pObject;
        MXReflectedDataType* m_pType;
    };
    // Only refers to the objects; the pointer they were first read into keeps ownership. The map
    // starts empty for each read, so a name from one file is unknown in the next.
    std::map<std::string, tShared> m_Shared; // owned by where they were read
};

uint32_t ReflectedXmlReaderLineAt(const std::string& text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + static_cast<uint32_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}
} // namespace

MXReflectedXmlReader::~MXReflectedXmlReader()
{
    for (const auto& [standIn, type] : m_aStandIns)
        type->GetObjectConstructor()->Destroy(standIn);
}

// Returns a new object that the caller owns, with its type in `type`. On failure it returns null,
// sets `type` to null and fills `error`; on success `error` is left untouched. An `expectedType`
// of null accepts a root of any known type that can be created.
void* MXReflectedXmlReader::Read(const std::string& fileName, const std::string& text,
                                 MXReflectedDataType* expectedType, MXReflectedDataType*& type,
                                 std::string& error)
{
    type = nullptr;
    // Parsed in place: the copy keeps every position of the source for the line numbers.
    std::vector<char> buffer(text.begin(), text.end());
    // The parser works on a zero-terminated string. The document's nodes point into this buffer,
    // so it is declared first and outlives them.
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    MXToolbox::tXmlParseError parseError;
    if (!MXToolbox::ParseXml(document, buffer.data(), &parseError))
    {
        // Lines are counted in the untouched source text, not in the buffer, which the parser may
        // have altered.
        error = fileName + ":" + std::to_string(ReflectedXmlReaderLineAt(text, parseError.m_ulOffset)) +
                ": " + parseError.m_strWhat;
        return nullptr;
    }
    const tXmlNode* root = document.first_node();
    // Skips a declaration or comments ahead of the root element.
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    tReadContext context(m_aStandIns);
    try
    {
        return context.ReadNewObject(*root, expectedType, type);
    }
    catch (const tReadError& failure)
    {
        // The root's type may have been set before the failure; the object itself has already been
        // destroyed by its guard during unwinding.
        type = nullptr;
        const std::size_t offset =
            failure.m_pWhere >= buffer.data() && failure.m_pWhere < buffer.data() + buffer.size()
                ? static_cast<std::size_t>(failure.m_pWhere - buffer.data())
                : 0;
        error = fileName + ":" + std::to_string(ReflectedXmlReaderLineAt(text, offset)) + ": " +
                failure.m_strWhat;
        return nullptr;
    }
}
