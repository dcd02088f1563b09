/*
 * Blends a stack of game cameras into one view, shakes it and writes it to the render cameras and
 * the audio listener. Registering pushes an entry; the update then moves the weights, reads the
 * entries that still have a camera, blends from the bottom up and stores the result for
 * GetBlendedCamera. Camera and component hold raw pointers to each other, and whichever dies first
 * breaks the link. The limits take a separate path: stored per side, combined with the view window
 * and sent to the peers at the end of an update.
 */
#include "worldcomponents/MXWorldComponent_Camera.h"

#include "Audio/MXAudioInterface.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "ProjectData/MXProjectData_Core_CameraShake.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <algorithm>
#include <cfloat>

MX_IMPLEMENT_TYPE(MXWorldComponent_Camera, MXWorldCode)

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_Camera, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

void MXEnumDeclaration<eMXCameraBoundType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(CAMERA_BOUND_LEFT, "Left");
    table.AddString(CAMERA_BOUND_RIGHT, "Right");
    table.AddString(CAMERA_BOUND_TOP, "Top");
    table.AddString(CAMERA_BOUND_BOTTOM, "Bottom");
}

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kListenerHeight = -500.0f;

// 0..1 to -1..1; a missing curve gives no offset.
float Signed(MXCurve* curve, float t)
{
    // A curve value of 0.5 is the rest position: 0.75 gives 0.5 and 0.25 gives -0.5.
    return curve ? 2.0f * curve->Evaluate(t).y - 1.0f : 0.0f;
}
} // namespace

MXWorldComponent_Camera::MXWorldComponent_Camera()
{
    // Each side starts at its own extreme, so the min and max in GetBound yield the other operand
    // and an unset side does not restrict anything.
    m_afViewWindow[CAMERA_BOUND_LEFT] = m_afLimits[CAMERA_BOUND_LEFT] = -FLT_MAX;
    m_afViewWindow[CAMERA_BOUND_RIGHT] = m_afLimits[CAMERA_BOUND_RIGHT] = FLT_MAX;
    m_afViewWindow[CAMERA_BOUND_TOP] = m_afLimits[CAMERA_BOUND_TOP] = FLT_MAX;
    m_afViewWindow[CAMERA_BOUND_BOTTOM] = m_afLimits[CAMERA_BOUND_BOTTOM] = -FLT_MAX;
}

MXWorldComponent_Camera::~MXWorldComponent_Camera()
{
    // Cameras outlive the component in their states: they must not keep calling it.
    for (tBlendEntry& entry : m_aStack)
        if (entry.m_pCamera)
            entry.m_pCamera->SetRegistrationInterface(nullptr);
}

// The blend time is zero because a fade would leave the entry in the stack: the immediate erase
// drops the pointer before the object is gone.
MXGameLogicCamera::~MXGameLogicCamera()
{
    if (m_pRegistration)
        m_pRegistration->UnregisterCamera(this, 0.0f);
}

void MXWorldComponent_Camera::RegisterCamera(MXGameLogicCamera* camera, float blendInSeconds)
{
    if (!camera)
        return;
    // A second registration changes nothing: the camera keeps its place and its first blend time.
    // A camera that is fading out has lost its pointer in the stack, so it can register again and
    // gets a new entry on top while the old one fades.
    for (const tBlendEntry& entry : m_aStack)
        if (entry.m_pCamera == camera)
            return;
    camera->SetRegistrationInterface(this);
    tBlendEntry entry;
    entry.m_pCamera = camera;
    entry.m_fBlendTime = blendInSeconds;
    entry.m_fWeight = blendInSeconds == 0.0f ? 1.0f : 0.0f;
    m_aStack.push_back(entry);
}

void MXWorldComponent_Camera::UnregisterCamera(MXGameLogicCamera* camera, float blendOutSeconds)
{
    for (auto it = m_aStack.begin(); it != m_aStack.end(); ++it)
    {
        if (it->m_pCamera != camera)
            continue;
        camera->SetRegistrationInterface(nullptr);
        if (blendOutSeconds == 0.0f)
        {
            m_aStack.erase(it);
            return;
        }
        // The entry stays without its camera and keeps the last state read from it, which the
        // update goes on blending. The fade starts from the current weight: at 0.4 with a blend
        // time of one second it is gone after 0.4 seconds.
        it->m_fBlendTime = blendOutSeconds;
        it->m_pCamera = nullptr;
        return;
    }
}

void MXWorldComponent_Camera::SetRegisteredLimit(int32_t side, float value)
{
    // The side indexes a fixed array, so a value outside the enum is ignored.
    if (side < 0 || side >= CAMERA_BOUND_COUNT)
        return;
    m_afLimits[side] = value;
    m_bLimitsChanged = true;
}

// Top and bottom take the tighter of window and limit: a window top of 500 with a limit of 300
// gives 300. An unknown side gives 0.
float MXWorldComponent_Camera::GetBound(int32_t side)
{
    switch (side)
    {
    case CAMERA_BOUND_TOP:
        return std::min(m_afViewWindow[CAMERA_BOUND_TOP], m_afLimits[CAMERA_BOUND_TOP]);
    case CAMERA_BOUND_BOTTOM:
        return std::max(m_afViewWindow[CAMERA_BOUND_BOTTOM], m_afLimits[CAMERA_BOUND_BOTTOM]);
    case CAMERA_BOUND_LEFT:
    case CAMERA_BOUND_RIGHT:
        // The unbounded window cannot be moved into the limits arithmetically (inf and NaN): the registered
        // limits are the horizontal bounds.
        return m_afLimits[side];
    default:
        return 0.0f;
    }
}

void MXWorldComponent_Camera::GetCameraBounds(MXVector4& bounds)
{
    bounds = MXVector4(GetBound(CAMERA_BOUND_LEFT), GetBound(CAMERA_BOUND_RIGHT), GetBound(CAMERA_BOUND_TOP),
                       GetBound(CAMERA_BOUND_BOTTOM));
}

// Returns what the last update with a non-empty stack stored; it does not blend anew.
void MXWorldComponent_Camera::GetBlendedCamera(MXVector3& position, MXMatrix3x3& rotation,
                                               float& horizontalFov, float& verticalFov, float& nearPlane,
                                               float& farPlane) const
{
    position = m_vFinalPosition;
    rotation = m_mFinalRotation;
    horizontalFov = m_afFinalLens[0];
    verticalFov = m_afFinalLens[1];
    nearPlane = m_afFinalLens[2];
    farPlane = m_afFinalLens[3];
}

// The order matters: weights first, then blend, shakes, output. When no entry is left it returns
// early, so shakes do not advance, the final values keep their last state and changed limits wait
// for an update with a camera.
void MXWorldComponent_Camera::Update_PostActorComponents(float dt)
{
    m_bApplied = false;
    // Weights.
    for (size_t i = 0; i < m_aStack.size();)
    {
        tBlendEntry& entry = m_aStack[i];
        // A zero blend time completes in one step and is kept out of the division. Otherwise a dt
        // of 0.1 with a blend time of 0.5 moves the weight by 0.2, up with a camera and down
        // without.
        const float step = entry.m_fBlendTime == 0.0f ? 1.0f : dt / entry.m_fBlendTime;
        entry.m_fWeight = std::clamp(entry.m_fWeight + (entry.m_pCamera ? step : -step), 0.0f, 1.0f);
        if (!entry.m_pCamera && entry.m_fWeight <= 0.0f)
        {
            // The index stays where it is, since the next entry has moved into this slot.
            m_aStack.erase(m_aStack.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (m_aStack.empty())
        return;

    // Blend, bottom to top.
    MXVector3 position{0.0f, 0.0f, 0.0f};
    MXQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    // Horizontal field of view, vertical field of view, near, far: own, m_afFinalLens and
    // ApplyToRenderCameras rely on the same order.
    float lens[4] = {90.0f, 0.0f, 5.0f, 40000.0f};
    for (size_t i = 0; i < m_aStack.size(); ++i)
    {
        tBlendEntry& entry = m_aStack[i];
        // An entry without a camera is fading out and is blended from the state of its last read.
        if (entry.m_pCamera)
        {
            MXMatrix3x3 matrix;
            entry.m_pCamera->GetCameraState(entry.m_vPosition, matrix, entry.m_fHorizontalFov,
                                            entry.m_fVerticalFov, entry.m_fNear, entry.m_fFar);
            entry.m_qRotation.SetFromMatrix3x3(matrix);
        }
        const float own[4] = {entry.m_fHorizontalFov, entry.m_fVerticalFov, entry.m_fNear, entry.m_fFar};
        // The bottom entry is taken whole, whatever its weight, as there is nothing beneath to
        // blend with. A lone camera therefore shows in full from its first update, even with a
        // blend time.
        if (i == 0)
        {
            position = entry.m_vPosition;
            rotation = entry.m_qRotation;
            std::copy(own, own + 4, lens);
            continue;
        }
        const float w = entry.m_fWeight;
        // Each entry pulls the result so far towards itself. With x at 0, then 100 at weight 0.25,
        // then 200 at weight 0.5, the result goes 0, 25, 112.5. A top entry at weight 1 hides
        // those below.
        position = position + (entry.m_vPosition - position) * w;
        for (int k = 0; k < 4; ++k)
            lens[k] += (own[k] - lens[k]) * w;
        MXQuaternion::Slerp(rotation, rotation, entry.m_qRotation, w);
    }

    // Shakes.
    MXMatrix3x3 camera;
    rotation.GetMatrix3x3(camera);
    // Shake moves are measured along the axes of the unshaken view, so the turn of one shake does
    // not bend the move of another. The turns themselves accumulate in camera.
    const MXMatrix3x3 unshaken = camera;
    for (size_t i = 0; i < m_aShakes.size();)
    {
        tRunningShake& running = m_aShakes[i];
        const MXProjectData_Core_CameraShake* shake = running.m_pShake;
        running.m_fElapsed += dt;
        // Finished shakes go before they are evaluated, which keeps t below 1; a zero duration
        // goes too, before it could become a divisor.
        if (!shake || shake->m_fShakeDuration == 0.0f || running.m_fElapsed >= shake->m_fShakeDuration)
        {
            m_aShakes.erase(m_aShakes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        const float t = running.m_fElapsed / shake->m_fShakeDuration;
        float pitchMove = Signed(shake->m_pPitchCurve_Translation, t) * shake->m_fCurveScale_Translation;
        float yawMove = Signed(shake->m_pYawCurve_Translation, t) * shake->m_fCurveScale_Translation;
        float yawTurn = Signed(shake->m_pYawCurve_Rotation, t) * shake->m_fCurveScale_Rotation;
        float pitchTurn = Signed(shake->m_pPitchCurve_Rotation, t) * shake->m_fCurveScale_Rotation;
        if (shake->m_fFadeOutTime != 0.0f)
        {
            // Full strength until the remaining time falls below the fade time, then linear to
            // zero: with a duration of 2, a fade of 0.5 and 1.75 elapsed, 0.25 / 0.5 gives half
            // strength.
            const float fade = std::clamp(
                (shake->m_fShakeDuration - running.m_fElapsed) / shake->m_fFadeOutTime, 0.0f, 1.0f);
            pitchMove *= fade;
            yawMove *= fade;
            yawTurn *= fade;
            pitchTurn *= fade;
        }
        MXMatrix3x3 turn;
        turn.SetFromYawPitchRoll(pitchTurn * kDegreesToRadians, yawTurn * kDegreesToRadians, 0.0f);
        camera = camera * turn;
        position = position + (-unshaken.GetRow(0)) * pitchMove + unshaken.GetRow(1) * yawMove;
    }

    m_vFinalPosition = position;
    m_mFinalRotation = camera;
    std::copy(lens, lens + 4, m_afFinalLens);

    ApplyToRenderCameras(position, camera, lens);
    // The listener keeps a fixed height, whatever the camera's.
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
    {
        audio->SetListenerPosition({m_vFinalPosition.x, kListenerHeight, m_vFinalPosition.z});
        audio->SetListenerOrientation(camera.GetRow(2), camera.GetRow(1));
    }
    SendLimits();
}

void MXWorldComponent_Camera::SendLimits()
{
    // After a round that sent updates, so the peers hear of the bounds with the state they belong to.
    auto* world = static_cast<MXWorldImpl*>(GetWorld());
    // The flag survives until a round that sent updates, so several changed sides go out together
    // in one datagram.
    if (!m_bLimitsChanged || !world || !world->WasNetworkUpdateSent())
        return;
    m_bLimitsChanged = false;
    MXPlatformNetworkSession* session = world->GetNetworkSession();
    if (!session)
        return;
    MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent bounds;
    bounds.m_vCamBounds = MXVector4(GetBound(CAMERA_BOUND_LEFT), GetBound(CAMERA_BOUND_RIGHT),
                                    GetBound(CAMERA_BOUND_TOP), GetBound(CAMERA_BOUND_BOTTOM));
    // Send kind 2 is the reliable, ordered one that the trigger batches use as well.
    session->SendDatagram(nullptr, &bounds,
                          MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent::GetReflectedDataType(), 2);
}

// Writes the same view to the cameras of each pipeline; only the aspect ratio differs between
// pipelines. m_Frustum is overwritten per camera, so the last one visited remains. m_bApplied
// tells whether this update reached a render camera at all.
void MXWorldComponent_Camera::ApplyToRenderCameras(const MXVector3& position, const MXMatrix3x3& camera,
                                                   const float lens[4])
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    if (!renderer)
        return;
    // Every frame: the lists keep their storage between frames.
    std::vector<MXRenderPipeline*>& pipelines = m_apPipelines;
    std::vector<MXRenderCamera*>& cameras = m_apCameras;
    pipelines.clear();
    renderer->GetPipelines(pipelines);
    for (MXRenderPipeline* pipeline : pipelines)
    {
        int32_t width = 0;
        int32_t height = 0;
        pipeline->GetResolution(width, height);
        // A pipeline without height gets an aspect of 0 instead of a division by zero; 1920 by
        // 1080 gives about 1.78.
        const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
        cameras.clear();
        pipeline->CollectCameras(cameras);
        for (MXRenderCamera* renderCamera : cameras)
        {
            renderCamera->SetPosition(position);
            renderCamera->SetRotation(camera);
            renderCamera->SetProjection(lens[0], lens[1], aspect);
            // The planes are read once the camera is whole: this frame's near and far too.
            renderCamera->SetNearFar(lens[2], lens[3]);
            renderCamera->GetFrustumData(m_Frustum);
            m_bHasFrustum = true;
            m_bApplied = true;
        }
    }
}

void MXGameLogicCamera_Fixed::GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov,
                                             float& verticalFov, float& nearPlane, float& farPlane)
{
    position = m_vPosition;
    rotation = m_mRotation;
    horizontalFov = m_fHorizontalFov;
    verticalFov = 0.0f;
    nearPlane = 5.0f;
    farPlane = 40000.0f;
}
