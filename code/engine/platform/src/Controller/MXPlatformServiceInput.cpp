#include "Platform/MXPlatformServiceInput.h"

#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageSystem.h"

#include <algorithm>

MX_IMPLEMENT_TYPE(MXPlatformServiceInputSDL_AddControllerMsg, MXMessage)
MX_IMPLEMENT_TYPE(MXPlatformServiceInputSDL_ControllerStatusChangedMsg, MXMessage)
MX_IMPLEMENT_TYPE(MXPlatformServiceInputSDL, MXTypedObject)

namespace
{
[[maybe_unused]] const bool s_bAddRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXPlatformServiceInputSDL::GetStaticType(),
    new MXMessageDelegate<MXPlatformServiceInputSDL, MXPlatformServiceInputSDL_AddControllerMsg>(
        &MXPlatformServiceInputSDL::OnAddController));
[[maybe_unused]] const bool s_bStatusRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXPlatformServiceInputSDL::GetStaticType(),
    new MXMessageDelegate<MXPlatformServiceInputSDL, MXPlatformServiceInputSDL_ControllerStatusChangedMsg>(
        &MXPlatformServiceInputSDL::OnControllerStatusChanged));

// No platform users here: every controller belongs to nobody.
constexpr int64_t kNoUser = -1;
} // namespace

MXPlatformServiceInputSDL::MXPlatformServiceInputSDL() : MXMessageRecipient(*GetStaticType()) {}

MXPlatformServiceInputSDL::~MXPlatformServiceInputSDL() = default;

void MXPlatformServiceInputSDL::AddCallback(MXPlatfromServiceInput_Callback* callback)
{
    m_apCallbacks.push_back(callback);
}

void MXPlatformServiceInputSDL::RemoveCallback(MXPlatfromServiceInput_Callback* callback)
{
    m_apCallbacks.erase(std::remove(m_apCallbacks.begin(), m_apCallbacks.end(), callback),
                        m_apCallbacks.end());
}

void MXPlatformServiceInputSDL::OnAddController(MXPlatformServiceInputSDL_AddControllerMsg* message)
{
    auto* controller = new MXPlatformController_SDL(m_uqNextId++, message->m_iKind, message->m_iProvider,
                                                    message->m_iIndex, message->m_bConnected, kNoUser);
    m_apControllers.emplace_back(controller);
    Notify(controller, message->m_bConnected);
}

void MXPlatformServiceInputSDL::OnControllerStatusChanged(
    MXPlatformServiceInputSDL_ControllerStatusChangedMsg* message)
{
    for (const MXRefPtr<MXPlatformController_SDL>& controller : m_apControllers)
    {
        if (controller->GetKind() == static_cast<uint32_t>(message->m_iKind) &&
            controller->GetProvider() == message->m_iProvider && controller->GetIndex() == message->m_iIndex)
        {
            controller->SetConnected(message->m_bConnected);
            Notify(controller.get(), message->m_bConnected);
            return;
        }
    }
}

void MXPlatformServiceInputSDL::Notify(MXPlatformController_SDL* controller, bool connected)
{
    // A callback may remove itself while it is called.
    const std::vector<MXPlatfromServiceInput_Callback*> callbacks = m_apCallbacks;
    for (MXPlatfromServiceInput_Callback* callback : callbacks)
    {
        if (connected)
            callback->OnControllerConnected(controller);
        else
            callback->OnControllerDisconnected(controller);
    }
}

MXPlatformServices::MXPlatformServices() : m_pInput(new MXPlatformServiceInputSDL) {}

MXPlatformServices::~MXPlatformServices()
{
    delete m_pInput;
}
