/*
 * Squeezes health and visibility into one byte: the low seven bits hold the health fraction, the
 * top bit whether the bar is shown. Kill categories are folded separately to values that can be
 * named.
 */
#include "actorcomponents/GHHealthBarReplication.h"

#include "playerdata/GHPlayerDataTypes.h"

#include <algorithm>

namespace
{
constexpr uint8_t kGHHealthBarShownBit = 0x80;
constexpr uint8_t kGHHealthBarFractionMask = 0x7F;
constexpr float kGHHealthBarSteps = 127.0f;
constexpr uint32_t kGHHealthBarLastNamedCategory = 46;
constexpr uint32_t kGHHealthBarUnnamedCategory = 47;
} // namespace

uint8_t GHPackHealthBarState(float health, float maximumHealth, bool shown)
{
    // Dividing by a maximum of 0 gives NaN or infinity, and converting either to an integer is undefined.
    float fraction = maximumHealth > 0.0f ? health / maximumHealth : 0.0f;
    fraction = fraction >= 0.0f ? std::min(fraction, 1.0f) : 0.0f; // NaN lands on 0 too
    // The cast cuts off the remainder: 50 of 100 gives 63.5, stored as 63, and unpacks to about
    // 49.6. Only full health gives 127.
    const auto steps = static_cast<uint8_t>(fraction * kGHHealthBarSteps);
    return static_cast<uint8_t>((steps & kGHHealthBarFractionMask) | (shown ? kGHHealthBarShownBit : 0));
}

float GHUnpackHealthBarHealth(uint8_t packed, float maximumHealth)
{
    return static_cast<float>(packed & kGHHealthBarFractionMask) / kGHHealthBarSteps * maximumHealth;
}

bool GHIsHealthBarShown(uint8_t packed)
{
    return (packed & kGHHealthBarShownBit) != 0;
}

uint32_t GHFoldHealthBarKillCategory(uint32_t category, bool fromPeer)
{
    // Variants fold to their base before the range check, so only values without another base can
    // become 47.
    if (GetBaseKillCategory(category) != category)
        return GetBaseKillCategory(category);
    if (fromPeer && category > kGHHealthBarLastNamedCategory)
        return kGHHealthBarUnnamedCategory;
    return category;
}
