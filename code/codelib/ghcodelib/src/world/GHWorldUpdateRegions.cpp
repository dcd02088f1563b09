/*
 * Turns a camera focus and view extents into two boxes on the active world: a wide one for active
 * updates and a flatter, narrower one for scheduling. The projection entry point builds a
 * perspective matrix, inverts it, unprojects the screen's side edge and passes the result on as
 * half extents. Both boxes are scaled by the screen's shape relative to 16:10.
 */
#include "world/GHWorldUpdateRegions.h"
#include "codelib/GHWorldAccess.h"

#include "Geometry/MXAABB.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <cfloat>
#include <cmath>
#include <numbers>

float g_fCameraZOffset = 0.0f;

namespace
{
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

// Settings without a height leave the 16:10 proportions (k = 1), not a division by zero.
float AspectOf(const GHPlayerConfigSettings& settings)
{
    if (settings.m_ulResolution_Height == 0)
        return 1.6f;
    return float(settings.m_ulResolution_Width) / float(settings.m_ulResolution_Height);
}

float ScreenAspect()
{
    if (GHGameSession* session = GHGameSession::GetInstance())
        if (const GHPlayerConfigSettings* own = session->GetConfigSettings())
            return AspectOf(*own);
    // Made only when needed: the settings copy the whole input configuration, every frame otherwise.
    const GHPlayerConfigSettings defaults;
    return AspectOf(defaults);
}
} // namespace

void GHSetWorldUpdateRegions(const MXVector3& focus, float halfWidth, float halfDepth)
{
    MXWorld* world = GHGetActiveWorld();
    if (!world)
        return;
    const float c = ScreenAspect() / 1.6f;
    const float updateHalfWidth = halfWidth * 2.0f * c;
    // Both boxes share this centre, so a positive offset moves them towards lower z.
    const float centreZ = focus.z - g_fCameraZOffset;
    world->SetActiveUpdateRegion(MXAABB({focus.x - updateHalfWidth, -FLT_MAX, centreZ - halfDepth},
                                        {focus.x + updateHalfWidth, FLT_MAX, centreZ + halfDepth}));
    // At 1920x1080, c is 1.111, so half extents of 100 by 100 give an update half width of 222.2
    // and a scheduling half height of 27.
    const float viewHalfHeight = 0.3f / c * halfDepth;
    world->SetSchedulingRegion(MXAABB({focus.x - halfWidth, -5000.0f, centreZ - viewHalfHeight},
                                      {focus.x + halfWidth, 5000.0f, centreZ + viewHalfHeight}));
}

void GHSetWorldUpdateRegionsFromProjection(const MXVector3& focus, float aspect, float verticalFovDegrees,
                                           float nearPlane, float farPlane)
{
    MXMatrix4x4 inverse = GHBuildPerspective(verticalFovDegrees, aspect, nearPlane, farPlane);
    inverse.Invert();
    // The matrix negates x, so -1 yields a positive half width. With a 90 degree field of view,
    // aspect 1.6 and far plane 1000, the edge is (1600, 0, 1000).
    const MXVector3 edge = GHUnproject(inverse, -1.0f, 0.0f);
    GHSetWorldUpdateRegions(focus, edge.x, edge.z);
}

MXMatrix4x4 GHBuildPerspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane)
{
    const float yScale = 1.0f / std::tan(verticalFovDegrees * 0.5f * kDegreesToRadians);
    MXMatrix4x4 m;
    m.m_af[0][0] = -yScale / aspect;
    m.m_af[1][1] = yScale;
    m.m_af[2][2] = farPlane / (farPlane - nearPlane);
    // Vectors are rows here, so this puts view z into w, and depth runs from 0 at the near plane
    // to 1 at the far.
    m.m_af[2][3] = 1.0f;
    m.m_af[3][2] = -nearPlane * farPlane / (farPlane - nearPlane);
    m.m_af[3][3] = 0.0f;
    return m;
}

MXVector3 GHUnproject(const MXMatrix4x4& inverseProjection, float nx, float ny)
{
    const auto& m = inverseProjection.m_af;
    // Depth is fixed at 1, so the point lies on the far plane.
    float out[4];
    for (int column = 0; column < 4; ++column)
        out[column] = nx * m[0][column] + ny * m[1][column] + m[2][column] + m[3][column];
    const float w = out[3] != 0.0f ? out[3] : 1.0f;
    return {out[0] / w, out[1] / w, out[2] / w};
}
