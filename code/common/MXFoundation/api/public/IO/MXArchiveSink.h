// Archive sinks: the back ends that move single named values for an MXArchive. Every value operation takes
// a pointer to the value and a member name; in reading mode it fills the value, otherwise it stores it.
// Composite values (vectors, colours, matrices) are groups of their components, so a sink only has to
// move scalars, bytes and strings.
//
// MXArchiveSinkStream moves the raw bytes to or from an MXIOStream: each value in memory order
// (little-endian), no names, no padding, no group markers; strings as a 4-byte count including the
// terminator, then the characters and the terminator.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"

#include <cstdint>
#include <string>
#include <vector>

class MXIOStream;

class MXArchiveSinkBase : public MXRefCounter
{
public:
    enum eMode : int32_t
    {
        MODE_NONE = 0,
        MODE_WRITE = 1,
        MODE_READ = 2,
    };

    ~MXArchiveSinkBase() override = default;

    virtual void SetMode(int32_t mode) { m_iMode = mode; }
    int32_t GetMode() const { return m_iMode; }

    virtual void SinkHookA() = 0;
    virtual void CloseStream() = 0;
    virtual bool BeginSerialize() = 0;
    virtual bool EndSerialize() = 0;
    virtual bool BeginGroup(int32_t kind, void* value, const char* name) = 0;
    virtual bool EndGroup(int32_t kind, const char* name) = 0;

    virtual bool SerializeColorF(float* rgba, const char* name);
    virtual bool SerializeVector4(MXVector4* value, const char* name);
    virtual bool SerializeVector2i(int32_t* xy, const char* name);
    virtual bool SerializeVector3i(int32_t* xyz, const char* name);
    virtual bool SerializeQuaternion(float* xyzw, const char* name);
    virtual bool SerializeVector3(MXVector3* value, const char* name);
    virtual bool SerializeVector2(MXVector2* value, const char* name);
    virtual bool SerializeMatrix3x3(MXMatrix3x3* value, const char* name);
    virtual bool SerializeColor(uint8_t* rgba, const char* name);

    virtual bool SerializeBytes(void* buffer, uint32_t length, const char* name) = 0;
    virtual bool Serialize64A(void* value, const char* name) = 0;
    virtual bool Serialize64B(void* value, const char* name) = 0;
    virtual bool Serialize64C(void* value, const char* name) = 0;
    virtual bool Serialize8A(void* value, const char* name) = 0;
    // Two consecutive 4-byte values.
    virtual bool SerializePair32(void* value, const char* name);
    virtual bool Serialize32A(void* value, const char* name) = 0;
    // Integers; forwards to Serialize32D.
    virtual bool Serialize32B(void* value, const char* name);
    virtual bool SerializeWideString(std::u16string* text, const char* name) = 0;
    virtual bool SerializeString(std::string* text, const char* name) = 0;
    // Floats.
    virtual bool Serialize32C(void* value, const char* name) = 0;
    virtual bool Serialize16(void* value, const char* name) = 0;
    // The archive's int "Version".
    virtual bool Serialize32D(void* value, const char* name) = 0;
    // Colour bytes.
    virtual bool Serialize8B(void* value, const char* name) = 0;
    virtual bool Serialize8C(void* value, const char* name) = 0;
    virtual bool Serialize8D(void* value, const char* name) = 0;
    virtual void SinkHookB() = 0;

protected:
    int32_t m_iMode = MODE_NONE;
};

class MXArchiveSinkStream : public MXArchiveSinkBase
{
public:
    // The stream may be null: values then move nowhere.
    explicit MXArchiveSinkStream(MXIOStream* stream);
    ~MXArchiveSinkStream() override;

    void SinkHookA() override {}
    void CloseStream() override;
    bool BeginSerialize() override { return true; }
    // Closes the stream.
    bool EndSerialize() override;
    bool BeginGroup(int32_t, void*, const char*) override { return true; }
    bool EndGroup(int32_t, const char*) override { return true; }

    bool SerializeBytes(void* buffer, uint32_t length, const char*) override
    {
        return Transfer(buffer, length);
    }
    bool Serialize64A(void* value, const char*) override { return Transfer(value, 8); }
    bool Serialize64B(void* value, const char*) override { return Transfer(value, 8); }
    bool Serialize64C(void* value, const char*) override { return Transfer(value, 8); }
    bool Serialize8A(void* value, const char*) override { return Transfer(value, 1); }
    bool Serialize32A(void* value, const char*) override { return Transfer(value, 4); }
    bool Serialize32B(void* value, const char*) override { return Transfer(value, 4); }
    bool SerializeWideString(std::u16string* text, const char* name) override;
    bool SerializeString(std::string* text, const char* name) override;
    bool Serialize32C(void* value, const char*) override { return Transfer(value, 4); }
    bool Serialize16(void* value, const char*) override { return Transfer(value, 2); }
    bool Serialize32D(void* value, const char*) override { return Transfer(value, 4); }
    bool Serialize8B(void* value, const char*) override { return Transfer(value, 1); }
    bool Serialize8C(void* value, const char*) override { return Transfer(value, 1); }
    bool Serialize8D(void* value, const char*) override { return Transfer(value, 1); }
    void SinkHookB() override {}

private:
    bool IsReading() const { return m_iMode == MODE_READ; }
    // Reads into or writes from the value; short transfers are not detected.
    bool Transfer(void* value, uint64_t size);
    // Reads a counted string's characters into the scratch buffer, never more than the stream still holds.
    uint32_t ReadCountedBytes(uint32_t count, uint32_t unitSize);

    MXRefPtr<MXIOStream> m_pStream;
    std::vector<uint8_t> m_aScratch;
    bool m_bCloseOnEnd = true;
};
