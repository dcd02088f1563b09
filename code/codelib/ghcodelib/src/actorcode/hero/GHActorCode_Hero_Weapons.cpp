/*
 * Drives the hero's weapons from input to shot, then keeps up the state each shot leaves behind.
 * UpdateWeapons picks the primary or secondary shot record, hands it to the projectile shooter,
 * builds a request from aim, motion and upgrades, and, once a shot comes out, spends ammo, adds
 * recoil and restarts perk timers. The update methods taking a time step regenerate ammo, proc
 * readiness and precision and run down buffs, perk timers and temporary effect banks. They share
 * the player's run data, the shooter's current shot record and timers on the hero. Firing a proc
 * through FireShotPattern clears that shot record, so code that still needs its values must copy
 * them first.
 */
#include "actorcode/GHActorCode_Hero.h"

#include "Animation/MXAnimGraph.h"
#include "Foundation/MXRandom.h"
#include "Framework/MXTime.h"
#include "Input/MXInputTranslator.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHHeroEffects.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHWorldAccess.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr float kGHDegreesPerRadian = 57.29578f;
// How long a bank stays in the temporary list after its last use. AddTemporaryEffectBanks and
// ApplyPatternEffectBanks both restart an entry at this value, and UpdateTemporaryEffectBanks
// counts it down.
constexpr float kGHTemporaryBankTime = 3.0f;

// One positive limit among the four is enough to make the weapon charge while held and fire on
// release. With all four at zero it fires without charging.
bool GHIsChargeWeapon(const GHWorld_ProjectileShotInfo& info)
{
    return info.m_fChargeProjectileSpeedMaxTicks > 0.0f || info.m_fChargeProjectileSizeMaxTicks > 0.0f ||
           info.m_fChargeDPSMaxTicks > 0.0f || info.m_fChargeRangeMaxTicks > 0.0f;
}

// The charge keeps growing until the slowest property is full. With limits of 10 for speed and 30
// for size the result is 30; the leading 0 keeps negative limits from giving a negative result.
float GHChargeLimit(const GHWorld_ProjectileShotInfo& info)
{
    return std::max({0.0f, info.m_fChargeProjectileSpeedMaxTicks, info.m_fChargeProjectileSizeMaxTicks,
                     info.m_fChargeDPSMaxTicks, info.m_fChargeRangeMaxTicks});
}

// Without time data the step is zero, so a held charge stands still for that update.
float GHFrameDelta()
{
    const tTimeData* time = MXTime::GetTimeData();
    return time ? time->m_fDelta : 0.0f;
}

bool GHIsPressedOrHeld(int32_t state)
{
    return state == COMMANDSTATE_HELD || state == COMMANDSTATE_PRESSED;
}

// The projectile an element of the pattern fires after the overrides in force, and the longest delay.
GHProjectData_Projectile* GHLastEffectiveProjectile(const GHProjectData_ShotPattern& pattern,
                                                    const tGHShotPatternOverrides& overrides)
{
    // Only the last element counts, and an empty pattern or a null last element gives null. The
    // overrides are passed on so that an earlier upgrade's projectile is seen instead of the
    // pattern's own.
    if (pattern.m_apElements.empty() || !pattern.m_apElements.back())
        return nullptr;
    return GHGetFiredProjectile(*pattern.m_apElements.back(), &overrides);
}

// Null elements are skipped and an empty pattern gives 0. Delays of 0.1, 0.4 and 0.2 after
// overrides give 0.4.
float GHLongestEffectiveDelay(const GHProjectData_ShotPattern& pattern,
                              const tGHShotPatternOverrides& overrides)
{
    float longest = 0.0f;
    for (const GHProjectData_ShotPattern_Element* element : pattern.m_apElements)
        if (element)
            longest = std::max(longest, GHGetFireDelay(*element, &overrides));
    return longest;
}

void GHCollectBanks(const GHProjectData_ShotPattern* pattern, const tGHShotPatternOverrides* overrides,
                    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>& out)
{
    // The output is emptied first, so a null pattern yields an empty list rather than what the
    // caller had in it before.
    out.clear();
    if (pattern)
        pattern->GetEffectBanks(out, overrides);
}

bool GHHasBank(MXActorComponent_Effects* effects, MXProjectData_Core_Raw_EffectBank_Ref* bank)
{
    const auto& banks = effects->m_apEffectBanks;
    return std::find(banks.begin(), banks.end(), bank) != banks.end();
}

// A bank already on the component is not added twice. This matters because a bank can be wanted
// both by the current pattern and as a temporary one.
void GHAddBank(MXActorComponent_Effects* effects, MXProjectData_Core_Raw_EffectBank_Ref* bank)
{
    if (effects && bank && !GHHasBank(effects, bank))
        effects->AddEffectBank(bank);
}

void GHRemoveBank(MXActorComponent_Effects* effects, MXProjectData_Core_Raw_EffectBank_Ref* bank)
{
    if (effects && bank)
        effects->RemoveEffectBank(bank, true);
}

// The recoil of k against the shot's direction; an upward push lifts a grounded hero off the ground.
void GHPushByRecoil(MXActorComponent_Motion& motion, float k, float angleDegrees)
{
    if (k == 0.0f)
        return;
    const float radians = angleDegrees / kGHDegreesPerRadian;
    motion.m_vVelocity.x -= k * std::cos(radians);
    // Firing straight down, at -90 degrees, with k of 5 gives a push of +5, and firing level gives
    // no vertical push.
    const float push = -k * std::sin(radians);
    if (!motion.m_bOnGround)
        motion.m_vVelocity.z += push;
    else if (push != 0.0f)
    {
        // On the ground the push replaces the vertical velocity instead of adding to it. Clearing
        // m_bOnGround at the same time means a second recoil in the same update, such as one from
        // a proc, adds to this push rather than overwriting it.
        motion.m_vVelocity.z = push;
        motion.m_bOnGround = false;
        motion.m_bStickToGround = false;
    }
}
} // namespace

GHActorComponent_HeroEquipment* GHActorCode_Hero::GetEquipment() const
{
    return dynamic_cast<GHActorComponent_HeroEquipment*>(m_pEquipment);
}

GHActorComponent_Overdrive* GHActorCode_Hero::GetOverdrive() const
{
    return dynamic_cast<GHActorComponent_Overdrive*>(m_pOverdrive);
}

// Gives null without a session, without player data, or when the player index is outside the slot
// array. The index check must come before the array access, and callers have to handle null.
GHPlayerRunData* GHActorCode_Hero::GetRunData() const
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    return data && m_ulPlayerIndex < GHPlayerData::kPlayerSlots ? data->m_ppRunData[m_ulPlayerIndex]
                                                                : nullptr;
}

// A weapon whose health has run out counts as absent even while m_pSecondaryWeapon is still set. A
// true result also means the run data exists, which callers rely on when they use it straight
// afterwards.
bool GHActorCode_Hero::HasSecondaryWeapon() const
{
    const GHPlayerRunData* run = GetRunData();
    return run && run->m_pSecondaryWeapon && run->m_fSecondWeaponHealth > 0.0f;
}

// Releases both the normal and the overdrive variant, because overdrive may have started or ended
// since the effect was played.
void GHActorCode_Hero::ReleaseFireEffects()
{
    if (!m_pEffects)
        return;
    m_pEffects->ReleaseEffect(GHGetProjectileEffect(GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE_OVERDRIVE), true,
                              true);
    m_pEffects->ReleaseEffect(GHGetProjectileEffect(GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE), true, true);
}

// Takes one decision per call: hand a dragged hero's shot to the rocket, start overdrive, go on
// charging, stop firing, or shoot. Each of the earlier outcomes returns before the shot is built,
// so the order of the blocks sets their priority.
void GHActorCode_Hero::UpdateWeapons()
{
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    if (!shooter || !m_pActorEntry)
        return;
    // A dragged hero's shot is the taxi's.
    if (m_fDragTimer > 0.0f && GetCommandState(GHINPUTCOMMAND_SHOOT) == COMMANDSTATE_PRESSED)
    {
        // The rocket is looked up by network id on each press, so one that is gone just yields
        // null. The press is used up either way and does not turn into a normal shot.
        MXWorld* world = GHGetActorWorld(m_pActorEntry);
        MXActorEntry* rocket = world ? world->GetActorByNetworkId(m_usDragRocketId) : nullptr;
        auto* triggers = rocket ? rocket->GetComponent<MXActorComponent_Trigger>() : nullptr;
        if (MXActorTrigger* trigger = triggers ? triggers->GetTrigger<GHActorTrigger_ShootSquid>() : nullptr)
        {
            GHActorTrigger_ShootSquid_Payload request;
            trigger->Fire(&request, GHActorTrigger_ShootSquid_Payload::GetReflectedDataType());
        }
        return;
    }
    if (GetCommandState(GHINPUTCOMMAND_COOLDOWNABIL) == COMMANDSTATE_PRESSED && !m_bIsDead)
    {
        if (GHActorComponent_Overdrive* overdrive = GetOverdrive())
            overdrive->Activate();
        // The press that starts overdrive takes the whole update, so nothing charges or fires in
        // it.
        return;
    }
    const int32_t second = GetCommandState(GHINPUTCOMMAND_SECONDWEAPON);
    const int32_t shootSecond = GetCommandState(GHINPUTCOMMAND_SHOOTSECONDWEAPON);
    bool secondaryHeld = GHIsPressedOrHeld(second) || GHIsPressedOrHeld(shootSecond);
    bool secondaryPressed = shootSecond == COMMANDSTATE_PRESSED;
    // A release counts only if some charge was built up. Otherwise letting go of the button of a
    // weapon that does not charge would fire one more shot.
    bool secondaryReleased =
        (second == COMMANDSTATE_RELEASED || shootSecond == COMMANDSTATE_RELEASED) && m_fHudChargeTicks > 0.0f;
    if (secondaryPressed)
        ReleaseFireEffects();

    GHPlayerRunData* run = GetRunData();
    GHWorld_ProjectileShotInfo* weapon = m_pPrimaryShotInfo.get();
    if (secondaryHeld || secondaryReleased)
    {
        // HasSecondaryWeapon has to be tested first, since its true result is what guarantees that
        // run is not null. A shot costs one whole round, so 0.9 ammo is not enough, and the
        // secondary input is then dropped so that it cannot fire the primary instead.
        if (HasSecondaryWeapon() && m_pSecondaryShotInfo && run->m_fSecondWeaponAmmo >= 1.0f)
            weapon = m_pSecondaryShotInfo.get();
        else
            secondaryHeld = secondaryPressed = secondaryReleased = false;
    }

    const MXProjectData_Core_Raw_Effect* chargeUp =
        GHGetProjectileEffect(GH_PROJECTILEEFFECT_WEAPON_CHARGE_UP);
    const MXProjectData_Core_Raw_Effect* chargeLoop =
        GHGetProjectileEffect(GH_PROJECTILEEFFECT_WEAPON_CHARGE_LOOP);
    if (weapon && GHIsChargeWeapon(*weapon))
    {
        if (secondaryHeld)
        {
            // A new press starts from zero even if an earlier charge was left on the record.
            if (secondaryPressed)
                weapon->m_fCurrentChargeTicks = m_fHudChargeTicks = 0.0f;
            const float limit = GHChargeLimit(*weapon);
            const bool both = m_pEffects && chargeUp && chargeLoop;
            // Zero charge marks the first step of a charge, so the charge-up effect starts once
            // and is not restarted while the button stays down.
            if (weapon->m_fCurrentChargeTicks == 0.0f && both)
            {
                m_pEffects->ReleaseEffect(chargeLoop, true, true);
                m_pEffects->PlayEffect(chargeUp, true, 1.0f, 0.0f, false, true, false);
            }
            // Remembered before the increase so that the step crossing the limit can be told from
            // later ones. With a limit of 3, going from 2.9 to 3.1 swaps the charge-up effect for
            // the loop; the value is then clamped to 3 and the next step no longer counts as
            // below.
            const bool below = weapon->m_fCurrentChargeTicks < limit;
            // Charge is measured in shots the weapon could have fired, not in time. A delta of 0.5
            // at 4 shots per second adds 2 ticks.
            weapon->m_fCurrentChargeTicks += GHFrameDelta() * weapon->m_fShotsPerSecond;
            if (below && weapon->m_fCurrentChargeTicks >= limit && both)
            {
                m_pEffects->ReleaseEffect(chargeUp, true, true);
                m_pEffects->PlayEffect(chargeLoop, true, 1.0f, 0.0f, false, true, false);
            }
            weapon->m_fCurrentChargeTicks = std::min(weapon->m_fCurrentChargeTicks, limit);
            m_fHudChargeTicks = weapon->m_fCurrentChargeTicks;
            // A charging weapon does not fire while held. Only the release gets past this block,
            // with the charge still on the record.
            return;
        }
        if (weapon->m_fCurrentChargeTicks > 0.0f && m_pEffects)
        {
            m_pEffects->ReleaseEffect(chargeUp, true, true);
            m_pEffects->ReleaseEffect(chargeLoop, true, true);
        }
    }

    // A hero without a weapon of its own fires the prefab's pattern.
    if (weapon)
        shooter->SetShotInfo(weapon);
    else
        shooter->SetShotInfo(nullptr);
    // Read back from the shooter after the record is set, because that is what the shot will use.
    // It may be null, in which case the hero's own m_pShotPattern is fired and the steps that need
    // weapon values are skipped.
    auto* shot = shooter->GetShotInfo();
    GHProjectData_ShotPattern* pattern = shot && shot->m_pShotPattern ? shot->m_pShotPattern : m_pShotPattern;

    bool wanted = false;
    // A started salvo keeps asking to fire, without any input, for as long as the shooter refuses
    // the pattern. Once CanShoot accepts it the flag drops, and the next shot needs input again
    // and counts as a first shot.
    if (m_bContinueSalvo)
    {
        if (pattern && !shooter->CanShoot(pattern))
            wanted = true;
        else
            m_bContinueSalvo = false;
    }
    wanted = wanted || m_bPrevAimStickActive || GetCommandState(GHINPUTCOMMAND_SHOOT) == COMMANDSTATE_HELD ||
             secondaryHeld || secondaryPressed || secondaryReleased;
    // With no wish to fire, the effects end and the charge is cleared from both the record and the
    // hero, so that an abandoned charge does not carry over.
    if (!wanted)
    {
        ReleaseFireEffects();
        if (shot)
            shot->m_fCurrentChargeTicks = 0.0f;
        m_fHudChargeTicks = 0.0f;
        return;
    }
    // Tested only after the wish to fire is known: a dead hero who tries to shoot is switched to
    // the kick state instead.
    if (m_bIsDead)
    {
        if (m_pGraphComponent && m_pGraphComponent->m_pGraph)
            m_pGraphComponent->m_pGraph->SwitchToStateByType(
                GHAnimStateCode_Hero_Kick::GetReflectedDataType(), false);
        return;
    }
    // The player's arc values: they are put back when nothing fires.
    GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(GHGetActorWorld(m_pActorEntry));
    // The player index selects a row of m_afHeroTimers, so an index out of range switches off both
    // the saving and the restoring.
    if (m_ulPlayerIndex >= GHWorldCode_ArcConnector::kPlayerSlots)
        arc = nullptr;
    float savedArcValues[GHWorldCode_ArcConnector::kHeroTimers] = {};
    if (arc)
        std::copy(std::begin(arc->m_afHeroTimers[m_ulPlayerIndex]),
                  std::end(arc->m_afHeroTimers[m_ulPlayerIndex]), savedArcValues);

    const bool secondaryShot = shot && !shot->m_bIsPrimaryWeapon;
    // A full recharge turns this secondary shot into a proc shot. The answer is kept in a flag
    // because the recharge is only reset further down, after the shot has come out.
    const bool procShot = secondaryShot && run && run->m_fProcReadiness_RechargePercentage >= 1.0f;
    if (procShot)
    {
        // Starting again from the initial mask keeps effects of an earlier proc from piling up.
        // The element mask is derived from the effect mask, so it has to be rebuilt last.
        shot->m_ulEffectMask = shot->m_ulInitialEffectMask;
        run->SetupShotEffects(*shot, true, true);
        GHElementMaskFromEffectMask(shot->m_ulElementMask, shot->m_ulEffectMask);
    }

    bool fired = false;
    float angle = 0.0f;
    MXVector3 inherited(0.0f, 0.0f, 0.0f);
    if (pattern)
    {
        const MXVector2 aim = m_vAimDirection;
        angle = std::atan2(aim.y, aim.x) * kGHDegreesPerRadian;
        // A zero aim vector is left alone to avoid dividing by zero. The angle is then 0, since
        // atan2 of two zeros is 0.
        if (const float length = std::sqrt(aim.x * aim.x + aim.y * aim.y); length > 0.0f)
            m_vAimDirection = MXVector2(aim.x / length, aim.y / length);
        float speed = 0.0f;
        if (m_pMotionComponent)
        {
            MXVector3 velocity = m_pMotionComponent->m_vVelocity;
            // Downward velocity of a hero standing on the ground is not real movement, so it is
            // left out of the speed the shot inherits.
            if (m_pMotionComponent->m_bOnGround && velocity.z < 0.0f)
                velocity.z = 0.0f;
            speed = std::min(velocity.Length(), GetMaxRunSpeed());
        }
        const float carry = shot ? shot->m_fInertiaCarry : 0.0f;
        // The aim's y goes to the world's z, because the shot moves in the x-z plane. Aim (1, 0)
        // with speed 6 and a carry of 0.5 gives (3, 0, 0).
        inherited = MXVector3(aim.x * speed * carry, 0.0f, aim.y * speed * carry);

        float scatter = 0.0f;
        const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
        if (shot && player)
        {
            const float precision = shot->m_fPrecision;
            // The precision left after recoil. As recoil climbs towards the precision value the
            // gap shrinks and the scatter widens.
            const float gap = precision - m_fCurrentRecoil;
            const float range = shot->m_fRange * shot->m_fPerkRangeMod;
            const float factor = player->m_fMaxScatterFactor;
            // Any zero divisor means no scatter rather than a NaN angle.
            if (gap != 0.0f && range != 0.0f && shot->m_fRecoil != 0.0f && factor != 0.0f)
            {
                // The arctangent of half a height over the range is a half angle; 114.59156 is
                // twice the degrees per radian and gives the full angle. With precision 10, no
                // recoil, height 2, range 10 and factor 1 the result is about 11.4 degrees; recoil
                // of 5 halves the gap and makes it about 22.6.
                const float s = std::atan(precision * player->m_fBaseScatterHeight / gap * 0.5f / range) *
                                114.59156f * factor * std::pow(1.0f / factor, precision / shot->m_fRecoil);
                if (std::isfinite(s) && s != 0.0f)
                {
                    // The formula can turn out negative, so its size is used to give the random
                    // draw a lower bound below its upper one. The shot then lands anywhere from
                    // minus to plus that angle.
                    const float reach = std::fabs(s);
                    scatter = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(-reach, reach);
                }
            }
        }

        if (shot && shot->m_bIsPrimaryWeapon && run)
        {
            // The run's weapon upgrades decide the pattern and what its elements fire; the shooter keeps
            // them, so other shooters of the same pattern are untouched.
            tGHShotPatternOverrides overrides;
            // Upgrades apply in list order, each on top of the pattern and overrides left by the
            // ones before it, so a later one wins where they conflict. Types other than the two
            // override kinds are passed over here; added patterns are fired separately after the
            // main shot.
            for (const GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
            {
                if (!upgrade)
                    continue;
                const GHProjectData_UpgradeMajorPrimaryWeapon& part = upgrade->m_pMajorPrimaryWeapon;
                if (part.m_ePatternOverrideType != PATTERNOVERRIDE_OVERRIDE &&
                    part.m_ePatternOverrideType != PATTERNOVERRIDE_OVERRIDE_PROJECTILE_FIREDELAY)
                    continue;
                GHProjectData_Projectile* projectile = part.m_pOverrideProjectile;
                float delay = part.m_fFireDelay;
                // This kind swaps the pattern but keeps what was being fired. The projectile and
                // the longest delay are therefore taken from the pattern in force so far, and this
                // has to happen before pattern is replaced.
                if (part.m_ePatternOverrideType == PATTERNOVERRIDE_OVERRIDE)
                {
                    projectile = GHLastEffectiveProjectile(*pattern, overrides);
                    delay = GHLongestEffectiveDelay(*pattern, overrides);
                }
                // Also collected before the swap: without banks of its own, the upgrade keeps
                // those of the pattern it replaces.
                std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> banks;
                if (part.m_bUseEffectBankOverride)
                    banks.assign(part.m_apEffectBanks.begin(), part.m_apEffectBanks.end());
                else
                    pattern->GetEffectBanks(banks, &overrides);
                if (part.m_pPattern)
                    pattern = part.m_pPattern;
                overrides.m_bUseEffectBanksOverride = true;
                overrides.m_apEffectBanksOverride = std::move(banks);
                overrides.m_bUseElementOverrides = true;
                overrides.m_pProjectileOverride = projectile;
                overrides.m_fFireDelayOverride = delay;
            }
            shot->m_pShotPattern = pattern;
            // Must come before ApplyPatternEffectBanks, which asks the shooter for the overrides
            // of this pattern to find out which banks it needs.
            shooter->SetPatternOverrides(pattern, overrides);
        }

        ApplyPatternEffectBanks(pattern);
        for (const tCompanion& companion : m_aCompanions)
            if (companion.m_bShootAlong && companion.m_pActor)
                if (auto* mob = companion.m_pActor->GetActorCode<GHActorCode_GenericMob>())
                    mob->m_bPlayerShotFire = true;

        tShotPatternRequest request;
        request.m_pPattern = pattern;
        request.m_vOrigin = m_pActorEntry->m_vPosition;
        request.m_fAngle = angle + scatter;
        request.m_bOverdrive = true;
        request.m_vAddedVelocity = inherited;
        request.m_bUsePlayer = true;
        request.m_bIsInitial = true;
        request.m_bAutoSalvoDelay = true;
        fired = shooter->ShootPattern(request);
        // Takes the scatter into account, so the added patterns and the recoil below follow the
        // direction of the shot and not the plain aim.
        angle = request.m_fAngle;
    }

    if (fired)
    {
        // A proc fired from here clears the shooter's record: what follows reads this copy, made on the
        // stack (the plain copy is the clone: every member is reflected).
        std::optional<GHWorld_ProjectileShotInfo> firedWith;
        // From here to the end of the block shot points to the local copy, so changes made through
        // it do not reach the shooter. The copy lives as long as this block.
        if (shot)
            shot = &firedWith.emplace(*shot);
        TriggerUpgradeProcs(UPGRADEACTION_ONSHOT);
        if (shot && shot->m_bIsPrimaryWeapon && run)
            for (const GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
            {
                GHProjectData_ShotPattern* added =
                    upgrade && upgrade->m_pMajorPrimaryWeapon.m_ePatternOverrideType == PATTERNOVERRIDE_ADD
                        ? upgrade->m_pMajorPrimaryWeapon.m_pPattern
                        : nullptr;
                // Each added pattern has to pass the shooter's own check, so it can be skipped on
                // a shot where the main pattern fires.
                if (!added || !shooter->CanShoot(added))
                    continue;
                AddTemporaryEffectBanks(added);
                shooter->Shoot(added, m_pActorEntry->m_vPosition, angle, true, true, inherited, true,
                               MXVector3(0.0f, 0.0f, 0.0f), true, false);
            }
        if (procShot)
        {
            // The readiness goes back to zero and the timer gets a full tick, so
            // UpdateProcReadiness waits one whole interval before the first gain.
            run->m_fProcReadiness_RechargePercentage = 0.0f;
            m_fRechargeTickTimer = shot->m_fProcReadiness_RechargeTickRate;
        }
        if (secondaryShot && run)
        {
            run->m_fSecondWeaponAmmo -= 1.0f;
            SendPlayerHealthChanged();
        }
        // Within a salvo only the first shot pushes the hero, because m_bContinueSalvo is not set
        // until the end of this method.
        if (!m_bContinueSalvo && shot && pattern && m_pMotionComponent)
            GHPushByRecoil(*m_pMotionComponent, shot->m_fStability * pattern->m_fRecoilPower, angle);
        if (m_pEffects && pattern)
        {
            const GHActorComponent_Overdrive* overdrive = GetOverdrive();
            const bool boosted = overdrive && overdrive->GetTier() != 0;
            const MXProjectData_Core_Raw_Effect* current =
                GHGetProjectileEffect(boosted ? GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE_OVERDRIVE
                                              : GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE);
            const MXProjectData_Core_Raw_Effect* other =
                GHGetProjectileEffect(boosted ? GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE
                                              : GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE_OVERDRIVE);
            // Ends the variant that no longer fits, for example the normal fire effect when
            // overdrive has begun between two shots.
            m_pEffects->ReleaseEffect(other, true, true);
            if (pattern->m_bRestartFireEffectWithShot)
                m_pEffects->ReleaseEffect(current, true, true);
            m_pEffects->PlayEffect(current, pattern->m_bRestartFireEffectWithShot, 1.0f, 0.0f, false, true,
                                   false);
        }
        m_fTimeSinceLastShot = 0.0f;
        if (!m_bContinueSalvo && shot)
        {
            // Pause and slow are scaled by stability and, like the push, start only with the first
            // shot of a salvo.
            if (shot->m_fShotPause > 0.0f)
                m_fShotPauseTimer = shot->m_fShotPause * shot->m_fStability;
            if (shot->m_fShotSlow > 0.0f)
                m_fShotSlowTimer = shot->m_fShotSlow * shot->m_fStability;
        }
        const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
        if (shot && player)
        {
            const float precision = shot->m_fPrecision;
            const float rate = shot->m_fShotsPerSecond * shot->m_fPerkRofMod * shot->m_fRecoilDampening;
            // A zero rate would give an infinite penalty: no penalty instead.
            if (rate != 0.0f)
            {
                // Each shot takes a share of the precision still left, so recoil grows by smaller
                // steps. With precision 10, decay 0.5, recoil 1 and rate 5 the first shot adds 1
                // and the second 0.9.
                m_fCurrentRecoil +=
                    (precision - m_fCurrentRecoil) * player->m_fPrecisionDecayFactor * shot->m_fRecoil / rate;
                // Keeps a minimum of precision. With precision 10 and a minimum factor of 0.25
                // recoil stops at 7.5, which leaves a gap of 2.5 for the scatter formula.
                m_fCurrentRecoil =
                    std::min(m_fCurrentRecoil, precision - precision * player->m_fMinPrecisionFactor);
            }
            m_fRecoilRecoverDelay = player->m_fPrecisionRecoverDelay;
        }
        if (m_fGunAndRunIdle >= 0.0f)
        {
            m_fGunAndRunIdle = 0.0f;
            RecomputePerkModifiers();
        }
        // Shooting restarts the wait for the ambush buff. A negative timer means the buff is
        // running, and shots leave it alone so that it lasts its full time.
        if (m_fAmbushTimer >= 0.0f)
        {
            m_fAmbushTimer = 0.0f;
            RecomputePerkModifiers();
        }
    }
    else if (arc)
    {
        std::copy(std::begin(savedArcValues), std::end(savedArcValues), arc->m_afHeroTimers[m_ulPlayerIndex]);
        // The timers count as running again only if one of the restored values still has time
        // left.
        if (std::any_of(std::begin(savedArcValues), std::end(savedArcValues),
                        [](float v) { return v > 0.0f; }))
            arc->m_bHeroTimersRunning = true;
    }

    // Set after the shot's own steps, which read the flag to tell the first shot of a salvo from
    // the following ones.
    if (pattern && pattern->m_bIsSalvo)
        m_bContinueSalvo = true;
    // Asks the shooter again, because shot may have pointed to a copy that no longer exists and a
    // proc may have cleared the record.
    if (auto* current = shooter->GetShotInfo())
    {
        current->m_uiShotUpgradeMask = 0;
        current->m_fCurrentChargeTicks = 0.0f;
    }
    m_fHudChargeTicks = 0.0f;
    if (fired && m_pClearPattern)
    {
        tShotPatternRequest clear;
        clear.m_pPattern = m_pClearPattern;
        clear.m_vOrigin = m_pActorEntry->m_vPosition;
        clear.m_bIsInitial = true;
        clear.m_bAutoSalvoDelay = true;
        shooter->ShootPattern(clear);
    }
}

// Fires a pattern outside the weapon's own cycle, along the current aim and without scatter. It
// returns false without a pattern, an actor or a shooter, so callers may pass a null pattern.
bool GHActorCode_Hero::FireShotPattern(GHProjectData_ShotPattern* pattern, const MXVector3& offset, bool aim)
{
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    if (!pattern || !m_pActorEntry || !shooter)
        return false;
    MXVector3 origin = m_pActorEntry->m_vPosition + offset;
    if (aim)
    {
        MXVector3 muzzle(0.0f, 0.0f, 0.0f);
        shooter->GetMuzzlePosition(muzzle, pattern, false);
        // A muzzle left at exactly zero is taken as not found, and the shot then starts from the
        // hero's position plus the offset.
        if (!(muzzle == MXVector3(0.0f, 0.0f, 0.0f)))
            origin = muzzle + offset;
    }
    const float angle = std::atan2(m_vAimDirection.y, m_vAimDirection.x) * kGHDegreesPerRadian;
    if (m_pMotionComponent)
        GHPushByRecoil(*m_pMotionComponent, pattern->m_fRecoilPower, angle);
    // The pattern fires without weapon values. The shooter has no shot record after this call,
    // which is why UpdateWeapons makes its copy before triggering procs.
    shooter->SetShotInfo(nullptr);
    tShotPatternRequest request;
    request.m_pPattern = pattern;
    request.m_vOrigin = origin;
    request.m_fAngle = angle;
    request.m_bIsInitial = true;
    request.m_bIsPlayer = true;
    request.m_bAutoSalvoDelay = true;
    return shooter->ShootPattern(request);
}

void GHActorCode_Hero::TriggerUpgradeProcs(eGHUpgradeActionTrigger trigger)
{
    const GHPlayerRunData* run = GetRunData();
    if (!run)
        return;
    // Works on a copy of the list, so a change to the run's upgrades while a proc fires cannot
    // invalidate the loop.
    const std::vector<GHProjectData_MetaUpgrade*> upgrades(run->m_apMetaUpgrades.begin(),
                                                           run->m_apMetaUpgrades.end());
    for (const GHProjectData_MetaUpgrade* upgrade : upgrades)
    {
        if (!upgrade)
            continue;
        const GHProjectData_UpgradeMinor& minor = upgrade->m_pMinorHero;
        if (minor.GetActionTrigger() != trigger || !minor.TestConditions(m_ulPlayerIndex))
            continue;
        const float draw = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 1.0f);
        // The chance is a fraction from 0 to 1. At 0.25 a draw of 0.2 fires and one of 0.6 does
        // not.
        if (draw <= minor.GetChance())
            FireShotPattern(minor.GetOnTriggerPattern(), MXVector3(0.0f, 0.0f, 0.0f), true);
    }
}

void GHActorCode_Hero::StartManualReloadBuff()
{
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    // Starting again during the buff sets the full duration once more instead of adding to what is
    // left.
    if (m_pSecondaryShotInfo && player && GetRunData())
        m_fManualReloadBuffTimer = player->m_fManualReloadBuffDuration;
}

void GHActorCode_Hero::UpdateManualReloadBuff(float dt)
{
    if (m_fManualReloadBuffTimer <= 0.0f)
        return;
    m_fManualReloadBuffTimer -= dt;
    // The accumulator is cleared along with the timer, so a part of an interval left over does not
    // count towards the next buff.
    if (m_fManualReloadBuffTimer <= 0.0f)
        m_fManualReloadBuffTimer = m_fManualReloadAccumulator = 0.0f;
}

// Damage arrives as a negative amount and is passed on as negative healing, so HealWeapon holds
// all the rules for weapon health. Zero and positive amounts do nothing.
void GHActorCode_Hero::DamageWeapon(float amount)
{
    if (amount < 0.0f)
        HealWeapon(amount);
}

// Takes both signs. A weapon with no health left cannot be healed back, and a health modifier of
// exactly -1 exempts the weapon from any change here.
void GHActorCode_Hero::HealWeapon(float amount)
{
    GHPlayerRunData* run = GetRunData();
    if (!run || !run->m_pSecondaryWeapon || run->m_fSecondWeaponHealth <= 0.0f || !m_pSecondaryShotInfo ||
        m_pSecondaryShotInfo->m_fHealthModifier == -1.0f)
        return;
    run->m_fSecondWeaponHealth += amount;
    if (amount > 0.0f)
        run->m_fSecondWeaponHealth = std::min(run->m_fSecondWeaponHealth, run->m_fSecondWeaponHealthMax);
    if (run->m_fSecondWeaponHealth > 0.0f)
        return;
    // Reached once the health is used up: 5 health with an amount of -8 becomes -3 and is set to
    // 0. Both values are written before the equipment updates its stats, so that it sees the
    // broken state.
    run->m_fSecondWeaponAmmo = 0.0f;
    run->m_fSecondWeaponHealth = 0.0f;
    if (GHActorComponent_HeroEquipment* equipment = GetEquipment())
        equipment->UpdateStats();
    PlayEffect(GHHEROEFFECT_WEAPON_BREAK);
}

void GHActorCode_Hero::UpdateSecondaryAmmo(float dt)
{
    GHPlayerRunData* run = GetRunData();
    if (!m_pSecondaryShotInfo || !run || !HasSecondaryWeapon())
        return;
    const GHWorld_ProjectileShotInfo& info = *m_pSecondaryShotInfo;
    // A reference into the run data, so each change below takes effect there at once.
    float& ammo = run->m_fSecondWeaponAmmo;
    // A full weapon leaves here, which also keeps the reloaded effect at the end from playing
    // again on each update.
    if (ammo >= info.m_fAmmoMax)
        return;
    const float before = ammo;
    ammo = std::min(ammo + dt * info.m_fAmmoRegen, info.m_fAmmoMax);
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    // A frequency of zero or less must not get past this test, because the loop below subtracts it
    // and would not end.
    if (player && player->m_fManualReloadFrequency > 0.0f && ammo < info.m_fAmmoMax &&
        m_fManualReloadBuffTimer > 0.0f)
    {
        m_fManualReloadAccumulator += dt;
        // The frequency is used as the time between gains. With 0.25 and a step of 0.6, two gains
        // are made and 0.1 is kept for the next update, so the total does not depend on the length
        // of the steps.
        while (m_fManualReloadAccumulator >= player->m_fManualReloadFrequency)
        {
            ammo += info.m_fAmmoRegenManualMultiplier * info.m_fAmmoRegenManualAddValue;
            m_fManualReloadAccumulator -= player->m_fManualReloadFrequency;
        }
        ammo = std::min(ammo, info.m_fAmmoMax);
    }
    // Sent only when the count of whole rounds changes. Going from 2.9 to 3.1 sends, and 3.1 to
    // 3.3 does not.
    if (std::floor(ammo) != std::floor(before))
        SendPlayerHealthChanged();
    // The exact comparison works because std::min returns the maximum itself once it is reached.
    if (ammo != before && ammo == info.m_fAmmoMax && m_pEffects)
        m_pEffects->PlayEffect(GHGetHeroEffect(GHHEROEFFECT_SECONDARY_WEAPON_RELOADED), true, 1.0f, 0.0f,
                               false, false, false);
}

void GHActorCode_Hero::UpdateProcReadiness(float dt)
{
    GHPlayerRunData* run = GetRunData();
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    bool charged = false;
    if (run && HasSecondaryWeapon() && m_pSecondaryShotInfo && shooter)
    {
        const GHWorld_ProjectileShotInfo& info = *m_pSecondaryShotInfo;
        if (run->m_fProcReadiness_RechargePercentage < 1.0f)
        {
            // The timer runs only while the recharge is incomplete. A tick value of 25 with a cap
            // of 100 adds 0.25, so four ticks fill it.
            m_fRechargeTickTimer -= dt;
            if (m_fRechargeTickTimer < 0.0f)
            {
                if (info.m_fProcReadiness_RechargeCap != 0.0f)
                    run->m_fProcReadiness_RechargePercentage +=
                        info.m_fProcReadiness_RechargeTickValue / info.m_fProcReadiness_RechargeCap;
                m_fRechargeTickTimer = info.m_fProcReadiness_RechargeTickRate;
            }
        }
        else
            charged = info.m_bHasProcableShotEffects;
    }
    // Called on every path, so losing the secondary weapon or spending the charge also turns the
    // effect off. The update that completes the recharge still passes false, and the effect starts
    // with the next one.
    SetChargedEffect(charged);
}

void GHActorCode_Hero::SetChargedEffect(bool charged)
{
    // Only a change goes further, so the looping effect is not started again on each update.
    if (charged == m_bChargedEffectOn)
        return;
    m_bChargedEffectOn = charged;
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    MXVector3 hand;
    MXActorEntry* carrier = nullptr;
    const char* bone = shooter ? shooter->m_strPlayerHand.c_str() : "";
    // The effect belongs on the actor that carries the hand bone, which can be another one than
    // the hero. When the bone is not found the hero's own actor is used.
    if (!shooter || !GHFindBoneWorldPosition(bone, m_pActorEntry, hand, carrier) || !carrier)
        carrier = m_pActorEntry;
    auto* effects = carrier ? carrier->GetComponent<MXActorComponent_Effects>() : nullptr;
    const MXProjectData_Core_Raw_Effect* effect = GHGetHeroEffect(GHHEROEFFECT_SECONDARY_WEAPON_CHARGED);
    if (!effects || !effect)
        return;
    if (charged)
        effects->PlayEffect(effect, true, 1.0f, 0.0f, false, true, false);
    else
        effects->StopEffect(effect, false, true);
}

void GHActorCode_Hero::UpdatePrecision(float dt)
{
    if (!m_pPrimaryShotInfo)
        return;
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    if (!player)
        return;
    float t = dt;
    if (m_fRecoilRecoverDelay > 0.0f)
    {
        m_fRecoilRecoverDelay -= dt;
        if (m_fRecoilRecoverDelay > 0.0f)
            return;
        // The part of the step that reaches past the end of the delay counts as recovery. With 0.1
        // of delay left and a step of 0.25, recovery gets 0.15.
        t = -m_fRecoilRecoverDelay;
    }
    const GHWorld_ProjectileShotInfo& info = *m_pPrimaryShotInfo;
    if (info.m_fRecoil == 0.0f)
        return;
    // Recovers faster with higher dampening and slower with higher recoil. The values come from
    // the primary weapon, whichever weapon was fired, and the result is held at zero or above.
    m_fCurrentRecoil -=
        t * player->m_fPrecisionRecoveryRate * info.m_fPrecision * (info.m_fRecoilDampening / info.m_fRecoil);
    m_fCurrentRecoil = std::max(m_fCurrentRecoil, 0.0f);
}

// Has to be called after each change in whether the ambush or overload timer is negative, since
// that sign decides which perks apply.
void GHActorCode_Hero::RecomputePerkModifiers()
{
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    auto* info = shooter ? shooter->GetShotInfo() : nullptr;
    if (!info)
        return;
    // Starting from 1 keeps repeated calls from multiplying on top of each other. The modifiers
    // also stay at 1 when player data, run or class is missing.
    info->m_fPerkDmgMod = info->m_fPerkRangeMod = info->m_fPerkRofMod = 1.0f;
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const GHPlayerRunData* run = GetRunData();
    if (!data || !run || !run->m_pClass)
        return;
    const GHPlayerCharacterPerks* perks = data->GetCharacterPerks(m_ulPlayerIndex, run->m_pClass);
    const auto apply = [perks](eGHPerk id, float& value)
    {
        const GHProjectData_Perk* perk = GHProjectData_Perk::FindById(id);
        // Perk values are percentages and multiply: 25 and then 20 on the same modifier give 1.25
        // * 1.2 = 1.5.
        if (perk && perks->HasPerk(perk))
            value *= 1.0f + perks->GetPerkValue(perk, false) / 100.0f;
    };
    if (m_fAmbushTimer < 0.0f)
    {
        apply(GHPERK_BRUTAL_AMBUSH, info->m_fPerkDmgMod);
        apply(GHPERK_BREAKNECK_AMBUSH, info->m_fPerkRofMod);
        apply(GHPERK_CATAPULT_AMBUSH, info->m_fPerkRangeMod);
    }
    if (m_fOverloadTimer < 0.0f)
    {
        apply(GHPERK_BRUTAL_OVERLOAD, info->m_fPerkDmgMod);
        apply(GHPERK_BREAKNECK_OVERLOAD, info->m_fPerkRofMod);
    }
}

// The ambush timer holds two states. From zero up it counts the time without a shot; below zero it
// counts the buff's remaining time up to zero. The overload timer uses the negative half in the
// same way.
void GHActorCode_Hero::UpdatePerkTimers(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const GHPlayerRunData* run = GetRunData();
    const GHPlayerCharacterPerks* perks =
        data && run && run->m_pClass ? data->GetCharacterPerks(m_ulPlayerIndex, run->m_pClass) : nullptr;
    const auto value = [perks](eGHPerk id)
    {
        const GHProjectData_Perk* perk = GHProjectData_Perk::FindById(id);
        return perks && perk ? perks->GetPerkValue(perk, false) : 0.0f;
    };
    m_fGunAndRunIdle += dt;
    // Assigned anew on each update, so it must come before the overload block below, which
    // multiplies it.
    m_fPerkSpeedMultiplier =
        m_fGunAndRunIdle <= m_fGunAndRunThreshold ? 1.0f : 1.0f + value(GHPERK_GUN_AND_RUN) / 100.0f;
    if (m_fAmbushTimer < 0.0f)
    {
        m_fAmbushTimer += dt;
        if (m_fAmbushTimer >= 0.0f)
        {
            m_fAmbushTimer = 0.0f;
            RecomputePerkModifiers();
        }
    }
    else
    {
        m_fAmbushTimer += dt;
        if (m_fAmbushTimer > m_fAmbushIdleThreshold)
        {
            const GHProjectData_Perk* ambush = GHProjectData_Perk::FindById(GHPERK_BRUTAL_AMBUSH);
            // A second value of 5 sets the timer to -5, so the buff ends after 5 units of time.
            // The modifiers are worked out after this because they depend on the sign.
            m_fAmbushTimer = ambush ? -ambush->m_fSecondValue : 0.0f;
            RecomputePerkModifiers();
        }
    }
    if (m_fOverloadTimer < 0.0f)
    {
        m_fPerkSpeedMultiplier *= 1.0f + value(GHPERK_CATAPULT_OVERLOAD) / 100.0f;
        m_fOverloadTimer += dt;
        if (m_fOverloadTimer >= 0.0f)
        {
            m_fOverloadTimer = 0.0f;
            RecomputePerkModifiers();
        }
    }
}

// Compares the banks already active with those the pattern needs under its overrides and changes
// only the difference, so banks shared by the old and new pattern are not interrupted.
void GHActorCode_Hero::ApplyPatternEffectBanks(GHProjectData_ShotPattern* pattern)
{
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    m_pBankPattern = pattern;
    if (!pattern || !m_pEffects)
        return;
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    MXActorEntry* weaponActor = equipment ? equipment->GetWeaponActor() : nullptr;
    auto* weaponEffects = weaponActor ? weaponActor->GetComponent<MXActorComponent_Effects>() : nullptr;
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> banks;
    GHCollectBanks(pattern, shooter ? shooter->FindPatternOverrides(pattern) : nullptr, banks);
    for (auto it = m_apActiveBanks.begin(); it != m_apActiveBanks.end();)
    {
        MXProjectData_Core_Raw_EffectBank_Ref* bank = *it;
        if (std::find(banks.begin(), banks.end(), bank) != banks.end())
        {
            ++it;
            continue;
        }
        auto temporary = std::find_if(m_aTemporaryBanks.begin(), m_aTemporaryBanks.end(),
                                      [bank](const auto& entry) { return entry.first == bank; });
        if (temporary != m_aTemporaryBanks.end())
        {
            // The pattern has dropped this bank but it is still in use as a temporary one, so it
            // stays active with its time restarted. Once the temporary entry has expired, the next
            // call with a pattern that does not need the bank removes it.
            temporary->second = kGHTemporaryBankTime;
            ++it;
            continue;
        }
        GHRemoveBank(m_pEffects, bank);
        GHRemoveBank(weaponEffects, bank);
        it = m_apActiveBanks.erase(it);
    }
    for (MXProjectData_Core_Raw_EffectBank_Ref* bank : banks)
    {
        if (!bank || std::find(m_apActiveBanks.begin(), m_apActiveBanks.end(), bank) != m_apActiveBanks.end())
            continue;
        // The hero and the weapon actor both get the bank, as either may play its effects.
        // GHAddBank skips a missing component and a bank that is already there.
        GHAddBank(m_pEffects, bank);
        GHAddBank(weaponEffects, bank);
        m_apActiveBanks.push_back(bank);
    }
}

// Adds the banks of an extra pattern fired beside the main one. They go on the hero only and are
// taken without overrides, since those belong to the main pattern.
void GHActorCode_Hero::AddTemporaryEffectBanks(GHProjectData_ShotPattern* pattern)
{
    if (!pattern)
        return;
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> banks;
    GHCollectBanks(pattern, nullptr, banks);
    for (MXProjectData_Core_Raw_EffectBank_Ref* bank : banks)
    {
        auto temporary = std::find_if(m_aTemporaryBanks.begin(), m_aTemporaryBanks.end(),
                                      [bank](const auto& entry) { return entry.first == bank; });
        // A bank already listed just gets its full time again, and one that the main pattern holds
        // active is not listed, so there is one entry per bank.
        if (temporary != m_aTemporaryBanks.end())
            temporary->second = kGHTemporaryBankTime;
        else if (std::find(m_apActiveBanks.begin(), m_apActiveBanks.end(), bank) == m_apActiveBanks.end())
        {
            m_aTemporaryBanks.emplace_back(bank, kGHTemporaryBankTime);
            GHAddBank(m_pEffects, bank);
        }
    }
}

void GHActorCode_Hero::UpdateTemporaryEffectBanks(float dt)
{
    for (auto it = m_aTemporaryBanks.begin(); it != m_aTemporaryBanks.end();)
    {
        it->second -= dt;
        if (it->second >= 0.0f)
        {
            ++it;
            continue;
        }
        // A bank the current pattern also uses stays on the hero: only inactive ones go.
        if (std::find(m_apActiveBanks.begin(), m_apActiveBanks.end(), it->first) == m_apActiveBanks.end())
            GHRemoveBank(m_pEffects, it->first);
        // Erasing returns the next entry, so the loop moves on without stepping over one.
        it = m_aTemporaryBanks.erase(it);
    }
}

// Undoes ApplyPatternEffectBanks for one pattern. It looks up the overrides in the same way, so it
// has to run while the shooter still holds those the banks were added with, or a different set
// would be removed. A null pattern gives no banks and only resets m_pBankPattern.
void GHActorCode_Hero::RemovePatternEffectBanks(GHProjectData_ShotPattern* pattern)
{
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    MXActorEntry* weaponActor = equipment ? equipment->GetWeaponActor() : nullptr;
    auto* weaponEffects = weaponActor ? weaponActor->GetComponent<MXActorComponent_Effects>() : nullptr;
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> banks;
    GHCollectBanks(pattern, shooter && pattern ? shooter->FindPatternOverrides(pattern) : nullptr, banks);
    for (MXProjectData_Core_Raw_EffectBank_Ref* bank : banks)
    {
        GHRemoveBank(m_pEffects, bank);
        GHRemoveBank(weaponEffects, bank);
        std::erase(m_apActiveBanks, bank);
    }
    m_pBankPattern = nullptr;
}
