// Ribbon trails: each trail is a ring of cross-sections (two edge points each) drawn as one triangle
// strip. Game code either streams cross-sections into a trail, which smooths them with a Catmull-Rom
// spline and ages them out, or sets it to a fixed quad every frame. The trail service (one at a time,
// owned by the world's trail-manager code) lists the trails; the trail render pass reads them while the
// main thread waits for the frame's update, so no lock guards the points. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Geometry/MXVector3.h"

#include <cstdint>
#include <vector>

class MXCompiledShaderPass_Ref;
class MXProjectData_Core_Raw_Texture;

struct tTrailPoint
{
    MXVector3 m_vEdgeA;
    MXVector3 m_vEdgeB;
    float m_fTime = 0.0f;
    float m_fAlpha = 0.0f;
    float m_fU = 0.0f;
    uint32_t m_uColor = 0xFFFFFFFFu; // red in the first byte
};

class MXTrailEffect
{
public:
    virtual ~MXTrailEffect() = default;
    // A fixed quad from (a, b) to (c, d), fading in over its first tenth and out over its last; the trail
    // is never aged again. The colour is not applied.
    virtual void SetQuad(const MXVector3& a, const MXVector3& b, const MXVector3& c, const MXVector3& d,
                         uint32_t ulColor, float fUEnd) = 0;
    // Streams a cross-section at the trail's current time.
    virtual void AddPoint(const MXVector3& vEdgeA, const MXVector3& vEdgeB, uint32_t ulColor) = 0;
    virtual void AdvanceTime(float fSeconds) = 0;
    virtual bool HasPoints() = 0;
};

class MXTrailEffectImpl final : public MXTrailEffect
{
public:
    static constexpr uint32_t kInitialCapacity = 200;
    // Streamed points beyond this are not added (a warning once): a tiny spacing would otherwise grow the
    // ring without bound. Far more than the trail pass can draw in a frame.
    static constexpr uint32_t kMaxPoints = 1u << 16;

    // A null shader takes the registered pass named "Trail" (none when it is not loaded).
    MXTrailEffectImpl(float fLifetime, float fFadeTime, float fSpacing,
                      MXProjectData_Core_Raw_Texture* pTexture, MXCompiledShaderPass_Ref* pShader,
                      bool bDebugDraw);

    void SetQuad(const MXVector3& a, const MXVector3& b, const MXVector3& c, const MXVector3& d,
                 uint32_t ulColor, float fUEnd) override;
    void AddPoint(const MXVector3& vEdgeA, const MXVector3& vEdgeB, uint32_t ulColor) override;
    void AdvanceTime(float fSeconds) override { m_fTime += fSeconds; }
    bool HasPoints() override { return m_bHasPoints; }

    // The per-frame update of a streamed trail: fades and drops expired points and spreads u along the
    // live ones. A trail whose points have all expired is emptied and answers false.
    bool AgePoints();

    uint32_t GetLiveCount() const;
    // Live point k, from the oldest.
    const tTrailPoint& GetLivePoint(uint32_t k) const { return m_aPoints[(m_uTail + k) % m_uCapacity]; }
    uint32_t GetCapacity() const { return m_uCapacity; }
    uint32_t GetTail() const { return m_uTail; }
    float GetFadeTime() const { return m_fFadeTime; }
    bool IsStatic() const { return m_bStatic; }
    MXProjectData_Core_Raw_Texture* GetTexture() const { return m_pTexture; }
    MXCompiledShaderPass_Ref* GetShader() const { return m_pShader; }

private:
    void AppendPoint(const tTrailPoint& point);

    bool m_bStatic = false;
    std::vector<tTrailPoint> m_aPoints; // ring storage; its size is the capacity
    float m_fLifetime;
    float m_fFadeTime;
    uint32_t m_uCapacity = kInitialCapacity;
    uint32_t m_uTail = 0; // oldest live point
    uint32_t m_uHead = 0; // next free slot
    uint32_t m_uPrevious = 0;
    bool m_bHasPoints = true;
    float m_fTime = 0.0f;
    uint32_t m_uMaxCount = 0;
    float m_fSpacing; // 0 or less: no smoothing
    bool m_bDebugDraw;
    bool m_bWarnedFull = false;
    MXProjectData_Core_Raw_Texture* m_pTexture;
    MXCompiledShaderPass_Ref* m_pShader;
};

class MXTrailInterface : public MXAutoSingleton<MXTrailInterface>
{
public:
    ~MXTrailInterface() override = default;
    virtual MXTrailEffect* CreateTrailEffect(float fLifetime, float fFadeTime, float fSpacing,
                                             MXProjectData_Core_Raw_Texture* pTexture,
                                             MXCompiledShaderPass_Ref* pShader, bool bDebugDraw) = 0;
    // Takes the effect out of the list and deletes it, listed or not.
    virtual void RemoveTrailEffect(MXTrailEffect* pEffect) = 0;
};

class MXTrailManager final : public MXTrailInterface
{
public:
    // The effects belong to their creators: deleting the manager frees only its list.
    // Trails their users never removed go with the manager.
    ~MXTrailManager() override;
    MXTrailEffect* CreateTrailEffect(float fLifetime, float fFadeTime, float fSpacing,
                                     MXProjectData_Core_Raw_Texture* pTexture,
                                     MXCompiledShaderPass_Ref* pShader, bool bDebugDraw) override;
    void RemoveTrailEffect(MXTrailEffect* pEffect) override;
    // Ages every streamed trail, in list order.
    void UpdateTrails();

    const std::vector<MXTrailEffectImpl*>& GetTrails() const { return m_apTrails; }

private:
    std::vector<MXTrailEffectImpl*> m_apTrails; // creation order
};

// The strip of one trail in the trail vertex buffer.
struct tTrailStrip
{
    const MXTrailEffectImpl* m_pTrail = nullptr;
    uint32_t m_ulFirstVertex = 0;
    uint32_t m_ulPrimitiveCount = 0;
};

// Vertex of "Trail_VB": position, (u, 0 or 1 for the edge, alpha), colour.
struct tTrailVertex
{
    MXVector3 m_vPosition;
    float m_fU;
    float m_fV;
    float m_fAlpha;
    uint32_t m_uColor;
};
static_assert(sizeof(tTrailVertex) == 28, "the trail vertex format is 28 bytes");

// Vertices every trail needs together: 2 per live point and 2 more per trail.
uint32_t MXTrailsVertexDemand(const std::vector<MXTrailEffectImpl*>& trails);
// Writes each trail's live points, oldest first, as two vertices each, and a repeat of the last vertex
// for a trail of two or more points, whose strip it records. Returns the vertices written; the caller
// checks the demand against the buffer first.
uint32_t MXTrailsFillVertices(const std::vector<MXTrailEffectImpl*>& trails, tTrailVertex* pOut,
                              std::vector<tTrailStrip>& strips);
