/*
 * Fills the movies shown after a mission, won or lost. Both menus wait for the movie's "uicreated"
 * before they send it anything from their callbacks, and they report the player's wish to leave by
 * setting m_iPendingAction. The menu for a won mission also sends player stats, the timeline of
 * kills and the rewards, one page at a time. For a reward that is a weapon part, it computes shot
 * data for the current weapon and for one with that part fitted, and GHWeaponComparison turns the
 * two into rows.
 */
#include "interfacecode/GHInterfaceCode_MissionResults.h"

#include "Foundation/MXError.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Reflection/MXReflectedClassType.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_SuccessfulMissionMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_SuccessfulMissionMenu, declaration) {}
MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_LostMissionMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_LostMissionMenu, declaration) {}

namespace
{
// Without the text system the key itself is returned, so the player sees the raw key instead of
// nothing.
std::string GHTranslateKey(const std::string& key)
{
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    return texts ? texts->Translate(key) : key;
}

// Takes a signed 64-bit value so that the range check comes before the narrowing: -1 is refused
// here, while as uint32_t it would already be 4294967295. A value in range without a name also
// gives "[ERROR]", so the result is never null and can be appended to a string.
template <typename E> const char* GHEnumName(int64_t value)
{
    if (value < 0 || value >= MXEnumDeclaration<E>::kCount)
        return "[ERROR]";
    const char* name = MXEnumConverter<E>::Get().GetString(static_cast<uint32_t>(value));
    return name ? name : "[ERROR]";
}

MXInterfaceValue GHNumberValue(double content)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_NUMBER;
    value.m_dValue = content;
    return value;
}

// Keeps the sign, which the comparison results need: -1 has to reach the movie as a negative
// number.
MXInterfaceValue GHIntegerValue(int32_t content)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_INT;
    value.m_slValue = content;
    return value;
}

// A weapon part's name as the player reads it: its own name when it has one, else its variant's.
std::string GHItemDisplayName(const GHProjectData_EquipmentInstance& item)
{
    if (!item.m_strCustomName.empty())
        return item.m_strCustomName;
    return item.m_ppVariant ? item.m_ppVariant->m_strNameInterface : std::string();
}

// The variant decides the type if there is one, otherwise the category does. The result is null
// when the item has neither, and ShowWeaponComparison then hides its panel.
const GHProjectData_EquipmentVariant* GHTypeSource(const GHProjectData_EquipmentInstance& item)
{
    return item.m_ppVariant ? item.m_ppVariant : item.m_ppCategory;
}
} // namespace

// ---- Weapon comparison ----

std::vector<GHWeaponComparison::tRow>
GHWeaponComparison::CompareRows(const GHWorld_ProjectileShotInfo& current,
                                const GHWorld_ProjectileShotInfo& candidate, ePart changed,
                                bool allEmphasised)
{
    // Describes one row: how to read its value from a shot info, which weapon part it belongs to,
    // and its text keys. The lambdas capture nothing, so they convert to plain function pointers
    // and the table can be static.
    struct tSpec
    {
        double (*m_fnValue)(const GHWorld_ProjectileShotInfo&);
        eGHItemAttributeType m_eAttribute;
        ePart m_eOwner;
        const char* m_szTitle;
        const char* m_szText;
    };
    // The place in this table gives the row number sent to the movie, starting at 1, so reordering
    // entries moves rows on the screen. The array size and the loop bound below are both 9 and
    // must change together. The first row multiplies rate, damage and projectile count: 2 shots
    // per second, 10 damage and 3 projectiles give 60.
    static const tSpec kRows[9] = {
        {[](const GHWorld_ProjectileShotInfo& s)
         { return double(s.m_fShotsPerSecond) * s.m_fDamagePerShot * s.m_uiNumProjectiles; },
         ITEMATTRIBUTE_DPS, PART_ENGINE, "str_tooltip_title_dps", "str_tooltip_text_dps"},
        {[](const GHWorld_ProjectileShotInfo& s) { return double(s.m_fShotsPerSecond); },
         ITEMATTRIBUTE_RATE_OF_FIRE, PART_FRAME, "str_tooltip_title_rateoffire",
         "str_tooltip_text_rateoffire"},
        {[](const GHWorld_ProjectileShotInfo& s)
         {
             // Growth per charge tick times the ticks so far, capped at the maximum, plus the base
             // size. With 0.5 per tick, 30 ticks, a cap of 20 and a base of 2 this gives 0.5 * 20
             // + 2 = 12.
             return double(s.m_fChargeProjectileSize) *
                        std::min(s.m_fCurrentChargeTicks, s.m_fChargeProjectileSizeMaxTicks) +
                    s.m_fShotSizeCategory;
         },
         ITEMATTRIBUTE_PROJECTILE_SIZE, PART_BARREL, "str_tooltip_title_size", "str_tooltip_text_size"},
        {[](const GHWorld_ProjectileShotInfo& s) { return double(s.m_fForceValue); }, ITEMATTRIBUTE_FORCE,
         PART_ENGINE, "str_tooltip_title_force", "str_tooltip_text_force"},
        {[](const GHWorld_ProjectileShotInfo& s) { return double(s.m_fSpeed); },
         ITEMATTRIBUTE_PROJECTILE_SPEED, PART_FRAME, "str_tooltip_title_speed", "str_tooltip_text_speed"},
        {[](const GHWorld_ProjectileShotInfo& s) { return double(s.m_fRange) * s.m_fPerkRangeMod; },
         ITEMATTRIBUTE_RANGE, PART_BARREL, "str_tooltip_title_range", "str_tooltip_text_range"},
        {[](const GHWorld_ProjectileShotInfo& s) { return double(s.m_fRecoil); }, ITEMATTRIBUTE_RECOIL,
         PART_ENGINE, "str_tooltip_title_recoil", "str_tooltip_text_recoil"},
        {[](const GHWorld_ProjectileShotInfo& s) { return double(s.m_fRecoilDampening); },
         ITEMATTRIBUTE_RECOIL_DAMPING, PART_FRAME, "str_tooltip_title_damping", "str_tooltip_text_damping"},
        {[](const GHWorld_ProjectileShotInfo& s) { return double(s.m_fPrecision); }, ITEMATTRIBUTE_PRECISION,
         PART_BARREL, "str_tooltip_title_precision", "str_tooltip_text_precision"},
    };
    std::vector<tRow> rows;
    for (uint32_t i = 0; i < 9; ++i)
    {
        const tSpec& spec = kRows[i];
        tRow row;
        row.m_ulRow = i + 1;
        row.m_szAttribute = GHEnumName<eGHItemAttributeType>(spec.m_eAttribute);
        row.m_szTitle = spec.m_szTitle;
        row.m_szText = spec.m_szText;
        const double c = spec.m_fnValue(candidate), o = spec.m_fnValue(current);
        row.m_dCandidate = c;
        bool emphasised = false;
        if (spec.m_eAttribute == ITEMATTRIBUTE_RATE_OF_FIRE)
        {
            // Small differences in the rate show although both round alike.
            row.m_iComparison = c < o ? -1 : (c > o ? 1 : 0);
            // Any difference in the rate emphasises the row, and so does a changed frame even when
            // the rates are equal.
            emphasised = row.m_iComparison != 0 || changed == PART_FRAME;
        }
        else
        {
            // The other rows compare whole numbers, rounded half up, so that a difference which
            // rounding hides does not count. 10.4 against 9.6 is 10 against 10 and gives 0; 10.5
            // against 10.4 is 11 against 10 and gives 1. The unrounded value still goes into
            // m_dCandidate.
            const int64_t rc = static_cast<int64_t>(std::floor(c + 0.5));
            const int64_t ro = static_cast<int64_t>(std::floor(o + 0.5));
            row.m_iComparison = rc < ro ? -1 : (rc > ro ? 1 : 0);
            // A candidate recoil of 3 against 5 first gives -1 and is turned into 1, so 1 means
            // better in this row too.
            if (spec.m_eAttribute == ITEMATTRIBUTE_RECOIL)
                row.m_iComparison = -row.m_iComparison; // less recoil is better
            // A row that belongs to the changed part stands out even if its value stayed the same;
            // other rows stand out only if their rounded value moved.
            emphasised = spec.m_eOwner == changed || rc != ro;
        }
        row.m_dEmphasis = emphasised || allEmphasised ? 1.0 : 0.5;
        rows.push_back(row);
    }
    return rows;
}

// Lists the effects of a shot as translated names joined by " + ", or "-" if there are none. The
// order is that of the table below, not that of the bits.
std::string GHWeaponComparison::DescribeEffects(const GHWorld_ProjectileShotInfo& candidate)
{
    const uint32_t e = candidate.m_ulElementMask_Engine, f = candidate.m_ulEffectMask;
    // The bits come from two masks, and the same bit means different things in each: 0x80 selects
    // effect 1 in the engine mask and effect 7 in the effect mask. The number is the
    // eProjectileEffect value whose name forms the text key. An engine mask of 0x80 with an effect
    // mask of 0x4 lists effects 1 and 2.
    const struct
    {
        bool m_bSet;
        int32_t m_iEffect; // -1: the buff key
    } checks[] = {{(e & 0x80) != 0, 1},   {(f & 0x4) != 0, 2},   {(e & 0x200) != 0, 3}, {(f & 0x10) != 0, 4},
                  {(f & 0x20) != 0, 5},   {(e & 0x100) != 0, 6}, {(f & 0x80) != 0, 7},  {(f & 0x100) != 0, 8},
                  {(f & 0x200) != 0, -1}, {(f & 0x400) != 0, 10}};
    std::string text;
    for (const auto& check : checks)
    {
        if (!check.m_bSet)
            continue;
        const std::string key = check.m_iEffect < 0
                                    ? std::string("str_buff_debuff")
                                    : std::string("str_") + GHEnumName<eProjectileEffect>(check.m_iEffect);
        text += (text.empty() ? "" : " + ") + GHTranslateKey(key);
    }
    return text.empty() ? "-" : text;
}

// ---- Successful mission ----

GHInterfaceCode_SuccessfulMissionMenu::GHInterfaceCode_SuccessfulMissionMenu()
    : GHInterfaceCode_MovieScreen({"buttonPushed"})
{
    m_bOpen = true;
}

const char* GHInterfaceCode_SuccessfulMissionMenu::LocaleCode(int32_t locale)
{
    if (locale < LOCALE_EN_US || locale > LOCALE_TR_TR)
        return "[ERROR]";
    return GHEnumName<tLocale>(locale);
}

// Takes the movie as an argument instead of using a member, so the menu for a lost mission can
// call it as well. It does nothing without a movie or root element. Without the text system it
// uses language 0, which still passes through the range check of LocaleCode.
void GHInterfaceCode_SuccessfulMissionMenu::SetLocale(MXInterface* movie)
{
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    MXInterfaceUIElement* root = movie ? movie->GetRootElement() : nullptr;
    if (!root)
        return;
    const MXInterfaceValue code = StringValue(LocaleCode(texts ? texts->GetLanguage() : 0));
    root->invoke("setLocale", &code, 1);
}

void GHInterfaceCode_SuccessfulMissionMenu::ClearQueue()
{
    InvokeOnRoot("ClearQueue", nullptr, 0);
}

// Sends nothing for a slot without a player name or run data, so the caller can simply try every
// slot. The slot indexes the run data and the colour table unchecked and must be within their
// range; the callback uses 0 to 3.
void GHInterfaceCode_SuccessfulMissionMenu::SendGameStats(uint32_t slot)
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (!session || !data || !session->HasPlayerName(slot) || !data->m_ppRunData[slot])
        return;
    const GHProjectData_HeroClass* heroClass = nullptr;
    GHCoopSession& coop = session->GetCoopSession();
    // Only a network session can have remote players. On a client, each slot but the local one is
    // remote: with local index 1, these are 0, 2 and 3. Otherwise a slot is remote if no platform
    // player sits in it.
    const bool remote =
        coop.GetNetworkSession() &&
        (coop.IsOnlineClient() ? slot != session->GetLocalPlayerIndex() : !session->GetPlatformPlayer(slot));
    if (remote)
        heroClass = coop.GetHeroClassRecord(slot).m_pHeroClass;
    // Covers local players as well as a remote player whose record holds no class yet; both use
    // the class in the run data.
    if (!heroClass)
        heroClass = data->m_ppRunData[slot]->m_pClass;
    const std::u16string name = session->GetPlayerName(slot);
    MXInterfaceValue wide;
    wide.m_ulKind = MXInterfaceValue::KIND_WSTRING;
    wide.m_wstrValue = name;
    // Slots count from 0 in the code but from 1 in the movie. The name goes over as a wide string,
    // since it is held as UTF-16.
    const MXInterfaceValue values[5] = {UnsignedValue(slot + 1), StringValue(""), wide,
                                        UnsignedValue(kSlotColors[slot]),
                                        StringValue(heroClass ? heroClass->m_strName.c_str() : "")};
    InvokeOnRoot("SetGameStats", values, 5);
}

// Sends the kills as a queue: clear it, add one entry per kill, start it. The start is sent even
// without a session or any kills, so the movie then gets an empty queue.
void GHInterfaceCode_SuccessfulMissionMenu::DescribeEnemies()
{
    GHGameSession* session = GHGameSession::GetInstance();
    ClearQueue();
    if (session)
    {
        const float largest = session->GetLastMobDeathOffset();
        for (const GHGameSession_Datagram_P2S_MobDied& kill : session->GetMobDeathRecords())
        {
            // Kills of category 0 get no entry, although the largest time above is the session's
            // own figure and is not worked out from the kills that are kept.
            if (kill.m_uiKillCategory == 0)
                continue;
            // All kills at one moment have no spread: each then sits at the end.
            const double position = largest > 0.0f ? double(kill.m_fTime) / largest : 1.0;
            MXInterfaceValue values[7] = {GHNumberValue(position),
                                          StringValue(GHEnumName<eKillCategory>(kill.m_uiKillCategory))};
            // Negative damage is raised to 0 first, because converting a negative float to an
            // unsigned integer is undefined. Fractions are cut off: -3.5 becomes 0 and 12.9
            // becomes 12.
            for (uint32_t i = 0; i < 4; ++i)
                values[2 + i] = UnsignedValue(static_cast<uint32_t>(std::max(0.0f, kill.m_pfDamageTaken[i])));
            values[6] = UnsignedValue(0);
            InvokeOnRoot("DescribeEnemy", values, 7);
        }
    }
    InvokeOnRoot("StartQueue", nullptr, 0);
}

// Shows the reward at m_iRewardPage and refreshes m_iRewardPageCount, which OnCallback needs to
// decide between turning the page and leaving.
void GHInterfaceCode_SuccessfulMissionMenu::ShowRewardPage()
{
    GHGameSession* session = GHGameSession::GetInstance();
    // Gives the reference below a list that outlives the statement when there is no session; that
    // case then takes the same path as a mission without rewards.
    static std::vector<tGHMissionReward> s_None;
    const std::vector<tGHMissionReward>& rewards = session ? session->GetMissionRewards() : s_None;
    m_iRewardPageCount = static_cast<int32_t>(rewards.size());
    if (rewards.empty())
    {
        // Page 0 of 0 with a back label. The count is now 0, so the next "back" leaves the menu.
        const MXInterfaceValue values[8] = {StringValue("str_Back"), UnsignedValue(0), UnsignedValue(0),
                                            StringValue(""),         StringValue(""),  StringValue(""),
                                            UnsignedValue(1),        StringValue("")};
        InvokeOnRoot("SetInfoData", values, 8);
        return;
    }
    // The index is checked before it is used below; a page outside the list leaves the movie as it
    // is.
    if (m_iRewardPage < 0 || m_iRewardPage >= m_iRewardPageCount)
        return;
    const tGHMissionReward& reward = rewards[static_cast<size_t>(m_iRewardPage)];
    // With three rewards, pages 0 and 1 offer "str_Next" and page 2 offers "str_Back".
    const char* next = m_iRewardPage == m_iRewardPageCount - 1 ? "str_Back" : "str_Next";
    std::string type, name, quality, icon;
    uint32_t tier = 0;
    if (const GHProjectData_EquipmentInstance* item = reward.m_pItem.get())
    {
        if (item->m_ppVariant)
            type = std::string("str_") + GHEnumName<eGHItemType>(item->m_ppVariant->m_eType);
        name = GHItemDisplayName(*item);
        quality = GHEnumName<eGHItemQuality>(item->m_eQuality);
        // Tiers are stored from 0 and shown from 1. A reward without an item keeps the 0 set
        // above.
        tier = item->m_ulTier + 1;
        // A frame shows its category's icon.
        if (item->m_ppVariant && item->m_ppVariant->m_eType != 0)
            icon = item->m_ppVariant->m_strNameInterfaceIcon;
        else if (item->m_ppCategory)
            icon = item->m_ppCategory->m_strNameInterfaceIcon;
        // The stored icon name is only a stem: "abc" becomes "abc_centered.dds". The fallback is a
        // complete file name and gets no suffix.
        icon = icon.empty() ? "test_weapon.dds" : icon + "_centered.dds";
    }
    else
    {
        quality = GHEnumName<eGHItemQuality>(reward.m_ulQuality);
        char text[256];
        // An amount of 25 gives "25x ", followed by the translated text for the quality. The cast
        // makes the argument match %i whatever the type of the amount.
        std::snprintf(text, sizeof(text), "%ix ", static_cast<int>(reward.m_iAmount));
        name = text + GHTranslateKey("str_" + quality + "_reward");
    }
    const MXInterfaceValue values[8] = {StringValue(next),
                                        UnsignedValue(static_cast<uint32_t>(m_iRewardPage + 1)),
                                        UnsignedValue(static_cast<uint32_t>(m_iRewardPageCount)),
                                        StringValue(type.c_str()),
                                        StringValue(name.c_str()),
                                        StringValue(quality.c_str()),
                                        UnsignedValue(tier),
                                        StringValue(icon.c_str())};
    InvokeOnRoot("SetInfoData", values, 8);
    // A reward without an item passes null here, which hides the weapon panel left over from an
    // earlier page.
    ShowWeaponComparison(reward.m_pItem.get());
}

// Compares the weapon of slot 0 with the same weapon after the reward has replaced one of its
// parts. An item with neither variant nor category has no type to place it by, so the panel is
// hidden.
void GHInterfaceCode_SuccessfulMissionMenu::ShowWeaponComparison(const GHProjectData_EquipmentInstance* item)
{
    const GHProjectData_EquipmentVariant* source = item ? GHTypeSource(*item) : nullptr;
    if (!source)
    {
        const MXInterfaceValue hidden = BoolValue(false);
        InvokeOnRoot("ShowWeaponData", &hidden, 1);
        return;
    }
    const MXInterfaceValue shown = BoolValue(true);
    InvokeOnRoot("ShowWeaponData", &shown, 1);
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    GHPlayerRunData* run = data ? data->m_ppRunData[0] : nullptr;
    const GHProjectData_EquipmentWeaponInstance* weapon = run ? run->m_pWeapon : nullptr;
    // The candidate borrows the current parts and the reward in its slot; nothing of it is owned.
    const GHProjectData_EquipmentInstance* parts[3] = {weapon ? weapon->m_pFrame : nullptr,
                                                       weapon ? weapon->m_pEngine : nullptr,
                                                       weapon ? weapon->m_pBarrel : nullptr};
    GHWeaponComparison::ePart changed = GHWeaponComparison::PART_FRAME;
    // Exactly one part is replaced, and "changed" remembers which, so that CompareRows can
    // emphasise the rows belonging to it. An item of another type replaces nothing, and the
    // candidate keeps the current parts.
    switch (source->m_eType)
    {
    case ITEMTYPE_WEAPON_FRAME:
        parts[0] = item;
        break;
    case ITEMTYPE_WEAPON_ENGINE:
        parts[1] = item;
        changed = GHWeaponComparison::PART_ENGINE;
        break;
    case ITEMTYPE_WEAPON_BARREL:
        parts[2] = item;
        changed = GHWeaponComparison::PART_BARREL;
        break;
    default:
        break;
    }
    auto qualityOf = [](const GHProjectData_EquipmentInstance* part)
    { return part ? GHEnumName<eGHItemQuality>(part->m_eQuality) : ""; };
    // Mind the order: the movie gets engine, frame, barrel, while the parts array holds frame,
    // engine, barrel. The qualities are those of the candidate, and a missing part gives an empty
    // text.
    const MXInterfaceValue weaponData[3] = {
        StringValue(qualityOf(parts[1])), StringValue(qualityOf(parts[0])), StringValue(qualityOf(parts[2]))};
    InvokeOnRoot("SetWeaponData", weaponData, 3);
    // Both clears must go out before the new rows, since every page fills the same movie again.
    InvokeOnRoot("ClearAttributeForWeapon", nullptr, 0);
    InvokeOnRoot("ClearAdditionalAttributeForWeapon", nullptr, 0);
    GHWorld_ProjectileShotInfo current, candidate;
    // Without a current weapon nothing is computed: both infos stay as constructed, and the rows
    // are still sent.
    if (data && weapon)
    {
        GHProjectData_EquipmentWeaponInstance candidateWeapon;
        // The weapon's fields take non-const pointers, hence the casts. The parts still belong to
        // the player's weapon and to the reward and must not be changed through them.
        candidateWeapon.m_pFrame = const_cast<GHProjectData_EquipmentInstance*>(parts[0]);
        candidateWeapon.m_pEngine = const_cast<GHProjectData_EquipmentInstance*>(parts[1]);
        candidateWeapon.m_pBarrel = const_cast<GHProjectData_EquipmentInstance*>(parts[2]);
        data->ComputeShotInfo(current, 0, weapon);
        data->ComputeShotInfo(candidate, 0, &candidateWeapon);
        // Has to happen before candidateWeapon goes out of scope, so that its destruction finds no
        // borrowed part to release.
        candidateWeapon.m_pFrame = candidateWeapon.m_pEngine = candidateWeapon.m_pBarrel = nullptr;
    }
    for (const GHWeaponComparison::tRow& row :
         GHWeaponComparison::CompareRows(current, candidate, changed, false))
    {
        const MXInterfaceValue values[7] = {UnsignedValue(row.m_ulRow),        StringValue(row.m_szAttribute),
                                            GHNumberValue(row.m_dCandidate),   GHNumberValue(row.m_dEmphasis),
                                            GHIntegerValue(row.m_iComparison), StringValue(row.m_szTitle),
                                            StringValue(row.m_szText)};
        InvokeOnRoot("SetAttributeForWeaponData", values, 7);
    }
    const std::string effects = GHWeaponComparison::DescribeEffects(candidate);
    const MXInterfaceValue additional[2] = {UnsignedValue(1), StringValue(effects.c_str())};
    InvokeOnRoot("SetAdditionalAttributeForWeaponData", additional, 2);
}

// Only follows a change of input device and reports the input as not handled; the menu itself
// reacts to the movie's button callbacks.
bool GHInterfaceCode_SuccessfulMissionMenu::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    return false;
}

void GHInterfaceCode_SuccessfulMissionMenu::OnCallback(const char*, const MXInterfaceValue* values,
                                                       uint32_t count)
{
    if (IsButtonKey(values, count, "back"))
    {
        // With three rewards the first two presses move to pages 1 and 2, and the third sets the
        // pending action. With no rewards the first press does so at once.
        if (m_iRewardPageCount != 0 && m_iRewardPage < m_iRewardPageCount - 1)
        {
            ++m_iRewardPage;
            ShowRewardPage();
        }
        else
            m_iPendingAction = 0;
    }
    else if (IsButtonKey(values, count, "uicreated"))
    {
        // The movie can take calls from here on. The language goes first, ahead of the texts, and
        // the page index is reset before ShowRewardPage reads it. "receivedFirstFrame" comes last,
        // when rewards, players and kills have all been sent.
        InitBaseClassWithScreenSize();
        SetLocale(m_pInterface);
        m_iRewardPage = 0;
        ShowRewardPage();
        for (uint32_t slot = 0; slot < 4; ++slot)
            SendGameStats(slot);
        DescribeEnemies();
        InvokeOnRoot("receivedFirstFrame", nullptr, 0);
    }
}

// ---- Lost mission ----

GHInterfaceCode_LostMissionMenu::GHInterfaceCode_LostMissionMenu()
    : GHInterfaceCode_MovieScreen({"buttonPushed"})
{
    m_bOpen = true;
}

void GHInterfaceCode_LostMissionMenu::ShowRetry(bool show)
{
    const MXInterfaceValue value = BoolValue(show);
    InvokeOnRoot("ShowRetry", &value, 1);
}

void GHInterfaceCode_LostMissionMenu::EnableRetry(bool enable)
{
    const MXInterfaceValue value = BoolValue(enable);
    InvokeOnRoot("EnableRetry", &value, 1);
}

bool GHInterfaceCode_LostMissionMenu::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    return false;
}

// There are no pages here, so "back" asks to leave at once. The retry button is not touched on
// creation; ShowRetry and EnableRetry set its visibility and its state separately.
void GHInterfaceCode_LostMissionMenu::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    if (IsButtonKey(values, count, "uicreated"))
    {
        InitBaseClassWithScreenSize();
        GHInterfaceCode_SuccessfulMissionMenu::SetLocale(m_pInterface);
    }
    if (IsButtonKey(values, count, "back"))
        m_iPendingAction = 0;
}
