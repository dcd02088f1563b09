/*
 * Runs one game session as a process: it seats platform players in slots, keeps their heroes and
 * names, and drives profile storage, co-op, render effects and music once per update. The
 * constructor registers datagram and player data types, installs the trigger rules and waits for
 * the profile before building the rest; attaching to an instance links tags, seeds the random
 * numbers and preloads meshes, and detaching undoes the links and deletes the storage objects.
 * Slot 0 is held for a signed-in player, while further local players draw from a sorted list of
 * free slots. On an online client the local player still sits at table entry 0 though its session
 * slot may differ, so lookups go through GetPlatformPlayer unless they want the raw table.
 */
#include "session/GHGameSession.h"
#include "session/GHForwardedTriggerRules.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "Framework/MXTime.h"
#include "Input/MXInputProcess.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "audio/GHAudioManager.h"
#include "codelib/GHPlatformPlayerLookup.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSessionDatagrams.h"
#include "session/GHHeroStats.h"
#include "session/GHMenuState.h"
#include "session/GHPlatformEventHandlers.h"

#include <algorithm>
#include <string_view>

MX_IMPLEMENT_TYPE(GHGameSession, MXProcess)

namespace
{
constexpr char16_t kGHUnknownPlayerName[] = u"Unknown";

// Folders of meshes that play can spawn at any moment (props, physics pieces, level tiles): their payloads
// load when the session starts rather than on first use. Matched anywhere in the resource's name.
constexpr std::string_view kGHPreloadMeshFolders[] = {
    "physics\\", "core\\", "chunktiles_sewer_stone\\", "chunktilesnp\\", "chunktiles\\", "gameplay_items\\"};

// Null while the platform services do not exist, so callers test the result before using it.
MXPlatformServiceUser* GHSessionUsers()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetUserService() : nullptr;
}

// Controllers are matched by object identity, not by index or type. A null player owns none, which
// lets callers pass an empty slot's entry directly.
bool GHPlayerHasController(const MXPlatform_Player* player, const MXPlatform_Controller* controller)
{
    if (!player)
        return false;
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    player->GetControllers(controllers);
    for (const MXRefPtr<MXPlatform_Controller>& own : controllers)
        if (own.get() == controller)
            return true;
    return false;
}

// The players the multiplayer scaling counts: the run's players while the session holds a network session or
// a second local player.
tGHSessionPlayers GHQuerySessionPlayers()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return {};
    tGHSessionPlayers players;
    // An empty session counts as one player, so scaling by this number does not start from zero.
    // The multiplayer flag is separate: a network session with a single member gives 1 player with
    // the flag set.
    players.m_uiNumPlayers = static_cast<uint32_t>(std::max(session->GetNumPlayers(), 1));
    players.m_bMultiplayer = session->GetCoopSession().GetNetworkSession() || session->IsLocalMultiplayer();
    return players;
}
} // namespace

// The co-op object receives this session from the initialiser list, before the body has run, so
// its constructor cannot count on names, loaded profile data, render effects or menu state. The
// profile wait blocks here, so what follows it, the input receiver and the players query included,
// is set up after that wait returns.
GHGameSession::GHGameSession()
    : m_pStorage(std::make_unique<GHProfileStorage>()), m_pCoop(std::make_unique<GHCoopSession>(*this))
{
    for (std::u16string& name : m_astrDisplayNames)
        name = kGHUnknownPlayerName;
    // Declared before any network session can lock network type registration.
    GHDeclareGameSessionDatagramTypes();
    GHDeclarePlayerDataTypes();
    GHInstallForwardedTriggerRules();
    m_pStorage->EnsureObjects();
    m_pStorage->RequestProfileLoad();
    m_pStorage->WaitForProfileLoad();
    m_pRenderEffects = std::make_unique<GHRenderEffects>();
    m_pMenuState = std::make_unique<GHMenuState>();
    m_pMenuState->Reset();
    MXInstallInputReceiver(this);
    GHSetSessionPlayersQuery(GHQuerySessionPlayers);
}

void GHGameSession::SetHUD(GHInterfaceCode* hud)
{
    m_pHUD = MXRefPtr<GHInterfaceCode>(hud);
}

// Teardown order matters: the platform event handlers go first, then the query and the input
// receiver that refer to this session are withdrawn, and only then are the players deleted.
GHGameSession::~GHGameSession()
{
    m_pPlatformEvents.reset();
    GHSetSessionPlayersQuery(nullptr);
    // The stack takes the input again when the session goes first (tests make sessions one after another).
    if (MXInputProcess* input = MXInputProcess::GetInstance(); input && input->GetReceiver() == this)
    {
        // Input is handed back only if this session is still the receiver, so a receiver installed
        // later is left in place. Without game logic the receiver becomes null rather than a
        // dangling session.
        MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
        input->SetReceiver(gameLogic ? gameLogic->GetGameStateManager() : nullptr);
    }
    // Heroes that outlive the session must not call back into it.
    ForgetWatchedActors();
    // The music's proxies go while the audio process can still take them back.
    GHAudioManager::DestroyInstance();
    // The players made for controllers are ours to release.
    MXPlatformServiceUser* users = GHSessionUsers();
    for (const std::vector<MXPlatform_Player*>* players : {&m_apCreatedPlayers, &m_apBoundPlayers})
        for (MXPlatform_Player* player : *players)
        {
            // The user service is told to drop the player before the delete, so that it is not
            // left holding a freed pointer.
            if (users)
                users->RemovePlayer(player);
            delete player;
        }
    m_apBoundPlayers.clear();
}

void GHGameSession::OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument)
{
    m_pStorage->EnsureObjects();
    m_ulLocalPlayerIndex = 0;
    // Tag filters walk parent links, which hold only while a session runs.
    GHProjectData_Tag::LinkRegisteredTags();
    SetMoodTag(nullptr);
    MXProcess::OnAttachInstance(instance, argument);
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    SetRandomSeed(config ? config->m_ulFixedSeed : 0);
    PreloadMeshes();
}

// Returns how many loads were requested, not how many finished. Meshes without a run resource,
// with a payload already present, or whose resource has no owner to load it are skipped and not
// counted.
uint32_t GHGameSession::PreloadMeshes()
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    if (!reflection)
        return 0;
    std::vector<void*> meshes;
    reflection->GetXRefObjectsOfType(meshes, MXProjectData_Core_Raw_Mesh::GetReflectedDataType(), false);
    uint32_t requested = 0;
    for (void* object : meshes)
    {
        const auto* mesh = static_cast<const MXProjectData_Core_Raw_Mesh*>(object);
        auto* resource = static_cast<MXResource*>(mesh->m_pRunResource);
        if (!resource || mesh->m_pPayloadData || !resource->GetOwner())
            continue;
        const std::string& name = resource->GetName();
        // A plain, case-sensitive substring search. Each folder ends in a backslash, so
        // "chunktiles\" does not match a name under "chunktiles_sewer_stone\"; that is why the
        // variants have entries of their own.
        const bool preloaded =
            std::any_of(std::begin(kGHPreloadMeshFolders), std::end(kGHPreloadMeshFolders),
                        [&name](std::string_view folder) { return name.find(folder) != std::string::npos; });
        if (!preloaded)
            continue;
        resource->GetOwner()->RequestResourceLoad(resource, false, false, true);
        ++requested;
    }
    return requested;
}

bool GHGameSession::OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance)
{
    m_pStorage->DeleteObjects();
    GHProjectData_Tag::UnlinkRegisteredTags();
    GHAudioManager& music = GHAudioManager::GetInstance();
    if (music.GetRequestedMusic().m_pSound)
        music.RequestMusic(nullptr, 0);
    return MXProcess::OnDetachInstance(instance);
}

// The session is the input receiver but handles nothing itself: input goes to the state stack, and
// counts as unhandled while there is no stack.
bool GHGameSession::HandleInput(MXInputState* input)
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    MXGameStateManager* states = gameLogic ? gameLogic->GetGameStateManager() : nullptr;
    return states && states->HandleInput(input);
}

void GHGameSession::Update()
{
    InitInterface();
    // Made once the state stack they listen to exists.
    if (!m_pPlatformEvents)
        if (MXGameStateManager* states = GHGetGameStateManager())
            m_pPlatformEvents = std::make_unique<GHPlatformEventHandlers>(this, states);
    m_pStorage->Update();
    m_pCoop->DetermineLeaderPlayer();
    // Zero until time data exists, so early updates run without advancing any timer.
    const float simDelta = MXTime::GetTimeData() ? MXTime::GetDeltaTime() : 0.0f;
    UpdateTutorialUnlocks(simDelta);
    if (m_bBossIntroRunning)
        m_fBossIntroTimer -= simDelta;
    m_fStatsFlushTimer += MXTime::GetTimeData() ? MXTime::GetTimeData()->m_fDelta : 0.0f;
    // The timer restarts from zero instead of keeping the remainder, so a long frame causes one
    // flush, not several to catch up.
    if (m_fStatsFlushTimer > kStatsFlushPeriod)
    {
        m_fStatsFlushTimer = 0.0f;
        FlushPlayerStats();
    }
    m_pCoop->Update(simDelta);
    m_pRenderEffects->UpdateFade(simDelta);
    GHAudioManager::GetInstance().Update();
}

void GHGameSession::FlushPlayerStats()
{
    // A client posts only its own player's damage; the other slots are their own peers' to post.
    if (m_pCoop->IsOnlineClient())
    {
        // On a client the player comes from entry 0 but the damage from its session slot: with a
        // local index of 2, entry 0 is posted with slot 2's damage. The modulo keeps the index
        // within the slots.
        if (m_apPlatformPlayers[0])
            GHHeroStats::FlushDamage(m_apPlatformPlayers[0], m_ulLocalPlayerIndex % kPlayerSlots);
        return;
    }
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (m_apPlatformPlayers[slot])
            GHHeroStats::FlushDamage(m_apPlatformPlayers[slot], slot);
}

// False for null. Seating uses this to decide who may take slot 0, and removal uses it to decide
// whether the user service must drop the player, so a guest has to stay in the created list until
// that test is done.
bool GHGameSession::IsSignedInPlayer(const MXPlatform_Player* player) const
{
    // The players made for further controllers share the local user as guests: not signed in themselves.
    return player && player->HasSignedInUser() &&
           std::find(m_apCreatedPlayers.begin(), m_apCreatedPlayers.end(), player) ==
               m_apCreatedPlayers.end();
}

// Takes a signed value so that an unsigned slot too large for it arrives negative through the
// caller's cast and is refused along with other bad indices.
bool GHGameSession::CheckSlot(int32_t slot)
{
    if (slot >= 0 && slot < static_cast<int32_t>(kPlayerSlots))
        return true;
    MXWarning("Invalid player index %i (max %i)", slot, static_cast<int32_t>(kPlayerSlots));
    return false;
}

// Searches the raw table, so the result is a table index. On an online client the local player is
// found at 0 even when its session slot is, say, 2.
uint32_t GHGameSession::FindSlotOfController(MXPlatform_Controller* controller) const
{
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (GHPlayerHasController(m_apPlatformPlayers[slot], controller))
            return slot;
    return kNoSlot;
}

MXPlatform_Player* GHGameSession::GetPlatformPlayer(uint32_t slot) const
{
    if (slot >= kPlayerSlots)
        return nullptr;
    // A client with local index 2 gets entry 0 for slot 2 and null for every other slot, slot 0
    // included, because those players are not local to this machine.
    if (m_pCoop->IsOnlineClient())
        return slot == m_ulLocalPlayerIndex ? m_apPlatformPlayers[0] : nullptr;
    return m_apPlatformPlayers[slot];
}

bool GHGameSession::HasPlayerName(uint32_t slot) const
{
    if (slot >= kPlayerSlots)
        return false;
    if (GetPlatformPlayer(slot))
        return true;
    // A remote member has no platform player here, so its stored display name decides; an empty
    // one counts as no name.
    return m_pCoop->GetNetworkSession() && slot != m_ulLocalPlayerIndex && !m_astrDisplayNames[slot].empty();
}

// Refuses null and a player who is already seated. A signed-in player takes slot 0 if it is open;
// otherwise it takes the lowest free slot, as a guest would.
bool GHGameSession::AddUIPlayer(MXPlatform_Player* player)
{
    if (!player)
        return false;
    for (MXPlatform_Player* taken : m_apPlatformPlayers)
        if (taken == player)
            return false;
    if (IsSignedInPlayer(player) && !m_apPlatformPlayers[0])
    {
        m_apPlatformPlayers[0] = player;
        UpdateControllerLightColors();
        return true;
    }
    if (m_aulFreeLocalSlots.empty())
        return false;
    const uint32_t slot = m_aulFreeLocalSlots.front();
    m_aulFreeLocalSlots.erase(m_aulFreeLocalSlots.begin());
    m_apPlatformPlayers[slot] = player;
    UpdateControllerLightColors();
    return true;
}

bool GHGameSession::AddUIPlayerByPlatformController(MXPlatform_Controller* controller)
{
    if (!controller)
        MXFatal("The controller was null");
    // Refuses a controller whose player is already seated, and stops early when neither slot 0 nor
    // a further slot is open.
    if (FindSlotOfController(controller) != kNoSlot ||
        (m_aulFreeLocalSlots.empty() && m_apPlatformPlayers[0]))
        return false;
    MXPlatformServiceUser* users = GHSessionUsers();
    if (!users)
        return false;
    MXPlatform_Player* owner = GHGetPlatformPlayerByController(controller);
    if (owner)
    {
        // A controller that already belongs to a player can only bring that player into an open
        // slot 0; no second player is made for it.
        if (!IsSignedInPlayer(owner) || m_apPlatformPlayers[0])
            return false;
        m_apPlatformPlayers[0] = owner;
        UpdateControllerLightColors();
        return true;
    }
    if (m_aulFreeLocalSlots.empty())
        return false;
    MXPlatform_Player* current = users->GetFirstActivePlayer();
    MXPlatform_Player* guest =
        users->CreatePlayer(current ? current->GetUser() : users->GetLocalUser(), controller);
    // The free slot is taken only after creation succeeds, so a failure here leaves the list
    // unchanged.
    if (!guest)
        return false;
    m_apCreatedPlayers.push_back(guest);
    const uint32_t slot = m_aulFreeLocalSlots.front();
    m_aulFreeLocalSlots.erase(m_aulFreeLocalSlots.begin());
    m_apPlatformPlayers[slot] = guest;
    UpdateControllerLightColors();
    return true;
}

bool GHGameSession::RemoveUIPlayer(uint32_t slot)
{
    MXPlatform_Player* player = GetPlatformPlayer(slot);
    if (!player)
        return false;
    m_apPlatformPlayers[slot] = nullptr;
    // The signed-in player leaves its slot but stays registered with the user service and is not
    // deleted.
    if (!IsSignedInPlayer(player))
    {
        if (MXPlatformServiceUser* users = GHSessionUsers())
            users->RemovePlayer(player);
        const auto created = std::find(m_apCreatedPlayers.begin(), m_apCreatedPlayers.end(), player);
        // Another holder's player leaves the list only; its holder destroys it.
        if (created != m_apCreatedPlayers.end())
        {
            m_apCreatedPlayers.erase(created);
            delete player;
        }
    }
    ReturnFreeLocalSlot(slot);
    ResetPlayerSlot(slot);
    return true;
}

void GHGameSession::ResetFreeLocalSlots()
{
    m_aulFreeLocalSlots.clear();
    for (uint32_t slot = 1; slot < kPlayerSlots; ++slot)
        ReturnFreeLocalSlot(slot);
}

// The insert at the lower bound keeps the list sorted, which the binary search relies on and which
// makes the front the lowest free slot: returning 2 to {1, 3} gives {1, 2, 3}. Slot 0 is ignored
// because it is never handed out from this list.
void GHGameSession::ReturnFreeLocalSlot(uint32_t slot)
{
    // Once in the list at most, and never a slot a member of the session plays.
    if (slot == 0 || slot >= kPlayerSlots || m_pCoop->GetPeerOfSlot(slot) ||
        std::binary_search(m_aulFreeLocalSlots.begin(), m_aulFreeLocalSlots.end(), slot))
        return;
    m_aulFreeLocalSlots.insert(std::lower_bound(m_aulFreeLocalSlots.begin(), m_aulFreeLocalSlots.end(), slot),
                               slot);
}

// Clears what the session records about a slot's player, but not the platform player entry, which
// the caller clears itself.
void GHGameSession::ResetPlayerSlot(uint32_t slot)
{
    if (!CheckSlot(static_cast<int32_t>(slot)))
        return;
    m_apHeroes[slot] = nullptr;
    m_apHeroClasses[slot] = nullptr;
    m_astrDisplayNames[slot] = kGHUnknownPlayerName;
    m_pCoop->ResetSlotRecords(slot);
}

// Slot 0 alone is single player; anyone seated in a further entry makes the session local
// multiplayer.
bool GHGameSession::IsLocalMultiplayer() const
{
    return m_apPlatformPlayers[1] || m_apPlatformPlayers[2] || m_apPlatformPlayers[3];
}

std::u16string GHGameSession::GetPlayerName(uint32_t slot) const
{
    if (slot >= kPlayerSlots)
        return kGHUnknownPlayerName;
    MXPlatform_Player* player = GetPlatformPlayer(slot);
    // Remote members return here, since the persona lookup below yields this machine's own user
    // and would give them the wrong name.
    if (!player && m_pCoop->GetNetworkSession() && slot != m_ulLocalPlayerIndex)
        return m_astrDisplayNames[slot];
    std::u16string name;
    if (IsSignedInPlayer(player))
        name = player->GetUser()->GetDisplayName();
    if (!name.empty())
        return name;
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceMatchmaking* matchmaking = services ? services->GetMatchmakingService() : nullptr;
    std::string persona;
    if (matchmaking)
        matchmaking->GetPersonaName(persona);
    // The generic persona is numbered from one so that local players can be told apart: slot 1
    // becomes "player 2".
    if (persona == "player")
        persona += " " + std::to_string(slot + 1);
    if (!MXUtf8ToWide(persona.c_str(), name))
        name = kGHUnknownPlayerName;
    return name;
}

void GHGameSession::OpenTutorial(bool onlyIfReached)
{
    GHPlayerData* data = GetPlayerData();
    // Tutorial index 0 stops the request only when the caller asked for that test; with no player
    // data loaded the tutorial still opens.
    if (onlyIfReached && data && data->m_uiTutorialIndex == 0)
        return;
    // Callers ask only in single player; a request from co-op is refused rather than ending the program.
    if (m_pCoop->GetNetworkSession() || IsLocalMultiplayer())
    {
        MXWarning("Tutorial display available only in single player");
        return;
    }
    MXGameStateManager* states = GHGetGameStateManager();
    MXGameState* state =
        states ? CloneStateDefinition(GHGameStateInterface_Tutorial::kDefinitionName) : nullptr;
    auto* tutorial = dynamic_cast<GHGameStateInterface_Tutorial*>(state);
    if (!tutorial)
    {
        // The cloned state is of another type and will not go on the stack, so the temporary
        // reference releases it instead of leaking it. A null state passes through here too.
        const MXRefPtr<MXGameState> unused(state);
        return;
    }
    m_ulPauseOpenerIndex = 0;
    MXGameState* top = states->GetTopState();
    if (top && top->IsA<GHGameStateInterface_PauseMenu>())
    {
        // Opened over the pause menu, the tutorial names that menu as its next state with no fade
        // delay, so closing it leads back there.
        tutorial->m_strNextState = "interface_pausemenu";
        tutorial->m_fNextStateFadeDelay = 0.0f;
        states->AddStateToStack(tutorial, false);
        return;
    }
    states->AddStateToStack(tutorial, true);
}
