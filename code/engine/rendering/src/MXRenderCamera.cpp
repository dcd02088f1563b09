/*
 * Keeps one camera's position, rotation, field of view and depth range, and derives from them the
 * view and projection matrices, screen positions and the view frustum. Angles are held in degrees
 * and converted where a tangent is taken. Setters store their values and set m_bDirty; GetFrustum
 * rebuilds its cached frustum when it finds that flag set, while the matrices are computed afresh
 * on request. Ids come from a locked pool shared by the whole program, but the camera's own state
 * has no lock.
 */
#include "Rendering/MXRenderCamera.h"

#include "Geometry/MXVector4.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace
{
constexpr float kRenderCameraDegreesToRadians = 0.017453292f;

// Program-wide ids: the most recently freed first, else the next of the counter.
struct tCameraIds
{
    std::mutex m_Lock;
    std::vector<uint32_t> m_aulFree;
    uint32_t m_ulNext = 0;
};
tCameraIds& GetIds()
{
    // Built on first use, inside a camera's constructor, so a camera with static storage is
    // destroyed before the pool it returns its id to.
    static tCameraIds s_Ids;
    return s_Ids;
}

uint32_t AllocateId()
{
    tCameraIds& ids = GetIds();
    std::lock_guard lock(ids.m_Lock);
    if (!ids.m_aulFree.empty())
    {
        const uint32_t id = ids.m_aulFree.back();
        ids.m_aulFree.pop_back();
        return id;
    }
    return ids.m_ulNext++;
}

void ReleaseId(uint32_t id)
{
    tCameraIds& ids = GetIds();
    std::lock_guard lock(ids.m_Lock);
    ids.m_aulFree.push_back(id);
}
} // namespace

// m_ulOwnId is initialised from m_ulId, so m_ulId has to be declared first in the class.
MXRenderCameraImpl::MXRenderCameraImpl() : m_ulId(AllocateId()), m_ulOwnId(m_ulId)
{
    SetProjection(60.0f, 0.0f, kDefaultAspectRatio);
    m_fNear = 5.0f;
    m_fFar = 20000.0f;
}

MXRenderCameraImpl::~MXRenderCameraImpl()
{
    ReleaseId(m_ulOwnId);
}

void MXRenderCameraImpl::CopyFrom(const MXRenderCamera& other)
{
    other.GetPosition(m_vPosition);
    other.GetRotation(m_mRotation);
    other.GetFieldOfView(m_fHorizontalFov, m_fVerticalFov);
    other.GetNearFar(m_fNear, m_fFar);
    m_fAspectRatio = other.GetAspectRatio();
    // m_ulOwnId stays as it was, so the destructor still returns the id this camera allocated and
    // not the copied one.
    m_ulId = other.GetId();
    m_bDirty = true;
}

void MXRenderCameraImpl::SetPosition(const MXVector3& vPosition)
{
    m_vPosition = vPosition;
    m_bDirty = true;
}

void MXRenderCameraImpl::SetRotation(const MXMatrix3x3& mRotation)
{
    m_mRotation = mRotation;
    m_bDirty = true;
}

// An angle of 0 is derived from the other: tan(vertical / 2) = tan(horizontal / 2) / aspect. 60
// degrees across at 16:9 gives about 36 degrees down. Returns the derived angle, or 0 when both
// were given.
float MXRenderCameraImpl::SetProjection(float fHorizontalFov, float fVerticalFov, float fAspectRatio)
{
    m_fAspectRatio = fAspectRatio != 0.0f ? fAspectRatio : kDefaultAspectRatio;
    m_bDirty = true;
    if (fVerticalFov != 0.0f && fHorizontalFov != 0.0f)
    {
        m_fHorizontalFov = fHorizontalFov;
        m_fVerticalFov = fVerticalFov;
        return 0.0f;
    }
    if (fVerticalFov != 0.0f)
    {
        m_fVerticalFov = fVerticalFov;
        m_fHorizontalFov =
            2.0f * std::atan(std::tan(fVerticalFov * 0.5f * kRenderCameraDegreesToRadians) * m_fAspectRatio) /
            kRenderCameraDegreesToRadians;
        return m_fHorizontalFov;
    }
    m_fHorizontalFov = fHorizontalFov;
    m_fVerticalFov =
        2.0f * std::atan(std::tan(fHorizontalFov * 0.5f * kRenderCameraDegreesToRadians) / m_fAspectRatio) /
        kRenderCameraDegreesToRadians;
    return m_fVerticalFov;
}

void MXRenderCameraImpl::GetFieldOfView(float& fHorizontal, float& fVertical) const
{
    fHorizontal = m_fHorizontalFov;
    fVertical = m_fVerticalFov;
}

void MXRenderCameraImpl::SetNearFar(float fNear, float fFar)
{
    m_fNear = fNear;
    m_fFar = fFar;
    m_bDirty = true;
}

void MXRenderCameraImpl::GetNearFar(float& fNear, float& fFar) const
{
    fNear = m_fNear;
    fFar = m_fFar;
}

// Distance from the centre of the near plane to one of its corners: near 5 with half-angle
// tangents 0.577 and 0.325 gives about 3.3.
float MXRenderCameraImpl::GetNearPlaneHalfDiagonal() const
{
    const float h = std::tan(m_fHorizontalFov * 0.5f * kRenderCameraDegreesToRadians);
    const float v = std::tan(m_fVerticalFov * 0.5f * kRenderCameraDegreesToRadians);
    return m_fNear * std::sqrt(h * h + v * v);
}

void MXRenderCameraImpl::GetViewMatrix(MXMatrix4x4& mOut) const
{
    mOut.SetIdentity();
    mOut.SetMatrix3x3(m_mRotation);
    mOut.SetTranslation(m_vPosition);
    // The matrix so far places the camera in the world; its inverse is the view. The shortcut
    // inverse needs a rotation without scale or shear.
    mOut.InvertOrthonormal();
}

// Row-vector projection: w becomes the view-space z, and depth runs from 0 at fNear to 1 at fFar,
// which must differ. The vertical scale comes from the horizontal angle and the aspect ratio;
// m_fVerticalFov is not read.
void MXRenderCameraImpl::BuildProjection(MXMatrix4x4& mOut, float fNear, float fFar) const
{
    const float c = std::tan(m_fHorizontalFov * 0.5f * kRenderCameraDegreesToRadians);
    const float depth = fFar / (fFar - fNear);
    mOut = MXMatrix4x4();
    mOut[0][0] = -1.0f / c;
    mOut[1][1] = m_fAspectRatio / c;
    mOut[2][2] = depth;
    mOut[2][3] = 1.0f;
    mOut[3][2] = -depth * fNear;
    mOut[3][3] = 0.0f;
}

float MXRenderCameraImpl::GetProjectionMatrix(MXMatrix4x4& mOut) const
{
    BuildProjection(mOut, m_fNear, m_fFar);
    return m_fFar - m_fNear;
}

// Gives x and y as shares of the viewport, with y = 0 at the top, so a point straight ahead lands
// on (0.5, 0.5). True means not in front of the near plane; points beyond the sides or the far
// plane also give true. When w is 0, vOut is left untouched.
bool MXRenderCameraImpl::WorldToScreen(MXVector3& vOut, const MXVector3& vWorld) const
{
    MXMatrix4x4 view, projection;
    GetViewMatrix(view);
    GetProjectionMatrix(projection);
    MXVector4 clip(vWorld, 1.0f);
    clip.Transform(view * projection);
    // On the camera's own plane there is no screen position.
    if (clip.w == 0.0f)
        return false;
    vOut.z = clip.z / clip.w;
    vOut.x = clip.x / clip.w * 0.5f + 0.5f;
    vOut.y = 1.0f - (clip.y / clip.w * 0.5f + 0.5f);
    return clip.z >= 0.0f;
}

// A distance of -1 or less selects the camera's own value. The near distance is then raised to at
// least 1, even when it is the camera's own.
void MXRenderCameraImpl::ComputeFrustum(tFrustum& out, float fNear, float fFar) const
{
    if (fNear <= -1.0f)
        fNear = m_fNear;
    if (fNear <= 1.0f)
        fNear = 1.0f;
    if (fFar <= -1.0f)
        fFar = m_fFar;
    MXMatrix4x4 view, projection;
    GetViewMatrix(view);
    BuildProjection(projection, fNear, fFar);
    MXFrustumFromViewProjection(out, view, projection);
}

// The reference is to the cached member, so its contents change when a later call rebuilds it
// after a setter.
const tFrustum& MXRenderCameraImpl::GetFrustum()
{
    if (m_bDirty)
    {
        ComputeFrustum(m_Frustum, m_fNear, m_fFar);
        m_bDirty = false;
    }
    return m_Frustum;
}

void MXRenderCameraImpl::GetFrustumData(tFrustum& out)
{
    out = GetFrustum();
}
