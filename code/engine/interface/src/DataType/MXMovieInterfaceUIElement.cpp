/*
 * Lets screens drive objects inside a movie through an element holding an object path and a movie
 * pointer. Most calls pass that path to the movie, and those that can fail do nothing or return a
 * fallback when the pointer is null. The conversion functions carry values across the boundary:
 * what the movie returns becomes a newly allocated interface value, and what a screen passes
 * becomes a movie value. Display objects cross as paths, so a child element is a new wrapper
 * around a path and the movie keeps the object itself.
 */
#include "Foundation/MXError.h"
#include "Interface/MXInterfaceValue.h"
#include "Movie/MXMovie.h"

#include <array>
#include <vector>

// Sets the kind and the one field that belongs to it; the other fields keep what they held. For a
// display object only the kind is set here, because the element also needs the movie, which
// MXNewInterfaceValue has.
void MXToInterfaceValue(const MXMovieValue& from, MXInterfaceValue& to)
{
    switch (from.m_eType)
    {
    case MXMovieValue::TYPE_BOOL:
        to.m_ulKind = MXInterfaceValue::KIND_BOOL;
        to.m_bValue = from.m_bValue ? 1 : 0;
        break;
    case MXMovieValue::TYPE_INT:
        to.m_ulKind = MXInterfaceValue::KIND_INT;
        to.m_slValue = from.m_slValue;
        break;
    case MXMovieValue::TYPE_UINT:
        to.m_ulKind = MXInterfaceValue::KIND_UINT;
        to.m_ulValue = from.m_ulValue;
        break;
    case MXMovieValue::TYPE_NUMBER:
        to.m_ulKind = MXInterfaceValue::KIND_NUMBER;
        to.m_dValue = from.m_dValue;
        break;
    case MXMovieValue::TYPE_STRING:
        to.m_ulKind = MXInterfaceValue::KIND_STRING;
        to.m_strValue = from.m_strText;
        break;
    case MXMovieValue::TYPE_WSTRING:
        to.m_ulKind = MXInterfaceValue::KIND_WSTRING;
        to.m_wstrValue = from.m_wstrText;
        break;
    case MXMovieValue::TYPE_DISPLAY_OBJECT:
        to.m_ulKind = MXInterfaceValue::KIND_DISPLAY_OBJECT;
        break;
    // Undefined and null both end up as KIND_NONE, so a reader cannot tell them apart afterwards.
    default:
        to.m_ulKind = MXInterfaceValue::KIND_NONE;
        break;
    }
}

// Allocates the value with new, and for a display object a second object, the element bound to the
// same movie.
MXMovieInterfaceValue* MXNewInterfaceValue(const MXMovieValue& from, MXMovie* movie)
{
    auto* value = new MXMovieInterfaceValue;
    MXToInterfaceValue(from, *value);
    if (from.m_eType == MXMovieValue::TYPE_DISPLAY_OBJECT)
    {
        // The element is named by the object's own name, the last part of its path.
        const std::size_t dot = from.m_strText.find_last_of('.');
        // For "panel.title" the name is "title"; a path without a dot, such as "panel", is its own
        // name.
        const std::string name = dot == std::string::npos ? from.m_strText : from.m_strText.substr(dot + 1);
        value->m_pElement = new MXMovieInterfaceUIElement(name, from.m_strText, movie);
    }
    return value;
}

// The flag decides what becomes of display objects: invoke passes true and sends them as
// undefined, SetMemberValue passes false and sends their path. Unknown kinds become undefined.
MXMovieValue MXToMovieValue(const MXInterfaceValue& from, bool displayObjectsAsUndefined)
{
    switch (from.m_ulKind)
    {
    case MXInterfaceValue::KIND_UINT:
        return MXMovieValue::UInt(from.m_ulValue);
    case MXInterfaceValue::KIND_INT:
        return MXMovieValue::Int(from.m_slValue);
    case MXInterfaceValue::KIND_NUMBER:
        return MXMovieValue::Number(from.m_dValue);
    case MXInterfaceValue::KIND_STRING:
        return MXMovieValue::String(from.m_strValue);
    case MXInterfaceValue::KIND_BOOL:
        return MXMovieValue::Bool(from.m_bValue != 0);
    case MXInterfaceValue::KIND_WSTRING:
        return MXMovieValue::WString(from.m_wstrValue);
    case MXInterfaceValue::KIND_DISPLAY_OBJECT:
    {
        // The kind alone does not prove that an element is there: a plain MXInterfaceValue can
        // carry it too, so the cast and the pointer are both checked before the path is read.
        const auto* movieValue = dynamic_cast<const MXMovieInterfaceValue*>(&from);
        if (displayObjectsAsUndefined || !movieValue || !movieValue->m_pElement)
            return MXMovieValue();
        return MXMovieValue::DisplayObject(movieValue->m_pElement->GetPath());
    }
    default:
        return MXMovieValue();
    }
}

MXMovieInterfaceUIElement::MXMovieInterfaceUIElement(std::string name, std::string path, MXMovie* movie)
    : m_strPath(std::move(path)), m_pMovie(movie)
{
    m_strName = std::move(name);
}

// Paths are written from below the root, so the root adds no prefix: "title" under "_root" stays
// "title", while under "panel" it becomes "panel.title".
std::string MXMovieInterfaceUIElement::ChildPath(const char* name) const
{
    const std::string child = name ? name : "";
    return m_strPath == "_root" || m_strPath.empty() ? child : m_strPath + "." + child;
}

void MXMovieInterfaceUIElement::SetText(const char* text)
{
    if (m_pMovie)
        m_pMovie->SetText(m_strPath.c_str(), text ? text : "", false);
}

// The pointer leads into m_strScratch, which GetHtmlText also uses, so it holds only until the
// next call of either on this element. Without a movie the text is empty.
const char* MXMovieInterfaceUIElement::GetText()
{
    m_strScratch.clear();
    if (m_pMovie)
        m_pMovie->GetText(m_strPath.c_str(), false, m_strScratch);
    return m_strScratch.c_str();
}

void MXMovieInterfaceUIElement::SetHtmlText(const char* text)
{
    if (m_pMovie)
        m_pMovie->SetText(m_strPath.c_str(), text ? text : "", true);
}

const char* MXMovieInterfaceUIElement::GetHtmlText()
{
    m_strScratch.clear();
    if (m_pMovie)
        m_pMovie->GetText(m_strPath.c_str(), true, m_strScratch);
    return m_strScratch.c_str();
}

// A failed call shows only as a warning: the return value is 0 either way, and the script's own
// result is not fetched.
int32_t MXMovieInterfaceUIElement::invoke(const char* method, const MXInterfaceValue* values, uint32_t count)
{
    // Screens call every frame with a few values: those stay off the heap.
    constexpr uint32_t kInlineArguments = 8;
    std::array<MXMovieValue, kInlineArguments> inlineArguments;
    std::vector<MXMovieValue> heapArguments;
    MXMovieValue* arguments = inlineArguments.data();
    // Eight arguments still fit the array; a ninth moves them all to the vector.
    if (count > kInlineArguments)
    {
        heapArguments.resize(count);
        arguments = heapArguments.data();
    }
    for (uint32_t i = 0; i < count; ++i)
        arguments[i] = MXToMovieValue(values[i], true);
    if (!m_pMovie || !m_pMovie->Invoke(m_strPath.c_str(), method, arguments, count))
        MXWarning("UI METHOD INVOKE FAILED: %s", method ? method : "");
    return 0;
}

bool MXMovieInterfaceUIElement::HasMember(const char* name)
{
    return m_pMovie && m_pMovie->HasMember(m_strPath.c_str(), name);
}

// Null means there is no movie or the member could not be read; a member that is undefined still
// yields a value, of KIND_NONE.
MXMovieInterfaceValue* MXMovieInterfaceUIElement::GetMemberValue(const char* name)
{
    MXMovieValue value;
    if (!m_pMovie || !m_pMovie->GetMember(m_strPath.c_str(), name, value))
        return nullptr;
    return MXNewInterfaceValue(value, m_pMovie);
}

bool MXMovieInterfaceUIElement::SetMemberValue(const char* name, const MXMovieInterfaceValue& value)
{
    return m_pMovie && m_pMovie->SetMember(m_strPath.c_str(), name, MXToMovieValue(value, false));
}

// Null unless the member is a display object. The new element takes the path the movie reports,
// not one built from the name.
MXInterfaceUIElement* MXMovieInterfaceUIElement::GetChildElement(const char* name)
{
    MXMovieValue value;
    if (!m_pMovie || !name || !m_pMovie->GetMember(m_strPath.c_str(), name, value) ||
        value.m_eType != MXMovieValue::TYPE_DISPLAY_OBJECT)
        return nullptr;
    return new MXMovieInterfaceUIElement(name, value.m_strText, m_pMovie);
}

// The instance is named prefix plus symbol: "row1_" and "Item" give "row1_Item". If that member
// already exists it is looked up instead of attached again, so repeated calls reach the same
// object; a member of that name that is no display object gives null.
MXInterfaceUIElement* MXMovieInterfaceUIElement::AttachChild(const char* prefix, const char* symbol)
{
    const std::string instance = std::string(prefix ? prefix : "") + (symbol ? symbol : "");
    if (HasMember(instance.c_str()))
        return GetChildElement(instance.c_str());
    if (!m_pMovie || !m_pMovie->AttachSymbol(m_strPath.c_str(), symbol ? symbol : "", instance.c_str()))
        return nullptr;
    return GetChildElement(instance.c_str());
}

// Needs the same prefix and symbol as AttachChild, since the instance name is rebuilt from them.
bool MXMovieInterfaceUIElement::RemoveChild(const char* prefix, const char* symbol)
{
    const std::string instance = std::string(prefix ? prefix : "") + (symbol ? symbol : "");
    return RemoveMovieClip(instance.c_str());
}

// A child that is not there counts as removed. HasMember is false without a movie, so past this
// check m_pMovie is known to be set.
bool MXMovieInterfaceUIElement::RemoveMovieClip(const char* name)
{
    if (!HasMember(name))
        return true;
    const std::string child = ChildPath(name);
    // Hiding comes first, so the child is out of sight even if its removeMovieClip call fails; the
    // result of that call is ignored.
    tMovieDisplayInfo hide;
    hide.m_ulMask = tMovieDisplayInfo::MASK_VISIBLE;
    hide.m_bVisible = false;
    m_pMovie->SetDisplayInfo(child.c_str(), hide);
    const MXMovieValue yes = MXMovieValue::Bool(true);
    m_pMovie->Invoke(child.c_str(), "removeMovieClip", &yes, 1);
    return true;
}

void MXMovieInterfaceUIElement::GotoAndPlay(uint32_t frame)
{
    if (m_pMovie)
        m_pMovie->GotoFrame(m_strPath.c_str(), frame, true);
}

void MXMovieInterfaceUIElement::GotoAndPlay(const char* label)
{
    if (m_pMovie)
        m_pMovie->GotoLabel(m_strPath.c_str(), label, true);
}

void MXMovieInterfaceUIElement::GotoAndStop(uint32_t frame)
{
    if (m_pMovie)
        m_pMovie->GotoFrame(m_strPath.c_str(), frame, false);
}

void MXMovieInterfaceUIElement::GotoAndStop(const char* label)
{
    if (m_pMovie)
        m_pMovie->GotoLabel(m_strPath.c_str(), label, false);
}

// The mask limits the write to visibility, so the position and rotation defaults in info never
// reach the object.
bool MXMovieInterfaceUIElement::SetVisible(bool visible)
{
    tMovieDisplayInfo info;
    info.m_ulMask = tMovieDisplayInfo::MASK_VISIBLE;
    info.m_bVisible = visible;
    if (m_pMovie)
        m_pMovie->SetDisplayInfo(m_strPath.c_str(), info);
    return true;
}

// An object that cannot be found, or a missing movie, reads as not visible.
bool MXMovieInterfaceUIElement::GetVisible()
{
    tMovieDisplayInfo info;
    return m_pMovie && m_pMovie->GetDisplayInfo(m_strPath.c_str(), info) && info.m_bVisible;
}

// x and y are written only when the lookup succeeds, yet the result is true regardless, so callers
// should give them a value beforehand.
bool MXMovieInterfaceUIElement::GetPosition(float& x, float& y)
{
    tMovieDisplayInfo info;
    if (m_pMovie && m_pMovie->GetDisplayInfo(m_strPath.c_str(), info))
    {
        x = static_cast<float>(info.m_dX);
        y = static_cast<float>(info.m_dY);
    }
    return true;
}

bool MXMovieInterfaceUIElement::SetPosition(float x, float y)
{
    tMovieDisplayInfo info;
    info.m_ulMask = tMovieDisplayInfo::MASK_X | tMovieDisplayInfo::MASK_Y;
    info.m_dX = x;
    info.m_dY = y;
    if (m_pMovie)
        m_pMovie->SetDisplayInfo(m_strPath.c_str(), info);
    return true;
}

bool MXMovieInterfaceUIElement::SetRotation(float angle)
{
    tMovieDisplayInfo info;
    info.m_ulMask = tMovieDisplayInfo::MASK_ROTATION;
    info.m_dRotation = angle;
    if (m_pMovie)
        m_pMovie->SetDisplayInfo(m_strPath.c_str(), info);
    return true;
}

// Size has no field in tMovieDisplayInfo, so this and the two setters below call methods of the
// same name on the movie object; an object without them only causes invoke's warning.
bool MXMovieInterfaceUIElement::SetWidthHeight(float width, float height)
{
    MXInterfaceValue values[2];
    values[0].m_ulKind = values[1].m_ulKind = MXInterfaceValue::KIND_NUMBER;
    values[0].m_dValue = width;
    values[1].m_dValue = height;
    invoke("SetWidthHeight", values, 2);
    return true;
}

bool MXMovieInterfaceUIElement::SetWidth(float width)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_NUMBER;
    value.m_dValue = width;
    invoke("SetWidth", &value, 1);
    return true;
}

bool MXMovieInterfaceUIElement::SetHeight(float height)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_NUMBER;
    value.m_dValue = height;
    invoke("SetHeight", &value, 1);
    return true;
}

// The height comes first and the width second: a 1280 by 720 stage gives first 720 and second
// 1280, the same pair used without a movie. Fractions are cut off.
void MXMovieInterfaceUIElement::GetStageSize(int32_t& first, int32_t& second)
{
    if (!m_pMovie)
    {
        first = 720;
        second = 1280;
        return;
    }
    float width = 0, height = 0;
    m_pMovie->GetStageSize(width, height);
    first = static_cast<int32_t>(height);
    second = static_cast<int32_t>(width);
}
