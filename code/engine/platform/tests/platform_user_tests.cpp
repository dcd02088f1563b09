/*
 * Covers the input and user services of the LAN platform: controllers, players, and the user saved
 * on disk. The input tests hand device messages straight to the service and watch what a listener
 * hears. The user tests put files below the Kelvaran folder of a scratch directory, start the
 * service on them and look at which user comes out. A restart is played by destroying the service
 * and making another on the same directory, so what survives must have come from the files, and
 * pointers into the old service end with it.
 */
#include "FatalSetting.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceUser.h"
#include "PlatformTestSupport.h"
#include "ScopedEnv.h"

#include <filesystem>
#include <memory>

namespace
{
// Keeps the id and whether the controller came or went, and not the controller itself, so that a
// whole sequence can be compared by value.
class MXRecordingListener final : public MXPlatfromServiceInput_Callback
{
public:
    void OnControllerConnected(MXPlatform_Controller* controller) override
    {
        m_aEvents.emplace_back(controller->GetId(), true);
    }
    void OnControllerDisconnected(MXPlatform_Controller* controller) override
    {
        m_aEvents.emplace_back(controller->GetId(), false);
    }
    std::vector<std::pair<uint64_t, bool>> m_aEvents;
};

// A controller made by hand, as the input service would make it.
MXRefPtr<MXPlatform_Controller> Pad(uint64_t id, bool connected, uint32_t kind = MX_CONTROLLER_KIND_GAMEPAD)
{
    // A new object each time, even for an id used before. The players test relies on this to show
    // that controllers are matched by id and not by address.
    return MXRefPtr<MXPlatform_Controller>(
        new MXPlatformController_SDL(id, static_cast<int32_t>(kind), MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                     0, connected, MX_CONTROLLER_NO_USER));
}
} // namespace

class PlatformInputTest : public PlatformTest
{
public:
    void SetUp() override
    {
        PlatformTest::SetUp();
        Initialize();
        // The message handlers used below are called on the LAN class, so the general interface is
        // cast down. The cast is unchecked and holds only while Initialize sets up the LAN input
        // service.
        m_pInput = static_cast<MXPlatformServiceInputLan*>(m_pServices->GetInputService());
        m_pInput->AddControllerListener(&m_Listener);
    }
    void Add(int32_t kind, int32_t provider, int32_t index, bool connected)
    {
        // Calls the handler directly, without an update in between: the listeners have been called
        // by the time this returns.
        MXPlatformServiceInputSDL_AddControllerMsg message;
        message.m_iKind = kind;
        message.m_iProvider = provider;
        message.m_iIndex = index;
        message.m_bConnected = connected;
        m_pInput->OnAddController(&message);
    }
    // Reports a change for a device announced before. Kind, provider and index together pick the
    // controller, so all three must match the values given to Add.
    void Status(int32_t kind, int32_t provider, int32_t index, bool connected)
    {
        MXPlatformServiceInputSDL_ControllerStatusChangedMsg message;
        message.m_iKind = kind;
        message.m_iProvider = provider;
        message.m_iIndex = index;
        message.m_bConnected = connected;
        m_pInput->OnControllerStatusChanged(&message);
    }

    MXPlatformServiceInputLan* m_pInput = nullptr;
    MXRecordingListener m_Listener;
};

TEST_F(PlatformInputTest, ControllersKeepTheirIdsAcrossReplugging)
{
    std::vector<MXRefPtr<MXPlatform_Controller>> none;
    // The count is returned as well as the list filled. With nothing announced it is 0 and the
    // list stays empty.
    EXPECT_EQ(m_pInput->GetControllers(none), 0u);
    EXPECT_TRUE(none.empty());

    Add(0, MX_CONTROLLER_PROVIDER_SDLJOYSTICK, 0, true);
    Add(1, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, false);
    Add(1, MX_CONTROLLER_PROVIDER_SDLJOYSTICK, 0, true); // same kind and index, other device value
    using tEvents = std::vector<std::pair<uint64_t, bool>>;
    // Ids are given in the order of announcement, from 0. A device announced as not connected also
    // reaches the listeners, through the disconnected callback.
    EXPECT_EQ(m_Listener.m_aEvents, (tEvents{{0, true}, {1, false}, {2, true}}));

    // The pad arrives, leaves and comes back: the same controller each time.
    m_Listener.m_aEvents.clear();
    Status(1, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true);
    Status(1, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, false);
    Status(1, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true);
    Status(1, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 3, true); // never announced: ignored
    EXPECT_EQ(m_Listener.m_aEvents, (tEvents{{1, true}, {1, false}, {1, true}}));
    EXPECT_TRUE(m_pInput->FindController(1)->IsConnected());
    EXPECT_EQ(m_pInput->FindController(2)->GetDeviceKind(), MX_CONTROLLER_KIND_GAMEPAD);
    // Looking up an unknown id gives null and makes no controller.
    EXPECT_EQ(m_pInput->FindController(9), nullptr);

    // Announced twice: two controllers, and a status change reaches the first.
    Add(1, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true);
    Status(1, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, false);
    EXPECT_FALSE(m_pInput->FindController(1)->IsConnected());
    EXPECT_TRUE(m_pInput->FindController(3)->IsConnected());

    std::vector<MXRefPtr<MXPlatform_Controller>> all;
    // Announced devices stay in the list after they disconnect: controller 1 is gone by now, and
    // there are still four, in the order of their ids.
    EXPECT_EQ(m_pInput->GetControllers(all), 4u);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3]->GetId(), 3u);
    EXPECT_EQ(all[0]->GetUser(), nullptr); // nobody is engaged on it
    EXPECT_FALSE(all[0]->ControllerQueryFirst());
    EXPECT_TRUE(all[0]->ControllerQueryFourth());
    MX_EXPECT_FATAL_THROWN(m_pInput->CreateRemoteController(), "Deprecated");
}

TEST_F(PlatformInputTest, AListenerMayRemoveItselfWhileItIsCalled)
{
    struct tLeaving final : MXPlatfromServiceInput_Callback
    {
        MXPlatformServiceInput* m_pInput = nullptr;
        int m_iCalls = 0;
        void OnControllerConnected(MXPlatform_Controller*) override
        {
            ++m_iCalls;
            // Changes the list of listeners while the service is calling through it. The service
            // has to cope with that: this one must not be called again, and the others must miss
            // nothing.
            m_pInput->RemoveControllerListener(this);
        }
        // Counted too, so a late call of either kind would push the total above 1.
        void OnControllerDisconnected(MXPlatform_Controller*) override { ++m_iCalls; }
    } leaving;
    leaving.m_pInput = m_pInput;
    m_pInput->AddControllerListener(&leaving);
    Add(1, 1, 0, true);
    Add(1, 1, 1, true);
    EXPECT_EQ(leaving.m_iCalls, 1);
    // The listener that stayed hears both controllers, including the one during whose announcement
    // the other left.
    EXPECT_EQ(m_Listener.m_aEvents.size(), 2u);
}

TEST_F(PlatformInputTest, TheFirstUpdateHandsTheControllersToTheUsersOnce)
{
    MXPlatformServiceUser* users = m_pServices->GetUserService();
    // Made before the first update, so that the handover below has a remote user to reach as well
    // as the local one.
    MXPlatform_User* remote = users->CreateRemoteUser(99, u"Bo");
    Add(0, 0, 0, true);
    Add(1, 1, 0, true);
    std::vector<MXRefPtr<MXPlatform_Controller>> held;
    users->GetLocalUser()->GetControllers(held);
    // Announcing a controller does not yet give it to any user; the first update does that.
    EXPECT_TRUE(held.empty());

    m_pServices->Update();
    users->GetLocalUser()->GetControllers(held);
    EXPECT_EQ(held.size(), 2u);
    held.clear();
    remote->GetControllers(held);
    // Both users hold the same two controllers: the handover does not divide them among the users.
    EXPECT_EQ(held.size(), 2u);

    // Comes after the handover. The next update does not repeat it, so the user stays at two
    // controllers although the service now knows three.
    Add(1, 1, 1, true);
    m_pServices->Update();
    held.clear();
    users->GetLocalUser()->GetControllers(held);
    EXPECT_EQ(held.size(), 2u);
}

TEST_F(PlatformTest, TheLocalUserIsMadeOnceAndKept)
{
    // Must be set before Initialize, which takes the name for a new user from the login.
    tScopedEnv login("USER", "ann");
    Initialize();
    MXPlatform_User* user = m_pServices->GetUserService()->GetLocalUser();
    const uint64_t id = user->GetUserId();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(user->GetDisplayName(), u"ann");
    EXPECT_EQ(user->GetOnlineId(), u"[NOT SUPPORTED]");
    EXPECT_EQ(user->GetSignInState(), MX_SIGNIN_STATE_SIGNED_IN);
    EXPECT_FALSE(user->IsRemoteUser());
    std::vector<MXPlatform_User*> friends;
    user->GetFriends(friends);
    EXPECT_TRUE(friends.empty());
    EXPECT_EQ(UserFolder(), m_Scratch.Path() / "Kelvaran" / std::to_string(id));

    // The next run is the same user, under any login.
    tScopedEnv other("USER", "bob");
    m_pServices.reset();
    m_pServices = std::make_unique<MXPlatformServiceLan>();
    Initialize();
    // The saved user wins over the login: the id and the name "ann" come back although USER now
    // says "bob".
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetUserId(), id);
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetDisplayName(), u"ann");
}

TEST_F(PlatformTest, AUserFileWrittenByHandIsReadAndABadOneReplaced)
{
    // The id is the largest that fits 64 bits, 2^64 - 1. The keys may come in either order, and an
    // unknown one is passed over.
    m_Scratch.Write("Kelvaran/user.txt", "name=Åsa\nid=18446744073709551615\nunknown=1\n");
    Initialize();
    MXPlatform_User* user = m_pServices->GetUserService()->GetLocalUser();
    EXPECT_EQ(user->GetUserId(), 18446744073709551615u);
    EXPECT_EQ(user->GetDisplayName(), u"Åsa");

    // A negative number, one past the largest id, digits followed by letters, and no text at all.
    // Each must be rejected as a whole: taking the leading digits of "12ab" would give user 12.
    for (const char* bad : {"id=-5\nname=x\n", "id=18446744073709551616\n", "id=12ab\n", "\x01\x02garbage"})
    {
        SCOPED_TRACE(bad);
        m_Scratch.Write("Kelvaran/user.txt", bad);
        m_pServices.reset();
        m_pServices = std::make_unique<MXPlatformServiceLan>();
        Initialize();
        const uint64_t made = m_pServices->GetUserService()->GetLocalUser()->GetUserId();
        // Which user results is left open here. It only has to be a real id, and the same one that
        // the file names afterwards.
        EXPECT_NE(made, 0u);
        // The new user is kept.
        EXPECT_NE(ReadText(m_Scratch.Path() / "Kelvaran/user.txt").find("id=" + std::to_string(made)),
                  std::string::npos);
    }
}

TEST_F(PlatformTest, AUserFileFromAnotherSystemOrDamagedKeepsItsUserOrIsKeptAside)
{
    // Edited on a system that ends lines in "\r\n": the same user, and a name without the '\r'.
    m_Scratch.Write("Kelvaran/user.txt", "id=4242\r\nname=Ann\r\n");
    Initialize();
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetUserId(), 4242u);
    EXPECT_EQ(m_pServices->GetProfile()->GetPersonaName(), "Ann");
    // Line ends of the other kind are no damage, so nothing is logged about them.
    EXPECT_EQ(m_Log.Count(""), 0);

    // A name with control characters is not taken; the user stays.
    m_Scratch.Write("Kelvaran/user.txt", "id=4242\nname=A\x07nn\n");
    m_pServices.reset();
    m_pServices = std::make_unique<MXPlatformServiceLan>();
    Initialize();
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetUserId(), 4242u);
    // The expected name is not fixed here, only that the control character has not come through.
    // The id on the line before it is still good and is used.
    EXPECT_EQ(m_pServices->GetProfile()->GetPersonaName().find('\x07'), std::string::npos);
    EXPECT_EQ(m_Log.Count("the name is empty, too long or holds control characters"), 1);

    // No usable id: said, the file kept for whoever can mend it, and the folder it stood for stays in use.
    const std::string damaged = "id=42x2\nname=Ann\n";
    m_Scratch.Write("Kelvaran/user.txt", damaged);
    m_pServices.reset();
    m_pServices = std::make_unique<MXPlatformServiceLan>();
    Initialize();
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetUserId(), 4242u);
    EXPECT_EQ(
        m_Log.Count("names no user folder of its own (id '42x2'): the user 4242 is kept in use, and the "
                    "file is kept as"),
        1);
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(m_Scratch.Path() / "Kelvaran"))
        if (entry.path().filename().string().rfind("user.txt.unreadable-", 0) == 0)
            kept.push_back(ReadText(entry.path()));
    EXPECT_EQ(kept, std::vector<std::string>{damaged});
}

TEST_F(PlatformTest, AUserFileWithAChangedDigitOrCutKeepsTheUserWhoseFolderItStoodFor)
{
    // Each user folder holds its user's name, so a damaged user file can be matched against both
    // the number and the name of a folder. Two folders are needed to show that the right one is
    // picked.
    m_Scratch.Write("Kelvaran/123456789/name.txt", "Ann\n");
    m_Scratch.Write("Kelvaran/987654321/name.txt", "Bea\n");
    const struct
    {
        const char* m_szFile;
        uint64_t m_uqExpected; // 0: a new user
        const char* m_szName;
        int m_iWarnings;
    } cases[] = {
        {"id=123456780\nname=Ann\n", 123456789, "Ann", 1}, // one digit changed
        {"id=987654\nname=Bea\n", 987654321, "Bea", 1},    // the id cut
        {"id=9876", 987654321, "Bea", 1},                  // cut before the name: the folder's name
        {"id=", 0, nullptr, 0},                            // nothing tells the two apart
        {"id=55\nname=Bea\n", 987654321, "Bea", 1},        // told by the name alone
        {"id=4444\nname=Zed\n", 4444, "Zed", 1},           // a whole id of a folder that went: its own
        {"id=123456789\nname=Ann\n", 123456789, "Ann", 0}, // whole: nothing said
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szFile);
        m_Scratch.Write("Kelvaran/user.txt", c.m_szFile);
        // The log runs on through all the cases, so the count from before the restart is needed to
        // see what this case added.
        const size_t warnings = static_cast<size_t>(m_Log.Count(MX_LOG_WARNING, ""));
        m_pServices.reset();
        m_pServices = std::make_unique<MXPlatformServiceLan>();
        Initialize();
        const uint64_t id = m_pServices->GetUserService()->GetLocalUser()->GetUserId();
        if (c.m_uqExpected == 0)
        {
            EXPECT_TRUE(id != 123456789 && id != 987654321);
            // Counts over the whole log so far and still finds one: none of the earlier cases gave
            // up and made a new user.
            EXPECT_EQ(m_Log.Count("holds no usable user id: a new user is made, and the file is kept as"), 1);
            // The new user's folder has to go, or the later cases would have a third folder to
            // match against and the final list would hold three ids.
            std::filesystem::remove_all(m_Scratch.Path() / "Kelvaran" / std::to_string(id));
            continue;
        }
        EXPECT_EQ(id, c.m_uqExpected);
        EXPECT_EQ(m_pServices->GetProfile()->GetPersonaName(), c.m_szName);
        EXPECT_EQ(UserFolder(), m_Scratch.Path() / "Kelvaran" / std::to_string(c.m_uqExpected));
        EXPECT_NE(ReadText(m_Scratch.Path() / "Kelvaran/user.txt").find("id=" + std::to_string(id)),
                  std::string::npos)
            << "mended for the next start";
        EXPECT_EQ(static_cast<size_t>(m_Log.Count(MX_LOG_WARNING, "")), warnings + c.m_iWarnings);
        // Removed for the same reason: this case made a folder for 4444.
        if (c.m_uqExpected == 4444)
            std::filesystem::remove_all(m_Scratch.Path() / "Kelvaran" / "4444");
    }
    // The folders were never replaced by new ones.
    EXPECT_EQ(m_pServices->GetProfile()->GetLocalUserIds(), (std::vector<uint64_t>{123456789, 987654321}));
}

// Two programs on one machine share the saved user and each plays its own (KELVARAN_USER_ID): the saved id
// then has no folder while theirs do, which is no damage of the file.
TEST_F(PlatformTest, AProgramPlayingAnotherUserLeavesTheSavedUserFileAsItIs)
{
    m_Scratch.Write("Kelvaran/1111/name.txt", "Ann\n");
    m_Scratch.Write("Kelvaran/user.txt", "id=777\nname=Ann\n");
    // Without this, the saved file would be a case for mending: 777 has no folder, and the name
    // Ann belongs to folder 1111.
    tScopedEnv other("KELVARAN_USER_ID", "2222");
    Initialize();
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetUserId(), 2222u);
    EXPECT_EQ(m_Log.Count(MX_LOG_WARNING, ""), 0);
    // Byte for byte as before: the id played in this run is not written into the file the programs
    // share.
    EXPECT_EQ(ReadText(m_Scratch.Path() / "Kelvaran/user.txt"), "id=777\nname=Ann\n");
}

TEST_F(PlatformTest, AUserFileWriteAKilledRunLeftBehindIsRemoved)
{
    // Process ids above the kernel's limit never run.
    m_Scratch.Write("Kelvaran/user.txt.tmp.999999999.0", "id=1\n");
    m_Scratch.Write("Kelvaran/user.txt", "id=77\nname=Ann\n");
    Initialize();
    // The id comes from the finished file. The leftover with id 1 is removed and not read as a
    // newer version.
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetUserId(), 77u);
    EXPECT_FALSE(std::filesystem::exists(m_Scratch.Path() / "Kelvaran/user.txt.tmp.999999999.0"));
}

TEST_F(PlatformTest, PlayersBindUsersToControllers)
{
    Initialize();
    MXPlatformServiceUser* users = m_pServices->GetUserService();
    MXPlatform_User* local = users->GetLocalUser();
    // Neither controller is known to the input service. One is disconnected and the other
    // connected, which is what the choice of the active controller depends on below.
    const MXRefPtr<MXPlatform_Controller> x = Pad(10, false);
    const MXRefPtr<MXPlatform_Controller> y = Pad(11, true);

    EXPECT_EQ(users->GetFirstActivePlayer(), nullptr);
    users->RemoveFirstActivePlayer(); // nothing to remove
    // A player needs both a user and a controller; with either missing, none is made and null is
    // returned.
    EXPECT_EQ(users->CreatePlayer(nullptr, x.get()), nullptr);
    EXPECT_EQ(users->CreatePlayer(local, nullptr), nullptr);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "cannot create a new platform player without a user"));

    // The caller owns the player it gets. The service keeps only a pointer to it, so every player
    // has to be taken out of the service before its owner goes, as happens further down.
    std::unique_ptr<MXPlatform_Player> first(users->CreatePlayer(local, x.get()));
    MXPlatform_User* remote = users->CreateRemoteUser(5, u"Bo");
    std::unique_ptr<MXPlatform_Player> second(users->CreatePlayer(remote, y.get()));
    EXPECT_EQ(first->IsActive(), 1);
    // Being primary goes to a player made while there is no active one, so the second does not get
    // it.
    EXPECT_EQ(second->IsActive(), 0);
    EXPECT_EQ(users->GetFirstActivePlayer(), first.get());
    EXPECT_EQ(users->FindPlayerForUser(remote), second.get());

    // A connected controller is preferred; with none connected, the first.
    first->AddController(y.get());
    EXPECT_EQ(first->GetActiveController(), y.get());
    EXPECT_TRUE(first->HasConnectedController());
    // Matched by id 11, although this object is a different one and says it is disconnected. What
    // remains is the disconnected controller 10, which is then the active one.
    first->RemoveController(Pad(11, false).get()); // another object with the same id
    EXPECT_EQ(first->GetActiveController(), x.get());
    EXPECT_FALSE(first->HasConnectedController());
    const MXRefPtr<MXPlatform_Controller> keyboard = Pad(12, true, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    first->AddController(keyboard.get());
    EXPECT_EQ(first->GetActiveController(), keyboard.get());
    // Asking for a kind narrows the choice first: the connected keyboard does not count, and the
    // gamepad is returned although it is disconnected.
    EXPECT_EQ(first->GetActiveControllerOfKind(MX_CONTROLLER_KIND_GAMEPAD), x.get());
    first->ClearControllers();
    EXPECT_EQ(first->GetActiveController(), nullptr);
    // Depends on the player's user alone and stays true without any controller.
    EXPECT_TRUE(first->HasSignedInUser());

    users->RemoveFirstActivePlayer();
    std::vector<MXPlatform_Player*> players;
    users->GetPlayers(players);
    EXPECT_EQ(players, std::vector<MXPlatform_Player*>{second.get()});
    // The next player while none is active is primary again.
    std::unique_ptr<MXPlatform_Player> third(users->CreatePlayer(local, x.get()));
    // The second player was there all along but was not moved up when the first left. The place
    // stayed empty until this one was made.
    EXPECT_EQ(third->IsActive(), 1);
    users->RemovePlayer(third.get());
    users->RemovePlayer(second.get());
}

TEST_F(PlatformTest, RemoteUsersAreReusedByIdAndListedAfterTheLocalUser)
{
    Initialize();
    MXPlatformServiceUser* users = m_pServices->GetUserService();
    MXPlatform_User* bo = users->CreateRemoteUser(5, u"Bo");
    // The same id gives the same object and not a second user, which the count of three below
    // confirms.
    EXPECT_EQ(users->CreateRemoteUser(5, u"Bo"), bo);
    MXPlatform_User* cy = users->CreateRemoteUser(6, u"Cy");
    EXPECT_TRUE(bo->IsRemoteUser());
    // Reading a statistic of a remote user is allowed and gives 0, even for a name never set.
    EXPECT_EQ(bo->GetUserStatAsSINT32("anything"), 0);
    std::vector<MXRefPtr<MXPlatform_User>> all;
    users->GetUsers(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].get(), users->GetLocalUser());
    EXPECT_EQ(all[1].get(), bo);
    EXPECT_EQ(all[2].get(), cy);
    MX_EXPECT_FATAL_THROWN(users->RegisterUserStat(), "The method or operation is not implemented.");
    MX_EXPECT_FATAL_THROWN(bo->IsAgeRestrictionActive(), "The method or operation is not implemented.");
}

// The account pick on the LAN moves the local user on to the next of the machine's user folders, by id:
// its name, folder and statistics, kept as the user of the next start. The listeners hear the pick on the
// next update, not inside the request; with no other local user the pick is cancelled. A name file that
// is not a usable name gives the default name.
TEST_F(PlatformTest, AnAccountPickSwitchesToTheNextLocalUserOrIsCancelledWithoutOne)
{
    struct tPicks final : MXPlatformServiceUser_Callback
    {
        void OnUserSignInChanged(MXPlatform_User*) override {}
        void OnUserSelected(MXPlatform_User* user) override { m_apPicks.push_back(user); }
        // A cancelled pick is stored as null, so it can be told from no call at all, which leaves
        // the list empty.
        std::vector<MXPlatform_User*> m_apPicks;
    } picks;
    tScopedEnv login("USER", "ann");
    m_Scratch.Write("Kelvaran/user.txt", "id=500\nname=ann\n");
    Initialize();
    MXPlatformServiceUser* users = m_pServices->GetUserService();
    MXPlatform_User* local = users->GetLocalUser();
    ASSERT_EQ(local->GetUserId(), 500u);
    EXPECT_EQ(ReadText(m_Scratch.Path() / "Kelvaran/500/name.txt"), "ann\n") << "the folder knows its user";
    users->AddCallback(&picks);

    users->RequestUserSelection(nullptr);
    EXPECT_TRUE(picks.m_apPicks.empty()) << "heard on the update";
    users->Update();
    ASSERT_EQ(picks.m_apPicks.size(), 1u);
    EXPECT_EQ(picks.m_apPicks[0], nullptr) << "the only local user: cancelled";
    EXPECT_EQ(local->GetUserId(), 500u);

    // Written while the service is running. The list of local users below includes these folders
    // without a restart.
    m_Scratch.Write("Kelvaran/42/name.txt", "Bea\r\n");
    m_Scratch.Write("Kelvaran/42/stats.txt", "stat kills 7\n");
    // The text is in two pieces because "bad" consists of hexadecimal digits: written in one, they
    // would be read as part of the escape.
    m_Scratch.Write("Kelvaran/9000/name.txt", "\x01"
                                              "bad");
    m_Scratch.Write("Kelvaran/notauser/name.txt", "Zed\n");
    // In rising order of id. The folder whose name is not a number is left out, whatever its name
    // file says.
    EXPECT_EQ(m_pServices->GetProfile()->GetLocalUserIds(), (std::vector<uint64_t>{42, 500, 9000}));
    // From 500 the next id up is 9000, then the pick wraps round to 42 and comes back to 500. The
    // name of 9000 holds a control character, so the default from the login, "ann", is used.
    const struct
    {
        uint64_t m_uqId;
        const char16_t* m_szName;
    } cycle[] = {{9000, u"ann"}, {42, u"Bea"}, {500, u"ann"}};
    for (const auto& step : cycle)
    {
        SCOPED_TRACE(step.m_uqId);
        picks.m_apPicks.clear();
        users->RequestUserSelection(nullptr);
        users->Update();
        ASSERT_EQ(picks.m_apPicks.size(), 1u);
        // The object stays the same and takes on the other user's id, name and folder, so pointers
        // to the local user held elsewhere remain valid but then speak of someone else.
        EXPECT_EQ(picks.m_apPicks[0], local) << "the local user stands for the picked one";
        EXPECT_EQ(local->GetUserId(), step.m_uqId);
        EXPECT_EQ(local->GetDisplayName(), step.m_szName);
        EXPECT_EQ(UserFolder(), m_Scratch.Path() / "Kelvaran" / std::to_string(step.m_uqId));
        EXPECT_NE(ReadText(m_Scratch.Path() / "Kelvaran/user.txt").find("id=" + std::to_string(step.m_uqId)),
                  std::string::npos)
            << "the next start is this user";
        // Only folder 42 has a statistics file with kills. The 0 for the others shows that nothing
        // is carried over from one user to the next.
        EXPECT_EQ(local->GetUserStatAsSINT32("kills"), step.m_uqId == 42 ? 7 : 0) << "its own statistics";
    }
    // The callback object is local to this test and ends before the service does, so the service
    // must not be left holding its address.
    users->RemoveCallback(&picks);
}
