// The player's bindings: the settings' own copies of the binding resources, the switches between the
// gamepad layouts, the free layout kept across switches, the resets, and data that lacks a resource.
#include "GHNetworkTestSupport.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "Reflection/MXReflectionInterface.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks how GHPlayerConfigSettings takes, swaps, stores, resets and saves its copies of the
// binding resources. Each resource gives its jump command a button of its own, so reading that
// button through GHJumpButton shows which layout a copy came from, while comparing addresses shows
// whether it is a separate object. The resources are looked up by name while the settings are
// being constructed, so a test that needs filled copies creates tGHBindingResources first. From
// there the data runs from resource to the settings' copy of that layout, and from that to the
// current bindings, which are what an edit by the player changes.
TEST(InputBindings, AFreshObjectOwnsACopyOfEachResourceAndStartsOnTheFirstLayout)
{
    tGHBindingResources resources;
    GHPlayerConfigSettings settings;
    // The last two rows are the current bindings, which start with the contents of "gamepad1" and
    // "default". Five resources therefore fill seven pointers.
    const struct
    {
        MXProjectData_Core_Raw_InputTranslator* m_pCopy;
        const char* m_szResource;
        eInputButton m_eButton;
    } copies[] = {
        {settings.m_pInputConfigKeyboard_V2, "default", BUTTON_A},
        {settings.m_pInputConfigFreeGamepad_V2, "gamepadfree", BUTTON_B},
        {settings.m_pInputConfigGamepad_1_V2, "gamepad1", BUTTON_X},
        {settings.m_pInputConfigGamepad_2_V2, "gamepad2", BUTTON_Y},
        {settings.m_pInputConfigGamepad_3_V2, "gamepad3", BUTTON_LEFT_SHOULDER},
        {settings.m_pInputConfigCurrent_V2, "gamepad1", BUTTON_X},
        {settings.m_pInputConfigKeyboardCurrent_V2, "default", BUTTON_A},
    };
    for (const auto& copy : copies)
    {
        SCOPED_TRACE(copy.m_szResource);
        ASSERT_NE(copy.m_pCopy, nullptr);
        const auto* resource = MXProjectData_Core_Raw_InputTranslator::FindByName(copy.m_szResource);
        // The name and the button would also match if the settings simply pointed at the resource,
        // so only the address shows that a copy was made.
        EXPECT_NE(copy.m_pCopy, resource);
        EXPECT_EQ(copy.m_pCopy->m_strName, copy.m_szResource);
        EXPECT_EQ(GHJumpButton(copy.m_pCopy), copy.m_eButton);
        // The copy's command points at the copy's own set, not the resource's.
        EXPECT_EQ(copy.m_pCopy->m_apCommands[0]->m_apElementSet[0], copy.m_pCopy->m_apElementSets[0]);
    }
    // The current bindings are copies of their own, and the name lookup still finds the resources.
    EXPECT_NE(settings.m_pInputConfigCurrent_V2, settings.m_pInputConfigGamepad_1_V2);
    EXPECT_NE(settings.m_pInputConfigKeyboardCurrent_V2, settings.m_pInputConfigKeyboard_V2);
    EXPECT_EQ(MXProjectData_Core_Raw_InputTranslator::FindByName("gamepad1"), resources.m_apConfigs[2].get());
    EXPECT_EQ(settings.m_eGamepadMode, GAMEPADMODE_1);
    EXPECT_EQ(settings.m_ulActiveControllerKind, 1u);
}

// Without force, the name decides: "gamepad2" replaces a current "gamepad1", but a second
// "gamepad1" does not. Kind 1 addresses the gamepad bindings, while 0 and the unlisted kind 7 both
// end up at the keyboard's, and each call leaves the other device's bindings alone.
TEST(InputBindings, SetInputConfigReplacesTheCurrentBindingsUnlessTheyCarryTheSameName)
{
    tGHBindingResources resources;
    const struct
    {
        const char* m_szCase;
        int32_t m_iKind;
        int32_t m_iMode; // whose bindings are given
        bool m_bForce;
        bool m_bGamepadReplaced, m_bKeyboardReplaced;
        eInputButton m_eGamepadButton, m_eKeyboardButton;
    } cases[] = {
        {"gamepad, same name", 1, GAMEPADMODE_1, false, false, false, BUTTON_X, BUTTON_A},
        {"gamepad, same name, forced", 1, GAMEPADMODE_1, true, true, false, BUTTON_X, BUTTON_A},
        {"gamepad, another layout", 1, GAMEPADMODE_2, false, true, false, BUTTON_Y, BUTTON_A},
        {"keyboard, another name", 0, GAMEPADMODE_3, false, false, true, BUTTON_X, BUTTON_LEFT_SHOULDER},
        {"any other kind takes the keyboard's place unasked", 7, GAMEPADMODE_3, false, false, true, BUTTON_X,
         BUTTON_LEFT_SHOULDER},
        {"a value that names no layout", 1, 9, true, false, false, BUTTON_X, BUTTON_A},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        // Each case gets new settings, so each starts from "gamepad1" (X) and "default" (A) and no
        // replacement carries over into the next row.
        GHPlayerConfigSettings settings;
        // The old addresses are kept for comparison only. In the forced case with the same name
        // the button is X before and after, so nothing but a changed pointer reveals the
        // replacement.
        const auto* gamepad = settings.m_pInputConfigCurrent_V2;
        const auto* keyboard = settings.m_pInputConfigKeyboardCurrent_V2;
        // Mode 9 matches no layout, and the last row shows that passing on its result, even with
        // force, leaves both current bindings in place.
        MXProjectData_Core_Raw_InputTranslator* given = settings.GetGamepadModeConfig(c.m_iMode);
        settings.SetInputConfig(c.m_iKind, given, c.m_bForce);
        EXPECT_EQ(settings.m_pInputConfigCurrent_V2 != gamepad, c.m_bGamepadReplaced);
        EXPECT_EQ(settings.m_pInputConfigKeyboardCurrent_V2 != keyboard, c.m_bKeyboardReplaced);
        EXPECT_NE(settings.m_pInputConfigCurrent_V2, given) << "always a copy";
        EXPECT_EQ(GHJumpButton(settings.m_pInputConfigCurrent_V2), c.m_eGamepadButton);
        EXPECT_EQ(GHJumpButton(settings.m_pInputConfigKeyboardCurrent_V2), c.m_eKeyboardButton);
    }
}

// What the options do when the player changes layouts: edits made in free mode survive a trip to another
// layout; the gamepad reset brings the free layout back from the data and keeps the mode.
TEST(InputBindings, TheFreeLayoutKeepsItsEditsAcrossASwitchAndTheResetsRestoreTheData)
{
    tGHBindingResources resources;
    GHPlayerConfigSettings settings;
    const auto switchTo = [&settings](eGHPreDefinedGamepadModes mode)
    {
        // This must run while m_eGamepadMode still holds the mode being left. If the new mode were
        // set first, leaving free mode would lose the edits, and entering it from layout 1 would
        // store that layout's bindings as the free ones.
        if (settings.m_eGamepadMode == GAMEPADMODE_FREE)
            settings.StoreCurrentGamepadConfigAsFree();
        settings.m_eGamepadMode = mode;
        settings.SetInputConfig(GHPlayerConfigSettings::INPUTCONFIG_GAMEPAD,
                                settings.GetGamepadModeConfig(mode), true);
    };
    switchTo(GAMEPADMODE_FREE);
    // The edit reaches the current copy alone. The settings' free copy still says B until the next
    // switch stores the current bindings over it.
    settings.m_pInputConfigCurrent_V2->m_apElementSets[0]->m_aElements[0].m_eButton = BUTTON_RIGHT_SHOULDER;
    switchTo(GAMEPADMODE_2);
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigCurrent_V2), BUTTON_Y);
    // The mode being left is 2, so nothing is stored this time, and the free copy with
    // RIGHT_SHOULDER becomes current again.
    switchTo(GAMEPADMODE_FREE);
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigCurrent_V2), BUTTON_RIGHT_SHOULDER);
    EXPECT_EQ(GHJumpButton(resources.m_apConfigs[1].get()), BUTTON_B) << "the resource is never edited";

    settings.ResetGamepadConfig();
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigFreeGamepad_V2), BUTTON_B);
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigCurrent_V2), BUTTON_B);
    // The two must stay separate objects after a reset too, or a later edit of the current
    // bindings would change the stored free layout at once.
    EXPECT_NE(settings.m_pInputConfigCurrent_V2, settings.m_pInputConfigFreeGamepad_V2);
    EXPECT_EQ(settings.m_eGamepadMode, GAMEPADMODE_FREE);

    settings.m_pInputConfigKeyboardCurrent_V2->m_apElementSets[0]->m_aElements[0].m_eButton = BUTTON_Y;
    settings.ResetKeyboardConfig();
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigKeyboardCurrent_V2), BUTTON_A);
}

// The free copy is edited first and then made current, so START has to come back in two separate
// objects. The saved settings are destroyed before loading, so the loaded object has to stand on
// the stream's contents alone.
TEST(InputBindings, EditedBindingsComeBackFromTheSavedSettings)
{
    tGHBindingResources resources;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXIOStream_MemoryDynamic stream;
    {
        GHPlayerConfigSettings settings;
        settings.m_eGamepadMode = GAMEPADMODE_FREE;
        settings.m_pInputConfigFreeGamepad_V2->m_apElementSets[0]->m_aElements[0].m_eButton = BUTTON_START;
        settings.SetInputConfig(GHPlayerConfigSettings::INPUTCONFIG_GAMEPAD,
                                settings.m_pInputConfigFreeGamepad_V2, true);
        reflection->Serialize(&stream, &settings, GHPlayerConfigSettings::GetReflectedDataType(), nullptr,
                              true);
    }
    // Writing left the stream's position behind the data, so reading has to start again from the
    // front.
    stream.Seek(0);
    MXReflectedDataType* type = GHPlayerConfigSettings::GetReflectedDataType();
    auto* loaded =
        static_cast<GHPlayerConfigSettings*>(reflection->Deserialize(&stream, &type, true, false, true));
    // Post-load work is queued during deserialization and has to run before the loaded object is
    // checked.
    reflection->RunPendingPostLoads();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_eGamepadMode, GAMEPADMODE_FREE);
    ASSERT_NE(loaded->m_pInputConfigCurrent_V2, nullptr);
    EXPECT_EQ(loaded->m_pInputConfigCurrent_V2->m_strName, "gamepadfree");
    EXPECT_EQ(GHJumpButton(loaded->m_pInputConfigCurrent_V2), BUTTON_START);
    EXPECT_EQ(GHJumpButton(loaded->m_pInputConfigFreeGamepad_V2), BUTTON_START);
    EXPECT_EQ(GHJumpButton(loaded->m_pInputConfigGamepad_2_V2), BUTTON_Y);
    EXPECT_EQ(loaded->m_ulActiveControllerKind, 1u) << "not saved: the first gamepad input applies the mode";
    // The object was created through reflection, so it is destroyed through its type's constructor
    // object and not with delete.
    type->GetObjectConstructor()->Destroy(loaded);
}

TEST(InputBindings, DataWithoutTheBindingResourcesWarnsOnceEachAndChangesNothingLater)
{
    // The log has to exist before the settings, because the warnings are issued during their
    // construction.
    MXTestLogInterface log;
    GHPlayerConfigSettings settings;
    // "default" and "gamepad1" are each wanted for two pointers, the layout's copy and the current
    // bindings, yet each is reported only once.
    for (const char* name : {"default", "gamepadfree", "gamepad1", "gamepad2", "gamepad3"})
        EXPECT_EQ(log.Count(std::string("The input configuration '") + name +
                            "' does not exist: its bindings stay empty"),
                  1)
            << name;
    EXPECT_EQ(settings.m_pInputConfigCurrent_V2, nullptr);
    EXPECT_EQ(settings.m_pInputConfigKeyboardCurrent_V2, nullptr);

    // Bindings that exist are not thrown away for ones that do not.
    tGHBindingResources resources;
    // Index 3 is "gamepad2", hence the Y expected below. The current bindings were null until now,
    // so this also shows that a first set works without anything to replace.
    settings.SetInputConfig(GHPlayerConfigSettings::INPUTCONFIG_GAMEPAD, resources.m_apConfigs[3].get(),
                            true);
    ASSERT_NE(settings.m_pInputConfigCurrent_V2, nullptr);
    // The resource "gamepad3" exists by now, but this asks for the settings' own copy, which found
    // nothing to copy at construction. The current Y stays, even with force.
    settings.SetInputConfig(GHPlayerConfigSettings::INPUTCONFIG_GAMEPAD,
                            settings.GetGamepadModeConfig(GAMEPADMODE_3), true);
    settings.StoreCurrentGamepadConfigAsFree();
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigCurrent_V2), BUTTON_Y);
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigFreeGamepad_V2), BUTTON_Y);
    resources.m_apConfigs[1].reset(); // no "gamepadfree" any more
    settings.ResetGamepadConfig();
    EXPECT_EQ(GHJumpButton(settings.m_pInputConfigCurrent_V2), BUTTON_Y);
    // "default" exists by now as well, yet the keyboard bindings stay null: this reset does not
    // pick up a resource that appeared after construction.
    settings.ResetKeyboardConfig();
    EXPECT_EQ(settings.m_pInputConfigKeyboardCurrent_V2, nullptr);
}

// The registry hands out the lowest freed slots first: copies made after objects before the resources went
// sit ahead of the resources, where a name lookup meets them first unless they keep out of it.
TEST(InputBindings, TheSettingsCopiesNeverHideTheResourcesFromALookupByName)
{
    // These 16 objects occupy slots ahead of the resources and are released only once the
    // resources have theirs. Freed any earlier, the resources would take the low slots themselves
    // and the lookups would pass without testing anything. The pointer allows the release at that
    // exact point.
    auto earlier = std::make_unique<std::vector<MXProjectData_Core_Raw_InputTranslator>>(16);
    tGHBindingResources resources;
    earlier.reset();
    // The order must match m_apConfigs, since the lambda below pairs the two by index.
    const char* const names[] = {"default", "gamepadfree", "gamepad1", "gamepad2", "gamepad3"};
    const auto expectResources = [&]
    {
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(MXProjectData_Core_Raw_InputTranslator::FindByName(names[i]),
                      resources.m_apConfigs[i].get())
                << names[i];
    };

    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXIOStream_MemoryDynamic stream;
    {
        GHPlayerConfigSettings settings;
        expectResources();
        settings.m_eGamepadMode = GAMEPADMODE_FREE;
        settings.m_pInputConfigFreeGamepad_V2->m_apElementSets[0]->m_aElements[0].m_eButton = BUTTON_START;
        settings.SetInputConfig(GHPlayerConfigSettings::INPUTCONFIG_GAMEPAD,
                                settings.m_pInputConfigFreeGamepad_V2, true);
        // Three objects are now named "gamepadfree": the resource, the edited free copy and the
        // current copy made from it. The lookup must still return the resource.
        expectResources();
        // Saved before the reset, so the stream carries the edited START and not the restored B.
        reflection->Serialize(&stream, &settings, GHPlayerConfigSettings::GetReflectedDataType(), nullptr,
                              true);
        // The reset goes back to the data, not to the edited copy of the same name.
        settings.ResetGamepadConfig();
        EXPECT_EQ(GHJumpButton(settings.m_pInputConfigFreeGamepad_V2), BUTTON_B);
        EXPECT_EQ(GHJumpButton(settings.m_pInputConfigCurrent_V2), BUTTON_B);
    }

    // Copies read back from saved settings keep out of the lookup as well.
    stream.Seek(0);
    MXReflectedDataType* type = GHPlayerConfigSettings::GetReflectedDataType();
    auto* loaded =
        static_cast<GHPlayerConfigSettings*>(reflection->Deserialize(&stream, &type, true, false, true));
    reflection->RunPendingPostLoads();
    ASSERT_NE(loaded, nullptr);
    expectResources();
    // The loaded free copy holds START under the same name, so getting B shows that the reset
    // found the resource.
    loaded->ResetGamepadConfig();
    EXPECT_EQ(GHJumpButton(loaded->m_pInputConfigCurrent_V2), BUTTON_B);
    type->GetObjectConstructor()->Destroy(loaded);
    // Destroying the copies must not take the resources' names out of the lookup either.
    expectResources();
}
