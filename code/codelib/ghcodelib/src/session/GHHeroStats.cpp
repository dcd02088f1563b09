/*
 * Keeps a running damage total for player slots 0 to 3 in one file-wide array and posts a slot's
 * total as a platform statistic when it is flushed. Access by slot goes through one range-checked
 * function, so a slot above 3 ends in MXFatal.
 */
#include "session/GHHeroStats.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformServiceAchievement.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"

namespace
{
int64_t s_aiGHHeroDamage[4] = {};

int64_t& GHHeroDamageOf(uint32_t slot)
{
    if (slot > 3)
        MXFatal("Wrong player index");
    return s_aiGHHeroDamage[slot];
}
} // namespace

void GHHeroStats::AddDamage(uint32_t slot, int32_t damage)
{
    GHHeroDamageOf(slot) += damage;
}

void GHHeroStats::FlushDamage(MXPlatform_Player* player, uint32_t slot)
{
    int64_t& sum = GHHeroDamageOf(slot);
    if (sum == 0)
        return;
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceAchievement* achievements = services ? services->GetAchievementService() : nullptr;
    if (player && player->GetUser() && achievements)
        achievements->PostUserStatistic(player, kDamageStatistic, 0, static_cast<float>(sum));
    // Cleared even when nothing could be posted, so damage gathered without a user is dropped and
    // not carried into a later flush.
    sum = 0;
}

int64_t GHHeroStats::GetDamage(uint32_t slot)
{
    return GHHeroDamageOf(slot);
}

void GHHeroStats::Reset()
{
    for (int64_t& sum : s_aiGHHeroDamage)
        sum = 0;
}
