/*
 * Chooses one of the running vibration effects and hands its motor strengths to the controller's
 * request. PlayVibration and StopAllVibrations edit the running list; Update ages it, drops what
 * has run out and lets the highest priority win. Running entries only point at their effects, so
 * an effect must outlive its entry.
 */
#include "actorcomponents/MXActorComponent_ControllerVibration.h"

#include "Input/MXInputProcess.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "worldcomponents/MXWorldComponent_ForceFeedback.h"

#include <algorithm>
#include <limits>

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_ControllerVibration)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_ControllerVibration, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_apTemplates);
}

MX_IMPLEMENT_REFLECTED_TYPE_NAMED(
    MXActorComponent_ControllerVibration::VibrationEffect,
    "MXActorComponent_ControllerVibration::VibrationEffect",
    MXReflectedDataTypeBuilder::ObjectConstructor<MXActorComponent_ControllerVibration::VibrationEffect>,
    declaration)
{
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_fPriority);
    MX_MEMBER(declaration, m_fVibrationStrength_SmallMotor);
    MX_MEMBER(declaration, m_fVibrationStrength_BigMotor);
    MX_MEMBER(declaration, m_fVibrationTime);
    MX_MEMBER(declaration, m_bFadeOut);
    MX_MEMBER(declaration, m_bExclusive);
}

namespace
{
// Writes zero to both motors directly through the input process, without going through the
// request.
void StopPad(MXPlatform_Controller* controller)
{
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->SetVibration(0.0f, 0.0f, controller);
}
} // namespace

MXActorComponent_ControllerVibration::~MXActorComponent_ControllerVibration()
{
    StopPad(m_pController);
    MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(m_pRequest);
    for (VibrationEffect* effect : m_apTemplates)
        delete effect;
}

// The old request is released before a new one is made. With a null controller there is no
// request, and Update merely ages the effects.
void MXActorComponent_ControllerVibration::SetController(MXPlatform_Controller* controller)
{
    MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(m_pRequest);
    m_pRequest = nullptr;
    m_pController = controller;
    if (controller)
        m_pRequest = MXWorldComponent_ForceFeedback::CreateVibrationRequest(controller);
}

void MXActorComponent_ControllerVibration::PlayVibration(VibrationEffect* effect)
{
    if (!effect)
        return;
    // Exclusive clears what runs at this moment; effects started later still join the list.
    if (effect->m_bExclusive)
        StopAllVibrations();
    const auto running =
        std::find_if(m_aRunning.begin(), m_aRunning.end(),
                     [effect](const tRunningEffect& entry) { return entry.m_pEffect == effect; });
    // A running effect starts over instead of being listed twice, so each effect has at most one
    // entry.
    if (running != m_aRunning.end())
        running->m_fElapsed = 0.0f;
    else
        m_aRunning.push_back({effect, 0.0f});
}

void MXActorComponent_ControllerVibration::StopAllVibrations()
{
    StopPad(m_pController);
    m_aRunning.clear();
}

void MXActorComponent_ControllerVibration::Update(float dt)
{
    const tRunningEffect* chosen = nullptr;
    float highest = -std::numeric_limits<float>::infinity();
    for (auto entry = m_aRunning.begin(); entry != m_aRunning.end();)
    {
        entry->m_fElapsed += dt;
        if (entry->m_fElapsed > entry->m_pEffect->m_fVibrationTime)
        {
            entry = m_aRunning.erase(entry);
            continue;
        }
        // The strict comparison lets the earlier entry win a tie. Testing chosen first accepts the
        // first live entry whatever its priority.
        if (!chosen || entry->m_pEffect->m_fPriority > highest)
        {
            chosen = &*entry;
            highest = entry->m_pEffect->m_fPriority;
        }
        ++entry;
    }
    float small = 0.0f;
    float big = 0.0f;
    if (chosen)
    {
        const VibrationEffect* effect = chosen->m_pEffect;
        small = effect->m_fVibrationStrength_SmallMotor;
        big = effect->m_fVibrationStrength_BigMotor;
        // Fades in a straight line: with a time of 2 and 0.5 elapsed, 0.75 of the strength
        // remains. Expired entries are already gone, so the factor does not fall below zero, and
        // the time check avoids a division by zero.
        if (effect->m_bFadeOut && effect->m_fVibrationTime > 0.0f)
        {
            const float remaining = 1.0f - chosen->m_fElapsed / effect->m_fVibrationTime;
            small *= remaining;
            big *= remaining;
        }
    }
    // Tested only now, so that effects run out even without a controller.
    if (!m_pRequest)
        return;
    // With no effect left both values are zero, which silences the motors.
    m_pRequest->m_fSmallMotor = small;
    m_pRequest->m_fBigMotor = big;
    MXWorldComponent_ForceFeedback::ApplyControllerVibration();
}
