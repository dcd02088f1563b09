/*
 * Turns a player's run data into a playable hero: worn pieces, maximum health, shot records,
 * second weapon, companions, orbiting shields and a fire trail. SetUpLoadout prepares a hero and
 * hands over to SetupForHeroClass when a class is given; the refresh methods later redo parts of
 * that work. The equipment component's stats are the shared source: UpdateStats recomputes them,
 * and the health, shield and fire-walk code reads them through GetStats. Companions and shields
 * are held as raw actor pointers, so ForgetCompanion and ForgetOrbitalShield must run before a
 * destroyed actor's pointer is used again.
 */
#include "actorcode/GHActorCode_Hero.h"

#include "Animation/MXAnimGraph.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHPlayerUpgrade.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kGHLoadoutDegreesPerRadian = 57.29578f;
// Weapon slots are left out, so clearing this list strips the armour and flag without touching the
// gun.
constexpr eGHItemType kGHArmorSlots[] = {ITEMTYPE_ARMOR_1_HELMET, ITEMTYPE_ARMOR_2_GAUNTLETS,
                                         ITEMTYPE_ARMOR_3_CHESTPLATE, ITEMTYPE_ARMOR_4_GREAVES,
                                         ITEMTYPE_BACKER_FLAG};

const GHProjectData_GlobalConfig* GHLoadoutConfig()
{
    return GHProjectData_GlobalConfig::GetGlobalConfig();
}

// Gives null both without a session and when the session has no player data, so one check covers
// both cases.
GHPlayerData* GHLoadoutPlayerData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// Fills (creating on need) a shot record from a weapon with the player's index; false without one.
bool GHComputeShotRecord(std::unique_ptr<GHWorld_ProjectileShotInfo>& record, uint32_t slot,
                         const GHProjectData_EquipmentWeaponInstance* weapon)
{
    GHPlayerData* data = GHLoadoutPlayerData();
    if (!data || !weapon)
        return false;
    // An existing record is refilled in place, so a pointer taken from it earlier, such as the one
    // given to the shooter, stays valid until SetUpLoadout resets the record.
    if (!record)
        record = std::make_unique<GHWorld_ProjectileShotInfo>();
    const bool computed = data->ComputeShotInfo(*record, slot, weapon);
    // Set after the computation, and also when that fails, so the index does not depend on what
    // ComputeShotInfo wrote.
    record->m_uiPlayerIndex = slot;
    return computed;
}
} // namespace

// The flat bonus is added before the multiplier: a default of 100 with a bonus of 20 and a
// multiplier of 1.5 gives 180. The hardened modifier then scales that result. Without equipment or
// stats the default goes straight to the lower bound.
float GHActorCode_Hero::GetMaxHealth() const
{
    float maximum = m_fDefaultMaxHealth;
    const GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (const GHEquipmentStats* computed = equipment ? equipment->GetStats() : nullptr)
    {
        const GHEquipmentStats& stats = *computed;
        maximum = (maximum + stats.m_fHealthBonus) * stats.m_fHealthMultiplier;
        // The configuration is read only when it matters: worlds without game data have heroes too.
        if (stats.m_abArmorAbilities[ARMORABILITY_HARDENED])
            if (const GHProjectData_GlobalConfig* config = GHLoadoutConfig(); config && config->m_pMods)
                maximum *= config->m_pMods->m_fHardened_HP_Modifier;
    }
    // The floor comes last, so no bonus or modifier can push the maximum below it.
    return std::max(maximum, m_fLowestMaxHealth);
}

// Counts the fifths of maximum health that are at least partly filled, from 0 to 5. With a maximum
// of 100 the step is 20: health 41 leaves 41, 21 and 1 above zero and gives level 3, while exactly
// 40 gives level 2.
int32_t GHActorCode_Hero::GetArmorLevel() const
{
    const float maximum = GetMaxHealth();
    if (maximum <= 0.0f)
        return 0;
    const float step = maximum / 5.0f;
    int32_t level = 0;
    // The cap of 5 holds when health exceeds the maximum or rounding leaves a tiny remainder after
    // the fifth step.
    for (float left = m_fHealth; left > 0.0f && level < 5; left -= step)
        ++level;
    return level;
}

void GHActorCode_Hero::TakeOffArmorPieces()
{
    if (GHActorComponent_HeroEquipment* equipment = GetEquipment())
        for (eGHItemType type : kGHArmorSlots)
            equipment->ClearSlots(type);
}

// Clears the frame, engine and barrel slots, and removes the effect banks of both shot patterns
// before the barrel goes. The shot records themselves stay, so their patterns can still be read
// here.
void GHActorCode_Hero::TakeOffWeaponPieces()
{
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (!equipment)
        return;
    equipment->ClearSlots(ITEMTYPE_WEAPON_FRAME);
    equipment->ClearSlots(ITEMTYPE_WEAPON_ENGINE);
    // The references avoid copying the unique pointers, which a plain initializer list would try
    // to do.
    for (const auto& record : {std::cref(m_pPrimaryShotInfo), std::cref(m_pSecondaryShotInfo)})
        if (record.get())
            RemovePatternEffectBanks(record.get()->m_pShotPattern);
    equipment->ClearSlots(ITEMTYPE_WEAPON_BARREL);
}

// Fits each armour piece whose threshold is reached. It does not clear a slot whose threshold is
// missed, so callers that may lose pieces run TakeOffArmorPieces first.
void GHActorCode_Hero::PutOnArmorPieces()
{
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (!equipment)
        return;
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    if (!player)
        return;
    uint32_t count = 0;
    uint32_t helmet = player->m_ulHealthPartsForHelmet;
    uint32_t gauntlets = player->m_ulHealthPartsForGauntlets;
    uint32_t chestplate = player->m_ulHealthPartsForChestplate;
    uint32_t greaves = player->m_ulHealthPartsForGreaves;
    // The configuration picks the unit for both sides of the comparison: owned meta upgrades
    // against upgrade thresholds, or the armour level from 0 to 5 against health-part thresholds.
    // The count and the four limits must be switched together.
    if (player->m_bArmorPiecesToMatchUpgrades)
    {
        const GHPlayerRunData* run = GetRunData();
        count = run ? static_cast<uint32_t>(run->m_apMetaUpgrades.size()) : 0;
        helmet = player->m_uiUpgradesForHelmet;
        gauntlets = player->m_uiUpgradesForGauntlets;
        chestplate = player->m_uiUpgradesForChestplate;
        greaves = player->m_uiUpgradesForGreaves;
    }
    else
        count = static_cast<uint32_t>(GetArmorLevel());
    // The tests are independent and inclusive. With thresholds 1, 2, 3 and 4, a count of 3 fits
    // the helmet, gauntlets and chestplate; a threshold of 0 fits its piece even at count 0.
    if (count >= helmet)
        equipment->RefreshSlot(ITEMTYPE_ARMOR_1_HELMET);
    if (count >= gauntlets)
        equipment->RefreshSlot(ITEMTYPE_ARMOR_2_GAUNTLETS);
    if (count >= chestplate)
        equipment->RefreshSlot(ITEMTYPE_ARMOR_3_CHESTPLATE);
    if (count >= greaves)
        equipment->RefreshSlot(ITEMTYPE_ARMOR_4_GREAVES);
    equipment->RefreshSlot(ITEMTYPE_BACKER_FLAG);
}

// Rebuilds the armour slots from nothing and recomputes the numbers last, once the set of pieces
// is settled.
void GHActorCode_Hero::RefreshEquipmentStats()
{
    if (!GetEquipment())
        return;
    TakeOffArmorPieces();
    PutOnArmorPieces();
    RefreshEquipmentNumbers();
}

// Recomputes the stats and shot records without changing pieces, then carries the change of
// maximum over to current health. At 80 of 100, a new maximum of 120 asks for 20 more health; a
// new maximum of 60 cuts health to 60; a new maximum of 90 leaves 80 as it is.
void GHActorCode_Hero::RefreshEquipmentNumbers()
{
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (!equipment)
        return;
    // Must be read before UpdateStats, because GetMaxHealth works from the stats that call
    // replaces.
    const float oldMaximum = GetMaxHealth();
    equipment->UpdateStats();
    const GHPlayerRunData* run = GetRunData();
    if (run && run->m_pWeapon)
        GHComputeShotRecord(m_pPrimaryShotInfo, m_ulPlayerIndex, run->m_pWeapon);
    if (run && run->m_pSecondaryWeapon)
        GHComputeShotRecord(m_pSecondaryShotInfo, m_ulPlayerIndex, run->m_pSecondaryWeapon);
    const float newMaximum = GetMaxHealth();
    // A lowered maximum clamps: going through the healing path would fire heal procs for a loss.
    if (m_fHealth > newMaximum)
    {
        m_fHealth = newMaximum;
        // The run data keeps its own copy of health, and SetupForHeroClass restores from it, so
        // the clamp has to reach both.
        if (GHPlayerRunData* owned = GetRunData())
            owned->m_fHealth = m_fHealth;
    }
    else if (newMaximum > oldMaximum)
        ChangeHealth(newMaximum - oldMaximum);
}

// Dresses the hero for a class, starting a new run record when needed. Old pieces come off first,
// then the run is settled, then pieces, weapon, stats and shot records are built from it, and
// health is adjusted last. An absent class, absent player data or an index outside the player
// slots leaves the hero untouched.
void GHActorCode_Hero::SetupForHeroClass(GHProjectData_HeroClass* heroClass, bool clearSelection, bool force)
{
    GHPlayerData* data = GHLoadoutPlayerData();
    if (!heroClass || !data || m_ulPlayerIndex >= GHPlayerData::kPlayerSlots)
        return;
    SetIdleEffects(true);
    TakeOffArmorPieces();
    TakeOffWeaponPieces();
    GHPlayerRunData* run = GetRunData();
    GHGameSession* session = GHGameSession::GetInstance();
    const bool rejoining = session && session->GetCoopSession().IsRejoining();
    // A missing run counts as another class, so the block below creates one and the later code can
    // use run without a null check. Classes are compared by name, not by address.
    const bool otherClass = !run || !run->m_pClass || run->m_pClass->m_strName != heroClass->m_strName;
    // At minimum difficulty 1 even the same class gets a fresh run, except for a player who is
    // rejoining and must keep the existing one.
    if (force || otherClass || (data->m_iDifficultyMin == 1 && !rejoining))
    {
        auto* fresh = new GHPlayerRunData;
        data->SetRunData(m_ulPlayerIndex, fresh);
        fresh->m_pClass = heroClass;
        fresh->AddClassFreeUpgrades();
        fresh->CreateInstances();
        // A negative starting value would wrap to a huge number in the unsigned conversion, so it
        // is raised to 0 first.
        fresh->m_iGold = static_cast<uint32_t>(std::max(heroClass->m_iStartingGold, 0));
        // Copying the current health makes the restore step further down see no difference, so a
        // fresh run starts without a heal or a loss.
        fresh->m_fHealth = m_fHealth;
        // The earlier pointer referred to the replaced record, or was null; everything below must
        // work on the new one.
        run = fresh;
    }
    if (m_pMeshShape && heroClass->m_overridesPlayer.m_pDefaultEditorShape)
        m_pMeshShape->SetMesh(heroClass->m_overridesPlayer.m_pDefaultEditorShape,
                              MXActorComponent_MeshShape::kAllSubMeshes);
    PutOnArmorPieces();
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (equipment)
        equipment->RefreshWeapon();
    data->RebuildItemAttributes(false);
    if (equipment)
        equipment->UpdateStats();
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    // The shooter and the hero's pattern change only when the computation succeeds; otherwise both
    // keep what they had.
    if (run->m_pWeapon && GHComputeShotRecord(m_pPrimaryShotInfo, m_ulPlayerIndex, run->m_pWeapon))
    {
        if (shooter)
            shooter->SetShotInfo(m_pPrimaryShotInfo.get());
        m_pShotPattern = m_pPrimaryShotInfo->m_pShotPattern;
    }
    if (run->m_pSecondaryWeapon)
        GHComputeShotRecord(m_pSecondaryShotInfo, m_ulPlayerIndex, run->m_pSecondaryWeapon);
    // Health carried in the run wins over the hero's present value. With 70 in the run and 100 on
    // the hero, the change is -30.
    if (run->m_fHealth > 0.0f && run->m_fHealth != m_fHealth)
        ChangeHealth(run->m_fHealth - m_fHealth);
    else if (data->m_iDifficultyMin > 1 && run->m_fHealth <= 0.0f)
    {
        // A player who ended the previous level dead comes back with a share of the present
        // health: at 30 percent and 100 health the change is 30 - 100 = -70.
        const GHProjectData_GlobalConfig* config = GHLoadoutConfig();
        const float percent = config ? config->m_fPercentOfHealthForDeadPlayerOnNewLevel : 30.0f;
        ChangeHealth(percent / 100.0f * m_fHealth - m_fHealth);
    }
    // Comes after the primary record is computed, because overdrive is set up from it. The pointer
    // may be null when the run has no weapon.
    if (GHActorComponent_Overdrive* overdrive = GetOverdrive())
        overdrive->SetupForWeapon(m_pPrimaryShotInfo.get());
    // A selection is used once. With it cleared, a later SetUpLoadout for player 0 takes the class
    // from the run instead.
    if (clearSelection)
        data->m_pSelectedHeroClass = nullptr;
    SetIdleEffects(false);
}

// Applies an equipment change flagged in the player data. The flag is lowered only when player
// data and equipment both exist, so a hero without equipment leaves the request pending.
void GHActorCode_Hero::UpdateEquipmentChanged()
{
    GHPlayerData* data = GHLoadoutPlayerData();
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (!data || !data->m_bEquipmentChanged || !equipment)
        return;
    data->m_bEquipmentChanged = false;
    equipment->RefreshWeapon();
    // The graph is sent to idle right after the weapon is swapped, before the new shot record is
    // computed.
    if (m_pGraphComponent && m_pGraphComponent->m_pGraph)
        m_pGraphComponent->m_pGraph->SwitchToStateByType(GHAnimStateCode_Hero_Idle::GetReflectedDataType(),
                                                         true);
    const GHPlayerRunData* run = GetRunData();
    if (run && run->m_pWeapon && GHComputeShotRecord(m_pPrimaryShotInfo, m_ulPlayerIndex, run->m_pWeapon))
        m_pShotPattern = m_pPrimaryShotInfo->m_pShotPattern;
    if (GHActorComponent_Overdrive* overdrive = GetOverdrive())
        overdrive->SetupForWeapon(m_pPrimaryShotInfo.get());
    equipment->UpdateStats();
}

// Sets health and ammunition limits for the second weapon. With a payload the values come from a
// pickup; without one the weapon already carried is recomputed and its ammunition stays unchanged.
void GHActorCode_Hero::SetupSecondaryWeapon(const GHActorTrigger_ItemPickupTransaction_Payload* payload)
{
    GHPlayerRunData* run = GetRunData();
    const GHProjectData_GlobalConfig* config = GHLoadoutConfig();
    if (!run || !run->m_pSecondaryWeapon || !config || !config->m_pPlayer)
        return;
    // A carried weapon with no health left is not revived by a plain recomputation.
    if (!payload && run->m_fSecondWeaponHealth <= 0.0f)
        return;
    GHComputeShotRecord(m_pSecondaryShotInfo, m_ulPlayerIndex, run->m_pSecondaryWeapon);
    const float base = config->m_pPlayer->m_fSecondaryWeaponHealth;
    const float modifier = m_pSecondaryShotInfo->m_fHealthModifier;
    // A negative modifier means none is set, so the base value applies unchanged.
    const float newMaximum = modifier < 0.0f ? base : base * modifier;
    float oldMaximum = run->m_fSecondWeaponHealthMax;
    float health = run->m_fSecondWeaponHealth;
    if (payload)
    {
        // A payload without a maximum describes an unused weapon, which starts at full health.
        if (payload->m_fHealthMax != 0.0f)
        {
            health = payload->m_fHealth;
            oldMaximum = payload->m_fHealthMax;
        }
        else
            health = oldMaximum = newMaximum;
    }
    // Keeps the amount of damage, not the percentage: 30 of 50 under a new maximum of 80 becomes
    // 80 - 50 + 30 = 60. The clamp catches a shrinking maximum, where 20 of 100 under 60 would
    // give -20.
    run->m_fSecondWeaponHealth = std::clamp(newMaximum - oldMaximum + health, 0.0f, newMaximum);
    run->m_fSecondWeaponHealthMax = newMaximum;
    if (payload)
    {
        const float maximum = m_pSecondaryShotInfo->m_fAmmoMax;
        // An amount of -1 stands for a full load; anything above the new maximum is cut down to
        // it.
        run->m_fSecondWeaponAmmo =
            payload->m_fAmmo == -1.0f || payload->m_fAmmo > maximum ? maximum : payload->m_fAmmo;
    }
}

// Adds a record for each new companion prefab among the meta upgrades. Existing records stay with
// their timers and live actors, so repeated calls are harmless, and two upgrades sharing a prefab
// yield one companion.
void GHActorCode_Hero::RebuildCompanions()
{
    const GHPlayerRunData* run = GetRunData();
    if (!run)
        return;
    for (const GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
    {
        MXProjectData_Core_Raw_ActorPrefab* prefab = upgrade ? upgrade->m_pMajorHero.m_pSpawnPrefab : nullptr;
        if (!prefab ||
            std::any_of(m_aCompanions.begin(), m_aCompanions.end(),
                        [prefab](const tCompanion& companion) { return companion.m_pPrefab == prefab; }))
            continue;
        tCompanion& companion = m_aCompanions.emplace_back();
        companion.m_pPrefab = prefab;
        companion.m_fDelay = upgrade->m_pMajorHero.m_fSpawnDelay;
        // A delay of -1 means spawn once. The timer starts at 1 to pass the negative-delay check
        // in UpdateCompanions; after that spawn it stays at 0 and the check blocks another. Delays
        // of 0 or more start counting from 0.
        companion.m_fTimer = companion.m_fDelay == -1.0f ? 1.0f : 0.0f;
    }
}

// Spawns companions that are due and passes the aim to living ones. The timers stand still while
// the hero has no health or no world.
void GHActorCode_Hero::UpdateCompanions(float dt)
{
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    if (m_fHealth <= 0.0f || !world)
        return;
    const float aimAngle = std::atan2(m_vAimDirection.y, m_vAimDirection.x) * kGHLoadoutDegreesPerRadian;
    for (tCompanion& companion : m_aCompanions)
    {
        // The timer does not run while the actor lives, so a respawn delay is counted from the
        // moment ForgetCompanion clears the pointer.
        if (companion.m_pActor)
        {
            if (companion.m_bShootAlong)
                if (auto* mob = companion.m_pActor->GetActorCode<GHActorCode_GenericMob>())
                    mob->m_fCompanionValue = aimAngle;
            continue;
        }
        if (companion.m_fDelay < 0.0f && companion.m_fTimer <= 0.0f)
            continue;
        companion.m_fTimer += dt;
        if (companion.m_fTimer <= companion.m_fDelay)
            continue;
        // Reset before the spawn is tried, so a failed attempt waits the full delay again, and a
        // spawn-once companion gets no second attempt.
        companion.m_fTimer = 0.0f;
        MXActorEntry* actor = SpawnAboveHero(companion.m_pPrefab, m_CompanionWatch);
        if (!actor)
            continue;
        if (auto* mob = actor->GetActorCode<GHActorCode_GenericMob>())
        {
            mob->SetOwner(m_pActorEntry);
            // Remembered from the mob so later updates know whether to send it the aim angle.
            companion.m_bShootAlong = mob->m_bPlayerShotLinked;
        }
        companion.m_pActor = actor;
    }
}

// Creates an actor 90 units above the hero and registers the given watch for its destruction. The
// watch must outlive the actor or be removed from it first. Returns null when the world, prefab or
// creation fails.
MXActorEntry* GHActorCode_Hero::SpawnAboveHero(MXProjectData_Core_Raw_ActorPrefab* prefab, tActorWatch& watch)
{
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    if (!world || !prefab)
        return nullptr;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_pActorEntry->m_vPosition + MXVector3(0.0f, 0.0f, 90.0f);
    transform.UpdateTransforms();
    MXActorEntry* actor = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
    if (!actor)
        return nullptr;
    actor->AddDestroyCallback(&watch);
    actor->m_bNoUpdateRegion = true;
    return actor;
}

// Unlike SpawnAboveHero, this registers no watch and returns nothing, so the actor lives on its
// own. The Object3D position is preferred, with the entry's position as the fallback.
void GHActorCode_Hero::SpawnAtHero(MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    if (!world || !prefab)
        return;
    const auto* place = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = place ? place->m_vPosition : m_pActorEntry->m_vPosition;
    transform.UpdateTransforms();
    world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
}

void GHActorCode_Hero::FireShotPattern(GHProjectData_ShotPattern* pattern)
{
    // From the weapon like an upgrade's proc, with no offset.
    FireShotPattern(pattern, MXVector3(0.0f, 0.0f, 0.0f), true);
}

void GHActorCode_Hero::RepairSecondWeapon(float amount)
{
    // A repair never damages: a negative or broken value from a perk's data is ignored.
    if (std::isfinite(amount) && amount > 0.0f)
        HealWeapon(amount);
}

// Runs the fire trail, then brings the shields up to their allowed number and moves them along the
// orbit. Losing the equipment component removes the shields at once.
void GHActorCode_Hero::UpdateFireWalkAndShields(float dt)
{
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    UpdateFireWalk(equipment, dt);
    if (!equipment)
    {
        // The member list is emptied before the loop, so nothing done during removal can alter the
        // list being walked.
        for (MXActorEntry* shield : std::exchange(m_apOrbitalShields, {}))
        {
            // Detached first, so the queued destruction does not report back to this hero about a
            // shield it has already dropped.
            shield->RemoveDestroyCallback(&m_ShieldWatch);
            if (MXWorld* world = shield->GetWorld())
                world->QueueActorDestruction(shield);
        }
        return;
    }
    const GHEquipmentStats* stats = equipment->GetStats();
    const uint32_t allowed = stats ? stats->m_ulOrbitalShields : 0;
    // The timer advances only while a shield is missing, and one shield appears per interval. Null
    // stats give an allowance of 0, which no size is below, so stats can be used inside.
    if (m_apOrbitalShields.size() < allowed)
    {
        m_fOrbitalShieldSpawnTimer += dt;
        if (m_fOrbitalShieldSpawnTimer > stats->m_fOrbitalShieldSpawnTime)
        {
            SpawnOrbitalShield();
            m_fOrbitalShieldSpawnTimer = 0.0f;
        }
    }
    // A perk's extra shields never bring the count above three.
    for (; m_ulPendingOrbitalShields > 0 && m_apOrbitalShields.size() < 3; --m_ulPendingOrbitalShields)
        SpawnOrbitalShield();
    // Requests that did not fit are dropped, not saved: with two shields and two pending, one
    // spawns and the other is lost.
    m_ulPendingOrbitalShields = 0;
    if (m_apOrbitalShields.empty() || !m_pActorEntry)
        return;
    const float duration = m_fOrbitShieldSingleOrbitDuration;
    m_fOrbitPhase += dt;
    if (m_fOrbitPhase > duration)
        m_fOrbitPhase -= duration;
    const MXVector3 hero = m_pActorEntry->m_vPosition;
    const float distance = m_fOrbitalShieldDistanceToPlayer;
    // Positions are 120 degrees apart by list index, whatever the count. With a duration of 4 and
    // a phase of 1, index 1 stands at 90 + 120 = 210 degrees. When an earlier shield is erased,
    // the later ones move down a position.
    for (std::size_t j = 0; j < m_apOrbitalShields.size(); ++j)
    {
        auto* place = m_apOrbitalShields[j]->GetComponent<MXActorComponent_Object3D>();
        if (!place)
            continue;
        // The shields grow into their orbit through the destructable code, which is not built: full size.
        const float degrees =
            (duration > 0.0f ? m_fOrbitPhase / duration * 360.0f : 0.0f) + 120.0f * static_cast<float>(j);
        const float e = degrees / kGHLoadoutDegreesPerRadian;
        // The orbit lies in the x-z plane around a centre 90 units above the hero: 0 degrees is
        // straight up and 90 degrees is towards negative x. The depth coordinate y is left alone.
        place->m_vPosition.x = hero.x - std::sin(e) * distance;
        place->m_vPosition.z = hero.z + 90.0f + std::cos(e) * distance;
        place->m_mRotation.SetFromXAxisAndUp(MXVector3(-std::sin(e), 0.0f, std::cos(e)),
                                             MXVector3(0.0f, 1.0f, 0.0f));
        // The entry keeps its own position, so it is brought in line with the component just
        // moved.
        m_apOrbitalShields[j]->SetPosition(place->m_vPosition, false);
    }
}

// Drops a flame at intervals while the hero has the fire-walk stat. Being dead, or paused or
// slowed by shooting, freezes the timer without resetting it.
void GHActorCode_Hero::UpdateFireWalk(GHActorComponent_HeroEquipment* equipment, float dt)
{
    const GHEquipmentStats* stats = equipment ? equipment->GetStats() : nullptr;
    if (!stats || !stats->m_bFireWalk || m_bIsDead || m_fShotPauseTimer > 0.0f || m_fShotSlowTimer > 0.0f)
        return;
    m_fFireWalkTimer -= dt;
    if (m_fFireWalkTimer >= 0.0f)
        return;
    // A running hero leaves its trail at shorter intervals.
    const float speed = m_pMotionComponent ? std::fabs(m_pMotionComponent->m_vVelocity.x) : 0.0f;
    m_fFireWalkTimer = stats->m_fFireWalkHazardSpawnTime;
    // Above a speed of 150 the interval shrinks in proportion: 0.4 seconds at speed 300 becomes
    // 0.2. The lower bound of 0.05 limits the number of flames at extreme speeds.
    if (speed > 150.0f)
        m_fFireWalkTimer = std::max(m_fFireWalkTimer / (speed / 150.0f), 0.05f);
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    if (!world || !m_pFlameExhaustPrefab)
        return;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_pActorEntry->m_vPosition + MXVector3(0.0f, 0.0f, 50.0f);
    transform.UpdateTransforms();
    MXActorEntry* flame =
        world->CreateActor(m_pFlameExhaustPrefab, &transform, nullptr, true, nullptr, false);
    if (!flame)
        return;
    // The flame is thrown upwards and away from the aim: aiming left gives 45 degrees, towards the
    // right, and aiming right gives 135 degrees, towards the left.
    const float angle = (m_vAimDirection.x < 0.0f ? 45.0f : 135.0f) / kGHLoadoutDegreesPerRadian;
    if (auto* weight = flame->GetComponent<GHActorComponent_ForceWeight>())
        weight->Launch(MXVector3(std::cos(angle), 0.0f, std::sin(angle)) * 300.0f, 0.05f);
    if (auto* hazard = flame->GetActorCode<GHActorCode_FireHazard>())
    {
        // The trail lies where the hero has just been, so it must not burn the player.
        hazard->m_bCanHitPlayer = false;
        hazard->m_fDuration = stats->m_fFireWalkDuration;
    }
    GHMarkHazardParticles(flame);
}

void GHActorCode_Hero::SpawnOrbitalShield()
{
    if (m_bIsDead)
        return;
    // Failed spawns are not stored, so the loops over the list can use its entries without a null
    // check.
    if (MXActorEntry* shield = SpawnAboveHero(m_pOrbitPrefab, m_ShieldWatch))
        m_apOrbitalShields.push_back(shield);
}

// Must run before the shield's memory goes away, because the orbit update dereferences the stored
// pointers. An actor that is not in the list changes nothing.
void GHActorCode_Hero::ForgetOrbitalShield(MXActorEntry* actor)
{
    std::erase(m_apOrbitalShields, actor);
}

// Clears just the pointer and keeps the record, so UpdateCompanions can respawn the companion
// after its delay.
void GHActorCode_Hero::ForgetCompanion(MXActorEntry* actor)
{
    for (tCompanion& companion : m_aCompanions)
        if (companion.m_pActor == actor)
            companion.m_pActor = nullptr;
}

MXActorEntry* GHActorCode_Hero::tActorWatch::GetOwnerActor()
{
    return m_pHero->m_pActorEntry;
}

// Builds the loadout from scratch: the shot records are discarded, attributes and stats are
// rebuilt, health is set to the maximum, and then the class setup runs if there is a class.
// Ragdoll and companions come last, because the class setup may replace the run they depend on.
void GHActorCode_Hero::SetUpLoadout()
{
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (equipment)
        equipment->RefreshWeapon();
    m_pPrimaryShotInfo.reset();
    m_pSecondaryShotInfo.reset();
    GHPlayerData* data = GHLoadoutPlayerData();
    GHPlayerRunData* run = GetRunData();
    if (data)
        data->RebuildItemAttributes(true);
    if (data && run)
    {
        // The free upgrades are added to an empty list only, so a continued run does not receive
        // them twice.
        if (run->m_apMetaUpgrades.empty())
            run->AddClassFreeUpgrades();
        if (equipment)
            equipment->UpdateStats();
        // A pattern that is already set is kept, and in that case the primary record is not
        // computed here either.
        if (!m_pShotPattern && run->m_pWeapon &&
            GHComputeShotRecord(m_pPrimaryShotInfo, m_ulPlayerIndex, run->m_pWeapon))
            m_pShotPattern = m_pPrimaryShotInfo->m_pShotPattern;
        // Created even without a second weapon, so the record exists whenever there is a run; its
        // player index is therefore set separately below.
        m_pSecondaryShotInfo = std::make_unique<GHWorld_ProjectileShotInfo>();
        if (run->m_pSecondaryWeapon)
            GHComputeShotRecord(m_pSecondaryShotInfo, m_ulPlayerIndex, run->m_pSecondaryWeapon);
        m_pSecondaryShotInfo->m_uiPlayerIndex = m_ulPlayerIndex;
        if (const GHProjectData_Perk* ambush = GHProjectData_Perk::FindById(GHPERK_BRUTAL_AMBUSH))
        {
            m_fAmbushIdleThreshold = ambush->m_fOtherValue;
            if (const GHProjectData_Perk* gunAndRun = GHProjectData_Perk::FindById(GHPERK_GUN_AND_RUN))
                m_fGunAndRunThreshold = gunAndRun->m_fOtherValue;
        }
    }
    // The equipment may have changed the maximum the hero started with.
    m_fHealth = GetMaxHealth();
    GHGameSession* session = GHGameSession::GetInstance();
    GHProjectData_HeroClass* heroClass = nullptr;
    // Player 0 takes the class from the selection in the player data, the others from the session.
    // Without a class from either source, the run's own class supplies the mesh and armour.
    if (data && m_ulPlayerIndex == 0)
        heroClass = data->m_pSelectedHeroClass;
    else if (session)
        heroClass = session->GetPlayerHeroClass(m_ulPlayerIndex);
    // Health was set to the maximum just above, and the class setup measures its restore and its
    // percentage against that value.
    if (heroClass)
        SetupForHeroClass(heroClass, m_ulPlayerIndex == 0, false);
    else if (run && run->m_pClass)
    {
        if (m_pMeshShape && run->m_pClass->m_overridesPlayer.m_pDefaultEditorShape)
            m_pMeshShape->SetMesh(run->m_pClass->m_overridesPlayer.m_pDefaultEditorShape,
                                  MXActorComponent_MeshShape::kAllSubMeshes);
        PutOnArmorPieces();
    }
    SelectClassRagdoll();
    RebuildCompanions();
}
