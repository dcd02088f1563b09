// Vertex, index and constant buffers on GL buffer objects. A dynamic vertex buffer is a ring of N buffers:
// each lock invalidates and maps the next one, so the CPU never writes what the GPU may still read.
#pragma once

#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXVertexBufferSource.h"

#include <cstdint>
#include <string>
#include <vector>

class MXVertexBuffer final : public MXVertexBufferSource
{
public:
    // An empty name, or an immutable buffer without data, is fatal.
    MXVertexBuffer(const MXVertexBufferSource_tVertexDeclaration& declaration, uint32_t ulVertexCount,
                   const void* pData, bool bImmutable, const char* szName, uint32_t ulBufferCount);
    ~MXVertexBuffer() override;

    // The buffer locked last; made here if it never was (a draw from it reads zeros).
    uint32_t GetBuffer() const { return EnsureBuffer(m_ulCurrent, nullptr); }
    uint32_t GetCurrentIndex() const { return m_ulCurrent; }
    uint32_t GetVertexCount() const override { return m_ulVertexCount; }
    const MXVertexBufferSource_tVertexDeclaration& GetDeclaration() const override { return m_Declaration; }
    uint32_t Value4() const { return 0; }
    bool IsDynamic() const override { return !m_bImmutable; }
    void* LockData(MXRenderInterface* pInterface) override;
    void FillWithData(MXRenderInterface* pInterface, const void* pData) override;
    void UnlockData(MXRenderInterface* pInterface) override;
    const std::string& GetName() const { return m_strName; }

private:
    bool m_bImmutable;
    MXVertexBufferSource_tVertexDeclaration m_Declaration;
    uint32_t m_ulVertexCount;
    // 0 where a buffer's storage is not made yet.
    mutable std::vector<uint32_t> m_auBuffers;
    uint32_t m_ulCurrent = 0;
    std::string m_strName;

    uint32_t EnsureBuffer(uint32_t ulIndex, const void* pData) const;
};

class MXIndexBuffer final : public MXIndexBufferSource
{
public:
    MXIndexBuffer(uint32_t ulIndexCount, uint32_t ulBytesPerIndex, const void* pData, bool bImmutable,
                  const char* szName, bool bDoubleBuffered, uint32_t ulTag);
    ~MXIndexBuffer() override;

    uint32_t GetBuffer() const { return m_auBuffers[0]; }
    uint32_t GetIndexCount() const override { return m_ulIndexCount; }
    uint32_t GetBytesPerIndex() const override { return m_ulBytesPerIndex; }
    uint32_t GetTag() const override { return m_ulTag; }

private:
    bool m_bImmutable;
    uint32_t m_ulBytesPerIndex;
    uint32_t m_ulIndexCount;
    uint32_t m_ulTag;
    std::vector<uint32_t> m_auBuffers;
    std::string m_strName;
};

class MXConstantBuffer_GL final : public MXConstantBuffer
{
public:
    // ulRegisterCount registers for buffer type ulSlot, holding the first registers of pInitial.
    MXConstantBuffer_GL(uint32_t ulSlot, uint32_t ulRegisterCount, const void* pInitial);
    ~MXConstantBuffer_GL() override;
    // Uploads the dirty register range at its own place in the buffer.
    void Upload(MXRenderInterface* pInterface) override;
    uint32_t GetBuffer() const { return m_uBuffer; }

private:
    uint32_t m_uBuffer = 0;
};
