// A hero spawned by the game session into a real world of the game-logic process, from a prefab built
// here: transform, motion, triggers and effects, and the hero code with values of its own.
#pragma once

#include "GHCoopTestNetwork.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger.h"
#include "process/MXGameLogicProcess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include <gtest/gtest.h>

#include <memory>

// A real world of the game-logic process and a hero prefab built here: transform, motion, triggers and
// effects, and the hero code with values of its own.
class HeroSpawn : public GHGameSessionFixture
{
public:
    HeroSpawn() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        GHGameSessionFixture::SetUp();
        GHActorCode_Hero::GetStaticType();
        m_pConfig = std::make_unique<GHProjectData_GlobalConfig>();
        m_pWorldData = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
        m_pWorldData->m_strName = "hero_test_world";
        m_pWorldData->m_apWorldCode.push_back(
            new MXProjectData_Core_Raw_ActorWorldCode(*MXWorldComponent_TrailManager::GetStaticType()));
        m_pPrefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        m_pPrefab->m_strName = "hero_test";
        m_pPrefab->m_bRequiresNetworkReplication = false;
        for (const MXTypeInfo* type :
             {*MXActorComponent_Object3D::GetStaticType(), *MXActorComponent_Motion::GetStaticType(),
              *MXActorComponent_Trigger::GetStaticType(), *MXActorComponent_Effects::GetStaticType()})
            m_pPrefab->m_apComponents.push_back(new MXProjectData_Core_Raw_ActorComponent(type));
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode(*GHActorCode_Hero::GetStaticType());
        auto* values = static_cast<GHActorCode_Hero*>(code->m_pData);
        values->m_fMoveSpeed = 950.0f;
        values->m_fDefaultMaxHealth = 80.0f;
        m_pPrefab->m_apActorCode.push_back(code);
        m_pConfig->m_pPlayer->m_pDefaultPlayerPrefab = m_pPrefab.get();
        m_pGameLogic = std::make_unique<MXGameLogicProcess>();
        ASSERT_NE(m_pGameLogic->ActivateWorld("hero_test_world", nullptr), nullptr);
    }
    void TearDown() override
    {
        for (int32_t slot = 0; slot < 4; ++slot)
            m_pSession->DespawnPlayer(slot);
        m_pGameLogic.reset();
        GHGameSessionFixture::TearDown();
    }
    // The session joins the host's game and is given slot 1, which starts at (150, 0, 0).
    void JoinInSlotOne(GHCoopTestNetwork& network, GHCoopTestPeer& host)
    {
        m_pSession->JoinAsClient(&network);
        GHGameSession_Datagram_S2P_PlayerStartPosition start;
        start.m_ulIndex = 1;
        start.m_vPosition = MXVector3(150.0f, 0.0f, 0.0f);
        network.Deliver(&host, start);
        ASSERT_EQ(m_pSession->GetLocalPlayerIndex(), 1u);
    }
    GHActorCode_Hero* Spawn(uint32_t slot, const MXVector3& at)
    {
        m_pSession->GetCoopSession().SetStartingLocation(at, slot, false);
        m_pSession->SpawnPlayer(slot, nullptr, true);
        MXActorEntry* actor = m_pSession->GetPlayer(static_cast<int32_t>(slot), true);
        return actor ? actor->GetActorCode<GHActorCode_Hero>() : nullptr;
    }

    std::unique_ptr<GHProjectData_GlobalConfig> m_pConfig;
    std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> m_pWorldData;
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> m_pPrefab;
    std::unique_ptr<MXGameLogicProcess> m_pGameLogic;
};
