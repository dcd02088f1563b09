/*
 * Finds perks by id, draws weighted random offers, works out what a perk is worth after a number
 * of picks and decides whether it fires. The perks come from the reflection system's list of
 * registered objects, which is read afresh into a list kept per thread. A player's picks are a
 * record of perk pointers matched by content, and the count taken from it feeds the value, text
 * and chance methods. State that lasts between calls is kept per thread, in an atomic counter or
 * in the player state passed in.
 */
#include "projectdata/GHPerks.h"

#include "Foundation/MXRandom.h"
#include "Reflection/MXReflectionInterface.h"
#include "codelib/GHFormatDescriptionNumber.h"
#include "projectdata/GHUpgrades.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

namespace
{
// The static_assert checks only how many names there are, not their order. No number stands beside
// a name, so its place in the list is all that ties it to an enum value: put a new name at the
// place of its value.
constexpr const char* kGHPerkNames[] = {"GHPERK_FIRESTARTER",
                                        "GHPERK_HARBINGER",
                                        "GHPERK_BULLET_MASTER",
                                        "GHPERK_ENERGY_HOG",
                                        "GHPERK_UBERDRIVE",
                                        "GHPERK_LEAN_MEAN_MACHINE",
                                        "GHPERK_BRUTAL_AMBUSH",
                                        "GHPERK_BREAKNECK_AMBUSH",
                                        "GHPERK_CATAPULT_AMBUSH",
                                        "GHPERK_BRUTAL_ONSLAUGHT",
                                        "GHPERK_BREAKNECK_ONSLAUGHT",
                                        "GHPERK_CATAPULT_ONSLAUGHT",
                                        "GHPERK_BRUTAL_OVERLOAD",
                                        "GHPERK_BREAKNECK_OVERLOAD",
                                        "GHPERK_CATAPULT_OVERLOAD",
                                        "GHPERK_EVASION",
                                        "GHPERK_GUN_AND_RUN",
                                        "GHPERK_EMERGENCY_REPAIR",
                                        "GHPERK_POWER_ARMOR",
                                        "GHPERK_TEMPERED_STEEL",
                                        "GHPERK_HUNGRY_CHEST_COST_MODIFIER",
                                        "GHPERK_VENDOR_COST_MODIFIER",
                                        "GHPERK_HEALING_HEALS_WEAPON_PERCENT",
                                        "GHPERK_OTHERS"};
static_assert(std::size(kGHPerkNames) == GHPERK_COUNT);

constexpr const char* kGHPerkTriggerNames[] = {"GHPERKTRIGGER_NONE",
                                               "GHPERKTRIGGER_ONCE_PER_SESSION",
                                               "GHPERKTRIGGER_ON_MISSION_START",
                                               "GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN",
                                               "GHPERKTRIGGER_ON_USE_ABILITY",
                                               "GHPERKTRIGGER_ON_XP_GAINED",
                                               "GHPERKTRIGGER_ON_HEALED",
                                               "GHPERKTRIGGER_ON_LOSTHEALTH",
                                               "GHPERKTRIGGER_ON_DEATH",
                                               "GHPERKTRIGGER_WHILE_OVER_HEALTH",
                                               "GHPERKTRIGGER_ON_START_DASH",
                                               "GHPERKTRIGGER_ON_PURCHASE",
                                               "GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY",
                                               "GHPERKTRIGGER_ON_DROP_LOOT",
                                               "GHPERKTRIGGER_WHILE_HOVERING",
                                               "GHPERKTRIGGER_ON_ENEMY_DEAD"};
static_assert(std::size(kGHPerkTriggerNames) == GHPERKTRIGGER_COUNT);

constexpr const char* kGHPerkActionNames[] = {"GHPERKACTION_NONE",
                                              "GHPERKACTION_GIVEGOLD",
                                              "GHPERKACTION_GIVEEXPERIENCE",
                                              "GHPERKACTION_GIVESILVERKEYS",
                                              "GHPERKACTION_GIVEHP",
                                              "GHPERKACTION_GIVE_WEAPONHP",
                                              "GHPERKACTION_GIVE_ORBITAL_SHIELD"};
static_assert(std::size(kGHPerkActionNames) == GHPERKACTION_COUNT);

// The search goes on behind the inserted value, so a value that contains the token is not replaced
// again. The token must not be empty, since an empty one is found at every position and the loop
// would not end.
void GHPerkReplaceAll(std::string& text, const std::string& token, const std::string& value)
{
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

// The registered perks. The list is kept per thread and refilled, so a warm lookup does not allocate; it
// is valid until the next call on the same thread.
const std::vector<void*>& GHRegisteredPerks()
{
    // A loop over this list must not call FindById or ChooseRandomOffer on the way: both can
    // refill the vector and leave the loop with dead iterators.
    thread_local std::vector<void*> s_apPerks;
    s_apPerks.clear();
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        s_apPerks, GHProjectData_Perk::GetReflectedDataType(), false);
    return s_apPerks;
}
} // namespace

void MXEnumDeclaration<eGHPerk>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHPerkNames);
}
void MXEnumDeclaration<eGHPerkTrigger>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHPerkTriggerNames);
}
void MXEnumDeclaration<eGHPerkAction>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHPerkActionNames);
}

// Looks in a per-thread table first and walks the registered perks only when the table has no
// fitting entry. Returns null if no registered perk has the id, and the first one in list order if
// several do.
GHProjectData_Perk* GHProjectData_Perk::FindById(eGHPerk id)
{
    const auto scan = [id]() -> GHProjectData_Perk*
    {
        for (void* object : GHRegisteredPerks())
            if (auto* perk = static_cast<GHProjectData_Perk*>(object); perk->m_ePerk == id)
                return perk;
        return nullptr;
    };
    // Such an id cannot index the table, but a perk may still carry it, so it is searched for
    // directly.
    if (id < 0 || id >= GHPERK_COUNT)
        return scan();
    // The first perk of each id, rebuilt once the perk table changes (a load registers the perks). An
    // archive or the editor sets the id after registration, so an entry is checked on use and a miss
    // scans again: the index only ever saves the scan.
    struct tIndex
    {
        const MXReflectedDataType* m_pType = nullptr;
        uint32_t m_uiGeneration = 0;
        // Null means that no perk had this id when the table was last filled or searched.
        std::array<GHProjectData_Perk*, GHPERK_COUNT> m_apFirst{};
    };
    thread_local tIndex s_Index;
    const MXReflectedDataType* type = GetReflectedDataType();
    const uint32_t generation = type->GetXRefGeneration();
    if (s_Index.m_pType != type || s_Index.m_uiGeneration != generation)
    {
        s_Index.m_pType = type;
        s_Index.m_uiGeneration = generation;
        s_Index.m_apFirst.fill(nullptr);
        // Only an empty slot is filled, so the first perk of an id wins here just as it does in
        // scan.
        for (void* object : GHRegisteredPerks())
            if (auto* perk = static_cast<GHProjectData_Perk*>(object);
                perk->m_ePerk >= 0 && perk->m_ePerk < GHPERK_COUNT && !s_Index.m_apFirst[perk->m_ePerk])
                s_Index.m_apFirst[perk->m_ePerk] = perk;
    }
    // Bound by reference so that the result of a new scan is written back to the table. A null
    // result is written too, so an id without a perk is scanned for on each call.
    GHProjectData_Perk*& first = s_Index.m_apFirst[id];
    if (!first || first->m_ePerk != id)
        first = scan();
    return first;
}

// Returns the value from before the addition, so the first call gives 1 and the second 2. Relaxed
// order is enough, because the numbers only have to differ and publish no other data.
uint64_t tGHInstanceSerial::Next()
{
    // Objects may be made on loader threads.
    static std::atomic<uint64_t> s_ulNext{1};
    return s_ulNext.fetch_add(1, std::memory_order_relaxed);
}

// Takes the copy out of the registered perks, the list that FindById and ChooseRandomOffer read.
// The object itself is not deleted here, and null is ignored.
void GHProjectData_Perk::WithdrawCopy(GHProjectData_Perk* copy)
{
    if (copy)
        MXReflectionInterface::GetInstance()->UnregisterXRefObject(copy, GetReflectedDataType());
}

// Compares content and not addresses, so a copy matches the perk it was made from. Values, weight
// and pick limit are left out: two perks that differ only in those count as the same. Two nulls
// are equal, and null never equals a perk.
bool GHProjectData_Perk::IsSamePerk(const GHProjectData_Perk* first, const GHProjectData_Perk* second)
{
    if (!first || !second)
        return first == second;
    return first->m_ePerk == second->m_ePerk && first->m_pMetaUpgrade == second->m_pMetaUpgrade &&
           first->m_ePerkTigger == second->m_ePerkTigger && first->m_ePerkAction == second->m_ePerkAction &&
           first->m_strName == second->m_strName;
}

// A perk is in the record once for each pick. A record of perk A, perk B and a copy of A gives 2
// for A. Null entries match nothing, since this is never null.
uint32_t GHProjectData_Perk::CountPicks(const MXArray<GHProjectData_Perk*>& record) const
{
    uint32_t picks = 0;
    for (const GHProjectData_Perk* entry : record)
        if (IsSamePerk(this, entry))
            ++picks;
    return picks;
}

// Draws one perk with a chance in proportion to its weight, among those that CanBePicked accepts
// and that are not the same as leaveOut. Weights 10, 0 and 30 add up to 40: a draw of 9 takes the
// first perk, while a draw of 10 passes the first and second, whose running total is 10, and takes
// the third.
GHProjectData_Perk* GHProjectData_Perk::ChooseRandomOffer(const MXArray<GHProjectData_Perk*>& record,
                                                          const GHProjectData_Perk* leaveOut,
                                                          MXRandomGeneratorCRT& random)
{
    std::vector<GHProjectData_Perk*> offered;
    uint64_t sum = 0;
    for (void* object : GHRegisteredPerks())
        if (auto* perk = static_cast<GHProjectData_Perk*>(object);
            !(leaveOut && IsSamePerk(perk, leaveOut)) && perk->CanBePicked(record))
        {
            // The accepted perks are kept so that the walk below runs over exactly the weights
            // summed here.
            offered.push_back(perk);
            sum += perk->m_ulRandomWeight;
        }
    // Covers both an empty offer and one where each weight is 0, which leaves nothing to draw
    // from.
    if (sum == 0)
        return nullptr;
    const uint64_t draw = GHDrawWeightBelow(sum, random);
    uint64_t total = 0;
    for (GHProjectData_Perk* perk : offered)
    {
        total += perk->m_ulRandomWeight;
        if (total > draw)
            return perk;
    }
    // Reached only if the draw is not below the sum.
    return nullptr;
}

// The first pick already includes one level step. With a base of 0.5 and a level value of 0.25,
// picks 0, 1 and 2 give 0, 0.75 and 1.0.
float GHProjectData_Perk::GetValue(uint32_t picks) const
{
    if (picks == 0)
        return 0.0f;
    float value = m_fBaseValue;
    // Adding step by step keeps the rounding in line with GetNextValue, which adds one more step
    // to this result; a multiplication could differ in the last digits.
    for (uint32_t pick = 0; pick < picks; ++pick)
        value += m_fLevelValue;
    return value;
}

// Gives what GetValue would give for one pick more. No picks needs its own case, because
// GetValue(0) is 0 and not the base value: adding the level step to it would lose the base.
float GHProjectData_Perk::GetNextValue(uint32_t picks) const
{
    return picks == 0 ? m_fBaseValue + m_fLevelValue : GetValue(picks) + m_fLevelValue;
}

std::string GHProjectData_Perk::ReplaceValueTokens(std::string text, uint32_t picks, bool nextPick) const
{
    // Only the LEVEL tokens depend on the picks; nextPick shows the value the perk would have
    // after one more.
    const float level = nextPick ? GetNextValue(picks) : GetValue(picks);
    // Each PERCENT form before its plain token, which is its prefix.
    const std::pair<const char*, float> tokens[] = {
        {"%LEVELPERCENT", level * 100.0f},           {"%LEVEL", level},
        {"%OTHERPERCENT", m_fOtherValue * 100.0f},   {"%OTHER", m_fOtherValue},
        {"%BASEPERCENT", m_fBaseValue * 100.0f},     {"%BASE", m_fBaseValue},
        {"%SECONDPERCENT", m_fSecondValue * 100.0f}, {"%SECOND", m_fSecondValue}};
    for (const auto& [token, value] : tokens)
        GHPerkReplaceAll(text, token, GHFormatDescriptionNumber(value));
    return text;
}

bool GHProjectData_Perk::TakesEffect(uint32_t picks, MXRandomGeneratorCRT& random) const
{
    return TakesEffect(picks, [&random]() -> MXRandomGeneratorCRT& { return random; });
}

bool GHProjectData_Perk::TakesEffect(uint32_t picks) const
{
    // Most perks always take effect: the program's generator is looked up only for a draw.
    return TakesEffect(picks,
                       []() -> MXRandomGeneratorCRT& { return MXRandomGeneratorCRT::GetProgramInstance(); });
}

// The generator comes as a callable so that it is fetched only when a draw is needed. A certain or
// impossible perk takes no number from it and leaves its sequence as it was.
template <typename GetRandom> bool GHProjectData_Perk::TakesEffect(uint32_t picks, GetRandom getRandom) const
{
    // The chance is a fraction in which 1 is certain. At 0.25 with the per-level flag, 3 picks
    // give 0.75 and 4 picks give 1, which fires without a draw.
    const float chance =
        m_bChanceIncreasesPerLevel ? m_fChanceInPercent * static_cast<float>(picks) : m_fChanceInPercent;
    if (chance >= 1.0f)
        return true;
    // A draw of exactly 0 must not let a chance of 0 fire.
    if (!(chance > 0.0f))
        return false;
    // Only chances between 0 and 1 get here. A chance that is not a number has already returned
    // false, because the test above is written as a negation.
    return getRandom().GetRandom(0.0f, 1.0f) <= chance;
}

// Returns how many whole steps of m_fOtherValue were spent since the last firing. With a step of
// 100 and nothing fired yet, 250 spent gives 2 firings and stores 250, so the next one is due at
// 350 and not at 300.
uint32_t GHProjectData_Perk::TakeMoneyFirings(tGHPerkPlayerState& state, int64_t moneySpent) const
{
    // A total lower than the stored one means that the count began again, so the spending is
    // measured from 0.
    if (state.m_iMoneyAtLastFiring > moneySpent)
        state.m_iMoneyAtLastFiring = 0;
    // A step below 1 (none, or a negative value) would fire without end.
    const int64_t step =
        m_fOtherValue >= 1.0f ? static_cast<int64_t>(std::min(m_fOtherValue, 9.0e18f)) : int64_t{1};
    // The step is at least 1, so the division is defined, and its cap of 9.0e18 keeps the float
    // within int64 range for the cast.
    const int64_t firings = (moneySpent - state.m_iMoneyAtLastFiring) / step;
    // The stored total stays as it is, so small sums add up: with a step of 100, totals of 60 and
    // then 120 fire on the second call.
    if (firings <= 0)
        return 0;
    state.m_iMoneyAtLastFiring = moneySpent;
    return static_cast<uint32_t>(std::min<int64_t>(firings, UINT32_MAX));
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Perk, declaration)
{
    using T = GHProjectData_Perk;
    declaration.XRefKeys();
    declaration.GetBuilder().AddAttributeMember("m_strName",
                                                static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_strName)),
                                                new MXAttribute_DisplayNameFromMember("Perk: %s"));
    MX_MEMBER(declaration, m_ePerk);
    MX_MEMBER(declaration, m_uiMaxPicks);
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_strIcon);
    MX_MEMBER(declaration, m_ulRandomWeight);
    MX_MEMBER(declaration, m_fBaseValue).With<MXAttribute_CategoryName>("basic values");
    MX_MEMBER(declaration, m_fLevelValue).With<MXAttribute_CategoryName>("basic values");
    MX_MEMBER(declaration, m_fOtherValue).With<MXAttribute_CategoryName>("basic values");
    MX_MEMBER(declaration, m_fSecondValue).With<MXAttribute_CategoryName>("basic values");
    MX_MEMBER(declaration, m_bLocalCoopOnlyHost).With<MXAttribute_CategoryName>("flags");
    MX_MEMBER(declaration, m_bChanceIncreasesPerLevel).With<MXAttribute_CategoryName>("flags");
    MX_MEMBER(declaration, m_bAddUpgradePerLevel).With<MXAttribute_CategoryName>("flags");
    MX_MEMBER(declaration, m_bAddPrefabPerLevel).With<MXAttribute_CategoryName>("flags");
    MX_MEMBER(declaration, m_ePerkTigger);
    MX_MEMBER(declaration, m_fChanceInPercent);
    MX_MEMBER(declaration, m_ePerkAction);
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern")
        .With<MXAttribute_CategoryName>("Override");
    GHDeclareAssetReference(declaration, &T::m_pMetaUpgrade, "m_pMetaUpgrade", "GHProjectData_MetaUpgrade")
        .With<MXAttribute_CategoryName>("Upgrade");
    GHDeclareAssetReference(declaration, &T::m_pSpawnPrefab, "m_pSpawnPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab")
        .With<MXAttribute_CategoryName>("Spawn Actor");
}

// The array owns its perks, so each one must come from new and be in no other owning list.
GHProjectData_PerksTopLevel::~GHProjectData_PerksTopLevel()
{
    for (GHProjectData_Perk* perk : m_pPerks)
        delete perk;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_PerksTopLevel, declaration)
{
    MX_MEMBER(declaration, m_pPerks);
}
