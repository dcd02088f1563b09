// The particle runtime: an effect is one placed instance of a particle system; it owns one emitter and
// one layer per layer of the system's data. A layer simulates a fixed array of particle records that the
// drawing pass reads in place. No operation here locks: the particles process runs an effect's layers on
// one update job per frame and changes effects only on the main thread between frames.
#pragma once

#include "Foundation/MXRandom.h"
#include "Foundation/MXRefCounter.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "Rendering/MXSkinnedMeshResult.h"

#include <cstdint>
#include <vector>

class MXParticleEffect;
class MXParticleLayer;

// One particle slot, read in place by the drawing pass.
struct tParticle
{
    uint8_t m_bAlive;
    MXVector3 m_vPosition; // world space, or the layer's space for local-space layers
    float m_fSize;         // half extent
    MXVector3 m_vVelocity; // units per second
    MXVector3 m_vNormal;
    uint8_t m_aucColor[4]; // red, green, blue, alpha
    MXVector3 m_vStretch;
    float m_fAngle; // radians
    uint8_t m_ucFrame;
    float m_fStretchFactor;
    float m_fAge;     // 0..1 of the life
    float m_fAgeRate; // 1 / lifetime; 0 for particles that do not age
    float m_fAnimPhase;
    float m_fAnimRate;
    float m_fSpin; // radians per second, or the rotation-curve phase with a rotation curve
    float m_fRotationCurveRate;
    float m_fBaseSize;
    float m_fInertiaFactor;
    uint8_t m_aucBaseColor[4];
    uint16_t m_usSourceVertex; // 0xFFFF: none
};

class MXParticleEmitter
{
public:
    explicit MXParticleEmitter(const MXProjectData_Core_Raw_ParticleEmitter* pDefinition);
    virtual ~MXParticleEmitter();
    MXParticleEmitter(const MXParticleEmitter&) = delete;
    MXParticleEmitter& operator=(const MXParticleEmitter&) = delete;

    // Where a new particle starts; a mesh emitter without vertices kills it.
    void PlaceParticle(tParticle& particle, MXParticleLayer& layer);
    // Direction of emission scaled to a speed drawn from the layer's speed (before the layer's scale).
    MXVector3 DrawEmissionDirection(MXParticleLayer& layer);
    // One emission step of dt seconds of layer time; true when particles were emitted.
    bool Emit(MXParticleLayer& layer, float dt);
    void SetSkinnedMeshResult(MXSkinnedMeshResult* pResult);

    const MXProjectData_Core_Raw_ParticleEmitter* m_pDefinition;
    uint32_t m_ulRemainingCount = 0xFFFFFFFF;
    float m_fCountPhase = 0.0f;
    float m_fAccumulator = 0.0f;
    MXVector3 m_vPreviousPosition{0.0f, 0.0f, 0.0f};
    MXRefPtr<MXSkinnedMeshResult> m_pSkinnedResult;
};

class MXParticleLayer
{
public:
    // Most particles one layer may hold: the drawing pass's vertex buffer holds this many.
    static constexpr uint32_t kMaxCapacity = 32768;

    // The seed makes the layer's draws reproducible whichever worker runs it.
    MXParticleLayer(MXParticleEffect* pEffect, const MXProjectData_Core_Raw_ParticleLayer* pDefinition,
                    MXParticleEmitter* pEmitter, bool bMirrored, float fScale, uint32_t ulSeed);
    virtual ~MXParticleLayer() = default;
    MXParticleLayer(const MXParticleLayer&) = delete;
    MXParticleLayer& operator=(const MXParticleLayer&) = delete;

    void Update(float dt);
    // Back to the state of a new layer of the same effect, drawing on from the layer's generator; the
    // particle array is reused (it grows only when the new draw asks for more room).
    void Restart();
    // The local bounds offset by the world position; inverted while no particle lives.
    MXAABB GetBoundingBox() const;
    void UpdatePlacement();
    void SpawnParticle(tParticle& particle);
    void PrepareStep(float dt);
    void StepParticles(tParticle* pFirst, float dt, uint32_t count);
    // Never-used slots first (from the end of the array), then the most recently freed; null when full.
    tParticle* TakeFreeSlot();
    void Kill(tParticle& particle);

    // Draws of the layer's own generator (see MXRandomGeneratorCRT).
    float GetRandom(float fMin, float fMax) { return m_Random.GetRandom(fMin, fMax); }
    float DrawRandom(const MXRandomFloat& value);
    MXVector3 DrawRandomVector(float fLength);
    uint32_t DrawRandomIndex() { return m_Random.NextValue(); }

    uint32_t GetCapacity() const { return static_cast<uint32_t>(m_aParticles.size()); }
    int32_t GetLiveCount() const { return m_iLiveCount; }

    MXMatrix3x3 m_mEmissionOrientation;
    MXParticleEmitter* m_pEmitter;
    int32_t m_iId = 0;
    MXParticleEffect* m_pEffect;
    const MXProjectData_Core_Raw_ParticleLayer* m_pDefinition;
    bool m_bMirrored;
    std::vector<tParticle> m_aParticles; // sized once
    MXAABB m_LocalBounds;                // relative to the world position
    MXVector3 m_vWorldPosition{0.0f, 0.0f, 0.0f};
    MXMatrix3x3 m_mWorldOrientation;
    float m_fScale;
    MXVector3 m_vScaledLocalPosition;
    MXVector3 m_vLocalOrientation; // degrees
    int32_t m_iLastPose = -1;
    int32_t m_iCurrentPose = -1;
    float m_fDelay = 0.0f;
    float m_fGroupLife = 0.0f;
    float m_fTimeScale = 1.0f;
    bool m_bPaused = false;
    bool m_bEndless = false;
    MXVector3 m_vStepDisplacement{0.0f, 0.0f, 0.0f};
    MXVector3 m_vDisplacementAccumulator{0.0f, 0.0f, 0.0f};
    bool m_bAppliesEmitterSpeed = false;
    float m_fFrameLimit = 0.0f;
    float m_fFrictionFactor = 1.0f;
    MXVector3 m_vInertiaGravity{0.0f, 0.0f, 0.0f};
    MXVector3 m_vDirectGravity{0.0f, 0.0f, 0.0f};
    int32_t m_iLiveCount = 0;
    std::vector<tParticle*> m_apFreeList; // room for the whole array: recycling never allocates
    uint32_t m_ulNeverUsedCount = 0;

private:
    // What a new layer draws and sets up: timings, capacity, the startup fill.
    void Start();
    void StartupFill();

    MXRandomGeneratorCRT m_Random;
};

class MXParticleEffect
{
public:
    // The seed of the effect's layers' generators.
    explicit MXParticleEffect(uint32_t ulSeed = MXRandomGeneratorCRT::kDefaultSeed);
    // Fatal while the effect is still listed as active or was never released.
    virtual ~MXParticleEffect();
    MXParticleEffect(const MXParticleEffect&) = delete;
    MXParticleEffect& operator=(const MXParticleEffect&) = delete;

    // The reference is the address of the caller's pointer to the system; it is read again every frame.
    void Setup(MXProjectData_Core_Raw_ParticleSystem* const* ppSystem, const MXVector3& vPosition,
               const MXMatrix3x3& mOrientation, float fScale, bool bMirrored);
    // Rebuilds the layers when the system was unloaded or replaced; true while the effect has data.
    bool Refresh();
    void SetPosition(const MXVector3& vPosition);
    void SetOrientation(const MXMatrix3x3& mOrientation);
    // A negative value mirrors; new particles take the new scale.
    void SetScale(float fScale);
    void StopEmitters();
    void SetEmissionPaused(bool bPaused);
    void SetSkinnedMeshResult(MXSkinnedMeshResult* pResult);
    // Plays the effect again from its start, as a new one would: flags and parameters at once, the
    // layers at the process's next update (workers may still be stepping them now).
    void Restart();

    const std::vector<MXParticleLayer*>& GetLayers() const { return m_apLayers; }
    const std::vector<MXParticleEmitter*>& GetEmitters() const { return m_apEmitters; }
    const MXProjectData_Core_Raw_ParticleData* GetParticleData() const { return m_pParticleData; }
    // Live particles over every layer (after the last step).
    uint32_t CountLiveParticles() const;

    MXProjectData_Core_Raw_ParticleSystem* const* m_ppSystem = nullptr;
    const MXProjectData_Core_Raw_ParticleData* m_pParticleData = nullptr;
    std::vector<MXParticleEmitter*> m_apEmitters;
    std::vector<MXParticleLayer*> m_apLayers;
    MXVector3 m_vPosition{0.0f, 0.0f, 0.0f};
    MXMatrix3x3 m_mOrientation;
    float m_fScale = 0.0f;
    bool m_bMirrored = false;
    float m_afColorMultiplier[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_afCustomValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bDrawOnTop = false;
    bool m_bEmissionPaused = false;
    MXRefPtr<MXSkinnedMeshResult> m_pSkinnedResult;
    bool m_bDead = false;
    int32_t m_iListIndex = -1;
    bool m_bDisabled = false;
    bool m_bPending = false; // queued to join the active list at the next update
    bool m_bRestartPending = false;

private:
    void DestroyLayers();

    uint32_t m_ulSeed;
};
