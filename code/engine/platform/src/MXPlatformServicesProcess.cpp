/*
 * Passes the process's Update on to the platform services when they exist, and holds one job group
 * between construction and destruction.
 */
#include "Platform/MXPlatformServicesProcess.h"

#include "Framework/MXFramework.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformServices.h"

MX_IMPLEMENT_TYPE(MXPlatformServicesProcess, MXProcess)

MXPlatformServicesProcess::MXPlatformServicesProcess()
{
    // Held for the process's life; nothing of the platform runs in it.
    if (MXFramework* framework = MXFramework::GetInstance())
        m_ulJobGroup = framework->GetJobSystem()->AcquireJobGroup();
}

MXPlatformServicesProcess::~MXPlatformServicesProcess()
{
    MXFramework* framework = MXFramework::GetInstance();
    // Zero marks a group that was never acquired, as when no framework existed at construction,
    // and nothing is released then.
    if (framework && m_ulJobGroup != 0)
        framework->GetJobSystem()->ReleaseJobGroup(m_ulJobGroup);
    m_ulJobGroup = 0;
}

void MXPlatformServicesProcess::Update()
{
    if (MXPlatformServices* services = MXPlatformServices::GetInstance())
        services->Update();
}
