// The program's entry.
#include "Foundation/MXError.h"
#include "PlatformSDL/MXFatalErrorBox_SDL.h"
#include "TypeManager/MXTypeManager.h"

#include <cstdio>

int main(int, char**)
{
    MXInstallFatalErrorBox_SDL();

    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    types->Validate();
    std::printf("Kelvaran: %u registered types\n", types->GetTypeCount());
    for (uint32_t i = 0; i < types->GetTypeCount(); ++i)
        std::printf("  %s\n", types->GetTypeByIndex(i)->m_strName.c_str());
    return 0;
}
