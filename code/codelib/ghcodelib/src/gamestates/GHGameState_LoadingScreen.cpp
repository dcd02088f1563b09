/*
 * Covers the load of a mission: it puts up the loading movie, asks for the render data, follows
 * the loader's queue and leaves when this machine and, if it has to wait for them online, the
 * other players are ready. OnUpdate is a chain of gates passed in order: the fade at rest, the
 * host's world state present on a client, the requests made once, the loader idle. Online, reports
 * and datagrams are repeated at a fixed period while waiting. One flag from the screen's button
 * decides between starting and aborting.
 */
#include "Audio/MXAudioInterface.h"
#include "Foundation/MXRandom.h"
#include "Interface/MXInterfaceProcess.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHCameras.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_Interface.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <algorithm>

namespace
{
// True when the loader is idle; pending is the number of queued loads otherwise.
bool GHQueryPendingLoads(uint32_t& pending)
{
    // Zeroed first, so a missing resource system reads as idle with nothing queued.
    pending = 0;
    MXResourceSystem_RefImpl* resources = MXResourceSystem_RefImpl::GetInstance();
    return !resources || resources->IsLoaderIdle(pending);
}
} // namespace

GHGameState_LoadingScreen::~GHGameState_LoadingScreen()
{
    delete m_pCode;
}

void GHGameState_LoadingScreen::OnEnter()
{
    m_bLoadingStarted = false;
    delete m_pCode;
    m_pCode = new GHInterfaceCode_LoadingScreen();
    if (MXInterfaceProcess* interfaces = MXInterfaceProcess::GetInstance())
        m_pMovie = interfaces->CreateInterface(GHInterfaceCode_LoadingScreen::kMovieName, 0, 1, nullptr, 0);
    m_pCode->SetInterface(m_pMovie);
    m_pCode->SetProgress(0);
    GHGameSession* session = GHGameSession::GetInstance();
    if (session && session->GetSelectedMission() && !m_bAutoContinue)
        m_pCode->SetMission(session->GetSelectedMission()->m_ulDifficulty);
    // The tip is drawn on the first update that has a session, not here.
    m_bShowTip = true;
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeSpeed = 1.0f;
        effects->m_fFadeDelay = 0.0f;
    }
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        audio->VolumeGroupFadeOut("FX", 0.0f, 0);
}

void GHGameState_LoadingScreen::OnExit()
{
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        audio->VolumeGroupFadeIn("FX", 1.0f, 1.0f, 0);
    // Unregisters it from the world's camera, if that is still there.
    m_pCamera.reset();
    if (m_pCode)
        m_pCode->ShowTip(false);
    // The screen takes its movie out of the interface system as it goes.
    delete m_pCode;
    m_pCode = nullptr;
    m_pMovie = nullptr;
}

bool GHGameState_LoadingScreen::HandleInput(MXInputState* input)
{
    if (m_pCode)
        m_pCode->HandleInput(input);
    return false;
}

uint32_t GHGameState_LoadingScreen::ComputeProgress(uint32_t initial, uint32_t pending)
{
    // No baseline, or a queue that has grown past it, shows as 100 and not as a negative share.
    // With initial 40, 10 pending gives (1 - 0.25) * 100 = 75, and 50 pending gives 100.
    if (initial == 0 || initial < pending)
        return 100;
    const float done = (1.0f - static_cast<float>(pending) / static_cast<float>(initial)) * 100.0f;
    return static_cast<uint32_t>(std::min(std::max(done, 0.0f), 100.0f));
}

void GHGameState_LoadingScreen::PlaceCamera()
{
    MXWorld* world = GHGetActiveWorld();
    GHGameSession* session = GHGameSession::GetInstance();
    // OnUpdate calls this each time because the world or the starting location may come later;
    // once a camera exists it does nothing.
    if (m_pCamera || !world || !session)
        return;
    const uint32_t local = session->GetLocalPlayerIndex();
    const GHCoopSession& coop = session->GetCoopSession();
    if (local >= GHGameSession::kPlayerSlots || !coop.HasStartingLocation(local))
        return;
    MXWorldComponent_Camera* cameras = GHGetWorldCameras(world);
    if (!cameras)
        return;
    // m_pCamera keeps ownership and the world's camera component is given a bare pointer, so the
    // camera must live until OnExit resets it.
    m_pCamera = std::make_unique<GHCamera_LoadingScreen>();
    m_pCamera->m_vAnchor = coop.GetStartingLocation(local);
    cameras->RegisterCamera(m_pCamera.get(), 0.0f);
}

void GHGameState_LoadingScreen::ShowRandomTip()
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type =
        reflection ? reflection->FindDataType("GHProjectData_LoadingScreenTips") : nullptr;
    if (!type)
        return;
    std::vector<void*> tips;
    reflection->GetXRefObjectsOfType(tips, type, false);
    if (tips.empty())
        return;
    // With 5 tips the bounds are 0 and 4. The empty list has returned already, as its last index
    // would be -1.
    const int32_t last = static_cast<int32_t>(tips.size()) - 1;
    const int32_t drawn = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0, last);
    const auto* tip = static_cast<const GHProjectData_LoadingScreenTips*>(tips[static_cast<size_t>(drawn)]);
    m_pCode->SetTip(tip->m_strName.c_str());
    m_pCode->ShowTip(true);
}

void GHGameState_LoadingScreen::WarmUpRenderData()
{
    // Everything the world may draw is asked for in one go, so the first frames after the screen do not
    // stall on loads.
    MXRequestPawnRenderData();
}

void GHGameState_LoadingScreen::AbortToMainMenu()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
    {
        session->SetAbortingMission(true);
        session->FinishMission(false, 0.0f, 0.0f, true);
    }
    MXGameState* menu = CloneStateDefinition("interface_mainmenu");
    // Popping the stack ends this state: it must outlive its own update.
    const MXRefPtr<MXGameState> keep(this);
    MXGameStateManager* states = GetManager();
    states->PopUntil(nullptr);
    states->AddStateToStack(menu, false);
}

void GHGameState_LoadingScreen::Leave()
{
    // The previous state is passed here, not this one as in the tutorial. m_pNext is reset only
    // after the switch has received the pointer, since resetting it first would pass null.
    SwitchStateWithFade(m_pNext.get(), 3.0f, -1.0f, GetManager()->GetPreviousState());
    m_pNext.reset();
}

void GHGameState_LoadingScreen::OnUpdate(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || !m_pCode)
        return;
    GHCoopSession& coop = session->GetCoopSession();
    const bool online = coop.GetNetworkSession() != nullptr;
    const bool host = coop.IsHost();

    // Camera and tip come before the fade check, so they can be in place while the screen is still
    // fading.
    PlaceCamera();
    if (m_bShowTip)
    {
        m_bShowTip = false;
        ShowRandomTip();
    }
    GHRenderEffects* effects = GHRenderEffects::GetInstance();
    // Loading waits for the fade to come to rest. OnEnter itself sets a speed of 1.0, so updates
    // stop here until that is back at zero.
    if (effects && effects->m_fFadeSpeed != 0.0f)
        return;

    MXWorld* world = GHGetActiveWorld();
    if (world && !world->HasAuthority() && !world->IsWorldStateReady())
    {
        // A client whose world waits for the host's: it only waits, and may give up. Once the host's world
        // is in, the client loads and reports like any peer.
        m_fWaitTimer += dt;
        if (m_fWaitTimer > kClientTimeout)
            m_pCode->ShowButton("str_Cancel", true);
        if (m_pCode->m_iCancelRequested)
            AbortToMainMenu();
        return;
    }

    if (!m_bLoadingStarted)
    {
        // A client asks to be waited for before it starts its own loads.
        if (online && !host)
        {
            GHGameSession_Datagram_P2S_ShouldWaitForLoad wait;
            coop.SendToAllPeers(&wait, GHGameSession_Datagram_P2S_ShouldWaitForLoad::GetReflectedDataType());
        }
        m_bLoadingStarted = true;
        WarmUpRenderData();
        m_ulInitialPending = 0;
        // The count taken right after the requests is the base that ComputeProgress measures
        // against. Returning here leaves the idle test to the next update.
        GHQueryPendingLoads(m_ulInitialPending);
        return;
    }

    uint32_t pending = 0;
    // Each update with loads pending puts the timer back to zero, so a slow load does not use up
    // the timeout for waiting on others.
    if (!GHQueryPendingLoads(pending))
        m_fWaitTimer = 0.0f;
    else
    {
        if (!online)
        {
            if (m_bAutoContinue)
            {
                m_ulProgress = ComputeProgress(m_ulInitialPending, pending);
                m_pCode->SetProgress(m_ulProgress);
                Leave();
                return;
            }
            m_pCode->ShowButton("str_Play", true);
        }
        // A negative timer reports at once; after that the report repeats once per kReportPeriod
        // for as long as the loader is idle and the state stays.
        if (m_fLoadedReportTimer < 0.0f || (m_fLoadedReportTimer += dt) >= kReportPeriod)
        {
            m_fLoadedReportTimer = 0.0f;
            if (host)
                coop.SetHostLoadingDone();
            coop.SendServerLoadingFinished();
        }
        // The same flag answers for Play offline and for Cancel online.
        const bool pressed = m_pCode->m_iCancelRequested != 0;
        // Offline only the button leaves. Online, a host's press starts without the missing
        // players, while a client's press falls through to the abort below unless everyone is
        // loaded or nobody has to be waited for.
        const bool leave =
            online ? (!m_bWaitForAllPlayers || coop.AreAllPlayersLoaded() || (host && pressed)) : pressed;
        if (leave)
        {
            if (online && host)
            {
                GHGameSession_Datagram_S2P_AllPlayersLoaded loaded;
                coop.SendToAllPeers(&loaded,
                                    GHGameSession_Datagram_S2P_AllPlayersLoaded::GetReflectedDataType());
            }
            else if (online)
                coop.ResetLoadingFinishedFlags();
            Leave();
        }
        else if (online && !host && pressed)
        {
            AbortToMainMenu();
            return;
        }
        else if (online)
        {
            m_pCode->SetText("str_wait_for_all_players");
            m_fResendTimer += dt;
            if (m_fResendTimer >= kReportPeriod)
            {
                m_fResendTimer = 0.0f;
                GHGameSession_Datagram_P2S_ShouldWaitForLoad wait;
                coop.SendToAllPeers(&wait,
                                    GHGameSession_Datagram_P2S_ShouldWaitForLoad::GetReflectedDataType());
            }
            m_fWaitTimer += dt;
            if (m_fWaitTimer > (host ? kHostTimeout : kClientTimeout))
                m_pCode->ShowButton("str_Cancel", host);
        }
    }
    // Loads that were queued only after the baseline was taken set it now: a base of 0 with 12
    // pending becomes 12 and shows 0, not 100.
    if (m_ulInitialPending == 0)
        m_ulInitialPending = pending;
    m_ulProgress = ComputeProgress(m_ulInitialPending, pending);
    m_pCode->SetProgress(m_ulProgress);
}
