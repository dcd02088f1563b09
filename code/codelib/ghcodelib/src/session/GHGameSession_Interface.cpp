// The game session's interface set-up: the font movie of the interface language.
#include "session/GHGameSession.h"

#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "projectdata/GHProjectData_Interface.h"

#include <string>

// Sets up the interface once per session: it picks the default font for the platform's language,
// then makes the two interface helpers the session owns.
void GHGameSession::InitInterface()
{
    if (m_bInterfaceSetUp)
        return;
    // Set before the work, so a later call returns at once even if no font was found this time.
    m_bInterfaceSetUp = true;
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    const tLocale language = services ? services->GetLanguage() : static_cast<tLocale>(0);
    const GHProjectData_FontMapping* mapping = GHProjectData_FontMapping::Choose(language);
    MXInterfaceSystem* interface = MXInterfaceProcess::GetInstance();
    if (mapping && interface)
        interface->SetDefaultFont((mapping->m_pInterface->m_strName + ".gfx").c_str());
    // Made only when no instance exists yet, so one created elsewhere stays in use and the member
    // is left unset.
    if (!GHInterfaceDynamicDisplays::GetInstance())
        m_pDynamicDisplays = std::make_unique<GHInterfaceDynamicDisplays>();
    if (!GHInterfaceTutorialMessages::GetInstance())
        m_pTutorialMessages = std::make_unique<GHInterfaceTutorialMessages>();
}
