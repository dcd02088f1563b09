// What a hero class's perks do in play: the record's stacks, values and descriptions, experience and the
// level-up offer, prices with perk discounts, and generic perks firing on the hero's events.
#include "playerdata/GHPlayerDataTypes.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// The record owns its entries: a stack is a copy of the project's perk. The copy leaves the perk table,
// so lookups and offers see only the project's perks.
GHProjectData_Perk* GHCopyPerkForRecord(const GHProjectData_Perk* perk)
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    auto* copy =
        static_cast<GHProjectData_Perk*>(reflection->Clone(perk, GHProjectData_Perk::GetReflectedDataType()));
    GHProjectData_Perk::WithdrawCopy(copy);
    return copy;
}

// A float from outside (a peer's status record) as an integer, truncated; non-finite reads 0.
int64_t GHCharacterPerksTruncate(float value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int64_t>(std::clamp(static_cast<double>(value), -kLimit, kLimit));
}

// The discount factor of a named perk the slot's class holds: 1 - its value.
float GHCharacterPerksDiscount(const GHPlayerCharacterPerks& perks, eGHPerk id)
{
    return 1.0f - perks.GetPerkValue(GHProjectData_Perk::FindById(id), false);
}

// The run's counter of a perk when it exists; ending a perk never creates one.
GHPerkRunData* GHFindPerkRunData(GHPlayerRunData& run, const std::string& name)
{
    for (GHPerkRunData* entry : run.m_aPerkRunData)
        if (entry && entry->m_strPerkName == name)
            return entry;
    return nullptr;
}

GHPlayerRunData* GHCharacterPerksRun(GHPlayerData& owner, uint32_t slot)
{
    return slot < GHPlayerData::kPlayerSlots ? owner.m_ppRunData[slot] : nullptr;
}

// Whether a generic perk of trigger `fires` fires on the event `trigger`.
bool GHPerkFiresOn(eGHPerkTrigger fires, eGHPerkTrigger trigger)
{
    return fires == trigger ||
           (trigger == GHPERKTRIGGER_ON_PURCHASE && fires == GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY);
}

// One walk over the record: every stack of a perk shares its trigger, so the stacks of the matching
// perks are counted in the same pass that finds them.
void GHCollectGenericPerks(const MXArray<GHProjectData_Perk*>& record, eGHPerkTrigger trigger,
                           std::vector<GHPlayerCharacterPerks::tHeldPerk>& out)
{
    out.clear();
    for (GHProjectData_Perk* perk : record)
    {
        if (!perk || perk->m_ePerk != GHPERK_OTHERS || !GHPerkFiresOn(perk->m_ePerkTigger, trigger))
            continue;
        const auto held = std::find_if(out.begin(), out.end(),
                                       [perk](const GHPlayerCharacterPerks::tHeldPerk& entry)
                                       { return GHProjectData_Perk::IsSamePerk(entry.m_pPerk, perk); });
        if (held != out.end())
            ++held->m_uiStacks;
        else
            out.push_back({perk, 1u});
    }
}
} // namespace

// --- The record of a hero class
// ------------------------------------------------------------------------------

void GHPlayerCharacterPerks::GetPerks(std::vector<GHProjectData_Perk*>& out, eGHPerk id) const
{
    for (GHProjectData_Perk* perk : m_apPerks)
    {
        if (!perk || (id != GHPERK_COUNT && perk->m_ePerk != id))
            continue;
        if (std::none_of(out.begin(), out.end(),
                         [perk](const GHProjectData_Perk* listed)
                         { return GHProjectData_Perk::IsSamePerk(perk, listed); }))
            out.push_back(perk);
    }
}

const std::vector<GHPlayerCharacterPerks::tHeldPerk>&
GHPlayerCharacterPerks::GetGenericPerksFiredBy(eGHPerkTrigger trigger) const
{
    if (trigger < 0 || trigger >= GHPERKTRIGGER_COUNT)
    {
        // No event of the game is outside the table; data may still name such a trigger.
        thread_local std::vector<tHeldPerk> s_aOutside;
        GHCollectGenericPerks(m_apPerks, trigger, s_aOutside);
        return s_aOutside;
    }
    // Events fire far more often than the record changes: the lists are kept until the held perk
    // objects differ from the ones they were built from.
    if (!m_bIndexBuilt ||
        !std::equal(m_apPerks.begin(), m_apPerks.end(), m_apIndexedPerks.begin(), m_apIndexedPerks.end()))
    {
        m_apIndexedPerks.assign(m_apPerks.begin(), m_apPerks.end());
        for (int32_t fired = 0; fired < GHPERKTRIGGER_COUNT; ++fired)
            GHCollectGenericPerks(m_apPerks, static_cast<eGHPerkTrigger>(fired),
                                  m_aGenericPerksByTrigger[fired]);
        m_bIndexBuilt = true;
    }
    return m_aGenericPerksByTrigger[trigger];
}

void GHPlayerCharacterPerks::AddPerk(const GHProjectData_Perk* perk, bool claimLevel)
{
    if (!perk || GetPerkStackCount(perk) >= perk->m_uiMaxPicks)
        return;
    m_apPerks.push_back(GHCopyPerkForRecord(perk));
    if (claimLevel && m_ulLevelUnclaimed > 0)
    {
        --m_ulLevelUnclaimed;
        ++m_ulLevel;
    }
}

void GHPlayerCharacterPerks::ReplacePerk(const GHProjectData_Perk* oldPerk, const GHProjectData_Perk* newPerk)
{
    if (!oldPerk || !newPerk)
        return;
    for (GHProjectData_Perk*& entry : m_apPerks)
        if (entry && GHProjectData_Perk::IsSamePerk(entry, oldPerk))
        {
            // The old entry may be the very perk passed in: copy the new one before it goes.
            GHProjectData_Perk* replacement = GHCopyPerkForRecord(newPerk);
            GHDestroyOwned(entry, "GHProjectData_Perk");
            entry = replacement;
            return;
        }
}

uint32_t GHPlayerCharacterPerks::GetPerkStackCount(const GHProjectData_Perk* perk) const
{
    return perk ? perk->CountPicks(m_apPerks) : 0u;
}

float GHPlayerCharacterPerks::GetPerkValue(const GHProjectData_Perk* perk, bool nextLevel) const
{
    if (!perk)
        return 0.0f;
    const uint32_t stacks = GetPerkStackCount(perk);
    return nextLevel ? perk->GetNextValue(stacks) : perk->GetValue(stacks);
}

std::string GHPlayerCharacterPerks::GetPerkDescription(const GHProjectData_Perk* perk, bool nextLevel) const
{
    if (!perk)
        return {};
    return perk->ReplaceValueTokens(
        MXInterfaceInternalization::GetOrCreateInstance()->Translate(perk->m_strDescription),
        GetPerkStackCount(perk), nextLevel);
}

void GHPlayerCharacterPerks::AddPickedupUpgrade(GHProjectData_MetaUpgrade* upgrade)
{
    if (upgrade && std::find(m_apPickedupUpgrades.begin(), m_apPickedupUpgrades.end(), upgrade) ==
                       m_apPickedupUpgrades.end())
        m_apPickedupUpgrades.push_back(upgrade);
}

// --- The profile's perk operations
// ---------------------------------------------------------------------------

void GHPlayerData::AddExperience(uint32_t amount, GHPerkHero& hero)
{
    // Experience a perk grants does not fire the experience perks again: a perk that grants experience
    // on gaining experience would never stop.
    if (!m_bGrantingPerkExperience)
    {
        m_bGrantingPerkExperience = true;
        TriggerPerks(GHPERKTRIGGER_ON_XP_GAINED, hero);
        m_bGrantingPerkExperience = false;
    }
    GHPlayerCharacterPerks& perks = *GetCharacterPerks(hero.GetPlayerSlot(), nullptr);
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const uint32_t levelCap = config && config->m_pPlayer ? config->m_pPlayer->m_uiPlayerLevelCap : 0;
    if (perks.m_ulLevel + perks.m_ulLevelUnclaimed < levelCap)
    {
        perks.m_ulCurrentXP += amount;
        const uint32_t need = perks.GetXPForNextLevel();
        if (perks.m_ulCurrentXP > need)
        {
            ++perks.m_ulLevelUnclaimed;
            perks.m_ulCurrentXP -= need;
            if (GHGameSession* session = GHGameSession::GetInstance())
                session->SetPerkPointGained(true);
        }
    }
    if (m_pUnlockables)
        m_pUnlockables->GetCurrentMissionStat().m_ulXPCollected += static_cast<float>(amount);
}

GHProjectData_Perk* GHPlayerData::PickRandomPerk(const GHProjectData_Perk* exclude)
{
    const GHGameSession* session = GHGameSession::GetInstance();
    const uint32_t local = session ? session->GetLocalPlayerIndex() : 0;
    const GHPlayerCharacterPerks* perks = GetCharacterPerks(local, nullptr);
    return GHProjectData_Perk::ChooseRandomOffer(perks->m_apPerks, exclude,
                                                 MXRandomGeneratorCRT::GetProgramInstance());
}

void GHPlayerData::TriggerPerks(eGHPerkTrigger trigger, GHPerkHero& hero)
{
    // By position: a firing may grant experience, which fires perks again and may rebuild the lists.
    const auto& fired = GetCharacterPerks(hero.GetPlayerSlot(), nullptr)->GetGenericPerksFiredBy(trigger);
    for (std::size_t i = 0; i < fired.size(); ++i)
        fired[i].m_pPerk->Activate(*this, hero, fired[i].m_uiStacks);
}

void GHPlayerData::EndPerkTrigger(eGHPerkTrigger trigger, GHPerkHero& hero)
{
    const auto& ended = GetCharacterPerks(hero.GetPlayerSlot(), nullptr)->GetGenericPerksFiredBy(trigger);
    for (std::size_t i = 0; i < ended.size(); ++i)
        if (ended[i].m_pPerk->m_ePerkTigger == trigger)
            ended[i].m_pPerk->End(*this, hero, ended[i].m_uiStacks);
}

void GHPlayerData::AddConfiguredStartPerks()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (!config || !config->m_bAddPerksAddStart || !m_pUnlockables)
        return;
    std::vector<GHProjectData_HeroClass*> classes;
    m_pUnlockables->GetHeroClasses(classes);
    for (const GHProjectData_HeroClass* heroClass : classes)
    {
        GHPlayerCharacterPerks* perks = GetCharacterPerks(kPlayerSlots, heroClass);
        for (const GHProjectData_Perk* perk :
             {config->m_pPerk, config->m_pPerk1, config->m_pPerk2, config->m_pPerk3, config->m_pPerk4})
            perks->AddPerk(perk, false);
    }
}

bool GHPlayerData::CanAfford(uint32_t slot, int32_t currency, int32_t price, float& factor)
{
    const GHPlayerCharacterPerks* perks = GetCharacterPerks(slot, nullptr);
    const GHPlayerRunData* run = GHCharacterPerksRun(*this, slot);
    if (!run || !perks)
        return false;
    GHGameSession* session = GHGameSession::GetInstance();
    GHCoopSession* coop = session ? &session->GetCoopSession() : nullptr;
    int64_t amount = 0;
    switch (currency)
    {
    case 1:
        // Paying with health must leave the hero alive.
        amount = (coop ? GHCharacterPerksTruncate(coop->GetPlayerStatus(slot).m_fHealth) : 0) - 1;
        factor = GHCharacterPerksDiscount(*perks, GHPERK_HUNGRY_CHEST_COST_MODIFIER);
        break;
    case 10:
        amount = coop ? coop->GetTreasureKeys(1) : 0;
        break;
    case 11:
        amount = coop ? coop->GetTreasureKeys(2) : 0;
        break;
    default:
        amount = run->m_iGold;
        factor = GHCharacterPerksDiscount(*perks, GHPERK_VENDOR_COST_MODIFIER);
        break;
    }
    return amount >= GHCharacterPerksTruncate(static_cast<float>(price) * factor + 0.5f);
}

// Beside Activate, its one caller on every event, so that it inlines there.
GHPerkRunData* GHPlayerRunData::GetPerkRunData(const GHProjectData_Perk& perk)
{
    const uint64_t serial = perk.GetInstanceSerial();
    for (const tPerkCounterSlot& entry : m_aPerkCounterSlots)
        if (entry.m_ulPerkSerial == serial)
        {
            // The counter list is reflected data: trust the slot only while it still holds the counter.
            // (A typed pointer difference: size() divides by the array's run-time element size.)
            const auto count = static_cast<std::size_t>(m_aPerkRunData.end() - m_aPerkRunData.begin());
            if (entry.m_uIndex < count && m_aPerkRunData[entry.m_uIndex] == entry.m_pCounter &&
                entry.m_pCounter->m_Serial.m_ulValue == entry.m_ulCounterSerial) [[likely]]
                return entry.m_pCounter;
            break;
        }
    return RememberPerkRunData(perk);
}

GHPerkRunData* GHPlayerRunData::RememberPerkRunData(const GHProjectData_Perk& perk)
{
    const uint64_t serial = perk.GetInstanceSerial();
    tPerkCounterSlot* slot = nullptr;
    for (tPerkCounterSlot& entry : m_aPerkCounterSlots)
        if (entry.m_ulPerkSerial == serial)
            slot = &entry;
    GHPerkRunData* counter = GetPerkRunData(perk.m_strName);
    const std::size_t index = static_cast<std::size_t>(
        std::find(m_aPerkRunData.begin(), m_aPerkRunData.end(), counter) - m_aPerkRunData.begin());
    const tPerkCounterSlot remembered = {serial, counter, counter->m_Serial.m_ulValue, index};
    if (slot)
        *slot = remembered;
    else
        m_aPerkCounterSlots.push_back(remembered);
    return counter;
}

// --- A generic perk firing
// -----------------------------------------------------------------------------------

void GHProjectData_Perk::Activate(GHPlayerData& owner, GHPerkHero& hero, uint32_t stacks)
{
    const uint32_t slot = hero.GetPlayerSlot();
    GHPlayerRunData* run = GHCharacterPerksRun(owner, slot);
    if (!run)
        return;
    GHPerkRunData& counter = *run->GetPerkRunData(*this);
    if (counter.m_State.m_bActive)
        return;
    uint32_t given = stacks;
    if (m_ePerkTigger == GHPERKTRIGGER_ONCE_PER_SESSION)
    {
        if (counter.m_TriggerCount >= stacks)
            return;
        given = stacks - counter.m_TriggerCount;
    }
    if (!TakesEffect(stacks))
        return;
    uint32_t repeats = 1;
    if (m_ePerkTigger == GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY)
    {
        repeats = TakeMoneyFirings(counter.m_State, run->m_iGoldSpent);
        if (repeats == 0)
            return;
    }

    for (uint32_t repeat = 0; repeat < repeats; ++repeat)
    {
        counter.m_TriggerCount += given;
        if (m_pSpawnPrefab)
            for (uint32_t i = 0, n = m_bAddPrefabPerLevel ? given : 1; i < n; ++i)
                hero.SpawnAtHero(m_pSpawnPrefab);
        if (m_pShotPattern)
            hero.FireShotPattern(m_pShotPattern);
        if (m_pMetaUpgrade)
        {
            for (uint32_t i = 0, n = m_bAddUpgradePerLevel ? given : 1; i < n; ++i)
                run->AddMetaUpgrade(m_pMetaUpgrade);
            hero.RefreshEquipmentStats();
        }
        // The stacks are this perk's picks in the slot's record, counted by the caller.
        const float value = GetValue(stacks);
        switch (m_ePerkAction)
        {
        case GHPERKACTION_GIVEGOLD:
            run->AddGold(static_cast<int32_t>(GHCharacterPerksTruncate(value)));
            break;
        case GHPERKACTION_GIVEEXPERIENCE:
            // A negative value would wrap to an enormous grant.
            owner.AddExperience(static_cast<uint32_t>(std::max<int64_t>(GHCharacterPerksTruncate(value), 0)),
                                hero);
            break;
        case GHPERKACTION_GIVEHP:
            if (MXActorEntry* actor = hero.GetPerkActor())
                if (auto* triggers = actor->GetComponent<MXActorComponent_Trigger>())
                    if (MXActorTrigger* healed = triggers->GetTrigger<GHActorTrigger_GetHealed>())
                    {
                        GHActorTrigger_GetHealed_Payload payload;
                        payload.m_fAmount = value;
                        payload.m_uiHealChunks = 0;
                        payload.m_fPercentageOfChunk = 0.0f;
                        healed->Fire(&payload, GHActorTrigger_GetHealed_Payload::GetReflectedDataType());
                    }
            break;
        case GHPERKACTION_GIVE_WEAPONHP:
            hero.RepairSecondWeapon(value);
            break;
        case GHPERKACTION_GIVE_ORBITAL_SHIELD:
            hero.AddOrbitalShields(given);
            break;
        case GHPERKACTION_GIVESILVERKEYS:
            // Normal keys through the session (a client asks the host).
            if (GHGameSession* session = GHGameSession::GetInstance())
                session->AddPlayerKeyFromPerk(slot, static_cast<int32_t>(GHCharacterPerksTruncate(value)));
            break;
        default:
            break;
        }
    }
    if (m_ePerkTigger == GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN)
        counter.m_State.m_bActive = true;
}

void GHProjectData_Perk::End(GHPlayerData& owner, GHPerkHero& hero, uint32_t stacks)
{
    GHPlayerRunData* run = GHCharacterPerksRun(owner, hero.GetPlayerSlot());
    GHPerkRunData* counter = run ? GHFindPerkRunData(*run, m_strName) : nullptr;
    if (!counter || !counter->m_State.m_bActive)
        return;
    if (m_pMetaUpgrade)
    {
        auto& held = run->m_apMetaUpgrades;
        for (uint32_t i = 0, n = m_bAddUpgradePerLevel ? stacks : 1; i < n; ++i)
        {
            const auto at = std::find(held.begin(), held.end(), m_pMetaUpgrade);
            if (at != held.end())
                held.erase(at);
        }
        hero.RefreshEquipmentStats();
    }
    counter->m_State.m_bActive = false;
}
