// The one input state implementation: one flat block of fixed arrays; nothing here allocates.
#pragma once

#include "Input/MXInputState.h"

#include <array>

class MXInputStateImpl final : public MXInputState
{
public:
    static constexpr uint32_t kSlotCount = 16;
    static constexpr uint32_t kUnregisteredSlot = 15;

    MXInputStateImpl();
    ~MXInputStateImpl() override;

    void Reset() override;
    uint32_t GetButtonState(const MXPlatform_Controller* controller, eInputButton button) const override;
    float GetAnalogValue(const MXPlatform_Controller* controller, eInputAnalogControl control) const override;
    float GetDeltaTime() const override { return m_fDeltaTime; }
    uint32_t GetTimeStamp() const override { return m_ulTimeStamp; }
    void SetFrameInfo(float delta, uint32_t timeStamp) override;
    void AdvanceFrame() override;
    void SetButton(const MXPlatform_Controller* controller, eInputButton button, bool down) override;
    void SetAnalogValue(const MXPlatform_Controller* controller, eInputAnalogControl control, float value,
                        bool accumulate) override;
    bool HasInput(const MXPlatform_Controller* controller) const override;
    void SetKey(const MXPlatform_Controller* controller, tInputKey key, bool down) override;
    uint32_t GetKeyState(const MXPlatform_Controller* controller, tInputKey key) const override;
    uint32_t GetKeyStateAnyController(tInputKey key) const override;
    bool GetMousePosition(float out[2], const MXInputWindow* window, bool desktop) const override;
    void RegisterController(MXPlatform_Controller* controller) override;
    void UnregisterController(const MXPlatform_Controller* controller) override;
    void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const override;

    uint32_t GetControllerSlot(const MXPlatform_Controller* controller) const;

private:
    struct tSlot
    {
        std::array<uint32_t, BUTTON_COUNT> m_aulButtons;
        std::array<float, ANALOGCONTROL_COUNT> m_afAnalog;
        std::array<uint32_t, INPUTKEY_COUNT> m_aulKeys;
    };

    static void ResetSlot(tSlot& slot);
    bool SlotTakesKeys(uint32_t slot) const;
    bool SlotHasInput(uint32_t slot) const;
    uint32_t ReadKey(const tSlot& slot, tInputKey key) const;

    uint32_t m_ulTimeStamp;
    float m_fDeltaTime;
    std::array<tSlot, kSlotCount> m_aSlots;
    std::array<MXRefPtr<MXPlatform_Controller>, kSlotCount> m_apControllers;
};
