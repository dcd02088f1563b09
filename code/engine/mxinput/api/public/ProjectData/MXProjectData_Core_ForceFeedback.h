// Force-feedback records: one controller rumble (duration, a strength curve per motor over the normalised
// play time, a closing fade), kept in libraries that are resources of their own. The world's force-feedback
// component plays them; no input provider drives motors.
#pragma once

#include "Geometry/MXVector2.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

// One key of a curve; tangents are offsets from the key's point.
struct MXCurvePoint
{
    MX_DECLARE_REFLECTED_TYPE(MXCurvePoint)

    MXVector2 m_vPoint;
    MXVector2 m_vTangentIn;
    MXVector2 m_vTangentOut;
};

// A 2D curve through its keys, ordered by x; each segment is a cubic Bezier curve.
class MXCurve
{
    MX_DECLARE_REFLECTED_TYPE(MXCurve)

    explicit MXCurve(uint32_t keyCount = 0);

    // No keys: (0, 0); one key: its point. Otherwise x is clamped to [0, last key's x] and the point of the
    // segment that ends at the first key at or past x is returned.
    MXVector2 Evaluate(float x) const;

    MXArray<MXCurvePoint> m_aKeys;
};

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
