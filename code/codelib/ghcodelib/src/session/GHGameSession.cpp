#include "session/GHGameSession.h"

#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSessionDatagrams.h"


MX_IMPLEMENT_TYPE(GHGameSession, MXProcess)

GHGameSession::GHGameSession() : m_pStorage(std::make_unique<GHProfileStorage>())
{
    // Declared before any network session can lock network type registration.
    GHDeclareGameSessionDatagramTypes();
    GHDeclarePlayerDataTypes();
    m_pStorage->EnsureObjects();
    m_pStorage->RequestProfileLoad();
    m_pStorage->WaitForProfileLoad();
}

GHGameSession::~GHGameSession() = default;

void GHGameSession::OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument)
{
    m_pStorage->EnsureObjects();
    m_ulLocalPlayerIndex = 0;
    MXProcess::OnAttachInstance(instance, argument);
}

bool GHGameSession::OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance)
{
    m_pStorage->DeleteObjects();
    return MXProcess::OnDetachInstance(instance);
}

void GHGameSession::Update()
{
    m_pStorage->Update();
}
