// The screens' shared base, the message box and the loading screen, on the real interface process with
// the game's own movies (and an echo movie that reports every call it gets, for the exact values).
#include "FileManager/MXFileSystemInterface.h"
#include "GHNetworkTestSupport.h"
#include "Input/MXInputState.h"
#include "Interface/MXInterfaceProcess.h"
#include "Movie/MXMovie.h"
#include "ScratchFolder.h"
#include "ScriptedInputState.h"
#include "TestLog.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "projectdata/GHProjectData_Interface.h"

#include "EchoMovie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Every method a screen may call, echoed back as "echo" with the method's name and its arguments.
const char* const kEchoMovie = R"(<movie width="1280" height="720">
<script>
function echo(n, a) {
    if (a.length === 0) ExternalInterface.call("echo", n);
    else if (a.length === 1) ExternalInterface.call("echo", n, a[0]);
    else ExternalInterface.call("echo", n, a[0], a[1], a[2], a[3], a[4]);
}
function initBaseClass() { echo("initBaseClass", arguments); }
function enableMouse() { echo("enableMouse", arguments); }
function enableGamePad() { echo("enableGamePad", arguments); }
function enableGamepad() { echo("enableGamepad", arguments); }
</script></movie>)";

class EchoReceiver final : public MXInterfaceCallback
{
public:
    void OnCallback(const char*, const MXInterfaceValue* values, uint32_t count) override
    {
        std::string line = count ? values[0].m_strValue : "";
        for (uint32_t i = 1; i < count; ++i)
        {
            line += ' ';
            line += DescribeInterfaceValue(values[i]);
        }
        m_aCalls.push_back(line);
    }
    void ReceiveCallback(const char*, const char*) override {}
    std::vector<std::string> m_aCalls;
};

int32_t g_iDeviceKind = 0;

// The game's movies and the echo movie in a scratch data folder, found as the program finds them.
class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GHTestReflection();
        if (!MXFileSystemInterface::GetInstance())
            MXFileSystemInterface::DoOneTimeInit();
        m_pFiles = MXFileSystemInterface::GetInstance();
        m_pFiles->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot);
        const std::filesystem::path movies = MX_TEST_SOURCE_DIR "/data/import/common/interface";
        for (const char* name : {"interface_messagebox.gfx", "interface_loadingscreen.gfx"})
            std::filesystem::copy_file(movies / name,
                                       m_Scratch.File("import/common/interface/" + std::string(name)));
        std::ofstream(m_Scratch.File("import/common/interface/echo.gfx")) << kEchoMovie;
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_Scratch.EnginePath().c_str());
        m_pFiles->AddSearchPath(".\\", 0);
        g_iDeviceKind = 0;
        GHInterfaceCode::SetDeviceKindSource([] { return g_iDeviceKind; });
    }
    void TearDown() override
    {
        GHInterfaceCode::SetDeviceKindSource(nullptr);
        m_pFiles->RemoveSearchPath(".\\", 0);
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot.c_str());
    }
    MXInterface* Echo(EchoReceiver& receiver)
    {
        MXInterface* movie = m_Process.CreateInterface("echo.gfx", 0, 1, nullptr, 0);
        EXPECT_NE(movie, nullptr);
        if (movie)
            movie->RegisterCallback("echo", &receiver);
        return movie;
    }
    // The movie's text field at the path as the player reads it.
    static std::string Text(MXInterface* movie, const char* path)
    {
        std::string text;
        static_cast<MXMovieInstance*>(movie)->FindMovie()->GetText(path, false, text);
        return text;
    }
    static bool Visible(MXInterface* movie, const char* path)
    {
        tMovieDisplayInfo info;
        return static_cast<MXMovieInstance*>(movie)->FindMovie()->GetDisplayInfo(path, info) &&
               info.m_bVisible;
    }
    // A press and release of the named button, in window pixels of a 1920x1080 output.
    void Click(MXInterface* movie, const char* path)
    {
        m_Process.UpdateMovies(0.01f, 1920, 1080);
        MXMovie* runtime = static_cast<MXMovieInstance*>(movie)->FindMovie();
        tMovieDisplayInfo info;
        ASSERT_TRUE(runtime->GetDisplayInfo(path, info)) << path;
        double x = info.m_dX, y = info.m_dY;
        // Display info is relative to the parent: add the parents' places.
        std::string parent = path;
        while (parent.rfind('.') != std::string::npos)
        {
            parent.resize(parent.rfind('.'));
            tMovieDisplayInfo above;
            runtime->GetDisplayInfo(parent.c_str(), above);
            x += above.m_dX;
            y += above.m_dY;
        }
        const float px = float((x + 20.0) * 1.5), py = float((y + 20.0) * 1.5);
        runtime->HandleMouseButton(0, true, px, py);
        runtime->HandleMouseButton(0, false, px, py);
    }

    tScratchFolder m_Scratch;
    MXFileSystemInterface* m_pFiles = nullptr;
    std::string m_strSavedRoot;
    MXInterfaceProcess m_Process;
};

class TestScreen final : public GHInterfaceCode_MovieScreen
{
public:
    TestScreen() : GHInterfaceCode_MovieScreen({"buttonPushed", "echo"}) {}
    const MXTypeInfo* GetType() const override { return *GHInterfaceCode::GetStaticType(); }
    void OnCallback(const char*, const MXInterfaceValue*, uint32_t) override { ++m_iCalls; }
    int m_iCalls = 0;
};
} // namespace

TEST_F(ScreenTest, InitBaseClassSendsTheVersionStringTheSizeAndTwoZeros)
{
    EchoReceiver receiver;
    TestScreen screen;
    screen.SetInterface(Echo(receiver));
    screen.InitBaseClassWithSize(1920, 1080);
    // The screen's own registration hears the echo too; the test receiver sees the arguments.
    EXPECT_EQ(receiver.m_aCalls, std::vector<std::string>{"initBaseClass '4' 1920 1080 0 0"});
    receiver.m_aCalls.clear();
    screen.InitBaseClassWithScreenSize();
    EXPECT_EQ(receiver.m_aCalls, std::vector<std::string>{"initBaseClass '4' 1280 720 0 0"})
        << "the configured resolution's default without a session";
}

TEST_F(ScreenTest, AttachingReplacesOrReRegistersAndDetachingRemovesTheMovieOnce)
{
    EchoReceiver receiver;
    MXInterface* first = Echo(receiver);
    MXInterface* second = Echo(receiver);
    {
        TestScreen screen;
        screen.SetInterface(first);
        screen.SetInterface(first); // the same movie: registered again, nothing removed
        EXPECT_EQ(m_Process.GetInterfaces().size(), 2u);
        EXPECT_EQ(m_Process.GetPendingCount(), 0u);
        screen.SetInterface(second); // another: the first goes
        EXPECT_EQ(m_Process.GetInterfaces().size(), 1u);
        EXPECT_EQ(screen.GetInterface(), second);
        // The replaced movie no longer reaches the screen; the new one does.
        screen.InitBaseClassWithSize(1, 2);
        EXPECT_EQ(screen.m_iCalls, 1);
    }
    EXPECT_TRUE(m_Process.GetInterfaces().empty()) << "the destructor detached and removed the movie";
    EXPECT_EQ(m_Process.GetPendingCount(), 2u);

    // The guarded form leaves removal to the owner.
    MXInterface* third = Echo(receiver);
    TestScreen guarded;
    guarded.Init(third);
    guarded.DeInit();
    EXPECT_EQ(guarded.GetInterface(), nullptr);
    EXPECT_EQ(m_Process.GetInterfaces().size(), 1u);
    m_Process.RemoveInterface(third);
}

TEST_F(ScreenTest, GuardedAttachMisuseIsFatal)
{
    EchoReceiver receiver;
    MXInterface* movie = Echo(receiver);
    EXPECT_DEATH(
        {
            TestScreen screen;
            screen.Init(movie);
            screen.Init(movie);
        },
        "interface already initialized");
    EXPECT_DEATH(
        {
            TestScreen screen;
            screen.Init(nullptr);
        },
        "a screen must be set");
    EXPECT_DEATH(
        {
            TestScreen screen;
            screen.Init(movie);
            screen.DeInit();
            screen.DeInit();
        },
        "interface not initialized");
    EXPECT_DEATH(TestScreen().ReceiveCallback("a", "b"), "The method or operation is not implemented.");
}

TEST(ScreenKeys, ButtonKeysMatchOnlyWithEqualLength)
{
    struct
    {
        uint32_t m_ulKind;
        const char* m_szValue;
        bool m_bMatches;
    } const cases[] = {
        {MXInterfaceValue::KIND_STRING, "ok", true}, {MXInterfaceValue::KIND_STRING, "okay", false},
        {MXInterfaceValue::KIND_STRING, "o", false}, {MXInterfaceValue::KIND_STRING, "OK", false},
        {MXInterfaceValue::KIND_STRING, "", false},  {MXInterfaceValue::KIND_WSTRING, "ok", false},
    };
    for (const auto& c : cases)
    {
        MXInterfaceValue value;
        value.m_ulKind = c.m_ulKind;
        value.m_strValue = c.m_szValue;
        EXPECT_EQ(GHInterfaceCode::IsButtonKey(&value, 1, "ok"), c.m_bMatches) << c.m_szValue;
    }
    EXPECT_FALSE(GHInterfaceCode::IsButtonKey(nullptr, 0, "ok"));
}

TEST_F(ScreenTest, TheInputModeSwitchTellsTheMovieOnlyWhenTheDeviceChanges)
{
    struct
    {
        GHInterfaceCode::eInputModeVariant m_eVariant;
        std::vector<int32_t> m_aKinds;
        std::vector<std::string> m_aCalls;
    } const cases[] = {
        {GHInterfaceCode::INPUTMODE_A, {1, 1, 2, 0, 1}, {"enableMouse", "enableGamePad", "enableMouse"}},
        {GHInterfaceCode::INPUTMODE_B, {2, 2, 1, 0}, {"enableGamepad", "enableMouse"}},
        {GHInterfaceCode::INPUTMODE_C,
         {0, 2, 1, 1},
         {"enableMouse true", "enableMouse false", "enableMouse true"}},
    };
    for (const auto& c : cases)
    {
        EchoReceiver receiver;
        MXInterface* movie = Echo(receiver);
        // The stored kind starts at 0: a first "no device" sends only in variant C, and only after a change.
        int32_t last = c.m_eVariant == GHInterfaceCode::INPUTMODE_C ? -1 : 0;
        for (int32_t kind : c.m_aKinds)
        {
            g_iDeviceKind = kind;
            GHInterfaceCode::SwitchInputMode(last, movie, c.m_eVariant);
            EXPECT_EQ(last, kind);
        }
        EXPECT_EQ(receiver.m_aCalls, c.m_aCalls) << "variant " << c.m_eVariant;
        m_Process.RemoveInterface(movie);
    }
}

TEST_F(ScreenTest, AMessageBoxMadeByNameSwallowsInputUntilCreatedAndRecordsTheButtons)
{
    // The box as data names it, cloned from the prototype.
    GHProjectData_Interface definition;
    definition.m_strName = "interface_messagebox";
    definition.m_apCode.push_back(
        new GHProjectData_Core_InterfaceCodeRef(*GHInterfaceCode_Messagebox::GetStaticType()));
    MXReflectedDataType* type = nullptr;
    auto* box = static_cast<GHInterfaceCode_Messagebox*>(
        GHProjectData_Interface::CloneInterfaceCode("interface_messagebox", &type));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(type, GHInterfaceCode_Messagebox::GetReflectedDataType());
    EXPECT_EQ(box->m_iAnswer, 0);
    EXPECT_EQ(box->m_iShown, 0);

    box->CreateMovie();
    MXInterface* movie = box->GetInterface();
    ASSERT_NE(movie, nullptr);
    static_cast<MXMovieInstance*>(movie)->SetInputDelta(0.05f); // no frame clock here
    EXPECT_EQ(box->m_iShown, 1);
    EXPECT_EQ(static_cast<MXMovieInstance*>(movie)->GetDrawOrder(), 2u);
    box->CreateMovie();
    EXPECT_EQ(box->GetInterface(), movie) << "a second call keeps the movie";
    EXPECT_EQ(m_Process.GetInterfaces().size(), 1u);
    box->SetMessageBox("str_controller_disconnected_msg", ICON_ERROR, true, true, "", "str_Cancel");
    EXPECT_EQ(Text(movie, "box.message"), "str_controller_disconnected_msg");
    EXPECT_TRUE(Visible(movie, "box.icon.error"));
    EXPECT_FALSE(Visible(movie, "box.icon.waiting"));

    // Space before the movie has reported itself: consumed, nothing pressed.
    tScriptedInputState input;
    input.m_Keys[INPUTKEY_SPACE] = 0;
    EXPECT_TRUE(box->HandleInput(&input));
    EXPECT_FALSE(box->m_bCreated);
    EXPECT_EQ(box->m_iAnswer, 0);

    // Its first frame reports "messageboxcreated"; from then on the keys reach the movie.
    m_Process.UpdateMovies(0.05f, 1920, 1080);
    EXPECT_TRUE(box->m_bCreated);
    input.m_Keys[INPUTKEY_SPACE] = 2;
    box->HandleInput(&input);
    input.m_Keys[INPUTKEY_SPACE] = 0;
    box->HandleInput(&input);
    EXPECT_EQ(box->m_iAnswer, GHInterfaceCode_Messagebox::ANSWER_OK)
        << "space presses the focused first button";

    // The owner keeps the box and resets the answer; the pad's B and a click on the second button cancel.
    box->m_iAnswer = 0;
    input.m_Keys.clear();
    input.m_Buttons[BUTTON_B] = 0;
    box->HandleInput(&input);
    EXPECT_EQ(box->m_iAnswer, GHInterfaceCode_Messagebox::ANSWER_CANCEL);
    box->m_iAnswer = 0;
    Click(movie, "box.second");
    EXPECT_EQ(box->m_iAnswer, GHInterfaceCode_Messagebox::ANSWER_CANCEL);
    box->m_iAnswer = 0;
    Click(movie, "box.first");
    EXPECT_EQ(box->m_iAnswer, GHInterfaceCode_Messagebox::ANSWER_OK);

    // A key that only begins with "ok" is no button.
    box->m_iAnswer = 0;
    MXInterfaceValue okay;
    okay.m_ulKind = MXInterfaceValue::KIND_STRING;
    okay.m_strValue = "okay";
    box->OnCallback("buttonPushed", &okay, 1);
    EXPECT_EQ(box->m_iAnswer, 0);

    type->GetObjectConstructor()->Destroy(reinterpret_cast<void*&>(box));
    EXPECT_TRUE(m_Process.GetInterfaces().empty()) << "destroying the box removes its movie";
}

TEST_F(ScreenTest, TheMessageBoxIconTableAndABoxWithoutAMovie)
{
    const MXEnumConverterBase& icons = MXEnumConverter<eGHMessageboxIcons>::Get();
    EXPECT_STREQ(icons.GetString(ICON_WAITING), "icon_waiting");
    EXPECT_STREQ(icons.GetString(5), "[NONE]");
    EXPECT_STREQ(icons.GetString(6), "[ERROR]");

    // A movie that cannot load: the box warns, goes on and does not lock the player out.
    std::filesystem::remove(m_Scratch.File("import/common/interface/interface_messagebox.gfx"));
    MXTestLogInterface log;
    GHInterfaceCode_Messagebox broken;
    broken.CreateMovie();
    EXPECT_EQ(broken.GetInterface(), nullptr);
    broken.SetMessageBox("str_Loading", ICON_WAITING, false, false, "", "");
    EXPECT_TRUE(log.Contains("no interface added to the Messagebox"));
    tScriptedInputState input;
    EXPECT_FALSE(broken.HandleInput(&input));
}

TEST_F(ScreenTest, TheLoadingScreenShowsProgressTipAndItsOneButton)
{
    GHInterfaceCode_LoadingScreen screen;
    MXInterface* movie =
        m_Process.CreateInterface(GHInterfaceCode_LoadingScreen::kMovieName, 0, 1, nullptr, 0);
    ASSERT_NE(movie, nullptr);
    screen.SetInterface(movie);
    screen.SetProgress(0);
    screen.SetMission(3);
    screen.SetTip("Goop slows enemies and heroes alike.");
    screen.ShowTip(true);
    screen.SetProgress(42);
    screen.SetText("str_wait_for_all_players");
    EXPECT_EQ(Text(movie, "bar.percent"), "42%");
    EXPECT_EQ(Text(movie, "mission.number"), "3");
    EXPECT_TRUE(Visible(movie, "mission"));
    EXPECT_EQ(Text(movie, "tip.label"), "Goop slows enemies and heroes alike.");
    EXPECT_TRUE(Visible(movie, "tip"));
    EXPECT_EQ(Text(movie, "status"), "str_wait_for_all_players");
    EXPECT_FALSE(Visible(movie, "button"));

    // A client's cancel, shown once: a later "str_Play" changes nothing.
    screen.ShowButton("str_Cancel", true);
    screen.ShowButton("str_Play", true);
    EXPECT_TRUE(Visible(movie, "button"));
    EXPECT_EQ(Text(movie, "buttonLabel"), "str_Cancel");

    // Keys that merely look like the button's report are not it.
    for (const char* key : {"Cancel", "cancelled", "cance"})
    {
        MXInterfaceValue value;
        value.m_ulKind = MXInterfaceValue::KIND_STRING;
        value.m_strValue = key;
        screen.OnCallback("buttonPushed", &value, 1);
    }
    EXPECT_EQ(screen.m_iCancelRequested, 0);
    Click(movie, "button");
    EXPECT_EQ(screen.m_iCancelRequested, 1);
}

TEST_F(ScreenTest, TheLoadingScreenButtonAnswersThePadAndADisabledOneNothing)
{
    for (bool enabled : {false, true})
    {
        GHInterfaceCode_LoadingScreen screen;
        screen.SetInterface(
            m_Process.CreateInterface(GHInterfaceCode_LoadingScreen::kMovieName, 0, 1, nullptr, 0));
        ASSERT_NE(screen.GetInterface(), nullptr);
        static_cast<MXMovieInstance*>(screen.GetInterface())->SetInputDelta(0.05f);
        screen.ShowButton("str_Cancel", enabled);
        g_iDeviceKind = 2;
        tScriptedInputState input;
        input.m_Buttons[BUTTON_A] = 0;
        screen.HandleInput(&input);
        EXPECT_EQ(screen.m_iCancelRequested, enabled ? 1 : 0) << enabled;
    }
    m_Process.DestroyRemovedInterfaces();
    EXPECT_TRUE(m_Process.GetInterfaces().empty());

    // Without a movie every call warns and the screen goes on.
    MXTestLogInterface log;
    GHInterfaceCode_LoadingScreen bare;
    bare.SetProgress(10);
    bare.ShowButton("str_Cancel", true);
    EXPECT_TRUE(bare.m_bButtonShown);
    EXPECT_TRUE(log.Contains("no interface added to the loadingscreen"));
    tScriptedInputState input;
    EXPECT_FALSE(bare.HandleInput(&input));
}

// A program shutting down takes its interface process, and every movie in it, before its game states: a
// screen whose movie went that way lets go of it without touching it.
TEST_F(ScreenTest, AScreenOutlivingTheInterfaceProcessLetsItsMovieGoUntouched)
{
    auto process = std::make_unique<MXInterfaceProcess>();
    auto screen = std::make_unique<GHInterfaceCode_LoadingScreen>();
    screen->SetInterface(
        process->CreateInterface(GHInterfaceCode_LoadingScreen::kMovieName, 0, 1, nullptr, 0));
    ASSERT_NE(screen->GetInterface(), nullptr);
    process.reset();
    screen->ShowTip(false);
    screen.reset();
}
