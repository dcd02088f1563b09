// The cooked texture of the render API "ogl": the raw texture it was cooked from (a cross-reference) and
// the texture's payload, stored whole, so the cooked file alone carries every mip. The binder turns it into
// a device texture with its handle; the pixel data then lives on the device only.
#pragma once

#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"

#include <string>

class MXTexture;

class MXProjectData_Core_Cooked_Texture_GL : public MXXRefObject<MXProjectData_Core_Cooked_Texture_GL>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_Texture_GL)

    MXProjectData_Core_Cooked_Texture_GL() = default;
    // Frees the payload it holds, and the texture and handle when it is destroyed while still bound.
    ~MXProjectData_Core_Cooked_Texture_GL() override;
    MXProjectData_Core_Cooked_Texture_GL(const MXProjectData_Core_Cooked_Texture_GL&) = delete;
    MXProjectData_Core_Cooked_Texture_GL& operator=(const MXProjectData_Core_Cooked_Texture_GL&) = delete;

    MXProjectData_Core_Raw_Texture* m_pRawData = nullptr;         // a cross-reference, not owned
    MXProjectData_Core_Raw_Texture_Payload* m_pPayload = nullptr; // owned; null once uploaded
    std::string m_strName;

    // Not reflected: made by the binder while bound; the texture holds one reference for the record.
    MXTexture* m_pTexture = nullptr;
    MXProjectData_Core_Cooked_TextureHandle* m_pHandle = nullptr;
    bool m_bBindFailed = false; // no texture could be made: the texture draws black
};
