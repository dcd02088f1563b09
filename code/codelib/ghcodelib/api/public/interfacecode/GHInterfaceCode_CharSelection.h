// The single-player hero selection screen: lists every hero class (unlocked first, then locked) with its
// perks and the bosses beaten with it, and records what the player chose: a class, a perk re-roll paid
// with a boon, or back. Its owner state polls the pending action. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>
#include <vector>

class GHProjectData_HeroClass;

// The classes a player may choose. A new profile has unlocked none yet: then the configured starting class,
// else the first class, is offered, so that a first run can be started at all.
std::vector<GHProjectData_HeroClass*> GHSelectableHeroClasses();

class GHInterfaceCode_CharSelection final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_CharSelection)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_CharSelection)

    enum eAction : int32_t
    {
        ACTION_BACK = 0,
        ACTION_SELECTED = 1,
        ACTION_IDLE = 2,
        ACTION_REROLL_PERK = 3,
    };

    // Prepares the session for one local player: fresh runs, the free slots reset, the UI players
    // removed and the first active player's controller given slot 0.
    GHInterfaceCode_CharSelection();

    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;
    // The perk screen the owner pushed for a re-roll has closed: that class's perks are listed again.
    void OnPerksManaged();

    const std::string& GetRerollPerk() const { return m_strRerollPerk; }
    const std::string& GetRerollClass() const { return m_strRerollClass; }
    const std::string& GetFocusedClass() const { return m_strFocusedClass; }
    // The class the movie shows now, locked or not; null before the movie has described any.
    GHProjectData_HeroClass* GetFocusedHeroClass() const { return FindHeroClass(m_strFocusedClass, false); }

    int32_t m_iAction = ACTION_IDLE;

private:
    void DescribeClasses();
    void DescribeClass(const GHProjectData_HeroClass& heroClass, bool locked);
    void AddAllPerks();
    void AddPerkList(const GHProjectData_HeroClass& heroClass);
    void SendRerollAmount();
    static GHProjectData_HeroClass* FindHeroClass(const std::string& name, bool unlockedOnly);

    std::string m_strRerollPerk;
    std::string m_strRerollClass;
    std::string m_strFocusedClass;
};
