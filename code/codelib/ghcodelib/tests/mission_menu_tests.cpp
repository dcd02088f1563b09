// The menus over and after a mission on the real interface process: the weapon comparison's rows, the won
// mission's reward pages, the pause menu's texts for each kind of session, and the options' resets and
// gamepad layouts. An echo movie reports every call a screen makes, with its values.
#include "FileManager/MXFileSystemInterface.h"
#include "GHNetworkTestSupport.h"
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "ScratchFolder.h"
#include "TestLog.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "interfacecode/GHInterfaceCode_OptionsMenu.h"
#include "interfacecode/GHInterfaceCode_PauseMenu.h"
#include "projectdata/GHEquipment.h"
#include "world/GHWorldNetworkRecords.h"

#include "EchoScreenTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Adds nothing to the base fixture. The TEST_F cases take from it Echo, which makes a movie for
// the listed method names, Key, which wraps a name as an interface value, the session, and m_Log,
// whose Of returns the recorded calls of one method as text with strings in single quotes.
class MissionMenuTest : public GHEchoScreenTest
{
};
} // namespace

// A plain TEST is enough, since CompareRows and DescribeEffects work on the shot values passed in
// and need neither a session nor a movie.
TEST(WeaponComparison, RowsCompareRoundedValuesWithRecoilInvertedAndTheRateUnrounded)
{
    GHWorld_ProjectileShotInfo current, candidate;
    // With 10 damage and one projectile on both sides, 2.2 against 2.0 shots gives 22 against 20
    // damage per second, while both rates round to 2. One pair of numbers so serves the "dps" and
    // the "rate_of_fire" row.
    current.m_fShotsPerSecond = 2.2f;
    candidate.m_fShotsPerSecond = 2.0f;
    current.m_fDamagePerShot = candidate.m_fDamagePerShot = 10.0f;
    current.m_uiNumProjectiles = candidate.m_uiNumProjectiles = 1;
    current.m_fRecoil = 5.0f;
    candidate.m_fRecoil = 3.0f;
    current.m_fRange = candidate.m_fRange = 100.2f;
    // Equal on both sides, so the range row turns on the two ranges alone.
    current.m_fPerkRangeMod = candidate.m_fPerkRangeMod = 1.0f;
    candidate.m_fRange = 100.4f; // rounds to the same 100
    current.m_fPrecision = 1.0f;
    candidate.m_fPrecision = 2.0f;

    const struct
    {
        // The part that was swapped. It has no say in which side is better; it only decides
        // whether a tied row is bright.
        GHWeaponComparison::ePart m_eChanged;
        // Counted from 1, so row 7 is read from index 6.
        uint32_t m_ulRow;
        const char* m_szAttribute;
        // 1 when the candidate is better, -1 when it is worse, 0 for a tie.
        int32_t m_iComparison;
        // 1.0 is bright, 0.5 dim. A row that differs is bright whichever part changed, as
        // precision is with the engine; a tied row needs its own part changed, the barrel for
        // range and the frame for projectile speed.
        double m_dEmphasis;
    } cases[] = {
        // 22 against 20 damage per second: worse.
        {GHWeaponComparison::PART_BARREL, 1, "dps", -1, 1.0},
        // 2.0 against 2.2 shots: worse although both round to 2.
        {GHWeaponComparison::PART_BARREL, 2, "rate_of_fire", -1, 1.0},
        // Less recoil is better.
        {GHWeaponComparison::PART_BARREL, 7, "recoil", 1, 1.0},
        // Equal after rounding: dim unless its own part changed.
        {GHWeaponComparison::PART_ENGINE, 6, "range", 0, 0.5},
        {GHWeaponComparison::PART_BARREL, 6, "range", 0, 1.0},
        {GHWeaponComparison::PART_ENGINE, 9, "precision", 1, 1.0},
        // Equal rates: bright only when the frame changed.
        {GHWeaponComparison::PART_ENGINE, 5, "projectile_speed", 0, 0.5},
        {GHWeaponComparison::PART_FRAME, 5, "projectile_speed", 0, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szAttribute + std::string(" changed part ") + std::to_string(c.m_eChanged));
        const auto rows = GHWeaponComparison::CompareRows(current, candidate, c.m_eChanged, false);
        // Has to stop the test on a mismatch, because the next line indexes by row number.
        ASSERT_EQ(rows.size(), 9u);
        const auto& row = rows[c.m_ulRow - 1];
        EXPECT_EQ(row.m_ulRow, c.m_ulRow);
        EXPECT_STREQ(row.m_szAttribute, c.m_szAttribute);
        EXPECT_EQ(row.m_iComparison, c.m_iComparison);
        EXPECT_EQ(row.m_dEmphasis, c.m_dEmphasis);
    }
    const auto rows =
        GHWeaponComparison::CompareRows(current, candidate, GHWeaponComparison::PART_ENGINE, false);
    EXPECT_DOUBLE_EQ(rows[1].m_dCandidate, 2.0) << "the candidate value goes unrounded";
    // The candidate is passed as both sides to force a tie in the rate, which the pair above
    // cannot give.
    const auto rates =
        GHWeaponComparison::CompareRows(candidate, candidate, GHWeaponComparison::PART_ENGINE, false);
    EXPECT_EQ(rates[1].m_iComparison, 0);
    EXPECT_EQ(rates[1].m_dEmphasis, 0.5) << "equal rates with the engine changed are dim";
    // The last argument set to true lights ties as well: the range row, dim at 0.5 in the table
    // with the engine changed, must now be 1.0 like the others.
    for (const auto& row :
         GHWeaponComparison::CompareRows(current, candidate, GHWeaponComparison::PART_ENGINE, true))
        EXPECT_EQ(row.m_dEmphasis, 1.0);

    GHWorld_ProjectileShotInfo plain;
    // A shot without elements or effects gives a dash, not an empty text.
    EXPECT_EQ(GHWeaponComparison::DescribeEffects(plain), "-");
    GHWorld_ProjectileShotInfo effects;
    // The element and the effects come from two separate masks. The expected text puts the element
    // first, then one name for each of the two effect bits, joined by " + ".
    effects.m_ulElementMask_Engine = 0x80; // piercing
    effects.m_ulEffectMask = 0x4 | 0x200;  // incendiary, the buff
    EXPECT_EQ(GHWeaponComparison::DescribeEffects(effects),
              "str_piercing + str_incendiary + str_buff_debuff");
}

TEST_F(MissionMenuTest, ThreeRewardsPageWithNextNextBackAndNoneContinuesAtOnce)
{
    GHInterfaceCode_SuccessfulMissionMenu screen;
    screen.SetInterface(Echo({"SetInfoData", "ShowWeaponData", "initBaseClass", "setLocale", "ClearQueue",
                              "StartQueue", "receivedFirstFrame"}));
    // A reference to the session's own list, so clearing it further down also empties what the
    // second screen reads.
    auto& rewards = m_pSession->GetMissionRewards();
    // Rewards without an item: the amount goes into the text, 10 becoming "10x
    // str_uncommon_reward", and the item panel stays hidden.
    for (int32_t amount : {10, 20, 30})
        rewards.push_back({nullptr, 1, amount});
    const MXInterfaceValue created = Key("uicreated"), back = Key("back");
    // The movie reports that it has been created, and the screen answers with the first page. This
    // has to come before the presses, as they advance from that page.
    screen.OnCallback("buttonPushed", &created, 1);
    for (int page = 0; page < 2; ++page)
    {
        // The movie sends the same "back" whether the button reads Next or Back; the screen
        // decides by the page it is on.
        screen.OnCallback("buttonPushed", &back, 1);
        EXPECT_EQ(screen.m_iPendingAction, 1) << "page " << page << " advances";
    }
    screen.OnCallback("buttonPushed", &back, 1);
    EXPECT_EQ(screen.m_iPendingAction, 0) << "back on the last page continues";
    const auto pages = m_Log.Of("SetInfoData");
    // One page on creation and one for each of the two advances. The third press leaves the screen
    // and must not send a fourth.
    ASSERT_EQ(pages.size(), 3u);
    // The label is "str_Next" while another page follows. The two numbers after it are the page,
    // counted from 1, and the number of pages.
    EXPECT_EQ(pages[0], "SetInfoData 'str_Next' 1 3 '' '10x str_uncommon_reward' 'uncommon' 0 ''");
    EXPECT_EQ(pages[1], "SetInfoData 'str_Next' 2 3 '' '20x str_uncommon_reward' 'uncommon' 0 ''");
    EXPECT_EQ(pages[2], "SetInfoData 'str_Back' 3 3 '' '30x str_uncommon_reward' 'uncommon' 0 ''");
    EXPECT_EQ(m_Log.Of("ShowWeaponData").size(), 3u);
    EXPECT_EQ(m_Log.Of("ShowWeaponData")[0], "ShowWeaponData false") << "no item: the panel is hidden";

    // No rewards: one page reading back, and back continues at once.
    rewards.clear();
    screen.SetInterface(nullptr); // a movie's calls reach the receivers of every movie
    GHInterfaceCode_SuccessfulMissionMenu empty;
    // The three pages of the first screen are still in the log and would spoil the count of one
    // below.
    m_Log.m_aCalls.clear();
    empty.SetInterface(Echo({"SetInfoData"}));
    empty.OnCallback("buttonPushed", &created, 1);
    ASSERT_EQ(m_Log.Of("SetInfoData").size(), 1u);
    // Without rewards the page reads 0 of 0 with empty texts, and the label is already "str_Back"
    // since nothing follows.
    EXPECT_EQ(m_Log.Of("SetInfoData")[0], "SetInfoData 'str_Back' 0 0 '' '' '' 1 ''");
    empty.OnCallback("buttonPushed", &back, 1);
    EXPECT_EQ(empty.m_iPendingAction, 0);
}

TEST_F(MissionMenuTest, AnItemWithoutVariantOrCategoryShowsTheTestIconAndHidesThePanel)
{
    GHInterfaceCode_SuccessfulMissionMenu screen;
    screen.SetInterface(Echo({"SetInfoData", "ShowWeaponData"}));
    auto item = std::make_shared<GHProjectData_EquipmentInstance>();
    item->m_eQuality = ITEMQUALITY_RARE;
    item->m_ulTier = 2;
    m_pSession->GetMissionRewards().push_back({item, 0, 0});
    // Called directly, without "uicreated", so the log holds what this one page sends.
    screen.ShowRewardPage();
    ASSERT_EQ(m_Log.Of("SetInfoData").size(), 1u);
    // Tier 2 reaches the movie as 3, and the quality as the word 'rare'. With a single reward the
    // first page is also the last, hence "str_Back".
    EXPECT_EQ(m_Log.Of("SetInfoData")[0], "SetInfoData 'str_Back' 1 1 '' '' 'rare' 3 'test_weapon.dds'");
    EXPECT_EQ(m_Log.Of("ShowWeaponData"), std::vector<std::string>{"ShowWeaponData false"});
}

TEST_F(MissionMenuTest, KillsOfCategoryZeroAreLeftOutAndTheLastKillSitsAtTheEnd)
{
    GHInterfaceCode_SuccessfulMissionMenu screen;
    screen.SetInterface(Echo({"ClearQueue", "DescribeEnemy", "StartQueue"}));
    // Pairs of time and category. The middle one has category 0 and must leave no trace; 1 and 4
    // come out as 'goblin' and 'boss'.
    for (const auto& kill : {std::pair<float, uint32_t>{0.0f, 1}, {2.0f, 0}, {4.0f, 4}})
    {
        GHGameSession_Datagram_P2S_MobDied record;
        record.m_fTime = kill.first;
        record.m_uiKillCategory = kill.second;
        // 12.7 arrives as 12: the fraction is cut off, where rounding would give 13.
        record.m_pfDamageTaken[1] = 12.7f;
        m_pSession->AddMobDeathRecord(record);
    }
    screen.DescribeEnemies();
    // The whole log is compared, so the order counts too: the queue is cleared before the first
    // enemy and started after the last. The kill at time 0 is placed at 0 and the last one, at
    // time 4, at 1.
    EXPECT_EQ(m_Log.m_aCalls, (std::vector<std::string>{"ClearQueue", "DescribeEnemy 0 'goblin' 0 12 0 0 0",
                                                        "DescribeEnemy 1 'boss' 0 12 0 0 0", "StartQueue"}));
}

TEST_F(MissionMenuTest, ThePauseMenuTellsAnOfflinePlayerHisProgressIsSavedInHisColour)
{
    GHInterfaceCode_PauseMenu screen;
    MXInterface* movie = Echo({"showHelp", "showAbortMission", "showInvite", "setColor", "setExitInfo",
                               "ClearData", "FillList", "UpdateStatusBar", "enableMouse", "initBaseClass"});
    m_pSession->GetPlayerData()->m_uiTutorialIndex = 3;
    // Attaching the movie and registering for its button calls are done by hand here, where the
    // other screens go through SetInterface. Without the registration the movie would have no
    // receiver for "buttonPushed".
    screen.AttachMovie(movie, true);
    movie->RegisterCallback("buttonPushed", &screen);
    screen.Refresh();
    EXPECT_EQ(m_Log.Of("showHelp"), std::vector<std::string>{"showHelp true"});
    EXPECT_EQ(m_Log.Of("showAbortMission"), std::vector<std::string>{"showAbortMission true"});
    EXPECT_EQ(m_Log.Of("showInvite"), std::vector<std::string>{"showInvite false"});
    // The colour is logged as a decimal number: 0x48 * 256 + 0xFF = 18432 + 255 = 18687.
    EXPECT_EQ(m_Log.Of("setColor"), std::vector<std::string>{"setColor 18687"}) << "0x0048FF";
    EXPECT_EQ(m_Log.Of("setExitInfo"),
              std::vector<std::string>{"setExitInfo 'str_are_you_sure' 'str_progress_will_be_saved'"});

    // The buttons' keys, exactly; "help" leaves the choice alone.
    const struct
    {
        const char* m_szKey;
        int32_t m_iAction;
    } keys[] = {{"resume", 3}, {"exit", 0}, {"options", 4}, {"abortmission", 1},
                {"invite", 5}, {"help", 5}, {"Resume", 5}};
    // The order of the keys matters, because one screen keeps its choice from row to row. "invite"
    // sets 5, so the 5 after "help" and "Resume" shows that neither touched it; the capital R
    // alone keeps "Resume" from matching.
    for (const auto& key : keys)
    {
        const MXInterfaceValue value = Key(key.m_szKey);
        screen.OnCallback("buttonPushed", &value, 1);
        EXPECT_EQ(screen.m_iPendingAction, key.m_iAction) << key.m_szKey;
    }
}

TEST_F(MissionMenuTest, OptionsKeepTheSlidersAndSwitchesInTheSettingsAndResetAPage)
{
    GHInterfaceCode_OptionsMenu screen;
    screen.SetInterface(Echo({"ShowMessageKeyboardBinding"}));
    GHPlayerConfigSettings* settings = m_pSession->GetConfigSettings();
    // Passes a method name and its values to the screen as a movie's call would. The values are
    // taken by copy, so the array lives until OnCallback returns.
    auto send = [&](const char* method, std::vector<MXInterfaceValue> values)
    { screen.OnCallback(method, values.data(), static_cast<uint32_t>(values.size())); };
    send("volumechanged", {Key("music"), GHInterfaceCode::UnsignedValue(40)});
    send("volumechanged", {Key("fx"), GHInterfaceCode::UnsignedValue(250)});
    send("buttonPushed", {Key("forcefeedback"), GHInterfaceCode::BoolValue(false)});
    // The switch is stored the other way round: showing undressed tiles means m_bOnlyDressedChunks
    // is false.
    send("buttonPushed", {Key("undressedtiles"), GHInterfaceCode::BoolValue(true)});
    EXPECT_EQ(settings->m_ulVolume_Modifier_Music, 40u);
    EXPECT_EQ(settings->m_ulVolume_Modifier_FX, 100u) << "clamped to the slider's range";
    EXPECT_FALSE(settings->m_bVibration);
    EXPECT_FALSE(settings->m_bOnlyDressedChunks);
    // The second value names the page to reset. "audio" takes the music from 40 to 75, and
    // "gameplay" turns both switches back on.
    send("buttonPushed", {Key("resetsettings"), Key("audio")});
    EXPECT_EQ(settings->m_ulVolume_Modifier_Music, 75u);
    send("buttonPushed", {Key("resetsettings"), Key("gameplay")});
    EXPECT_TRUE(settings->m_bVibration);
    EXPECT_TRUE(settings->m_bOnlyDressedChunks);

    // A capture starts on the named command and slot; unknown names fall back to 0 and "primary".
    send("keyboardmapping", {Key("Jump"), Key("secondary")});
    // "Jump" is command 5 and "secondary" is slot 1, both counted from 0.
    EXPECT_TRUE(screen.m_bWaitingForBinding);
    EXPECT_EQ(screen.m_ulBindingCommand, 5u);
    EXPECT_EQ(screen.m_ulBindingSlot, 1u);
    EXPECT_EQ(screen.m_ucBindingDevice, GHInterfaceCode_OptionsMenu::BINDING_KEYBOARD);
    // Sent while the first capture still waits, so the new one replaces it. The 0 and 0 that
    // follow differ from the 5 and 1 left before, which shows that unknown names are written as
    // the fallback and do not keep the old choice.
    send("controllermapping", {Key("Fly"), Key("fourth")});
    EXPECT_EQ(screen.m_ulBindingCommand, 0u);
    EXPECT_EQ(screen.m_ulBindingSlot, 0u);
    EXPECT_EQ(screen.m_ucBindingDevice, GHInterfaceCode_OptionsMenu::BINDING_GAMEPAD);
    EXPECT_EQ(m_Log.Of("ShowMessageKeyboardBinding").size(), 2u);

    send("buttonPushed", {Key("back")});
    EXPECT_EQ(screen.m_ulPendingAction, GHInterfaceCode_OptionsMenu::ACTION_LEAVE);
}

TEST_F(MissionMenuTest, SwitchingFromTheFreeLayoutKeepsItsEditsAndGamepadFreeBringsThemBack)
{
    GHInterfaceCode_OptionsMenu screen;
    GHPlayerConfigSettings* settings = m_pSession->GetConfigSettings();
    auto layout = [&](const char* name)
    {
        const MXInterfaceValue value = Key(name);
        screen.OnCallback("gamepadmapping", &value, 1);
    };
    // The first switch to the free layout must already leave usable bindings, with jump on B,
    // before anything has been edited.
    layout("gamepadfree");
    EXPECT_EQ(settings->m_eGamepadMode, GAMEPADMODE_FREE);
    ASSERT_NE(settings->m_pInputConfigCurrent_V2, nullptr);
    EXPECT_EQ(GHJumpButton(settings->m_pInputConfigCurrent_V2), BUTTON_B);
    // An edit made in the free layout (as a capture writes it into the current bindings).
    settings->m_pInputConfigCurrent_V2->m_apElementSets[0]->m_aElements[0].m_eButton = BUTTON_RIGHT_THUMB;
    // The screen has to store the free bindings before layout 2 overwrites the current ones;
    // otherwise the thumb button set above would be lost and the return below would not find it.
    layout("gamepad2");
    EXPECT_EQ(settings->m_eGamepadMode, GAMEPADMODE_2);
    // Y belongs to layout 2, so the edit is not carried over into it.
    EXPECT_EQ(GHJumpButton(settings->m_pInputConfigCurrent_V2), BUTTON_Y);
    layout("gamepadfree");
    EXPECT_EQ(GHJumpButton(settings->m_pInputConfigCurrent_V2), BUTTON_RIGHT_THUMB)
        << "the free edits are back";
    layout("gamepad4");
    EXPECT_EQ(settings->m_eGamepadMode, GAMEPADMODE_FREE) << "an unknown layout changes nothing";
}
