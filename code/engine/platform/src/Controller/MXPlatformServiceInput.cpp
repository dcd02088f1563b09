/*
 * Keeps the controllers announced through the message system and tells registered listeners when
 * one connects or disconnects. Two message callbacks, registered during static initialisation,
 * feed the service: an add message creates a controller with a fresh id, and a status message
 * finds an existing one by kind, provider and index. Both end in Notify, which picks the listener
 * call from the controller's current connection state. A controller stores just a user id and
 * looks the user up through the user service on demand.
 */
#include "Platform/MXPlatformServiceInput.h"

#include "Foundation/MXError.h"
#include "MXPlatformLists.h"
#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"

MX_IMPLEMENT_TYPE(MXPlatformServiceInputSDL_AddControllerMsg, MXMessage)
MX_IMPLEMENT_TYPE(MXPlatformServiceInputSDL_ControllerStatusChangedMsg, MXMessage)
MX_IMPLEMENT_TYPE(MXPlatformServiceInputLan, MXTypedObject)

namespace
{
// The bool exists to give the registration an initialiser to run from; nothing reads it, hence
// maybe_unused.
[[maybe_unused]] const bool s_bAddRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXPlatformServiceInputLan::GetStaticType(),
    new MXMessageDelegate<MXPlatformServiceInputLan, MXPlatformServiceInputSDL_AddControllerMsg>(
        &MXPlatformServiceInputLan::OnAddController));
[[maybe_unused]] const bool s_bStatusRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXPlatformServiceInputLan::GetStaticType(),
    new MXMessageDelegate<MXPlatformServiceInputLan, MXPlatformServiceInputSDL_ControllerStatusChangedMsg>(
        &MXPlatformServiceInputLan::OnControllerStatusChanged));
} // namespace

// Resolves the stored id on each call, so a user that has gone yields null instead of a stale
// pointer. Null also comes back when the services or the user service do not exist.
MXPlatform_User* MXPlatformController_SDL::GetUser() const
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* userService = services ? services->GetUserService() : nullptr;
    if (!userService)
        return nullptr;
    // The list's references end with it: the user service keeps the users alive.
    std::vector<MXRefPtr<MXPlatform_User>> users;
    userService->GetUsers(users);
    for (const MXRefPtr<MXPlatform_User>& user : users)
    {
        if (static_cast<int64_t>(user->GetUserId()) == m_iUserId)
            return user.get();
    }
    return nullptr;
}

MXPlatformServiceInputLan::MXPlatformServiceInputLan() : MXMessageRecipient(*GetStaticType()) {}

MXPlatformServiceInputLan::~MXPlatformServiceInputLan() = default;

// Appends without clearing and returns the number of controllers held, not the size of the vector:
// with one entry already in it and two controllers, it ends with three and the result is 2.
uint32_t MXPlatformServiceInputLan::GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out)
{
    for (const MXRefPtr<MXPlatformController_SDL>& controller : m_apControllers)
        out.emplace_back(controller.get());
    return static_cast<uint32_t>(m_apControllers.size());
}

MXPlatform_Controller* MXPlatformServiceInputLan::FindController(uint64_t id)
{
    for (const MXRefPtr<MXPlatformController_SDL>& controller : m_apControllers)
    {
        if (controller->GetId() == id)
            return controller.get();
    }
    return nullptr;
}

void MXPlatformServiceInputLan::CreateRemoteController()
{
    MXFatal("Deprecated");
}

void MXPlatformServiceInputLan::AddControllerListener(MXPlatfromServiceInput_Callback* listener)
{
    m_apListeners.push_back(listener);
}

void MXPlatformServiceInputLan::RemoveControllerListener(MXPlatfromServiceInput_Callback* listener)
{
    MXEraseFirst(m_apListeners, listener);
}

// The controller is in the list before listeners hear of it, so a listener can already find it by
// id. One announced as not connected is reported through the disconnect call.
void MXPlatformServiceInputLan::OnAddController(MXPlatformServiceInputSDL_AddControllerMsg* message)
{
    auto* controller =
        new MXPlatformController_SDL(m_uqNextId++, message->m_iKind, message->m_iProvider, message->m_iIndex,
                                     message->m_bConnected, MX_CONTROLLER_NO_USER);
    m_apControllers.emplace_back(controller);
    Notify(controller);
}

// A status for a device that was never added matches nothing and is dropped without telling
// anyone.
void MXPlatformServiceInputLan::OnControllerStatusChanged(
    MXPlatformServiceInputSDL_ControllerStatusChangedMsg* message)
{
    // A replugged pad is found again by what announced it and keeps its id.
    for (const MXRefPtr<MXPlatformController_SDL>& controller : m_apControllers)
    {
        if (controller->GetDeviceKind() == static_cast<uint32_t>(message->m_iKind) &&
            controller->GetProvider() == message->m_iProvider && controller->GetIndex() == message->m_iIndex)
        {
            controller->SetConnected(message->m_bConnected);
            Notify(controller.get());
            return;
        }
    }
}

void MXPlatformServiceInputLan::Notify(MXPlatformController_SDL* controller)
{
    // A listener may add or remove listeners while it is called.
    const std::vector<MXPlatfromServiceInput_Callback*> listeners = m_apListeners;
    // Because the loop runs over the copy, a listener added by another one is first called at the
    // next change.
    for (MXPlatfromServiceInput_Callback* listener : listeners)
    {
        if (controller->IsConnected())
            listener->OnControllerConnected(controller);
        else
            listener->OnControllerDisconnected(controller);
    }
}
