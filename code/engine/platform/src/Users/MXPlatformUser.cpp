/*
 * Implements the users and players that the LAN user service hands out. The local user asks the
 * profile at each call, so it follows a switch of account, while a remote user stores the id and
 * name it was made with. A user gets controllers only through RefreshControllers(true), which
 * takes them from the input service; the constructors pass false and so start without controllers.
 * A player keeps its own controller list, apart from its user's, and picks its active controller
 * from that.
 */
#include "Platform/MXPlatformUser.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServices.h"

namespace
{
const char16_t kNotSupported[] = u"[NOT SUPPORTED]";
constexpr const char* kPlatformUserNotImplemented = "The method or operation is not implemented.";
} // namespace

bool MXPlatform_User::IsAgeRestrictionActive() const
{
    MXFatalOn("PLATFORM_SERVICE", kPlatformUserNotImplemented);
}

void MXPlatform_User::UpdateFriendCache()
{
    MXFatalOn("PLATFORM_SERVICE", kPlatformUserNotImplemented);
}

bool MXPlatform_User::IsFriendListCached() const
{
    MXFatalOn("PLATFORM_SERVICE", kPlatformUserNotImplemented);
}

void MXPlatform_User::GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const
{
    out.insert(out.end(), m_apControllers.begin(), m_apControllers.end());
}

void MXPlatform_User::RefreshControllers(bool refresh)
{
    if (!refresh)
        return;
    // The old list goes first, so a user ends up without controllers when there is no input
    // service.
    m_apControllers.clear();
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    if (MXPlatformServiceInput* input = services ? services->GetInputService() : nullptr)
        input->GetControllers(m_apControllers);
}

// --- Local user ---------------------------------------------------------------------------------------

MXPlatformLan_User::MXPlatformLan_User(MXPlatformLanProfile* profile)
    : m_pProfile(profile), m_strOnlineId(kNotSupported)
{
    // The converted name is dropped: the conversion only serves to warn once at the start, and
    // GetDisplayName converts again at each call. The profile must not be null, as it is read here
    // and by the later queries.
    std::u16string name;
    if (!MXUtf8StringToWide(profile->GetPersonaName(), name))
        MXWarning("The persona name is not UTF-8: it is shown as given");
    RefreshControllers(false);
    UpdateFriendList();
}

std::u16string MXPlatformLan_User::GetDisplayName() const
{
    // Read each time: the local user follows a switch to another local user.
    std::u16string name;
    // Bytes that are not UTF-8, or a conversion that leaves nothing, fall back to plain widening,
    // so a name with bad bytes is still shown.
    if (!MXUtf8StringToWide(m_pProfile->GetPersonaName(), name) || name.empty())
        name = MXWidenString(m_pProfile->GetPersonaName());
    return name;
}

uint64_t MXPlatformLan_User::GetUserId() const
{
    return m_pProfile->GetUserId();
}

void MXPlatformLan_User::GetFriends(std::vector<MXPlatform_User*>& out)
{
    // UpdateFriendList does no more than clear the list, so the loop adds nothing and the caller's
    // list comes back as it was.
    UpdateFriendList();
    for (const MXRefPtr<MXPlatform_User>& user : m_apFriends)
        out.push_back(user.get());
}

void MXPlatformLan_User::UpdateFriendList()
{
    m_apFriends.clear();
}

int32_t MXPlatformLan_User::GetUserStatAsSINT32(const char* name) const
{
    int32_t value = 0;
    // A null name is looked up as an empty one. A missing stat returns 0, which a caller cannot
    // tell from a stat that holds 0; only the warning shows the difference.
    if (!m_pProfile->GetStat(name ? name : "", value))
    {
        MXWarning("Failed to find user stat '%s'", name ? name : "");
        return 0;
    }
    return value;
}

void MXPlatformLan_User::SetUserStat(const char* name, int32_t value, bool store)
{
    // Setting and storing are separate steps: StoreStats is called only when store is true, and a
    // failure of either ends in a warning, not in a result the caller could check.
    if (!m_pProfile->SetStat(name ? name : "", value))
        MXWarning("Failed to write user stat '%s' with value %i", name ? name : "", value);
    // Stored even when the write failed, as the platform does.
    if (store && !m_pProfile->StoreStats())
        MXWarning("Failed to store stats");
}

// --- Remote user --------------------------------------------------------------------------------------

MXPlatformLan_RemoteUser::MXPlatformLan_RemoteUser(uint64_t id, std::u16string displayName)
    : m_uqId(id), m_strOnlineId(kNotSupported), m_strDisplayName(std::move(displayName))
{
    RefreshControllers(false);
}

// --- Player -------------------------------------------------------------------------------------------

MXPlatformLan_Player::MXPlatformLan_Player(MXPlatform_User* user, MXPlatform_Controller* controller,
                                           bool primary)
    : m_iPrimary(primary ? 1 : 0), m_pUser(user)
{
    // The list starts with the controller the player was created for. CreatePlayer has refused
    // null by then.
    m_apControllers.emplace_back(controller);
}

void MXPlatformLan_Player::GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const
{
    out.insert(out.end(), m_apControllers.begin(), m_apControllers.end());
}

void MXPlatformLan_Player::RemoveController(MXPlatform_Controller* controller)
{
    if (!controller)
        return;
    for (auto it = m_apControllers.begin(); it != m_apControllers.end(); ++it)
    {
        // Matches by id, so another object for the same device also removes it. Returning right
        // after the erase matters, because erase makes the iterator invalid; at most one entry
        // goes.
        if ((*it)->GetId() == controller->GetId())
        {
            m_apControllers.erase(it);
            return;
        }
    }
}

MXPlatform_Controller* MXPlatformLan_Player::FindActive(bool anyKind, uint32_t kind) const
{
    // A connected match wins, else the first match stands in, so the result may be a disconnected
    // controller. With a disconnected pad listed before a connected keyboard, asking for any kind
    // gives the keyboard and asking for the pad's kind gives the pad. Null means that no entry
    // matched.
    MXPlatform_Controller* first = nullptr;
    for (const MXRefPtr<MXPlatform_Controller>& controller : m_apControllers)
    {
        if (!anyKind && controller->GetDeviceKind() != kind)
            continue;
        if (controller->IsConnected())
            return controller.get();
        if (!first)
            first = controller.get();
    }
    return first;
}

MXPlatform_Controller* MXPlatformLan_Player::GetActiveController() const
{
    // With anyKind set the kind is not looked at, so the 0 has no meaning.
    return FindActive(true, 0);
}

MXPlatform_Controller* MXPlatformLan_Player::GetActiveControllerOfKind(uint32_t kind) const
{
    return FindActive(false, kind);
}

bool MXPlatformLan_Player::HasConnectedController() const
{
    // Connected controllers do not count for a player whose user is missing or signed out.
    if (!HasSignedInUser())
        return false;
    for (const MXRefPtr<MXPlatform_Controller>& controller : m_apControllers)
    {
        if (controller->IsConnected())
            return true;
    }
    return false;
}

bool MXPlatformLan_Player::HasSignedInUser() const
{
    // Every sign-in state other than 0 counts as signed in.
    return m_pUser && m_pUser->GetSignInState() != 0;
}
