/*
 * Follows one hero, or frames a group, by easing a focus point and a zoom-out towards targets.
 * Update picks the centre and the aim shift, keeps the result inside the camera area and moves the
 * focus with springs in fixed steps. GetCameraState turns the focus into a pose and field of view,
 * and works out the zoom-out that the players' spread calls for. The two feed each other: Update
 * reads the angles, inverse projection and zoom target that GetCameraState last stored. Init
 * repairs unusable settings and registers the camera, and Update does nothing until it is
 * registered.
 */
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "codelib/GHWorldAccess.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldUpdateRegions.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace
{
constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

// The share of the half screen a group's outermost player may stand from the centre: the rest is the
// border that keeps its body whole on screen.
constexpr float kFramedShare = 0.9f;

// Shared by every follow camera. While they are null, Update uses a default hero view and finds
// the centre by itself.
GHActorComponent_FollowCamera::tHeroViewSource g_pHeroViewSource = nullptr;
GHActorComponent_FollowCamera::tCentreSource g_pCentreSource = nullptr;

// Cuts out the middle of a -1 to 1 input and stretches the rest back to full range, so there is no
// jump at the border: with a zone of 0.2, an input of 0.6 gives 0.5 and 1 gives 1. A zone of 1 or
// more returns 0, which also avoids dividing by zero.
float DeadZone(float a, float deadZone)
{
    if (deadZone >= 1.0f || a == 0.0f)
        return 0.0f;
    const float c = std::clamp((std::fabs(a) - deadZone) / (1.0f - deadZone), 0.0f, 1.0f);
    return a < 0.0f ? -c : c;
}

// One critically damped step of a value towards its target; T is the time to cover 90 % of the way.
// The view divides by these: a zero, negative or non-finite value from data would make it NaN.
void KeepPositive(float& value, float fallback, const char* name)
{
    if (std::isfinite(value) && value > 0.0f)
        return;
    MXWarning("Follow camera: %s is %g, not a positive number: %g used", name, value, fallback);
    value = fallback;
}

void Spring(float& value, float& velocity, float target, float time90)
{
    // There is no dt here: the speed is right only when called once per kFixedStep, and changing
    // that step changes every camera time. With a time of 0.625, k is 0.1; from rest with the
    // target 100 away, the value is 0 after one step and 1 after two, while the velocity goes to
    // 10 and then 18.
    const float k = 0.0625f / time90;
    // Times of 0.0625 or less would make the step overshoot, so the value jumps to its target
    // instead.
    if (k >= 1.0f)
    {
        value = target;
        velocity = 0.0f;
        return;
    }
    const float old = value;
    value = old + k * velocity;
    velocity = velocity + k * (target - old - 2.0f * velocity);
}

bool InHub()
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    MXGameStateManager* states = logic ? logic->GetGameStateManager() : nullptr;
    return states && states->FindState(*GHGameStateInterface_HQ::GetStaticType(), false);
}

// No session counts as one player, which selects the single-hero path.
int32_t PlayerCount()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetNumPlayers() : 1;
}

bool IsOnline()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session && session->GetCoopSession().GetNetworkSession();
}

// The pointer leads into the actor's component, so it is for use within the frame and not for
// keeping.
const MXVector3* PositionOf(MXActorEntry* actor)
{
    const auto* transform = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
    return transform ? &transform->m_vPosition : nullptr;
}
} // namespace

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_FollowCamera)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_FollowCamera, declaration)
{
    using T = GHActorComponent_FollowCamera;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_followcamera");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pMotionComponent, "m_pMotionComponent", "MXActorComponent_Motion");
    GHDeclareActorLink(declaration, &T::m_pHero, "m_pHero", "GHActorCode_Hero");
    MX_MEMBER(declaration, m_fFarPlaneDist);
    MX_MEMBER(declaration, m_fCameraDistance);
    MX_MEMBER(declaration, m_fLookaheadDistance);
    MX_MEMBER(declaration, m_fFacingUpdateDelay);
    MX_MEMBER(declaration, m_fViewFrustumHeight);
    MX_MEMBER(declaration, m_fOptimalVerticalDistance);
    MX_MEMBER(declaration, m_fOptimalHorizontalRatio);
    MX_MEMBER(declaration, m_fOptimalVerticalRatio);
    MX_MEMBER(declaration, m_fCameraCapTop);
    MX_MEMBER(declaration, m_fTime90H);
    MX_MEMBER(declaration, m_fTime90V);
    MX_MEMBER(declaration, m_fTime90Y);
    MX_MEMBER(declaration, m_fDeadZoneX);
    MX_MEMBER(declaration, m_fDeadZoneY);
    MX_MEMBER(declaration, m_fTime90Zoom);
    MX_MEMBER(declaration, m_fTime90ZoomOut);
    MX_MEMBER(declaration, m_fNearPlaneOffset);
    MX_MEMBER(declaration, m_fZOffset);
    MX_MEMBER(declaration, m_fZFacing);
    MX_MEMBER(declaration, m_fTime90H_Controller);
    MX_MEMBER(declaration, m_fTime90V_Controller);
    MX_MEMBER(declaration, m_fMaxZoomOutBase);
    MX_MEMBER(declaration, m_fMaxZoomOutPerPlayer);
    MX_MEMBER(declaration, m_fMaxZoomOut_SpecialCase);
}

void GHActorComponent_FollowCamera::SetHeroViewSource(tHeroViewSource source)
{
    g_pHeroViewSource = source;
}

void GHActorComponent_FollowCamera::SetCentreSource(tCentreSource source)
{
    g_pCentreSource = source;
}

GHActorComponent_FollowCamera::~GHActorComponent_FollowCamera()
{
    // The offset is a global that Update writes; cleared so that it does not outlast the camera.
    g_fCameraZOffset = 0.0f;
}

void GHActorComponent_FollowCamera::Init(MXProjectData_Core_Raw_ActorComponent*,
                                         MXProjectData_Core_Raw_ActorEntry*,
                                         MXProjectData_Core_Raw_ActorPrefab*,
                                         MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_afVelocity[3] = 0.0f;
    m_fZoomOut = 0.0f;
    m_fTargetZoomOut = 0.0f;
    // Zero means the same time as without a controller. This has to come before the loop below,
    // which would replace the zero with the default.
    if (m_fTime90V_Controller == 0.0f)
        m_fTime90V_Controller = m_fTime90V;
    for (const auto& [value, fallback, name] :
         {std::tuple{&m_fCameraDistance, kDefaultCameraDistance, "m_fCameraDistance"},
          {&m_fViewFrustumHeight, kDefaultViewFrustumHeight, "m_fViewFrustumHeight"},
          {&m_fTime90H, kDefaultTime90H, "m_fTime90H"},
          {&m_fTime90V, kDefaultTime90V, "m_fTime90V"},
          {&m_fTime90Y, kDefaultTime90Y, "m_fTime90Y"},
          {&m_fTime90Zoom, kDefaultTime90Zoom, "m_fTime90Zoom"},
          {&m_fTime90ZoomOut, kDefaultTime90ZoomOut, "m_fTime90ZoomOut"},
          {&m_fTime90H_Controller, kDefaultTime90H_Controller, "m_fTime90H_Controller"},
          {&m_fTime90V_Controller, kDefaultTime90V, "m_fTime90V_Controller"}})
        KeepPositive(*value, fallback, name);
    // Placed data cannot name the sibling: the camera actor's own transform is the one.
    if (!m_pPositionComponent && GetActorEntry())
        m_pPositionComponent = GetActorEntry()->GetComponent<MXActorComponent_Object3D>();
    // The actor stays where it was placed while the view moves on: far from the view it would update only
    // every few frames, and once the view leaves that chunk's update window it would hibernate and the
    // camera stop following for good. Like the heroes, it belongs to no update region.
    if (MXActorEntry* actor = GetActorEntry())
    {
        actor->m_bNoUpdateRegion = true;
        actor->m_ulUpdateRegionMask = ~uint64_t(0);
    }
    if (m_pPositionComponent)
        m_vFocus = m_pPositionComponent->m_vPosition;
    // Update's target contains the same offset, so the view does not start with a vertical drift.
    m_vFocus.z += m_fZOffset;
    GHGameSession* session = GHGameSession::GetInstance();
    // Offline, a hero already in slot 0 has its own camera.
    if (session && !IsOnline() && session->GetPlayer(0, false))
        return;
    // The camera's own world: a world being activated is not yet the active one when its actors start.
    MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActorWorld(GetActorEntry()));
    if (!cameras)
        return;
    cameras->RegisterCamera(this, 0.0f);
}

// Describes the view at m_fCameraDistance without zoom-out, as GetCameraState last built it;
// callers scale the result when the camera is pulled back.
MXVector3 GHActorComponent_FollowCamera::Unproject(float nx, float ny) const
{
    return GHUnproject(m_mInverseProjection, nx, ny);
}

// Returns the axes on which the view must stay inside the centre's area: bit 0 for x, bit 1 for z.
// A player in another area frees the axis towards that area, so the view can reach across. A
// single player, or a centre outside all areas, leaves both bits set.
uint32_t GHActorComponent_FollowCamera::PrepareCameraAreaConstrain(float x, float z)
{
    constexpr uint32_t kBoth = 3;
    MXWorld* world = GHGetActiveWorld();
    GHGameSession* session = GHGameSession::GetInstance();
    if (!world || !session || session->GetNumPlayers() <= 1)
        return kBoth;
    const uint32_t centreArea = world->FindAreaIndex(x, z);
    if (centreArea == 0xFFFFFFFFu)
        return kBoth;
    thread_local std::vector<MXAABB> areas; // every camera, every frame: kept between calls
    areas.clear();
    world->GetAreaBoxes(areas);
    if (centreArea >= areas.size())
        return kBoth;
    uint32_t mask = kBoth;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        MXActorEntry* hero = session->GetPlayer(slot, true);
        if (!hero)
            continue;
        const MXVector3* position = PositionOf(hero);
        if (!position)
        {
            MXLogInfo("Default", "Player %d without Object3d", slot);
            continue;
        }
        const uint32_t area = world->FindAreaIndex(position->x, position->z);
        // A player in the same area, or in none, does not loosen the limits.
        if (area == centreArea || area >= areas.size())
            continue;
        const MXVector3 a = (areas[centreArea].m_vMin + areas[centreArea].m_vMax) * 0.5f;
        const MXVector3 b = (areas[area].m_vMin + areas[area].m_vMax) * 0.5f;
        MXVector3 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Two areas with the same middle give no direction, and dividing by the length would fail.
        if (length == 0.0f)
            continue;
        d = d * (1.0f / length);
        // Measured on a unit vector, so a diagonal neighbour can free both axes. Middles apart by
        // 3 in x and 1 in z give 0.95 and 0.32: only x is freed and the mask becomes 2.
        if (std::fabs(d.x) > 0.4f)
            mask &= ~1u;
        if (std::fabs(d.z) > 0.4f)
            mask &= ~2u;
    }
    return mask;
}

void GHActorComponent_FollowCamera::Update(float dt)
{
    if (!IsRegistered())
        return;
    g_fCameraZOffset = m_fZOffset;
    // What is visible grows in proportion to depth: at a distance of 2500 and a zoom-out of 500
    // the regions become 1.2 times as large.
    const float scale = (m_fCameraDistance + m_fZoomOut) / m_fCameraDistance;
    const MXVector3 edge = Unproject(-1.0f, 0.0f);
    GHSetWorldUpdateRegions(m_vFocus, edge.x * scale, edge.z * scale);

    tHeroView hero;
    if (g_pHeroViewSource && m_pHero)
        g_pHeroViewSource(m_pHero, hero);
    // Mouse aim is applied in the same update, without the facing delay.
    if (hero.m_bMouseAim)
        m_fFacingTimer = 0.0f;
    else
        m_fFacingTimer -= dt;

    // Facing input.
    const int32_t players = PlayerCount();
    // The middle of the screen, which gives no shift further down.
    MXVector2 point{0.5f, 0.5f};
    float lookahead = 0.0f;
    bool padTimes = false;
    const float facingLookahead = hero.m_bFacingRight ? m_fLookaheadDistance : -m_fLookaheadDistance;
    // With several players the point stays in the middle, so no single hero's facing or aim moves
    // the shared view.
    if (players > 1)
    {
    }
    else if (hero.m_bMouseAim)
    {
        point = hero.m_vAimScreenPoint;
        lookahead = facingLookahead;
    }
    else
    {
        // Selects the controller times for the springs below.
        padTimes = true;
        if (hero.m_bAimInput)
        {
            point = hero.m_vAimScreenPoint;
            m_fFacingTimer = 0.0f;
        }
        else
            point = {hero.m_bFacingRight ? 1.0f : 0.0f, 0.5f};
        lookahead = facingLookahead;
    }

    // Target.
    if (point.y != m_vAppliedPoint.y)
        m_fFacingUpdateDelay = 0.0f;
    // An expired timer applies the point at once and starts again. While it still runs, a point
    // that differs from the pending one restarts the wait, which holds back quick turns to and
    // fro.
    if (m_fFacingTimer <= 0.0f)
    {
        m_vAppliedPoint = point;
        m_fFacingTimer = m_fFacingUpdateDelay;
    }
    else if (!((point.x < 0.0f) == (m_vPendingPoint.x < 0.0f) &&
               std::fabs(point.x - m_vPendingPoint.x) <= 0.00001f &&
               std::fabs(point.y - m_vPendingPoint.y) <= 0.00001f))
    {
        m_vPendingPoint = point;
        m_fPendingLookahead = lookahead;
        m_fFacingTimer = m_fFacingUpdateDelay;
    }
    // From the screen's 0 to 1 into -1 to 1: facing right gives 1, facing left -1, the middle 0.
    const float e = DeadZone(2.0f * m_vAppliedPoint.x - 1.0f, m_fDeadZoneX);
    const float f = DeadZone(2.0f * m_vAppliedPoint.y - 1.0f, m_fDeadZoneY);
    // A ratio of 0.5 means no shift. With 0.6 and full facing, the shift is what 0.2 of the half
    // screen covers on the gameplay plane.
    const float shiftX = Unproject((2.0f * m_fOptimalHorizontalRatio - 1.0f) * e, 0.0f).x;
    const float shiftZ = Unproject(0.0f, (2.0f * m_fOptimalVerticalRatio - 1.0f) * f).y;
    if (m_pRegistration)
    {
        MXVector4 bounds;
        m_pRegistration->GetCameraBounds(bounds);
        m_fCameraCapTop = 0.0f;
    }
    MXVector3 centre{0.0f, 0.0f, 0.0f};
    const GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(GHGetActorWorld(GetActorEntry()));
    // A centre source that returns true has the first say. Otherwise a single hero's view falls
    // back from the leader to the camera's own actor and then to the present focus, so losing the
    // leader does not send the view to the origin.
    if (!(g_pCentreSource && g_pCentreSource(centre)))
    {
        GHGameSession* session = GHGameSession::GetInstance();
        const MXVector3* leader = session ? PositionOf(session->GetLeaderPlayer()) : nullptr;
        const MXVector3* own = PositionOf(GetActorEntry());
        // A group is framed as a group, not just its leader; a single hero is followed directly.
        if (arc && players > 1)
            arc->GetCameraCentre(centre);
        else
            centre = leader ? *leader : own ? *own : m_vFocus;
    }
    // The camera stands on the negative y side and looks along positive y, so its depth to the
    // plane y = 0 is the camera distance.
    MXVector3 target{centre.x + shiftX, -m_fCameraDistance, centre.z + m_fZOffset + shiftZ};

    // The visible rectangle on the gameplay plane, kept inside the centre's camera area.
    const float depth = -target.y;
    // Nine tenths of the half extent, using the angles from the last GetCameraState. At a depth of
    // 2500 and 60 degrees this is about 1299.
    const float halfWidth = 0.9f * depth * std::tan(m_fHorizontalFov * 0.5f * kDegreesToRadians);
    const float halfHeight = 0.9f * depth * std::tan(m_fVerticalFov * 0.5f * kDegreesToRadians);
    // The sine of the view's tilt. A facing of -0.1 gives about -0.0995, which lowers the
    // rectangle by about 249 at a depth of 2500.
    const float pitch = m_fZFacing / std::sqrt(1.0f + m_fZFacing * m_fZFacing);
    const float offset = depth * pitch;
    MXVector4 rect{target.x - halfWidth, target.z - halfHeight + offset, target.x + halfWidth,
                   target.z + halfHeight + offset};
    if (const uint32_t mask = PrepareCameraAreaConstrain(centre.x, centre.z); mask & 3u)
        if (MXWorld* world = GHGetActiveWorld())
        {
            // Only the rectangle is clamped, so its old corner is kept and the target follows the
            // corner's shift: a left side going from 100 to 140 moves the target by 40.
            const MXVector4 before = rect;
            world->ClampToArea(rect, {centre.x, 0.0f, centre.z}, mask);
            target.x += rect.x - before.x;
            target.z += rect.y - before.y;
        }
    // Comes after the clamp, so an override position is not held to the camera area.
    if (hero.m_bCameraOverride)
    {
        target = hero.m_vCameraOverride;
        m_fTargetZoomOut = 1.0f;
    }

    // Fixed steps: the same path at any frame rate.
    m_fAccumulator += dt;
    // Time short of a whole step stays in the accumulator for the next update, so a very short
    // frame may move nothing.
    while (m_fAccumulator > kFixedStep)
    {
        m_fAccumulator -= kFixedStep;
        // The first step leaves the focus where Init put it.
        if (m_bFirstUpdate)
            m_bFirstUpdate = false;
        else if (hero.m_fCameraSnapTime > 0.0f)
        {
            m_fZoomOut = m_fTargetZoomOut;
            m_vFocus = target;
        }
        else
        {
            Spring(m_vFocus.y, m_afVelocity[1], target.y, m_fTime90Y);
            Spring(m_vFocus.x, m_afVelocity[0], target.x, padTimes ? m_fTime90H_Controller : m_fTime90H);
            Spring(m_vFocus.z, m_afVelocity[2], target.z, padTimes ? m_fTime90V_Controller : m_fTime90V);
            // Pulling back and closing in have separate times.
            Spring(m_fZoomOut, m_afVelocity[3], m_fTargetZoomOut,
                   m_fTargetZoomOut > m_fZoomOut ? m_fTime90ZoomOut : m_fTime90Zoom);
            GHGameSession* session = GHGameSession::GetInstance();
            if (const MXVector3* leader = session ? PositionOf(session->GetLeaderPlayer()) : nullptr;
                leader && rect.w > rect.y)
            {
                // How far the leader is outside the eased view's rectangle, in half heights. With
                // a height of 1000, a leader 600 from the middle gives 1.2 - 1 = 0.2, and focus
                // and zoom jump 20 % of their remaining way; from 1000 on they reach the target at
                // once. This keeps a fast fall or climb from outrunning the spring.
                float q = std::fabs(leader->z - (m_vFocus.z - target.z + (rect.y + rect.w) * 0.5f)) * 2.0f /
                              (rect.w - rect.y) -
                          1.0f;
                if (q > 0.0f)
                {
                    q = std::min(q, 1.0f);
                    m_fZoomOut = q * m_fTargetZoomOut + (1.0f - q) * m_fZoomOut;
                    m_vFocus.z = q * target.z + (1.0f - q) * m_vFocus.z;
                }
            }
        }
        // The limit grows with the number of players. It must not be negative, as std::clamp needs
        // its upper bound to be no less than the lower one.
        m_fZoomOut =
            std::clamp(m_fZoomOut, 0.0f, m_fMaxZoomOutBase + float(players) * m_fMaxZoomOutPerPlayer);
    }
}

void GHActorComponent_FollowCamera::GetCameraState(MXVector3& position, MXMatrix3x3& rotation,
                                                   float& horizontalFov, float& verticalFov, float& nearPlane,
                                                   float& farPlane)
{
    MXVector4 bounds{-FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX}; // min x, max x, max z, min z
    float height = m_fViewFrustumHeight;
    if (m_pRegistration)
    {
        m_pRegistration->GetCameraBounds(bounds);
        // Bounds lower than the normal view narrow the view to fit them; bounds of no height are
        // treated as unset.
        height = std::min(height, bounds.z - bounds.w);
        if (height == 0.0f)
        {
            height = m_fViewFrustumHeight;
            m_fCameraCapTop = 0.0f;
        }
    }
    horizontalFov = 0.0f;
    // The angle at which the height exactly fills the screen at the camera distance: 1200 at 2500
    // gives about 27 degrees.
    verticalFov = 2.0f * std::atan(height * 0.5f / m_fCameraDistance) * kRadiansToDegrees;
    MXVector3 direction{0.0f, 1.0f, m_fZFacing};
    direction = direction * (1.0f / std::sqrt(1.0f + m_fZFacing * m_fZFacing));
    rotation.SetFromZAxisAndUp(direction, {0.0f, 0.0f, 1.0f});

    m_mWorld = MXMatrix4x4();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m_mWorld.m_af[row][column] = rotation.m_af[row][column];
    m_mWorld.SetTranslation(m_vFocus);
    // Has to be built before the zoom-out below, which unprojects the screen edge with it. It
    // ignores the zoom-out, so the target does not depend on the zoom already reached.
    m_mInverseProjection = GHBuildPerspective(verticalFov, kAspect, 1.0f, m_fCameraDistance);
    m_mInverseProjection.Invert();
    position = m_vFocus;

    // Zoom-out: pull back until every player fits, unless one player plays or the hub shows.
    if (PlayerCount() == 1 || InHub())
        m_fTargetZoomOut = 0.0f;
    else
    {
        thread_local std::vector<MXActorEntry*> players; // every frame: kept between calls
        players.clear();
        MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
        // Starting at zero, players who are all above height 0 are measured from 0 and not from
        // the lowest of them.
        float lowest = 0.0f;
        for (MXActorEntry* player : players)
            if (const MXVector3* p = PositionOf(player))
                lowest = std::min(lowest, p->z);
        GHGameSession* session = GHGameSession::GetInstance();
        const bool paddedRange = !IsOnline() && !(session && session->IsLocalMultiplayer());
        // The padding adds 600 to the height spread. Players at 0 and 400 then span 1000, and the
        // factor 1.5 below asks for a height of 1500.
        const float below = paddedRange ? -300.0f : 0.0f, above = paddedRange ? 300.0f : 0.0f;
        const float edge = Unproject(-1.0f, 0.0f).x;
        // If no player is found, these values make the spread hugely negative and the needed
        // height falls back to m_fViewFrustumHeight.
        float largestF = 0.0f, smallestG = FLT_MAX, largestE = 0.0f;
        for (MXActorEntry* player : players)
            if (const MXVector3* p = PositionOf(player))
            {
                // The pull-back of the rule alone falls short when the view is narrow for its depth (the
                // sample's band of 1200 at 2500): never less than the pull-back that keeps the player
                // inside the framed share of the half screen.
                const float across = std::fabs(p->x - position.x);
                // The depth at which the player stands at the framed share of the half screen.
                const float framedDepth =
                    edge > 0.0f ? across * m_fCameraDistance / (kFramedShare * edge) : 0.0f;
                // The larger demand wins. With an edge of 600, a distance of 2500 and a player
                // 1000 to the side, the first rule gives 850, but the framed depth is about 4630
                // and asks for about 2130.
                largestF =
                    std::max({largestF, across - 0.25f * edge, framedDepth - std::fabs(position.y), 0.0f});
                smallestG = std::min(smallestG, p->z - lowest + below);
                largestE = std::max(largestE, p->z - lowest + above);
            }
        m_fNeededHeight = std::max(1.5f * (largestE - smallestG), m_fViewFrustumHeight);
        // The depth at which the needed height fits, less the present depth. A height of 1500 in a
        // view made for 1200 at 2500 needs 3125, so 625 more.
        m_fTargetZoomOut = std::max(
            m_fNeededHeight * 0.5f / std::tan(verticalFov * 0.5f * kDegreesToRadians) - std::fabs(position.y),
            largestF);
        // The eased zoom-out is applied, not the new target, and only after the target was worked
        // out from the unzoomed position. The rise keeps the offset in proportion: an offset of
        // 200 at 2500 adds 40 for a zoom-out of 500.
        position.z += m_fZOffset / m_fCameraDistance * m_fZoomOut;
        position.y -= m_fZoomOut;
    }
    // Measured from the camera to the plane y = 0 and held at zero or more.
    nearPlane = std::max(-position.y - m_fNearPlaneOffset, 0.0f);
    farPlane = m_fFarPlaneDist;

    if (InHub())
    {
        // Half the height visible at the pulled-back depth, by which the centre must stay away
        // from floor and ceiling.
        const float half = height * 0.5f / m_fCameraDistance * (std::fabs(m_fCameraDistance) + m_fZoomOut);
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        const float ceiling = config ? config->m_fMaxWorldHeight : FLT_MAX;
        const float low = (m_pRegistration ? bounds.w : 0.0f) + m_fZOffset - m_fZFacing * m_fZoomOut + half;
        const float high = std::min(m_pRegistration ? bounds.z : FLT_MAX, ceiling) - half - m_fCameraCapTop;
        // The upper limit is applied last, so it wins when the space is lower than the view.
        position.z = std::min(std::max(position.z, low), high);
    }
    if (m_pRegistration)
    {
        const float margin = std::fabs(position.y) * Unproject(-1.0f, 0.0f).x / (2.0f * m_fCameraDistance);
        // The right limit wins in the same way when the bounds are narrower than two margins.
        position.x = std::min(std::max(position.x, bounds.x + margin), bounds.y - margin);
    }
    m_fVerticalFov = verticalFov;
    // The aspect ratio scales the tangent, not the angle. This value serves the next Update; the
    // horizontalFov handed to the caller stays 0.
    m_fHorizontalFov =
        2.0f * std::atan(std::tan(verticalFov * 0.5f * kDegreesToRadians) * kAspect) * kRadiansToDegrees;
}
