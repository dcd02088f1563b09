// What the session tells the other peers for the rest of the game (states to push, the boss's cut-scene,
// pickups, destructibles, weapons) and the leader player it names; offline each send does nothing.
#include "session/GHGameSession.h"

#include "Foundation/MXError.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXQuaternion.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "actor/MXActorEntry.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSessionDatagrams.h"

template <typename T> void GHGameSession::SendToAllPeers(const T& datagram)
{
    m_pCoop->SendToAllPeers(&datagram, T::GetReflectedDataType());
}

void GHGameSession::SendAddGameState(uint16_t actorId, const MXProjectData_Core_GameState* definition,
                                     bool fadeAndTeardown)
{
    if (!definition || !m_pCoop->GetNetworkSession())
        return;
    GHGameSession_Datagram_S2P_AddGameState datagram;
    datagram.m_usActorId = actorId;
    datagram.m_strGameState = definition->m_strName;
    datagram.m_bFadeAndTeardown = fadeAndTeardown;
    datagram.m_bReinit = false;
    datagram.m_bKeepCurrent = true;
    SendToAllPeers(datagram);
}

void GHGameSession::SendBossCutscene(const std::string& name)
{
    GHGameSession_Datagram_S2P_SendBossCutscene datagram;
    datagram.m_strBossName = name;
    SendToAllPeers(datagram);
}

void GHGameSession::SendUpgradePickedUp(const std::string& icon)
{
    GHGameSession_Datagram_S2P_SendUpgradePickedUp datagram;
    datagram.m_strIcon = icon;
    m_pCoop->SendPurchaseNews(&datagram,
                              GHGameSession_Datagram_S2P_SendUpgradePickedUp::GetReflectedDataType());
}

void GHGameSession::SendJackpodBought()
{
    // The item's id is never filled: receivers hide every slot's offer, whichever it was.
    GHGameSession_Datagram_S2P_SendJackpodBought datagram;
    datagram.m_usItemNetworkID = 0;
    m_pCoop->SendPurchaseNews(&datagram,
                              GHGameSession_Datagram_S2P_SendJackpodBought::GetReflectedDataType());
}

void GHGameSession::SendWeaponPickedUp(const std::string& weapon)
{
    // The host's word alone: the host refuses it from a client, whose own weapon reaches the peers with its
    // weapon report.
    if (!m_pCoop->IsHost())
        return;
    GHGameSession_Datagram_S2P_SendWeaponPickedUp datagram;
    datagram.m_strWeapon = weapon;
    SendToAllPeers(datagram);
}

void GHGameSession::SendSpawnDestructible(const MXVector3& position, const MXMatrix3x3& rotation,
                                          const MXVector3& force,
                                          MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    MXQuaternion turn;
    turn.SetFromMatrix3x3(rotation);
    GHGameSession_Datagram_S2P_SpawnDestructible datagram;
    datagram.m_vPos = position;
    datagram.m_quat = MXVector4(turn.x, turn.y, turn.z, turn.w);
    datagram.m_vForce = force;
    datagram.m_pMesh = mesh;
    SendToAllPeers(datagram);
}

void GHGameSession::RefreshWeaponsOnClients()
{
    if (m_ulLocalPlayerIndex >= kPlayerSlots)
        MXFatal("Invalid player index while trying to refresh weapon on clients");
    SendToAllPeers(m_pCoop->GetWeaponRecord(m_ulLocalPlayerIndex));
}

uint32_t GHGameSession::GetLeaderPlayerIndex()
{
    return m_pCoop->GetLeaderPlayerIndex();
}

MXActorEntry* GHGameSession::GetLeaderPlayer()
{
    if (MXActorEntry* leader = GetPlayer(static_cast<int32_t>(GetLeaderPlayerIndex()), true))
        return leader;
    return GetPlayer(0, true);
}

bool GHGameSession::IsPlayerListFull() const
{
    return m_pCoop->IsPlayerListFull();
}

bool GHGameSession::AreSecondaryWeaponsFull()
{
    const GHPlayerData* data = GetPlayerData();
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        const GHGameSession_Datagram_P2S_PlayerHealthChanged& status = m_pCoop->GetPlayerStatus(slot);
        if (status.m_usNetworkId == MXActorEntry::kNoNetworkId)
            continue;
        bool counts = false;
        if (GetPlayer(static_cast<int32_t>(slot), true))
        {
            // The weapon is its frame's: a weapon without one carries nothing to repair.
            const GHPlayerRunData* run = data ? data->m_ppRunData[slot] : nullptr;
            counts = run && run->m_pSecondaryWeapon && run->m_pSecondaryWeapon->m_pFrame &&
                     run->m_fSecondWeaponHealth > 0.0f;
        }
        else
            counts = status.m_fMaxWeaponHealth > 0.0f;
        if (counts && status.m_fMaxWeaponHealth > status.m_fCurWeaponHealth)
            return false;
    }
    return true;
}

void GHGameSession::PopDifficultyModifier()
{
    if (!m_afDifficultyModifiers.empty())
        m_afDifficultyModifiers.pop_back();
}

void GHGameSession::SetActiveSelectionTags(const MXArray<GHProjectData_TagRef*>& references)
{
    std::vector<GHProjectData_Tag*> tags;
    for (const GHProjectData_TagRef* reference : references)
        if (reference && reference->m_pTag)
            tags.push_back(reference->m_pTag);
    SetActiveSelectionTags(tags);
}

GHPerkHero* GHGameSession::FindPerkHero(MXActorEntry* actor)
{
    // Perks are the local players' own: another peer's hero here is a replica that its owner's perks
    // act on there, and a hero whose player has no class yet has no perks to fire.
    if (!actor || actor->IsReplica())
        return nullptr;
    GHGameSession* session = GetInstance();
    const GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    for (MXActorCode* code : actor->GetActorCodes())
        if (auto* hero = dynamic_cast<GHPerkHero*>(code))
            if (data && data->HasCharacterClass(hero->GetPlayerSlot()))
                return hero;
    return nullptr;
}

void GHGameSession::OnEnemyDeadForLivingHeroes()
{
    GHPlayerData* data = GetPlayerData();
    if (!data)
        return;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        if (m_pCoop->GetPlayerStatus(slot).m_bIsDead)
            continue;
        if (GHPerkHero* hero = FindPerkHero(m_apHeroes[slot]))
            data->TriggerPerks(GHPERKTRIGGER_ON_ENEMY_DEAD, *hero);
    }
}
