// The options screen: volumes, the display mode with a test-and-confirm step, the render qualities, the
// gameplay switches, the page resets, the profile reset, and the keyboard and gamepad bindings with their
// capture of a new key or button. It edits the player's settings itself; its owner polls what is left to
// do (leave, end the run, reload textures). Main thread only.
#pragma once

#include "Rendering/MXRenderInterfaceProvider.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <vector>

class MXInputTranslator;
class MXPlatform_Controller;

class GHInterfaceCode_OptionsMenu final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_OptionsMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_OptionsMenu)

    enum ePendingAction : uint32_t
    {
        ACTION_LEAVE = 0,
        ACTION_NONE = 1,
        ACTION_RUN_RESET = 3,
    };
    enum eBindingDevice : uint8_t
    {
        BINDING_KEYBOARD = 0,
        BINDING_GAMEPAD = 1,
    };

    // Reads the renderer's display modes.
    GHInterfaceCode_OptionsMenu();

    // Sends every value to the movie.
    void Refresh();
    // A display mode's refresh rate in whole hertz.
    static uint32_t RefreshRateHz(const MXDisplayMode& mode);
    // The index of the stored display mode in the list, or -1.
    int32_t FindStoredMode() const;
    // Window style from the movie's two flags, and back.
    static uint32_t WindowStyle(bool first, bool second);
    static void WindowStyleFlags(uint32_t style, bool& first, bool& second);

    // The capture of a new binding for the controller (null: the active one); true when it took a mouse
    // button or a pad input.
    bool Capture(MXInputState* input, MXPlatform_Controller* controller);
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    uint32_t m_ulPendingAction = ACTION_NONE;
    bool m_bWaitingForBinding = false;
    uint32_t m_ulBindingCommand = 0;
    uint32_t m_ulBindingSlot = 3;
    uint8_t m_ucBindingDevice = BINDING_KEYBOARD;
    bool m_bTextureQualityChanged = false;
    std::vector<MXDisplayMode> m_aDisplayModes;

private:
    // The bindings as the screen opened (or as last accepted), which Back brings back.
    struct tKeptBinding
    {
        MXInputTranslator* m_pTranslator = nullptr;
        const void* m_pConfig = nullptr; // a layout switched since is not written back into
        uint32_t m_ulCommand = 0;
        uint32_t m_ulIndex = 0;
        int32_t m_iKind = -1;
        int32_t m_iValue = -1;
        float m_fTrigger = 0.0f;
    };
    void KeepBindings();
    void RestoreBindings();
    std::vector<tKeptBinding> m_aKeptBindings;

    void OnButton(const MXInterfaceValue* values, uint32_t count);
    void OnResolution(const MXInterfaceValue* values, uint32_t count);
    void Accept();
    void CheckTextureQuality();
    void ResetVideo();
    void SelectResolution();
    void ApplyStoredMode();
    void SendQualityLists();
    void SendQualitySelections();
    void SendKeyboardLabels();
    void SendGamepadLabels();
    void SendGamepadButtonData();
    void ChooseGamepadLayout(const std::string& name);
    void StartCapture(const MXInterfaceValue* values, uint32_t count, uint8_t device);
    bool CaptureKeyboard(MXInputState* input, MXPlatform_Controller* controller);
    bool CaptureGamepad(MXInputState* input, MXPlatform_Controller* controller);
    // The index among the command's mapped inputs that the keyboard capture replaces, or -1.
    int32_t FindKeyboardBinding(MXInputTranslator* translator) const;
    void ShowBindingMessage(bool shown);
    void SendInt(const char* method, int32_t value);
    void SendBool(const char* method, bool value);

    bool m_bQualityListsSent = false;
};
