/*
 * Drives the perk screen: it sends the movie the perks held, the material counters and two perk
 * offers, then applies the player's pick to the perk record and saves the profile. When the movie
 * reports "uicreated", Refresh fills the screen and SendNewPerkChoice draws the offers. Refresh
 * must come first, because ShownRecord may change m_ulPlayerIndex in local co-op, and
 * ManagedRecord uses that index for the list, the offers and the accepted perk. In reroll mode the
 * first offer is normally the perk being replaced, and picking it keeps that perk.
 */
#include "interfacecode/GHInterfaceCode_ManagePerks.h"

#include "Interface/MXInterfaceInternalization.h"
#include "Reflection/MXReflectedClassType.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_ManagePerks, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_ManagePerks, declaration)
{
    (void)declaration;
}

namespace
{
// Without a config or loot data the limit reads 0, which makes Refresh show a limit of 0 and a
// cost of 0.
uint32_t GHMaxPerks()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pLoot ? config->m_pLoot->m_uiMaxPerks : 0;
}

std::string GHIconFile(const GHProjectData_Perk& perk)
{
    // Icon names are stored without an extension. An empty name stays empty, so the movie is not
    // asked for a file called just ".dds".
    return perk.m_strIcon.empty() ? std::string() : perk.m_strIcon + ".dds";
}

// The movie reports numbers as whatever kind its script produced; a value that is no whole number in
// range reads 0, which no choice uses.
uint32_t GHUnsignedArgument(const MXInterfaceValue* values, uint32_t count, uint32_t index)
{
    if (index >= count)
        return 0;
    const MXInterfaceValue& value = values[index];
    switch (value.m_ulKind)
    {
    case MXInterfaceValue::KIND_UINT:
        return value.m_ulValue;
    case MXInterfaceValue::KIND_INT:
        return value.m_slValue > 0 ? static_cast<uint32_t>(value.m_slValue) : 0;
    case MXInterfaceValue::KIND_NUMBER:
        // The range is tested before the cast because converting a double outside the uint32_t
        // range is undefined. NaN fails the first comparison. So 2.0 gives 2, while 2.5 and -1.0
        // give 0.
        return value.m_dValue >= 0.0 && value.m_dValue <= 4294967295.0 &&
                       std::floor(value.m_dValue) == value.m_dValue
                   ? static_cast<uint32_t>(value.m_dValue)
                   : 0;
    default:
        return 0;
    }
}
} // namespace

// Input is passed on to the movie, but the result is false whatever the movie did with it.
bool GHInterfaceCode_ManagePerks::HandleInput(MXInputState* input)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    if (m_pInterface)
        m_pInterface->HandleInput(input);
    return false;
}

void GHInterfaceCode_ManagePerks::OnCallback(const char* method, const MXInterfaceValue* values,
                                             uint32_t count)
{
    // A null method becomes an empty name, since building a std::string from null is undefined.
    const std::string name = method ? method : "";
    if (name == "windowmessages")
    {
        if (IsButtonKey(values, count, "uicreated"))
        {
            InitBaseClassWithScreenSize();
            SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
            Refresh();
            SendNewPerkChoice();
        }
        else if (IsButtonKey(values, count, "close"))
            m_iAction = ACTION_DONE;
        else if (IsButtonKey(values, count, "acceptpurchase"))
            PurchasePerkPoint();
        // "acceptreroll" asks nothing of the screen.
    }
    else if (name == "newperk_window")
    {
        if (IsButtonKey(values, count, "accept"))
        {
            // Value 0 is the key and value 1 the choice, numbered 1 or 2 as in SendOffer. A
            // missing or malformed number becomes 0. The screen finishes either way.
            AcceptPerk(GHUnsignedArgument(values, count, 1));
            m_iAction = ACTION_DONE;
        }
        else if (IsButtonKey(values, count, "requestPerkValues"))
            SendNewPerkChoice();
    }
}

GHPlayerCharacterPerks* GHInterfaceCode_ManagePerks::ManagedRecord() const
{
    GHPlayerData* data = GetSessionPlayerData();
    return data ? data->GetCharacterPerks(m_ulPlayerIndex, m_pHeroClass) : nullptr;
}

// Finds the record whose perk count and character the screen shows. It is more than a lookup: in
// local co-op it also points m_ulPlayerIndex at the player who has a level to claim, which
// redirects ManagedRecord.
GHPlayerCharacterPerks* GHInterfaceCode_ManagePerks::ShownRecord()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (!data)
        return nullptr;
    // Local co-op means several local players and no network session; otherwise the local player's
    // own record is used.
    const bool localCoop = !session->GetCoopSession().GetNetworkSession() && session->IsLocalMultiplayer();
    if (!localCoop)
        return data->GetCharacterPerks(session->GetLocalPlayerIndex(), nullptr);
    const int32_t players = session->GetNumPlayers();
    if (players > 0)
    {
        // The first player with a level to claim, else the last player.
        GHPlayerCharacterPerks* record = nullptr;
        // Both bounds matter: the player count may be below or above the number of slots. With two
        // players holding 0 and 3 unclaimed levels, slot 1 is chosen. If nobody has one, the last
        // record is returned and m_ulPlayerIndex stays as it was.
        for (uint32_t slot = 0; slot < static_cast<uint32_t>(players) && slot < GHGameSession::kPlayerSlots;
             ++slot)
        {
            record = data->GetCharacterPerks(slot, nullptr);
            if (record->m_ulLevelUnclaimed > 0)
            {
                m_ulPlayerIndex = slot;
                return record;
            }
        }
        return record;
    }
    // Nobody counted yet (the lobby): the chosen classes in slot order.
    for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
        if (const GHProjectData_HeroClass* heroClass = session->GetPlayerHeroClass(slot))
        {
            GHPlayerCharacterPerks* record = data->GetCharacterPerks(0, heroClass);
            if (record->m_ulLevelUnclaimed > 0)
            {
                m_ulPlayerIndex = slot;
                return record;
            }
        }
    // No chosen class has a level to claim. Refresh then counts 0 perks and leaves the list empty.
    return nullptr;
}

uint32_t GHInterfaceCode_ManagePerks::PerkPoints()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (!data)
        return 0;
    const GHPlayerCharacterPerks* record = data->GetCharacterPerks(session->GetLocalPlayerIndex(), nullptr);
    const uint64_t held = record->m_apPerks.size();
    // Points are the player level minus the perks held: level 7 with 5 perks gives 2. The
    // comparison guards the unsigned subtraction, so level 3 with 4 perks gives 0 instead of
    // wrapping to a huge number.
    return data->m_uiPlayerLevel > held ? static_cast<uint32_t>(data->m_uiPlayerLevel - held) : 0;
}

void GHInterfaceCode_ManagePerks::Refresh()
{
    GHPlayerData* data = GetSessionPlayerData();
    const GHPlayerCharacterPerks* shown = ShownRecord();
    const uint64_t held = shown ? shown->m_apPerks.size() : 0;
    const uint32_t maxPerks = GHMaxPerks();

    // Two ten-digit numbers with the punctuation take 25 characters and a terminator, so 48 is
    // enough for any values.
    char counts[48];
    std::snprintf(counts, sizeof(counts), ": (%u/%u)", static_cast<uint32_t>(held), maxPerks);
    const std::string title =
        MXInterfaceInternalization::GetOrCreateInstance()->Translate("str_PerksUnlocked") + counts;
    const MXInterfaceValue titleValue = StringValue(title.c_str());
    InvokeOnRoot("SetMainTitle", &titleValue, 1);

    // The uncommon slot shows the perk points. They are not written into the uncommon material: that
    // counter is the one mission pickups fill and the crafting bench spends, and the points follow from the
    // level and the perks held.
    const uint32_t* materials =
        data && data->m_pInventoryData ? data->m_pInventoryData->m_ulInventoryMaterial : nullptr;
    const uint32_t points = PerkPoints();
    for (uint32_t material = ITEMQUALITY_COMMON; material <= ITEMQUALITY_LEGENDARY; ++material)
    {
        // Only the uncommon slot has a cost, and only below the perk limit. With a limit of 10, 9
        // perks held give cost 1 and 10 give cost 0.
        const uint32_t cost = material == ITEMQUALITY_UNCOMMON && held < maxPerks ? 1 : 0;
        const uint32_t count = material == ITEMQUALITY_UNCOMMON ? points : materials ? materials[material] : 0;
        const MXInterfaceValue crafting[4] = {UnsignedValue(material), UnsignedValue(count),
                                              UnsignedValue(cost), UnsignedValue(held > maxPerks ? 0 : 999)};
        InvokeOnRoot("SetCrafting", crafting, 4);
    }

    // The begin and finished calls bracket the rows and are sent for an empty list too.
    InvokeOnRoot("AddPerksToListBegin", nullptr, 0);
    // In local co-op without a qualifying player there is no record, and the list stays empty.
    if (const GHPlayerCharacterPerks* record = shown ? ManagedRecord() : nullptr)
    {
        std::vector<GHProjectData_Perk*> perks;
        record->GetPerks(perks, GHPERK_COUNT);
        uint32_t position = 0;
        for (const GHProjectData_Perk* perk : perks)
        {
            const std::string localised =
                MXInterfaceInternalization::GetOrCreateInstance()->Translate(perk->m_strName);
            const std::string description = record->GetPerkDescription(perk, false);
            const std::string icon = GHIconFile(*perk);
            const MXInterfaceValue row[6] = {
                UnsignedValue(position++),         StringValue(localised.c_str()),
                StringValue(description.c_str()),  UnsignedValue(record->GetPerkStackCount(perk)),
                UnsignedValue(perk->m_uiMaxPicks), StringValue(icon.c_str())};
            InvokeOnRoot("AddPerksToList", row, 6);
        }
    }
    InvokeOnRoot("AddPerksToListFinished", nullptr, 0);

    // Skipped in a reroll, and when there is no shown record to take a character name from.
    if (!IsReroll() && shown)
    {
        const MXInterfaceValue character = StringValue(shown->m_strCharacterName.c_str());
        InvokeOnRoot("playPlayerCharacterAnimation", &character, 1);
    }
}

// Sends one offer to the movie under the number it later returns as the choice. A new perk shows
// the stack count it would reach, so 2 held reads 3; the perk being rerolled shows its present
// count. Without a record the count starts from 0 and the description is empty.
void GHInterfaceCode_ManagePerks::SendOffer(uint32_t number, const GHProjectData_Perk* perk, bool isNew)
{
    const GHPlayerCharacterPerks* record = ManagedRecord();
    const uint32_t stacks = record ? record->GetPerkStackCount(perk) : 0;
    const std::string description = record ? record->GetPerkDescription(perk, isNew) : std::string();
    const std::string icon = GHIconFile(*perk);
    const MXInterfaceValue offer[6] = {UnsignedValue(number),
                                       StringValue(perk->m_strName.c_str()),
                                       StringValue(description.c_str()),
                                       UnsignedValue(isNew ? stacks + 1 : stacks),
                                       UnsignedValue(perk->m_uiMaxPicks),
                                       StringValue(icon.c_str())};
    InvokeOnRoot("addNewPerkData", offer, 6);
}

void GHInterfaceCode_ManagePerks::SendNewPerkChoice()
{
    GHPlayerData* data = GetSessionPlayerData();
    if (!data)
        return;
    // In a reroll the first offer is the perk named by m_strRerollPerk. If that name finds
    // nothing, a random perk takes its place.
    const GHProjectData_Perk* named =
        IsReroll() ? GHProjectData_Perk::FindByName(m_strRerollPerk.c_str()) : nullptr;
    m_pFirstOffer = named ? named : data->PickRandomPerk(nullptr);
    m_pSecondOffer = data->PickRandomPerk(m_pFirstOffer);
    if (!m_pFirstOffer)
    {
        // Nothing left to draw: the level is claimed all the same, so it is not offered again.
        m_iAction = ACTION_DONE;
        // The test keeps the unsigned counter from wrapping below 0. One level moves from
        // unclaimed to claimed, so 1 unclaimed at level 4 becomes 0 at level 5.
        if (GHPlayerCharacterPerks* record = ManagedRecord(); record && record->m_ulLevelUnclaimed > 0)
        {
            --record->m_ulLevelUnclaimed;
            ++record->m_ulLevel;
        }
        return;
    }
    // With only one perk to draw, both offers are that perk, so either choice resolves to a valid
    // one.
    if (!m_pSecondOffer)
        m_pSecondOffer = m_pFirstOffer;
    // The order follows the choice numbers: AcceptPerk treats 2 as the replacement in a reroll,
    // and 1 there is the perk already held, hence not marked new.
    SendOffer(1, m_pFirstOffer, !IsReroll());
    SendOffer(2, m_pSecondOffer, true);
    InvokeOnRoot(IsReroll() ? "allPerksSentReroll" : "allPerksSent", nullptr, 0);
}

void GHInterfaceCode_ManagePerks::AcceptPerk(uint32_t choice)
{
    // Choices outside the offers, such as the 0 of a bad argument, are expected to find no perk
    // and change nothing.
    const GHProjectData_Perk* chosen = GetOffer(choice);
    GHPlayerCharacterPerks* record = ManagedRecord();
    if (!chosen || !record)
        return;
    // Outside a reroll either choice adds its perk. In a reroll only choice 2 changes the record;
    // choice 1 keeps the old perk, and the profile is saved all the same.
    if (!IsReroll())
        record->AddPerk(chosen, true);
    else if (choice == 2)
        record->ReplacePerk(GHProjectData_Perk::FindByName(m_strRerollPerk.c_str()), chosen);
    GHGameSession::GetInstance()->SaveProfile(false);
}

// Changes no counter itself. PerkPoints is worked out from the level and the perk list, so the
// points fall when that list grows; with none left, nothing is saved.
void GHInterfaceCode_ManagePerks::PurchasePerkPoint()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (!data)
        return;
    // A point is spent by the perk it buys, which the record then holds; the materials stay as they are.
    if (PerkPoints() == 0)
        return;
    session->SaveProfile(false);
}
