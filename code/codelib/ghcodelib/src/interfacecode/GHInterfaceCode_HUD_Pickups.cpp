// The HUD's prompts for a touched pickup: what it is, its price and whether the player can pay it.
#include "Foundation/MXEnumConverter.h"
#include "Interface/MXInterface.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHInputCommand.h"
#include "interfacecode/GHBindingLabels.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "session/GHGameSession.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The factor comes back through the reference together with the answer. Both prompts start it at
// 1.0 and pass it on to PriceText, so this call has to come before the price text is built; the
// other way round, the text would be made with the starting factor.
bool GHCanPay(uint32_t player, const GHActorTrigger_ItemPickupContact_Payload& offer, float& factor)
{
    return GHCanAffordPickup(player, offer.m_ePickupTypeCost, offer.m_iCost, factor);
}
} // namespace

// The caller has already settled price and affordability here: the price is written out as a plain
// number, without the factor that the other two prompts pass to PriceText. The text locals live
// until Send returns, so the c_str() pointers in the array stay valid during the call.
void GHInterfaceCode_HUD::ShowNewUpgradeInfo(uint32_t player, const char* name, const char* icon,
                                             const char* description, const char* extra, int32_t price,
                                             bool canAfford, const char* currency, bool holdToPick)
{
    const std::string priceText = std::to_string(price);
    const tGHBindingTriple key = GHCommandBindingTriple(GHINPUTCOMMAND_INTERACT, GetKeyboardLabels(player));
    // The values carry no names, so their meaning lies in their position. The count given to Send
    // is a separate literal: a new entry means changing both the array size and the 13 below.
    const MXInterfaceValue values[13] = {UnsignedValue(GetHudSlotForPlayer(player)),
                                         StringValue(name),
                                         StringValue(icon),
                                         StringValue(description),
                                         BoolValue(GetKeyboardLabels(player)),
                                         StringValue(key.m_strFirst.c_str()),
                                         StringValue(key.m_strSecond.c_str()),
                                         BoolValue(key.m_bThird),
                                         StringValue(extra),
                                         StringValue(priceText.c_str()),
                                         BoolValue(canAfford),
                                         StringValue(currency),
                                         BoolValue(holdToPick)};
    Send(m_pInterface, "ShowNewUpgradeInfo", values, 13);
}

void GHInterfaceCode_HUD::ShowBuyInfo(uint32_t player, const GHActorTrigger_ItemPickupContact_Payload& offer)
{
    float factor = 1.0f;
    const bool canAfford = GHCanPay(player, offer, factor);
    const std::string price = PriceText(offer.m_iCost, factor, canAfford);
    // The type comes from the payload, so it is checked before it is used to look up a name. Valid
    // values run from 0 to kCount - 1; a value equal to kCount already gives "[ERROR]".
    const bool known =
        offer.m_ePickupTypeHUD >= 0 && offer.m_ePickupTypeHUD < MXEnumDeclaration<eGHPickupTypeHUD>::kCount;
    const char* kind =
        known ? MXEnumConverter<eGHPickupTypeHUD>::Get().GetString(offer.m_ePickupTypeHUD) : "[ERROR]";
    const tGHBindingTriple key = GHCommandBindingTriple(GHINPUTCOMMAND_INTERACT, GetKeyboardLabels(player));
    const MXInterfaceValue values[10] = {
        UnsignedValue(GetHudSlotForPlayer(player)),
        StringValue(price.c_str()),
        BoolValue(canAfford),
        StringValue(kind),
        StringValue(offer.m_strDisplayMsg.c_str()),
        BoolValue(GetKeyboardLabels(player)),
        StringValue(key.m_strFirst.c_str()),
        StringValue(key.m_strSecond.c_str()),
        BoolValue(key.m_bThird),
        StringValue(GHGetCostCurrencyName(offer.m_ePickupTypeCost)),
    };
    // A pickup time of 0 gives false, while 0.5 gives true.
    const MXInterfaceValue hold = BoolValue(offer.m_fPickupTime > 0.0f);
    MXInterfaceValue all[11];
    // The ten values fill places 0 to 9 and the hold flag takes place 10, which makes the 11
    // passed to Send. Another value in the first array would move that index and all the sizes.
    std::copy(std::begin(values), std::end(values), all);
    all[10] = hold;
    Send(m_pInterface, "ShowBuyInfo", all, 11);
}

void GHInterfaceCode_HUD::ShowSwapInfo(uint32_t player, const GHActorTrigger_ItemPickupContact_Payload& offer)
{
    float factor = 1.0f;
    const bool canAfford = GHCanPay(player, offer, factor);
    const std::string price = PriceText(offer.m_iCost, factor, canAfford);
    // The weapon as it would be held: the offered category with the offered mods.
    GHProjectData_EquipmentWeaponInstance weapon;
    // This weapon exists only to work out the name and icon. The frame is new, but its category
    // and modifiers are the offer's own objects, put in by pointer, so nothing here may change
    // them.
    weapon.m_pFrame = new GHProjectData_EquipmentInstance;
    weapon.m_pFrame->m_ppCategory = offer.m_pVariant;
    // Places without a mod are null and are left out, so the modifier list holds only real
    // entries.
    for (GHProjectData_EquipmentVariant* mod : offer.m_apMods)
        if (mod)
            weapon.m_pFrame->m_apModifiers.push_back(mod);
    std::vector<std::string> keys;
    const std::string name = weapon.GetDisplayName(keys);
    std::string icon;
    bool curse = false;
    // Fills both locals. They turn into two flags below that are never true together: an icon
    // without a curse sets the first, a curse sets only the second, and no icon and no curse
    // leaves both false.
    weapon.GetModifierIcon(icon, curse);
    // A free offer comes without ammunition; a weapon without a maximum shows as whole.
    const int32_t ammo = offer.m_iCost > 0 ? std::max(0, static_cast<int32_t>(offer.m_fAmmo)) : 0;
    int32_t health = static_cast<int32_t>(offer.m_fHealth);
    int32_t healthMax = static_cast<int32_t>(offer.m_fHealthMax);
    // The test uses the value after truncation, so a maximum of 0.4 also counts as none and shows
    // 100 of 100, whatever the health was. With a maximum of 80.9 and a health of 74.9 the prompt
    // gets 74 of 80.
    if (healthMax == 0)
        health = healthMax = 100;
    const tGHBindingTriple key = GHCommandBindingTriple(GHINPUTCOMMAND_INTERACT, GetKeyboardLabels(player));
    const MXInterfaceValue values[15] = {UnsignedValue(GetHudSlotForPlayer(player)),
                                         StringValue(name.c_str()),
                                         NumberValue(ammo),
                                         NumberValue(health),
                                         NumberValue(healthMax),
                                         StringValue(icon.c_str()),
                                         BoolValue(!icon.empty() && !curse),
                                         BoolValue(curse),
                                         BoolValue(GetKeyboardLabels(player)),
                                         StringValue(key.m_strFirst.c_str()),
                                         StringValue(key.m_strSecond.c_str()),
                                         BoolValue(key.m_bThird),
                                         StringValue(price.c_str()),
                                         BoolValue(canAfford),
                                         StringValue(GHGetCostCurrencyName(offer.m_ePickupTypeCost))};
    const MXInterfaceValue hold = BoolValue(offer.m_fPickupTime > 0.0f);
    // The hold flag again goes last, at index 15 behind the fifteen copied values.
    MXInterfaceValue all[16];
    std::copy(std::begin(values), std::end(values), all);
    all[15] = hold;
    Send(m_pInterface, "ShowSwapInfo", all, 16);
}
