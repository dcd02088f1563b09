/*
 * Pushes the state of the session into the pause movie and turns the movie's button reports into a
 * pending action. AttachMovie stores the movie and decides on the help button; the rest waits for
 * the movie's "uicreated" report, on which OnCallback sends the screen size and then runs Refresh.
 * Refresh sets the buttons, colour and exit question and ends in FillPlayerInfo, which lists the
 * pausing player's equipment, upgrades and perks. Calls to the movie go through Send, which does
 * nothing while no movie or root element exists.
 */
#include "interfacecode/GHInterfaceCode_PauseMenu.h"

#include "Foundation/MXError.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Reflection/MXReflectedClassType.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"

#include <cstdio>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_PauseMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_PauseMenu, declaration) {}

namespace
{
// Falls back to the key itself when there is no translation instance, so a caller has some text to
// show.
std::string GHTranslate(const std::string& key)
{
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    return texts ? texts->Translate(key) : key;
}

// Item texts are short; a longer one is cut rather than overrun.
void GHAppendFormatted(std::string& text, const char* format, const std::string& a, const std::string& b = "")
{
    // The limit holds for one call, not for the whole text: each call adds at most 511 characters,
    // as snprintf keeps the last byte for the terminator. A format with a single %s is fine, since
    // printf ignores surplus arguments.
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, a.c_str(), b.c_str());
    text += buffer;
}

// Slot 0 is left out of the search, so a session with only its first player does not count as
// local co-op.
bool GHHasLocalCoopPlayers(GHGameSession& session)
{
    for (uint32_t slot = 1; slot < GHGameSession::kPlayerSlots; ++slot)
        if (session.GetPlatformPlayer(slot))
            return true;
    return false;
}
} // namespace

// An online client gets its own index, as the pause may have been opened by someone else; in other
// cases the player who opened it is taken. The result is also 0 when there is no session, so 0
// does not prove that a session exists.
uint32_t GHInterfaceCode_PauseMenu::GetPausingPlayer()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return 0;
    if (session->GetCoopSession().IsOnlineClient())
        return session->GetLocalPlayerIndex();
    return session->GetPauseOpenerIndex();
}

void GHInterfaceCode_PauseMenu::Send(const char* method, const MXInterfaceValue* values, uint32_t count)
{
    if (!m_pMovie)
        return;
    if (MXInterfaceUIElement* root = m_pMovie->GetRootElement())
        root->invoke(method, values, count);
}

// Passing null detaches the movie. The abort flag is stored before that test because Refresh sends
// it later, once the movie reports that it is built.
void GHInterfaceCode_PauseMenu::AttachMovie(MXInterface* movie, bool showAbortMission)
{
    m_pMovie = movie;
    m_bShowAbortMission = showAbortMission;
    if (!m_pMovie)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    bool help = false;
    // Help is offered only to a lone offline player whose tutorial index is not 0; a network
    // session or a second local player rules it out.
    if (session && !session->GetCoopSession().GetNetworkSession() && !GHHasLocalCoopPlayers(*session))
        if (GHPlayerData* data = session->GetPlayerData())
            help = data->m_uiTutorialIndex != 0;
    const MXInterfaceValue value = BoolValue(help);
    Send("showHelp", &value, 1);
}

// Without a session the movie still gets a full set of values: no invite button, the colour of
// player 0 and the general exit question.
void GHInterfaceCode_PauseMenu::Refresh()
{
    GHGameSession* session = GHGameSession::GetInstance();
    const MXInterfaceValue abort = BoolValue(m_bShowAbortMission);
    Send("showAbortMission", &abort, 1);
    const bool online = session && session->GetCoopSession().GetNetworkSession();
    // The host flag includes the online test, so the host case has to be checked before the plain
    // online case when the exit texts are chosen below.
    const bool host = online && session->GetCoopSession().IsHost();
    const MXInterfaceValue invite = BoolValue(host);
    Send("showInvite", &invite, 1);
    const uint32_t player = GetPausingPlayer();
    // An index beyond the four colours falls back to the first: player 2 gets entry 2, player 5
    // gets entry 0.
    const MXInterfaceValue color = UnsignedValue(kPlayerColors[player < 4 ? player : 0]);
    Send("setColor", &color, 1);
    // These are the texts for a solo game. Host and online client replace both; local co-op
    // replaces only the information line, warning that progress is lost. The keys are sent as they
    // are, not translated here as the item texts are.
    const char* question = "str_are_you_sure";
    const char* information = "str_progress_will_be_saved";
    if (host)
    {
        question = "str_session_end_question";
        information = "str_session_end_info";
    }
    else if (online)
    {
        question = "str_session_exit_question";
        information = "str_session_exit_info";
    }
    else if (session && GHHasLocalCoopPlayers(*session))
        information = "str_progress_will_be_lost";
    const MXInterfaceValue exitInfo[2] = {StringValue(question), StringValue(information)};
    Send("setExitInfo", exitInfo, 2);
    FillPlayerInfo(player);
    SwitchInputMode(m_iLastDeviceKind, m_pMovie, INPUTMODE_C);
}

// Builds the name, the description and one line for each filled modifier slot, as markup for the
// movie. A null variant gives an empty text, which is how FillPlayerInfo blanks a missing weapon
// or chest plate; a null item ends the text after the description.
std::string GHInterfaceCode_PauseMenu::BuildItemText(const GHProjectData_EquipmentVariant* variant,
                                                     const GHProjectData_EquipmentInstance* item)
{
    std::string text;
    if (!variant)
        return text;
    GHAppendFormatted(text,
                      text.empty() ? "<font color=\"#fceb77\" size=\"40\">%s</font>"
                                   : "<font color=\"#fceb77\" size=\"40\">\n%s </font>",
                      GHTranslate(variant->m_strNameInterface));
    // The name is already in the text at this point, so the description starts on a new line.
    GHAppendFormatted(text, text.empty() ? "%s " : "\n%s ", GHTranslate(variant->m_strDescription));
    if (!item)
        return text;
    for (uint32_t i = 0; i < item->m_apModifiers.size(); ++i)
    {
        // Empty slots are skipped but keep their number: modifiers in slots 0 and 2 with a gap
        // between them are labelled 0 and 2, not 0 and 1.
        const GHProjectData_EquipmentVariant* modifier = item->m_apModifiers[i];
        if (!modifier)
            continue;
        GHAppendFormatted(text, text.empty() ? "%s " : "\n%s ", GHTranslate("str_slot"));
        char number[32];
        std::snprintf(number, sizeof(number), " %d: ", static_cast<int>(i));
        text += number;
        GHAppendFormatted(text, "<font color=\"#fceb77\">%s</font> >> %s ",
                          GHTranslate(modifier->m_strNameInterface),
                          GHTranslate(modifier->m_strNameInterface_Keyword));
    }
    return text;
}

// ClearData goes out first and UpdateStatusBar last, whatever data is found in between. Upgrades
// and perks are sent one call per entry, so the clearing must stay ahead of them.
void GHInterfaceCode_PauseMenu::FillPlayerInfo(uint32_t player)
{
    Send("ClearData", nullptr, 0);
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    // The run data holds one entry per player; the bound keeps an index of 4 or more from reading
    // past it and leaves run null, which skips the equipment and the perks.
    GHPlayerRunData* run = data && player < 4 ? data->m_ppRunData[player] : nullptr;
    if (run)
    {
        // The weapon reads as its frame: the part that names the weapon.
        const GHProjectData_EquipmentInstance* frame = run->m_pWeapon ? run->m_pWeapon->m_pFrame : nullptr;
        const MXInterfaceValue weapon =
            StringValue(BuildItemText(frame ? frame->m_ppVariant : nullptr, frame).c_str());
        Send("setWeaponText", &weapon, 1);
        const GHProjectData_EquipmentInstance* chest =
            run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE];
        const MXInterfaceValue armor =
            StringValue(BuildItemText(chest ? chest->m_ppVariant : nullptr, chest).c_str());
        Send("setArmorText", &armor, 1);
        for (GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
        {
            if (!upgrade || !upgrade->m_bIsVisible)
                continue;
            const std::string icon = upgrade->m_strIcon + ".dds";
            const std::string description = run->GetUpgradeDescription(upgrade);
            const MXInterfaceValue values[3] = {StringValue(upgrade->m_strName.c_str()),
                                                StringValue(description.c_str()), StringValue(icon.c_str())};
            Send("addUpgrade", values, 3);
        }
    }
    const MXInterfaceValue noList = BoolValue(false);
    Send("FillList", &noList, 1);
    // Perks belong to a player and a class together, so a run without a chosen class shows none.
    GHPlayerCharacterPerks* perks =
        data && run && run->m_pClass ? data->GetCharacterPerks(player, run->m_pClass) : nullptr;
    if (perks)
        for (GHProjectData_Perk* perk : perks->m_apPerks)
        {
            if (!perk)
                continue;
            const std::string description = perks->GetPerkDescription(perk, false);
            const std::string icon = perk->m_strIcon + ".dds";
            const MXInterfaceValue values[3] = {StringValue(perk->m_strName.c_str()),
                                                StringValue(description.c_str()), StringValue(icon.c_str())};
            Send("addPerk", values, 3);
        }
    // The level is sent for the first player only. Unclaimed levels are added in: level 12 with 3
    // unclaimed is sent as 15. The cap is 0 when the configuration is not available.
    if (player == 0 && perks)
    {
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        const uint32_t cap = config && config->m_pPlayer ? config->m_pPlayer->m_uiPlayerLevelCap : 0;
        const MXInterfaceValue values[3] = {UnsignedValue(perks->m_ulLevelUnclaimed + perks->m_ulLevel),
                                            UnsignedValue(cap), BoolValue(true)};
        Send("setLevel", values, 3);
    }
    Send("UpdateStatusBar", nullptr, 0);
}

// Only follows a change of input device; button presses come back through OnCallback instead.
bool GHInterfaceCode_PauseMenu::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pMovie, INPUTMODE_C);
    return false;
}

// The first value names the button, and the callback name is ignored. A later press overwrites a
// pending action that has not been picked up yet, and unknown keys change nothing.
void GHInterfaceCode_PauseMenu::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    if (IsButtonKey(values, count, "uicreated"))
    {
        // The size goes out before the content, and both wait for this report because it tells
        // that the movie has been created.
        InitBaseClassWithScreenSize();
        Refresh();
    }
    else if (IsButtonKey(values, count, "resume"))
        m_iPendingAction = ACTION_RESUME;
    else if (IsButtonKey(values, count, "exit"))
        m_iPendingAction = ACTION_EXIT;
    else if (IsButtonKey(values, count, "options"))
        m_iPendingAction = ACTION_OPTIONS;
    else if (IsButtonKey(values, count, "abortmission"))
        m_iPendingAction = ACTION_ABORTMISSION;
    else if (IsButtonKey(values, count, "invite"))
        m_iPendingAction = ACTION_INVITE;
    else if (IsButtonKey(values, count, "help"))
    {
        // The screen opens the tutorial itself; the pending choice stays as it was.
        if (GHGameSession* session = GHGameSession::GetInstance())
            session->OpenTutorial(false);
    }
}

void GHInterfaceCode_PauseMenu::ReceiveCallback(const char*, const char*)
{
    MXFatal("The method or operation is not implemented.");
}
