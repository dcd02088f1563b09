/*
 * Converts text between UTF-16 and UTF-8, takes paths apart and folds them, and parses numbers.
 * The converters check their input strictly and hand over a result only when the whole text is
 * valid. The path functions work on the characters alone and never ask the file system. The number
 * parsers report no errors: input they reject or find out of range becomes 0.
 */
#include "Foundation/MXStringUtils.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

// --- Text conversion ----------------------------------------------------------------------------------

std::u16string MXWidenString(std::string_view text)
{
    // Each byte becomes one unit with no UTF-8 decoding. The cast through uint8_t stops sign
    // extension where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    return wide;
}

namespace
{
bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
} // namespace

bool MXWideStringToUtf8(std::u16string_view text, std::string& out)
{
    // Clearing first and building in a local means a failure leaves out empty, never half
    // converted.
    out.clear();
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A surrogate pair joins into one code point and uses up two units: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        uint32_t code = text[i];
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00u);
        else if (IsHighSurrogate(code) || IsLowSurrogate(code))
            return false; // a half without its partner is no character

        if (code < 0x80)
        {
            utf8.push_back(static_cast<char>(code));
        }
        else if (code < 0x800)
        {
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            utf8.push_back(static_cast<char>(0xF0 | (code >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    out = std::move(utf8);
    return true;
}

bool MXWideToUtf8(const char16_t* text, std::string& out)
{
    // A null pointer counts as empty text, so the call succeeds with an empty result.
    return MXWideStringToUtf8(text ? std::u16string_view(text) : std::u16string_view(), out);
}

bool MXUtf8StringToWide(std::string_view text, std::u16string& out)
{
    // As in the other direction, out stays empty unless the whole text converts.
    out.clear();
    std::u16string wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const uint8_t lead = static_cast<uint8_t>(text[i++]);
        int continuations;
        uint32_t code;
        uint32_t smallest; // below it the form is overlong
        if (lead < 0x80)
        {
            wide.push_back(lead);
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) // C0 and C1 only start overlong forms
        {
            continuations = 1;
            code = lead & 0x1F;
            smallest = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuations = 2;
            code = lead & 0x0F;
            smallest = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            continuations = 3;
            code = lead & 0x07;
            smallest = 0x10000;
        }
        else
        {
            // 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a character.
            return false;
        }
        for (; continuations > 0; --continuations)
        {
            // The text ends in the middle of a character.
            if (i == text.size())
                return false;
            const uint8_t next = static_cast<uint8_t>(text[i++]);
            if (next < 0x80 || next > 0xBF)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // An overlong form would let "\xC0\xAF" pass a check made on the bytes and become '/' here.
        if (code < smallest || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code))
            return false;
        if (code < 0x10000)
        {
            wide.push_back(static_cast<char16_t>(code));
        }
        else
        {
            // The 20 bits left after the subtraction split into two halves: 0x1F600 becomes
            // 0xF600, which gives D83D and DE00.
            code -= 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
    }
    out = std::move(wide);
    return true;
}

bool MXUtf8ToWide(const char* text, std::u16string& out)
{
    return MXUtf8StringToWide(text ? std::string_view(text) : std::string_view(), out);
}

// --- Paths --------------------------------------------------------------------------------------------

namespace
{
// A backslash takes precedence wherever it stands; a slash counts only in a path without
// backslashes. For "a\b/c" the result is 1, so the file name is "b/c".
std::size_t FindSeparator(std::string_view path)
{
    const std::size_t backslash = path.rfind('\\');
    return backslash != std::string_view::npos ? backslash : path.rfind('/');
}
} // namespace

std::string MXGetPathFileName(std::string_view path)
{
    const std::size_t separator = FindSeparator(path);
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string MXGetPathDirectory(std::string_view path)
{
    // Without a separator the whole path comes back, which is where this differs from
    // MXGetPathDirectoryOrEmpty.
    const std::size_t separator = FindSeparator(path);
    return std::string(separator == std::string_view::npos ? path : path.substr(0, separator));
}

std::string MXGetPathDirectoryOrEmpty(std::string_view path)
{
    const std::size_t separator = FindSeparator(path);
    return std::string(separator == std::string_view::npos ? std::string_view() : path.substr(0, separator));
}

std::string MXGetPathExtension(std::string_view path)
{
    // The extension is returned without its dot, and a path without a dot gives an empty string.
    const std::size_t dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1));
}

void MXRemovePathExtension(std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
}

void MXStringToLower(std::string& text)
{
    // Only ASCII letters change, whatever the locale, so the bytes of multi-byte UTF-8 characters
    // pass through untouched.
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void MXNormalizePath(std::string& path)
{
    MXStringToLower(path);
    MXFoldPathSteps(path);
}

// Removes each "folder\.." pair that has a backslash before the folder. In "a\b\..\c" the step is
// found at p = 3 and the backslash before the folder at k = 1; erasing 5 characters from index 2
// leaves "a\c". Forward slashes are not treated as separators here.
void MXFoldPathSteps(std::string& path)
{
    std::size_t from = 0;
    while (path.size() >= 3)
    {
        const std::size_t p = path.find("\\..", from);
        if (p == std::string::npos)
            return;
        // Only a whole ".." step; "\..x" names a folder or file of its own.
        const std::size_t after = p + 3;
        const bool isStep = after == path.size() || path[after] == '\\';
        // k is the backslash before the folder to drop. Without one the step stays, so "a\..\b" is
        // unchanged; the test for p == 0 keeps p - 1 from wrapping around.
        const std::size_t k = p == 0 ? std::string::npos : path.rfind('\\', p - 1);
        if (!isStep || k == std::string::npos)
        {
            // Skips this match, as searching again from the same place would find it forever.
            from = p + 1;
            continue;
        }
        // "folder\..\" goes, or "folder\.." at the end.
        path.erase(k + 1, std::min(after + 1, path.size()) - (k + 1));
        // The next step may now lie before the old match: "x\a\b\..\..\c" becomes "x\a\..\c" and
        // then "x\c".
        from = 0;
    }
}

// --- Numbers ------------------------------------------------------------------------------------------

uint32_t MXStringToUInt32(const char* text)
{
    // Leading spaces are not skipped either: the digit loop stops at once and the result is 0.
    if (!text || text[0] == '\0' || text[0] == '-')
        return 0;
    const char* c = text;
    if (*c == '+')
        ++c;
    uint32_t value = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        const uint32_t digit = static_cast<uint32_t>(*c - '0');
        // Tests for overflow without overflowing. At 429496729 a further digit 5 still fits and
        // gives 4294967295, while a 6 makes the right side 429496728 and the result 0.
        if (value > (UINT32_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    // Other trailing characters just end the number, so "12abc" gives 12.
    if (*c != '.')
        return value;
    // A fraction rounds to the nearest integer with halves going up, so "2.5" gives 3. The range
    // is tested before the cast because converting a double that does not fit is undefined.
    const double rounded = std::floor(std::atof(text) + 0.5);
    return rounded >= 0.0 && rounded <= 4294967295.0 ? static_cast<uint32_t>(rounded) : 0;
}

float MXStringToFloat(const char* text)
{
    if (!text)
        return 0.0f;
    const double value = std::atof(text);
    // Values too large for a float, such as "1e39", become 0 rather than infinity, and those below
    // the smallest normal float become 0 too.
    const double magnitude = std::fabs(value);
    // NaN fails the first test as well.
    if (!(magnitude <= static_cast<double>(FLT_MAX)) || magnitude < static_cast<double>(FLT_MIN))
        return 0.0f;
    return static_cast<float>(value);
}
