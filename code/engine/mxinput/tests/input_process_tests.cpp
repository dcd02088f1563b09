/*
 * Drives the input process frame by frame with scripted device readings and checks what the
 * installed receiver records. A call to Frame shows the receiver the reading polled in the frame
 * before, so expected sequences lag the script by one entry. The recorded numbers are input
 * states: 0 pressed, 1 held, 2 released, 3 up. Other tests skip the provider and set values on the
 * process's input state directly, or call Update by hand.
 */
#include "InputTestSupport.h"
#include "State/MXInputStateImpl.h"

#include <gtest/gtest.h>

TEST_F(InputProcessTest, APollReachesTheReceiverOneFrameLater)
{
    MXRecordingReceiver receiver; // before the process: installed through the pending cell
    MXInputProcess* process = Start();
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(process->GetReceiver(), &receiver);
    auto keyboard = MakeController(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    s_pProvider->m_pKeyboard = keyboard.get();
    s_pProvider->Connect(keyboard.get(), true);

    tScriptedReading pressed;
    pressed.m_aucKeys[INPUTKEY_A] = 0x80;
    const tScriptedReading released;
    // Frame index: the script the poll of that frame reads.
    const tScriptedReading* script[] = {&released, &released, &pressed, &pressed, &released, &released};
    for (const tScriptedReading* reading : script)
    {
        s_pProvider->SetScript(*reading);
        Frame();
    }
    // The key polled in frame 3 shows as pressed in frame 4.
    EXPECT_EQ(receiver.m_aulKeyA, (std::vector<uint32_t>{3, 3, 3, 0, 1, 2}));
    // The first frame applies no device input but still hands over a current stamp.
    ASSERT_FALSE(receiver.m_aulStamps.empty());
    EXPECT_NE(receiver.m_aulStamps.front(), 0xFFFFFFFFu);
    // The last frame has started a poll whose reading no frame has taken yet.
    EXPECT_TRUE(process->HasPendingJob());
}

TEST_F(InputProcessTest, SuppressionShowsUpStatesThenPressed)
{
    MXInputProcess* process = Start();
    MXRecordingReceiver receiver;
    auto pad = MakeController(2, MX_CONTROLLER_KIND_GAMEPAD);
    receiver.m_pPad = pad.get();
    s_pProvider->m_pPad = pad.get();
    s_pProvider->Connect(pad.get(), true);
    tScriptedReading held;
    held.m_Gamepad.m_usButtons = GAMEPAD_A;
    s_pProvider->SetScript(held);
    process->SetInputSuppressed(true);
    Frame();
    Frame();
    Frame();
    // The button was down all along, yet the first frame after this reads 0, a new press, and not
    // 1. The receiver thus gets a proper edge when input comes back.
    process->SetInputSuppressed(false);
    Frame();
    Frame();
    EXPECT_EQ(receiver.m_aulButtonA, (std::vector<uint32_t>{3, 3, 3, 0, 1}));
}

TEST_F(InputProcessTest, FramesThatDoNotTickKeepTheirEvents)
{
    MXRecordingReceiver receiver;
    Start();
    auto keyboard = MakeController(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    s_pProvider->m_pKeyboard = keyboard.get();
    s_pProvider->Connect(keyboard.get(), true);
    tScriptedReading pressed;
    pressed.m_aucKeys[INPUTKEY_A] = 0x80;
    s_pProvider->SetScript(pressed);
    Frame();
    // Long minimum step: the process manager skips the updates, so drive the process by hand.
    MXTime::GetTimeData()->m_fMinStep = 10.0f;
    MXInputProcess* process = MXInputProcess::GetInstance();
    MXTime::GetTimeData()->m_bTick = 0;
    process->Update();
    process->Update();
    // Still the one entry from Frame: without a tick the receiver is not called, and the key press
    // waits for the next ticking update instead of being lost or aging to held.
    EXPECT_EQ(receiver.m_aulKeyA.size(), 1u);
    MXTime::GetTimeData()->m_bTick = 1;
    process->Update();
    ASSERT_EQ(receiver.m_aulKeyA.size(), 2u);
    EXPECT_EQ(receiver.m_aulKeyA.back(), INPUTSTATE_PRESSED);
}

TEST_F(InputProcessTest, ActiveControllerFollowsInput)
{
    MXInputProcess* process = Start();
    auto keyboard = MakeController(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    auto pad = MakeController(2, MX_CONTROLLER_KIND_GAMEPAD);
    MXInputState* state = process->GetInputState();
    state->RegisterController(keyboard.get());
    state->RegisterController(pad.get());
    EXPECT_EQ(process->UpdateActiveController(), nullptr);
    EXPECT_EQ(process->GetActiveDeviceKind(), 0);

    state->SetAnalogValue(keyboard.get(), ANALOGCONTROL_MOUSE_X, 3.0f, false);
    EXPECT_EQ(process->UpdateActiveController(), keyboard.get());
    EXPECT_EQ(process->GetActiveDeviceKind(), 1);
    // Left at 3, the mouse would still count as input, and the keyboard in the lower slot would
    // win over the pad.
    state->SetAnalogValue(keyboard.get(), ANALOGCONTROL_MOUSE_X, 0.0f, false);
    state->SetButton(pad.get(), BUTTON_B, true);
    EXPECT_EQ(process->UpdateActiveController(), pad.get());
    EXPECT_EQ(process->GetActiveDeviceKind(), 2);
    state->SetButton(pad.get(), BUTTON_B, false);
    state->AdvanceFrame();
    EXPECT_EQ(process->UpdateActiveController(), pad.get()); // without input the last one stays
    // Both at once: the lower slot wins.
    state->SetButton(pad.get(), BUTTON_B, true);
    state->SetKey(keyboard.get(), INPUTKEY_A, true);
    EXPECT_EQ(process->UpdateActiveController(), keyboard.get());
    // Both devices still have input, so slot order alone would choose the keyboard again; the
    // exclusive controller overrides it.
    process->SetExclusiveController(pad.get());
    EXPECT_EQ(process->UpdateActiveController(), pad.get());
    EXPECT_EQ(process->GetActiveDeviceKind(), 2);
    process->SetExclusiveController(nullptr);
    // Calling UpdateActiveController after this would select the keyboard again, as its key is
    // still down.
    process->SetActiveController(nullptr);
    EXPECT_EQ(process->GetActiveDeviceKind(), 0);
}

TEST_F(InputProcessTest, ReceiversReplaceEachOtherAndUninstallThemselves)
{
    MXInputProcess* process = Start();
    auto first = std::make_unique<MXRecordingReceiver>();
    EXPECT_EQ(process->GetReceiver(), first.get());
    {
        MXRecordingReceiver second;
        EXPECT_EQ(process->GetReceiver(), &second);
        Frame();
        EXPECT_EQ(second.m_aulKeyA.size(), 1u);
    }
    // The end of the second receiver leaves none installed; the first does not come back, even
    // though it still exists.
    EXPECT_EQ(process->GetReceiver(), nullptr);
    Frame(); // a destroyed receiver is never called
    EXPECT_TRUE(first->m_aulKeyA.empty());
}

TEST_F(InputProcessTest, KeyNamesVirtualKeysAndCursorOffset)
{
    MXInputProcess* process = Start();
    std::string name;
    EXPECT_EQ(process->GetKeyName(42, name), "str_shift_left");
    EXPECT_EQ(process->GetKeyName(16, name), "Q");
    // Saved settings may carry any number: no fatal error, no name.
    EXPECT_EQ(process->GetKeyName(200, name), "");
    EXPECT_EQ(process->GetVirtualKey(200), -1);
    // A negative number and one beyond 16 bits: cut to 16 bits, 70000 would come back as 4464.
    process->SetCursorOffset(-3, 70000);
    int32_t x = 0;
    int32_t y = 0;
    process->GetCursorOffset(x, y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 70000);
}
