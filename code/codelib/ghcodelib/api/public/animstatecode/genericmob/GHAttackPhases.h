// The part of the attack phase machine every timed mob attack shares: fitting a phase's clip to the phase
// time. Main thread (anim-state updates).
#pragma once

#include "projectdata/GHMobComponents.h"

class MXAnimTask;

// Sets a simple clip task's playback speed so its clip plays out in the phase time (times of 0 or less
// count as 0.001 s). False for no task or a task of another kind; false with a warning naming the attack
// ("melee", "ranged", "charge") when the task has no clip, which then plays unfitted.
bool GHFitAttackPhaseTask(MXAnimTask* task, const tGhAttackTiming& timing, eGHAttackPhase phase,
                          const char* attackName);
