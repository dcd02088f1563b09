#include "actorcode/GHActorCode_GenericMob.h"

#include "Animation/MXAnimGraph.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHActorComponents.h"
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
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXCachedXRefLookup.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "session/GHHeroStats.h"
#include "world/GHWorldCode_NavigationRequests.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint32_t kElementGoop = 1;
constexpr uint32_t kElementFire = 2;
constexpr uint32_t kElementLightning = 3;
constexpr uint32_t kElementExplosion = 9;
constexpr uint32_t kMaskGoop = 1u << kElementGoop;
constexpr uint32_t kMaskFire = 1u << kElementFire;
constexpr uint32_t kMaskLightning = 1u << kElementLightning;
constexpr uint32_t kMaskExplosion = 1u << kElementExplosion;
constexpr uint32_t kGroundFilter = 0x19E009;
constexpr uint32_t kBossFamily = 4;
constexpr const char* kExplosionPrefab = "object_templates\\non_ld_objects\\id_ld_object_procexplosion_dp_00";

MXRandomGeneratorCRT& GHMobRandom()
{
    return MXRandomGeneratorCRT::GetProgramInstance();
}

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
    if (!query || !(length > 0.0f))
        return false;
    direction *= 1.0f / length;
    MXPhysicsRaycastHit hit;
    return query->RaycastNearest(from, direction, length, mask, &hit);
}

bool GHRayAlong(const MXVector3& from, MXVector3 direction, float length, uint32_t mask)
{
    const float norm = direction.Length();
    if (!(norm > 0.0f) || !(length > 0.0f))
        return false;
    return GHMobRayHits(from, from + direction * (length / norm), mask);
}

MXVector3 GHForwardOf(const MXActorComponent_Object3D& transform)
{
    return transform.m_mRotation.GetRow(0);
}

MXActorComponent_Trigger* GHTriggersOf(MXActorEntry* actor)
{
    return actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
}

template <typename T> void GHFireOn(MXActorEntry* actor, T& payload)
{
    if (MXActorComponent_Trigger* triggers = GHTriggersOf(actor))
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(&payload, T::GetReflectedDataType());
}

MXReflectedDataType* GHStateType(const char* name)
{
    return GHTypeByName(name);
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

MXProjectData_Core_Raw_Effect* GHGetGenericMobEffect(eGHGenericMobEffects effect)
{
    MXCachedXRefLookup* lookup = MXCachedXRefLookup::GetInstance();
    return lookup ? static_cast<MXProjectData_Core_Raw_Effect*>(lookup->Lookup(
                        &MXEnumConverter<eGHGenericMobEffects>::Get(),
                        MXProjectData_Core_Raw_Effect::GetReflectedDataType(), static_cast<uint32_t>(effect)))
                  : nullptr;
}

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
    const MXAABB& bounds = actor->GetBounds();
    point = (bounds.m_vMin + bounds.m_vMax) * 0.5f;
}

namespace GHMobState
{
MXReflectedDataType* Die()
{
    return GHStateType("GHAnimStateCode_GenericMob_Die");
}
MXReflectedDataType* HitStun()
{
    return GHStateType("GHAnimStateCode_GenericMob_HitStun");
}
MXReflectedDataType* Stagger()
{
    return GHStateType("GHAnimStateCode_GenericMob_Stagger");
}
MXReflectedDataType* Idle()
{
    return GHStateType("GHAnimStateCode_GenericMob_Idle");
}
MXReflectedDataType* RailMove()
{
    return GHStateType("GHAnimStateCode_GenericMob_RailMove");
}
MXReflectedDataType* AnimatedTurn()
{
    return GHStateType("GHAnimStateCode_GenericMob_AnimatedTurn");
}
MXReflectedDataType* MeleeAttack()
{
    return GHStateType("GHAnimStateCode_GenericMob_MeleeAttack");
}
MXReflectedDataType* RangedAttack()
{
    return GHStateType("GHAnimStateCode_GenericMob_RangedAttack");
}
MXReflectedDataType* ChargeAttack()
{
    return GHStateType("GHAnimStateCode_GenericMob_ChargeAttack");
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

GHActorCode_GenericMob::~GHActorCode_GenericMob()
{
    if (m_bPathRequestPending)
    {
        MXWorld* world = GHGetActorWorld(m_pActorEntry);
        if (auto* requests = world ? static_cast<GHWorldCode_NavigationRequests*>(world->GetWorldCode(
                                         *GHWorldCode_NavigationRequests::GetStaticType()))
                                   : nullptr)
            requests->CancelRequest(m_uiPathRequestId);
        m_bPathRequestPending = false;
    }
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

void GHActorCode_GenericMob::GoToState(MXReflectedDataType* state, bool restart)
{
    if (m_pAnimGraph && m_pAnimGraph->GetGraph() && state)
        m_pAnimGraph->GetGraph()->SwitchToStateByType(state, restart);
}

// ---- set-up

void GHActorCode_GenericMob::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_iStartupFrames = 5;
    m_pPhysicsTag = GHGetContactTag(GH_TAG_PHYSICS);
    const float scale = GHMobRandom().GetRandom(1.0f - m_fSizeVariance, 1.0f + m_fSizeVariance);
    if (transform && transform->m_LocalTransform)
    {
        transform->m_LocalTransform->m_vScale *= scale;
        transform->UpdateTransforms();
    }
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
    }
    m_bKillCredited = false;
    if (m_bRandomClockwise)
        m_bClockwise = (GHMobRandom().NextValue() & 1u) != 0; // bit 16 of the new state
    if (m_pBody)
    {
        m_fRangedDelayTimer = m_pBody->m_fInitialRangedAttackDelay;
        m_fCurrentHealth = m_pBody->m_fHealth;
        m_iHealthStages = static_cast<int32_t>(m_pBody->m_ulNumHealthStages);
    }
    if (m_pMotion)
    {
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
                body->SpawnSegments(static_cast<uint16_t>(stages > 0 ? stages - 1 : 0));
            }
            if (m_pPosition)
                m_vMoveGoal = m_vTargetPoint = m_pPosition->m_vPosition;
        }
        else
        {
            m_vTargetPoint = MXVector3();
            m_pMotion->m_uiQueryGroupMask = kGroundFilter;
        }
    }
    if (MXActorComponent_Trigger* triggers = Triggers())
    {
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
        triggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        triggers->GetTrigger<MXActorTrigger_WorldGeomContact>()->AddListener(this);
        triggers->GetTrigger<GHActorTrigger_HarpoonTether>()->AddListener(this);
    }
    if (MXActorComponent_Effects* effects = Effects())
        if (MXProjectData_Core_Raw_Effect* background = GHGetGenericMobEffect(GENERICMOB_EFFECT_BACKGROUND))
            effects->PlayEffect(background, false, 1.0f, 0.0f, false, true, false);
    const float spread = GHMobRandom().GetRandom(0.0f, 2.0f * m_fMaxRandom);
    m_fSpeedScale = (spread - m_fMaxRandom) * 0.01f + 1.0f;
    if (m_pMeshComponent)
    {
        const float hue = GHMobRandom().GetRandom(m_fHueShiftMin, m_fHueShiftMax);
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
        Watch(m_pWeaponActor, nullptr);
        MXWorld* world = GHGetActorWorld(m_pActorEntry);
        MXActorEntry* weapon = world ? world->CreateActor(m_pBody->m_pMeleeWeaponPrefab, &transform, nullptr,
                                                          true, nullptr, false)
                                     : nullptr;
        Watch(m_pWeaponActor, weapon);
        SetWeaponInHand(false);
    }
    if (m_pActorEntry)
        if (auto* temporary = m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>())
            temporary->SetActive(true);
    if (m_pBody)
    {
        eKillCategory category;
        if (GHPlayerData* data = GHGetConditionPlayerData();
            data && data->m_pUnlockables && m_pBody->GetCountedKillCategory(category))
            data->m_pUnlockables->GetCurrentMissionStat().m_pulNumEnemiesSpawned[category] += 1;
    }
    if (m_pHealthBar)
    {
        m_pHealthBar->m_pGenericMobCode = this;
        m_pHealthBar->m_fCurrentHealth = m_fCurrentHealth;
        m_pHealthBar->m_fMaximumHealth = m_pBody ? m_pBody->m_fHealth : m_fCurrentHealth;
    }
}

// ---- per frame (the statuses; targeting and movement belong to the anim states' issue)

void GHActorCode_GenericMob::Update(float dt)
{
    if (m_iStartupFrames != 0)
    {
        --m_iStartupFrames;
        return;
    }
    if (!m_pWeapon || !m_pBody)
        return;
    CreditKill();
    UpdateFlash(dt);
    if (!UpdateBurn(dt))
        return;
    if (m_fExplosionCooldown > 0.0f)
        m_fExplosionCooldown -= dt;
    UpdateGoopAndShock(dt);
    if (m_fMeleeCooldown > 0.0f)
        m_fMeleeCooldown -= dt;
}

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
        if (data && data->m_pUnlockables)
            data->m_pUnlockables->IncKillCount(counted, data->m_pSelectedHeroClass != nullptr);
        if (boss)
            if (GHGameSession* session = GHGameSession::GetInstance())
                session->OnBossKilled(counted);
    }
    m_bKillCredited = true;
}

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
    SetInstanceAlpha(m_fFlashTimer / duration * config.m_fMaxWhiteout);
    if (m_fFlashTimer == 0.0f)
        m_bFlashActive = false;
    m_fFlashTimer = std::clamp(m_fFlashTimer - dt, 0.0f, std::max(config.m_fWhiteFlashDuration, 0.0f));
}

bool GHActorCode_GenericMob::UpdateBurn(float dt)
{
    if (!(m_fAblazeTimer > 0.0f))
        return true;
    m_fAblazeTimer -= dt;
    if (m_fAblazeTimer > 0.0f)
        return true;
    if (m_iAblazeTicks <= 0)
    {
        m_fAblazeTimer = 0.0f;
        return true;
    }
    const GHProjectData_ConfigElement& config = GHElementConfig();
    --m_iAblazeTicks;
    m_fAblazeTimer = config.m_fAblazeTickInterval;
    AddHealth(-(m_pBody->m_fBurnTickHealthPercentage * m_pBody->m_fHealth * 0.01f));
    if (m_iAblazeTicks == 0)
    {
        if (MXActorComponent_Effects* effects = Effects(); effects && m_pAblazeEffect)
            effects->StopEffect(m_pAblazeEffect, false, true);
        m_fAblazeTimer = config.m_fPostProcPauseTime;
    }
    if (m_fCurrentHealth <= 0.0f)
    {
        GoToState(GHMobState::Die(), false);
        return false;
    }
    return true;
}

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
        if (m_fShockTimer <= 0.0f)
            if (MXActorComponent_Effects* effects = Effects(); effects && m_pShockingEffect)
                effects->StopEffect(m_pShockingEffect, false, true);
    }
}

// ---- attack choice and queries

MXReflectedDataType* GHActorCode_GenericMob::ChooseAttackState(float dt, bool& tooCloseToWall,
                                                               bool allowMeleeWithoutPath)
{
    if (!m_pPosition || !m_bHasTarget)
        return nullptr;
    // The muzzle of a projectile shooter would replace the origin; mobs here shoot from their position.
    const MXVector3 origin = m_pPosition->m_vPosition;
    float distance = GHDistanceXZ(origin, m_vTargetPoint);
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
        if (m_fRangedDelayTimer > 0.0f)
            m_fRangedDelayTimer -= dt;
        else
        {
            mayFire = true;
            if (m_fShootIntoWallDistanceCheckLength > 0.0f && m_pBody)
            {
                const MXVector3 from = origin + MXVector3(0.0f, 0.0f, m_pBody->m_fPhysicsClearanceHeight);
                if (GHRayAlong(from, GHForwardOf(*m_pPosition), m_fShootIntoWallDistanceCheckLength,
                               filter & ~0x8C000u))
                {
                    tooCloseToWall = true;
                    mayFire = false;
                }
            }
        }
        const bool shoot = m_bPlayerShotLinked ? m_bPlayerShotFire : mayFire;
        if (!shoot)
            return m_pBody && m_pBody->m_eMovementType == MOBMOVEMENT_RAIL ? GHMobState::RailMove()
                                                                           : GHMobState::Idle();
        candidate = GHMobState::RangedAttack();
    }
    if ((m_pWeapon && m_pWeapon->m_bRequiresLineOfSight) || closeCombat)
    {
        MXVector3 target;
        GetTargetPoint(target);
        if (GHMobRayHits(m_vEyePoint, target, filter & ~(closeCombat ? 0x88000u : 0x8C000u)))
            return nullptr;
    }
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

MXReflectedDataType* GHActorCode_GenericMob::GetDamageReactionState(void* payload,
                                                                    MXReflectedDataType* payloadType)
{
    if (payloadType != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() || !payload)
        return nullptr;
    if (m_fCurrentHealth <= 0.0f)
        return GHMobState::Die();
    // Stuns, staggers and pushes are weighed by the mob's force weight; a mob without one shrugs hits off.
    return nullptr;
}

bool GHActorCode_GenericMob::IsTargetInFront(bool requireTargetActor) const
{
    if (!m_pPosition || (requireTargetActor ? !m_pTarget : !m_bHasTarget))
        return false;
    return GHForwardOf(*m_pPosition).x * (m_vTargetPoint.x - m_pPosition->m_vPosition.x) >= 0.0f;
}

bool GHActorCode_GenericMob::IsTargetInMeleeRange() const
{
    if (!m_pBody || !m_pPosition || !m_bHasTarget || !m_pBody->m_bMeleeAttack)
        return false;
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
    m_pWeaponActor->SetParent(m_pActorEntry, parentSlot, childSlot, true, nullptr);
}

void GHActorCode_GenericMob::DestroyWeapon()
{
    if (!m_pWeaponActor)
        return;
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
        return; // a harpoon is weighed by the force weight, which this mob lacks
    if (m_pAnimGraph)
        m_pAnimGraph->HandleTrigger(payload, payloadType);
}

void GHActorCode_GenericMob::TakeDamage(const GHActorTrigger_TakeDamage_Payload& payload)
{
    float amount = payload.m_fAmount;
    const float before = m_fCurrentHealth;
    const uint32_t player = payload.m_uiPlayerIndex;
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
        m_afDamageByPlayer[player] += std::min(amount, before);
        m_uiLastDamagingPlayer = player;
    }
    m_bAlarmed = true;

    AddHealth(-amount);
    m_bWasDamaged = amount != 0.0f;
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
    if ((payload.m_uiElementMask & kMaskExplosion) && m_pExplosionPrefab && m_fExplosionCooldown <= 0.0f &&
        ShouldApplyElement(payload, kElementExplosion) && m_pPosition)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
        transform.UpdateTransforms();
        if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
            world->CreateActor(m_pExplosionPrefab, &transform, nullptr, true, nullptr, false);
        m_fExplosionCooldown = config.m_fMinTimeBetweenExplosions;
    }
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
            if (payload.m_vDamageOrigin.x != FLT_MAX)
            {
                MXMatrix3x3 orientation;
                orientation.SetFromXAxisAndUp(payload.m_vForceVec, MXVector3(0.0f, 0.0f, 1.0f));
                effects->PlayEffectAtPosition(payload.m_vDamageOrigin, hit, orientation, true);
            }
            else
                effects->PlayEffect(hit, false, 1.0f, 0.0f, false, true, false);
        }
}

void GHActorCode_GenericMob::HandleShapeContact(const MXActorTrigger_TriggerShapeContact_Payload& payload)
{
    // Touch patterns fire through a projectile shooter and pushes are passed on by the force weight; the
    // mob has neither here, so an ended or ongoing contact changes nothing.
    (void)payload;
}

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
    }
    if (m_pHealthBar)
        m_pHealthBar->m_fCurrentHealth = m_fCurrentHealth;
}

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
    // Without the arc connectors' cooldowns, no cooldown is running.
    return (payload.m_uiElementMask & (1u << element)) != 0 && payload.m_uiPlayerIndex < 4;
}

void GHActorCode_GenericMob::SpawnElementalBits(uint32_t element, uint32_t count)
{
    const GHProjectData_ConfigElement& config = GHElementConfig();
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        element < GH_ELEMENT_SLOTS ? config.m_apElementalBitPrefab[element] : nullptr;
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
        world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
        GHMobRandom().GetRandom(config.m_fBitAngleMin, config.m_fBitAngleMax);
        if (drawable)
        {
            float draw = 0.0f;
            for (int tries = 0; tries < 64; ++tries)
            {
                draw = GHMobRandom().GetRandom(config.m_fBitDistMin, config.m_fBitDistMax);
                if (!(draw > limit) && draw != 0.0f)
                    break;
            }
        }
        // Launching the bit needs its force weight; the mob repaths as the bit flies off.
        m_bRepathRequested = true;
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
    if (damage.m_uiPlayerIndex >= 4 && !damage.m_bPlayerFriendly)
        return;
    if (m_pOwner->RegisterHit(damage.m_vDamageOrigin))
        GHFireOn(m_pOwner->GetActorEntry(), damage);
}

void GHActorCode_ExtraBody::GetShotBonePosition(MXVector3& point) const
{
    (void)point; // skinned segment meshes come with the shooters; an unknown bone leaves the point
}
