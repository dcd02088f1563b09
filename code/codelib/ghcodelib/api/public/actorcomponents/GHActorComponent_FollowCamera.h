// The in-mission camera: an actor component that is also a game camera. It sits at a fixed depth in front
// of the gameplay plane (y = 0), looks along +Y with a small pitch, and follows a target: the co-op centre
// shifted by where a single player aims, kept inside the level's camera areas, smoothed by per-axis
// springs stepped at a fixed 60 Hz (so the path does not depend on the frame rate) and pulled back when
// players spread apart. A hero with an active camera override is aimed at that instead. Main thread only.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <cstdint>

class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class GHActorCode_Hero;

class GHActorComponent_FollowCamera final : public MXActorComponentCode, public MXGameLogicCamera
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_FollowCamera)

    static constexpr float kFixedStep = 0.016666668f;
    static constexpr float kAspect = 1.7777778f;

    // What the camera reads of its hero every update.
    struct tHeroView
    {
        bool m_bMouseAim = false;
        bool m_bFacingRight = true;
        MXVector2 m_vAimScreenPoint{0.5f, 0.5f}; // 0..1 on both axes
        bool m_bAimInput = false;                // the pad's aim stick is in use
        bool m_bCameraOverride = false;          // a custom camera zone holds the camera
        MXVector3 m_vCameraOverride{0.0f, 0.0f, 0.0f};
        float m_fCameraSnapTime = 0.0f; // positive: follow without smoothing
    };
    // The hero fills the view of itself; without a source the camera sees a pad player facing right.
    using tHeroViewSource = void (*)(const GHActorCode_Hero* hero, tHeroView& view);
    static void SetHeroViewSource(tHeroViewSource source);
    // The co-op centre the target follows; without a source the world's arc connector's camera centre,
    // without one the leader player's position, else the camera actor's own.
    using tCentreSource = bool (*)(MXVector3& centre);
    static void SetCentreSource(tCentreSource source);

    GHActorComponent_FollowCamera() = default;
    GHActorComponent_FollowCamera(const GHActorComponent_FollowCamera&) = delete;
    GHActorComponent_FollowCamera& operator=(const GHActorComponent_FollowCamera&) = delete;
    // Clears the shared height offset and unregisters at once.
    ~GHActorComponent_FollowCamera() override;

    // Focus at the camera actor; registers with the world's camera unless an offline game already has a
    // hero in slot 0.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Moves the focus; nothing while unregistered.
    void Update(float dt) override;
    // Writes the view: position, pitch, a vertical field of view framing the view height, near and far.
    void GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov, float& verticalFov,
                        float& nearPlane, float& farPlane) override;

    // Bit 0 horizontal, bit 1 vertical: an axis stays constrained to the centre's area unless another
    // player stands in an area lying that way.
    static uint32_t PrepareCameraAreaConstrain(float x, float z);

    const MXVector3& GetFocus() const { return m_vFocus; }
    float GetZoomOut() const { return m_fZoomOut; }
    // The view-space point on the gameplay plane for the normalised screen point.
    MXVector3 Unproject(float nx, float ny) const;

    // Defaults of the members the view divides by; data that is not a positive number falls back to them.
    static constexpr float kDefaultCameraDistance = 2500.0f;
    static constexpr float kDefaultViewFrustumHeight = 2000.0f;
    static constexpr float kDefaultTime90H = 0.25f;
    static constexpr float kDefaultTime90V = 0.5f;
    static constexpr float kDefaultTime90Y = 0.5f;
    static constexpr float kDefaultTime90Zoom = 1.0f;
    static constexpr float kDefaultTime90ZoomOut = 0.5f;
    static constexpr float kDefaultTime90H_Controller = 0.175f;

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // the camera actor's transform
    MXActorComponent_Motion* m_pMotionComponent = nullptr;     // not used by the camera
    GHActorCode_Hero* m_pHero = nullptr;                       // whose aim steers the camera
    float m_fFarPlaneDist = 40000.0f;
    float m_fCameraDistance = kDefaultCameraDistance;
    float m_fLookaheadDistance = 900.0f;
    float m_fFacingUpdateDelay = 0.25f;
    float m_fViewFrustumHeight = kDefaultViewFrustumHeight;
    float m_fOptimalVerticalDistance = 700.0f;
    float m_fOptimalHorizontalRatio = 0.33f;
    float m_fOptimalVerticalRatio = 0.33f;
    float m_fCameraCapTop = 300.0f;
    float m_fTime90H = kDefaultTime90H;
    float m_fTime90V = kDefaultTime90V;
    float m_fTime90Y = kDefaultTime90Y;
    float m_fDeadZoneX = 0.1f;
    float m_fDeadZoneY = 0.2f;
    float m_fTime90Zoom = kDefaultTime90Zoom;
    float m_fTime90ZoomOut = kDefaultTime90ZoomOut;
    float m_fNearPlaneOffset = 1000.0f;
    float m_fZOffset = 400.0f;
    float m_fZFacing = -0.1f;
    float m_fTime90H_Controller = kDefaultTime90H_Controller;
    float m_fTime90V_Controller = 0.0f; // 0: Init uses m_fTime90V
    float m_fMaxZoomOutBase = 3500.0f;
    float m_fMaxZoomOutPerPlayer = 0.0f;
    float m_fMaxZoomOut_SpecialCase = 500.0f;

private:
    MXVector3 m_vFocus{0.0f, 0.0f, 0.0f};
    float m_fVerticalFov = 60.0f;
    float m_fHorizontalFov = 60.0f;
    MXMatrix4x4 m_mInverseProjection;
    MXMatrix4x4 m_mWorld;
    float m_afVelocity[4] = {}; // x, y, z, zoom-out
    float m_fAccumulator = 0.0f;
    float m_fZoomOut = 0.0f;
    float m_fTargetZoomOut = 0.0f;
    float m_fFacingTimer = 0.0f;
    MXVector2 m_vPendingPoint{0.5f, 0.5f};
    float m_fPendingLookahead = 0.0f;
    MXVector2 m_vAppliedPoint{0.0f, 0.0f};
    float m_fNeededHeight = 2000.0f;
    bool m_bFirstUpdate = true;
};
