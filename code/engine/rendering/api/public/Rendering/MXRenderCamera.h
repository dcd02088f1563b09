// The camera the renderer draws from. Matrices take row vectors (v × M) and follow the renderer's
// projection convention: depth 0 at the near plane to 1 at the far plane, [0][0] negative. Fields of
// view are in degrees. A camera has no lock: the pipeline keeps private copies for the render job.
#pragma once

#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXPlane.h"
#include "Geometry/MXVector3.h"

#include <cstdint>

class MXRenderCamera
{
public:
    virtual ~MXRenderCamera() = default;
    // Takes over position, rotation, fields of view, planes, aspect ratio and id.
    virtual void CopyFrom(const MXRenderCamera& other) = 0;
    virtual void SetPosition(const MXVector3& vPosition) = 0;
    virtual void GetPosition(MXVector3& vOut) const = 0;
    virtual void SetRotation(const MXMatrix3x3& mRotation) = 0;
    virtual void GetRotation(MXMatrix3x3& mOut) const = 0;
    // Row 2 of the rotation.
    virtual void GetForward(MXVector3& vOut) const = 0;
    // A zero field of view is derived from the other and the aspect ratio (an aspect of 0 means 16:9);
    // returns the derived value, 0 when both were given.
    virtual float SetProjection(float fHorizontalFov, float fVerticalFov, float fAspectRatio) = 0;
    virtual void GetFieldOfView(float& fHorizontal, float& fVertical) const = 0;
    virtual void SetNearFar(float fNear, float fFar) = 0;
    virtual void GetNearFar(float& fNear, float& fFar) const = 0;
    virtual float GetNearPlaneHalfDiagonal() const = 0;
    // Screen position from (0, 0) top left to (1, 1) bottom right, depth in z; false for a point behind
    // the near plane or on the camera's plane (w = 0).
    virtual bool WorldToScreen(MXVector3& vOut, const MXVector3& vWorld) const = 0;
    virtual void GetViewMatrix(MXMatrix4x4& mOut) const = 0;
    // Returns far - near.
    virtual float GetProjectionMatrix(MXMatrix4x4& mOut) const = 0;
    // Recomputed after any change.
    virtual const tFrustum& GetFrustum() = 0;
    virtual void GetFrustumData(tFrustum& out) = 0;
    // Near -1 or less: the camera's near; a near of 1 or less becomes 1. Far -1 or less: the camera's far.
    virtual void ComputeFrustum(tFrustum& out, float fNear, float fFar) const = 0;
    virtual float GetAspectRatio() const = 0;
    // Unique among live cameras; a copy reports the id of the camera it copies.
    virtual uint32_t GetId() const = 0;
};

class MXRenderCameraImpl final : public MXRenderCamera
{
public:
    static constexpr float kDefaultAspectRatio = 1.7777778f;

    MXRenderCameraImpl();
    ~MXRenderCameraImpl() override;
    MXRenderCameraImpl(const MXRenderCameraImpl&) = delete;
    MXRenderCameraImpl& operator=(const MXRenderCameraImpl&) = delete;

    void CopyFrom(const MXRenderCamera& other) override;
    void SetPosition(const MXVector3& vPosition) override;
    void GetPosition(MXVector3& vOut) const override { vOut = m_vPosition; }
    void SetRotation(const MXMatrix3x3& mRotation) override;
    void GetRotation(MXMatrix3x3& mOut) const override { mOut = m_mRotation; }
    void GetForward(MXVector3& vOut) const override { vOut = m_mRotation.GetRow(2); }
    float SetProjection(float fHorizontalFov, float fVerticalFov, float fAspectRatio) override;
    void GetFieldOfView(float& fHorizontal, float& fVertical) const override;
    void SetNearFar(float fNear, float fFar) override;
    void GetNearFar(float& fNear, float& fFar) const override;
    float GetNearPlaneHalfDiagonal() const override;
    bool WorldToScreen(MXVector3& vOut, const MXVector3& vWorld) const override;
    void GetViewMatrix(MXMatrix4x4& mOut) const override;
    float GetProjectionMatrix(MXMatrix4x4& mOut) const override;
    const tFrustum& GetFrustum() override;
    void GetFrustumData(tFrustum& out) override;
    void ComputeFrustum(tFrustum& out, float fNear, float fFar) const override;
    float GetAspectRatio() const override { return m_fAspectRatio; }
    uint32_t GetId() const override { return m_ulId; }

private:
    void BuildProjection(MXMatrix4x4& mOut, float fNear, float fFar) const;

    MXVector3 m_vPosition;
    MXMatrix3x3 m_mRotation;
    float m_fHorizontalFov = 0.0f;
    float m_fVerticalFov = 0.0f;
    float m_fNear = 5.0f;
    float m_fFar = 20000.0f;
    float m_fAspectRatio = kDefaultAspectRatio;
    bool m_bDirty = true;
    tFrustum m_Frustum;
    uint32_t m_ulId;
    // The id this camera drew; only it goes back to the free list, so a copy never frees a live id.
    uint32_t m_ulOwnId;
};
