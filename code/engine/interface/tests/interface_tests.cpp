/*
 * Exercises the interface layer from the outside: small XML movies are written to a scratch data
 * folder, MXInterfaceProcess creates them by name, and their scripts call back into a receiver
 * that turns what arrives into strings. Movies pass through a fixed life: create, register
 * callbacks, update or feed input, render from the render thread, remove. Time is passed in by
 * hand, so repeat delays and frame counts are exact. Further tests take the supporting pieces
 * alone, such as path building, log routing, translation tables, the update job and the read-only
 * file wrapper. Fatal errors are expected as thrown exceptions, which is why such cases build
 * their objects afresh.
 */
#include "FatalSetting.h"
#include "FileManager/MXFileSystemInterface.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Input/MXInputState.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Interface/MXInterfaceProcess.h"
#include "Interface/MXMovieFiles.h"
#include "InterfaceScratch.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "Movie/MXMovieRecorder.h"
#include "ResourceSystem/MXResource.h"
#include "ScratchFolder.h"
#include "ScriptedInputState.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "i18n/MXResourceImporter_i18n.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace
{
// Movies written under a scratch data folder, found through the engine's file system.
class InterfaceTest : public MXInterfaceScratchTest
{
protected:
    void WriteMovie(const std::string& name, const std::string& text) { WriteInterfaceFile(name, text); }
};

// Every movie says its name when it plays a frame.
std::string InterfaceFrameMovie(const std::string& name)
{
    // The script runs its handler once per frame played, so the sequence of "frame" calls also
    // shows the order in which movies were advanced. Push gives the tests a method to invoke from
    // outside that calls out under another name.
    return "<movie framerate=\"10\"><script>_root.onEnterFrame = function() { "
           "ExternalInterface.call(\"frame\", \"" +
           name + "\"); };\nfunction Push() { ExternalInterface.call(\"buttonPushed\", \"" + name +
           "\"); }</script></movie>";
}

// Flattens each call into one "method:value" string, so that a test compares the order and content
// of several calls with a single vector comparison.
class InterfaceReceiver : public MXInterfaceCallback
{
public:
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override
    {
        // Only the first value is kept, and only when its kind is 4; otherwise nothing follows the
        // colon. The count is tested first, so values is not read when a call has no arguments.
        m_aCalls.push_back(std::string(method) + ":" +
                           (count && values[0].m_ulKind == 4 ? values[0].m_strValue : ""));
        // Runs after the call is recorded, so a hook that re-enters the process finds its own call
        // already in the list.
        if (m_OnCall)
            m_OnCall();
    }
    void ReceiveCallback(const char* command, const char* argument) override
    {
        // The "fs " prefix keeps commands apart from external interface calls that share the list,
        // for example "fs key:40" against "key:40".
        m_aCalls.push_back(std::string("fs ") + command + ":" + argument);
    }
    std::vector<std::string> m_aCalls;
    std::function<void()> m_OnCall;
};

} // namespace

// Creation order is three, zero, zero_b, with draw orders 3, 0, 0. The expected list is zero,
// zero_b, three: lower orders come first, and equal orders keep the order of creation.
TEST_F(InterfaceTest, MoviesAreListedAndAdvancedByDrawOrderAndNamesIgnoreCase)
{
    WriteMovie("three.gfx", InterfaceFrameMovie("three"));
    WriteMovie("zero.gfx", InterfaceFrameMovie("zero"));
    WriteMovie("zero_b.gfx", InterfaceFrameMovie("zero_b"));
    MXInterfaceProcess process;
    MXInterface* three = process.CreateInterface("three.gfx", 3, 1, nullptr, 0);
    // The file on disk is "zero.gfx"; the mixed-case request must still find it.
    MXInterface* zero = process.CreateInterface("Zero.GFX", 0, 1, nullptr, 0);
    MXInterface* zeroB = process.CreateInterface("zero_b.gfx", 0, 1, nullptr, 0);
    ASSERT_TRUE(three && zero && zeroB);
    // Both spellings must lead to one shared definition; otherwise the same movie would be loaded
    // once per spelling.
    EXPECT_EQ(process.FindDefinition("ZERO.gfx"), process.FindDefinition("zero.gfx"));
    const auto& list = process.GetInterfaces();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].get(), zero);
    EXPECT_EQ(list[1].get(), zeroB);
    EXPECT_EQ(list[2].get(), three);

    InterfaceReceiver receiver;
    // Registered on one movie only, yet the calls of the other two are expected as well: a
    // callback name is matched across the movies of the process. The step of 0.1 s at 10 frames
    // per second plays one frame per movie, hence one call from each.
    three->RegisterCallback("frame", &receiver);
    process.UpdateMovies(0.1f, 1280, 720);
    EXPECT_EQ(receiver.m_aCalls, (std::vector<std::string>{"frame:zero", "frame:zero_b", "frame:three"}));

    // Steps are clamped to the clock's range unless its minimum is 0.
    EXPECT_FLOAT_EQ(MXInterfaceProcess::ClampStep(0.5f, 0.002f, 1.0f / 24.0f), 1.0f / 24.0f);
    // A step of 0.001 s is raised to the minimum of 0.002 s. With a minimum of 0, as in the next
    // case, even 0.5 s passes unchanged, so the maximum of 1/24 s does not apply either.
    EXPECT_FLOAT_EQ(MXInterfaceProcess::ClampStep(0.001f, 0.002f, 1.0f / 24.0f), 0.002f);
    EXPECT_FLOAT_EQ(MXInterfaceProcess::ClampStep(0.5f, 0.0f, 1.0f / 24.0f), 0.5f);
    for (MXInterface* movie : {three, zero, zeroB})
        process.RemoveInterface(movie);
}

TEST_F(InterfaceTest, ACallOutOfOneMovieReachesAReceiverOnAnotherWhichMayCreateAMovieInside)
{
    WriteMovie("a.gfx", InterfaceFrameMovie("a"));
    WriteMovie("b.gfx", InterfaceFrameMovie("b"));
    MXInterfaceProcess process;
    MXInterface* a = process.CreateInterface("a.gfx", 0, 1, nullptr, 0);
    MXInterface* b = process.CreateInterface("b.gfx", 0, 1, nullptr, 0);
    InterfaceReceiver receiver;
    MXInterface* created = nullptr;
    // The receiver opens another movie from inside the call, under the system's lock.
    receiver.m_OnCall = [&]
    {
        // Limits the hook to a single new movie, so the count of three below holds however often
        // the receiver is called.
        if (!created)
            created = process.CreateInterface("a.gfx", 2, 1, nullptr, 0);
    };
    b->RegisterCallback("buttonPushed", &receiver);
    // The same receiver is registered twice on purpose. The single "buttonPushed:a" below shows
    // that a duplicate registration does not deliver the call twice.
    b->RegisterCallback("buttonPushed", &receiver);
    EXPECT_TRUE(a->Invoke("Push", ""));
    EXPECT_EQ(receiver.m_aCalls, std::vector<std::string>{"buttonPushed:a"});
    ASSERT_TRUE(created);
    EXPECT_EQ(process.GetInterfaces().size(), 3u);
    // One removal undoes both registrations. The second Push still returns true, because the
    // method ran; a call out that nobody receives is no failure.
    b->UnregisterCallback("buttonPushed");
    EXPECT_TRUE(a->Invoke("Push", ""));
    EXPECT_EQ(receiver.m_aCalls.size(), 1u);
    // A missing method is reported, not fatal.
    MXTestLogInterface log;
    EXPECT_FALSE(a->Invoke("NoSuchMethod", "x"));
    EXPECT_TRUE(
        log.Contains(MX_LOG_WARNING, "Error calling interface function NoSuchMethod with parameter x"));
    for (MXInterface* movie : {a, b, created})
        process.RemoveInterface(movie);
}

TEST_F(InterfaceTest, AMissingOrBrokenMovieWarnsAndTheSystemGoesOn)
{
    // The clip is never closed, so this file is found but cannot be parsed, while "missing.gfx"
    // does not exist. Both must end the same way: a null movie and two warnings, one for creating
    // the template and one for finding it.
    WriteMovie("broken.gfx", "<movie><clip></movie>");
    MXInterfaceProcess process;
    for (const char* name : {"missing.gfx", "broken.gfx"})
    {
        // A new log per name, so the warnings of the first case cannot satisfy the checks of the
        // second.
        MXTestLogInterface log;
        EXPECT_EQ(process.CreateInterface(name, 0, 1, nullptr, 0), nullptr);
        EXPECT_TRUE(
            log.Contains(MX_LOG_WARNING, std::string("Failed to create interface template '") + name));
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, std::string("Failed to find interface template '") + name));
    }
    EXPECT_TRUE(process.GetInterfaces().empty());
    MXTestLogInterface log;
    // The load failed above, so no template was kept under this name, and destroying it warns
    // instead of failing hard.
    process.DestroyDefinition("missing.gfx");
    EXPECT_TRUE(log.Contains(
        MX_LOG_WARNING, "Tried to remove interface template 'missing.gfx', but template wasn't present"));
}

TEST_F(InterfaceTest, ARemovedMovieLeavesEveryListAtOnceAndIsReleasedAtTheFrameStartEvent)
{
    // One image makes exactly one draw item, so the count of items drawn equals the number of
    // movies drawn.
    WriteMovie("hud.gfx", "<movie><image width=\"10\" height=\"10\"/></movie>");
    MXInterfaceProcess process;
    MXInterface* shown = process.CreateInterface("hud.gfx", 0, 1, nullptr, 0);
    // Differs from the first movie only in its layer, 0 instead of 1. It stays in the interface
    // list but must not add to what the pass over layer 1 draws.
    MXInterface* hidden = process.CreateInterface("hud.gfx", 0, 0, nullptr, 0);
    process.UpdateMovies(0.1f, 640, 360);
    // Drawing is tied to one thread, and another one is fatal, so the test names its own thread
    // before the first pass.
    process.SetRenderThread(std::this_thread::get_id());
    auto drawn = [&]
    {
        int count = 0;
        // The lists must be prepared again before each pass; that is how a removal made since the
        // last pass takes effect on what is drawn.
        process.PrepareRenderLists();
        process.RenderLayer([&](const MXMovieCapture& capture) { count += int(capture.m_aItems.size()); }, 1);
        return count;
    };
    // Layer 0 is listed but the pass draws layer 1 only.
    EXPECT_EQ(drawn(), 1);
    process.RemoveInterface(shown);
    // The movie is out of the interface list at once but still counted as pending. The three
    // passes that follow draw nothing, although the object has not been released yet.
    EXPECT_EQ(process.GetInterfaces().size(), 1u);
    EXPECT_EQ(process.GetPendingCount(), 1u);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(drawn(), 0);
    // The frame start event is the point where pending movies are let go, which keeps the release
    // apart from a frame that may still be using them.
    process.OnFrameworkEvent(FRAMEWORK_EVENT_PIPELINE_FRAME_START, nullptr);
    EXPECT_EQ(process.GetPendingCount(), 0u);
    process.RemoveInterface(hidden);
}

TEST_F(InterfaceTest, MisuseOfRemovalAndDrawingFromAnotherThreadAreFatal)
{
    WriteMovie("m.gfx", "<movie/>");
    // Each case builds its own process inside the block, because the fatal error leaves it by
    // exception and the process should not be used again afterwards.
    MX_EXPECT_FATAL_THROWN(
        {
            MXInterfaceProcess process;
            process.RemoveInterface(nullptr);
        },
        "No interface object passed");
    // The extra MXRefPtr holds a second reference across the removal. Whoever removes a movie must
    // have dropped their own references first.
    MX_EXPECT_FATAL_THROWN(
        {
            MXInterfaceProcess process;
            MXInterface* movie = process.CreateInterface("m.gfx", 0, 1, nullptr, 0);
            MXRefPtr<MXInterface> held(movie);
            process.RemoveInterface(movie);
        },
        "Tried to remove interface that was still referenced!");
    // No render thread is set here, so the first pass, made on the helper thread, settles which
    // thread draws. The join makes sure it comes first; the same call from the test's thread is
    // then fatal.
    MX_EXPECT_FATAL_THROWN(
        {
            MXInterfaceProcess process;
            std::thread([&] { process.RenderLayer([](const MXMovieCapture&) {}, 1); }).join();
            process.RenderLayer([](const MXMovieCapture&) {}, 1);
        },
        "wrong thread id");
}

TEST_F(InterfaceTest, HeldPadButtonsAndKeysRepeatAndTheMouseClicksThroughTheViewport)
{
    WriteMovie("keys.gfx",
               R"(<movie width="640" height="360"><button name="b" x="100" y="100" width="50" height="50"/>
<script>
_root.onKeyDown = function(code) { ExternalInterface.call("key", "down " + code); };
_root.onKeyUp = function(code) { ExternalInterface.call("key", "up " + code); };
b.onRelease = function() { ExternalInterface.call("buttonPushed", "ok"); };
</script></movie>)");
    MXInterfaceProcess process;
    MXInterface* movie = process.CreateInterface("keys.gfx", 0, 1, nullptr, 0);
    // SetInputDelta belongs to the concrete instance and is not reached through the MXInterface
    // pointer, hence the cast.
    auto* instance = static_cast<MXMovieInstance*>(movie);
    InterfaceReceiver receiver;
    movie->RegisterCallback("key", &receiver);
    movie->RegisterCallback("buttonPushed", &receiver);
    // Every HandleInput now counts as 0.05 s. The repeat delay of 0.6 s is therefore 12 calls and
    // the interval of 0.1 s is 2 calls.
    instance->SetInputDelta(0.05f);
    tScriptedInputState input;
    // D-pad down held: a key-down at once, again after 0.6 s, then every 0.1 s.
    std::vector<int> downFrames;
    for (int frame = 0; frame <= 20; ++frame)
    {
        // The button states used here are 0 for the frame of the press, 1 while held and 2 for the
        // release. Frame 0 presses, and the remaining twenty frames hold.
        input.m_Buttons[BUTTON_DPAD_DOWN] = frame == 0 ? 0u : 1u;
        // Emptied before each frame, so a non-empty list afterwards means that this very frame
        // produced a key-down.
        receiver.m_aCalls.clear();
        movie->HandleInput(&input);
        if (!receiver.m_aCalls.empty())
        {
            EXPECT_EQ(receiver.m_aCalls, std::vector<std::string>{"key:down 40"});
            downFrames.push_back(frame);
        }
    }
    // The press gives frame 0, the delay gives 0 + 12, and then comes every second frame: 14, 16,
    // 18, 20.
    EXPECT_EQ(downFrames, (std::vector<int>{0, 12, 14, 16, 18, 20}));
    input.m_Buttons.clear();
    // A held but not repeating: one down, one up.
    receiver.m_aCalls.clear();
    // The held frames run past the 12 after which the d-pad repeated, so a repeat of this button
    // would show up as a second "down 13".
    for (uint32_t state : {0u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 2u})
    {
        input.m_Buttons[BUTTON_A] = state;
        movie->HandleInput(&input);
    }
    EXPECT_EQ(receiver.m_aCalls, (std::vector<std::string>{"key:down 13", "key:up 13"}));
    input.m_Buttons.clear();
    // The stick past 0.8 presses right once and lets go below.
    receiver.m_aCalls.clear();
    // 0.85 crosses the threshold and sends down 39, 0.9 stays above it and sends nothing, and 0.5
    // falls below it and sends up 39.
    for (float value : {0.85f, 0.9f, 0.5f})
    {
        input.m_Analog[ANALOGCONTROL_LEFT_THUMB_X] = value;
        movie->HandleInput(&input);
    }
    EXPECT_EQ(receiver.m_aCalls, (std::vector<std::string>{"key:down 39", "key:up 39"}));
    input.m_Analog.clear();
    // A key of the keyboard arrives as its virtual-key code.
    receiver.m_aCalls.clear();
    // State 0 marks a new press, as for buttons. The entry is removed after one call, so Escape
    // does not carry over into the mouse check.
    input.m_Keys[INPUTKEY_ESCAPE] = 0;
    movie->HandleInput(&input);
    input.m_Keys.clear();
    EXPECT_EQ(receiver.m_aCalls, std::vector<std::string>{"key:down 27"});
    // The letter A translates to 65, the code of the character itself. As the last case shows, a
    // key may also translate to 0.
    EXPECT_EQ(movie->TranslateKey(INPUTKEY_A), 65u);
    EXPECT_EQ(movie->TranslateKey(155), 33u); // "page up"
    EXPECT_EQ(movie->TranslateKey(154), 0u);  // "up arrow"

    // A click in window pixels: the 640x360 stage is shown at twice its size in 1280x720.
    process.UpdateMovies(0.01f, 1280, 720);
    receiver.m_aCalls.clear();
    // The window is twice the stage in both directions, so 250 becomes stage position 125, inside
    // the button's span of 100 to 150 on both axes.
    input.m_Analog[ANALOGCONTROL_ABS_MOUSE_X] = 250.0f;
    input.m_Analog[ANALOGCONTROL_ABS_MOUSE_Y] = 250.0f;
    // The click takes two broadcasts, one with the press and one with the release, because the
    // script's handler is onRelease and fires on the second.
    input.m_Buttons[BUTTON_LMB] = 0;
    process.BroadcastInput(&input);
    input.m_Buttons[BUTTON_LMB] = 2;
    process.BroadcastInput(&input);
    EXPECT_EQ(receiver.m_aCalls, std::vector<std::string>{"buttonPushed:ok"});
    process.RemoveInterface(movie);
}

// A key pressed on one screen (a box's OK key that closes it) and still held when the screen under it takes
// the input is no press there: neither at once nor after the repeat delay. Its next press is.
TEST_F(InterfaceTest, AKeyHeldIntoAMovieThatNeverSawItGoDownIsNoPressThere)
{
    WriteMovie("keys.gfx", R"(<movie width="640" height="360"><script>
_root.onKeyDown = function(code) { ExternalInterface.call("key", "down " + code); };
</script></movie>)");
    MXInterfaceProcess process;
    MXInterface* movie = process.CreateInterface("keys.gfx", 0, 1, nullptr, 0);
    auto* instance = static_cast<MXMovieInstance*>(movie);
    InterfaceReceiver receiver;
    movie->RegisterCallback("key", &receiver);
    instance->SetInputDelta(0.05f);
    tScriptedInputState input;
    // One row per input source. The setter hides which map the state goes into, so the same steps
    // run for the keyboard, a pad button and a d-pad direction; the last field is the call
    // expected for a real press.
    const struct
    {
        const char* m_szWhat;
        std::function<void(uint32_t)> m_fnSet;
        const char* m_szDown;
    } held[] = {
        {"space", [&](uint32_t state) { input.m_Keys[INPUTKEY_SPACE] = state; }, "key:down 32"},
        {"the pad's A", [&](uint32_t state) { input.m_Buttons[BUTTON_A] = state; }, "key:down 13"},
        {"d-pad down", [&](uint32_t state) { input.m_Buttons[BUTTON_DPAD_DOWN] = state; }, "key:down 40"},
    };
    for (const auto& test : held)
    {
        SCOPED_TRACE(test.m_szWhat);
        receiver.m_aCalls.clear();
        // Twenty calls of 0.05 s make 1 s, well past the repeat delay of 0.6 s. State 1 is sent
        // from the start without a preceding 0, which is how a key held since before looks.
        for (int frame = 0; frame < 20; ++frame)
        {
            test.m_fnSet(1u);
            movie->HandleInput(&input);
        }
        EXPECT_TRUE(receiver.m_aCalls.empty()) << "held for 1 s from before the movie took input";
        // The release ends the ignored hold. What it reports is not checked; the list is cleared
        // so that only the following press counts.
        test.m_fnSet(2u);
        movie->HandleInput(&input);
        receiver.m_aCalls.clear();
        test.m_fnSet(0u);
        movie->HandleInput(&input);
        EXPECT_EQ(receiver.m_aCalls, std::vector<std::string>{test.m_szDown}) << "the next press counts";
        test.m_fnSet(2u);
        movie->HandleInput(&input);
        // Both maps are emptied, so no state of this row is still present when the next one
        // starts.
        input.m_Keys.clear();
        input.m_Buttons.clear();
    }
    process.RemoveInterface(movie);
}

TEST_F(InterfaceTest, ElementsReachTextMembersChildrenAndTheTimeline)
{
    WriteMovie("el.gfx", R"(<movie width="800" height="600">
<library><symbol name="Row"><text name="label">row</text></symbol></library>
<clip name="panel" x="5" y="6"><text name="title">t</text><clip name="anim" frames="3"><label name="end" frame="3"/></clip></clip>
<script>
function Args(a, b, c, d, e, f) { ExternalInterface.call("args", typeof a, typeof b, c, d, typeof e, f); }
</script></movie>)");
    MXInterfaceProcess process;
    MXInterface* movie = process.CreateInterface("el.gfx", 0, 1, nullptr, 0);
    MXInterfaceUIElement* root = movie->GetRootElement();
    EXPECT_STREQ(root->GetName(), "_root");
    int32_t first = 0, second = 0;
    // The element's GetStageSize returns the height first and the width second: a stage of 800 by
    // 600 gives 600, 800. Callers that assume the usual order would swap them.
    root->GetStageSize(first, second);
    EXPECT_EQ(first, 600);
    EXPECT_EQ(second, 800);
    MXRefPtr<MXInterfaceUIElement> panel(root->GetChildElement("panel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(root->GetChildElement("nothing"), nullptr);
    MXRefPtr<MXInterfaceUIElement> title(panel->GetChildElement("title"));
    // A peer's name reaches an HTML field escaped, and as itself in a plain one.
    const std::string peer = "<b>Bob & Eve</b>";
    // The peer's name contains markup characters. Escaped and set as HTML it reads back as the
    // original text, and so does the raw name set as plain text; the two setters must not be
    // exchanged.
    title->SetHtmlText(MXMovieEscapeHtml(peer).c_str());
    EXPECT_EQ(std::string(title->GetText()), peer);
    title->SetText(peer.c_str());
    EXPECT_EQ(std::string(title->GetText()), peer);

    float x = 0, y = 0;
    panel->GetPosition(x, y);
    EXPECT_EQ(x, 5.0f);
    panel->SetPosition(7, 8);
    panel->SetVisible(false);
    EXPECT_FALSE(panel->GetVisible());
    panel->GetPosition(x, y);
    // Reading the position after hiding shows that visibility is a separate property: the y of 8
    // set before is kept.
    EXPECT_EQ(y, 8.0f);

    // The new child's name is the prefix joined to the symbol name, "r_" + "Row" = "r_Row".
    MXRefPtr<MXInterfaceUIElement> row(panel->AttachChild("r_", "Row"));
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->GetName(), "r_Row");
    // Attaching under a name already in use still returns an element here, whereas the movie's own
    // AttachSymbol refuses a name that is taken.
    MXRefPtr<MXInterfaceUIElement> again(panel->AttachChild("r_", "Row"));
    ASSERT_TRUE(again);
    MXRefPtr<MXInterfaceUIElement> label(row->GetChildElement("label"));
    EXPECT_STREQ(label->GetText(), "row");
    // A single removal after two attachments must leave no member of that name, so the second
    // attachment cannot have left a duplicate behind.
    EXPECT_TRUE(panel->RemoveChild("r_", "Row"));
    EXPECT_FALSE(panel->HasMember("r_Row"));
    // Removing a clip that never existed counts as success, so callers may clean up without asking
    // first.
    EXPECT_TRUE(panel->RemoveMovieClip("never"));

    MXRefPtr<MXMovieInterfaceValue> member(panel->GetMemberValue("title"));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->m_ulKind, MXInterfaceValue::KIND_DISPLAY_OBJECT);
    ASSERT_TRUE(member->m_pElement);
    EXPECT_STREQ(member->m_pElement->GetName(), "title");
    MXMovieInterfaceValue number;
    number.m_ulKind = MXInterfaceValue::KIND_NUMBER;
    number.m_dValue = 2.5;
    // The panel has no member "speed" yet; setting it creates one, and the number reads back with
    // its kind and value.
    EXPECT_TRUE(panel->SetMember("speed", number));
    MXRefPtr<MXMovieInterfaceValue> speed(panel->GetMemberValue("speed"));
    EXPECT_EQ(speed->m_ulKind, MXInterfaceValue::KIND_NUMBER);
    EXPECT_EQ(speed->m_dValue, 2.5);

    // Arguments of every kind; undefined and display objects arrive as undefined.
    MXInterfaceValue values[6];
    // Args passes on the typeof of the first, second and fifth arguments and hands the third,
    // fourth and sixth back as they are. The checks below therefore see type names for some
    // positions and values for others.
    values[0].m_ulKind = MXInterfaceValue::KIND_NONE;
    values[1].m_ulKind = MXInterfaceValue::KIND_DISPLAY_OBJECT;
    values[2].m_ulKind = MXInterfaceValue::KIND_INT;
    values[2].m_slValue = -3;
    values[3].m_ulKind = MXInterfaceValue::KIND_WSTRING;
    values[3].m_wstrValue = u"w\u00E9";
    values[4].m_ulKind = MXInterfaceValue::KIND_BOOL;
    values[5].m_ulKind = MXInterfaceValue::KIND_UINT;
    values[5].m_ulValue = 7;
    // Keeps the complete values, unlike InterfaceReceiver, because this test has to check kind and
    // content. They are copied so that they can be read once the call has returned.
    struct ArgsReceiver : MXInterfaceCallback
    {
        std::vector<MXInterfaceValue> m_aValues;
        void OnCallback(const char*, const MXInterfaceValue* v, uint32_t count) override
        {
            m_aValues.assign(v, v + count);
        }
        void ReceiveCallback(const char*, const char*) override {}
    } receiver;
    movie->RegisterCallback("args", &receiver);
    // The result is 0 here and also for the missing method further down, so the return value does
    // not tell success from failure; the warning in the log does.
    EXPECT_EQ(root->invoke("Args", values, 6), 0);
    ASSERT_EQ(receiver.m_aValues.size(), 6u);
    EXPECT_EQ(receiver.m_aValues[0].m_strValue, "undefined");
    EXPECT_EQ(receiver.m_aValues[1].m_strValue, "undefined");
    EXPECT_EQ(receiver.m_aValues[2].m_ulKind, MXInterfaceValue::KIND_INT);
    EXPECT_EQ(receiver.m_aValues[2].m_slValue, -3);
    // The UTF-16 text went in as a wide string and arrives as UTF-8, with the accented letter as
    // the two bytes C3 A9.
    EXPECT_EQ(receiver.m_aValues[3].m_strValue, "w\xC3\xA9");
    EXPECT_EQ(receiver.m_aValues[4].m_strValue, "boolean");
    // The value was sent as unsigned 7 and is read from the signed field after its way through the
    // script.
    EXPECT_EQ(receiver.m_aValues[5].m_slValue, 7);
    MXTestLogInterface log;
    EXPECT_EQ(root->invoke("Missing", nullptr, 0), 0);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "UI METHOD INVOKE FAILED: Missing"));

    // An element without a movie behind it must still answer: it reports 720 and 1280, again
    // height before width.
    MXMovieInterfaceUIElement orphan("x", "x", nullptr);
    orphan.GetStageSize(first, second);
    EXPECT_EQ(first, 720);
    EXPECT_EQ(second, 1280);
    process.RemoveInterface(movie);
}

TEST(MovieFiles, NamesBecomeInterfacePathsAndMovieNamesStayInsideTheData)
{
    // With an empty parent, the interface folder is put in front of the name.
    EXPECT_EQ(MXURLBuilder::BuildURL("interface_hud.gfx", ""),
              "import\\common\\interface\\interface_hud.gfx");
    EXPECT_EQ(MXMovieRemoteFileOpener::NormalisePath(MXURLBuilder::BuildURL("Interface_HUD.gfx", "")),
              "import\\common\\interface\\interface_hud.gfx");
    EXPECT_EQ(MXMovieRemoteFileOpener::NormalisePath("Import/Common/Interface/Menus/Main.GFX"),
              "import\\common\\interface\\menus\\main.gfx");
    // Here the parent is given and becomes the prefix, which is how a movie names a file beside
    // itself.
    EXPECT_EQ(MXURLBuilder::BuildURL("icons.js", "import\\common\\interface\\"),
              "import\\common\\interface\\icons.js");
    // The names cover several ways out: climbing directly, climbing further than a leading folder
    // goes down ("a" is one level in, two ".." are two out), rooted paths with either slash, and a
    // drive letter. Each must yield an empty path and a warning.
    for (const char* escaping :
         {"..\\..\\secret.js", "a/../../b.js", "\\rooted.js", "/etc/passwd", "c:\\x.js"})
    {
        MXTestLogInterface log;
        EXPECT_EQ(MXURLBuilder::BuildURL(escaping, "import\\common\\interface\\"), "") << escaping;
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "outside the data folders")) << escaping;
    }
}

TEST(MovieLog, KitMessagesAreWarningsOnTheMovieChannelByTheirOutputBits)
{
    // LogMovieMessage takes a va_list, which only a variadic function can build, so this lambda
    // collects the arguments and closes the list again after the call.
    auto log = [](uint32_t type, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        MXInterfaceProcess::LogMovieMessage(type, format, args);
        va_end(args);
    };
    MXTestLogInterface captured;
    // The "%d" is part of the message, not of the format. It must appear unchanged in the log,
    // which proves that the finished text is not formatted a second time.
    log(0x24000, "%s", "said %d");
    log(0x34000, "%s", "broke");
    log(0x14000, "%s", "silent");
    log(0x2F000, "%s", "odd");
    // Four messages went in and three come out: type 0x14000 is dropped. 0x24000 is logged
    // plainly, 0x34000 gains the [ERROR] mark, and 0x2F000 is labelled <unknown>.
    ASSERT_EQ(captured.m_aMessages.size(), 3u);
    EXPECT_NE(captured.m_aMessages[0].m_strText.find("[Script] said %d"), std::string::npos);
    EXPECT_EQ(captured.m_aMessages[0].m_strChannel, "Movie");
    EXPECT_NE(captured.m_aMessages[1].m_strText.find("[ERROR] [Script] broke"), std::string::npos);
    EXPECT_NE(captured.m_aMessages[2].m_strText.find("[<unknown>] odd"), std::string::npos);
}

namespace
{
// Runs table text through the real importer without a file on disk. The resource name, such as
// "pc_de_de", goes along with the bytes, and the caller owns the table that is returned.
std::unique_ptr<MXProjectData_Core_Raw_i18nStringTable> InterfaceImportTable(const std::string& name,
                                                                             const std::string& bytes)
{
    // Initialises reflection only if no earlier code has done so, since this helper is called more
    // than once.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXResource resource;
    resource.m_strName = name;
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes.data(), bytes.size());
    // Writing leaves the position at the end; without going back, the importer would start reading
    // behind the text.
    stream.Seek(0);
    MXResourceImporter_i18n importer;
    void* payload = nullptr;
    return std::unique_ptr<MXProjectData_Core_Raw_i18nStringTable>(
        static_cast<MXProjectData_Core_Raw_i18nStringTable*>(
            importer.ConvertToRaw(payload, &resource, &stream, nullptr)));
}
} // namespace

TEST_F(InterfaceTest, TextFieldsShowTheCurrentLanguageAndNumbersAsTheyAre)
{
    // The key "5 lives" is put into the table deliberately, to show below that text beginning with
    // a number is not replaced even when an entry exists.
    auto english = InterfaceImportTable("pc_en_us", "str_Title=Sample panel\r\n5 lives=never\r\n");
    auto german = InterfaceImportTable("pc_de_de", "str_Title=Probefenster\r\n");
    MXInterfaceInternalization* localisation = MXInterfaceInternalization::GetOrCreateInstance();
    // Blanks around the key are ignored for the lookup, and the result comes without them. Unknown
    // text, in contrast, is returned exactly as given, trailing blank included.
    EXPECT_EQ(MXTranslator::Translate(u" str_Title\t"), u"Sample panel");
    EXPECT_EQ(localisation->GetLanguage(), LOCALE_EN_US);
    EXPECT_EQ(MXTranslator::Translate(u"5 lives"), u"5 lives");
    EXPECT_EQ(MXTranslator::Translate(u"unknown key "), u"unknown key ");
    ASSERT_TRUE(localisation->SetLanguage(LOCALE_DE_DE));
    // The movie is created while German is active. Its first field is a bare key and gets
    // translated; the second starts with a number and keeps its text, key and all.
    WriteMovie("t.gfx",
               "<movie><text name=\"a\">str_Title</text><text name=\"b\">12 str_Title</text></movie>");
    MXInterfaceProcess process;
    MXInterface* movie = process.CreateInterface("t.gfx", 0, 1, nullptr, 0);
    MXRefPtr<MXInterfaceUIElement> a(movie->GetRootElement()->GetChildElement("a"));
    MXRefPtr<MXInterfaceUIElement> b(movie->GetRootElement()->GetChildElement("b"));
    EXPECT_STREQ(a->GetText(), "Probefenster");
    EXPECT_STREQ(b->GetText(), "12 str_Title");
    // No French table was imported. The switch fails and the language in use stays German rather
    // than falling back to something else.
    EXPECT_FALSE(localisation->SetLanguage(LOCALE_FR_FR));
    EXPECT_EQ(localisation->GetLanguage(), LOCALE_DE_DE);
    // The translation object is shared through GetOrCreateInstance, so English is put back for
    // whatever runs after this test.
    ASSERT_TRUE(localisation->SetLanguage(LOCALE_EN_US));
    process.RemoveInterface(movie);
}

namespace
{
// Records the thread it ran on.
class InterfaceQueuedJob final : public MXJob
{
public:
    void Run() override { m_Thread = std::this_thread::get_id(); }
    // A default id means that the job has not run, which the test uses to tell "not run" from "run
    // on some thread".
    std::thread::id m_Thread;
};
} // namespace

TEST_F(InterfaceTest, TheUpdateRunsAtOnceOrAsAJobOfTheProcessOnAWorker)
{
    MXFramework* framework = MXStandaloneFramework();
    MXInterfaceProcess process;
    MXRefPtr<InterfaceQueuedJob> queued(new InterfaceQueuedJob);
    process.QueueJob(queued.get());
    // Without a job the queued work is done before the call returns, and there is no job to hand
    // back, hence null.
    EXPECT_EQ(process.RunUpdate(false), nullptr);
    EXPECT_EQ(queued->m_Thread, std::this_thread::get_id()) << "at once, on the calling thread";

    // Cleared so that the id left from the first run cannot satisfy the checks on the second.
    queued->m_Thread = {};
    process.QueueJob(queued.get());
    MXJob* job = process.RunUpdate(true);
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(job->GetName(), "MOVIE");
    EXPECT_EQ(job->GetThreadHint(), 0);
    EXPECT_NE(job->GetJobGroupId(), MXJobSystem::kDefaultGroup) << "the process's own group";
    // Groups are waited for by a bit mask, so group id 3 would give the mask 8. The wait must come
    // before m_Thread is read, because a worker writes it.
    framework->GetJobSystem()->WaitForGroups(1u << job->GetJobGroupId(), nullptr, false);
    EXPECT_NE(queued->m_Thread, std::thread::id()) << "the queued job ran inside the update job";
    EXPECT_NE(queued->m_Thread, std::this_thread::get_id()) << "on a worker";
}

TEST_F(InterfaceTest, TheFileOpenerNormalisesRedirectsConsoleTexturesAndReadsReadOnly)
{
    std::string hundred(100, 'x');
    // A length of 100 bytes lets the seek results below be read directly as positions.
    WriteMovie("menus/main.gfx", hundred);
    m_Scratch.Write("cooked/ps4/scaleform_texture/icons/badge.cookedscaleform_texturegnm", "gnm");

    // Upper case and forward slashes open the lower-cased, back-slashed path, which the file reports.
    MXRefPtr<MXMovieRemoteFileOpener::File> file =
        MXMovieRemoteFileOpener::Open("Import/Common/Interface/Menus/Main.GFX");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetFilePath(), "import\\common\\interface\\menus\\main.gfx");
    EXPECT_EQ(file->GetLength(), 100);
    EXPECT_FALSE(file->IsWritable());
    // Writing reports -1 and goes on, while resizing or copying into the file, tested further
    // down, is fatal.
    EXPECT_EQ(file->Write("y", 1), -1);
    // Origin 2 counts from the end, 100 - 10 = 90; origin 1 from the current position, 90 - 20 =
    // 70; origin 0 from the start.
    EXPECT_EQ(file->Seek(-10, 2), 90);
    EXPECT_EQ(file->BytesAvailable(), 10);
    EXPECT_EQ(file->Seek(-20, 1), 70);
    EXPECT_EQ(file->Seek(5, 7), 70) << "an unknown origin does not move";
    EXPECT_EQ(file->Seek(80, 0), 80);
    EXPECT_EQ(file->SkipBytes(50), 20) << "skipped up to the end only";
    EXPECT_EQ(file->Tell(), 100);
    EXPECT_EQ(file->Rewind(), 0);
    char bytes[4] = {};
    EXPECT_EQ(file->Read(bytes, 4), 4);
    EXPECT_TRUE(file->Close());

    // A console texture opens its cooked file and reports the request with the extension "tga".
    std::string openPath, fileName;
    // The part of the path behind the interface folder moves under the cooked texture folder, with
    // ".gnf" replaced by the cooked extension. The slashes come out mixed, since only the prefix
    // uses forward ones.
    MXMovieRemoteFileOpener::RedirectPath("import\\common\\interface\\icons\\badge.gnf", openPath, fileName);
    EXPECT_EQ(openPath, "cooked/ps4/scaleform_texture/icons\\badge.cookedscaleform_texturegnm");
    EXPECT_EQ(fileName, "import\\common\\interface\\icons\\badge.tga");
    MXRefPtr<MXMovieRemoteFileOpener::File> texture =
        MXMovieRemoteFileOpener::Open("import/common/interface/icons/Badge.gnf");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetFilePath(), "import\\common\\interface\\icons\\badge.tga");
    // Three bytes is the length of the cooked file written above, so that file was opened although
    // the reported path ends in ".tga".
    EXPECT_EQ(texture->GetLength(), 3);
    MXMovieRemoteFileOpener::RedirectPath("textures\\badge.gnf", openPath, fileName);
    EXPECT_EQ(openPath, "textures\\badge.gnf") << "no interface folder: opened as it is";
    EXPECT_FALSE(MXMovieRemoteFileOpener::Open("import\\common\\interface\\missing.gfx"));
}

TEST(MovieFiles, ResizingOrCopyingIntoAMovieFileIsFatal)
{
    // Builds a new file for each case, as the fatal error is thrown out of the call. The temporary
    // reference owns the file, and the file is handed the stream.
    const auto fileOverMemory = []
    {
        MXRefPtr<MXIOStream> stream(new MXIOStream_MemoryDynamic);
        return MXRefPtr<MXMovieRemoteFileOpener::File>(new MXMovieRemoteFileOpener::File(stream, "a.gfx"));
    };
    MX_EXPECT_FATAL_THROWN(fileOverMemory()->ChangeSize(10), "Not supported");
    MX_EXPECT_FATAL_THROWN(fileOverMemory()->CopyFromStream(nullptr, 10), "Not supported");
}
