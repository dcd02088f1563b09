// The playing movie: its display tree, its own Duktape heap and the bridge between them. Scripts see
// display objects as objects with x, y, rotation, visible, width, height, text, htmlText and the timeline
// methods, and get nothing of the machine: no files, processes or network.
#include "Foundation/MXError.h"
#include "Movie/MXMovieData.h"
#include "Movie/MXMovieHeap.h"

#include <duktape.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace
{
// 64 MiB, or 67,108,864 bytes of requested sizes for one movie. When the heap refuses a request,
// Duktape first collects garbage and tries again, so a script sees an out-of-memory error after
// that has not helped.
constexpr std::size_t kMovieHeapBudget = 64u << 20;
// Bounds the work of one Advance after a long stall. At 30 frames a second this is 8 seconds of
// play; time beyond it is dropped, not carried into later calls.
constexpr uint32_t kMovieMaxFramesPerAdvance = 240;

// One node of the playing tree: a changeable copy of its template's state. A parent owns its
// children through m_apChildren, while m_pParent and the movie's id table are plain pointers.
// Scripts can remove objects at almost any call, so code that runs scripts in a loop keeps ids and
// looks them up again rather than holding pointers.
struct tMovieObject
{
    tMovieObjectTemplate::eKind m_eKind = tMovieObjectTemplate::KIND_CLIP;
    // Points into the definition's data, which is shared and not copied; frame scripts, keys,
    // labels, font and image are read from there for as long as the object lives.
    const tMovieObjectTemplate* m_pTemplate = nullptr;
    std::string m_strName;
    float m_fX = 0, m_fY = 0, m_fWidth = 0, m_fHeight = 0, m_fRotation = 0;
    bool m_bVisible = true;
    uint8_t m_aucColor[4] = {255, 255, 255, 255};
    std::u16string m_strText; // what is drawn
    std::string m_strHtml;    // as set, when the field holds HTML
    bool m_bHtml = false;
    // Counts from 1. That leaves 0 free as the "no such label" answer of FrameOfLabel.
    uint32_t m_ulFrame = 1;
    bool m_bPlaying = true;
    uint32_t m_ulId = 0;
    void* m_pWrapper = nullptr; // the script object, kept alive by the stash's object table
    uint32_t m_ulHandlers = 0;  // bit per eMovieHandler: the script set a function for it
    // Null for the root alone, which is how AddChild, CreateWrapper and PathOf recognise it.
    tMovieObject* m_pParent = nullptr;
    std::vector<std::unique_ptr<tMovieObject>> m_apChildren;
};

// One limit shared by all movies. It is read when a call's clock starts, so changing it does not
// move a deadline that is already set.
std::atomic<double> g_dMovieScriptTimeLimit{MXMovie::kDefaultScriptTimeLimit};

class MXMovie_Duktape;

// The heap's user data: its allocator, the movie it belongs to (so callbacks find it without a property
// look-up), and the time bound of the outermost call into its scripts.
struct tMovieHeapBudget
{
    MXMovieHeap m_Heap{kMovieHeapBudget};
    MXMovie_Duktape* m_pMovie = nullptr;
    // Calls into scripts now on the C++ stack, counted by tMovieScriptRun. While it is 0,
    // MXMovieScriptTimedOut answers no without reading the clock.
    int32_t m_iScriptDepth = 0;
    bool m_bTimedOut = false;
    bool m_bClockRunning = false; // the outermost call's deadline is set
    std::chrono::steady_clock::time_point m_Deadline;
};

// Around every call into a heap's scripts: the outermost one arms the time limit. Calls nested through
// the engine (a callback invoking the movie again) share it. The clock is read only when the executor
// first asks (every 256K instructions): most calls end long before that and never read it.
class tMovieScriptRun
{
public:
    explicit tMovieScriptRun(tMovieHeapBudget& budget) : m_Budget(budget)
    {
        // The depth is tested before it is raised, so the outermost call alone resets the flags.
        // If nested calls reset them too, a script could gain a fresh time allowance by calling
        // out to the engine and being called back.
        if (m_Budget.m_iScriptDepth++ == 0)
        {
            m_Budget.m_bTimedOut = false;
            m_Budget.m_bClockRunning = false;
        }
    }
    // Leaves the flags as they are. The next outermost call clears them.
    ~tMovieScriptRun() { --m_Budget.m_iScriptDepth; }
    tMovieScriptRun(const tMovieScriptRun&) = delete;
    tMovieScriptRun& operator=(const tMovieScriptRun&) = delete;

private:
    tMovieHeapBudget& m_Budget;
};

// The user data given to duk_create_heap is the whole tMovieHeapBudget, not the MXMovieHeap inside
// it, so these three callbacks must cast to the budget first. MovieOf depends on the same pointer
// to find the movie.
void* MovieHeapAlloc(void* udata, duk_size_t size)
{
    return static_cast<tMovieHeapBudget*>(udata)->m_Heap.Allocate(size);
}

void MovieHeapFree(void* udata, void* pointer)
{
    static_cast<tMovieHeapBudget*>(udata)->m_Heap.Free(pointer);
}

void* MovieHeapRealloc(void* udata, void* pointer, duk_size_t size)
{
    return static_cast<tMovieHeapBudget*>(udata)->m_Heap.Reallocate(pointer, size);
}

// Only reached when a script error escapes every protected call: a fault of ours.
void MovieHeapFatal(void*, const char* message)
{
    MXFatalOn("Movie", "Script engine failure outside a protected call: %s", message ? message : "");
}

// Gives the plain text that is drawn for an HTML field, in one pass over the bytes: tags vanish,
// line-ending tags become line breaks and six entities are decoded. For example "a<br>b &amp; c"
// becomes "a", a line break, then "b & c".
std::u16string MovieStripHtml(const std::string& html)
{
    std::string plain;
    for (std::size_t i = 0; i < html.size(); ++i)
    {
        if (html[i] == '<')
        {
            // A '<' with no '>' after it ends the text there: "ab<cd" gives "ab".
            const std::size_t end = html.find('>', i);
            if (end == std::string::npos)
                break;
            const std::string tag = html.substr(i + 1, end - i - 1);
            // The comparison is exact, so "<BR>" or "<br clear>" is dropped without a line break.
            // An opening "<p>" adds nothing; the break comes from its closing tag.
            if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p")
                plain.push_back('\n');
            // Stops on the '>' itself, and the loop's own increment then moves past it.
            i = end;
            continue;
        }
        if (html[i] == '&')
        {
            static constexpr std::pair<const char*, char> kEntities[] = {{"&amp;", '&'},  {"&lt;", '<'},
                                                                         {"&gt;", '>'},   {"&quot;", '"'},
                                                                         {"&#39;", '\''}, {"&apos;", '\''}};
            bool found = false;
            for (const auto& [entity, c] : kEntities)
            {
                // Decoded output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
                // An entity outside this table stays in the text as written, because its '&' falls
                // through to the plain copy below.
                if (html.compare(i, std::strlen(entity), entity) == 0)
                {
                    plain.push_back(c);
                    // One less than the entity's length, since the loop adds the last step:
                    // "&amp;" moves i by 4 here and by 1 there.
                    i += std::strlen(entity) - 1;
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
        }
        plain.push_back(html[i]);
    }
    return MXMovieUtf8ToUtf16(plain);
}

class MXMovie_Duktape;
MXMovie_Duktape* MovieOf(duk_context* ctx);

// The values do three jobs: they index kMoviePropertyNames, travel as the magic number of the
// accessor functions, and select the case in GetProperty and SetProperty. A new entry therefore
// needs a name at the same position; the static_assert checks the count but not the order.
enum eMovieProperty : int
{
    MOVIE_PROPERTY_X,
    MOVIE_PROPERTY_Y,
    MOVIE_PROPERTY_ROTATION,
    MOVIE_PROPERTY_VISIBLE,
    MOVIE_PROPERTY_WIDTH,
    MOVIE_PROPERTY_HEIGHT,
    MOVIE_PROPERTY_TEXT,
    MOVIE_PROPERTY_HTML_TEXT,
    MOVIE_PROPERTY_NAME,
    MOVIE_PROPERTY_CURRENT_FRAME,
    MOVIE_PROPERTY_TOTAL_FRAMES,
    MOVIE_PROPERTY_COUNT,
};
constexpr const char* kMoviePropertyNames[] = {"x",          "y",    "rotation", "visible", "width",
                                               "height",     "text", "htmlText", "name",    "currentFrame",
                                               "totalFrames"};
static_assert(std::size(kMoviePropertyNames) == MOVIE_PROPERTY_COUNT);

// The value is the index into both name tables and into the movie's interned key arrays, and also
// the bit number in tMovieObject::m_ulHandlers, so there is room for 32 handlers.
enum eMovieHandler : int
{
    MOVIE_HANDLER_ENTER_FRAME,
    MOVIE_HANDLER_KEY_DOWN,
    MOVIE_HANDLER_KEY_UP,
    MOVIE_HANDLER_PRESS,
    MOVIE_HANDLER_RELEASE,
    MOVIE_HANDLER_MOUSE_WHEEL,
    MOVIE_HANDLER_COUNT
};
// These are the names scripts use. The same names are looked up among the globals when the root
// has no handler of its own, so a script can write a plain function onKeyDown at top level.
constexpr const char* kMovieHandlerNames[] = {"onEnterFrame", "onKeyDown", "onKeyUp",
                                              "onPress",      "onRelease", "onMouseWheel"};
// Where a wrapper keeps a handler the script set: hidden from scripts, read by the handler accessors.
constexpr const char* kMovieHandlerSlots[] = {
    DUK_HIDDEN_SYMBOL("onEnterFrame"), DUK_HIDDEN_SYMBOL("onKeyDown"), DUK_HIDDEN_SYMBOL("onKeyUp"),
    DUK_HIDDEN_SYMBOL("onPress"),      DUK_HIDDEN_SYMBOL("onRelease"), DUK_HIDDEN_SYMBOL("onMouseWheel")};
static_assert(std::size(kMovieHandlerNames) == MOVIE_HANDLER_COUNT);
static_assert(std::size(kMovieHandlerSlots) == MOVIE_HANDLER_COUNT);

class MXMovie_Duktape final : public MXMovie
{
public:
    // The order matters. The globals come first because Build needs the stash's object table and
    // prototype to make wrappers. The movie's scripts run once the whole tree exists, and the
    // frame 1 scripts come last, so they can use functions which those scripts defined. Host
    // callbacks in the environment can already be called from here, before the caller has the
    // movie.
    MXMovie_Duktape(const MXMovieDefinition& definition, const MXMovieEnvironment& environment)
        : m_Definition(definition), m_Data(definition.GetData()), m_Environment(environment)
    {
        m_pContext =
            duk_create_heap(MovieHeapAlloc, MovieHeapRealloc, MovieHeapFree, &m_Budget, MovieHeapFatal);
        if (!m_pContext)
            MXFatalOn("Movie", "Could not create a script heap");
        SetUpScriptGlobals();
        m_pRoot = Build(m_Data.m_Root, nullptr);
        // The result of RunScript is not looked at: a script that fails to compile or run is
        // reported and the next one still runs.
        for (const tMovieScript& script : m_Data.m_aScripts)
            RunScript(script);
        EnterFrameAll(*m_pRoot);
    }

    // Duktape hands its blocks back to m_Budget's allocator and may run finalizers while it shuts
    // down. In the destructor's body the members are all still alive, which they would not be if
    // this waited for member destruction.
    ~MXMovie_Duktape() override { duk_destroy_heap(m_pContext); }

    // --- MXMovie
    void SetViewport(int32_t width, int32_t height) override
    {
        m_iViewportWidth = width;
        m_iViewportHeight = height;
    }
    void GetViewport(int32_t& width, int32_t& height) const override
    {
        width = m_iViewportWidth;
        height = m_iViewportHeight;
    }

    // Adds the elapsed time to a store and plays the frames it covers. With a frame time of 0.05 s
    // and 0.12 s stored, catchUp 2 plays two frames and keeps 0.02 s; another value plays one and
    // keeps 0.05 s of the 0.07 s left. Negative and non-finite times add nothing.
    void Advance(float seconds, uint32_t catchUp, bool capture) override
    {
        const double frameTime = 1.0 / m_Data.m_fFrameRate;
        if (std::isfinite(seconds) && seconds > 0.0f)
            m_dTime += seconds;
        // The limit is applied while the quotient is still a double, so a huge stored time cannot
        // overflow the conversion to an integer.
        uint32_t due =
            static_cast<uint32_t>(std::min(m_dTime / frameTime, double(kMovieMaxFramesPerAdvance)));
        if (catchUp != 2)
            due = std::min(due, 1u);
        // The remainder is cut to one frame's time, so a movie that does not catch up cannot pile
        // up a debt and run fast later; at most one frame is ready at once on the next call.
        m_dTime = std::min(m_dTime - due * frameTime, frameTime);
        for (uint32_t i = 0; i < due; ++i)
            StepFrame();
        // One capture after the last step, however many frames were played. Frames passed over
        // while catching up run their scripts but are not drawn.
        if (capture)
            Capture();
    }

    // Calls a script function by name on the object at path, with that object as this. False means
    // no such object, nothing callable under that name, or a script error; result is written on
    // success alone. For the root, a name that is not a callable member is looked up among the
    // globals too, where top-level function declarations end up.
    bool Invoke(const char* path, const char* method, const MXMovieValue* args, uint32_t count,
                MXMovieValue* result) override
    {
        tMovieObject* object = Find(path);
        if (!object || !method)
            return false;
        duk_context* ctx = m_pContext;
        // The stack from here: wrapper, name, name; the look-up turns the second name into the
        // member's value. Both branches below must end with wrapper, value, so that the shared
        // code after them can test and swap.
        PushWrapper(*object);
        duk_push_string(ctx, method); // interned once for both look-ups
        duk_dup_top(ctx);
        duk_get_prop(ctx, -3);
        // A member that exists but is not callable also leads to the global look-up, not just a
        // missing one.
        if (!duk_is_callable(ctx, -1) && object == m_pRoot.get())
        {
            duk_pop(ctx);
            duk_push_global_object(ctx);
            duk_swap_top(ctx, -2);
            duk_get_prop(ctx, -2);
            duk_remove(ctx, -2);
        }
        else
            duk_remove(ctx, -2);
        if (!duk_is_callable(ctx, -1))
        {
            duk_pop_2(ctx);
            return false;
        }
        // Duktape wants the function below its this value, and the arguments above both.
        duk_swap_top(ctx, -2); // function, this
        for (uint32_t i = 0; i < count; ++i)
            PushValue(args[i]);
        const tMovieScriptRun run(m_Budget);
        // Consumes function, this and arguments and leaves one value, the result or the error, so
        // the single pop at the end balances both outcomes.
        const bool ok = duk_pcall_method(ctx, static_cast<duk_idx_t>(count)) == DUK_EXEC_SUCCESS;
        if (!ok)
            ReportError(method);
        else if (result)
            *result = ToValue(-1);
        duk_pop(ctx);
        return ok;
    }

    // The test follows the prototype chain, so x, text or gotoAndPlay count as members of every
    // display object, next to what scripts and named children have added.
    bool HasMember(const char* path, const char* name) override
    {
        tMovieObject* object = Find(path);
        if (!object || !name)
            return false;
        PushWrapper(*object);
        const bool has = duk_has_prop_string(m_pContext, -1, name) != 0;
        duk_pop(m_pContext);
        return has;
    }

    // False means that the object or the member does not exist. A getter that throws still gives
    // true, with a default value in out and the error in the log.
    bool GetMember(const char* path, const char* name, MXMovieValue& out) override
    {
        if (!HasMember(path, name))
            return false;
        // HasMember has turned away a null name and an unknown path, and has popped the wrapper it
        // used, so the look-up is made again here.
        PushWrapper(*Find(path));
        // A throwing getter is a script fault; the member then reads as undefined.
        duk_push_string(m_pContext, name);
        const tMovieScriptRun run(m_Budget);
        if (duk_safe_call(m_pContext, MovieSafeGetProperty, nullptr, 2, 1) != DUK_EXEC_SUCCESS)
        {
            ReportError(name);
            out = MXMovieValue();
        }
        else
            out = ToValue(-1);
        duk_pop(m_pContext);
        return true;
    }

    // Goes through an ordinary script assignment, so setting "x" or "onPress" runs the same
    // accessors as a script would, and an error on the way is reported and gives false.
    bool SetMember(const char* path, const char* name, const MXMovieValue& value) override
    {
        tMovieObject* object = Find(path);
        if (!object || !name)
            return false;
        PushWrapper(*object);
        duk_push_string(m_pContext, name);
        PushValue(value);
        const tMovieScriptRun run(m_Budget);
        // Three values go in and one slot comes out: undefined when MovieSafePutProperty succeeds,
        // the error when it throws. That is why one pop follows in both cases.
        const bool ok = duk_safe_call(m_pContext, MovieSafePutProperty, nullptr, 3, 1) == DUK_EXEC_SUCCESS;
        if (!ok)
            ReportError(name);
        duk_pop(m_pContext);
        return ok;
    }

    bool AttachSymbol(const char* path, const char* symbol, const char* instanceName) override
    {
        tMovieObject* parent = Find(path);
        if (!parent || !symbol || !instanceName)
            return false;
        return Attach(*parent, symbol, instanceName) != nullptr;
    }

    // The root cannot be removed: it has no parent, and Remove goes through the parent.
    bool RemoveObject(const char* path) override
    {
        tMovieObject* object = Find(path);
        if (!object || object == m_pRoot.get())
            return false;
        Remove(*object);
        return true;
    }

    // The frame is clamped by Goto, so a number outside the clip still moves it and gives true: 0
    // goes to frame 1, and 99 in a clip of 10 frames goes to frame 10.
    bool GotoFrame(const char* path, uint32_t frame, bool play) override
    {
        tMovieObject* object = Find(path);
        if (!object)
            return false;
        Goto(*object, frame, play);
        return true;
    }

    // Unlike GotoFrame this can miss: an unknown label gives frame 0, and the clip stays where it
    // is.
    bool GotoLabel(const char* path, const char* label, bool play) override
    {
        tMovieObject* object = Find(path);
        const uint32_t frame = object && label ? FrameOfLabel(*object, label) : 0;
        if (!frame)
            return false;
        Goto(*object, frame, play);
        return true;
    }

    bool GetDisplayInfo(const char* path, tMovieDisplayInfo& info) override
    {
        tMovieObject* object = Find(path);
        if (!object)
            return false;
        info.m_ulMask = tMovieDisplayInfo::MASK_VISIBLE | tMovieDisplayInfo::MASK_X |
                        tMovieDisplayInfo::MASK_Y | tMovieDisplayInfo::MASK_ROTATION;
        info.m_bVisible = object->m_bVisible;
        info.m_dX = object->m_fX;
        info.m_dY = object->m_fY;
        info.m_dRotation = object->m_fRotation;
        return true;
    }

    // Changes just the fields whose mask bit is set. A non-finite number is passed over without
    // making the call fail, since one NaN position would spread to the placement of every child.
    bool SetDisplayInfo(const char* path, const tMovieDisplayInfo& info) override
    {
        tMovieObject* object = Find(path);
        if (!object)
            return false;
        if (info.m_ulMask & tMovieDisplayInfo::MASK_VISIBLE)
            object->m_bVisible = info.m_bVisible;
        if ((info.m_ulMask & tMovieDisplayInfo::MASK_X) && std::isfinite(info.m_dX))
            object->m_fX = static_cast<float>(info.m_dX);
        if ((info.m_ulMask & tMovieDisplayInfo::MASK_Y) && std::isfinite(info.m_dY))
            object->m_fY = static_cast<float>(info.m_dY);
        if ((info.m_ulMask & tMovieDisplayInfo::MASK_ROTATION) && std::isfinite(info.m_dRotation))
            object->m_fRotation = static_cast<float>(info.m_dRotation);
        return true;
    }

    bool SetText(const char* path, const char* utf8, bool html) override
    {
        tMovieObject* object = Find(path);
        if (!object || !utf8)
            return false;
        AssignText(*object, utf8, html);
        return true;
    }

    void GetShownButtons(std::vector<tMovieButtonInfo>& out) const override
    {
        out.clear();
        ShownButtons(*m_pRoot, 0.0f, 0.0f, 0.0f, out);
    }

    bool GetText(const char* path, bool html, std::string& out) override
    {
        tMovieObject* object = Find(path);
        if (!object)
            return false;
        out = TextOf(*object, html);
        return true;
    }

    void GetStageSize(float& width, float& height) const override
    {
        width = m_Data.m_fWidth;
        height = m_Data.m_fHeight;
    }

    void SetBackgroundAlpha(float alpha) override { m_fBackgroundAlpha = alpha; }

    // Keys go to the root's handler and nowhere else; there is no keyboard focus among the
    // objects.
    void HandleKey(uint32_t keyCode, bool down) override
    {
        const MXMovieValue code = MXMovieValue::UInt(keyCode);
        CallHandler(*m_pRoot, down ? MOVIE_HANDLER_KEY_DOWN : MOVIE_HANDLER_KEY_UP, &code, 1);
    }

    // Keeps the position in stage units, the space that HitButton compares in. It depends on the
    // viewport set at the time of the event.
    void HandleMouseMove(float x, float y) override
    {
        float sx = 0, sy = 0;
        ToStage(x, y, sx, sy);
        m_fMouseX = sx;
        m_fMouseY = sy;
    }

    // Button 0 alone is handled. A release reaches a button only if the press began on the same
    // one: press on A, drag to B, let go, and neither gets onRelease.
    void HandleMouseButton(uint32_t button, bool down, float x, float y) override
    {
        if (button != 0)
            return;
        HandleMouseMove(x, y);
        tMovieObject* hit = HitButton(*m_pRoot, 0.0f, 0.0f);
        if (down)
        {
            // Stored as an id and before the handler runs, because onPress may remove the button.
            // An id that has gone matches nothing at the release, where a pointer would dangle.
            m_ulPressedId = hit ? hit->m_ulId : 0;
            if (hit)
                CallHandler(*hit, MOVIE_HANDLER_PRESS, nullptr, 0);
            return;
        }
        const uint32_t pressed = m_ulPressedId;
        // Cleared before the handler runs, so a release without a new press finds 0, and 0 is not
        // given to an object.
        m_ulPressedId = 0;
        if (hit && hit->m_ulId == pressed)
            CallHandler(*hit, MOVIE_HANDLER_RELEASE, nullptr, 0);
    }

    void HandleMouseWheel(int32_t delta, float x, float y) override
    {
        HandleMouseMove(x, y);
        const MXMovieValue value = MXMovieValue::Int(delta);
        CallHandler(*m_pRoot, MOVIE_HANDLER_MOUSE_WHEEL, &value, 1);
    }

    MXMovieDisplayHandle& GetDisplayHandle() override { return m_DisplayHandle; }
    const MXMovieDefinition* GetDefinition() const override { return &m_Definition; }
    void* GetUserData() const override { return m_pUserData; }
    void SetUserData(void* data) override { m_pUserData = data; }

    // --- script side
    tMovieObject* ObjectOfThis()
    {
        duk_push_this(m_pContext);
        tMovieObject* object = ObjectOf(-1);
        duk_pop(m_pContext);
        return object;
    }

    // Maps a script value back to its display object through the hidden id. Gives null for a plain
    // object and for the wrapper of a removed object, whose id Forget has deleted.
    tMovieObject* ObjectOf(duk_idx_t index)
    {
        if (!duk_is_object(m_pContext, index))
            return nullptr;
        duk_get_prop_string(m_pContext, index, DUK_HIDDEN_SYMBOL("id"));
        // Ids start at 1, so the 0 used for a missing id is not found in the table.
        const uint32_t id =
            duk_is_number(m_pContext, -1) ? static_cast<uint32_t>(duk_get_uint(m_pContext, -1)) : 0u;
        duk_pop(m_pContext);
        auto it = m_Objects.find(id);
        return it == m_Objects.end() ? nullptr : it->second;
    }

    // Runs inside a Duktape C function: returning 1 says that the value on the stack top is the
    // result. Every path pushes one value, undefined when this is not a living display object.
    int GetProperty(int property)
    {
        tMovieObject* object = ObjectOfThis();
        duk_context* ctx = m_pContext;
        if (!object)
        {
            duk_push_undefined(ctx);
            return 1;
        }
        switch (property)
        {
        case MOVIE_PROPERTY_X:
            duk_push_number(ctx, object->m_fX);
            break;
        case MOVIE_PROPERTY_Y:
            duk_push_number(ctx, object->m_fY);
            break;
        case MOVIE_PROPERTY_ROTATION:
            duk_push_number(ctx, object->m_fRotation);
            break;
        case MOVIE_PROPERTY_VISIBLE:
            duk_push_boolean(ctx, object->m_bVisible);
            break;
        case MOVIE_PROPERTY_WIDTH:
            duk_push_number(ctx, object->m_fWidth);
            break;
        case MOVIE_PROPERTY_HEIGHT:
            duk_push_number(ctx, object->m_fHeight);
            break;
        case MOVIE_PROPERTY_TEXT:
            duk_push_string(ctx, TextOf(*object, false).c_str());
            break;
        case MOVIE_PROPERTY_HTML_TEXT:
            duk_push_string(ctx, TextOf(*object, true).c_str());
            break;
        case MOVIE_PROPERTY_NAME:
            duk_push_string(ctx, object->m_strName.c_str());
            break;
        case MOVIE_PROPERTY_CURRENT_FRAME:
            duk_push_uint(ctx, object->m_ulFrame);
            break;
        case MOVIE_PROPERTY_TOTAL_FRAMES:
            duk_push_uint(ctx, TotalFrames(*object));
            break;
        default:
            duk_push_undefined(ctx);
            break;
        }
        return 1;
    }

    // The new value is argument 0, which the setter's fixed argument count guarantees. Names and
    // frame numbers have no case here, so assigning to them is ignored without an error.
    int SetProperty(int property)
    {
        tMovieObject* object = ObjectOfThis();
        duk_context* ctx = m_pContext;
        if (!object)
            return 0;
        // Converts as a script would, then drops NaN and infinities: x = "12" sets 12, while x =
        // "left" leaves the old position.
        auto number = [&](float& field)
        {
            const double value = duk_to_number(ctx, 0);
            if (std::isfinite(value))
                field = static_cast<float>(value);
        };
        switch (property)
        {
        case MOVIE_PROPERTY_X:
            number(object->m_fX);
            break;
        case MOVIE_PROPERTY_Y:
            number(object->m_fY);
            break;
        case MOVIE_PROPERTY_ROTATION:
            number(object->m_fRotation);
            break;
        case MOVIE_PROPERTY_VISIBLE:
            object->m_bVisible = duk_to_boolean(ctx, 0) != 0;
            break;
        case MOVIE_PROPERTY_WIDTH:
            number(object->m_fWidth);
            break;
        case MOVIE_PROPERTY_HEIGHT:
            number(object->m_fHeight);
            break;
        case MOVIE_PROPERTY_TEXT:
            // The conversion accepts other types too: text = 5 stores "5".
            AssignText(*object, duk_to_string(ctx, 0), false);
            break;
        case MOVIE_PROPERTY_HTML_TEXT:
            AssignText(*object, duk_to_string(ctx, 0), true);
            break;
        default:
            break; // read-only
        }
        return 0;
    }

    // A string argument is a label and anything else is a frame number, so gotoAndPlay("3") looks
    // for a label "3". Unknown labels do nothing.
    int ScriptGoto(bool play)
    {
        tMovieObject* object = ObjectOfThis();
        if (!object)
            return 0;
        if (duk_is_string(m_pContext, 0))
        {
            if (const uint32_t frame = FrameOfLabel(*object, duk_get_string(m_pContext, 0)))
                Goto(*object, frame, play);
        }
        else
        {
            const double frame = duk_to_number(m_pContext, 0);
            // The range is tested on the double before the cast, which would be undefined for
            // values outside uint32_t. Fractions are cut off, so 2.9 goes to frame 2; Goto then
            // clamps to the clip's own length.
            if (std::isfinite(frame) && frame >= 1.0 && frame <= double(kMovieMaxFrames))
                Goto(*object, static_cast<uint32_t>(frame), play);
        }
        return 0;
    }

    int ScriptPlay(bool play)
    {
        if (tMovieObject* object = ObjectOfThis())
            object->m_bPlaying = play;
        return 0;
    }

    // Returns the new child's wrapper, so a script can go on to use it directly, or undefined if
    // an argument is not a string or Attach refuses.
    int ScriptAttach()
    {
        tMovieObject* object = ObjectOfThis();
        const char* symbol = duk_is_string(m_pContext, 0) ? duk_get_string(m_pContext, 0) : nullptr;
        const char* name = duk_is_string(m_pContext, 1) ? duk_get_string(m_pContext, 1) : nullptr;
        tMovieObject* child = object && symbol && name ? Attach(*object, symbol, name) : nullptr;
        if (!child)
            duk_push_undefined(m_pContext);
        else
            PushWrapper(*child);
        return 1;
    }

    int ScriptRemove()
    {
        tMovieObject* object = ObjectOfThis();
        if (object && object != m_pRoot.get())
            Remove(*object);
        return 0;
    }

    // Argument 0 names the call and the rest are passed on, converted to MXMovieValue. The script
    // gets undefined back. The handler may call into this movie again; such calls share the time
    // limit of the script that is waiting here.
    int ScriptExternalCall()
    {
        duk_context* ctx = m_pContext;
        const duk_idx_t count = duk_get_top(ctx);
        if (count < 1 || !duk_is_string(ctx, 0))
            return 0;
        const std::string method = duk_get_string(ctx, 0);
        std::vector<MXMovieValue> values;
        values.reserve(static_cast<std::size_t>(count));
        // Starts at 1 because the method name at 0 is passed separately; call("open", 3, true)
        // hands over two values.
        for (duk_idx_t i = 1; i < count; ++i)
            values.push_back(ToValue(i));
        if (m_Environment.m_pCallHandler)
            m_Environment.m_pCallHandler->OnExternalInterfaceCall(*this, method.c_str(), values.data(),
                                                                  static_cast<uint32_t>(values.size()));
        return 0;
    }

    int ScriptFSCommand()
    {
        duk_context* ctx = m_pContext;
        // duk_safe_to_string turns a value whose toString throws into the text of that error, so
        // converting does not throw out of this function past the std::string objects.
        const std::string command = duk_get_top(ctx) > 0 ? duk_safe_to_string(ctx, 0) : "";
        const std::string argument = duk_get_top(ctx) > 1 ? duk_safe_to_string(ctx, 1) : "";
        if (m_Environment.m_pCallHandler)
            m_Environment.m_pCallHandler->OnFSCommand(*this, command.c_str(), argument.c_str());
        return 0;
    }

    int ScriptTrace()
    {
        const std::string text = duk_get_top(m_pContext) > 0 ? duk_safe_to_string(m_pContext, 0) : "";
        Log(MXMovie::kLogScript | MXMovie::kLogPlain, text.c_str());
        return 0;
    }

private:
    // Runs under duk_safe_call, so an error thrown by a getter comes back as a result code instead
    // of reaching the heap's fatal handler. The stack holds object and name; the name is replaced
    // by the value.
    static duk_ret_t MovieSafeGetProperty(duk_context* ctx, void*)
    {
        duk_get_prop(ctx, -2);
        return 1;
    }
    // The stack holds object, name and value. The assignment consumes the last two, and returning
    // 0 makes Duktape fill the caller's result slot with undefined.
    static duk_ret_t MovieSafePutProperty(duk_context* ctx, void*)
    {
        duk_put_prop(ctx, -3);
        return 0;
    }

    // The environment's sink has precedence. Without one, the four bits of type from bit 16 up
    // decide between a warning and plain information.
    void Log(uint32_t type, const char* text)
    {
        if (m_Environment.m_fnLog)
        {
            // The text is handed over as an argument of "%s". Script text may contain percent
            // signs, which must not be read as formatting.
            LogThroughSink(type, "%s", text);
            return;
        }
        if (((type >> 16) & 0xF) == 3)
            MXWarningOn("Movie", "%s", text);
        else
            MXLogInfo("Movie", "%s", text);
    }

    // The sink takes a va_list, and one can be made only inside a variadic function.
    void LogThroughSink(uint32_t type, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        m_Environment.m_fnLog(type, format, args);
        va_end(args);
    }

    // The error on the stack top, as "file:line: message".
    void ReportError(const char* what)
    {
        duk_context* ctx = m_pContext;
        std::string file = m_Definition.GetPath();
        int line = 0;
        if (duk_is_error(ctx, -1))
        {
            duk_get_prop_string(ctx, -1, "fileName");
            if (duk_is_string(ctx, -1))
                file = duk_get_string(ctx, -1);
            duk_pop(ctx);
            duk_get_prop_string(ctx, -1, "lineNumber");
            line = duk_is_number(ctx, -1) ? duk_get_int(ctx, -1) : 0;
            duk_pop(ctx);
        }
        char stopped[96];
        std::snprintf(stopped, sizeof(stopped), "it ran longer than %g s and was stopped",
                      g_dMovieScriptTimeLimit.load(std::memory_order_relaxed));
        // Comes after the file and line were read because duk_safe_to_string replaces the error on
        // the stack by its string. After a timeout the message names the limit instead of the
        // engine's own error text.
        const std::string message = m_Budget.m_bTimedOut ? stopped : duk_safe_to_string(ctx, -1);
        const std::string text =
            file + ":" + std::to_string(line) + ": script error in " + (what ? what : "?") + ": " + message;
        Log(MXMovie::kLogScript | MXMovie::kLogError, text.c_str());
    }

    // Compiles as a program, so its top-level functions and variables become globals, which is
    // where Invoke and CallHandler look on behalf of the root.
    bool RunScript(const tMovieScript& script)
    {
        // Leading line breaks make the engine's line numbers those of the file.
        std::string source(std::min<uint32_t>(script.m_ulFirstLine, 1u << 20) - 1, '\n');
        source += script.m_strSource;
        duk_context* ctx = m_pContext;
        duk_push_string(ctx, script.m_strFile.c_str());
        // Takes the file name off the stack and leaves either the compiled function or the error.
        // A compile error is reported here, before the script has run at all.
        if (duk_pcompile_lstring_filename(ctx, 0, source.data(), source.size()) != 0)
        {
            ReportError("compiling");
            duk_pop(ctx);
            return false;
        }
        const tMovieScriptRun run(m_Budget);
        const bool ok = duk_pcall(ctx, 0) == DUK_EXEC_SUCCESS;
        if (!ok)
            ReportError("running");
        duk_pop(ctx);
        return ok;
    }

    // Fills the heap with what the rest of the class expects. The stash, which scripts cannot
    // reach, gets the handler keys, the table of live wrappers and the shared prototype; the
    // global object gets ExternalInterface, fscommand and trace.
    void SetUpScriptGlobals()
    {
        duk_context* ctx = m_pContext;
        // MovieOf reads this pointer in every native callback, so it must be set before any script
        // code can run.
        m_Budget.m_pMovie = this;
        duk_push_global_stash(ctx);
        // Handler names interned once; the stash keeps them alive for their heap pointers.
        duk_push_array(ctx);
        // Names go to even and hidden slots to odd places of the array: onKeyDown, handler 1, has
        // its name at 2 and its slot at 3. Being in the array keeps the strings from being
        // collected, and the raw pointers stored here are valid for just that long.
        for (int handler = 0; handler < MOVIE_HANDLER_COUNT; ++handler)
        {
            duk_push_string(ctx, kMovieHandlerNames[handler]);
            m_apHandlerKeys[handler] = duk_get_heapptr(ctx, -1);
            duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(2 * handler));
            duk_push_string(ctx, kMovieHandlerSlots[handler]);
            m_apHandlerSlots[handler] = duk_get_heapptr(ctx, -1);
            duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(2 * handler + 1));
        }
        duk_put_prop_string(ctx, -2, "handlers");
        // The table of wrappers by object id. An entry is what keeps a wrapper alive, and with it
        // the m_pWrapper pointer, even when no script variable refers to it.
        duk_push_object(ctx);
        duk_put_prop_string(ctx, -2, "objects");
        // The display-object prototype.
        duk_push_object(ctx);
        // Each accessor pair knows its slot by the function's magic number.
        const auto defineAccessors =
            [ctx](const char* const* names, int count, duk_c_function getter, duk_c_function setter)
        {
            for (int slot = 0; slot < count; ++slot)
            {
                // Each pass pushes key, getter and setter above the prototype, which puts the
                // prototype at -4 for duk_def_prop; the call takes the three off again.
                duk_push_string(ctx, names[slot]);
                duk_push_c_function(ctx, getter, 0);
                duk_set_magic(ctx, -1, slot);
                duk_push_c_function(ctx, setter, 1);
                duk_set_magic(ctx, -1, slot);
                duk_def_prop(ctx, -4,
                             DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER |
                                 DUK_DEFPROP_SET_CONFIGURABLE);
            }
        };
        // On the prototype rather than on each object, so a wrapper costs little more than its id
        // and the members that scripts add.
        defineAccessors(kMoviePropertyNames, MOVIE_PROPERTY_COUNT, MovieGetter, MovieSetter);
        // Handlers are set through accessors so the movie knows which objects have one: a frame step
        // then calls those and looks nothing up on the others.
        defineAccessors(kMovieHandlerNames, MOVIE_HANDLER_COUNT, MovieHandlerGetter, MovieHandlerSetter);
        static constexpr std::pair<const char*, duk_c_function> kMethods[] = {
            {"gotoAndPlay", MovieGotoAndPlay},
            {"gotoAndStop", MovieGotoAndStop},
            {"play", MoviePlay},
            {"stop", MovieStop},
            {"attachMovie", MovieAttach},
            {"removeMovieClip", MovieRemove}};
        for (const auto& [name, function] : kMethods)
        {
            // With DUK_VARARGS the callback sees exactly the arguments the script passed, and
            // duk_get_top is their number.
            duk_push_c_function(ctx, function, DUK_VARARGS);
            duk_put_prop_string(ctx, -2, name);
        }
        // CreateWrapper fetches the prototype under this name, so no object can be built before
        // this point.
        duk_put_prop_string(ctx, -2, "prototype");
        duk_pop(ctx); // stash

        duk_push_global_object(ctx);
        duk_push_object(ctx);
        duk_push_c_function(ctx, MovieExternalCall, DUK_VARARGS);
        duk_put_prop_string(ctx, -2, "call");
        duk_put_prop_string(ctx, -2, "ExternalInterface");
        duk_push_c_function(ctx, MovieFSCommand, DUK_VARARGS);
        duk_put_prop_string(ctx, -2, "fscommand");
        duk_push_c_function(ctx, MovieTrace, DUK_VARARGS);
        duk_put_prop_string(ctx, -2, "trace");
        duk_pop(ctx);
    }

    static duk_ret_t MovieGetter(duk_context* ctx)
    {
        return MovieOf(ctx)->GetProperty(duk_get_current_magic(ctx));
    }
    static duk_ret_t MovieSetter(duk_context* ctx)
    {
        return MovieOf(ctx)->SetProperty(duk_get_current_magic(ctx));
    }
    // Gives back whatever the script stored, callable or not. The value lies in a hidden slot
    // since the visible name is the accessor itself.
    static duk_ret_t MovieHandlerGetter(duk_context* ctx)
    {
        duk_push_this(ctx);
        if (!duk_is_object(ctx, -1))
            return 0;
        duk_get_prop_string(ctx, -1, kMovieHandlerSlots[duk_get_current_magic(ctx)]);
        return 1;
    }
    // Keeps two records in step: the value in the wrapper's hidden slot, and the bit in
    // m_ulHandlers that tells CallHandler whether a look-up is worth making. Setting onPress =
    // null clears the bit. Storing the value under the visible name instead would call this setter
    // again.
    static duk_ret_t MovieHandlerSetter(duk_context* ctx)
    {
        const int handler = duk_get_current_magic(ctx);
        duk_push_this(ctx);
        if (!duk_is_object(ctx, -1))
            return 0;
        if (tMovieObject* object = MovieOf(ctx)->ObjectOf(-1))
        {
            const uint32_t bit = 1u << handler;
            object->m_ulHandlers =
                duk_is_callable(ctx, 0) ? object->m_ulHandlers | bit : object->m_ulHandlers & ~bit;
        }
        duk_dup(ctx, 0);
        duk_put_prop_string(ctx, -2, kMovieHandlerSlots[handler]);
        return 0;
    }
    static duk_ret_t MovieGotoAndPlay(duk_context* ctx) { return MovieOf(ctx)->ScriptGoto(true); }
    static duk_ret_t MovieGotoAndStop(duk_context* ctx) { return MovieOf(ctx)->ScriptGoto(false); }
    static duk_ret_t MoviePlay(duk_context* ctx) { return MovieOf(ctx)->ScriptPlay(true); }
    static duk_ret_t MovieStop(duk_context* ctx) { return MovieOf(ctx)->ScriptPlay(false); }
    static duk_ret_t MovieAttach(duk_context* ctx) { return MovieOf(ctx)->ScriptAttach(); }
    static duk_ret_t MovieRemove(duk_context* ctx) { return MovieOf(ctx)->ScriptRemove(); }
    static duk_ret_t MovieExternalCall(duk_context* ctx) { return MovieOf(ctx)->ScriptExternalCall(); }
    static duk_ret_t MovieFSCommand(duk_context* ctx) { return MovieOf(ctx)->ScriptFSCommand(); }
    static duk_ret_t MovieTrace(duk_context* ctx) { return MovieOf(ctx)->ScriptTrace(); }

    // Makes an object and its subtree from a template. The id and the parent must be set before
    // CreateWrapper, which stores the one and tests the other, and the wrapper must exist before
    // children are added, because they become members of it.
    std::unique_ptr<tMovieObject> Build(const tMovieObjectTemplate& source, tMovieObject* parent)
    {
        auto object = std::make_unique<tMovieObject>();
        object->m_eKind = source.m_eKind;
        object->m_pTemplate = &source;
        object->m_strName = source.m_strName;
        object->m_fX = source.m_fX;
        object->m_fY = source.m_fY;
        object->m_fWidth = source.m_fWidth;
        object->m_fHeight = source.m_fHeight;
        object->m_fRotation = source.m_fRotation;
        object->m_bVisible = source.m_bVisible;
        std::copy(std::begin(source.m_aucColor), std::end(source.m_aucColor), object->m_aucColor);
        object->m_bPlaying = source.m_bPlaying;
        object->m_bHtml = source.m_bHtml;
        // HTML text keeps its source and is drawn stripped, without translation; plain text passes
        // through the environment's translator.
        if (source.m_bHtml)
        {
            object->m_strHtml = MXMovieUtf16ToUtf8(source.m_strText);
            object->m_strText = MovieStripHtml(object->m_strHtml);
        }
        else
            object->m_strText = Translate(source.m_strText);
        object->m_pParent = parent;
        // Raised before use, so the first object gets 1 and 0 stays free for "none". Ids are not
        // given back when an object is removed.
        object->m_ulId = ++m_ulNextId;
        m_Objects[object->m_ulId] = object.get();
        CreateWrapper(*object);
        for (const tMovieObjectTemplate& child : source.m_aChildren)
            AddChild(*object, Build(child, object.get()));
        return object;
    }

    // Takes ownership first, then makes the child visible to scripts under its name. An unnamed
    // child is drawn but gets no member or global.
    void AddChild(tMovieObject& parent, std::unique_ptr<tMovieObject> child)
    {
        tMovieObject& added = *child;
        parent.m_apChildren.push_back(std::move(child));
        if (added.m_strName.empty())
            return;
        // Scripts reach a child as a member of its parent; the root's children are globals too.
        PushWrapper(parent);
        PushWrapper(added);
        duk_put_prop_string(m_pContext, -2, added.m_strName.c_str());
        duk_pop(m_pContext);
        // Tests the parent's own parent rather than comparing with m_pRoot, which is still null
        // while the constructor is building the root.
        if (!parent.m_pParent)
        {
            PushWrapper(added);
            duk_put_global_string(m_pContext, added.m_strName.c_str());
        }
    }

    // Creates the script object for a display object. It holds no pointer, just the id in a hidden
    // property, so a script that keeps it after the object is gone has nothing stale to follow.
    void CreateWrapper(tMovieObject& object)
    {
        duk_context* ctx = m_pContext;
        duk_push_global_stash(ctx);
        duk_get_prop_string(ctx, -1, "objects");
        duk_push_object(ctx);
        // With stash, objects and the new wrapper on the stack, -3 is the stash. duk_set_prototype
        // then takes the prototype off again.
        duk_get_prop_string(ctx, -3, "prototype");
        duk_set_prototype(ctx, -2);
        duk_push_uint(ctx, object.m_ulId);
        duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("id"));
        // The raw pointer is taken while the wrapper is still on the stack, and the next line
        // stores it in the table, so it stays reachable without a gap.
        object.m_pWrapper = duk_get_heapptr(ctx, -1);
        duk_put_prop_index(ctx, -2, object.m_ulId);
        duk_pop_2(ctx);
        if (!object.m_pParent)
        {
            PushWrapper(object);
            duk_put_global_string(ctx, "_root");
        }
    }

    // Valid from CreateWrapper until Forget deletes the table entry; after that the garbage
    // collector may have freed what m_pWrapper points to.
    void PushWrapper(const tMovieObject& object) { duk_push_heapptr(m_pContext, object.m_pWrapper); }

    // Creates a library symbol as a child of parent. Refused for an unknown symbol, an empty name,
    // a name a sibling already has, and a name with a dot, since Find splits paths there and could
    // not reach it.
    tMovieObject* Attach(tMovieObject& parent, const char* symbol, const char* name)
    {
        auto found = m_Data.m_Symbols.find(symbol);
        if (found == m_Data.m_Symbols.end() || !*name || std::strchr(name, '.') || FindChild(parent, name))
            return nullptr;
        std::unique_ptr<tMovieObject> child = Build(found->second, &parent);
        // Replaces the template's own name, and must come before AddChild, which registers the
        // child with scripts under the name it has then.
        child->m_strName = name;
        tMovieObject* added = child.get();
        AddChild(parent, std::move(child));
        // The new objects stand on frame 1, and a frame step would first move a playing clip on to
        // frame 2. Entering the frame here applies the keys and scripts of frame 1 at once.
        EnterFrameAll(*added);
        return added;
    }

    // Cuts a subtree off from the scripts, children first, while the C++ objects still exist. The
    // caller destroys them afterwards.
    void Forget(tMovieObject& object)
    {
        for (auto& child : object.m_apChildren)
            Forget(*child);
        // Scripts may still hold the wrapper: it now names nothing.
        PushWrapper(object);
        duk_del_prop_string(m_pContext, -1, DUK_HIDDEN_SYMBOL("id"));
        duk_pop(m_pContext);
        duk_push_global_stash(m_pContext);
        duk_get_prop_string(m_pContext, -1, "objects");
        duk_del_prop_index(m_pContext, -1, object.m_ulId);
        duk_pop_2(m_pContext);
        m_Objects.erase(object.m_ulId);
    }

    // Needs an object with a parent; both callers turn the root away. The name must go from the
    // parent, and from the globals for a child of the root, or scripts would still find the dead
    // wrapper there.
    void Remove(tMovieObject& object)
    {
        tMovieObject* parent = object.m_pParent;
        if (!object.m_strName.empty())
        {
            PushWrapper(*parent);
            duk_del_prop_string(m_pContext, -1, object.m_strName.c_str());
            duk_pop(m_pContext);
            if (parent == m_pRoot.get())
            {
                duk_push_global_object(m_pContext);
                duk_del_prop_string(m_pContext, -1, object.m_strName.c_str());
                duk_pop(m_pContext);
            }
        }
        Forget(object);
        auto& siblings = parent->m_apChildren;
        // Destroys the object and its whole subtree, so the reference passed in must not be used
        // after this line.
        siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                    [&](const std::unique_ptr<tMovieObject>& p)
                                    { return p.get() == &object; }));
    }

    static tMovieObject* FindChild(tMovieObject& parent, std::string_view name)
    {
        for (auto& child : parent.m_apChildren)
        {
            if (child->m_strName == name)
                return child.get();
        }
        return nullptr;
    }

    // Resolves a dotted path from the root. "panel.ok" and "_root.panel.ok" give the same object,
    // "_root" and the empty path give the root, and a null path or an unknown step gives null.
    tMovieObject* Find(const char* path)
    {
        if (!path)
            return nullptr;
        std::string_view rest(path);
        if (rest == "_root" || rest.empty())
            return m_pRoot.get();
        if (rest.starts_with("_root."))
            rest.remove_prefix(6);
        tMovieObject* object = m_pRoot.get();
        while (object)
        {
            // On the last step there is no dot, and substr with npos takes all that is left.
            const std::size_t dot = rest.find('.');
            object = FindChild(*object, rest.substr(0, dot));
            if (dot == std::string_view::npos)
                break;
            rest.remove_prefix(dot + 1);
        }
        return object;
    }

    // The reverse of Find: the name of the root is left out, so a button ok inside panel gives
    // "panel.ok". Display objects cross to the host as such paths, not as pointers.
    std::string PathOf(const tMovieObject& object) const
    {
        if (!object.m_pParent)
            return "_root";
        std::string path = object.m_strName;
        for (const tMovieObject* up = object.m_pParent; up && up->m_pParent; up = up->m_pParent)
            path = up->m_strName + "." + path;
        return path;
    }

    uint32_t TotalFrames(const tMovieObject& object) const
    {
        return object.m_pTemplate ? object.m_pTemplate->m_ulFrames : 1u;
    }

    // The match is exact and case-sensitive. If a label occurs twice, the first one counts.
    static uint32_t FrameOfLabel(const tMovieObject& object, std::string_view label)
    {
        for (const auto& [name, frame] : object.m_pTemplate->m_aLabels)
        {
            if (name == label)
                return frame;
        }
        return 0;
    }

    // Entering the frame applies its keys and runs its scripts even when the clip is already
    // there.
    void Goto(tMovieObject& object, uint32_t frame, bool play)
    {
        object.m_ulFrame = std::clamp(frame, 1u, TotalFrames(object));
        // Set before the frame is entered, so that a stop() in the frame's own script has the last
        // word over gotoAndPlay.
        object.m_bPlaying = play;
        EnterFrame(object);
    }

    // Puts the object in the state of its current frame. Keys come before scripts, so a script
    // sees the keyed position and can override it.
    void EnterFrame(tMovieObject& object)
    {
        const tMovieObjectTemplate& source = *object.m_pTemplate;
        ApplyKeys(object);
        const uint32_t id = object.m_ulId;
        for (const auto& [frame, script] : source.m_aFrameScripts)
        {
            if (frame != object.m_ulFrame || !m_Objects.count(id))
                continue;
            // A frame script runs with its clip as this.
            const std::string wrapped = "(function(){" + script.m_strSource + "\n})";
            // The line break before the closing brace matters: without it, a script that ends in a
            // // comment would comment out the brace.
            duk_push_string(m_pContext, script.m_strFile.c_str());
            std::string source_(std::min<uint32_t>(script.m_ulFirstLine, 1u << 20) - 1, '\n');
            source_ += wrapped;
            if (duk_pcompile_lstring_filename(m_pContext, DUK_COMPILE_EVAL, source_.data(), source_.size()) !=
                0)
            {
                ReportError("a frame script");
                duk_pop(m_pContext);
                continue;
            }
            // This first call evaluates the wrapped text, which leaves the function on the stack.
            // The second call, further down, runs it with the clip's wrapper as this.
            if (duk_pcall(m_pContext, 0) != DUK_EXEC_SUCCESS)
            {
                ReportError("a frame script");
                duk_pop(m_pContext);
                continue;
            }
            PushWrapper(object);
            const tMovieScriptRun run(m_Budget);
            if (duk_pcall_method(m_pContext, 0) != DUK_EXEC_SUCCESS)
                ReportError("a frame script");
            duk_pop(m_pContext);
        }
    }

    // Works from a list of ids taken beforehand, since a frame script can add or remove objects.
    // Removed ones are skipped; added ones are not in the list, but Attach has already entered
    // their first frame.
    void EnterFrameAll(tMovieObject& object)
    {
        std::vector<uint32_t> ids;
        CollectIds(object, ids);
        for (uint32_t id : ids)
        {
            auto it = m_Objects.find(id);
            if (it != m_Objects.end())
                EnterFrame(*it->second);
        }
    }

    // Sets x, y and rotation from the keys, each on its own because a key may hold any mix of
    // them. Between two keys the value runs linearly: x 0 at frame 1 and 100 at frame 11 give 50
    // at frame 6. After the last key the value holds; before the first, the field is left alone.
    void ApplyKeys(tMovieObject& object)
    {
        const std::vector<tMovieKey>& keys = object.m_pTemplate->m_aKeys;
        for (uint32_t bit :
             {tMovieDisplayInfo::MASK_X, tMovieDisplayInfo::MASK_Y, tMovieDisplayInfo::MASK_ROTATION})
        {
            const tMovieKey* before = nullptr;
            const tMovieKey* after = nullptr;
            for (const tMovieKey& key : keys)
            {
                if (!(key.m_ulMask & bit))
                    continue;
                // Takes the last key at or before the current frame and the first one after it,
                // which relies on the keys being in ascending frame order.
                if (key.m_ulFrame <= object.m_ulFrame)
                    before = &key;
                else if (!after)
                    after = &key;
            }
            if (!before)
                continue;
            auto field = [bit](const tMovieKey& key)
            {
                return bit == tMovieDisplayInfo::MASK_X
                           ? key.m_fX
                           : (bit == tMovieDisplayInfo::MASK_Y ? key.m_fY : key.m_fRotation);
            };
            float value = field(*before);
            if (after)
            {
                // The divisor is at least 1: before lies at or below the current frame and after
                // lies above it.
                const float t =
                    float(object.m_ulFrame - before->m_ulFrame) / float(after->m_ulFrame - before->m_ulFrame);
                value += (field(*after) - value) * t;
            }
            (bit == tMovieDisplayInfo::MASK_X
                 ? object.m_fX
                 : (bit == tMovieDisplayInfo::MASK_Y ? object.m_fY : object.m_fRotation)) = value;
        }
    }

    // Parents come before their children, and siblings follow in drawing order, so scripts run
    // from the root downwards.
    static void CollectIds(const tMovieObject& object, std::vector<uint32_t>& ids)
    {
        ids.push_back(object.m_ulId);
        for (const auto& child : object.m_apChildren)
            CollectIds(*child, ids);
    }

    // One frame in two passes: first all playing clips move on and run their frame scripts, then
    // the onEnterFrame handlers are called, so a handler sees the whole tree on the new frame.
    // Objects attached during the step are not in the list and wait for the next one.
    void StepFrame()
    {
        // A script's call into the engine may advance this movie again: the inner step gets its own list.
        std::vector<uint32_t> nested;
        // An inner step that cleared the shared list would pull it away from the loop of the outer
        // step.
        std::vector<uint32_t>& ids = m_bStepping ? nested : m_aulStepIds;
        ids.clear();
        const bool outer = !m_bStepping;
        m_bStepping = true;
        CollectIds(*m_pRoot, ids);
        for (uint32_t id : ids)
        {
            auto it = m_Objects.find(id);
            if (it == m_Objects.end())
                continue;
            tMovieObject& object = *it->second;
            const uint32_t frames = TotalFrames(object);
            // A clip of one frame has nowhere to go; without this test it would enter frame 1
            // again, scripts included, at every step.
            if (!object.m_bPlaying || frames < 2)
                continue;
            // Wraps at the end: with 10 frames, frame 3 goes to 4 and frame 10 to 1.
            object.m_ulFrame = object.m_ulFrame % frames + 1;
            EnterFrame(object);
        }
        for (uint32_t id : ids)
        {
            auto it = m_Objects.find(id);
            if (it != m_Objects.end())
                CallHandler(*it->second, MOVIE_HANDLER_ENTER_FRAME, nullptr, 0);
        }
        // The outer step alone clears the flag; an inner one would otherwise let a further nested
        // step take the list still in use.
        if (outer)
            m_bStepping = false;
    }

    // Calls a handler the script may have set on the object; the root also looks among the globals.
    void CallHandler(tMovieObject& object, eMovieHandler handler, const MXMovieValue* args, uint32_t count)
    {
        duk_context* ctx = m_pContext;
        const char* name = kMovieHandlerNames[handler];
        const bool root = &object == m_pRoot.get();
        // For most objects the call ends here without touching the script heap. The root goes on
        // even without its bit, because its handler may be a global function.
        if (!root && !(object.m_ulHandlers & (1u << handler)))
            return;
        PushWrapper(object);
        duk_push_heapptr(ctx, m_apHandlerSlots[handler]);
        duk_get_prop(ctx, -2);
        if (!duk_is_callable(ctx, -1) && root)
        {
            duk_pop(ctx);
            duk_push_global_object(ctx);
            // Both look-ups use the strings interned by SetUpScriptGlobals: the hidden slot on the
            // wrapper, the visible name on the global object.
            duk_push_heapptr(ctx, m_apHandlerKeys[handler]);
            duk_get_prop(ctx, -2);
            duk_remove(ctx, -2);
        }
        if (!duk_is_callable(ctx, -1))
        {
            duk_pop_2(ctx);
            return;
        }
        // The wrapper pushed at the start becomes this, so a global handler too runs with the root
        // as this.
        duk_swap_top(ctx, -2);
        for (uint32_t i = 0; i < count; ++i)
            PushValue(args[i]);
        const tMovieScriptRun run(m_Budget);
        if (duk_pcall_method(ctx, static_cast<duk_idx_t>(count)) != DUK_EXEC_SUCCESS)
            ReportError(name);
        duk_pop(ctx);
    }

    std::u16string Translate(const std::u16string& text) const
    {
        return m_Environment.m_fnTranslate && !text.empty() ? m_Environment.m_fnTranslate(text) : text;
    }

    // Every change of text comes through here, which keeps the drawn text and the HTML source in
    // step. Plain text is translated when set, so reading it back gives the translation, not the
    // string passed in.
    void AssignText(tMovieObject& object, const std::string& utf8, bool html)
    {
        object.m_bHtml = html;
        if (html)
        {
            object.m_strHtml = utf8;
            object.m_strText = MovieStripHtml(utf8);
        }
        else
        {
            object.m_strHtml.clear();
            object.m_strText = Translate(MXMovieUtf8ToUtf16(utf8));
        }
    }

    static std::string TextOf(const tMovieObject& object, bool html)
    {
        // HTML asked of a plain field is made on the spot by escaping its text, so the result can
        // be assigned to htmlText and show the same characters.
        if (html)
            return object.m_bHtml ? object.m_strHtml
                                  : MXMovieEscapeHtml(MXMovieUtf16ToUtf8(object.m_strText));
        return MXMovieUtf16ToUtf8(object.m_strText);
    }

    // Pushes exactly one value for every type, which the argument counts in Invoke and CallHandler
    // depend on. A display object arrives as a path and is resolved now; if nothing is there any
    // more, the script gets undefined.
    void PushValue(const MXMovieValue& value)
    {
        duk_context* ctx = m_pContext;
        switch (value.m_eType)
        {
        case MXMovieValue::TYPE_NULL:
            duk_push_null(ctx);
            break;
        case MXMovieValue::TYPE_BOOL:
            duk_push_boolean(ctx, value.m_bValue);
            break;
        case MXMovieValue::TYPE_INT:
            duk_push_int(ctx, value.m_slValue);
            break;
        case MXMovieValue::TYPE_UINT:
            duk_push_uint(ctx, value.m_ulValue);
            break;
        case MXMovieValue::TYPE_NUMBER:
            duk_push_number(ctx, value.m_dValue);
            break;
        case MXMovieValue::TYPE_STRING:
            duk_push_lstring(ctx, value.m_strText.data(), value.m_strText.size());
            break;
        case MXMovieValue::TYPE_WSTRING:
        {
            const std::string utf8 = MXMovieUtf16ToUtf8(value.m_wstrText);
            duk_push_lstring(ctx, utf8.data(), utf8.size());
            break;
        }
        case MXMovieValue::TYPE_DISPLAY_OBJECT:
            if (tMovieObject* object = Find(value.m_strText.c_str()))
                PushWrapper(*object);
            else
                duk_push_undefined(ctx);
            break;
        default:
            duk_push_undefined(ctx);
            break;
        }
    }

    // Reads the value and leaves it on the stack. A display object becomes its current path; other
    // objects, arrays among them, become a default value.
    MXMovieValue ToValue(duk_idx_t index)
    {
        duk_context* ctx = m_pContext;
        switch (duk_get_type(ctx, index))
        {
        case DUK_TYPE_NULL:
        {
            MXMovieValue null;
            null.m_eType = MXMovieValue::TYPE_NULL;
            return null;
        }
        case DUK_TYPE_BOOLEAN:
            return MXMovieValue::Bool(duk_get_boolean(ctx, index) != 0);
        case DUK_TYPE_NUMBER:
        {
            // 3.0 becomes the integer 3, while 2.5, 2147483648 and NaN stay numbers. Negative zero
            // stays one as well, since an integer would lose its sign.
            const double number = duk_get_number(ctx, index);
            // Whole numbers in range are the movie's integers.
            if (std::isfinite(number) && number == std::trunc(number) && number >= -2147483648.0 &&
                number <= 2147483647.0 && !(number == 0.0 && std::signbit(number)))
                return MXMovieValue::Int(static_cast<int32_t>(number));
            return MXMovieValue::Number(number);
        }
        case DUK_TYPE_STRING:
        {
            duk_size_t length = 0;
            const char* text = duk_get_lstring(ctx, index, &length);
            return MXMovieValue::String(std::string(text, length));
        }
        case DUK_TYPE_OBJECT:
            if (tMovieObject* object = ObjectOf(index))
                return MXMovieValue::DisplayObject(PathOf(*object));
            return MXMovieValue{};
        default:
            return MXMovieValue{};
        }
    }

    // Viewport pixels to stage units, "show all": the whole stage visible, centred, aspect kept.
    void ToStage(float x, float y, float& sx, float& sy) const
    {
        // Before a viewport is set there is no scale to compute, and the position passes through
        // unchanged.
        if (m_iViewportWidth <= 0 || m_iViewportHeight <= 0)
        {
            sx = x;
            sy = y;
            return;
        }
        // The smaller ratio keeps the whole stage in view. A stage of 800 by 600 in a viewport of
        // 1600 by 900 gives 2 and 1.5, so 1.5; the picture is 1200 wide with 200 pixels free on
        // either side, and pixel (800, 450) is stage point (400, 300).
        const float scale =
            std::min(float(m_iViewportWidth) / m_Data.m_fWidth, float(m_iViewportHeight) / m_Data.m_fHeight);
        const float offsetX = (float(m_iViewportWidth) - m_Data.m_fWidth * scale) * 0.5f;
        const float offsetY = (float(m_iViewportHeight) - m_Data.m_fHeight * scale) * 0.5f;
        sx = (x - offsetX) / scale;
        sy = (y - offsetY) / scale;
    }

    // The topmost visible button under the mouse, placed and turned as it is drawn: later children draw
    // over earlier ones.
    tMovieObject* HitButton(tMovieObject& object, float originX, float originY, float rotation = 0.0f)
    {
        // Hiding an object takes its whole subtree out of the search, as it does in CaptureObject.
        if (!object.m_bVisible)
            return nullptr;
        // The rotation passed in is the sum over the ancestors and turns this object's position.
        // Its own rotation is added afterwards and affects its children and its own rectangle.
        float radians = rotation * 3.14159265358979f / 180.0f;
        const float x = originX + object.m_fX * std::cos(radians) - object.m_fY * std::sin(radians);
        const float y = originY + object.m_fX * std::sin(radians) + object.m_fY * std::cos(radians);
        rotation += object.m_fRotation;
        // Children are drawn over their parent, so they are asked first, the last one before the
        // others. They are found even where they reach outside the parent's rectangle.
        for (auto it = object.m_apChildren.rbegin(); it != object.m_apChildren.rend(); ++it)
        {
            if (tMovieObject* hit = HitButton(**it, x, y, rotation))
                return hit;
        }
        if (object.m_eKind != tMovieObjectTemplate::KIND_BUTTON)
            return nullptr;
        radians = rotation * 3.14159265358979f / 180.0f;
        const float dx = m_fMouseX - x;
        const float dy = m_fMouseY - y;
        // Turns the mouse offset back into the button's own frame. For a 40 by 20 button at (100,
        // 100) turned by 90 degrees, the point (90, 130) is the offset (-10, 30), which becomes
        // (30, 10) and lies inside.
        const float localX = dx * std::cos(radians) + dy * std::sin(radians);
        const float localY = -dx * std::sin(radians) + dy * std::cos(radians);
        // The left and top edges belong to the button and the right and bottom ones do not, so
        // buttons placed side by side do not share an edge.
        if (localX >= 0.0f && localY >= 0.0f && localX < object.m_fWidth && localY < object.m_fHeight)
            return &object;
        return nullptr;
    }

    // Positions and turns compose down the tree: a child's position is in its parent's turned frame.
    void CaptureObject(const tMovieObject& object, float originX, float originY, float rotation,
                       MXMovieCapture& capture, std::size_t& count) const
    {
        if (!object.m_bVisible)
            return;
        // Most of a movie is not turned: the sine and cosine of 0 are exact.
        const float radians = rotation * 3.14159265358979f / 180.0f;
        const float c = rotation != 0.0f ? std::cos(radians) : 1.0f;
        const float s = rotation != 0.0f ? std::sin(radians) : 0.0f;
        const float x = originX + object.m_fX * c - object.m_fY * s;
        const float y = originY + object.m_fX * s + object.m_fY * c;
        rotation += object.m_fRotation;
        // Items of an earlier capture are overwritten in place, keeping their strings' storage.
        auto item = [&](tMovieDrawItem::eKind kind)
        {
            // The returned pointer is good until the next item is added, because emplace_back may
            // move the vector's storage.
            tMovieDrawItem& added =
                count < capture.m_aItems.size() ? capture.m_aItems[count] : capture.m_aItems.emplace_back();
            ++count;
            added.m_eKind = kind;
            added.m_fX = x;
            added.m_fY = y;
            added.m_fWidth = object.m_fWidth;
            added.m_fHeight = object.m_fHeight;
            added.m_fRotation = rotation;
            std::copy(std::begin(object.m_aucColor), std::end(object.m_aucColor), added.m_aucColor);
            // A reused item may have been of another kind, so the fields that just some kinds fill
            // are reset for all of them.
            added.m_strText.clear();
            added.m_strFont.clear();
            added.m_fFontSize = 16.0f;
            added.m_strImage.clear();
            return &added;
        };
        switch (object.m_eKind)
        {
        case tMovieObjectTemplate::KIND_IMAGE:
            // An image object without an image is drawn as a rectangle in the object's colour.
            if (object.m_pTemplate->m_strImage.empty())
                item(tMovieDrawItem::KIND_RECT);
            else
                item(tMovieDrawItem::KIND_IMAGE)->m_strImage = object.m_pTemplate->m_strImage;
            break;
        case tMovieObjectTemplate::KIND_BUTTON:
        case tMovieObjectTemplate::KIND_TEXT:
        {
            // A button gives up to two items, the rectangle and then its label over it. The
            // object's colour belongs to the rectangle, so the label is set to opaque white
            // further down.
            if (object.m_eKind == tMovieObjectTemplate::KIND_BUTTON)
                item(tMovieDrawItem::KIND_RECT);
            if (object.m_strText.empty())
                break;
            tMovieDrawItem* text = item(tMovieDrawItem::KIND_TEXT);
            text->m_strText = object.m_strText;
            text->m_strFont = ResolveFont(object.m_pTemplate->m_strFont);
            text->m_fFontSize = object.m_pTemplate->m_fFontSize;
            if (object.m_eKind == tMovieObjectTemplate::KIND_BUTTON)
                std::fill(std::begin(text->m_aucColor), std::end(text->m_aucColor), uint8_t(255));
            break;
        }
        default:
            break;
        }
        // After the object's own items, so children are drawn on top. HitButton relies on this
        // order.
        for (const auto& child : object.m_apChildren)
            CaptureObject(*child, x, y, rotation, capture, count);
    }

    // Placed and turned as CaptureObject draws them.
    void ShownButtons(const tMovieObject& object, float originX, float originY, float rotation,
                      std::vector<tMovieButtonInfo>& out) const
    {
        // A button inside a hidden parent is not listed, even if its own flag says visible.
        if (!object.m_bVisible)
            return;
        float radians = rotation * 3.14159265358979f / 180.0f;
        const float x = originX + object.m_fX * std::cos(radians) - object.m_fY * std::sin(radians);
        const float y = originY + object.m_fX * std::sin(radians) + object.m_fY * std::cos(radians);
        rotation += object.m_fRotation;
        if (object.m_eKind == tMovieObjectTemplate::KIND_BUTTON)
        {
            radians = rotation * 3.14159265358979f / 180.0f;
            const float halfX = object.m_fWidth * 0.5f, halfY = object.m_fHeight * 0.5f;
            tMovieButtonInfo& button = out.emplace_back();
            button.m_strPath = PathOf(object);
            // The centre is the corner plus half the size, turned with the button. At (100, 100),
            // 40 by 20 and turned by 90 degrees, the offset (20, 10) becomes (-10, 20) and the
            // centre is (90, 120).
            button.m_fCentreX = x + halfX * std::cos(radians) - halfY * std::sin(radians);
            button.m_fCentreY = y + halfX * std::sin(radians) + halfY * std::cos(radians);
        }
        for (const auto& child : object.m_apChildren)
            ShownButtons(*child, x, y, rotation, out);
    }

    // The first matching entry counts and its result is not mapped again. The reference returned
    // may be the argument itself, so the name passed in must outlive its use.
    const std::string& ResolveFont(const std::string& name) const
    {
        for (const auto& [from, to] : m_Environment.m_aFontMap)
        {
            if (from == name)
                return to;
        }
        return name;
    }

    // A capture of ours that nobody else holds any more, or a new one.
    std::shared_ptr<MXMovieCapture> TakeCapture()
    {
        // A count of 1 means that the slot here is the last holder. The display handle and its
        // readers count as holders too, so neither the latest capture nor one being drawn is
        // picked.
        for (std::shared_ptr<MXMovieCapture>& slot : m_apCaptures)
        {
            if (slot && slot.use_count() == 1)
            {
                // Pairs with the render thread's release of its last reference.
                std::atomic_thread_fence(std::memory_order_acquire);
                return slot;
            }
        }
        for (std::shared_ptr<MXMovieCapture>& slot : m_apCaptures)
        {
            if (!slot)
                return slot = std::make_shared<MXMovieCapture>();
        }
        // With all three captures in use, this one goes out without a slot and is freed when its
        // last holder lets go.
        return std::make_shared<MXMovieCapture>();
    }

    // Fills a capture completely and then hands it over; from then on the display side reads it as
    // const, and it is not written again until TakeCapture finds it unused.
    void Capture()
    {
        std::shared_ptr<MXMovieCapture> capture = TakeCapture();
        capture->m_fStageWidth = m_Data.m_fWidth;
        capture->m_fStageHeight = m_Data.m_fHeight;
        capture->m_iViewportWidth = m_iViewportWidth;
        capture->m_iViewportHeight = m_iViewportHeight;
        capture->m_fBackgroundAlpha = m_fBackgroundAlpha;
        std::size_t count = 0;
        CaptureObject(*m_pRoot, 0.0f, 0.0f, 0.0f, *capture, count);
        // Cuts off the items left from an earlier, larger capture, which CaptureObject has not
        // overwritten.
        capture->m_aItems.resize(count);
        m_DisplayHandle.Publish(std::move(capture));
    }

    // Held by reference, and each object's template points into its data, so the definition must
    // outlive the movie.
    const MXMovieDefinition& m_Definition;
    const MXMovieDefinition::tData& m_Data;
    MXMovieEnvironment m_Environment;
    // Its address is the script heap's user data, so it has to stay in place for as long as the
    // context exists.
    tMovieHeapBudget m_Budget;
    duk_context* m_pContext = nullptr;
    // Does not own the objects. Build adds an entry and Forget removes it, so a missing id means
    // that the object is gone.
    std::unordered_map<uint32_t, tMovieObject*> m_Objects;
    std::unique_ptr<tMovieObject> m_pRoot;
    uint32_t m_ulNextId = 0;
    double m_dTime = 0.0;
    int32_t m_iViewportWidth = 0, m_iViewportHeight = 0;
    float m_fBackgroundAlpha = 0.0f;
    float m_fMouseX = -1.0e9f, m_fMouseY = -1.0e9f;
    uint32_t m_ulPressedId = 0;
    void* m_apHandlerKeys[MOVIE_HANDLER_COUNT] = {};
    void* m_apHandlerSlots[MOVIE_HANDLER_COUNT] = {};
    std::vector<uint32_t> m_aulStepIds; // reused by every frame step
    bool m_bStepping = false;
    // Captures handed to the display handle; one no longer held elsewhere is filled again in place.
    std::shared_ptr<MXMovieCapture> m_apCaptures[3];
    MXMovieDisplayHandle m_DisplayHandle;
    void* m_pUserData = nullptr;
};

// Finds the movie from any context of its heap through the user data given at creation, without a
// property look-up that a script could influence.
MXMovie_Duktape* MovieOf(duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return static_cast<tMovieHeapBudget*>(functions.udata)->m_pMovie;
}
} // namespace

// Applies to all movies. A relaxed store is enough, since no other data is published along with
// the value.
void MXMovie::SetScriptTimeLimit(double seconds)
{
    g_dMovieScriptTimeLimit.store(seconds, std::memory_order_relaxed);
}

// Asked by the script engine's executor every 256K instructions (see duktape/duk_config.h): true makes
// it unwind the running script with an error. The first question of an outermost call starts its clock.
extern "C" duk_bool_t MXMovieScriptTimedOut(void* udata)
{
    auto* budget = static_cast<tMovieHeapBudget*>(udata);
    // At depth 0 the engine is working outside a tMovieScriptRun, so no limit applies.
    if (!budget || budget->m_iScriptDepth == 0)
        return 0;
    // Once passed, it stays passed until the outermost call has unwound, as the executor requires.
    if (budget->m_bTimedOut)
        return 1;
    const auto now = std::chrono::steady_clock::now();
    // The first question sets the deadline and answers no; the limit thus counts from that moment,
    // not from the start of the call. A script is stopped at the first question asked after the
    // deadline.
    if (!budget->m_bClockRunning)
    {
        budget->m_bClockRunning = true;
        budget->m_Deadline =
            now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(g_dMovieScriptTimeLimit.load(std::memory_order_relaxed)));
    }
    else if (now > budget->m_Deadline)
        budget->m_bTimedOut = true;
    return budget->m_bTimedOut ? 1 : 0;
}

// The instance keeps a reference to this definition, which must stay alive until the movie is
// destroyed. The movie's scripts and its first frame have already run when this returns.
std::unique_ptr<MXMovie> MXMovieDefinition::CreateInstance(const MXMovieEnvironment& environment) const
{
    return std::make_unique<MXMovie_Duktape>(*this, environment);
}

// Replaces the pointer under the lock. A reader that took the previous capture keeps its own
// reference and can finish drawing it.
void MXMovieDisplayHandle::Publish(std::shared_ptr<const MXMovieCapture> capture)
{
    std::lock_guard lock(m_Lock);
    m_pCapture = std::move(capture);
}

// Returns a shared reference, so the lock covers just the copying of the pointer and not the time
// the caller spends on the capture. It is null until the first capture has been published.
std::shared_ptr<const MXMovieCapture> MXMovieDisplayHandle::GetLatestCapture() const
{
    std::lock_guard lock(m_Lock);
    return m_pCapture;
}
