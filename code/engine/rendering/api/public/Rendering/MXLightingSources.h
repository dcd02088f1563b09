// What the lighting passes read of the scene's lighting objects: the lighting presets, layered gradients
// and light shapes live in the code library above this module, which installs one reader that recognises
// them by their reflected types. The value records below are the members those classes carry (the
// classes derive from them), so the passes read the members in place. A lighting element names the pawn
// of a preset or gradient; the visibility pass walks all of them every frame.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>

class MXProjectData_Core_Raw_EditorPawn;
class MXProjectData_Core_Raw_Texture;

// A colour as four bytes: red, green, blue, alpha.
struct tLightColor
{
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
};
static_assert(sizeof(tLightColor) == 4, "packed as one 32-bit colour");

// The scene-wide lighting of a lighting preset.
struct MXLightingPresetParams
{
    enum eState : int32_t
    {
        STATE_PRIMARY = 0,
        STATE_SECONDARY = 1,
        STATE_DISABLED = 2,
    };

    MXProjectData_Core_Raw_Texture* m_pSkyBox = nullptr;
    MXProjectData_Core_Raw_Texture* m_pFogGradient = nullptr;
    MXProjectData_Core_Raw_Texture* m_pAmbientGradient = nullptr;
    eState m_eState = STATE_PRIMARY;
    tLightColor m_colMainLightCol;
    float m_fLightMult = 1.0f;
    float m_fFogStart = 100.0f; // world units
    float m_fFogEnd = 5000.0f;
    float m_fSaturation = 1.0f;
    float m_fBrightness = 0.0f;
    float m_fContrast = 1.0f;
    float m_fAmbientFadingRangeStart = 100.0f;
    float m_fAmbientFadingRangeEnd = 5000.0f;
};

// The gradients a layered gradient sets over its depth range.
struct MXLayeredGradientParams
{
    MXProjectData_Core_Raw_Texture* m_pFogGradient = nullptr;
    MXProjectData_Core_Raw_Texture* m_pAmbientGradient = nullptr;
    float m_fRegionStart = -3.4028235e38f;
    float m_fRegionEnd = 3.4028235e38f;
};

enum eLightType : int32_t
{
    LIGHT_TYPE_POINT = 0,
    LIGHT_TYPE_SPOT = 1,
};

// A dynamic point or spot light.
struct MXLightShapeParams
{
    float m_fLightMultiplier = 1.0f; // negative: the light removes light
    float m_fRadius = 500.0f;        // world units; also the culling sphere
    tLightColor m_color;
    eLightType m_eLightType = LIGHT_TYPE_POINT;
    float m_fProjectionAngle = 30.0f; // full cone angle of a spot light, degrees
};

class MXLightingSources
{
public:
    virtual ~MXLightingSources() = default;
    // The preset's values when the object is a lighting preset (or of a type derived from it), else null.
    virtual const MXLightingPresetParams* AsPreset(void* pObject, const MXReflectedDataType* pType) const = 0;
    virtual const MXLayeredGradientParams* AsGradient(void* pObject,
                                                      const MXReflectedDataType* pType) const = 0;
    // The light of a pawn's owner: a light-shape component, or an actor entry with one among its
    // components; else null.
    virtual const MXLightShapeParams* AsLightShape(void* pObject, const MXReflectedDataType* pType) const = 0;

    // The code library installs its reader at start; null before (no object is then recognised). The
    // reader must outlive every pipeline.
    static void Install(const MXLightingSources* pSources);
    static const MXLightingSources* Get();
};

// Names the pawn of a lighting preset or layered gradient; registered in the cross-reference table while
// it exists, in creation order.
class MXLightingElement_XREF : public MXXRefObject<MXLightingElement_XREF>
{
    MX_DECLARE_REFLECTED_TYPE(MXLightingElement_XREF)

    MXLightingElement_XREF() = default;
    ~MXLightingElement_XREF() override = default;
    MXLightingElement_XREF(const MXLightingElement_XREF&) = delete;
    MXLightingElement_XREF& operator=(const MXLightingElement_XREF&) = delete;

    MXProjectData_Core_Raw_EditorPawn* m_pPawn = nullptr; // not owned
};
