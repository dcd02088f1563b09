// The screen on which a player spends a character level on a perk: it lists the perks the class holds and
// offers two drawn by weight; in re-roll mode (opened from the hero selection to replace one held perk) it
// offers the held perk against one new perk. Its owner state polls the pending action. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>

class GHProjectData_HeroClass;
class GHProjectData_Perk;
struct GHPlayerCharacterPerks;

class GHInterfaceCode_ManagePerks final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_ManagePerks)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_ManagePerks)

    enum eAction : int32_t
    {
        ACTION_DONE = 0,
        ACTION_OPEN = 1,
    };

    GHInterfaceCode_ManagePerks() : GHInterfaceCode_MovieScreen({"windowmessages", "newperk_window"}) {}

    // Passes the event to the movie; never claims it.
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    // The title, the materials, the held perks and, outside a re-roll, the hero's animation.
    void Refresh();
    // Draws and sends the two offers; without any perk to offer the level is claimed and the screen done.
    void SendNewPerkChoice();
    // 1 takes the first offer, 2 the second; anything else changes nothing. Saves the profile.
    void AcceptPerk(uint32_t choice);
    void PurchasePerkPoint();

    void SetRerollPerk(const std::string& name) { m_strRerollPerk = name; }
    void SetHeroClass(GHProjectData_HeroClass* heroClass) { m_pHeroClass = heroClass; }
    const GHProjectData_Perk* GetOffer(uint32_t number) const
    {
        return number == 1 ? m_pFirstOffer : number == 2 ? m_pSecondOffer : nullptr;
    }
    uint32_t GetPlayerIndex() const { return m_ulPlayerIndex; }

    int32_t m_iAction = ACTION_OPEN;

private:
    bool IsReroll() const { return !m_strRerollPerk.empty(); }
    // The record of the player index for the screen's class (the player's current one without a class).
    GHPlayerCharacterPerks* ManagedRecord() const;
    // The record the title and the materials describe; may move the player index in local co-op.
    GHPlayerCharacterPerks* ShownRecord();
    // The local player's level minus the perks its current class holds, at least 0.
    static uint32_t PerkPoints();
    void SendOffer(uint32_t number, const GHProjectData_Perk* perk, bool isNew);

    const GHProjectData_Perk* m_pFirstOffer = nullptr;  // a project perk, not owned
    const GHProjectData_Perk* m_pSecondOffer = nullptr; // a project perk, not owned
    std::string m_strRerollPerk;
    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned; null: the player's current class
    uint32_t m_ulPlayerIndex = 0;
};
