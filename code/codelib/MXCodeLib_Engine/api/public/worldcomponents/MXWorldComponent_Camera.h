// The view of a world: game cameras register on a stack, and every frame the stack is blended bottom to
// top by the entries' weights (a new camera fades in over its blend time, an unregistered one fades out),
// running camera shakes are added, and the result goes to every camera of every render pipeline. It also
// keeps the camera bounds that camera-axis-bounds actors register. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXPlane.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXReflectedDataType.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <vector>

class MXProjectData_Core_CameraShake;
class MXCameraRegistrationInterface;
class MXRenderCamera;
class MXRenderPipeline;

enum eMXCameraBoundType : int32_t
{
    CAMERA_BOUND_LEFT = 0,
    CAMERA_BOUND_RIGHT = 1,
    CAMERA_BOUND_TOP = 2,
    CAMERA_BOUND_BOTTOM = 3,
    CAMERA_BOUND_COUNT = 4,
};

template <> struct MXEnumDeclaration<eMXCameraBoundType>
{
    static constexpr int32_t kCount = CAMERA_BOUND_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// What game cameras implement.
class MXGameLogicCamera
{
public:
    // A camera still registered leaves the stack at once: the component must never call a dead camera.
    virtual ~MXGameLogicCamera();
    virtual void SetRegistrationInterface(MXCameraRegistrationInterface* registration)
    {
        m_pRegistration = registration;
    }
    // Fields of view in degrees; a vertical field of 0 is derived from the horizontal one.
    virtual void GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov,
                                float& verticalFov, float& nearPlane, float& farPlane) = 0;
    virtual bool IsRegistered() const { return m_pRegistration != nullptr; }
    MXCameraRegistrationInterface* GetRegistrationInterface() const { return m_pRegistration; }

protected:
    MXCameraRegistrationInterface* m_pRegistration = nullptr; // not owned
};

class MXCameraRegistrationInterface
{
public:
    virtual void UnregisterCamera(MXGameLogicCamera* camera, float blendOutSeconds) = 0;
    // Left, right, top, bottom.
    virtual void GetCameraBounds(MXVector4& bounds) = 0;

protected:
    ~MXCameraRegistrationInterface() = default;
};

class MXWorldComponent_Camera final : public MXWorldCode, public MXCameraRegistrationInterface
{
    MX_DECLARE_TYPE(MXWorldComponent_Camera)
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_Camera)

    struct tBlendEntry
    {
        MXVector3 m_vPosition{0.0f, 0.0f, 0.0f};
        MXQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
        float m_fHorizontalFov = 90.0f;
        float m_fVerticalFov = 0.0f;
        float m_fNear = 5.0f;
        float m_fFar = 40000.0f;
        MXGameLogicCamera* m_pCamera = nullptr; // null while fading out
        float m_fWeight = 0.0f;
        float m_fBlendTime = 0.0f;
    };
    struct tRunningShake
    {
        const MXProjectData_Core_CameraShake* m_pShake; // not owned
        float m_fElapsed;
    };

    MXWorldComponent_Camera();
    ~MXWorldComponent_Camera() override;

    void RegisterCamera(MXGameLogicCamera* camera, float blendInSeconds);
    void UnregisterCamera(MXGameLogicCamera* camera, float blendOutSeconds) override;
    void GetCameraBounds(MXVector4& bounds) override;
    float GetBound(int32_t side);
    // Camera-axis-bounds actors set one side each.
    void SetRegisteredLimit(int32_t side, float value);
    // Starts a shake with elapsed time 0.
    void PlayShake(const MXProjectData_Core_CameraShake* shake) { m_aShakes.push_back({shake, 0.0f}); }

    void Update_PostActorComponents(float dt) override;

    const std::vector<tBlendEntry>& GetStack() const { return m_aStack; }
    const std::vector<tRunningShake>& GetShakes() const { return m_aShakes; }
    const MXVector3& GetFinalPosition() const { return m_vFinalPosition; }
    // The blended (and shaken) camera of the last frame with a stack.
    void GetBlendedCamera(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov,
                          float& verticalFov, float& nearPlane, float& farPlane) const;
    bool WasApplied() const { return m_bApplied; }
    const tFrustum& GetFrustum() const { return m_Frustum; }
    // False until a render camera has given its frustum.
    bool HasFrustum() const { return m_bHasFrustum; }

private:
    void ApplyToRenderCameras(const MXVector3& position, const MXMatrix3x3& camera, const float lens[4]);
    // Changed limits go to every peer once, after a network round that sent updates.
    void SendLimits();

    std::vector<tBlendEntry> m_aStack;
    std::vector<tRunningShake> m_aShakes;
    MXVector3 m_vFinalPosition{0.0f, 0.0f, 0.0f};
    MXMatrix3x3 m_mFinalRotation;
    float m_afFinalLens[4] = {90.0f, 0.0f, 5.0f, 40000.0f};
    bool m_bApplied = false;
    tFrustum m_Frustum{};
    bool m_bHasFrustum = false;
    float m_afViewWindow[CAMERA_BOUND_COUNT];
    float m_afLimits[CAMERA_BOUND_COUNT];
    bool m_bLimitsChanged = false;
    std::vector<MXRenderPipeline*> m_apPipelines; // scratch of ApplyToRenderCameras
    std::vector<MXRenderCamera*> m_apCameras;     // likewise
};

// A camera at a fixed place: what a state that only shows a world registers.
class MXGameLogicCamera_Fixed final : public MXGameLogicCamera
{
public:
    void GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov, float& verticalFov,
                        float& nearPlane, float& farPlane) override;

    MXVector3 m_vPosition{0.0f, 0.0f, 0.0f};
    MXMatrix3x3 m_mRotation;
    float m_fHorizontalFov = 90.0f;
};
