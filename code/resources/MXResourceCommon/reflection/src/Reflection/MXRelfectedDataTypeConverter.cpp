/*
 * Reads the value of a reflected member as some other type, choosing the conversion by the
 * member's m_eType. A value already stored in the requested form is returned as a pointer into the
 * caller's memory and also copied to out when out is given; a converted value goes to out alone
 * and the result is null. A null out therefore asks whether the value can be used in place.
 * Integer targets share one template and vector targets one helper, while wide text is built from
 * narrow text, and colours and GUIDs from the integer conversions. The last part matches members
 * of two types by name and sizes and constructs single elements.
 */
#include "Reflection/MXRelfectedDataTypeConverter.h"

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"
#include "Foundation/MXStringUtils.h"
#include "Geometry/MXColorF.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXAttributes.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <source_location>
#include <string>
#include <type_traits>

namespace
{
// Copies bytes instead of dereferencing a cast pointer, so the address needs no particular
// alignment. T must be trivially copyable, which is why the string members are not read through
// here.
template <typename T> T Load(const void* address)
{
    T value;
    std::memcpy(&value, address, sizeof(T));
    return value;
}

// The default argument is evaluated where the function is called, so the message is built with the
// location of the conversion that failed. Being noreturn, it relies on MXFatal not coming back;
// callers continue as if the type were valid after it.
[[noreturn]] void FailUnknownType(const MXReflectedPrimitive& member,
                                  std::source_location location = std::source_location::current())
{
    MXFatal(MXSourceFormat("Unknown type to convert for property %s", location), member.GetName());
}

// The text of a code-2 or code-3 value, always terminated (an inline static string need not be).
class tValueText
{
public:
    // A dynamic string is borrowed without a copy, while inline text is copied with strnlen
    // bounded by the member size. An 8-byte member filled with 8 characters and no terminator thus
    // gives all 8 and reads no further.
    tValueText(const MXReflectedPrimitive& member, const void* value)
    {
        if (member.m_eType == REFLECTED_STRING)
            m_pText = static_cast<const std::string*>(value)->c_str();
        else
        {
            const char* text = static_cast<const char*>(value);
            m_strCopy.assign(text, strnlen(text, member.m_ulMemberSize));
            m_pText = m_strCopy.c_str();
        }
    }
    const char* c_str() const { return m_pText; }

private:
    // Points either into the member's own string or into m_strCopy, so it holds only while both
    // the value and this object live. The conversions use the object as a temporary inside one
    // call, which keeps it alive until that call returns.
    const char* m_pText;
    std::string m_strCopy;
};

bool IsText(int32_t code)
{
    return code == REFLECTED_STRING || code == REFLECTED_STATIC_STRING;
}

// Components of a code 7, 8 or 9 value.
int32_t VectorDimension(int32_t code)
{
    // Needs the three vector codes to be consecutive: REFLECTED_VECTOR2 gives 2 and
    // REFLECTED_VECTOR4 gives 4. Other codes give meaningless counts, so callers test the range
    // first.
    return code - REFLECTED_VECTOR2 + 2;
}

float NarrowToFloat(double value)
{
    // Out of range would be undefined; the hardware answer is an infinity.
    if (value > static_cast<double>(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons above and reaches this cast, so it stays NaN. As an example of
    // the limits, 1e39 has already returned as infinity.
    return static_cast<float>(value);
}

// Integer sources as a signed or unsigned 64-bit value.
struct tWideInteger
{
    // Decides which of the two values counts: m_iSigned when true, m_uUnsigned when false. For
    // unsigned sources m_iSigned is just 0, and for negative ones m_uUnsigned holds the wrapped
    // bits, so neither may be read without this flag.
    bool m_bNegative;
    int64_t m_iSigned;
    uint64_t m_uUnsigned;
};

// Widening to 64 bits lets the callers treat eight integer types in one way without losing range.
// The default branch takes whatever is left to be a GUID, so the code must have been checked
// before the call.
tWideInteger ReadInteger(int32_t code, const void* value)
{
    switch (code)
    {
    case REFLECTED_INT8:
        return {Load<int8_t>(value) < 0, Load<int8_t>(value), static_cast<uint64_t>(Load<int8_t>(value))};
    case REFLECTED_INT16:
        return {Load<int16_t>(value) < 0, Load<int16_t>(value), static_cast<uint64_t>(Load<int16_t>(value))};
    case REFLECTED_INT32:
        return {Load<int32_t>(value) < 0, Load<int32_t>(value), static_cast<uint64_t>(Load<int32_t>(value))};
    case REFLECTED_INT64:
        return {Load<int64_t>(value) < 0, Load<int64_t>(value), static_cast<uint64_t>(Load<int64_t>(value))};
    case REFLECTED_UINT8:
        return {false, 0, Load<uint8_t>(value)};
    case REFLECTED_UINT16:
        return {false, 0, Load<uint16_t>(value)};
    case REFLECTED_UINT32:
        return {false, 0, Load<uint32_t>(value)};
    case REFLECTED_UINT64:
        return {false, 0, Load<uint64_t>(value)};
    default:
        return {false, 0, Load<MXGuid>(value).m_uqData1}; // GUID: its first half
    }
}

bool IsIntegerOrGuid(int32_t code)
{
    // The range test depends on the integer codes standing together between REFLECTED_INT8 and
    // REFLECTED_UINT64; a new code placed among them would be read as an integer here.
    return (code >= REFLECTED_INT8 && code <= REFLECTED_UINT64) || code == REFLECTED_GUID;
}

double ReadReal(int32_t code, const void* value)
{
    if (code == REFLECTED_DOUBLE)
        return Load<double>(value);
    return Load<float>(value); // 5, and the first component of 7 to 9
}

double IntegerAsDouble(const tWideInteger& integer)
{
    return integer.m_bNegative ? static_cast<double>(integer.m_iSigned)
                               : static_cast<double>(integer.m_uUnsigned);
}

float IntegerAsFloat(const tWideInteger& integer)
{
    // Goes straight from the 64-bit integer to float so that rounding happens once. Passing
    // through IntegerAsDouble could round twice and end on a neighbouring float.
    return integer.m_bNegative ? static_cast<float>(integer.m_iSigned)
                               : static_cast<float>(integer.m_uUnsigned);
}

// Truncation toward zero, then the low bits; values no 64-bit integer holds give 0.
uint64_t TruncateToBits(double value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    // Both limits are exact powers of two, 2^63 and 2^64, which a double holds exactly. The upper
    // tests are strict because the limit itself no longer fits the integer, and casting it would
    // be undefined.
    if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
        return static_cast<uint64_t>(static_cast<int64_t>(truncated));
    // Reached by values from 2^63 up, which fit only the unsigned type; negative values below
    // -2^63 fail the first half and fall through to 0.
    if (truncated >= 0.0 && truncated < 18446744073709551616.0)
        return static_cast<uint64_t>(truncated);
    return 0;
}

// Clamps to the range of T instead of dropping high bits: 300 read as uint8_t gives 255, -5 gives
// 0, and -200 read as int8_t gives -128.
template <typename T> T Saturate(const tWideInteger& integer)
{
    if (integer.m_bNegative)
    {
        if constexpr (std::is_unsigned_v<T>)
            return 0;
        else
            return integer.m_iSigned < std::numeric_limits<T>::min() ? std::numeric_limits<T>::min()
                                                                     : static_cast<T>(integer.m_iSigned);
    }
    // The comparison is done unsigned in 64 bits, so a uint64_t source above the int64_t maximum
    // is clamped and never seen as a negative number.
    const uint64_t maximum = static_cast<uint64_t>(std::numeric_limits<T>::max());
    return integer.m_uUnsigned > maximum ? std::numeric_limits<T>::max()
                                         : static_cast<T>(integer.m_uUnsigned);
}

// Accepts a null out, so a conversion can finish by the same path whether or not the caller wants
// the value.
template <typename T> void Store(T* out, T value)
{
    if (out)
        *out = value;
}
} // namespace

// Shared by the eight integer conversions; `ownCode` (and `otherOwnCode`, 0 when none) are the codes whose
// values already are T.
template <typename T> struct MXReflectedDataType_ConvertHelper
{
    // Returns value itself when the member already holds a T, otherwise null with the result in
    // out. The type check comes before the test for a null out, so an unsupported member is fatal
    // even when the caller only probes.
    static const T* Convert(const MXReflectedPrimitive& member, const void* value, T* out, int32_t ownCode,
                            int32_t otherOwnCode)
    {
        const int32_t code = member.m_eType;
        // The codes from REFLECTED_SIZED_AS_CHILD to REFLECTED_POINTER_ARRAY lie inside the
        // accepted range but have no single value to convert, hence the second test that cuts them
        // out.
        const bool known = code >= REFLECTED_NESTED && code <= REFLECTED_GUID &&
                           (code < REFLECTED_SIZED_AS_CHILD || code > REFLECTED_POINTER_ARRAY);
        if (!known)
            MXFatal("Unknown type to convert for property %s", member.GetName());
        // Stands before the test for a null out, so a caller passing no out still gets the
        // pointer. The unsigned 32-bit conversion also names REFLECTED_ENUM here, since an enum is
        // stored as a uint32_t.
        if (code == ownCode || (otherOwnCode && code == otherOwnCode))
        {
            Store(out, Load<T>(value));
            return static_cast<const T*>(value);
        }
        if (!out)
            return nullptr;
        switch (code)
        {
        case REFLECTED_STRING:
        case REFLECTED_STATIC_STRING:
            // 64-bit targets take the parsed 32-bit value as it is.
            *out = static_cast<T>(MXStringToUInt32(tValueText(member, value).c_str()));
            break;
        // Real numbers wrap where integers saturate: 300.7 read as uint8_t truncates to 300 and
        // keeps the low byte, 44, while an integer 300 gives 255. A vector supplies its first
        // component.
        case REFLECTED_FLOAT:
        case REFLECTED_DOUBLE:
        case REFLECTED_VECTOR2:
        case REFLECTED_VECTOR3:
        case REFLECTED_VECTOR4:
            *out = static_cast<T>(TruncateToBits(ReadReal(code, value)));
            break;
        // Only 32-bit targets receive the enum's number; 8-, 16- and 64-bit targets get 0. For
        // uint32_t the enum was already returned in place above, so in effect this serves int32_t.
        case REFLECTED_ENUM:
            *out = sizeof(T) == 4 ? static_cast<T>(Load<uint32_t>(value)) : T(0);
            break;
        case REFLECTED_NESTED:
        case REFLECTED_COLOR:
        case REFLECTED_POINTER:
        case REFLECTED_OPAQUE_POINTER:
            *out = 0;
            break;
        // Integers and GUIDs are left. A GUID is reduced to its first half and then clamped like
        // any other unsigned number, so narrow targets usually see their maximum.
        default:
            *out = Saturate<T>(ReadInteger(code, value));
            break;
        }
        return nullptr;
    }
};

// --- Text ------------------------------------------------------------------------------------------------

const std::string* MXReflectedPrimitive::GetAsDynamicString(const void* value, std::string* out) const
{
    // A dynamic string is the one type returned in place; the others have to be formatted into out
    // and give null.
    if (m_eType == REFLECTED_STRING)
    {
        if (out)
            *out = *static_cast<const std::string*>(value);
        return static_cast<const std::string*>(value);
    }
    // Without out nothing is formatted, but a member type with no text form is still fatal, so a
    // probe with a null out does not hide a wrong type.
    if (!out)
    {
        switch (m_eType)
        {
        case REFLECTED_SIZED_AS_CHILD:
        case REFLECTED_ARRAY:
        case REFLECTED_POINTER_ARRAY:
        case REFLECTED_WIDE_STRING:
        case REFLECTED_PLAIN8:
            FailUnknownType(*this);
        default:
            if (m_eType < REFLECTED_NESTED || m_eType > REFLECTED_PLAIN8)
                FailUnknownType(*this);
            return nullptr;
        }
    }
    switch (m_eType)
    {
    case REFLECTED_NESTED:
        *out = MXStringFormat("[INSTANCE][%s]", m_pPointerType ? m_pPointerType->GetName() : "");
        break;
    case REFLECTED_STATIC_STRING:
        *out = tValueText(*this, value).c_str();
        break;
    case REFLECTED_ENUM:
    {
        // Read as unsigned, so a stored -1 is 4294967295, fails the range test and becomes
        // "[ERROR]". Without a converter the same bits are printed signed, as "-1".
        const uint32_t number = Load<uint32_t>(value);
        if (m_pEnumConverter)
            *out =
                number < m_pEnumConverter->GetNumStrings() ? m_pEnumConverter->GetString(number) : "[ERROR]";
        else
            *out = MXStringFormat("%i", static_cast<int32_t>(number));
        break;
    }
    // %f writes six decimals, so the text is not an exact copy of the number: 0.5 becomes
    // "0.500000" and 1e-7 becomes "0.000000".
    case REFLECTED_FLOAT:
        *out = MXStringFormat("%f", static_cast<double>(Load<float>(value)));
        break;
    case REFLECTED_DOUBLE:
        *out = MXStringFormat("%f", Load<double>(value));
        break;
    case REFLECTED_VECTOR2:
    {
        const MXVector2 v = Load<MXVector2>(value);
        *out = MXStringFormat("%f,%f", static_cast<double>(v.x), static_cast<double>(v.y));
        break;
    }
    case REFLECTED_VECTOR3:
    {
        const MXVector3 v = Load<MXVector3>(value);
        *out = MXStringFormat("%f,%f,%f", static_cast<double>(v.x), static_cast<double>(v.y),
                              static_cast<double>(v.z));
        break;
    }
    case REFLECTED_VECTOR4:
    {
        const MXVector4 v = Load<MXVector4>(value);
        *out = MXStringFormat("%f,%f,%f,%f", static_cast<double>(v.x), static_cast<double>(v.y),
                              static_cast<double>(v.z), static_cast<double>(v.w));
        break;
    }
    case REFLECTED_COLOR:
    {
        const uint8_t* c = static_cast<const uint8_t*>(value);
        *out = MXStringFormat("%i,%i,%i,%i", c[0], c[1], c[2], c[3]);
        break;
    }
    case REFLECTED_INT8:
        *out = MXStringFormat("%i", Load<int8_t>(value));
        break;
    case REFLECTED_INT16:
        *out = MXStringFormat("%i", Load<int16_t>(value));
        break;
    case REFLECTED_INT32:
        *out = MXStringFormat("%i", Load<int32_t>(value));
        break;
    case REFLECTED_UINT8:
        *out = MXStringFormat("%u", Load<uint8_t>(value));
        break;
    case REFLECTED_UINT16:
        *out = MXStringFormat("%u", Load<uint16_t>(value));
        break;
    case REFLECTED_UINT32:
        *out = MXStringFormat("%u", Load<uint32_t>(value));
        break;
    case REFLECTED_INT64:
        *out = MXStringFormat("%" PRId64, Load<int64_t>(value));
        break;
    case REFLECTED_UINT64:
        *out = MXStringFormat("%" PRIu64, Load<uint64_t>(value));
        break;
    // The meaning of value differs here: a member with the cross-reference attribute and a pointer
    // type passes value on as the object, while any other pointer is loaded from the slot that
    // value addresses and printed as an address.
    case REFLECTED_POINTER:
    case REFLECTED_OPAQUE_POINTER:
        // For a cross-reference the value is the target object itself.
        if (HasAttribute<MXAttribute_XRef>() && m_pPointerType)
            *out = m_pPointerType->GetXRefName(value);
        else
            *out = MXStringFormat("%p", Load<void*>(value));
        break;
    case REFLECTED_GUID:
    {
        // Two decimal halves with a comma between them, the same form GetAsGuid parses, so a GUID
        // survives a trip through text.
        const MXGuid guid = Load<MXGuid>(value);
        *out = MXStringFormat("%" PRIu64 ",%" PRIu64, guid.m_uqData1, guid.m_uqData2);
        break;
    }
    default:
        FailUnknownType(*this);
    }
    return nullptr;
}

// Returns only text that already exists in memory, in the member or in the enum converter, so
// nothing has to be freed and the pointer lives as long as its owner. Other types, and enums
// without a converter, give null instead of being fatal.
const char* MXReflectedPrimitive::GetAsStaticString(const void* value, char*) const
{
    switch (m_eType)
    {
    case REFLECTED_STRING:
        return static_cast<const std::string*>(value)->c_str();
    case REFLECTED_STATIC_STRING:
        return static_cast<const char*>(value);
    case REFLECTED_ENUM:
        if (!m_pEnumConverter)
            return nullptr;
        return m_pEnumConverter->GetString(Load<uint32_t>(value));
    default:
        return nullptr;
    }
}

const std::u16string* MXReflectedPrimitive::GetAsDynamicWString(const void* value, std::u16string* out) const
{
    if (m_eType == REFLECTED_WIDE_STRING)
    {
        if (out)
            *out = *static_cast<const std::u16string*>(value);
        return static_cast<const std::u16string*>(value);
    }
    // Lists the types that GetAsDynamicString can format; their wide text is made from that narrow
    // text, so both forms agree. Inline wide text is the one further type accepted and is copied
    // directly below.
    const bool viaText = m_eType == REFLECTED_NESTED || m_eType == REFLECTED_STRING ||
                         (m_eType >= REFLECTED_ENUM && m_eType <= REFLECTED_POINTER) ||
                         m_eType == REFLECTED_OPAQUE_POINTER || m_eType == REFLECTED_GUID;
    if (!viaText && m_eType != REFLECTED_PLAIN8)
        FailUnknownType(*this);
    if (!out)
        return nullptr;
    if (m_eType == REFLECTED_PLAIN8)
    {
        // Inline wide text: up to its 0 unit, never past the member.
        const std::size_t units = m_ulMemberSize / sizeof(char16_t);
        out->clear();
        for (std::size_t i = 0; i < units; ++i)
        {
            const char16_t unit = Load<char16_t>(static_cast<const std::byte*>(value) + i * sizeof(char16_t));
            if (unit == 0)
                break;
            out->push_back(unit);
        }
        return nullptr;
    }
    std::string text;
    // The returned pointer can be ignored, because text is filled in every case, including for a
    // dynamic string, which is copied as well as returned.
    GetAsDynamicString(value, &text);
    // Text that is not UTF-8 converts to nothing.
    if (!MXUtf8StringToWide(text, *out))
        out->clear();
    return nullptr;
}

const char16_t* MXReflectedPrimitive::GetAsStaticWString(const void* value) const
{
    if (m_eType == REFLECTED_WIDE_STRING)
        return static_cast<const std::u16string*>(value)->c_str();
    if (m_eType == REFLECTED_PLAIN8)
        return static_cast<const char16_t*>(value);
    // No conversion is possible here, as there is no out to hold one; types that do not already
    // store wide text are fatal.
    FailUnknownType(*this);
}

// --- Reals -----------------------------------------------------------------------------------------------

const float* MXReflectedPrimitive::GetAsFloat(const void* value, float* out) const
{
    const int32_t code = m_eType;
    // A vector begins with its first component, so its address serves as the address of a float
    // and vectors are returned in place like a plain float.
    if (code == REFLECTED_FLOAT || (code >= REFLECTED_VECTOR2 && code <= REFLECTED_VECTOR4))
    {
        Store(out, Load<float>(value));
        return static_cast<const float*>(value);
    }
    float result = 0.0f;
    switch (code)
    {
    case REFLECTED_NESTED:
    case REFLECTED_POINTER:
    case REFLECTED_OPAQUE_POINTER:
        break;
    case REFLECTED_STRING:
    case REFLECTED_STATIC_STRING:
        // Parsing is skipped when there is no out, since the result would be dropped and the
        // return value is null either way.
        result = out ? MXStringToFloat(tValueText(*this, value).c_str()) : 0.0f;
        break;
    case REFLECTED_ENUM:
    case REFLECTED_UINT32:
        result = static_cast<float>(Load<uint32_t>(value));
        break;
    case REFLECTED_DOUBLE:
        result = NarrowToFloat(Load<double>(value));
        break;
    case REFLECTED_COLOR:
        // Uses the first channel only, scaled from 0..255 to 0..1: a byte of 51 gives 0.2.
        result = static_cast<float>(Load<uint8_t>(value)) / 255.0f;
        break;
    default:
        if (!IsIntegerOrGuid(code))
            FailUnknownType(*this);
        result = IntegerAsFloat(ReadInteger(code, value));
        break;
    }
    Store(out, result);
    return nullptr;
}

const double* MXReflectedPrimitive::GetAsDouble(const void* value, double* out) const
{
    const int32_t code = m_eType;
    if (code == REFLECTED_DOUBLE)
    {
        Store(out, Load<double>(value));
        return static_cast<const double*>(value);
    }
    double result = 0.0;
    switch (code)
    {
    case REFLECTED_NESTED:
    case REFLECTED_POINTER:
    case REFLECTED_OPAQUE_POINTER:
        break;
    case REFLECTED_STRING:
    case REFLECTED_STATIC_STRING:
        result = out ? std::atof(tValueText(*this, value).c_str()) : 0.0;
        break;
    case REFLECTED_ENUM:
    case REFLECTED_UINT32:
        // Enums and 32-bit values are taken as unsigned and fit a double exactly, so an enum
        // holding -1 reads as 4294967295.
        result = Load<uint32_t>(value);
        break;
    case REFLECTED_FLOAT:
    case REFLECTED_VECTOR2:
    case REFLECTED_VECTOR3:
    case REFLECTED_VECTOR4:
        // A float cannot be returned in place as a double, so this widens it into out and the
        // result stays null, unlike in GetAsFloat.
        result = Load<float>(value);
        break;
    case REFLECTED_COLOR:
        // Divides in float and widens afterwards, which keeps the value equal to the one from
        // GetAsFloat: 51 gives about 0.200000003, not the closest double to 0.2.
        result = static_cast<double>(Load<uint8_t>(value) / 255.0f);
        break;
    default:
        if (!IsIntegerOrGuid(code))
            FailUnknownType(*this);
        result = IntegerAsDouble(ReadInteger(code, value));
        break;
    }
    Store(out, result);
    return nullptr;
}

// --- Vectors and colours ---------------------------------------------------------------------------------

namespace
{
// Shared by the three vector conversions: true when the value itself has at least `dimension`
// components. Unsupported codes are reported at `location`, the calling conversion.
bool ConvertToVector(const MXReflectedPrimitive& member, const void* value, float* out, int32_t dimension,
                     const std::source_location& location)
{
    const int32_t code = member.m_eType;
    // A longer vector can stand in for a shorter one because the leading components are laid out
    // alike: a four-component value read as three is used in place. The reverse is a conversion
    // with filled components.
    if (code >= REFLECTED_VECTOR2 && code <= REFLECTED_VECTOR4 && VectorDimension(code) >= dimension)
    {
        if (out)
            std::memcpy(out, value, sizeof(float) * static_cast<std::size_t>(dimension));
        return true;
    }
    const bool known = code == REFLECTED_NESTED || code == REFLECTED_ENUM || code == REFLECTED_POINTER ||
                       code == REFLECTED_OPAQUE_POINTER || IsText(code) || code == REFLECTED_FLOAT ||
                       code == REFLECTED_DOUBLE || IsIntegerOrGuid(code) ||
                       (code >= REFLECTED_VECTOR2 && code <= REFLECTED_COLOR);
    if (!known)
        FailUnknownType(member, location);
    if (!out)
        return false;
    if (IsText(code))
    {
        // Components the text does not give keep what out held.
        static const char* const kFormats[] = {"%f,%f", "%f,%f,%f", "%f,%f,%f,%f"};
        // The format is picked by dimension, 2 to 4, and decides how many numbers are stored.
        // Reading "1,2" as three components into an out holding 9 as z gives 1, 2, 9.
        std::sscanf(tValueText(member, value).c_str(), kFormats[dimension - 2], &out[0], &out[1], &out[2],
                    &out[3]);
        return false;
    }
    // Starting from zero defines what missing components become: a two-component 1,2 read as four
    // gives 1,2,0,0, and a scalar 7 read as three gives 7,0,0. Nested objects, enums and pointers
    // leave all components zero.
    float components[4] = {};
    if (code >= REFLECTED_VECTOR2 && code <= REFLECTED_VECTOR4)
        std::memcpy(components, value, sizeof(float) * static_cast<std::size_t>(VectorDimension(code)));
    else if (code == REFLECTED_COLOR)
    {
        for (int32_t i = 0; i < 4; ++i)
            components[i] = static_cast<float>(static_cast<const uint8_t*>(value)[i]) / 255.0f;
    }
    else if (code != REFLECTED_NESTED && code != REFLECTED_ENUM && code != REFLECTED_POINTER &&
             code != REFLECTED_OPAQUE_POINTER)
        member.GetAsFloat(value, &components[0]);
    std::memcpy(out, components, sizeof(float) * static_cast<std::size_t>(dimension));
    return false;
}
} // namespace

const MXVector2* MXReflectedPrimitive::GetAsVector2(const void* value, MXVector2* out) const
{
    // Seeded from out because text may supply fewer numbers than components, and the array is
    // written back whole below. With a null out the seeds are unused and the helper gets null too.
    float components[2] = {out ? out->x : 0.0f, out ? out->y : 0.0f};
    const bool itself =
        ConvertToVector(*this, value, out ? components : nullptr, 2, std::source_location::current());
    if (out)
        *out = MXVector2(components[0], components[1]);
    return itself ? static_cast<const MXVector2*>(value) : nullptr;
}

const MXVector3* MXReflectedPrimitive::GetAsVector3(const void* value, MXVector3* out) const
{
    float components[3] = {out ? out->x : 0.0f, out ? out->y : 0.0f, out ? out->z : 0.0f};
    const bool itself =
        ConvertToVector(*this, value, out ? components : nullptr, 3, std::source_location::current());
    if (out)
        *out = MXVector3(components[0], components[1], components[2]);
    return itself ? static_cast<const MXVector3*>(value) : nullptr;
}

const MXVector4* MXReflectedPrimitive::GetAsVector4(const void* value, MXVector4* out) const
{
    float components[4] = {out ? out->x : 0.0f, out ? out->y : 0.0f, out ? out->z : 0.0f,
                           out ? out->w : 0.0f};
    // The location is taken here and handed down, so a fatal message about an unsupported type
    // refers to this conversion and not to the shared helper.
    const bool itself =
        ConvertToVector(*this, value, out ? components : nullptr, 4, std::source_location::current());
    if (out)
        *out = MXVector4(components[0], components[1], components[2], components[3]);
    return itself ? static_cast<const MXVector4*>(value) : nullptr;
}

const uint8_t* MXReflectedPrimitive::GetAsColor(const void* value, uint8_t* out) const
{
    const int32_t code = m_eType;
    if (code == REFLECTED_COLOR)
    {
        if (out)
            std::memcpy(out, value, 4);
        return static_cast<const uint8_t*>(value);
    }
    const bool known = code == REFLECTED_NESTED || code == REFLECTED_ENUM || code == REFLECTED_POINTER ||
                       code == REFLECTED_OPAQUE_POINTER || IsText(code) || code == REFLECTED_FLOAT ||
                       code == REFLECTED_DOUBLE || IsIntegerOrGuid(code) ||
                       (code >= REFLECTED_VECTOR2 && code <= REFLECTED_VECTOR4);
    if (!known)
        FailUnknownType(*this);
    if (!out)
        return nullptr;
    switch (code)
    {
    case REFLECTED_NESTED:
    case REFLECTED_ENUM:
    case REFLECTED_POINTER:
    case REFLECTED_OPAQUE_POINTER:
        // Types with no colour meaning give 255 in all four channels, whereas the vector and
        // number conversions give zeros for them.
        std::memset(out, 255, 4);
        break;
    case REFLECTED_STRING:
    case REFLECTED_STATIC_STRING:
    {
        // Channels the text does not give keep what out held.
        signed char channels[4];
        std::memcpy(channels, out, 4);
        std::sscanf(tValueText(*this, value).c_str(), "%hhi,%hhi,%hhi,%hhi", &channels[0], &channels[1],
                    &channels[2], &channels[3]);
        std::memcpy(out, channels, 4);
        break;
    }
    case REFLECTED_VECTOR2:
    case REFLECTED_VECTOR3:
    case REFLECTED_VECTOR4:
    {
        // Missing components count as 1 here, not 0 as in the vector conversions, so a
        // three-component value gets a fourth channel of 1.
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(c, value, sizeof(float) * static_cast<std::size_t>(VectorDimension(code)));
        const auto bytes = MXColorF(c[0], c[1], c[2], c[3]).ToColor();
        std::memcpy(out, bytes.data(), 4);
        break;
    }
    default:
    {
        uint8_t level = 0;
        // The one number is spread over all four channels, the last included. It is taken as a
        // level and not scaled: 200.7 gives 200, and an integer 300 saturates to 255.
        GetAsUnsignedInt8(value, &level);
        std::memset(out, level, 4);
        break;
    }
    }
    return nullptr;
}

// --- Integers and GUIDs ----------------------------------------------------------------------------------

const int8_t* MXReflectedPrimitive::GetAsSignedInt8(const void* value, int8_t* out) const
{
    return MXReflectedDataType_ConvertHelper<int8_t>::Convert(*this, value, out, REFLECTED_INT8, 0);
}

const uint8_t* MXReflectedPrimitive::GetAsUnsignedInt8(const void* value, uint8_t* out) const
{
    return MXReflectedDataType_ConvertHelper<uint8_t>::Convert(*this, value, out, REFLECTED_UINT8, 0);
}

const int16_t* MXReflectedPrimitive::GetAsSignedInt16(const void* value, int16_t* out) const
{
    return MXReflectedDataType_ConvertHelper<int16_t>::Convert(*this, value, out, REFLECTED_INT16, 0);
}

const uint16_t* MXReflectedPrimitive::GetAsUnsignedInt16(const void* value, uint16_t* out) const
{
    return MXReflectedDataType_ConvertHelper<uint16_t>::Convert(*this, value, out, REFLECTED_UINT16, 0);
}

const int32_t* MXReflectedPrimitive::GetAsSignedInt32(const void* value, int32_t* out) const
{
    return MXReflectedDataType_ConvertHelper<int32_t>::Convert(*this, value, out, REFLECTED_INT32, 0);
}

const uint32_t* MXReflectedPrimitive::GetAsUnsignedInt32(const void* value, uint32_t* out) const
{
    // Passing REFLECTED_ENUM as the second own code lets callers get a pointer straight to an
    // enum's stored number.
    return MXReflectedDataType_ConvertHelper<uint32_t>::Convert(*this, value, out, REFLECTED_UINT32,
                                                                REFLECTED_ENUM);
}

const int64_t* MXReflectedPrimitive::GetAsSignedInt64(const void* value, int64_t* out) const
{
    return MXReflectedDataType_ConvertHelper<int64_t>::Convert(*this, value, out, REFLECTED_INT64, 0);
}

const uint64_t* MXReflectedPrimitive::GetAsUnsignedInt64(const void* value, uint64_t* out) const
{
    return MXReflectedDataType_ConvertHelper<uint64_t>::Convert(*this, value, out, REFLECTED_UINT64, 0);
}

const MXGuid* MXReflectedPrimitive::GetAsGuid(const void* value, MXGuid* out) const
{
    const int32_t code = m_eType;
    if (code == REFLECTED_GUID)
    {
        if (out)
            *out = Load<MXGuid>(value);
        return static_cast<const MXGuid*>(value);
    }
    // Colours pass this test only by lying inside the string to uint64 range, so the check depends
    // on the order of the codes.
    const bool known = code == REFLECTED_NESTED || code == REFLECTED_POINTER ||
                       code == REFLECTED_OPAQUE_POINTER ||
                       (code >= REFLECTED_STRING && code <= REFLECTED_UINT64);
    if (!known)
        FailUnknownType(*this);
    if (!out)
        return nullptr;
    switch (code)
    {
    case REFLECTED_NESTED:
    case REFLECTED_ENUM:
    case REFLECTED_POINTER:
    case REFLECTED_OPAQUE_POINTER:
        *out = MXGuid();
        break;
    case REFLECTED_STRING:
    case REFLECTED_STATIC_STRING:
        // Halves the text does not give keep what out held.
        std::sscanf(tValueText(*this, value).c_str(), "%" SCNu64 ",%" SCNu64, &out->m_uqData1,
                    &out->m_uqData2);
        break;
    default:
        // Numbers fill the first half under the rules of the unsigned 64-bit conversion: 7 gives
        // 7,0, and an integer -1 saturates to 0 and gives 0,0. The second half is cleared so that
        // nothing old remains in out.
        GetAsUnsignedInt64(value, &out->m_uqData1);
        out->m_uqData2 = 0;
        break;
    }
    return nullptr;
}

// --- Member map and element helpers ----------------------------------------------------------------------

MXRelfectedDataTypeConverter::MXRelfectedDataTypeConverter(const MXReflectedDataType* sourceType,
                                                           const MXReflectedDataType* targetType)
    : m_pSourceType(sourceType), m_pTargetType(targetType)
{
    // Both types are needed before anything else runs, since the member count and the name lookups
    // below dereference them.
    if (!sourceType || !targetType)
        MXFatal("Failed to supply both types for conversion");
    // The map has one entry for each source member, indexed by its position in the source type and
    // holding a position in the target type.
    const uint32_t count = sourceType->GetMemberCount();
    m_aiMap.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // For the same type the map is the identity, with no lookup by name, so even members
        // sharing a name would map to themselves.
        if (sourceType == targetType)
            m_aiMap[i] = static_cast<int32_t>(i);
        else
        {
            const MXReflectedPrimitive* member = sourceType->GetMembers()[i];
            // Members are matched by name alone; their types are not compared here. An empty
            // source position gets -1, which users of the map must test before indexing.
            m_aiMap[i] = member ? targetType->FindMemberIndex(member->GetName()) : -1;
        }
    }
}

// Gives the size of one element of an array member, judged by m_eChildType and not by the member's
// own type.
uint32_t GetChildMemberSize(const MXReflectedPrimitive& member)
{
    switch (member.m_eChildType)
    {
    case REFLECTED_NESTED:
        // Yields 0 when no element type is set, so a caller that steps or divides by this size has
        // to handle that value.
        return member.m_pPointerType ? member.m_pPointerType->GetSize() : 0;
    case REFLECTED_STRING:
    case REFLECTED_WIDE_STRING:
        // A fixed number and not a sizeof, so it assumes string objects of 32 bytes, as in 64-bit
        // libstdc++. The 8 given for pointers below likewise assumes a 64-bit build.
        return 32;
    case REFLECTED_ENUM:
    case REFLECTED_FLOAT:
    case REFLECTED_COLOR:
    case REFLECTED_INT32:
    case REFLECTED_UINT32:
        return 4;
    case REFLECTED_VECTOR3:
        return 12;
    case REFLECTED_VECTOR4:
    case REFLECTED_GUID:
        return 16;
    case REFLECTED_INT8:
    case REFLECTED_UINT8:
        return 1;
    case REFLECTED_INT16:
    case REFLECTED_UINT16:
        return 2;
    case REFLECTED_STATIC_STRING:
    case REFLECTED_DOUBLE:
    case REFLECTED_VECTOR2:
    case REFLECTED_INT64:
    case REFLECTED_UINT64:
    case REFLECTED_POINTER:
    case REFLECTED_OPAQUE_POINTER:
        return 8;
    case REFLECTED_SIZED_AS_CHILD:
    case REFLECTED_ARRAY:
    case REFLECTED_POINTER_ARRAY:
        MXFatal("Arrays of arrays not allowed");
    default:
        MXFatal("Unknown type");
    }
}

// Starts the lifetime of one value in raw storage, which must be large enough and suitably
// aligned. It goes by m_eType, so the member has to describe the value itself, not an array
// containing it. Storage already holding a live string must not be passed, as its old contents
// would not be destroyed.
void DoDefaultConstructor(void* storage, const MXReflectedPrimitive& member)
{
    switch (member.m_eType)
    {
    case REFLECTED_NESTED:
        // Without a type or a constructor the storage is left untouched, and the caller is not
        // told.
        if (member.m_pPointerType && member.m_pPointerType->GetObjectConstructor())
            member.m_pPointerType->GetObjectConstructor()->ConstructInPlace(storage);
        break;
    case REFLECTED_STRING:
        ::new (storage) std::string();
        break;
    case REFLECTED_WIDE_STRING:
        ::new (storage) std::u16string();
        break;
    default:
        // These types need no constructor and their bytes stay as they were, so a caller wanting
        // zeros has to clear the storage beforehand. Codes outside both ranges are fatal, which
        // makes a newly added type show up here.
        if ((member.m_eType >= REFLECTED_STATIC_STRING && member.m_eType <= REFLECTED_UINT64) ||
            (member.m_eType >= REFLECTED_ARRAY && member.m_eType <= REFLECTED_GUID))
            break;
        MXFatal("Didn't implement a type for basic object construction");
    }
}
