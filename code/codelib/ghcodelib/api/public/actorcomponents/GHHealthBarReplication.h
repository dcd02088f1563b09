// What an enemy health bar sends to clients each replication frame: one byte holding the health as a
// 7-bit fraction of the maximum and whether the bar is shown, and the bar's class as clients fold it.
#pragma once

#include <cstdint>

// Bits 0 to 6: health / maximum clamped to [0, 1], times 127, truncated; bit 7: the bar is shown.
// A maximum that is not above 0 (a bar whose actor has no health yet) packs health 0.
uint8_t GHPackHealthBarState(float health, float maximumHealth, bool shown);

// The health a client shows for a packed byte.
float GHUnpackHealthBarHealth(uint8_t packed, float maximumHealth);
bool GHIsHealthBarShown(uint8_t packed);

// A kill category folded to the family the bar names (14 to 20 fodder, 21 to 27 grunt, 28 to 35 boss);
// on clients a value above 46 becomes 47, a bar without a class name.
uint32_t GHFoldHealthBarKillCategory(uint32_t category, bool fromPeer);
