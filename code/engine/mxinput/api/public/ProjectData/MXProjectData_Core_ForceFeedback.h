// Force-feedback records: one controller rumble (duration, a strength curve per motor over the normalised
// play time, a closing fade), kept in libraries that are resources of their own. The world's force-feedback
// component plays them; no input provider drives motors. The curves are the shared MXCurve records.
#pragma once

#include "ProjectData/MXProjectData_Core_CameraShake.h" // MXCurve
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

class MXProjectData_Core_ForceFeedback : public MXXRefObject<MXProjectData_Core_ForceFeedback>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_ForceFeedback)

    // Defaults of a new record: both motors at 0.5 for two seconds, no fade.
    MXProjectData_Core_ForceFeedback();
    ~MXProjectData_Core_ForceFeedback() override;
    MXProjectData_Core_ForceFeedback(const MXProjectData_Core_ForceFeedback&) = delete;
    MXProjectData_Core_ForceFeedback& operator=(const MXProjectData_Core_ForceFeedback&) = delete;

    std::string m_strName = "unnamed";
    float m_fCurveMultiplier_Small = 1.0f;
    float m_fCurveMultiplier_Big = 1.0f;
    MXCurve* m_pMotorCurve_Small = nullptr; // owned; strength over play time 0..1
    MXCurve* m_pMotorCurve_Big = nullptr;   // owned
    float m_fDuration = 2.0f;               // seconds
    float m_fFadeOutTime = 0.0f;            // seconds; 0: no fade
};

class MXProjectData_Core_ForceFeedbackLibrary
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_ForceFeedbackLibrary)

    MXProjectData_Core_ForceFeedbackLibrary() = default;
    ~MXProjectData_Core_ForceFeedbackLibrary();
    MXProjectData_Core_ForceFeedbackLibrary(const MXProjectData_Core_ForceFeedbackLibrary&) = delete;
    MXProjectData_Core_ForceFeedbackLibrary& operator=(const MXProjectData_Core_ForceFeedbackLibrary&) = delete;

    MXArray<MXProjectData_Core_ForceFeedback*> m_apForceFeedbacks; // owned
};
