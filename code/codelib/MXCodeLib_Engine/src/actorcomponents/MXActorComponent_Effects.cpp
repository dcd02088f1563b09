/*
 * Spawns the actors that show an actor's effects and tracks them until they end. Each effect bank
 * has a map at the same index in m_aRunningEffects, from effect to a record listing its actors.
 * PlayEffect fills the record and SpawnEffectInstance reuses a parked actor or creates one; both
 * ways lead to AdoptSpawnedActor, which finds the record through m_pSpawningInstance. Stopping or
 * timing out parks an actor or ends it, while releasing lets it play out untracked. Calls made
 * with the network flag are also queued at the dispatcher.
 */
#include "actorcomponents/MXActorComponent_Effects.h"

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXTransformSpace.h"
#include "Particles/MXParticleEffect.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXSkinnedMeshResult.h"
#include "actor/MXActorEntry.h"
#include "actorcodes/MXActorCode_Effect.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "process/MXCachedXRefLookup.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkRecords.h"
#include "worldcomponents/MXWorldCode_NetworkEffectDispatcher.h"
#include "worldcomponents/MXWorldComponent_Camera.h"
#include "worldcomponents/MXWorldComponent_ForceFeedback.h"

#include "codelib/MXVisitCopy.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

// Each value before the count needs its own AddString line in the table below, which is how the
// lookup finds its resource.
enum eMXEffectPrefabs : uint32_t
{
    EFFECT_PREFAB_DEFAULT_PARTICLE = 0,
    EFFECT_PREFAB_COUNT = 1,
};

template <> struct MXEnumDeclaration<eMXEffectPrefabs>
{
    static constexpr int32_t kCount = EFFECT_PREFAB_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(EFFECT_PREFAB_DEFAULT_PARTICLE, "effects\\default_particle");
    }
};

// Stands in for phases that name no prefab. The result can be null, and both spawning paths check
// for that.
MXProjectData_Core_Raw_ActorPrefab* MXGetDefaultEffectPrefab()
{
    return static_cast<MXProjectData_Core_Raw_ActorPrefab*>(MXCachedXRefLookup::GetInstance()->Lookup(
        &MXEnumConverter<eMXEffectPrefabs>::Get(), MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(),
        EFFECT_PREFAB_DEFAULT_PARTICLE));
}

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_Effects)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_Effects, declaration)
{
    using tClass = MXActorComponent_Effects;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_effects");
    MX_MEMBER(declaration, m_apEffectBanks);
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pMeshShape, "m_pMeshShape", MXActorComponent_MeshShape::GetReflectedDataType())
        .HiddenXRef();
}

namespace
{
// Null at any step, be it the actor, its particle shape or the particle effect, gives null, so
// callers need one check only.
MXParticleEffect* EffectsComponentParticlesOf(MXActorEntry* actor)
{
    auto* shape = actor ? actor->GetComponent<MXActorComponent_ParticleShape>() : nullptr;
    return shape ? shape->GetParticleEffect() : nullptr;
}

// Needs a record whose m_pTemplate is set and has a phase at m_iPhase; nothing is checked here.
const MXProjectData_Core_Raw_EffectPhase&
EffectsComponentPhaseOf(const MXActorComponent_Effects::tRunningEffect& run)
{
    return run.m_pTemplate->m_pEffectPhase[run.m_iPhase];
}

} // namespace

// Actors go first, running ones and then parked ones, while the world pointer can still be reached
// through the actor entry. The bank references follow, since the running records refer to entries
// of their banks.
MXActorComponent_Effects::~MXActorComponent_Effects()
{
    for (tRunningMap& map : m_aRunningEffects)
        ClearRunningEffects(map);
    m_aRunningEffects.clear();
    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    // The list is emptied before the walk, so nothing called on the way can edit the vector being
    // iterated.
    for (MXActorEntry* actor : std::exchange(m_apParkedActors, {}))
    {
        // Cut loose before its destruction is queued, so the actor does not call back into a
        // component that is gone by then.
        Disown(actor);
        if (MXWorld* target = world ? world : actor->m_pWorld)
            target->QueueActorDestruction(actor);
    }
    // References passed to AddEffectBank belong to the caller and are left alone; the rest are
    // owned here.
    for (MXProjectData_Core_Raw_EffectBank_Ref* ref : m_apEffectBanks)
        if (std::find(m_apAddedBankRefs.begin(), m_apAddedBankRefs.end(), ref) == m_apAddedBankRefs.end())
            delete ref;
    // RemoveEffectBank set these aside instead of deleting them, so this is where they end.
    for (MXProjectData_Core_Raw_EffectBank_Ref* ref : m_apRemovedDataBankRefs)
        delete ref;
}

// Fills only the pointers that are still null. Without a world there is no dispatcher, and calls
// with the network flag then act locally only.
void MXActorComponent_Effects::Init(MXProjectData_Core_Raw_ActorComponent*,
                                    MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                    MXProjectData_Core_Raw_MXObjectTransform*)
{
    if (m_pActorEntry)
    {
        if (!m_pPositionComponent)
            m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        if (!m_pMeshShape)
            m_pMeshShape = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
        if (m_pActorEntry->m_pWorld)
            m_pNetworkDispatcher = static_cast<MXWorldCode_NetworkEffectDispatcher*>(
                m_pActorEntry->m_pWorld->GetWorldCode(*MXWorldCode_NetworkEffectDispatcher::GetStaticType()));
    }
    ResizeRunningEffects();
}

// Bank and offset go into two lists at the same index, so a null reference must be left out of
// both.
void MXActorComponent_Effects::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    for (const MXProjectData_Core_Raw_EffectBank_Ref* ref : m_apEffectBanks)
    {
        if (!ref)
            continue;
        record.m_apEffectBanks.push_back(ref->m_pBank);
        record.m_avEffectOffsets.push_back(ref->m_vOffset);
    }
}

void MXActorComponent_Effects::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    // The references are the component's own, like those of its data; a bank the peer named but we
    // lack stays a null reference that plays nothing.
    for (size_t i = 0; i < record.m_apEffectBanks.size(); ++i)
    {
        auto* ref = new MXProjectData_Core_Raw_EffectBank_Ref();
        ref->m_pBank = record.m_apEffectBanks[i];
        // A missing offset counts as the default one, and an offset with an infinite or NaN
        // component is dropped, so that it cannot spread into the positions of spawned actors.
        const MXVector3 offset =
            i < record.m_avEffectOffsets.size() ? record.m_avEffectOffsets[i] : MXVector3();
        if (std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z))
            ref->m_vOffset = offset;
        m_apEffectBanks.push_back(ref);
    }
    if (m_pActorEntry && !m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    ResizeRunningEffects();
}

// Keeps one map per bank. A resize adds or cuts at the end only, so code that removes a bank from
// the middle must erase the map at that index itself.
void MXActorComponent_Effects::ResizeRunningEffects()
{
    m_aRunningEffects.resize(m_apEffectBanks.size());
}

// Offers three ways to play. A restart ends the running actors and starts anew; an additive play
// adds further actors to the same record; a plain play resumes what is paused and starts the
// effect only in banks where it has no record yet.
void MXActorComponent_Effects::PlayEffect(const MXProjectData_Core_Raw_Effect* effect, bool restart,
                                          float scale, float customValue, bool additive, bool network,
                                          bool timed)
{
    if (!effect)
        return;
    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    // While network ids are scarce the whole call is dropped, and a restart does not stop the
    // running effect either.
    if (world && world->IsNetworkIdSpaceLow())
        return;
    bool forced = false;
    if (restart)
    {
        // Not sent as a stop of its own, because the play message queued at the end carries the
        // restart flag.
        StopEffect(effect, true, false);
        forced = true;
    }
    else if (additive)
        forced = true;
    else
        PauseEffect(effect, false, network, 0.0f);

    // Checks both sizes, as the index is used in both lists.
    for (std::size_t i = 0; i < m_apEffectBanks.size() && i < m_aRunningEffects.size(); ++i)
    {
        MXProjectData_Core_Raw_EffectBank_Ref* ref = m_apEffectBanks[i];
        if (!ref || !ref->m_pBank)
            continue;
        const MXVector3 bankOffset = ref->m_vOffset;
        for (MXProjectData_Core_Raw_EffectInstance* entry : ref->m_pBank->m_apEffects)
        {
            if (!entry || entry->m_pEffect != effect)
                continue;
            tRunningMap& map = m_aRunningEffects[i];
            auto it = map.find(effect);
            // In a plain play this also passes over a second entry of the same effect in one bank,
            // as the first has just made the record.
            if (it != map.end() && !forced)
                continue;
            // A spare map node brings along its record and the storage of its actor list, so a
            // repeated play needs no new allocation for them. Its key is rewritten while the node
            // is outside any map.
            if (it == map.end() && !m_aSpareEntries.empty())
            {
                tRunningMap::node_type spare = std::move(m_aSpareEntries.back());
                m_aSpareEntries.pop_back();
                spare.key() = effect;
                it = map.insert(std::move(spare)).position;
            }
            else if (it == map.end())
                it = map.emplace(effect, std::make_unique<tRunningEffect>()).first;
            tRunningEffect& run = *it->second;
            // A reused record still holds the values of its last play, so each of these fields is
            // set again.
            run.m_iPhase = 0;
            run.m_pTemplate = entry;
            run.m_bRestart = restart;
            run.m_fScale = scale;
            run.m_fCustomValue = customValue;
            run.m_bAdditive = additive;
            run.m_bNetworked = network;
            const MXProjectData_Core_Raw_EffectPhase& phase = EffectsComponentPhaseOf(run);
            // Update counts down only from a value above zero. A timed play with a timeout of 2.5
            // gets 2.5; an untimed play or a negative timeout gets 0 and is not ended by the
            // countdown.
            run.m_fRemainingTime = timed && phase.m_fTimeout >= 0.0f ? phase.m_fTimeout : 0.0f;
            // AdoptSpawnedActor reads this flag during the spawn, so it must be set before and
            // cleared after.
            m_bSpawnAdditive = additive;
            SpawnEffectInstance(run, scale, customValue, additive, network, bankOffset);
            m_bSpawnAdditive = false;
            if (phase.m_pCameraShake && world)
                if (auto* camera = static_cast<MXWorldComponent_Camera*>(
                        world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType())))
                    camera->PlayShake(phase.m_pCameraShake);
        }
    }
    // Queued once per call, however many banks held the effect.
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueuePlayEffect(m_pActorEntry, effect, restart, scale, customValue, additive);
}

// Makes one actor for the record, from the parked ones if possible. During the call
// m_pSpawningInstance names the record, which is how the adopted actor finds its list.
void MXActorComponent_Effects::SpawnEffectInstance(tRunningEffect& instance, float scale, float customValue,
                                                   bool additive, bool networked, const MXVector3& bankOffset)
{
    // A record that still has actors is not doubled unless the play is additive.
    if (!additive && !instance.m_apEffectActors.empty())
        return;
    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    if (!world)
        return;
    // Zero in the call means no value of its own, so the component's value takes its place: a call
    // with 0 and a stored 0.5 spawns with 0.5.
    if (customValue == 0.0f && m_fParticleCustomValue0 != 0.0f)
        customValue = m_fParticleCustomValue0;
    const MXProjectData_Core_Raw_EffectPhase& phase = EffectsComponentPhaseOf(instance);
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        phase.m_pPrefab ? phase.m_pPrefab : MXGetDefaultEffectPrefab();
    if (!prefab)
        return;
    const int32_t mode = networked ? ACTOR_NETWORK_EFFECT_NETWORKED : ACTOR_NETWORK_EFFECT_LOCAL;
    // The former value is put back afterwards, so a spawn that happens inside another one does not
    // lose the outer record.
    tRunningEffect* const previous = m_pSpawningInstance;
    m_pSpawningInstance = &instance;

    // A parked actor is placed where a new one would stand and starts over.
    MXActorEntry* root = m_pPositionComponent ? TakeParkedActor(prefab, phase.m_pParticleShape) : nullptr;
    // Reuse skips CreateActor, so placing, waking and adopting are done by hand. The destroy
    // callback is still registered from the first spawn, as parking does not remove it.
    if (root)
    {
        const MXVector3 position =
            m_pPositionComponent->m_vPosition + bankOffset + instance.m_pTemplate->m_vWorldOffset;
        if (auto* place = root->GetComponent<MXActorComponent_Object3D>())
        {
            place->m_vPosition = position;
            place->m_mRotation = m_pPositionComponent->m_mRotation;
            place->m_vScale = MXVector3(scale, scale, scale);
        }
        root->SetPosition(position, true);
        root->m_eNetworkMode = mode;
        // Code and particle shape are used without a check because ParkActor accepts only actors
        // that have both.
        root->GetActorCode<MXActorCode_Effect>()->SetParked(false);
        root->GetComponent<MXActorComponent_ParticleShape>()->SetParked(false);
        AdoptSpawnedActor(root);
    }
    else
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        if (m_pPositionComponent)
        {
            MXTransformSpace& local = *transform.m_LocalTransform;
            local.m_vPosition =
                m_pPositionComponent->m_vPosition + bankOffset + instance.m_pTemplate->m_vWorldOffset;
            local.m_vScale = MXVector3(scale, scale, scale);
            local.m_vYPR = MXVector3(0.0f, 0.0f, 0.0f);
            transform.UpdateTransforms();
            // The rotation is written into the world transform as a matrix, after
            // UpdateTransforms, so it needs no conversion into angles.
            MXTransformSpace& placed = *transform.m_WorldTransform;
            placed.m_mRigid.SetMatrix3x3(m_pPositionComponent->m_mRotation);
            MXMatrix4x4 scaling;
            scaling[0][0] = scaling[1][1] = scaling[2][2] = scale;
            // The product holds rotation and scale; the position is set on its own afterwards and
            // so is not scaled.
            placed.m_mScaled = scaling * placed.m_mRigid;
            placed.m_mScaled.SetTranslation(placed.m_vPosition);
        }
        // Passing this component makes the new actor arrive in OnActorCreated while
        // m_pSpawningInstance is still set.
        root = world->CreateActor(prefab, &transform, this, false, &mode, false);
    }
    m_pSpawningInstance = previous;

    // Done after adoption, which is where the particle system is set. A custom value of zero or
    // less is passed on only if the component's second value is not zero.
    if (customValue > 0.0f || m_fParticleCustomValue1 != 0.0f)
        if (auto* shape = root ? root->GetComponent<MXActorComponent_ParticleShape>() : nullptr)
            shape->SetEffectCustomValues(customValue, m_fParticleCustomValue1, 0.0f, 0.0f);
}

// Actors that appear outside a spawn of this component are ignored. The callback is registered
// here and not in AdoptSpawnedActor, because a reused actor passes through there again with its
// registration intact.
void MXActorComponent_Effects::OnActorCreated(MXActorEntry* actor)
{
    if (!m_pSpawningInstance || !actor)
        return;
    actor->AddDestroyCallback(this);
    AdoptSpawnedActor(actor);
}

// Shared last step for new and reused actors: lists the actor in its record, then attaches and
// equips it as the entry and its phase ask. Must run while m_pSpawningInstance is set.
void MXActorComponent_Effects::AdoptSpawnedActor(MXActorEntry* actor)
{
    m_pSpawningInstance->m_apEffectActors.push_back(actor);
    const MXProjectData_Core_Raw_EffectInstance& entry = *m_pSpawningInstance->m_pTemplate;
    const MXProjectData_Core_Raw_EffectPhase& phase = EffectsComponentPhaseOf(*m_pSpawningInstance);

    // The same slot serves as parent and child side, with the entry's offset as the local
    // translation.
    if (entry.m_pAttachment && m_pActorEntry)
    {
        MXMatrix4x4 local;
        local.SetTranslation(entry.m_vWorldOffset);
        actor->SetParent(m_pActorEntry, entry.m_pAttachment, entry.m_pAttachment, true, &local);
    }
    auto* shape = actor->GetComponent<MXActorComponent_ParticleShape>();
    if (phase.m_pParticleShape && shape)
    {
        shape->SetParticleSystem(phase.m_pParticleShape);
        // An update without elapsed time comes before the particle effect is fetched below, so
        // that the fetch follows the change of system.
        shape->Update(0.0f);
        // Effects on an actor with a mesh are given its network id and skinned mesh result;
        // without a pawn the result is set to null.
        if (m_pMeshShape)
        {
            shape->SetSkinActorId(m_pActorEntry ? m_pActorEntry->m_usNetworkId : MXActorEntry::kNoNetworkId);
            MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape->GetPawn();
            if (MXParticleEffect* particles = shape->GetParticleEffect())
                particles->SetSkinnedMeshResult(
                    pawn ? static_cast<MXSkinnedMeshResult*>(pawn->m_pSkinnedMeshResult.get()) : nullptr);
        }
    }
    auto* sound = actor->GetComponent<MXActorComponent_SoundSource3D>();
    if (phase.m_pSoundSample && sound)
        sound->SetSound(phase.m_pSoundSample);
    auto* code = actor->GetActorCode<MXActorCode_Effect>();
    // An additive play gets its end at the start: the effect code is handed the phase's timeout
    // instead of the record counting it down for this actor alone.
    if (m_bSpawnAdditive && code)
        code->Stop(phase.m_fTimeout, false);
    // Set after that stop: an actor ended before it was listed in its world is not kept.
    if (code && !actor->m_bDestructionQueued)
        code->m_pKeeper = this;
}

// A parked actor fits only if both prefab and particle system are the same. It leaves the parked
// list here, so the caller must enter it in a record or it would no longer be tracked.
MXActorEntry* MXActorComponent_Effects::TakeParkedActor(const MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                        const MXProjectData_Core_Raw_ParticleSystem* system)
{
    // A phase without a particle system does not reuse actors.
    if (!system)
        return nullptr;
    for (auto it = m_apParkedActors.begin(); it != m_apParkedActors.end(); ++it)
    {
        MXActorEntry* actor = *it;
        if (actor->m_pPrefab != prefab ||
            actor->GetComponent<MXActorComponent_ParticleShape>()->GetParticleSystem() != system)
            continue;
        m_apParkedActors.erase(it);
        return actor;
    }
    return nullptr;
}

// Sets an ended actor aside for a later play instead of destroying it. A false result means that
// nothing was changed and the caller has to end the actor itself. The size limit bounds how many
// idle actors the component holds.
bool MXActorComponent_Effects::ParkActor(MXActorEntry* actor)
{
    // An attached actor is not kept: its end may come while the world walks its hierarchy.
    if (!actor || !m_pActorEntry || m_pActorEntry->m_bDestructionQueued || actor->m_bDestructionQueued ||
        actor->m_pWorld != m_pActorEntry->m_pWorld || actor->IsReplica() || actor->m_bNoUpdateRegion ||
        actor->m_pParent || !actor->m_apChildEntries.empty() || m_apParkedActors.size() >= kMaxParkedActors)
        return false;
    // The keeper must be this component, which Disown undoes, so an actor that was let go cannot
    // come back. Actors with a sound source are turned down as well.
    auto* code = actor->GetActorCode<MXActorCode_Effect>();
    auto* shape = actor->GetComponent<MXActorComponent_ParticleShape>();
    if (!code || code->m_pKeeper != this || !shape || !shape->GetParticleEffect() ||
        !shape->GetParticleSystem() || actor->GetComponent<MXActorComponent_SoundSource3D>())
        return false;
    if (code->IsParked())
        return true;
    // Leaves all records before entering the parked list, so an actor is not running and parked at
    // once.
    for (tRunningMap& map : m_aRunningEffects)
        for (auto& [key, run] : map)
            std::erase(run->m_apEffectActors, actor);
    code->SetParked(true);
    shape->SetParked(true);
    m_apParkedActors.push_back(actor);
    return true;
}

// Ends both ways in which the actor refers back to this component. The actor stays in whatever
// list holds it, so callers must take it out themselves; a keeper other than this component is
// left alone.
void MXActorComponent_Effects::Disown(MXActorEntry* actor)
{
    actor->RemoveDestroyCallback(this);
    if (auto* code = actor->GetActorCode<MXActorCode_Effect>(); code && code->m_pKeeper == this)
        code->m_pKeeper = nullptr;
}

// Plays an effect at a fixed place without tracking it. Each matching bank entry spawns through a
// temporary record, and the actors are then handed over to their own effect code.
void MXActorComponent_Effects::PlayEffectAtPosition(const MXVector3& position,
                                                    const MXProjectData_Core_Raw_Effect* effect,
                                                    const MXMatrix3x3& orientation, bool network)
{
    if (!effect)
        return;
    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    if (!world)
        return;
    for (MXProjectData_Core_Raw_EffectBank_Ref* ref : m_apEffectBanks)
    {
        if (!ref || !ref->m_pBank)
            continue;
        for (MXProjectData_Core_Raw_EffectInstance* entry : ref->m_pBank->m_apEffects)
        {
            if (!entry || entry->m_pEffect != effect)
                continue;
            // Lives only for this pass of the loop, so m_pSpawningInstance must stop pointing to
            // it before the pass ends.
            tRunningEffect temporary;
            temporary.m_pTemplate = entry;
            const MXProjectData_Core_Raw_EffectPhase& phase = EffectsComponentPhaseOf(temporary);
            MXProjectData_Core_Raw_ActorPrefab* prefab =
                phase.m_pPrefab ? phase.m_pPrefab : MXGetDefaultEffectPrefab();
            if (!prefab)
                continue;
            if (phase.m_pCameraShake)
                if (auto* camera = static_cast<MXWorldComponent_Camera*>(
                        world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType())))
                    camera->PlayShake(phase.m_pCameraShake);
            // The phase's force feedback is started on this path; PlayEffect does not do so.
            if (phase.m_pForceFeedback)
                if (auto* feedback = static_cast<MXWorldComponent_ForceFeedback*>(
                        world->GetWorldCode(*MXWorldComponent_ForceFeedback::GetStaticType())))
                    feedback->GetRunningForceFeedbacks().push_back({phase.m_pForceFeedback, 0.0f});

            MXProjectData_Core_Raw_MXObjectTransform transform;
            MXTransformSpace& local = *transform.m_LocalTransform;
            local.m_vPosition = position;
            // The local transform takes angles, so the orientation matrix is converted before
            // UpdateTransforms.
            orientation.GetYawPitchRollDegrees(local.m_vYPR.x, local.m_vYPR.y, local.m_vYPR.z);
            transform.UpdateTransforms();
            tRunningEffect* const previous = m_pSpawningInstance;
            m_pSpawningInstance = &temporary;
            const int32_t mode = network ? ACTOR_NETWORK_EFFECT_NETWORKED : ACTOR_NETWORK_EFFECT_LOCAL;
            world->CreateActor(prefab, &transform, this, false, &mode, false);
            m_pSpawningInstance = previous;

            // Positioned plays are never tracked: each actor ends through its own code.
            const std::vector<MXActorEntry*> actors = std::move(temporary.m_apEffectActors);
            // AdoptSpawnedActor may have attached the actor to a slot. That link is undone, so the
            // actor does not follow the component's owner.
            for (MXActorEntry* actor : actors)
            {
                Disown(actor);
                if (actor->m_pParent)
                    actor->SetParent(nullptr, nullptr, nullptr, true, nullptr);
                if (auto* code = actor->GetActorCode<MXActorCode_Effect>())
                    code->Stop(phase.m_fTimeout, false);
                else
                    world->QueueActorDestruction(actor);
            }
        }
    }
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueuePlayEffectAtPosition(m_pActorEntry, position, effect);
}

// Visits the actors of one effect in all banks. The walk goes through MXVisitCopy because a
// visitor may cause actors to leave the list.
template <typename F>
void MXActorComponent_Effects::ForEachActorOfKey(const MXProjectData_Core_Raw_Effect* effect, F&& visit)
{
    for (tRunningMap& map : m_aRunningEffects)
    {
        auto it = map.find(effect);
        if (it == map.end())
            continue;
        tRunningEffect& run = *it->second;
        MXVisitCopy(run.m_apEffectActors, [&](MXActorEntry* actor) { visit(run, actor); });
    }
}

// Works on the actors and leaves the record in its map; Update clears the record away once its
// list is empty.
void MXActorComponent_Effects::StopEffect(const MXProjectData_Core_Raw_Effect* effect, bool immediate,
                                          bool network)
{
    if (!effect)
        return;
    for (tRunningMap& map : m_aRunningEffects)
    {
        auto it = map.find(effect);
        if (it != map.end())
            StopEffectInstance(*it->second, immediate);
    }
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueueStopEffect(m_pActorEntry, effect, immediate);
}

// An immediate stop parks the actor or queues its destruction at once. Otherwise the effect code
// winds it down, and the actor stays in the record until it reports its end.
void MXActorComponent_Effects::StopEffectInstance(tRunningEffect& instance, bool immediate)
{
    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    const float timeout = EffectsComponentPhaseOf(instance).m_fTimeout;
    MXVisitCopy(instance.m_apEffectActors,
                [&](MXActorEntry* actor)
                {
                    MXWorld* actorWorld = world ? world : actor->m_pWorld;
                    if (immediate)
                    {
                        // A parked actor has already left the records, so nothing remains to be
                        // done for it.
                        if (ParkActor(actor))
                            return;
                        if (actorWorld)
                            actorWorld->QueueActorDestruction(actor);
                        // With the destroy callback removed no notice will come, so
                        // OnChildDetached is called by hand to take the actor out of the lists.
                        Disown(actor);
                        OnChildDetached(actor);
                    }
                    else if (auto* code = actor->GetActorCode<MXActorCode_Effect>())
                        code->Stop(timeout, true);
                    else if (actorWorld)
                        actorWorld->QueueActorDestruction(actor);
                });
}

// Unlike StopEffect, this forgets the actors right away: they are unhooked, detached from this
// actor and end through their own code. They can be neither paused nor parked by this component
// afterwards.
void MXActorComponent_Effects::ReleaseEffect(const MXProjectData_Core_Raw_Effect* effect, bool stopEmitting,
                                             bool network)
{
    if (!effect)
        return;
    for (tRunningMap& map : m_aRunningEffects)
    {
        auto it = map.find(effect);
        if (it == map.end())
            continue;
        tRunningEffect& instance = *it->second;
        const float timeout = EffectsComponentPhaseOf(instance).m_fTimeout;
        // The list is taken out first, since detaching and stopping may lead back into code that
        // edits it. Clearing the source gives it a defined empty state after the move.
        const std::vector<MXActorEntry*> actors = std::move(instance.m_apEffectActors);
        instance.m_apEffectActors.clear();
        for (MXActorEntry* actor : actors)
        {
            Disown(actor);
            if (m_pActorEntry && actor->m_pParent == m_pActorEntry)
                actor->SetParent(nullptr, nullptr, nullptr, true, nullptr);
            if (auto* code = actor->GetActorCode<MXActorCode_Effect>())
                code->Stop(timeout, stopEmitting);
            else if (actor->m_pWorld)
                actor->m_pWorld->QueueActorDestruction(actor);
        }
        // Drops whatever was entered in the list while the loop ran.
        instance.m_apEffectActors.clear();
    }
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueueReleaseEffect(m_pActorEntry, effect, stopEmitting);
}

// The fade time acts only on this side; the queued message carries just the pause state.
void MXActorComponent_Effects::PauseEffect(const MXProjectData_Core_Raw_Effect* effect, bool pause,
                                           bool network, float fadeTime)
{
    if (!effect)
        return;
    ForEachActorOfKey(effect,
                      [&](tRunningEffect&, MXActorEntry* actor)
                      {
                          if (auto* code = actor->GetActorCode<MXActorCode_Effect>())
                              code->SetPaused(pause, fadeTime);
                      });
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueuePauseEffect(m_pActorEntry, effect, pause);
}

// Resets the color factors to 1 and writes the alpha as the fourth. The value is not stored, so
// actors spawned later do not receive it from here.
void MXActorComponent_Effects::SetEffectAlpha(const MXProjectData_Core_Raw_Effect* effect, float alpha,
                                              bool network)
{
    if (!effect)
        return;
    ForEachActorOfKey(effect,
                      [&](tRunningEffect&, MXActorEntry* actor)
                      {
                          if (MXParticleEffect* particles = EffectsComponentParticlesOf(actor))
                          {
                              particles->m_afColorMultiplier[0] = particles->m_afColorMultiplier[1] =
                                  particles->m_afColorMultiplier[2] = 1.0f;
                              particles->m_afColorMultiplier[3] = alpha;
                          }
                      });
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueueSetEffectAlpha(m_pActorEntry, effect, alpha);
}

// Reaches the actors in running records only; parked ones are in no record and get their values at
// the next spawn. The index goes straight into the array, and the callers pass 0 or 1.
void MXActorComponent_Effects::WriteCustomValues(int32_t index, float value)
{
    for (tRunningMap& map : m_aRunningEffects)
        for (auto& [key, run] : map)
            for (MXActorEntry* actor : run->m_apEffectActors)
                if (MXParticleEffect* particles = EffectsComponentParticlesOf(actor))
                    particles->m_afCustomValues[index] = value;
}

// Kept as well as written out: SpawnEffectInstance uses the stored value for later plays that
// bring none of their own.
void MXActorComponent_Effects::SetParticleCustomValue0(float value, bool network)
{
    m_fParticleCustomValue0 = value;
    WriteCustomValues(0, value);
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueueSetParticleCustomValue0(m_pActorEntry, value);
}

// Stored for later spawns too. Any value other than zero is handed to each newly spawned particle
// shape.
void MXActorComponent_Effects::SetParticleCustomValue1(float value, bool network)
{
    m_fParticleCustomValue1 = value;
    WriteCustomValues(1, value);
    if (network && m_pNetworkDispatcher)
        m_pNetworkDispatcher->QueueSetParticleCustomValue1(m_pActorEntry, value);
}

// Sets all 64 bits of the mask, so the actor counts as being in every update region. The second
// flag also keeps ParkActor from taking such an actor, so it is destroyed rather than reused.
void MXActorComponent_Effects::KeepEffectActive(const MXProjectData_Core_Raw_Effect* effect)
{
    if (!effect)
        return;
    ForEachActorOfKey(effect,
                      [](tRunningEffect&, MXActorEntry* actor)
                      {
                          actor->m_ulUpdateRegionMask = ~uint64_t(0);
                          actor->m_bNoUpdateRegion = true;
                      });
}

// The caller keeps ownership, which the second list records for the destructor. A reference that
// is already present is not added again, so each has one index and one map.
void MXActorComponent_Effects::AddEffectBank(MXProjectData_Core_Raw_EffectBank_Ref* bankRef)
{
    if (std::find(m_apEffectBanks.begin(), m_apEffectBanks.end(), bankRef) != m_apEffectBanks.end())
        return;
    m_apEffectBanks.push_back(bankRef);
    m_apAddedBankRefs.push_back(bankRef);
    ResizeRunningEffects();
}

void MXActorComponent_Effects::RemoveEffectBank(MXProjectData_Core_Raw_EffectBank_Ref* bankRef, bool network)
{
    if (!bankRef || !bankRef->m_pBank)
        return;
    for (std::size_t i = 0; i < m_apEffectBanks.size(); ++i)
    {
        if (m_apEffectBanks[i] != bankRef)
            continue;
        // The map goes at the same index as its bank. Removing B from {A, B, C} moves C to index 1
        // in both lists, and C's running effects stay with C.
        if (i < m_aRunningEffects.size())
        {
            ClearRunningEffects(m_aRunningEffects[i]);
            m_aRunningEffects.erase(m_aRunningEffects.begin() + static_cast<std::ptrdiff_t>(i));
        }
        m_apEffectBanks.erase(m_apEffectBanks.begin() + i);
        // A reference of the data stays alive for callers that still hold it.
        if (std::erase(m_apAddedBankRefs, bankRef) == 0)
            m_apRemovedDataBankRefs.push_back(bankRef);
        ResizeRunningEffects();
        if (network && m_pNetworkDispatcher)
            m_pNetworkDispatcher->QueueRemoveEffectBank(m_pActorEntry, bankRef);
        // The indices have shifted, so the walk ends here; AddEffectBank lets no reference in
        // twice.
        return;
    }
}

// The map is emptied before its actors are ended, so calls back into OnChildDetached meet an empty
// map and not one being walked. The records are freed when the local map goes out of scope.
void MXActorComponent_Effects::ClearRunningEffects(tRunningMap& map)
{
    tRunningMap taken;
    taken.swap(map);
    for (auto& [key, run] : taken)
        DestroyInstanceActors(*run, false);
}

// Ends all actors of one record, parking them first if allowed. The record itself remains.
void MXActorComponent_Effects::DestroyInstanceActors(tRunningEffect& instance, bool park)
{
    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    // The list keeps its storage for the instance's next play.
    std::vector<MXActorEntry*> taken;
    taken.swap(instance.m_apEffectActors);
    for (MXActorEntry* actor : taken)
    {
        if (park && ParkActor(actor))
            continue;
        // From here on the actor is on its own: no callback, no slot and no parent are left when
        // its destruction is queued.
        Disown(actor);
        actor->m_ulAttachmentValue = 0;
        if (actor->m_pParent)
            actor->SetParent(nullptr, nullptr, nullptr, true, nullptr);
        MXWorld* target = world ? world : actor->m_pWorld;
        if (target)
            target->QueueActorDestruction(actor);
    }
    // Clearing keeps the capacity, which the swap hands back to the record. If actors were entered
    // meanwhile, their list is kept instead.
    taken.clear();
    if (instance.m_apEffectActors.empty())
        instance.m_apEffectActors.swap(taken);
}

// Treats each record as counting down, finished or still playing. A timeout of 1.0 with steps of
// 0.4 leaves 0.6, 0.2 and -0.2: the third call ends the actors, and the fourth finds an empty list
// and removes the record.
void MXActorComponent_Effects::Update(float dt)
{
    for (tRunningMap& map : m_aRunningEffects)
        for (auto it = map.begin(); it != map.end();)
        {
            tRunningEffect& run = *it->second;
            if (EffectsComponentPhaseOf(run).m_fTimeout > 0.0f && run.m_fRemainingTime > 0.0f)
            {
                run.m_fRemainingTime -= dt;
                // Only the actors are ended here; the record stays in the map for this pass, so
                // the iterator remains valid.
                if (run.m_fRemainingTime <= 0.0f)
                    DestroyInstanceActors(run, true);
                ++it;
            }
            else if (run.m_apEffectActors.empty())
            {
                // The record is kept for a later play while there is room.
                const auto next = std::next(it);
                // Extracting takes the node out whole, so PlayEffect can insert it again under
                // another effect. Both branches invalidate the iterator, which is why the next one
                // was taken beforehand.
                if (m_aSpareEntries.size() < kMaxSpareEntries)
                    m_aSpareEntries.push_back(map.extract(it));
                else
                    map.erase(it);
                it = next;
            }
            else
                ++it;
        }
}

// Removes an actor from all places that may hold it, so no list keeps a pointer to an actor that
// is gone. Lists without it are unaffected.
void MXActorComponent_Effects::OnChildDetached(MXActorEntry* actor)
{
    if (!actor)
        return;
    actor->RemoveDestroyCallback(this);
    for (tRunningMap& map : m_aRunningEffects)
        for (auto& [key, run] : map)
            std::erase(run->m_apEffectActors, actor);
    // The record being spawned may be the temporary one of PlayEffectAtPosition, which is in no
    // map and must be handled separately.
    if (m_pSpawningInstance)
        std::erase(m_pSpawningInstance->m_apEffectActors, actor);
    std::erase(m_apParkedActors, actor);
}
