// The hero's health: the one place it changes, hits and their ghost time, regeneration, death and the
// revival that a heal past the threshold starts. Main thread only.
#include "actorcode/GHActorCode_Hero.h"

#include "Animation/MXAnimGraph.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsRagdoll.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHHeroEffects.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
// Falls back to a default-constructed record when no global config or player section is loaded.
// That record is static, so the returned reference stays valid after the call.
const GHProjectData_ConfigPlayer& GHHealthConfig()
{
    static const GHProjectData_ConfigPlayer defaults;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pPlayer ? *config->m_pPlayer : defaults;
}

GHPlayerData* GHHealthPlayerData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// The slot is checked against the number of player slots before it indexes the array. Null means
// no player data, a slot out of range or no run in that slot.
GHPlayerRunData* GHHealthRun(uint32_t slot)
{
    GHPlayerData* data = GHHealthPlayerData();
    return data && slot < GHGameSession::kPlayerSlots ? data->m_ppRunData[slot] : nullptr;
}

void GHPlayVibration(MXActorComponent_ControllerVibration* vibration, eGHVibration kind)
{
    // Without settings (no session yet) the default, vibration on, holds.
    GHGameSession* session = GHGameSession::GetInstance();
    const GHPlayerConfigSettings* settings = session ? session->GetConfigSettings() : nullptr;
    if (vibration && (!settings || settings->m_bVibration))
        if (MXActorComponent_ControllerVibration::VibrationEffect* effect = GHGetVibrationEffect(kind))
            vibration->PlayVibration(effect);
}

// A crafting material picked up: the profile's stock of that quality grows (pickup types 4-8 are the five
// qualities); the profile keeps it across missions for the crafting bench.
void GHGainCraftingResource(MXActorComponent_ControllerVibration* vibration,
                            const GHActorTrigger_GainCraftingResource_Payload& resource)
{
    // Turns the pickup type into an index into the stock array: type 6 becomes quality 2. A type
    // below the first material turns negative, which is why the index is signed.
    const int32_t quality = static_cast<int32_t>(resource.m_ePickupType) - GHPICKUPTYPE_CRAFTRESOURCE_COMMON;
    if (quality < 0 || quality >= static_cast<int32_t>(ITEMQUALITY_COUNT))
    {
        MXWarning("A crafting material of pickup type %d is of no material quality: ignored",
                  static_cast<int32_t>(resource.m_ePickupType));
        return;
    }
    GHPlayVibration(vibration, GH_VIBRATION_HERO_PICKUP);
    GHPlayerData* data = GHHealthPlayerData();
    if (!data || !data->m_pInventoryData)
        return;
    // The room left is compared rather than the sum, as the sum itself could wrap. With a stock of
    // 4294967290 there is room for 5, so gaining 10 sets the stock to 4294967295.
    uint32_t& stock = data->m_pInventoryData->m_ulInventoryMaterial[quality];
    // A count near the top stays there rather than wrapping to nothing.
    stock = resource.m_ulAmount > UINT32_MAX - stock ? UINT32_MAX : stock + resource.m_ulAmount;
}

// A held upgrade measured on the hero's health makes the equipment's numbers follow health.
bool GHRunFollowsHealth(const GHPlayerRunData* run)
{
    if (!run)
        return false;
    // One matching condition on any held upgrade is enough. Empty upgrade and condition entries
    // are passed over.
    for (const GHProjectData_MetaUpgrade* upgrade : run->m_apMetaUpgrades)
        if (upgrade)
            for (const GHProjectData_UpgradeCondition* condition :
                 upgrade->m_pMinorHero.m_apUpgradeConditions)
                if (condition && condition->m_eElement == UPGRADECONDITION_HERO_HEALTH_PERCENTAGE)
                    return true;
    return false;
}

// Does nothing without player data or when the actor has no perk hero. ChangeHealth uses it for
// the death, lost health and healed triggers.
void GHTriggerHeroPerks(MXActorEntry* actor, eGHPerkTrigger trigger)
{
    GHPlayerData* data = GHHealthPlayerData();
    if (GHPerkHero* hero = data ? GHGameSession::FindPerkHero(actor) : nullptr)
        data->TriggerPerks(trigger, *hero);
}

// The emergency repair's value for the slot's class; 0 without a class or the perk.
float GHEmergencyRepairValue(uint32_t slot)
{
    GHPlayerData* data = GHHealthPlayerData();
    GHPlayerRunData* run = GHHealthRun(slot);
    if (!data || !run || !run->m_pClass)
        return 0.0f;
    const GHPlayerCharacterPerks* perks = data->GetCharacterPerks(slot, run->m_pClass);
    std::vector<GHProjectData_Perk*> held;
    if (perks)
        perks->GetPerks(held, GHPERK_EMERGENCY_REPAIR);
    // Only the first matching perk counts, so several don't add up. With no perk record the list
    // stays empty, which also keeps the null pointer from being used here.
    return held.empty() ? 0.0f : perks->GetPerkValue(held.front(), false);
}

// A run's first mission is played at the configured starting floor of the difficulty window.
bool GHIsRunsFirstMission(const GHPlayerData& data)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Without a difficulty config the starting floor is taken to be 1.
    const int32_t first =
        config && config->m_pDifficulty ? config->m_pDifficulty->m_iStartingDifficultyFloor : 1;
    return data.m_iDifficultyMin == first;
}

void GHShowHealthNumber(const MXVector3& at, float delta)
{
    GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    if (!displays)
        return;
    // The cast cuts towards zero: 12.7 shows as 12, and anything between -1 and 1 becomes 0 and
    // isn't shown.
    const int32_t value = static_cast<int32_t>(delta);
    // Regeneration and slow burns change health by fractions: no stack of "0" over the hero.
    if (value == 0)
        return;
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 is
    // enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    displays->AddFlyingText(text, value > 0 ? "0x39B54A" : "0xAA0010", at + MXVector3(0.0f, 0.0f, 200.0f),
                            0.5f, 20);
}
} // namespace

// Counts the fifths of full health that are at least begun. With a maximum of 100, health 41
// leaves 41, 21 and 1, which is level 3, while 40 gives level 2. Zero health is level 0 and full
// health level 5. The cap at 5 also stops rounding in the subtraction from adding a sixth.
int32_t GHActorCode_Hero::ComputeArmorLevel(float health, float maxHealth)
{
    if (!(maxHealth > 0.0f))
        return 0;
    const float step = maxHealth / 5.0f;
    int32_t level = 0;
    for (float left = health; left > 0.0f && level < 5; left -= step)
        ++level;
    return level;
}

void GHActorCode_Hero::PlayHeroVibration(eGHVibration vibration)
{
    GHPlayVibration(m_pVibration, vibration);
}

// With end set, the trigger's perks are ended instead of started. Both ways do nothing without
// player data or a perk hero for this actor.
void GHActorCode_Hero::TriggerHeroPerks(eGHPerkTrigger trigger, bool end)
{
    if (!end)
    {
        GHTriggerHeroPerks(m_pActorEntry, trigger);
        return;
    }
    GHPlayerData* data = GHHealthPlayerData();
    if (GHPerkHero* hero = data ? GHGameSession::FindPerkHero(m_pActorEntry) : nullptr)
        data->EndPerkTrigger(trigger, *hero);
}

// Health comes from one of three places: the run's record as it stands for a rejoin, the maximum
// for the first mission, or the run's record raised to a minimum for later missions. Without
// session, player data or run, health is left as it was.
void GHActorCode_Hero::SetUpStartingHealth()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = GHHealthPlayerData();
    GHPlayerRunData* run = GHHealthRun(m_ulPlayerIndex);
    if (!session || !data || !run)
        return;
    if (session->GetCoopSession().IsRejoining())
    {
        // A rejoin takes up the health the run kept; a player who left dead comes back dead.
        m_fHealth = run->m_fHealth;
        if (m_fHealth != 0.0f)
            return;
        // The dead state is built by hand instead of through ChangeHealth, so the debris, upgrade
        // procs and perks of a death don't happen again for a player who merely reconnects.
        m_bIsDead = 1;
        if (auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()))
            hud->SetPlayerDead(GHInterfaceCode_HUD::GetHudSlotForPlayer(m_ulPlayerIndex), true);
        if (MXAnimGraph* graph = m_pGraphComponent ? m_pGraphComponent->GetGraph() : nullptr)
            graph->SwitchToStateByType(GHAnimStateCode_Hero_Die::GetReflectedDataType(), false);
        if (MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape ? m_pMeshShape->GetPawn() : nullptr)
            pawn->m_ulViewMask = 0;
        SetIdleEffects(true);
        if (GHActorComponent_HeroEquipment* equipment = GetEquipment())
            equipment->SetEquipmentVisible(false);
        return;
    }
    if (GHIsRunsFirstMission(*data))
    {
        m_fHealth = GetMaxHealth();
        return;
    }
    // A later mission of the run: what the run kept, but never less than a revived hero gets.
    const float health = std::max(run->m_fHealth, GHHealthConfig().m_fRevivalHealthThreshold);
    // Starting from zero lets ChangeHealth add the whole amount, which also sets the armour level,
    // the run's record and the health notification. With 20 kept and a threshold of 50, the hero
    // starts at 50, provided the maximum allows it.
    m_fHealth = 0.0f;
    ChangeHealth(health);
}

// The overdrive hears the trigger first, then the pickup and interface handlers may claim it. A
// claimed trigger skips the typed branches below but still reaches the animation graph. The
// payload is untyped, so each cast is valid only because the type was compared just before it.
void GHActorCode_Hero::HandleTrigger(void* payload, MXReflectedDataType* type)
{
    if (!payload || !type)
        return;
    if (GHActorComponent_Overdrive* overdrive = GetOverdrive())
        overdrive->HandleTrigger(payload, type);
    const bool taken = HandlePickupTrigger(payload, type) || HandleInterfaceContact(payload, type);
    if (!taken && type == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
        HandleTakeDamage(*static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_GetHealed_Payload::GetReflectedDataType())
        HandleHealed(*static_cast<const GHActorTrigger_GetHealed_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_GainCraftingResource_Payload::GetReflectedDataType())
        GHGainCraftingResource(m_pVibration,
                               *static_cast<const GHActorTrigger_GainCraftingResource_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_GainSalvage_Payload::GetReflectedDataType())
        HandleSalvage(*static_cast<const GHActorTrigger_GainSalvage_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_GetWeaponHealed_Payload::GetReflectedDataType())
    {
        // A dead hero's weapon isn't repaired, and amounts of zero or less are ignored.
        const float amount = static_cast<const GHActorTrigger_GetWeaponHealed_Payload*>(payload)->m_fAmount;
        if (!m_bIsDead && amount > 0.0f)
            HealWeapon(amount);
    }
    else if (!taken && type == GHActorTrigger_GetAmmo_Payload::GetReflectedDataType())
        HandleAmmo(*static_cast<const GHActorTrigger_GetAmmo_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_FlyInArmor_Payload::GetReflectedDataType())
        HandleFlyInArmor(*static_cast<const GHActorTrigger_FlyInArmor_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_Tutorial_Payload::GetReflectedDataType())
        HandleTutorialTrigger(*static_cast<const GHActorTrigger_Tutorial_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_SpecialSpawnEvent_Payload::GetReflectedDataType())
        HandleSpecialSpawnEvent(*static_cast<const GHActorTrigger_SpecialSpawnEvent_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_StorylineObject_Payload::GetReflectedDataType())
    {
        auto* snippet = static_cast<const GHActorTrigger_StorylineObject_Payload*>(payload)->m_pSnippet;
        // The timer restarts only for a different snippet. Repeated triggers from the same story
        // object leave it running.
        if (snippet != m_pStorySnippet)
        {
            m_pStorySnippet = snippet;
            m_fStoryTimer = 0.0f;
        }
    }
    else if (!taken && type == GHActorTrigger_StartVictory_Payload::GetReflectedDataType())
        HandleStartVictory(*static_cast<const GHActorTrigger_StartVictory_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_CustomCamera_Payload::GetReflectedDataType())
    {
        const auto& camera = *static_cast<const GHActorTrigger_CustomCamera_Payload*>(payload);
        m_bCameraOverride = camera.m_bCustomCamera;
        m_vCameraOverride = camera.m_vCameraOverride;
    }
    else if (!taken && type == GHActorTrigger_LevelExit_Payload::GetReflectedDataType())
    {
        if (m_pEffects && m_pEffect_LevelExit)
            m_pEffects->PlayEffect(m_pEffect_LevelExit, true, 1.0f, 0.0f, false, true, false);
    }
    else if (!taken && type == GHActorTrigger_SetInvulnerable_Payload::GetReflectedDataType())
        m_bInvulnerable = static_cast<const GHActorTrigger_SetInvulnerable_Payload*>(payload)->m_bActive;
    else if (!taken && type == GHActorTrigger_RocketDrag_Payload::GetReflectedDataType())
        StartRocketDrag(*static_cast<const GHActorTrigger_RocketDrag_Payload*>(payload));
    else if (!taken && type == GHActorTrigger_TaxiTether_Payload::GetReflectedDataType())
        HandleTaxiTether(*static_cast<const GHActorTrigger_TaxiTether_Payload*>(payload));
    // Last in the chain, the current anim state hears every trigger: a dash's contacts end it.
    if (m_pGraphComponent)
        m_pGraphComponent->HandleTrigger(payload, type);
}

void GHActorCode_Hero::HandleHealed(const GHActorTrigger_GetHealed_Payload& heal)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (!(heal.m_fAmount > 0.0f))
        return;
    // Both values are taken before ChangeHealth, which alters health and may cap it. The statistic
    // needs the difference.
    const bool wasAlive = !m_bIsDead;
    const float before = m_fHealth;
    ChangeHealth(heal.m_fAmount);
    PlayEffect(GHHEROEFFECT_HEALKIT, true);
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = GHHealthPlayerData();
    // Only health really gained by the local player's living hero is counted. At 90 of 100, a heal
    // of 25 adds 10 to the statistic. A heal given to a dead hero adds nothing, even if it starts
    // a revival.
    if (wasAlive && before >= 0.0f && m_fHealth > before && data && data->m_pUnlockables && session &&
        session->GetLocalPlayerIndex() == m_ulPlayerIndex)
        data->m_pUnlockables->IncHealthPickedup(static_cast<uint32_t>(m_fHealth - before));
}

// The order matters: health is clamped, a revival or an emergency repair is settled, and only then
// is it known whether the hero was killed. Armour level, run record, procs and the notification
// follow from that final value. A delta of zero returns at once and triggers nothing.
void GHActorCode_Hero::ChangeHealth(float delta)
{
    if (delta == 0.0f)
        return;
    GHPlayerData* data = GHHealthPlayerData();
    // The statistic takes the full blow, before clamping: a hit of 50 on a hero with 10 health
    // counts as 50.
    if (delta < 0.0f && data && data->m_pUnlockables)
        data->m_pUnlockables->GetCurrentMissionStat().m_fDamageReceived += -delta;
    // Both are kept from before the change. The first tells a revival from an ordinary heal and
    // prevents a second death. The second shows at the end whether the armour level moved.
    const bool wasDead = m_bIsDead != 0;
    const int32_t levelBefore = m_iArmorLevel;
    const float maxHealth = GetMaxHealth();
    m_fHealth += delta;
    // Less than one whole point counts as none, so a hero left with 0.7 is dead. Health above the
    // maximum is cut back to it.
    if (m_fHealth < 1.0f)
        m_fHealth = 0.0f;
    else if (m_fHealth > maxHealth)
        m_fHealth = maxHealth;

    const GHProjectData_ConfigPlayer& config = GHHealthConfig();
    MXAnimGraph* graph = m_pGraphComponent ? m_pGraphComponent->GetGraph() : nullptr;
    // A dead hero collects heals until the threshold is met, then pays the cost from them. With a
    // threshold of 50 and a cost of 20, reaching 60 leaves 40. The dead flag stays up during the
    // revival, and OnRevived clears it.
    if (wasDead && m_fHealth >= config.m_fRevivalHealthThreshold)
    {
        m_fHealth -= config.m_fRevivalHealthCost;
        m_bRevivalPending = true;
        if (graph)
            graph->SwitchToStateByType(GHAnimStateCode_Hero_Revival::GetReflectedDataType(), false);
    }

    if (m_pActorEntry)
        GHShowHealthNumber(m_pActorEntry->m_vPosition, delta);
    m_fHealthRegenDelay = config.m_fHealthRegenDelay;

    // Only a hero who was alive can die. This is a first finding, which the emergency repair below
    // may still overturn.
    const bool dies = m_fHealth <= 0.0f && !wasDead;
    if (m_fHealth <= 0.0f)
    {
        const float repair = GHEmergencyRepairValue(m_ulPlayerIndex);
        // The perk's value is a chance in percent: 25 succeeds when the draw from 0 to 100 is
        // below 25. The test against zero comes first, so no random number is drawn without the
        // perk.
        if (repair > 0.0f && repair > MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 100.0f))
        {
            ThrowBonusArmor();
            // One point is the least that counts as alive. The ghost time that follows keeps the
            // next hit from taking it at once.
            m_fHealth = 1.0f;
            m_fGhostTimer = m_fOnHitGhostDuration;
        }
    }
    // Asked again after the repair: a hero lifted to 1 is no longer killed, and all of the death
    // handling below is passed over.
    const bool killed = dies && m_fHealth <= 0.0f;
    if (killed)
    {
        if (GHActorComponent_Overdrive* overdrive = GetOverdrive())
            overdrive->RefillMeter();
        // Companions go with the hero; their records keep the prefab for the next life.
        for (const tCompanion& companion : m_aCompanions)
            if (companion.m_pActor)
                if (MXWorld* world = companion.m_pActor->GetWorld())
                    world->QueueActorDestruction(companion.m_pActor);
        GHPlayVibration(m_pVibration, GH_VIBRATION_HERO_LOSE_ARMOR);
        // Nothing is drawn without a helmet: the program-wide numbers stay as they were.
        if (GHActorComponent_HeroEquipment* equipment = GetEquipment();
            equipment && !equipment->GetSlotActors(ITEMTYPE_ARMOR_1_HELMET).empty())
        {
            // The helmet flies off along the killing blow, or anywhere when the blow had no direction.
            MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
            // Holds the force of the current hit, since HandleTakeDamage stores it before it calls
            // ChangeHealth.
            MXVector3 away = m_vLastHitForce;
            if (away.x == 0.0f && away.y == 0.0f && away.z == 0.0f)
            {
                away.x = random.GetRandom(-1.0f, 1.0f);
                away.z = random.GetRandom(-1.0f, 1.0f);
            }
            // The direction is brought to length one first, so the debris speed is the drawn 500
            // to 1000 however strong the blow was. A drawn direction has no y part and stays in
            // the XZ plane.
            away.Normalize();
            equipment->SpawnSlotDebris(ITEMTYPE_ARMOR_1_HELMET, away * random.GetRandom(500.0f, 1000.0f),
                                       false);
        }
        m_fGhostTimer = m_fOnHitGhostDuration;
        // Procs and perks for the death run before the dead flag is set further down, so code they
        // reach still finds m_bIsDead at 0.
        TriggerUpgradeProcs(UPGRADEACTION_ONDEATH);
        GHTriggerHeroPerks(m_pActorEntry, GHPERKTRIGGER_ON_DEATH);
    }

    // Worked out only now because the repair, the revival cost or the death may have changed
    // health since the clamp.
    const int32_t level = ComputeArmorLevel(m_fHealth, maxHealth);
    if (level != m_iArmorLevel)
    {
        if (level < m_iArmorLevel)
            StopEffect(GHHEROEFFECT_ARMOR_GAIN, false);
        else
            PlayEffect(GHHEROEFFECT_ARMOR_GAIN, true);
        m_iArmorLevel = level;
    }

    if (killed)
    {
        // From here on the hero counts as dead, so the armour refresh at the end of this method is
        // skipped.
        m_bIsDead = 1;
        if (graph)
            graph->SwitchToStateByType(GHAnimStateCode_Hero_Die::GetReflectedDataType(), true);
        for (MXActorEntry* shield : m_apOrbitalShields)
            if (MXWorld* world = shield->GetWorld())
                world->QueueActorDestruction(shield);
    }
    // The run keeps the settled health. SetUpStartingHealth reads it back on a rejoin or in a
    // later mission.
    if (GHPlayerRunData* run = GHHealthRun(m_ulPlayerIndex))
        run->m_fHealth = m_fHealth;
    // The sign of the requested change decides, not the result: a heal at full health still fires
    // the healed procs and perks, and a killing blow fires the on-hit ones after those for death.
    if (delta < 0.0f)
    {
        TriggerUpgradeProcs(UPGRADEACTION_ONHIT);
        GHTriggerHeroPerks(m_pActorEntry, GHPERKTRIGGER_ON_LOSTHEALTH);
    }
    else
    {
        TriggerUpgradeProcs(UPGRADEACTION_ONHEALED);
        GHTriggerHeroPerks(m_pActorEntry, GHPERKTRIGGER_ON_HEALED);
    }
    // Health alone changes no equipment: the armour pieces shown by health follow it only when a fifth was
    // crossed, and stats and shot records only when an upgrade is measured on health. Equipment changes
    // refresh on their own.
    if (!m_bIsDead)
    {
        if (m_iArmorLevel != levelBefore && !config.m_bArmorPiecesToMatchUpgrades)
        {
            // The worn pieces come off before the new set goes on, so that the set matches the new
            // level whether it rose or fell.
            TakeOffArmorPieces();
            PutOnArmorPieces();
        }
        if (GHRunFollowsHealth(GHHealthRun(m_ulPlayerIndex)))
            RefreshEquipmentNumbers();
    }
    // Sent last, when health, dead flag and armour are settled.
    SendPlayerHealthChanged();
}

// Applies the damage first and reacts afterwards, because the reaction depends on whether the hero
// survived: a living hero is knocked back, a dead one hands the blow to its ragdoll.
void GHActorCode_Hero::HandleTakeDamage(const GHActorTrigger_TakeDamage_Payload& damage)
{
    // Any one of these drops the hit entirely, with no effect, sound of vibration or weapon
    // damage. The ghost timer is the usual one: it is set by a hit further down and shields the
    // hero until it runs out.
    if (m_bPulled || m_bInvulnerable || m_fGhostTimer > 0.0f || m_bIsDead || m_bLevelEntry ||
        m_fHitFreezeTimer > 0.0f || m_bDebugHeroInvuln || m_bRocketCarried)
        return;
    const float amount = damage.m_fAmount;
    if (amount > 0.0f)
        GHPlayVibration(m_pVibration, GH_VIBRATION_HERO_HURT);
    // Has to be stored before ChangeHealth, which throws the helmet along it if the blow kills.
    m_vLastHitForce = damage.m_vForceVec;
    ChangeHealth(-amount);
    // The weapon wears by the same amount as the hero loses.
    DamageWeapon(-amount);

    // Element bit 0x8 gives a hit the full reaction, ghost time and knockback included, even when
    // it does no damage.
    if (amount > 0.0f || (damage.m_uiElementMask & 0x8u))
    {
        m_fGhostTimer = m_fOnHitGhostDuration;
        m_iJumpsLeft = 1;
        // Scales both the sideways and the upward knock. It is 1 when the shooter has no shot
        // info, and 0 would cancel the push.
        float stability = 1.0f;
        if (auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent))
            if (const GHWorld_ProjectileShotInfo* info = shooter->GetShotInfo())
                stability = info->m_fStability;
        const GHProjectData_ConfigPlayer& config = GHHealthConfig();
        if (m_pMotionComponent)
        {
            MXVector3& velocity = m_pMotionComponent->m_vVelocity;
            const float length = m_vLastHitForce.Length();
            // The velocity is replaced, not added to, and only the direction of the blow counts. A
            // force of (3, 0, 4) with stability 1 and a configured force of 500 gives (300, 0,
            // 400), before the upward part is added. A blow without direction only pushes upward.
            velocity = length > 0.0f ? m_vLastHitForce * (stability * config.m_fOnHitDirectionForce / length)
                                     : MXVector3(0.0f, 0.0f, 0.0f);
            velocity.z += stability * config.m_fOnHitUpForce;
            // An upward speed needs the ground flag cleared, so the hero counts as airborne from
            // this hit on.
            if (velocity.z > 1.0f)
                m_pMotionComponent->m_bOnGround = false;
        }
        // True only when ChangeHealth above killed the hero, since dead heroes were turned away at
        // the top. The body's own velocity is cleared and the ragdoll takes the impulse instead.
        if (m_bIsDead)
        {
            if (m_pMotionComponent)
                m_pMotionComponent->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
            auto* ragdoll = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Ragdoll>() : nullptr;
            if (ragdoll && ragdoll->GetRagdollActor())
            {
                // The hit's own ragdoll force wins if it is positive, otherwise its general force
                // value is used.
                const float force =
                    damage.m_fRagdollForce > 0.0f ? damage.m_fRagdollForce : damage.m_fForceValue;
                ragdoll->GetRagdollActor()->ApplyImpulse(m_vLastHitForce * force, 0.0f);
            }
        }
        else if (MXAnimGraph* graph = m_pGraphComponent ? m_pGraphComponent->GetGraph() : nullptr)
        {
            MXAnimStateCode* current = graph->GetCurrentStateCode();
            // A hero already in the jump state stays in it. Any other state, or none, goes over to
            // the fall loop.
            if (!current || !MXTypedCast<GHAnimStateCode_Hero_Jump>(current))
                graph->SwitchToStateByType(GHAnimStateCode_Hero_FallLoop::GetReflectedDataType(), false);
        }
    }
    // The program-wide generator moves on by three of its steps, as the hit's random draws did.
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    for (int step = 0; step < 3; ++step)
        random.NextValue();
    PlayEffect(GHHEROEFFECT_HIT, true);
    if (damage.m_uiElementMask & 0x2u)
    {
        // The effect starts only when no slow is running, while the timer is refilled by every
        // such hit. This relies on UpdateSlowTimers setting the timer to exactly 0 when it ends.
        if (m_fGoopSlowTimer == 0.0f)
            PlayEffect(GHHEROEFFECT_GOOPY, true);
        const GHProjectData_GlobalConfig* global = GHProjectData_GlobalConfig::GetGlobalConfig();
        m_fGoopSlowTimer = global && global->m_pElement ? global->m_pElement->m_fGoopSlowDurationPC
                                                        : GHProjectData_ConfigElement().m_fGoopSlowDurationPC;
    }
}

// Counts down the hit freeze and the ghost time, and makes the living hero's body blink while
// ghost time remains.
void GHActorCode_Hero::UpdateGhost(float dt)
{
    if (m_fHitFreezeTimer >= 0.0f)
        m_fHitFreezeTimer -= dt;
    MXAnimGraph* graph = m_pGraphComponent ? m_pGraphComponent->GetGraph() : nullptr;
    MXAnimStateCode* current = graph ? graph->GetCurrentStateCode() : nullptr;
    // In the level start state the ghost time is held, not used up, so it is still whole when the
    // state ends.
    if ((current && MXTypedCast<GHAnimStateCode_Hero_LevelStart>(current)) || !(m_fGhostTimer > 0.0f))
        return;
    m_fGhostTimer -= dt;
    // A dead body's visibility is the Die state's: it hides the body while the ghost time may still run.
    MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape && !m_bIsDead ? m_pMeshShape->GetPawn() : nullptr;
    if (m_fGhostTimer < 0.0f)
    {
        // Ends on exactly 0 and shows the body again, whichever half of a blink it was in.
        m_fGhostTimer = 0.0f;
        if (pawn)
            pawn->m_ulViewMask = ~0u;
        if (m_fHealth == 0.5f)
            ChangeHealth(-0.5f);
        return;
    }
    // Each full blink time left is one phase, and odd phases hide the body. With a blink time of
    // 0.1, 0.35 s left is phase 3 and hidden, 0.25 s is phase 2 and shown. The last phase is 0, so
    // blinking ends visible. A blink time of zero would divide by zero and gives phase 0 instead.
    const auto blinks =
        m_fGhostBlinkTime > 0.0f ? static_cast<int64_t>(m_fGhostTimer / m_fGhostBlinkTime) : 0;
    if (pawn)
        pawn->m_ulViewMask = blinks % 2 == 0 ? ~0u : 0u;
}

// Leaves dead heroes and those at full health alone. The delay has to run out first, and the tick
// that ends it adds nothing yet.
void GHActorCode_Hero::UpdateHealthRegeneration(float dt)
{
    if (m_bIsDead || !(m_fHealth < GetMaxHealth()))
        return;
    if (m_fHealthRegenDelay > 0.0f)
    {
        m_fHealthRegenDelay -= dt;
        return;
    }
    // The rate is a percentage of maximum health per second. With a maximum of 100, a rate of 2
    // and a tick of 0.5 s, the amount is 1 point.
    ChangeHealth(GetMaxHealth() * GHHealthConfig().m_fHealthRegenPercPerSec * 0.01f * dt);
}

void GHActorCode_Hero::UpdateSlowTimers(float dt)
{
    if (m_fGoopSlowTimer > 0.0f)
    {
        m_fGoopSlowTimer -= dt;
        if (m_fGoopSlowTimer <= 0.0f)
        {
            // Set to exactly 0 because HandleTakeDamage compares with 0 to decide whether the
            // effect has to be started again.
            m_fGoopSlowTimer = 0.0f;
            StopEffect(GHHEROEFFECT_GOOPY, false);
        }
    }
    if (m_fPostDashTimer > 0.0f)
        m_fPostDashTimer -= dt;
}

// Completes the revival that ChangeHealth began: contact tags, weapon, effects, body and equipment
// come back first, and the dead flag falls near the end.
void GHActorCode_Hero::OnRevived()
{
    if (auto* shape = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>() : nullptr)
    {
        // Each tag is added only if the shape lacks it, so a second call leaves no duplicates.
        for (const eGHTags tag : {GH_TAG_RECEIVE_MOB_PROJECTILE_DAMAGE, GH_TAG_PLAYER})
            if (MXProjectData_ContactTag* contact = GHGetContactTag(tag);
                contact && !shape->HasContactTag(contact))
                shape->AddContactTag(contact);
    }
    GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (equipment)
        equipment->RefreshWeapon();
    SetIdleEffects(false);
    StopEffect(GHHEROEFFECT_DEATH, false);
    PlayEffect(GHHEROEFFECT_REVIVED, true);
    if (MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape ? m_pMeshShape->GetPawn() : nullptr)
        pawn->m_ulViewMask = ~0u;
    // Still flagged dead, the pieces stay hidden: the refresh below puts fresh armour on.
    if (equipment)
        equipment->SetEquipmentVisible(true);
    RefreshEquipmentStats();
    // Cleared after the equipment refresh and before the notification, which therefore goes out
    // with the hero marked alive.
    m_bIsDead = 0;
    SendPlayerHealthChanged();
}

// Throws up to five armour pieces around the hero when the emergency repair saves it. Without a
// prefab, an active world or an actor nothing is thrown, but ChangeHealth still restores the one
// point of health.
void GHActorCode_Hero::ThrowBonusArmor()
{
    MXWorld* world = GHGetActiveWorld();
    if (!m_pBonusArmorPrefab || !world || !m_pActorEntry)
        return;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    const MXVector3 start = m_pActorEntry->m_vPosition + MXVector3(10.0f, 0.0f, 0.0f);
    for (int piece = 0; piece < 5; ++piece)
    {
        // A piece lands 200 to 250 units to one side, with an even chance of left or right, and 10
        // to 150 units up.
        float distance = random.GetRandom(200.0f, 250.0f);
        if (random.GetRandom(0.0f, 1.0f) > 0.5f)
            distance = -distance;
        const float height = random.GetRandom(10.0f, 150.0f);
        const MXVector3 offset(distance, 0.0f, height);
        bool last = piece == 4;
        // A ray of 100 units towards the piece's place looks for something solid near the hero. A
        // hit makes this piece the last: if the third ray hits, three pieces appear. Without a
        // query all five are thrown.
        if (!last && query)
        {
            MXVector3 direction = offset;
            direction.Normalize();
            MXPhysicsRaycastHit hit;
            last = query->RaycastNearest(start, direction, 100.0f, kCollisionMask, &hit);
        }
        MXProjectData_Core_Raw_MXObjectTransform transform;
        // The position is written to the local transform, so UpdateTransforms has to run before
        // the transform is handed to CreateActor.
        transform.m_LocalTransform->m_vPosition = start + offset;
        transform.UpdateTransforms();
        world->CreateActor(m_pBonusArmorPrefab, &transform, nullptr, true, nullptr, false);
        if (last)
            break;
    }
}
