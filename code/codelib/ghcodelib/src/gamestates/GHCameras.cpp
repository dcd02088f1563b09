/*
 * Computes the view for the loading screen and for the close-up of the player. Both cameras write
 * position, rotation and vertical angle into the caller's variables and set the horizontal angle
 * to 0. Asking for a view also has side effects: the loading camera sets the world's update
 * regions, and the close-up turns the hero and stores inverse matrices in its members.
 */
#include "gamestates/GHCameras.h"

#include "Framework/MXSimulationTime.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldUpdateRegions.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kZoomAspect = 1.7777778f;
} // namespace

float GHZoomCameraBlendTime()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pCamera ? config->m_pCamera->m_fZoomCameraBlendTime : 0.0f;
}

void GHCamera_LoadingScreen::GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov,
                                            float& verticalFov, float&, float&)
{
    horizontalFov = 0.0f;
    verticalFov = kVerticalFov;
    const GHPlayerConfigSettings defaults;
    const GHPlayerConfigSettings* settings = &defaults;
    if (GHGameSession* session = GHGameSession::GetInstance())
        if (const GHPlayerConfigSettings* own = session->GetConfigSettings())
            settings = own;
    // The cast comes before the division to keep the fraction: 1920 by 1080 gives about 1.78,
    // where integers would give 1. A height of zero takes the fixed aspect instead of dividing by
    // it.
    const float aspect = settings->m_ulResolution_Height
                             ? float(settings->m_ulResolution_Width) / float(settings->m_ulResolution_Height)
                             : kZoomAspect;
    GHSetWorldUpdateRegionsFromProjection(m_vAnchor, aspect, kVerticalFov, 1.0f, 4800.0f);
    rotation.SetFromZAxisAndUp({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    position = {m_vAnchor.x, m_vAnchor.y, m_vAnchor.z - kHeightBelowAnchor};
}

void GHCamera_PlayerZoom::GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov,
                                         float& verticalFov, float&, float&)
{
    // Kept between frames: the menus that show the hero ask every frame.
    std::vector<MXActorEntry*>& players = m_apPlayers;
    players.clear();
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    MXActorEntry* player = nullptr;
    // Takes the first player actor this machine has authority over; replicated ones are passed
    // over.
    for (MXActorEntry* candidate : players)
        if (candidate && candidate->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY)
        {
            player = candidate;
            break;
        }
    const auto* transform = player ? player->GetComponent<MXActorComponent_Object3D>() : nullptr;
    // Without such a player the outputs stay untouched, so the caller's earlier values remain in
    // force.
    if (!transform)
        return;
    // The close-up shows the hero's face: it turns right whatever it aimed at before.
    if (auto* hero = player->GetActorCode<GHActorCode_Hero>())
    {
        hero->m_bFacingRight = true;
        hero->m_vAimDirection = {1.0f, 0.0f};
        hero->m_vLastMouseAim = {1.0f, 0.0f};
        hero->m_fInputLockTimer = 0.25f; // holds the aim until the close-up has turned it
        hero->UpdateFacing(MXSimulationTime::GetTimeData() ? MXSimulationTime::GetDeltaTime() : 0.0f);
    }
    const GHProjectData_ConfigCamera defaults;
    const GHProjectData_GlobalConfig* global = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Default settings stand in when no global config exists. The reference may point at defaults,
    // which therefore has to live as long as config does.
    const GHProjectData_ConfigCamera& config = global && global->m_pCamera ? *global->m_pCamera : defaults;
    const MXVector3 p = transform->m_vPosition;
    const float distance = config.m_fZoomCameraCameraDistance;

    horizontalFov = 0.0f;
    // Opens the angle just wide enough to show the configured height at the camera's distance: a
    // height of 200 at distance 100 gives 2 * atan(1), or 90 degrees.
    verticalFov =
        2.0f * std::atan(config.m_fZoomCameraViewFrustumHeight * 0.5f / distance) * kRadiansToDegrees;
    rotation.SetFromZAxisAndUp({0.0f, 1.0f, -0.0f}, {0.0f, 0.0f, 1.0f});

    MXMatrix4x4 view;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            view.m_af[row][column] = rotation.m_af[row][column];
    // The camera stands back along y and 100 units above the actor's position, without the
    // configured offsets; those enter only the returned position below.
    view.SetTranslation({p.x, p.y - distance, p.z + 100.0f});
    view.InvertOrthonormal();
    m_mInverseView = view;
    m_mInverseView.Invert();
    // The far plane lies at the camera's distance, so the stored projection ends at the depth of
    // the player.
    m_mInverseProjection = GHBuildPerspective(verticalFov, kZoomAspect, 1.0f, distance);
    m_mInverseProjection.Invert();

    position = {p.x + config.m_fZoomCameraOffsetX, p.y - distance,
                p.z + 100.0f + config.m_fZoomCameraOffsetZ};
}
