/*
 * Breaks compound values down into scalar calls on a sink, and implements a sink that moves raw
 * bytes to or from a stream. One set of calls serves both directions, so the order of the calls is
 * the stored layout and reading must repeat the order of writing. Strings are stored as a 32-bit
 * count that includes the terminator, followed by the characters. Counts read back are checked
 * against what the stream has left before memory is set aside.
 */
#include "IO/MXArchiveSink.h"

#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Values are moved in memory order, which the stored format fixes as little-endian.
static_assert(std::endian::native == std::endian::little, "the stream sink's byte format is little-endian");

// --- Groups of the base ----------------------------------------------------------------------------------

namespace
{
// The number of names decides how many components are visited, so components must point to at
// least that many consecutive values. The names' order is the stored order.
template <typename Component, typename Fn>
bool SerializeGroup(MXArchiveSinkBase& sink, void* value, const char* name, Component* components,
                    std::initializer_list<const char*> componentNames, Fn serializeComponent)
{
    sink.BeginGroup(0, value, name);
    Component* component = components;
    for (const char* componentName : componentNames)
        serializeComponent(component++, componentName);
    sink.EndGroup(0, name);
    return true;
}
} // namespace

bool MXArchiveSinkBase::SerializeColorF(float* rgba, const char* name)
{
    return SerializeGroup(*this, rgba, name, rgba, {"R", "G", "B", "A"},
                          [this](float* c, const char* n) { Serialize32C(c, n); });
}

bool MXArchiveSinkBase::SerializeVector4(MXVector4* value, const char* name)
{
    // Stepping on from &value->x relies on x, y, z and w lying next to each other in that order.
    return SerializeGroup(*this, value, name, &value->x, {"X", "Y", "Z", "W"},
                          [this](float* c, const char* n) { Serialize32C(c, n); });
}

bool MXArchiveSinkBase::SerializeVector2i(int32_t* xy, const char* name)
{
    // Integers go through Serialize32B and floats through Serialize32C, which lets a sink treat
    // them differently.
    return SerializeGroup(*this, xy, name, xy, {"X", "Y"},
                          [this](int32_t* c, const char* n) { Serialize32B(c, n); });
}

bool MXArchiveSinkBase::SerializeVector3i(int32_t* xyz, const char* name)
{
    return SerializeGroup(*this, xyz, name, xyz, {"X", "Y", "Z"},
                          [this](int32_t* c, const char* n) { Serialize32B(c, n); });
}

bool MXArchiveSinkBase::SerializeQuaternion(float* xyzw, const char* name)
{
    return SerializeGroup(*this, xyzw, name, xyzw, {"X", "Y", "Z", "W"},
                          [this](float* c, const char* n) { Serialize32C(c, n); });
}

bool MXArchiveSinkBase::SerializeVector3(MXVector3* value, const char* name)
{
    return SerializeGroup(*this, value, name, &value->x, {"X", "Y", "Z"},
                          [this](float* c, const char* n) { Serialize32C(c, n); });
}

bool MXArchiveSinkBase::SerializeVector2(MXVector2* value, const char* name)
{
    return SerializeGroup(*this, value, name, &value->x, {"X", "Y"},
                          [this](float* c, const char* n) { Serialize32C(c, n); });
}

bool MXArchiveSinkBase::SerializeMatrix3x3(MXMatrix3x3* value, const char* name)
{
    BeginGroup(0, value, name);
    // The rows go out in every mode but reading: a sink that writes in its initial mode must not store
    // zeros in place of the matrix.
    MXVector3 rows[3];
    if (m_iMode != MODE_READ)
    {
        for (int row = 0; row < 3; ++row)
            rows[row] = value->GetRow(row);
    }
    SerializeVector3(&rows[0], "ROW0");
    SerializeVector3(&rows[1], "ROW1");
    SerializeVector3(&rows[2], "ROW2");
    // The matrix takes its rows only after all three have been read.
    if (m_iMode == MODE_READ)
    {
        for (int row = 0; row < 3; ++row)
            value->SetRow(row, rows[row]);
    }
    EndGroup(0, name);
    return true;
}

bool MXArchiveSinkBase::SerializeColor(uint8_t* rgba, const char* name)
{
    return SerializeGroup(*this, rgba, name, rgba, {"R", "G", "B", "A"},
                          [this](uint8_t* c, const char* n) { Serialize8B(c, n); });
}

// Moves eight bytes as two 32-bit halves, the lower address first, both under the same name.
bool MXArchiveSinkBase::SerializePair32(void* value, const char* name)
{
    Serialize32A(value, name);
    Serialize32A(static_cast<uint8_t*>(value) + 4, name);
    return true;
}

bool MXArchiveSinkBase::Serialize32B(void* value, const char* name)
{
    return Serialize32D(value, name);
}

// --- Stream sink ------------------------------------------------------------------------------------------

MXArchiveSinkStream::MXArchiveSinkStream(MXIOStream* stream) : m_pStream(stream) {}

// Destruction does not call CloseStream; the stream is closed by an explicit call, or by
// EndSerialize when m_bCloseOnEnd is set.
MXArchiveSinkStream::~MXArchiveSinkStream() = default;

void MXArchiveSinkStream::CloseStream()
{
    if (m_pStream)
        m_pStream->Close();
}

bool MXArchiveSinkStream::EndSerialize()
{
    if (m_bCloseOnEnd)
        CloseStream();
    return true;
}

// Without a stream, or for zero bytes, nothing moves and value keeps its contents, yet the call
// counts as a success.
bool MXArchiveSinkStream::Transfer(void* value, uint64_t size)
{
    if (!m_pStream || size == 0)
        return true;
    if (IsReading())
        m_pStream->Read(value, size);
    else
        m_pStream->Write(value, size);
    return true;
}

// Fills m_aScratch and returns the number of whole units read, not bytes. The caller must have
// checked m_pStream. The product is formed in 64 bits, so even the largest count cannot wrap to a
// small size.
uint32_t MXArchiveSinkStream::ReadCountedBytes(uint32_t count, uint32_t unitSize)
{
    // The count comes from the data: allocate no more than the stream can still deliver.
    uint64_t bytes = uint64_t(count) * unitSize;
    const int64_t size = m_pStream->GetSize();
    const int64_t position = m_pStream->Tell();
    // A position at or past the end, or a negative one, leaves nothing to read.
    const uint64_t left = size > position && position >= 0 ? static_cast<uint64_t>(size - position) : 0;
    if (bytes > left)
    {
        MXWarning("String of %u characters runs past the end of '%s'", count, m_pStream->GetName().c_str());
        // Cuts the size down to whole units: with 7 bytes left and 2-byte units, 6 bytes or 3
        // units are read.
        bytes = left - left % unitSize;
    }
    m_aScratch.assign(bytes, 0);
    const int64_t got = bytes ? m_pStream->Read(m_aScratch.data(), bytes) : 0;
    // The clamp turns a negative result into zero units, and the division drops a unit that
    // arrived only in part.
    return static_cast<uint32_t>(std::clamp<int64_t>(got, 0, static_cast<int64_t>(bytes)) / unitSize);
}

bool MXArchiveSinkStream::SerializeString(std::string* text, const char* name)
{
    // The terminator is counted, so "abc" stores 4 and an empty string stores 1. When reading, the
    // count starts at 0 and stays an empty string if nothing fills it.
    uint32_t count = IsReading() ? 0 : static_cast<uint32_t>(text->size() + 1);
    Serialize32A(&count, name);
    if (!m_pStream)
        return true;
    if (!IsReading())
    {
        m_pStream->Write(text->c_str(), count);
        return true;
    }
    const uint32_t got = count ? ReadCountedBytes(count, 1) : 0;
    const char* characters = reinterpret_cast<const char*>(m_aScratch.data());
    // The text ends at the first zero byte, or after got bytes if there is none. With nothing
    // read, the scratch buffer is not examined, as it may be empty or hold an earlier string.
    text->assign(characters, got ? strnlen(characters, got) : 0);
    return true;
}

bool MXArchiveSinkStream::SerializeWideString(std::u16string* text, const char* name)
{
    // Counts 16-bit units rather than bytes: "abc" stores 4, followed by 8 bytes.
    uint32_t count = IsReading() ? 0 : static_cast<uint32_t>(text->size() + 1);
    Serialize32A(&count, name);
    if (!m_pStream)
        return true;
    if (!IsReading())
    {
        m_pStream->Write(text->c_str(), uint64_t(count) * sizeof(char16_t));
        return true;
    }
    const uint32_t got = count ? ReadCountedBytes(count, sizeof(char16_t)) : 0;
    text->clear();
    for (uint32_t i = 0; i < got; ++i)
    {
        // Puts the unit together low byte first: the bytes 0x41, 0x04 become 0x0441. The shift
        // binds tighter than the |, so only the second byte is moved up.
        const char16_t unit = static_cast<char16_t>(m_aScratch[2 * i] | m_aScratch[2 * i + 1] << 8);
        if (unit == 0)
            break;
        text->push_back(unit);
    }
    return true;
}
