/*
 * Wraps one playing movie as an interface: it feeds the movie input as key and mouse events,
 * advances it, and passes calls between it and registered receivers. HandleInput turns pad, stick
 * and keyboard states into key codes and repeats held ones by timers, and Update advances the
 * movie once a viewport is set. Calls coming out of the movie arrive at DispatchCall and
 * DispatchFSCommand, which look up receivers by name. ReleaseMovie has to run before the last
 * reference goes, because the destructor is fatal while a movie is still held.
 */
#include "Foundation/MXError.h"
#include "Framework/MXSimulationTime.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTypes.h"
#include "Interface/MXInterface.h"
#include "Interface/MXInterfaceProcess.h"
#include "Movie/MXMovie.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
// tInputKey to the runtime's key codes (Windows virtual-key numbers); unlisted keys map to 0.
constexpr std::pair<uint8_t, uint8_t> kInterfaceKeyCodes[] = {
    {1, 27},    {2, 49},    {3, 50},    {4, 51},   {5, 52},    {6, 53},   {7, 54},    {8, 55},    {9, 56},
    {10, 57},   {11, 48},   {12, 189},  {13, 187}, {14, 8},    {145, 8},  {15, 9},    {16, 81},   {17, 87},
    {18, 69},   {19, 82},   {20, 84},   {21, 89},  {22, 85},   {23, 73},  {24, 79},   {25, 80},   {26, 219},
    {27, 221},  {28, 13},   {29, 162},  {30, 65},  {31, 83},   {32, 68},  {33, 70},   {34, 71},   {35, 72},
    {36, 74},   {37, 75},   {38, 76},   {39, 186}, {40, 222},  {41, 192}, {42, 160},  {43, 220},  {44, 90},
    {45, 88},   {46, 67},   {47, 86},   {48, 66},  {49, 78},   {50, 77},  {51, 188},  {52, 190},  {53, 191},
    {54, 161},  {57, 32},   {58, 20},   {59, 112}, {60, 113},  {61, 114}, {62, 115},  {63, 116},  {64, 117},
    {65, 118},  {66, 119},  {67, 120},  {68, 121}, {85, 122},  {86, 123}, {87, 124},  {88, 125},  {89, 126},
    {69, 144},  {70, 145},  {82, 96},   {79, 97},  {80, 98},   {81, 99},  {75, 100},  {76, 101},  {77, 102},
    {71, 103},  {72, 104},  {73, 105},  {74, 109}, {149, 109}, {78, 107}, {150, 107}, {83, 110},  {116, 111},
    {152, 111}, {146, 106}, {106, 108}, {84, 226}, {103, 225}, {119, 19}, {120, 36},  {125, 35},  {121, 38},
    {126, 40},  {123, 37},  {124, 39},  {155, 33}, {159, 34},  {128, 45}, {129, 46},  {147, 164}, {153, 165}};

// Buttons whose hold repeats: the D-pad and the stick clicks.
bool InterfaceButtonRepeats(int32_t button)
{
    return button == BUTTON_DPAD_UP || button == BUTTON_DPAD_DOWN || button == BUTTON_DPAD_LEFT ||
           button == BUTTON_DPAD_RIGHT || button == BUTTON_LEFT_THUMB || button == BUTTON_RIGHT_THUMB;
}

MXPlatform_Controller* InterfaceDefaultController()
{
    MXInputProcess* input = MXInputProcess::GetInstance();
    return input ? input->UpdateActiveController() : nullptr;
}

MXInterfaceActiveControllerSource g_pInterfaceControllerSource = InterfaceDefaultController;
} // namespace

// Null puts the default source back, so the pointer is never null and HandleInput can call it
// without a test.
void MXSetInterfaceActiveControllerSource(MXInterfaceActiveControllerSource source)
{
    g_pInterfaceControllerSource = source ? source : InterfaceDefaultController;
}

namespace
{
// A key timer's value while the key is not held since a press this movie saw: NaN, so that neither the
// count-down nor the repeat test ever passes.
constexpr float kNotPressedHere = std::numeric_limits<float>::quiet_NaN();
} // namespace

// The movie must not be null. The body works through m_pMovie because the parameter has been moved
// from and is empty by then.
MXMovieInstance::MXMovieInstance(MXInterfaceSystem* system, const char* name, bool catchUp,
                                 std::unique_ptr<MXMovie> movie, uint32_t drawOrder, int32_t layer,
                                 bool confirmCancelSwapped)
    : m_pSystem(system), m_pMovie(std::move(movie)), m_ulDrawOrder(drawOrder), m_iLayer(layer),
      m_strName(name ? name : ""), m_bCatchUp(catchUp ? 1 : 0)
{
    m_pMovie->SetUserData(this);
    m_pMovie->SetBackgroundAlpha(0.0f);
    m_pDisplayHandle = &m_pMovie->GetDisplayHandle();
    // By default A sends 13 (Enter) and B sends 8 (Backspace); confirmCancelSwapped exchanges just
    // these two. The button value also indexes m_afPadTimers in HandleInput, so a button added
    // here must lie within that array.
    m_aPadMap = {{BUTTON_A, confirmCancelSwapped ? 8u : 13u},
                 {BUTTON_B, confirmCancelSwapped ? 13u : 8u},
                 {BUTTON_X, 88},
                 {BUTTON_Y, 89},
                 {BUTTON_LEFT_SHOULDER, 33},
                 {BUTTON_RIGHT_SHOULDER, 34},
                 {BUTTON_LEFT_TRIGGER, 36},
                 {BUTTON_RIGHT_TRIGGER, 35},
                 {BUTTON_START, 32},
                 {BUTTON_BACK, 27},
                 {BUTTON_DPAD_UP, 38},
                 {BUTTON_DPAD_DOWN, 40},
                 {BUTTON_DPAD_LEFT, 37},
                 {BUTTON_DPAD_RIGHT, 39}};
    // A timer of NaN is neither above 0 nor at or below it, so it stays inert until HeldKey sees a
    // press and sets kRepeatDelay. Starting at 0 would make a key that was already down repeat at
    // once.
    std::fill(std::begin(m_afPadTimers), std::end(m_afPadTimers), kNotPressedHere);
    std::fill(std::begin(m_afKeyTimers), std::end(m_afKeyTimers), kNotPressedHere);
}

MXMovieInstance::~MXMovieInstance()
{
    MXFatalErrorInDestructorScope scope;
    if (m_pMovie)
        MXFatal("Tried to delete interface while data was still active");
}

void MXMovieInstance::ReleaseMovie()
{
    // The root element was given the raw movie pointer. It is detached before the movie is
    // destroyed so that it does not keep the address of a freed object.
    if (m_pRootElement)
        m_pRootElement->SetMovie(nullptr);
    m_pRootElement.reset();
    m_pMovie.reset();
    m_pDisplayHandle = nullptr;
}

// For callers that need a live movie. Code that may meet a released instance tests FindMovie
// first, as MXInterfaceProcess does before Update and HandleInput.
MXMovie* MXMovieInstance::GetMovieInstance() const
{
    if (!m_pMovie)
        MXFatal("Missing movie instance!");
    return m_pMovie.get();
}

void MXMovieInstance::RemoveFromInterfaceSystem()
{
    m_pSystem->RemoveInterface(this);
}

void MXMovieInstance::RegisterCallback(const char* name, MXInterfaceCallback* receiver)
{
    std::vector<MXInterfaceCallback*>& receivers = m_Callbacks[name ? name : ""];
    if (std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
        receivers.push_back(receiver);
}

// Takes off the receiver registered earliest under the name, as none is passed in: with A and then
// B registered, the first call drops A and the second B. The emptied entry stays, and dispatching
// to it calls nobody.
void MXMovieInstance::UnregisterCallback(const char* name)
{
    auto it = m_Callbacks.find(name ? name : "");
    if (it != m_Callbacks.end() && !it->second.empty())
        it->second.erase(it->second.begin());
}

void MXMovieInstance::DispatchCall(const char* name, const MXInterfaceValue* values, uint32_t count)
{
    auto it = m_Callbacks.find(name ? name : "");
    if (it == m_Callbacks.end())
        return;
    // A receiver may register or unregister while it runs: walk a copy.
    const std::vector<MXInterfaceCallback*> receivers = it->second;
    for (MXInterfaceCallback* receiver : receivers)
        receiver->OnCallback(name, values, count);
}

void MXMovieInstance::DispatchFSCommand(const char* command, const char* argument)
{
    auto it = m_Callbacks.find(command ? command : "");
    if (it == m_Callbacks.end())
        return;
    // A receiver unregistered by an earlier one during this call is still in the copy and still
    // gets called, so it must not be destroyed before the dispatch ends.
    const std::vector<MXInterfaceCallback*> receivers = it->second;
    for (MXInterfaceCallback* receiver : receivers)
        receiver->ReceiveCallback(command, argument);
}

void MXMovieInstance::Update(float step, int32_t outputWidth, int32_t outputHeight)
{
    MXMovie* movie = m_pMovie.get();
    int32_t width = 0, height = 0;
    if (movie)
        movie->GetViewport(width, height);
    // A size with a zero side is never handed to the movie. Before the first usable size the movie
    // does not advance at all; afterwards a zero size leaves the old viewport in place and the
    // movie runs on.
    if ((!m_bViewportSet || outputWidth != width || outputHeight != height) && outputWidth != 0 &&
        outputHeight != 0)
    {
        if (movie)
            movie->SetViewport(outputWidth, outputHeight);
        m_bViewportSet = 1;
    }
    if (!m_bViewportSet)
        return;
    GetMovieInstance()->Advance(step, m_bCatchUp ? 2u : 0u, true);
    AfterAdvance();
}

bool MXMovieInstance::Invoke(const char* method, const char* argument)
{
    const MXMovieValue value = MXMovieValue::String(argument ? argument : "");
    // A movie without the method is outside data, not a broken contract of ours: warn and go on.
    const bool ok = m_pMovie && m_pMovie->Invoke("_root", method, &value, 1);
    if (!ok)
        MXWarning("Error calling interface function %s with parameter %s", method ? method : "",
                  argument ? argument : "");
    return ok;
}

// An empty list still calls the method with one empty string, by way of Invoke. With arguments, a
// failure shows only in the return value and no warning is written.
bool MXMovieInstance::InvokeWithArguments(const char* method, const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Invoke(method, "");
    std::vector<MXMovieValue> values;
    values.reserve(arguments.size());
    for (const std::string& argument : arguments)
        values.push_back(MXMovieValue::String(argument));
    return m_pMovie && m_pMovie->Invoke("_root", method, values.data(), static_cast<uint32_t>(values.size()));
}

void MXMovieInstance::SetBackgroundAlpha(float alpha)
{
    GetMovieInstance()->SetBackgroundAlpha(alpha);
}

uint32_t MXMovieInstance::TranslateKey(int32_t key)
{
    for (const auto& [from, to] : kInterfaceKeyCodes)
    {
        if (from == key)
            return to;
    }
    return 0;
}

MXInterfaceUIElement* MXMovieInstance::GetRootElement()
{
    if (!m_pRootElement)
        m_pRootElement = new MXMovieInterfaceUIElement("_root", "_root", m_pMovie.get());
    return m_pRootElement.get();
}

void MXMovieInstance::KeyEvent(uint32_t code, bool down)
{
    m_pMovie->HandleKey(code, down);
}

// Turns one analog axis into two keys. Crossing the threshold since the last call presses the key
// and starts the delay, staying beyond it repeats whenever the timer has run out, and falling back
// releases it.
void MXMovieInstance::Stick(float value, float& previous, float& timer, uint32_t positive, uint32_t negative)
{
    const float t = kStickPressThreshold;
    if (value >= t)
    {
        if (previous < t)
        {
            timer = kRepeatDelay;
            KeyEvent(positive, true);
        }
        else if (timer <= 0.0f)
        {
            timer = kRepeatInterval;
            KeyEvent(positive, true);
        }
    }
    else if (previous >= t)
    {
        timer = 0.0f;
        KeyEvent(positive, false);
    }
    // Tested after the positive side, not as its alternative, because the stick can jump across
    // between two calls. From beyond +t to beyond -t, the block above releases the positive key
    // and zeroes the timer, then this one presses the negative key and starts a fresh delay.
    if (value <= -t)
    {
        if (previous > -t)
        {
            timer = kRepeatDelay;
            KeyEvent(negative, true);
        }
        else if (timer <= 0.0f)
        {
            timer = kRepeatInterval;
            KeyEvent(negative, true);
        }
    }
    else if (previous <= -t)
    {
        timer = 0.0f;
        KeyEvent(negative, false);
    }
    previous = value;
}

void MXMovieInstance::HeldKey(uint32_t inputState, float& timer, uint32_t code, bool repeats)
{
    switch (inputState)
    {
    case 0: // pressed
        timer = kRepeatDelay;
        KeyEvent(code, true);
        break;
    case 1: // held; a key this movie never saw go down (held into a new screen, or past a closed box over
            // it) does not repeat here
        if (timer <= 0.0f && repeats)
        {
            timer = kRepeatInterval;
            KeyEvent(code, true);
        }
        break;
    case 2: // released
        // Back to NaN rather than 0, or a later hold whose press this movie missed would repeat
        // here. The release is sent even if no press was seen.
        timer = kNotPressedHere;
        KeyEvent(code, false);
        break;
    default:
        break;
    }
}

bool MXMovieInstance::HandleInput(MXInputState* state)
{
    MXMovie* movie = GetMovieInstance();
    if (!state)
        return true;
    MXPlatform_Controller* controller = g_pInterfaceControllerSource();
    const float delta = m_fInputDelta >= 0.0f ? m_fInputDelta : MXSimulationTime::GetDeltaTime();
    // Timers run down before the states are read, so a delay started in this call is not shortened
    // by it. Only positive timers move: 0.05 less a delta of 0.1 becomes -0.05, which passes the
    // repeat test, while NaN stays NaN.
    for (float& timer : m_afPadTimers)
        timer -= timer > 0.0f ? delta : 0.0f;
    for (float& timer : m_afAxisTimers)
        timer -= timer > 0.0f ? delta : 0.0f;
    for (float& timer : m_afKeyTimers)
        timer -= timer > 0.0f ? delta : 0.0f;

    for (const auto& [button, code] : m_aPadMap)
    {
        HeldKey(state->GetButtonState(controller, static_cast<eInputButton>(button)), m_afPadTimers[button],
                code, InterfaceButtonRepeats(button));
    }
    Stick(state->GetAnalogValue(controller, ANALOGCONTROL_LEFT_THUMB_X), m_afAxisValues[0], m_afAxisTimers[0],
          39, 37);
    Stick(state->GetAnalogValue(controller, ANALOGCONTROL_LEFT_THUMB_Y), m_afAxisValues[1], m_afAxisTimers[1],
          38, 40);

    // The bound takes in 159, the highest key in kInterfaceKeyCodes. A higher one added there
    // needs a larger bound and room in m_afKeyTimers.
    for (int32_t key = 0; key < 160; ++key)
    {
        const uint32_t code = TranslateKey(key);
        HeldKey(state->GetKeyState(controller, static_cast<tInputKey>(key)), m_afKeyTimers[key], code, true);
    }

    const float x = state->GetAnalogValue(controller, ANALOGCONTROL_ABS_MOUSE_X);
    const float y = state->GetAnalogValue(controller, ANALOGCONTROL_ABS_MOUSE_Y);
    movie->HandleMouseMove(x, y);
    const float wheel = state->GetAnalogValue(controller, ANALOGCONTROL_MOUSE_WHEEL);
    // Clamped before the cast so that a huge value still fits an integer. The cast cuts towards
    // zero: 2.7 sends 2, and 25 sends 10.
    if (wheel != 0.0f)
        movie->HandleMouseWheel(static_cast<int32_t>(std::clamp(wheel, -10.0f, 10.0f)), x, y);
    const std::pair<eInputButton, uint32_t> mouseButtons[] = {{BUTTON_LMB, 0u}, {BUTTON_RMB, 1u}};
    for (const auto& [button, index] : mouseButtons)
    {
        const uint32_t buttonState = state->GetButtonState(controller, button);
        if (buttonState == 0 || buttonState == 2)
            movie->HandleMouseButton(index, buttonState == 0, x, y);
    }
    return true;
}
