// Reloading the cooked textures a new texture mip skip applies to. The renderer runs it when the texture
// quality changes; the device texture made at the new load leaves out the skipped mips.
#pragma once

#include <functional>

class MXProjectData_Core_Raw_Texture;

// True for a texture that is cooked now, allows mip skipping, and whose name, ASCII lower-cased, does not
// contain the filter (null: no filter).
bool MXIsTextureToReload(const MXProjectData_Core_Raw_Texture& texture, const char* filter);

// Unloads the cooked part of every such texture, runs `update`, requests the cooked part again of each
// whose texture is gone, and runs `update` once more. Returns how many were asked to load again. Main
// thread, with no render job reading textures.
uint32_t MXReloadTextures(const char* filter, const std::function<void()>& update);
