// Grants the profile's unlockables while the player plays: whenever the player data's counters change or
// a mission ends, the top-level unlockables not yet granted in this world are tested again at the end of
// that frame's update, and every met one is granted once and dropped from the list. Main thread only.
#pragma once

#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <vector>

class GHProjectData_TopLevelUnlockable;

class GHWorldCode_Unlockables final : public MXWorldCode
{
    MX_DECLARE_TYPE(GHWorldCode_Unlockables)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_Unlockables)

    // The active world's code re-tests at its next update; nothing without one.
    static void MarkForReevaluation();

    void Update_PostActorComponents(float dt) override;
    void Reevaluate();

    const std::vector<GHProjectData_TopLevelUnlockable*>& GetPending() const
    {
        return m_apPendingUnlockables;
    }
    bool IsReevaluationPending() const { return m_bReevaluate; }

private:
    void BuildUnlockableList();

    std::vector<GHProjectData_TopLevelUnlockable*> m_apPendingUnlockables; // not owned
    bool m_bListBuilt = false;
    bool m_bReevaluate = false;
};
