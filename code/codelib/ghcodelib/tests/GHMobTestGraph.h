// Walking mobs for the mob-state tests and benchmarks: the mob graph with every generic-mob state, and a
// mob assembled by hand in the navigation test world (transform, triggers, force weight, motion, graph,
// navigation and the mob's code), standing on the ground and bound to a graph of its own.
#pragma once

#include "GHAnimStateTestGraph.h"
#include "GHNavTestWorld.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "projectdata/GHMobComponents.h"

#include <memory>

class tMobTestGraph : public tAnimStateTestGraph
{
protected:
    tMobTestGraph()
    {
        struct tEntry
        {
            const char* m_szName;
            MXTypeInfo** (*m_pfnStatic)();
            int m_iTasks = 1;
        };
        static const tEntry kStates[] = {
            {"Idle", &GHAnimStateCode_GenericMob_Idle::GetStaticType},
            {"Move", &GHAnimStateCode_GenericMob_Move::GetStaticType},
            {"Patrol", &GHAnimStateCode_GenericMob_Patrol::GetStaticType},
            {"AnimatedTurn", &GHAnimStateCode_GenericMob_AnimatedTurn::GetStaticType},
            {"RailMove", &GHAnimStateCode_GenericMob_RailMove::GetStaticType},
            {"MeleeAttack", &GHAnimStateCode_GenericMob_MeleeAttack::GetStaticType, 4},
            {"RangedAttack", &GHAnimStateCode_GenericMob_RangedAttack::GetStaticType, 4},
            {"ChargeAttack", &GHAnimStateCode_GenericMob_ChargeAttack::GetStaticType, 4},
            {"HitStun", &GHAnimStateCode_GenericMob_HitStun::GetStaticType},
            {"Stagger", &GHAnimStateCode_GenericMob_Stagger::GetStaticType, 2},
            {"Die", &GHAnimStateCode_GenericMob_Die::GetStaticType},
            {"Jump", &GHAnimStateCode_GenericMob_Jump::GetStaticType, 3},
            {"PostJump", &GHAnimStateCode_GenericMob_PostJump::GetStaticType},
            {"Fall", &GHAnimStateCode_GenericMob_Fall::GetStaticType},
            {"ClimbLedge", &GHAnimStateCode_GenericMob_ClimbLedge::GetStaticType},
        };
        for (const tEntry& entry : kStates)
            AddState(entry.m_szName, entry.m_pfnStatic, entry.m_iTasks);
    }

public:
    // One mob's parts; the graph is the caller's to keep while the mob lives and to unbind before it goes.
    struct tTestMob
    {
        GHActorCode_GenericMob* m_pMob = nullptr;
        MXActorComponent_Object3D* m_pPosition = nullptr;
        MXActorComponent_Motion* m_pMotion = nullptr;
        GHActorComponent_ForceWeight* m_pWeight = nullptr;
        std::unique_ptr<MXAnimGraph> m_pGraph;
    };

protected:
    // A walking mob of the body and weapon at the position facing +x, on the ground, of weight class 1;
    // drawn with the mesh when one is given.
    tTestMob NewTestMob(tNavTestWorld& world, GHMobComponent_Body& body, GHMobComponent_Weapon& weapon,
                        const MXVector3& position, MXProjectData_Core_Raw_RenderShapeMesh* mesh = nullptr)
    {
        tTestMob made;
        tNavTestWorld::tActor& actor = world.NewActor(position);
        MXActorEntry* entry = actor.m_pEntry.get();
        if (mesh)
        {
            auto* shape = new MXActorComponent_MeshShape;
            entry->AddComponent(shape);
            shape->SetMesh(mesh, MXActorComponent_MeshShape::kAllSubMeshes);
        }
        entry->AddComponent(new MXActorComponent_Trigger);
        made.m_pWeight = new GHActorComponent_ForceWeight;
        made.m_pWeight->m_eWeightClass = GH_WEIGHTCLASS_1;
        entry->AddComponent(made.m_pWeight);
        made.m_pMotion = new MXActorComponent_Motion;
        made.m_pMotion->m_pPositionComponent = actor.m_pObject3D;
        made.m_pMotion->m_bOnGround = true;
        entry->AddComponent(made.m_pMotion);
        auto* graph = new MXActorComponent_AnimationGraph;
        entry->AddComponent(graph);
        auto* navigation = new GHActorComponent_Navigation;
        navigation->m_pPositionComponent = actor.m_pObject3D;
        entry->AddComponent(navigation);
        navigation->Init(nullptr, nullptr, nullptr, nullptr);
        made.m_pMob = new GHActorCode_GenericMob;
        made.m_pMob->m_pBody = &body;
        made.m_pMob->m_pWeapon = &weapon;
        made.m_pMob->m_pPosition = actor.m_pObject3D;
        entry->AddActorCode(made.m_pMob);
        made.m_pMob->Init_PostComponents(0);
        made.m_pMob->m_iStartupFrames = 0;
        made.m_pMob->m_fSpeedScale = 1.0f;
        made.m_pPosition = actor.m_pObject3D;
        made.m_pGraph.reset(m_Process.CreateAnimGraph(&m_Definition, entry));
        graph->m_pGraph = made.m_pGraph.get();
        return made;
    }
};
