// The platform input service: keeps one controller object per device the input providers announce, for the
// rest of the run, and tells its callbacks when a controller connects or disconnects. Providers announce
// devices by broadcasting the two messages below; the service receives them on the main thread.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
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
    // No duplicate check: a callback added twice is called twice.
    virtual void AddCallback(MXPlatfromServiceInput_Callback* callback) = 0;
    virtual void RemoveCallback(MXPlatfromServiceInput_Callback* callback) = 0;
};

// Lives on the main thread, which must construct it.
class MXPlatformServiceInputSDL final : public MXTypedObject,
                                        public MXMessageRecipient,
                                        public MXPlatformServiceInput
{
    MX_DECLARE_TYPE(MXPlatformServiceInputSDL)

    MXPlatformServiceInputSDL();
    ~MXPlatformServiceInputSDL() override;

    void AddCallback(MXPlatfromServiceInput_Callback* callback) override;
    void RemoveCallback(MXPlatfromServiceInput_Callback* callback) override;

    void OnAddController(MXPlatformServiceInputSDL_AddControllerMsg* message);
    void OnControllerStatusChanged(MXPlatformServiceInputSDL_ControllerStatusChangedMsg* message);

    const std::vector<MXRefPtr<MXPlatformController_SDL>>& GetControllers() const { return m_apControllers; }

private:
    void Notify(MXPlatformController_SDL* controller, bool connected);

    std::vector<MXPlatfromServiceInput_Callback*> m_apCallbacks;
    std::vector<MXRefPtr<MXPlatformController_SDL>> m_apControllers;
    uint64_t m_uqNextId = 1;
};

// The platform services as far as input needs them; published in "MXPlatformServices"/"instance".
class MXPlatformServices : public MXAutoSingleton_ProcessShared<MXPlatformServices>
{
public:
    static constexpr const char* kCellTypeKey = "MXPlatformServices";
    static constexpr const char* kCellGroupKey = "instance";

    // On the main thread, before the input process.
    MXPlatformServices();
    ~MXPlatformServices() override;

    MXPlatformServiceInput* GetInputService() { return m_pInput; }

private:
    MXPlatformServiceInputSDL* m_pInput;
};
