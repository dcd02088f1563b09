/*
 * Carries out commands that change the running game for the local player: taking upgrades and
 * perks, dealing damage, changing keys, moving, killing or guarding the hero, and completing the
 * mission's objectives. Each method looks up the game session, hero or world afresh and checks
 * what it needs before changing anything, so a refused command leaves the game as it was and
 * prints the reason through Say. Damage goes through the actor's own damage trigger, while keys
 * and objectives go through the co-op session and the mission tracker, whose host and client roles
 * decide what is allowed.
 */
#include "MXLanPlay_Impl.h"

#include "actorcode/GHActorCode_Hero.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

void MXLanPlay::TakeUpgrade(const char* name)
{
    GHGameSession* game = GHGameSession::GetInstance();
    MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
    auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    // Null passes down this chain, so a non-null run also proves game, hero and code, which the
    // steps after the check use unchecked.
    GHPlayerRunData* run = code ? code->GetRunData() : nullptr;
    GHProjectData_MetaUpgrade* upgrade = GHProjectData_MetaUpgrade::FindByName(name);
    if (!upgrade || !run || !run->CanAddMetaUpgrade(upgrade))
    {
        Say("cannot take upgrade '%s': %s", Printable(name).c_str(),
            !upgrade ? "no such upgrade"
            : run    ? "no more picks"
                     : "no run");
        return;
    }
    run->AddMetaUpgrade(upgrade);
    // The hero takes it in as a bought upgrade: companions, equipment stats (flight, hover) and the
    // second weapon follow at once.
    code->RebuildCompanions();
    code->RefreshEquipmentStats();
    code->SetupSecondaryWeapon(nullptr);
    if (auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(game->GetHUD()))
        hud->CollectUpgrade(game->GetLocalPlayerIndex(), upgrade->m_strIcon.c_str());
    Say("took upgrade %s", upgrade->m_strName.c_str());
}

void MXLanPlay::TakePerk(const char* name)
{
    GHGameSession* game = GHGameSession::GetInstance();
    GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
    // With no game the slot is out of range, but data is then null too, and the check below stops
    // before it asks about the slot.
    const uint32_t slot = game ? game->GetLocalPlayerIndex() : GHPlayerData::kPlayerSlots;
    GHProjectData_Perk* perk = GHProjectData_Perk::FindByName(name);
    // Without a class there is no perks record to add to (asking for one would be fatal).
    if (!perk || !data || !data->HasCharacterClass(slot))
    {
        Say("cannot take perk '%s': %s", Printable(name).c_str(), perk ? "no hero class" : "no such perk");
        return;
    }
    data->GetCharacterPerks(slot, nullptr)->AddPerk(perk, false);
    Say("took perk %s", perk->m_strName.c_str());
}

// A hit of this player's on any actor: a replica's goes to the peer that owns the actor.
void MXLanPlay::RunHitCommand(MXWorld* world, const std::string& line)
{
    unsigned id = 0;
    float amount = 0.0f;
    char rest = 0;
    // The trailing %c catches leftover text: "hit 12 50" converts two values and passes, "hit 12
    // 50 x" converts three and is refused. The finite check is needed because sscanf also reads
    // "nan" and "inf" as floats.
    if (std::sscanf(line.c_str(), "hit %u %f %c", &id, &amount, &rest) != 2 || !std::isfinite(amount))
    {
        Say("hit takes an actor and a finite amount: '%s'", Printable(line).c_str());
        return;
    }
    MXActorEntry* actor = TriggeredActor(world, id);
    GHGameSession* game = GHGameSession::GetInstance();
    if (!actor || !game)
    {
        Say("no actor %u to hit", id);
        return;
    }
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = amount;
    hit.m_uiPlayerIndex = game->GetLocalPlayerIndex();
    // TriggeredActor returns only actors that have a trigger component, so this lookup needs no
    // null check.
    actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    Say("hit actor %u for %.1f", id, amount);
}

void MXLanPlay::RunKeysCommand(const std::string& line)
{
    // Both numbers are read as text first, so that ParseWhole can refuse "1.5" or "2x", which %d
    // would read in part. The width of 15 leaves room for the closing zero.
    char kindText[16] = {}, amountText[16] = {};
    char rest = 0;
    long kind = -1, amount = 0;
    GHGameSession* game = GHGameSession::GetInstance();
    // The amount is checked against the 32-bit range because long can be wider, and the casts
    // below would otherwise change the value.
    if (std::sscanf(line.c_str(), "keys %15s %15s %c", kindText, amountText, &rest) != 2 ||
        !ParseWhole(kindText, kind) || !ParseWhole(amountText, amount) || kind < 0 ||
        kind >= static_cast<long>(GHCoopSession::kKeyKinds) || amount < INT32_MIN || amount > INT32_MAX)
    {
        Say("keys takes a kind from 0 to 2 and a whole amount: '%s'", Printable(line).c_str());
        return;
    }
    if (!game)
    {
        Say("no game session for keys");
        return;
    }
    GHCoopSession& coop = game->GetCoopSession();
    if (coop.IsOnlineClient())
    {
        // A client may only lower the count: "keys 1 -2" sends -2 for kind 1 and reports 2 keys
        // paid, while 0 or more is refused.
        if (amount >= 0)
        {
            Say("a client only pays keys: the amount must be below 0");
            return;
        }
        coop.SendClientConsumedKeys(static_cast<uint32_t>(kind), static_cast<int32_t>(amount));
        Say("paid %ld keys of kind %ld", -amount, kind);
        return;
    }
    // Reached by a host or outside an online session; here the amount may have either sign.
    coop.AddTreasureKeys(static_cast<uint32_t>(kind), static_cast<int32_t>(amount));
}

// Our hero and the actor of that network id, or false (said) when either is missing.
bool MXLanPlay::OwnHeroAndTarget(MXWorld* world, unsigned id, MXActorEntry*& hero,
                                 const MXActorEntry*& target)
{
    GHGameSession* game = GHGameSession::GetInstance();
    hero = game ? game->GetPlayer(-1, false) : nullptr;
    target = world && id < MXActorEntry::kNoNetworkId ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                                      : nullptr;
    if (hero && target)
        return true;
    // When both are missing, the hero is the one named.
    Say("cannot place the hero: %s", hero ? "no such actor" : "no hero");
    return false;
}

void MXLanPlay::PlaceOwnHero(MXWorld* world, unsigned id)
{
    MXActorEntry* hero = nullptr;
    const MXActorEntry* target = nullptr;
    if (!OwnHeroAndTarget(world, id, hero, target))
        return;
    // A copy, so the message gives the place asked for even when the target is the hero itself.
    const MXVector3 at = target->m_vPosition;
    GHGameSession::PlaceHeroAt(hero, at);
    Say("the hero stands at (%.0f, %.0f, %.0f)", at.x, at.y, at.z);
}

// Our hero standing on top of the actor's box, over its middle.
void MXLanPlay::PlaceOwnHeroOn(MXWorld* world, unsigned id)
{
    MXActorEntry* hero = nullptr;
    const MXActorEntry* target = nullptr;
    if (!OwnHeroAndTarget(world, id, hero, target))
        return;
    const MXAABB& box = target->GetBounds();
    // A box from x 100 to 300 with its top at z 80 puts the hero at (200, 0, 82). The y is 0
    // whatever the box's own y range.
    const MXVector3 at((box.m_vMin.x + box.m_vMax.x) * 0.5f, 0.0f, box.m_vMax.z + 2.0f);
    GHGameSession::PlaceHeroAt(hero, at);
    Say("the hero stands on %u at (%.0f, %.0f, %.0f)", id, at.x, at.y, at.z);
}

void MXLanPlay::KillOwnHero()
{
    GHGameSession* game = GHGameSession::GetInstance();
    MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
    auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    auto* triggers = hero ? hero->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (!code || !triggers)
    {
        Say("no hero to die");
        return;
    }
    GHActorTrigger_TakeDamage_Payload blow;
    // Scaled from the hero's own maximum, so the blow outweighs full health at any level of it: a
    // maximum of 150 gives 15000.
    blow.m_fAmount = 100.0f * code->GetMaxHealth();
    triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &blow, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    // Read straight after Fire, so it reports a death only if the trigger's listeners have already
    // marked it by then.
    Say(code->m_bIsDead ? "the hero died" : "the hero lives on");
}

void MXLanPlay::GuardOwnHero(bool guarded)
{
    GHGameSession* game = GHGameSession::GetInstance();
    MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
    auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    if (!code)
    {
        Say("no hero to guard");
        return;
    }
    code->m_bDebugHeroInvuln = guarded;
    Say(guarded ? "the hero is guarded" : "the hero is unguarded");
}

void MXLanPlay::CompleteObjectives(MXWorld* world)
{
    auto* tracker = GHWorldCode_MissionProgressTracker::Find(world);
    GHGameSession* game = GHGameSession::GetInstance();
    if (!tracker || !game || !game->GetCoopSession().IsHost())
    {
        Say("only the host's mission counts objectives");
        return;
    }
    for (int32_t type = 0; type < QUESTOBJECTIVE_COUNT; ++type)
    {
        const auto kind = static_cast<eGHMissionObjectiveType>(type);
        // The same flag is passed here and to AddCompletedObjectives below, so the count read and
        // the count raised are asked for alike.
        const auto& slot = tracker->GetObjectives(kind, true);
        // A location needs every player inside it at once.
        const int64_t needed =
            static_cast<int64_t>(slot.m_ulRequired) *
            (type == QUESTOBJECTIVE_LOCATION ? std::max<int64_t>(game->GetNumPlayers(), 1) : 1);
        // Only the shortfall is added, and a kind already at its need is skipped. With 3 required,
        // 1 completed and 2 players, a location gets 3 x 2 - 1 = 5, any other kind 3 - 1 = 2.
        if (needed > slot.m_ulCompleted)
            tracker->AddCompletedObjectives(kind, static_cast<int32_t>(needed - slot.m_ulCompleted), true);
    }
    Say("the objectives are complete");
}
