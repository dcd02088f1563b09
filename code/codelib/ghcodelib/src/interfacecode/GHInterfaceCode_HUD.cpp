/*
 * Keeps the in-game HUD in step with the game session: health, gold, experience, weapon,
 * overdrive, mission timer, portraits and name tags for up to kSlots players. A queued job calls
 * Update, which reads the coop session's status records, the profile and the mission tracker, and
 * passes the values to the movie through Send. Many setters remember the last value sent and stay
 * silent when nothing changed; a force or silent argument gets round that. The local player
 * occupies panel 0, so player indices and panel slots differ and are converted by SlotForPlayer.
 * The movie must first report that it is created, upon which OnHudCreated fills it with starting
 * values.
 */
#include "interfacecode/GHInterfaceCode_HUD.h"

#include "Foundation/MXError.h"
#include "Framework/MXTime.h"
#include "Geometry/MXVector3.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformUser.h"
#include "Reflection/MXReflectedClassType.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHBindingLabels.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_MissionProgressTracker.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

void MXEnumDeclaration<GHInterfaceCode_HUD::tPlayerHUDArmorState>::Declare(MXEnumConverterBase& table)
{
    table.AddString(GHInterfaceCode_HUD::ARMOR_FULL, "full");
    table.AddString(GHInterfaceCode_HUD::ARMOR_SHOULDERS_OFF, "shoulders_off");
    table.AddString(GHInterfaceCode_HUD::ARMOR_ARMS_OFF, "arms_off");
    table.AddString(GHInterfaceCode_HUD::ARMOR_CHEST_OFF, "chest_off");
    table.AddString(GHInterfaceCode_HUD::ARMOR_LEGS_OFF, "legs_off");
    table.AddString(GHInterfaceCode_HUD::ARMOR_DEAD, "dead");
}

void MXEnumDeclaration<GHInterfaceCode_HUD::tMapObject>::Declare(MXEnumConverterBase& table)
{
    const char* const names[] = {"do not display", "JackPodBig", "JackPodSmall", "Prisoner",    "Upgrade",
                                 "Boss",           "Medpack",    "Flag",         "Battlegate",  "Arena",
                                 "Weapon",         "Vault",      "Repairkit",    "Tinymedpack", "Shop"};
    // The names are matched to the enum by position. This check catches a missing or extra name,
    // but not two that have changed places, so a new map object needs its name at the same
    // position.
    static_assert(std::size(names) == GHInterfaceCode_HUD::MAPOBJECT_COUNT);
    for (int32_t i = 0; i < GHInterfaceCode_HUD::MAPOBJECT_COUNT; ++i)
        table.AddString(i, names[i]);
}

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_HUD, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_HUD, declaration)
{
    MX_MEMBER(declaration, m_fMinimapPollTime);
    (void)MXEnumConverter<GHInterfaceCode_HUD::tPlayerHUDArmorState>::Get();
    (void)MXEnumConverter<GHInterfaceCode_HUD::tMapObject>::Get();
}

namespace
{
// Null means offline, or no game session at all. The other helpers and the panel code use this as
// their test for being online.
MXPlatformNetworkSession* NetworkSession(GHGameSession* session)
{
    return session ? session->GetCoopSession().GetNetworkSession() : nullptr;
}

bool IsHosting(GHGameSession* session)
{
    return NetworkSession(session) && session->GetCoopSession().IsHost();
}

// Accepts a null session and slots out of range, answering false for both, so callers need no
// checks of their own.
bool LocalSlotTaken(GHGameSession* session, uint32_t slot)
{
    return session && slot < GHGameSession::kPlayerSlots && session->GetPlatformPlayer(slot) != nullptr;
}

// Hosting, or offline with a second local player: every local slot has its own player.
bool SeveralLocalPlayers(GHGameSession* session)
{
    if (!session)
        return false;
    // Online, only the role counts: a host is treated as having several players even when alone,
    // and a joined client never is.
    if (NetworkSession(session))
        return IsHosting(session);
    return LocalSlotTaken(session, 1) || LocalSlotTaken(session, 2) || LocalSlotTaken(session, 3);
}

// Null only when there is no session. The pointer refers to the coop session's own record, so
// callers that have already tested the session dereference it directly.
const GHGameSession_Datagram_P2S_PlayerHealthChanged* StatusRecord(GHGameSession* session, uint32_t player)
{
    return session ? &session->GetCoopSession().GetPlayerStatus(player) : nullptr;
}

// A network id of 0xFFFF marks a record that no player occupies.
bool HoldsPlayer(const GHGameSession_Datagram_P2S_PlayerHealthChanged* record)
{
    return record && record->m_usNetworkId != 0xFFFF;
}

// The run data of one player, or null when the session, the player data or the index does not
// provide any.
GHPlayerRunData* RunData(GHGameSession* session, uint32_t player)
{
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    return data && player < GHPlayerData::kPlayerSlots ? data->m_ppRunData[player] : nullptr;
}

// The local player's perks record; only with a run class (a lookup without any class is fatal).
GHPlayerCharacterPerks* LocalPerks(GHGameSession* session)
{
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    // Without a session the index falls back to 0, which does no harm because RunData then returns
    // null and the test below ends the lookup.
    GHPlayerRunData* run = RunData(session, session ? session->GetLocalPlayerIndex() : 0);
    if (!data || !run || !run->m_pClass)
        return nullptr;
    return data->GetCharacterPerks(session->GetLocalPlayerIndex(), run->m_pClass);
}

// Takes the larger of the profile's run gold and the gold in the status record, so 120 in the run
// and 90 in the record show as 120. Without run data the record alone decides.
uint32_t GoldOf(GHGameSession* session, uint32_t player,
                const GHGameSession_Datagram_P2S_PlayerHealthChanged& r)
{
    const GHPlayerRunData* run = RunData(session, player);
    const uint32_t runGold = run ? run->m_iGold : 0;
    return runGold > r.m_ulGold ? runGold : r.m_ulGold;
}

uint32_t ArmorPercent(const GHGameSession_Datagram_P2S_PlayerHealthChanged& r)
{
    // No overdrive yet reads as empty rather than a division by zero.
    if (!(r.m_fMaxOverdrive > 0.0f))
        return 0;
    // For example, 20 of 50 gives 100 / 50 * 20 = 40. There is no upper limit here, so a current
    // value above the maximum gives more than 100.
    const float percent = 100.0f / r.m_fMaxOverdrive * r.m_fCurOverdrive;
    return percent > 0.0f ? static_cast<uint32_t>(percent) : 0;
}

// Cuts the fraction off, so 12.9 becomes 12. Negative values, NaN and infinity become 0, since
// they have no defined conversion to an unsigned number.
uint32_t Truncated(float value)
{
    return value > 0.0f && std::isfinite(value) ? static_cast<uint32_t>(value) : 0;
}

// The drop pod's time from the global configuration in whole seconds cut down, or 0 when there is
// no player configuration.
uint32_t ReviveTime()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pPlayer ? Truncated(config->m_pPlayer->m_fDropPodTimer) : 0;
}

// Falls back to a cap of 5 when the configuration is not available, so the level display has a
// limit in either case.
uint32_t PlayerLevelCap()
{
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pPlayer ? config->m_pPlayer->m_uiPlayerLevelCap : 5;
}
} // namespace

GHInterfaceCode_HUD::GHInterfaceCode_HUD() : GHInterfaceCode_MovieScreen({"buttonPushed", "teleport"})
{
    // An ammo count should differ from this mark, so the first weapon update sends its ammo
    // instead of taking it as unchanged.
    m_afLastAmmo.fill(std::numeric_limits<float>::max());
    GHGameSession* session = GHGameSession::GetInstance();
    m_abKeyboardLabels[0] = session && session->GetConfigSettings() && GetActiveDeviceKind() == 1;
    // The dead flags live in the dynamic displays and can outlast a HUD. Cleared here, they match
    // a new movie in which nobody is marked dead yet.
    if (GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen())
        displays->m_abDead.fill(false);
}

GHInterfaceCode_HUD::~GHInterfaceCode_HUD()
{
    // The job points back to this HUD and may still be referenced by the interface system. Run
    // does nothing once m_pHUD is null, so the link has to be cut before the HUD goes away.
    if (m_pUpdateJob)
        m_pUpdateJob->Detach();
}

// Swaps the local player with player 0 and leaves the others in place. With local index 2, player
// 2 gets panel 0, player 0 gets panel 2, and 1 and 3 keep theirs. The swap is its own inverse, so
// the same call also turns a slot back into a player.
uint32_t GHInterfaceCode_HUD::SlotForPlayer(uint32_t player, uint32_t localIndex)
{
    if (player == localIndex)
        return 0;
    if (player == 0)
        return localIndex;
    return player;
}

uint32_t GHInterfaceCode_HUD::GetHudSlotForPlayer(uint32_t player)
{
    GHGameSession* session = GHGameSession::GetInstance();
    // Offline the panels follow the player indices directly, without the swap.
    if (!NetworkSession(session))
        return player;
    return SlotForPlayer(player, session->GetLocalPlayerIndex());
}

// Fractions of a second are dropped, and minutes are not carried into hours: 125.7 seconds read
// 02:05 and 3725 seconds read 62:05.
std::string GHInterfaceCode_HUD::FormatTime(float seconds)
{
    const int32_t minutes = static_cast<int32_t>(seconds / 60.0f);
    const int32_t rest = static_cast<int32_t>(seconds - 60.0f * static_cast<float>(minutes));
    char text[32];
    std::snprintf(text, sizeof(text), "%02i:%02i", minutes, rest);
    return text;
}

// Keeps a barely living hero from showing 0: values from 0.5 up to 1 display as 1. Below 0.5, or
// for NaN, the result is 0, and from 1 upward the fraction is cut, so 7.9 shows 7.
uint32_t GHInterfaceCode_HUD::AdjustedHealth(float health)
{
    if (!(health >= 0.5f))
        return 0;
    if (health < 1.0f)
        return 1;
    return Truncated(health);
}

// Rounds to the nearest whole price by adding a half before cutting: 15 at a factor of 0.5 is 7.5,
// and shows as 8. A cost of 0 or less gives an empty text, and a price the player cannot afford is
// wrapped in red markup.
std::string GHInterfaceCode_HUD::PriceText(int32_t cost, float factor, bool canAfford)
{
    if (cost <= 0)
        return {};
    const float price = static_cast<float>(cost) * factor + 0.5f;
    const uint32_t n = Truncated(price);
    char text[64];
    std::snprintf(text, sizeof(text), canAfford ? "%d" : "<font color=\"#ff0000\">%d</font>",
                  static_cast<int32_t>(n));
    return text;
}

// The single way to the movies. Returns false without a movie, an interface system or a root
// element, so callers may pass a null movie. True means only that the method was invoked.
bool GHInterfaceCode_HUD::Send(MXInterface* movie, const char* method, const MXInterfaceValue* values,
                               uint32_t count)
{
    if (!movie || !MXInterfaceProcess::GetInstance())
        return false;
    MXInterfaceUIElement* root = movie->GetRootElement();
    if (!root)
        return false;
    root->invoke(method, values, count);
    return true;
}

// ---- Lifecycle ----

MXInterface* GHInterfaceCode_HUD::CreateReplacing(const char* name, uint32_t drawOrder, MXInterface* previous)
{
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    if (!system)
        return previous;
    // The new movie is created before the old one is removed, so a failure leaves the old one in
    // use.
    MXInterface* movie = system->CreateInterface(name, drawOrder, 1, nullptr, 0);
    if (!movie)
        return previous;
    // The system may hand back the movie that is already there, and that one must not be removed.
    if (previous && previous != movie)
        system->RemoveInterface(previous);
    return movie;
}

void GHInterfaceCode_HUD::CreateMovies()
{
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    if (!system)
    {
        MXWarning("No interface system for the HUD");
        return;
    }
    // A failed creation keeps the previous hud movie.
    if (MXInterface* hud = system->CreateInterface(kHudMovie, 0, 1, nullptr, 0))
        SetInterface(hud);
    m_pStoryMovie = CreateReplacing(kStoryMovie, 0, m_pStoryMovie);
    m_pMinimapMovie = CreateReplacing(kMinimapMovie, 0, m_pMinimapMovie);
    // Unlike the others, the popup is kept when the movies are created again. Its draw order of 10
    // differs from the 0 of the rest.
    if (!m_pUnlockPopupMovie)
        m_pUnlockPopupMovie = system->CreateInterface(kUnlockPopupMovie, 10, 1, nullptr, 0);
}

void GHInterfaceCode_HUD::RemoveMovies()
{
    // The HUD movie belongs to the base class and is released through it, while the loop below
    // handles the three movies kept here. Their pointers are cleared even without an interface
    // system, so a second call finds nothing to remove.
    SetInterface(nullptr);
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    for (MXInterface** movie : {&m_pStoryMovie, &m_pMinimapMovie, &m_pUnlockPopupMovie})
    {
        if (*movie && system)
            system->RemoveInterface(*movie);
        *movie = nullptr;
    }
}

void GHInterfaceCode_HUD::InitPlayers()
{
    // Runs once, but the mark is set only at the end. A call made before the movie exists is
    // therefore not lost and can be repeated.
    if (!m_pInterface || m_bPlayersInitialised)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    const uint32_t local = session ? session->GetLocalPlayerIndex() : 0;
    // Any of these conditions implies a session, which is why the block below uses it without
    // another test.
    if (NetworkSession(session) || LocalSlotTaken(session, 1) || LocalSlotTaken(session, 2) ||
        LocalSlotTaken(session, 3))
    {
        const int32_t players = session->GetNumPlayers();
        for (uint32_t i = 0; i < static_cast<uint32_t>(players) && i < kSlots; ++i)
        {
            // The colour goes with the player and the panel with the slot, so a player keeps the
            // same colour on each machine although the panels are swapped.
            SetPlayerColor(SlotForPlayer(i, local), i);
            ShowPlayerPanel(i, SlotForPlayer(i, local), true);
        }
    }
    else
    {
        // A lone player uses panel 0 but still gets the colour of the local index.
        SetPlayerColor(0, local);
        ShowPlayerPanel(0, 0, true);
    }
    m_bPlayersInitialised = true;
}

void GHInterfaceCode_HUD::QueueUpdateJob()
{
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    if (!system)
        return;
    // One job is created on first use and queued again each time after that.
    if (!m_pUpdateJob)
        m_pUpdateJob = new GHInterfaceHudUpdateJob(this);
    system->QueueJob(m_pUpdateJob.get());
}

void GHInterfaceHudUpdateJob::Run()
{
    if (!m_pHUD)
        return;
    const tTimeData* clock = MXTime::GetTimeData();
    // Without a clock the update still runs, with a time step of 0, so only the poll countdown
    // stands still.
    m_pHUD->Update(clock ? clock->m_fDelta : 0.0f);
}

// The caller's array must have at least five entries, and the fifth is overwritten. The minimap
// has to be served first because it takes the caller's own fifth value, while the HUD and the
// popup get 1.
void GHInterfaceCode_HUD::InitBaseClass(MXInterfaceValue* values)
{
    if (m_bMinimapSetUp)
        SendInitBaseClass(m_pMinimapMovie, values);
    values[4] = UnsignedValue(1);
    SendInitBaseClass(m_pInterface, values);
    SendInitBaseClass(m_pUnlockPopupMovie, values);
}

// Never consumes input. It only notes for each panel whether its player uses keyboard and mouse or
// a pad, so that the labels can follow a change of device.
bool GHInterfaceCode_HUD::HandleInput(MXInputState*)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return false;
    if (SeveralLocalPlayers(session))
    {
        // With several players each slot is judged by its own controller, and a slot without a
        // player or controller counts as a pad.
        for (uint32_t s = 0; s < kSlots; ++s)
        {
            MXPlatform_Player* player = session->GetPlatformPlayer(s);
            MXPlatform_Controller* controller = player ? player->GetActiveController() : nullptr;
            m_abKeyboardLabels[s] =
                controller && controller->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE;
        }
    }
    else
        m_abKeyboardLabels[session->GetLocalPlayerIndex() % kSlots] = GetActiveDeviceKind() == 1;
    return false;
}

void GHInterfaceCode_HUD::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    if (IsButtonKey(values, count, "minimap_created"))
    {
        GHGameSession* session = GHGameSession::GetInstance();
        // An online client does not force the minimap setup from this message, and is left with
        // the unforced call that Update makes each frame.
        if (!session || !session->GetCoopSession().IsOnlineClient())
            SetupMinimap(true);
    }
    else if (IsButtonKey(values, count, "hud_created"))
        OnHudCreated();
}

void GHInterfaceCode_HUD::OnHudCreated()
{
    // Runs when the movie reports that it is ready. Each panel first gets neutral values, and the
    // session's real ones follow, so panels without a player keep a defined look.
    InitBaseClassWithScreenSize();
    if (m_pInterface)
        for (uint32_t slot = 0; slot < kSlots; ++slot)
        {
            // The remembered gold is reset together with the displayed one, so the next
            // SetPlayerGold compares with what the movie really shows.
            m_aulLastGold[slot] = 0;
            const MXInterfaceValue values[2] = {UnsignedValue(slot), UnsignedValue(0)};
            Send(m_pInterface, "SetPlayerGoldValue", values, 2);
        }
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        ShowPlayerXPBar(slot, true);
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        SetPlayerLevelInfo(slot, 0, 100, 0, true);
    // Forced, because the remembered values may equal these while the new movie has not received
    // anything yet.
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        SetPlayerHealth(slot, 100, 100, true);
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        DestroyWeaponDisplay(slot);

    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    const uint32_t local = session->GetLocalPlayerIndex() % kSlots;
    const GHGameSession_Datagram_P2S_PlayerHealthChanged& own = *StatusRecord(session, local);
    // Panel 0 is the local player's, whatever its index in the session.
    SetPlayerHealth(0, Truncated(own.m_fCurrentMaxHealth), AdjustedHealth(own.m_fHealth), true);
    // Without a run class there are no perks, and the level display keeps the neutral values from
    // above.
    if (GHPlayerCharacterPerks* perks = LocalPerks(session))
    {
        SetPlayerLevelUp(0, perks->m_ulLevelUnclaimed, true);
        ShowPlayerXPBar(0, own.m_bXPVisible);
        SetPlayerLevelInfo(0, perks->m_ulCurrentXP, perks->GetXPForNextLevel(),
                           perks->m_ulLevel + perks->m_ulLevelUnclaimed, false);
    }
    SetKeyCountSuper(session->GetCoopSession().GetTreasureKeys(2));
    for (uint32_t k = 0; k < kSlots; ++k)
    {
        const uint32_t s = SlotForPlayer(k, local);
        if (LocalSlotTaken(session, s))
            if (GHPlayerRunData* run = RunData(session, k))
                for (GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
                    if (upgrade && upgrade->m_bIsVisible)
                    {
                        const MXInterfaceValue values[2] = {UnsignedValue(s),
                                                            StringValue(upgrade->m_strIcon.c_str())};
                        Send(m_pInterface, "AddUpgradeToList", values, 2);
                    }
        const GHGameSession_Datagram_P2S_PlayerHealthChanged& record = *StatusRecord(session, k);
        // Unoccupied records are passed over, except for the local player, whose record is shown
        // even before it carries a network id.
        if (HoldsPlayer(&record) || k == local)
        {
            SetPlayerHealth(s, Truncated(record.m_fCurrentMaxHealth), AdjustedHealth(record.m_fHealth), true);
            SetPlayerLevelUp(s, record.m_ulUnclaimedLevels, false);
            ShowPlayerXPBar(s, record.m_bXPVisible);
            SetPlayerLevelInfo(s, record.m_ulXP, record.m_ulNextLevelXP, record.m_ulTotalLevels, true);
        }
    }
}

// ---- The frame's update ----

void GHInterfaceCode_HUD::Update(float dt)
{
    if (!m_pInterface)
        return;
    // The minimap's players are refreshed only when the countdown falls below 0. It then restarts
    // from the full interval, so the overshoot is not carried over and slow frames stretch the gap
    // a little.
    m_fPollCountdown -= dt;
    if (m_fPollCountdown < 0.0f)
    {
        m_fPollCountdown = m_fMinimapPollTime;
        UpdateMinimapPlayers();
    }
    SetupMinimap(false);

    GHGameSession* session = GHGameSession::GetInstance();
    const uint32_t local = session ? session->GetLocalPlayerIndex() % kSlots : 0;
    bool inHub = false;
    if (MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance())
        if (MXGameStateManager* states = logic->GetGameStateManager())
            inHub = states->FindState(*GHGameStateInterface_HQ::GetStaticType(), false) != nullptr;
    UpdateSmallKeys();
    UpdateTimer(inHub);
    if (!session)
        return;

    // The local player's panel: its perks and the profile's run know more than its record.
    const GHGameSession_Datagram_P2S_PlayerHealthChanged& own = *StatusRecord(session, local);
    SetPlayerGold(0, GoldOf(session, local, own), false);
    if (GHPlayerCharacterPerks* perks = LocalPerks(session))
    {
        SetPlayerLevelUp(0, perks->m_ulLevelUnclaimed, false);
        // The bar is switched on before the level info is set, because SetPlayerLevelInfo hides it
        // again at the level cap. In the opposite order it would stay visible there.
        ShowPlayerXPBar(0, true);
        SetPlayerLevelInfo(0, perks->m_ulCurrentXP, perks->GetXPForNextLevel(),
                           perks->m_ulLevel + perks->m_ulLevelUnclaimed, false);
    }
    ShowHealthOrDeath(0, own);
    UpdateWeaponDisplay(0, own.m_fCurAmmo, own.m_fMaxAmmo, own.m_fCurWeaponHealth, own.m_fMaxWeaponHealth);
    SetArmorAbility(0, ArmorPercent(own));

    for (uint32_t i = 0; i < kSlots; ++i)
    {
        const GHGameSession_Datagram_P2S_PlayerHealthChanged& record = *StatusRecord(session, i);
        if (!HoldsPlayer(&record))
            continue;
        const uint32_t s = SlotForPlayer(i, local);
        // Panel 0 has been filled above from the perks and the run, and the plainer record must
        // not overwrite it.
        if (s != 0)
            RefreshPanelFromRecord(s, record);
        SetPlayerColor(s, i);
        ShowPlayerPanel(i, s, true);
        UpdateNameTag(i, s);
    }
    GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    const bool online = NetworkSession(session) != nullptr;
    // A second pass that also visits unoccupied records, since their panels, names and dead marks
    // have to be taken back when a player leaves.
    for (uint32_t i = 0; i < kSlots; ++i)
    {
        const GHGameSession_Datagram_P2S_PlayerHealthChanged& record = *StatusRecord(session, i);
        const uint32_t s = SlotForPlayer(i, local);
        const bool holds = HoldsPlayer(&record);
        const bool dead = holds && record.m_bIsDead;
        SetPlayerDead(s, dead);
        ShowPlayerPanel(i, s, holds && !inHub);
        // This can only keep or hide a name, because it requires that the name is already shown.
        // UpdateNameTag is what shows it in the first place.
        if (displays)
            displays->ShowPlayerName(s, holds && online && displays->IsNameShown(s) && !dead);
    }
}

// Fills a panel from the status record alone, for players other than the local one. The bar comes
// before the level info here too, for the sake of the level cap.
void GHInterfaceCode_HUD::RefreshPanelFromRecord(uint32_t s,
                                                 const GHGameSession_Datagram_P2S_PlayerHealthChanged& r)
{
    GHGameSession* session = GHGameSession::GetInstance();
    SetArmorAbility(s, ArmorPercent(r));
    // The slot is turned back into a player index for the lookup of the run gold, using the same
    // swap that produced it.
    SetPlayerGold(s, GoldOf(session, SlotForPlayer(s, session ? session->GetLocalPlayerIndex() : 0), r),
                  false);
    ShowHealthOrDeath(s, r);
    SetPlayerLevelUp(s, r.m_ulUnclaimedLevels, false);
    ShowPlayerXPBar(s, r.m_bXPVisible);
    SetPlayerLevelInfo(s, r.m_ulXP, r.m_ulNextLevelXP, r.m_ulTotalLevels, false);
    UpdateWeaponDisplay(s, r.m_fCurAmmo, r.m_fMaxAmmo, r.m_fCurWeaponHealth, r.m_fMaxWeaponHealth);
}

void GHInterfaceCode_HUD::ShowHealthOrDeath(uint32_t slot,
                                            const GHGameSession_Datagram_P2S_PlayerHealthChanged& r)
{
    const uint32_t health = AdjustedHealth(r.m_fHealth);
    // A revived hero stands up once its drop pod's time is over: that time is what the counter shows.
    if (r.m_bIsDead)
        SetDeathCounter(slot, health, ReviveTime());
    else
        SetPlayerHealth(slot, Truncated(r.m_fCurrentMaxHealth), health, false);
}

void GHInterfaceCode_HUD::UpdateTimer(bool inHub)
{
    GHGameSession* session = GHGameSession::GetInstance();
    const tMissionInstance* mission = session ? session->GetSelectedMission() : nullptr;
    // A timer is shown for surviving as the primary objective, or for a time limit as either
    // secondary one.
    const bool hasTimer = mission && (mission->m_ePrimaryMissionType == QUESTOBJECTIVE_SURVIVE_TIME ||
                                      mission->m_eSecondaryMissionType_1 == QUESTOBJECTIVE_TIMELIMIT ||
                                      mission->m_eSecondaryMissionType_2 == QUESTOBJECTIVE_TIMELIMIT);
    const GHWorldCode_MissionProgressTracker* tracker =
        hasTimer && !inHub ? GHWorldCode_MissionProgressTracker::Find(GHGetActiveWorld()) : nullptr;
    // A tracker is only looked up for a timed mission outside the hub. Past this point the mission
    // is therefore known to exist.
    if (!tracker)
    {
        ShowTimerCounter(false);
        return;
    }
    const std::string time = FormatTime(tracker->m_fMissionTimer);
    if (mission->m_ePrimaryMissionType != QUESTOBJECTIVE_SURVIVE_TIME)
    {
        // A time limit is visible only while it runs and has time left. The text is sent in either
        // case, so it is current when the counter appears.
        ShowTimerCounter(tracker->m_fMissionTimer > 0.0f && tracker->m_bTimerRunning);
        SetTimerCounter("time", time.c_str(), "BLUBB");
        return;
    }
    // The defend timer names the detonators' state.
    struct tDefendText
    {
        const char* m_szIcon;
        const char* m_szLabel;
    };
    static const tDefendText kDefend[] = {{"placebomb", "str_FindGoopStationAndPlaceBomb"},
                                          {"time", "str_DefendDetonators"},
                                          {"attacked", "str_DetonatorsUnderAttack"},
                                          {"stopped", "str_DetonatorsStopped"},
                                          {"damaged", "str_DetonatorsHeavilyDamaged"}};
    const GHCoopSession& coop = session->GetCoopSession();
    const uint32_t status = coop.GetMissionStatus();
    // The mission status is the index into the table. A status beyond its five entries falls back
    // to the plain time icon instead of reading past the end.
    const tDefendText text = status < std::size(kDefend) ? kDefend[status] : tDefendText{"time", "BLUBB"};
    char bombs[32];
    std::snprintf(bombs, sizeof(bombs), "%i/%i", static_cast<int>(coop.GetActiveBombs()),
                  static_cast<int>(coop.GetTotalBombs()));
    ShowTimerCounter(true);
    // While no bomb is placed the counter shows progress instead of time: with 1 active out of 3
    // it reads 1/3. From status 1 on it shows the mission time.
    SetTimerCounter(text.m_szIcon, status == 0 ? bombs : time.c_str(), text.m_szLabel);
}

void GHInterfaceCode_HUD::UpdateNameTag(uint32_t player, uint32_t slot)
{
    GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    GHGameSession* session = GHGameSession::GetInstance();
    MXActorEntry* hero = session ? session->GetPlayer(static_cast<int32_t>(player), true) : nullptr;
    auto* transform = hero ? hero->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!displays || !transform)
        return;
    // A copy is raised by 200 units, so that the tag floats above the hero without moving the hero
    // itself.
    MXVector3 above = transform->m_vPosition;
    above.z += 200.0f;
    uint32_t x = 0, y = 0;
    // When the point cannot be projected the tag is left as it is, neither moved nor created.
    if (!GHInterfaceCode_DynamicDisplays::ProjectToHud(above, x, y))
        return;
    if (displays->IsNameShown(slot))
        displays->UpdatePlayerNamePosition(slot, x, y);
    else
    {
        // Marking the name as shown lets the next frame take the cheaper path that only moves it.
        // The name and colour are thus sent when the tag appears, with the player index serving as
        // the colour.
        displays->ShowPlayerName(slot, true);
        displays->SetPlayerName(slot, session->GetPlayerName(player), x, y, player);
    }
}

// ---- Panel operations ----

void GHInterfaceCode_HUD::ShowPlayerPanel(uint32_t index, uint32_t slot, bool show)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    // The movie is told only about changes, since Update calls this for each slot every frame.
    if (show != m_abPanelShown[slot])
    {
        m_abPanelShown[slot] = show;
        const MXInterfaceValue values[2] = {UnsignedValue(slot), BoolValue(show)};
        Send(m_pInterface, "ShowPlayer", values, 2);
        // A further local player's panel starts with an empty level display, forced so that
        // remembered numbers of an earlier occupant do not suppress it.
        if (SeveralLocalPlayers(session) && slot >= 1 && LocalSlotTaken(session, slot))
        {
            SetPlayerLevelUp(slot, 0, true);
            ShowPlayerXPBar(slot, true);
            SetPlayerLevelInfo(slot, 0, 100, 0, true);
        }
    }
    if (!session)
        return;
    const GHProjectData_HeroClass* heroClass = nullptr;
    const bool online = NetworkSession(session) != nullptr;
    // The profile's run data knows the class offline, for players bound to this machine, and for
    // an online client's own player. The class of the others comes from the record held by the
    // coop session.
    const bool fromRun =
        !online || (SeveralLocalPlayers(session) && LocalSlotTaken(session, slot)) ||
        (session->GetCoopSession().IsOnlineClient() && index == session->GetLocalPlayerIndex());
    if (fromRun)
    {
        const GHPlayerRunData* run = RunData(session, index);
        heroClass = run ? run->m_pClass : nullptr;
    }
    else
        heroClass = session->GetCoopSession().GetHeroClassRecord(index).m_pHeroClass;
    // A class that is not known yet leaves the old portrait in place, and the same class is not
    // sent twice.
    if (!heroClass || heroClass->m_strName == m_astrPortrait[slot])
        return;
    m_astrPortrait[slot] = heroClass->m_strName;
    const MXInterfaceValue values[2] = {UnsignedValue(slot), StringValue(heroClass->m_strName.c_str())};
    Send(m_pInterface, "SetPlayerPortrait", values, 2);
}

// Nothing is remembered here, so the colour is sent on each call. The player index is used
// directly as the value of the colour enum.
void GHInterfaceCode_HUD::SetPlayerColor(uint32_t slot, uint32_t index)
{
    const MXInterfaceValue values[2] = {
        UnsignedValue(slot), StringValue(MXEnumConverter<tPlayerHUDColor>::Get().GetString(index))};
    Send(m_pInterface, "SetPlayerColor", values, 2);
}

void GHInterfaceCode_HUD::SetPlayerHealth(uint32_t slot, uint32_t maximum, uint32_t health, bool force)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    // Both numbers are compared, because a change of the maximum alone also alters the bar. A
    // forced call sends regardless, and the movie receives the flag as well.
    if (!force && health == m_aulLastHealth[slot] && maximum == m_aulLastMaxHealth[slot])
        return;
    m_aulLastHealth[slot] = health;
    m_aulLastMaxHealth[slot] = maximum;
    const MXInterfaceValue values[4] = {UnsignedValue(slot), UnsignedValue(health), UnsignedValue(maximum),
                                        BoolValue(force)};
    Send(m_pInterface, "SetPlayerHealth", values, 4);
}

void GHInterfaceCode_HUD::SetDeathCounter(uint32_t slot, uint32_t health, uint32_t reviveTime)
{
    const MXInterfaceValue values[3] = {UnsignedValue(slot), UnsignedValue(health),
                                        UnsignedValue(reviveTime)};
    Send(m_pInterface, "SetDeathCounter", values, 3);
}

void GHInterfaceCode_HUD::SetPlayerLevelUp(uint32_t slot, uint32_t unclaimed, bool force)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    const bool empty = !HoldsPlayer(StatusRecord(session, slot));
    // While the status record at this index is unoccupied the number is sent each time, as the
    // remembered one is not relied on then.
    if (!force && !empty && unclaimed == m_aulLastUnclaimed[slot])
        return;
    m_aulLastUnclaimed[slot] = unclaimed;
    const MXInterfaceValue values[2] = {UnsignedValue(slot), UnsignedValue(unclaimed)};
    Send(m_pInterface, "SetPlayerLevelUp", values, 2);
}

void GHInterfaceCode_HUD::ShowPlayerXPBar(uint32_t slot, bool show)
{
    const MXInterfaceValue values[2] = {UnsignedValue(slot), BoolValue(show)};
    Send(m_pInterface, "ShowPlayerXPBar", values, 2);
}

void GHInterfaceCode_HUD::SetPlayerLevelInfo(uint32_t slot, uint32_t xp, uint32_t nextLevelXp,
                                             uint32_t totalLevels, bool force)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    const uint32_t cap = PlayerLevelCap();
    // At or above the cap the movie shows the cap as the level and the bar is hidden. The
    // experience is neither compared nor remembered in that case, so nothing flies up either.
    if (totalLevels >= cap)
    {
        const MXInterfaceValue level[4] = {UnsignedValue(slot), BoolValue(true), UnsignedValue(cap),
                                           UnsignedValue(cap)};
        Send(m_pInterface, "ShowPlayerLevel", level, 4);
        ShowPlayerXPBar(slot, false);
        return;
    }
    const MXInterfaceValue level[4] = {UnsignedValue(slot), BoolValue(false), UnsignedValue(0),
                                       UnsignedValue(0)};
    Send(m_pInterface, "ShowPlayerLevel", level, 4);
    if (xp == m_aulLastExperience[slot] && !force)
        return;
    // Calculated in signed 64 bits, since an unsigned difference would wrap around when the
    // experience falls. From 500 down to 200 gives -300, which an unforced call treats as no gain.
    int64_t gained = static_cast<int64_t>(xp) - static_cast<int64_t>(m_aulLastExperience[slot]);
    if (gained < 0 && !force)
        gained = 0;
    m_aulLastExperience[slot] = xp;
    // Only gains fly: a forced reset against the "nothing seen yet" mark would show a huge negative number.
    if (gained > 0)
        ShowFlyingText(slot, static_cast<int32_t>(gained), kExperienceColour);
    // The product is formed in 64 bits, because 45000000 times 100 no longer fits in 32. With 30
    // of 120 the bar stands at 25, and a requirement of 0 divides by 1 instead.
    uint64_t percent = static_cast<uint64_t>(xp) * 100u / (nextLevelXp ? nextLevelXp : 1u);
    if (percent > 100)
        percent = 100;
    const MXInterfaceValue values[3] = {UnsignedValue(slot), UnsignedValue(static_cast<uint32_t>(percent)),
                                        BoolValue(true)};
    Send(m_pInterface, "SetPlayerXP", values, 3);
}

void GHInterfaceCode_HUD::SetPlayerGold(uint32_t slot, uint32_t gold, bool silent)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    // The silent flag does two things: it sends the value even when unchanged, and it suppresses
    // the flying number.
    if (gold == m_aulLastGold[slot] && !silent)
        return;
    // Signed, because gold is also spent: going from 200 to 150 lets -50 fly up, unlike
    // experience, where only gains are shown.
    const int64_t change = static_cast<int64_t>(gold) - static_cast<int64_t>(m_aulLastGold[slot]);
    m_aulLastGold[slot] = gold;
    const MXInterfaceValue values[2] = {UnsignedValue(slot), UnsignedValue(gold)};
    Send(m_pInterface, "SetPlayerGoldValue", values, 2);
    if (!silent)
        ShowFlyingText(slot, static_cast<int32_t>(change), kGoldColour);
}

bool GHInterfaceCode_HUD::HeroPositionOfSlot(uint32_t slot, MXVector3& out) const
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return false;
    // The swap applied to a slot gives the player behind it. On failure the output position is
    // left untouched.
    const uint32_t player = SlotForPlayer(slot, session->GetLocalPlayerIndex());
    MXActorEntry* hero = session->GetPlayer(static_cast<int32_t>(player), true);
    auto* transform = hero ? hero->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!transform)
        return false;
    out = transform->m_vPosition;
    return true;
}

void GHInterfaceCode_HUD::ShowFlyingText(uint32_t slot, int32_t value, const char* colour)
{
    GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    MXVector3 position;
    // Without an active overlay or a hero in the world the number is simply dropped. The panel
    // value has been sent by then and does not depend on it.
    if (!displays || !HeroPositionOfSlot(slot, position))
        return;
    position.z += 200.0f;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    displays->AddFlyingText(text, colour, position, 0.5f, 20);
}

void GHInterfaceCode_HUD::CreateWeaponDisplay(uint32_t slot)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!m_pInterface || !session)
        return;
    // The weapon records are kept by player, so online the slot has to be turned back first.
    // Offline the two are the same.
    const uint32_t player =
        NetworkSession(session) ? SlotForPlayer(slot, session->GetLocalPlayerIndex()) : slot;
    const GHGameSession_Datagram_P2S_PlayerWeaponChanged& weapon =
        session->GetCoopSession().GetWeaponRecord(player);
    std::string name;
    weapon.GetTranslatedWeaponName(name);
    const MXInterfaceValue values[5] = {UnsignedValue(slot), StringValue(name.c_str()),
                                        StringValue(weapon.m_strIconToBeShown.c_str()),
                                        BoolValue(weapon.m_bCursed), BoolValue(weapon.m_bBlessed)};
    Send(m_pInterface, "CreateWeaponDisplay", values, 5);
}

void GHInterfaceCode_HUD::DestroyWeaponDisplay(uint32_t slot)
{
    const MXInterfaceValue value = UnsignedValue(slot);
    Send(m_pInterface, "DestroyWeaponDisplay", &value, 1);
}

void GHInterfaceCode_HUD::UpdateWeaponDisplay(uint32_t slot, float ammo, float maxAmmo, float weaponHealth,
                                              float maxWeaponHealth)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    // Weapon health above 0 is the sign that a weapon is held. A weapon that is used up or missing
    // goes on to the removal at the end.
    if (weaponHealth > 0.0f)
    {
        // Tells the movie whether this health value belongs to a display created just now or to
        // one that already existed.
        bool created = false;
        if (!m_abWeaponDisplayShown[slot])
        {
            CreateWeaponDisplay(slot);
            m_abWeaponDisplayShown[slot] = true;
            created = true;
        }
        const MXInterfaceValue health[4] = {UnsignedValue(slot), UnsignedValue(Truncated(weaponHealth)),
                                            UnsignedValue(Truncated(maxWeaponHealth)), BoolValue(created)};
        Send(m_pInterface, "SetPlayerWeaponHealth", health, 4);
        const int32_t maximum = static_cast<int32_t>(Truncated(maxAmmo));
        // The ammo is compared with its fraction, so a partly used unit is sent too, while the
        // maximum is compared as a whole number. An ammo value of NaN is sent on each call.
        if (ammo != m_afLastAmmo[slot] || std::isnan(ammo) || std::isnan(m_afLastAmmo[slot]) ||
            maximum != m_aiLastMaxAmmo[slot])
        {
            m_afLastAmmo[slot] = ammo;
            m_aiLastMaxAmmo[slot] = maximum;
            const uint32_t whole = Truncated(ammo);
            // Whole and fractional parts travel separately: 7.25 is sent as 7 and 0.25. A value
            // that is not finite gives 0 for both.
            const MXInterfaceValue values[5] = {
                UnsignedValue(slot), UnsignedValue(whole), UnsignedValue(static_cast<uint32_t>(maximum)),
                StringValue(""), NumberValue(std::isfinite(ammo) ? ammo - std::trunc(ammo) : 0.0)};
            Send(m_pInterface, "SetPlayerAmmo", values, 5);
        }
        return;
    }
    // Online the removal is sent even if no display is marked as shown here, and is repeated as
    // long as there is no weapon.
    if (m_abWeaponDisplayShown[slot] || NetworkSession(GHGameSession::GetInstance()))
    {
        DestroyWeaponDisplay(slot);
        m_abWeaponDisplayShown[slot] = false;
    }
}

void GHInterfaceCode_HUD::SetArmorAbility(uint32_t slot, uint32_t percent)
{
    if (!m_pInterface)
        return;
    const MXInterfaceValue value[2] = {UnsignedValue(slot), UnsignedValue(percent)};
    Send(m_pInterface, "SetArmorAbilityValue", value, 2);
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    // Missing settings count as not free, the same choice that GHCommandBindingTriple makes.
    const bool notFree = !settings || settings->m_eGamepadMode != GAMEPADMODE_FREE;
    const int32_t kind = GetActiveDeviceKind();
    // The percentage has been sent already. Only the binding labels of the local panel are held
    // back while the active device is neither of the two known kinds.
    if (slot == 0 && kind != 1 && kind != 2)
        return;
    // Only panel 0 can show a keyboard binding. The other panels are labelled as pads, whatever
    // their players use.
    const bool keyboard = slot == 0 && kind == 1;
    // The overdrive's binding; the second label belongs to no command and stays empty.
    std::string first;
    if (keyboard)
        GHKeyboardLabels(g_pKeyboardTranslator, GHINPUTCOMMAND_OVERDRIVE, &first, 1);
    tGHBindingLabel pad;
    std::string second;
    if (!keyboard && GHGamepadLabels(g_pGamepadTranslator, GHINPUTCOMMAND_OVERDRIVE, !notFree, &pad, 1))
    {
        first = pad.m_strKey;
        second = pad.m_strText;
    }
    const MXInterfaceValue info[5] = {UnsignedValue(slot), StringValue(first.c_str()),
                                      StringValue(second.c_str()), BoolValue(notFree), BoolValue(keyboard)};
    Send(m_pInterface, "SetArmorAbilityInfo", info, 5);
}

void GHInterfaceCode_HUD::ShowTimerCounter(bool show)
{
    // Sent only on a change, which matters because UpdateTimer calls this every frame, and mostly
    // with the same value.
    if (!m_pInterface || show == m_bTimerShown)
        return;
    m_bTimerShown = show;
    const MXInterfaceValue value = BoolValue(show);
    Send(m_pInterface, "ShowTimerCounter", &value, 1);
}

void GHInterfaceCode_HUD::SetTimerCounter(const char* icon, const char* text, const char* label)
{
    const MXInterfaceValue values[3] = {StringValue(icon), StringValue(text), StringValue(label)};
    Send(m_pInterface, "SetTimerCounter", values, 3);
}

void GHInterfaceCode_HUD::SetPlayerDead(uint32_t slot, bool dead)
{
    if (!m_pInterface || slot >= kSlots)
        return;
    GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    // The flag is stored in the overlay and shared with it. Without an overlay the stored state
    // reads as alive, so a death is sent on each call and a return to life is not sent at all.
    const bool stored = displays ? displays->m_abDead[slot] : false;
    if (dead == stored)
        return;
    if (displays)
        displays->m_abDead[slot] = dead;
    const MXInterfaceValue values[2] = {UnsignedValue(slot), BoolValue(dead)};
    Send(m_pInterface, "SetPlayerDead", values, 2);
}
