// The translator over one configuration and the game's command enum. Per controller it keeps a state, a
// value and a repeat timer for every configured command; controllers follow the input state's registered
// controllers, in registration order.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXRefCounter.h"
#include "Input/MXInputTranslator.h"
#include "Input/MXInputTypes.h"

#include <vector>

class MXProjectData_Core_Raw_InputElement;
class MXProjectData_Core_Raw_InputElementSet;

class MXInputTranslatorImpl final : public MXInputTranslator
{
public:
    struct tCommandState
    {
        int32_t m_iState = COMMANDSTATE_UP;
        float m_fValue = 0.0f;
        float m_fRepeatTimer = 0.0f; // seconds; one per controller, so players do not share repeats
    };

    MXInputTranslatorImpl(MXProjectData_Core_Raw_InputTranslator* config,
                          const MXEnumConverterBase* commandEnum);
    ~MXInputTranslatorImpl() override;

    void OnStartInput(MXInputState* state) override;
    void OnEndInput(MXInputState* state) override;
    int32_t GetCommandState(const MXPlatform_Controller* controller, uint32_t commandId) override;
    int32_t GetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId, int32_t& elementType,
                                  float& triggerValue) override;
    int32_t GetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId, int32_t& elementType) override;
    void SetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId, int32_t elementType, int32_t value,
                               float triggerValue) override;
    int32_t GetCommandNumMappedInputs(uint32_t commandId) override;
    void SetSticksSwapped(bool swapped) override { m_bSticksSwapped = swapped; }
    bool AreSticksSwapped() override { return m_bSticksSwapped; }
    float GetAnalogControl(const MXPlatform_Controller* controller, MXInputState* state,
                           int32_t control) override;
    float GetAnalogControlByCommand(const MXPlatform_Controller* controller, uint32_t commandId) override;
    void ResetCommandStates() override;
    MXProjectData_Core_Raw_InputTranslator* GetConfig() override { return m_pConfig; }

    // The configuration tells its translators when it is destroyed.
    void OnConfigDestroyed();

    static eInputAnalogControl SwapStickControl(eInputAnalogControl control);

private:
    struct tControllerEntry
    {
        uint64_t m_uqId = 0;
        MXRefPtr<MXPlatform_Controller> m_pController;
        std::vector<tCommandState> m_aStates; // one per configuration command
    };

    // Maps a command id to its configuration command; 0xFFFFFFFF for none (also for an invalid id, with a
    // warning).
    uint32_t MapCommand(uint32_t commandId) const;
    bool IsElementSetActive(const MXPlatform_Controller* controller,
                            const MXProjectData_Core_Raw_InputElementSet* set, MXInputState* state) const;
    float GetElementSetAnalogValue(const MXPlatform_Controller* controller,
                                   const MXProjectData_Core_Raw_InputElementSet* set,
                                   MXInputState* state) const;
    bool IsElementActive(const MXPlatform_Controller* controller,
                         const MXProjectData_Core_Raw_InputElement& element, MXInputState* state,
                         bool& valid) const;
    void SyncControllers(MXInputState* state);
    void AddController(MXPlatform_Controller* controller);
    tControllerEntry* FindEntry(uint64_t id);
    size_t GetCommandCount() const;

    MXProjectData_Core_Raw_InputTranslator* m_pConfig; // not owned; null once it was destroyed
    std::vector<uint32_t> m_aCommandMap;               // one per command id
    std::vector<tControllerEntry> m_aControllers;
    bool m_bSticksSwapped = false;
    bool m_bConfigDestroyed = false;
    std::vector<MXRefPtr<MXPlatform_Controller>> m_apScratch; // kept to reuse its storage
};
