// Bitmap fonts and interface movies as stored data. A font holds 256 character cells indexed by
// character code (pixel rectangle on its page, drawing offset, advance, texture coordinates); a movie is
// the whole movie file, kept as bytes for the movie runtime to read.
#pragma once

#include "Geometry/MXVector2.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <cstdint>
#include <string>

struct MXProjectData_Core_Font_Offset
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Font_Offset)

    int32_t x = 0;
    int32_t y = 0;
};

// Texture coordinates 0 to 1.
struct MXProjectData_Core_Font_UVRect
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Font_UVRect)

    MXVector2 m_vMin;
    MXVector2 m_vMax;
};

struct MXProjectData_Core_Font_Character
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Font_Character)

    uint32_t m_ulId = 0;
    MXVector2 m_vPos;  // pixels on the page
    MXVector2 m_vSize; // pixels
    MXProjectData_Core_Font_Offset m_vOffset;
    int32_t m_slAdvanceX = 0;
    uint32_t m_ulPage = 0;
    MXProjectData_Core_Font_UVRect m_vUV;
};

class MXProjectData_Core_Font : public MXXRefObject<MXProjectData_Core_Font>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Font)

    static constexpr uint32_t kCharacterCount = 256;

    std::string m_strName;
    MXArray<MXProjectData_Core_Font_Character> m_apCharacters; // indexed by character code
    uint32_t m_ulFontSize = 0;
    std::string m_strFontPage; // file name of the page texture
};

class MXProjectData_Core_Raw_Interface : public MXXRefObject<MXProjectData_Core_Raw_Interface>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Interface)

    MXArray<uint8_t> m_acBin; // the whole movie file
    std::string m_strName;
};

MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_Font, MXResourcePlugin_Core_Font)
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_Interface, MXResourcePlugin_Core_Interface)
