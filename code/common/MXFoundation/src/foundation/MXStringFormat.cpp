/*
 * Formats printf-style text into a growing MXMessageText, a std::string or a caller's fixed
 * buffer. AppendV does the work for the message text: it tries the current storage, grows it
 * through Reserve and tries again. The string functions measure first and then write once, while
 * the buffer functions never grow and return -1 when the text does not fit.
 */
#include "Foundation/MXStringFormat.h"

#include <cstdio>
#include <cstring>

namespace
{
// Texts beyond this are not supported; the doubling from 7 stops below one million characters.
constexpr std::size_t kMaxMessageCapacity = 1u << 20;
} // namespace

void MXMessageText::Reserve(std::size_t capacity)
{
    if (capacity <= m_ulCapacity)
        return;
    // The copy includes the terminator and is finished before m_pHeap is replaced, since m_pText
    // may point into the old heap block.
    auto heap = std::make_unique<char[]>(capacity);
    std::memcpy(heap.get(), m_pText, m_ulLength + 1);
    m_pHeap = std::move(heap);
    m_pText = m_pHeap.get();
    m_ulCapacity = capacity;
}

void MXMessageText::AppendV(const char* format, va_list args)
{
    for (;;)
    {
        va_list copy;
        // vsnprintf uses up its argument list, and the loop may format more than once, so each try
        // gets a fresh copy.
        va_copy(copy, args);
        const std::size_t room = m_ulCapacity - m_ulLength;
        const int written = std::vsnprintf(m_pText + m_ulLength, room, format, copy);
        va_end(copy);
        if (written < 0)
        {
            m_pText[m_ulLength] = '\0';
            return;
        }
        // The result leaves out the terminator, so a value equal to room already means the text
        // was cut.
        if (static_cast<std::size_t>(written) < room)
        {
            m_ulLength += static_cast<std::size_t>(written);
            return;
        }
        // With capacity 7, no text yet and 20 characters to write, 21 bytes are needed: 8 doubles
        // to 16, then 32.
        std::size_t grown = m_ulCapacity < 8 ? 8 : m_ulCapacity;
        while (grown < m_ulLength + static_cast<std::size_t>(written) + 1 && grown < kMaxMessageCapacity)
            grown *= 2;
        if (grown <= m_ulCapacity)
        {
            // Longer than any supported message: keep the cut text rather than loop.
            m_ulLength = m_ulCapacity - 1;
            return;
        }
        const std::size_t keep = m_ulLength;
        // The failed try left a cut tail here; Reserve copies m_ulLength + 1 bytes and expects the
        // terminator at the end.
        m_pText[keep] = '\0';
        Reserve(grown);
    }
}

void MXMessageText::FormatV(const char* format, va_list args)
{
    m_ulLength = 0;
    m_pText[0] = '\0';
    AppendV(format, args);
}

void MXMessageText::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void MXFormatMessageText(MXMessageText& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
}

std::string MXStringFormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with the same
    // zero.
    std::vsnprintf(result.data(), result.size() + 1, format, args);
    return result;
}

std::string MXStringFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = MXStringFormatV(format, args);
    va_end(args);
    return result;
}

int MXFormatToBuffer(char* buffer, std::size_t bufferSize, const char* format, ...)
{
    if (!buffer || bufferSize == 0)
        return -1;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, bufferSize, format, args);
    va_end(args);
    // The cut, terminated text stays in the buffer even though -1 is returned.
    if (written < 0 || static_cast<std::size_t>(written) >= bufferSize)
        return -1;
    return written;
}

int MXFormatToBufferTruncated(char* buffer, std::size_t bufferSize, std::size_t maxCount, const char* format, ...)
{
    if (!buffer || bufferSize == 0)
        return -1;
    // The limit counts the terminator: maxCount 3 with a 10-byte buffer gives 4, so "abcd" leaves
    // "abc" and returns -1.
    const std::size_t limit = (maxCount + 1 < bufferSize) ? maxCount + 1 : bufferSize;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, limit, format, args);
    va_end(args);
    if (written < 0)
    {
        buffer[0] = '\0';
        return -1;
    }
    if (static_cast<std::size_t>(written) >= limit)
        return -1;
    return written;
}
