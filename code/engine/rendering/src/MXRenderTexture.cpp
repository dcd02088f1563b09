// What render code draws a texture resource with, and reloading textures for a new mip skip.
#include "Foundation/MXError.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRendererProcess.h"
#include "Rendering/MXTextureReload.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <string>
#include <vector>

namespace
{
// Gives null both for a null resource and for a resource without an owner, so callers need a
// single test.
MXResourceQueryInterface* OwnerOf(MXResource* resource)
{
    return resource ? resource->GetOwner() : nullptr;
}
} // namespace

// With a cooked handle, its texture is returned as it stands, without a check for null. Otherwise
// a load is requested and the black texture stands in, so a caller that asks again on later frames
// gets the real one once the handle exists.
MXTexture* MXProjectData_Core_Raw_Texture::GetRenderTexture()
{
    if (MXProjectData_Core_Cooked_TextureHandle* handle = GetCookedHandle())
        return handle->m_pRenderTexture;
    // Repeated every call: the resource system drops a request for a part already loading or loaded.
    auto* resource = static_cast<MXResource*>(m_pRunResource);
    if (MXResourceQueryInterface* owner = OwnerOf(resource))
        owner->RequestResourceLoad(resource, false, true, false);
    MXRendererProcess* renderer = MXRendererProcess::GetInstance();
    MXRenderInterfaceProvider* provider = renderer ? renderer->GetProvider() : nullptr;
    if (!provider)
        MXFatal("Texture '%s' was asked for while no renderer exists", m_strName.c_str());
    return provider->GetBlackTexture();
}

bool MXIsTextureToReload(const MXProjectData_Core_Raw_Texture& texture, const char* filter)
{
    // A texture without a cooked handle has nothing loaded to replace, so it is passed over
    // whatever the filter says.
    if (!texture.m_bAllowMipSkip || !texture.GetCookedHandle())
        return false;
    if (!filter || !*filter)
        return true;
    // Only the copied name is lowered, and only for A to Z, so a filter with capitals matches no
    // name. With "rock", the name "Rock_01" becomes "rock_01", find gives 0 and the texture is
    // left out; "Grass" gives npos and is reloaded.
    std::string name = texture.m_strName;
    for (char& c : name)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name.find(filter) == std::string::npos;
}

// Works in two passes with an update between them, so that the unloads can take effect before any
// load is requested. The texture pointers are kept across the update callback, which must
// therefore not destroy these objects.
uint32_t MXReloadTextures(const char* filter, const std::function<void()>& update)
{
    std::vector<void*> objects;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        objects, MXProjectData_Core_Raw_Texture::GetReflectedDataType(), false);
    std::vector<MXProjectData_Core_Raw_Texture*> unloaded;
    for (void* object : objects)
    {
        auto* texture = static_cast<MXProjectData_Core_Raw_Texture*>(object);
        auto* resource = static_cast<MXResource*>(texture->m_pRunResource);
        MXResourceQueryInterface* owner = OwnerOf(resource);
        if (!owner || !MXIsTextureToReload(*texture, filter))
            continue;
        owner->RequestResourceUnload(resource, false, true, false);
        unloaded.push_back(texture);
    }
    if (update)
        update();
    uint32_t requested = 0;
    for (MXProjectData_Core_Raw_Texture* texture : unloaded)
    {
        // A handle that is still present means the unload did not happen, so the texture is
        // neither requested nor counted: of five unloaded, one that keeps its handle makes the
        // result 4.
        if (texture->GetCookedHandle())
            continue;
        auto* resource = static_cast<MXResource*>(texture->m_pRunResource);
        // The owner is not tested again because only textures that had one were put in the list.
        OwnerOf(resource)->RequestResourceLoad(resource, false, true, false);
        ++requested;
    }
    if (update)
        update();
    return requested;
}
