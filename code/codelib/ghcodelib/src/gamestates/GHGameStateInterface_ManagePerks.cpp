#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_ManagePerks.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHGameSession.h"

namespace
{
// Whether the local player's current class has a level left to claim.
bool GHLocalPlayerHasPicks()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    return data && data->GetCharacterPerks(session->GetLocalPlayerIndex(), nullptr)->m_ulLevelUnclaimed > 0;
}
} // namespace

GHGameStateInterface_ManagePerks::~GHGameStateInterface_ManagePerks()
{
    delete m_pCode;
}

void GHGameStateInterface_ManagePerks::OnEnter()
{
    m_bLeaving = false;
    m_InputGate.Close();
    GHInterfaceManager::EnsureInstance();
    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_ManagePerks>(kDefinitionName);
    if (!m_pCode)
    {
        MXWarning("No interface definition '%s' - the perk screen cannot open", kDefinitionName);
        return;
    }
    m_pCode->SetRerollPerk(m_strLabel);
    m_pCode->SetHeroClass(m_strHeroClassName.empty()
                              ? nullptr
                              : GHProjectData_HeroClass::FindByName(m_strHeroClassName.c_str()));
    // The movie's "windowmessages" and "newperk_window" reach the screen.
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode);
}

void GHGameStateInterface_ManagePerks::OnUpdate(float)
{
    if (m_bLeaving)
        return;
    // Without its screen the state could never end: it hands back to the state below.
    if (!m_pCode)
    {
        m_bLeaving = true;
        Finish();
        return;
    }
    if (m_pCode->m_iAction != GHInterfaceCode_ManagePerks::ACTION_DONE)
        return;
    m_bLeaving = true;
    if (GHLocalPlayerHasPicks())
        if (MXGameState* next = CloneStateDefinition(kDefinitionName))
        {
            GetManager()->AddStateToStack(next, false);
            return;
        }
    Finish();
}

bool GHGameStateInterface_ManagePerks::HandleInput(MXInputState* input)
{
    GHHoldHeroesStill();
    // The key that accepted the last perk may still be down when the next screen opens.
    if (!m_pCode || !m_InputGate.Passes(input))
        return false;
    return m_pCode->HandleInput(input);
}

void GHGameStateInterface_ManagePerks::OnExit()
{
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->ResetTranslators();
    GHRemoveStateMovie(m_pCode, m_pMovie);
    m_pMovie = nullptr;
}
