/*
 * Engine process that owns the movie player manager, updates it and passes player calls on to it.
 * While it lives, the manager is also installed as the shared source of video frames.
 */
#include "Video/MXVideoProcess.h"

#include "Foundation/MXError.h"

MX_IMPLEMENT_TYPE(MXVideoProcess, MXProcess)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Video, MXResource)

namespace
{
// Both types are known by name before anything asks for them.
[[maybe_unused]] const bool s_bVideoTypesRegistered =
    (MXVideoProcess::GetStaticType(), MXResourcePlugin_Core_Video::GetStaticType(), true);
} // namespace

MXVideoProcess::MXVideoProcess() : m_pManager(std::make_unique<MXVideoPlayerManager_Theora>())
{
    if (!m_pManager->Initialize())
        MXFatalOn("Video", "Failed to initialize the video player manager");
    MXInterfaceVideoFrames::Install(m_pManager.get());
}

MXVideoProcess::~MXVideoProcess()
{
    // A different source installed since is left alone. Ours is withdrawn before Shutdown frees
    // its clips.
    if (MXInterfaceVideoFrames::Get() == m_pManager.get())
        MXInterfaceVideoFrames::Install(nullptr);
    m_pManager->Shutdown();
}

void MXVideoProcess::Update()
{
    UpdatePlayers();
    // Refreshed only here, so a player created between two updates shows in the flag after the
    // next one.
    m_bHasPlayers = GetPlayerCount() != 0;
}

void MXVideoProcess::UpdatePlayers()
{
    m_pManager->Update();
}

MXRefPtr<MXVideoPlayerInterface> MXVideoProcess::CreatePlayer(const char* name, int32_t ignored, bool draw)
{
    return m_pManager->CreatePlayer(name, ignored, draw);
}

uint32_t MXVideoProcess::GetPlayerCount()
{
    return m_pManager->GetPlayerCount();
}

MXVideoPlayerInterface* MXVideoProcess::GetPlayerByIndex(uint32_t index)
{
    return m_pManager->GetPlayerByIndex(index);
}
