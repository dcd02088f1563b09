/*
 * Shows the hero's state to the player and passes it on to the session. One half plays and stops
 * the hero's effects, with the idle set chosen from the armour level and the upgrades in the run
 * data. The other half gathers values from the hero, the run data, the perks and the overdrive
 * into records that are stored in the coop session. Both read live state when called, so idle
 * effects must be stopped before the armour level or upgrade list changes, and records sent after
 * a change.
 */
#include "actorcode/GHActorCode_Hero.h"

#include "Foundation/MXSharedMemoryPtr.h"
#include "Rendering/MXRendererInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHHeroEffects.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
GHPlayerRunData* GHHeroRun(uint32_t slot)
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    // A slot beyond the range gives null instead of wrapping round to another player's run.
    return data && slot < GHGameSession::kPlayerSlots ? data->m_ppRunData[slot] : nullptr;
}

// The armour level's effect; none at level 0.
MXProjectData_Core_Raw_Effect* GHArmorLevelEffect(int32_t level)
{
    if (level < 1 || level > 5)
        return nullptr;
    // The effect constants run downwards from level 1: level 1 gives GHHEROEFFECT_HEALTH_1 itself,
    // level 3 the value two below it. Reordering that enum would break this.
    return GHGetHeroEffect(static_cast<eGHHeroEffects>(GHHEROEFFECT_HEALTH_1 - (level - 1)));
}
} // namespace

void GHActorCode_Hero::PlayEffect(eGHHeroEffects effect, bool restart)
{
    if (m_pEffects)
        m_pEffects->PlayEffect(GHGetHeroEffect(effect), restart, 1.0f, 0.0f, false, true, false);
}

void GHActorCode_Hero::StopEffect(eGHHeroEffects effect, bool immediate)
{
    if (m_pEffects)
        m_pEffects->StopEffect(GHGetHeroEffect(effect), immediate, true);
}

// True stops the idle effects and false starts them. The set is worked out anew on each call, so
// an upgrade removed between a stop and a start would leave its effect running.
void GHActorCode_Hero::SetIdleEffects(bool hide)
{
    if (!m_pEffects)
        return;
    const GHPlayerRunData* run = GHHeroRun(m_ulPlayerIndex);
    if (!hide)
    {
        PlayEffect(GHHEROEFFECT_JETPACK, true);
        // The glow is played directly rather than through the PlayEffect method above, because
        // that method passes a fixed 0 where the glow needs m_fParticleValue.
        m_pEffects->PlayEffect(GHGetHeroEffect(GHHEROEFFECT_BACK_GLOW), true, 1.0f, m_fParticleValue, false,
                               true, false);
        if (MXProjectData_Core_Raw_Effect* armor = GHArmorLevelEffect(m_iArmorLevel))
            m_pEffects->PlayEffect(armor, false, 1.0f, 0.0f, false, true, false);
        // Upgrade effects don't force a restart, unlike the jetpack and the glow. Empty entries
        // and upgrades without an effect are passed over.
        if (run)
            for (const GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
                if (upgrade && upgrade->m_pAssociatedEffect)
                    m_pEffects->PlayEffect(upgrade->m_pAssociatedEffect, false, 1.0f, 0.0f, false, true,
                                           false);
        return;
    }
    StopEffect(GHHEROEFFECT_JETPACK, true);
    StopEffect(GHHEROEFFECT_BACK_GLOW, true);
    if (MXProjectData_Core_Raw_Effect* armor = GHArmorLevelEffect(m_iArmorLevel))
        m_pEffects->StopEffect(armor, false, true);
    if (run)
        for (const GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
            if (upgrade && upgrade->m_pAssociatedEffect)
                m_pEffects->StopEffect(upgrade->m_pAssociatedEffect, false, true);
}

void GHActorCode_Hero::SetMouseAimMode(bool on)
{
    // Mouse aiming belongs to the first player slot; calls for other heroes change neither the
    // mode nor the cursor.
    if (m_ulPlayerIndex != 0)
        return;
    m_bMouseAimMode = on;
    // The cursor stays visible after mouse aiming ends if the global flag still asks for it.
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->ShowActiveCursor(on || MXGetGlobalInfoFlag());
}

void GHActorCode_Hero::UpdateDebugView()
{
    if (!m_bDrawGraphDebug || !m_pGraphComponent)
        return;
    const GHGameSession* session = GHGameSession::GetInstance();
    if (session && (session->IsInHub() || session->IsGameplayActive()))
        m_pGraphComponent->DrawGraphDebug(100.0f, 300.0f);
}

// Collects a full status, not just the health, so changes in gold and ammunition are reported
// through it as well. Without player or run data nothing is stored, though the timer has been
// reset.
void GHActorCode_Hero::SendPlayerHealthChanged()
{
    m_fStatusTimer = 0.0f;
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    GHPlayerRunData* run = GHHeroRun(m_ulPlayerIndex);
    if (!data || !run)
        return;
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_usNetworkId = m_pActorEntry ? m_pActorEntry->m_usNetworkId : MXActorEntry::kNoNetworkId;
    status.m_ulPlayerIndex = m_ulPlayerIndex;
    // Perks exist only for a class; without one the experience stays 0.
    if (const GHPlayerCharacterPerks* perks =
            run->m_pClass ? data->GetCharacterPerks(m_ulPlayerIndex, run->m_pClass) : nullptr)
    {
        status.m_ulXP = perks->m_ulCurrentXP;
        status.m_ulUnclaimedLevels = perks->m_ulLevelUnclaimed;
        // Levels not yet claimed count towards the total: 5 claimed and 2 unclaimed give 7.
        status.m_ulTotalLevels = perks->m_ulLevelUnclaimed + perks->m_ulLevel;
        status.m_ulNextLevelXP = perks->GetXPForNextLevel();
    }
    status.m_bXPVisible = true;
    status.m_fHealth = m_fHealth;
    status.m_fCurrentMaxHealth = GetMaxHealth();
    if (const GHActorComponent_Overdrive* overdrive = GetOverdrive())
    {
        status.m_fCurOverdrive = overdrive->GetMeter();
        status.m_fMaxOverdrive = overdrive->GetActivationCost();
        status.m_uiActiveOverdrive = overdrive->GetActiveMode();
    }
    status.m_fCurAmmo = run->m_fSecondWeaponAmmo;
    // The maximum comes from the weapon's shot data, the current amount from the run data. Without
    // shot data the maximum is 0.
    status.m_fMaxAmmo = m_pSecondaryShotInfo ? m_pSecondaryShotInfo->m_fAmmoMax : 0.0f;
    status.m_fCurWeaponHealth = run->m_fSecondWeaponHealth;
    status.m_fMaxWeaponHealth = run->m_fSecondWeaponHealthMax;
    status.m_bBounceBullets = m_bBounceBullets;
    status.m_bEvadeDamage = m_bEvadeDamage;
    status.m_ulGold = run->m_iGold;
    status.m_bIsDead = m_bIsDead != 0;
    status.m_uiItemPickupID = m_usPickupNetworkId;
    session->GetCoopSession().StorePlayerStatus(status, 0);
}

// Builds the weapon's display record from the run data, so the new weapon must be written there
// first. Without a secondary weapon nothing is sent.
void GHActorCode_Hero::SendPlayerWeaponChanged()
{
    GHGameSession* session = GHGameSession::GetInstance();
    const GHPlayerRunData* run = GHHeroRun(m_ulPlayerIndex);
    if (!session || !run || !run->m_pSecondaryWeapon)
        return;
    GHGameSession_Datagram_P2S_PlayerWeaponChanged record;
    record.m_usNetworkId = m_pActorEntry ? m_pActorEntry->m_usNetworkId : MXActorEntry::kNoNetworkId;
    record.m_ulPlayerIndex = m_ulPlayerIndex;
    std::vector<std::string> keys;
    // The name goes out as untranslated parts, which leaves the choice of language to the
    // receiver.
    run->m_pSecondaryWeapon->GetDisplayName(keys);
    for (std::string& key : keys)
        record.m_aWeaponNamePartsNotTranslated.push_back(std::move(key));
    bool cursed = false;
    run->m_pSecondaryWeapon->GetModifierIcon(record.m_strIconToBeShown, cursed);
    record.m_bCursed = cursed;
    // Blessed means there is a modifier icon and it isn't a cursed one; a weapon without an icon
    // is neither.
    record.m_bBlessed = !record.m_bCursed && !record.m_strIconToBeShown.empty();
    // Sent reliably: it goes only on a change, so a lost copy would stay stale.
    session->GetCoopSession().StoreWeaponRecord(record, 2);
    // A broken or not yet bought weapon has no display: offline nothing would take it down again.
    if (run->m_fSecondWeaponHealth > 0.0f)
        if (auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()))
            hud->CreateWeaponDisplay(GHInterfaceCode_HUD::GetHudSlotForPlayer(m_ulPlayerIndex));
}
