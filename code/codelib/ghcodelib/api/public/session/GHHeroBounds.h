// The most a hero can reach by the game's data: what the host holds another program's hits and claims to
// when it cannot see that program's equipment, upgrades or perks. Each bound takes every item, upgrade
// and perk the data holds at its most picks, so an honest hero always stays within it. Main thread; worked
// out from the registered data once per class, again whenever an object of a type they read registers or
// leaves.
#pragma once

#include <cstdint>

class GHProjectData_HeroClass;

// The largest damage one hit of a hero of the class can carry (any class when null): the strongest shot,
// charge, hazard or thrown ability of the data, times every damage factor its weapon parts, upgrades, the
// class, perks and push areas can give.
float GHMostHeroHit(const GHProjectData_HeroClass* heroClass);
// The largest damage-per-shot factor alone: a hit's base rate, which a mob's explosion deals again.
float GHMostHeroDamageFactor(const GHProjectData_HeroClass* heroClass);
// The largest maximum health a hero can have: the largest default of the heroes' data raised by every
// health bonus and factor of the data.
float GHMostHeroMaxHealth(const GHProjectData_HeroClass* heroClass);
// The most gold the perks that give gold for money spent add while the spending the host counted for a
// hero goes from `before` to `after`: each fires at most once per its step, counted from a step less one
// the hero may have carried from before.
int64_t GHMostSpendingPerkGold(int64_t before, int64_t after);
