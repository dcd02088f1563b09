/*
 * Runs the character selection menu by answering messages from its movie and sending back hero
 * classes, perks and the reroll count. Creating the screen resets the run data and empties the UI
 * player slots, then seats the first active player's controller again. The movie's "uicreated"
 * message triggers the full description, and later messages record an action code and the focused
 * class. A perk reroll takes two steps: the message stores the perk and class names, and
 * OnPerksManaged has to run afterwards to rebuild that class's list and forget both names.
 */
#include "interfacecode/GHInterfaceCode_CharSelection.h"

#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionInterface.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"

#include <algorithm>
#include <vector>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_CharSelection, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_CharSelection, declaration)
{
    (void)declaration;
}

namespace
{
// Every loaded hero class, by ascending sorting key (ties keep load order).
std::vector<GHProjectData_HeroClass*> GHAllHeroClasses()
{
    // The query hands back untyped pointers. The cast below is valid only because the query asks
    // for this same reflected type, so the two must change together.
    std::vector<void*> objects;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        objects, GHProjectData_HeroClass::GetReflectedDataType(), false);
    std::vector<GHProjectData_HeroClass*> classes;
    for (void* object : objects)
        classes.push_back(static_cast<GHProjectData_HeroClass*>(object));
    std::stable_sort(classes.begin(), classes.end(),
                     [](const GHProjectData_HeroClass* a, const GHProjectData_HeroClass* b)
                     { return a->m_fSortingKey < b->m_fSortingKey; });
    return classes;
}
} // namespace

// Returns the classes the player may pick. The result is empty when there is no player data, or
// when neither the unlock list nor the fallbacks yield a class, so callers must not take the first
// element unchecked.
std::vector<GHProjectData_HeroClass*> GHSelectableHeroClasses()
{
    std::vector<GHProjectData_HeroClass*> classes;
    const GHPlayerData* data = GHInterfaceCode::GetSessionPlayerData();
    if (data && data->m_pUnlockables)
        data->m_pUnlockables->GetHeroClasses(classes);
    // The fallback below is meant for a player with data but no unlocked class. It gives exactly
    // one class: the configured starting class or, without one, the loaded class with the lowest
    // sorting key.
    if (!classes.empty() || !data)
        return classes;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (config && config->m_pPlayer && config->m_pPlayer->m_pStartingClass)
        classes.push_back(config->m_pPlayer->m_pStartingClass);
    else if (const std::vector<GHProjectData_HeroClass*> all = GHAllHeroClasses(); !all.empty())
        classes.push_back(all.front());
    return classes;
}

GHInterfaceCode_CharSelection::GHInterfaceCode_CharSelection()
    : GHInterfaceCode_MovieScreen({"SelectCharacter", "buttonPushed", "uicreated", "reroll_perk"})
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    if (GHPlayerData* data = session->GetPlayerData())
        data->ResetRunData();
    session->ResetFreeLocalSlots();
    // Testing before decrementing lets the unsigned counter reach slot 0 and still end the loop.
    // With four slots it would visit 3, 2, 1 and 0. The slots are emptied before the controller is
    // added below, otherwise the new player would be removed again.
    for (uint32_t slot = GHGameSession::kPlayerSlots; slot-- > 0;)
        session->RemoveUIPlayer(slot);
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
    MXPlatform_Player* player = users ? users->GetFirstActivePlayer() : nullptr;
    // Each link of this chain may be null. Without services, an active player or a controller, the
    // screen opens with no UI player seated.
    if (MXPlatform_Controller* controller = player ? player->GetActiveController() : nullptr)
        session->AddUIPlayerByPlatformController(controller);
}

bool GHInterfaceCode_CharSelection::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    return false;
}

void GHInterfaceCode_CharSelection::OnCallback(const char* method, const MXInterfaceValue* values,
                                               uint32_t count)
{
    const std::string name = method ? method : "";
    // Reads one argument as text. A missing argument or one of another kind reads as an empty
    // string, so the branches below can use an index without checking the count first.
    auto argument = [values, count](uint32_t index) -> std::string
    {
        return index < count && values[index].m_ulKind == MXInterfaceValue::KIND_STRING
                   ? values[index].m_strValue
                   : "";
    };
    if (name == "uicreated")
    {
        InitBaseClassWithScreenSize();
        if (IsButtonKey(values, count, "uicreated"))
        {
            // Has to run before the focus test, because DescribeClasses chooses the first
            // selectable class when nothing is focused yet. The movie also gets the class entries
            // before it is told which of them to focus.
            DescribeClasses();
            AddAllPerks();
            if (!m_strFocusedClass.empty())
            {
                const MXInterfaceValue focus = StringValue(m_strFocusedClass.c_str());
                InvokeOnRoot("FocusOnCharacter", &focus, 1);
            }
            SendRerollAmount();
        }
        return;
    }
    if (name == "reroll_perk")
    {
        // Both names are kept until OnPerksManaged, which uses the class name to know which perk
        // list to rebuild.
        m_strRerollPerk = argument(0);
        m_strRerollClass = argument(1);
        if (GHPlayerData* data = GetSessionPlayerData())
        {
            // The count is unsigned, so it is held at 0 instead of wrapping: 3 becomes 2, while 1
            // and 0 both become 0. The new amount goes to the movie straight away.
            data->m_uiNumBoons = data->m_uiNumBoons > 1 ? data->m_uiNumBoons - 1 : 0;
            SendRerollAmount();
        }
        m_iAction = ACTION_REROLL_PERK;
        return;
    }
    if (IsButtonKey(values, count, "back"))
        m_iAction = ACTION_BACK;
    else if (IsButtonKey(values, count, "nextChar"))
    {
        m_iAction = ACTION_IDLE;
        // The movie names the class it turned to, so the hero in the world can follow.
        if (FindHeroClass(argument(1), false))
            m_strFocusedClass = argument(1);
    }
    else if (IsButtonKey(values, count, "SelectCharacter"))
    {
        m_iAction = ACTION_SELECTED;
        // Unlike focusing, choosing looks only among the selectable classes, so a locked or
        // unknown name gives null and no class is stored.
        GHProjectData_HeroClass* chosen = FindHeroClass(argument(1), true);
        GHGameSession* session = GHGameSession::GetInstance();
        GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
        if (chosen && data)
        {
            // The choice is written in two places, the player data and slot 0 of the session, and
            // both must name the same class.
            data->m_pSelectedHeroClass = chosen;
            session->SetPlayerHeroClass(0, chosen);
        }
    }
}

// Completes a reroll. The movie's list is reset before AddPerkList appends the perks again, since
// otherwise the old rows would remain beside the new ones. The class name is cleared last because
// both steps read it; a second call with no new reroll therefore sends nothing.
void GHInterfaceCode_CharSelection::OnPerksManaged()
{
    m_strRerollPerk.clear();
    if (!m_strRerollClass.empty())
    {
        const MXInterfaceValue reset = StringValue(m_strRerollClass.c_str());
        InvokeOnRoot("resetPerkList", &reset, 1);
        if (const GHProjectData_HeroClass* heroClass = FindHeroClass(m_strRerollClass, false))
            AddPerkList(*heroClass);
    }
    m_strRerollClass.clear();
}

// Finds a class by exact, case-sensitive name and returns null when none matches. If two classes
// share a name, the first in list order wins, which for the full list means the lower sorting key.
GHProjectData_HeroClass* GHInterfaceCode_CharSelection::FindHeroClass(const std::string& name,
                                                                      bool unlockedOnly)
{
    if (unlockedOnly)
    {
        for (GHProjectData_HeroClass* heroClass : GHSelectableHeroClasses())
            if (heroClass->m_strName == name)
                return heroClass;
        return nullptr;
    }
    for (GHProjectData_HeroClass* heroClass : GHAllHeroClasses())
        if (heroClass->m_strName == name)
            return heroClass;
    return nullptr;
}

void GHInterfaceCode_CharSelection::DescribeClasses()
{
    const std::vector<GHProjectData_HeroClass*> unlocked = GHSelectableHeroClasses();
    if (m_strFocusedClass.empty() && !unlocked.empty())
        m_strFocusedClass = unlocked.front()->m_strName;
    // Selectable classes are sent first and the remaining loaded ones after them as locked. The
    // search by pointer keeps a class from being sent twice.
    for (const GHProjectData_HeroClass* heroClass : unlocked)
        DescribeClass(*heroClass, false);
    for (const GHProjectData_HeroClass* heroClass : GHAllHeroClasses())
        if (std::find(unlocked.begin(), unlocked.end(), heroClass) == unlocked.end())
            DescribeClass(*heroClass, true);
    const MXInterfaceValue color = StringValue("0x008AFF");
    InvokeOnRoot("setPlayerColor", &color, 1);
}

void GHInterfaceCode_CharSelection::DescribeClass(const GHProjectData_HeroClass& heroClass, bool locked)
{
    GHPlayerData* data = GetSessionPlayerData();
    // The second free upgrade takes precedence over the first. Its unlock text is sent further
    // down, or an empty text when the class has neither.
    const GHProjectData_MetaUpgrade* freeUpgrade = heroClass.m_freeUpgradeB.m_pMetaUpgrade
                                                       ? heroClass.m_freeUpgradeB.m_pMetaUpgrade
                                                       : heroClass.m_freeUpgradeA.m_pMetaUpgrade;
    uint32_t level = 0;
    if (data)
    {
        const GHPlayerCharacterPerks* perks = data->GetCharacterPerks(0, &heroClass);
        // Levels not yet claimed count towards the level shown: 3 claimed and 2 unclaimed give 5.
        level = perks->m_ulLevel + perks->m_ulLevelUnclaimed;
    }
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const uint32_t cap = config && config->m_pPlayer ? config->m_pPlayer->m_uiPlayerLevelCap : 0;
    std::string abilities;
    heroClass.GetDescriptionText(abilities);
    const char* name = heroClass.m_strName.c_str();
    const MXInterfaceValue values[8] = {StringValue(name),
                                        StringValue(name),
                                        StringValue(heroClass.m_strUpgradeInfo.c_str()),
                                        StringValue(abilities.c_str()),
                                        BoolValue(locked),
                                        StringValue(freeUpgrade ? freeUpgrade->m_strHowToUnlock.c_str() : ""),
                                        UnsignedValue(level),
                                        UnsignedValue(cap)};
    InvokeOnRoot("describeClass", values, 8);

    if (!data || !data->m_pBossData)
        return;
    // Only killed bosses are reported. The search stops at the first record carrying this class's
    // name, so a later record with the same name is not read.
    for (const GHPlayerBossData_Character* record : data->m_pBossData->m_apCharactersBossData)
    {
        if (!record || record->m_strHeroClassName != heroClass.m_strName)
            continue;
        for (const GHPlayerBossData_BossStat* boss : record->m_apBossesData)
            if (boss && boss->m_bKilled)
            {
                const MXInterfaceValue bossValues[3] = {StringValue(boss->m_strBossName.c_str()),
                                                        BoolValue(true), StringValue(name)};
                InvokeOnRoot("describeBossUnlocks", bossValues, 3);
            }
        break;
    }
}

void GHInterfaceCode_CharSelection::AddAllPerks()
{
    std::vector<void*> objects;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        objects, GHProjectData_HeroClass::GetReflectedDataType(), false);
    for (void* object : objects)
        AddPerkList(*static_cast<GHProjectData_HeroClass*>(object));
}

void GHInterfaceCode_CharSelection::AddPerkList(const GHProjectData_HeroClass& heroClass)
{
    GHPlayerData* data = GetSessionPlayerData();
    if (!data)
        return;
    data->ResetRunData();
    const GHPlayerCharacterPerks* record = data->GetCharacterPerks(0, &heroClass);
    std::vector<GHProjectData_Perk*> perks;
    record->GetPerks(perks, GHPERK_COUNT);
    // Rows are numbered from 0 within one class. The class name goes along as the last value,
    // which tells the movie whose list the row belongs to.
    uint32_t index = 0;
    for (const GHProjectData_Perk* perk : perks)
    {
        const std::string description = record->GetPerkDescription(perk, false);
        // A perk without an icon sends an empty text, not a bare ".dds".
        const std::string icon = perk->m_strIcon.empty() ? std::string() : perk->m_strIcon + ".dds";
        const MXInterfaceValue values[7] = {UnsignedValue(index++),
                                            StringValue(perk->m_strName.c_str()),
                                            StringValue(description.c_str()),
                                            UnsignedValue(record->GetPerkStackCount(perk)),
                                            UnsignedValue(perk->m_uiMaxPicks),
                                            StringValue(icon.c_str()),
                                            StringValue(heroClass.m_strName.c_str())};
        InvokeOnRoot("AddPerksToList", values, 7);
    }
}

void GHInterfaceCode_CharSelection::SendRerollAmount()
{
    const GHPlayerData* data = GetSessionPlayerData();
    const MXInterfaceValue amount = UnsignedValue(data ? data->m_uiNumBoons : 0);
    InvokeOnRoot("setRerollAmount", &amount, 1);
}
