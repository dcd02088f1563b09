/*
 * Creates projectile actors from shot data, for local shooters and for shots received from other
 * peers. CreateShot spawns at once and queues a copy for the network; Update_PostActorComponents
 * sends the queue; OnNetworkDatagram checks each received entry and spawns it too. Both ways end
 * in SpawnShot, which builds the transform, creates the actor and then fills its trigger, effects
 * and projectile code from the projectile data and the optional shot info. Received shots are not
 * queued again, so they do not travel back. The session pointer, the queue and the budgets per
 * peer are the state shared between these steps.
 */
#include "world/GHWorldCode_ProjectileShots.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"
#include "Geometry/MXMatrix3x3.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcode/GHActorCode_TempAttachment.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHTags.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
// A client's actors are numbered within this many ids of its prefix; the host's below kHostIdLimit.
constexpr uint16_t kGHClientIdBlock = 0x800;
constexpr uint16_t kGHHostIdLimit = 0x4000;

const GHProjectData_ConfigProjectile* GHProjectileConfig()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config ? config->m_pProjectile : nullptr;
}

// The type is compared exactly, so an entry of a type derived from the projectile code does not
// count. Entries without data are passed over.
bool GHPrefabHasProjectileCode(const MXProjectData_Core_Raw_ActorPrefab& prefab)
{
    for (const MXProjectData_Core_Raw_ActorEntryCode* code : prefab.m_apActorCode)
        if (code && code->m_pData && code->m_pDataType == GHActorCode_Projectile::GetReflectedDataType())
            return true;
    return false;
}

bool GHIsFinite(const MXVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The size category of a shot with a shot info, with or without the overdrive part.
int32_t GHShotSizeCategory(const GHWorld_ProjectileShotData& shot, bool withOverdrive)
{
    // Read without a check: callers must have made sure that the shot has a shot info.
    const GHWorld_ProjectileShotInfo& info = *shot.m_pProjectileShotInfo;
    // Charge adds size per tick up to a limit: a base of 1 with 0.5 per tick, 3 ticks charged and
    // a limit of 2 gives 1 + 0.5 * 2 = 2.
    float size = info.m_fShotSizeCategory +
                 info.m_fChargeProjectileSize *
                     std::min(info.m_fCurrentChargeTicks, info.m_fChargeProjectileSizeMaxTicks);
    if (withOverdrive)
        size += shot.m_overdriveData.m_fProjectileSize;
    // The cast drops the fraction towards 0, so 1.9 becomes 1 and -0.5 becomes 0. A value that is
    // not finite has no defined conversion to an integer and counts as 0.
    return std::isfinite(size) ? static_cast<int32_t>(size) : 0;
}
} // namespace

// Turns the projectile data's switches into mask bits through a table. Rows do not exclude each
// other, so a flaming and shocking projectile gets elements 0x4 | 0x8 = 0xC and effects 0x4 | 0x10
// = 0x14.
void GHApplyElementFlags(const GHProjectData_Projectile& data, uint32_t& elementMask, uint32_t& effectMask)
{
    const GHProjectData_ElementDropDown& drop = data.m_elementDropDown;
    struct tRow
    {
        bool m_bSet;
        uint32_t m_ulElement;
        uint32_t m_ulEffect;
    };
    // Each explosion stage has a bit of its own, counted from GH_EXPLOSION_INERT: that stage gives
    // 0x10 and the next value 0x20. A value outside the range gives 0, which switches its row off.
    const uint32_t stage = drop.m_eExplosive >= GH_EXPLOSION_INERT && drop.m_eExplosive <= GH_EXPLOSION_BLAST
                               ? 0x10u << (drop.m_eExplosive - GH_EXPLOSION_INERT)
                               : 0u;
    const tRow rows[] = {{drop.m_bGoopy, 0x2, 0x20},
                         {drop.m_bFlaming, 0x4, 0x4},
                         {drop.m_bShocking, 0x8, 0x10},
                         {drop.m_bProcExplosive, 0x200, 0x8},
                         {stage != 0, stage, 0},
                         {data.m_bGhostly, 0, kGHEffectGhostly},
                         {data.m_bPiercing, 0, kGHEffectPierce},
                         {data.m_bAutoProcPierce, 0x80, kGHEffectPierce},
                         {data.m_bBounce, 0, kGHEffectBounce}};
    // The element mask starts afresh while the effect mask is added to, so element bits set by the
    // caller before this call are lost.
    elementMask = 0;
    for (const tRow& row : rows)
        if (row.m_bSet)
        {
            elementMask |= row.m_ulElement;
            effectMask |= row.m_ulEffect;
        }
}

// Adds to the masks and patterns without clearing them, so it has to come after
// GHApplyElementFlags.
void GHApplyShotUpgrades(const GHWorld_ProjectileShotInfo& info, GHActorCode_Projectile& projectile,
                         GHProjectData_ShotPattern* rising, GHProjectData_ShotPattern* cluster,
                         GHProjectData_ShotPattern* shrapnel)
{
    struct tLook
    {
        uint32_t m_ulUpgrade;
        uint32_t m_ulElement;
        uint32_t m_ulEffect;
    };
    // The element and effect pairs match rows of GHApplyElementFlags: upgrade 0x1 gives the same
    // bits as a flaming projectile, 0x2 as a goopy one, 0x40 as a shocking one and 0x4 as one that
    // procs explosions.
    constexpr tLook looks[] = {{0x1, 0x4, 0x4}, {0x2, 0x2, 0x20}, {0x40, 0x8, 0x10}, {0x4, 0x200, 0x8}};
    for (const tLook& look : looks)
        if (info.m_uiShotUpgradeMask & look.m_ulUpgrade)
        {
            projectile.m_ulElementMask |= look.m_ulElement;
            projectile.m_ulEffectMask |= look.m_ulEffect;
        }
    const std::pair<uint32_t, GHProjectData_ShotPattern*> patterns[] = {
        {0x8, rising}, {0x10, cluster}, {0x20, shrapnel}};
    // A set bit without a pattern adds nothing, so m_apProcPatterns gets no null entry from here.
    for (const auto& [bit, pattern] : patterns)
        if ((info.m_uiShotUpgradeMask & bit) && pattern)
            projectile.m_apProcPatterns.push_back(pattern);
}

// Raises one of two configured factors to the size of the category: with an up scale of 1.5,
// category 2 gives 2.25; with a down scale of 0.5, category -2 gives 0.25. Category 0 or a missing
// config gives 1.
float GHProjectileSizeFactor(int32_t category)
{
    const GHProjectData_ConfigProjectile* config = GHProjectileConfig();
    if (!config || category == 0)
        return 1.0f;
    if (category < 0)
        return std::pow(config->m_fDownScale, static_cast<float>(-category));
    return std::pow(config->m_fUpScale, static_cast<float>(category));
}

float GHProjectileVisualScale(int32_t category, bool unclamped)
{
    const GHProjectData_ConfigProjectile* config = GHProjectileConfig();
    if (!config)
        return 1.0f;
    // Worked out from the category as passed in, before the branch below changes it.
    const float down = category < 0 ? std::pow(config->m_fDownScale, static_cast<float>(-category)) : 1.0f;
    if (!unclamped)
    {
        category -= config->m_iNoSizeMin;
        category = std::max(category, config->m_iNoSizeMin);
        category = std::min(category, config->m_iNoSizeMax);
    }
    return category > 0 ? down * std::pow(config->m_fUpScale, static_cast<float>(category)) : down;
}

MX_IMPLEMENT_TYPE(GHWorldCode_ProjectileShots, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_ProjectileShots, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

// Shots still in the queue are owned here and are deleted unsent. The receiver is unregistered
// first, as the session would otherwise keep a pointer to this object.
GHWorldCode_ProjectileShots::~GHWorldCode_ProjectileShots()
{
    if (m_pSession)
        m_pSession->UnregisterForNetworkDatagram(GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType(),
                                                 this);
    for (GHNetwork_CreateProjectileShot_Entry* entry : m_apQueue)
        delete entry;
}

// Joining the same session twice registers once. A different session replaces the old one, which
// is unregistered before its pointer is overwritten.
void GHWorldCode_ProjectileShots::OnNetworkSessionJoined(MXPlatformNetworkSession* session)
{
    if (!session || session == m_pSession)
        return;
    if (m_pSession)
        m_pSession->UnregisterForNetworkDatagram(GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType(),
                                                 this);
    m_pSession = session;
    session->RegisterForNetworkDatagram(GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType(), this);
}

// A session that is not the registered one is ignored. An ended session is not called any more,
// just forgotten.
void GHWorldCode_ProjectileShots::OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended)
{
    if (session != m_pSession)
        return;
    if (!ended)
        session->UnregisterForNetworkDatagram(GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType(),
                                              this);
    m_pSession = nullptr;
    // The budgets are keyed by the player handles of the session being left.
    m_aShotBudgets.clear();
}

// replicate decides the network mode of the local actor and whether the shot is queued. Peers get
// the shooter as a network id, so a shot without a shooter, or from a purely local one, stays on
// this machine.
MXActorEntry* GHWorldCode_ProjectileShots::CreateShot(MXActorEntry* shooter,
                                                      const GHWorld_ProjectileShotData& shot, bool replicate)
{
    MXActorEntry* projectile =
        SpawnShot(shooter, shot, replicate ? ACTOR_NETWORK_EFFECT_NETWORKED : ACTOR_NETWORK_LOCAL);
    if (m_pSession && replicate && shooter && shooter->m_eNetworkMode != ACTOR_NETWORK_LOCAL)
        m_apQueue.push_back(GHCreateProjectileShotEntry(shooter->m_usNetworkId, shot));
    return projectile;
}

// The lambda is given the queue in batches. Without a session it does nothing with them.
void GHWorldCode_ProjectileShots::SendQueuedShots()
{
    MXPlatformNetworkSession* session = m_pSession;
    GHSendProjectileShotQueue(m_apQueue,
                              [session](const GHNetwork_CreateProjectileShot_P2P& batch)
                              {
                                  if (session)
                                      session->SendDatagram(
                                          nullptr, &batch,
                                          GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType(), 0);
                              });
}

// Tests a received shot and names the first fault found. The order matters: the prefab is
// dereferenced in the third test, so the second has to rule out null first.
bool GHWorldCode_ProjectileShots::IsAcceptable(MXPlatformNetworkPlayerHandle* sender,
                                               const GHNetwork_CreateProjectileShot_Entry& entry)
{
    const GHWorld_ProjectileShotData& shot = entry.m_shotData;
    const char* fault = nullptr;
    if (!GHIsFinite(shot.m_vPosition) || !GHIsFinite(shot.m_vIntendedPath) || !GHIsFinite(shot.m_vVelocity) ||
        !GHIsFinite(shot.m_vSlowNormal) || !std::isfinite(shot.m_fAngle) ||
        !std::isfinite(shot.m_fChokeDistance))
        fault = "a shot with a value that is not a finite number";
    else if (!shot.m_pProjectilePrefab || !shot.m_shotData.GetFiredProjectile())
        fault = "a shot without a projectile";
    // Anything else would stay in the world for good: only a projectile despawns itself.
    else if (!GHPrefabHasProjectileCode(*shot.m_pProjectilePrefab))
        fault = "a shot of a prefab that is no projectile";
    else if (m_pSession && sender)
    {
        // Only the peer that owns the shooting actor may fire from it.
        const uint16_t prefix = m_pSession->GetNetworkIdPrefix(sender);
        // The host, with prefix 0, owns ids below 0x4000, and a client the 0x800 ids from its
        // prefix on: a prefix of 0x4000 covers 0x4000 to 0x47FF. 0xFFFF is refused as a prefix.
        // The id is compared with the prefix before the subtraction, so the difference is not
        // negative.
        const uint16_t id = entry.m_usActorNetworkId;
        const bool owned = prefix == 0 ? id < kGHHostIdLimit
                                       : prefix != 0xFFFF && id >= prefix && id - prefix < kGHClientIdBlock;
        if (!owned)
            fault = "a shot from an actor the peer does not own";
    }
    if (!fault)
        return true;
    if (m_pSession)
        m_pSession->WarnPeer(sender, "projectile shot", std::string("dropped ") + fault);
    else
        MXWarning("Dropped a received projectile shot: %s", fault);
    return false;
}

namespace
{
// A player's shots a second, and as many at once: well above what any weapon with every proc fires, far
// below what a flood of batches would make.
constexpr float kGHShotBudget = 240.0f;
} // namespace

// The queue is sent before the time step is looked at, so waiting shots go out even in an update
// with a step of 0.
void GHWorldCode_ProjectileShots::Update_PostActorComponents(float simDelta)
{
    SendQueuedShots();
    if (!std::isfinite(simDelta) || simDelta <= 0.0f)
        return;
    // Refills at 240 shots a second up to 240: a step of 1/60 s gives back 4 shots, and an empty
    // budget is full again after one second.
    for (auto& [peer, budget] : m_aShotBudgets)
        budget = std::min(kGHShotBudget, budget + simDelta * kGHShotBudget);
}

// Takes one shot from the sender's budget, or returns false when less than one is left. The host's
// shots are not counted.
bool GHWorldCode_ProjectileShots::TakeFromShotBudget(MXPlatformNetworkPlayerHandle* sender)
{
    if (!m_pSession || !sender || sender == m_pSession->GetHostPlayer())
        return true;
    // A sender seen for the first time starts with a full budget; try_emplace leaves an existing
    // one as it is.
    float& budget = m_aShotBudgets.try_emplace(sender, kGHShotBudget).first->second;
    if (budget >= 1.0f)
    {
        budget -= 1.0f;
        return true;
    }
    m_pSession->WarnPeer(sender, "projectile shot rate",
                         MXStringFormat("Peer %s fired shots faster than any weapon does: dropped",
                                        sender->GetName().c_str()));
    return false;
}

void GHWorldCode_ProjectileShots::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                                    MXReflectedDataType* type)
{
    // The type has to be compared before the cast, as object is an untyped pointer.
    if (type != GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType() || !object || !m_pWorld)
        return;
    const auto& batch = *static_cast<const GHNetwork_CreateProjectileShot_P2P*>(object);
    // An oversized batch is dropped whole, while a bad entry in an accepted batch is skipped
    // alone.
    if (batch.m_apRequests.size() > GHNetwork_CreateProjectileShot_P2P::kMaxEntries)
    {
        if (m_pSession)
            m_pSession->WarnPeer(sender, "projectile shot", "dropped a batch of more than 16 shots");
        return;
    }
    for (const GHNetwork_CreateProjectileShot_Entry* entry : batch.m_apRequests)
    {
        // The checks run from left to right, so a shot that IsAcceptable refuses does not use up
        // budget.
        if (!entry || !IsAcceptable(sender, *entry) || !TakeFromShotBudget(sender))
            continue;
        // The shooter may not exist on this machine; SpawnShot takes null and then sets no owner
        // and plays no muzzle flash.
        SpawnShot(m_pWorld->GetActorByNetworkId(entry->m_usActorNetworkId), entry->m_shotData,
                  ACTOR_NETWORK_EFFECT_LOCAL);
    }
}

// Creates a second actor that trails a large projectile, parented to it at AT_Center. The shot
// must have a shot info, because its size is read before anything else is tested; SpawnShot calls
// this for modifiable shots, which have one.
void GHWorldCode_ProjectileShots::SpawnWake(GHActorCode_Projectile& projectile,
                                            const GHWorld_ProjectileShotData& shot, int32_t networkMode)
{
    const GHProjectData_ConfigProjectile* config = GHProjectileConfig();
    // The overdrive part is left out, so overdrive alone does not bring a shot to the size at
    // which the wake starts.
    const int32_t size = GHShotSizeCategory(shot, false);
    if (!projectile.m_pWakePrefab || !config || size < config->m_iStartSecondParticle || !m_pWorld)
        return;
    float scale = GHProjectileSizeFactor(size);
    // A negative scale on all three axes mirrors the wake.
    if (shot.m_bMirrored)
        scale = -scale;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = shot.m_vPosition;
    transform.m_LocalTransform->m_vScale = MXVector3(scale, scale, scale);
    transform.UpdateTransforms();
    MXActorEntry* wake =
        m_pWorld->CreateActor(projectile.m_pWakePrefab, &transform, nullptr, false, &networkMode, false);
    if (!wake)
        return;
    wake->SetParent(projectile.GetActorEntry(), MXAttachmentSlotTemplate::FindByName("AT_Center"), nullptr,
                    true, nullptr);
    if (auto* attachment = wake->GetActorCode<GHActorCode_TempAttachment>())
        attachment->SetParentActor(projectile.GetActorEntry());
    projectile.PlayWakeElementEffects(wake, scale);
}

// Creates the actor first and then overwrites the settings it starts with. Without a prefab,
// projectile data or a world it returns null, and so it does when the actor cannot be created. The
// shooter may be null.
MXActorEntry* GHWorldCode_ProjectileShots::SpawnShot(MXActorEntry* shooter,
                                                     const GHWorld_ProjectileShotData& shot,
                                                     int32_t networkMode)
{
    GHProjectData_Projectile* data = shot.m_shotData.GetFiredProjectile();
    if (!shot.m_pProjectilePrefab || !data || !m_pWorld)
        return nullptr;
    const GHWorld_ProjectileShotInfo* info = shot.m_pProjectileShotInfo;
    // Shot info changes size, force, masks and patterns just for shots that pass all four tests.
    // As info is one of them, the code under modifiable may dereference it unchecked.
    const bool modifiable = info && shot.m_bUsePlayer && data->m_bOkToModify && info->m_bOrdinary;
    const int32_t size = modifiable ? GHShotSizeCategory(shot, true) : 0;

    // The height part of the path is dropped, so the projectile is turned within the XZ plane,
    // while the flight direction further down keeps the full path.
    MXVector3 axis(shot.m_vIntendedPath.x, 0.0f, shot.m_vIntendedPath.z);
    // A shot not using the player that is slower than 5 takes the given normal as its axis,
    // provided that its length is 1 to within 0.00001. A zero normal fails this and leaves the
    // path in use.
    if (!shot.m_bUsePlayer && data->GetClampedSpeed() < 5.0f &&
        std::fabs(shot.m_vSlowNormal.Length() - 1.0f) <= 1e-5f)
        axis = shot.m_vSlowNormal;
    MXMatrix3x3 basis;
    basis.SetFromXAxisAndUp(axis, MXVector3(0.0f, 0.0f, 1.0f));

    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = shot.m_vPosition;
    // Mirroring and size share one factor: a mirrored shot with a visual scale of 1.5 gets -1.5 on
    // each axis.
    float scale = shot.m_bMirrored && data->m_bMirrorInvertsGeometry ? -1.0f : 1.0f;
    if (modifiable)
        scale *= GHProjectileVisualScale(size, false);
    transform.m_LocalTransform->m_vScale = MXVector3(scale, scale, scale);
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    basis.GetYawPitchRollDegrees(yaw, pitch, roll);
    transform.m_LocalTransform->m_vYPR = MXVector3(yaw, pitch, roll);
    transform.UpdateTransforms();
    MXActorEntry* projectile =
        m_pWorld->CreateActor(shot.m_pProjectilePrefab, &transform, nullptr, false, &networkMode, false);
    if (!projectile)
        return nullptr;

    // A modifiable shot's size scales its radius; without a radius of its own, the configured multiplier.
    float hitRadius = data->m_fRadius;
    // With an up scale of 1.5 and category 1, a radius of 2 becomes 3. With no radius and a
    // multiplier of 0.4 the result is 1.5 * 0.4 = 0.6.
    if (modifiable)
    {
        const GHProjectData_ConfigProjectile* config = GHProjectileConfig();
        hitRadius = data->m_fRadius > 0.0f
                        ? data->m_fRadius * GHProjectileSizeFactor(size)
                        : GHProjectileSizeFactor(size) * (config ? config->m_fShotHitRadiusMultiplier : 0.0f);
    }
    auto* trigger = projectile->GetComponent<MXActorComponent_TriggerShape>();
    auto* effects = projectile->GetComponent<MXActorComponent_Effects>();
    auto* particles = projectile->GetComponent<MXActorComponent_ParticleShape>();
    // A shot that mobs' damage receivers do not take is a player's: it glows as one.
    const MXProjectData_ContactTag* mobReceiver = GHGetContactTag(GH_TAG_RECEIVE_MOB_PROJECTILE_DAMAGE);
    // If the tag itself cannot be found, the shot glows as a player's too.
    if (trigger && !(mobReceiver && trigger->HasContactTag(mobReceiver)))
    {
        if (effects)
            effects->SetParticleCustomValue0(1.0f, true);
        if (particles)
            particles->SetEffectCustomValues(1.0f, 0.0f, 0.0f, 0.0f);
    }
    if (data->m_pMeshShape)
        if (auto* mesh = projectile->GetComponent<MXActorComponent_MeshShape>())
            mesh->SetMesh(data->m_pMeshShape, 255);
    if (data->m_pParticleShape && particles)
        particles->SetParticleSystem(data->m_pParticleShape);
    std::vector<MXActorEntry*> within;
    if (trigger)
    {
        // Equal x bounds mean that the data has no box, and the trigger becomes a sphere of the
        // hit radius. The other two axes are not looked at.
        if (data->m_vTriggerMax.x == data->m_vTriggerMin.x)
            trigger->SetTriggerRadius(hitRadius);
        else
            trigger->SetTriggerBox(MXAABB(data->m_vTriggerMin, data->m_vTriggerMax));
        // Asked for after the trigger has its final shape; the actors found are given to the
        // projectile code below as ones to ignore.
        if (const MXProjectData_ContactTag* tag = GHGetContactTag(GH_TAG_IGNORE_FROM_WITHIN))
            MXActorComponent_TriggerShape::GetActorsOverlappingTrigger(tag, trigger, within);
    }
    if (effects)
    {
        for (MXProjectData_Core_Raw_EffectBank_Ref* bank : data->m_apEffectBanks)
        {
            // Banks are compared by the bank they refer to, so a second reference to the same bank
            // is not added. A null entry counts as held and is thereby skipped.
            const bool held =
                !bank || std::any_of(effects->m_apEffectBanks.begin(), effects->m_apEffectBanks.end(),
                                     [bank](const MXProjectData_Core_Raw_EffectBank_Ref* own)
                                     { return own && own->m_pBank == bank->m_pBank; });
            if (!held)
                effects->AddEffectBank(bank);
        }
        if (const MXProjectData_Core_Raw_Effect* fire =
                GHGetProjectileEffect(GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE))
            effects->PlayEffectAtPosition(shot.m_vPosition, fire, MXMatrix3x3(), true);
    }

    auto* code = projectile->GetActorCode<GHActorCode_Projectile>();
    if (code)
    {
        // Stays null for a shot that flies free. When a projectile fires an attached shot, the
        // data chooses between that projectile and its owner as the parent.
        MXActorEntry* parent = nullptr;
        if (data->m_bStaysAttachedToParent && shooter)
        {
            auto* parentShot = shooter->GetActorCode<GHActorCode_Projectile>();
            parent = data->m_bParentIsOriginalShooter && parentShot ? parentShot->m_pOwner : shooter;
        }
        code->AttachToParent(parent);
        if (modifiable)
            code->m_fVisualScale = GHProjectileVisualScale(size, false);
        code->m_fHitRadius = hitRadius;
        code->m_pData = data;
        code->m_bOverdrive = shot.m_bOverdrive;
        code->m_vFlightDirection = shot.m_vIntendedPath;
        code->m_pShotPattern = shot.m_pShotPattern;
        code->m_bMirrored = shot.m_bMirrored;
        code->m_bMirrorOnStart = (shot.m_bMirrored && shot.m_bIsInitial) || shot.m_bInitialMirror;
        code->m_bInitial = shot.m_bIsInitial;
        code->m_fRagdollForce = data->m_fRagdollForce;
        for (MXActorEntry* actor : within)
            code->AddIgnoreFromWithin(actor);
        // The events are copied by value into a cleared list, so the projectile ends up with just
        // those of its data.
        code->m_aEvents.clear();
        for (const GHProjectData_ProjectileEvent* event : data->m_apEvents)
            if (event)
                code->m_aEvents.push_back(*event);
        // A shot that passes walls or bodies is drawn over them.
        if ((data->m_bGhostly || data->m_bPiercing) && particles)
            particles->SetEffectDrawOnTop(true);
        // Has to come before the shot info's bits are added below, because it resets the element
        // mask.
        GHApplyElementFlags(*data, code->m_ulElementMask, code->m_ulEffectMask);
        code->m_bIsPlayer = shot.m_bIsPlayer;
        code->SetShotInfo(info);
        code->m_OverdriveBonus = shot.m_overdriveData;
        code->m_fSpeed = data->GetClampedSpeed();
        // The choke distance is taken off the range before any charge or multiplier: a range of 50
        // with a choke distance of 2 starts from 48.
        code->m_fRange = data->m_fRange - shot.m_fChokeDistance;
        if (info)
        {
            // Charge counts for any shot with a shot info, modifiable or not. Each bonus has its
            // own tick limit: speed 30 with 2 per tick, 8 ticks charged and a limit of 5 gives 40.
            code->m_fSpeed += info->m_fChargeProjectileSpeed *
                              std::min(info->m_fCurrentChargeTicks, info->m_fChargeProjectileSpeedMaxTicks);
            code->m_fRange +=
                info->m_fChargeRange * std::min(info->m_fCurrentChargeTicks, info->m_fChargeRangeMaxTicks);
        }
        code->m_fForceValue = data->m_fForceValue;
        code->m_iForceClass = data->m_eForceClass;
        // The muzzle flash on the hero's weapon (none while it shows no weapon), else on the shooting mob.
        MXActorEntry* flashActor = nullptr;
        // A hero without a weapon actor gives null here, and the mob branch is not tried for him.
        if (auto* hero = shooter ? shooter->GetActorCode<GHActorCode_Hero>() : nullptr)
            flashActor = hero->GetEquipment() ? hero->GetEquipment()->GetWeaponActor() : nullptr;
        else if (auto* mob = shooter ? shooter->GetActorCode<GHActorCode_GenericMob>() : nullptr)
            flashActor = mob->GetActorEntry();
        if (auto* flashOn = flashActor ? flashActor->GetComponent<MXActorComponent_Effects>() : nullptr)
            if (const MXProjectData_Core_Raw_Effect* flash =
                    GHGetProjectileEffect(GH_PROJECTILEEFFECT_SHOTPATTERN_MUZZLEFLASH))
                flashOn->PlayEffect(flash, false, 1.0f, 0.0f, false, true, false);
        if (modifiable)
        {
            code->m_apProcPatterns.insert(code->m_apProcPatterns.end(), info->m_apProcShotPatterns.begin(),
                                          info->m_apProcShotPatterns.end());
            // The multipliers act on the charged values: a speed of 30 plus 10 from charge, times
            // 1.5, is 60.
            code->m_fSpeed *= info->m_fSpeed;
            code->m_fRange *= info->m_fRange * info->m_fPerkRangeMod;
            code->m_ulEffectMask |= info->m_ulEffectMask;
            // Replaces the class and force value set from the data alone a few lines above.
            code->m_iForceClass =
                GHGetCombinedForceClass(info->m_eForceClass, data->m_eForceClass, shot.m_overdriveData);
            code->m_fForceValue =
                info->m_fForceValue * shot.m_overdriveData.m_fForceValue * data->m_fForceValue;
            code->m_ulElementMask |= info->m_ulElementMask;
            if (shot.m_overdriveData.m_bPiercing)
                code->m_ulElementMask |= 0x80;
            if (shot.m_bIsPlayer)
                GHApplyShotUpgrades(*info, *code, shot.m_pShotPatternRising, shot.m_pShotPatternCluster,
                                    shot.m_pShotPatternShrapnel);
            SpawnWake(*code, shot, networkMode);
        }
        else if (shot.m_bOverdrive && code->m_iForceClass + 1 < 7)
            ++code->m_iForceClass;
        // The shooting actor owns the shot; a projectile's shot belongs to that projectile's owner.
        if (shooter)
        {
            // Taking the parent projectile's owner keeps a chain of shots tied to the first
            // shooter and not to a projectile that may be gone soon.
            auto* parentShot = shooter->GetActorCode<GHActorCode_Projectile>();
            code->SetOwner(parentShot ? parentShot->m_pOwner : shooter);
        }
        // The speed test also guards the division by the old speed below.
        if (shot.m_vVelocity.LengthSquared() != 0.0f && code->m_fSpeed != 0.0f)
        {
            const GHProjectData_ConfigProjectile* config = GHProjectileConfig();
            const float extra = shot.m_vVelocity.Length();
            const float old = code->m_fSpeed;
            // The speed is capped while the range grows with the uncapped sum: speed 40, extra 10
            // and a maximum of 45 give speed 45, and a range of 100 becomes 100 / 40 * 50 = 125.
            code->m_fSpeed = std::min(extra + old, config ? config->m_fMaxProjectileSpeed : extra + old);
            code->m_fRange = code->m_fRange / old * (extra + old);
            code->m_vExtraVelocity = shot.m_vVelocity;
        }
    }

    // A projectile that fires patterns of its own carries the parent shot's statistics and bonus.
    if (auto* own = projectile->GetComponent<GHActorComponent_ProjectileShooter>())
    {
        // Passed on even when null. The player flag and the bonus are then left as the component
        // has them.
        own->SetShotInfo(info);
        if (info)
        {
            own->m_bIsPlayer = shot.m_bIsPlayer;
            own->m_OverdriveBonus = shot.m_overdriveData;
        }
        own->m_bUseOwnOverdrive = info && shot.m_bOverdrive;
    }
    return projectile;
}
