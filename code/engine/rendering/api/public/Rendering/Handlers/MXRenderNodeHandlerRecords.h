// The reflected input and output records of the render-node handlers, and the two pin data types that
// only handlers use (lighting actor codes and cascaded-shadow data). A pipeline stores one input record
// (and for two handlers an output record) per node; the handler reads it every frame. Declaration order
// is archive order. Pins are pointers to pin data that connected nodes share; references to shader
// passes, textures and meshes are cross-references resolved by the resource system; the rest are values
// edited per node. Records are plain data: the pipeline owns them and the pin data they reach.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXReflectedDataType.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"

#include <cstdint>
#include <string>
#include <vector>

// Declared and not included, because the records below only hold pointers to these types. Code
// that follows such a pointer has to include the class's own header.
class MXCompiledShaderPass_Ref;
class MXProjectData_Core_Raw_Texture;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXConstantBuffer;
class MXTexture;

// Four 8-bit channels: red, green, blue, alpha.
struct tRenderNodeColor
{
    // The order of the members is the order of the bytes and of brace initialisation, so {255,
    // 255, 255, 255} is opaque white. A colour without an initialiser is all zero, alpha included.
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};
static_assert(sizeof(tRenderNodeColor) == 4, "stored as one 4-byte colour");

// A lighting preset or gradient region found by the visibility pass, with its type and the transform of
// the actor carrying it (null for a gradient region). Filled every frame; never stored.
class MXProjectData_Core_RenderNodePinData_ActorCode
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_ActorCode)
    void* m_pActorCode = nullptr;
    // The code above is an untyped pointer, so this is the only way to tell a lighting preset from
    // a gradient region. A reader has to check it before casting.
    MXReflectedDataType* m_pActorCodeType = nullptr;
    // Borrowed from the actor and refreshed each frame, so it should not be kept for a later one.
    // Being null is a normal state, and readers must allow for it.
    const MXMatrix4x4* m_pTransform = nullptr;
};

// What the shadow-camera pass computes for the shadow passes. Filled every frame; never stored.
class MXProjectData_Core_RenderNodePinData_ShadowData
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_ShadowData)
    MXMatrix4x4 m_mLightView; // identity until computed
    // One projection per cascade, used together with the single light view above that all cascades
    // share.
    std::vector<MXMatrix4x4> m_amCascadeProjection;
    uint32_t m_u32CascadeResolution = 0; // texels of one square tile
    // Zero is a regular value and not an error: readers test it before they index the projections
    // or use the buffer.
    uint32_t m_u32NumActiveCascades = 0; // 0 while shadows are off
    // Borrowed; whoever reads the pin must not release it.
    MXConstantBuffer* m_pConstantBuffer = nullptr; // the shadow pass's own
};

using tPinTexture = MXProjectData_Core_RenderNodePinData_Texture;
using tPinCamera = MXProjectData_Core_RenderNodePinData_Camera;
using tPinActorCode = MXProjectData_Core_RenderNodePinData_ActorCode;
using tPinShadowData = MXProjectData_Core_RenderNodePinData_ShadowData;

// As in the records that follow, pointers start out null and stay so while a pin is unconnected or
// a reference is not set, so a handler has to test each one before using it.
class MXRenderNodeHandler_DrawFullscreenQuad_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_Input)
    tPinTexture* m_pTexture = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pDepthStencil = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
};

class MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input)
    tPinTexture* m_pTexture[4] = {};
    // Name and texture with the same index belong together. The names are held by value in spite
    // of their prefix, so one that was not set is an empty string and never null.
    std::string m_pstrSamplerName[4];
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pDepthStencil = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
};

// Unlike the four-texture record this one carries no sampler names, so only the array index tells
// the eight textures apart.
class MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input)
    tPinTexture* m_pTexture[8] = {};
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pDepthStencil = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
};

class MXRenderNodeHandler_PresentSwapChain_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_PresentSwapChain_Input)
    MXProjectData_Core_RenderNodePinData_SwapChain* m_pSwapChain = nullptr;
};

class MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pRenderTarget_RT1 = nullptr;
    tPinTexture* m_pRenderTarget_RT2 = nullptr;
    tPinTexture* m_pRenderTarget_RT3 = nullptr;
    tPinTexture* m_pRenderTarget_RT4 = nullptr;
    tPinTexture* m_pRenderTarget_Depth = nullptr;
    // On by default, so a new node starts from empty targets. A second node drawing into the same
    // targets needs it off, or it would wipe what the first one drew.
    bool m_bClearRenderTargets = true;
};

class MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pRenderTarget_RT1 = nullptr;
    tPinTexture* m_pRenderTarget_RT2 = nullptr;
    tPinTexture* m_pRenderTarget_RT3 = nullptr;
    tPinTexture* m_pRenderTarget_RT4 = nullptr;
    tPinTexture* m_pRenderTarget_Depth = nullptr;
    // Kept apart from the depth target above: this one is the depth stored by an earlier pass for
    // the shader to read, the other is bound for drawing.
    tPinTexture* m_pGBuffer_Depth = nullptr;
    tPinTexture* m_pGBuffer_Normal = nullptr;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pDefaultSphereMesh = nullptr;
    // The negative variants are separate assets and not a flag: a second sphere here, and a second
    // pass for point and for spot lights below. Each is resolved on its own, so one can be
    // available before its counterpart.
    MXProjectData_Core_Raw_RenderShapeMesh* m_pDefaultSphereMesh_Negative = nullptr;
    MXCompiledShaderPass_Ref* m_pShaderPass_PointLight = nullptr;
    MXCompiledShaderPass_Ref* m_pShaderPass_PointLight_Negative = nullptr;
    MXCompiledShaderPass_Ref* m_pShaderPass_SpotLight = nullptr;
    MXCompiledShaderPass_Ref* m_pShaderPass_SpotLight_Negative = nullptr;
};

class MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pParticleOutputBuffer = nullptr;
    tPinTexture* m_pParticleAccumBuffer = nullptr;
    tPinTexture* m_pRenderTarget_Depth = nullptr;
    tPinTexture* m_pGBuffer_Depth = nullptr;
    tPinTexture* m_pDistortionBuffer = nullptr;
    // Both colours start as opaque white, unlike a plain tRenderNodeColor, which starts as zero.
    tRenderNodeColor m_blood_col{255, 255, 255, 255};
    tRenderNodeColor m_specular_col{255, 255, 255, 255};
    // These four have no initialiser here, so a new record holds whatever the vector type's own
    // default constructor sets.
    MXVector4 m_opacity_range;
    MXVector4 m_darkening_params;
    MXVector4 m_fake_light_pos;
    MXVector4 m_specular_strength;
};

class MXRenderNodeHandler_DrawDebug_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_DrawDebug_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pRenderTarget_Depth = nullptr;
};

class MXRenderNodeHandler_LPP_Materials_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_LPP_Materials_Input)
    tPinTexture* m_pBufferTarget = nullptr;
};

class MXRenderNodeHandler_LPP_DirectionalLight_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_LPP_DirectionalLight_Input)
    tPinTexture* m_pBufferTarget = nullptr;
    tPinTexture* m_pDepthStencil = nullptr;
    tPinTexture* m_pGBuffer_Depth = nullptr;
    tPinTexture* m_pGBuffer_Normal = nullptr;
    tPinTexture* m_pGBuffer_Ambient = nullptr;
    tPinTexture* m_pShadowMask = nullptr;
    tPinCamera* m_pCamera = nullptr;
    // Both clears are off by default, the opposite of the mesh record: this pass normally adds to
    // a target that already has contents.
    bool m_bClearStencil = false;
    bool m_bClearTarget = false;
    // Matters only when the target is cleared; the default is white and not black.
    tRenderNodeColor m_ClearColor{255, 255, 255, 255};
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    // An alternative to the shader above, with a reference of its own that is loaded separately.
    MXCompiledShaderPass_Ref* m_pLowQualityShader = nullptr;
    // Takes an actor code of the kind the visibility record puts out, so the node providing it has
    // to run earlier in the frame.
    tPinActorCode* m_pLightPreset = nullptr;
};

class MXRenderNodeHandler_DrawInterface_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_DrawInterface_Input)
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pRenderTarget_Depth = nullptr;
};

class MXRenderNodeHandler_CalculateVisiblePawns_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_CalculateVisiblePawns_Input)
    tPinCamera* m_pCamera = nullptr;
    bool m_bUseCollisionMesh = false;
};

// Made with its three pins: the handler fills them every frame.
class MXRenderNodeHandler_CalculateVisiblePawns_Output
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_CalculateVisiblePawns_Output)
    MXRenderNodeHandler_CalculateVisiblePawns_Output();
    // No initialisers here, unlike the input records: the constructor has to set all three. A pin
    // added to this record must be added there too, or its pointer starts with an indeterminate
    // value.
    tPinActorCode* m_pMainLight;
    tPinActorCode* m_pSecondaryLight;
    tPinActorCode* m_pGradientRegion;
};

class MXRenderNodeHandler_SSAO_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_SSAO_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pGBufferDepth = nullptr;
    tPinTexture* m_pGBufferNormal = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pDepthStencil = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    // The values from here to the scale factor are tuning defaults of a new record; nodes already
    // stored keep the numbers saved with them.
    float m_fAmbientOcclusionPower = 2.03f;
    float m_fAORadiusInShader = 41.71f;
    float m_fInvAmbientOcclusionDistance = 314.0f;
    float m_fAmbientOcclusionIntensity = 1.0f;
    float m_fAmbientOcclusionBias = 4.29f;
    float m_fScaleFactor = 2.93f;
    // Not reflected: the handler's "NoiseTex", made in its Init and released with it.
    MXTexture* m_pNoiseTexture = nullptr;
};

class MXRenderNodeHandler_SSAO_Blur_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_SSAO_Blur_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pGBufferDepth = nullptr;
    tPinTexture* m_pGBufferNormal = nullptr;
    tPinTexture* m_pBlurTarget = nullptr;
    // A draw cannot sample the texture it is rendering into, so blurring a target needs a second
    // texture to go through.
    tPinTexture* m_pBlurScratch = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    float m_fStepMul = 1.5f;
    // Unsigned, so it cannot be negative, but zero can be set.
    uint32_t m_ulNumPasses = 1;
};

class MXRenderNodeHandler_DepthOfField_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_DepthOfField_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pGBufferDepth = nullptr;
    tPinTexture* m_pInputImage = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    // A separate pass for copying the image on without the blur, so the target can be filled even
    // when the effect is not applied.
    MXCompiledShaderPass_Ref* m_pShader_Passthrough = nullptr;
    // Start and end form a range in this order, in the same unit; the defaults span 2000 units.
    float m_fFocusDistanceStart = 1500.0f;
    float m_fFocusDistanceEnd = 3500.0f;
};

class MXRenderNodeHandler_Trails_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_Trails_Input)
    tPinTexture* m_pRenderTarget = nullptr;
};

class MXRenderNodeHandler_CubeSky_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_CubeSky_Input)
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pDepthTarget = nullptr;
    tPinActorCode* m_pLightPreset = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    tPinCamera* m_pCamera = nullptr;
};

class MXRenderNodeHandler_AA_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_AA_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pInputImage = nullptr;
    tPinActorCode* m_pLightPreset = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    // The alternative for when only the tone mapping is wanted, so the image still gets converted
    // with anti-aliasing left out.
    MXCompiledShaderPass_Ref* m_pShader_OnlyToneMapping = nullptr;
    // A pin and not a plain float: null means that nothing is connected, which is different from a
    // connected value of zero.
    MXProjectData_Core_RenderNodePinData_Float* m_pfBrightnessModifier = nullptr;
};

class MXRenderNodeHandler_LPP_Ambient_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_LPP_Ambient_Input)
    tPinTexture* m_pGBufferAmbient = nullptr;
    tPinTexture* m_pGBufferDiffuse = nullptr;
    tPinTexture* m_pGBufferNormal = nullptr;
    tPinTexture* m_pGBufferDepth = nullptr;
    // This result, the shadow result and the material buffer are written by other nodes, which
    // therefore have to run before this one in the same frame.
    tPinTexture* m_pLPP_Result = nullptr;
    tPinTexture* m_pShadowResult = nullptr;
    tPinTexture* m_pLPP_Material = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    tPinActorCode* m_pLightPreset = nullptr;
    tPinActorCode* m_pGradientRegion = nullptr;
    // Three references for one pass, the full version and two cheaper ones. Each is resolved
    // separately, so having one bound says nothing about the others.
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    MXCompiledShaderPass_Ref* m_pLowQShader = nullptr;
    MXCompiledShaderPass_Ref* m_pMediumQShader = nullptr;
    tPinCamera* m_pCamera = nullptr;
};

class MXRenderNodeHandler_BindLightingConstants_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_BindLightingConstants_Input)
    tPinActorCode* m_pLightPreset = nullptr;
};

class MXRenderNodeHandler_LPP_LightExclusionVolumes_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_LPP_LightExclusionVolumes_Input)
    tPinCamera* m_pCamera = nullptr;
    tPinTexture* m_pRenderTarget_Depth = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
};

class MXRenderNodeHandler_CalculateShadowCameras_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_CalculateShadowCameras_Input)
    tPinCamera* m_pViewCamera = nullptr;
    tPinTexture* m_pDepthStencil = nullptr;
    tPinActorCode* m_pMainLight = nullptr;
    // There are four partition values below, so the record has room for at most four cascades.
    uint32_t m_u32NumCascades = 1;
    // Only the first partition has a non-zero default, which fits the default of one cascade.
    // Raising the count means setting the following partitions as well.
    uint32_t m_u32CascadePartition0 = 5000;
    uint32_t m_u32CascadePartition1 = 0;
    uint32_t m_u32CascadePartition2 = 0;
    uint32_t m_u32CascadePartition3 = 0;
    // The two corners make a cube 100000 units wide round the origin. The fourth component is 1 so
    // that a matrix treats them as positions and applies its translation.
    MXVector4 m_vDefaultSceneAABBMin{-50000.0f, -50000.0f, -50000.0f, 1.0f};
    MXVector4 m_vDefaultSceneAABBMax{50000.0f, 50000.0f, 50000.0f, 1.0f};
    uint32_t m_u32PCFBlurSize = 3;
};

// Made with its shadow-data pin: the handler fills it every frame.
class MXRenderNodeHandler_CalculateShadowCameras_Output
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_CalculateShadowCameras_Output)
    MXRenderNodeHandler_CalculateShadowCameras_Output();
    // Without an initialiser, like the pins of the visibility output, so the constructor must set
    // it before the record is used.
    tPinShadowData* m_pShadowData;
};

class MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input)
    tPinTexture* m_pDepthStencil = nullptr;
    // The same kind of pin the shadow-camera record puts out. It is filled anew every frame, so
    // the camera node has to run before this one.
    tPinShadowData* m_pShadowData = nullptr;
    tPinCamera* m_pTEMPRenderViewCamera = nullptr;
};

class MXRenderNodeHandler_UpdateShadowmask_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_UpdateShadowmask_Input)
    tPinCamera* m_pRenderViewCamera = nullptr;
    // Depth as the viewer's camera sees it; the shadow depth further down is seen from the light.
    // Both have the same pin type, so swapping them would still compile.
    tPinTexture* m_pRenderViewDepthStencil = nullptr;
    tPinShadowData* m_pShadowData = nullptr;
    tPinTexture* m_pShadowDepthStencil = nullptr;
    tPinTexture* m_pShadowMask = nullptr;
};

class MXRenderNodeHandler_CopyRenderTarget_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_CopyRenderTarget_Input)
    tPinTexture* m_pSource = nullptr;
    // Same type as the source, so only the member name keeps the direction of the copy apart.
    tPinTexture* m_pTarget = nullptr;
};

class MXRenderNodeHandler_Letterbox_Input
{
    // Null when unconnected, which is not the same as a connected false; the handler has to decide
    // both cases.
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_Letterbox_Input)
    MXProjectData_Core_RenderNodePinData_Bool* m_pbActive = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    MXProjectData_Core_Raw_Texture* m_pTexture = nullptr;
    float m_fFadeTime = 0.25f; // seconds
    // The two bars together take twice this. On a 1080-line screen the default gives bars of 108
    // lines and leaves 864 for the picture.
    float m_fHeight = 0.1f;    // of the screen height, per bar
};

class MXRenderNodeHandler_Fade_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_Fade_Input)
    MXProjectData_Core_RenderNodePinData_Float* m_pfFadeAmount = nullptr; // 0 covered .. 1 clear
    tPinTexture* m_pRenderTarget = nullptr;
    MXProjectData_Core_Raw_Texture* m_pTexture = nullptr;
    // The cover needs both this pass and the texture above, and each reference is resolved on its
    // own.
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
};

class MXRenderNodeHandler_DrawFullscreenSplashScreen_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenSplashScreen_Input)
    MXProjectData_Core_Raw_Texture* m_pBackgroundTexture = nullptr;
    MXProjectData_Core_Raw_Texture* m_pSpinnerTexture = nullptr;
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    tPinTexture* m_pRenderTarget = nullptr;
    tPinTexture* m_pDepthStencil = nullptr;
    // A fraction, unlike the size below, which is in pixels: on a 1920x1080 viewport the default
    // is (960, 540), while the spinner stays 64x64 at every resolution.
    MXVector2 m_vSpinnerPos{0.5f, 0.5f};    // of the viewport
    MXVector2 m_vSpinnerSize{64.0f, 64.0f}; // pixels
    // At the default of 1 a full turn takes about 6.28 seconds.
    float m_fSpinnerSpeed = 1.0f;           // radians per second
    float m_fFadeInTime = 2.5f;             // seconds
    // Also in seconds: by default the screen goes away five times as fast as it appears.
    float m_fFadeOutTime = 0.5f;
};

// Declares the records in the engine's registration order (inputs, with the two outputs after their
// inputs), then the two pin data types.
void MXDeclareRenderNodeRecordTypes();
