// The damage each player slot has dealt since the last flush, posted to the platform's statistics by the
// game session every ten seconds. The sums are 64-bit: a long session of large hits must not wrap.
// Process-wide; main thread only.
#pragma once

#include <cstdint>

class MXPlatform_Player;

class GHHeroStats
{
public:
    static constexpr uint32_t kDamageStatistic = 0;

    // Adds to the slot's sum; a slot above 3 is fatal ("Wrong player index").
    static void AddDamage(uint32_t slot, int32_t damage);
    // Posts a non-zero sum as the player's damage statistic when the player has a user, then the sum is 0.
    // A slot above 3 is fatal.
    static void FlushDamage(MXPlatform_Player* player, uint32_t slot);
    static int64_t GetDamage(uint32_t slot);
    static void Reset();
};
