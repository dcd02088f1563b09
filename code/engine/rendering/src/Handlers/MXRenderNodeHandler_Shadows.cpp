/*
 * Fits orthographic light projections to the view camera, draws visible meshes into a depth atlas
 * with one square tile per cascade, and then renders a screen-space shadow mask from that atlas.
 * The three handlers share a tPinShadowData: the camera handler writes the light view,
 * projections, active cascade count and constant buffer, and the other two read them. Its Init
 * must run before the mask handler's Init, which copies the buffer pointer. Within a frame the
 * order is cameras, shadow map, mask, because the mask step overwrites the first four registers of
 * the shared buffer. An active count of zero makes the shadow map step return without drawing.
 */
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "Geometry/MXPlane.h"
#include "Geometry/MXRect.h"
#include "MXHandlerAssets.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Shadows.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXShaderSystem.h"
#include "Rendering/MXSkinningHelper.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_CalculateShadowCameras)
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns)
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_UpdateShadowmask)

namespace
{
constexpr uint8_t kShadowWhite[4] = {255, 255, 255, 255};
constexpr float kShadowAnchorGrid = 1024.0f;
constexpr float kShadowEyeDistance = 10000.0f;
constexpr float kShadowSnap = 128.0f;
constexpr float kShadowLockScale = 1.2f;
constexpr float kShadowPlaneEpsilon = 1e-5f;

MXVector4 ShadowTransform(const MXVector4& v, const MXMatrix4x4& m)
{
    MXVector4 r = v;
    r.Transform(m);
    return r;
}

// The point where three planes meet; false when they do not meet in one point.
bool ShadowIntersect(const MXPlane& a, const MXPlane& b, const MXPlane& c, MXVector3& out)
{
    const MXVector3 na(a.a, a.b, a.c), nb(b.a, b.b, b.c), nc(c.a, c.b, c.c);
    const MXVector3 bc = nb.Cross(nc);
    const float t = na.Dot(bc);
    // t is the triple product of the normals. It nears zero when two planes are parallel or all
    // three share a direction, and dividing by it would throw the point far away.
    if (std::fabs(t) < kShadowPlaneEpsilon)
        return false;
    // Solves a*x + b*y + c*z + d = 0 for the three planes at once. For x = 2, y = 3 and z = 4 the
    // d values are -2, -3 and -4 and t is 1, which gives (2, 3, 4).
    out = (bc * a.d + nc.Cross(na) * b.d + na.Cross(nb) * c.d) * (-1.0f / t);
    return true;
}

MXCompiledShaderPass* ShadowFindPass(const char* szName)
{
    MXShaderSystemImpl* shaders = MXShaderSystemImpl::Get();
    return shaders ? shaders->FindShaderPass(szName) : nullptr;
}

} // namespace

// --- Shadow cameras --------------------------------------------------------------------------------------

MXMatrix4x4 MXRenderNodeHandler_CalculateShadowCameras::MakeLightView(const MXVector3& d,
                                                                      const MXVector3& vAnchor)
{
    // The eye sits behind the anchor against the light direction, so the anchor ends up at depth
    // 10000 in light space.
    const MXVector3 eye = vAnchor - d * kShadowEyeDistance;
    MXVector3 up;
    // The up vector is d crossed with a helper perpendicular to it. The branch picks the helper so
    // that, for a unit d, a is about 0.5 or more and the square root never divides by zero. With d
    // = (0, 0, -1), a is 1, the helper is (0, 1, 0) and up is (1, 0, 0).
    if (std::fabs(d.z) > 0.707f)
    {
        const float a = d.y * d.y + d.z * d.z;
        const float k = 1.0f / std::sqrt(a);
        const MXVector3 first(0.0f, -d.z * k, d.y * k);
        up = {a * k, -d.x * first.z, d.x * first.y};
    }
    else
    {
        const float a = d.x * d.x + d.y * d.y;
        const float k = 1.0f / std::sqrt(a);
        const MXVector3 first(-d.y * k, d.x * k, 0.0f);
        up = {-d.z * first.y, d.z * first.x, a * k};
    }
    MXVector3 f = vAnchor - eye;
    f.Normalize();
    MXVector3 r = up.Cross(f);
    r.Normalize();
    const MXVector3 u = f.Cross(r);
    MXMatrix4x4 m;
    const MXVector3 axes[3] = {r, u, f};
    // Vectors are rows multiplied from the left, so the axes fill the columns and the translation
    // goes into row 3. The last column is not written and relies on the default-constructed
    // matrix.
    for (int c = 0; c < 3; ++c)
    {
        m[0][c] = axes[c].x;
        m[1][c] = axes[c].y;
        m[2][c] = axes[c].z;
        m[3][c] = -axes[c].Dot(eye);
    }
    return m;
}

MXMatrix4x4 MXRenderNodeHandler_CalculateShadowCameras::MakeOrthographic(float l, float r, float b, float t,
                                                                         float fNear, float fFar)
{
    MXMatrix4x4 p;
    // Maps l..r and b..t to -1..1 and fNear..fFar to 0..1, so no pair may be equal. With l = -100
    // and r = 300 the scale is 0.005 and the offset -0.5, which takes 300 to 1 and -100 to -1.
    p[0][0] = 2.0f / (r - l);
    p[1][1] = 2.0f / (t - b);
    p[2][2] = 1.0f / (fFar - fNear);
    p[3][0] = (l + r) / (l - r);
    p[3][1] = (t + b) / (b - t);
    p[3][2] = fNear / (fNear - fFar);
    p[3][3] = 1.0f;
    return p;
}

void MXRenderNodeHandler_CalculateShadowCameras::FillConstants(const MXMatrix4x4& mLightView,
                                                               const MXMatrix4x4* pProjections,
                                                               uint32_t ulCount, MXConstantBuffer& buffer)
{
    // Registers 0 to 3 hold the light view and the cascade records follow from register 4,
    // matching the ranges declared in Init.
    SetRegisters(&buffer, 0, &mLightView, 4);
    float records[kMaxCascades][kRegistersPerCascade][4] = {};
    for (uint32_t k = 0; k < ulCount && k < kMaxCascades; ++k)
    {
        const MXMatrix4x4& p = pProjections[k];
        std::memcpy(records[k], &p, sizeof(MXMatrix4x4));
        // Offset and scale fold the projection and the clip-to-texture step into one multiply and
        // add, with y flipped because texture rows run downwards. A projection scale of 0.005 and
        // offset of -0.5 become 0.0025 and 0.25, so light-space x = 300 lands on 1 and x = -100 on
        // 0.
        const float offset[4] = {0.5f * p[3][0] + 0.5f, 0.5f - 0.5f * p[3][1], p[3][2], 0.0f};
        const float scale[4] = {0.5f * p[0][0], -0.5f * p[1][1], p[2][2], 1.0f};
        std::memcpy(records[k][4], offset, sizeof(offset));
        std::memcpy(records[k][5], scale, sizeof(scale));
    }
    if (ulCount > 0)
        SetRegisters(&buffer, 4, records, kRegistersPerCascade * ulCount);
}

MXRenderNodeHandler_CalculateShadowCameras::~MXRenderNodeHandler_CalculateShadowCameras()
{
    // The pin data may already be gone: only the handler's own buffer is freed.
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_CalculateShadowCameras::Init(MXRenderInterface* pInterface)
{
    m_u32CascadeCount = m_pInput->m_u32NumCascades;
    if (m_u32CascadeCount > kMaxCascades)
    {
        MXWarning(
            "Requested number of shadow cascades exceeds engine limit. %i > %i. Setting number of cascades "
            "to %i.",
            static_cast<int>(m_u32CascadeCount), static_cast<int>(kMaxCascades),
            static_cast<int>(kMaxCascades));
        m_u32CascadeCount = kMaxCascades;
    }
    const uint32_t partitions[kMaxCascades] = {
        m_pInput->m_u32CascadePartition0, m_pInput->m_u32CascadePartition1, m_pInput->m_u32CascadePartition2,
        m_pInput->m_u32CascadePartition3};
    for (uint32_t k = 0; k < kMaxCascades; ++k)
    {
        m_au32CascadePartitions[k] = partitions[k];
        if (k < m_u32CascadeCount && partitions[k] == 0)
        {
            MXWarning("Cascade Partition can't be 0. Assuming a safe value.");
            // A zero partition takes twice the one before it, which this loop has already
            // repaired. Inputs 0, 0, 4000 become 1500, 3000, 4000. Slots past the cascade count
            // are copied unchanged and without a warning.
            m_au32CascadePartitions[k] = k == 0 ? 1500u : 2u * m_au32CascadePartitions[k - 1];
        }
    }
    // The last active partition is the far end of the shadowed range, and FitCascade divides the
    // other partitions by it, so they are expected in ascending order.
    m_u32CascadePartitionsMax = m_u32CascadeCount > 0 ? m_au32CascadePartitions[m_u32CascadeCount - 1] : 0;
    m_pRenderCamera = m_pInput->m_pViewCamera
                          ? static_cast<MXRenderCamera*>(m_pInput->m_pViewCamera->m_pRenderCamera)
                          : nullptr;

    tPinShadowData* data = m_pOutput ? m_pOutput->m_pShadowData : nullptr;
    MXTextureSource* atlas = m_u32CascadeCount > 0 ? PinTexture(m_pInput->m_pDepthStencil) : nullptr;
    // Tiles lie side by side, so a 4096 wide atlas with 4 cascades gives 1024 texel tiles and
    // should be 1024 high. Another height only warns, while a resolution of zero turns the
    // cascades off.
    const uint32_t resolution = atlas ? atlas->GetWidth() / m_u32CascadeCount : 0;
    if (m_u32CascadeCount > 0 && resolution == 0)
    {
        // An atlas narrower than the cascade count has no tile to draw into.
        MXWarning("No Shadow DepthStencil surface found. Shadows will be disabled.");
        m_u32CascadeCount = 0;
    }
    else if (atlas && atlas->GetHeight() != resolution)
        MXWarning(
            "Shadow DepthStencil aspect ratio doesn't match the aspect ratio expected from the number of "
            "cascades. Shadow map rendering will be clamped. Found (%1.1f/1.0); Expected (%u.0/1.0)",
            static_cast<double>(atlas->GetWidth()) / static_cast<double>(atlas->GetHeight()),
            m_u32CascadeCount);
    if (!data)
        return;
    data->m_u32CascadeResolution = resolution;
    // Stays zero until OnTask_Update has fitted all cascades, so nothing is drawn from projections
    // that were never computed.
    data->m_u32NumActiveCascades = 0;
    data->m_amCascadeProjection.reserve(kMaxCascades);
    data->m_amCascadeProjection.resize(m_u32CascadeCount);
    // The pin only borrows this buffer, so its pointer is cleared along with the deletion and is
    // not left dangling if the interface is null. A handler that copied the old pointer must run
    // its own Init again.
    delete m_pConstantBuffer;
    m_pConstantBuffer = nullptr;
    data->m_pConstantBuffer = nullptr;
    if (!pInterface)
        return;
    m_pConstantBuffer =
        MakeConstantBuffer(pInterface, MXRenderInterface::g_GlobalConstantShadowData,
                           {{0, 4}, {4, static_cast<int32_t>(kRegistersPerCascade * m_u32CascadeCount)}});
    data->m_pConstantBuffer = m_pConstantBuffer;
}

bool MXRenderNodeHandler_CalculateShadowCameras::FitCascade(uint32_t i, const MXMatrix4x4& mLightView,
                                                            MXMatrix4x4& mOut)
{
    const float maxPartition = static_cast<float>(m_u32CascadePartitionsMax);
    // Distances are rescaled from the largest partition to that value minus 5. With partitions
    // 1500 and 3000 the range is 2995, so cascade 0 ends at 1497.5, which is also where cascade 1
    // starts, and cascade 1 ends at 2995.
    const float range = maxPartition - 5.0f;
    const float end = static_cast<float>(m_au32CascadePartitions[i]) / maxPartition * range;
    const float startDistance = i == 0 ? 5.0f : static_cast<float>(m_au32CascadePartitions[i - 1]);
    const float start = startDistance / maxPartition * range;

    // Fallback corners from the inverse projection, in case a plane pair misses both ends.
    MXMatrix4x4 inverse;
    m_pRenderCamera->GetProjectionMatrix(inverse);
    inverse.Invert();
    // Four points in the middle of the far plane's edges, in the order right, left, top, bottom,
    // followed by the near and far centres.
    const MXVector4 points[6] = {{1, 0, 1, 1},  {-1, 0, 1, 1}, {0, 1, 1, 1},
                                 {0, -1, 1, 1}, {0, 0, 0, 1},  {0, 0, 1, 1}};
    float slopes[4];
    for (int p = 0; p < 4; ++p)
    {
        const MXVector4 v = ShadowTransform(points[p], inverse);
        if (v.z == 0.0f)
            return false;
        // The ratio cancels w, so no perspective divide is needed. The result is the sideways
        // travel per unit of depth: a slope of 0.5 puts the edge 500 units out at depth 1000.
        slopes[p] = p < 2 ? v.x / v.z : v.y / v.z;
    }
    // The two centre points only serve as a check that the inverse projection gives a usable w.
    for (int p = 4; p < 6; ++p)
        if (ShadowTransform(points[p], inverse).w == 0.0f)
            return false;
    const float cornerSlopes[4][2] = {
        {slopes[0], slopes[2]}, {slopes[1], slopes[2]}, {slopes[1], slopes[3]}, {slopes[0], slopes[3]}};
    MXVector3 corners[8];
    for (int c = 0; c < 4; ++c)
    {
        corners[c] = {cornerSlopes[c][0] * start, cornerSlopes[c][1] * start, start};
        corners[c + 4] = {cornerSlopes[c][0] * end, cornerSlopes[c][1] * end, end};
    }

    // The camera is left as it is: its planes come for the cascade's own near and far distances.
    tFrustum frustum;
    // The near argument is 10 for each cascade and only end changes with i. The start distance
    // therefore affects only the fallback corners, and the boxes built from planes overlap instead
    // of forming separate slices.
    m_pRenderCamera->ComputeFrustum(frustum, 10.0f, end);
    const MXPlane* planes = frustum.m_aPlanes;
    // Planes 0 to 3 are the sides, and each pair names two neighbouring ones that meet along an
    // edge of the frustum. Plane 5 cuts that edge at the near end and plane 4 at the far end.
    const int pairs[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
    for (int p = 0; p < 4; ++p)
    {
        MXVector3 nearPoint, farPoint;
        const bool hasNear = ShadowIntersect(planes[5], planes[pairs[p][0]], planes[pairs[p][1]], nearPoint);
        const bool hasFar = ShadowIntersect(planes[4], planes[pairs[p][0]], planes[pairs[p][1]], farPoint);
        // An edge that meets just one end cannot give a matching pair of corners, so the fit
        // fails. If it misses both, the fallback corners for that edge stay.
        if (hasNear != hasFar)
            return false;
        if (hasNear)
        {
            corners[p] = nearPoint;
            corners[p + 4] = farPoint;
        }
    }

    MXVector3 low = corners[0], high = corners[0];
    for (const MXVector3& c : corners)
    {
        low = {std::fmin(low.x, c.x), std::fmin(low.y, c.y), std::fmin(low.z, c.z)};
        high = {std::fmax(high.x, c.x), std::fmax(high.y, c.y), std::fmax(high.z, c.z)};
    }
    const float resolution = static_cast<float>(m_pOutput->m_pShadowData->m_u32CascadeResolution);
    // Widens the box on each side by half the filter width in texels, so that blur samples at its
    // rim still have depth to read. With a blur size of 1, a 1024 texel tile and a 2048 unit box
    // this adds 2048 * 1.5 / 1024 = 3 units.
    const MXVector3 border =
        (high - low) * (0.5f * static_cast<float>(2 * m_pInput->m_u32PCFBlurSize + 1) / resolution);
    low -= border;
    high += border;
    const float unitX = (high.x - low.x) / resolution;
    const float unitY = (high.y - low.y) / resolution;

    float minX = 3.4e38f, minY = 3.4e38f, maxX = -3.4e38f, maxY = -3.4e38f;
    for (int c = 0; c < 8; ++c)
    {
        // The three bits of c choose low or high for x, y and z, which visits all eight corners.
        // The light-space bounds must come from all of them because the light view rotates the
        // box.
        const MXVector3 world((c & 1) ? high.x : low.x, (c & 2) ? high.y : low.y, (c & 4) ? high.z : low.z);
        const MXVector3 light = mLightView.TransformPoint(world);
        minX = std::fmin(minX, light.x);
        maxX = std::fmax(maxX, light.x);
        minY = std::fmin(minY, light.y);
        maxY = std::fmax(maxY, light.y);
    }
    // Rounds to the nearest texel-sized step and then down to a multiple of 128, so small camera
    // moves leave the bounds unchanged. With a unit of 2, 300 becomes 256 and -10 becomes -128.
    auto snap = [](float v, float unit)
    { return std::floor(std::floor(v / unit + 0.5f) * unit / kShadowSnap) * kShadowSnap; };
    minX = snap(minX, unitX);
    maxX = snap(maxX, unitX);
    minY = snap(minY, unitY);
    maxY = snap(maxY, unitY);

    MXVector4& extent = m_avCascadeExtents[i];
    // An x of zero marks an extent not yet recorded. The first fit stores its snapped size and
    // uses it directly, while later fits keep only their centre and take the size from the stored
    // extent. This holds the texel size constant from then on. A stored width of 1024 gives the
    // centre plus or minus 1228.8.
    if (extent.x == 0.0f)
        extent = {maxX - minX, maxY - minY, 0.0f, 0.0f};
    else
    {
        const float centreX = (minX + maxX) * 0.5f;
        const float centreY = (minY + maxY) * 0.5f;
        minX = centreX - kShadowLockScale * extent.x;
        maxX = centreX + kShadowLockScale * extent.x;
        minY = centreY - kShadowLockScale * extent.y;
        maxY = centreY + kShadowLockScale * extent.y;
    }

    // This tests for index 3, not for the last active cascade, so with fewer than four cascades
    // each one gets the wide depth range. That range starts behind the eye and so keeps casters
    // located there.
    const bool last = i == 3;
    const MXMatrix4x4 projection =
        MakeOrthographic(minX, maxX, minY, maxY, last ? 100.0f : -1000000.0f, last ? 200000.0f : 1000000.0f);

    // Moves the projected world origin onto a texel corner of the tile, so shadows do not shimmer.
    const MXVector4 origin = ShadowTransform({0.0f, 0.0f, 0.0f, 1.0f}, mLightView * projection);
    const float x = origin.x / origin.w;
    const float y = origin.y / origin.w;
    // Clip space is 2 units wide across the tile, so half the resolution converts it to texels.
    // With a resolution of 1024 and x = 0.3, 153.6 texels round to 154, and the shift is 154 / 512
    // - 0.3, about 0.0008.
    const float half = resolution * 0.5f;
    MXMatrix4x4 shift;
    shift[3][0] = std::floor(x * half + 0.5f) / half - x;
    shift[3][1] = std::floor(y * half + 0.5f) / half - y;
    // The shift is applied after the projection, so it moves the result in clip space and leaves
    // its scale and depth alone.
    mOut = projection * shift;
    return true;
}

void MXRenderNodeHandler_CalculateShadowCameras::OnTask_Update(MXRenderInterface*)
{
    tPinShadowData* data = m_pOutput ? m_pOutput->m_pShadowData : nullptr;
    if (!data)
        return;
    // Cleared before the early returns, so a frame without a camera, cascades or light does not
    // reuse the count of the previous one.
    data->m_u32NumActiveCascades = 0;
    if (!m_pRenderCamera || m_u32CascadeCount == 0 || !m_pInput->m_pMainLight)
        return;

    const tPinActorCode* pin = m_pInput->m_pMainLight;
    MXVector3 d(1.0f, 1.0f, -1.0f);
    d.Normalize();
    // Row 0 of the light's transform is the direction the light travels. Unlike the default above
    // it is not normalized here, and MakeLightView counts on unit length.
    if (MXLightingPins::Preset(pin) && pin->m_pTransform)
        d = {(*pin->m_pTransform)[0][0], (*pin->m_pTransform)[0][1], (*pin->m_pTransform)[0][2]};

    MXVector3 position;
    m_pRenderCamera->GetPosition(position);
    // The anchor moves only when the camera enters another 1024 unit cell, so the light view stays
    // identical in between. Floor keeps the cells even across zero: 1500 gives 1024 and -10 gives
    // -1024.
    const MXVector3 anchor(std::floor(position.x / kShadowAnchorGrid) * kShadowAnchorGrid,
                           std::floor(position.y / kShadowAnchorGrid) * kShadowAnchorGrid,
                           std::floor(position.z / kShadowAnchorGrid) * kShadowAnchorGrid);
    data->m_mLightView = MakeLightView(d, anchor);

    for (uint32_t i = 0; i < m_u32CascadeCount; ++i)
    {
        if (!FitCascade(i, data->m_mLightView, data->m_amCascadeProjection[i]))
        {
            // A degenerate view has no cascade volume: no shadows this frame rather than a stop. Said once
            // while the view stays so, not every frame.
            if (!m_bWarnedNoIntersection)
                MXWarning("No shadow frustum intersection found");
            m_bWarnedNoIntersection = true;
            return;
        }
    }
    m_bWarnedNoIntersection = false;
    // Published only after each cascade has fitted. A failure part way leaves some new projections
    // in the array, but the count remains zero.
    data->m_u32NumActiveCascades = m_u32CascadeCount;
    // Refilling each frame also puts the light view back into registers 0 to 3, where the mask
    // step leaves its own matrix.
    if (data->m_pConstantBuffer)
        FillConstants(data->m_mLightView, data->m_amCascadeProjection.data(), m_u32CascadeCount,
                      *data->m_pConstantBuffer);
}

// --- Shadow map ------------------------------------------------------------------------------------------

void MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::MakeViewports(uint32_t ulCascades,
                                                                         uint32_t ulResolution, MXRectI* pOut)
{
    const auto r = static_cast<int32_t>(ulResolution);
    // Edges are left, top, right, bottom, in the layout that the atlas width was divided by in
    // Init. Tile 2 at resolution 1024 is {2048, 0, 3072, 1024}. The caller provides room for
    // ulCascades rectangles.
    for (uint32_t i = 0; i < ulCascades; ++i)
        pOut[i] = {static_cast<int32_t>(i) * r, 0, static_cast<int32_t>(i + 1) * r, r};
}

float MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::CascadeMask(uint32_t ulCascades)
{
    // Sets one bit per active cascade and passes the number as a float: 3 cascades give 7.0. The
    // count must stay below 32 for the shift to be defined.
    return static_cast<float>((1u << ulCascades) - 1u);
}

MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::~MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns()
{
    delete m_pSkinnedBuffer;
    delete m_pStaticBuffer;
    delete m_pCascadeMaskBuffer;
}

void MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::Init(MXRenderInterface* pInterface)
{
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
    m_pRenderCamera = m_pInput->m_pTEMPRenderViewCamera
                          ? static_cast<MXRenderCamera*>(m_pInput->m_pTEMPRenderViewCamera->m_pRenderCamera)
                          : nullptr;
    if (!pInterface)
        return;
    delete m_pSkinnedBuffer;
    delete m_pStaticBuffer;
    delete m_pCascadeMaskBuffer;
    // Two bone buffers are kept so that rigid meshes never see the bones of the character drawn
    // before them. The static one gets identity once here, and the skinned one is refilled for
    // each posed entry.
    m_pSkinnedBuffer = MXSkinningHelper::CreateBoneBuffer(pInterface);
    m_pStaticBuffer = MXSkinningHelper::CreateBoneBuffer(pInterface);
    MXSkinningHelper::ResetToIdentity(*m_pStaticBuffer);
    m_pCascadeMaskBuffer = MakeConstantBuffer(pInterface, MXRenderInterface::g_ConstantBufferShape, {{0, 1}});
}

void MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    m_ulDrawCount = 0;
    tPinShadowData* data = m_pInput->m_pShadowData;
    m_u32NumActiveCascades = data ? data->m_u32NumActiveCascades : 0;
    // Bounds the count by the size of the local viewport array below.
    const uint32_t n =
        std::min(m_u32NumActiveCascades, MXRenderNodeHandler_CalculateShadowCameras::kMaxCascades);
    // Returning here comes before the clear, so the atlas keeps its earlier contents.
    if (!data || n == 0 || !m_pRenderCamera || !m_pCascadeMaskBuffer)
        return;
    MXProjectData_Core_Raw_RenderPass* renderPass = m_pNode ? m_pNode->GetRenderPass() : nullptr;
    if (!renderPass)
    {
        MXWarning(
            "Render node had no RenderPass associated with it - dead node! - possibly caused by temporary "
            "debugging that got checked in, or data corruption");
        return;
    }
    pInterface->SetCamera(*m_pRenderCamera);
    // Must follow SetCamera, so that the light's view is the one in force for the draws.
    pInterface->SetViewMatrix(data->m_mLightView);
    MXCompiledShaderPass* staticPass = RequestPass(renderPass->m_pShader);
    MXCompiledShaderPass* skinnedPass = RequestPass(renderPass->m_pShader_Skinned);

    pInterface->ResetRenderTargets();
    // Only depth is bound. It is cleared to 1.0, the far end of the 0..1 range that
    // MakeOrthographic produces, so texels without a caster count as unshadowed.
    pInterface->SetDepthBuffer(m_pDepthStencil, true);
    pInterface->Clear(MXRenderInterface::kClearDepth | MXRenderInterface::kClearStencil, kShadowWhite, 1.0f,
                      0);
    MXRectI viewports[MXRenderNodeHandler_CalculateShadowCameras::kMaxCascades];
    MakeViewports(n, data->m_u32CascadeResolution, viewports);
    // The tiles are bound together and each layer gets a single DrawLayerRange call, not one per
    // cascade. The cascade constants and the mask below give the shader what it needs to cover the
    // tiles.
    pInterface->SetViewports(viewports, n);
    if (data->m_pConstantBuffer)
        pInterface->BindConstantBuffer(data->m_pConstantBuffer);
    const float mask[4] = {CascadeMask(n), 0.0f, 0.0f, 0.0f};
    SetRegisters(m_pCascadeMaskBuffer, 0, mask, 1);
    pInterface->BindConstantBuffer(m_pCascadeMaskBuffer);

    for (const MXVisibleMeshEntry& entry : renderPass->GetCurrentSlot().m_aMeshEntries)
    {
        const MXProjectData_Core_Raw_RenderShapeMesh* shape = entry.m_pShapeMesh;
        if (!shape || shape->m_apLods.empty() || !shape->m_apLods[0])
            continue;
        if (entry.m_pSkeletonPose)
        {
            // The one skinned buffer is shared by the posed entries, so it has to be refilled
            // before this entry's layers are drawn.
            MXSkinningHelper::UpdateSkinningFor(*m_pSkinnedBuffer, entry.m_pSkeletonPose);
            pInterface->BindConstantBuffer(m_pSkinnedBuffer);
        }
        else
            pInterface->BindConstantBuffer(m_pStaticBuffer);
        pInterface->SetWorldMatrix(entry.m_mWorld);
        // Shadows use the most detailed level, index 0, whatever the distance.
        const auto& layers = shape->m_apLods[0]->m_apLayers;
        uint32_t first = 0;
        uint32_t end = 0;
        MXRenderNodeHandler_Draw_MeshShape_EditorPawns::GetLayerRange(
            entry.m_ucLayerIndex, static_cast<uint32_t>(layers.size()), first, end);
        for (uint32_t l = first; l < end; ++l)
        {
            MXProjectData_Core_Raw_RenderShapeMeshLayer* layer = layers[l];
            MXProjectData_Core_Raw_Mesh* mesh = layer ? layer->m_pMesh : nullptr;
            if (!mesh)
                continue;
            MXCompiledShaderPass* pass =
                MXRenderNodeHandler_Draw_MeshShape_EditorPawns::DrawsSkinned(entry, *mesh) ? skinnedPass
                                                                                           : staticPass;
            // A material's own binding for this render pass replaces the default choice, skinned
            // or static. If its shader has no pass, the layer is skipped and does not fall back to
            // the default.
            if (layer->m_pMaterial)
                if (MXProjectData_Core_Raw_MaterialPassBinding* binding =
                        layer->m_pMaterial->FindBinding(renderPass))
                    pass = RequestPass(binding->m_pShader);
            if (!pass)
                continue;
            // The reference is held until the end of the iteration, so the device mesh outlives
            // its draw call.
            MXRefPtr<MXCookedMeshDevice> device =
                MXRenderNodeHandler_Draw_MeshShape_EditorPawns::AcquireLayerMesh(*layer);
            if (!device)
                continue;
            pInterface->SetShaderPass(pass);
            MXRenderNodeHandler_Draw_MeshShape_EditorPawns::BindLayerMesh(pInterface, *device);
            pInterface->SetTexture(0, nullptr);
            MXRenderNodeHandler_Draw_MeshShape_EditorPawns::DrawLayerRange(pInterface, *device, *layer);
            ++m_ulDrawCount;
        }
    }
    // Comes after the last draw, because the mask step reads this atlas as a texture.
    pInterface->FinishRenderTarget(m_pDepthStencil);
}

// --- Shadow mask -----------------------------------------------------------------------------------------

bool MXRenderNodeHandler_UpdateShadowmask::ShadowsEnabled()
{
    const MXProjectData_Core_RenderConfigSet* set =
        MXProjectData_Core_RenderConfigSet::FindByName("ShadowQuality");
    const MXProjectData_Core_RenderConfig* config = set ? set->GetActiveConfig() : nullptr;
    if (!config)
        return true;
    // The first matching action decides. A missing set, configuration or action leaves shadows on.
    for (const MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
        if (action && action->m_strName == "enableShadows")
            return action->m_bValue != 0;
    return true;
}

MXRenderNodeHandler_UpdateShadowmask::~MXRenderNodeHandler_UpdateShadowmask()
{
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_UpdateShadowmask::Init(MXRenderInterface* pInterface)
{
    m_pRenderCamera = m_pInput->m_pRenderViewCamera
                          ? static_cast<MXRenderCamera*>(m_pInput->m_pRenderViewCamera->m_pRenderCamera)
                          : nullptr;
    m_pShadowMask = PinTexture(m_pInput->m_pShadowMask);
    // Borrowed from the camera handler, which is why the destructor does not delete it.
    m_pShadowConstants = m_pInput->m_pShadowData ? m_pInput->m_pShadowData->m_pConstantBuffer : nullptr;
    delete m_pConstantBuffer;
    m_pConstantBuffer = pInterface ? MakeConstantBuffer(pInterface, MXRenderInterface::g_ConstantBufferCustom,
                                                        {{0, 4}, {4, 4}})
                                   : nullptr;
    m_pShaderPass = ShadowFindPass("Shadow_ScreenResult_Cascaded");
    // Read only here, so a changed setting takes effect at the next Init.
    m_bEnableShadows = ShadowsEnabled() ? 1 : 0;
}

void MXRenderNodeHandler_UpdateShadowmask::OnTask_Update(MXRenderInterface*)
{
    // Retries a lookup that failed in Init, so the mask starts drawing once the shader pass
    // becomes available.
    if (!m_pShaderPass)
        m_pShaderPass = ShadowFindPass("Shadow_ScreenResult_Cascaded");
}

void MXRenderNodeHandler_UpdateShadowmask::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    // The shadow constants were taken from the shadow data pin, so having them also means that the
    // pin was set at Init. The code below reads it without another test.
    if (!m_pShadowConstants || !m_pConstantBuffer || !m_pShaderPass || !m_pRenderCamera)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pShadowMask, true);
    // The target is already bound, so the clear replaces an old mask with a constant value, and
    // passes that read it need no special case.
    if (!m_bEnableShadows)
    {
        pInterface->Clear(0x01, kDisabledMask, 1.0f, 0);
        return;
    }
    pInterface->SetCamera(*m_pRenderCamera);
    MXMatrix4x4 inverseProjection;
    m_pRenderCamera->GetProjectionMatrix(inverseProjection);
    inverseProjection.Invert();
    MXMatrix4x4 cameraToWorld;
    m_pRenderCamera->GetViewMatrix(cameraToWorld);
    cameraToWorld.Invert();
    SetRegisters(m_pConstantBuffer, 0, &cameraToWorld, 4);
    SetRegisters(m_pConstantBuffer, 4, &inverseProjection, 4);
    pInterface->BindConstantBuffer(m_pConstantBuffer);

    // With row vectors the product applies from left to right, taking a view-space position to
    // world space and then to light space.
    const MXMatrix4x4 viewToLight = cameraToWorld * m_pInput->m_pShadowData->m_mLightView;
    // Replaces the light view in registers 0 to 3 of the shared buffer. The shadow map must be
    // drawn before this, while the cascade records from register 4 on remain valid.
    SetRegisters(m_pShadowConstants, 0, &viewToLight, 4);
    pInterface->BindConstantBuffer(m_pShadowConstants);

    MXTextureSource* depth = PinTexture(m_pInput->m_pRenderViewDepthStencil);
    MXTextureSource* atlas = PinTexture(m_pInput->m_pShadowDepthStencil);
    // The atlas is listed under two names, so the shader can read it through either. The count
    // passed to SlotsByName must match this array.
    const tNamedTexture textures[] = {
        {"DepthTexture", depth}, {"ShadowTexture", atlas}, {"PCF_Sampler", atlas}};
    // Starts as all null, so a slot that no name fills is passed on empty.
    MXTextureSource* slots[MXRenderInterface::kTextureSlots] = {};
    SlotsByName(m_pShaderPass, textures, 3, slots);
    pInterface->DrawFullscreenQuad(depth, m_pShaderPass, kShadowWhite, slots,
                                   MXRenderInterface::kTextureSlots);
}
