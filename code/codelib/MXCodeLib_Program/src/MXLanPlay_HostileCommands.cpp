#include "MXLanPlay_Impl.h"

#include "ProjectData/MXProjectData_Core_Font.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// A bid for the pickup that names whatever hero it is told, with this player's gold and run: what a
// peer forging a bid for another player's hero would send.
void MXLanPlay::RunBidCommand(MXWorld* world, const std::string& line)
{
    unsigned pickup = 0, hero = 0;
    char rest = 0;
    if (std::sscanf(line.c_str(), "bid %u %u %c", &pickup, &hero, &rest) != 2 ||
        hero >= MXActorEntry::kNoNetworkId)
    {
        Say("bid takes a pickup and a hero: '%s'", Printable(line).c_str());
        return;
    }
    MXActorEntry* actor = TriggeredActor(world, pickup);
    GHGameSession* game = GHGameSession::GetInstance();
    GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
    GHPlayerRunData* run =
        data ? data->m_ppRunData[game->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots] : nullptr;
    if (!actor || !run)
    {
        Say("no pickup %u to bid for", pickup);
        return;
    }
    GHActorTrigger_ItemPickupBid_Payload bid;
    bid.m_ulNetworkIdActorSender = static_cast<uint16_t>(hero);
    bid.m_iHeroGold = static_cast<int32_t>(std::min<uint32_t>(run->m_iGold, INT32_MAX));
    bid.m_fHeroHealth = 100.0f;
    bid.m_fCostModifier = 1.0f;
    bid.m_pPlayerRunData = static_cast<GHPlayerRunData*>(
        MXReflectionInterface::GetInstance()->Clone(run, GHPlayerRunData::GetReflectedDataType()));
    // Our own hero waits for the answer, as when it bids itself.
    if (MXActorEntry* own = game->GetPlayer(-1, false); own && own->m_usNetworkId == hero)
        if (auto* code = own->GetActorCode<GHActorCode_Hero>())
            code->NoteBidSent(static_cast<uint16_t>(pickup));
    actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_ItemPickupBid>()->Fire(
        &bid, GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType());
    Say("bid for pickup %u as hero %u", pickup, hero);
}

// What only the host may send, sent by whoever runs the command: a client's must be refused by the host.
// "start" puts the mission state on the peers, "mission" names the mission they are to play.
void MXLanPlay::SendHostOnly(bool start)
{
    GHGameSession* game = GHGameSession::GetInstance();
    if (!game || !game->GetCoopSession().GetNetworkSession())
    {
        Say("no session to send to");
        return;
    }
    if (start)
    {
        GHGameSession_Datagram_S2P_AddGameState state;
        state.m_strGameState = "game_mission";
        game->GetCoopSession().SendToAllPeers(
            &state, GHGameSession_Datagram_S2P_AddGameState::GetReflectedDataType());
        Say("sent a mission start");
        return;
    }
    GHGameSession::tMissionList missions;
    if (!game->DetermineValidMissions(missions, false) || missions.empty())
    {
        Say("no mission to send");
        return;
    }
    GHGameSession_Datagram_S2P_MissionStarted started;
    started.m_pMission = missions.front().get();
    game->GetCoopSession().SendToAllPeers(&started,
                                          GHGameSession_Datagram_S2P_MissionStarted::GetReflectedDataType());
    started.m_pMission = nullptr; // the list's, not the datagram's
    Say("sent a mission choice");
}

// ---- a hostile peer: requests with forged fields through the real session, and the records a test
// compares before and after them.
template <typename TTrigger, typename TPayload>
void MXLanPlay::ForgeTrigger(MXWorld* world, unsigned id, TPayload& payload, const char* what)
{
    MXActorEntry* actor = TriggeredActor(world, id);
    if (!actor)
    {
        Say("no actor %u to forge %s at", id, what);
        return;
    }
    MXActorTrigger* trigger = actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<TTrigger>();
    // An honest program keeps back what the owner would refuse; a hostile one sends it all the same.
    auto* dispatcher = static_cast<MXWorldComponent_NetworkTriggerDispatcher*>(
        world->GetWorldCode(*MXWorldComponent_NetworkTriggerDispatcher::GetStaticType()));
    if (actor->IsReplica() && dispatcher)
        dispatcher->QueueTriggerEvent(actor->m_usNetworkId, &payload, trigger->m_pTriggerType,
                                      TPayload::GetReflectedDataType());
    else
        trigger->Fire(&payload, TPayload::GetReflectedDataType());
    Say("forged %s at actor %u", what, id);
}

void MXLanPlay::RunHostileCommand(MXWorld* world, const std::string& line)
{
    GHGameSession* game = GHGameSession::GetInstance();
    unsigned id = 0, player = 0, kill = 0, count = 0;
    long gold = 0;
    char amount[32] = {}, health[32] = {};
    char rest = 0;
    if (line == "ledger")
        SayLedger(world);
    else if (std::sscanf(line.c_str(), "forge damage %u %31s %u %u %c", &id, amount, &player, &kill, &rest) ==
             4)
    {
        GHActorTrigger_TakeDamage_Payload hit;
        hit.m_fAmount = std::strtof(amount, nullptr);
        hit.m_uiPlayerIndex = player;
        hit.m_bKillMob = kill != 0;
        ForgeTrigger<GHActorTrigger_TakeDamage>(world, id, hit, "damage");
    }
    else if (std::sscanf(line.c_str(), "forge contact %u %c", &id, &rest) == 1)
    {
        // Our hero coming into the actor's trigger, wherever the two stand.
        MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        MXActorTrigger_TriggerShapeContact_Payload contact;
        contact.m_pActorA = TriggeredActor(world, id);
        contact.m_pActorB = hero;
        contact.m_ulNetworkIdActorA = static_cast<uint16_t>(std::min(id, 0xFFFFu));
        contact.m_ulNetworkIdActorB = hero ? hero->m_usNetworkId : MXActorEntry::kNoNetworkId;
        contact.m_ulData = MXActorTrigger_TriggerShapeContact_Payload::kEnter;
        ForgeTrigger<MXActorTrigger_TriggerShapeContact>(world, id, contact, "a contact");
    }
    else if (std::sscanf(line.c_str(), "forge invulnerable %u %c", &id, &rest) == 1)
    {
        GHActorTrigger_SetInvulnerable_Payload guard;
        guard.m_bActive = true;
        ForgeTrigger<GHActorTrigger_SetInvulnerable>(world, id, guard, "invulnerability");
    }
    else if (std::sscanf(line.c_str(), "forge victory %u %c", &id, &rest) == 1)
    {
        GHActorTrigger_StartVictory_Payload victory;
        victory.m_usPlayerNetworkId = static_cast<uint16_t>(id);
        ForgeTrigger<GHActorTrigger_StartVictory>(world, id, victory, "victory");
    }
    else if (std::sscanf(line.c_str(), "forge gold %u %ld %c", &id, &gold, &rest) == 2)
    {
        GHActorTrigger_GainSalvage_Payload gain;
        gain.m_fAmount = static_cast<float>(gold);
        gain.m_eType = GHPICKUPTYPE_SALVAGE;
        ForgeTrigger<GHActorTrigger_GainSalvage>(world, id, gain, "gold");
    }
    else if (std::sscanf(line.c_str(), "forge transaction %u %ld %c", &id, &gold, &rest) == 2)
    {
        GHActorTrigger_ItemPickupTransaction_Payload sale;
        sale.m_iCost = static_cast<int32_t>(std::clamp<long>(gold, 0, INT32_MAX));
        sale.m_ePickupTypeCost = GHPICKUPTYPE_SALVAGE;
        ForgeTrigger<GHActorTrigger_ItemPickupTransaction>(world, id, sale, "a sale");
    }
    else if (std::sscanf(line.c_str(), "forge status %u %ld %31s %c", &id, &gold, health, &rest) == 3)
    {
        MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
        if (!session)
        {
            Say("no session to forge a status in");
            return;
        }
        GHGameSession_Datagram_P2S_PlayerHealthChanged status =
            game->GetCoopSession().GetPlayerStatus(game->GetLocalPlayerIndex());
        status.m_ulPlayerIndex = game->GetLocalPlayerIndex();
        status.m_usNetworkId = static_cast<uint16_t>(std::min(id, 0xFFFFu));
        status.m_ulGold = static_cast<uint32_t>(std::clamp<long>(gold, 0, UINT32_MAX));
        status.m_fHealth = std::strtof(health, nullptr);
        status.m_fCurrentMaxHealth = std::max(status.m_fCurrentMaxHealth, status.m_fHealth);
        session->SendDatagram(nullptr, &status,
                              GHGameSession_Datagram_P2S_PlayerHealthChanged::GetReflectedDataType(), 2);
        Say("forged a status naming hero %u", id);
    }
    else if (char name[kLongestCommand + 1] = {};
             std::sscanf(line.c_str(), "forge class %200s %c", name, &rest) == 1)
    {
        // A player picks its own class: what a client may tell, the ground a buzzsaw request stands on.
        GHProjectData_HeroClass* heroClass = GHProjectData_HeroClass::FindByName(name);
        if (!heroClass || !game)
        {
            Say("no hero class '%s'", Printable(name).c_str());
            return;
        }
        game->GetCoopSession().SetPlayerHeroClass(game->GetLocalPlayerIndex(), heroClass, true);
        Say("told the class %s", heroClass->m_strName.c_str());
    }
    else if (float up = 0.0f; std::sscanf(line.c_str(), "forge buzzsaw %u %f %c", &count, &up, &rest) == 2 &&
                              count <= 1000 && std::isfinite(up))
    {
        MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
        const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        if (!session || !hero)
        {
            Say("no session or hero to forge a buzzsaw for");
            return;
        }
        GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill skill;
        skill.m_vPosition = hero->m_vPosition + MXVector3(0.0f, 0.0f, 151.0f + up);
        skill.m_usOwningPlayer = hero->m_usNetworkId;
        if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
            config && config->m_pAbilities)
            skill.m_pPrefab = config->m_pAbilities->m_pBuzzsawPrefab;
        for (unsigned i = 0; i < count; ++i)
            session->SendDatagram(
                nullptr, &skill,
                GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill::GetReflectedDataType(), 2);
        Say("forged %u buzzsaw requests %.0f above the hero's", count, up);
    }
    else if (std::sscanf(line.c_str(), "forge bars %u %c", &count, &rest) == 1 && count <= 5000)
    {
        MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
        if (!session)
        {
            Say("no session to forge health bars in");
            return;
        }
        for (unsigned i = 0; i < count; ++i)
        {
            GHGameSession_Datagram_P2P_CreateHealthBar bar;
            bar.m_strId = std::to_string(i);
            bar.m_fScale = 1.0f;
            bar.m_uiMaxHP = 100;
            bar.m_strName = "forged";
            session->SendDatagram(nullptr, &bar,
                                  GHGameSession_Datagram_P2P_CreateHealthBar::GetReflectedDataType(), 2);
        }
        Say("forged %u health bars", count);
    }
    else if (std::sscanf(line.c_str(), "forge intro %u %c", &count, &rest) == 1 && count <= 100)
    {
        // The movie of the first boss introduction zone of our world: one the peers' zones play too.
        MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
        const GHActorCode_BossIntroTrigger* zone = nullptr;
        if (world)
            for (MXActorEntry* actor : world->GetAllActors())
                if (!zone && actor)
                    zone = actor->GetActorCode<GHActorCode_BossIntroTrigger>();
        if (!session || !zone || !zone->m_pInterfaceTemplate)
        {
            Say("no session or boss introduction zone to forge an introduction from");
            return;
        }
        GHGameSession_Datagram_S2P_SendBossCutscene intro;
        intro.m_strBossName = zone->m_pInterfaceTemplate->m_strName;
        for (unsigned i = 0; i < count; ++i)
            session->SendDatagram(nullptr, &intro,
                                  GHGameSession_Datagram_S2P_SendBossCutscene::GetReflectedDataType(), 2);
        Say("forged %u boss introductions", count);
    }
    else if (std::sscanf(line.c_str(), "forge shots %u %c", &count, &rest) == 1 && count <= 200)
    {
        // Full batches of the hero's bullet from our hero, high above it, all at once.
        MXPlatformNetworkSession* session = game ? game->GetCoopSession().GetNetworkSession() : nullptr;
        const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("projectile_hero");
        auto* bullet = GHProjectData_Projectile::FindByName("sample_bullet");
        if (!session || !hero || !prefab || !bullet)
        {
            Say("no session, hero or bullet to forge shots with");
            return;
        }
        GHWorld_ProjectileShotData shot;
        shot.m_pProjectilePrefab = prefab;
        shot.m_shotData.m_pProjectile = bullet;
        shot.m_vPosition = hero->m_vPosition + MXVector3(0.0f, 0.0f, 2000.0f);
        for (unsigned b = 0; b < count; ++b)
        {
            GHNetwork_CreateProjectileShot_P2P batch;
            for (uint32_t i = 0; i < GHNetwork_CreateProjectileShot_P2P::kMaxEntries; ++i)
                batch.m_apRequests.push_back(GHCreateProjectileShotEntry(hero->m_usNetworkId, shot));
            session->SendDatagram(nullptr, &batch, GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType(),
                                  2);
        }
        Say("forged %u batches of shots", count);
    }
    else if (std::sscanf(line.c_str(), "forge players %u %c", &count, &rest) == 1 && count <= 1000)
    {
        for (unsigned i = 0; i < count && game; ++i)
            game->GetCoopSession().SendRequestPlayers();
        Say("forged %u requests for the players", count);
    }
    else if (char mesh[kLongestCommand + 1] = {};
             std::sscanf(line.c_str(), "forge debris %200s %u %c", mesh, &count, &rest) == 2 && count <= 100)
    {
        const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
        MXProjectData_Core_Raw_RenderShapeMesh* shape =
            MXProjectData_Core_Raw_RenderShapeMesh::FindByName(mesh);
        if (!game || !shape)
        {
            Say("no session or no mesh '%s' to forge a broken prop of", Printable(mesh).c_str());
            return;
        }
        const MXVector3 at = hero ? hero->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
        for (unsigned i = 0; i < count; ++i)
            game->SendSpawnDestructible(at, MXMatrix3x3(), MXVector3(0.0f, 0.0f, 100.0f), shape);
        Say("forged %u broken props", count);
    }
    else if (char prefab[kLongestCommand + 1] = {};
             std::sscanf(line.c_str(), "forge trigger %200s %31s %c", prefab, amount, &rest) == 2)
    {
        // An actor of ours whose trigger its replicas are told is of any size: its build record is written
        // as it is made, so the prefab's own record says that size for the while.
        auto* data = MXProjectData_Core_Raw_ActorPrefab::FindByName(prefab);
        MXActorComponent_TriggerShape* record = nullptr;
        for (MXProjectData_Core_Raw_ActorComponent* component :
             data ? data->m_apComponents : MXArray<MXProjectData_Core_Raw_ActorComponent*>())
            if (component && component->m_pData &&
                component->m_pDataType == MXActorComponent_TriggerShape::GetReflectedDataType())
                record = static_cast<MXActorComponent_TriggerShape*>(component->m_pData);
        if (!record || !world)
        {
            Say("no prefab with a trigger named '%s'", Printable(prefab).c_str());
            return;
        }
        const float own = record->m_fTriggerRadius;
        record->m_fTriggerRadius = std::strtof(amount, nullptr);
        const int32_t authority = ACTOR_NETWORK_AUTHORITY;
        MXActorEntry* actor = world->CreateActor(data, nullptr, nullptr, true, &authority, false);
        const float told = record->m_fTriggerRadius;
        record->m_fTriggerRadius = own;
        if (!actor)
        {
            Say("cannot make '%s'", Printable(prefab).c_str());
            return;
        }
        Say("forged actor %u with trigger radius %g", actor->m_usNetworkId, static_cast<double>(told));
    }
    else
        Say("unknown forgery '%s'", Printable(line).c_str());
}

void MXLanPlay::SayLedger(MXWorld* world)
{
    GHGameSession* game = GHGameSession::GetInstance();
    GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
    if (!game || !data)
    {
        Say("no ledger");
        return;
    }
    for (uint32_t slot = 0; slot < GHPlayerData::kPlayerSlots; ++slot)
    {
        const GHPlayerRunData* run = data->m_ppRunData[slot];
        if (!run)
            continue;
        Say("ledger slot %u hero %u gold %lld health %.1f", slot,
            static_cast<unsigned>(game->GetCoopSession().GetPlayerStatus(slot).m_usNetworkId),
            static_cast<long long>(run->m_iGold), run->m_fHealth);
    }
    MXActorEntry* hero = game->GetPlayer(-1, false);
    const auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    if (code)
        Say("ledger own hero health %.1f invulnerable %d", code->m_fHealth, code->m_bInvulnerable ? 1 : 0);
    const GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    Say("ledger %zu health bars", displays ? displays->GetEnemyHealthBars().size() : size_t{0});
    Say("ledger %zu actors", world ? world->GetAllActors().size() : size_t{0});
}

void MXLanPlay::Interact(MXWorld* world, unsigned id, unsigned hero)
{
    MXActorEntry* actor = world && id < MXActorEntry::kNoNetworkId
                              ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                              : nullptr;
    auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (!triggers || hero >= MXActorEntry::kNoNetworkId)
    {
        Say("no actor %u to interact with as %u", id, hero);
        return;
    }
    GHActorTrigger_ActivateInterface_Payload activation;
    activation.m_usTriggeringActor = static_cast<uint16_t>(hero);
    triggers->GetTrigger<GHActorTrigger_ActivateInterface>()->Fire(
        &activation, GHActorTrigger_ActivateInterface_Payload::GetReflectedDataType());
    Say("interacted with %u as %u", id, hero);
}
