// Controller rumble is mixed from vibration requests: whoever wants a pad to shake holds a request (for one
// controller, or every controller) and writes its two motor strengths into it; applying sums the requests
// per controller and sends the sums, unclamped, to the input process. Between requesters strengths add up.
// The force-feedback world code is one requester: it plays force-feedback definitions on every controller,
// the strongest running definition winning per motor. Main thread only.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "world/MXWorldCode.h"

#include <vector>

class MXPlatform_Controller;
class MXProjectData_Core_ForceFeedback;

struct MXVibrationRequest
{
    MXPlatform_Controller* m_pController = nullptr; // null: every controller
    float m_fSmallMotor = 0.0f;
    float m_fBigMotor = 0.0f;
};

class MXWorldComponent_ForceFeedback final : public MXWorldCode
{
    MX_DECLARE_TYPE(MXWorldComponent_ForceFeedback)
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_ForceFeedback)

    struct tRunningForceFeedback
    {
        MXProjectData_Core_ForceFeedback* m_pForceFeedback; // not owned
        float m_fElapsed;                                   // seconds
    };

    MXWorldComponent_ForceFeedback();
    ~MXWorldComponent_ForceFeedback() override;
    MXWorldComponent_ForceFeedback(const MXWorldComponent_ForceFeedback&) = delete;
    MXWorldComponent_ForceFeedback& operator=(const MXWorldComponent_ForceFeedback&) = delete;

    // The process-wide requests, in creation order. A new request has both strengths 0; its creator frees
    // it with ReleaseVibrationRequest (null does nothing).
    static MXVibrationRequest* CreateVibrationRequest(MXPlatform_Controller* controller);
    static void ReleaseVibrationRequest(MXVibrationRequest* request);
    // Sends every controller of the platform's input service the sums of the requests meant for it.
    static void ApplyControllerVibration();
    static const std::vector<MXVibrationRequest*>& GetVibrationRequests();

    // Plays the running definitions into the component's own request and applies the mix, every frame.
    void Update_PostActorComponents(float dt) override;

    // Effects append definitions with elapsed time 0; the same definition twice runs twice.
    std::vector<tRunningForceFeedback>& GetRunningForceFeedbacks() { return m_aRunning; }
    const MXVibrationRequest* GetVibrationRequest() const { return m_pRequest; }

private:
    std::vector<tRunningForceFeedback> m_aRunning;
    MXVibrationRequest* m_pRequest;
};
