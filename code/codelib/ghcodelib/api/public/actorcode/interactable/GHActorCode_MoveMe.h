// A level actor that moves: a platform, a lift, a moving prop. Without a path it shuttles between where it
// started and an end point each time an advanced trigger sends it; with path nodes it follows them on its
// own (open, closed or ping-pong, with per-node speeds, easing and timed start-stop phases). Heroes ride it
// through their drag-hero component. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class MXProjectData_Core_Raw_MXObjectTransform;
class GHProjectData_PathNodes;

class GHActorCode_MoveMe final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_MoveMe)

    GHActorCode_MoveMe();
    GHActorCode_MoveMe(const GHActorCode_MoveMe&) = delete;
    GHActorCode_MoveMe& operator=(const GHActorCode_MoveMe&) = delete;
    ~GHActorCode_MoveMe() override;

    // Always updated, wherever the camera is; a kinematic body; the path's root transform from the template.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // The start position, and the path's nodes hung below the path's root transform.
    void Init_PostComponents(int32_t) override;
    void OnTransformReset(int32_t) override { Init_PostComponents(0); }
    void Update(float dt) override;
    void DrawDebug(const tActorDebugDrawContext& context) override;
    // The advanced trigger's reaction: travel, toward the other end than last time.
    void SendToOtherEnd()
    {
        m_bToEndPoint = !m_bToEndPoint;
        m_bMoving = true;
    }

    // Designer data.
    GHProjectData_PathNodes* m_pPathNodes = nullptr; // owned; an empty path by default
    bool m_bNavAlwaysMoving = true;
    bool m_bNavAttachHero = true;
    float m_fNavSpeedToBase = 300.0f;
    bool m_bNavClosedPath = false;
    bool m_bNavReturnAtEnd = false;
    bool m_bNavStartStop = false;
    float m_fNavTimeMoving = 0.0f;  // s
    float m_fNavTimeStopped = 0.0f; // s
    float m_fSpeedFactorIncrease = 0.0f;
    float m_fSpeedFactorDecrease = 0.0f;
    MXVector3 m_vEndPoint{500.0f, 0.0f, 500.0f}; // offset from the start position, without a path
    float m_fTravelSpeed = 800.0f;

    // Run time.
    MXVector3 m_vStartPosition{0.0f, 0.0f, 0.0f};
    bool m_bMoving = false;
    bool m_bToEndPoint = false;
    MXProjectData_Core_Raw_MXObjectTransform* m_pPathTransform = nullptr; // owned
    float m_fStartStopTimer = 0.0f;
    bool m_bForward = true;
    float m_fCurrentSpeed = 0.0f;
    uint32_t m_uiNodeIndex = 1; // 0 the start position, k >= 1 node k - 1

private:
    void FollowPath(float dt, MXVector3& position);
};
