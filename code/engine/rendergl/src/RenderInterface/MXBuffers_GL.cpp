/*
 * Holds vertex, index and constant data in GL buffer objects with fixed-size storage. Vertex
 * buffers can keep several copies and move to the next at each lock, so the program need not write
 * into the copy used last. Constant buffers keep their registers in ordinary memory and send the
 * changed part to GL on upload. Failure to create vertex or index storage is fatal, and GL calls
 * made on behalf of an interface are reported to its counters.
 */
#include "RenderGL/MXBuffers_GL.h"

#include "Foundation/MXError.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderInterface_GL.h"

#include <epoxy/gl.h>

#include <cstring>

namespace
{
// Counts only for a GL interface; with null or another kind the cast gives null and the call is
// not counted.
void Count(MXRenderInterface* pInterface, uint32_t ulCalls)
{
    if (auto* gl = dynamic_cast<MXRenderInterface_GL*>(pInterface))
        gl->CountGLCalls(ulCalls);
}

// Buffers may go on any thread: the last reference to a mesh can be dropped where no context is current.
void DeleteBufferNames(std::vector<uint32_t>& names)
{
    // The device takes the names when there is one; the direct call is for when no device exists
    // and needs a current context.
    if (MXGLDevice* device = MXGLDevice::GetInstance())
        device->DeleteBuffers(names.data(), static_cast<uint32_t>(names.size()));
    else
        glDeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
    names.clear();
}

// Returns the first error and clears the rest, since GL may hold several flags and a leftover
// would be blamed on a later call.
GLenum TakeError()
{
    GLenum first = GL_NO_ERROR;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}

// Immutable buffers take their data once and no CPU access; dynamic ones are written through mappings.
GLuint CreateBuffer(size_t size, const void* pData, bool bImmutable, GLenum& error)
{
    // Drops older errors so that the one taken below comes from this creation. A size of zero is
    // such an error, as GL refuses empty storage.
    TakeError();
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(size), pData,
                         bImmutable ? 0 : GL_MAP_WRITE_BIT | GL_DYNAMIC_STORAGE_BIT);
    error = TakeError();
    return buffer;
}
} // namespace

MXVertexBuffer::MXVertexBuffer(const MXVertexBufferSource_tVertexDeclaration& declaration,
                               uint32_t ulVertexCount, const void* pData, bool bImmutable, const char* szName,
                               uint32_t ulBufferCount)
    : m_bImmutable(bImmutable), m_Declaration(declaration), m_ulVertexCount(ulVertexCount)
{
    if (!szName || !*szName)
        MXFatal("No name specified for vertex buffer");
    m_strName = szName;
    if (bImmutable && !pData)
        MXFatal("Resource was flagged as immutable, but no data was provided for buffer '%s'", szName);
    // A dynamic buffer's storage is made when it is first locked or bound: the driver commits (and
    // clears) all of it at once, and a ring or a large capacity may never be used.
    m_auBuffers.assign(std::max(1u, ulBufferCount), 0u);
    // Initial data goes into every copy, so whichever one is current holds valid vertices before
    // the first lock.
    if (pData)
        for (uint32_t i = 0; i < m_auBuffers.size(); ++i)
            EnsureBuffer(i, pData);
}

// Makes the copy at this index on first use and returns the existing one afterwards, ignoring the
// data then. The index must be below the number of copies.
uint32_t MXVertexBuffer::EnsureBuffer(uint32_t ulIndex, const void* pData) const
{
    if (m_auBuffers[ulIndex])
        return m_auBuffers[ulIndex];
    // Widened before multiplying: 100 million vertices of 48 bytes are 4.8 billion bytes, more
    // than 32 bits hold.
    const size_t size = static_cast<size_t>(m_ulVertexCount) * m_Declaration.m_usVertexStride;
    GLenum error = GL_NO_ERROR;
    const GLuint buffer = CreateBuffer(size, pData, m_bImmutable, error);
    if (error != GL_NO_ERROR)
        MXFatal("Failed to create vertex buffer - %s - %x", m_strName.c_str(), static_cast<uint32_t>(error));
    m_auBuffers[ulIndex] = buffer;
    return buffer;
}

MXVertexBuffer::~MXVertexBuffer()
{
    DeleteBufferNames(m_auBuffers);
}

// Moves on to the next copy and maps it for writing. UnlockData has to follow before the buffer is
// drawn from, and the pointer is invalid after that.
void* MXVertexBuffer::LockData(MXRenderInterface* pInterface)
{
    if (m_bImmutable)
        MXFatal("Tried to lock an immutable vertex buffer '%s'", m_strName.c_str());
    // With three copies the index runs 0, 1, 2, 0, so the copy last handed to GL is left alone.
    // With a single copy it stays 0.
    m_ulCurrent = (m_ulCurrent + 1) % static_cast<uint32_t>(m_auBuffers.size());
    Count(pInterface, 1);
    const size_t size = static_cast<size_t>(m_ulVertexCount) * m_Declaration.m_usVertexStride;
    // Invalidating discards the old contents, so the caller has to write everything it needs
    // again. It also lets the driver hand out fresh memory instead of waiting for draws that still
    // read the old.
    return glMapNamedBufferRange(EnsureBuffer(m_ulCurrent, nullptr), 0, static_cast<GLsizeiptr>(size),
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
}

void MXVertexBuffer::UnlockData(MXRenderInterface* pInterface)
{
    if (m_bImmutable)
        MXFatal("Tried to lock an immutable vertex buffer '%s'", m_strName.c_str());
    Count(pInterface, 1);
    // Unmaps the copy LockData chose; the current index must not change between the two calls.
    glUnmapNamedBuffer(m_auBuffers[m_ulCurrent]);
}

// The source has to hold the full vertex count times the stride, as the whole buffer is replaced.
void MXVertexBuffer::FillWithData(MXRenderInterface* pInterface, const void* pData)
{
    if (!pData)
        MXFatal("Failed to provide input data for vertex buffer '%s'", m_strName.c_str());
    void* destination = LockData(pInterface);
    // Mapping can fail and give null, in which case nothing is copied.
    if (destination)
        std::memcpy(destination, pData,
                    static_cast<size_t>(m_ulVertexCount) * m_Declaration.m_usVertexStride);
    UnlockData(pInterface);
}

MXIndexBuffer::MXIndexBuffer(uint32_t ulIndexCount, uint32_t ulBytesPerIndex, const void* pData,
                             bool bImmutable, const char* szName, bool bDoubleBuffered, uint32_t ulTag)
    : m_bImmutable(bImmutable), m_ulBytesPerIndex(ulBytesPerIndex), m_ulIndexCount(ulIndexCount),
      m_ulTag(ulTag)
{
    if (!szName || !*szName)
        MXFatal("No name specified for index buffer");
    m_strName = szName;
    if (bImmutable && !pData)
        MXFatal("Resource was flagged as immutable, but no data was provided for buffer '%s'", szName);
    const size_t size = static_cast<size_t>(ulIndexCount) * ulBytesPerIndex;
    // Unlike the vertex buffer, all storage is made here at once, and both copies of a
    // double-buffered one start with the same data.
    for (uint32_t i = 0; i < (bDoubleBuffered ? 2u : 1u); ++i)
    {
        GLenum error = GL_NO_ERROR;
        const GLuint buffer = CreateBuffer(size, pData, bImmutable, error);
        if (error != GL_NO_ERROR)
            MXFatal("Failed to create index buffer - %s - %x", szName, static_cast<uint32_t>(error));
        m_auBuffers.push_back(buffer);
    }
}

MXIndexBuffer::~MXIndexBuffer()
{
    DeleteBufferNames(m_auBuffers);
}

MXConstantBuffer_GL::MXConstantBuffer_GL(uint32_t ulSlot, uint32_t ulRegisterCount, const void* pInitial)
{
    m_ulSlot = ulSlot;
    m_ulFirstRegister = 0;
    m_ulRegisterCount = ulRegisterCount;
    // This array is the copy in ordinary memory that Upload sends from; it has a fixed length of
    // one entry per register.
    m_aRegisters.resize(ulRegisterCount);
    if (pInitial && ulRegisterCount)
        std::memcpy(m_aRegisters.data(), pInitial, ulRegisterCount * sizeof(tRegister));
    // With no registers there is no GL buffer, and both Upload and the destructor test for that.
    if (ulRegisterCount)
    {
        glCreateBuffers(1, &m_uBuffer);
        glNamedBufferStorage(m_uBuffer, ulRegisterCount * sizeof(tRegister), nullptr, GL_DYNAMIC_STORAGE_BIT);
    }
    // The storage was created without contents, so the first Upload has to run even if no register
    // is changed.
    m_bDirty = true;
}

MXConstantBuffer_GL::~MXConstantBuffer_GL()
{
    if (m_uBuffer)
    {
        // GL can reuse the name for a new buffer, so the interface forgets it before the deletion.
        MXRenderInterface_GL::ForgetConstantBuffer(m_uBuffer);
        glDeleteBuffers(1, &m_uBuffer);
    }
}

// Sends the dirty range, either as one block or as evenly spaced runs, and does nothing when no
// change is pending.
void MXConstantBuffer_GL::Upload(MXRenderInterface* pInterface)
{
    if (!m_bDirty || !m_uBuffer)
        return;
    // Limits the range to the registers that exist, so neither branch reads past the array.
    const uint32_t end =
        std::min<uint32_t>(m_ulFirstRegister + m_ulRegisterCount, static_cast<uint32_t>(m_aRegisters.size()));
    // With first register 4, three runs of 2 and a stride of 8, registers 4-5, 12-13 and 20-21 are
    // sent and those between are skipped. If the range ends at 21, the last run shrinks to
    // register 20.
    if (m_ulRunRegisters)
    {
        uint32_t bytes = 0;
        for (uint32_t run = 0; run < m_ulRunCount; ++run)
        {
            const uint32_t first = m_ulFirstRegister + run * m_ulRunStride;
            const uint32_t last = std::min(first + m_ulRunRegisters, end);
            // A run starting at or beyond the end has nothing to send.
            if (last <= first)
                continue;
            glNamedBufferSubData(m_uBuffer, first * sizeof(tRegister), (last - first) * sizeof(tRegister),
                                 &m_aRegisters[first]);
            Count(pInterface, 1);
            bytes += (last - first) * static_cast<uint32_t>(sizeof(tRegister));
        }
        if (auto* gl = dynamic_cast<MXRenderInterface_GL*>(pInterface))
            gl->CountConstantBytes(bytes);
    }
    else if (end > m_ulFirstRegister)
    {
        const uint32_t bytes = (end - m_ulFirstRegister) * sizeof(tRegister);
        glNamedBufferSubData(m_uBuffer, m_ulFirstRegister * sizeof(tRegister), bytes,
                             &m_aRegisters[m_ulFirstRegister]);
        Count(pInterface, 1);
        if (auto* gl = dynamic_cast<MXRenderInterface_GL*>(pInterface))
            gl->CountConstantBytes(bytes);
    }
    // The run layout holds for one upload only; the next one sends a single block unless runs are
    // set again.
    m_ulRunRegisters = 0;
    m_bDirty = false;
}
