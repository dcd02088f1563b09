/*
 * Runs a hero's cooldown ability: a meter charges over time up to an activation cost, Activate
 * spends all of it and starts the class's ability, and Update counts the active time down before
 * charging again. SetupForWeapon picks mode, cost and duration from the hero class and must
 * succeed before Activate does anything. Separately, Update checks whether a raging player is near
 * and feeds the answer to UpdateTier, which moves a tier from 0 to 3 that GetBonusData turns into
 * weapon bonuses. Pickups arrive through HandleTrigger, which grants experience and perk effects
 * but leaves the meter alone.
 */
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcode/abilities/GHActorCode_SpawnAbility.h"

#include "Foundation/MXRandom.h"
#include "Geometry/MXVector3.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHHeroEffects.h"
#include "actorcode/interactable/GHActorCode_HandSquid.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
GHPlayerData* GHOverdrivePlayerData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// Accepts a null hero and returns null when there is no run or the run has no class, so callers
// must test the result before reading class data.
const GHProjectData_HeroClass* GHOverdriveClass(const GHActorCode_Hero* hero)
{
    const GHPlayerRunData* run = hero ? hero->GetRunData() : nullptr;
    return run ? run->m_pClass : nullptr;
}

void GHDeclareRampingParams(
    MXReflectedTypeDeclaration<GHActorComponent_Overdrive>& declaration,
    GHActorComponent_Overdrive::tOverdriveRampingParams GHActorComponent_Overdrive::*member, const char* name)
{
    declaration.Member(member, name);
}

// The four per-player-count entries are declared as members of their own, with the spaces in the name.
void GHDeclareTimeEntries(MXReflectedTypeDeclaration<GHActorComponent_Overdrive>& declaration,
                          float (GHActorComponent_Overdrive::*array)[4], const char* arrayName)
{
    // Each entry gets its own byte offset from the start of the array. For i = 2 the name ends in
    // "[ 2 ]" and the offset is the array's offset plus 8, with 4-byte floats.
    for (uint32_t i = 0; i < 4; ++i)
    {
        const std::string name = std::string(arrayName) + "[ " + std::to_string(i) + " ]";
        const auto offset =
            static_cast<uint32_t>(MXGetMemberOffset<GHActorComponent_Overdrive>(array) + i * sizeof(float));
        declaration.GetBuilder().AddMember(REFLECTED_FLOAT, 0, nullptr, name.c_str(), offset, sizeof(float),
                                           nullptr);
    }
}
} // namespace

// One bonus's curve over the tiers, read by GetRampValue. The first two values span tier 1, the
// next two span tier 2, and the last is the constant for tier 3.
GH_IMPLEMENT_REFLECTED_TYPE_NAMED(
    GHActorComponent_Overdrive::tOverdriveRampingParams, "tOverdriveRampingParams",
    MXReflectedDataTypeBuilder::ObjectConstructor<GHActorComponent_Overdrive::tOverdriveRampingParams>,
    declaration)
{
    using T = GHActorComponent_Overdrive::tOverdriveRampingParams;
    declaration.Member(&T::m_fMinimumTierValue, "m_fMinimumTierValue");
    declaration.Member(&T::m_fBaseTargetScalingValue, "m_fBaseTargetScalingValue");
    // Start of the tier 2 span. It is separate from the tier 1 target, so the bonus may jump when
    // the tier changes: with a target of 10 and a threshold of 15, it steps between them instead
    // of sliding.
    declaration.Member(&T::m_fBaseOverdriveJumpThreshold, "m_fBaseOverdriveJumpThreshold");
    declaration.Member(&T::m_fMaximumTierTargetScalingValue, "m_fMaximumTierTargetScalingValue");
    // Held for as long as the hero stays in tier 3, with no interpolation.
    declaration.Member(&T::m_fMaximumTierJumpThreshold, "m_fMaximumTierJumpThreshold");
}

MX_IMPLEMENT_ACTOR_TYPE(GHActorComponent_Overdrive, "MXActorComponentCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_Overdrive, declaration)
{
    using T = GHActorComponent_Overdrive;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.Member(&T::m_fMaxOverdrive, "m_fMaxOverdrive");
    GHDeclareActorLink(declaration, &T::m_pHero, "m_pHero", "GHActorCode_Hero");
    GHDeclareActorLink(declaration, &T::m_pPosition, "m_pPosition", "MXActorComponent_Object3D");
    declaration
        .Pointer(&T::m_pAnchorPrefab, "m_pAnchorPrefab", GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    declaration
        .Pointer(&T::m_pBeamPrefab, "m_pBeamPrefab", GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    GHDeclareRampingParams(declaration, &T::m_RateOfFireParams, "m_RateOfFireParams");
    GHDeclareRampingParams(declaration, &T::m_ProjectileSpeedParams, "m_ProjectileSpeedParams");
    GHDeclareRampingParams(declaration, &T::m_EffectProcChanceMultParams, "m_EffectProcChanceMultParams");
    GHDeclareRampingParams(declaration, &T::m_ForceValueParams, "m_ForceValueParams");
    GHDeclareRampingParams(declaration, &T::m_ArcPullCooldownReductionParams,
                           "m_ArcPullCooldownReductionParams");
    GHDeclareRampingParams(declaration, &T::m_ProjectileSizeParams, "m_ProjectileSizeParams");
    GHDeclareRampingParams(declaration, &T::m_ForceClassParams, "m_ForceClassParams");
    declaration.Member(&T::m_bPiercing, "m_bPiercing");
    declaration
        .Pointer(&T::m_pTrailTexture, "m_pTrailTexture", GHTypeByName("MXProjectData_Core_Raw_Texture"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
    declaration.Pointer(&T::m_pTrailShader, "m_pTrailShader", GHTypeByName("MXCompiledShaderPass_Ref"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
    declaration.Member(&T::m_fTrailWidth, "m_fTrailWidth").With<MXAttribute_CategoryName>("Zap Trail");
    declaration.Member(&T::m_fTrailSpacing, "m_fTrailSpacing").With<MXAttribute_CategoryName>("Zap Trail");
    // Both arrays are indexed by player count minus one in GetTierDuration and apply only while
    // the tier is rising.
    GHDeclareTimeEntries(declaration, &T::m_pfMinimumToBaseTime, "m_pfMinimumToBaseTime");
    GHDeclareTimeEntries(declaration, &T::m_pfBaseToMaximum, "m_pfBaseToMaximum");
    // The two falling times do not depend on the number of players.
    declaration.Member(&T::m_fMaximumToBase, "m_fMaximumToBase");
    declaration.Member(&T::m_fBaseToMinimum, "m_fBaseToMinimum");
}

// The buzzsaw can outlive this component, so the callback is withdrawn here. Otherwise its
// destruction would call into a freed object.
GHActorComponent_Overdrive::~GHActorComponent_Overdrive()
{
    if (m_pThrownBuzzsaw)
        m_pThrownBuzzsaw->RemoveDestroyCallback(this);
}

void GHActorComponent_Overdrive::Init(MXProjectData_Core_Raw_ActorComponent*,
                                      MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                      MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Idle state that holds until SetupForWeapon runs. The tier starts at 0, for which
    // GetBonusData hands out an empty bonus.
    m_iTier = 0;
    m_bRising = false;
    m_fRemainingActiveTime = 0.0f;
    m_iMode = kModeNone;
    // Fallback cost, which remains in force for a class whose ability has no case in
    // SetupForWeapon.
    m_fActivationCost = 100.0f;
    m_fDuration = 0.0f;
    m_bSetupPending = false;
    // The data cannot name sibling components: take the actor's own.
    if (m_pActorEntry)
    {
        if (!m_pHero)
            m_pHero = m_pActorEntry->GetActorCode<GHActorCode_Hero>();
        if (!m_pPosition)
            m_pPosition = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    }
}

// Clears the pointer when the watched buzzsaw goes away, so that neither the destructor nor the
// next ThrowBuzzsaw calls RemoveDestroyCallback on a dead actor. Other actors are ignored.
void GHActorComponent_Overdrive::OnActorDestroyed(MXActorEntry* actor)
{
    if (actor == m_pThrownBuzzsaw)
        m_pThrownBuzzsaw = nullptr;
}

// Per-frame driver. It first retries a postponed setup, then either runs down the active time or
// charges the meter, and last updates the tier. The tier step runs on each call, whatever state
// the meter is in.
void GHActorComponent_Overdrive::Update(float dt)
{
    // SetupForWeapon was called earlier without shot info. If the info is still null, the call
    // just leaves the flag set and the next update tries again.
    if (m_bSetupPending && m_pHero)
        SetupForWeapon(m_pHero->GetPrimaryShotInfo());

    bool inRange = false;
    // Active time and recharge exclude each other. The update in which the ability runs out adds
    // nothing to the meter; charging starts with the following one.
    if (m_fRemainingActiveTime > 0.0f)
    {
        m_fRemainingActiveTime -= dt;
        // While the ability lasts, a raging hero counts as in range of its own rage, so the player
        // scan below is skipped.
        if (m_fRemainingActiveTime > 0.0f)
            inRange = m_iMode == kModeRage;
        else
        {
            // Clamped because the last step usually overshoots below zero. Activate and the branch
            // above both treat anything greater than zero as still active.
            m_fRemainingActiveTime = 0.0f;
            if (m_pHero)
                m_pHero->SendPlayerHealthChanged();
            const GHProjectData_HeroClass* heroClass = GHOverdriveClass(m_pHero);
            const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
            auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
            // Only rage has an effect tied to the active time. The class's own cooldown effect
            // keeps playing until RefillMeter stops it.
            if (heroClass && heroClass->m_eCooldownAbility == COOLDOWNABILITY_RAGE && config &&
                config->m_pOverdrive && config->m_pOverdrive->m_pShotActiveEffect && effects)
                effects->StopEffect(config->m_pOverdrive->m_pShotActiveEffect, false, true);
        }
    }
    else if (m_fActivationCost > m_fMeter)
    {
        // The meter gains one unit per unit of time unless equipment stats scale it. With a cost
        // of 30 and a multiplier of 1.5, a full charge takes 20 units of time.
        float rate = 1.0f;
        if (auto* equipment =
                m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_HeroEquipment>() : nullptr)
            if (const GHEquipmentStats* stats = equipment->GetStats())
                rate = stats->m_fCooldownMultiplier;
        m_fMeter += rate * dt;
        // A meter that lands exactly on the cost is full too: otherwise it would stop recharging
        // with the while-cooldown perks still on.
        if (m_fMeter >= m_fActivationCost)
            RefillMeter();
        if (m_pHero)
            m_pHero->SendPlayerHealthChanged();
    }

    GHGameSession* session = GHGameSession::GetInstance();
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (session && config && config->m_pOverdrive && m_pPosition)
    {
        const float radius = config->m_pOverdrive->m_fShotODRadius;
        // Looks for any raging player near this hero and stops at the first one found. It works
        // from the shared player status, so it also covers heroes controlled on other machines.
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots && !inRange; ++slot)
        {
            const GHGameSession_Datagram_P2S_PlayerHealthChanged& status =
                session->GetCoopSession().GetPlayerStatus(slot);
            // Slots without a networked actor and players in any mode other than rage cannot
            // contribute, so they are dropped before the actor lookup.
            if (status.m_usNetworkId == MXActorEntry::kNoNetworkId ||
                status.m_uiActiveOverdrive != static_cast<uint32_t>(kModeRage))
                continue;
            MXActorEntry* raging = session->GetPlayer(static_cast<int32_t>(slot), true);
            auto* where = raging ? raging->GetComponent<MXActorComponent_Object3D>() : nullptr;
            // The comparison is strict: a hero standing exactly on the radius is out of range.
            if (where && (where->m_vPosition - m_pPosition->m_vPosition).Length() < radius)
                inRange = true;
        }
    }
    UpdateTier(dt, inRange);
}

// Advances the tier state machine by one step. Entering range starts at tier 2 and can climb to 3;
// leaving range sinks through 2 and 1 to 0. m_fTierTimer is the time spent in the current tier and
// direction decides which duration it is measured against.
void GHActorComponent_Overdrive::UpdateTier(float dt, bool inRange)
{
    if (inRange)
    {
        // First step after being out of range: tier 1 is skipped and tier 2 starts afresh, even if
        // the hero was still partway through falling.
        if (!m_bRising)
        {
            m_iTier = 2;
            m_fTierTimer = 0.0f;
        }
        m_fTierTimer += dt;
        // Must be set before GetTierDuration is called, since that picks rising or falling times
        // from this flag. With a base-to-maximum time of 5 and steps of 1, tier 3 is reached on
        // the fifth update.
        m_bRising = true;
        // Tier 3 is the top, so the timer is pinned to zero and the tier cannot climb past it.
        if (m_iTier == 3)
            m_fTierTimer = 0.0f;
        else if (m_fTierTimer >= GetTierDuration(m_iTier))
        {
            ++m_iTier;
            m_fTierTimer = 0.0f;
        }
        return;
    }
    // Tier 3 has no falling time of its own. The fall starts as a fresh tier 2, whose reversed
    // ramp begins at the top of its span. This test needs the old value of m_bRising, so it comes
    // before the flag is cleared.
    if (m_bRising && m_iTier == 3)
    {
        m_iTier = 2;
        m_fTierTimer = 0.0f;
    }
    m_fTierTimer += dt;
    m_bRising = false;
    // Fully decayed: holding the timer at zero keeps the tier from dropping below 0.
    if (m_iTier == 0)
        m_fTierTimer = 0.0f;
    else if (m_fTierTimer >= GetTierDuration(m_iTier))
    {
        --m_iTier;
        m_fTierTimer = 0.0f;
    }
}

// Length of the given tier in the current direction, so the result changes with m_bRising and not
// just with the argument.
float GHActorComponent_Overdrive::GetTierDuration(int32_t tier) const
{
    if (m_bRising)
    {
        GHGameSession* session = GHGameSession::GetInstance();
        // Without a session one player is assumed, and the clamp keeps the index within the four
        // entries: 0 players reads entry 0, 6 players reads entry 3.
        const int32_t players = std::clamp(session ? session->GetNumPlayers() : 1, 1, 4);
        if (tier == 1)
            return m_pfMinimumToBaseTime[players - 1];
        if (tier == 2)
            return m_pfBaseToMaximum[players - 1];
        // Rising tiers other than 1 and 2 get a non-zero placeholder length. UpdateTier holds tier
        // 3 without consulting it.
        return 1.0f;
    }
    if (tier == 1)
        return m_fBaseToMinimum;
    if (tier == 2)
        return m_fMaximumToBase;
    return 0.0f;
}

// Interpolates one bonus from the tier and the time spent in it. In tier 2 with a threshold of 10,
// a maximum target of 20, a duration of 4 and a timer of 1, rising gives f = 0.25 and 12.5, while
// falling gives f = 0.75 and 17.5.
float GHActorComponent_Overdrive::GetRampValue(const tOverdriveRampingParams& params) const
{
    const float duration = GetTierDuration(m_iTier);
    // A duration of zero counts as already finished, which also avoids dividing by zero. The clamp
    // stops values from leaving the span.
    float f = duration > 0.0f ? std::clamp(m_fTierTimer / duration, 0.0f, 1.0f) : 1.0f;
    // Falling walks the same span backwards: the timer still counts up from zero, so the fraction
    // is mirrored.
    if (!m_bRising)
        f = 1.0f - f;
    switch (m_iTier)
    {
    case 1:
        return params.m_fMinimumTierValue +
               f * (params.m_fBaseTargetScalingValue - params.m_fMinimumTierValue);
    case 2:
        return params.m_fBaseOverdriveJumpThreshold +
               f * (params.m_fMaximumTierTargetScalingValue - params.m_fBaseOverdriveJumpThreshold);
    case 3:
        return params.m_fMaximumTierJumpThreshold;
    default:
        return 0.0f;
    }
}

void GHActorComponent_Overdrive::GetBonusData(tOverdriveBonusData& out) const
{
    // At tier 0 the whole output is reset, including the piercing flag, so a struct reused by the
    // caller keeps no bonus from an earlier tier.
    if (m_iTier == 0)
    {
        out = tOverdriveBonusData{};
        return;
    }
    out.m_fRateOfFire = GetRampValue(m_RateOfFireParams);
    out.m_fProjectileSpeed = GetRampValue(m_ProjectileSpeedParams);
    out.m_fEffectProcChanceMult = GetRampValue(m_EffectProcChanceMultParams);
    out.m_fForceValue = GetRampValue(m_ForceValueParams);
    out.m_fArcPullCooldownReduction = GetRampValue(m_ArcPullCooldownReductionParams);
    out.m_fProjectileSize = GetRampValue(m_ProjectileSizeParams);
    out.m_fForceClass = GetRampValue(m_ForceClassParams);
    out.m_bPiercing = m_bPiercing;
}

// Resets the ability and derives its mode, cost and duration from the hero class. The shot info
// serves only as a sign that the weapon is ready; none of its contents are read.
void GHActorComponent_Overdrive::SetupForWeapon(const GHWorld_ProjectileShotInfo* shotInfo)
{
    if (!shotInfo)
    {
        // Postpones the work to Update. Until it succeeds, Activate refuses to fire.
        m_bSetupPending = true;
        return;
    }
    m_bSetupPending = false;
    m_fRemainingActiveTime = 0.0f;
    m_fMeter = 0.0f;
    m_iMode = kModeNone;

    const GHProjectData_HeroClass* heroClass = GHOverdriveClass(m_pHero);
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    switch (heroClass ? heroClass->m_eCooldownAbility : COOLDOWNABILITY_NONE)
    {
    case COOLDOWNABILITY_HARPOON_SHOT:
    case COOLDOWNABILITY_HARPOON_BUZZSAW:
        m_iMode = kModeHarpoon;
        if (config && config->m_pAbilities)
        {
            m_fActivationCost = config->m_pAbilities->m_fHarpoonActivation;
            m_fDuration = config->m_pAbilities->m_fHarpoonDuration;
        }
        break;
    case COOLDOWNABILITY_RAGE:
        m_iMode = kModeRage;
        if (config && config->m_pOverdrive)
        {
            m_fActivationCost = config->m_pOverdrive->m_fShotODActivation;
            m_fDuration = config->m_pOverdrive->m_fShotODDuration;
        }
        break;
    // A null class selects COOLDOWNABILITY_NONE above, so heroClass can be dereferenced here.
    case COOLDOWNABILITY_HERO_CUSTOM:
        m_iMode = kModeHeroCustom;
        m_fActivationCost = heroClass->m_fHeroCustomShotActivation;
        m_fDuration = heroClass->m_fHeroCustomShotDuration;
        break;
    default:
        break;
    }

    auto* equipment = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_HeroEquipment>() : nullptr;
    const GHEquipmentStats* stats = equipment ? equipment->GetStats() : nullptr;
    // Cost modifiers multiply one after the other. A cost of 50 with a modifier of 0.8 becomes 40,
    // and a perk value of 25 below then brings it to 30.
    if (stats && stats->m_abArmorAbilities[ARMORABILITY_SUPERCHARGED] && config && config->m_pMods)
        m_fActivationCost *= config->m_pMods->m_fSuperCharge_Activate_Cost_Modifier;

    GHPlayerData* data = GHOverdrivePlayerData();
    const GHProjectData_Perk* lean = GHProjectData_Perk::FindById(GHPERK_LEAN_MEAN_MACHINE);
    if (data && heroClass && lean && m_pHero)
        if (const GHPlayerCharacterPerks* perks =
                data->GetCharacterPerks(m_pHero->GetPlayerIndex(), heroClass))
            if (perks->HasPerk(lean))
                m_fActivationCost = (100.0f - perks->GetPerkValue(lean, false)) / 100.0f * m_fActivationCost;

    // Comes last so that the meter matches the final cost. The ability is therefore ready at once
    // after setup, without a first recharge.
    m_fMeter = m_fActivationCost;
}

// Starts the ability if the meter is full, nothing is active and setup is done; otherwise it does
// nothing. The checks and the meter reset do not need a hero, but the ability itself does.
void GHActorComponent_Overdrive::Activate()
{
    // A cost of zero disables activation, although the meter would then count as full.
    if (m_fRemainingActiveTime > 0.0f || m_fActivationCost == 0.0f || m_fActivationCost > m_fMeter ||
        m_bSetupPending)
        return;
    m_fMeter = 0.0f;
    m_fRemainingActiveTime = m_fDuration;
    if (m_pHero)
        m_pHero->SendPlayerHealthChanged();

    if (m_pHero)
    {
        m_pHero->TriggerHeroPerks(GHPERKTRIGGER_ON_USE_ABILITY, false);
        // Opens the while-cooldown phase. RefillMeter sends the same trigger with true once the
        // meter is full, which closes it.
        m_pHero->TriggerHeroPerks(GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, false);
    }

    const GHProjectData_HeroClass* heroClass = GHOverdriveClass(m_pHero);
    auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
    // Runs through the active time and the recharge alike, until RefillMeter stops it.
    if (heroClass && heroClass->m_pCooldownAbilityEffect && effects)
        effects->PlayEffect(heroClass->m_pCooldownAbilityEffect, true, 1.0f, 0.0f, false, true, false);
    if (!heroClass || !m_pHero)
        return;

    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    switch (heroClass->m_eCooldownAbility)
    {
    case COOLDOWNABILITY_HARPOON_SHOT:
        if (config && config->m_pAbilities && config->m_pAbilities->m_pHarpoonShotPattern)
            m_pHero->FireShotPattern(config->m_pAbilities->m_pHarpoonShotPattern,
                                     MXVector3(0.0f, 0.0f, 125.0f), false);
        break;
    case COOLDOWNABILITY_HARPOON_BUZZSAW:
        ThrowBuzzsaw();
        break;
    case COOLDOWNABILITY_RAGE:
        if (config && config->m_pOverdrive && config->m_pOverdrive->m_pShotActiveEffect && effects)
            effects->PlayEffect(config->m_pOverdrive->m_pShotActiveEffect, true, 1.0f, 0.0f, false, true,
                                false);
        break;
    case COOLDOWNABILITY_HERO_CUSTOM:
        if (heroClass->m_pHeroCustomShotPattern)
        {
            // The pattern is given an offset from the actor, not a world position. Starting from
            // the actor's own position makes that offset zero when there is no projectile shooter
            // to supply a muzzle.
            MXVector3 muzzle = m_pActorEntry->m_vPosition;
            if (auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pHero->m_pShootComponent))
                shooter->GetMuzzlePosition(muzzle, nullptr, false);
            m_pHero->FireShotPattern(heroClass->m_pHeroCustomShotPattern, muzzle - m_pActorEntry->m_vPosition,
                                     false);
        }
        break;
    default:
        break;
    }
}

// Spawns the buzzsaw locally on the host or outside a network session, and asks for it by datagram
// on a client. The caller must have checked m_pHero, which is dereferenced for the aim direction;
// Activate does so.
void GHActorComponent_Overdrive::ThrowBuzzsaw()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        config && config->m_pAbilities ? config->m_pAbilities->m_pBuzzsawPrefab : nullptr;
    if (!prefab || !m_pActorEntry)
        return;
    MXVector3 position = m_pActorEntry->m_vPosition;
    position.z += 151.0f;
    // Heading in degrees, taken from the horizontal aim alone: aiming along +x gives 0 and along
    // +y gives 90.
    const float angle =
        std::atan2(m_pHero->m_vAimDirection.y, m_pHero->m_vAimDirection.x) * 180.0f / 3.14159265f;

    GHGameSession* session = GHGameSession::GetInstance();
    GHCoopSession* coop = session ? &session->GetCoopSession() : nullptr;
    // On a client the function ends after sending, so m_pThrownBuzzsaw is left as it was and no
    // destroy callback is registered.
    if (coop && coop->GetNetworkSession() && !coop->IsHost())
    {
        // The host spawns it for us, from its own configuration.
        GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill request;
        request.m_vPosition = position;
        request.m_fAngle = angle;
        request.m_pPrefab = prefab;
        request.m_usOwningPlayer = m_pActorEntry->m_usNetworkId;
        coop->SendToAllPeers(
            &request, GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill::GetReflectedDataType(), 2);
        return;
    }
    MXWorld* world = m_pActorEntry->GetWorld();
    if (!world)
        return;
    // The earlier buzzsaw stays in the world; only this hero stops watching it.
    if (m_pThrownBuzzsaw)
    {
        // The destructor unregisters only from the buzzsaw held in m_pThrownBuzzsaw. Overwriting
        // the pointer without this call would leave the older one holding a callback to this
        // component.
        m_pThrownBuzzsaw->RemoveDestroyCallback(this);
        m_pThrownBuzzsaw = nullptr;
    }
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = position;
    transform.UpdateTransforms();
    MXActorEntry* buzzsaw = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
    if (!buzzsaw)
        return;
    m_pThrownBuzzsaw = buzzsaw;
    if (auto* shooter = buzzsaw->GetComponent<GHActorComponent_ProjectileShooter>())
        shooter->m_bIsPlayer = true;
    if (auto* squid = buzzsaw->GetActorCode<GHActorCode_HandSquid>())
        squid->Launch(GHBuzzsawDirection(angle), m_pActorEntry->m_usNetworkId);
    // A non-null prefab was only obtainable through config and m_pAbilities, so both are known to
    // be valid here.
    GHLaunchSpawnAbility(buzzsaw, GHBuzzsawDirection(angle), 0.0f, config->m_pAbilities->m_fBuzzsawDuration);
    buzzsaw->AddDestroyCallback(this);
}

// Ends the cooldown phase that Activate opened: it closes the while-cooldown perks and stops the
// class's cooldown effect. Setting the meter to the cost also discards any overshoot from the last
// time step.
void GHActorComponent_Overdrive::RefillMeter()
{
    m_fMeter = m_fActivationCost;
    if (m_pHero)
        m_pHero->TriggerHeroPerks(GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, true);
    const GHProjectData_HeroClass* heroClass = GHOverdriveClass(m_pHero);
    auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (heroClass && heroClass->m_pCooldownAbilityEffect && effects)
        effects->StopEffect(heroClass->m_pCooldownAbilityEffect, true, true);
}

void GHActorComponent_Overdrive::HandleTrigger(void* payload, MXReflectedDataType* type)
{
    // The type is compared before the cast below, because the payload arrives as an untyped
    // pointer.
    if (!payload || type != GHActorTrigger_GainOverdrive_Payload::GetReflectedDataType() || !m_pHero)
        return;
    const auto& gain = *static_cast<const GHActorTrigger_GainOverdrive_Payload*>(payload);
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = GHOverdrivePlayerData();
    const uint32_t slot = m_pHero->GetPlayerIndex();

    if (m_pHero->m_pVibration)
    {
        const GHPlayerConfigSettings* settings = session ? session->GetConfigSettings() : nullptr;
        // Missing settings count as vibration enabled; only an explicit off setting silences it.
        if (!settings || settings->m_bVibration)
            if (MXActorComponent_ControllerVibration::VibrationEffect* effect =
                    GHGetVibrationEffect(GH_VIBRATION_HERO_PICKUP))
                m_pHero->m_pVibration->PlayVibration(effect);
    }

    const GHProjectData_HeroClass* heroClass = GHOverdriveClass(m_pHero);
    GHPlayerCharacterPerks* perks = data && heroClass ? data->GetCharacterPerks(slot, heroClass) : nullptr;
    // Taken before the experience is added, so that comparing it afterwards reveals whether this
    // pickup brought a new level.
    const uint32_t unspentBefore = perks ? perks->m_ulLevelUnclaimed : 0;

    // Decides whether this hero's pickup adds experience on this machine. The aim of the slot
    // checks is a single credit per machine rather than one for each hero that receives the
    // trigger.
    bool credits = false;
    if (session)
    {
        GHCoopSession& coop = session->GetCoopSession();
        bool singleLocal = true;
        for (uint32_t other = 1; other < GHGameSession::kPlayerSlots; ++other)
            if (session->GetPlatformPlayer(other))
                singleLocal = false;
        // In a network session, or with no platform player beyond slot 0, only the local player's
        // slot earns the credit.
        if (coop.GetNetworkSession() || singleLocal)
            credits = slot == session->GetLocalPlayerIndex();
        else
        {
            // With several local players, the lowest slot of each peer is credited. If slots 0 and
            // 1 share a peer, slot 0 passes and slot 1 does not.
            credits = true;
            for (uint32_t lower = 0; lower < slot && lower < GHGameSession::kPlayerSlots; ++lower)
                if (coop.GetPeerOfSlot(lower) == coop.GetPeerOfSlot(slot))
                    credits = false;
        }
    }
    if (credits && data)
        if (GHPerkHero* hero = GHGameSession::FindPerkHero(m_pActorEntry))
        {
            // Fractions are dropped and negative amounts become zero before the unsigned
            // conversion: 12.9 adds 12 and -3 adds 0.
            data->AddExperience(static_cast<uint32_t>(std::max(0.0f, std::trunc(gain.m_fAmount))), *hero);
            m_pHero->SendPlayerHealthChanged();
        }

    if (perks && perks->m_ulLevelUnclaimed != unspentBefore && m_pHero->m_pEffect_LevelUp &&
        m_pHero->m_pEffects)
        m_pHero->m_pEffects->PlayEffect(m_pHero->m_pEffect_LevelUp, true, 1.0f, 0.0f, false, true, false);

    // The lookup only shows that the perk exists in the project data. Whether this hero owns it is
    // not tested at this point.
    if (const GHProjectData_Perk* overload = GHProjectData_Perk::FindById(GHPERK_BRUTAL_OVERLOAD))
    {
        m_pHero->m_fOverloadTimer = -overload->m_fSecondValue;
        m_pHero->RecomputePerkModifiers();
    }
    const GHProjectData_Perk* armor = GHProjectData_Perk::FindById(GHPERK_POWER_ARMOR);
    // The perk value acts as a percent chance against a roll from 0 to 100: 25 succeeds about a
    // quarter of the time, and 0 cannot succeed. The roll is made only when the hero has the perk.
    if (perks && armor && perks->HasPerk(armor) &&
        perks->GetPerkValue(armor, false) >
            MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 100.0f))
        m_pHero->ThrowBonusArmor();
}
