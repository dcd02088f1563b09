// The game's two small cameras: the fixed view of the loading-screen level and the close-up on the local
// hero that the menus showing the hero use. The states that own them register them with the world's
// camera component and unregister them on exit. World axes: X right, Z up, Y depth. Main thread only.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector3.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <vector>

class MXActorEntry;

class GHCamera_LoadingScreen final : public MXGameLogicCamera
{
public:
    static constexpr float kVerticalFov = 28.8f; // degrees; the horizontal one follows the aspect
    static constexpr float kHeightBelowAnchor = 754.0f;

    // Looks along -Y from below the anchor; near and far stay as the entry has them.
    void GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov, float& verticalFov,
                        float& nearPlane, float& farPlane) override;

    MXVector3 m_vAnchor{0.0f, 0.0f, 0.0f}; // the local player's starting location
};

class GHCamera_PlayerZoom final : public MXGameLogicCamera
{
public:
    // Frames the first "player"-tagged actor with the authority; without one the entry stays as it was.
    void GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov, float& verticalFov,
                        float& nearPlane, float& farPlane) override;

    // Kept for inspection; nothing reads them.
    MXMatrix4x4 m_mInverseProjection;
    MXMatrix4x4 m_mInverseView;

private:
    std::vector<MXActorEntry*> m_apPlayers; // the tag query's list, reused
};

// The global configuration's blend time of the zoom camera; 0 without one.
float GHZoomCameraBlendTime();
