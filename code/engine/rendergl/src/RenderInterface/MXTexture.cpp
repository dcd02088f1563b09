/*
 * Creates, fills and destroys OpenGL textures and render buffers, addressing them by name without
 * binding them. Pixel data comes from a descriptor, a cooked payload or a later mip upload;
 * storage must exist before UploadSubresource runs. Render targets without initial data get a name
 * at once and their storage later, in MakeDeferredStorage. The GL error queue is shared state: it
 * is drained before a group of calls and read after it, so an older error is not blamed on this
 * texture. When storage or initial uploads fail, m_uResource returns to 0, which later steps test.
 */
#include "RenderGL/MXTexture.h"

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "RenderGL/MXTextureFormat_GL.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRendererInterface.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstring>
#include <sched.h>
#include <vector>

namespace
{
// Fallback settings, read by the getters below while no renderer instance exists. Atomic, so
// setting and reading may happen on different threads.
std::atomic<uint32_t> s_ulMipSkip{0};
std::atomic<uint32_t> s_ulAnisotropy{0};

// Callers test the result for null before printing it.
const char* FormatName(int32_t iFormat)
{
    return MXEnumConverter<tTextureFormat>::Get().GetString(iFormat);
}

// Drains the error queue; the first error, or GL_NO_ERROR.
GLenum TextureTakeError()
{
    // GL hands back one recorded error per glGetError call, so a single call could leave older
    // ones behind to be mistaken for a failure of the next operation.
    GLenum first = GL_NO_ERROR;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}

// Picks the GL target from dimension and slice count; 0 means unsupported, and callers test for
// it. Cube slices count faces: 6 is a single cube map, 12 gives a cube map array of two cubes.
GLenum TargetOf(uint32_t ulType, uint32_t ulSlices)
{
    switch (ulType)
    {
    case TEXTURE_DIMENSION_1D:
        return ulSlices > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
    case TEXTURE_DIMENSION_2D:
        return ulSlices > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    case TEXTURE_DIMENSION_CUBE:
        return ulSlices > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
    default:
        return 0; // no 3D textures on this path
    }
}

// Widens 24-bit rows to 32-bit ones with opaque alpha.
class MXTextureJob_ConvertRGB_to_RGBA final : public MXJob
{
public:
    const char* GetName() const override { return "ConvertRGB_to_RGBA"; }
    void Run() override
    {
        // The end row is exclusive. Two jobs can share one source and destination without locks as
        // long as their row ranges do not overlap.
        for (uint32_t r = m_ulFirstRow; r < m_ulEndRow; ++r)
        {
            const uint8_t* source = m_pSource + static_cast<size_t>(r) * m_ulSourceRowLength;
            uint8_t* destination = m_pDestination + static_cast<size_t>(r) * m_ulRowPitch;
            for (uint32_t x = 0; x < m_ulWidth; ++x)
            {
                // Source texels are 3 bytes apart, destination texels m_ulDestinationBytes apart.
                // With 4 destination bytes, x = 2 reads bytes 6 to 8 and writes bytes 8 to 11.
                uint8_t* texel = destination + static_cast<size_t>(x) * m_ulDestinationBytes;
                texel[0] = source[3 * x];
                texel[1] = source[3 * x + 1];
                texel[2] = source[3 * x + 2];
                texel[3] = 0xFF;
            }
        }
        // Set after the last row, so a thread that sees true also sees all the converted bytes.
        // UploadMipData spins on this flag.
        m_bDone.store(true, std::memory_order_seq_cst);
    }

    uint32_t m_ulFirstRow = 0;
    uint32_t m_ulEndRow = 0;
    uint32_t m_ulWidth = 0;
    int32_t m_iSourceFormat = FORMAT_RGB;
    int32_t m_iDestinationFormat = FORMAT_RGBA;
    uint32_t m_ulDestinationBytes = 4;
    uint8_t* m_pDestination = nullptr;
    uint32_t m_ulRowPitch = 0;
    const uint8_t* m_pSource = nullptr;
    uint32_t m_ulSourceRowLength = 0;
    std::atomic<bool> m_bDone{false};
};
} // namespace

void MXTextureQuality::SetTextureMipSkip(uint32_t ulSkip)
{
    s_ulMipSkip.store(ulSkip);
}

uint32_t MXTextureQuality::GetTextureMipSkip()
{
    // A live renderer's setting takes precedence over the stored one. Negative values become 0
    // before the cast; -1 would otherwise turn into 4294967295.
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        return static_cast<uint32_t>(std::max(0, renderer->GetTextureMipSkip()));
    return s_ulMipSkip.load();
}

void MXTextureQuality::SetAnisotropy(uint32_t ulLevel)
{
    s_ulAnisotropy.store(ulLevel);
}

uint32_t MXTextureQuality::GetAnisotropy()
{
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        return static_cast<uint32_t>(std::max(0, renderer->GetAnisotropy()));
    return s_ulAnisotropy.load();
}

// bRenderTarget is false here, but a descriptor with m_bRenderTarget set still makes Init defer
// the storage.
MXTexture::MXTexture(const MXTextureDesc& desc, const char* szName)
{
    Init(desc, szName, false, false);
}

// The name is dropped from the render interface before it is deleted, because GL may hand the same
// number to a new texture afterwards. Wrapped textures stop at the ownership test, so their GL
// object survives.
MXTexture::~MXTexture()
{
    // Also a texture of another owner: that owner deletes the name next.
    MXRenderInterface_GL::ForgetTexture(m_uResource);
    if (!m_uResource || !m_bOwnsResource)
        return;
    // The last reference may go on a thread without a context (a loader unbinding the texture).
    if (MXGLDevice* device = MXGLDevice::GetInstance())
        device->DeleteTextures(&m_uResource, 1);
    else
        glDeleteTextures(1, &m_uResource);
}

// Allocates immutable-size storage for all mips and slices from the fields already set.
// szFailureFormat must take a string and then an unsigned value. Returns false for an unsupported
// target, or after a GL error, in which case the name is gone too.
bool MXTexture::CreateStorage(const char* szFailureFormat)
{
    const tTextureFormatGL& format = MXGetTextureFormatGL(m_eFormat);
    m_uTarget = TargetOf(m_ulType, m_ulSlices);
    if (!m_uTarget)
        return false;
    // Drops errors left by earlier GL calls, so the check after the allocation sees just what this
    // function caused.
    TextureTakeError();
    if (!m_uResource) // a deferred render target has its name already
        glCreateTextures(m_uTarget, 1, &m_uResource);
    // A mip count of 0 is treated as one level, matching the upload loop in Init.
    const GLsizei mips = static_cast<GLsizei>(std::max(1u, m_ulMipLevels));
    const GLsizei width = static_cast<GLsizei>(m_ulWidth);
    const GLsizei height = static_cast<GLsizei>(m_ulHeight);
    const GLsizei slices = static_cast<GLsizei>(m_ulSlices);
    switch (m_uTarget)
    {
    case GL_TEXTURE_1D:
        glTextureStorage1D(m_uResource, mips, format.m_uInternalFormat, width);
        break;
    case GL_TEXTURE_1D_ARRAY:
        glTextureStorage2D(m_uResource, mips, format.m_uInternalFormat, width, slices);
        break;
    // For a cube map this one call allocates all six faces, so no slice count is passed.
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP:
        glTextureStorage2D(m_uResource, mips, format.m_uInternalFormat, width, height);
        break;
    // 2D arrays and cube map arrays. The depth argument is the layer count, which for cube arrays
    // counts faces, as m_ulSlices does.
    default:
        glTextureStorage3D(m_uResource, mips, format.m_uInternalFormat, width, height, slices);
        break;
    }
    const GLenum error = TextureTakeError();
    if (error != GL_NO_ERROR)
    {
        MXWarning(szFailureFormat, m_strName.c_str(), static_cast<uint32_t>(error));
        // Clearing the name makes UploadSubresource and CreateShaderResourceView see the failure,
        // and keeps the destructor from deleting the name a second time.
        glDeleteTextures(1, &m_uResource);
        m_uResource = 0;
        return false;
    }
    // Sampling a format that holds both depth and stencil returns the depth part.
    if (format.m_bDepth)
        glTextureParameteri(m_uResource, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
    return true;
}

// Shared by the descriptor constructors of both classes. It copies the description, then either
// reserves a name for later storage or allocates and uploads now, and finally grants the shader
// view unless told not to.
void MXTexture::Init(const MXTextureDesc& desc, const char* szName, bool bRenderTarget,
                     bool bNoShaderResource)
{
    m_strName = szName ? szName : "";
    m_ulType = desc.m_ulType;
    m_eFormat = desc.m_eFormat;
    m_ulWidth = desc.m_ulWidth;
    m_ulHeight = desc.m_ulHeight;
    m_ulSlices = std::max(1u, desc.m_ulSlices);
    m_ulMipLevels = desc.m_ulMipLevels;
    m_pData = desc.m_pData;
    m_bCreateOnDevice = desc.m_bCreateOnDevice;
    // Render buffers drop the immutable flag, so UploadMipData does not stop on them.
    m_bImmutable = desc.m_bImmutable && !bRenderTarget;
    m_iReserved = desc.m_iReserved;
    // The fields stay recorded, but no GL name, storage or view is made.
    if (!m_bCreateOnDevice)
        return;
    if (!MXGetTextureFormatGL(m_eFormat).m_uInternalFormat)
    {
        const char* name = FormatName(m_eFormat);
        MXFatal("Wrong texture format %s", name ? name : "[ERROR]");
    }
    // Initial pixels need storage to land in, so a target with data is allocated at once. A
    // dimension without a GL target cannot be deferred either, as there is nothing to create the
    // name with.
    const bool deferred =
        (bRenderTarget || desc.m_bRenderTarget) && !m_pData && TargetOf(m_ulType, m_ulSlices);
    if (deferred)
    {
        // The name now, so views and bindings can refer to it; the storage when a pass first uses it.
        m_uTarget = TargetOf(m_ulType, m_ulSlices);
        glCreateTextures(m_uTarget, 1, &m_uResource);
        m_bStorageDeferred = true;
    }
    else if (m_ulType != TEXTURE_DIMENSION_3D && CreateStorage("Failed to create texture '%s' - error %x") &&
             m_pData && m_ulType != TEXTURE_DIMENSION_1D)
    {
        // Slices follow each other, each with its mips in order.
        const uint8_t* slice = static_cast<const uint8_t*>(m_pData);
        // The source pointer moves on by each mip's computed size. For tightly packed 4-byte
        // texels, a 4x4 slice with three mips takes 64 + 16 + 4 = 84 bytes, and the next slice
        // starts at byte 84.
        for (uint32_t s = 0; s < m_ulSlices; ++s)
        {
            const uint8_t* mip = slice;
            for (uint32_t m = 0; m < std::max(1u, m_ulMipLevels); ++m)
            {
                const uint32_t pitch = MXGetTextureRowPitch(m_eFormat, m_ulWidth, m);
                const uint32_t size = pitch * MXGetTextureRowCount(m_eFormat, m_ulHeight, m);
                UploadSubresource(s, m, mip, pitch, size, m_eFormat);
                mip += size;
            }
            slice = mip;
        }
        // Errors of all the uploads above are judged together. On failure the name is 0, so the
        // view request below warns and is refused.
        CheckUploads();
    }
    // A deferred target passes this with a name alone; MakeDeferredStorage withdraws the view if
    // the storage is refused later.
    if (!bNoShaderResource)
        CreateShaderResourceView();
}

// Builds an immutable texture from cooked data, validating the payload at full size first and then
// leaving out the largest mips as the quality setting asks. Bad content gives a warning and
// m_bValid = false rather than a fatal error.
MXTexture::MXTexture(const MXProjectData_Core_Raw_Texture& description,
                     const MXProjectData_Core_Raw_Texture_Payload* payload, const char* szName)
{
    m_strName = szName ? szName : "";
    m_ulType = static_cast<uint32_t>(description.m_eDims);
    m_eFormat = description.m_eFormat;
    m_ulWidth = description.m_ulWidth;
    m_ulHeight = description.m_ulHeight;
    m_ulSlices = std::max(1u, description.m_ulDepth);
    // Level 0 sets the mip count for the whole texture; CheckCookedPayload requires the other
    // levels to match it.
    m_ulMipLevels = payload && !payload->m_aLevels.empty()
                        ? static_cast<uint32_t>(payload->m_aLevels[0].m_aMips.size())
                        : 0;
    m_bImmutable = true;
    if (!payload)
    {
        // Old raw files: the asset draws black instead of ending the program.
        MXWarning("Payload resource not found for resource '%s' - possibly caused by trying to use too old "
                  "raw files",
                  m_strName.c_str());
        m_bValid = false;
        return;
    }
    if (!CheckCookedPayload(*payload))
    {
        m_bValid = false;
        return;
    }

    // Textures with "particles\" in their name keep full resolution. The length test matches the
    // 10 characters of that text.
    uint32_t skip = MXTextureQuality::GetTextureMipSkip();
    if (m_strName.size() >= 10 && m_strName.find("particles\\") != std::string::npos)
        skip = 0;
    // An unsuitable skip is dropped entirely, not reduced. With skip 2, 1024x512 becomes 256x128,
    // but 16x8 would have a height of 2 and stays 16x8. The mip count and the limit of 32 are
    // tested before the shifts, since shifting a 32-bit value by 32 or more is undefined.
    if (skip >= m_ulMipLevels || skip >= 32 || (m_ulWidth >> skip) < 4 || (m_ulHeight >> skip) < 4)
        skip = 0;
    // Kept because the payload's mips are still numbered from the full size, and their row pitch
    // is computed from it.
    const uint32_t fullWidth = m_ulWidth;
    m_ulWidth >>= skip;
    m_ulHeight >>= skip;
    m_ulMipLevels -= skip;
    if (m_ulType == TEXTURE_DIMENSION_3D || !CreateStorage("Failed to create texture '%s' - error %x"))
    {
        // After a failed allocation the name is 0, so this call warns and records that there is no
        // view.
        CreateShaderResourceView();
        return;
    }
    for (uint32_t s = 0; s < m_ulSlices; ++s)
    {
        const auto& mips = payload->m_aLevels[s].m_aMips;
        // m indexes the payload, m - skip the storage. With 10 cooked mips and skip 2, m runs from
        // 2 to 9 and fills storage levels 0 to 7.
        for (uint32_t m = skip; m - skip < m_ulMipLevels; ++m)
            UploadSubresource(s, m - skip, mips[m].m_aPixelData.data(),
                              MXGetTextureRowPitch(m_eFormat, fullWidth, m),
                              static_cast<uint32_t>(mips[m].m_aPixelData.size()), m_eFormat);
    }
    if (!CheckUploads())
        return;
    CreateShaderResourceView();
}

// Allocates the storage that Init put off, under the name already handed out, so existing
// references to that name stay good. If the device refuses, the views granted earlier are
// withdrawn.
void MXTexture::MakeDeferredStorage() const
{
    // The getters that hand out the name are const; the storage is the part of the texture they make late.
    auto& self = const_cast<MXTexture&>(*this);
    // Cleared before the attempt, so a refused allocation does not leave the texture marked as
    // still waiting for its storage.
    self.m_bStorageDeferred = false;
    if (MXGLDevice* device = MXGLDevice::GetInstance())
        MXCheck(device->HasCurrentContext(), "Render target '%s' first used on a thread without a GL context",
                m_strName.c_str());
    if (self.CreateStorage("Failed to create texture '%s' - error %x"))
        return;
    // CreateStorage has zeroed the name by now, so this call warns and clears the flag. A texture
    // without a shader view skips it and gets no needless warning.
    if (m_bShaderView)
        self.CreateShaderResourceView();
    self.OnDeferredStorageRefused();
}

// Tells a bare name from an allocated texture by asking GL: the width of level 0 is 0 until
// storage exists.
bool MXTexture::HasDeviceStorage() const
{
    if (!m_uResource)
        return false;
    GLint width = 0;
    glGetTextureLevelParameteriv(m_uResource, 0, GL_TEXTURE_WIDTH, &width);
    return width > 0;
}

// Judges every upload since the queue was last drained, which CreateStorage does on its way out.
// Returns false once the texture has been discarded.
bool MXTexture::CheckUploads()
{
    const GLenum error = TextureTakeError();
    if (error == GL_NO_ERROR)
        return true;
    // Half-uploaded data is never drawn: the texture goes and its users sample black.
    MXWarning("Failed to upload texture '%s' - error %x: it is not used", m_strName.c_str(),
              static_cast<uint32_t>(error));
    MXRenderInterface_GL::ForgetTexture(m_uResource);
    glDeleteTextures(1, &m_uResource);
    m_uResource = 0;
    m_bValid = false;
    return false;
}

// Runs before any mip is skipped, so sizes and mip numbers are those of the full texture. Surplus
// levels or bytes are accepted; missing ones are refused.
bool MXTexture::CheckCookedPayload(const MXProjectData_Core_Raw_Texture_Payload& payload) const
{
    // Cooked files are outside input: every level and mip must hold what the description says before
    // the device reads it.
    if (!MXGetTextureFormatGL(m_eFormat).m_uInternalFormat)
    {
        const char* name = FormatName(m_eFormat);
        MXWarning("Texture '%s' has a format this renderer cannot use (%s)", m_strName.c_str(),
                  name ? name : "[ERROR]");
        return false;
    }
    if (m_ulWidth == 0 || m_ulHeight == 0 || m_ulMipLevels == 0 || payload.m_aLevels.size() < m_ulSlices)
    {
        MXWarning("Texture '%s' has no pixel data for its %ux%u size and %u levels", m_strName.c_str(),
                  m_ulWidth, m_ulHeight, m_ulSlices);
        return false;
    }
    for (uint32_t s = 0; s < m_ulSlices; ++s)
    {
        const auto& mips = payload.m_aLevels[s].m_aMips;
        if (mips.size() != m_ulMipLevels)
        {
            MXWarning("Texture '%s' has %u mips in level %u and %u in level 0", m_strName.c_str(),
                      static_cast<uint32_t>(mips.size()), s, m_ulMipLevels);
            return false;
        }
        for (uint32_t m = 0; m < m_ulMipLevels; ++m)
        {
            // Widened to 64 bits before multiplying. A pitch of 65536 with 65536 rows is
            // 4294967296 bytes, which would wrap to 0 in 32 bits and let an empty buffer pass.
            const uint64_t needed = static_cast<uint64_t>(MXGetTextureRowPitch(m_eFormat, m_ulWidth, m)) *
                                    MXGetTextureRowCount(m_eFormat, m_ulHeight, m);
            if (mips[m].m_aPixelData.size() < needed)
            {
                MXWarning("Texture '%s' holds %u bytes for mip %u of level %u, which needs %" PRIu64,
                          m_strName.c_str(), static_cast<uint32_t>(mips[m].m_aPixelData.size()), m, s,
                          needed);
                return false;
            }
        }
    }
    return true;
}

// Writes one mip of one slice and leaves error checking to the caller. ulSize limits compressed
// uploads alone; for other formats GL reads by row pitch and height, so pData must cover the whole
// mip.
void MXTexture::UploadSubresource(uint32_t ulSlice, uint32_t ulMip, const void* pData, uint32_t ulRowPitch,
                                  uint32_t ulSize, int32_t iFormat)
{
    if (!pData || !m_uResource)
        return;
    const tTextureFormatGL& format = MXGetTextureFormatGL(iFormat);
    const GLint mip = static_cast<GLint>(ulMip);
    const GLsizei width = static_cast<GLsizei>(std::max(1u, m_ulWidth >> ulMip));
    const GLsizei height = static_cast<GLsizei>(std::max(1u, m_ulHeight >> ulMip));
    const GLint slice = static_cast<GLint>(ulSlice);
    // The default alignment of 4 would expect padded rows: a row of 5 one-byte texels would be
    // read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format.m_bCompressed)
    {
        // Blocks of 4x4: the device wants exactly the bytes of the mip's block rows.
        const uint32_t needed = ((width + 3) / 4) * ((height + 3) / 4) * format.m_ulBytesPerTexel;
        const GLsizei size = static_cast<GLsizei>(std::min(needed, ulSize));
        if (m_uTarget == GL_TEXTURE_2D)
            glCompressedTextureSubImage2D(m_uResource, mip, 0, 0, width, height, format.m_uInternalFormat,
                                          size, pData);
        else
            glCompressedTextureSubImage3D(m_uResource, mip, 0, 0, slice, width, height, 1,
                                          format.m_uInternalFormat, size, pData);
        return;
    }
    // GL wants the row length in texels, not bytes: a pitch of 1024 with 4-byte texels gives 256.
    // A value of 0 means rows are as long as the upload is wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH,
                  format.m_ulBytesPerTexel ? static_cast<GLint>(ulRowPitch / format.m_ulBytesPerTexel) : 0);
    switch (m_uTarget)
    {
    case GL_TEXTURE_1D:
        glTextureSubImage1D(m_uResource, mip, 0, width, format.m_uFormat, format.m_uType, pData);
        break;
    case GL_TEXTURE_1D_ARRAY:
        glTextureSubImage2D(m_uResource, mip, 0, slice, width, 1, format.m_uFormat, format.m_uType, pData);
        break;
    case GL_TEXTURE_2D:
        glTextureSubImage2D(m_uResource, mip, 0, 0, width, height, format.m_uFormat, format.m_uType, pData);
        break;
    default: // arrays and cube faces are layers
        glTextureSubImage3D(m_uResource, mip, 0, 0, slice, width, height, 1, format.m_uFormat, format.m_uType,
                            pData);
        break;
    }
    // Unpack state belongs to the context, so a row length left set would skew later uploads that
    // expect the default.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Makes no GL object, as shaders sample the texture by its name. The view is a flag saying whether
// there is a name to sample, and calling this again after the name is lost withdraws it.
void MXTexture::CreateShaderResourceView()
{
    if (!m_uResource)
    {
        MXWarning(
            "Failed to create shader resource view for texture '%s' - failed to create d3d texture - wrong "
            "format?",
            m_strName.c_str());
        m_bShaderView = false;
        return;
    }
    m_bShaderView = true;
}

// Replaces one mip of slice 0. Data in the texture's own format goes straight to the device; any
// other source format is read as 3-byte texels and widened first. ulRowLength is the source pitch
// in bytes.
void MXTexture::UploadMipData(uint32_t ulMip, const void* pData, uint32_t ulRowLength, int32_t iSourceFormat)
{
    if (iSourceFormat == kKeepFormat)
        iSourceFormat = m_eFormat;
    if (!pData || !GetResource())
        return;
    if (m_bImmutable)
        MXFatal("Tried to upload mipmap data to texture '%s', but texture was flagged as immutable",
                m_strName.c_str());
    const uint32_t w = m_ulWidth >> ulMip;
    const uint32_t h = m_ulHeight >> ulMip;
    if (iSourceFormat == m_eFormat)
    {
        const uint32_t rows = MXGetTextureRowCount(m_eFormat, m_ulHeight, ulMip);
        // Drained here so that WarnOnUploadError reports this upload and not an earlier call.
        TextureTakeError();
        UploadSubresource(0, ulMip, pData, ulRowLength, ulRowLength * rows, m_eFormat);
        WarnOnUploadError(ulMip);
        return;
    }
    const tTextureFormatGL& format = MXGetTextureFormatGL(m_eFormat);
    if (format.m_bCompressed)
        MXFatal("Realtime compression of DXT textures not supported '%s'", m_strName.c_str());

    // The device takes the widened rows from a staging copy, converted in two halves side by side.
    const uint32_t pitch = MXGetTextureRowPitch(m_eFormat, m_ulWidth, ulMip);
    std::vector<uint8_t> staging(static_cast<size_t>(pitch) * h);
    MXRefPtr<MXTextureJob_ConvertRGB_to_RGBA> halves[2] = {new MXTextureJob_ConvertRGB_to_RGBA,
                                                           new MXTextureJob_ConvertRGB_to_RGBA};
    for (uint32_t i = 0; i < 2; ++i)
    {
        MXTextureJob_ConvertRGB_to_RGBA& job = *halves[i];
        // With h = 5 the first job takes rows 0 and 1, the second rows 2 to 4. With h = 1 the
        // first job is empty and the second converts the single row.
        job.m_ulFirstRow = i == 0 ? 0 : h / 2;
        job.m_ulEndRow = i == 0 ? h / 2 : h;
        job.m_ulWidth = w;
        job.m_iSourceFormat = iSourceFormat;
        job.m_iDestinationFormat = m_eFormat;
        job.m_ulDestinationBytes = format.m_ulBytesPerTexel;
        job.m_pDestination = staging.data();
        job.m_ulRowPitch = pitch;
        job.m_pSource = static_cast<const uint8_t*>(pData);
        job.m_ulSourceRowLength = ulRowLength;
    }
    MXFramework* framework = MXFramework::GetInstance();
    MXJobSystem* jobs = framework ? framework->GetJobSystem() : nullptr;
    // One half goes to the job system while this thread converts the other. Without a job system
    // both run here in turn, and Run has set m_bDone before the wait below is reached.
    if (jobs)
    {
        halves[1]->SetThreadHint(0);
        jobs->AddJob(halves[1].get(), true);
    }
    else
        halves[1]->Run();
    halves[0]->Run();
    // The wait must come before the upload, which reads both halves, and before returning, since
    // the job writes into the local staging buffer and reads the caller's pData.
    while (!halves[1]->m_bDone.load(std::memory_order_seq_cst))
        sched_yield();
    TextureTakeError();
    UploadSubresource(0, ulMip, staging.data(), pitch, static_cast<uint32_t>(staging.size()), m_eFormat);
    WarnOnUploadError(ulMip);
}

// Reads the queue after a single mip upload. Unlike CheckUploads it keeps the texture alive.
void MXTexture::WarnOnUploadError(uint32_t ulMip) const
{
    // The texture keeps its earlier contents for this mip.
    if (const GLenum error = TextureTakeError(); error != GL_NO_ERROR)
        MXWarning("Failed to upload mip %u of texture '%s' - error %x", ulMip, m_strName.c_str(),
                  static_cast<uint32_t>(error));
}

// Init comes first because the view checks read the name, target and format it sets. A deferred
// target passes them before it has storage.
MXRenderBuffer::MXRenderBuffer(const MXTextureDesc& desc, const char* szName)
{
    Init(desc, szName, true, desc.m_bNoShaderResource);
    if (MXIsDepthFormat(m_eFormat))
        CreateDepthStencilView();
    else
        CreateRenderTargetView();
}

// Wraps a 2D texture created elsewhere without taking ownership. Width and height are read back
// from GL; format and mip count are set here without asking.
MXRenderBuffer::MXRenderBuffer(uint32_t uTexture, const char* szName)
{
    m_strName = szName ? szName : "";
    // Stays 0 when the name is 0 or not a texture, so those cases end in the same fatal error as a
    // wrong target.
    GLint target = 0;
    if (uTexture && glIsTexture(uTexture))
        glGetTextureParameteriv(uTexture, GL_TEXTURE_TARGET, &target);
    if (target != GL_TEXTURE_2D)
        MXFatal("Invalid texture type specified");
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(uTexture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(uTexture, 0, GL_TEXTURE_HEIGHT, &height);
    m_ulWidth = static_cast<uint32_t>(width);
    m_ulHeight = static_cast<uint32_t>(height);
    m_ulType = TEXTURE_DIMENSION_2D;
    m_eFormat = FORMAT_RGBA;
    m_ulMipLevels = 1;
    m_uResource = uTexture;
    m_uTarget = GL_TEXTURE_2D;
    // Makes the destructor leave the GL object to its owner.
    m_bOwnsResource = false;
    CreateRenderTargetView();
    CreateShaderResourceView();
}

// Like the shader view, this is a flag and not a GL object. It needs a single-slice 2D texture in
// an uncompressed colour format; array and cube targets are refused with a warning.
void MXRenderBuffer::CreateRenderTargetView()
{
    const tTextureFormatGL& format = MXGetTextureFormatGL(m_eFormat);
    const bool ok = m_uResource && m_uTarget == GL_TEXTURE_2D && !format.m_bCompressed && !format.m_bDepth;
    if (!ok)
        MXWarning("Failed to create render target view for texture '%s' - error code %i", m_strName.c_str(),
                  static_cast<int32_t>(GL_INVALID_OPERATION));
    // Stored with release order to pair with the acquire load in OnDeferredStorageRefused.
    m_bTargetView.store(ok, std::memory_order_release);
}

// Called by MakeDeferredStorage once the name is 0, so repeating a view's creation fails its
// check, warns and clears the flag.
void MXRenderBuffer::OnDeferredStorageRefused()
{
    // Only the view that creation granted: one refused for its format already warned.
    if (m_bTargetView.load(std::memory_order_acquire))
        CreateRenderTargetView();
    if (m_bDepthView.load(std::memory_order_acquire))
        CreateDepthStencilView();
}

// Tests name and target but not the format; the constructor comes here for depth formats alone.
void MXRenderBuffer::CreateDepthStencilView()
{
    const bool ok = m_uResource && m_uTarget == GL_TEXTURE_2D;
    if (!ok)
        MXWarning("Failed to create depth stencil view view for texture '%s' - error code %i",
                  m_strName.c_str(), static_cast<int32_t>(GL_INVALID_OPERATION));
    m_bDepthView.store(ok, std::memory_order_release);
}
