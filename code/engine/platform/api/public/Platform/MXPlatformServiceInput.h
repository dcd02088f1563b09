// The platform input service: keeps one controller object per device the input providers announce, for the
// rest of the run, and tells its listeners when a controller connects or disconnects. Providers announce
// devices by broadcasting the two messages below; the service receives them on the main thread.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageRecipient.h"
#include "Platform/MXPlatformController.h"

#include <cstdint>
#include <vector>

class MXPlatfromServiceInput_Callback
{
public:
    virtual ~MXPlatfromServiceInput_Callback() = default;
    // Main thread.
    virtual void OnControllerConnected(MXPlatform_Controller* controller) = 0;
    virtual void OnControllerDisconnected(MXPlatform_Controller* controller) = 0;
};

// A device seen for the first time (connected or not).
class MXPlatformServiceInputSDL_AddControllerMsg : public MXMessage
{
    MX_DECLARE_TYPE(MXPlatformServiceInputSDL_AddControllerMsg)

    int32_t m_iKind = 0;     // MX_CONTROLLER_KIND_*
    int32_t m_iProvider = 0; // MX_CONTROLLER_PROVIDER_*
    int32_t m_iIndex = 0;
    bool m_bConnected = false;
};

// A known device that came or went.
class MXPlatformServiceInputSDL_ControllerStatusChangedMsg : public MXMessage
{
    MX_DECLARE_TYPE(MXPlatformServiceInputSDL_ControllerStatusChangedMsg)

    int32_t m_iKind = 0;
    int32_t m_iProvider = 0;
    int32_t m_iIndex = 0;
    bool m_bConnected = false;
};

class MXPlatformServiceInput
{
public:
    virtual ~MXPlatformServiceInput() = default;
    virtual void Update() = 0;
    // Appends every controller, each with a new reference; answers how many the service holds.
    virtual uint32_t GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) = 0;
    // No reference is added; null when no controller has the id.
    virtual MXPlatform_Controller* FindController(uint64_t id) = 0;
    // Fatal: no platform makes remote controllers any more.
    virtual void CreateRemoteController() = 0;
    // No duplicate check: a listener added twice is called twice.
    virtual void AddControllerListener(MXPlatfromServiceInput_Callback* listener) = 0;
    virtual void RemoveControllerListener(MXPlatfromServiceInput_Callback* listener) = 0;
    virtual void InputHookLate() = 0;
};

// Lives on the main thread, which must construct it.
class MXPlatformServiceInputLan final : public MXPlatformServiceInput,
                                        public MXMessageRecipient,
                                        public MXTypedObject
{
    MX_DECLARE_TYPE(MXPlatformServiceInputLan)

    MXPlatformServiceInputLan();
    ~MXPlatformServiceInputLan() override;

    void Update() override {}
    uint32_t GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) override;
    MXPlatform_Controller* FindController(uint64_t id) override;
    void CreateRemoteController() override;
    void AddControllerListener(MXPlatfromServiceInput_Callback* listener) override;
    void RemoveControllerListener(MXPlatfromServiceInput_Callback* listener) override;
    void InputHookLate() override {}

    void OnAddController(MXPlatformServiceInputSDL_AddControllerMsg* message);
    void OnControllerStatusChanged(MXPlatformServiceInputSDL_ControllerStatusChangedMsg* message);

private:
    void Notify(MXPlatformController_SDL* controller);

    uint64_t m_uqNextId = 0;
    std::vector<MXRefPtr<MXPlatformController_SDL>> m_apControllers; // never shrinks
    std::vector<MXPlatfromServiceInput_Callback*> m_apListeners;
};
