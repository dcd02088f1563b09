#include "actorcode/GHActorCode_GenericBoss.h"

#include "Animation/MXAnimGraph.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_AttachmentSlots.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/genericboss/GHAnimStateCode_GenericBoss.h"
#include "codelib/GHWorldAccess.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXCachedXRefLookup.h"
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
#include "world/MXWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
constexpr uint32_t kBossGroundFilter = 0x19E009;
constexpr uint32_t kBossKillFamily = 4;
constexpr int32_t kBossDebugTag = 192;
constexpr float kBossNoOrigin = 3.4028235e38f;
constexpr const char* kBossExplosionPrefab =
    "object_templates\\non_ld_objects\\id_ld_object_procexplosion_dp_00";

const GHProjectData_ConfigElement& BossElementConfig()
{
    static const GHProjectData_ConfigElement s_Defaults;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pElement ? *config->m_pElement : s_Defaults;
}

const GHProjectData_ConfigMob& BossMobConfig()
{
    static const GHProjectData_ConfigMob s_Defaults;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pMob ? *config->m_pMob : s_Defaults;
}

float BossDistanceXZ(const MXVector3& a, const MXVector3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool BossCompare(eGHBossConditionType comparison, float v, float c, bool& valid)
{
    valid = true;
    switch (comparison)
    {
    case BOSSCONDITION_LESS:
        return v < c;
    case BOSSCONDITION_LESS_EQUAL:
        return v <= c;
    case BOSSCONDITION_EQUAL:
        return v == c;
    case BOSSCONDITION_GREATER:
        return v > c;
    case BOSSCONDITION_GREATER_EQUAL:
        return v >= c;
    default:
        valid = false;
        return true;
    }
}

GHProjectData_ShotPattern* BossPatternOf(const GHBossAttack& element)
{
    return element.m_pRangedWeapon ? element.m_pRangedWeapon->m_pShotPattern : nullptr;
}
} // namespace

void MXEnumDeclaration<eGHGenericBossEffects>::Declare(MXEnumConverterBase& table)
{
    // The ranged name carries a trailing blank: the data names the effect that way.
    static const char* const kNames[] = {"GenericMob_Background",    "GenericMob_Death",
                                         "GenericMob_Despawn",       "GenericMob_MeleeAttack",
                                         "GenericMob_RangedAttack ", "GenericMob_Hit"};
    GHAddEnumNames(table, kNames);
    table.AddString(GENERICBOSS_EFFECT_COUNT, "[NONE]");
}

MXProjectData_Core_Raw_Effect* GHGetGenericBossEffect(eGHGenericBossEffects effect)
{
    MXCachedXRefLookup* lookup = MXCachedXRefLookup::GetInstance();
    return lookup ? static_cast<MXProjectData_Core_Raw_Effect*>(lookup->Lookup(
                        &MXEnumConverter<eGHGenericBossEffects>::Get(),
                        MXProjectData_Core_Raw_Effect::GetReflectedDataType(), static_cast<uint32_t>(effect)))
                  : nullptr;
}

namespace GHBossState
{
MXReflectedDataType* Idle()
{
    return GHAnimStateCode_GenericBoss_Idle::GetReflectedDataType();
}
MXReflectedDataType* Fall()
{
    return GHAnimStateCode_GenericBoss_Fall::GetReflectedDataType();
}
MXReflectedDataType* Die()
{
    return GHAnimStateCode_GenericBoss_Die::GetReflectedDataType();
}
MXReflectedDataType* AnimatedTurn()
{
    return GHAnimStateCode_GenericBoss_AnimatedTurn::GetReflectedDataType();
}
MXReflectedDataType* Move()
{
    return GHAnimStateCode_GenericBoss_Move::GetReflectedDataType();
}
MXReflectedDataType* MeleeAttack()
{
    return GHAnimStateCode_GenericBoss_MeleeAttack::GetReflectedDataType();
}
MXReflectedDataType* RangedAttack()
{
    return GHAnimStateCode_GenericBoss_RangedAttack::GetReflectedDataType();
}
MXReflectedDataType* ChargeAttack()
{
    return GHAnimStateCode_GenericBoss_ChargeAttack::GetReflectedDataType();
}
} // namespace GHBossState

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_GenericBoss)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_GenericBoss, declaration)
{
    using T = GHActorCode_GenericBoss;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareBossAttackTypes();
    MX_MEMBER(declaration, m_fTargetStickyTimer);
    MX_MEMBER(declaration, m_bStickToGround);
    MX_MEMBER(declaration, m_bDrawDebug);
    MX_MEMBER(declaration, m_vDebugLocation);
    MX_MEMBER(declaration, m_bAlwaysActive);
    GHDeclareActorLink(declaration, &T::m_pEffectComponent, "m_pEffectComponent", "MXActorComponent_Effects");
    GHDeclareActorLink(declaration, &T::m_pPosition, "m_pPosition", "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pMotion, "m_pMotion", "MXActorComponent_Motion");
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pAnimGraph, "m_pAnimGraph", "MXActorComponent_AnimationGraph");
    GHDeclareActorLink(declaration, &T::m_pHealthBar, "m_pHealthBar", "GHActorComponent_HealthBar");
    MX_MEMBER(declaration, m_apAttacks);
    MX_MEMBER(declaration, m_apCustomVariables);
    GHDeclareAssetReference(declaration, &T::m_pBody, "m_pBody", "GHMobComponent_Body");
    GHDeclareAssetReference(declaration, &T::m_pLootTable, "m_pLootTable", "GHLootTable");
    GHDeclareAssetReference(declaration, &T::m_pAblazeEffect, "m_pAblazeEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pGoopyEffect, "m_pGoopyEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pShockingEffect, "m_pShockingEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pExplosionPrefab, "m_pExplosionPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
}

GHActorCode_GenericBoss::~GHActorCode_GenericBoss()
{
    if (m_pActorEntry)
    {
        m_pActorEntry->m_bNoUpdateRegion = false;
        if (auto* triggers = m_pActorEntry->GetComponent<MXActorComponent_Trigger>())
            triggers->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
    }
    Watch(m_pAttackTarget, nullptr);
    Watch(m_pWeaponActor, nullptr);
    for (GHBossAttack*& attack : m_apAttacks)
    {
        delete attack;
        attack = nullptr;
    }
    m_apAttacks.clear();
    for (GHBossAttack_CustomVariable*& variable : m_apCustomVariables)
    {
        delete variable;
        variable = nullptr;
    }
    m_apCustomVariables.clear();
    if (m_bDrawDebug)
        if (MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface())
            draw->RemoveTagged(kBossDebugTag);
}

void GHActorCode_GenericBoss::Watch(MXActorEntry*& slot, MXActorEntry* actor)
{
    if (slot == actor)
        return;
    if (slot)
        slot->RemoveDestroyCallback(this);
    slot = actor;
    if (slot)
        slot->AddDestroyCallback(this);
}

void GHActorCode_GenericBoss::OnActorDestroyed(MXActorEntry* actor)
{
    // A destroyed target must not be read again: conditions, in-front tests and turrets all use it.
    if (actor == m_pAttackTarget)
        Watch(m_pAttackTarget, nullptr);
    if (actor == m_pWeaponActor)
        Watch(m_pWeaponActor, nullptr);
}

MXActorComponent_Effects* GHActorCode_GenericBoss::Effects() const
{
    if (m_pEffectComponent)
        return m_pEffectComponent;
    return m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
}

void GHActorCode_GenericBoss::GoToState(MXReflectedDataType* state)
{
    if (m_pAnimGraph && m_pAnimGraph->GetGraph() && state)
        m_pAnimGraph->GetGraph()->SwitchToStateByType(state, false);
}

bool GHActorCode_GenericBoss::IsInState(MXReflectedDataType* state) const
{
    MXAnimGraph* graph = m_pAnimGraph ? m_pAnimGraph->GetGraph() : nullptr;
    MXAnimState* current = graph ? graph->GetCurrentState() : nullptr;
    return state && current && current->GetCodeDataType() == state;
}

GHBossAttack* GHActorCode_GenericBoss::CurrentElement(std::size_t index) const
{
    if (index >= m_apAttacks.size() || index >= m_aRuntime.size() || !m_apAttacks[index])
        return nullptr;
    GHBossAttack* top = m_apAttacks[index];
    const int32_t sequence = m_aRuntime[index].m_iSequenceIndex;
    if (sequence < 0 || static_cast<std::size_t>(sequence) >= top->m_apSequence.size())
        return top;
    return top->m_apSequence[static_cast<std::size_t>(sequence)];
}

// ---- set-up

void GHActorCode_GenericBoss::ResetScheduler()
{
    m_aRuntime.assign(m_apAttacks.size(), GHBossAttack_Runtime());
    m_mapTracks.clear();
    for (const GHBossAttack* attack : m_apAttacks)
        if (attack)
            m_mapTracks[attack->m_ulTrack] = -1;
    m_aDraws.clear();
    for (const auto& [track, holder] : m_mapTracks)
    {
        tTrackDraw& draw = m_aDraws.emplace_back();
        draw.m_ulTrack = track;
        draw.m_apAttacks.reserve(m_apAttacks.size());
    }
    m_mapVariables.clear();
    for (const GHBossAttack_CustomVariable* variable : m_apCustomVariables)
        if (variable)
            m_mapVariables[variable->m_strName] = variable->m_iDefaultValue;
    m_iFullBodyAttack = -1;
    m_pCurrentAttack = nullptr;
    m_pCurrentMeleeWeapon = nullptr;
    m_pCurrentRangedWeapon = nullptr;
    m_apCurrentShooters.clear();
    m_apCurrentAimTurrets.clear();
}

void GHActorCode_GenericBoss::Init_PostComponents(int32_t)
{
    if (m_pActorEntry)
    {
        // Data that leaves the links unset means the boss's own components.
        if (!m_pPosition)
            m_pPosition = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        if (!m_pMotion)
            m_pMotion = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
        if (!m_pMeshComponent)
            m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
        if (!m_pAnimGraph)
            m_pAnimGraph = m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>();
        if (!m_pHealthBar)
            m_pHealthBar = m_pActorEntry->GetComponent<GHActorComponent_HealthBar>();
        if (!m_pEffectComponent)
            m_pEffectComponent = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    }
    m_pCurrentRangedWeapon = nullptr;
    m_bKillCredited = false;
    // A boss needs its body and motion; without them it stays inert rather than reading nothing.
    m_bSetUp = m_pBody && m_pMotion && m_pPosition;
    if (!m_bSetUp)
    {
        MXWarning("Boss without a body, motion or transform: it does nothing");
        return;
    }
    m_fHealth = m_pBody->m_fHealth;
    m_ulHealthStages = m_pBody->m_ulNumHealthStages;
    if (m_pBody->m_pMeleeWeaponPrefab)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
        transform.UpdateTransforms();
        MXWorld* world = GHGetActorWorld(m_pActorEntry);
        Watch(m_pWeaponActor, world ? world->CreateActor(m_pBody->m_pMeleeWeaponPrefab, &transform, nullptr,
                                                         true, nullptr, false)
                                    : nullptr);
        SetWeaponInHand(false);
    }
    ResetScheduler();
    m_pMotion->m_bRaycastControllerSnapToGround = m_bStickToGround;
    m_pMotion->m_bRaycastControllerFollowGround = m_bStickToGround;
    m_pMotion->m_uiQueryGroupMask = kBossGroundFilter;
    if (!m_pExplosionPrefab)
        m_pExplosionPrefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(kBossExplosionPrefab);
    if (m_pActorEntry)
        if (auto* triggers = m_pActorEntry->GetComponent<MXActorComponent_Trigger>())
            triggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
    if (MXActorComponent_Effects* effects = Effects())
        if (MXProjectData_Core_Raw_Effect* background = GHGetGenericBossEffect(GENERICBOSS_EFFECT_BACKGROUND))
            effects->PlayEffect(background, false, 1.0f, 0.0f, false, true, false);
    eKillCategory category;
    if (GHPlayerData* data = GHGetConditionPlayerData();
        data && data->m_pUnlockables && m_pBody->GetCountedKillCategory(category))
        data->m_pUnlockables->GetCurrentMissionStat().m_pulNumEnemiesSpawned[category] += 1;
    if (m_pActorEntry)
    {
        m_pActorEntry->m_bNoUpdateRegion = true;
        m_pActorEntry->m_ulUpdateRegionMask = ~0ull;
    }
    if (m_pHealthBar)
    {
        m_pHealthBar->m_pGenericBossCode = this;
        m_pHealthBar->ReadHealthSource();
    }
}

void GHActorCode_GenericBoss::SetWeaponInHand(bool inHand)
{
    if (!m_pWeaponActor || !m_pActorEntry)
        return;
    const auto* parentSlot =
        MXAttachmentSlotTemplate::FindByName(inHand ? "AT_RightHand" : "AT_Weapon_Holster");
    const auto* childSlot = MXAttachmentSlotTemplate::FindByName("AT_Weapon_ToParent");
    m_pWeaponActor->SetParent(m_pActorEntry, parentSlot, childSlot, true, nullptr);
}

// ---- per frame

void GHActorCode_GenericBoss::UpdateAlwaysActive()
{
    if (!m_bAlwaysActive || !m_pActorEntry)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    const bool introDone = session && session->IsBossIntroRunning() && session->GetBossIntroTimer() <= 0.0f;
    // Kept raised while the intro is over: lowering it again every other frame would let the region
    // system put the boss to sleep mid-fight.
    m_pActorEntry->m_bNoUpdateRegion = introDone;
    if (introDone)
        m_pActorEntry->m_ulUpdateRegionMask = ~0ull;
}

void GHActorCode_GenericBoss::Update(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (session && !session->IsGameplayActive())
        return;
    if (m_pHealthBar && static_cast<uint32_t>(m_pHealthBar->m_eGenericMobKillCategory) == kBossKillFamily &&
        (!session || !session->IsBossIntroRunning() || session->GetBossIntroTimer() > 0.0f))
        return;
    UpdateAlwaysActive();
    if (!m_bSetUp)
        return;
    if (m_fHealth > 0.0f)
    {
        DrawDebugText();
        CheckOutOfBoundsKill();
        if (!(m_fHealth > 0.0f))
            return;
        UpdateStatusTimers(dt);
        UpdateAttackTarget(dt);
        UpdateCooldownsAndConditions(dt);
        UpdateAttacks(dt);
        return;
    }
    UpdateDeath();
}

void GHActorCode_GenericBoss::UpdateDeath()
{
    if (m_pActorEntry)
        if (auto* trigger = m_pActorEntry->GetActorCode<GHActorCode_AdvancedTrigger>();
            trigger && trigger->m_bTriggerOnDamage)
            trigger->Activate();
    if (!m_bKillCredited)
    {
        eKillCategory counted;
        if (m_pBody->GetCountedKillCategory(counted))
        {
            GHPlayerData* data = GHGetConditionPlayerData();
            // A co-op run's class is the run's, chosen in the lobby, not the single-player selection's.
            if (data && data->m_pUnlockables)
                data->m_pUnlockables->IncKillCount(counted, data->HasLocalCharacterClass());
            if (GetBaseKillCategory(static_cast<uint32_t>(counted)) == kBossKillFamily)
                if (GHGameSession* session = GHGameSession::GetInstance())
                    session->OnBossKilled(counted);
        }
        m_bKillCredited = true;
    }
    MXAnimGraph* graph = m_pAnimGraph ? m_pAnimGraph->GetGraph() : nullptr;
    if (graph && !dynamic_cast<GHAnimStateCode_GenericBoss_Die*>(graph->GetCurrentStateCode()))
        GoToState(GHBossState::Die());
}

void GHActorCode_GenericBoss::UpdateAttackTarget(float dt)
{
    m_vAimOrigin = m_pPosition->m_vPosition + MXVector3(0.0f, 0.0f, m_pBody->m_fPhysicsClearanceHeight);
    m_apCandidates.clear();
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER_TEAM),
                                                           m_apCandidates);
    if (m_apCandidates.empty())
        return;
    m_fTargetStickyTimer -= dt;
    MXActorEntry* sticky = m_fTargetStickyTimer > 0.0f ? m_pAttackTarget : nullptr;
    const MXProjectData_ContactTag* mobTag = GHGetContactTag(GH_TAG_MOB);
    GHGameSession* session = GHGameSession::GetInstance();
    float best = FLT_MAX;
    bool bestIsMob = false;
    MXActorEntry* winner = nullptr;
    for (MXActorEntry* candidate : m_apCandidates)
    {
        if (!candidate || candidate->m_bDestructionQueued)
            continue;
        bool deadHero = false;
        if (session)
            for (int32_t slot = 0; slot < 4 && !deadHero; ++slot)
                if (session->GetPlayer(slot, false) == candidate)
                    deadHero =
                        session->GetCoopSession().GetPlayerStatus(static_cast<uint32_t>(slot)).m_fHealth <=
                        0.0f;
        if (deadHero)
            continue;
        auto* transform = candidate->GetComponent<MXActorComponent_Object3D>();
        if (!transform)
            continue;
        auto* shape = candidate->GetComponent<MXActorComponent_TriggerShape>();
        const MXVector3 offset = shape ? (shape->m_vTriggerBox.m_vMin + shape->m_vTriggerBox.m_vMax) * 0.5f
                                       : MXVector3(0.0f, 0.0f, 0.75f);
        const MXVector3 aim = transform->m_vPosition + offset * transform->m_mRotation;
        const float d = BossDistanceXZ(m_pPosition->m_vPosition, aim);
        const bool isMob = shape && mobTag && shape->HasContactTag(mobTag);
        const bool isSticky = candidate == sticky;
        if (!((!bestIsMob || isMob) && (d < best || isSticky || (isMob && !bestIsMob))))
            continue;
        winner = candidate;
        m_vAttackTargetAimPoint = aim;
        bestIsMob = isMob;
        best = isSticky ? 0.0f : d;
    }
    // Only a new final winner restarts the countdown: a nearer candidate met before the sticky one and then
    // passed over must not keep the sticky target for ever. Every candidate skipped keeps the previous
    // target, which stays watched.
    if (winner && winner != sticky)
        m_fTargetStickyTimer = kRetargetPeriod;
    if (winner)
        Watch(m_pAttackTarget, winner);
}

bool GHActorCode_GenericBoss::IsAttackTargetInFront() const
{
    if (!m_pPosition || !m_pAttackTarget)
        return false;
    return (m_vAttackTargetAimPoint.x - m_pPosition->m_vPosition.x) * m_pPosition->m_mRotation.GetRow(0).x >=
           0.0f;
}

void GHActorCode_GenericBoss::DrawDebugText()
{
    MXDebugDrawInterface* draw = m_bDrawDebug ? MXDebugDrawInterface::GetInterface() : nullptr;
    if (!draw)
        return;
    constexpr uint32_t kHeading = 0x00FFFFFFu;
    constexpr uint32_t kLine = 0xFFFFFFFFu;
    draw->RemoveTagged(kBossDebugTag);
    draw->StartTag(kBossDebugTag);
    float y = m_vDebugLocation.y;
    const float x = m_vDebugLocation.x;
    char line[256];
    draw->DrawText2DAt("Variable", x, y, 0.0f, kHeading);
    for (const auto& [name, value] : m_mapVariables)
    {
        y += 20.0f;
        std::snprintf(line, sizeof(line), "Variable %s - %i", name.c_str(), value);
        draw->DrawText2DAt(line, x + 30.0f, y, 0.0f, kLine);
    }
    y += 40.0f;
    draw->DrawText2DAt("Active Attacks", x, y, 0.0f, kHeading);
    for (const auto& [track, index] : m_mapTracks)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_aRuntime.size())
            continue;
        const GHBossAttack_Runtime& runtime = m_aRuntime[static_cast<std::size_t>(index)];
        y += 20.0f;
        std::snprintf(line, sizeof(line), "Track %i - attack %s  state %s  timer %f",
                      static_cast<int32_t>(track),
                      m_apAttacks[static_cast<std::size_t>(index)]->m_strAttackName.c_str(),
                      MXEnumConverter<GHBossAttack_Runtime::eState>::Get().GetString(runtime.m_eState),
                      static_cast<double>(runtime.m_fTimer));
        draw->DrawText2DAt(line, x + 30.0f, y, 0.0f, kLine);
    }
    draw->EndTag();
}

// ---- scheduler: availability

void GHActorCode_GenericBoss::UpdateCooldownsAndConditions(float dt)
{
    for (std::size_t i = 0; i < m_apAttacks.size() && i < m_aRuntime.size(); ++i)
    {
        GHBossAttack_Runtime& runtime = m_aRuntime[i];
        const GHBossAttack* attack = m_apAttacks[i];
        runtime.m_bAvailable = false;
        if (!attack || runtime.m_eState != GHBossAttack_Runtime::STATE_INACTIVE)
            continue;
        if (runtime.m_fTimer > 0.0f)
        {
            runtime.m_fTimer -= dt;
            continue;
        }
        const auto track = m_mapTracks.find(attack->m_ulTrack);
        if (!m_pAttackTarget || (track != m_mapTracks.end() && track->second != -1))
            continue;
        bool available = true;
        const auto* targetTransform = m_pAttackTarget->GetComponent<MXActorComponent_Object3D>();
        const MXVector3 target = targetTransform ? targetTransform->m_vPosition : m_vAttackTargetAimPoint;
        const MXVector3& boss = m_pPosition->m_vPosition;
        for (const GHBossAttackCondition* condition : attack->m_apAttackConditions)
        {
            if (!condition)
                continue;
            float v = 0.0f;
            switch (condition->m_eElement)
            {
            case BOSSELEMENT_BOSS_HEALTH:
                // A body without health would divide by zero.
                v = m_pBody->m_fHealth != 0.0f ? m_fHealth / m_pBody->m_fHealth * 100.0f : 0.0f;
                break;
            case BOSSELEMENT_PLAYER_DISTANCE:
                v = (target - boss).Length();
                break;
            case BOSSELEMENT_FACING_TARGET:
                v = (target.x - boss.x) * m_pPosition->m_mRotation.GetRow(0).x >= 0.0f ? 1.0f : -1.0f;
                break;
            case BOSSELEMENT_CUSTOM_VARIABLE:
                v = condition->m_pCustomVariable
                        ? static_cast<float>(Variable(condition->m_pCustomVariable->m_strName))
                        : 0.0f;
                break;
            case BOSSELEMENT_PLAYER_ELEVATION:
                v = target.z - boss.z;
                break;
            default:
                MXWarning("Invalid element %i for boss", static_cast<int32_t>(condition->m_eElement));
                continue;
            }
            bool valid = true;
            const bool holds = BossCompare(condition->m_eCondition, v, condition->m_fCompareValue, valid);
            if (!valid)
                MXWarning("Invalid condition %i for boss", static_cast<int32_t>(condition->m_eCondition));
            if (!holds)
            {
                available = false;
                break;
            }
        }
        // An attack whose weapon is missing cannot run: it is never drawn.
        if (available && !HasWhatItNeeds(*attack))
            available = false;
        if (available && (attack->m_eAttackType == BOSSATTACK_RANGED ||
                          attack->m_eAttackType == BOSSATTACK_SHOTPATTERN_NO_ANIM))
        {
            available = false;
            CollectProjectileShooters(*attack, m_apShooterScratch);
            for (GHActorComponent_ProjectileShooter* shooter : m_apShooterScratch)
                if (shooter->CanShoot(BossPatternOf(*attack)))
                {
                    available = true;
                    break;
                }
        }
        runtime.m_bAvailable = available;
    }
}

bool GHActorCode_GenericBoss::HasWhatItNeeds(const GHBossAttack& element) const
{
    switch (element.m_eAttackType)
    {
    case BOSSATTACK_RANGED:
    case BOSSATTACK_SHOTPATTERN_NO_ANIM:
        return BossPatternOf(element) != nullptr;
    case BOSSATTACK_MELEE:
        return element.m_pMeleeWeapon != nullptr;
    default:
        return true;
    }
}

// ---- scheduler: draw and state machine

GHActorCode_GenericBoss::tTrackDraw* GHActorCode_GenericBoss::FindDraw(uint32_t track)
{
    for (tTrackDraw& draw : m_aDraws)
        if (draw.m_ulTrack == track)
            return &draw;
    return nullptr;
}

void GHActorCode_GenericBoss::UpdateAttacks(float dt)
{
    for (tTrackDraw& draw : m_aDraws)
    {
        draw.m_apAttacks.clear();
        draw.m_fTotal = 0.0f;
        draw.m_pChosen = nullptr;
    }
    const std::size_t count = std::min(m_apAttacks.size(), m_aRuntime.size());
    for (std::size_t i = 0; i < count; ++i)
        if (m_aRuntime[i].m_bAvailable && m_apAttacks[i])
            if (tTrackDraw* draw = FindDraw(m_apAttacks[i]->m_ulTrack))
            {
                draw->m_apAttacks.push_back(m_apAttacks[i]);
                draw->m_fTotal += m_apAttacks[i]->m_fRelativePriority;
            }
    // In track order, and only for tracks with a candidate: every peer draws the same tracks in the same
    // order from the shared generator.
    for (tTrackDraw& draw : m_aDraws)
    {
        if (draw.m_apAttacks.empty())
            continue;
        float r = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, draw.m_fTotal);
        for (GHBossAttack* attack : draw.m_apAttacks)
        {
            r -= attack->m_fRelativePriority;
            if (r <= 0.0f)
            {
                draw.m_pChosen = attack;
                break;
            }
        }
    }

    for (std::size_t i = 0; i < count; ++i)
    {
        GHBossAttack_Runtime& runtime = m_aRuntime[i];
        GHBossAttack* top = m_apAttacks[i];
        GHBossAttack* cur = CurrentElement(i);
        if (!top || !cur)
            continue;
        const tTrackDraw* draw = FindDraw(cur->m_ulTrack);
        switch (runtime.m_eState)
        {
        case GHBossAttack_Runtime::STATE_INACTIVE:
            if (draw && draw->m_pChosen == cur)
            {
                m_mapTracks[cur->m_ulTrack] = static_cast<int32_t>(i);
                runtime.m_eState = GHBossAttack_Runtime::STATE_PRE_DELAY;
                runtime.m_fTimer = cur->m_fPreDelay;
            }
            break;
        case GHBossAttack_Runtime::STATE_PRE_DELAY:
            if (runtime.m_fTimer > 0.0f)
            {
                runtime.m_fTimer -= dt;
                break;
            }
            if (cur->IsFullBody())
            {
                // Another full-body attack holds the body: this one waits in its pre delay rather than
                // stopping the game; data should keep such attacks from overlapping.
                if (m_iFullBodyAttack != -1 && m_iFullBodyAttack != static_cast<int32_t>(i))
                {
                    if (!runtime.m_bWaitingForBody)
                        MXWarning("Boss attack %s waits: another full body attack runs",
                                  cur->m_strAttackName.c_str());
                    runtime.m_bWaitingForBody = true;
                    break;
                }
                runtime.m_bWaitingForBody = false;
                m_iFullBodyAttack = static_cast<int32_t>(i);
                CollectProjectileShooters(*cur, m_apCurrentShooters);
                m_pCurrentRangedWeapon = cur->m_pRangedWeapon;
                AddShotPatternEffectBanks();
                m_pCurrentMeleeWeapon = cur->m_pMeleeWeapon;
                m_pCurrentAttack = cur;
                CollectAimTurrets(*cur, m_apCurrentAimTurrets);
                for (GHActorComponent_AimTurret* turret : m_apCurrentAimTurrets)
                {
                    turret->m_bActivated = true;
                    turret->SetTarget(m_pAttackTarget);
                }
            }
            if (cur->m_eAttackType == BOSSATTACK_MOVEMENT_ONLY)
                ChooseMovementMarker(*cur);
            runtime.m_eState = GHBossAttack_Runtime::STATE_TRIGGER_ATTACK;
            [[fallthrough]];
        case GHBossAttack_Runtime::STATE_TRIGGER_ATTACK:
            TriggerAttack(i, *cur);
            break;
        case GHBossAttack_Runtime::STATE_WAIT_SHOTPATTERN:
        {
            const GHProjectData_ShotPattern* pattern = BossPatternOf(*cur);
            UpdateShotPattern(runtime, *cur, dt, runtime.m_bSalvo || (pattern && pattern->m_bIsSalvo));
            if (runtime.m_iShotPhase >= 4)
            {
                runtime.m_eState = GHBossAttack_Runtime::STATE_POST_DELAY;
                runtime.m_fTimer = cur->m_fPostDelay;
            }
            break;
        }
        case GHBossAttack_Runtime::STATE_WAIT_FOR_ANIM_FINISH:
            if (IsInState(GHBossState::Idle()))
            {
                runtime.m_eState = GHBossAttack_Runtime::STATE_POST_DELAY;
                runtime.m_fTimer = cur->m_fPostDelay;
            }
            break;
        case GHBossAttack_Runtime::STATE_WAIT_FOR_TURN_FINISH:
            if (IsInState(GHBossState::Idle()))
                runtime.m_eState = GHBossAttack_Runtime::STATE_TRIGGER_ATTACK;
            break;
        case GHBossAttack_Runtime::STATE_POST_DELAY:
        {
            if (runtime.m_fTimer > 0.0f)
            {
                runtime.m_fTimer -= dt;
                break;
            }
            const std::size_t next = static_cast<std::size_t>(runtime.m_iSequenceIndex + 1);
            if (cur->m_bIsBossHidden && (next >= top->m_apSequence.size() || !top->m_apSequence[next] ||
                                         !top->m_apSequence[next]->m_bIsBossHidden))
                SetBossVisible(true);
            ApplyCustomVariableActions(*cur);
            runtime.m_iSequenceIndex += 1;
            if (next < top->m_apSequence.size() && top->m_apSequence[next])
            {
                runtime.m_eState = GHBossAttack_Runtime::STATE_PRE_DELAY;
                runtime.m_fTimer = top->m_apSequence[next]->m_fPreDelay;
                break;
            }
            EndAttack(i);
            break;
        }
        default:
            break;
        }
    }
}

void GHActorCode_GenericBoss::EndAttack(std::size_t index)
{
    GHBossAttack_Runtime& runtime = m_aRuntime[index];
    const GHBossAttack* top = m_apAttacks[index];
    runtime.m_iSequenceIndex = -1;
    runtime.m_fTimer = top->m_fCooldown;
    runtime.m_eState = GHBossAttack_Runtime::STATE_INACTIVE;
    runtime.m_bWaitingForBody = false;
    m_mapTracks[top->m_ulTrack] = -1;
    if (m_iFullBodyAttack != static_cast<int32_t>(index))
        return;
    m_iFullBodyAttack = -1;
    m_apCurrentShooters.clear();
    RemoveShotPatternEffectBanks();
    m_pCurrentRangedWeapon = nullptr;
    m_pCurrentMeleeWeapon = nullptr;
    m_pCurrentAttack = nullptr;
    for (GHActorComponent_AimTurret* turret : m_apCurrentAimTurrets)
        if (turret->GetTarget())
            turret->SetTarget(nullptr);
    m_apCurrentAimTurrets.clear();
}

void GHActorCode_GenericBoss::TriggerAttack(std::size_t index, GHBossAttack& element)
{
    GHBossAttack_Runtime& runtime = m_aRuntime[index];
    MXActorComponent_Effects* effects = Effects();
    if (element.m_pFireEffect && effects)
        effects->PlayEffect(element.m_pFireEffect, true, 1.0f, 0.0f, false, true, false);
    const eGHBossAttackType kind = element.m_eAttackType;
    auto postDelay = [&]
    {
        runtime.m_eState = GHBossAttack_Runtime::STATE_POST_DELAY;
        runtime.m_fTimer = element.m_fPostDelay;
    };
    // A sequence element whose weapon is missing skips its action: the scheduler never checks elements.
    if (!HasWhatItNeeds(element))
    {
        postDelay();
        return;
    }
    const bool canTurn = m_pBody->m_bCanTurn && m_pBody->m_fTurningSpeed != 0.0f;
    if (kind != BOSSATTACK_SHOTPATTERN_NO_ANIM && m_pCurrentRangedWeapon &&
        m_pCurrentRangedWeapon->m_bMustFaceTarget && !IsAttackTargetInFront())
    {
        GoToState(GHBossState::AnimatedTurn());
        runtime.m_eState = GHBossAttack_Runtime::STATE_WAIT_FOR_TURN_FINISH;
        return;
    }
    if (kind == BOSSATTACK_MOVEMENT_ONLY && canTurn &&
        (m_vMoveTargetPosition.x - m_pPosition->m_vPosition.x) * m_pPosition->m_mRotation.GetRow(0).x < 0.0f)
    {
        GoToState(GHBossState::AnimatedTurn());
        runtime.m_eState = GHBossAttack_Runtime::STATE_WAIT_FOR_TURN_FINISH;
        return;
    }
    MXAnimGraph* graph = m_pAnimGraph ? m_pAnimGraph->GetGraph() : nullptr;
    auto enter = [&](MXReflectedDataType* fallback)
    {
        if (!element.m_strAnimStateName.empty() && graph &&
            graph->SwitchToStateByName(element.m_strAnimStateName, false))
            return;
        GoToState(fallback);
    };
    switch (kind)
    {
    case BOSSATTACK_MELEE:
        enter(GHBossState::MeleeAttack());
        break;
    case BOSSATTACK_RANGED:
        enter(GHBossState::RangedAttack());
        break;
    case BOSSATTACK_CHARGE:
        enter(GHBossState::ChargeAttack());
        break;
    case BOSSATTACK_MOVEMENT_ONLY:
        enter(GHBossState::Move());
        break;
    case BOSSATTACK_SHOTPATTERN_NO_ANIM:
    {
        CollectProjectileShooters(element, runtime.m_apShooters);
        if (runtime.m_apShooters.empty())
        {
            postDelay();
            break;
        }
        runtime.m_iShotPhase = 0;
        runtime.m_bSalvo = false;
        runtime.m_eState = GHBossAttack_Runtime::STATE_WAIT_SHOTPATTERN;
        for (GHActorComponent_ProjectileShooter* shooter : runtime.m_apShooters)
            runtime.m_mapShotAngles[shooter] = 0.0f;
        break;
    }
    default:
        break;
    }
    if (kind != BOSSATTACK_SHOTPATTERN_NO_ANIM)
    {
        if (element.m_bWaitForAnimFinish)
            runtime.m_eState = GHBossAttack_Runtime::STATE_WAIT_FOR_ANIM_FINISH;
        else
            postDelay();
    }
    if (element.m_bIsBossHidden)
        SetBossVisible(false);
}

// ---- shot pattern without animation

void GHActorCode_GenericBoss::SetShotPhase(GHBossAttack_Runtime& runtime, const GHBossAttack& element,
                                           int32_t phase)
{
    runtime.m_iShotPhase = phase;
    if (phase != ATTACK_COMMITTED)
        return;
    runtime.m_fShotPhaseTimer = element.m_pRangedWeapon->m_RangedTiming.m_pfTimes[ATTACK_COMMITTED];
    const GHProjectData_ShotPattern* pattern = BossPatternOf(element);
    if (pattern && pattern->m_bIsSalvo)
    {
        if (!runtime.m_bSalvo)
            runtime.m_bSalvo = runtime.m_bAimNow = true;
    }
    else
    {
        runtime.m_bAimNow = true;
        runtime.m_bSalvo = false;
    }
    for (GHActorComponent_ProjectileShooter* shooter : runtime.m_apShooters)
        AimShooter(runtime, element, *shooter);
}

void GHActorCode_GenericBoss::ApplyShotMovement(const GHBossAttack& element, int32_t phase)
{
    if (phase >= 4)
    {
        m_pMotion->m_vVelocity = MXVector3();
        return;
    }
    const float forward = m_pBody->m_bCanTurn ? m_pMotion->m_mRotation.GetRow(0).x : 0.0f;
    m_pMotion->m_vVelocity.x = forward * element.m_pRangedWeapon->m_RangedTiming.m_pfMoveSpeed[phase];
    if (m_pMotion->m_bOnGround)
        m_pMotion->m_vVelocity.z = 0.0f;
}

void GHActorCode_GenericBoss::UpdateShotPattern(GHBossAttack_Runtime& runtime, const GHBossAttack& element,
                                                float dt, bool salvo)
{
    if (!salvo && runtime.m_iShotPhase == ATTACK_COMMITTED && runtime.m_bAimNow)
        runtime.m_bAimNow = false;
    runtime.m_fShotPhaseTimer -= dt;
    if (runtime.m_fShotPhaseTimer <= 0.0f)
    {
        SetShotPhase(runtime, element, runtime.m_iShotPhase + 1);
        return;
    }
    ApplyShotMovement(element, runtime.m_iShotPhase);
    if (!salvo)
    {
        if (runtime.m_iShotPhase == ATTACK_COMMITTED)
            for (GHActorComponent_ProjectileShooter* shooter : runtime.m_apShooters)
                FireShooter(runtime, element, *shooter);
        return;
    }
    if (!runtime.m_bSalvo)
        return;
    bool fired = false;
    for (GHActorComponent_ProjectileShooter* shooter : runtime.m_apShooters)
        if (shooter->CanShoot(BossPatternOf(element)) && AimShooter(runtime, element, *shooter) &&
            FireShooter(runtime, element, *shooter))
            fired = true;
    if (fired)
    {
        runtime.m_iShotPhase = ATTACK_IMINNENT;
        SetShotPhase(runtime, element, ATTACK_COMMITTED);
    }
    runtime.m_bAimNow = false;
}

bool GHActorCode_GenericBoss::AimShooter(GHBossAttack_Runtime& runtime, const GHBossAttack& element,
                                         GHActorComponent_ProjectileShooter& shooter)
{
    if (!m_pBody->m_bRangedSalvoRetargetsAttack && !runtime.m_bAimNow)
        return true;
    const GHMobComponent_Weapon& weapon = *element.m_pRangedWeapon;
    if (weapon.m_bMustFaceTarget && !IsAttackTargetInFront())
        return false;
    MXVector3 muzzle = m_pPosition->m_vPosition;
    shooter.GetMuzzlePosition(muzzle, weapon.m_pShotPattern, false);
    MXVector3 d = m_vAttackTargetAimPoint - muzzle;
    d.Normalize();
    const MXVector3 forward = m_pPosition->m_mRotation.GetRow(0);
    const float a =
        std::atan2(forward.x * d.z - forward.z * d.x, forward.x * d.x + forward.z * d.z) * 57.29578f;
    GHAimTurretHelper limits;
    limits.m_fMinAngle = weapon.m_fMinFireAngle;
    limits.m_fMaxAngle = weapon.m_fMaxFireAngle;
    const float t = limits.ClampToLimits(a) * 0.017453292f;
    const float ax = forward.x * std::cos(t) - forward.z * std::sin(t);
    const float az = forward.x * std::sin(t) + forward.z * std::cos(t);
    runtime.m_mapShotAngles[&shooter] = std::atan2(az, ax) * 57.29578f;
    return true;
}

bool GHActorCode_GenericBoss::FireShooter(GHBossAttack_Runtime& runtime, const GHBossAttack& element,
                                          GHActorComponent_ProjectileShooter& shooter)
{
    tShotPatternRequest request;
    request.m_pPattern = BossPatternOf(element);
    request.m_vOrigin = m_pPosition->m_vPosition;
    const auto angle = runtime.m_mapShotAngles.find(&shooter);
    request.m_fAngle = angle != runtime.m_mapShotAngles.end() ? angle->second : 0.0f;
    request.m_bUsePlayer = true;
    const bool fired = request.m_pPattern && shooter.ShootPattern(request);
    if (fired)
        if (MXActorComponent_Effects* effects = Effects())
            if (const MXProjectData_Core_Raw_Effect* effect =
                    GHGetGenericBossEffect(GENERICBOSS_EFFECT_RANGEDATTACK))
                effects->PlayEffectAtPosition(m_pPosition->m_vPosition, effect, MXMatrix3x3(), true);
    return fired;
}

// ---- what attacks use

std::vector<GHActorComponent_ProjectileShooter*>
GHActorCode_GenericBoss::CollectProjectileShooters(const GHBossAttack& attack) const
{
    std::vector<GHActorComponent_ProjectileShooter*> shooters;
    CollectProjectileShooters(attack, shooters);
    return shooters;
}

std::vector<GHActorComponent_AimTurret*>
GHActorCode_GenericBoss::CollectAimTurrets(const GHBossAttack& attack) const
{
    std::vector<GHActorComponent_AimTurret*> turrets;
    CollectAimTurrets(attack, turrets);
    return turrets;
}

void GHActorCode_GenericBoss::CollectProjectileShooters(
    const GHBossAttack& attack, std::vector<GHActorComponent_ProjectileShooter*>& shooters) const
{
    shooters.clear();
    if (!m_pActorEntry)
        return;
    GHActorComponent_ProjectileShooter* first = nullptr;
    for (MXActorComponentCode* component : m_pActorEntry->GetComponents())
    {
        auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(component);
        if (!shooter)
            continue;
        if (!first)
            first = shooter;
        for (const GHBossAttack_ProjectileShooterRef* ref : attack.m_apProjectileShooterRefs)
            if (ref && ref->m_strProjectileShooter == shooter->m_strShooterName)
            {
                shooters.push_back(shooter);
                break;
            }
    }
    if (shooters.empty() && first)
        shooters.push_back(first);
}

void GHActorCode_GenericBoss::CollectAimTurrets(const GHBossAttack& attack,
                                                std::vector<GHActorComponent_AimTurret*>& turrets) const
{
    turrets.clear();
    if (!m_pActorEntry || attack.m_apAimTurretRefs.empty())
        return;
    for (MXActorComponentCode* component : m_pActorEntry->GetComponents())
        if (auto* turret = dynamic_cast<GHActorComponent_AimTurret*>(component))
            for (const GHBossAttack_AimTurretRef* ref : attack.m_apAimTurretRefs)
                if (ref && ref->m_strAimTurret == turret->m_strName)
                {
                    turrets.push_back(turret);
                    break;
                }
}

bool GHActorCode_GenericBoss::ChooseMovementMarker(const GHBossAttack& attack)
{
    m_vMoveTargetPosition = m_pPosition->m_vPosition;
    m_qMoveTargetRotation.SetFromMatrix3x3(m_pPosition->m_mRotation);
    m_pMovementPoint = nullptr;
    std::vector<tMarkerCandidate>& candidates = m_aMarkerCandidates;
    std::vector<MXActorEntry*>& markers = m_apMarkerScratch;
    candidates.clear();
    markers.clear();
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_MOVEMENT_MARKER), markers);
    for (MXActorEntry* marker : markers)
    {
        auto* node = marker ? marker->GetActorCode<GHActorCode_MarkerNode>() : nullptr;
        auto* transform = marker ? marker->GetComponent<MXActorComponent_Object3D>() : nullptr;
        if (!node || !transform)
            continue;
        for (GHBossAttack_MovementMarkerRef* point : attack.m_apMovementPoints)
            if (point && point->m_strMovementNode == node->m_strNodeName)
            {
                tMarkerCandidate& candidate = candidates.emplace_back();
                candidate.m_vPosition = transform->m_vPosition;
                candidate.m_qRotation.SetFromMatrix3x3(transform->m_mRotation);
                candidate.m_pPoint = point;
                break;
            }
    }
    if (candidates.empty())
        return false;
    const uint32_t pick = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(
        0u, static_cast<uint32_t>(candidates.size() - 1));
    const tMarkerCandidate& chosen = candidates[std::min<std::size_t>(pick, candidates.size() - 1)];
    m_vMoveTargetPosition = chosen.m_vPosition;
    m_qMoveTargetRotation = chosen.m_qRotation;
    m_pMovementPoint = chosen.m_pPoint;
    return true;
}

void GHActorCode_GenericBoss::ApplyCustomVariableActions(const GHBossAttack& attack)
{
    for (const GHBossAttack_CustomVariableAction* action : attack.m_apCustomVariablesActions)
    {
        if (!action || !action->m_pCustomVariable)
            continue;
        int32_t& value = Variable(action->m_pCustomVariable->m_strName);
        if (action->m_eAction == BOSSVARIABLE_SET)
            value = action->m_iValue;
        else if (action->m_eAction == BOSSVARIABLE_ADD)
            value += action->m_iValue;
    }
}

void GHActorCode_GenericBoss::SetBossVisible(bool visible)
{
    const uint32_t mask = visible ? 0xFFFFFFFFu : 0u;
    auto setMesh = [mask](MXActorComponent_MeshShape* mesh)
    {
        if (MXProjectData_Core_Raw_EditorPawn* pawn = mesh ? mesh->GetPawn() : nullptr)
            pawn->m_ulViewMask = mask;
    };
    setMesh(m_pMeshComponent);
    auto* slots = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_AttachmentSlots>() : nullptr;
    if (!slots)
        return;
    for (const auto& point : slots->GetAttachmentPoints())
        for (const auto& child : point.m_aChildren)
            if (child.m_pChild)
                for (MXActorComponentCode* component : child.m_pChild->GetComponents())
                    setMesh(dynamic_cast<MXActorComponent_MeshShape*>(component));
}

void GHActorCode_GenericBoss::AddShotPatternEffectBanks()
{
    MXActorComponent_Effects* effects = Effects();
    if (effects && m_pCurrentRangedWeapon && m_pCurrentRangedWeapon->m_pShotPattern)
        GHAddShotPatternEffectBanks(*effects, *m_pCurrentRangedWeapon->m_pShotPattern, m_apBankScratch);
}

void GHActorCode_GenericBoss::RemoveShotPatternEffectBanks()
{
    // Only the weapon current at the end: a sequence's earlier elements' banks stay.
    MXActorComponent_Effects* effects = Effects();
    if (effects && m_pCurrentRangedWeapon && m_pCurrentRangedWeapon->m_pShotPattern)
        GHRemoveShotPatternEffectBanks(*effects, *m_pCurrentRangedWeapon->m_pShotPattern, m_apBankScratch);
}

// ---- damage and statuses

void GHActorCode_GenericBoss::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload || payloadType != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() || !m_bSetUp ||
        m_fHealth <= 0.0f)
        return;
    TakeDamage(*static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload));
    // The running state hears of the hit: a lethal one sends it to the death state at once.
    if (m_pAnimGraph)
        m_pAnimGraph->HandleTrigger(payload, payloadType);
}

void GHActorCode_GenericBoss::TakeDamage(const GHActorTrigger_TakeDamage_Payload& payload)
{
    float a = payload.m_fAmount;
    // A peer's number that is not finite would make the boss immortal or kill it at once.
    if (!std::isfinite(a))
        return;
    if (m_pBody->m_pMultiplayerDamageScaler)
        a = m_pBody->m_pMultiplayerDamageScaler->GetDealtDamage(a);
    const float h = m_fHealth;
    if (GHPlayerData* data = GHGetConditionPlayerData(); data && data->m_pUnlockables)
        data->m_pUnlockables->GetCurrentMissionStat().m_fDamageDealt += std::fabs(a);
    const uint32_t player = payload.m_uiPlayerIndex;
    if (player > 3)
    {
        m_afDamageShares[kNoPlayer] += std::min(a, h);
        m_uiLastDamager = kNoPlayer;
    }
    else
    {
        GHHeroStats::AddDamage(player, static_cast<int32_t>(std::lround(a)));
        m_afDamageShares[player] += std::min(a, h);
        m_uiLastDamager = player;
        if (payload.m_bIsPrimaryWeapon)
            if (GHGameSession* session = GHGameSession::GetInstance())
                session->GetCoopSession().OnPrimaryWeaponHit(player);
    }
    if (auto* shield = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_BodyShield>() : nullptr)
        if (auto* shape = m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>())
        {
            const float x0 = shape->m_vTriggerBox.m_vMin.x;
            const float x1 = shape->m_vTriggerBox.m_vMax.x;
            const float x = m_pPosition->m_vPosition.x;
            const float covered = (x1 - x0) * shield->m_fFrontPercent;
            const float ox = payload.m_vDamageOrigin.x;
            const bool inside =
                m_pPosition->m_mRotation.GetRow(0).x >= 0.0f ? ox > x + x1 - covered : ox < x + x0 + covered;
            // A hit that breaks the shield takes everything left.
            if (inside)
            {
                if (shield->ApplyDamage(a))
                    a = 0.0f;
                else
                {
                    m_ulHealthStages = 1;
                    a = m_fHealth;
                }
            }
        }
    m_fHealth = std::min(m_fHealth - a, m_pBody->m_fHealth);
    if (a != 0.0f)
    {
        m_fFlashTimer = BossMobConfig().m_fWhiteFlashDuration;
        m_bFlashActive = true;
    }
    while (m_fHealth <= 0.0f && m_ulHealthStages >= 2)
    {
        m_fHealth += m_pBody->m_fHealth;
        m_ulHealthStages -= 1;
        if (!(m_pBody->m_fHealth > 0.0f))
            break; // a body without health would never refill
    }
    if (m_pHealthBar)
    {
        m_pHealthBar->ReadHealthSource();
        m_pHealthBar->ShowOrUpdate();
    }
    const GHProjectData_ConfigElement& config = BossElementConfig();
    MXActorComponent_Effects* effects = Effects();
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    const auto bits = [&](uint32_t element)
    {
        if (BossShouldApplyElement(payload, element))
            SpawnElementalBits(element, random.GetRandom(config.m_uiBitMinNum, config.m_uiBitMaxNum));
    };
    if (payload.m_uiElementMask & (1u << GH_ELEMENT_GOOP))
    {
        if (m_pGoopyEffect && effects)
            effects->PlayEffect(m_pGoopyEffect, false, 1.0f, payload.m_bPlayerFriendly ? 1.0f : 0.0f, false,
                                true, false);
        const auto slow = [&]
        {
            m_bGoopSlowed = true;
            m_fGoopTimer = config.m_fGoopSlowDurationMob;
        };
        if (m_fGoopTimer > 0.0f)
        {
            if (!m_bGoopImmobilized)
                slow();
        }
        else if (!m_bGoopImmobilized && BossShouldApplyElement(payload, GH_ELEMENT_GOOP))
        {
            m_bGoopImmobilized = true;
            m_fGoopTimer = config.m_fGoopImmobilizeDuration;
            SpawnElementalBits(GH_ELEMENT_GOOP, random.GetRandom(config.m_uiBitMinNum, config.m_uiBitMaxNum));
        }
        else if (!m_bGoopImmobilized)
            slow();
    }
    if (payload.m_uiElementMask & (1u << GH_ELEMENT_LIGHTNING))
    {
        if (m_pShockingEffect && effects)
            effects->PlayEffect(m_pShockingEffect, false, 1.0f, 0.0f, false, true, false);
        m_fShockTimer = config.m_fLightningShockTime;
        bits(GH_ELEMENT_LIGHTNING);
    }
    if ((payload.m_uiElementMask & (1u << GH_ELEMENT_PROC_EXPLODE)) && m_pExplosionPrefab &&
        m_fExplosionCooldown <= 0.0f && BossShouldApplyElement(payload, GH_ELEMENT_PROC_EXPLODE))
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
        transform.UpdateTransforms();
        MXWorld* world = GHGetActorWorld(m_pActorEntry);
        if (MXActorEntry* explosion =
                world ? world->CreateActor(m_pExplosionPrefab, &transform, nullptr, true, nullptr, false)
                      : nullptr)
            GHPrimeProcExplosion(*explosion, m_pActorEntry, payload);
        m_fExplosionCooldown = config.m_fMinTimeBetweenExplosions;
    }
    if ((payload.m_uiElementMask & (1u << GH_ELEMENT_FIRE)) && m_ulBurnTicks == 0 && m_fBurnTimer <= 0.0f)
    {
        bits(GH_ELEMENT_FIRE);
        m_ulBurnTicks = config.m_uiAblazeTicks;
        m_fBurnTimer = config.m_fAblazeTickInterval;
        if (m_pAblazeEffect && effects)
            effects->PlayEffect(m_pAblazeEffect, false, 1.0f, payload.m_bPlayerFriendly ? 1.0f : 0.0f, false,
                                true, false);
    }
    if (effects)
        if (const MXProjectData_Core_Raw_Effect* hit = GHGetGenericBossEffect(GENERICBOSS_EFFECT_HIT))
        {
            if (payload.m_vDamageOrigin.x != kBossNoOrigin)
            {
                MXMatrix3x3 orientation;
                orientation.SetFromXAxisAndUp(payload.m_vForceVec, MXVector3(0.0f, 0.0f, 1.0f));
                effects->PlayEffectAtPosition(payload.m_vDamageOrigin, hit, orientation, true);
            }
            else
                effects->PlayEffect(hit, false, 1.0f, 0.0f, false, true, false);
        }
    if (m_fHealth <= 0.0f && m_ulHealthStages < 2 && m_pActorEntry)
        GHPushRagdoll(*m_pActorEntry, m_pBody, payload);
}

void GHActorCode_GenericBoss::UpdateStatusTimers(float dt)
{
    const GHProjectData_ConfigMob& mobConfig = BossMobConfig();
    if (m_pMeshComponent && m_bFlashActive)
    {
        const float duration =
            mobConfig.m_fWhiteFlashDuration != 0.0f ? mobConfig.m_fWhiteFlashDuration : 1.0f;
        if (MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshComponent->GetPawn())
            pawn->m_vShading1.w = m_fFlashTimer / duration * mobConfig.m_fMaxWhiteout;
        if (m_fFlashTimer == 0.0f)
            m_bFlashActive = false;
        m_fFlashTimer = std::min(mobConfig.m_fWhiteFlashDuration, std::max(0.0f, m_fFlashTimer - dt));
    }
    const GHProjectData_ConfigElement& config = BossElementConfig();
    MXActorComponent_Effects* effects = Effects();
    if (m_fBurnTimer > 0.0f)
    {
        m_fBurnTimer -= dt;
        if (m_fBurnTimer <= 0.0f)
        {
            if (m_ulBurnTicks == 0)
                m_fBurnTimer = 0.0f;
            else
            {
                --m_ulBurnTicks;
                m_fBurnTimer = config.m_fAblazeTickInterval;
                GHActorTrigger_TakeDamage_Payload burn;
                burn.m_fAmount = m_pBody->m_fBurnTickHealthPercentage * m_pBody->m_fHealth * 0.01f;
                burn.m_vDamageOrigin = MXVector3(kBossNoOrigin, kBossNoOrigin, kBossNoOrigin);
                burn.m_uiPlayerIndex = kNoPlayer;
                if (auto* triggers =
                        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Trigger>() : nullptr)
                    triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
                        &burn, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
                else
                    TakeDamage(burn);
                if (m_ulBurnTicks == 0)
                {
                    if (m_pAblazeEffect && effects)
                        effects->StopEffect(m_pAblazeEffect, false, true);
                    m_fBurnTimer = config.m_fPostProcPauseTime;
                }
            }
        }
    }
    if (m_fExplosionCooldown > 0.0f)
        m_fExplosionCooldown -= dt;
    if (m_fGoopTimer > 0.0f)
    {
        m_fGoopTimer -= dt;
        if (m_fGoopTimer < 0.0f)
        {
            if (m_bGoopImmobilized)
            {
                m_bGoopSlowed = true;
                m_bGoopImmobilized = false;
                m_fGoopTimer = config.m_fGoopSlowDurationMob;
            }
            else if (m_bGoopSlowed)
            {
                if (m_pGoopyEffect && effects)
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
        if (m_fShockTimer < 0.0f && m_pShockingEffect && effects)
            effects->StopEffect(m_pShockingEffect, false, true);
    }
}

bool GHActorCode_GenericBoss::BossShouldApplyElement(const GHActorTrigger_TakeDamage_Payload& payload,
                                                     uint32_t element) const
{
    if ((payload.m_uiElementMask & (1u << element)) == 0 || payload.m_uiPlayerIndex >= 4)
        return false;
    // Without an arc connector no cooldown is running.
    GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(GHGetActorWorld(m_pActorEntry));
    return !arc || !arc->CheckElementCooldown(payload.m_uiPlayerIndex, element);
}

void GHActorCode_GenericBoss::SpawnElementalBits(uint32_t element, uint32_t count)
{
    const GHProjectData_ConfigElement& config = BossElementConfig();
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        element < GH_ELEMENT_SLOTS ? config.m_apElementalBitPrefab[element] : nullptr;
    if (!prefab)
    {
        MXWarning(
            "%s",
            element == GH_ELEMENT_GOOP
                ? "GHActorCode_GenericMob::SpawnElementalBits - Goop bit not defined in Global Config.\n"
            : element == GH_ELEMENT_FIRE
                ? "GHActorCode_GenericMob::SpawnElementalBits - Fire bit not defined in Global Config.\n"
            : element == GH_ELEMENT_LIGHTNING
                ? "GHActorCode_GenericMob::SpawnElementalBits - Lighting bit not defined in Global "
                  "Config.\n"
                : "GHActorCode_GenericMob::SpawnElementalBits - Unsupported Element called - seek "
                  "programmer assistance\n");
        return;
    }
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (!world || !m_pPosition)
        return;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // Draws that can never end (a minimum at or above 0.9 of the maximum) fall back to 0.9 of the maximum.
    const float limit = 0.9f * config.m_fBitDistMax;
    const bool drawable = config.m_fBitDistMax > 0.0f && config.m_fBitDistMin < limit;
    for (uint32_t i = 0; i < count; ++i)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = m_pPosition->m_vPosition;
        transform.UpdateTransforms();
        MXActorEntry* bit = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
        if (!bit)
            continue;
        const float angle = random.GetRandom(config.m_fBitAngleMin, config.m_fBitAngleMax) * 0.017453292f;
        float speed = limit;
        if (drawable)
        {
            speed = 0.0f;
            for (int tries = 0; tries < 64; ++tries)
            {
                const float draw = random.GetRandom(config.m_fBitDistMin, config.m_fBitDistMax);
                speed += draw;
                if (!(draw > limit) && draw != 0.0f)
                    break;
            }
        }
        if (auto* weight = bit->GetComponent<GHActorComponent_ForceWeight>())
            weight->Launch(MXVector3(std::cos(angle) * speed, 0.0f, std::sin(angle) * speed), 0.25f);
        if (auto* hazard = bit->GetActorCode<GHActorCode_FireHazard>())
        {
            hazard->m_bCanHitPlayer = false;
            GHMarkHazardParticles(bit);
        }
    }
}

void GHActorCode_GenericBoss::CheckOutOfBoundsKill()
{
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    const MXVector3& p = m_pPosition->m_vPosition;
    if (!world || !GHIsOutsideLevel(*world, p) || IsInState(GHBossState::Die()))
        return;
    m_fHealth = -1.0f;
    MXWarning("Boss %s fell through floor at %f", m_pBody->m_strName.c_str(), static_cast<double>(p.x));
    GoToState(GHBossState::Die());
}

void GHDeclareGenericBossTypes()
{
    GHActorCode_GenericBoss::GetStaticType();
    MXEnumConverter<eGHGenericBossEffects>::Get();
    GHDeclareGenericBossAnimStateCodes();
}
