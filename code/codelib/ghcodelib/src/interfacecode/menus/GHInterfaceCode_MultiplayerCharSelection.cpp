/*
 * Runs the character selection lobby for local players and network peers, with up to four slots.
 * Input and movie callbacks change the class and ready state held per slot; SendPlayerStatus
 * passes them to the co-op session, and Update pulls the peers' records back through
 * SyncRemoteSlot and shows them in the movie. Most methods ask first whether this machine leads,
 * meaning it is offline or the host, or is a client, which acts for its own slot alone. Slots
 * count from 0 here and from 1 in the calls made to the movie. PrepareLobby sets up the players
 * and their controller, and the movie's uicreated callback must arrive before input is handled or
 * peers are shown. The outcome is left in m_iAction.
 */
#include "interfacecode/GHInterfaceCode_MultiplayerCharSelection.h"

#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTranslator.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "Reflection/MXReflectedClassType.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHPlatformPlayerLookup.h"
#include "interfacecode/GHInterfaceCode_CharSelection.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"

#include <vector>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_MultiplayerCharSelection, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_MultiplayerCharSelection, declaration)
{
    (void)declaration;
}

namespace
{
// Button states and command states are numbered differently: a press is 0 from GetButtonState but
// 3 from GetCommandState, so the constants can't be swapped.
constexpr uint32_t kGHPressed = 0;
constexpr uint32_t kGHReleased = 2;
constexpr int32_t kGHCommandPressed = 3;
constexpr uint32_t kGHKindGamepad = 1;

GHGameSession* GHLobbySession()
{
    return GHGameSession::GetInstance();
}
// Without a game session the lobby counts as offline, and by GHLobbyLeads below also as leading,
// so GHLobbyClient is false then.
bool GHLobbyOffline()
{
    GHGameSession* session = GHLobbySession();
    return !session || !session->GetCoopSession().GetNetworkSession();
}
// Offline, or hosting the network session.
bool GHLobbyLeads()
{
    GHGameSession* session = GHLobbySession();
    return !session || session->GetCoopSession().IsHost();
}
bool GHLobbyClient()
{
    return !GHLobbyLeads();
}
// The remainder keeps the index within the session's player slots; without a session it is slot 0.
uint32_t GHLobbyLocalIndex()
{
    GHGameSession* session = GHLobbySession();
    return session ? session->GetLocalPlayerIndex() % GHGameSession::kPlayerSlots : 0;
}
MXPlatformServiceUser* GHLobbyUsers()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetUserService() : nullptr;
}
MXPlatformServiceMatchmaking* GHLobbyMatchmaking()
{
    return GHInterfaceCode::GetMatchmakingService();
}
MXInputInterface* GHLobbyInput()
{
    return MXInputProcess::GetInstance();
}
// The first active player takes the controller in use when it belongs to no local player yet.
void GHLobbyHandActiveControllerToFirstPlayer(MXPlatform_Player* first)
{
    MXInputInterface* input = GHLobbyInput();
    MXPlatform_Controller* active = input ? input->UpdateActiveController() : nullptr;
    // A controller that already belongs to a local player stays there, so nobody loses theirs to
    // the first player.
    if (!first || !active || GHGetPlatformPlayerByController(active))
        return;
    // The old controller is taken away first, so the first player ends up with the one in use in
    // its place rather than with both.
    first->RemoveController(first->GetActiveController());
    first->AddController(active);
}
} // namespace

// OnCallback recognizes uicreated by its method name; for other calls it goes by the first value,
// whatever the method.
GHInterfaceCode_MultiplayerCharSelection::GHInterfaceCode_MultiplayerCharSelection()
    : GHInterfaceCode_MovieScreen({"SelectCharacter", "buttonPushed", "uicreated"})
{
}

// Resets the run data and, for a new group, the slots, then makes the first active player a lobby
// player. A group returning from its run skips the slot resets.
void GHInterfaceCode_MultiplayerCharSelection::PrepareLobby()
{
    GHGameSession* session = GHLobbySession();
    if (!session)
        return;
    if (GHPlayerData* data = session->GetPlayerData())
        data->ResetRunData();
    // A group coming back from its run keeps its players: on the host the free slots are the peers' pool,
    // and slots still played must not be handed out again.
    const bool keepPlayers = session->IsReturningToSelection();
    if (!keepPlayers)
    {
        session->ResetFreeLocalSlots();
        for (uint32_t slot = 0; slot < kSlots; ++slot)
            session->RemoveUIPlayer(slot);
    }
    // A client's own records are the host's to hand out: its slot's class comes back from the host.
    if (!GHLobbyClient() && !keepPlayers)
        for (uint32_t slot = 0; slot < kSlots; ++slot)
            session->GetCoopSession().ResetSlotRecords(slot);
    MXPlatformServiceUser* users = GHLobbyUsers();
    // This runs before the first player is looked up again for AddUIPlayer, so that player joins
    // with the controller in use already assigned.
    if (!keepPlayers)
        GHLobbyHandActiveControllerToFirstPlayer(users ? users->GetFirstActivePlayer() : nullptr);
    MXPlatform_Player* first = users ? users->GetFirstActivePlayer() : nullptr;
    if (!first)
        MXFatal("Somehow had no first player");
    session->AddUIPlayer(first);
    MXInputInterface* input = GHLobbyInput();
    if (!input)
        return;
    // A client gets no exclusive controller, as SwitchLobbyInputMode goes on following whichever
    // device is active there.
    input->SetExclusiveController(GHLobbyClient() ? nullptr : input->UpdateActiveController());
}

GHInterfaceCode_MultiplayerCharSelection::~GHInterfaceCode_MultiplayerCharSelection()
{
    // The exclusive controller is set on the shared input process and would outlast this lobby if
    // it were not given up here.
    if (MXInputInterface* input = GHLobbyInput(); input && GHLobbySession())
        input->SetExclusiveController(nullptr);
    CloseMessageBox();
}

// The index counts the selectable classes from 0, in the same order in which DescribeClasses sends
// them to the movie.
GHProjectData_HeroClass* GHInterfaceCode_MultiplayerCharSelection::GetHeroClass(uint32_t index) const
{
    const std::vector<GHProjectData_HeroClass*> classes = GHSelectableHeroClasses();
    if (index < classes.size())
        return classes[index];
    MXWarning("Requested hero class index is out of range: %d", static_cast<int32_t>(index));
    return nullptr;
}

// Compares against every selectable class; if two share a name, the later one is returned. A null
// name gives null without a warning.
GHProjectData_HeroClass* GHInterfaceCode_MultiplayerCharSelection::GetHeroClassByName(const char* name) const
{
    if (!name)
        return nullptr;
    GHProjectData_HeroClass* found = nullptr;
    for (GHProjectData_HeroClass* heroClass : GHSelectableHeroClasses())
        if (heroClass->m_strName == name)
            found = heroClass;
    if (!found)
        MXWarning("Could not find hero class %s", name);
    return found;
}

// Reads the player slot from the third value, in whichever number kind the movie sent it. On
// failure slot keeps its former value.
bool GHInterfaceCode_MultiplayerCharSelection::CallbackSlot(const MXInterfaceValue* values, uint32_t count,
                                                            uint32_t& slot)
{
    if (count < 3)
        return false;
    const MXInterfaceValue& value = values[2];
    // Stays -1 for a value that is no number, which the range test below then turns down.
    double number = -1.0;
    if (value.m_ulKind == MXInterfaceValue::KIND_UINT)
        number = value.m_ulValue;
    else if (value.m_ulKind == MXInterfaceValue::KIND_INT)
        number = static_cast<double>(value.m_slValue);
    else if (value.m_ulKind == MXInterfaceValue::KIND_NUMBER)
        number = value.m_dValue;
    // The tables have four entries: a movie naming another slot changes nothing.
    if (!(number >= 0.0 && number < kSlots) || number != static_cast<double>(static_cast<uint32_t>(number)))
    {
        MXWarning("The lobby's movie named no player slot from 0 to 3: ignored");
        return false;
    }
    slot = static_cast<uint32_t>(number);
    return true;
}

// The uicreated call sets up the movie and returns early. Other calls are told apart by a string
// in the first value; where a class or ready state changes, the second value holds it and the
// third the slot.
void GHInterfaceCode_MultiplayerCharSelection::OnCallback(const char* method, const MXInterfaceValue* values,
                                                          uint32_t count)
{
    GHGameSession* session = GHLobbySession();
    if (method && std::string(method) == "uicreated")
    {
        InitBaseClassWithScreenSize();
        const uint32_t local = GHLobbyLocalIndex();
        if (session && GHLobbyClient())
            session->RegisterPlayerName(local);
        if (session)
            session->GetCoopSession().SendRequestPlayers();
        // From here HandleInput and SyncRemoteSlot do their work; before it they return early.
        m_bUICreated = true;
        if (IsButtonKey(values, count, "uicreated"))
            DescribeClasses();
        const MXInterfaceValue own = UnsignedValue(local + 1);
        InvokeOnRoot("SetOwnPlayerID", &own, 1);
        InvokeOnRoot("handle", &own, 1);
        // A first answer that depends only on being online. UpdateInviteAvailability below refines
        // it on a host by whether the group is full.
        const MXInterfaceValue invite = BoolValue(!GHLobbyOffline());
        InvokeOnRoot("AllowInvite", &invite, 1);
        const std::vector<GHProjectData_HeroClass*> classes = GHSelectableHeroClasses();
        // With nothing to choose there is no column to fill: the lobby stays empty rather than stop.
        if (!classes.empty())
            OnHighlightedCharacterChanged(local, classes.front());
        else
            MXWarning("The lobby has no unlocked hero class to show");
        if (GHLobbyClient())
        {
            const MXInterfaceValue server = BoolValue(false);
            InvokeOnRoot("setServerView", &server, 1);
        }
        UpdateInviteAvailability();
        return;
    }
    if (count == 0 || values[0].m_ulKind != MXInterfaceValue::KIND_STRING)
        return;
    const std::string& key = values[0].m_strValue;
    uint32_t slot = 0;
    if (key == "back")
        m_iAction = ACTION_BACK;
    else if (key == "invite")
    {
        // Invitations are sent by the leading machine only; on a client the button does nothing.
        if (!GHLobbyClient())
            if (MXPlatformServiceMatchmaking* matchmaking = GHLobbyMatchmaking())
                matchmaking->InvitePlayerToGame(nullptr);
    }
    else if (key == "startgame")
    {
        if (!GHLobbyClient())
            m_iAction = ACTION_START;
        else if (session && session->GetSelectedMission())
            m_iAction = ACTION_FOLLOW_HOST;
    }
    else if (key == "showNewChar")
    {
        // Browsing classes takes back a pending start or back request.
        m_iAction = ACTION_NONE;
        if (count < 2 || !CallbackSlot(values, count, slot))
            return;
        const MXInterfaceValue& index = values[1];
        if (index.m_ulKind == MXInterfaceValue::KIND_UINT)
            m_ulHighlightedClass = index.m_ulValue;
        else if (index.m_ulKind == MXInterfaceValue::KIND_INT && index.m_slValue >= 0)
            m_ulHighlightedClass = static_cast<uint32_t>(index.m_slValue);
        else if (index.m_ulKind == MXInterfaceValue::KIND_NUMBER && index.m_dValue >= 0.0 &&
                 index.m_dValue < 4294967296.0)
            m_ulHighlightedClass = static_cast<uint32_t>(index.m_dValue);
        else
            return;
        // An unknown class is warned of and changes nothing.
        if (GHProjectData_HeroClass* heroClass = GetHeroClass(m_ulHighlightedClass))
            OnHighlightedCharacterChanged(slot, heroClass);
    }
    else if (key == "SelectCharacter")
    {
        m_iAction = ACTION_NONE;
        if (count < 2 || values[1].m_ulKind != MXInterfaceValue::KIND_STRING ||
            !CallbackSlot(values, count, slot))
            return;
        if (GHProjectData_HeroClass* heroClass = GetHeroClassByName(values[1].m_strValue.c_str()))
            OnHighlightedCharacterChanged(slot, heroClass);
    }
    else if (key == "SetReady")
    {
        if (count < 2 || values[1].m_ulKind != MXInterfaceValue::KIND_BOOL ||
            !CallbackSlot(values, count, slot))
            return;
        SetReady(slot, values[1].m_bValue);
    }
}

// Stores a slot's new class here, in the session and, for this machine's own slot, in the player
// data and its run record, then reports it. A null class or a slot beyond the tables is ignored.
void GHInterfaceCode_MultiplayerCharSelection::OnHighlightedCharacterChanged(
    uint32_t slot, GHProjectData_HeroClass* heroClass)
{
    if (!heroClass || slot >= kSlots)
        return;
    GHGameSession* session = GHLobbySession();
    // A ready mark applies to the class it was given for, so a new class has to be confirmed
    // again.
    m_abReady[slot] = false;
    m_apHeroClass[slot] = heroClass;
    if (session)
    {
        session->SetPlayerHeroClass(slot, heroClass);
        if (GHPlayerData* data = session->GetPlayerData(); data && slot == GHLobbyLocalIndex())
        {
            data->m_pSelectedHeroClass = heroClass;
            if (GHPlayerRunData* run = data->m_ppRunData[slot])
                run->m_pClass = heroClass;
        }
    }
    SendPlayerStatus(slot);
}

// Takes a ready state that came from the movie, so the movie isn't told again, unlike in
// SetReadyFlag.
void GHInterfaceCode_MultiplayerCharSelection::SetReady(uint32_t slot, bool ready)
{
    if (slot >= kSlots)
        return;
    m_abReady[slot] = ready;
    // A client reports for its own slot alone; a mark for another slot stays local until
    // SyncRemoteSlot replaces it with the record.
    if (GHLobbyClient() && slot != GHLobbyLocalIndex())
        return;
    SendPlayerStatus(slot);
}

// Hands class, ready state and progress of one slot to the co-op session. Without a class or perks
// the progress fields keep the datagram's initial values.
void GHInterfaceCode_MultiplayerCharSelection::SendPlayerStatus(uint32_t slot)
{
    GHGameSession* session = GHLobbySession();
    if (!session || slot >= kSlots)
        return;
    session->GetCoopSession().SetPlayerHeroClass(slot, m_apHeroClass[slot], m_abReady[slot]);
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_usNetworkId = 0xFFFF;
    status.m_ulPlayerIndex = slot;
    GHPlayerData* data = session->GetPlayerData();
    if (const GHPlayerCharacterPerks* perks =
            data && m_apHeroClass[slot] ? data->GetCharacterPerks(slot, m_apHeroClass[slot]) : nullptr)
    {
        status.m_ulXP = perks->m_ulCurrentXP;
        status.m_ulUnclaimedLevels = perks->m_ulLevelUnclaimed;
        // The total includes levels not yet claimed: m_ulLevel 12 with 3 unclaimed gives 15.
        status.m_ulTotalLevels = perks->m_ulLevelUnclaimed + perks->m_ulLevel;
        status.m_ulNextLevelXP = perks->GetXPForNextLevel();
    }
    session->GetCoopSession().StorePlayerStatus(status, 0);
}

// Reports the slots played on this machine: the own slot on a client, otherwise each slot that has
// a platform player. Peers' slots are left out, as their state comes from their own reports.
void GHInterfaceCode_MultiplayerCharSelection::SendAllPlayerStatus()
{
    GHGameSession* session = GHLobbySession();
    if (!session)
        return;
    if (GHLobbyClient())
    {
        SendPlayerStatus(GHLobbyLocalIndex());
        return;
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        if (session->GetPlatformPlayer(slot))
            SendPlayerStatus(slot);
}

// Copies a peer's record into this lobby and the movie. With onlyIfChanged it calls the movie just
// for differences, which lets Update run it each time; without it everything is sent again.
void GHInterfaceCode_MultiplayerCharSelection::SyncRemoteSlot(uint32_t slot, bool onlyIfChanged)
{
    if (!m_bUICreated)
    {
        // Resets the mark so that the first pass after the movie exists sends each peer slot in
        // full.
        m_bSynced = false;
        return;
    }
    GHGameSession* session = GHLobbySession();
    const uint32_t local = GHLobbyLocalIndex();
    // The own slot is skipped because its state starts here. A client whose index is still 0 skips
    // all, since Update shows slot 0 on clients as a network player.
    if (!session || (GHLobbyClient() && local == 0) || slot == local)
        return;
    // On the leading machine a slot with a platform player is local, and its record must not
    // overwrite what that player just chose.
    if (!GHLobbyClient() && session->GetPlatformPlayer(slot))
        return;
    // This uses the class from the previous pass. When a peer first appears, the class is still
    // null here and gets stored further down; the next pass finds it and shows the name.
    const bool named = session->HasPlayerName(slot) && m_apHeroClass[slot];
    if (named && (!onlyIfChanged || !m_abNameShown[slot]))
    {
        m_abNameShown[slot] = true;
        SetPlayerName(slot, session->GetPlayerName(slot));
    }
    else if (!named && (!onlyIfChanged || m_abNameShown[slot]))
    {
        m_abNameShown[slot] = false;
        SetPlayerName(slot, u"");
    }
    const GHGameSession_Datagram_P2S_HeroClassInfo& record =
        session->GetCoopSession().GetHeroClassRecord(slot);
    if (onlyIfChanged && m_bSynced && record.m_pHeroClass == m_apHeroClass[slot] &&
        record.m_bPlayerIsReady == m_abReady[slot])
        return;
    // Has to be worked out before the next line overwrites the old class.
    const bool appeared = !m_apHeroClass[slot] && record.m_pHeroClass;
    m_apHeroClass[slot] = record.m_pHeroClass;
    m_abReady[slot] = record.m_bPlayerIsReady;
    m_aulLevel[slot] = session->GetCoopSession().GetPlayerStatus(slot).m_ulTotalLevels;
    if (appeared)
    {
        // A peer that has just appeared gets this machine's status at once instead of waiting for
        // the next status round.
        if (GHLobbyClient())
            SendPlayerStatus(local);
        else
            SendAllPlayerStatus();
    }
    // These calls read the tables filled above, so they must come after them. A record without a
    // class shows the slot as empty.
    SetReadyFlag(slot, m_abReady[slot]);
    SendPlayerNetworkInformation(slot);
    SetPlayerOwner(slot, "network");
}

// Each pass syncs the peers, refreshes levels, sends the periodic status and works out whether all
// are ready.
void GHInterfaceCode_MultiplayerCharSelection::Update(float deltaSeconds)
{
    // The answer is polled here, so the box isn't destroyed inside its own HandleInput call.
    if (m_pMessageBox && m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_OK)
        CloseMessageBox();
    GHGameSession* session = GHLobbySession();
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        SyncRemoteSlot(slot, true);
    // Set after the loop, not within it, so that all four slots get their full first pass.
    if (m_bUICreated)
        m_bSynced = true;
    const uint32_t local = GHLobbyLocalIndex();
    if (GHLobbyClient() && local != 0)
        SetPlayerOwner(0, "network");
    // The own level is read from the player data, as SyncRemoteSlot skips this slot.
    if (session && m_apHeroClass[local])
        if (GHPlayerData* data = session->GetPlayerData())
            if (const GHPlayerCharacterPerks* perks = data->GetCharacterPerks(local, m_apHeroClass[local]))
                m_aulLevel[local] = perks->m_ulLevelUnclaimed + perks->m_ulLevel;
    m_fRefreshTimer += deltaSeconds;
    if (m_fRefreshTimer > kStatusPeriod)
    {
        SendAllPlayerStatus();
        UpdateInviteAvailability();
        // Starting again from zero drops the overshoot, so rounds are a little more than
        // kStatusPeriod apart, never less.
        m_fRefreshTimer = 0.0f;
    }
    // Slots without a class don't count: with slots 0 and 1 filled, only those two must be ready.
    // HandleInput reads the result for the leading player's start.
    m_bAllReady = true;
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        if (m_apHeroClass[slot] && !m_abReady[slot])
            m_bAllReady = false;
    SendPlayerLevels();
    // With everyone ready, the leading machine stops here and waits for its player to start. A
    // client that is ready goes on and follows as soon as a mission is selected, with no further
    // button press.
    if (m_bAllReady && !GHLobbyClient())
        return;
    if (m_abReady[local] && session && session->GetSelectedMission())
        m_iAction = ACTION_FOLLOW_HOST;
}

// Sends each slot's level along with the level cap, which is 0 if the configuration has no player
// data. The last value tells whether the slot has a class.
void GHInterfaceCode_MultiplayerCharSelection::SendPlayerLevels()
{
    GHGameSession* session = GHLobbySession();
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const uint32_t cap = config && config->m_pPlayer ? config->m_pPlayer->m_uiPlayerLevelCap : 0;
    const bool localGroup = session && (session->GetPlatformPlayer(1) || session->GetPlatformPlayer(2) ||
                                        session->GetPlatformPlayer(3));
    for (uint32_t slot = 0; slot < kSlots; ++slot)
    {
        // Offline with more than one local player, only the first player's level is sent; alone or
        // online, all four slots are.
        if (slot > 0 && GHLobbyOffline() && localGroup)
            continue;
        const MXInterfaceValue values[4] = {UnsignedValue(slot + 1), UnsignedValue(m_aulLevel[slot]),
                                            UnsignedValue(cap), BoolValue(m_apHeroClass[slot] != nullptr)};
        InvokeOnRoot("SetPlayerLevel", values, 4);
    }
}

// Sends each selectable class to the movie. The class name fills the first two values, and the
// fifth is left at its default.
void GHInterfaceCode_MultiplayerCharSelection::DescribeClasses()
{
    for (const GHProjectData_HeroClass* heroClass : GHSelectableHeroClasses())
    {
        std::string abilities;
        heroClass->GetDescriptionText(abilities);
        MXInterfaceValue values[5] = {StringValue(heroClass->m_strName.c_str()),
                                      StringValue(heroClass->m_strName.c_str()),
                                      StringValue(heroClass->m_strUpgradeInfo.c_str()),
                                      StringValue(abilities.c_str()), MXInterfaceValue()};
        InvokeOnRoot("describeClass", values, 5);
    }
}

// Opens or closes the group to newcomers according to whether the player list is full.
void GHInterfaceCode_MultiplayerCharSelection::UpdateInviteAvailability()
{
    // Once a start is pending, the group's openness is left as it stands.
    if (m_iAction == ACTION_START)
        return;
    GHGameSession* session = GHLobbySession();
    MXPlatformServiceMatchmaking* matchmaking = GHLobbyMatchmaking();
    if (!session || !matchmaking)
        return;
    const bool full = session->IsPlayerListFull();
    matchmaking->MatchmakingHookLate(!full);
    // The hook above is called on clients as well; limiting joins and switching the invite button
    // need the leading machine and an existing matchmaking session.
    if (GHLobbyClient() || !matchmaking->GetSession())
        return;
    matchmaking->SetJoinableRestricted(full);
    const MXInterfaceValue allow = BoolValue(!full);
    InvokeOnRoot("AllowInvite", &allow, 1);
}

// Changes the ready state here and in the movie but not at the peers; a caller that wants them to
// know at once follows it with SendPlayerStatus.
void GHInterfaceCode_MultiplayerCharSelection::SetReadyFlag(uint32_t slot, bool ready)
{
    if (slot >= kSlots)
        return;
    m_abReady[slot] = ready;
    const MXInterfaceValue values[2] = {UnsignedValue(slot + 1), BoolValue(ready)};
    InvokeOnRoot("ShowReadyFlag", values, 2);
}

// An empty name clears the slot's display. The value is put together by hand because the name is
// UTF-16, so kind and text must be set as a pair.
void GHInterfaceCode_MultiplayerCharSelection::SetPlayerName(uint32_t slot, const std::u16string& name)
{
    MXInterfaceValue values[2] = {UnsignedValue(slot + 1), MXInterfaceValue()};
    values[1].m_ulKind = MXInterfaceValue::KIND_WSTRING;
    values[1].m_wstrValue = name;
    InvokeOnRoot("SetPlayerName", values, 2);
}

void GHInterfaceCode_MultiplayerCharSelection::SetPlayerOwner(uint32_t slot, const char* owner)
{
    const MXInterfaceValue values[3] = {UnsignedValue(slot + 1), StringValue(owner), UnsignedValue(0)};
    InvokeOnRoot("setPlayerOwner", values, 3);
}

// Shows a slot's class and ready state, with str_Empty and blank texts when the slot has no class.
// It reads m_apHeroClass and m_abReady, so these must be up to date before the call.
void GHInterfaceCode_MultiplayerCharSelection::SendPlayerNetworkInformation(uint32_t slot)
{
    if (slot >= kSlots)
        return;
    const GHProjectData_HeroClass* heroClass = m_apHeroClass[slot];
    const MXInterfaceValue values[5] = {
        UnsignedValue(slot + 1), StringValue(heroClass ? heroClass->m_strName.c_str() : "str_Empty"),
        StringValue(heroClass ? heroClass->m_strUpgradeInfo.c_str() : ""), BoolValue(m_abReady[slot]),
        StringValue(heroClass ? heroClass->m_strName.c_str() : "")};
    InvokeOnRoot("setPlayerNetworkInformation", values, 5);
}

// ---- Local players and input ----

bool GHInterfaceCode_MultiplayerCharSelection::HandleInput(MXInputState* input)
{
    if (!m_bUICreated || !input)
        return false;
    // While the message box is open the lobby itself gets no input, even when the gate holds the
    // input back from the box.
    if (m_pMessageBox)
        return m_BoxGate.Passes(input) ? m_pMessageBox->HandleInput(input) : false;
    SwitchLobbyInputMode();
    GHGameSession* session = GHLobbySession();
    if (!session)
        return false;
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    input->GetControllers(controllers);
    for (const MXRefPtr<MXPlatform_Controller>& controller : controllers)
    {
        // Only a controller without a slot asks to join; for one that has a slot, the same button
        // means ready or start further down.
        if (input->GetButtonState(controller.get(), BUTTON_A) != kGHPressed ||
            session->FindSlotOfController(controller.get()) != GHGameSession::kNoSlot)
            continue;
        if (!GHLobbyClient())
        {
            AddLocalPlayer(controller.get());
            // Returning now keeps this press from being read again below, where it would mark the
            // new player ready at once.
            return true;
        }
        ShowError("str_error_lobby_add_player_client");
    }
    const bool client = GHLobbyClient();
    const uint32_t local = GHLobbyLocalIndex();
    for (uint32_t i = 0; i < kSlots; ++i)
    {
        MXPlatform_Player* player = session->GetPlatformPlayer(client ? local : i);
        MXPlatform_Controller* controller = player ? player->GetActiveController() : nullptr;
        // A client has one player to handle, so just the first pass counts. With local index 2, s
        // is 2 and the movie's number n is 3.
        if (!controller || (client && i != 0))
            continue;
        const uint32_t n = (client ? local : i) + 1;
        const uint32_t s = client ? local : i;
        const auto button = [&](eInputButton b) { return input->GetButtonState(controller, b); };
        MXInputTranslator* translator = GHTranslatorFor(controller);
        const auto command = [&](eGHInputCommand c)
        { return translator && translator->GetCommandState(controller, c) == kGHCommandPressed; };
        const MXInterfaceValue number = UnsignedValue(n);
        if (button(BUTTON_LEFT_TRIGGER) == kGHPressed || command(GHINPUTCOMMAND_MOVELEFT))
        {
            InvokeOnRoot("PlayerLeftShift", &number, 1);
            // Moving to another class withdraws the ready mark. The peers aren't told by this
            // call; they learn of it with the slot's next status.
            SetReadyFlag(s, false);
        }
        if (button(BUTTON_RIGHT_TRIGGER) == kGHPressed || command(GHINPUTCOMMAND_MOVERIGHT))
        {
            InvokeOnRoot("PlayerRightShift", &number, 1);
            SetReadyFlag(s, false);
        }
        if (button(BUTTON_LEFT_SHOULDER) == kGHPressed)
            InvokeOnRoot("PlayerShowPreviousTab", &number, 1);
        if (button(BUTTON_RIGHT_SHOULDER) == kGHPressed)
            InvokeOnRoot("PlayerShowNextTab", &number, 1);
        if (button(BUTTON_A) == kGHPressed)
        {
            // Alone in the lobby, the first press marks the player ready, the next Update sets
            // m_bAllReady and a second press starts. A client needs only its own mark, and then a
            // selected mission.
            const bool canStart = client ? m_abReady[local] : m_bAllReady;
            if (i == 0 && canStart)
            {
                if (!client)
                    m_iAction = ACTION_START;
                else if (session->GetSelectedMission())
                    m_iAction = ACTION_FOLLOW_HOST;
            }
            else
            {
                SetReadyFlag(s, true);
                // The peers hear of it now rather than at the next status round.
                SendPlayerStatus(s);
            }
        }
        // Backing out takes two steps: the first release withdraws the ready mark, the next one
        // leaves. On the leading machine only the first player can leave the lobby this way.
        if (button(BUTTON_B) == kGHReleased)
        {
            if (m_abReady[s])
            {
                SetReadyFlag(s, false);
                SendPlayerStatus(s);
            }
            else if (client || i == 0)
                m_iAction = ACTION_BACK;
        }
        if (button(BUTTON_Y) == kGHReleased && !client && !GHLobbyOffline())
            if (MXPlatformServiceMatchmaking* matchmaking = GHLobbyMatchmaking())
                matchmaking->InvitePlayerToGame(nullptr);
    }
    return false;
}

// Chooses between gamepad and mouse display. The leading machine decides once, while a client does
// so again whenever its active device changes kind.
void GHInterfaceCode_MultiplayerCharSelection::SwitchLobbyInputMode()
{
    if (!GHLobbyClient() && m_iInputDevice != DEVICE_UNKNOWN)
        return;
    MXInputInterface* input = GHLobbyInput();
    MXPlatform_Controller* active = input ? input->UpdateActiveController() : nullptr;
    if (!active)
        return;
    const uint32_t kind = active->GetDeviceKind();
    // The test for DEVICE_UNKNOWN is needed for the first keyboard: neither side is a gamepad
    // then, the two comparisons are equal, and without the test the keyboard mode would not be
    // set.
    if ((kind == kGHKindGamepad) == (m_iInputDevice == DEVICE_GAMEPAD) && m_iInputDevice != DEVICE_UNKNOWN)
        return;
    input->SetExclusiveController(nullptr);
    MXPlatformServiceUser* users = GHLobbyUsers();
    MXPlatform_Player* first = users ? users->GetFirstActivePlayer() : nullptr;
    if (!first)
        MXFatal("somehow had no first player");
    GHLobbyHandActiveControllerToFirstPlayer(first);
    // The device is taken from the first player's controller, as the active one isn't handed over
    // when another local player owns it. Having no controller counts as keyboard.
    const MXPlatform_Controller* firstController = first->GetActiveController();
    m_iInputDevice = firstController && firstController->GetDeviceKind() == kGHKindGamepad ? DEVICE_GAMEPAD
                                                                                           : DEVICE_KEYBOARD;
    const bool pad = m_iInputDevice == DEVICE_GAMEPAD;
    InvokeOnRoot(pad ? "enableGamePad" : "enableMouse", nullptr, 0);
    SetCursorVisible(!pad);
    const uint32_t local = GHLobbyLocalIndex();
    SetPlayerOwner(local, pad ? "controller" : "keyboard");
    if (GHGameSession* session = GHLobbySession())
        SetPlayerName(local, session->GetPlayerName(local));
}

// Gives the controller's player a slot in the session and shows it. If the session takes no
// further player, nothing changes.
void GHInterfaceCode_MultiplayerCharSelection::AddLocalPlayer(MXPlatform_Controller* controller)
{
    GHGameSession* session = GHLobbySession();
    if (!session || !session->AddUIPlayerByPlatformController(controller))
        return;
    const uint32_t slot = session->GetSlotOfController(controller);
    if (slot < kSlots)
        RefreshLocalPlayer(slot);
}

void GHInterfaceCode_MultiplayerCharSelection::RefreshLocalPlayer(uint32_t slot)
{
    GHGameSession* session = GHLobbySession();
    if (!session || slot >= kSlots)
        return;
    // A player who already has a class keeps it; a new one gets the first selectable class, or
    // none when the list is empty.
    GHProjectData_HeroClass* heroClass = m_apHeroClass[slot] ? m_apHeroClass[slot] : GetHeroClass(0);
    // This comes before the movie calls below, which show the class it stores. It also withdraws
    // the slot's ready mark.
    if (heroClass)
        OnHighlightedCharacterChanged(slot, heroClass);
    SendPlayerNetworkInformation(slot);
    SetPlayerName(slot, session->GetPlayerName(slot));
    session->RegisterPlayerName(slot);
    SetPlayerOwner(slot, "controller");
}

// Shows the local players again: the own slot on a client, otherwise each slot with a platform
// player.
void GHInterfaceCode_MultiplayerCharSelection::RefreshLocalPlayers()
{
    GHGameSession* session = GHLobbySession();
    if (!session)
        return;
    if (GHLobbyClient())
    {
        RefreshLocalPlayer(GHLobbyLocalIndex());
        return;
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        if (session->GetPlatformPlayer(slot))
            RefreshLocalPlayer(slot);
}

// Refreshes name, device and ready mark after a change to a local player, and gives an active
// player on the leading machine the exclusive controller.
void GHInterfaceCode_MultiplayerCharSelection::UpdatePlayer(MXPlatform_Player* player)
{
    GHGameSession* session = GHLobbySession();
    // kSlots stands for not found. A null player or a missing session keeps that value and ends in
    // the warning, so player can be used without a test after it.
    uint32_t slot = kSlots;
    if (session && GHLobbyClient())
        slot = player ? GHLobbyLocalIndex() : kSlots;
    else if (session)
        for (uint32_t i = 0; i < kSlots && slot == kSlots; ++i)
            if (player && session->GetPlatformPlayer(i) == player)
                slot = i;
    if (slot >= kSlots)
    {
        MXWarningOn("Default", " iPlayerIndex >= %i ", static_cast<int32_t>(kSlots));
        return;
    }
    SetReadyFlag(slot, false);
    MXPlatform_User* user = player->GetUser();
    SetPlayerName(slot, user ? user->GetDisplayName() : std::u16string());
    const MXPlatform_Controller* controller = player->GetActiveController();
    const bool pad = controller && controller->GetDeviceKind() == kGHKindGamepad;
    SetPlayerOwner(slot, pad ? "controller" : "keyboard");
    SyncRemoteSlot(slot, false);
    if (GHLobbyClient() || !player->IsActive())
        return;
    InvokeOnRoot(pad ? "enableGamePad" : "enableMouse", nullptr, 0);
    if (MXInputInterface* input = GHLobbyInput())
        input->SetExclusiveController(player->GetActiveController());
}

// Empties a slot and then reads its record again. The class is cleared first, so if the record
// still holds one, the slot is treated as a peer that has just appeared.
void GHInterfaceCode_MultiplayerCharSelection::ClearPlayer(uint32_t slot)
{
    if (slot >= kSlots)
        return;
    m_apHeroClass[slot] = nullptr;
    SetReadyFlag(slot, false);
    SetPlayerName(slot, u"");
    SyncRemoteSlot(slot, false);
}

void GHInterfaceCode_MultiplayerCharSelection::ShowError(const char* textKey)
{
    // An open box is reused and only its text is replaced. The gate is closed just when a new box
    // is made.
    if (!m_pMessageBox)
    {
        m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
        m_BoxGate.Close();
        m_pMessageBox->CreateMovie();
    }
    m_pMessageBox->SetMessageBox(textKey, ICON_NOTIFICATION, true, false, "", "");
}

void GHInterfaceCode_MultiplayerCharSelection::CloseMessageBox()
{
    m_pMessageBox.reset();
}
