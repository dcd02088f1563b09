// The anim graph of a test boss: the generic boss's states, each with the tasks its code spawns.
#pragma once

#include "GHAnimStateTestGraph.h"
#include "animstatecode/genericboss/GHAnimStateCode_GenericBoss.h"

class tBossStateGraph : public tAnimStateTestGraph
{
protected:
    // Appends to the shared definition, so it is called once, before a graph is built from it; a
    // second call would add every state again.
    void AddBossStates()
    {
        struct tState
        {
            const char* m_szName;
            // AddState calls this and dereferences the result to get the type.
            MXTypeInfo** (*m_pfnStatic)();
            int m_iTasks;
        };
        // Order matters for the first entry only: AddState makes it the default state when none is
        // set, so a boss starts from Idle.
        static const tState kStates[] = {
            {"Idle", &GHAnimStateCode_GenericBoss_Idle::GetStaticType, 1},
            {"Fall", &GHAnimStateCode_GenericBoss_Fall::GetStaticType, 1},
            {"AnimatedTurn", &GHAnimStateCode_GenericBoss_AnimatedTurn::GetStaticType, 1},
            {"Move", &GHAnimStateCode_GenericBoss_Move::GetStaticType, 1},
            {"Die", &GHAnimStateCode_GenericBoss_Die::GetStaticType, 2},
            {"MeleeAttack", &GHAnimStateCode_GenericBoss_MeleeAttack::GetStaticType, 4},
            {"RangedAttack", &GHAnimStateCode_GenericBoss_RangedAttack::GetStaticType, 4},
            {"ChargeAttack", &GHAnimStateCode_GenericBoss_ChargeAttack::GetStaticType, 4},
        };
        for (const tState& state : kStates)
            AddState(state.m_szName, state.m_pfnStatic, state.m_iTasks);
    }
};
