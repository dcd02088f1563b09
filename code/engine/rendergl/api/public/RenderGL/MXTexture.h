// Device textures: cooked texture assets, textures described at run time, and render buffers (colour and
// depth targets, swap-chain back buffers). On GL the texture object is its own shader view; a render
// buffer's target view is its attachability to a framebuffer.
// Creation runs on the thread that holds a GL context (the device's, or a loader thread's shared one).
// A render target gets its storage at its first use, not at creation: the driver zero-fills storage as it
// makes it, and a pipeline holds many targets its first frames never touch. Every getter that hands out the
// GL name or a view makes it first, on the calling thread, which must hold the context.
#pragma once

#include "Rendering/MXRenderInterface.h"

class MXProjectData_Core_Raw_Texture;
struct MXProjectData_Core_Raw_Texture_Payload;

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

enum eTextureDimension : uint32_t
{
    TEXTURE_DIMENSION_1D = 0,
    TEXTURE_DIMENSION_2D = 1,
    TEXTURE_DIMENSION_3D = 2,
    TEXTURE_DIMENSION_CUBE = 3,
};

struct MXTextureDesc
{
    uint32_t m_ulType = TEXTURE_DIMENSION_2D;
    int32_t m_eFormat = FORMAT_RGBA;
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    uint32_t m_ulSlices = 1;
    uint32_t m_ulMipLevels = 1;
    const void* m_pData = nullptr; // all slices, each slice its mips in order
    bool m_bCreateOnDevice = true;
    bool m_bImmutable = false;
    int32_t m_iReserved = -1;
    bool m_bRenderTarget = false;
    bool m_bNoShaderResource = false; // render buffers only
};

// Quality settings the renderer hands down: top mips cooked textures drop, and the anisotropy level of
// default-filtered samplers (0: off). While a renderer process lives its settings are read; the values set
// here serve the device without one (tools, device tests).
struct MXTextureQuality
{
    static void SetTextureMipSkip(uint32_t ulSkip);
    static uint32_t GetTextureMipSkip();
    static void SetAnisotropy(uint32_t ulLevel);
    static uint32_t GetAnisotropy();
};

class MXTexture : public MXTextureSource
{
public:
    // A run-time texture (plain, not a render target).
    MXTexture(const MXTextureDesc& desc, const char* szName);
    // A cooked texture: the raw texture's size, format, shape and depth, the payload's mips, with the top
    // mips dropped by the quality setting. Without payload, with a payload that does not hold what the
    // description promises, or when the device refuses an upload, it warns and stays without device
    // texture: it binds as none and samples black, and IsValid tells the binder.
    MXTexture(const MXProjectData_Core_Raw_Texture& description,
              const MXProjectData_Core_Raw_Texture_Payload* payload, const char* szName);
    ~MXTexture() override;

    uint32_t GetWidth() const override { return m_ulWidth; }
    uint32_t GetHeight() const override { return m_ulHeight; }
    void UploadMipData(uint32_t ulMip, const void* pData, uint32_t ulRowLength,
                       int32_t iSourceFormat) override;

    // The GL texture name, 0 when none was made (or the device refused its storage).
    uint32_t GetResource() const
    {
        MakeStorageIfDeferred();
        return m_uResource;
    }
    // The name to bind for sampling, 0 when there is no view.
    uint32_t GetShaderResourceView() const
    {
        MakeStorageIfDeferred();
        return m_bShaderView ? m_uResource : 0;
    }
    // Whether the device holds storage for this texture now; asks GL and never makes it (checks, tests).
    bool HasDeviceStorage() const;
    uint32_t GetTarget() const { return m_uTarget; }
    bool IsValid() const { return m_bValid; }
    int32_t GetFormat() const { return m_eFormat; }
    uint32_t GetType() const { return m_ulType; }
    uint32_t GetMipLevels() const { return m_ulMipLevels; }
    uint32_t GetSlices() const { return m_ulSlices; }
    bool IsImmutable() const { return m_bImmutable; }
    const std::string& GetName() const { return m_strName; }

protected:
    MXTexture() = default;
    void Init(const MXTextureDesc& desc, const char* szName, bool bRenderTarget, bool bNoShaderResource);
    // Storage of the current size, format, mips and slices; false (with a warning) when the device refused.
    bool CreateStorage(const char* szFailureFormat);
    void CreateShaderResourceView();
    // Whether the payload holds every level and mip of the description, in a usable format; warns if not.
    bool CheckCookedPayload(const MXProjectData_Core_Raw_Texture_Payload& payload) const;
    void UploadSubresource(uint32_t ulSlice, uint32_t ulMip, const void* pData, uint32_t ulRowPitch,
                           uint32_t ulSize, int32_t iFormat);
    // After the initial uploads: on a GL error, warns and drops the device texture (IsValid turns false).
    bool CheckUploads();
    void WarnOnUploadError(uint32_t ulMip) const;
    void MakeStorageIfDeferred() const
    {
        if (m_bStorageDeferred)
            MakeDeferredStorage();
    }
    // Once, at a render target's first use; a refusal warns and drops the views as at creation.
    void MakeDeferredStorage() const;
    // The render buffer's target views follow a refused deferred storage.
    virtual void OnDeferredStorageRefused() {}

    std::string m_strName;
    uint32_t m_ulType = TEXTURE_DIMENSION_2D;
    int32_t m_eFormat = FORMAT_RGBA;
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    uint32_t m_ulSlices = 1;
    uint32_t m_ulMipLevels = 1;
    const void* m_pData = nullptr;
    bool m_bCreateOnDevice = true;
    bool m_bImmutable = false;
    int32_t m_iReserved = -1;
    uint32_t m_uResource = 0;
    uint32_t m_uTarget = 0;
    bool m_bOwnsResource = true;
    bool m_bShaderView = false;
    bool m_bValid = true;
    // A render target's name exists, its storage not yet.
    bool m_bStorageDeferred = false;
};

class MXRenderBuffer final : public MXTexture
{
public:
    // A colour target, or a depth buffer for the depth formats.
    MXRenderBuffer(const MXTextureDesc& desc, const char* szName);
    // Wraps a 2D texture another owner keeps (a swap chain's back buffer); a name of another kind is fatal.
    MXRenderBuffer(uint32_t uTexture, const char* szName);

    bool HasRenderTargetView() const
    {
        MakeStorageIfDeferred();
        return m_bTargetView.load(std::memory_order_acquire);
    }
    bool HasDepthStencilView() const
    {
        MakeStorageIfDeferred();
        return m_bDepthView.load(std::memory_order_acquire);
    }

private:
    void CreateRenderTargetView();
    void CreateDepthStencilView();
    void OnDeferredStorageRefused() override;

    std::atomic<bool> m_bTargetView{false};
    std::atomic<bool> m_bDepthView{false};
};
