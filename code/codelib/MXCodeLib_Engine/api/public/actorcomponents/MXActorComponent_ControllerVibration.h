// Rumbles the pad of an actor's player: holds the actor's vibration effects, plays them when the actor's
// code asks, and every frame writes the strengths of the most important running effect into its vibration
// request, which the force-feedback mixing sends to the pad. Without a controller nothing is sent.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectionInterface.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <string>
#include <vector>

class MXPlatform_Controller;
struct MXVibrationRequest;

class MXActorComponent_ControllerVibration final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_ControllerVibration)

    class VibrationEffect : public MXXRefObject<VibrationEffect>
    {
        MX_DECLARE_REFLECTED_TYPE(VibrationEffect)

        VibrationEffect() = default;
        VibrationEffect(const VibrationEffect&) = delete;
        VibrationEffect& operator=(const VibrationEffect&) = delete;

        std::string m_strName;
        float m_fPriority = 0.0f; // the running effect with the highest priority drives the motors
        float m_fVibrationStrength_SmallMotor = 0.0f;
        float m_fVibrationStrength_BigMotor = 0.0f;
        float m_fVibrationTime = 0.0f; // seconds
        bool m_bFadeOut = false;       // strengths fall linearly to 0 over the time
        bool m_bExclusive = false;     // starting it stops every other running effect
    };

    struct tRunningEffect
    {
        VibrationEffect* m_pEffect; // not owned
        float m_fElapsed;           // seconds
    };

    MXActorComponent_ControllerVibration() = default;
    // Stops the pad, releases the request and frees the effects.
    ~MXActorComponent_ControllerVibration() override;
    MXActorComponent_ControllerVibration(const MXActorComponent_ControllerVibration&) = delete;
    MXActorComponent_ControllerVibration& operator=(const MXActorComponent_ControllerVibration&) = delete;

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float dt) override;

    // Starts the effect, or restarts it when it runs; an exclusive one stops the others first. Null does
    // nothing.
    void PlayVibration(VibrationEffect* effect);
    // Stops the pad at once, past the mixing, and forgets every running effect.
    void StopAllVibrations();
    // The actor's code names the player's pad: the old request goes, a controller gets a new one.
    void SetController(MXPlatform_Controller* controller);

    MXPlatform_Controller* GetController() const { return m_pController; }
    const MXVibrationRequest* GetVibrationRequest() const { return m_pRequest; }
    const std::vector<tRunningEffect>& GetRunningEffects() const { return m_aRunning; }

    MXArray<VibrationEffect*> m_apTemplates; // owned

private:
    std::vector<tRunningEffect> m_aRunning;
    MXPlatform_Controller* m_pController = nullptr;
    MXVibrationRequest* m_pRequest = nullptr;
};
