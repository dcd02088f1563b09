// Text helpers the whole program relies on: conversions between 8-bit, UTF-16 and UTF-8 text, the path
// helpers, the parser of unsigned numbers and the hash of string keys.
//
// Engine paths use '\' as separator; where a helper looks for a separator, it takes the last '\' and,
// only when the text has none, the last '/'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// --- Text conversion ----------------------------------------------------------------------------------

// Each byte becomes one unit of the same value; nothing is decoded.
std::u16string MXWidenString(std::string_view text);

// Strict conversions between UTF-16 and UTF-8: a surrogate pair is one character of four bytes and back.
// Text that is not valid in its form fails: the result is false and out is left empty, so a cut-off or
// altered text never reaches a caller such as a file call.
// - UTF-16 to UTF-8 fails on a surrogate half without its partner.
// - UTF-8 to UTF-16 fails on a stray continuation byte, a bad or missing continuation byte, an overlong
//   form ("C0 AF" is not '/'), an encoded surrogate ("ED A0 80") and anything above U+10FFFF.
[[nodiscard]] bool MXWideToUtf8(const char16_t* text, std::string& out);
[[nodiscard]] bool MXWideStringToUtf8(std::u16string_view text, std::string& out);
[[nodiscard]] bool MXUtf8ToWide(const char* text, std::u16string& out);
[[nodiscard]] bool MXUtf8StringToWide(std::string_view text, std::u16string& out);

// --- Paths --------------------------------------------------------------------------------------------

// The text after the separator; the whole path when there is none.
std::string MXGetPathFileName(std::string_view path);
// The text before the separator; the whole path when there is none.
std::string MXGetPathDirectory(std::string_view path);
// The text before the separator; empty when there is none.
std::string MXGetPathDirectoryOrEmpty(std::string_view path);
// The text after the last '.' of the whole path (a '.' in a folder name counts); empty without a '.'.
std::string MXGetPathExtension(std::string_view path);
// Erases from the last '.' to the end.
void MXRemovePathExtension(std::string& path);
// 'A' to 'Z' only; bytes of 0x80 and above stay as they are.
void MXStringToLower(std::string& text);
// Lower-cases, then folds each "folder\..\" and a trailing "folder\.." away. A step at the start of the
// path or without a folder before it is kept; a name that merely begins with ".." is not a step.
void MXNormalizePath(std::string& path);
// The folding of MXNormalizePath alone: the case is kept (folders outside the data, such as its root).
void MXFoldPathSteps(std::string& path);

// --- Numbers ------------------------------------------------------------------------------------------

// Decimal digits after one optional '+'; 0 for empty text, a leading '-' or a value past 4294967295.
// A '.' after the digits reads the whole text as a floating-point number rounded half up (0 when out of
// range); any other character ends the number.
uint32_t MXStringToUInt32(const char* text);
// The C library's decimal conversion; anything outside the range of normal floats (zero included) is 0.
float MXStringToFloat(const char* text);

// --- Hashing ------------------------------------------------------------------------------------------

// 32-bit FNV-1: from 0x811C9DC5, for each byte multiply by 16777619, then XOR the byte.
constexpr uint32_t MXHashStringFNV1(std::string_view text)
{
    uint32_t hash = 0x811C9DC5u;
    for (char c : text)
        hash = (hash * 16777619u) ^ static_cast<uint8_t>(c);
    return hash;
}

// Hash of string keys in hash maps: std::unordered_map<std::string, T, MXStringHash, std::equal_to<>>.
struct MXStringHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return MXHashStringFNV1(text); }
};
