// Formatting helpers: printf-style text into strings and fixed buffers, and the message text that carries
// every error and warning (512 characters in place, growing on the heap so nothing is ever cut).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <string>

class MXMessageText
{
public:
    static constexpr std::size_t kInlineCapacity = 512; // characters including the terminator

    MXMessageText() { m_acInline[0] = '\0'; }
    MXMessageText(const MXMessageText&) = delete;
    MXMessageText& operator=(const MXMessageText&) = delete;

    const char* c_str() const { return m_pText; }
    std::size_t size() const { return m_ulLength; }
    std::size_t capacity() const { return m_ulCapacity; }
    bool IsOnHeap() const { return m_pText != m_acInline; }

    // Replaces the text; grows by doubling from 7 characters until the text fits.
    void FormatV(const char* format, va_list args);
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends formatted text behind what is already there.
    void AppendV(const char* format, va_list args);

private:
    void Reserve(std::size_t capacity);

    char m_acInline[kInlineCapacity];
    std::unique_ptr<char[]> m_pHeap;
    char* m_pText = m_acInline;
    std::size_t m_ulCapacity = kInlineCapacity;
    std::size_t m_ulLength = 0;
};

void MXFormatMessageText(MXMessageText& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The whole formatted text; the length is measured first, so nothing is cut.
std::string MXStringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string MXStringFormatV(const char* format, va_list args);

// Characters written, or -1 when the text does not fit (then the buffer holds a terminated prefix when
// it has room for one) or formatting fails.
int MXFormatToBuffer(char* buffer, std::size_t bufferSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// At most maxCount characters, always terminated; -1 when the text was cut.
int MXFormatToBufferTruncated(char* buffer, std::size_t bufferSize, std::size_t maxCount, const char* format,
                              ...) __attribute__((format(printf, 4, 5)));
