// What the hover, dive, dash and kick states ask of the hero beyond its locomotion: the equipment's
// statistics, the class's defence, perk values, the overdrive tier and the dash pattern's shot.
// Main thread only.
#include "actorcode/GHActorCode_Hero.h"

#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "codelib/GHWorldAccess.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"

// Null when the hero has no equipment component, so a caller has to test the result before reading
// it, as IsEquipmentFlying does.
const GHEquipmentStats* GHActorCode_Hero::GetEquipmentStats() const
{
    const GHActorComponent_HeroEquipment* equipment = GetEquipment();
    return equipment ? equipment->GetStats() : nullptr;
}

bool GHActorCode_Hero::IsEquipmentFlying() const
{
    const GHEquipmentStats* stats = GetEquipmentStats();
    return stats && stats->m_abArmorAbilities[ARMORABILITY_FLIGHT];
}

// The defence belongs to the class in the player's run data. With no run or no class chosen the
// answer is false, the same as for a class with another defence.
bool GHActorCode_Hero::IsDeflectClass() const
{
    const GHPlayerRunData* run = GetRunData();
    return run && run->m_pClass && run->m_pClass->m_eDefenseAbility == DEFENSEABILITY_DEFLECT;
}

// Gives 0 both when the perk isn't held and when session data, run, class or perk record is
// absent, so a caller can add the result without testing first.
float GHActorCode_Hero::GetHeroPerkValue(eGHPerk id) const
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const GHPlayerRunData* run = GetRunData();
    const GHProjectData_Perk* perk = GHProjectData_Perk::FindById(id);
    if (!data || !run || !run->m_pClass || !perk)
        return 0.0f;
    // Perks are kept per player and class: the same player with another class gets another set.
    const GHPlayerCharacterPerks* perks = data->GetCharacterPerks(m_ulPlayerIndex, run->m_pClass);
    return perks && perks->HasPerk(perk) ? perks->GetPerkValue(perk, false) : 0.0f;
}

int32_t GHActorCode_Hero::GetOverdriveTier() const
{
    const GHActorComponent_Overdrive* overdrive = GetOverdrive();
    return overdrive ? overdrive->GetTier() : 0;
}

// The neutral answer without an overdrive component is 1 here, whereas GetOverdriveTier falls back
// to 0.
float GHActorCode_Hero::GetArcPullCooldownReduction() const
{
    const GHActorComponent_Overdrive* overdrive = GetOverdrive();
    if (!overdrive)
        return 1.0f;
    tOverdriveBonusData bonus;
    overdrive->GetBonusData(bonus);
    return bonus.m_fArcPullCooldownReduction;
}

GHWorldCode_ArcConnector* GHActorCode_Hero::GetArcConnector() const
{
    return GHWorldCode_ArcConnector::Find(GHGetActorWorld(m_pActorEntry));
}

// False means that no shot was attempted, for want of a shooter component or an actor, or that the
// shooter's own Shoot returned false. The shot is given the hero's actor position as its origin.
bool GHActorCode_Hero::ShootFromHero(GHProjectData_ShotPattern* pattern, float angle, bool autoSalvoDelay)
{
    auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent);
    if (!shooter || !m_pActorEntry)
        return false;
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    return shooter->Shoot(pattern, m_pActorEntry->m_vPosition, angle, autoSalvoDelay, false, zero, false,
                          zero, true, false);
}
