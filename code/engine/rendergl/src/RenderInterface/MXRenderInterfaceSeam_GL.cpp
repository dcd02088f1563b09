// The render interface, render buffers and textures as the window and device layer makes them.
#include "RenderGL/MXRenderInterfaceSeam_GL.h"

#include "RenderGL/MXRenderInterface_GL.h"
#include "RenderGL/MXTexture.h"

MXRenderInterface* MXCreateRenderInterface_GL(bool pumpMessages)
{
    return new MXRenderInterface_GL(pumpMessages);
}

MXRenderBuffer* MXWrapBackBuffer_GL(const char* name, uint32_t texture, uint32_t, uint32_t)
{
    // The window's reference; pipelines that keep the back buffer take their own.
    auto* buffer = new MXRenderBuffer(texture, name);
    buffer->AddRef();
    return buffer;
}

void MXReleaseBackBuffer_GL(MXRenderBuffer* buffer)
{
    if (buffer)
        buffer->Release();
}

MXTexture* MXCreateTexture2D_GL(const char* name, uint32_t width, uint32_t height, tTextureFormat format,
                                const void* texels, bool immutable)
{
    MXTextureDesc desc;
    desc.m_eFormat = format;
    desc.m_ulWidth = width;
    desc.m_ulHeight = height;
    desc.m_pData = texels;
    desc.m_bImmutable = immutable && texels;
    // The caller's reference: a holder that lets go of the texture never deletes it under its creator.
    auto* texture = new MXTexture(desc, name);
    texture->AddRef();
    return texture;
}

uint32_t MXGetTextureName_GL(MXTexture* texture)
{
    return texture ? texture->GetResource() : 0;
}
