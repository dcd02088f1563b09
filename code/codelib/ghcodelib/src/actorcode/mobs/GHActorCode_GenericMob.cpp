/*
 * Runs a mob from placement to death: set-up fills in its components and starting values, Update
 * works through a frame, and triggers bring in hits, contacts and harpoons between frames. A frame
 * settles death, burning and status timers first, then picks a target, and only then moves the mob
 * along a rail, a spiral or a requested path. Target selection writes the target point, the alarm
 * and the target flag, which movement and the attack choice read later, so that order matters.
 * Hits change the health before the animation graph sees them, because the graph's reaction
 * depends on what is left. Body segments at the end of the document hold no fight logic of their
 * own and pass their hits on to the head.
 */
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"

#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimationData.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXTransformSpace.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsRagdoll.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "codelib/GHWorldAccess.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXCachedXRefLookup.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHHeroStats.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldCode_DefenseManager.h"
#include "world/GHWorldCode_NavigationRequests.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldCode_NetworkEffectDispatcher.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The element numbers double as bit positions in a hit's element mask: goop 1 gives mask 2, fire
// gives 4, lightning 8 and explosion 512. ShouldApplyElement shifts by the same numbers, and
// SpawnElementalBits uses them as indices into the configured prefabs.
constexpr uint32_t kElementGoop = 1;
constexpr uint32_t kElementFire = 2;
constexpr uint32_t kElementLightning = 3;
constexpr uint32_t kElementExplosion = 9;
constexpr uint32_t kMaskGoop = 1u << kElementGoop;
constexpr uint32_t kMaskFire = 1u << kElementFire;
constexpr uint32_t kMaskLightning = 1u << kElementLightning;
constexpr uint32_t kMaskExplosion = 1u << kElementExplosion;
constexpr uint32_t kGroundFilter = 0x19E009;
// Compared both with the health bar's category in Update and with the base kill category in
// CreditKill, so the two have to keep using the same numbering.
constexpr uint32_t kBossFamily = 4;
constexpr const char* kExplosionPrefab = "object_templates\\non_ld_objects\\id_ld_object_procexplosion_dp_00";

MXRandomGeneratorCRT& GHMobRandom()
{
    return MXRandomGeneratorCRT::GetProgramInstance();
}

// Callers keep a reference and read it without null checks, so a missing global config or element
// section is answered with a default-constructed one. The static lives until the program ends,
// which keeps that reference valid.
const GHProjectData_ConfigElement& GHElementConfig()
{
    static const GHProjectData_ConfigElement s_Defaults;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pElement ? *config->m_pElement : s_Defaults;
}

const GHProjectData_ConfigMob& GHMobConfig()
{
    static const GHProjectData_ConfigMob s_Defaults;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pMob ? *config->m_pMob : s_Defaults;
}

// The play plane is x and z, with z pointing up and y as depth. Depth is ignored: from (0, 50, 0)
// to (30, -20, 40) the distance is 50. Perception, firing and melee ranges are compared with this
// figure.
float GHDistanceXZ(const MXVector3& a, const MXVector3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A nearest-hit ray between two points; a zero-length ray hits nothing.
bool GHMobRayHits(const MXVector3& from, const MXVector3& to, uint32_t mask)
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    MXVector3 direction = to - from;
    const float length = direction.Length();
    // Written as a negated comparison so that a length that is not a number is refused along with
    // zero; either would otherwise reach the division below.
    if (!query || !(length > 0.0f))
        return false;
    direction *= 1.0f / length;
    MXPhysicsRaycastHit hit;
    return query->RaycastNearest(from, direction, length, mask, &hit);
}

// The direction need not have unit length, because it is rescaled here: a direction of (0, 0, 4)
// with a length of 10 is multiplied by 2.5 and ends 10 above the start. A zero direction counts as
// no hit, which callers read as a free way.
bool GHRayAlong(const MXVector3& from, MXVector3 direction, float length, uint32_t mask)
{
    const float norm = direction.Length();
    if (!(norm > 0.0f) || !(length > 0.0f))
        return false;
    return GHMobRayHits(from, from + direction * (length / norm), mask);
}

// Row 0 of the rotation is the forward axis and row 2 the up axis. Vectors are multiplied from the
// left of the matrix throughout, so its rows are the mob's local axes in the world.
MXVector3 GHForwardOf(const MXActorComponent_Object3D& transform)
{
    return transform.m_mRotation.GetRow(0);
}

MXActorComponent_Trigger* GHTriggersOf(MXActorEntry* actor)
{
    return actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
}

// The payload travels as a bare address plus its reflected type, and listeners compare that type
// before they cast. Callers pass local variables, so a listener must not keep the address after
// the call.
template <typename T> void GHFireOn(MXActorEntry* actor, T& payload)
{
    if (MXActorComponent_Trigger* triggers = GHTriggersOf(actor))
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(&payload, T::GetReflectedDataType());
}

GHActorComponent_ForceWeight* GHForceWeightOf(MXActorEntry* actor)
{
    return actor ? actor->GetComponent<GHActorComponent_ForceWeight>() : nullptr;
}

bool GHIsZero(const MXVector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Whether the world's camera sees the point; a world without a camera frustum sees everything.
bool GHCameraSees(MXWorld* world, const MXVector3& point)
{
    MXWorldComponent_Camera* cameras = GHGetWorldCameras(world);
    if (!cameras || !cameras->HasFrustum())
        return true;
    MXAABB box;
    box.m_vMin = box.m_vMax = point;
    // Setting both corners of the box to the point turns the box test into a point test. Only the
    // four lowest reject bits are looked at, so a point turned down by a later plane alone still
    // counts as seen.
    return (MXFrustumAABBRejectMask(cameras->GetFrustum().m_aPlanes, box) & 0xFu) == 0;
}

} // namespace

void MXEnumDeclaration<eGHGenericMobEffects>::Declare(MXEnumConverterBase& table)
{
    static const char* const kNames[] = {
        "GenericMob_Death",      "GenericMob_Despawn",     "GenericMob_Hit",         "GenericMob_Jump",
        "GenericMob_Background", "GenericMob_MeleeAttack", "GenericMob_RangedAttack"};
    GHAddEnumNames(table, kNames);
    table.AddString(GENERICMOB_EFFECT_COUNT, "[NONE]");
}

// Null when the lookup does not exist or has no such effect; callers test the result before
// playing it.
MXProjectData_Core_Raw_Effect* GHGetGenericMobEffect(eGHGenericMobEffects effect)
{
    MXCachedXRefLookup* lookup = MXCachedXRefLookup::GetInstance();
    return lookup ? static_cast<MXProjectData_Core_Raw_Effect*>(lookup->Lookup(
                        &MXEnumConverter<eGHGenericMobEffects>::Get(),
                        MXProjectData_Core_Raw_Effect::GetReflectedDataType(), static_cast<uint32_t>(effect)))
                  : nullptr;
}

// Takes the best source at hand: the trigger box, then the mesh bounds, then the actor's own
// bounds. The first two are local, so their centre is rotated and moved: a box from (-20, -20, 0)
// to (20, 20, 150) on an unrotated actor at (100, 0, 10) gives (100, 0, 85). The actor bounds are
// used as they stand. A null actor leaves the point untouched, so callers should give it a value
// beforehand.
void GHGetActorCenterPoint(MXActorEntry* actor, MXVector3& point)
{
    if (!actor)
        return;
    auto* transform = actor->GetComponent<MXActorComponent_Object3D>();
    if (auto* shape = actor->GetComponent<MXActorComponent_TriggerShape>(); shape && transform)
    {
        const MXAABB& box = shape->m_vTriggerBox;
        point = ((box.m_vMin + box.m_vMax) * 0.5f) * transform->m_mRotation + transform->m_vPosition;
        return;
    }
    if (auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>(); mesh && mesh->GetMesh() && transform)
    {
        const MXAABB& box = mesh->GetMesh()->GetBounds();
        point = ((box.m_vMin + box.m_vMax) * 0.5f) * transform->m_mRotation + transform->m_vPosition;
        return;
    }
    const MXAABB& bounds = actor->GetBounds();
    point = (bounds.m_vMin + bounds.m_vMax) * 0.5f;
}

namespace GHMobState
{
// The types are declared once and kept by their classes: no lookup by name per call.
MXReflectedDataType* Die()
{
    return GHAnimStateCode_GenericMob_Die::GetReflectedDataType();
}
MXReflectedDataType* HitStun()
{
    return GHAnimStateCode_GenericMob_HitStun::GetReflectedDataType();
}
MXReflectedDataType* Stagger()
{
    return GHAnimStateCode_GenericMob_Stagger::GetReflectedDataType();
}
MXReflectedDataType* Idle()
{
    return GHAnimStateCode_GenericMob_Idle::GetReflectedDataType();
}
MXReflectedDataType* Move()
{
    return GHAnimStateCode_GenericMob_Move::GetReflectedDataType();
}
MXReflectedDataType* RailMove()
{
    return GHAnimStateCode_GenericMob_RailMove::GetReflectedDataType();
}
MXReflectedDataType* AnimatedTurn()
{
    return GHAnimStateCode_GenericMob_AnimatedTurn::GetReflectedDataType();
}
MXReflectedDataType* MeleeAttack()
{
    return GHAnimStateCode_GenericMob_MeleeAttack::GetReflectedDataType();
}
MXReflectedDataType* RangedAttack()
{
    return GHAnimStateCode_GenericMob_RangedAttack::GetReflectedDataType();
}
MXReflectedDataType* ChargeAttack()
{
    return GHAnimStateCode_GenericMob_ChargeAttack::GetReflectedDataType();
}
MXReflectedDataType* Fall()
{
    return GHAnimStateCode_GenericMob_Fall::GetReflectedDataType();
}
MXReflectedDataType* Patrol()
{
    return GHAnimStateCode_GenericMob_Patrol::GetReflectedDataType();
}
MXReflectedDataType* PreJump()
{
    return GHAnimStateCode_GenericMob_PreJump::GetReflectedDataType();
}
MXReflectedDataType* Jump()
{
    return GHAnimStateCode_GenericMob_Jump::GetReflectedDataType();
}
MXReflectedDataType* PostJump()
{
    return GHAnimStateCode_GenericMob_PostJump::GetReflectedDataType();
}
} // namespace GHMobState

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_GenericMob)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_GenericMob, declaration)
{
    using T = GHActorCode_GenericMob;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareAssetReference(declaration, &T::m_pBody, "m_pBody", "GHMobComponent_Body");
    GHDeclareAssetReference(declaration, &T::m_pWeapon, "m_pWeapon", "GHMobComponent_Weapon");
    GHDeclareAssetReference(declaration, &T::m_pModifier, "m_pModifier", "GHMobComponent_Modifier");
    GHDeclareAssetReference(declaration, &T::m_pLootTable, "m_pLootTable", "GHLootTable");
    GHDeclareAssetReference(declaration, &T::m_pQualityTable, "m_pQualityTable", "GHItemQualityRollTable");
    GHDeclareAssetReference(declaration, &T::m_pExplosionPrefab, "m_pExplosionPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    GHDeclareAssetReference(declaration, &T::m_pWeapon_TriggerOnDeath, "m_pWeapon_TriggerOnDeath",
                            "GHMobComponent_Weapon")
        .With<MXAttribute_CategoryName>("Trigger On Death");
    MX_MEMBER(declaration, m_bOnlyTriggerAtMissionStart).With<MXAttribute_CategoryName>("Trigger On Death");
    GHDeclareActorLink(declaration, &T::m_pPosition, "m_pPosition", "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pMotion, "m_pMotion", "MXActorComponent_Motion");
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pParticleComponent, "m_pParticleComponent",
                       "MXActorComponent_ParticleShape");
    GHDeclareActorLink(declaration, &T::m_pProjectileShooter, "m_pProjectileShooter",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareActorLink(declaration, &T::m_pAnimGraph, "m_pAnimGraph", "MXActorComponent_AnimationGraph");
    GHDeclareActorLink(declaration, &T::m_pHealthBar, "m_pHealthBar", "GHActorComponent_HealthBar");
    MX_MEMBER(declaration, m_bPatrol);
    MX_MEMBER(declaration, m_fMaxRandom);
    MX_MEMBER(declaration, m_bCanEvade);
    MX_MEMBER(declaration, m_bRangedHitter);
    MX_MEMBER(declaration, m_bClockwise);
    MX_MEMBER(declaration, m_bRandomClockwise);
    MX_MEMBER(declaration, m_bPlayerShotLinked);
    MX_MEMBER(declaration, m_fShootIntoWallDistanceCheckLength)
        .With<MXAttribute_Description>(
            "0.f or lower than 0.f -> No Check Done, Else he Tests if he is to close "
            "to a wall to shoot with the value as distance");
    GHDeclareAssetReference(declaration, &T::m_pRailClip, "m_pRailClip",
                            "MXProjectData_Core_Raw_AnimationClip");
    GHDeclareAssetReference(declaration, &T::m_pAblazeEffect, "m_pAblazeEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pGoopyEffect, "m_pGoopyEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pShockingEffect, "m_pShockingEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pTouchPattern, "m_pTouchPattern", "GHProjectData_ShotPattern");
    MX_MEMBER(declaration, m_bIsRailClosed);
    MX_MEMBER(declaration, m_fRailTimeMultiplier);
    MX_MEMBER(declaration, m_fHueShiftMin);
    MX_MEMBER(declaration, m_fHueShiftMax);
    MX_MEMBER(declaration, m_bPlayerTeam);
    MX_MEMBER(declaration, m_fSizeVariance);
    MX_MEMBER(declaration, m_fTargetStickiness);
}

// Everything that could still call into this object is undone here: the path request, the four
// listeners that Init_PostComponents added, and the destroy callbacks on weapon, target and owner.
// A listener added during set-up needs its removal in this list, or a trigger would reach a freed
// object.
GHActorCode_GenericMob::~GHActorCode_GenericMob()
{
    CancelPathRequest();
    if (MXActorComponent_Trigger* triggers = Triggers())
    {
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
        triggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        triggers->GetTrigger<MXActorTrigger_WorldGeomContact>()->RemoveListener(this);
        triggers->GetTrigger<GHActorTrigger_HarpoonTether>()->RemoveListener(this);
    }
    DestroyWeapon();
    Watch(m_pTarget, nullptr);
    Watch(m_pOwner, nullptr);
}

MXActorComponent_Trigger* GHActorCode_GenericMob::Triggers() const
{
    return GHTriggersOf(m_pActorEntry);
}

MXActorComponent_Effects* GHActorCode_GenericMob::Effects() const
{
    return m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
}

// Changes a watched actor pointer together with its destroy callback, so that a filled slot is one
// whose actor will report its destruction to OnActorDestroyed. Passing null lets go of the actor.
// Setting the same actor again does nothing, which keeps the callback from being registered twice
// for one slot.
void GHActorCode_GenericMob::Watch(MXActorEntry*& slot, MXActorEntry* actor)
{
    if (slot == actor)
        return;
    if (slot)
        slot->RemoveDestroyCallback(this);
    slot = actor;
    if (slot)
        slot->AddDestroyCallback(this);
}

void GHActorCode_GenericMob::SetTarget(MXActorEntry* target)
{
    Watch(m_pTarget, target);
}

void GHActorCode_GenericMob::SetOwner(MXActorEntry* owner)
{
    Watch(m_pOwner, owner);
}

// Each slot is tested by itself and not as an else branch, because one actor may fill more than
// one of them, for instance as owner and as target.
void GHActorCode_GenericMob::OnActorDestroyed(MXActorEntry* actor)
{
    if (actor == m_pWeaponActor)
        m_pWeaponActor = nullptr;
    // The owner is watched too: a companion must not keep a freed hero.
    if (actor == m_pOwner)
        Watch(m_pOwner, nullptr);
    if (actor == m_pTarget)
        Watch(m_pTarget, nullptr);
}

// Does nothing without a loaded graph or a state type, so callers can ask for a state at any time.
// The restart flag is handed on to the graph; damage by harpoon passes true, the other deaths
// false.
void GHActorCode_GenericMob::GoToState(MXReflectedDataType* state, bool restart)
{
    if (m_pAnimGraph && m_pAnimGraph->GetGraph() && state)
        m_pAnimGraph->GetGraph()->SwitchToStateByType(state, restart);
}

// ---- set-up

void GHActorCode_GenericMob::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // Update counts this down and returns, so the first five active frames pass without any
    // behaviour and the sixth is the first full one. Frames in which gameplay is not active do not
    // count, since Update leaves before the countdown.
    m_iStartupFrames = 5;
    m_pPhysicsTag = GHGetContactTag(GH_TAG_PHYSICS);
    // A size variance of 0.1 draws a scale between 0.9 and 1.1. The transforms are updated after
    // the change so that the world position read below belongs to the scaled mob.
    const float scale = GHMobRandom().GetRandom(1.0f - m_fSizeVariance, 1.0f + m_fSizeVariance);
    if (transform && transform->m_LocalTransform)
    {
        transform->m_LocalTransform->m_vScale *= scale;
        transform->UpdateTransforms();
    }
    // Until its first path or rail point the mob's goal is where it was placed: a graph whose first state
    // reads the goal (a climb over the ledge the mob stands on) is entered while the components are made,
    // before any plan.
    if (transform && transform->m_WorldTransform)
        m_vMoveGoal = transform->m_WorldTransform->m_vPosition;
    m_fShockTimer = 0.0f;
}

void GHActorCode_GenericMob::Init_PostComponents(int32_t)
{
    if (m_pActorEntry)
    {
        // Data that leaves the links unset means the mob's own components.
        if (!m_pPosition)
            m_pPosition = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        if (!m_pMotion)
            m_pMotion = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
        if (!m_pMeshComponent)
            m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
        if (!m_pParticleComponent)
            m_pParticleComponent = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>();
        if (!m_pAnimGraph)
            m_pAnimGraph = m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>();
        if (!m_pHealthBar)
            m_pHealthBar = m_pActorEntry->GetComponent<GHActorComponent_HealthBar>();
        if (!m_pProjectileShooter)
            m_pProjectileShooter = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
    }
    // Cleared before the mob's first update. CreditKill and ReportObjectiveDeath run on every
    // later frame, dead or alive, and rely on these two flags to act once.
    m_bKillCredited = false;
    m_bObjectiveReported = false;
    if (m_pActorEntry)
    {
        // A mob can be a mission objective, and a spawner follows its health through the tracker.
        if (auto* objective = m_pActorEntry->GetComponent<GHActorComponent_QuestObjective>())
            objective->RegisterWithTracker(QUESTOBJECTIVE_MOB_KILLS);
        // The tracker gets the address of the health member and not its value, so it follows later
        // changes by itself. The address is good only for as long as this object exists.
        if (auto* tracker = m_pActorEntry->GetComponent<GHActorComponent_SpawnerHealthTracker>())
            tracker->m_pfHealth = &m_fCurrentHealth;
    }
    if (m_bRandomClockwise)
        m_bClockwise = (GHMobRandom().NextValue() & 1u) != 0; // bit 16 of the new state
    if (m_pBody)
    {
        // The health taken here is that of a single stage, while the stage count says how many
        // times AddHealth may refill it.
        m_fRangedDelayTimer = m_pBody->m_fInitialRangedAttackDelay;
        m_fCurrentHealth = m_pBody->m_fHealth;
        m_iHealthStages = static_cast<int32_t>(m_pBody->m_ulNumHealthStages);
        if (GHActorComponent_ForceWeight* weight = GHForceWeightOf(m_pActorEntry))
        {
            weight->m_eWeightClass = m_pBody->m_eWeightClass;
            weight->m_fWeightValue = m_pBody->m_fWeightValue;
        }
    }
    if (m_pMotion)
    {
        // Three cases. A mob without a body and an ordinary one start with a zero target point and
        // the ground mask. A spiral mob gets an empty mask and takes its own place as goal and
        // target point, because UpdateSpiral circles the target point when there is neither an
        // owner nor a target.
        if (!m_pBody)
        {
            m_vTargetPoint = MXVector3();
            m_pMotion->m_uiQueryGroupMask = kGroundFilter;
        }
        else if (m_pBody->m_eMovementType == MOBMOVEMENT_SPIRAL)
        {
            m_pMotion->m_uiQueryGroupMask = 0;
            auto* body =
                m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ExtendedBody>() : nullptr;
            if (body && m_pPosition)
            {
                body->SetClockwise(m_bClockwise);
                body->AddTrailPoint(m_pPosition->m_vPosition);
                // No stages would wrap to 65535 segments in 16 bits.
                const uint32_t stages = m_pBody->m_ulNumHealthStages & 0xFFFFu;
                // The head stands for one stage and each further stage for one segment: 5 stages
                // spawn 4 segments, while 1 or 0 stages spawn none.
                body->SpawnSegments(static_cast<uint16_t>(stages > 0 ? stages - 1 : 0));
            }
            if (m_pPosition)
                m_vMoveGoal = m_vTargetPoint = m_pPosition->m_vPosition;
        }
        else
        {
            // Moves the mob onto the first point of its rail. It has to come before the melee
            // weapon is created further down, which is placed at the mob's position.
            if (m_pBody->m_eMovementType == MOBMOVEMENT_RAIL)
                PlaceOnRail();
            m_vTargetPoint = MXVector3();
            m_pMotion->m_uiQueryGroupMask = kGroundFilter;
        }
    }
    if (MXActorComponent_Trigger* triggers = Triggers())
    {
        // These four listeners are the mob's whole input between frames; HandleTrigger tells them
        // apart by payload type. The destructor removes the same four.
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
        triggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        triggers->GetTrigger<MXActorTrigger_WorldGeomContact>()->AddListener(this);
        triggers->GetTrigger<GHActorTrigger_HarpoonTether>()->AddListener(this);
    }
    AddShotPatternEffectBanks();
    if (MXActorComponent_Effects* effects = Effects())
        if (MXProjectData_Core_Raw_Effect* background = GHGetGenericMobEffect(GENERICMOB_EFFECT_BACKGROUND))
            effects->PlayEffect(background, false, 1.0f, 0.0f, false, true, false);
    const float spread = GHMobRandom().GetRandom(0.0f, 2.0f * m_fMaxRandom);
    // The maximum is a percentage to either side: with 10, the draw lies between 0 and 20 and the
    // scale between 0.9 and 1.1, so a draw of 15 gives 1.05. The scale affects more than walking
    // speed: the charge range, the charge delay and the melee range are multiplied by it too.
    m_fSpeedScale = (spread - m_fMaxRandom) * 0.01f + 1.0f;
    if (m_pMeshComponent)
    {
        const float hue = GHMobRandom().GetRandom(m_fHueShiftMin, m_fHueShiftMax);
        // The hue sits in x and the white flash in w of the same vector. SetInstanceAlpha
        // therefore writes w alone, or the first hit would wipe the mob's hue.
        if (MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshComponent->GetPawn())
            pawn->m_vShading1 = MXVector4(hue, 0.0f, 0.0f, 0.0f);
    }
    if (!m_pExplosionPrefab)
        m_pExplosionPrefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(kExplosionPrefab);
    if (m_pBody && m_pBody->m_pMeleeWeaponPrefab && m_pPosition)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
        transform.UpdateTransforms();
        // The slot is emptied before the new weapon goes in, then filled through Watch so that it
        // is cleared if the weapon is destroyed by something else. If the creation fails the slot
        // stays null and SetWeaponInHand returns at once.
        Watch(m_pWeaponActor, nullptr);
        MXWorld* world = GHGetActorWorld(m_pActorEntry);
        MXActorEntry* weapon = world ? world->CreateActor(m_pBody->m_pMeleeWeaponPrefab, &transform, nullptr,
                                                          true, nullptr, false)
                                     : nullptr;
        Watch(m_pWeaponActor, weapon);
        // The weapon starts in the holster slot; this call is also what attaches it to the mob.
        SetWeaponInHand(false);
    }
    if (m_pActorEntry)
        if (auto* temporary = m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>())
            temporary->SetActive(true);
    if (m_pBody)
    {
        // The category has no value until GetCountedKillCategory returns true, so that call stands
        // last in the condition and the array is indexed only after it has succeeded.
        eKillCategory category;
        if (GHPlayerData* data = GHGetConditionPlayerData();
            data && data->m_pUnlockables && m_pBody->GetCountedKillCategory(category))
            data->m_pUnlockables->GetCurrentMissionStat().m_pulNumEnemiesSpawned[category] += 1;
    }
    // Linked at the very end, when health and stage count already hold their starting values for
    // the bar to read.
    if (m_pHealthBar)
    {
        m_pHealthBar->m_pGenericMobCode = this;
        m_pHealthBar->ReadHealthSource();
    }
}

// ---- per frame

const char* GHActorCode_GenericMob::GetDebugStateLabel() const
{
    const MXAnimGraph* graph = m_pAnimGraph ? m_pAnimGraph->GetGraph() : nullptr;
    const MXAnimState* current = graph ? graph->GetCurrentState() : nullptr;
    MXReflectedDataType* type = current ? current->GetCodeDataType() : nullptr;
    const struct
    {
        MXReflectedDataType* m_pState;
        const char* m_szLabel;
    } kLabels[] = {{GHMobState::Die(), "DIE"},
                   {GHMobState::AnimatedTurn(), "ANIMATED_TURN"},
                   {GHMobState::ChargeAttack(), "CHARGE_ATTACK"},
                   {GHAnimStateCode_GenericMob_ClimbLedge::GetReflectedDataType(), "CLIMB_LEDGE"},
                   {GHMobState::Fall(), "FALL"},
                   {GHMobState::HitStun(), "HITSTUN"},
                   {GHMobState::Idle(), "IDLE"},
                   {GHMobState::Jump(), "JUMP"},
                   {GHAnimStateCode_GenericMob_Launch::GetReflectedDataType(), "LAUNCH"},
                   {GHMobState::MeleeAttack(), "MELEE_ATTACK"},
                   {GHMobState::Move(), "MOVE"},
                   {GHMobState::Patrol(), "PATROL"},
                   {GHMobState::PostJump(), "POST_JUMP"},
                   {GHMobState::PreJump(), "PRE_JUMP"},
                   {GHMobState::RailMove(), "RAIL_MOVE"},
                   {GHMobState::RangedAttack(), "RANGED_ATTACK"},
                   {GHMobState::Stagger(), "STAGGER"}};
    // States are told apart by their code type, compared by address. A mob without a graph or a
    // current state has no type and falls through to the unknown label.
    for (const auto& label : kLabels)
        if (type && type == label.m_pState)
            return label.m_szLabel;
    return "UNKNOWN";
}

void GHActorCode_GenericMob::DrawDebugStateLabel() const
{
    if (!m_pPosition || !m_pActorEntry)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "ID: %d %s", static_cast<int>(m_pActorEntry->m_usNetworkId),
                  GetDebugStateLabel());
    // Yellow while the mob has no direct path to its target, white otherwise.
    MXDebugDrawInterface::GetInterface()->DrawText3D(text, m_pPosition->m_vPosition + MXVector3(-50.0f, 0.0f, -30.0f),
                                                      0.0f, m_bNoDirectPath ? 0xFFFFFF00u : 0xFFFFFFFFu);
}

// The match is exact: a state whose code type merely derives from the given one does not count.
// Without a graph, a current state or a type the answer is false.
bool GHActorCode_GenericMob::IsInState(MXReflectedDataType* state) const
{
    MXAnimGraph* graph = m_pAnimGraph ? m_pAnimGraph->GetGraph() : nullptr;
    MXAnimState* current = graph ? graph->GetCurrentState() : nullptr;
    return state && current && current->GetCodeDataType() == state;
}

// The clearance height is measured along the mob's own up axis, so the eye tilts with the mob.
// Sight, wall and spiral rays start here. The position component is used unchecked, which is why
// Update calls this only after its test for missing parts.
void GHActorCode_GenericMob::UpdateEyePoint()
{
    m_vEyePoint = m_pPosition->m_vPosition +
                  m_pPosition->m_mRotation.GetRow(2) * (m_pBody ? m_pBody->m_fPhysicsClearanceHeight : 0.0f);
}

// Runs one frame in a fixed order: gates that may skip the frame, death reports, status timers,
// target choice, then movement. Most steps can end the frame early, so a timer that has to keep
// running for a stunned or targetless mob belongs above the matching return.
void GHActorCode_GenericMob::Update(float dt)
{
    // Read before SelectTarget changes the flag, so that UpdatePath can recognise the one frame in
    // which the mob becomes alarmed.
    const bool wasAlarmed = m_bAlarmed;
    GHGameSession* session = GHGameSession::GetInstance();
    if (session && !session->IsGameplayActive())
        return;
    // A mob whose health bar is of the boss family stays still until the session reports the intro
    // and its timer is no longer above zero. Without a session such a mob does not act at all.
    if (m_pHealthBar && static_cast<uint32_t>(m_pHealthBar->m_eGenericMobKillCategory) == kBossFamily &&
        (!session || !session->IsBossIntroRunning() || session->GetBossIntroTimer() > 0.0f))
        return;
    if (m_iStartupFrames != 0)
    {
        --m_iStartupFrames;
        return;
    }
    // The steps below, including LeftTheLevel, SelectTarget and UpdateSpiral, use these five
    // without checking them again. Calling one of them from elsewhere needs the same test first.
    if (!m_pWeapon || !m_pBody || !m_pPosition || !m_pMotion || !m_pAnimGraph)
        return;
    if (LeftTheLevel())
        return;
    if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        config && config->m_bDrawAnimDebug)
        DrawDebugStateLabel();
    // Both reports look at the health left by earlier hits and burns. A mob that burns to death
    // further down ends its frame there and is therefore credited on the next one.
    CreditKill();
    ReportObjectiveDeath();
    UpdateFlash(dt);
    if (!UpdateBurn(dt))
        return;
    if (m_fExplosionCooldown > 0.0f)
        m_fExplosionCooldown -= dt;
    UpdateGoopAndShock(dt);
    // A stunned mob still burns, flashes and loses its goop and shock time, since all that has run
    // by now. What it misses is choosing a target, cooling down its melee attack and moving.
    if (m_bStunned)
        return;
    UpdateEyePoint();
    if (!SelectTarget(dt))
        return;
    HeadForDefendTarget();
    if (m_fMeleeCooldown > 0.0f)
        m_fMeleeCooldown -= dt;
    if (m_fIdleRetryTimer >= 0.0f)
        m_fIdleRetryTimer -= dt;
    // Moves the rail clock on before UpdateRailMovement samples the clip with it, so the step
    // measured there covers this frame.
    AdvanceRailTime(dt);
    UpdateEyePoint();
    if (m_pBody->m_eMovementType == MOBMOVEMENT_SPIRAL)
    {
        UpdateSpiral(dt);
        return;
    }
    // Valid for one frame: ApplyPath sets it again when a fresh path leaves the mob's space.
    m_bPathLeavesSpace = false;
    // Rail mobs ride their rail clip; everything else walks paths.
    if (m_pBody->m_eMovementType == MOBMOVEMENT_RAIL)
        UpdateRailMovement(dt);
    else
        UpdatePath(wasAlarmed);
    // While the mob falls, rides a rail or is about to jump, the controller must not hold it to
    // the ground; the snap would pull it back down.
    const bool follow =
        !IsInState(GHMobState::Fall()) && m_pBody->m_eMovementType != MOBMOVEMENT_RAIL && !m_bJumpPending;
    m_pMotion->m_bRaycastControllerSnapToGround = follow;
    m_pMotion->m_bRaycastControllerFollowGround = follow;
    // A jump runs between two connectors. Dropping the flag when either is missing also frees
    // UpdatePath, which neither asks for nor takes a path while a jump is pending.
    if (!m_pPathConnectorNext || !m_pPathConnectorAfter)
        m_bJumpPending = false;
}

namespace
{
// The rail's keys: the clip's root position per key frame; null while the clip is not loaded.
const MXArray<MXProjectData_Core_Raw_AnimationClip_Keyframe*>*
GHRailKeys(const MXProjectData_Core_Raw_AnimationClip& clip)
{
    // The first call asks for the clip's payload and returns null until it has arrived.
    // AdvanceRailTime stops at that null as well, so the ride begins at the start of the clip
    // however long the loading takes.
    if (!clip.m_pPayloadData)
    {
        MXRequestAnimationPayload(clip);
        return nullptr;
    }
    return &clip.m_pPayloadData->m_aKeysFrame;
}

bool GHRailKeyPoint(const MXProjectData_Core_Raw_AnimationClip_Keyframe* key, MXVector3& point)
{
    // Track 0 of a key is the root. A key without tracks is refused here instead of being read
    // past its end.
    if (!key || key->m_aLocalPositionTrack.empty())
        return false;
    const MXVector4& root = key->m_aLocalPositionTrack[0];
    point = MXVector3(root.x, root.y, root.z);
    return true;
}
} // namespace

// Samples the rail at a time, as an offset from where the mob was placed. Keys are taken as evenly
// spaced: with 5 keys over 4 seconds, time 1.5 scales to 1.5 and lies halfway between keys 1 and
// 2, and on the way back it scales to 2.5. The point may already hold the first key when false is
// returned.
bool GHActorCode_GenericMob::GetRailPoint(float time, MXVector3& point) const
{
    if (!m_pRailClip)
        return false;
    const auto* keys = GHRailKeys(*m_pRailClip);
    if (!keys || keys->empty() || !GHRailKeyPoint((*keys)[0], point))
        return false;
    const float duration = m_pRailClip->m_fAnimLength;
    // A clip without length holds its first key (a division by it would put the mob nowhere).
    if (!(duration > 0.0f))
        return true;
    const float t = std::clamp(time, 0.0f, duration);
    const float u = m_bRailReversed ? (duration - t) / duration : t / duration;
    const std::size_t count = keys->size();
    const float scaled = static_cast<float>(count - 1) * u;
    // At the very end the scaled position equals the last index, so both neighbours are limited to
    // the last key: with 5 keys at full time, i and j are both 4 and the blend adds nothing.
    const std::size_t i = std::min(static_cast<std::size_t>(std::floor(scaled)), count - 1);
    const std::size_t j = std::min(i + 1, count - 1);
    MXVector3 a, b;
    if (!GHRailKeyPoint((*keys)[i], a) || !GHRailKeyPoint((*keys)[j], b))
        return false;
    point = a + (b - a) * (scaled - static_cast<float>(i));
    return true;
}

void GHActorCode_GenericMob::PlaceOnRail()
{
    // The rail clip is relative to where the mob was placed; its first point is the goal the first rail
    // step measures from, so that step moves the mob along the rail and not from the world's origin.
    // Rail goals are offsets from the placement: a clip still loading starts the rail from there.
    m_vMoveGoal = MXVector3();
    MXVector3 point;
    if (!m_pPosition || !GetRailPoint(m_fRailTime, point))
        return;
    m_vMoveGoal = point;
    // The offset is added to the placement once, here. The position is kept in the component and
    // in the actor entry, so both are written.
    m_pPosition->m_vPosition += point;
    if (m_pActorEntry)
        m_pActorEntry->SetPosition(m_pPosition->m_vPosition, false);
}

void GHActorCode_GenericMob::AdvanceRailTime(float dt)
{
    if (!m_pRailClip)
        return;
    const auto* keys = GHRailKeys(*m_pRailClip);
    if (!keys || keys->empty())
        return;
    const float duration = m_pRailClip->m_fAnimLength;
    if (duration > 0.0f)
    {
        m_fRailTime += dt * m_fRailTimeMultiplier;
        // An open rail turns round at its end and a closed one starts over. On a 4 second clip a
        // time of 4.1 becomes 0.1; reversed, that samples the clip at 3.9, so the mob continues
        // from the end it has just reached. The length is taken off once, and GetRailPoint clamps
        // what a very long step leaves over.
        if (m_fRailTime >= duration)
        {
            if (!m_bIsRailClosed)
                m_bRailReversed = !m_bRailReversed;
            m_fRailTime -= duration;
        }
    }
    if (m_fRailFadeTimer >= 0.0f)
        m_fRailFadeTimer = std::max(m_fRailFadeTimer - dt, 0.0f);
}

void GHActorCode_GenericMob::UpdateRailMovement(float dt)
{
    if (m_bRailHalted)
        m_vRailVelocity = MXVector3();
    else
    {
        // The speed is the distance between two successive rail points divided by the frame time:
        // 6 units in 0.02 seconds make 300 per second. The fade takes a share away while its timer
        // runs, so at half the fade-in time the mob moves at half speed. A halted mob skips this,
        // and its goal stays where it was.
        const MXVector3 previous = m_vMoveGoal;
        GetRailPoint(m_fRailTime, m_vMoveGoal);
        const MXVector3 delta = m_vMoveGoal - previous;
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        const float fadeIn = config ? config->m_fRailFadeInTime : 0.5f;
        // The fade-in time is kept at 0.01 or more, so a configured zero cannot lead to a division
        // by zero.
        const float fade = std::clamp(m_fRailFadeTimer / (fadeIn > 0.01f ? fadeIn : 0.01f), 0.0f, 1.0f);
        m_vRailVelocity = dt != 0.0f ? delta * ((1.0f - fade) / dt) : MXVector3();
        if (GHRayAlong(m_vEyePoint, delta, delta.Length(), m_pMotion->m_uiQueryGroupMask))
        {
            m_bRailReversed = !m_bRailReversed;
            GetRailPoint(m_fRailTime, m_vMoveGoal);
            m_vRailVelocity = MXVector3();
        }
    }
    // Rail mobs aim at a point 75 above the target's origin. This replaces the aim point at the
    // box centre that SelectTarget wrote earlier in the frame.
    m_bHasTarget = m_pTarget != nullptr;
    if (auto* transform = m_pTarget ? m_pTarget->GetComponent<MXActorComponent_Object3D>() : nullptr)
        m_vTargetPoint = transform->m_vPosition + MXVector3(0.0f, 0.0f, 75.0f);
}

// Kills a mob that is outside the level. The health is set directly and not through AddHealth, so
// remaining stages do not refill it. A mob already in its death state returns false, which keeps
// the state from being entered on every frame and lets Update go on to the kill and objective
// reports.
bool GHActorCode_GenericMob::LeftTheLevel()
{
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    const MXVector3& p = m_pPosition->m_vPosition;
    if (!world || !GHIsOutsideLevel(*world, p) || IsInState(GHMobState::Die()))
        return false;
    m_fCurrentHealth = -1.0f;
    MXWarning("NPC %s fell through floor at %f", m_pBody->m_strName.c_str(), p.x);
    GoToState(GHMobState::Die(), false);
    return true;
}

// Picks the actor to fight and the point to aim at. False means that no actor carries the wanted
// contact tag at all, and Update then ends the frame. When there are candidates but none
// qualifies, the result is true with a null target, which leaves room for HeadForDefendTarget.
bool GHActorCode_GenericMob::SelectTarget(float dt)
{
    m_bHasTarget = false;
    m_fStickinessTimer -= dt;
    // The current target keeps its privilege only while the stickiness time lasts. Its point is
    // read before the target flag or pointer changes, since GetTargetPoint depends on the current
    // target.
    MXActorEntry* sticky = m_fStickinessTimer > 0.0f ? m_pTarget : nullptr;
    MXVector3 stickyPoint;
    if (sticky)
        GetTargetPoint(stickyPoint);
    m_apCandidates.clear();
    // A mob on the player's team looks among everything that takes damage from player projectiles
    // and sorts out neutral and player team actors below; any other mob looks at the player team.
    MXActorComponent_TriggerShape::GetActorsWithContactTag(
        GHGetContactTag(m_bPlayerTeam ? GH_TAG_RECEIVE_PLAYER_PROJECTILE_DAMAGE : GH_TAG_PLAYER_TEAM),
        m_apCandidates);
    if (m_apCandidates.empty())
    {
        SetTarget(nullptr);
        return false;
    }
    const MXProjectData_ContactTag* neutral = GHGetContactTag(GH_TAG_NEUTRAL);
    const MXProjectData_ContactTag* mobTag = GHGetContactTag(GH_TAG_MOB);
    const MXProjectData_ContactTag* playerTeam = GHGetContactTag(GH_TAG_PLAYER_TEAM);
    GHGameSession* session = GHGameSession::GetInstance();
    // Two ranges keep the mob from flickering at the edge: with a perception range of 800 and a
    // deactivate range of 1200 it notices at 800 but gives up beyond 1200. A deactivate range of
    // exactly -1 means there is none, and perception serves for both. The mob's own minimum can
    // widen either one.
    float range = m_bAlarmed ? m_pWeapon->m_fDeactivateRange : m_pWeapon->m_fPerceptionRange;
    if (m_bAlarmed && range == -1.0f)
        range = m_pWeapon->m_fPerceptionRange;
    range = std::max(range, m_fMinPerceptionRange);
    // Stickiness counts only for mobs that can shoot, are not on a rail and have the current
    // target inside the firing band. Outside it the nearest candidate wins as usual. The sticky
    // point has been filled whenever this test gets as far as reading it.
    const bool stickyBand = sticky && m_pProjectileShooter && m_pWeapon->m_pShotPattern && !m_pRailClip &&
                            (stickyPoint - m_vEyePoint).Length() > m_pWeapon->m_fMinFiringRange &&
                            (stickyPoint - m_vEyePoint).Length() <= m_pWeapon->m_fMaxFiringRange;
    MXActorEntry* best = nullptr;
    float bestDistance = FLT_MAX;
    bool bestIsMob = false;
    bool visibleWon = false;
    bool invisibleWon = false;
    for (MXActorEntry* candidate : m_apCandidates)
    {
        if (!candidate || candidate->m_bDestructionQueued)
            continue;
        auto* shape = candidate->GetComponent<MXActorComponent_TriggerShape>();
        if (shape && neutral && shape->HasContactTag(neutral))
            continue;
        if (m_bPlayerTeam && shape && playerTeam && shape->HasContactTag(playerTeam))
            continue;
        if (!m_bPlayerTeam && session && IsDeadPlayer(*session, candidate))
            continue;
        auto* transform = candidate->GetComponent<MXActorComponent_Object3D>();
        if (!transform)
            continue;
        const MXVector3 offset = shape
                                     ? ((shape->m_vTriggerBox.m_vMin + shape->m_vTriggerBox.m_vMax) * 0.5f) *
                                           transform->m_mRotation
                                     : MXVector3(0.0f, 0.0f, 75.0f);
        const MXVector3 aim = transform->m_vPosition + offset;
        const float distance = GHDistanceXZ(m_vEyePoint, aim);
        if (distance > range)
            continue;
        bool visible = true;
        // The sight ray is flattened in y, so it runs within the mob's own depth and a target
        // standing deeper is not hidden by that difference. Spiral mobs and weapons that need no
        // sight take every candidate in range as visible.
        if (m_pBody->m_eMovementType != MOBMOVEMENT_SPIRAL && m_pWeapon->m_bRequiresLineOfSight)
        {
            MXVector3 direction = aim - m_vEyePoint;
            direction.y = 0.0f;
            visible = !GHRayAlong(m_vEyePoint, direction, distance, 0x2009);
        }
        const bool isMob = shape && mobTag && shape->HasContactTag(mobTag);
        // Among visible candidates mobs rank above everything else: a mob 400 away replaces
        // another object 100 away, and after that only mobs are compared by distance.
        if (bestIsMob && !isMob)
            continue;
        const bool isSticky = candidate == sticky && stickyBand;
        if (!(distance < bestDistance || isSticky || (isMob && !bestIsMob)))
            continue;
        // A hidden candidate leaves the best distance alone, so a near actor behind a wall does
        // not shut out a visible one farther off.
        if (!visible)
        {
            // A hidden winner is where an alarmed mob goes looking, but never moves the point of a target
            // it sees: attacks and paths aim at that point.
            if (!visibleWon)
                m_vTargetPoint = aim;
            invisibleWon = true;
            continue;
        }
        m_vTargetPoint = aim;
        best = candidate;
        bestIsMob = isMob;
        visibleWon = true;
        m_bHasTarget = true;
        m_bAlarmed = true;
        // The sticky target is entered with distance 0, which no later candidate can beat by being
        // nearer. With the sticky one at 500 and another at 200, the sticky one wins in whichever
        // order they come up; a mob can still replace it if it is not a mob itself.
        bestDistance = isSticky ? 0.0f : distance;
    }
    // Only a new winner restarts the stickiness: a nearer candidate passed over for the sticky one must not
    // keep it sticky for ever.
    if (best && !(best == sticky && stickyBand && bestDistance == 0.0f))
        m_fStickinessTimer = m_fTargetStickiness;
    SetTarget(best);
    // A hidden candidate can keep an alarm alive but cannot raise one. With neither a visible nor
    // a hidden winner the mob calms down.
    m_bAlarmed = visibleWon || (invisibleWon && m_bAlarmed);
    return true;
}

// Gives a mob without a target the nearest defend target to walk to. It runs after SelectTarget,
// so a visible enemy takes precedence, and the next frame's selection starts afresh.
void GHActorCode_GenericMob::HeadForDefendTarget()
{
    if (m_pTarget)
        return;
    auto* defense = GHWorldCode_DefenseManager::Find(GHGetActorWorld(m_pActorEntry));
    MXVector3 position;
    MXActorEntry* target = defense ? defense->FindNearestTargetedTarget(position, m_pActorEntry) : nullptr;
    if (!target)
        return;
    SetTarget(target);
    m_bHasTarget = true;
    // Only an alarmed mob walks its path: a defend target is worth walking to.
    GHGetActorCenterPoint(target, m_vTargetPoint);
    m_bAlarmed = true;
}

bool GHActorCode_GenericMob::IsDeadPlayer(GHGameSession& session, MXActorEntry* candidate) const
{
    // The candidate's slot is found by comparing actors. An actor that fills none of the four
    // slots, such as a companion, is not a dead player and remains a valid target.
    for (int32_t slot = 0; slot < 4; ++slot)
        if (session.GetPlayer(slot, false) == candidate)
            return session.GetCoopSession().GetPlayerStatus(static_cast<uint32_t>(slot)).m_fHealth <= 0.0f;
    return false;
}

// Keeps at most one path request on its way. A wanted path is queued once, later frames ask
// whether its answer has come, and RequestRepath drops the pending one so that a new one is sent.
// The mob goes on with its old goal in the meantime.
void GHActorCode_GenericMob::UpdatePath(bool wasAlarmed)
{
    if (m_bAlarmed && !wasAlarmed)
    {
        // On the frame of the alarm the target point is also the fallback goal, so the first
        // request has somewhere to go if the target cannot be reached directly.
        m_vPathFallbackGoal = m_vTargetPoint;
        m_bRepathRequested = true;
    }
    if (!m_bAlarmed)
    {
        m_vTargetPoint = MXVector3();
        return;
    }
    // The path that led to the jump stays in force until the jump flag is cleared; a new path now
    // would exchange the connectors the mob is jumping between.
    if (m_bJumpPending)
        return;
    const bool basic = m_pBody->m_eMovementType == MOBMOVEMENT_GROUND_BASIC;
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    auto* requests = world ? static_cast<GHWorldCode_NavigationRequests*>(
                                 world->GetWorldCode(*GHWorldCode_NavigationRequests::GetStaticType()))
                           : nullptr;
    if (m_bRepathRequested && !m_bPathRequestPending)
    {
        m_bRepathRequested = false;
        m_bPathRequestPending = true;
        if (requests)
            m_uiPathRequestId =
                requests->QueueRequest(m_pActorEntry, m_vTargetPoint, m_pBody->m_fMaxJumpDistance,
                                       basic ? 0 : 1, m_vPathFallbackGoal);
    }
    if (!m_bPathRequestPending)
        return;
    GHWorldCode_NavigationRequests::tRequestResult result;
    if (requests)
    {
        // No answer yet: the request stays pending under its id and the next frame asks again.
        if (!requests->HasResult(m_uiPathRequestId))
            return;
        requests->TakeResult(m_uiPathRequestId, result);
    }
    else if (auto* navigation = m_pActorEntry->GetComponent<GHActorComponent_Navigation>())
    {
        result.m_bFound = navigation->FindPath(result.m_Path, m_vTargetPoint, m_pBody->m_fMaxJumpDistance);
        if (!result.m_bFound && !basic)
            result.m_bFound = result.m_bFallbackUsed =
                navigation->FindPath(result.m_Path, m_vPathFallbackGoal, m_pBody->m_fMaxJumpDistance);
    }
    m_bPathRequestPending = false;
    m_bNoDirectPath = result.m_bFallbackUsed;
    // Whenever the answer did not come from the fallback, the present target point is remembered,
    // so a later failure sends the mob towards the latest such place.
    if (!result.m_bFallbackUsed)
        m_vPathFallbackGoal = m_vTargetPoint;
    ApplyPath(result.m_bFound, result.m_Path);
}

namespace
{
// A ledge's end connector stands 100 beyond the last ground its space's walk found, and a mob stands only
// on ground straight under its centre: a mob heading for one aims at that last ground instead. The one
// connector of a temporary space stands on its object and keeps its kind 0 without being a ledge.
float GHGroundInwardOf(const GHActorComponent_NavConnector* connector)
{
    if (!connector || !connector->m_pOwnerSpace || connector->m_pOwnerSpace->IsTemporary())
        return 0.0f;
    if (connector->m_iKind == GHActorComponent_NavConnector::KIND_LEDGE_NEG_X)
        return 100.0f;
    if (connector->m_iKind == GHActorComponent_NavConnector::KIND_LEDGE_POS_X)
        return -100.0f;
    return 0.0f;
}
} // namespace

// Turns a path answer into a goal, an arrival radius and a jump decision. The goal is what the mob
// walks to; the connectors are stored for the jump and tested by Update. Each case returns by
// itself, so a field that has to be set in all of them must be set in every branch.
void GHActorCode_GenericMob::ApplyPath(bool found, const GHActorComponent_Navigation::tPathResult& path)
{
    const MXVector3 position = m_pPosition->m_vPosition;
    if (!found)
    {
        m_bNoDirectPath = true;
        m_bJumpPending = false;
        m_pPathConnectorNext = m_pPathConnectorAfter = nullptr;
        m_fArrivalRadius = 100.0f;
        m_vMoveGoal = m_vPathPointNext = position;
        // Standing still means a zero velocity, but a patrolling, falling or staggering mob keeps
        // its own, since clearing it would stop that movement midway.
        if (!IsInState(GHMobState::Patrol()) && !IsInState(GHMobState::Fall()) &&
            !IsInState(GHMobState::Stagger()))
            m_pMotion->m_vVelocity = MXVector3();
        return;
    }
    const eMovementType movement = m_pBody->m_eMovementType;
    // The connector of the second waypoint: a path that ends at a ledge has no after connector, and its
    // next one is the ledge.
    const GHActorComponent_NavConnector* after =
        path.m_pAfterConnector ? path.m_pAfterConnector : path.m_pNextConnector;
    const bool ledge = after && (after->m_iKind == GHActorComponent_NavConnector::KIND_LEDGE_NEG_X ||
                                 after->m_iKind == GHActorComponent_NavConnector::KIND_LEDGE_POS_X);
    if (movement == MOBMOVEMENT_GROUND_BASIC && ledge)
    {
        // Walking mobs do not jump off ledges.
        m_vMoveGoal = position;
        // Leaves before the new waypoints and connectors are stored, so those of the previous path
        // remain in the fields. The goal on its own position is what holds the mob back.
        m_fArrivalRadius = 200.0f;
        return;
    }
    m_pPathConnectorNext = path.m_pNextConnector;
    m_pPathConnectorAfter = path.m_pAfterConnector;
    m_fArrivalRadius = 5.0f;
    m_vMoveGoal = m_vPathPointFirst = path.m_vFirstWaypoint;
    m_vPathPointNext = path.m_vSecondWaypoint;
    // A ledge connector of the positive x kind at 1000 gives a goal at 900, one of the negative
    // kind at 0 gives 100. Other connectors leave the waypoint unchanged.
    m_vMoveGoal.x += GHGroundInwardOf(path.m_pNextConnector);
    if (movement == MOBMOVEMENT_GROUND_JUMPER)
    {
        // A path over its own ledge into another space is a jump from here to the connector beyond: at the
        // lip the nearest connector may be an inner one whose path leads back to the same ledge.
        const GHActorComponent_NavConnector* next = path.m_pNextConnector;
        const GHActorComponent_NavConnector* beyond = path.m_pAfterConnector;
        const bool overLedge = path.m_iKind == 1 && next && beyond && GHGroundInwardOf(next) != 0.0f &&
                               beyond->m_pOwnerSpace != next->m_pOwnerSpace;
        if (overLedge)
        {
            // The goal becomes the landing place, again on the ground inside the ledge: a
            // connector beyond at x 600 of the negative ledge kind gives 700.
            m_vMoveGoal = beyond->GetPosition();
            m_vMoveGoal.x += GHGroundInwardOf(beyond);
        }
        m_bJumpPending = path.m_iKind == 2 || overLedge;
        return;
    }
    m_bJumpPending = false;
    // The same kind of path that makes a jumper jump leaves other mobs standing where they are,
    // with a wide arrival radius. The flag records that the way leads out of their space.
    if (path.m_iKind == 2)
    {
        m_bPathLeavesSpace = true;
        m_fArrivalRadius = 100.0f;
        m_vMoveGoal = position;
        m_vPathPointFirst = path.m_vSecondWaypoint;
    }
}

// Moves the mob around a centre by working in polar terms: find the radius and direction, change
// the radius, turn the direction and write the position directly. A dead mob stays where it is.
void GHActorCode_GenericMob::UpdateSpiral(float dt)
{
    if (!(m_fCurrentHealth > 0.0f))
        return;
    // The circle is described by the middle of the trigger box and not by the mob's origin. The
    // offset is added before the radius is measured and taken off the final position; its y is
    // zeroed so that depth does not change.
    MXVector3 own;
    if (auto* shape = m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>())
    {
        own = (shape->m_vTriggerBox.m_vMin + shape->m_vTriggerBox.m_vMax) * 0.5f;
        own.y = 0.0f;
    }
    MXVector3 center = m_vTargetPoint;
    // The owner comes before the target, so an owned spiral mob circles its owner while it has a
    // target. With neither, the stored target point serves as centre.
    MXActorEntry* anchor = m_pOwner ? m_pOwner : m_pTarget;
    if (auto* transform = anchor ? anchor->GetComponent<MXActorComponent_Object3D>() : nullptr)
        center = transform->m_vPosition;
    center.x += m_pBody->m_vSpiralOffset.x;
    center.z += m_pBody->m_vSpiralOffset.z;
    const MXVector3 corrected = m_pPosition->m_vPosition + own;
    float radius = GHDistanceXZ(center, corrected);
    // Degrees for this frame: the distance covered, divided by the length of one degree of arc. At
    // a radius of 573 one degree is about 10 units long, so a speed of 300 over 0.02 seconds
    // covers 6 units and turns about 0.6 degrees. The lower limit of 1 unit per degree holds the
    // turn down close to the centre.
    float angle = GetMoveSpeed() * dt / std::max(radius * 2.0f * 3.14159265f / 360.0f, 1.0f);
    if (m_bClockwise)
        angle = -angle;
    const float inner = m_pBody->m_fSpiralRangeOffset + m_pWeapon->m_fMinFiringRange;
    const float outer = m_pWeapon->m_fMaxFiringRange;
    // The mob heads for the outer firing range until something blocks its view, then for the inner
    // ring. The radius changes at the evade speed outwards and the closing speed inwards, and the
    // min and max stop it on the goal: from 400 towards 600 at 500 per second, 0.02 seconds lead
    // to 410.
    const float goal = m_bSpiralPhaseFlag ? inner : outer;
    if (radius < goal)
        radius = std::min(radius + m_pBody->m_fEvadeSpeed * dt, goal);
    else if (radius > goal)
        radius = std::max(radius - m_pBody->m_fClosingSpeed * dt, goal);
    // The radius is kept at 25 or more, so the mob does not end up on the centre itself, where it
    // would have no direction to turn.
    m_fSpiralRadius = std::max(radius, 25.0f);
    if (inner <= m_fSpiralRadius && m_fSpiralRadius <= outer)
        m_bHasTarget = true;
    float dx = corrected.x - center.x;
    float dz = corrected.z - center.z;
    // Exactly on the centre there is no direction to normalise. The x axis is taken instead, which
    // avoids a division by zero.
    if (dx == 0.0f && dz == 0.0f)
        dx = 1.0f;
    const float length = std::sqrt(dx * dx + dz * dz);
    dx /= length;
    dz /= length;
    const float turn = angle * 0.017453292f;
    const float rx = dx * std::cos(turn) - dz * std::sin(turn);
    const float rz = dx * std::sin(turn) + dz * std::cos(turn);
    MXVector3 position(center.x + rx * m_fSpiralRadius - own.x, m_pPosition->m_vPosition.y,
                       center.z + rz * m_fSpiralRadius - own.z);
    if (m_pBody->m_bSpiralOrient)
    {
        // The heading follows from the direction before the turn plus the turn itself. For a mob
        // straight out along x turning 6 degrees it is 0 + 180 + 6 - 90 = 96.
        float v = std::atan2(-dz, dx) * 57.29578f + 180.0f + angle - 90.0f;
        v = std::fmod(v, 360.0f);
        // The remainder keeps the sign of its input, so -30 stays -30 and is lifted to 330.
        if (v < 0.0f)
            v += 360.0f;
        if (m_bClockwise)
            m_pMotion->m_mRotation.SetFromYawPitchRoll(0.0f, 0.0f, (360.0f - v) * 0.017453292f);
        else
            m_pMotion->m_mRotation.SetFromYawPitchRoll(3.14159265f, 0.0f, v * 0.017453292f);
    }
    // A blocked ray towards the centre switches the mob to the inner ring. If the weapon needs
    // sight, it also loses its target flag for this frame, even when the radius test above has
    // just set it.
    if (m_pWeapon->m_bRequiresLineOfSight || !m_bSpiralPhaseFlag)
        if (GHRayAlong(m_vEyePoint, center - m_vEyePoint, m_fSpiralRadius, 0x12009))
        {
            m_bSpiralPhaseFlag = true;
            if (m_pWeapon->m_bRequiresLineOfSight)
                m_bHasTarget = false;
        }
    if (GHActorComponent_ForceWeight* weight = GHForceWeightOf(m_pActorEntry))
    {
        const MXVector3 push = weight->GetPushVelocity();
        if (!GHIsZero(push))
        {
            // A push is added to the circle's position. The next frame measures its radius from
            // the pushed place, and the mob drifts back to its ring at its usual speeds.
            position += push * dt;
            RequestRepath();
        }
    }
    m_pPosition->m_vPosition = position;
    // The segments follow the trail the head leaves; without this point they stay where they were spawned.
    if (auto* body = m_pActorEntry->GetComponent<GHActorComponent_ExtendedBody>())
        body->AddTrailPoint(position);
    m_pActorEntry->SetPosition(position, false);
}

// Runs on each frame and acts on the first one with no health left. The flag is set even when the
// mob is no objective, so the component is looked up once.
void GHActorCode_GenericMob::ReportObjectiveDeath()
{
    if (m_bObjectiveReported || m_fCurrentHealth > 0.0f || !m_pActorEntry)
        return;
    m_bObjectiveReported = true;
    if (auto* objective = m_pActorEntry->GetComponent<GHActorComponent_QuestObjective>())
        objective->CompleteObjective();
}

// Counts the kill once. It needs a player as the last one to do damage, unless the mob is a boss.
// Burning leaves the last player in place, so a burn death is credited to whoever hit last, while
// a harpoon hit or a forced kill carries no player and gets no credit.
void GHActorCode_GenericMob::CreditKill()
{
    if (!m_pBody || m_bKillCredited || m_fCurrentHealth > 0.0f)
        return;
    const uint32_t category = static_cast<uint32_t>(m_pBody->m_eKillCategory);
    const bool boss = GetBaseKillCategory(category) == kBossFamily;
    if (m_uiLastDamagingPlayer == kNoPlayer && !boss)
        return;
    eKillCategory counted;
    if (m_pBody->GetCountedKillCategory(counted))
    {
        GHPlayerData* data = GHGetConditionPlayerData();
        // A co-op run's class is the run's, chosen in the lobby, not the single-player selection's.
        if (data && data->m_pUnlockables)
            data->m_pUnlockables->IncKillCount(counted, data->HasLocalCharacterClass());
        if (boss)
            if (GHGameSession* session = GHGameSession::GetInstance())
                session->OnBossKilled(counted);
    }
    // Also set when the category is not a counted one, which ends the check for good. A death
    // without a player returns above and leaves the flag clear; further hits on a dead mob are
    // ignored, so no player can claim it afterwards.
    m_bKillCredited = true;
}

// Writes w alone and leaves the hue in x untouched. The value goes to the mob's mesh and its
// segments, and to the particles of mob and weapon if the mob has a particle component.
void GHActorCode_GenericMob::SetInstanceAlpha(float alpha)
{
    auto setMesh = [alpha](MXActorEntry* actor)
    {
        auto* mesh = actor ? actor->GetComponent<MXActorComponent_MeshShape>() : nullptr;
        if (MXProjectData_Core_Raw_EditorPawn* pawn = mesh ? mesh->GetPawn() : nullptr)
            pawn->m_vShading1.w = alpha;
    };
    setMesh(m_pActorEntry);
    if (auto* body = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ExtendedBody>() : nullptr)
        for (MXActorEntry* segment : body->GetSegments())
            setMesh(segment);
    auto setParticles = [alpha](MXActorEntry* actor)
    {
        auto* particles = actor ? actor->GetComponent<MXActorComponent_ParticleShape>() : nullptr;
        if (MXProjectData_Core_Raw_EditorPawn* pawn = particles ? particles->GetPawn() : nullptr)
            pawn->m_vShading1.w = alpha;
    };
    if (m_pParticleComponent)
    {
        setParticles(m_pActorEntry);
        setParticles(m_pWeaponActor);
    }
}

void GHActorCode_GenericMob::UpdateFlash(float dt)
{
    if (!m_bFlashActive)
        return;
    const GHProjectData_ConfigMob& config = GHMobConfig();
    const float duration = config.m_fWhiteFlashDuration != 0.0f ? config.m_fWhiteFlashDuration : 1.0f;
    // With a duration of 0.1, a maximum of 0.8 and 0.05 seconds left, the whiteness is 0.4. It is
    // written before the timer moves, so one last pass with the timer at 0 writes 0 and then ends
    // the flash; ending it sooner would leave the mob tinted.
    SetInstanceAlpha(m_fFlashTimer / duration * config.m_fMaxWhiteout);
    if (m_fFlashTimer == 0.0f)
        m_bFlashActive = false;
    // The clamp lands the timer on exactly 0, which the equality test above depends on.
    m_fFlashTimer = std::clamp(m_fFlashTimer - dt, 0.0f, std::max(config.m_fWhiteFlashDuration, 0.0f));
}

// Deals burn damage once per interval, and returns false when the tick has killed the mob so that
// Update stops. With 3 ticks at an interval of 0.5, damage falls at 0.5, 1.0 and 1.5 seconds.
// Afterwards the same timer runs once more as a pause during which TakeDamage refuses to set the
// mob alight.
bool GHActorCode_GenericMob::UpdateBurn(float dt)
{
    if (!(m_fAblazeTimer > 0.0f))
        return true;
    m_fAblazeTimer -= dt;
    if (m_fAblazeTimer > 0.0f)
        return true;
    // No ticks left means that the time just gone by was the pause after the fire. Setting the
    // timer to 0 makes the mob flammable again.
    if (m_iAblazeTicks <= 0)
    {
        m_fAblazeTimer = 0.0f;
        return true;
    }
    const GHProjectData_ConfigElement& config = GHElementConfig();
    --m_iAblazeTicks;
    m_fAblazeTimer = config.m_fAblazeTickInterval;
    // The tick is a share of the full health of one stage and not of what is left: 5 percent of
    // 200 takes 10 each time.
    AddHealth(-(m_pBody->m_fBurnTickHealthPercentage * m_pBody->m_fHealth * 0.01f));
    if (m_iAblazeTicks == 0)
    {
        if (MXActorComponent_Effects* effects = Effects(); effects && m_pAblazeEffect)
            effects->StopEffect(m_pAblazeEffect, false, true);
        m_fAblazeTimer = config.m_fPostProcPauseTime;
    }
    // AddHealth has already used up spare stages, so health at or below zero here is the final
    // death.
    if (m_fCurrentHealth <= 0.0f)
    {
        GoToState(GHMobState::Die(), false);
        return false;
    }
    return true;
}

// Goop passes through steps that share one timer: immobilised, then slowed, then a pause with both
// flags clear, then nothing. The end of one step loads the timer for the next, so TakeDamage can
// tell from the timer and the flags which step is running.
void GHActorCode_GenericMob::UpdateGoopAndShock(float dt)
{
    const GHProjectData_ConfigElement& config = GHElementConfig();
    if (m_fGoopTimer > 0.0f)
    {
        m_fGoopTimer -= dt;
        // A timer that lands exactly on 0 has run out too, or the status would never end.
        if (m_fGoopTimer <= 0.0f)
        {
            if (m_bGoopImmobilized)
            {
                m_bGoopSlowed = true;
                m_bGoopImmobilized = false;
                m_fGoopTimer = config.m_fGoopSlowDurationMob;
            }
            else if (m_bGoopSlowed)
            {
                if (MXActorComponent_Effects* effects = Effects(); effects && m_pGoopyEffect)
                    effects->StopEffect(m_pGoopyEffect, false, true);
                m_bGoopSlowed = false;
                m_fGoopTimer = config.m_fPostProcPauseTime;
            }
            else
                m_fGoopTimer = 0.0f;
        }
    }
    if (m_fShockTimer > 0.0f)
    {
        m_fShockTimer -= dt;
        // The timer only decides how long the shock effect plays; letting it run out stops the
        // effect once.
        if (m_fShockTimer <= 0.0f)
            if (MXActorComponent_Effects* effects = Effects(); effects && m_pShockingEffect)
                effects->StopEffect(m_pShockingEffect, false, true);
    }
}

// ---- attack choice and queries

MXReflectedDataType* GHActorCode_GenericMob::ChooseAttackState(float dt, bool& tooCloseToWall,
                                                               bool allowMeleeWithoutPath)
{
    // Picks the next attack in the order charge, melee, ranged. Null means there is nothing to
    // start now; idle or rail movement means the target is in firing range but no shot may go off;
    // the turn state means the mob has to face its target first. The wall flag is only ever set to
    // true here, so the caller has to clear it before the call.
    if (!m_pPosition || !m_bHasTarget)
        return nullptr;
    // The distance is measured from the muzzle if the mob can shoot, since the firing ranges
    // concern the shot and not the feet.
    MXVector3 origin = m_pPosition->m_vPosition;
    if (m_pProjectileShooter)
        m_pProjectileShooter->GetMuzzlePosition(origin, m_pWeapon ? m_pWeapon->m_pShotPattern : nullptr,
                                                false);
    float distance = GHDistanceXZ(origin, m_vTargetPoint);
    // A mob linked to the player's shots ignores its own range and delay: the distance is set to
    // the maximum firing range, which passes the range test, and further down the player's fire
    // flag alone decides.
    if (m_bPlayerShotLinked && m_pWeapon)
    {
        distance = m_pWeapon->m_fMaxFiringRange;
        m_fRangedDelayTimer = 0.0f;
    }
    const uint32_t filter = m_pMotion ? m_pMotion->m_uiQueryGroupMask : 0xFFFFFFFFu;
    MXReflectedDataType* candidate = nullptr;
    bool closeCombat = false;
    if (m_pBody && m_pBody->m_bChargerAttack && distance < m_fSpeedScale * m_pBody->m_fChargeStartRange)
    {
        // A timer of exactly 0 means that no charge is being prepared. The first call in range
        // loads a quarter second times the speed scale, later calls count it down, and the charge
        // starts when it has run out. If the way is then blocked, the timer is already back at 0
        // and the wait begins again.
        if (m_fChargeDelayTimer == 0.0f)
        {
            m_fChargeDelayTimer = m_fSpeedScale * 0.25f;
            return nullptr;
        }
        m_fChargeDelayTimer -= dt;
        if (m_fChargeDelayTimer > 0.0f)
            return nullptr;
        m_fChargeDelayTimer = 0.0f;
        if (GHMobRayHits(m_vEyePoint, m_vTargetPoint, filter & ~0x88000u))
            return nullptr;
        candidate = GHMobState::ChargeAttack();
        closeCombat = true;
    }
    else if (m_fMeleeCooldown <= 0.0f && IsTargetInMeleeRange() &&
             (allowMeleeWithoutPath || !m_bNoDirectPath))
    {
        candidate = GHMobState::MeleeAttack();
        closeCombat = true;
    }
    else
    {
        // Ranged attacks fire through a projectile shooter; a mob without one never starts one.
        if (!m_pProjectileShooter || !m_pWeapon || !m_pWeapon->m_pShotPattern ||
            !(m_pWeapon->m_fMinFiringRange < distance && distance <= m_pWeapon->m_fMaxFiringRange))
            return nullptr;
        bool mayFire = false;
        // The delay runs down only while the shooter could fire.
        const bool canShoot = m_pProjectileShooter->CanShoot(m_pWeapon->m_pShotPattern) || m_bShootAlways;
        if (canShoot && m_fRangedDelayTimer > 0.0f)
            m_fRangedDelayTimer -= dt;
        else if (canShoot)
        {
            // A mob fires only while its position is on screen. This point is reached on the call
            // after the delay has run out, since the branch above takes the call that finishes it.
            mayFire = GHCameraSees(GHGetActorWorld(m_pActorEntry), m_pPosition->m_vPosition);
            if (mayFire && m_fShootIntoWallDistanceCheckLength > 0.0f && m_pBody)
            {
                // Tests the way ahead from the clearance height, in the direction the mob faces,
                // not towards the target. Something within the check length holds the shot back
                // and is reported through the flag.
                const MXVector3 from =
                    m_pPosition->m_vPosition + MXVector3(0.0f, 0.0f, m_pBody->m_fPhysicsClearanceHeight);
                if (GHRayAlong(from, GHForwardOf(*m_pPosition), m_fShootIntoWallDistanceCheckLength,
                               filter & ~0x8C000u))
                {
                    tooCloseToWall = true;
                    mayFire = false;
                }
            }
        }
        // Being in range without being allowed to fire gives a waiting state instead of null, so
        // that the mob holds its place; on a rail that state is the ride itself.
        const bool shoot = m_bPlayerShotLinked ? m_bPlayerShotFire : mayFire;
        if (!shoot)
            return m_pBody && m_pBody->m_eMovementType == MOBMOVEMENT_RAIL ? GHMobState::RailMove()
                                                                           : GHMobState::Idle();
        candidate = GHMobState::RangedAttack();
    }
    // Close combat needs a clear way in every case, a shot only if its weapon asks for sight. The
    // ray ends at the target's centre, and shots leave one more group out of the mask than close
    // combat does.
    if ((m_pWeapon && m_pWeapon->m_bRequiresLineOfSight) || closeCombat)
    {
        MXVector3 target;
        GetTargetPoint(target);
        if (GHMobRayHits(m_vEyePoint, target, filter & ~(closeCombat ? 0x88000u : 0x8C000u)))
            return nullptr;
    }
    // A mob with a turning speed plays its turn first and attacks on a later call. Without one it
    // is flipped to face the target, yaw 0 towards greater x and half a turn otherwise, and
    // attacks straight away.
    if (m_pBody && m_pBody->m_bCanTurn && m_pWeapon && m_pWeapon->m_bMustFaceTarget &&
        !IsTargetInFront(false))
    {
        if (m_pBody->m_fTurningSpeed > 0.0f)
            return GHMobState::AnimatedTurn();
        if (m_pMotion)
            m_pMotion->m_mRotation.SetFromYawPitchRoll(
                m_vTargetPoint.x > m_pPosition->m_vPosition.x ? 0.0f : 3.14159265f, 0.0f, 0.0f);
    }
    return candidate;
}

// Translates a hit into the state the graph should enter, or null for no reaction. HandleTrigger
// takes the damage off before the graph sees the payload, so the health read here is what the hit
// has left.
MXReflectedDataType* GHActorCode_GenericMob::GetDamageReactionState(void* payload,
                                                                    MXReflectedDataType* payloadType)
{
    if (payloadType != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() || !payload)
        return nullptr;
    if (m_fCurrentHealth <= 0.0f)
        return GHMobState::Die();
    const auto& hit = *static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload);
    GHActorComponent_ForceWeight* weight = GHForceWeightOf(m_pActorEntry);
    if (!weight)
        return nullptr;
    const bool pushes = hit.m_fForceValue > 0.0f && !GHIsZero(hit.m_vForceVec);
    if (hit.m_fStunTime > 0.0f)
    {
        // A stun has to be of a higher class than the mob's effective weight; an equal one does
        // nothing. A negative class is raised to 0 before the conversion, because -1 as an
        // unsigned number would beat every weight.
        if (static_cast<uint32_t>(std::max<int32_t>(hit.m_eForceClass, 0)) <=
            weight->GetEffectiveWeightClass())
            return nullptr;
        // True force is written to the weight component as it is, without the weighing that
        // ApplyForce does for ordinary hits.
        if (hit.m_bTrueForce)
        {
            weight->m_vPushDirection = hit.m_vForceVec;
            weight->m_fPushSpeed = hit.m_fForceValue;
            weight->m_bStunPush = true;
            if (pushes)
                RequestRepath();
        }
        m_fHitStunDuration = hit.m_fStunTime;
        return GHMobState::HitStun();
    }
    // The force component weighs the hit and returns a level: 0 has no effect, 1 gives a hit stun,
    // 2 and 3 a stagger, and anything higher no state from here. Levels above 1 also take the mob
    // off the ground. Spiral and rail mobs receive the push but are given no reaction state.
    const uint32_t level = weight->ApplyForce(static_cast<uint32_t>(std::max<int32_t>(hit.m_eForceClass, 0)),
                                              hit.m_fForceValue, hit.m_vForceVec);
    m_iLastForceLevel = static_cast<int32_t>(level);
    if (level > 1 && m_pMotion)
        m_pMotion->m_bOnGround = false;
    if (pushes)
        RequestRepath();
    const eMovementType movement = m_pBody ? m_pBody->m_eMovementType : MOBMOVEMENT_GROUND_BASIC;
    if (movement == MOBMOVEMENT_SPIRAL || movement == MOBMOVEMENT_RAIL || level == 0 || level > 3)
        return nullptr;
    return level == 1 ? GHMobState::HitStun() : GHMobState::Stagger();
}

bool GHActorCode_GenericMob::IsTargetInFront(bool requireTargetActor) const
{
    if (!m_pPosition || (requireTargetActor ? !m_pTarget : !m_bHasTarget))
        return false;
    // Only x counts: facing greater x with the target 50 to the other side gives -50 and false. A
    // target straight above or below gives 0 and counts as in front, so the mob does not turn back
    // and forth beneath it.
    return GHForwardOf(*m_pPosition).x * (m_vTargetPoint.x - m_pPosition->m_vPosition.x) >= 0.0f;
}

bool GHActorCode_GenericMob::IsTargetInMeleeRange() const
{
    if (!m_pBody || !m_pPosition || !m_bHasTarget || !m_pBody->m_bMeleeAttack)
        return false;
    // Two tests: less than 200 of height difference, and a distance within the melee range times
    // the mob's speed scale. The height test matters for long ranges, where a target on another
    // level could otherwise be within reach.
    return std::fabs(m_vTargetPoint.z - m_pPosition->m_vPosition.z) < 200.0f &&
           GHDistanceXZ(m_pPosition->m_vPosition, m_vTargetPoint) < m_pBody->m_fMeleeRange * m_fSpeedScale;
}

float GHActorCode_GenericMob::GetMoveSpeed() const
{
    if (!m_pBody)
        return 0.0f;
    return (m_bAlarmed ? m_pBody->m_fMoveSpeed_Alarmed : m_pBody->m_fMoveSpeed_Idle) * m_fSpeedScale;
}

void GHActorCode_GenericMob::GetTargetPoint(MXVector3& point) const
{
    if (m_pTarget)
    {
        GHGetActorCenterPoint(m_pTarget, point);
        return;
    }
    // Without a target actor the mob looks towards its goal. A goal of exactly zero is read as not
    // set, and the target point is used instead.
    const bool zeroGoal = m_vMoveGoal.x == 0.0f && m_vMoveGoal.y == 0.0f && m_vMoveGoal.z == 0.0f;
    point = zeroGoal ? m_vTargetPoint : m_vMoveGoal;
}

void GHActorCode_GenericMob::GetCenterPoint(MXVector3& point) const
{
    if (m_pActorEntry)
    {
        GHGetActorCenterPoint(m_pActorEntry, point);
        return;
    }
    const MXVector3 position = m_pPosition ? m_pPosition->m_vPosition : MXVector3();
    const bool zero = position.x == 0.0f && position.y == 0.0f && position.z == 0.0f;
    point = zero ? m_vTargetPoint : position;
}

void GHActorCode_GenericMob::SetWeaponInHand(bool inHand)
{
    if (!m_pWeaponActor || !m_pActorEntry)
        return;
    const auto* parentSlot =
        MXAttachmentSlotTemplate::FindByName(inHand ? "AT_RightHand" : "AT_Weapon_Holster");
    const auto* childSlot = MXAttachmentSlotTemplate::FindByName("AT_Weapon_ToParent");
    // Hand and holster differ only in the slot on the mob; the weapon's own slot is the same for
    // both, so drawing the weapon is another call with a different parent slot.
    m_pWeaponActor->SetParent(m_pActorEntry, parentSlot, childSlot, true, nullptr);
}

void GHActorCode_GenericMob::DestroyWeapon()
{
    if (!m_pWeaponActor)
        return;
    // A local copy, because Watch clears the member before the weapon has been queued. The weapon
    // is detached first, so the mob does not list a child that is waiting for its destruction, and
    // unwatched so that its end is not reported to a mob that may be in its own destructor.
    MXActorEntry* weapon = m_pWeaponActor;
    weapon->m_ulAttachmentValue = 0;
    if (weapon->m_pParent)
        weapon->m_pParent->RemoveChild(weapon, true);
    weapon->m_pParent = nullptr;
    Watch(m_pWeaponActor, nullptr);
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(weapon);
}

// ---- damage

void GHActorCode_GenericMob::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload)
        return;
    // Hits on a dead mob end here and do not reach the graph, which keeps a running death state
    // from being disturbed by further damage.
    if (payloadType == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
    {
        if (m_fCurrentHealth <= 0.0f)
            return;
        TakeDamage(*static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload));
    }
    else if (payloadType == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        HandleShapeContact(*static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload));
    else if (payloadType == GHActorTrigger_HarpoonTether_Payload::GetReflectedDataType() &&
             static_cast<const GHActorTrigger_HarpoonTether_Payload*>(payload)->m_bTetherActive)
    {
        // A harpoon that is too weak for this mob is dropped without telling the graph. A payload
        // whose tether is not active skips this branch and is passed on.
        if (!HandleHarpoon(*static_cast<const GHActorTrigger_HarpoonTether_Payload*>(payload)))
            return;
    }
    // The graph comes after the mob's own handling, so states that react to a hit see the new
    // health and stun time.
    if (m_pAnimGraph)
        m_pAnimGraph->HandleTrigger(payload, payloadType);
}

// Returns whether the graph should hear of the harpoon. A tether that is strong enough marks the
// mob and lightens its weight class for 5 seconds; then the harpoon's damage is dealt as a hit
// without a player. If the harpoon actor no longer exists, there is neither damage nor attachment.
bool GHActorCode_GenericMob::HandleHarpoon(const GHActorTrigger_HarpoonTether_Payload& tether)
{
    GHActorComponent_ForceWeight* weight = GHForceWeightOf(m_pActorEntry);
    if (!weight || weight->GetEffectiveWeightClass() > tether.m_uiWeightClass)
        return false; // too heavy for this harpoon
    weight->m_fLighterByTwoTimer = 5.0f;
    m_bHarpooned = true;
    m_fHitStunDuration = 0.5f;
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    MXActorEntry* harpoon = world ? world->GetActorByNetworkId(tether.m_uiHarpoonNetworkID) : nullptr;
    if (!harpoon)
        return true;
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = tether.m_fDamage;
    hit.m_vForceVec = tether.m_vForceDir;
    hit.m_fRagdollForce = tether.m_fRagdollForce;
    hit.m_uiPlayerIndex = kNoPlayer;
    TakeDamage(hit);
    if (m_fCurrentHealth > 0.0f)
    {
        GoToState(GHMobState::HitStun(), true);
        // The depth is noted before the mob is attached, while the position is still its own.
        if (m_pPosition)
            m_fHarpoonDepth = m_pPosition->m_vPosition.y;
        const auto* center = MXAttachmentSlotTemplate::FindByName("AT_Center");
        m_pActorEntry->SetParent(harpoon, center, center, true, nullptr);
    }
    else
        GoToState(GHMobState::Die(), true);
    return true;
}

// Used whenever something has moved the mob off its way. The answer still being worked out was
// asked for from the old place, so it is dropped, and UpdatePath sends a new request the next time
// the mob is alarmed and not jumping.
void GHActorCode_GenericMob::RequestRepath()
{
    m_bRepathRequested = true;
    CancelPathRequest();
}

void GHActorCode_GenericMob::CancelPathRequest()
{
    if (!m_bPathRequestPending)
        return;
    m_bPathRequestPending = false;
    // Forgetting the id alone would leave its result stored in the world code for the whole mission.
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (auto* requests = world ? static_cast<GHWorldCode_NavigationRequests*>(
                                     world->GetWorldCode(*GHWorldCode_NavigationRequests::GetStaticType()))
                               : nullptr)
        requests->CancelRequest(m_uiPathRequestId);
}

// Applies one hit in order: scale the amount, book it to a player, let the shield take it, change
// the health, then start flash, elements, effects and ragdoll. The amount changes on the way, so a
// step that needs the original must stand above the shield, and one that needs the real loss below
// it.
void GHActorCode_GenericMob::TakeDamage(const GHActorTrigger_TakeDamage_Payload& payload)
{
    float amount = payload.m_fAmount;
    // More players deal less each; a forced kill takes all that is left.
    if (!payload.m_bKillMob && m_pBody && m_pBody->m_pMultiplayerDamageScaler)
        amount = m_pBody->m_pMultiplayerDamageScaler->GetDealtDamage(amount);
    const float before = m_fCurrentHealth;
    const uint32_t player = payload.m_uiPlayerIndex;
    // Players are 0 to 3. Anything above, and a hit without damage, is booked under no player, so
    // a harmless hit also takes the kill credit from whoever hit before.
    if (player > 3 || amount == 0.0f)
    {
        m_afDamageByPlayer[kNoPlayer] += std::min(amount, before);
        m_uiLastDamagingPlayer = kNoPlayer;
    }
    else
    {
        if (GHPlayerData* data = GHGetConditionPlayerData(); data && data->m_pUnlockables)
            data->m_pUnlockables->GetCurrentMissionStat().m_fDamageDealt += std::fabs(amount);
        GHHeroStats::AddDamage(player, static_cast<int32_t>(std::lround(amount)));
        // Only damage the mob could still take is counted: a hit of 80 on 50 remaining health adds
        // 50. The remaining health is that of the current stage.
        m_afDamageByPlayer[player] += std::min(amount, before);
        m_uiLastDamagingPlayer = player;
        if (payload.m_bIsPrimaryWeapon)
            if (GHGameSession* session = GHGameSession::GetInstance())
                session->GetCoopSession().OnPrimaryWeaponHit(player);
    }
    m_bAlarmed = true;

    if (amount != 0.0f && ShieldCovers(payload.m_vDamageOrigin))
    {
        // ShieldCovers has already made sure that the actor and its shield exist, so neither is
        // tested again.
        auto* shield = m_pActorEntry->GetComponent<GHActorComponent_BodyShield>();
        // A hit that breaks the shield takes everything left.
        if (shield->ApplyDamage(amount))
            amount = 0.0f;
        else
        {
            // The stages are reduced to one as well, since otherwise AddHealth would refill the
            // mob from its next stage and it would survive the broken shield.
            m_iHealthStages = 1;
            amount = m_fCurrentHealth;
        }
    }
    AddHealth(-amount);
    m_bWasDamaged = amount != 0.0f;
    if (m_bWasDamaged && m_pHealthBar)
    {
        m_pHealthBar->m_fCurrentHealth = m_pHealthBar->GetCurrentHealth();
        m_pHealthBar->ShowOrUpdate();
    }
    if (m_bWasDamaged)
    {
        m_fFlashTimer = GHMobConfig().m_fWhiteFlashDuration;
        m_bFlashActive = true;
        m_vLastHitForce = payload.m_vForceVec;
    }
    auto* body = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ExtendedBody>() : nullptr;
    if (body)
        body->RegisterHit(payload.m_vDamageOrigin);

    const GHProjectData_ConfigElement& config = GHElementConfig();
    MXActorComponent_Effects* effects = Effects();
    const float friendly = payload.m_bPlayerFriendly ? 1.0f : 0.0f;
    if (payload.m_uiElementMask & kMaskGoop)
    {
        m_bGoopByPlayerFriendly = payload.m_bPlayerFriendly;
        if (effects && m_pGoopyEffect)
            effects->PlayEffect(m_pGoopyEffect, false, 1.0f, friendly, false, true, false);
        auto slow = [&]
        {
            m_fGoopTimer = config.m_fGoopSlowDurationMob;
            m_bGoopSlowed = true;
        };
        // While goop is at work, a new hit leaves an immobilised mob's timer alone and starts the
        // slow time afresh otherwise, even during the pause. A mob without goop is immobilised
        // only if the player's element cooldown allows it, and is slowed if not.
        if (m_fGoopTimer > 0.0f)
        {
            if (!m_bGoopImmobilized)
                slow();
        }
        else if (ShouldApplyElement(payload, kElementGoop))
        {
            m_fGoopTimer = config.m_fGoopImmobilizeDuration;
            m_bGoopImmobilized = true;
            SpawnElementalBits(kElementGoop,
                               GHMobRandom().GetRandom(config.m_uiBitMinNum, config.m_uiBitMaxNum));
        }
        else
            slow();
    }
    if (payload.m_uiElementMask & kMaskLightning)
    {
        if (m_pShockingEffect)
        {
            if (effects)
                effects->PlayEffect(m_pShockingEffect, false, 1.0f, 0.0f, false, true, false);
            m_fShockTimer = config.m_fLightningShockTime;
        }
        if (ShouldApplyElement(payload, kElementLightning))
            SpawnElementalBits(kElementLightning,
                               GHMobRandom().GetRandom(config.m_uiBitMinNum, config.m_uiBitMaxNum));
    }
    // The cooldown is checked before the element test, and it starts even if no explosion could be
    // created. Update counts it down, so one mob does not set off an explosion with every hit.
    if ((payload.m_uiElementMask & kMaskExplosion) && m_pExplosionPrefab && m_fExplosionCooldown <= 0.0f &&
        ShouldApplyElement(payload, kElementExplosion) && m_pPosition)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
        transform.UpdateTransforms();
        MXWorld* world = GHGetActorWorld(m_pActorEntry);
        MXActorEntry* explosion =
            world ? world->CreateActor(m_pExplosionPrefab, &transform, nullptr, true, nullptr, false)
                  : nullptr;
        if (explosion)
            GHPrimeProcExplosion(*explosion, m_pActorEntry, payload);
        m_fExplosionCooldown = config.m_fMinTimeBetweenExplosions;
    }
    // A mob that is burning, or still in the pause after a fire, is not set alight again, and
    // further fire hits do not prolong the burn. The element cooldown decides only about the bits;
    // the fire itself starts either way.
    if ((payload.m_uiElementMask & kMaskFire) && m_iAblazeTicks == 0 && m_fAblazeTimer <= 0.0f)
    {
        if (ShouldApplyElement(payload, kElementFire))
            SpawnElementalBits(kElementFire,
                               GHMobRandom().GetRandom(config.m_uiBitMinNum, config.m_uiBitMaxNum));
        m_iAblazeTicks = static_cast<int32_t>(config.m_uiAblazeTicks);
        m_fAblazeTimer = config.m_fAblazeTickInterval;
        m_bAblazeByPlayerFriendly = payload.m_bPlayerFriendly;
        if (effects && m_pAblazeEffect)
            effects->PlayEffect(m_pAblazeEffect, false, 1.0f, friendly, false, true, false);
    }
    if (amount != 0.0f && effects)
        if (MXProjectData_Core_Raw_Effect* hit = GHGetGenericMobEffect(GENERICMOB_EFFECT_HIT))
        {
            // An origin of FLT_MAX marks a hit without a place. Its effect plays on the mob as a
            // whole instead of at a point turned along the force.
            if (payload.m_vDamageOrigin.x != FLT_MAX)
            {
                MXMatrix3x3 orientation;
                orientation.SetFromXAxisAndUp(payload.m_vForceVec, MXVector3(0.0f, 0.0f, 1.0f));
                effects->PlayEffectAtPosition(payload.m_vDamageOrigin, hit, orientation, true);
            }
            else
                effects->PlayEffect(hit, false, 1.0f, 0.0f, false, true, false);
        }
    // Below two stages there is no refill left, so health at or under zero means a final death and
    // the body is pushed.
    if (m_fCurrentHealth <= 0.0f && m_iHealthStages < 2 && m_pActorEntry)
        GHPushRagdoll(*m_pActorEntry, m_pBody, payload);
    if (m_fCurrentHealth <= 0.0f && m_pActorEntry)
        if (auto* trigger = m_pActorEntry->GetActorCode<GHActorCode_AdvancedTrigger>();
            trigger && trigger->m_bTriggerOnDamage)
            trigger->Activate();
}

void GHAddShotPatternEffectBanks(MXActorComponent_Effects& effects, const GHProjectData_ShotPattern& pattern,
                                 std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>& scratch)
{
    pattern.GetEffectBanks(scratch);
    for (MXProjectData_Core_Raw_EffectBank_Ref* bank : scratch)
    {
        // Banks the component already holds are skipped, so patterns that share a bank add it once
        // and the network dispatcher hears of new ones only.
        if (!bank || std::find(effects.m_apEffectBanks.begin(), effects.m_apEffectBanks.end(), bank) !=
                         effects.m_apEffectBanks.end())
            continue;
        if (MXWorldCode_NetworkEffectDispatcher* dispatcher = effects.GetNetworkDispatcher())
            dispatcher->QueueAddEffectBank(effects.GetActorEntry(), bank);
        effects.AddEffectBank(bank);
    }
}

void GHRemoveShotPatternEffectBanks(MXActorComponent_Effects& effects,
                                    const GHProjectData_ShotPattern& pattern,
                                    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>& scratch)
{
    pattern.GetEffectBanks(scratch);
    // There is no test whether another pattern shares a bank, so callers should pass a pattern
    // whose banks are no longer needed.
    for (MXProjectData_Core_Raw_EffectBank_Ref* bank : scratch)
        if (bank)
            effects.RemoveEffectBank(bank, true);
}

void GHActorCode_GenericMob::AddShotPatternEffectBanks()
{
    MXActorComponent_Effects* effects = Effects();
    if (!effects || !m_pWeapon || !m_pWeapon->m_pShotPattern)
        return;
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> banks;
    GHAddShotPatternEffectBanks(*effects, *m_pWeapon->m_pShotPattern, banks);
}

void GHPrimeProcExplosion(MXActorEntry& explosion, MXActorEntry* victim,
                          const GHActorTrigger_TakeDamage_Payload& payload)
{
    if (auto* shooter = explosion.GetComponent<GHActorComponent_ProjectileShooter>())
    {
        // The explosion's shots hurt for the player whose hit set it off.
        GHWorld_ProjectileShotInfo info;
        // The perk factors are 1, so they leave the figures as they are. At one shot per second
        // the damage per shot equals the base damage per second of the hit.
        info.m_fPerkDmgMod = info.m_fPerkRangeMod = info.m_fPerkRofMod = 1.0f;
        info.m_fShotsPerSecond = 1.0f;
        info.m_bOrdinary = false;
        info.m_fDamagePerShot = payload.m_fBaseDPS;
        info.m_uiPlayerIndex = payload.m_uiPlayerIndex;
        shooter->SetShotInfo(&info);
    }
    if (victim)
    {
        const auto* center = MXAttachmentSlotTemplate::FindByName("AT_Center");
        explosion.SetParent(victim, center, center, true, nullptr);
    }
    // Primed last, when the shot data is set and the explosion hangs on its victim.
    if (auto* barrel = explosion.GetActorCode<GHActorCode_ExplodingBarrel>())
        barrel->Prime();
}

void GHPushRagdoll(MXActorEntry& victim, const GHMobComponent_Body* body,
                   const GHActorTrigger_TakeDamage_Payload& payload)
{
    auto* ragdoll = victim.GetComponent<MXActorComponent_Ragdoll>();
    MXPhysicsActorRagdoll* physics = ragdoll ? ragdoll->GetRagdollActor() : nullptr;
    if (!physics)
        return;
    // The hit's own ragdoll force is used if it has one, otherwise its ordinary force: with 0 and
    // 300 and a body multiplier of 2, the force vector is multiplied by 600.
    const float force = payload.m_fRagdollForce > 0.0f ? payload.m_fRagdollForce : payload.m_fForceValue;
    // Held until the death state starts the simulation.
    physics->ApplyImpulse(payload.m_vForceVec * (force * (body ? body->m_fRagdollMultiplier : 1.0f)),
                          body ? body->m_fRagdollVariation : 0.0f);
}

// Does two separate things on contact: a mob with a touch pattern shoots it at a player team
// actor, and a mob that is being pushed passes its push on to whatever it runs into. The second
// part is skipped for a mob that is not moving under a push.
void GHActorCode_GenericMob::HandleShapeContact(const MXActorTrigger_TriggerShapeContact_Payload& payload)
{
    if (payload.m_ulData != 0 || !payload.m_pActorB || !m_pPosition)
        return;
    MXActorEntry* other = payload.m_pActorB;
    auto* otherShape = other->GetComponent<MXActorComponent_TriggerShape>();
    auto* otherTransform = other->GetComponent<MXActorComponent_Object3D>();
    const MXVector3 position = m_pPosition->m_vPosition;
    if (m_pTouchPattern && m_pProjectileShooter && otherShape && otherTransform &&
        otherShape->HasContactTag(GHGetContactTag(GH_TAG_PLAYER_TEAM)))
    {
        const MXVector3 offset = otherTransform->m_vPosition - position;
        tShotPatternRequest request;
        request.m_pPattern = m_pTouchPattern;
        // The pattern starts halfway between the two actors, 75 up, and is aimed at the other one
        // in degrees: a target straight above gives 90.
        request.m_vOrigin = position + offset * 0.5f + MXVector3(0.0f, 0.0f, 75.0f);
        request.m_fAngle = std::atan2(offset.z, offset.x) * 57.29578f;
        m_pProjectileShooter->ShootPattern(request);
    }
    GHActorComponent_ForceWeight* weight = GHForceWeightOf(m_pActorEntry);
    if (!weight || !otherShape || !m_pPhysicsTag || !otherShape->HasContactTag(m_pPhysicsTag) ||
        GHIsZero(weight->GetPushVelocity()))
        return;
    MXVector3 direction = otherTransform ? otherTransform->m_vPosition - position : MXVector3();
    // Something solid in between stops the push from being passed on, since trigger boxes can
    // overlap through a thin wall.
    if (otherTransform && GHMobRayHits(position, otherTransform->m_vPosition, 1))
        return;
    if (!(weight->m_fForceValue > 0.0f))
        return;
    direction.y = 0.0f;
    // Two actors at the same x and z have no direction between them; the vector stays zero instead
    // of being normalised.
    if (!GHIsZero(direction))
        direction.Normalize();
    GHActorTrigger_TakeDamage_Payload push;
    push.m_eForceClass = static_cast<eGHForceClass>(weight->m_uiForceClass);
    push.m_fForceValue = weight->m_fForceValue;
    push.m_vForceVec = direction;
    // Without a player the hit brings nobody a kill or statistics. Its amount is not set here;
    // what it carries is the force and its class.
    push.m_uiPlayerIndex = kNoPlayer;
    GHFireOn(other, push);
    weight->RegisterImpact();
    if (!GHIsZero(direction))
        RequestRepath();
}

bool GHActorCode_GenericMob::ShieldCovers(const MXVector3& origin) const
{
    const auto* shield = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_BodyShield>() : nullptr;
    const auto* shape =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    if (!shield || !shape || !m_pPosition)
        return false;
    // The box's front part across x and everything beyond it, on the side the mob faces.
    const float x = m_pPosition->m_vPosition.x;
    const float x0 = shape->m_vTriggerBox.m_vMin.x;
    const float x1 = shape->m_vTriggerBox.m_vMax.x;
    // For a box from -50 to 50 with a front part of 0.3, the shield covers 30. A mob at x 200 that
    // faces greater x is covered against origins beyond 220, and one facing the other way against
    // origins below 180.
    const float covered = (x1 - x0) * shield->m_fFrontPercent;
    if (GHForwardOf(*m_pPosition).x >= 0.0f)
        return origin.x > x + x1 - covered;
    return origin.x < x + x0 + covered;
}

// Changes the health within its stages. With 100 per stage, 3 stages and 30 left, a hit of 150
// gives -120, then -20 at two stages, then 80 at the last. Healing stops at one full stage and
// does not bring lost ones back.
void GHActorCode_GenericMob::AddHealth(float amount)
{
    m_fCurrentHealth += amount;
    // A body-less mob has no maximum to cap at.
    if (m_pBody)
        m_fCurrentHealth = std::min(m_fCurrentHealth, m_pBody->m_fHealth);
    while (m_fCurrentHealth <= 0.0f && m_pBody && m_iHealthStages >= 2)
    {
        --m_iHealthStages;
        m_fCurrentHealth += m_pBody->m_fHealth;
        // Each lost stage makes the mob lighter by one weight class for a while, so hits after a
        // stage break move it more easily.
        if (GHActorComponent_ForceWeight* weight = GHForceWeightOf(m_pActorEntry))
            weight->m_fLighterByOneTimer = m_pBody->m_fVulnerabilityDuration;
    }
}

// Sent through the mob's own damage trigger, so that the damage handling and the graph run as for
// any other hit. The kill flag keeps the multiplayer scaling from reducing the amount, and a dead
// mob is left alone.
void GHActorCode_GenericMob::ForceKill()
{
    if (m_fCurrentHealth <= 0.0f)
        return;
    GHActorTrigger_TakeDamage_Payload payload;
    payload.m_fAmount = m_fCurrentHealth;
    payload.m_bKillMob = true;
    payload.m_uiPlayerIndex = kNoPlayer;
    GHFireOn(m_pActorEntry, payload);
}

bool GHActorCode_GenericMob::ShouldApplyElement(const GHActorTrigger_TakeDamage_Payload& payload,
                                                uint32_t element) const
{
    // Element extras belong to players, so a hit without one gets none. The limit also keeps the
    // index within the four players whose cooldowns are asked for.
    if ((payload.m_uiElementMask & (1u << element)) == 0 || payload.m_uiPlayerIndex >= 4)
        return false;
    // Without an arc connector no cooldown is running.
    GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(GHGetActorWorld(m_pActorEntry));
    return !arc || !arc->CheckElementCooldown(payload.m_uiPlayerIndex, element);
}

void GHActorCode_GenericMob::SpawnElementalBits(uint32_t element, uint32_t count)
{
    const GHProjectData_ConfigElement& config = GHElementConfig();
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        element < GH_ELEMENT_SLOTS ? config.m_apElementalBitPrefab[element] : nullptr;
    // The slot is checked before the array is read, so an element number out of range ends in the
    // warning as well.
    if (!prefab)
    {
        const char* message =
            element == kElementGoop
                ? "GHActorCode_GenericMob::SpawnElementalBits - Goop bit not defined in Global Config.\n"
            : element == kElementFire
                ? "GHActorCode_GenericMob::SpawnElementalBits - Fire bit not defined in Global Config.\n"
            : element == kElementLightning
                ? "GHActorCode_GenericMob::SpawnElementalBits - Lighting bit not defined in Global Config.\n"
                : "GHActorCode_GenericMob::SpawnElementalBits - Unsupported Element called - seek programmer "
                  "assistance\n";
        MXWarning("%s", message);
        return;
    }
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (!world || !m_pPosition)
        return;
    // Draws that can never end (a minimum at or above 0.9 of the maximum) fall back to 0.9 of the maximum.
    const float limit = 0.9f * config.m_fBitDistMax;
    const bool drawable = config.m_fBitDistMax > 0.0f && config.m_fBitDistMin < limit;
    if (!drawable)
        MXWarning("Elemental bit distances %f..%f cannot be drawn; using %f", config.m_fBitDistMin,
                  config.m_fBitDistMax, limit);
    for (uint32_t i = 0; i < count; ++i)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
        transform.UpdateTransforms();
        MXActorEntry* bit = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
        const float angle =
            GHMobRandom().GetRandom(config.m_fBitAngleMin, config.m_fBitAngleMax) * 0.017453292f;
        float speed = 0.0f;
        if (drawable)
        {
            // The number of draws is limited, so the loop ends even if the generator keeps giving
            // values that are turned down.
            for (int tries = 0; tries < 64; ++tries)
            {
                const float draw = GHMobRandom().GetRandom(config.m_fBitDistMin, config.m_fBitDistMax);
                speed += draw;
                if (!(draw > limit) && draw != 0.0f)
                    break;
            }
        }
        else
            speed = limit;
        // The bits fly in the play plane: an angle of 0 sends them along x and 90 straight up,
        // with no movement in depth.
        const MXVector3 velocity(std::cos(angle) * speed, 0.0f, std::sin(angle) * speed);
        // The creation may return null. The helper accepts that, and the lookups below test the
        // bit themselves.
        if (GHActorComponent_ForceWeight* weight = GHForceWeightOf(bit))
            weight->Launch(velocity, 0.25f);
        if (!GHIsZero(velocity))
            RequestRepath();
        // Bits of what a player's element did to the mob burn mobs, never the players.
        if (auto* hazard = bit ? bit->GetActorCode<GHActorCode_FireHazard>() : nullptr)
            hazard->m_bCanHitPlayer = false;
        auto* particles = bit ? bit->GetComponent<MXActorComponent_ParticleShape>() : nullptr;
        if (MXProjectData_Core_Raw_EditorPawn* pawn = particles ? particles->GetPawn() : nullptr)
            pawn->m_vShading1 = MXVector4(1.0f, 0.0f, 0.0f, 0.0f);
    }
}

// ---- segments

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ExtraBody)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ExtraBody, declaration)
{
    using T = GHActorCode_ExtraBody;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern");
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareAssetReference(declaration, &T::m_pTouchPattern, "m_pTouchPattern", "GHProjectData_ShotPattern");
    MX_MEMBER(declaration, m_strAimBone);
    MX_MEMBER(declaration, m_strShotBone);
    MX_MEMBER(declaration, m_fSeperateHealth);
    GHDeclareAssetReference(declaration, &T::m_pDeathEffect, "m_pDeathEffect",
                            "MXProjectData_Core_Raw_Effect");
}

// Besides its listeners the segment takes itself off the owner's list, which would otherwise keep
// pointing at a destroyed actor.
GHActorCode_ExtraBody::~GHActorCode_ExtraBody()
{
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
    }
    if (m_pOwner)
        m_pOwner->ForgetSegment(m_pActorEntry);
}

void GHActorCode_ExtraBody::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                               MXProjectData_Core_Raw_MXObjectTransform*)
{
}

void GHActorCode_ExtraBody::Init_PostComponents(int32_t)
{
    if (m_pActorEntry)
    {
        if (!m_pTriggerComponent)
            m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
        if (!m_pMeshComponent)
            m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
        if (!m_pPositionComponent)
            m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    }
    if (m_pTriggerComponent)
    {
        // Both triggers are listened to, but HandleTrigger acts on damage alone and ignores
        // contacts.
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
    }
    m_fCurrentSeperateHealth = m_fSeperateHealth;
}

void GHActorCode_ExtraBody::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload || payloadType != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() || !m_pOwner)
        return;
    // Touch patterns fire through the segment's projectile shooter, which segments do not have here.
    auto& damage = *static_cast<GHActorTrigger_TakeDamage_Payload*>(payload);
    // Damage that comes from no player and is not marked as friendly to players stops at the
    // segment, so mobs do not hurt the head through its tail.
    if (damage.m_uiPlayerIndex >= 4 && !damage.m_bPlayerFriendly)
        return;
    // The body decides by the place of the hit whether it counts. An accepted one is fired
    // unchanged on the head's actor, so scaling, shield, stages and credit are worked out there.
    if (m_pOwner->RegisterHit(damage.m_vDamageOrigin))
        GHFireOn(m_pOwner->GetActorEntry(), damage);
}

void GHActorCode_ExtraBody::GetShotBonePosition(MXVector3& point) const
{
    (void)point; // skinned segment meshes come with the shooters; an unknown bone leaves the point
}
