/*
 * Drives the gobot's behaviour on top of the generic mob code that sits on the same actor. Update
 * feeds the shared mob its target point and arrival radius, then fires the secondary weapon by
 * itself, independent of any animation state. ChooseAttackState handles the main weapon: it reads
 * the target point Update stored and answers with the animation state to enter, or null for no
 * attack. Both go through Mob(), and both do nothing when it returns null.
 */
#include "actorcode/GHActorCode_Gobot.h"

#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Geometry/MXMatrix3x3.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsTypes.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "animstatecode/gobot/GHAnimStateCode_Gobot.h"
#include "process/MXCachedXRefLookup.h"
#include "projectdata/GHMobComponents.h"

#include <cmath>

void MXEnumDeclaration<eGHGobotEffects>::Declare(MXEnumConverterBase& table)
{
    static const char* const kNames[] = {"Gobot_Footstep_Start", "Gobot_Footstep_End"};
    GHAddEnumNames(table, kNames);
    // The count value doubles as the "no effect" entry, so it needs a name of its own beside the
    // real effects.
    table.AddString(GOBOT_EFFECT_COUNT, "[NONE]");
}

MXProjectData_Core_Raw_Effect* GHGetGobotEffect(eGHGobotEffects effect)
{
    MXCachedXRefLookup* lookup = MXCachedXRefLookup::GetInstance();
    return lookup ? static_cast<MXProjectData_Core_Raw_Effect*>(lookup->Lookup(
                        &MXEnumConverter<eGHGobotEffects>::Get(),
                        MXProjectData_Core_Raw_Effect::GetReflectedDataType(), static_cast<uint32_t>(effect)))
                  : nullptr;
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Gobot)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Gobot, declaration)
{
    using T = GHActorCode_Gobot;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pEffectComponent, "m_pEffectComponent", "MXActorComponent_Effects");
    GHDeclareAssetReference(declaration, &T::m_pSecondaryWeapon, "m_pSecondaryWeapon",
                            "GHMobComponent_Weapon");
}

// Looked up afresh on each call instead of being cached; callers must handle null.
GHActorCode_GenericMob* GHActorCode_Gobot::Mob() const
{
    return m_pActorEntry ? m_pActorEntry->GetActorCode<GHActorCode_GenericMob>() : nullptr;
}

void GHActorCode_Gobot::Update(float)
{
    GHActorCode_GenericMob* mob = Mob();
    if (!mob)
        return;
    // Tried again on later updates for as long as the link is still null.
    if (!m_pEffectComponent && m_pActorEntry)
        m_pEffectComponent = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    if (mob->m_pTarget)
    {
        // Having a target is enough to mark the mob as damaged, whether or not it was hit.
        mob->m_bWasDamaged = true;
        // This must stay above the early returns below, because ChooseAttackState measures range
        // and facing from this point even for a gobot with no secondary weapon. A target without a
        // position leaves the last point in place.
        if (const auto* target = mob->m_pTarget->GetComponent<MXActorComponent_Object3D>())
            mob->m_vTargetPoint = target->m_vPosition;
    }
    mob->m_fArrivalRadius = kArrivalRadius;
    if (!m_pSecondaryWeapon || mob->m_fCurrentHealth <= 0.0f || !mob->m_pTarget)
        return;
    GHActorComponent_ProjectileShooter* shooter = mob->m_pProjectileShooter;
    if (!shooter || !shooter->CanShoot(m_pSecondaryWeapon->m_pShotPattern))
        return;
    // The mob's own position is used only when there is no motion component; a motion component
    // without a position means no shot.
    const MXActorComponent_Object3D* position =
        mob->m_pMotion ? mob->m_pMotion->m_pPositionComponent : mob->m_pPosition;
    if (!position)
        return;
    MXVector3 origin = position->m_vPosition;
    const auto* transform = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    // The height offset belongs to the case with no bone name. A name that is not found in the
    // skeleton leaves the origin at the plain position, without the offset.
    if (m_strSecondaryShotBone.empty())
        origin.z += kSecondaryShotHeight;
    else if (const auto* mesh = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>(); mesh && transform)
    {
        const MXSkeleton* skeleton = mesh->GetSkeleton();
        const int32_t bone = skeleton ? skeleton->FindBoneIndex(m_strSecondaryShotBone.c_str()) : -1;
        if (bone >= 0)
        {
            // The bone is placed from the bind pose and the actor's transform, so the muzzle
            // follows the actor's movement and rotation but not its current animation.
            MXSkeletonPose pose(skeleton);
            pose.ResetToBindPose();
            MXSkeletalTransform object;
            object.m_vPosition = transform->m_vPosition;
            object.m_qRotation.SetFromMatrix3x3(transform->m_mRotation);
            MXQuaternion rotation;
            float scale = 1.0f;
            pose.GetBoneWorldTransform(static_cast<uint32_t>(bone), origin, rotation, scale, object);
        }
    }
    // The pattern's base direction is flat: along +x unless the gobot faces back.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    if (transform)
        transform->m_mRotation.GetYawPitchRoll(yaw, pitch, roll);
    // Yaw is converted from radians to degrees first: 0 gives angle 0, while -2 radians is about
    // -114.6 and gives 180. Without a transform yaw stays 0, so the shot goes along +x.
    const float angle = yaw * 57.29578f > -90.0f ? 0.0f : 180.0f;
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    shooter->Shoot(m_pSecondaryWeapon->m_pShotPattern, origin, angle, true, false, zero, true, zero, true,
                   false);
}

MXReflectedDataType* GHActorCode_Gobot::ChooseAttackState()
{
    GHActorCode_GenericMob* mob = Mob();
    if (!mob || !mob->m_pPosition || !mob->m_pTarget)
        return nullptr;
    const GHMobComponent_Weapon* weapon = mob->m_pWeapon;
    GHProjectData_ShotPattern* pattern = weapon ? weapon->m_pShotPattern : nullptr;
    MXVector3 origin = mob->m_pPosition->m_vPosition;
    // Range and facing are measured from the muzzle when the actor has a shooter, otherwise from
    // the mob's position.
    if (auto* shooter = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>())
        shooter->GetMuzzlePosition(origin, pattern, false);
    const MXVector3 d = mob->m_vTargetPoint - origin;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A missing weapon also leaves pattern null, so this check covers the weapon reads below.
    if (!mob->m_pProjectileShooter || !pattern)
        return nullptr;
    // The minimum is exclusive and the maximum inclusive: with a range of 100 to 500, a distance
    // of 100 is refused and 500 is accepted.
    if (distance <= weapon->m_fMinFiringRange || distance > weapon->m_fMaxFiringRange)
        return nullptr;
    const float forwardX = mob->m_pPosition->m_mRotation.GetRow(0).x;
    // The product is negative when the target lies on the other side along x. Facing 1 with the
    // target at 200 and the muzzle at 300 gives -100, so no attack; exactly 0 passes.
    if (weapon->m_bMustFaceTarget && forwardX * (mob->m_vTargetPoint.x - origin.x) < 0.0f)
        return nullptr;
    // Idle means the target qualifies by range and facing but the pattern cannot fire yet. Sight
    // has not been tested at this point.
    if (!mob->m_pProjectileShooter->CanShoot(pattern))
        return GHAnimStateCode_Gobot_Idle::GetReflectedDataType();
    if (weapon->m_bRequiresLineOfSight && mob->m_pMotion)
    {
        MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
        MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
        MXVector3 towards = mob->m_vTargetPoint + MXVector3(0.0f, 0.0f, 50.0f) - mob->m_vEyePoint;
        // Taken before scaling, since the ray needs a unit direction and this length as its reach.
        // A zero length skips both the division and the ray.
        const float length = towards.Length();
        if (length > 0.0f)
            towards *= 1.0f / length;
        MXPhysicsRaycastHit hit;
        // Any hit on the way blocks the attack; if no query can be had, the attack goes ahead. The
        // mask drops bits 14, 15 and 20 from the mob's own query mask.
        if (query && length > 0.0f &&
            query->RaycastNearest(mob->m_vEyePoint, towards, length,
                                  mob->m_pMotion->m_uiQueryGroupMask & 0xFFEF3FFFu, &hit))
            return nullptr;
    }
    return GHAnimStateCode_Gobot_RangedAttack::GetReflectedDataType();
}

void GHDeclareGobotTypes()
{
    MXEnumConverter<eGHGobotEffects>::Get();
    GHDeclareGobotAnimStateCodes();
}
