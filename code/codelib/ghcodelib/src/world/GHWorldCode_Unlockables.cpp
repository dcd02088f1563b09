/*
 * Grants unlockables to the player once their conditions hold, and tests them only on request.
 * MarkForReevaluation raises a flag on the active world's instance; the next
 * Update_PostActorComponents lowers it and runs Reevaluate. The first pass fills a pending list
 * through reflection, and later passes walk what is left, so this instance does not test a granted
 * unlockable again.
 */
#include "world/GHWorldCode_Unlockables.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHUnlockables.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

MX_IMPLEMENT_TYPE(GHWorldCode_Unlockables, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_Unlockables, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

void GHWorldCode_Unlockables::MarkForReevaluation()
{
    MXWorld* world = GHGetActiveWorld();
    // Without an active world, or without this code in it, the request is dropped.
    if (auto* code =
            world ? static_cast<GHWorldCode_Unlockables*>(world->GetWorldCode(*GetStaticType())) : nullptr)
        code->m_bReevaluate = true;
}

void GHWorldCode_Unlockables::Update_PostActorComponents(float)
{
    if (!m_bReevaluate)
        return;
    // The flag drops before the pass, so a mark made while grants are being applied survives and
    // starts another pass on the next update.
    m_bReevaluate = false;
    Reevaluate();
}

void GHWorldCode_Unlockables::BuildUnlockableList()
{
    std::vector<void*> objects;
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetXRefObjectsOfType(objects, GHProjectData_TopLevelUnlockable::GetReflectedDataType(),
                                         false);
    for (void* object : objects)
        m_apPendingUnlockables.push_back(static_cast<GHProjectData_TopLevelUnlockable*>(object));
    m_bListBuilt = true;
}

void GHWorldCode_Unlockables::Reevaluate()
{
    if (!m_bListBuilt)
        BuildUnlockableList();
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* player = session ? session->GetPlayerData() : nullptr;
    if (!player)
        return;
    // The iterator moves by increment or by erase, not both: with A, B, C pending and only B
    // holding, erasing B yields C, which is tested next.
    for (auto it = m_apPendingUnlockables.begin(); it != m_apPendingUnlockables.end();)
    {
        const GHProjectData_TopLevelUnlockable* unlockable = *it;
        // Conditions without data do not count; the first failing one ends the test.
        if (!unlockable->ConditionsWithDataHold())
        {
            ++it;
            continue;
        }
        for (const GHProjectData_UnlockCondition* condition : unlockable->m_apUnlockConditions)
            if (const GHUnlockCondition* test = condition ? condition->GetCondition() : nullptr)
                for (const GHProjectData_Unlockable* grant : test->m_apUnlocks)
                    if (grant)
                        grant->Apply(*player);
        it = m_apPendingUnlockables.erase(it);
    }
}
