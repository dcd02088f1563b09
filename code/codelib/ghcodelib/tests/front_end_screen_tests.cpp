// The front end's screens without their movies: the keys the main menu, the hero selection and the
// single-player menu turn into choices, the boons a re-roll costs, and the build number beside the program.
#include "GHNetworkTestSupport.h"
#include "ScratchFolder.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Turns the texts into callback arguments in the order given; an empty list gives an empty vector,
// for reports without arguments.
std::vector<MXInterfaceValue> Values(std::initializer_list<const char*> texts)
{
    std::vector<MXInterfaceValue> values;
    for (const char* text : texts)
        values.push_back(GHInterfaceCode::StringValue(text));
    return values;
}

// Delivers a callback the way a screen receives it: method name, pointer to the values and their
// count. The values live in a local vector, so the pointer holds just for the duration of
// OnCallback.
template <typename Screen>
void Call(Screen& screen, const char* method, std::initializer_list<const char*> texts)
{
    const std::vector<MXInterfaceValue> values = Values(texts);
    screen.OnCallback(method, values.data(), static_cast<uint32_t>(values.size()));
}
} // namespace

// "rejoin" and "localcoop" reach the game session: the screens run beside one, as in the program.
class MainMenuScreen : public GHSessionTest
{
};

TEST_F(MainMenuScreen, EachButtonKeyRecordsItsSelectionAndNearMissesChangeNothing)
{
    GHTestReflection();
    // The last three rows differ from real keys by a capital, a missing end and an extra letter,
    // so the match has to be on the whole key and sensitive to case.
    const std::pair<const char*, int32_t> cases[] = {
        {"singleplayer", GHInterfaceCode_MainMenu::SELECTION_SINGLEPLAYER},
        {"multiplayer", GHInterfaceCode_MainMenu::SELECTION_MULTIPLAYER},
        {"options", GHInterfaceCode_MainMenu::SELECTION_OPTIONS},
        {"exit", GHInterfaceCode_MainMenu::SELECTION_EXIT},
        {"unlocks", GHInterfaceCode_MainMenu::SELECTION_UNLOCKS},
        {"storyunlocks", GHInterfaceCode_MainMenu::SELECTION_STORYUNLOCKS},
        {"continue", GHInterfaceCode_MainMenu::SELECTION_CONTINUE},
        {"localcoop", GHInterfaceCode_MainMenu::SELECTION_LOCALCOOP},
        {"switchprofile", GHInterfaceCode_MainMenu::SELECTION_SWITCHPROFILE},
        {"achievements", GHInterfaceCode_MainMenu::SELECTION_ACHIEVEMENTS},
        {"multiplayerQuickMatch", GHInterfaceCode_MainMenu::SELECTION_QUICKMATCH},
        {"multiplayerCustomMatch", GHInterfaceCode_MainMenu::SELECTION_CUSTOMMATCH},
        {"rejoin", GHInterfaceCode_MainMenu::SELECTION_REJOIN},
        {"Singleplayer", GHInterfaceCode_MainMenu::SELECTION_IDLE},
        {"single", GHInterfaceCode_MainMenu::SELECTION_IDLE},
        {"exits", GHInterfaceCode_MainMenu::SELECTION_IDLE},
    };
    for (const auto& [key, selection] : cases)
    {
        // A new screen per row: the idle selection expected of the near misses must be their own
        // result and not one left by an earlier key.
        GHInterfaceCode_MainMenu screen;
        Call(screen, "buttonPushed", {key});
        EXPECT_EQ(screen.m_iSelection, selection) << key;
        EXPECT_EQ(screen.GetLastButton(), key) << "every key is remembered as the last button";
    }
}

TEST_F(MainMenuScreen, TheLastButtonSkipsMessageBoxReportsAndAnEmptyFocusClearsIt)
{
    GHTestReflection();
    GHInterfaceCode_MainMenu screen;
    Call(screen, "buttonPushed", {"options"});
    // This report arrives through the same callback as a real button, so the screen has to tell it
    // apart by its text; neither the last button nor the selection may change.
    Call(screen, "buttonPushed", {"xmessageboxcreatedx"});
    EXPECT_EQ(screen.GetLastButton(), "options");
    EXPECT_EQ(screen.m_iSelection, GHInterfaceCode_MainMenu::SELECTION_OPTIONS);
    Call(screen, "IntroComplete_WaitingForPressStart", {});
    EXPECT_TRUE(screen.m_bIntroComplete);
    EXPECT_EQ(screen.GetLastButton(), "options") << "the intro's report is no button";
    screen.FocusButton("");
    EXPECT_EQ(screen.GetLastButton(), "");
}

TEST_F(MainMenuScreen, AFailedRejoinSearchReturnsAPendingRejoinToIdle)
{
    GHTestReflection();
    GHInterfaceCode_MainMenu screen;
    Call(screen, "buttonPushed", {"rejoin"});
    ASSERT_EQ(screen.m_iSelection, GHInterfaceCode_MainMenu::SELECTION_REJOIN);
    // A count of 0 means that the search ended without a session. The pending selection has to be
    // taken back, or the menu would stay on a rejoin that cannot happen.
    screen.OnSessionsFound(0);
    EXPECT_EQ(screen.m_iSelection, GHInterfaceCode_MainMenu::SELECTION_IDLE);
    EXPECT_FALSE(screen.m_bRejoinShown);
    // Sessions found while idle offer rejoin and focus it, without joining.
    screen.OnSessionsFound(2);
    EXPECT_TRUE(screen.m_bRejoinShown);
    EXPECT_EQ(screen.GetLastButton(), "rejoin");
    EXPECT_EQ(screen.m_iSelection, GHInterfaceCode_MainMenu::SELECTION_IDLE);
    // The two sessions found above left the button shown and focused. An error withdraws the offer
    // and has to move the focus as well.
    screen.OnFindSessionError(6);
    EXPECT_FALSE(screen.m_bRejoinShown);
    EXPECT_EQ(screen.GetLastButton(), "singleplayer") << "the focus leaves the hidden button";
}

TEST(SingleplayerMenuScreen, OnlyTheExactKeysCountAndTheLaterOneWins)
{
    GHTestReflection();
    const std::vector<std::pair<std::vector<const char*>, int32_t>> cases = {
        {{"maps"}, GHInterfaceCode_SingleplayerMenu::ACTION_IDLE},
        {{"Back"}, GHInterfaceCode_SingleplayerMenu::ACTION_IDLE},
        {{"map"}, GHInterfaceCode_SingleplayerMenu::ACTION_MAP},
        {{"map", "back"}, GHInterfaceCode_SingleplayerMenu::ACTION_BACK},
    };
    for (const auto& [keys, action] : cases)
    {
        GHInterfaceCode_SingleplayerMenu screen;
        // Keys go in one callback each, so for "map" then "back" the second replaces the first.
        // The method name is arbitrary: this screen judges the argument alone.
        for (const char* key : keys)
            Call(screen, "anything", {key});
        EXPECT_EQ(screen.m_iAction, action) << keys.back();
    }
}

class CharSelectionScreen : public GHSessionTest
{
};

TEST_F(CharSelectionScreen, ARerollCostsABoonDownToNoneAndAlwaysAsksForThePerkScreen)
{
    GHPlayerData* profile = m_pSession->GetPlayerData();
    ASSERT_NE(profile, nullptr);
    // The boon count is unsigned, so taking one from 0 would wrap to 4294967295; it has to stay at
    // 0. The action is set in that case too, with nothing paid.
    for (const auto& [boons, left] : {std::pair<uint32_t, uint32_t>{0, 0}, {1, 0}, {3, 2}})
    {
        profile->m_uiNumBoons = boons;
        GHInterfaceCode_CharSelection screen;
        // The perk comes first and the class second; both are kept until OnPerksManaged clears
        // them.
        Call(screen, "reroll_perk", {"sample_evasion", "heroclass_Gunner_template"});
        EXPECT_EQ(profile->m_uiNumBoons, left) << boons;
        EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CharSelection::ACTION_REROLL_PERK);
        EXPECT_EQ(screen.GetRerollPerk(), "sample_evasion");
        EXPECT_EQ(screen.GetRerollClass(), "heroclass_Gunner_template");
        screen.OnPerksManaged();
        EXPECT_EQ(screen.GetRerollPerk(), "");
        EXPECT_EQ(screen.GetRerollClass(), "");
    }
}

TEST_F(CharSelectionScreen, ButtonKeysAreExactAndAnUnknownClassLeavesTheChoiceAlone)
{
    GHInterfaceCode_CharSelection screen;
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CharSelection::ACTION_IDLE);
    Call(screen, "buttonPushed", {"Back"});
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CharSelection::ACTION_IDLE);
    Call(screen, "buttonPushed", {"back"});
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CharSelection::ACTION_BACK);
    // The screen still holds ACTION_BACK here, so the idle action shows that this key resets an
    // earlier choice.
    Call(screen, "buttonPushed", {"nextChar"});
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CharSelection::ACTION_IDLE);
    // The class name is the second argument; the first repeats the method. An unknown name still
    // reports ACTION_SELECTED, so code acting on that cannot take a hero class for granted: the
    // session and the profile both hold null.
    Call(screen, "SelectCharacter", {"SelectCharacter", "no_such_class"});
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CharSelection::ACTION_SELECTED);
    EXPECT_EQ(m_pSession->GetPlayerHeroClass(0), nullptr);
    EXPECT_EQ(m_pSession->GetPlayerData()->m_pSelectedHeroClass, nullptr);
}

TEST(MainMenuState, TheBuildNumberComesFromTheFileBesideTheProgramOrIsZero)
{
    tScratchFolder folder;
    // The slash belongs to the path, because the file name is appended to it directly.
    const std::string path = folder.Path().string() + "/";
    EXPECT_EQ(GHGameStateInterface_MainMenu::ReadBuildNumber(path), 0u) << "no file";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next read. Opening the file again below empties it first, which leaves "build" as its whole
    // content.
    std::ofstream(path + GHGameStateInterface_MainMenu::kBuildFileName) << "1234\n";
    EXPECT_EQ(GHGameStateInterface_MainMenu::ReadBuildNumber(path), 1234u);
    std::ofstream(path + GHGameStateInterface_MainMenu::kBuildFileName) << "build";
    EXPECT_EQ(GHGameStateInterface_MainMenu::ReadBuildNumber(path), 0u) << "no number";
}
