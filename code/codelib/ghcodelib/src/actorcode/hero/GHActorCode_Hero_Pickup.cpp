// The hero's side of buying and taking item pickups: the offer on contact, the bid by holding Interact,
// the refusal, and the goods with their payment; and the interface triggers an Interact press activates.
#include "Foundation/MXError.h"
#include "Input/MXInputTranslator.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace
{
// Null comes back without a session, and also when the session's HUD is of another type, so
// callers test the result before each use.
GHInterfaceCode_HUD* GHPickupHUD()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()) : nullptr;
}

// Gives null while no session runs; callers then treat the hero as having no run data.
GHPlayerData* GHHeroPlayerData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// The perk discount of the currency, 1 without perks.
float GHPickupFactor(uint32_t slot, int32_t currency)
{
    // The call asks for a cost of 0 because only the factor matters here, and its answer on
    // affordability is dropped. Without run data or a class the factor stays 1, so the full price
    // applies.
    float factor = 1.0f;
    GHCanAffordPickup(slot, currency, 0, factor);
    return factor;
}

// Health and the two kinds of key are the currencies not paid in gold. The payment switch sends
// whatever else it is given to its gold case.
constexpr int32_t kGHCurrencyHealth = GHPICKUPTYPE_HEALTH;
constexpr int32_t kGHCurrencyKeyNormal = GHPICKUPTYPE_KEY_NORMAL;
constexpr int32_t kGHCurrencyKeyBig = GHPICKUPTYPE_KEY_BIG;
} // namespace

// The factor is written on every path, so a caller may read it even when the answer is false. The
// slot wraps around the player slots for the run data lookup, while the player data gets it
// unwrapped.
bool GHCanAffordPickup(uint32_t slot, int32_t currency, int32_t cost, float& factor)
{
    factor = 1.0f;
    GHPlayerData* data = GHHeroPlayerData();
    const GHPlayerRunData* run = data ? data->m_ppRunData[slot % GHPlayerData::kPlayerSlots] : nullptr;
    if (!run)
        return false;
    // The perks belong to the run's class; without one the player data has none to ask.
    if (run->m_pClass)
        return data->CanAfford(slot, currency, cost, factor);
    // Without a class only gold can be spent: a price in health or keys is refused here whatever
    // the hero owns.
    const bool gold = currency != GHPICKUPTYPE_HEALTH && currency != GHPICKUPTYPE_KEY_NORMAL &&
                      currency != GHPICKUPTYPE_KEY_BIG;
    // Both sides are compared as 64-bit values, so a large gold count and a signed cost keep their
    // own values. Gold equal to the cost is enough: 50 gold pays for a cost of 50.
    return gold && static_cast<int64_t>(run->m_iGold) >= cost;
}

// The result is the label handed to the HUD along with the price. A currency not listed here is
// shown as gold, in line with the payment, which also treats unlisted currencies as gold.
const char* GHGetCostCurrencyName(int32_t currency)
{
    switch (currency)
    {
    case GHPICKUPTYPE_HEALTH:
        return "life";
    case GHPICKUPTYPE_KEY_NORMAL:
        return "key_small";
    case GHPICKUPTYPE_KEY_BIG:
        return "key_super";
    case GHPICKUPTYPE_WEAPON_HEALTH:
        return "not supported";
    default:
        return "gold";
    }
}

// Resets the contact and a bid in progress together, since a countdown without its pickup would
// have nothing to bid on. The offer panel stays up: hiding it is left to the caller, as the leave
// branch of HandlePickupTrigger does.
void GHActorCode_Hero::ClearPickupContact()
{
    m_usPickupNetworkId = 0;
    m_iPickupCurrency = 0;
    m_fPickupHoldTime = 0.0f;
    // A negative countdown means that no bid is running. Zero can't serve for this, because a
    // pickup without a hold time starts its countdown at 0.
    m_fPickupHoldCountdown = -1.0f;
    if (GHInterfaceCode_HUD* hud = GHPickupHUD())
        hud->EndHoldToPickProgress(GHInterfaceCode_HUD::GetHudSlotForPlayer(m_ulPlayerIndex));
}

// Handles three payload types: the offer on contact, the refused bid and the completed
// transaction. True means the payload was one of these, even if it was then ignored; false leaves
// it to the caller.
bool GHActorCode_Hero::HandlePickupTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload)
        return false;
    GHInterfaceCode_HUD* hud = GHPickupHUD();
    const uint32_t player = m_ulPlayerIndex;
    if (payloadType == GHActorTrigger_ItemPickupContact_Payload::GetReflectedDataType())
    {
        const auto& offer = *static_cast<const GHActorTrigger_ItemPickupContact_Payload*>(payload);
        // A pickup without a network id can be told from no other id-less one and never found for a bid:
        // its offer would only hold the one contact, and its leave end another's.
        if (offer.m_ulNetworkIdActorSender == MXActorEntry::kNoNetworkId)
            return true;
        if (offer.m_bLeaveContact)
        {
            // Since a second pickup is ignored while the first is in contact, its leave must be
            // ignored too. Otherwise walking off the second would end the first one's offer.
            if (offer.m_ulNetworkIdActorSender != m_usPickupNetworkId)
                return true;
            ClearPickupContact();
            if (hud)
            {
                hud->HideNewUpgradeInfo(player);
                hud->HideInfo(player);
            }
            return true;
        }
        // One pickup at a time: another is ignored until the first is left.
        if (m_usPickupNetworkId != 0)
            return true;
        if (offer.m_pMetaUpgrade)
        {
            float factor = 1.0f;
            GHPlayerData* data = GHHeroPlayerData();
            bool affordable = GHCanAffordPickup(player, offer.m_ePickupTypeCost, offer.m_iCost, factor);
            // Adding 0.5 before the cast rounds to the nearest whole number: a cost of 25 at a
            // factor of 0.5 gives 12.5, then 13.0, and 13 is shown. The gold payment rounds the
            // same way, so the shown price is the one charged.
            int32_t price = static_cast<int32_t>(static_cast<float>(offer.m_iCost) * factor + 0.5f);
            const char* label = GHGetCostCurrencyName(offer.m_ePickupTypeCost);
            const GHPlayerRunData* run =
                data ? data->m_ppRunData[player % GHPlayerData::kPlayerSlots] : nullptr;
            // The limit is reported only when the price would not already stop the purchase, so a
            // hero who can't pay sees the real price and currency. A free upgrade counts as
            // payable whatever the affordability check said.
            if ((price == 0 || affordable) && run && !run->CanAddMetaUpgrade(offer.m_pMetaUpgrade))
            {
                label = "limit";
                // A free upgrade would otherwise reach the HUD with a price of 0 next to the limit
                // label; it is raised to 1 here. Higher prices stay as they are.
                price = std::max(price, 1);
                affordable = false;
            }
            if (hud)
                hud->ShowNewUpgradeInfo(
                    player, offer.m_pMetaUpgrade->m_strName.c_str(), offer.m_pMetaUpgrade->m_strIcon.c_str(),
                    offer.m_pMetaUpgrade->m_strDescription.c_str(), offer.m_strDisplayMsg.c_str(), price,
                    affordable, label, offer.m_fPickupTime > 0.0f);
            GHGameSession* session = GHGameSession::GetInstance();
            // Unlock progress belongs to the player at this machine, so offers made to other
            // players' heroes are not recorded. It is noted when the upgrade is offered, before a
            // purchase.
            if (data && data->m_pUnlockables && session && player == session->GetLocalPlayerIndex())
                data->m_pUnlockables->OnUpgradePickedup(offer.m_pMetaUpgrade);
        }
        else if (offer.m_pVariant && hud)
        {
            hud->ShowLevelEndInfo(player, false);
            hud->ShowSwapInfo(player, offer);
        }
        else if (!offer.m_strDisplayMsg.empty() && hud)
        {
            hud->ShowLevelEndInfo(player, false);
            hud->ShowBuyInfo(player, offer);
        }
        // Only an entering contact is stored for bidding. An offer without this flag just
        // refreshes the display, and StartPickupBid will not act on it.
        if (offer.m_bEnterContact)
        {
            m_usPickupNetworkId = offer.m_ulNetworkIdActorSender;
            m_iPickupCurrency = offer.m_ePickupTypeCost;
            m_fPickupHoldTime = offer.m_fPickupTime;
        }
        return true;
    }
    // A refusal ends the bid but keeps the contact, so the player can press Interact again without
    // stepping away from the pickup first.
    if (payloadType == GHActorTrigger_ItemPickupBidRefused_Payload::GetReflectedDataType())
    {
        m_usBidPickupId = MXActorEntry::kNoNetworkId;
        const auto& refusal = *static_cast<const GHActorTrigger_ItemPickupBidRefused_Payload*>(payload);
        if (refusal.m_bShakePrice && hud)
            hud->CannotAffordFeedback(player);
        if (GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
            displays && m_pActorEntry && !refusal.m_strFailureName.empty())
            displays->AddFlyingText(refusal.m_strFailureName.c_str(), "0xCC0000",
                                    m_pActorEntry->m_vPosition + MXVector3(0.0f, 0.0f, 200.0f), 0.5f, 30);
        return true;
    }
    if (payloadType != GHActorTrigger_ItemPickupTransaction_Payload::GetReflectedDataType())
        return false;

    // The transaction answers the bid, so the pending mark goes before the goods are handled.
    m_usBidPickupId = MXActorEntry::kNoNetworkId;
    const auto& goods = *static_cast<const GHActorTrigger_ItemPickupTransaction_Payload*>(payload);
    GHPlayerData* data = GHHeroPlayerData();
    GHPlayerRunData* run = data ? data->m_ppRunData[player % GHPlayerData::kPlayerSlots] : nullptr;
    // From here on the code uses the run data unchecked, both to charge the price and to store an
    // upgrade.
    if (!run)
        MXFatal("Hero expected player rundata to be present");
    GHGameSession* session = GHGameSession::GetInstance();
    // Free goods skip the whole payment, and with it the purchase perks and the spending
    // statistics.
    if (goods.m_iCost > 0)
    {
        const float factor = GHPickupFactor(player, goods.m_ePickupTypeCost);
        switch (goods.m_ePickupTypeCost)
        {
        case kGHCurrencyHealth:
            // Health is charged as an exact fraction, with no rounding: a cost of 25 at a factor
            // of 0.5 takes 12.5 health.
            ChangeHealth(-static_cast<float>(goods.m_iCost) * factor);
            break;
        case kGHCurrencyKeyNormal:
        // Keys are charged at full cost, without the perk factor. UpdatePickupBid sends a modifier
        // of 1 for them, so the bid and the payment agree.
        case kGHCurrencyKeyBig:
            if (session)
            {
                GHCoopSession& coop = session->GetCoopSession();
                // An online client pays normal keys through its own player's call, while the other
                // cases draw on the treasure keys, type 1 for normal and 2 for big. HandleSalvage
                // splits gained keys the same way, so a change to one needs the other.
                if (coop.IsOnlineClient() && goods.m_ePickupTypeCost == kGHCurrencyKeyNormal)
                    coop.AddPlayerKeyFromPerk(player, -goods.m_iCost);
                else
                    coop.AddTreasureKeys(goods.m_ePickupTypeCost == kGHCurrencyKeyNormal ? 1 : 2,
                                         -goods.m_iCost);
            }
            break;
        default:
        {
            const auto price =
                static_cast<uint32_t>(std::max(0.0f, static_cast<float>(goods.m_iCost) * factor + 0.5f));
            // Gold spent adds up over the mission's purchases.
            if (data->m_pUnlockables)
            {
                tRuntimeMissionStat& stat = data->m_pUnlockables->GetCurrentMissionStat();
                stat.m_ulGoldSpent += price;
                ++stat.m_ulNumGoldInstancesSpent;
            }
            // The price is capped at the largest signed value before the sign is turned, so the
            // negation can't overflow.
            run->AddGold(-static_cast<int32_t>(std::min<uint32_t>(price, INT32_MAX)));
            // Purchase perks run after the gold has been taken, so they see the balance left over.
            // Payments in health or keys don't trigger them.
            if (GHPerkHero* perkHero = GHGameSession::FindPerkHero(m_pActorEntry))
                data->TriggerPerks(GHPERKTRIGGER_ON_PURCHASE, *perkHero);
            // The status record carries the gold as well as the health, which is why a gold
            // payment sends it.
            SendPlayerHealthChanged();
            break;
        }
        }
    }
    // The idle effects are stopped before the upgrade list changes and started again at the end.
    // SetIdleEffects walks the current list, so this order stops the old set and lets a new
    // upgrade's effect start with the rest.
    SetIdleEffects(true);
    // An upgrade takes precedence over an equipment variant. Goods with neither are a plain
    // purchase, with nothing to add to the run data here.
    if (goods.m_pMetaUpgrade)
    {
        run->AddMetaUpgrade(goods.m_pMetaUpgrade);
        if (hud)
        {
            hud->CollectUpgrade(player, goods.m_pMetaUpgrade->m_strIcon.c_str());
            // The buyer's own slot shows the collected upgrade; the panels of the other slots are
            // hidden, as this offer is gone for them too.
            for (uint32_t other = 0; other < GHInterfaceCode_HUD::kSlots; ++other)
                if (other != player)
                    hud->HideNewUpgradeInfo(other);
        }
        if (session)
            session->SendUpgradePickedUp(goods.m_pMetaUpgrade->m_strIcon);
        // Companions, stats and the secondary weapon are set up anew once the upgrade is in the
        // run data, so they can take it into account. The null argument means that no new weapon
        // came with it.
        RebuildCompanions();
        RefreshEquipmentStats();
        SetupSecondaryWeapon(nullptr);
    }
    else if (!goods.m_pVariant)
    {
        if (session)
            session->SendJackpodBought();
        if (hud)
            for (uint32_t other = 0; other < GHInterfaceCode_HUD::kSlots; ++other)
                hud->HideInfo(other);
    }
    else if (goods.m_pVariant)
        TakeEquipmentVariant(goods);
    SetIdleEffects(false);
    ClearPickupContact();
    return true;
}

// Swaps the secondary weapon in the run data and then rebuilds what the hero wears from it. The
// pieces come off before the data changes and go back on after. A variant of another type skips
// the swap but still gets the rebuild.
void GHActorCode_Hero::TakeEquipmentVariant(const GHActorTrigger_ItemPickupTransaction_Payload& goods)
{
    TakeOffArmorPieces();
    TakeOffWeaponPieces();
    GHPlayerRunData* run = GetRunData();
    if (run && goods.m_pVariant->m_eType == ITEMTYPE_INTERNAL_WEAPON_CATEGORY)
    {
        // The old weapon must be dropped before the new one is written: DropSecondaryWeapon reads
        // its category, modifiers, health and ammunition from the same run data that is
        // overwritten below.
        if (HasSecondaryWeapon())
        {
            SetChargedEffect(false);
            DropSecondaryWeapon();
        }
        // The weapon instance and its frame are created on first need and stay in the run data;
        // later pickups refill the same objects, so pointers to them remain good across a swap.
        if (!run->m_pSecondaryWeapon)
        {
            run->m_pSecondaryWeapon = new GHProjectData_EquipmentWeaponInstance;
            run->m_pSecondaryWeapon->m_bIsPrimaryWeapon = false;
        }
        GHProjectData_EquipmentWeaponInstance& weapon = *run->m_pSecondaryWeapon;
        if (!weapon.m_pFrame)
            weapon.m_pFrame = new GHProjectData_EquipmentInstance;
        weapon.m_pFrame->m_ppCategory = goods.m_pVariant;
        // Clearing first keeps the previous weapon's modifiers off the new one. Empty entries in
        // the goods are skipped, so the list holds no nulls from here.
        weapon.m_pFrame->m_apModifiers.clear();
        for (GHProjectData_EquipmentVariant* mod : goods.m_apMods)
            if (mod)
                weapon.m_pFrame->m_apModifiers.push_back(mod);
        // Attributes are rebuilt last, when the category and the modifiers are both in place;
        // earlier they would mix the old and the new weapon.
        weapon.m_pFrame->RebuildAttributes(ITEMTYPE_WEAPON_FRAME);
        SendPlayerWeaponChanged();
        if (GHInterfaceCode_HUD* hud = GHPickupHUD())
        {
            hud->PickWeapon(m_ulPlayerIndex);
            for (uint32_t other = 0; other < GHInterfaceCode_HUD::kSlots; ++other)
                if (other != m_ulPlayerIndex)
                    hud->HideInfo(other);
        }
        if (GHGameSession* session = GHGameSession::GetInstance())
        {
            session->SendWeaponPickedUp("");
            session->SetWeaponPickedUp(true);
        }
    }
    PutOnArmorPieces();
    if (GHActorComponent_HeroEquipment* equipment = GetEquipment())
    {
        equipment->RefreshWeapon();
        equipment->UpdateStats();
    }
    SetupSecondaryWeapon(&goods);
    ClearPickupContact();
}

// Spawns a pickup at the hero's position that carries the current secondary weapon. The run data
// is left as it is, so the caller has to replace the weapon. Null means there was no prefab or
// world, or the actor could not be created.
MXActorEntry* GHActorCode_Hero::DropSecondaryWeapon()
{
    const GHPlayerRunData* run = GetRunData();
    const GHProjectData_EquipmentInstance* frame =
        run && run->m_pSecondaryWeapon ? run->m_pSecondaryWeapon->m_pFrame : nullptr;
    GHProjectData_EquipmentVariant* category = frame ? frame->m_ppCategory : nullptr;
    // This prefab is the fallback for a weapon that no entry in the droppable list offers.
    MXProjectData_Core_Raw_ActorPrefab* prefab = m_pDropWeaponVariantPrefab;
    for (const GHHeroWeaponPickupRef* candidate : m_aDropableWeaponPickups)
    {
        const GHProjectData_EquipmentVariant* offered =
            candidate ? GHGetItemPickupInfo(candidate->m_pWeaponPickup).m_pCategory : nullptr;
        // Categories are matched by name, not by pointer, and the first match wins.
        if (offered && category && offered->m_strName == category->m_strName)
        {
            prefab = candidate->m_pWeaponPickup;
            break;
        }
    }
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    if (!prefab || !world)
        return nullptr;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_pActorEntry->m_vPosition;
    // The local position was set directly, so the transforms are updated before the actor is
    // created from them.
    transform.UpdateTransforms();
    MXActorEntry* dropped = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
    auto* pickup = dropped ? dropped->GetActorCode<GHActorCode_ItemPickup>() : nullptr;
    if (!pickup)
        return dropped;
    pickup->m_pCategory = category;
    if (frame)
        for (GHProjectData_EquipmentVariant* mod : frame->m_apModifiers)
        {
            // Modifiers go into the first empty slots, so those the prefab already set keep their
            // place. When no slot is left, the remaining modifiers are not carried over.
            auto* slot = std::find(std::begin(pickup->m_apMods), std::end(pickup->m_apMods), nullptr);
            if (!mod || slot == std::end(pickup->m_apMods))
                continue;
            *slot = mod;
            // The mask has one bit per filled slot, counted from 0: a modifier put in the third
            // slot sets 1 << 2, which is 4.
            pickup->m_uiConfiguredModsMask |= 1u << (slot - std::begin(pickup->m_apMods));
        }
    pickup->m_fHealth = run->m_fSecondWeaponHealth;
    pickup->m_fHealthMax = run->m_fSecondWeaponHealthMax;
    pickup->m_fAmmo = run->m_fSecondWeaponAmmo;
    return dropped;
}

// A second press while a bid is running doesn't restart the hold. With a hold time of 0 the
// countdown starts at 0 and the next UpdatePickupBid sends the bid.
void GHActorCode_Hero::StartPickupBid()
{
    if (m_usPickupNetworkId != 0 && m_fPickupHoldCountdown < 0.0f)
        m_fPickupHoldCountdown = m_fPickupHoldTime;
}

// Stops the hold but keeps the contact, so the next press starts over with the full hold time.
void GHActorCode_Hero::CancelPickupBid()
{
    m_fPickupHoldCountdown = -1.0f;
    if (GHInterfaceCode_HUD* hud = GHPickupHUD())
        hud->EndHoldToPickProgress(GHInterfaceCode_HUD::GetHudSlotForPlayer(m_ulPlayerIndex));
}

// Runs the hold once per update and, when it is complete, sends the pickup a bid with what the
// hero can pay. Nothing is charged here: the price is taken in HandlePickupTrigger when the
// transaction arrives.
void GHActorCode_Hero::UpdatePickupBid(float dt)
{
    // The contact can end in the middle of a hold; the countdown is dropped so that it can't carry
    // over to the next pickup.
    if (m_usPickupNetworkId == 0)
    {
        m_fPickupHoldCountdown = -1.0f;
        return;
    }
    GHInterfaceCode_HUD* hud = GHPickupHUD();
    const uint32_t hudSlot = GHInterfaceCode_HUD::GetHudSlotForPlayer(m_ulPlayerIndex);
    if (m_fPickupHoldCountdown < 0.0f)
        return;
    // Letting go of Interact before the hold time is up cancels the bid.
    if (m_fPickupHoldTime > 0.0f && GetCommandState(GHINPUTCOMMAND_INTERACT) < COMMANDSTATE_HELD)
    {
        CancelPickupBid();
        return;
    }
    m_fPickupHoldCountdown -= dt;
    // Progress runs from 0 to 1: with a hold time of 2 seconds and 0.5 left, it shows 1 - 0.25 =
    // 0.75. The hold time test also guards the division.
    if (hud && m_fPickupHoldTime > 0.0f)
        hud->ShowHoldToPickProgress(hudSlot,
                                    1.0f - std::max(0.0f, m_fPickupHoldCountdown) / m_fPickupHoldTime);
    if (m_fPickupHoldCountdown > 0.0f)
        return;
    // The countdown is closed before the bid goes out, so one hold sends one bid, and a new press
    // is needed for another.
    m_fPickupHoldCountdown = -1.0f;
    if (hud)
        hud->EndHoldToPickProgress(hudSlot);
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    // The contact stores an id, not a pointer, so the pickup is looked up afresh. If it is gone or
    // has no triggers, the hold ends without a bid.
    MXActorEntry* pickup = world ? world->GetActorByNetworkId(m_usPickupNetworkId) : nullptr;
    auto* triggers = pickup ? pickup->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (!triggers)
        return;
    GHActorTrigger_ItemPickupBid_Payload bid;
    bid.m_ulNetworkIdActorSender = m_pActorEntry->m_usNetworkId;
    GHPlayerData* data = GHHeroPlayerData();
    GHPlayerRunData* run = data ? data->m_ppRunData[m_ulPlayerIndex % GHPlayerData::kPlayerSlots] : nullptr;
    // Gold above the signed range is capped rather than wrapped to a negative amount, which would
    // look like too little to pay.
    bid.m_iHeroGold = run ? static_cast<int32_t>(std::min<uint32_t>(run->m_iGold, INT32_MAX)) : 0;
    GHGameSession* session = GHGameSession::GetInstance();
    // With a session, the health comes from the player's stored status; the hero's own value
    // stands in without one.
    bid.m_fHeroHealth =
        session ? session->GetCoopSession().GetPlayerStatus(m_ulPlayerIndex).m_fHealth : m_fHealth;
    bid.m_fCostModifier =
        (m_iPickupCurrency == kGHCurrencyKeyNormal || m_iPickupCurrency == kGHCurrencyKeyBig)
            ? 1.0f
            : GHPickupFactor(m_ulPlayerIndex, m_iPickupCurrency);
    bid.m_pPlayerRunData = run ? static_cast<GHPlayerRunData*>(MXReflectionInterface::GetInstance()->Clone(
                                     run, GHPlayerRunData::GetReflectedDataType()))
                               : nullptr;
    // The bid is noted before it is fired, so an answer arriving within the call finds the note
    // already made and can clear it.
    NoteBidSent(m_usPickupNetworkId);
    triggers->GetTrigger<GHActorTrigger_ItemPickupBid>()->Fire(
        &bid, GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType());
}

// Keeps the list of interface triggers in reach. True means the payload was a shape contact, even
// if the other actor lacks the tag and nothing changed.
bool GHActorCode_Hero::HandleInterfaceContact(void* payload, MXReflectedDataType* payloadType)
{
    if (payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return false;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    const MXProjectData_ContactTag* tag = GHGetContactTag(GH_TAG_INTERFACE_TRIGGER);
    MXActorEntry* other = contact.m_pActorB;
    if (!tag || !other || !contact.DoesOtherActorHaveTag(tag))
        return true;
    const auto listed = std::find(m_apInterfaceTriggers.begin(), m_apInterfaceTriggers.end(), other);
    // A repeated enter is ignored, as is a leave for an unlisted actor. The destroy callback is
    // added and removed together with the list entry, so the two stay paired.
    if (contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter &&
        listed == m_apInterfaceTriggers.end())
    {
        m_apInterfaceTriggers.push_back(other);
        other->AddDestroyCallback(&m_InterfaceWatch);
    }
    else if (contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kLeave &&
             listed != m_apInterfaceTriggers.end())
    {
        m_apInterfaceTriggers.erase(listed);
        other->RemoveDestroyCallback(&m_InterfaceWatch);
    }
    return true;
}

// Drops the list entry without touching the destroy callback. An actor that isn't listed changes
// nothing.
void GHActorCode_Hero::ForgetInterfaceTrigger(MXActorEntry* actor)
{
    std::erase(m_apInterfaceTriggers, actor);
}

void GHActorCode_Hero::ActivateInterfaces()
{
    if (!m_pActorEntry)
        return;
    GHActorTrigger_ActivateInterface_Payload activation;
    activation.m_usTriggeringActor = m_pActorEntry->m_usNetworkId;
    // A handler may end the contact (a state it pushes, a destruction): walk a copy, skipping the gone.
    const std::vector<MXActorEntry*> inReach = m_apInterfaceTriggers;
    for (MXActorEntry* actor : inReach)
    {
        // The copied pointer is only compared until it is found in the live list; using it earlier
        // could touch an actor destroyed by a previous handler.
        if (std::find(m_apInterfaceTriggers.begin(), m_apInterfaceTriggers.end(), actor) ==
            m_apInterfaceTriggers.end())
            continue;
        if (auto* triggers = actor->GetComponent<MXActorComponent_Trigger>())
            triggers->GetTrigger<GHActorTrigger_ActivateInterface>()->Fire(
                &activation, GHActorTrigger_ActivateInterface_Payload::GetReflectedDataType());
    }
}
