// The calls the window and device layer makes into the render interface's objects (the interface itself,
// render buffers and textures). Kept in one place so each side can be built and tested alone.
#pragma once

#include "Rendering/MXTextureFormat.h"

#include <cstdint>

class MXRenderInterface;
class MXRenderBuffer;
class MXTexture;

// The render interface on the current GL context; null while the back end has none.
MXRenderInterface* MXCreateRenderInterface_GL(bool pumpMessages);
// Wraps a window's back-buffer texture (GL_RGBA8) in a render buffer named after the window; null while
// the back end has none. The texture stays the window's.
MXRenderBuffer* MXWrapBackBuffer_GL(const char* name, uint32_t texture, uint32_t width, uint32_t height);
void MXReleaseBackBuffer_GL(MXRenderBuffer* buffer);
// A 2D texture of one mip and one slice made at once; `texels` may be null. Null while the back end has no
// texture objects.
MXTexture* MXCreateTexture2D_GL(const char* name, uint32_t width, uint32_t height, tTextureFormat format,
                                const void* texels, bool immutable);
// The GL name of a texture, 0 for null.
uint32_t MXGetTextureName_GL(MXTexture* texture);
