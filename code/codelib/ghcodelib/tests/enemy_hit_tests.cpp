// What a player's primary shot landing on an enemy does beyond the damage: the peers hear of it and the
// shooter's hero starts its manual-reload buff. Mob and boss are spawned in the session's real world beside
// a hero the session spawned; a client takes the host's word for its own hero only.
#include "GHHeroTestWorld.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actortrigger/GHActorTriggers.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHMobComponents.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{
class EnemyPrimaryHit : public HeroSpawn
{
public:
    void SetUp() override
    {
        HeroSpawn::SetUp();
        GHActorCode_GenericMob::GetStaticType();
        GHActorCode_GenericBoss::GetStaticType();
        m_pConfig->m_pPlayer->m_fManualReloadBuffDuration = 2.0f;
        m_Body.m_fHealth = 1000.0f;
        GHPlayerData* data = m_pSession->GetPlayerData();
        ASSERT_NE(data, nullptr);
        for (uint32_t slot = 0; slot < 2; ++slot)
            if (!data->m_ppRunData[slot])
                data->m_ppRunData[slot] = new GHPlayerRunData;
    }
    // A hero that can be buffed: the buff speeds up its secondary weapon's reload.
    void Arm(GHActorCode_Hero& hero)
    {
        hero.m_pSecondaryShotInfo = std::make_unique<GHWorld_ProjectileShotInfo>();
        hero.m_fManualReloadBuffTimer = 0.0f;
    }
    MXActorEntry* SpawnEnemy(MXTypeInfo** (*type)(), bool motion)
    {
        auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        prefab->m_strName = "enemy_hit_test";
        prefab->m_bRequiresNetworkReplication = false;
        prefab->m_apComponents.push_back(
            new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        prefab->m_apComponents.push_back(
            new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Trigger::GetStaticType()));
        if (motion)
            prefab->m_apComponents.push_back(
                new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Motion::GetStaticType()));
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode(*type());
        if (type == &GHActorCode_GenericBoss::GetStaticType)
            static_cast<GHActorCode_GenericBoss*>(code->m_pData)->m_pBody = &m_Body;
        prefab->m_apActorCode.push_back(code);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = MXVector3(600.0f, 0.0f, 0.0f);
        transform.UpdateTransforms();
        MXActorEntry* enemy =
            m_pGameLogic->GetWorld()->CreateActor(prefab.get(), &transform, nullptr, true, nullptr, false);
        m_apPrefabs.push_back(std::move(prefab));
        return enemy;
    }
    static void Shoot(MXActorEntry* enemy, uint32_t player, bool primary)
    {
        GHActorTrigger_TakeDamage_Payload payload;
        payload.m_fAmount = 5.0f;
        payload.m_uiPlayerIndex = player;
        payload.m_bIsPrimaryWeapon = primary;
        enemy->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &payload, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }

    GHMobComponent_Body m_Body;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab>> m_apPrefabs;
};
} // namespace

// On the host, a primary hit on a mob or a boss tells every peer which player landed it and buffs that
// player's hero; a secondary hit or a hit by no player does neither.
TEST_F(EnemyPrimaryHit, APrimaryHitOnAMobOrABossIsToldToThePeersAndBuffsTheShootersHero)
{
    GHCoopTestPeer joiner("joiner");
    GHCoopTestNetwork network(true, {&joiner}, nullptr);
    m_pSession->BecomeHost(&network);
    GHActorCode_Hero* hero = Spawn(0, MXVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    const struct
    {
        bool m_bBoss;
        uint32_t m_uiPlayer;
        bool m_bPrimary;
        bool m_bTold;
    } kCases[] = {{false, 0, true, true}, {false, 0, false, false}, {false, 4, true, false},
                  {true, 0, true, true},  {true, 0, false, false},  {true, 4, true, false}};
    for (const auto& entry : kCases)
    {
        SCOPED_TRACE(testing::Message() << (entry.m_bBoss ? "boss" : "mob") << " player " << entry.m_uiPlayer
                                        << " primary " << entry.m_bPrimary);
        MXActorEntry* enemy = entry.m_bBoss ? SpawnEnemy(&GHActorCode_GenericBoss::GetStaticType, true)
                                            : SpawnEnemy(&GHActorCode_GenericMob::GetStaticType, false);
        ASSERT_NE(enemy, nullptr);
        if (entry.m_bBoss)
        {
            ASSERT_TRUE(enemy->GetActorCode<GHActorCode_GenericBoss>()->m_bSetUp);
        }
        Arm(*hero);
        network.ClearSent();
        Shoot(enemy, entry.m_uiPlayer, entry.m_bPrimary);
        const auto told = network.SentTo<GHGameSession_Datagram_S2P_SendPrimaryWeaponHit>(nullptr);
        ASSERT_EQ(told.size(), entry.m_bTold ? 1u : 0u);
        if (entry.m_bTold)
        {
            EXPECT_EQ(told[0]->m_uiPlayerIndex, entry.m_uiPlayer);
        }
        EXPECT_FLOAT_EQ(hero->m_fManualReloadBuffTimer, entry.m_bTold ? 2.0f : 0.0f);
    }
    network.End();
}

// A client acts on the host's news of its own slot's hit; news of another slot, or the same news from a
// member who is not the host, buffs nothing here.
TEST_F(EnemyPrimaryHit, AClientBuffsItsOwnHeroOnlyOnTheHostsWordOfItsOwnSlot)
{
    GHCoopTestPeer host("host"), joiner("joiner");
    GHCoopTestNetwork network(false, {&host, &joiner}, &host);
    ASSERT_NO_FATAL_FAILURE(JoinInSlotOne(network, host));
    GHActorCode_Hero* own = Spawn(1, MXVector3(150.0f, 0.0f, 0.0f));
    ASSERT_NE(own, nullptr);
    const struct
    {
        bool m_bFromHost;
        uint8_t m_uiSlot;
        bool m_bBuffed;
    } kCases[] = {{true, 1, true}, {true, 0, false}, {true, 2, false}, {true, 200, false}, {false, 1, false}};
    for (const auto& entry : kCases)
    {
        SCOPED_TRACE(testing::Message() << entry.m_bFromHost << " slot " << int(entry.m_uiSlot));
        Arm(*own);
        GHGameSession_Datagram_S2P_SendPrimaryWeaponHit hit;
        hit.m_uiPlayerIndex = entry.m_uiSlot;
        network.Deliver(entry.m_bFromHost ? &host : &joiner, hit);
        EXPECT_FLOAT_EQ(own->m_fManualReloadBuffTimer, entry.m_bBuffed ? 2.0f : 0.0f);
    }
    m_pSession->DespawnPlayer(1);
    network.End();
}
