// Particle-system data: a named system owns its particle data, the data owns its layers, and each layer
// embeds its emitter. Layers bake their curves after loading; the runtime (MXParticleEffect) only reads
// this data. Also the particle-system resource type: descriptor, resource class and binder.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "ProjectData/MXCurve.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <array>
#include <cstdint>
#include <string>

enum eParticleEmitterType : int32_t
{
    PARTICLE_EMITTER_POINT,
    PARTICLE_EMITTER_SPHERE,
    PARTICLE_EMITTER_BOX,
    PARTICLE_EMITTER_MESH,
    PARTICLE_EMITTER_PLANE,
    PARTICLE_EMITTER_TYPE_COUNT
};
enum eConeConstraint : int32_t
{
    PARTICLE_EMITTER_CONE_YAWPITCH,
    PARTICLE_EMITTER_CONE_YAW,
    PARTICLE_EMITTER_CONE_PITCH,
    PARTICLE_EMITTER_CONE_COUNT
};
enum eParticleType : int32_t
{
    PARTICLE_TYPE_SCREENALIGNED,
    PARTICLE_TYPE_STRETCH_VELOCITY,
    PARTICLE_TYPE_STRETCH_FIXEDLENGTH,
    PARTICLE_TYPE_STRETCH_RINGWAVE,
    PARTICLE_TYPE_STRETCH_MESH,
    PARTICLE_TYPE_COUNT
};
enum eParticleAnimationMode : int32_t
{
    PARTICLE_ANIMATION_NONE,
    PARTICLE_ANIMATION_WRAP,
    PARTICLE_ANIMATION_CLAMP,
    PARTICLE_ANIMATION_COUNT
};
enum eParticleRotationMode : int32_t
{
    PARTICLE_ROTATE_NONE,
    PARTICLE_ROTATE_FIXEDSPEED,
    PARTICLE_ROTATE_CURVE,
    PARTICLE_ROTATE_COUNT
};
enum eParticleTransparency : int32_t
{
    PARTICLE_TRANSPARENCY_NONE,
    PARTICLE_TRANSPARENCY_MULTIPLICATIVE,
    PARTICLE_TRANSPARENCY_ALPHA,
    PARTICLE_TRANSPARENCY_ADDITIVE,
    PARTICLE_TRANSPARENCY_COUNT
};

template <> struct MXEnumDeclaration<eParticleEmitterType>
{
    static constexpr int32_t kCount = PARTICLE_EMITTER_TYPE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
template <> struct MXEnumDeclaration<eConeConstraint>
{
    static constexpr int32_t kCount = PARTICLE_EMITTER_CONE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
template <> struct MXEnumDeclaration<eParticleType>
{
    static constexpr int32_t kCount = PARTICLE_TYPE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
template <> struct MXEnumDeclaration<eParticleAnimationMode>
{
    static constexpr int32_t kCount = PARTICLE_ANIMATION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
template <> struct MXEnumDeclaration<eParticleRotationMode>
{
    static constexpr int32_t kCount = PARTICLE_ROTATE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
template <> struct MXEnumDeclaration<eParticleTransparency>
{
    static constexpr int32_t kCount = PARTICLE_TRANSPARENCY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Drawn as average x (1 + variance x u), u uniform in [-1, 1): the variance is relative.
struct MXRandomFloat
{
    float m_fAverage = 0.0f;
    float m_fVariance = 0.0f;
};

class MXProjectData_Core_Raw_ParticleEmitter
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ParticleEmitter)

    MXProjectData_Core_Raw_ParticleEmitter() = default;
    // Frees the count curve.
    ~MXProjectData_Core_Raw_ParticleEmitter();
    MXProjectData_Core_Raw_ParticleEmitter(const MXProjectData_Core_Raw_ParticleEmitter&) = delete;
    MXProjectData_Core_Raw_ParticleEmitter& operator=(const MXProjectData_Core_Raw_ParticleEmitter&) = delete;

    // Bakes the count curve (32 entries, times the average spawn rate).
    void PostLoad();

    eParticleEmitterType m_eType = PARTICLE_EMITTER_POINT;
    MXVector3 m_vSizeOrRadius{0.0f, 0.0f, 0.0f};
    MXRandomFloat m_StartupFillPerecntage; // percent of the capacity pre-filled at start
    MXRandomFloat m_FixedParticleCount;    // > 0: at most this many in the layer's life
    MXRandomFloat m_SpawnRate;             // particles per second
    float m_fCountLookupTime = 0.0f;       // seconds per pass along the count curve
    bool m_bRandomizedStart = false;
    float m_fConeAngle = 0.0f; // degrees; negative: random directions
    float m_fMinAngle = 0.0f;
    eConeConstraint m_eConeConstraint = PARTICLE_EMITTER_CONE_YAWPITCH;
    float m_fLookupPos = 0.0f;
    MXCurve* m_pCountCurve = nullptr; // owned
};

class MXProjectData_Core_Raw_ParticleLayer
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ParticleLayer)

    // A new layer: "NEW LAYER" at 100 particles per second, white, constant size, rising animation curve.
    MXProjectData_Core_Raw_ParticleLayer();
    // Frees its curves (the emitter frees its own).
    ~MXProjectData_Core_Raw_ParticleLayer();
    MXProjectData_Core_Raw_ParticleLayer(const MXProjectData_Core_Raw_ParticleLayer&) = delete;
    MXProjectData_Core_Raw_ParticleLayer& operator=(const MXProjectData_Core_Raw_ParticleLayer&) = delete;

    // Bakes the curves (128 entries; the size curve times the average growth) and derives the distortion
    // mode.
    void PostLoad();

    std::string m_strName;
    std::string m_strDescription;
    bool m_bAlwaysUpdate = false;
    MXProjectData_Core_Raw_ParticleEmitter m_Emitter;
    eParticleType m_eType = PARTICLE_TYPE_SCREENALIGNED;
    bool m_bLocalSpace = false;
    MXVector3 m_vLocalPos{0.0f, 0.0f, 0.0f};
    MXVector3 m_vLocalOri{0.0f, 0.0f, 0.0f}; // Euler angles, degrees
    float m_fTransformationCurveTime = 0.0f;
    float m_fPosCurveMult = 0.0f;
    MXRandomFloat m_TimeScale;
    MXRandomFloat m_Delay;
    std::string m_strDiffuse;
    eParticleTransparency m_eTransp = PARTICLE_TRANSPARENCY_NONE;
    int32_t m_vAnimSubdivX = 1; // declared as "m_vAnimSubdiv.x"
    int32_t m_vAnimSubdivY = 1; // "m_vAnimSubdiv.y"
    uint32_t m_ulNumAnimFrames = 1;
    MXVector2 m_vParticleCenter{0.5f, 0.5f};
    std::array<uint8_t, 4> m_ModColor{255, 255, 255, 255};
    std::string m_strShaderName;
    std::string m_strParameter;
    MXVector3 m_vBoundingBoxMin; // "m_BoundingBox.m_vMin"
    MXVector3 m_vBoundingBoxMax; // "m_BoundingBox.m_vMax"
    float m_fDepthOffset = 0.0f;
    float m_fFadeStart = 0.0f;
    float m_fFadeEnd = 0.0f;
    MXRandomFloat m_LifeTime;
    MXGroupCurve<MXColorF, 4>* m_pColorCurve = nullptr; // owned
    bool m_bDistorted = false;
    bool m_bDistortionSizeMode = false;
    bool m_bDistortionPlaneAligned = false;
    MXRandomFloat m_FixDistortionLength;
    MXRandomFloat m_SpeedMultiplier;
    MXVector3 m_vSizeMultiplier{0.0f, 0.0f, 0.0f};
    bool m_bUseNormal = false;
    MXVector3 m_vNormal{0.0f, 0.0f, 0.0f};
    MXCurve* m_pSizeCurve = nullptr; // owned
    MXRandomFloat m_StartSize;
    MXRandomFloat m_Growth;
    eParticleAnimationMode m_eAnimationMode = PARTICLE_ANIMATION_NONE;
    bool m_bStartRandomAnimFrame = false;
    MXCurve* m_pAnimCurve = nullptr; // owned
    MXRandomFloat m_AnimTime;
    MXRandomFloat m_Speed;
    eParticleRotationMode m_eRotationMode = PARTICLE_ROTATE_NONE;
    MXCurve* m_pRotationCurve = nullptr;    // owned
    MXVector2 m_vInitialAngle{0.0f, 0.0f};  // degrees, (lowest, highest)
    MXVector2 m_vRotationSpeed{0.0f, 0.0f}; // degrees per second, (lowest, highest)
    float m_fRotationCurveDuration = 0.0f;
    bool m_bRandomRotationCurveOffset = false;
    MXVector3 m_vGravity{0.0f, 0.0f, 0.0f};
    bool m_bInertiaAffectsGravity = false;
    float m_fFriction = 0.0f;
    float m_fApplyEmitterSpeed = 1.0f;
    MXRandomFloat m_Inertia;
    bool m_bRepeat = false;
    float m_fSizeAspect = 1.0f;
    MXRandomFloat m_GroupLifeTime;
    bool m_bAllowFlippedUV = false;
    bool m_bAllowColorShift = false;
    int32_t m_iDistortionMode = 0; // 0 none, 1 from speed, 2 fixed length, 3 from size; set by PostLoad
};

class MXProjectData_Core_Raw_ParticleData
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ParticleData)

    MXProjectData_Core_Raw_ParticleData() = default;
    // Frees its layers: the data owns them.
    ~MXProjectData_Core_Raw_ParticleData();
    MXProjectData_Core_Raw_ParticleData(const MXProjectData_Core_Raw_ParticleData&) = delete;
    MXProjectData_Core_Raw_ParticleData& operator=(const MXProjectData_Core_Raw_ParticleData&) = delete;

    std::string m_strName; // the system's name, set by the binder
    MXArray<MXProjectData_Core_Raw_ParticleLayer*> m_apLayers;
};

class MXProjectData_Core_Raw_ParticleSystem : public MXXRefObject<MXProjectData_Core_Raw_ParticleSystem>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ParticleSystem)

    MXProjectData_Core_Raw_ParticleSystem();
    ~MXProjectData_Core_Raw_ParticleSystem() override;
    MXProjectData_Core_Raw_ParticleSystem(const MXProjectData_Core_Raw_ParticleSystem&) = delete;
    MXProjectData_Core_Raw_ParticleSystem& operator=(const MXProjectData_Core_Raw_ParticleSystem&) = delete;

    std::string m_strName;
    MXProjectData_Core_Raw_ParticleData* m_pEffect; // owned
    uint8_t m_bFlag = 0;
};

MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_ParticleSystem, MXResourcePlugin_Core_ParticleSystem)

// Names the particle data after its system once the system is loaded.
class MXResourceBinder_ParticleSystem final : public MXResourceBinder
{
public:
    // The bound object must be of the particle-system type; anything else is left alone with a warning.
    int32_t BindData(MXResource* resource, int32_t phase, void* object, MXReflectedDataType* type) override;
    int32_t UnbindData(MXResource* resource, int32_t phase, void* object, MXReflectedDataType* type) override;
};
