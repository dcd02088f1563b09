// The way into a co-op game on the real interface process: the online menu's session texts, search, quick
// join and join by text; the matchmaking state's boxes and its cancelled create; the co-op lobby's local
// players on their own pads (a second pad joins, everyone readies, the first player starts or leaves), a
// client following its host's mission choice, and what a client's screen may not do. Matchmaking is a
// stand-in of the test's own that records the requests and answers when told; echo movies report every
// call a screen makes.
#include "GHCoopTestNetwork.h"
#include "Input/MXInputState.h"
#include "Movie/MXMovie.h"
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_Multiplayer.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCode_MultiplayerCharSelection.h"
#include "interfacecode/GHInterfaceCode_MultiplayerMenu.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHMissionTags.h"

#include "EchoMovieTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Matchmaking that records what it is asked and answers only when the test says so.
class tFakeMatchmaking final : public MXPlatformServiceMatchmaking
{
public:
    void Update() override {}
    // The request is recorded before the answer is chosen, so a refused one still shows up in
    // m_aiVisibility. The callback is kept just for MATCHMAKING_STARTED; after any other answer
    // m_pCreate stays as it was, and the caller has to act on the returned code alone.
    int32_t StartMultiplayerSessionAsync(int32_t visibility, uint32_t memberLimit,
                                         MXPlatformServices_Matchmaking_CreateSessionCallback* callback,
                                         int32_t skill) override
    {
        m_aiVisibility.push_back(visibility);
        m_ulMemberLimit = memberLimit;
        m_iSkill = skill;
        if (m_iCreateAnswer == MATCHMAKING_STARTED)
            m_pCreate = callback;
        return m_iCreateAnswer;
    }
    // Nothing is found yet when this returns: the test plays the service later by calling
    // OnSessionsFound on the screen. A second search replaces the callback of the first.
    // Restricted searches come through here too, so both kinds add to m_iSearches.
    int32_t FindMultiplayerSessionsAsync(MXPlatformMatchmaking_FindSessionsCallback* callback,
                                         int32_t skill) override
    {
        ++m_iSearches;
        m_iSkill = skill;
        m_pFind = callback;
        return MATCHMAKING_STARTED;
    }
    int32_t FindRestrictedSessionsAsync(MXPlatformMatchmaking_FindSessionsCallback* callback,
                                        int32_t skill) override
    {
        return FindMultiplayerSessionsAsync(callback, skill);
    }
    // The pointer leads into m_aFound itself, so a later AddFound may move the entry away from
    // under it. An index past the end gives null.
    const tFoundSessionInfo* GetFoundSession(uint32_t index) override
    {
        return index < m_aFound.size() ? &m_aFound[index] : nullptr;
    }
    int32_t JoinMultiplayerSessionAsync(uint32_t index,
                                        MXPlatformMatchmaking_JoinSessionCallback* callback) override
    {
        m_aiJoined.push_back(static_cast<int32_t>(index));
        m_pJoin = callback;
        return MATCHMAKING_STARTED;
    }
    // Counted before it is turned down, so a count of 0 proves that the screen never asked, not
    // that it asked and was refused.
    int32_t InvitePlayerToGame(MXPlatform_User*) override
    {
        ++m_iInvites;
        return MATCHMAKING_NOT_PRODUCED;
    }
    void SetInvitesAllowed(bool allowed) override { m_abInvitesAllowed.push_back(allowed); }
    void SetLobbyLimit(uint32_t) override {}
    int32_t GetLobbyLimit() override { return 4; }
    void SetJoinableRestricted(bool) override {}
    int32_t GetPlayerJoinState(MXPlatformNetworkPlayerHandle*) override { return 0; }
    MXPlatformNetworkSession* GetSession() override { return m_pSession; }
    // Drops the search and join callbacks and the session, but leaves m_pCreate alone. A pending
    // create is forgotten only through CancelCreateSession, which is what lets the cancelled
    // create test tell a real cancel from a mere leave. CloseSession ends here as well and counts
    // as a leave.
    void LeaveSession() override
    {
        ++m_iLeaves;
        m_pFind = nullptr;
        m_pJoin = nullptr;
        m_pSession = nullptr;
    }
    void CloseSession() override { LeaveSession(); }
    void RegisterGameInviteCallback(MXPlatformMatchmaking_GameInviteCallback*) override {}
    void UnregisterGameInviteCallback(MXPlatformMatchmaking_GameInviteCallback*) override {}
    bool HasPendingInvite() override { return false; }
    MXPlatform_User* GetInvitedUser() override { return nullptr; }
    void GetPersonaName(std::string& out) override { out = "player"; }
    void SetBuildNumber(int32_t) override {}
    // Cancels just for the object that asked: if another screen has started a search since, its
    // callback stays. CancelCreateSession keeps the same rule.
    void CancelFindSessions(MXPlatformMatchmaking_FindSessionsCallback* callback) override
    {
        if (m_pFind == callback)
            m_pFind = nullptr;
    }
    void CancelCreateSession(MXPlatformServices_Matchmaking_CreateSessionCallback* callback) override
    {
        if (m_pCreate == callback)
            m_pCreate = nullptr;
    }

    // The index is the size before the push, so the first game gets 0, the second 1, and m_iIndex
    // agrees with the position that GetFoundSession looks up.
    void AddFound(const char* name, uint32_t members, uint32_t limit)
    {
        tFoundSessionInfo info;
        info.m_iIndex = static_cast<int32_t>(m_aFound.size());
        info.m_strName = name;
        info.m_ulMembers = members;
        info.m_ulMemberLimit = limit;
        m_aFound.push_back(info);
    }

    int32_t m_iCreateAnswer = MATCHMAKING_STARTED;
    std::vector<int32_t> m_aiVisibility;
    uint32_t m_ulMemberLimit = 0;
    int32_t m_iSkill = 0;
    int32_t m_iSearches = 0;
    int32_t m_iInvites = 0;
    // One entry for each call, in order, so a test can check that the offer was made once and then
    // taken back, not merely how it ended.
    std::vector<bool> m_abInvitesAllowed;
    int32_t m_iLeaves = 0;
    std::vector<int32_t> m_aiJoined;
    std::vector<tFoundSessionInfo> m_aFound;
    MXPlatformNetworkSession* m_pSession = nullptr;
    // These three point at the screens under test and own nothing. The fake outlives the screens,
    // so a screen that goes while its request is pending has to cancel it first.
    MXPlatformServices_Matchmaking_CreateSessionCallback* m_pCreate = nullptr;
    MXPlatformMatchmaking_FindSessionsCallback* m_pFind = nullptr;
    MXPlatformMatchmaking_JoinSessionCallback* m_pJoin = nullptr;
};

// Buttons per controller; every other element is up.
class tPadsInputState final : public MXInputState
{
public:
    // The state stays until Clear or another Press of the same button, since AdvanceFrame does
    // nothing; a test that wants a new frame clears by hand. The tests use the default 0 for a
    // press of A and 2 for a released B, while whatever is not listed reads 3.
    void Press(MXPlatform_Controller* pad, eInputButton button, uint32_t state = 0)
    {
        m_Buttons[pad][button] = state;
    }
    void Clear() { m_Buttons.clear(); }
    void Reset() override {}
    // Looks up with find at both levels, because operator[] would insert entries and cannot be
    // used on a const map. A pad without entries and a button without an entry both read as up.
    uint32_t GetButtonState(const MXPlatform_Controller* controller, eInputButton button) const override
    {
        const auto pad = m_Buttons.find(controller);
        if (pad == m_Buttons.end())
            return 3;
        const auto found = pad->second.find(button);
        return found == pad->second.end() ? 3u : found->second;
    }
    float GetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl) const override { return 0.0f; }
    float GetDeltaTime() const override { return 0.0f; }
    uint32_t GetTimeStamp() const override { return 0; }
    void SetFrameInfo(float, uint32_t) override {}
    void AdvanceFrame() override {}
    void SetButton(const MXPlatform_Controller*, eInputButton, bool) override {}
    void SetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl, float, bool) override {}
    bool HasInput(const MXPlatform_Controller*) const override { return true; }
    void SetKey(const MXPlatform_Controller*, tInputKey, bool) override {}
    uint32_t GetKeyState(const MXPlatform_Controller*, tInputKey) const override { return 3; }
    uint32_t GetKeyStateAnyController(tInputKey) const override { return 3; }
    bool GetMousePosition(float*, const MXInputWindow*, bool) const override { return false; }
    void RegisterController(MXPlatform_Controller*) override {}
    void UnregisterController(const MXPlatform_Controller*) override {}
    void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const override { out = m_apPads; }

    // The pads that GetControllers reports. Press does not add to this list, so a test with a
    // second pad has to put it here as well as press its button.
    std::vector<MXRefPtr<MXPlatform_Controller>> m_apPads;
    // Keyed by plain pointers that keep no pad alive; the test holds the pads in its own MXRefPtr
    // for as long as it uses the input.
    std::map<const MXPlatform_Controller*, std::map<int32_t, uint32_t>> m_Buttons;
};

const std::vector<std::string> kMenuMethods = {"ClearServers", "AddServer", "initBaseClass", "enableMouse",
                                               "enableGamePad"};
const std::vector<std::string> kLobbyMethods = {"ShowReadyFlag",   "setPlayerNetworkInformation",
                                                "setPlayerOwner",  "SetPlayerName",
                                                "SetPlayerLevel",  "describeClass",
                                                "SetOwnPlayerID",  "handle",
                                                "AllowInvite",     "setServerView",
                                                "PlayerLeftShift", "PlayerRightShift",
                                                "initBaseClass",   "enableGamePad",
                                                "enableMouse"};

class MultiplayerScreensTest : public GHEchoMovieTest
{
protected:
    // The base set-up goes first, as the rest uses its m_Movies and m_pSession. The message box
    // movie is copied in so that boxes have a real text field for BoxText to read; copy_file
    // without options throws if the target exists, so the test's folder must not hold one yet.
    void SetUp() override
    {
        GHEchoMovieTest::SetUp();
        std::filesystem::copy_file(MX_TEST_SOURCE_DIR
                                   "/data/import/common/interface/interface_messagebox.gfx",
                                   m_Movies.File("import/common/interface/interface_messagebox.gfx"));
        // The service is set for the whole interface code, not for one screen, and points at a
        // member of this fixture. TearDown therefore takes it back before the fixture goes.
        GHInterfaceCode::SetMatchmakingService(&m_Matchmaking);
        // The sorting keys put gunner before brawler. The tests rely on it: a newly seated player
        // shows m_aClasses[0], and one step forward gives m_aClasses[1].
        m_aClasses[0].m_strName = "gunner";
        m_aClasses[0].m_fSortingKey = 1.0f;
        m_aClasses[1].m_strName = "brawler";
        m_aClasses[1].m_fSortingKey = 2.0f;
        for (GHProjectData_HeroClass& heroClass : m_aClasses)
            m_pSession->GetPlayerData()->m_pUnlockables->UnlockHeroClass(&heroClass);
    }
    // A failed ASSERT leaves the test body at once, so what has to be undone in any case is undone
    // here, while the members still exist. Just the tests that host or join have a network, hence
    // the check; the client test has already ended its own, so there End is called a second time.
    void TearDown() override
    {
        GHInterfaceCode::SetMatchmakingService(nullptr);
        m_pSession->SetSelectedMission(nullptr);
        if (m_pNetwork)
            m_pNetwork->End();
        GHEchoMovieTest::TearDown();
    }
    // The text a box's movie shows, as the player reads it.
    static std::string BoxText(GHInterfaceCode_Messagebox* box)
    {
        // A missing box or one without a movie gives an empty text, so a comparison fails with a
        // readable message where a null pointer would end the whole test run.
        std::string text;
        if (box && box->GetInterface())
            static_cast<MXMovieInstance*>(box->GetInterface())
                ->FindMovie()
                ->GetText("box.message", false, text);
        return text;
    }
    static MXInterfaceValue Number(double value) { return GHInterfaceCode::NumberValue(value); }
    static MXInterfaceValue Bool(bool value) { return GHInterfaceCode::BoolValue(value); }
    // A lobby with its echo movie, told that the movie is built.
    std::unique_ptr<GHInterfaceCode_MultiplayerCharSelection> Lobby()
    {
        // The lobby is prepared before it has a movie, and "uicreated" then tells it that the
        // movie is there. Whatever decides who gets seated, such as the session's returning flag
        // or a client's start position, has to be set before this helper is called.
        auto lobby = std::make_unique<GHInterfaceCode_MultiplayerCharSelection>();
        lobby->PrepareLobby();
        lobby->SetInterface(Echo(kLobbyMethods));
        const MXInterfaceValue created = Key("uicreated");
        lobby->OnCallback("uicreated", &created, 1);
        return lobby;
    }
    static MXRefPtr<MXPlatform_Controller> Pad(uint64_t id)
    {
        return MXRefPtr<MXPlatform_Controller>(new MXPlatformController_SDL(
            id, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true,
            MX_CONTROLLER_NO_USER));
    }

    tFakeMatchmaking m_Matchmaking;
    GHProjectData_HeroClass m_aClasses[2];
    std::unique_ptr<GHCoopTestNetwork> m_pNetwork;
    // The client's network is given a pointer to this peer. Members are destroyed in reverse
    // order, so the peer goes before m_pNetwork; TearDown ends the network while both are still
    // there.
    GHCoopTestPeer m_HostPeer{"host"};
};

// The count is not the member number but four minus the places still free. For 1 member of 2, one
// place is free, so 3 of 4 read as taken; for 1 of 8, seven are free and 4 - 7 = -3 is held at 0.
// The last name would be read as conversions if it were ever used as a printf format.
TEST_F(MultiplayerScreensTest, ASessionTextCountsThePlacesTakenOfFourAndKeepsTheNameAsPlainText)
{
    struct tCase
    {
        const char* m_szName;
        uint32_t m_ulMembers;
        uint32_t m_ulLimit;
        const char* m_szText;
    };
    const tCase cases[] = {
        {"Hostelle", 3, 4, "Hostelle (3/4)"},
        {"Bram", 1, 2, "Bram (3/4)"},
        {"Cora", 1, 8, "Cora (0/4)"}, // a lobby larger than the game's four never counts below zero
        {"%s%n", 1, 4, "%s%n (1/4)"},
    };
    for (const tCase& c : cases)
    {
        tFoundSessionInfo info;
        info.m_strName = c.m_szName;
        info.m_ulMembers = c.m_ulMembers;
        info.m_ulMemberLimit = c.m_ulLimit;
        EXPECT_EQ(GHInterfaceCode_MultiplayerMenu::FormatSessionText(info), c.m_szText) << c.m_szName;
    }
}

// One menu is taken through a quick join, a plain search and joins by text, so the expected lists
// grow from step to step: the 0 that the quick join puts in m_aiJoined is still there in the last
// check.
TEST_F(MultiplayerScreensTest, QuickJoinListsOneGameAndJoinsTheFirstAndAJoinTakesTheGameOfItsText)
{
    m_Matchmaking.AddFound("Ann", 1, 4);
    m_Matchmaking.AddFound("Bea", 2, 4);
    m_Matchmaking.AddFound("Cid", 3, 4);
    GHInterfaceCode_MultiplayerMenu menu;
    menu.SetInterface(Echo(kMenuMethods));

    const MXInterfaceValue quick = Key("quick");
    menu.OnCallback("buttonPushed", &quick, 1);
    ASSERT_EQ(m_Matchmaking.m_pFind, &menu);
    // The fake's m_iSkill starts at 0, so -1 can only have come from this search.
    EXPECT_EQ(m_Matchmaking.m_iSkill, -1);
    // The test answers in the service's place. It passes just the count, 3 for the three games
    // added above; the names and numbers in the list come from the fake's m_aFound. Though three
    // games are found, the quick join lists the first alone and asks to join index 0.
    menu.OnSessionsFound(3);
    EXPECT_EQ(m_Log.Of("ClearServers").size(), 1u);
    EXPECT_EQ(m_Log.Of("AddServer"), (std::vector<std::string>{"AddServer 'Ann (1/4)' '' '' ''"}));
    EXPECT_EQ(m_Matchmaking.m_aiJoined, (std::vector<int32_t>{0}));
    EXPECT_EQ(menu.m_iAction, GHInterfaceCode_MultiplayerMenu::ACTION_JOINING);

    // The join is never answered, so the action is put back by hand, and the log is emptied so
    // that the next count holds just the calls of the plain search.
    menu.m_iAction = GHInterfaceCode_MultiplayerMenu::ACTION_BROWSING;
    m_Log.m_aCalls.clear();
    const MXInterfaceValue refresh = Key("refresh");
    menu.OnCallback("buttonPushed", &refresh, 1);
    menu.OnSessionsFound(3);
    EXPECT_EQ(m_Log.Of("AddServer").size(), 3u);
    EXPECT_EQ(m_Matchmaking.m_aiJoined.size(), 1u) << "a plain search joins nothing";
    EXPECT_EQ(menu.m_iAction, GHInterfaceCode_MultiplayerMenu::ACTION_BROWSING);

    // A join without a text, with an empty one or with one no game has changes nothing.
    const std::vector<std::vector<MXInterfaceValue>> ignored = {
        {Key("join")}, {Key("join"), Key("")}, {Key("join"), Key("Dan (1/4)")}};
    // The value count differs from case to case: 1 for the join without a text, 2 for the others.
    // The menu must not read a second value that was not passed.
    for (const auto& values : ignored)
        menu.OnCallback("buttonPushed", values.data(), static_cast<uint32_t>(values.size()));
    EXPECT_EQ(m_Matchmaking.m_aiJoined.size(), 1u);
    // The game is found by the text its line shows. "Cid (3/4)" belongs to the third game added,
    // so index 2 joins the earlier 0 in the list.
    const MXInterfaceValue join[2] = {Key("join"), Key("Cid (3/4)")};
    menu.OnCallback("buttonPushed", join, 2);
    EXPECT_EQ(m_Matchmaking.m_aiJoined, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(menu.GetJoinTarget(), "Cid (3/4)");
    EXPECT_EQ(menu.m_iAction, GHInterfaceCode_MultiplayerMenu::ACTION_JOINING);
}

TEST_F(MultiplayerScreensTest, HostingWaitsInABoxARefusedRequestShowsItsErrorAndCancellingGoesBack)
{
    GHInterfaceCode_MultiplayerMenu menu;
    menu.SetInterface(Echo(kMenuMethods));
    const MXInterfaceValue host = Key("start_new_public");
    menu.OnCallback("buttonPushed", &host, 1);
    // A public game asks for visibility 0 and the private one further down for 2, both recorded in
    // the order of the requests.
    EXPECT_EQ(m_Matchmaking.m_aiVisibility, (std::vector<int32_t>{0}));
    EXPECT_EQ(m_Matchmaking.m_ulMemberLimit, 4u);
    ASSERT_NE(menu.GetMessageBox(), nullptr);
    EXPECT_EQ(BoxText(menu.GetMessageBox()), "str_creating_server");

    // The network is a member, not a local, because the game session goes on pointing at it after
    // the callback; TearDown ends it. The callback closes the waiting box and moves the menu on to
    // the selection.
    m_pNetwork = std::make_unique<GHCoopTestNetwork>(true, std::vector<GHCoopTestPeer*>{}, nullptr);
    m_Matchmaking.m_pCreate->OnSessionCreated(m_pNetwork.get());
    EXPECT_EQ(menu.m_iAction, GHInterfaceCode_MultiplayerMenu::ACTION_TO_SELECTION);
    EXPECT_EQ(menu.GetMessageBox(), nullptr);
    EXPECT_EQ(m_pSession->GetCoopSession().GetNetworkSession(), m_pNetwork.get()) << "the game session hosts";

    // A refused request is an error, not a wait that never ends.
    menu.m_iAction = GHInterfaceCode_MultiplayerMenu::ACTION_BROWSING;
    m_Matchmaking.m_iCreateAnswer = MXPlatformServiceMatchmaking::MATCHMAKING_ALREADY_RUNNING;
    const MXInterfaceValue hidden = Key("start_new_private");
    menu.OnCallback("buttonPushed", &hidden, 1);
    // The refused request is in the list too, as the fake records before it answers. No callback
    // will come for it, so the error box has to follow from the returned code.
    EXPECT_EQ(m_Matchmaking.m_aiVisibility, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(BoxText(menu.GetMessageBox()), "str_already_running");
    // 42 has no text of its own, so the box shows the general one.
    menu.OnJoinSessionError(42);
    EXPECT_EQ(BoxText(menu.GetMessageBox()), "[ERROR]");

    // The box's second button cancels: back to the main menu; its first only closes it.
    for (const auto& [answer, action] :
         {std::pair{GHInterfaceCode_Messagebox::ANSWER_OK, GHInterfaceCode_MultiplayerMenu::ACTION_BROWSING},
          std::pair{GHInterfaceCode_Messagebox::ANSWER_CANCEL, GHInterfaceCode_MultiplayerMenu::ACTION_BACK}})
    {
        // Each round opens a new box through an error, as the round before has closed its own. The
        // answer is written straight into the box and the input is empty, so it is the answer
        // alone that HandleInput acts on. OK comes first because it must leave the action at
        // browsing; after a cancel it would no longer be.
        menu.OnFindSessionError(MXPlatformServiceMatchmaking::MATCHMAKING_TIMEOUT);
        ASSERT_NE(menu.GetMessageBox(), nullptr);
        menu.GetMessageBox()->m_iAnswer = answer;
        tPadsInputState input;
        menu.HandleInput(&input);
        EXPECT_EQ(menu.GetMessageBox(), nullptr);
        EXPECT_EQ(menu.m_iAction, action);
    }
}

TEST_F(MultiplayerScreensTest, AQuickMatchFindingNoGameSaysSoAndACancelledCreateHearsNoLateAnswer)
{
    {
        GHGameStateInterface_MultiplayerMatchmaking search(true);
        search.OnEnter();
        EXPECT_EQ(search.GetMatchmakingState(), MATCHMAKING_SEARCHING);
        EXPECT_EQ(BoxText(search.GetMessageBox()), "str_Searching_for_Server");
        // No game found ends the search at once: the state fails and its box changes from the
        // waiting text to the error. It stays open until the player answers, and only the next
        // update closes the state.
        search.OnSessionsFound(0);
        EXPECT_EQ(search.GetMatchmakingState(), MATCHMAKING_FAILED);
        EXPECT_EQ(BoxText(search.GetMessageBox()), "str_no_session_running");
        // Late results of a search the state no longer runs change nothing.
        search.OnSessionsFound(2);
        EXPECT_TRUE(m_Matchmaking.m_aiJoined.empty());
        search.GetMessageBox()->m_iAnswer = GHInterfaceCode_Messagebox::ANSWER_OK;
        search.OnUpdate(0.0f);
        EXPECT_EQ(search.GetMatchmakingState(), MATCHMAKING_CLOSED);
        EXPECT_TRUE(search.IsFinished());
        search.OnExit();
    }
    // Taken after the search state has gone, because that state leaves sessions as well. The check
    // below needs at least two more: from 2 leaves, for example, 3 would not be enough.
    const int32_t leaves = m_Matchmaking.m_iLeaves;
    {
        GHGameStateInterface_MultiplayerMatchmaking create(false);
        create.OnEnter();
        EXPECT_EQ(create.GetMatchmakingState(), MATCHMAKING_CREATING);
        EXPECT_EQ(BoxText(create.GetMessageBox()), "str_creating_server");
        ASSERT_EQ(m_Matchmaking.m_pCreate, &create);
        // The answer only takes effect in OnUpdate, so the update has to come before OnExit. Since
        // leaving a session does not touch m_pCreate, finding it null afterwards proves that the
        // state cancelled its create under its own pointer.
        create.GetMessageBox()->m_iAnswer = GHInterfaceCode_Messagebox::ANSWER_CANCEL;
        create.OnUpdate(0.0f);
        create.OnExit();
    }
    EXPECT_EQ(m_Matchmaking.m_pCreate, nullptr) << "nobody is left to call back";
    EXPECT_GT(m_Matchmaking.m_iLeaves, leaves + 1) << "entering and closing both leave the platform session";

    // A refused create shows its error instead of a wait that never ends; a code past the table reads
    // "[ERROR]".
    m_Matchmaking.m_iCreateAnswer = MXPlatformServiceMatchmaking::MATCHMAKING_DUPLICATE_REQUEST;
    GHGameStateInterface_MultiplayerMatchmaking refused(false);
    refused.OnEnter();
    EXPECT_EQ(refused.GetMatchmakingState(), MATCHMAKING_FAILED);
    EXPECT_EQ(BoxText(refused.GetMessageBox()), "str_duplicate_request");
    refused.OnExit();
    // Both ends of the table are tried: -1 must not read in front of it, and 12 and 100 must not
    // read behind it, while 10 still has its own text.
    for (const int32_t code : {-1, 12, 100})
        EXPECT_STREQ(GHGameStateInterface_MultiplayerMatchmaking::GetErrorText(code), "[ERROR]") << code;
    EXPECT_STREQ(GHGameStateInterface_MultiplayerMatchmaking::GetErrorText(10),
                 "str_error_multiplayer_session_full");
}

TEST_F(MultiplayerScreensTest,
       ASecondPadJoinsTheFirstFreeSlotAndTheFirstPlayerStartsOnceEveryClassedSlotIsReady)
{
    // Seats the first pad in slot 0 before the lobby is built, so the lobby finds its first player
    // already there.
    tGHLocalPadPlayer first(*m_pServices, *m_pSession);
    auto lobby = Lobby();
    EXPECT_EQ(lobby->GetSlotClass(0), &m_aClasses[0]) << "the first player's column shows the first class";
    MXRefPtr<MXPlatform_Controller> second = Pad(2);
    tPadsInputState input;
    input.m_apPads = {first.m_pPad, second};

    // The second pad's A seats it in slot 1 and is taken for nothing else that frame.
    input.Press(second.get(), BUTTON_A);
    // HandleInput returns true for the frame in which a pad is seated, and false for the steps
    // below. Slot 1 must still not be ready: if the same press of A counted twice, a player would
    // be ready without having chosen a class.
    EXPECT_TRUE(lobby->HandleInput(&input));
    EXPECT_EQ(m_pSession->FindSlotOfController(second.get()), 1u);
    EXPECT_EQ(lobby->GetSlotClass(1), &m_aClasses[0]);
    EXPECT_FALSE(lobby->IsReady(1));

    // One frame of input: who presses what, and how both ready flags and the lobby's action must
    // stand after it.
    struct tStep
    {
        MXPlatform_Controller* m_pPad;
        eInputButton m_eButton;
        uint32_t m_ulState;
        bool m_bReady0, m_bReady1;
        int32_t m_iAction;
    };
    MXPlatform_Controller* one = first.m_pPad.get();
    MXPlatform_Controller* two = second.get();
    constexpr int32_t kNone = GHInterfaceCode_MultiplayerCharSelection::ACTION_NONE;
    // The rows build on each other, since the lobby carries its ready flags along; a row moved or
    // removed changes what the later ones expect. The first player's A has two meanings, decided
    // by the flags before the press: in the second row he is not ready and becomes so, in the last
    // both are and the game starts.
    const tStep steps[] = {
        {two, BUTTON_A, 0, false, true, kNone}, // another player's A only readies it
        {one, BUTTON_A, 0, true, true, kNone},  // not all were ready: the first player readies
        {two, BUTTON_A, 0, true, true, kNone},  // all ready: still only the first player starts
        {two, BUTTON_B, 2, true, false, kNone}, // B released un-readies
        {two, BUTTON_B, 2, true, false, kNone}, // and, not ready, does nothing for another player
        {one, BUTTON_A, 0, true, false, kNone}, // slot 1 is not ready: no start
        {two, BUTTON_A, 0, true, true, kNone},
        {one, BUTTON_A, 0, true, true, GHInterfaceCode_MultiplayerCharSelection::ACTION_START},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const tStep& step = steps[i];
        // Without this the button of the step before would still read as pressed and the lobby
        // would see two players act in one frame.
        input.Clear();
        input.Press(step.m_pPad, step.m_eButton, step.m_ulState);
        EXPECT_FALSE(lobby->HandleInput(&input)) << i;
        lobby->Update(0.016f);
        EXPECT_EQ(lobby->IsReady(0), step.m_bReady0) << i;
        EXPECT_EQ(lobby->IsReady(1), step.m_bReady1) << i;
        EXPECT_EQ(lobby->m_iAction, step.m_iAction) << i;
    }

    // The first player's B while not ready leaves the lobby.
    lobby->m_iAction = kNone;
    input.Clear();
    // Both players are ready after the last step, so it takes two releases: the first only takes
    // back the first player's readiness, the second finds him not ready and leaves.
    input.Press(one, BUTTON_B, 2);
    lobby->HandleInput(&input);
    input.Clear();
    input.Press(one, BUTTON_B, 2);
    lobby->HandleInput(&input);
    EXPECT_EQ(lobby->m_iAction, GHInterfaceCode_MultiplayerCharSelection::ACTION_BACK);
    // The guest's column empties when it goes.
    ASSERT_TRUE(m_pSession->RemoveUIPlayer(1));
    // Removing the player from the session and emptying his column are two calls; the class and
    // the ready flag are checked after both.
    lobby->ClearPlayer(1);
    EXPECT_EQ(lobby->GetSlotClass(1), nullptr);
    EXPECT_FALSE(lobby->IsReady(1));
}

// A group sent back to the lobby by the results or the pause menu finds its players where they sat, with the
// classes they played; a lobby entered afresh seats the first player alone.
TEST_F(MultiplayerScreensTest, ALobbyEnteredAgainAfterAMissionKeepsItsPlayersAndTheirClasses)
{
    tGHLocalPadPlayer first(*m_pServices, *m_pSession);
    MXRefPtr<MXPlatform_Controller> second = Pad(2);
    {
        auto lobby = Lobby();
        tPadsInputState input;
        input.m_apPads = {first.m_pPad, second};
        input.Press(second.get(), BUTTON_A);
        lobby->HandleInput(&input);
        ASSERT_EQ(m_pSession->FindSlotOfController(second.get()), 1u);
        // The values are the step and then the slot: one class forward in slot 1, from gunner to
        // brawler. The new lobby's default is gunner, so finding brawler there later shows that
        // the class was kept and not chosen afresh.
        const MXInterfaceValue brawler[3] = {Key("showNewChar"), Number(1), Number(1)};
        lobby->OnCallback("buttonPushed", brawler, 3);
        ASSERT_EQ(lobby->GetSlotClass(1), &m_aClasses[1]);
    }
    // The returning case has to come first: entering afresh removes the second player, and after
    // that there would be nobody left to keep.
    for (const bool returning : {true, false})
    {
        SCOPED_TRACE(returning ? "sent back" : "afresh");
        m_pSession->SetReturningToSelection(returning);
        auto lobby = Lobby();
        EXPECT_EQ(m_pSession->FindSlotOfController(first.m_pPad.get()), 0u);
        EXPECT_EQ(m_pSession->FindSlotOfController(second.get()), returning ? 1u : GHGameSession::kNoSlot);
        EXPECT_EQ(lobby->GetSlotClass(1), returning ? &m_aClasses[1] : nullptr);
        EXPECT_EQ(lobby->GetSlotClass(0), &m_aClasses[0]);
    }
    m_pSession->SetReturningToSelection(false);
}

TEST_F(MultiplayerScreensTest, AReadyClientFollowsTheHostsMissionChoiceAndMayNotStartInviteOrAddPlayers)
{
    tGHLocalPadPlayer first(*m_pServices, *m_pSession);
    m_pNetwork =
        std::make_unique<GHCoopTestNetwork>(false, std::vector<GHCoopTestPeer*>{&m_HostPeer}, &m_HostPeer);
    m_pSession->JoinAsClient(m_pNetwork.get());
    GHGameSession_Datagram_S2P_PlayerStartPosition start;
    start.m_ulIndex = 2;
    // The host gives the client index 2. With 0 the test could not tell a lobby that uses the
    // client's own slot from one that simply takes the first.
    m_pNetwork->Deliver(&m_HostPeer, start);
    ASSERT_EQ(m_pSession->GetLocalPlayerIndex(), 2u);
    auto lobby = Lobby();
    EXPECT_EQ(lobby->GetSlotClass(2), &m_aClasses[0]) << "a client's own column is its slot's";

    // Neither a start, an invitation nor a second pad is a client's to give.
    const MXInterfaceValue startGame = Key("startgame");
    const MXInterfaceValue invite = Key("invite");
    lobby->OnCallback("buttonPushed", &startGame, 1);
    lobby->OnCallback("buttonPushed", &invite, 1);
    EXPECT_EQ(lobby->m_iAction, GHInterfaceCode_MultiplayerCharSelection::ACTION_NONE);
    EXPECT_EQ(m_Matchmaking.m_iInvites, 0);
    MXRefPtr<MXPlatform_Controller> second = Pad(2);
    tPadsInputState input;
    input.m_apPads = {first.m_pPad, second};
    input.Press(second.get(), BUTTON_A);
    EXPECT_FALSE(lobby->HandleInput(&input));
    EXPECT_EQ(m_pSession->FindSlotOfController(second.get()), GHGameSession::kNoSlot);
    ASSERT_NE(lobby->GetMessageBox(), nullptr);
    EXPECT_EQ(BoxText(lobby->GetMessageBox()), "str_error_lobby_add_player_client");
    // The refusal opens a box, and it is answered and cleared by an update before the test goes
    // on, so that the readiness check starts without one.
    lobby->GetMessageBox()->m_iAnswer = GHInterfaceCode_Messagebox::ANSWER_OK;
    lobby->Update(0.016f);
    EXPECT_EQ(lobby->GetMessageBox(), nullptr);

    // Ready, the client waits for the host's choice and follows it in the next update.
    const MXInterfaceValue ready[3] = {Key("SetReady"), Bool(true), Number(2)};
    // The values are the readiness and then the slot. Being ready alone moves nothing: no mission
    // has been chosen yet, so the action stays at none after the update.
    lobby->OnCallback("buttonPushed", ready, 3);
    lobby->Update(0.016f);
    EXPECT_EQ(lobby->m_iAction, GHInterfaceCode_MultiplayerCharSelection::ACTION_NONE);
    // The type is compared before the cast, as the list holds records of different kinds. Slot,
    // readiness and class must all be right in one and the same record; an earlier one sent before
    // the player was ready does not count.
    bool sentReady = false;
    for (const tGHCoopSent& sent : m_pNetwork->m_aSent)
        if (sent.m_pType == GHGameSession_Datagram_P2S_HeroClassInfo::GetReflectedDataType())
        {
            const auto* record = static_cast<const GHGameSession_Datagram_P2S_HeroClassInfo*>(sent.m_pObject);
            sentReady |= record->m_ulPlayerIndex == 2 && record->m_bPlayerIsReady &&
                         record->m_pHeroClass == &m_aClasses[0];
        }
    EXPECT_TRUE(sentReady) << "the host hears of the client's class and readiness";
    MXProjectData_Core_Raw_ActorWorld world;
    world.m_strName = "mission_world";
    GHGameSession_Datagram_S2P_MissionStarted chosen;
    chosen.m_pMission = new tMissionInstance;
    chosen.m_pMission->m_pMission = &world;
    // Delivery only stores the choice in the session; the lobby notices it in its next Update,
    // which is why the action is checked after that call.
    m_pNetwork->Deliver(&m_HostPeer, chosen);
    ASSERT_NE(m_pSession->GetSelectedMission(), nullptr);
    lobby->Update(0.016f);
    EXPECT_EQ(lobby->m_iAction, GHInterfaceCode_MultiplayerCharSelection::ACTION_FOLLOW_HOST);

    // A movie naming a slot past the four changes nothing.
    lobby->m_iAction = GHInterfaceCode_MultiplayerCharSelection::ACTION_NONE;
    const MXInterfaceValue farSlot[3] = {Key("showNewChar"), Number(1), Number(7)};
    // 7 lies well past the slots 0 to 3, and the 4 used next is the first number past them, where
    // a check off by one would show. Slot 2 must keep its class and readiness.
    lobby->OnCallback("buttonPushed", farSlot, 3);
    const MXInterfaceValue farReady[3] = {Key("SetReady"), Bool(false), Number(4)};
    lobby->OnCallback("buttonPushed", farReady, 3);
    EXPECT_TRUE(lobby->IsReady(2));
    EXPECT_EQ(lobby->GetSlotClass(2), &m_aClasses[0]);
    // The selected mission points at the local world, so the selection is dropped before the test
    // body ends and takes world with it.
    m_pSession->SetSelectedMission(nullptr);
    lobby.reset();
    // Offline again before the local player goes: a client's slot 0 is not its player's.
    m_pNetwork->End();
}
} // namespace

// The lobby screen offers invitations while it is up and takes the offer back as it goes, and leaving it
// ends the group's way back to it.
TEST_F(MultiplayerScreensTest, TheLobbyStateAllowsInvitesWhileItIsUpAndEndsTheReturnToIt)
{
    const MXRefPtr<GHGameStateInterface_MultiplayerCharSelection> lobby(
        new GHGameStateInterface_MultiplayerCharSelection());
    // Set before entering, so the last check can show that it is OnExit that ends the return;
    // without it the flag might have been false all along.
    m_pSession->SetReturningToSelection(true);
    lobby->OnEnter();
    EXPECT_EQ(m_Matchmaking.m_abInvitesAllowed, std::vector<bool>{true});
    lobby->OnExit();
    EXPECT_EQ(m_Matchmaking.m_abInvitesAllowed, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m_pSession->IsReturningToSelection());
}
