/*
 * Turns running force-feedback effects into motor strengths and sets them on the controllers. Each
 * component owns one request without a controller, which counts for all controllers; it lies in a
 * list shared by all components, next to those made through CreateVibrationRequest. The update
 * writes the component's own request first and then applies the whole list. Effects within a
 * component compete by maximum, while separate requests add up.
 */
#include "worldcomponents/MXWorldComponent_ForceFeedback.h"

#include "Input/MXInputProcess.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_ForceFeedback.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <algorithm>

MX_IMPLEMENT_TYPE(MXWorldComponent_ForceFeedback, MXWorldCode)

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_ForceFeedback, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

namespace
{
std::vector<MXVibrationRequest*>& Requests()
{
    // Built on first use, so it is ready for a request made during static initialisation. The list
    // holds raw pointers: whoever creates a request must hand it back to ReleaseVibrationRequest.
    static std::vector<MXVibrationRequest*> s_apRequests;
    return s_apRequests;
}

float MotorValue(const MXCurve* curve, float multiplier, float t)
{
    return curve ? curve->Evaluate(t).y * multiplier : 0.0f;
}
} // namespace

MXWorldComponent_ForceFeedback::MXWorldComponent_ForceFeedback() : m_pRequest(CreateVibrationRequest(nullptr))
{
}

MXWorldComponent_ForceFeedback::~MXWorldComponent_ForceFeedback()
{
    ReleaseVibrationRequest(m_pRequest);
}

MXVibrationRequest* MXWorldComponent_ForceFeedback::CreateVibrationRequest(MXPlatform_Controller* controller)
{
    auto* request = new MXVibrationRequest{controller, 0.0f, 0.0f};
    Requests().push_back(request);
    return request;
}

void MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(MXVibrationRequest* request)
{
    if (!request)
        return;
    // The request leaves the list before it is deleted, because ApplyControllerVibration
    // dereferences each entry.
    std::vector<MXVibrationRequest*>& requests = Requests();
    const auto found = std::find(requests.begin(), requests.end(), request);
    if (found != requests.end())
        requests.erase(found);
    delete request;
}

const std::vector<MXVibrationRequest*>& MXWorldComponent_ForceFeedback::GetVibrationRequests()
{
    return Requests();
}

void MXWorldComponent_ForceFeedback::ApplyControllerVibration()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceInput* inputService = services ? services->GetInputService() : nullptr;
    MXInputProcess* input = MXInputProcess::GetInstance();
    if (!inputService || !input)
        return;
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    inputService->GetControllers(controllers);
    for (const MXRefPtr<MXPlatform_Controller>& controller : controllers)
    {
        // Sums start at zero for each controller, so one that no request addresses is set to zero
        // and falls still. Requests of 0.25 and 0.5 for the same motor give 0.75.
        float small = 0.0f;
        float big = 0.0f;
        for (const MXVibrationRequest* request : Requests())
            if (!request->m_pController || request->m_pController == controller.get())
            {
                small += request->m_fSmallMotor;
                big += request->m_fBigMotor;
            }
        input->SetVibration(small, big, controller.get());
    }
}

void MXWorldComponent_ForceFeedback::Update_PostActorComponents(float dt)
{
    float small = 0.0f;
    float big = 0.0f;
    for (auto entry = m_aRunning.begin(); entry != m_aRunning.end();)
    {
        const MXProjectData_Core_ForceFeedback* definition = entry->m_pForceFeedback;
        entry->m_fElapsed += dt;
        // A zero duration ends the effect before it plays and before it could become a divisor.
        if (definition->m_fDuration == 0.0f || entry->m_fElapsed >= definition->m_fDuration)
        {
            entry = m_aRunning.erase(entry);
            continue;
        }
        const float t = entry->m_fElapsed / definition->m_fDuration;
        float smallValue =
            MotorValue(definition->m_pMotorCurve_Small, definition->m_fCurveMultiplier_Small, t);
        float bigValue = MotorValue(definition->m_pMotorCurve_Big, definition->m_fCurveMultiplier_Big, t);
        if (definition->m_fFadeOutTime != 0.0f)
        {
            // With a duration of 1, a fade of 0.4 and 0.9 elapsed, 0.1 / 0.4 leaves a quarter of
            // the strength.
            const float fade = std::clamp(
                (definition->m_fDuration - entry->m_fElapsed) / definition->m_fFadeOutTime, 0.0f, 1.0f);
            smallValue *= fade;
            bigValue *= fade;
        }
        // The strongest effect wins per motor: 0.3 and 0.8 give 0.8, and the two motors may follow
        // different effects.
        small = std::max(small, smallValue);
        big = std::max(big, bigValue);
        ++entry;
    }
    // Written even when nothing runs: the zeros end the vibration after the last effect is erased.
    m_pRequest->m_fSmallMotor = small;
    m_pRequest->m_fBigMotor = big;
    ApplyControllerVibration();
}
