// Placeholder bodies until the render interface, render buffers and textures of the GL back end exist.
#include "RenderGL/MXRenderInterfaceSeam_GL.h"

MXRenderInterface* MXCreateRenderInterface_GL(bool)
{
    return nullptr;
}

MXRenderBuffer* MXWrapBackBuffer_GL(const char*, uint32_t, uint32_t, uint32_t)
{
    return nullptr;
}

void MXReleaseBackBuffer_GL(MXRenderBuffer*) {}

MXTexture* MXCreateTexture2D_GL(const char*, uint32_t, uint32_t, tTextureFormat, const void*, bool)
{
    return nullptr;
}

uint32_t MXGetTextureName_GL(MXTexture*)
{
    return 0;
}
