// Camera shakes: four curves over the shake's normalised time give two translation and two rotation
// offsets ((2 v - 1) x scale), faded out at the end. A "Camera_Shake" resource holds a library of them;
// effects name them by cross-reference.
#pragma once

#include "Geometry/MXVector2.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

// One point of a curve: x is the time, y the value.
struct MXCurvePoint
{
    MX_DECLARE_REFLECTED_TYPE(MXCurvePoint)

    MXVector2 m_vPoint;
    MXVector2 m_vTangentIn;
    MXVector2 m_vTangentOut;
};

class MXCurve
{
    MX_DECLARE_REFLECTED_TYPE(MXCurve)

    MXCurve() = default;
    // That many zero points.
    explicit MXCurve(uint32_t pointCount);

    // The curve's point at x: (0, 0) without points, the point itself with one; else x is clamped to
    // [0, largest point x] and the cubic Bezier segment (point, point + out-tangent, next + in-tangent,
    // next) that ends at the first point at or past x is taken at the linear parameter along x.
    MXVector2 Evaluate(float x) const;

    MXArray<MXCurvePoint> m_avPoints;
};

class MXProjectData_Core_CameraShake : public MXXRefObject<MXProjectData_Core_CameraShake>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_CameraShake)

    // Flat default curves at 0.5: no offset.
    MXProjectData_Core_CameraShake();
    // Frees its curves.
    ~MXProjectData_Core_CameraShake() override;
    MXProjectData_Core_CameraShake(const MXProjectData_Core_CameraShake&) = delete;
    MXProjectData_Core_CameraShake& operator=(const MXProjectData_Core_CameraShake&) = delete;

    std::string m_strName = "unnamed";
    float m_fShakeDuration = 2.0f; // seconds; 0 ends the shake at once
    float m_fCurveScale_Translation = 1000.0f;
    float m_fCurveScale_Rotation = 45.0f; // degrees
    bool m_bRotational = false;
    float m_fFadeOutTime = 0.0f; // seconds before the end; 0: no fade
    MXCurve* m_pYawCurve_Translation;
    MXCurve* m_pPitchCurve_Translation;
    MXCurve* m_pYawCurve_Rotation;
    MXCurve* m_pPitchCurve_Rotation;
};

// The raw data of a "Camera_Shake" resource; owns its shakes.
class MXProjectData_Core_CameraShakeLibrary
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_CameraShakeLibrary)

    MXProjectData_Core_CameraShakeLibrary() = default;
    ~MXProjectData_Core_CameraShakeLibrary();
    MXProjectData_Core_CameraShakeLibrary(const MXProjectData_Core_CameraShakeLibrary&) = delete;
    MXProjectData_Core_CameraShakeLibrary& operator=(const MXProjectData_Core_CameraShakeLibrary&) = delete;

    MXArray<MXProjectData_Core_CameraShake*> m_apShakes;
};
