// What reaches the hero from the level as triggers: salvage and ammunition pickups, tutorial and story
// zones, the energy hog's question and the victory at the drop pod.
#include "Animation/MXAnimGraph.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_Tables.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorld.h"

#include <algorithm>

namespace
{
GHPlayerData* GHTriggerPlayerData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// Without a session no slot counts as local, so nothing is credited to the local player.
bool GHIsLocalHero(uint32_t slot)
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session && session->GetLocalPlayerIndex() == slot;
}

// The value is 0 without run data, a class or the perk, and HandleSpecialSpawnEvent then sends no
// response. If several matching perks are held, the first one counts.
float GHEnergyHogValue(uint32_t slot)
{
    GHPlayerData* data = GHTriggerPlayerData();
    GHPlayerRunData* run = data ? data->m_ppRunData[slot % GHPlayerData::kPlayerSlots] : nullptr;
    if (!run || !run->m_pClass)
        return 0.0f;
    const GHPlayerCharacterPerks* perks = data->GetCharacterPerks(slot, run->m_pClass);
    std::vector<GHProjectData_Perk*> held;
    if (perks)
        perks->GetPerks(held, GHPERK_ENERGY_HOG);
    return held.empty() ? 0.0f : perks->GetPerkValue(held.front(), false);
}
} // namespace

// Adds picked-up keys or gold and then sends the status. Types other than the two keys count as
// gold.
void GHActorCode_Hero::HandleSalvage(const GHActorTrigger_GainSalvage_Payload& salvage)
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = GHTriggerPlayerData();
    GHPlayerRunData* run = GetRunData();
    if (!session || !data || !run)
        return;
    // The cast cuts off the fraction, so 2.9 becomes 2.
    const auto amount = static_cast<int32_t>(salvage.m_fAmount);
    // A null here stands for a hero who isn't the local one: the goods are still added, but the
    // pickup statistics stay untouched.
    GHPlayerUnlockableData* unlocks = GHIsLocalHero(m_ulPlayerIndex) ? data->m_pUnlockables : nullptr;
    if (salvage.m_eType == GHPICKUPTYPE_KEY_NORMAL || salvage.m_eType == GHPICKUPTYPE_KEY_BIG)
    {
        // The group's keys are counted once: by the first player's hero.
        if (m_ulPlayerIndex != 0)
            return;
        const bool normal = salvage.m_eType == GHPICKUPTYPE_KEY_NORMAL;
        GHCoopSession& coop = session->GetCoopSession();
        // Normal keys on an online client go through the player's own call, others to the treasure
        // keys as type 1 or 2, matching the payment in HandlePickupTrigger.
        if (coop.IsOnlineClient() && normal)
            coop.AddPlayerKeyFromPerk(m_ulPlayerIndex, amount);
        else
            coop.AddTreasureKeys(normal ? 1u : 2u, amount);
        if (normal)
            TriggerUpgradeProcs(UPGRADEACTION_ONPICKUPKEY);
        // Key statistics count pickups, so one pickup adds one whatever its amount. The gold
        // statistic below adds the amount itself.
        if (unlocks)
            normal ? unlocks->IncKeysPickedup_Normal() : unlocks->IncKeysPickedup_Big();
    }
    else
    {
        run->AddGold(amount);
        TriggerUpgradeProcs(UPGRADEACTION_ONPICKUPGOLD);
        if (unlocks && amount > 0)
            unlocks->IncGoldPickedup(static_cast<uint32_t>(amount));
    }
    SendPlayerHealthChanged();
}

void GHActorCode_Hero::HandleAmmo(const GHActorTrigger_GetAmmo_Payload& ammo)
{
    GHPlayerRunData* run = GetRunData();
    // Written as a negated comparison so that an amount that is not a number is turned away along
    // with zero and negative ones.
    if (!m_pSecondaryShotInfo || !run || !(ammo.m_fAmount > 0.0f))
        return;
    const float maximum = m_pSecondaryShotInfo->m_fAmmoMax;
    // A full weapon returns early, which also saves sending an unchanged status.
    if (run->m_fSecondWeaponAmmo >= maximum)
        return;
    // The sum is capped at the maximum: 25 rounds plus 10 with a maximum of 30 gives 30.
    run->m_fSecondWeaponAmmo = std::min(run->m_fSecondWeaponAmmo + ammo.m_fAmount, maximum);
    SendPlayerHealthChanged();
}

void GHActorCode_Hero::HandleTutorialTrigger(const GHActorTrigger_Tutorial_Payload& tutorial)
{
    // Checked before the stored flag is overwritten, since it needs the previous zone's state.
    // After the warning the new zone still replaces the old one.
    if (m_bTutorialZoneActive && tutorial.m_bActive)
        MXWarning("Tutorial Panel activation zones overlap here, please inform a designer so it can be "
                  "corrected.");
    m_bTutorialZoneActive = tutorial.m_bActive;
    m_TutorialZone.m_strMessage = tutorial.m_strMessage;
    m_TutorialZone.m_eCommand_1 = tutorial.m_eCommand_1;
    m_TutorialZone.m_eCommand_2 = tutorial.m_eCommand_2;
    m_TutorialZone.m_eCommand_3 = tutorial.m_eCommand_3;
    m_TutorialZone.m_bActive = tutorial.m_bActive;
    // The zone's message shows on this machine for its own player, with the keys of the zone's command.
    GHGameSession* session = GHGameSession::GetInstance();
    GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
    if (!messages || !session || !session->IsOwnSlot(m_ulPlayerIndex))
        return;
    messages->ShowMessageForPlayer(static_cast<int32_t>(m_ulPlayerIndex), tutorial.m_bActive);
    // The text and command are set only when the zone becomes active; a leaving trigger just
    // switches the message off.
    if (GHInterfaceCode_TutorialMessages* screen = messages->GetScreen(); screen && tutorial.m_bActive)
        screen->SetMessageData(tutorial.m_strMessage.c_str(), static_cast<uint32_t>(tutorial.m_eCommand_1));
}

void GHActorCode_Hero::HandleSpecialSpawnEvent(const GHActorTrigger_SpecialSpawnEvent_Payload& event)
{
    if (!event.m_pSender)
        return;
    const float value = GHEnergyHogValue(m_ulPlayerIndex);
    // The perk value acts as a percentage: 25 beats a random number between 0 and 100 about one
    // time in four. A value of 0 can't win, as the number is never below 0.
    if (!(value > MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 100.0f)))
        return;
    if (auto* triggers = event.m_pSender->GetComponent<MXActorComponent_Trigger>())
    {
        GHActorTrigger_SpecialSpawnResponse_Payload response;
        response.m_eResponse = EVENTRESPONSETYPE_SPAWN_OVERDRIVE;
        triggers->GetTrigger<GHActorTrigger_SpecialSpawnResponse>()->Fire(
            &response, GHActorTrigger_SpecialSpawnResponse_Payload::GetReflectedDataType());
    }
}

// Moves the hero to the given position, turned to zero yaw, and starts the victory state. A
// trigger meant for another player's hero is ignored by its network id.
void GHActorCode_Hero::HandleStartVictory(const GHActorTrigger_StartVictory_Payload& victory)
{
    if (!m_pActorEntry || victory.m_usPlayerNetworkId != m_pActorEntry->m_usNetworkId)
        return;
    MXMatrix3x3 facing;
    facing.SetFromYawPitchRoll(0.0f, 0.0f, 0.0f);
    if (auto* transform = m_pActorEntry->GetComponent<MXActorComponent_Object3D>())
    {
        transform->m_vPosition = victory.m_vPosition;
        transform->m_mRotation = facing;
    }
    // The current and target yaw are both reset to match the new rotation; a target left over
    // would turn the hero away again.
    m_fCurrentYaw = 0.0f;
    m_fTargetYaw = 0.0f;
    m_pActorEntry->SetPosition(victory.m_vPosition, true);
    if (MXAnimGraph* graph = m_pGraphComponent ? m_pGraphComponent->GetGraph() : nullptr)
        graph->SwitchToStateByType(GHAnimStateCode_Hero_Victory::GetReflectedDataType(), true);
    if (m_pEffects && m_pEffect_LevelExit)
        m_pEffects->PlayEffect(m_pEffect_LevelExit, true, 1.0f, 0.0f, false, true, false);
}

// Plays a chain of story snippets, each waiting for the display time of the one before. A snippet
// shown for 4 seconds holds back its successor for 4 seconds.
void GHActorCode_Hero::UpdateStoryline(float dt)
{
    if (!m_pStorySnippet)
        return;
    if (m_fStoryTimer > 0.0f)
        m_fStoryTimer = std::max(0.0f, m_fStoryTimer - dt);
    if (m_fStoryTimer > 0.0f)
        return;
    m_fStoryTimer = m_pStorySnippet->m_fTextDisplayTime;
    GHGameSession* session = GHGameSession::GetInstance();
    if (auto* hud = session ? dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()) : nullptr)
        hud->PlayStoryMessage(m_pStorySnippet->m_strText.c_str(), m_pStorySnippet->m_strSoundfile.c_str(),
                              m_pStorySnippet->m_fTextDisplayTime);
    // The chain moves on even without a HUD, so a snippet due at that moment is passed over rather
    // than shown later. The last one leaves a null pointer, which ends the updates.
    m_pStorySnippet = m_pStorySnippet->m_pNextSnippet;
}

// Starts a helmet piece flying to the hero; the health comes when it arrives in UpdateArmorFlyIn.
// A request during a flight or at full health is ignored.
void GHActorCode_Hero::HandleFlyInArmor(const GHActorTrigger_FlyInArmor_Payload& flyIn)
{
    if (IsArmorFlyingIn() || m_fHealth == GetMaxHealth())
        return;
    PlayHeroVibration(GH_VIBRATION_HERO_PICKUP);
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    MXActorEntry* piece = equipment ? equipment->SpawnHelmetActor() : nullptr;
    if (!piece)
    {
        // Nothing to fly in: a dead hero is restored at once, a living one gets nothing.
        if (m_bIsDead)
            ChangeHealth(GetMaxHealth());
        return;
    }
    // The watch is taken off an earlier piece before the pointer is replaced, so just the new
    // piece reports its destruction.
    if (m_pFlyInPiece)
        m_pFlyInPiece->RemoveDestroyCallback(&m_FlyInWatch);
    m_pFlyInPiece = piece;
    piece->AddDestroyCallback(&m_FlyInWatch);
    m_fFlyInTotal = flyIn.m_fTravelTime;
    m_fFlyInDelay = flyIn.m_fDelayTime;
    m_fFlyInLeft = flyIn.m_fTravelTime;
}

void GHActorCode_Hero::ForgetFlyInPiece(MXActorEntry* actor)
{
    // The comparison keeps the destruction of some other actor from clearing the piece now in
    // flight.
    if (actor == m_pFlyInPiece)
        m_pFlyInPiece = nullptr;
}

void GHActorCode_Hero::UpdateArmorFlyIn(float dt)
{
    if (!IsArmorFlyingIn() || !m_pActorEntry)
        return;
    // The delay runs out before the flight time starts to fall: a delay of 0.5 and a travel time
    // of 2 seconds restore the hero after roughly 2.5 seconds.
    if (m_fFlyInDelay > 0.0f)
        m_fFlyInDelay -= dt;
    else
        m_fFlyInLeft = std::max(0.0f, m_fFlyInLeft - dt);
    auto* transform = m_pFlyInPiece->GetComponent<MXActorComponent_Object3D>();
    if (!transform)
        MXFatal("Flying Armor Piece Has no Obj3D");
    // The hero's own position is the starting point if the world has no arc connector; the piece
    // then stays on the hero until the time is up.
    MXVector3 start = m_pActorEntry->m_vPosition;
    if (auto* arc = GHWorldCode_ArcConnector::Find(GHGetActorWorld(m_pActorEntry)))
        arc->GetPosition(start);
    const MXVector3& hero = m_pActorEntry->m_vPosition;
    // The share of the way still to go falls from 1 at the start to 0 at the hero: 0.5 of 2
    // seconds left gives 0.25. A travel time of 0 gives 0 and avoids the division.
    const float part = m_fFlyInTotal > 0.0f ? m_fFlyInLeft / m_fFlyInTotal : 0.0f;
    // Measured from the hero's present position, so the piece still arrives if the hero moves
    // during the flight.
    transform->m_vPosition = hero + (start - hero) * part;
    m_pFlyInPiece->SetPosition(transform->m_vPosition, true);
    if (m_fFlyInLeft > 0.0f)
        return;
    PlayHeroVibration(GH_VIBRATION_HERO_RESTORE_ARMOR);
    ChangeHealth(GetMaxHealth());
    PlayEffect(GHHEROEFFECT_HEALKIT, true);
    MXActorEntry* piece = m_pFlyInPiece;
    // The watch and the pointer are cleared before the piece is queued for destruction, so its end
    // causes no callback here and no later update touches it.
    piece->RemoveDestroyCallback(&m_FlyInWatch);
    m_pFlyInPiece = nullptr;
    if (MXWorld* world = piece->GetWorld())
        world->QueueActorDestruction(piece);
}

void GHActorCode_Hero::CheckOutOfLevel()
{
    // A replica is left alone, so the fall is handled where the hero is not a copy. A hero already
    // dead is skipped, which stops the fall from being applied again on later updates.
    MXWorld* world = m_pActorEntry && !m_pActorEntry->IsReplica() ? m_pActorEntry->GetWorld() : nullptr;
    if (!world || m_bIsDead)
        return;
    const MXVector3& p = m_pActorEntry->m_vPosition;
    if (!GHIsOutsideLevel(*world, p))
        return;
    MXLogInfo("Default", "Hero of player %u fell out of the level at (%f, %f)", m_ulPlayerIndex, p.x, p.z);
    m_fGhostTimer = 0.0f;
    // The loss exceeds what the hero has left by a full maximum: with 80 health and a maximum of
    // 100 it is 180.
    ChangeHealth(-(m_fHealth + GetMaxHealth()));
}
