// What the game's cameras see decides which part of the world updates: the cameras set the active world's
// update and view regions around their focus each frame. Main thread only.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector3.h"

// The follow camera's height offset, taken off the focus for the update region's vertical centre; 0 while
// no follow camera exists.
extern float g_fCameraZOffset;

// With the active world: the update region around the focus (half width scaled by the screen's aspect
// against 16:10, unbounded in depth, half height about the focus less the camera offset) and the view
// region (half width, a flatter half height, depth -5000..5000). Nothing without a world.
void GHSetWorldUpdateRegions(const MXVector3& focus, float halfWidth, float halfDepth);
// The same for a perspective view: the far plane's left edge at the focus gives both halves.
void GHSetWorldUpdateRegionsFromProjection(const MXVector3& focus, float aspect, float verticalFovDegrees,
                                           float nearPlane, float farPlane);

// A left-handed perspective projection for row vectors, x mirrored as the renderer's cameras build it.
MXMatrix4x4 GHBuildPerspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
// The point (nx, ny, 1, 1) times the matrix, divided by its w.
MXVector3 GHUnproject(const MXMatrix4x4& inverseProjection, float nx, float ny);
