#include "Foundation/MXStringUtils.h"

#include <cmath>
#include <cstdlib>

// --- Text conversion ----------------------------------------------------------------------------------

std::u16string MXWidenString(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    return wide;
}

std::string MXWideStringToUtf8(std::u16string_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (char16_t unit : text)
    {
        if (unit < 0x80)
        {
            utf8.push_back(static_cast<char>(unit));
        }
        else if (unit < 0x800)
        {
            utf8.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
        else
        {
            utf8.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return utf8;
}

std::string MXWideToUtf8(const char16_t* text)
{
    return text ? MXWideStringToUtf8(std::u16string_view(text)) : std::string();
}

bool MXUtf8StringToWide(std::string_view text, std::u16string& out)
{
    out.clear();
    std::u16string wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const uint8_t lead = static_cast<uint8_t>(text[i++]);
        int continuations;
        uint32_t value;
        if (lead < 0x80)
        {
            continuations = 0;
            value = lead;
        }
        else if (lead >= 0xC0 && lead <= 0xDF)
        {
            continuations = 1;
            value = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuations = 2;
            value = lead & 0x1F;
        }
        else
        {
            return false;
        }
        for (; continuations > 0; --continuations)
        {
            if (i == text.size())
                return false;
            const uint8_t next = static_cast<uint8_t>(text[i++]);
            if (next < 0x80 || next > 0xBF)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        wide.push_back(static_cast<char16_t>(value & 0xFFFF));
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
        const std::size_t k = p == 0 ? std::string::npos : path.rfind('\\', p - 1);
        if (!isStep || k == std::string::npos)
        {
            from = p + 1;
            continue;
        }
        // "folder\..\" goes, or "folder\.." at the end.
        path.erase(k + 1, std::min(after + 1, path.size()) - (k + 1));
        from = 0;
    }
}

// --- Numbers ------------------------------------------------------------------------------------------

uint32_t MXStringToUInt32(const char* text)
{
    if (!text || text[0] == '\0' || text[0] == '-')
        return 0;
    const char* c = text;
    if (*c == '+')
        ++c;
    uint32_t value = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        const uint32_t digit = static_cast<uint32_t>(*c - '0');
        if (value > (UINT32_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    if (*c != '.')
        return value;
    const double rounded = std::floor(std::atof(text) + 0.5);
    return rounded >= 0.0 && rounded <= 4294967295.0 ? static_cast<uint32_t>(rounded) : 0;
}
