/*
 * Supplies neutral answers to the calls that hero states make on their host: no movement, no dash,
 * no command and no effect. The one real result is the length of a simple clip.
 */
#include "animstatecode/hero/GHHeroAnimHost.h"

#include "Animation/MXAnimTask.h"
#include "Reflection/MXReflectedClassType.h"
#include "codelib/GHReflection.h"

MX_IMPLEMENT_ACTOR_CODE(GHHeroAnimHost)
GH_IMPLEMENT_REFLECTED_TYPE(GHHeroAnimHost, declaration) {}

void GHHeroAnimHost::UpdateHorizontalVelocity(MXVector3&, float, bool) {}

void GHHeroAnimHost::UpdateFacing(float) {}

// Leaves the task unchanged and ignores the flag; a task of another type gives a length of 0.
float GHHeroAnimHost::UpdateAnimTaskParameters(MXAnimTask* task, bool)
{
    // Without the hero's blend inputs a simple clip still gives its length.
    if (auto* simple = MXTypedCast<MXAnimTask_Simple>(task))
        return simple->GetClipLength();
    return 0.0f;
}

bool GHHeroAnimHost::ConsumeDashRequest(bool)
{
    return false;
}

void GHHeroAnimHost::RequestDash() {}

int32_t GHHeroAnimHost::GetCommandState(eGHInputCommand) const
{
    return 0;
}

void GHHeroAnimHost::UpdateWeapons() {}

void GHHeroAnimHost::TriggerUpgradeProcs(eGHUpgradeActionTrigger) {}

void GHHeroAnimHost::OnRevived() {}

const MXProjectData_Core_Raw_Effect* GHHeroAnimHost::GetHeroEffect(eGHHeroEffects) const
{
    return nullptr;
}
