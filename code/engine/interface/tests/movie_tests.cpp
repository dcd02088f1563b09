/*
 * Tests the movie engine below the interface layer: XML text is loaded into a definition,
 * instances are created from it, and then scripts, timelines, input and drawing are driven through
 * the instance. Data goes in by Invoke, member and text setters, mouse and key events and Advance;
 * it comes out as results, handler calls, warnings and captures of draw items. The fixture shares
 * one panel movie, whose positions and line numbers many expectations are calculated from.
 * Separate tests cover text conversion, the recorder that stands in for a movie, a sample file on
 * disk and the script heap.
 */
#include "Movie/MXMovie.h"
#include "Movie/MXMovieHeap.h"
#include "Movie/MXMovieRecorder.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Copies the characters without a terminating zero, so the loader has to go by the length. Empty
// text gives an empty vector.
std::vector<uint8_t> MovieBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct tRecordedCall
{
    std::string m_strMethod;
    std::vector<MXMovieValue> m_aValues;
};

// Stores typed calls and commands in two lists. The order within a list is kept, but the order
// between a call and a command is not.
class MovieCallRecorder : public MXMovieCallHandler
{
public:
    void OnExternalInterfaceCall(MXMovie&, const char* method, const MXMovieValue* values,
                                 uint32_t count) override
    {
        // The values arrive as a pointer and a count, so they are copied to be read after the
        // script call has ended.
        m_aCalls.push_back({method, std::vector<MXMovieValue>(values, values + count)});
    }
    void OnFSCommand(MXMovie&, const char* command, const char* argument) override
    {
        m_aCommands.emplace_back(std::string(command) + "|" + argument);
    }
    std::vector<tRecordedCall> m_aCalls;
    std::vector<std::string> m_aCommands;
};

const char* const kPanelMovie = R"(<movie width="640" height="360" framerate="10">
  <library>
    <symbol name="Row"><text name="label" width="100" height="20">row</text></symbol>
  </library>
  <clip name="panel" x="100" y="50">
    <image name="back" width="400" height="200" color="#203040C0"/>
    <text name="title" x="10" y="10" width="380" height="30" size="24">TITLE</text>
    <button name="ok" x="150" y="140" width="100" height="40" color="#406080" label="OK"/>
    <clip name="spinner" x="10" y="150" frames="4">
      <image width="20" height="20"/>
      <key frame="1" x="10"/>
      <key frame="4" x="40"/>
      <label name="far" frame="4"/>
    </clip>
  </clip>
  <script><![CDATA[
function SetTitle(t) { panel.title.text = t; return 7; }
function Echo() { ExternalInterface.call("echo", 5, "five", true, 2.5, panel.ok); }
function Throw() {
  undefinedFunction();
}
panel.ok.onRelease = function() { ExternalInterface.call("buttonPushed", "ok"); };
_root.onKeyDown = function(code) { fscommand("key", "" + code); };
]]></script>
</movie>)";

class MovieTest : public ::testing::Test
{
protected:
    // Loads the text under the fixed name "panel.gfx", which the expected warnings begin with, and
    // returns null if loading fails. A second call replaces m_pDefinition. Tests change
    // m_Environment before calling this; only the call handler is set here.
    std::unique_ptr<MXMovie> Make(const char* text = kPanelMovie)
    {
        m_Environment.m_pCallHandler = &m_Calls;
        m_pDefinition = MXMovieDefinition::Load("panel.gfx", MovieBytes(text), m_Environment);
        if (!m_pDefinition)
            return nullptr;
        return m_pDefinition->CreateInstance(m_Environment);
    }
    MXTestLogInterface m_Log;
    MovieCallRecorder m_Calls;
    MXMovieEnvironment m_Environment;
    std::shared_ptr<MXMovieDefinition> m_pDefinition;
};
} // namespace

TEST_F(MovieTest, MethodsRunWithTypedArgumentsAndCallsOutArriveTypedAndInOrder)
{
    auto movie = Make();
    ASSERT_TRUE(movie);
    MXMovieValue result;
    const MXMovieValue title = MXMovieValue::String("Hello");
    // The argument travels into the script and the 7 comes back as an integer, although script
    // numbers have no separate integer type.
    EXPECT_TRUE(movie->Invoke("_root", "SetTitle", &title, 1, &result));
    EXPECT_EQ(result.m_eType, MXMovieValue::TYPE_INT);
    EXPECT_EQ(result.m_slValue, 7);
    std::string text;
    ASSERT_TRUE(movie->GetText("panel.title", false, text));
    EXPECT_EQ(text, "Hello");

    // A missing method and a missing object on the path both give false, with no result to read.
    EXPECT_FALSE(movie->Invoke("_root", "NoSuchMethod", nullptr, 0));
    EXPECT_FALSE(movie->Invoke("panel.missing", "SetTitle", &title, 1));

    // An empty path means the root, just as "_root" does.
    ASSERT_TRUE(movie->Invoke("", "Echo", nullptr, 0));
    ASSERT_EQ(m_Calls.m_aCalls.size(), 1u);
    const tRecordedCall& call = m_Calls.m_aCalls[0];
    EXPECT_EQ(call.m_strMethod, "echo");
    ASSERT_EQ(call.m_aValues.size(), 5u);
    // Numbers are typed by their value on the way out: 5 arrives as an integer and 2.5 as a
    // number. A display object arrives as its path, "panel.ok", which can be used in later calls.
    EXPECT_EQ(call.m_aValues[0].m_eType, MXMovieValue::TYPE_INT);
    EXPECT_EQ(call.m_aValues[0].m_slValue, 5);
    EXPECT_EQ(call.m_aValues[1].m_strText, "five");
    EXPECT_EQ(call.m_aValues[2].m_eType, MXMovieValue::TYPE_BOOL);
    EXPECT_EQ(call.m_aValues[3].m_eType, MXMovieValue::TYPE_NUMBER);
    EXPECT_EQ(call.m_aValues[3].m_dValue, 2.5);
    EXPECT_EQ(call.m_aValues[4].m_eType, MXMovieValue::TYPE_DISPLAY_OBJECT);
    EXPECT_EQ(call.m_aValues[4].m_strText, "panel.ok");
}

TEST_F(MovieTest, AScriptErrorIsAWarningWithFileAndLineAndTheMovieGoesOn)
{
    auto movie = Make();
    ASSERT_TRUE(movie);
    EXPECT_FALSE(movie->Invoke("_root", "Throw", nullptr, 0));
    // The throwing line is line 20 of the file.
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "panel.gfx:20: script error in Throw: ReferenceError"));
    const MXMovieValue title = MXMovieValue::String("still here");
    EXPECT_TRUE(movie->Invoke("_root", "SetTitle", &title, 1));

    // A script that does not compile loads the movie without it, with a warning.
    auto broken = Make(R"(<movie><text name="t">x</text>
<script>function (</script></movie>)");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "panel.gfx:2: script error in compiling: SyntaxError"));
}

TEST_F(MovieTest, ScriptsHaveNoWayOutOfTheMovie)
{
    // Probe joins the type names of globals that a host might offer, such as require or load. Hog
    // doubles a string without end, so it reaches a memory budget within a few dozen steps.
    auto movie = Make(R"(<movie><script><![CDATA[
function Probe() {
  return [typeof require, typeof print, typeof alert, typeof Duktape.act === 'function' ? 'x' : 'y',
          typeof process, typeof XMLHttpRequest, typeof load].join(",");
}
function Hog() { var s = "x"; for (;;) s = s + s; }
]]></script></movie>)");
    ASSERT_TRUE(movie);
    MXMovieValue result;
    ASSERT_TRUE(movie->Invoke("", "Probe", nullptr, 0, &result));
    // One of the listed globals being callable would put the word "function" into the joined text;
    // the text itself is printed on failure to show which position it was.
    EXPECT_EQ(result.m_strText.find("function"), std::string::npos) << result.m_strText;
    // Memory is budgeted per movie: a hog fails with an error instead of taking the machine.
    EXPECT_FALSE(movie->Invoke("", "Hog", nullptr, 0));
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "script error in Hog"));
}

// Endless loops where the movie loads, in a method, in a frame script and in a handler: each call is
// stopped after the time limit with a warning naming the movie and what ran, and the movie still answers.
TEST_F(MovieTest, AScriptThatNeverReturnsIsStoppedAndNamedAndTheMovieGoesOn)
{
    // The limit is static and so applies to every movie. A value of 0.2 s keeps the test short, as
    // each endless loop below costs about that much time.
    MXMovie::SetScriptTimeLimit(0.2);
    // The endless loop at load stands last in the script, so the functions and the button's
    // handler are already defined when it is stopped and can be called afterwards.
    auto movie = Make(R"(<movie framerate="10">
  <clip name="spin" frames="2"><frame number="2"><![CDATA[for (;;) {}]]></frame></clip>
  <button name="b" width="10" height="10"/>
  <script><![CDATA[
function Spin() { for (;;) { try { while (true) {} } catch (e) {} } }
function Fine() { return 3; }
b.onRelease = function() { for (var i = 0; ; ++i) {} };
var started = 1;
while (started) {}
]]></script>
</movie>)");
    ASSERT_TRUE(movie);
    EXPECT_TRUE(
        m_Log.Contains(MX_LOG_WARNING, "script error in running: it ran longer than 0.2 s and was stopped"));
    // Spin catches whatever is thrown inside its inner loop and starts over. Invoke must
    // nevertheless return false, so the stop cannot be swallowed by the script.
    EXPECT_FALSE(movie->Invoke("", "Spin", nullptr, 0)) << "a script catching the stop is stopped anyway";
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "panel.gfx:5: script error in Spin: it ran longer than"));
    MXMovieValue result;
    ASSERT_TRUE(movie->Invoke("", "Fine", nullptr, 0, &result));
    EXPECT_EQ(result.m_slValue, 3);
    movie->SetViewport(640, 360);
    // The button lies at the stage's origin, so a press and release at (2, 2) is a click that
    // starts the looping handler.
    movie->HandleMouseButton(0, true, 2, 2);
    movie->HandleMouseButton(0, false, 2, 2);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "script error in onRelease: it ran longer than"));
    // One frame at 10 frames per second moves "spin" to frame 2, whose script loops forever.
    movie->Advance(0.1f, 0, false);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "script error in a frame script: it ran longer than"));
    ASSERT_TRUE(movie->Invoke("", "Fine", nullptr, 0, &result));
    // Puts the shared limit back, since it would otherwise stay at 0.2 s for the tests that
    // follow.
    MXMovie::SetScriptTimeLimit(MXMovie::kDefaultScriptTimeLimit);
}

TEST_F(MovieTest, MembersDisplayInfoTextAndStage)
{
    auto movie = Make();
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->HasMember("panel", "title"));
    EXPECT_FALSE(movie->HasMember("panel", "nothing"));
    // Stored as unsigned 12 but read back as a signed integer: the script does not keep the
    // difference, so callers must not rely on getting TYPE_UINT back.
    EXPECT_TRUE(movie->SetMember("panel", "score", MXMovieValue::UInt(12)));
    MXMovieValue score;
    ASSERT_TRUE(movie->GetMember("panel", "score", score));
    EXPECT_EQ(score.m_eType, MXMovieValue::TYPE_INT);
    EXPECT_EQ(score.m_slValue, 12);
    MXMovieValue child;
    ASSERT_TRUE(movie->GetMember("panel", "title", child));
    // Reading a child gives a reference by path and not its text.
    EXPECT_EQ(child.m_eType, MXMovieValue::TYPE_DISPLAY_OBJECT);
    EXPECT_EQ(child.m_strText, "panel.title");

    tMovieDisplayInfo info;
    ASSERT_TRUE(movie->GetDisplayInfo("panel", info));
    EXPECT_EQ(info.m_dX, 100.0);
    tMovieDisplayInfo hide;
    // The mask says which fields are applied. Only visibility is marked, so the x of 100 survives
    // although this structure carries its own, unset position.
    hide.m_ulMask = tMovieDisplayInfo::MASK_VISIBLE;
    hide.m_bVisible = false;
    ASSERT_TRUE(movie->SetDisplayInfo("panel", hide));
    ASSERT_TRUE(movie->GetDisplayInfo("panel", info));
    EXPECT_FALSE(info.m_bVisible);
    EXPECT_EQ(info.m_dX, 100.0);

    // HTML: tags and entities are markup, a plain read shows the text.
    ASSERT_TRUE(movie->SetText("panel.title", "<b>A &amp; B</b>", true));
    std::string text;
    movie->GetText("panel.title", false, text);
    EXPECT_EQ(text, "A & B");
    movie->GetText("panel.title", true, text);
    EXPECT_EQ(text, "<b>A &amp; B</b>");
    // Set as plain text, angle brackets are content. The HTML reading therefore returns them
    // escaped, and they cannot turn into tags.
    ASSERT_TRUE(movie->SetText("panel.title", "<i>name</i>", false));
    movie->GetText("panel.title", true, text);
    EXPECT_EQ(text, "&lt;i&gt;name&lt;/i&gt;");

    float width = 0, height = 0;
    // The movie returns width before height, the opposite of GetStageSize on an interface element.
    movie->GetStageSize(width, height);
    EXPECT_EQ(width, 640.0f);
    EXPECT_EQ(height, 360.0f);
}

TEST_F(MovieTest, TimelinesLoopAndGoToFramesAndLabels)
{
    auto movie = Make();
    ASSERT_TRUE(movie);
    tMovieDisplayInfo info;
    // Frame 1 to 4 moves 10 to 40; the clip loops.
    const double expected[] = {20, 30, 40, 10, 20};
    // A new movie stands on frame 1, so the first step already shows frame 2 with x = 20. After
    // frame 4 the next step is back on frame 1 with x = 10.
    for (double x : expected)
    {
        movie->Advance(0.1f, 0, false);
        movie->GetDisplayInfo("panel.spinner", info);
        EXPECT_DOUBLE_EQ(info.m_dX, x);
    }
    // Catch-up 2 plays every due frame; 0 plays one.
    movie->Advance(0.2f, 2, false);
    // The loop ended on frame 2. At 10 frames per second 0.2 s makes two frames due, both are
    // played, and frame 4 gives x = 40.
    movie->GetDisplayInfo("panel.spinner", info);
    EXPECT_DOUBLE_EQ(info.m_dX, 40.0);
    // Three frames are due, but a catch-up of 0 plays just one: from frame 4 round to frame 1, x =
    // 10.
    movie->Advance(0.3f, 0, false);
    movie->GetDisplayInfo("panel.spinner", info);
    EXPECT_DOUBLE_EQ(info.m_dX, 10.0);

    // The last argument says whether to play on. With false the clip stays on the label's frame,
    // so half a second with catch-up leaves x at 40.
    ASSERT_TRUE(movie->GotoLabel("panel.spinner", "far", false));
    movie->Advance(0.5f, 2, false);
    movie->GetDisplayInfo("panel.spinner", info);
    EXPECT_DOUBLE_EQ(info.m_dX, 40.0);
    EXPECT_FALSE(movie->GotoLabel("panel.spinner", "nowhere", true));
    // A jump takes effect at once: frame 2 shows x = 20 without another Advance.
    ASSERT_TRUE(movie->GotoFrame("panel.spinner", 2, true));
    movie->GetDisplayInfo("panel.spinner", info);
    EXPECT_DOUBLE_EQ(info.m_dX, 20.0);
}

TEST_F(MovieTest, SymbolsAttachOnceAndRemovedObjectsAreGoneForScriptsToo)
{
    auto movie = Make();
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->AttachSymbol("panel", "Row", "row1"));
    // The name is already taken, so the attachment is refused and the existing object stays. The
    // next line is refused for another reason, an unknown symbol.
    EXPECT_FALSE(movie->AttachSymbol("panel", "Row", "row1"));
    EXPECT_FALSE(movie->AttachSymbol("panel", "Nothing", "row2"));
    std::string text;
    // Objects inside an attached symbol are addressed through the instance name "row1", not
    // through the symbol name "Row".
    ASSERT_TRUE(movie->GetText("panel.row1.label", false, text));
    EXPECT_EQ(text, "row");

    ASSERT_TRUE(movie->RemoveObject("panel.row1"));
    EXPECT_FALSE(movie->HasMember("panel", "row1"));
    EXPECT_FALSE(movie->GetText("panel.row1.label", false, text));
    // The root cannot be removed, since every path starts from it.
    EXPECT_FALSE(movie->RemoveObject("_root"));

    // A script holding a removed object reads nothing and changes nothing.
    auto scripted = Make(R"(<movie><clip name="a"><clip name="b"/></clip><script>
var kept = a.b;
function Drop() { a.b.removeMovieClip(); }
function Touch() { kept.x = 5; return kept.x; }
</script></movie>)");
    ASSERT_TRUE(scripted);
    ASSERT_TRUE(scripted->Invoke("", "Drop", nullptr, 0));
    MXMovieValue result;
    // Invoke succeeding shows that touching the removed object raises no script error. The x just
    // assigned reads back as undefined, not as 5.
    ASSERT_TRUE(scripted->Invoke("", "Touch", nullptr, 0, &result));
    EXPECT_EQ(result.m_eType, MXMovieValue::TYPE_UNDEFINED);
}

TEST_F(MovieTest, KeysAndAClickOnTheButtonCallOutThroughTheHandler)
{
    auto movie = Make();
    ASSERT_TRUE(movie);
    // Show all: a 1280x1080 viewport scales the 640x360 stage by 2 and centres it vertically (y + 180).
    movie->SetViewport(1280, 1080);
    // The sums follow the nesting: panel 100 + button 150 + half its width 50 = 300, doubled to
    // 600. Vertically 50 + 140 + 20 = 210, doubled to 420, plus the border of (1080 - 720) / 2 =
    // 180, gives 600.
    const float x = (100 + 150 + 50) * 2.0f;
    const float y = 180 + (50 + 140 + 20) * 2.0f;
    movie->HandleMouseButton(0, true, x, y);
    // The press alone must not call out; the handler belongs to the release.
    EXPECT_TRUE(m_Calls.m_aCalls.empty());
    movie->HandleMouseButton(0, false, x, y);
    ASSERT_EQ(m_Calls.m_aCalls.size(), 1u);
    EXPECT_EQ(m_Calls.m_aCalls[0].m_strMethod, "buttonPushed");
    EXPECT_EQ(m_Calls.m_aCalls[0].m_aValues[0].m_strText, "ok");
    // Pressed on the button, released elsewhere: no click.
    movie->HandleMouseButton(0, true, x, y);
    movie->HandleMouseButton(0, false, 2, 2);
    EXPECT_EQ(m_Calls.m_aCalls.size(), 1u);

    movie->HandleKey(40, true);
    ASSERT_EQ(m_Calls.m_aCommands.size(), 1u);
    EXPECT_EQ(m_Calls.m_aCommands[0], "key|40");
}

TEST_F(MovieTest, ACaptureListsVisibleShapesAndTranslatedTextInDrawOrder)
{
    // Translates one string and returns others unchanged, so "OK" below still appears as written
    // while the title changes.
    m_Environment.m_fnTranslate = [](const std::u16string& text)
    { return text == u"TITLE" ? std::u16string(u"Titel") : text; };
    m_Environment.m_aFontMap = {{"$DefaultFont", "sample"}};
    auto movie = Make();
    ASSERT_TRUE(movie);
    // Creating a movie does not produce a capture. One exists only after an Advance that asks for
    // it with its last argument.
    EXPECT_FALSE(movie->GetDisplayHandle().GetLatestCapture());
    // A step of 0 s moves no timeline but still takes the capture, so the positions are those of
    // frame 1.
    movie->Advance(0.0f, 0, true);
    auto capture = movie->GetDisplayHandle().GetLatestCapture();
    ASSERT_TRUE(capture);
    // back, title, ok (rect + label), spinner's image.
    ASSERT_EQ(capture->m_aItems.size(), 5u);
    // The colour "#203040C0" ends with the alpha, so the fourth byte is C0. Positions are already
    // in stage space: the title's own 10 plus the panel's 100 gives 110.
    EXPECT_EQ(capture->m_aItems[0].m_eKind, tMovieDrawItem::KIND_RECT);
    EXPECT_EQ(capture->m_aItems[0].m_fX, 100.0f);
    EXPECT_EQ(capture->m_aItems[0].m_aucColor[3], 0xC0);
    EXPECT_EQ(capture->m_aItems[1].m_strText, u"Titel");
    EXPECT_EQ(capture->m_aItems[1].m_strFont, "sample");
    EXPECT_EQ(capture->m_aItems[1].m_fX, 110.0f);
    // Item 2 is the button's rectangle, and its label follows as an item of its own, which puts
    // "OK" at index 3.
    EXPECT_EQ(capture->m_aItems[3].m_strText, u"OK");
    movie->Invoke("", "SetTitle", nullptr, 0);
    tMovieDisplayInfo hide;
    hide.m_ulMask = tMovieDisplayInfo::MASK_VISIBLE;
    hide.m_bVisible = false;
    movie->SetDisplayInfo("panel", hide);
    movie->Advance(0.0f, 0, true);
    // Hiding the panel hides what is inside it. The result is a new, empty capture and not a
    // missing one.
    EXPECT_TRUE(movie->GetDisplayHandle().GetLatestCapture()->m_aItems.empty());
}

TEST_F(MovieTest, BadFilesAreRefusedWithFileAndLine)
{
    // Each row pairs a text with a part of the warning it must cause. Among them are a dot inside
    // a name, which would clash with paths such as "panel.title", "nan" as a number, a frame count
    // of 0 and a key beyond the clip's last frame.
    const struct
    {
        const char* m_szText;
        const char* m_szWarning;
    } kCases[] = {
        {"", "panel.gfx:1: malformed XML"},
        {"<movie><clip>", "panel.gfx:1: malformed XML"},
        {"<film/>", "the root element is not <movie>"},
        {"<movie width=\"-3\"/>", "width=\"-3\" is not a number"},
        {"<movie>\n<clip x=\"nan\"/></movie>", "panel.gfx:2: x=\"nan\""},
        {"<movie><clip frames=\"0\"/></movie>", "frames=\"0\""},
        {"<movie><clip frames=\"2\"><key frame=\"3\" x=\"1\"/></clip></movie>", "frame=\"3\""},
        {"<movie><image color=\"red\"/></movie>", "color=\"red\""},
        {"<movie><clip name=\"a.b\"/></movie>", "name=\"a.b\""},
        {"<movie><video/></movie>", "unknown element <video>"},
        {"<movie><text visible=\"yes\"/></movie>", "visible=\"yes\""},
        {"<movie><library><clip/></library></movie>", "holds only <symbol>"},
        {"<movie><script src=\"../../secret.js\"/></movie>", "cannot be opened"},
        {"<movie><image src=\"../x.dds\"/></movie>", "the image \"../x.dds\" cannot be opened"},
        {"<movie><font name=\"a\"/></movie>", "a <font> needs a name and a src"},
        {"<movie><font name=\"a\" src=\"a.ttf\"/></movie>", "the font \"a.ttf\" cannot be opened"},
    };
    for (const auto& test : kCases)
    {
        // A fresh log per row keeps a warning from an earlier row from passing a later one.
        MXTestLogInterface log;
        EXPECT_FALSE(Make(test.m_szText)) << test.m_szText;
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, test.m_szWarning)) << test.m_szText;
    }
    // Forty clips nested in each other are well-formed but still refused, so the loader limits the
    // depth of the tree.
    std::string deep = "<movie>";
    for (int i = 0; i < 40; ++i)
        deep += "<clip>";
    for (int i = 0; i < 40; ++i)
        deep += "</clip>";
    deep += "</movie>";
    EXPECT_FALSE(Make(deep.c_str()));
}

TEST_F(MovieTest, ScriptFilesAreLoadedThroughTheHostNextToTheMovie)
{
    std::vector<std::string> opened;
    // Joins the folder and the name, and returns an empty path for names containing "..", in the
    // way of the interface's own path builder.
    m_Environment.m_fnBuildURL = [](const std::string& name, const std::string& parent)
    { return name.find("..") == std::string::npos ? parent + name : std::string(); };
    m_Environment.m_fnOpenFile = [&](const std::string& path, std::vector<uint8_t>& bytes)
    {
        opened.push_back(path);
        bytes = MovieBytes("function Answer() { return 42; }\n");
        return true;
    };
    m_Environment.m_pCallHandler = &m_Calls;
    auto definition = MXMovieDefinition::Load(
        "menus\\main.gfx", MovieBytes("<movie><script src=\"main.js\"/></movie>"), m_Environment);
    ASSERT_TRUE(definition);
    // The movie's folder "menus\" was passed as the parent, so the script is looked for beside the
    // movie and not at the root. It is opened exactly once.
    ASSERT_EQ(opened, std::vector<std::string>{"menus\\main.js"});
    auto movie = definition->CreateInstance(m_Environment);
    MXMovieValue result;
    ASSERT_TRUE(movie->Invoke("", "Answer", nullptr, 0, &result));
    EXPECT_EQ(result.m_slValue, 42);
}

TEST_F(MovieTest, TurnsComposeDownTheTreeAnimateByKeysAndButtonsTakeClicksWhereTheyAreDrawn)
{
    m_Environment.m_fnBuildURL = [](const std::string& name, const std::string& parent)
    { return parent + name; };
    // With a quarter turn, a local point (x, y) lands at (-y, x) from the arm's position (100,
    // 100). The picture at (50, 0) goes to (100, 150) and the knob at (0, 20) to (80, 100).
    auto movie = Make(R"(<movie width="640" height="360" framerate="10">
  <clip name="arm" x="100" y="100" rotation="90" frames="3">
    <image name="pic" x="50" y="0" width="20" height="10" src="Icons/Badge.dds"/>
    <button name="knob" x="0" y="20" width="40" height="10"/>
    <key frame="1" rotation="90"/>
    <key frame="3" rotation="180"/>
  </clip>
  <script>arm.knob.onRelease = function() { ExternalInterface.call("knob"); };</script>
</movie>)");
    ASSERT_TRUE(movie);
    movie->SetViewport(640, 360);
    movie->Advance(0.0f, 0, true);
    auto capture = movie->GetDisplayHandle().GetLatestCapture();
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->m_aItems.size(), 2u);
    // The picture sits 50 along the arm's turned x axis, which points down the screen.
    const tMovieDrawItem& pic = capture->m_aItems[0];
    EXPECT_EQ(pic.m_eKind, tMovieDrawItem::KIND_IMAGE);
    // The path is reported in lower case, with backslashes and without its extension, whatever the
    // movie file wrote.
    EXPECT_EQ(pic.m_strImage, "icons\\badge");
    EXPECT_NEAR(pic.m_fX, 100.0f, 1e-3f);
    EXPECT_NEAR(pic.m_fY, 150.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pic.m_fRotation, 90.0f);
    EXPECT_NEAR(capture->m_aItems[1].m_fX, 80.0f, 1e-3f) << "the knob, 20 along the turned y axis: left";

    // The knob's box runs from (80, 100) down to 140 and left to 70: a click inside hits, one to the
    // right of its corner (where the unturned box would be) does not.
    movie->HandleMouseButton(0, true, 85.0f, 120.0f);
    movie->HandleMouseButton(0, false, 85.0f, 120.0f);
    EXPECT_TRUE(m_Calls.m_aCalls.empty());
    // Turned back into the knob's own space, (75, 120) is 20 along its width of 40 and 5 along its
    // height of 10, so it hits the middle.
    movie->HandleMouseButton(0, true, 75.0f, 120.0f);
    movie->HandleMouseButton(0, false, 75.0f, 120.0f);
    ASSERT_EQ(m_Calls.m_aCalls.size(), 1u);
    EXPECT_EQ(m_Calls.m_aCalls[0].m_strMethod, "knob");

    // Halfway between the keys of frames 1 and 3.
    movie->Advance(0.1f, 0, true);
    capture = movie->GetDisplayHandle().GetLatestCapture();
    EXPECT_NEAR(capture->m_aItems[0].m_fRotation, 135.0f, 1e-3f);
}

// The buttons a player can press, as a test that presses every one reads them: hidden ones, and those in a
// hidden clip, are not listed; each centre is where a click presses it, also on a turned clip.
TEST_F(MovieTest, TheShownButtonsAreListedWithTheCentreWhereAClickPressesThem)
{
    auto movie = Make(R"(<movie width="640" height="360">
  <button name="ok" x="10" y="20" width="100" height="40"/>
  <button name="hidden" x="200" y="20" width="10" height="10" visible="false"/>
  <clip name="shut" visible="false"><button name="inside" width="10" height="10"/></clip>
  <clip name="arm" x="100" y="100" rotation="90">
    <button name="knob" x="0" y="20" width="40" height="10"/>
  </clip>
  <script>
ok.onRelease = function() { ExternalInterface.call("pressed", "ok"); };
arm.knob.onRelease = function() { ExternalInterface.call("pressed", "knob"); };
  </script>
</movie>)");
    ASSERT_TRUE(movie);
    movie->SetViewport(640, 360);
    movie->Advance(0.0f, 0, true);
    std::vector<tMovieButtonInfo> buttons;
    movie->GetShownButtons(buttons);
    // Four buttons are defined, but one is hidden itself and one sits in a hidden clip.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].m_strPath, "ok");
    // The unturned button's centre is its position plus half its size: 10 + 50 = 60 and 20 + 20 =
    // 40. For the knob on the turned clip, the local centre (20, 25) lands at (100 - 25, 100 + 20)
    // = (75, 120).
    EXPECT_FLOAT_EQ(buttons[0].m_fCentreX, 60.0f);
    EXPECT_FLOAT_EQ(buttons[0].m_fCentreY, 40.0f);
    EXPECT_EQ(buttons[1].m_strPath, "arm.knob");
    EXPECT_NEAR(buttons[1].m_fCentreX, 75.0f, 1e-3f);
    EXPECT_NEAR(buttons[1].m_fCentreY, 120.0f, 1e-3f);
    // Feeds the reported centres straight back as clicks, which proves that the list and the hit
    // test use the same coordinates.
    for (const tMovieButtonInfo& button : buttons)
    {
        movie->HandleMouseButton(0, true, button.m_fCentreX, button.m_fCentreY);
        movie->HandleMouseButton(0, false, button.m_fCentreX, button.m_fCentreY);
    }
    ASSERT_EQ(m_Calls.m_aCalls.size(), 2u);
    EXPECT_EQ(m_Calls.m_aCalls[0].m_aValues[0].m_strText, "ok");
    EXPECT_EQ(m_Calls.m_aCalls[1].m_aValues[0].m_strText, "knob");

    tMovieDisplayInfo show;
    // Only the mask is set; the value applied is the structure's default, which is visible.
    show.m_ulMask = tMovieDisplayInfo::MASK_VISIBLE;
    ASSERT_TRUE(movie->SetDisplayInfo("shut", show));
    movie->GetShownButtons(buttons);
    // The vector still held two entries. Three and not five means that the call replaces the
    // contents instead of appending.
    ASSERT_EQ(buttons.size(), 3u) << "a clip made visible shows its buttons";
    // The list follows the order of the movie, so the newly shown button comes between "ok" and
    // the knob.
    EXPECT_EQ(buttons[1].m_strPath, "shut.inside");
}

TEST(MovieText, Utf8AndUtf16RoundTripAndBadBytesBecomeReplacements)
{
    // Holds one character each of one, two, three and four bytes. The last lies outside the basic
    // plane and needs a surrogate pair in UTF-16.
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string wide = MXMovieUtf8ToUtf16(text);
    EXPECT_EQ(wide, u"A\u00E9\u20AC\U0001F600");
    EXPECT_EQ(MXMovieUtf16ToUtf8(wide), text);
    // A lead byte without its continuation becomes a single U+FFFD, and a lone high surrogate
    // becomes the three UTF-8 bytes of the same character. Neither is dropped nor reported.
    EXPECT_EQ(MXMovieUtf8ToUtf16("\xC3"), u"\uFFFD");
    EXPECT_EQ(MXMovieUtf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(MXMovieEscapeHtml("<a href=\"x\">Tom & 'Jerry'</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;");
}

TEST(MovieRecorder, RecordsEveryCallInOrderAndAnswersFromWhatTheTestSetUp)
{
    MXMovieRecorder movie;
    // The recorder knows only the objects put in here, besides the root. Missing methods are
    // listed as path, colon, name, with nothing before the colon for the root.
    movie.m_Objects.insert("panel");
    movie.m_MissingMethods.insert(":Missing");
    const MXMovieValue args[] = {MXMovieValue::UInt(3), MXMovieValue::String("a")};
    EXPECT_TRUE(movie.Invoke("_root", "initBaseClass", args, 2, nullptr));
    EXPECT_FALSE(movie.Invoke("", "Missing", nullptr, 0, nullptr));
    EXPECT_FALSE(movie.Invoke("gone", "initBaseClass", nullptr, 0, nullptr));
    // The recorder keeps the text and also follows the escaping rule: set as plain, it is returned
    // escaped when read as HTML.
    EXPECT_TRUE(movie.SetText("panel", "<b>", false));
    std::string html;
    movie.GetText("panel", true, html);
    EXPECT_EQ(html, "&lt;b&gt;");
    EXPECT_TRUE(movie.AttachSymbol("panel", "Row", "row1"));
    // The first attachment is remembered, so repeating the name fails as it does on a real movie.
    EXPECT_FALSE(movie.AttachSymbol("panel", "Row", "row1"));
    movie.HandleKey(40, true);
    const std::vector<tMovieRecordedCall> calls = movie.Take();
    // Three invocations, one text set, one text read, two attachments and one key make eight.
    // Reads and failed calls are recorded too.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].m_strCall, "Invoke");
    EXPECT_EQ(calls[0].m_strPath, "_root");
    EXPECT_EQ(calls[0].m_strName, "initBaseClass");
    ASSERT_EQ(calls[0].m_aArgs.size(), 2u);
    // No script engine is involved, so the unsigned type survives here, unlike on a real movie.
    EXPECT_EQ(calls[0].m_aArgs[0].m_eType, MXMovieValue::TYPE_UINT);
    // The call was made with an empty path and is recorded as "_root", so tests can compare one
    // spelling.
    EXPECT_EQ(calls[1].m_strPath, "_root");
    EXPECT_EQ(calls[3].m_strCall, "SetText");
    EXPECT_EQ(calls[7].m_strCall, "KeyDown");
    EXPECT_EQ(calls[7].m_aArgs[0].m_ulValue, 40u);
    // Taking the list also empties it, so each batch starts from nothing.
    EXPECT_TRUE(movie.Take().empty());
}

TEST(SampleMovie, LoadsAnswersSetTitleAndItsButtonCallsBack)
{
    std::ifstream file(MX_TEST_SOURCE_DIR "/data/import/common/interface/sample_panel.gfx", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // An unopened file would give no bytes; stopping here points to the missing data instead of a
    // load error.
    ASSERT_FALSE(bytes.empty());
    MovieCallRecorder calls;
    MXMovieEnvironment environment;
    environment.m_pCallHandler = &calls;
    environment.m_fnBuildURL = [](const std::string& name, const std::string& parent)
    { return parent + name; };
    auto definition = MXMovieDefinition::Load("sample_panel.gfx", bytes, environment);
    ASSERT_TRUE(definition);
    auto movie = definition->CreateInstance(environment);
    const MXMovieValue title = MXMovieValue::String("Hello");
    EXPECT_TRUE(movie->Invoke("_root", "SetTitle", &title, 1));
    std::string text;
    movie->GetText("panel.title", false, text);
    EXPECT_EQ(text, "Hello");
    movie->SetViewport(1280, 720);
    movie->HandleMouseButton(0, true, 40 + 150 + 10, 88 + 130 + 10);
    movie->HandleMouseButton(0, false, 40 + 150 + 10, 88 + 130 + 10);
    // Its UI sound first, then the game's callback.
    ASSERT_EQ(calls.m_aCalls.size(), 2u);
    EXPECT_EQ(calls.m_aCalls[0].m_strMethod, "play_sound");
    ASSERT_EQ(calls.m_aCalls[0].m_aValues.size(), 2u);
    EXPECT_EQ(calls.m_aCalls[0].m_aValues[0].m_strText, "sound");
    EXPECT_EQ(calls.m_aCalls[0].m_aValues[1].m_strText, "beep");
    EXPECT_EQ(calls.m_aCalls[1].m_strMethod, "buttonPushed");
    EXPECT_EQ(calls.m_aCalls[1].m_aValues[0].m_strText, "ok");
    // The marker loops, turning as it goes: after 48 frames it is back where it started.
    tMovieDisplayInfo start, half, end;
    movie->GetDisplayInfo("panel.marker", start);
    // The marker starts on frame 1, so 23 steps reach frame 24, where the half-way values are
    // read. Another 25 make 48 in all and close the loop.
    for (int frame = 0; frame < 23; ++frame)
        movie->Advance(1.0f / 24.0f, 0, false);
    movie->GetDisplayInfo("panel.marker", half);
    for (int frame = 0; frame < 25; ++frame)
        movie->Advance(1.0f / 24.0f, 0, false);
    movie->GetDisplayInfo("panel.marker", end);
    EXPECT_EQ(half.m_dX, 384.0);
    EXPECT_EQ(half.m_dRotation, 180.0);
    EXPECT_EQ(end.m_dX, start.m_dX);
}

namespace
{
// Compares two captures field by field and without tolerance, as both sides are expected to come
// from identical calculations.
void ExpectSameItems(const std::vector<tMovieDrawItem>& got, const std::vector<tMovieDrawItem>& expected)
{
    // Stops this helper when the counts differ, so the loop cannot index past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "item " << i);
        const tMovieDrawItem& a = got[i];
        const tMovieDrawItem& b = expected[i];
        EXPECT_EQ(a.m_eKind, b.m_eKind);
        EXPECT_EQ(a.m_fX, b.m_fX);
        EXPECT_EQ(a.m_fY, b.m_fY);
        EXPECT_EQ(a.m_fWidth, b.m_fWidth);
        EXPECT_EQ(a.m_fHeight, b.m_fHeight);
        EXPECT_EQ(a.m_fRotation, b.m_fRotation);
        // Comparing the arrays directly would compare their addresses, so the four bytes are
        // copied into vectors, which also print well on failure.
        EXPECT_EQ(std::vector<uint8_t>(a.m_aucColor, a.m_aucColor + 4),
                  std::vector<uint8_t>(b.m_aucColor, b.m_aucColor + 4));
        EXPECT_EQ(a.m_strText, b.m_strText);
        EXPECT_EQ(a.m_strFont, b.m_strFont);
        EXPECT_EQ(a.m_fFontSize, b.m_fFontSize);
        EXPECT_EQ(a.m_strImage, b.m_strImage);
    }
}
} // namespace

// Captures are filled again in place once the render side lets go of them: one still held never
// changes, and a refilled one (its items now of other kinds and fewer) equals a fresh movie's capture.
TEST_F(MovieTest, AHeldCaptureNeverChangesAndARefilledOneEqualsAFreshOne)
{
    auto movie = Make();
    ASSERT_TRUE(movie);
    movie->Advance(0.0f, 0, true);
    std::shared_ptr<const MXMovieCapture> held = movie->GetDisplayHandle().GetLatestCapture();
    // An independent copy of the items, to compare with the held capture after more frames have
    // been captured.
    const std::vector<tMovieDrawItem> before = held->m_aItems;
    ASSERT_EQ(before.size(), 5u);

    tMovieDisplayInfo hide;
    hide.m_ulMask = tMovieDisplayInfo::MASK_VISIBLE;
    hide.m_bVisible = false;
    // Hiding two of the panel's objects leaves three items out of five, so storage reused from an
    // earlier capture would show leftovers if it were not reset.
    ASSERT_TRUE(movie->SetDisplayInfo("panel.back", hide));
    ASSERT_TRUE(movie->SetDisplayInfo("panel.title", hide));
    for (int frame = 0; frame < 6; ++frame)
        movie->Advance(0.1f, 0, true);
    ExpectSameItems(held->m_aItems, before);
    // Letting go of the last outside reference allows this capture to be filled again in the loop
    // below.
    held.reset();

    auto fresh = m_pDefinition->CreateInstance(m_Environment);
    fresh->SetDisplayInfo("panel.back", hide);
    fresh->SetDisplayInfo("panel.title", hide);
    // The second movie is given the same settings and the same six steps, so the spinner stands at
    // the same frame. It takes no captures yet and therefore has nothing old to refill.
    for (int frame = 0; frame < 6; ++frame)
        fresh->Advance(0.1f, 0, false);
    for (int frame = 0; frame < 4; ++frame)
    {
        movie->Advance(0.1f, 0, true);
        fresh->Advance(0.1f, 0, true);
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        ExpectSameItems(movie->GetDisplayHandle().GetLatestCapture()->m_aItems,
                        fresh->GetDisplayHandle().GetLatestCapture()->m_aItems);
    }
}

// A handler's call out may advance the same movie again while its frame is being stepped.
TEST_F(MovieTest, AMovieAdvancedFromInsideItsOwnFrameStepGoesOn)
{
    // Calls Advance from within the call out until two further steps are nested in the first, then
    // lets them unwind.
    struct tAdvanceAgain : MXMovieCallHandler
    {
        void OnExternalInterfaceCall(MXMovie& movie, const char*, const MXMovieValue*, uint32_t) override
        {
            // The depth goes up even when the comparison fails, so the decrement below is matched
            // on both paths. Depths 0 and 1 advance again, depth 2 does not: three calls in total.
            if (m_iDepth++ < 2)
                movie.Advance(0.1f, 0, true);
            --m_iDepth;
            ++m_iCalls;
        }
        void OnFSCommand(MXMovie&, const char*, const char*) override {}
        int m_iDepth = 0;
        int m_iCalls = 0;
    } handler;
    // Set up by hand because Make would install the fixture's own recorder as the handler.
    m_Environment.m_pCallHandler = &handler;
    m_pDefinition = MXMovieDefinition::Load("nested.gfx", MovieBytes(R"(<movie framerate="10">
  <clip name="a" frames="3"><image name="i" width="4" height="4"/></clip>
  <clip name="b" frames="3"/>
  <script><![CDATA[
a.onEnterFrame = function() { ExternalInterface.call("tick"); };
b.onEnterFrame = function() { ++b.count; };
b.count = 0;
]]></script>
</movie>)"),
                                            m_Environment);
    ASSERT_TRUE(m_pDefinition);
    auto movie = m_pDefinition->CreateInstance(m_Environment);
    movie->Advance(0.1f, 0, true);
    EXPECT_EQ(handler.m_iCalls, 3) << "the outer step and the two it set off";
    MXMovieValue count;
    ASSERT_TRUE(movie->GetMember("b", "count", count));
    // Clip b comes after the clip that re-enters, and its handler still ran in all three steps.
    // None was lost when a nested step returned to the outer one.
    EXPECT_EQ(count.m_slValue, 3);
    ASSERT_TRUE(movie->GetDisplayHandle().GetLatestCapture());
    EXPECT_EQ(movie->GetDisplayHandle().GetLatestCapture()->m_aItems.size(), 1u);
}

// The script heap's allocator: sizes on both sides of every pooling boundary keep their bytes through
// growth and shrinking, the count of bytes held is exact, freed small blocks are reused, and a request
// past the budget fails leaving the block as it was.
TEST(MovieHeap, BlocksKeepTheirBytesAcrossClassesAndTheBudgetIsExact)
{
    MXMovieHeap heap(64u << 10);
    // A pooled block includes its header, so this is the largest request that still fits a pool.
    // The neighbouring sizes in the list fall on either side of that edge.
    const std::size_t largest = MXMovieHeap::kLargestPooledBlock - MXMovieHeap::kHeader;
    const std::size_t sizes[] = {1, 15, 16, 17, 100, largest - 1, largest, largest + 1, 3000};
    for (std::size_t from : sizes)
        for (std::size_t to : sizes)
        {
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            auto* block = static_cast<uint8_t*>(heap.Allocate(from));
            ASSERT_TRUE(block);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
            // The pattern depends on the position and on the original size, so bytes that were
            // shifted or left from another round are noticed.
            for (std::size_t i = 0; i < from; ++i)
                block[i] = static_cast<uint8_t>(i * 7 + from);
            // The count is of the bytes asked for; header and rounding are not included.
            EXPECT_EQ(heap.GetUsed(), from);
            auto* moved = static_cast<uint8_t*>(heap.Reallocate(block, to));
            ASSERT_TRUE(moved);
            EXPECT_EQ(heap.GetUsed(), to);
            for (std::size_t i = 0; i < std::min(from, to); ++i)
                ASSERT_EQ(moved[i], static_cast<uint8_t>(i * 7 + from)) << "byte " << i;
            std::memset(moved, 0xAB, to); // the whole new size is ours
            heap.Free(moved);
            EXPECT_EQ(heap.GetUsed(), 0u);
        }

    void* small = heap.Allocate(40);
    heap.Free(small);
    // Requests of 40 and 33 bytes fall into the same size class, so the block just freed serves
    // the smaller one at the same address.
    EXPECT_EQ(heap.Allocate(33), small) << "a freed block of the class is taken again";
    heap.Free(small);

    EXPECT_EQ(heap.Allocate(0), nullptr);
    auto* kept = static_cast<uint8_t*>(heap.Allocate(100));
    kept[99] = 42;
    // 65 KiB exceeds the whole budget of 64 KiB. The old block stays valid with its size and
    // content, so the caller still owns it and must free it.
    EXPECT_EQ(heap.Reallocate(kept, 65u << 10), nullptr);
    EXPECT_EQ(heap.Allocate(64u << 10), nullptr) << "100 bytes are already held";
    EXPECT_EQ(heap.GetUsed(), 100u);
    EXPECT_EQ(kept[99], 42);
    // With 100 bytes held, 65536 - 100 = 65436 bytes fill the budget to the last byte, which must
    // still be allowed.
    void* rest = heap.Allocate((64u << 10) - 100);
    EXPECT_TRUE(rest) << "exactly the budget fits";
    heap.Free(rest);
    // Shrinking to 0 frees the block and returns null. That looks like the failure above, but here
    // the pointer must not be used again; the count of 0 confirms the release.
    EXPECT_EQ(heap.Reallocate(kept, 0), nullptr);
    EXPECT_EQ(heap.GetUsed(), 0u);
}
