/*
 * Checks how the input translator turns device states into command states, first with a small
 * hand-built configuration and then with the sample game's two files. A frame follows a fixed
 * order: OnStartInput computes the commands from the input state, the test reads them,
 * AdvanceFrame ages the device states, and OnEndInput takes over the current set of controllers. A
 * controller registered during a frame is therefore unknown to the translator until that frame has
 * ended. Command states count the other way round from device states: 3 pressed, 2 held, 1
 * released, 0 up.
 */
#include "IO/MXIOStream_Memory.h"
#include "InputTestSupport.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "State/MXInputStateImpl.h"
#include "TestLog.h"
#include "Translator/MXInputTranslatorImpl.h"
#include "importers/MXResourceImporter_InputTranslator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace
{
// Unbound is a valid id that has a name but gets no command in the configuration, while the count
// is the first invalid id; the translator answers the two differently.
enum eTestCommand : int32_t
{
    TESTCOMMAND_NONE = 0,
    TESTCOMMAND_SHOOT = 1,
    TESTCOMMAND_JUMP = 2,
    TESTCOMMAND_AIM = 3,
    TESTCOMMAND_UNBOUND = 4,
    TESTCOMMAND_COUNT = 5,
};
} // namespace

// Supplies the names by which a command in the configuration is matched to its number. The
// template lies outside the anonymous namespace, which is why that is closed around the
// specialization, and the specialization has to stand before the first use of MXEnumConverter for
// this enum.
template <> struct MXEnumDeclaration<eTestCommand>
{
    static constexpr int32_t kCount = TESTCOMMAND_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(TESTCOMMAND_SHOOT, "Shoot");
        table.AddString(TESTCOMMAND_JUMP, "Jump");
        table.AddString(TESTCOMMAND_AIM, "Aim");
        table.AddString(TESTCOMMAND_UNBOUND, "Unbound");
    }
};

namespace
{
// With active false the element is a forbidden key: it must be up for the set to match.
MXProjectData_Core_Raw_InputElement Key(tInputKey key, bool active = true)
{
    MXProjectData_Core_Raw_InputElement element;
    element.m_eType = INPUTELEMENT_KEY;
    element.m_eKey = key;
    element.m_bActive = active;
    return element;
}

MXProjectData_Core_Raw_InputElement Analog(eInputAnalogControl control, float trigger)
{
    MXProjectData_Core_Raw_InputElement element;
    element.m_eType = INPUTELEMENT_ANALOG;
    element.m_eAnalogControl = control;
    element.m_fTriggerValue = trigger;
    element.m_bActive = true;
    return element;
}

// Shoot: key a (repeating); Jump: space without left shift; Aim: left stick x above a threshold.
class TranslatorTest : public testing::Test
{
public:
    void SetUp() override
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_pConfig = std::make_unique<MXProjectData_Core_Raw_InputTranslator>();
        m_pShoot = AddCommand("Shoot", {Key(INPUTKEY_A)}, true);
        AddCommand("Jump", {Key(INPUTKEY_SPACE), Key(INPUTKEY_LEFT_SHIFT, false)}, false);
        AddCommand("Aim", {Analog(ANALOGCONTROL_LEFT_THUMB_X, 0.5f)}, false);
        m_State.RegisterController(m_pKeyboard.get());
        m_State.RegisterController(m_pPad.get());
        m_pTranslator =
            std::make_unique<MXInputTranslatorImpl>(m_pConfig.get(), &MXEnumConverter<eTestCommand>::Get());
        Frame(); // controllers join the translator at the end of a frame
    }

    MXProjectData_Core_Raw_InputCommand*
    AddCommand(const char* name, std::initializer_list<MXProjectData_Core_Raw_InputElement> elements,
               bool typematic)
    {
        // The set goes into the configuration's own list and is also referenced by the command, as
        // in an imported file. Its index is the order of the calls, so tests find the set of Shoot
        // at 0, Jump at 1 and Aim at 2.
        auto* set = new MXProjectData_Core_Raw_InputElementSet;
        set->m_strName = name;
        for (const auto& element : elements)
            set->m_aElements.push_back(element);
        m_pConfig->m_apElementSets.push_back(set);
        auto* command = new MXProjectData_Core_Raw_InputCommand;
        command->m_strName = name;
        command->m_apElementSet.push_back(set);
        if (typematic)
        {
            auto* info = new MXProjectData_Core_Raw_InputTypematicRateInfo;
            info->m_fTypematicInitialDelay = 0.5f;
            info->m_fTypematicRepeatDelay = 0.1f;
            m_pConfig->m_apTypematicInfo.push_back(info);
            command->m_pTypematicInfo = info;
        }
        m_pConfig->m_apCommands.push_back(command);
        return command;
    }

    // One frame as the input process runs it; answers the state the receiver would read.
    int32_t Frame(uint32_t command = TESTCOMMAND_SHOOT, const MXPlatform_Controller* controller = nullptr)
    {
        m_State.SetFrameInfo(1.0f / 60.0f, 0);
        m_pTranslator->OnStartInput(&m_State);
        const int32_t seen =
            m_pTranslator->GetCommandState(controller ? controller : m_pKeyboard.get(), command);
        m_State.AdvanceFrame();
        m_pTranslator->OnEndInput(&m_State);
        return seen;
    }

    MXInputStateImpl m_State;
    MXRefPtr<MXPlatformController_SDL> m_pKeyboard = MakeController(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    MXRefPtr<MXPlatformController_SDL> m_pPad = MakeController(2, MX_CONTROLLER_KIND_GAMEPAD);
    // Declared before the translator, so that on teardown the translator goes first and does not
    // see its configuration destroyed.
    std::unique_ptr<MXProjectData_Core_Raw_InputTranslator> m_pConfig;
    MXProjectData_Core_Raw_InputCommand* m_pShoot = nullptr;
    std::unique_ptr<MXInputTranslatorImpl> m_pTranslator;
};
} // namespace

TEST_F(TranslatorTest, KeyBoundCommandReadsPressedHeldReleasedUp)
{
    // The translator reads the configuration as it runs, so a change after its construction still
    // counts.
    m_pShoot->m_pTypematicInfo = nullptr; // no repeat here
    std::vector<int32_t> seen;
    for (bool down : {true, true, true, false, false})
    {
        m_State.SetKey(m_pKeyboard.get(), INPUTKEY_A, down);
        seen.push_back(Frame());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 2, 2, 1, 0}));
    // Gamepads have no keys; a null controller answers for the first controller.
    EXPECT_EQ(m_pTranslator->GetCommandState(nullptr, TESTCOMMAND_SHOOT), 0);
}

TEST_F(TranslatorTest, ChordsAndForbiddenKeys)
{
    m_State.SetKey(m_pKeyboard.get(), INPUTKEY_SPACE, true);
    EXPECT_EQ(Frame(TESTCOMMAND_JUMP), 3);
    m_State.SetKey(m_pKeyboard.get(), INPUTKEY_LEFT_SHIFT, true);
    // Space is still down, but the forbidden key breaks the chord and the command reads released.
    // When shift goes up again the match starts anew, and the result is 3 although space never
    // moved.
    EXPECT_EQ(Frame(TESTCOMMAND_JUMP), 1);
    m_State.SetKey(m_pKeyboard.get(), INPUTKEY_LEFT_SHIFT, false);
    EXPECT_EQ(Frame(TESTCOMMAND_JUMP), 3);
}

TEST_F(TranslatorTest, AnalogThresholdsAndValues)
{
    struct tCase
    {
        float m_fTrigger;
        float m_fValue;
        int32_t m_iState;
        float m_fReported;
    };
    // A trigger above zero needs a value greater than it, so 0.5 against 0.5 gives no press; a
    // trigger of zero or below needs a smaller value, so with 0.0 an axis at -0.1 fires and 0.4
    // does not. The reported value ignores the threshold but not the direction: 0.5 is passed on
    // unpressed, while -0.7 against 0.5 reads 0.
    const tCase cases[] = {
        {0.5f, 0.5f, 0, 0.5f},    {0.5f, 0.6f, 3, 0.6f},   {0.5f, -0.7f, 0, 0.0f},
        {-0.5f, -0.6f, 3, -0.6f}, {0.0f, -0.1f, 3, -0.1f}, {0.0f, 0.4f, 0, 0.0f},
    };
    MXProjectData_Core_Raw_InputElement& element = m_pConfig->m_apElementSets[2]->m_aElements[0];
    for (const tCase& c : cases)
    {
        element.m_fTriggerValue = c.m_fTrigger;
        // Without the reset, the fourth and fifth case, which both match, would run together, and
        // the fifth would read 2 for held.
        m_pTranslator->ResetCommandStates();
        m_State.SetAnalogValue(m_pPad.get(), ANALOGCONTROL_LEFT_THUMB_X, c.m_fValue, false);
        EXPECT_EQ(Frame(TESTCOMMAND_AIM, m_pPad.get()), c.m_iState) << c.m_fTrigger << " " << c.m_fValue;
        EXPECT_FLOAT_EQ(m_pTranslator->GetAnalogControlByCommand(m_pPad.get(), TESTCOMMAND_AIM),
                        c.m_fReported);
    }
}

TEST_F(TranslatorTest, TypematicRepeatsPerController)
{
    // A second keyboard presses later: its repeats keep their own rhythm.
    auto second = MakeController(3, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    m_State.RegisterController(second.get());
    Frame();
    std::vector<int> firstPresses;
    std::vector<int> secondPresses;
    for (int frame = 0; frame < 60; ++frame)
    {
        m_State.SetKey(m_pKeyboard.get(), INPUTKEY_A, true);
        if (frame >= 10)
            m_State.SetKey(second.get(), INPUTKEY_A, true);
        // The steps of Frame written out, because two controllers have to be read within the same
        // frame.
        m_State.SetFrameInfo(1.0f / 60.0f, 0);
        m_pTranslator->OnStartInput(&m_State);
        if (m_pTranslator->GetCommandState(m_pKeyboard.get(), TESTCOMMAND_SHOOT) == 3)
            firstPresses.push_back(frame);
        if (m_pTranslator->GetCommandState(second.get(), TESTCOMMAND_SHOOT) == 3)
            secondPresses.push_back(frame);
        m_State.AdvanceFrame();
        m_pTranslator->OnEndInput(&m_State);
    }
    // First repeat 0.5 s after the press, then about every 0.1 s (6 or 7 frames, as the frame deltas add up).
    ASSERT_GE(firstPresses.size(), 4u);
    EXPECT_EQ(firstPresses[0], 0);
    // 0.5 s at 60 frames per second is 30 frames. A repeat shows as a further 3 while the key
    // stays down.
    EXPECT_EQ(firstPresses[1], 30);
    for (size_t i = 2; i < firstPresses.size(); ++i)
        EXPECT_NEAR(firstPresses[i] - firstPresses[i - 1], 6.5, 0.5) << i;
    // The later press keeps its own timer: the same rhythm, shifted by its 10 frames.
    ASSERT_GE(secondPresses.size(), 3u);
    for (size_t i = 0; i < secondPresses.size(); ++i)
        EXPECT_EQ(secondPresses[i], firstPresses[i] + 10) << i;
}

TEST_F(TranslatorTest, SwapAndRebindShowOnTheNextFrame)
{
    m_pTranslator->SetSticksSwapped(true);
    m_State.SetAnalogValue(m_pPad.get(), ANALOGCONTROL_RIGHT_THUMB_X, 0.9f, false);
    EXPECT_EQ(Frame(TESTCOMMAND_AIM, m_pPad.get()), 3);
    int32_t type = -1;
    // The element still names the left stick; with the swap on, the answer is the control that
    // really drives the command.
    EXPECT_EQ(m_pTranslator->GetCommandMappedInput(0, TESTCOMMAND_AIM, type), ANALOGCONTROL_RIGHT_THUMB_X);
    EXPECT_EQ(type, INPUTELEMENT_ANALOG);
    m_pTranslator->SetCommandMappedInput(0, TESTCOMMAND_AIM, INPUTELEMENT_ANALOG, ANALOGCONTROL_RIGHT_THUMB_X,
                                         0.5f);
    // Setting a binding stores the control as given, without undoing the swap, so the
    // configuration now names the right stick itself.
    EXPECT_EQ(m_pConfig->m_apElementSets[2]->m_aElements[0].m_eAnalogControl, ANALOGCONTROL_RIGHT_THUMB_X);
    m_pTranslator->SetSticksSwapped(false);

    // Rebinding Shoot to key q: the old key no longer counts from the next frame on.
    m_pTranslator->SetCommandMappedInput(0, TESTCOMMAND_SHOOT, INPUTELEMENT_KEY, INPUTKEY_Q, 0.0f);
    m_State.SetKey(m_pKeyboard.get(), INPUTKEY_Q, true);
    EXPECT_EQ(Frame(), 3);
    EXPECT_EQ(m_pTranslator->GetCommandMappedInput(0, TESTCOMMAND_SHOOT, type), INPUTKEY_Q);
    EXPECT_EQ(m_pTranslator->GetCommandNumMappedInputs(TESTCOMMAND_SHOOT), 1);
}

TEST_F(TranslatorTest, BadIdsAndBindingsAreRefusedWithoutHarm)
{
    MXTestLog log;
    // 77 is no element type; finding it unchanged below shows that a question without an answer
    // leaves the output alone.
    int32_t type = 77;
    EXPECT_EQ(m_pTranslator->GetCommandState(nullptr, TESTCOMMAND_COUNT), 0);
    EXPECT_EQ(log.Count("Invalid command ID specified"), 1);
    // A valid id without a configured command: answers without a message.
    EXPECT_EQ(m_pTranslator->GetCommandMappedInput(0, TESTCOMMAND_UNBOUND, type), -1);
    EXPECT_EQ(m_pTranslator->GetCommandNumMappedInputs(TESTCOMMAND_UNBOUND), 0);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(log.Count("Invalid command ID specified"), 1);

    // Bindings from saved settings that index nothing are refused...
    m_pTranslator->SetCommandMappedInput(0, TESTCOMMAND_SHOOT, 7, INPUTKEY_Q, 0.0f);
    m_pTranslator->SetCommandMappedInput(0, TESTCOMMAND_SHOOT, INPUTELEMENT_KEY, 5000, 0.0f);
    EXPECT_EQ(m_pConfig->m_apElementSets[0]->m_aElements[0].m_eKey, INPUTKEY_A);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Invalid input binding"));
    // ...and a stored element that indexes nothing never matches instead of stopping every frame.
    m_pConfig->m_apElementSets[0]->m_aElements[0].m_eType = static_cast<eInputElementType>(9);
    EXPECT_FALSE(m_pConfig->Validate());
    m_State.SetKey(m_pKeyboard.get(), INPUTKEY_A, true);
    EXPECT_EQ(Frame(), 0);
}

TEST_F(TranslatorTest, ControllersFollowTheInputState)
{
    auto late = MakeController(9, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    m_State.RegisterController(late.get());
    m_State.SetKey(late.get(), INPUTKEY_A, true);
    // Registered during the frame: 0 until the frame after its first end of frame.
    EXPECT_EQ(Frame(TESTCOMMAND_SHOOT, late.get()), 0);
    // The key has been down since the frame before, and its own state is held by now. The command
    // still reads 3, because its edge comes from the command's previous state for this controller
    // and not from the key's.
    EXPECT_EQ(Frame(TESTCOMMAND_SHOOT, late.get()), 3);
    m_State.UnregisterController(late.get());
    // The end of this frame drops the controller; asking for it afterwards gives 0.
    Frame();
    EXPECT_EQ(m_pTranslator->GetAnalogControlByCommand(late.get(), TESTCOMMAND_SHOOT), 0.0f);
}

TEST_F(TranslatorTest, ConfigDestroyedFirstIsCaughtWithoutReadingIt)
{
    m_pConfig.reset();
    EXPECT_EQ(m_pTranslator->GetConfig(), nullptr);
    // The fatal error happens in a child process. In this one the translator was not called and
    // still exists, to be destroyed below.
    EXPECT_DEATH(m_pTranslator->OnStartInput(&m_State), "Input config used after being deleted");
    m_pTranslator.reset(); // and the translator still goes away cleanly
}

// The sample game's two configurations, through the importer and a translator over the game's commands.
namespace
{
enum eSampleCommand : int32_t
{
    SAMPLE_NONE,
    SAMPLE_MOVELEFT,
    SAMPLE_MOVERIGHT,
    SAMPLE_MOVEUP,
    SAMPLE_MOVEDOWN,
    SAMPLE_JUMP,
    SAMPLE_DASH,
    SAMPLE_OVERDRIVE,
    SAMPLE_SHOOT,
    SAMPLE_BACK,
    SAMPLE_AIMUP,
    SAMPLE_AIMDOWN,
    SAMPLE_AIMLEFT,
    SAMPLE_AIMRIGHT,
    SAMPLE_SECONDWEAPON,
    SAMPLE_COOLDOWNABIL,
    SAMPLE_SHOOTSECONDWEAPON,
    SAMPLE_INTERACT,
    SAMPLE_DOWNTHROUGH,
    SAMPLE_OPENTUTORIAL,
    SAMPLE_COUNT,
};
} // namespace

template <> struct MXEnumDeclaration<eSampleCommand>
{
    static constexpr int32_t kCount = SAMPLE_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        const char* names[] = {"MoveLeft", "MoveRight",    "MoveUp",       "MoveDown",
                               "Jump",     "Dash",         "Overdrive",    "Shoot",
                               "Back",     "AimUp",        "AimDown",      "AimLeft",
                               "AimRight", "SecondWeapon", "CooldownAbil", "ShootSecondWeapon",
                               "Interact", "DownThrough",  "OpenTutorial"};
        // Number 0 has no name, hence the shift by one: index 7, Shoot, becomes 8, which is
        // SAMPLE_SHOOT. The names must keep the order of the enum, and the bound 19 is their count
        // and has to follow a longer table.
        for (uint32_t i = 0; i < 19; ++i)
            table.AddString(i + 1, names[i]);
    }
};

namespace
{
std::unique_ptr<MXProjectData_Core_Raw_InputTranslator> ImportSample(const char* name)
{
    std::ifstream file(std::string(MX_TEST_SOURCE_DIR) + "/data/import/common/input/" + name);
    std::stringstream text;
    text << file.rdbuf();
    // The stream is given a pointer to this buffer, which must live until the conversion is done.
    // A file that is not found leaves it empty, and the next check reports its name.
    std::string bytes = text.str();
    EXPECT_FALSE(bytes.empty()) << name;
    MXIOStream_Memory stream(bytes.data(), bytes.size());
    MXResourceImporter_InputTranslator importer;
    return std::unique_ptr<MXProjectData_Core_Raw_InputTranslator>(importer.ConvertToRaw(&stream));
}
} // namespace

TEST(SampleTranslators, EveryCommandIsBoundAndChordsWork)
{
    // Created before the imports, so that their messages are caught; the samples must load without
    // a single one.
    MXTestLog log;
    auto keyboardConfig = ImportSample("default.xml");
    auto gamepadConfig = ImportSample("gamepad1.xml");
    ASSERT_NE(keyboardConfig, nullptr);
    ASSERT_NE(gamepadConfig, nullptr);
    EXPECT_TRUE(log.m_aMessages.empty());
    const MXEnumConverterBase* commands = &MXEnumConverter<eSampleCommand>::Get();
    MXInputTranslatorImpl keyboardTranslator(keyboardConfig.get(), commands);
    MXInputTranslatorImpl gamepadTranslator(gamepadConfig.get(), commands);
    for (uint32_t id = SAMPLE_MOVELEFT; id < SAMPLE_COUNT; ++id)
    {
        EXPECT_GT(keyboardTranslator.GetCommandNumMappedInputs(id), 0) << commands->GetString(id);
        EXPECT_GT(gamepadTranslator.GetCommandNumMappedInputs(id), 0) << commands->GetString(id);
    }

    MXInputStateImpl state;
    auto keyboard = MakeController(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    auto pad = MakeController(2, MX_CONTROLLER_KIND_GAMEPAD);
    state.RegisterController(keyboard.get());
    state.RegisterController(pad.get());
    // Split from endFrame so that the command states can be read in between. AdvanceFrame is
    // called once for both translators; a second call would age the edges twice in one frame.
    auto frame = [&]
    {
        state.SetFrameInfo(1.0f / 60.0f, 0);
        keyboardTranslator.OnStartInput(&state);
        gamepadTranslator.OnStartInput(&state);
    };
    auto endFrame = [&]
    {
        state.AdvanceFrame();
        keyboardTranslator.OnEndInput(&state);
        gamepadTranslator.OnEndInput(&state);
    };
    // An empty frame, at whose end both translators take in the controllers. Without it the first
    // checks would read 0.
    frame();
    endFrame();
    // Space alone jumps; with "down" held it drops through instead.
    state.SetKey(keyboard.get(), INPUTKEY_SPACE, true);
    frame();
    EXPECT_EQ(keyboardTranslator.GetCommandState(keyboard.get(), SAMPLE_JUMP), 3);
    EXPECT_EQ(keyboardTranslator.GetCommandState(keyboard.get(), SAMPLE_DOWNTHROUGH), 0);
    endFrame();
    state.SetKey(keyboard.get(), static_cast<tInputKey>(31), true); // s
    frame();
    // Jump matched in the frame before and matches no longer, which gives 1; DownThrough needs
    // both keys and matches for the first time.
    EXPECT_EQ(keyboardTranslator.GetCommandState(keyboard.get(), SAMPLE_JUMP), 1);
    EXPECT_EQ(keyboardTranslator.GetCommandState(keyboard.get(), SAMPLE_DOWNTHROUGH), 3);
    endFrame();
    // The left stick pushed left moves left on the gamepad configuration, with its value.
    state.SetAnalogValue(pad.get(), ANALOGCONTROL_LEFT_THUMB_X, -0.8f, false);
    frame();
    EXPECT_EQ(gamepadTranslator.GetCommandState(pad.get(), SAMPLE_MOVELEFT), 3);
    EXPECT_FLOAT_EQ(gamepadTranslator.GetAnalogControlByCommand(pad.get(), SAMPLE_MOVELEFT), -0.8f);
    // The opposite direction shares the axis, but -0.8 lies on the wrong side for it.
    EXPECT_EQ(gamepadTranslator.GetCommandState(pad.get(), SAMPLE_MOVERIGHT), 0);
    endFrame();
}
