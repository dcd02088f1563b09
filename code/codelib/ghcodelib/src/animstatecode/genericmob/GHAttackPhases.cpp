/*
 * Sets the speed of a simple animation task so that its clip fills the time the data gives an
 * attack phase, and returns false when there is no clip to fit.
 */
#include "animstatecode/genericmob/GHAttackPhases.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationDefinition.h"
#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXError.h"

#include <algorithm>

bool GHFitAttackPhaseTask(MXAnimTask* task, const tGhAttackTiming& timing, eGHAttackPhase phase,
                          const char* attackName)
{
    auto* simple = dynamic_cast<MXAnimTask_Simple*>(task);
    if (!simple)
        return false;
    if (!simple->GetClip() || !simple->GetClip()->m_pClip)
    {
        MXWarning("Animation clip was not specified for %s attack phase %i '%s'", attackName,
                  static_cast<int32_t>(phase), MXEnumConverter<eGHAttackPhase>::Get().GetString(phase));
        return false;
    }
    const float time = phase < ATTACK_PHASE_COUNT ? timing.m_pfTimes[phase] : 0.0f;
    // A clip of length 2 in a phase of 0.5 gets speed 4; the floor keeps a zero phase time from
    // dividing by zero.
    simple->SetSpeed(simple->GetClipLength() / std::max(time, 0.001f));
    return true;
}
