// Lets an actor play named effects. Game code plays an effect key on the actor; the actor's effect banks
// decide what the key means here: each bank entry for the key spawns effect actors (a prefab carrying a
// particle shape, a 3D sound source and normally the effect actor code) and the component tracks them per
// bank and key, so later calls can stop, release, pause, recolour or retune them. Main thread only.
#pragma once

#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class MXActorComponent_MeshShape;
class MXActorComponent_Object3D;
class MXWorldCode_NetworkEffectDispatcher;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_ParticleSystem;
struct MXProjectData_Core_Raw_EffectInstance;
struct MXProjectData_Core_Raw_EffectBank_Ref;

// The prefab a phase without one spawns: "effects\default_particle", looked up once; may be null.
MXProjectData_Core_Raw_ActorPrefab* MXGetDefaultEffectPrefab();

class MXActorComponent_Effects : public MXActorComponentCode,
                                 public MXActorCreateCallback,
                                 public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_Effects)

    // One running implementation of one key in one bank.
    struct tRunningEffect
    {
        int32_t m_iPhase = 0;
        MXProjectData_Core_Raw_EffectInstance* m_pTemplate = nullptr;
        float m_fRemainingTime = 0.0f; // seconds; 0: untimed
        std::vector<MXActorEntry*> m_apEffectActors;
        uint8_t m_bRestart = 0;
        float m_fScale = 1.0f;
        float m_fCustomValue = 0.0f;
        uint8_t m_bAdditive = 0;
        uint8_t m_bNetworked = 0;
    };
    using tRunningMap =
        std::unordered_map<const MXProjectData_Core_Raw_Effect*, std::unique_ptr<tRunningEffect>>;

    MXActorComponent_Effects() = default;
    // Destroys every tracked effect actor; released and positioned ones end through their own code.
    ~MXActorComponent_Effects() override;
    MXActorComponent_Effects(const MXActorComponent_Effects&) = delete;
    MXActorComponent_Effects& operator=(const MXActorComponent_Effects&) = delete;

    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Counts down timed plays and forgets instances whose actors are all gone.
    void Update(float dt) override;
    void UpdateReplica(float dt) override { Update(dt); }
    void OnChildDetached(MXActorEntry* actor) override;
    // A replica gets the authority's banks and offsets, so the effects the authority plays exist here.
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;

    void OnActorCreated(MXActorEntry* actor) override;
    void OnActorDestroyed(MXActorEntry* actor) override { OnChildDetached(actor); }
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // The network flags are for forwarding to the peers; nothing is forwarded without a dispatcher.
    void PlayEffect(const MXProjectData_Core_Raw_Effect* effect, bool restart, float scale, float customValue,
                    bool additive, bool network, bool timed);
    void PlayEffectAtPosition(const MXVector3& position, const MXProjectData_Core_Raw_Effect* effect,
                              const MXMatrix3x3& orientation, bool network);
    void StopEffect(const MXProjectData_Core_Raw_Effect* effect, bool immediate, bool network);
    void ReleaseEffect(const MXProjectData_Core_Raw_Effect* effect, bool stopEmitting, bool network);
    void PauseEffect(const MXProjectData_Core_Raw_Effect* effect, bool pause, bool network, float fadeTime);
    void SetEffectAlpha(const MXProjectData_Core_Raw_Effect* effect, float alpha, bool network);
    void SetParticleCustomValue0(float value, bool network);
    void SetParticleCustomValue1(float value, bool network);
    void KeepEffectActive(const MXProjectData_Core_Raw_Effect* effect);
    // References are compared by identity; the caller keeps owning what it adds.
    void AddEffectBank(MXProjectData_Core_Raw_EffectBank_Ref* bankRef);
    void RemoveEffectBank(MXProjectData_Core_Raw_EffectBank_Ref* bankRef, bool network);
    void StopEffectInstance(tRunningEffect& instance, bool immediate);
    void ClearRunningEffects(tRunningMap& map);
    // Keeps an effect actor this component tracks whose end came (a stop at once, a restart, its timeout
    // or its own fade), hidden, for the next play of the same prefab and particle system here: an effect
    // played again and again reuses its actor and particle effect rather than making new ones each time.
    // False when the actor cannot be kept (it then ends as before): a sound, an attachment, a child, an
    // actor kept active, no particle system, or a full store.
    bool ParkActor(MXActorEntry* actor);
    const std::vector<MXActorEntry*>& GetParkedActors() const { return m_apParkedActors; }

    const std::vector<tRunningMap>& GetRunningEffects() const { return m_aRunningEffects; }
    // The world's dispatcher that forwards this component's changes to the peers; null offline or without
    // one.
    MXWorldCode_NetworkEffectDispatcher* GetNetworkDispatcher() const { return m_pNetworkDispatcher; }

    MXArray<MXProjectData_Core_Raw_EffectBank_Ref*> m_apEffectBanks;
    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // live siblings, bound by the actor
    MXActorComponent_MeshShape* m_pMeshShape = nullptr;

private:
    static constexpr std::size_t kMaxParkedActors = 4;
    static constexpr std::size_t kMaxSpareEntries = 4;

    // The world's, found at initialisation; operations with the network flag queue their change there.
    MXWorldCode_NetworkEffectDispatcher* m_pNetworkDispatcher = nullptr;
    void SpawnEffectInstance(tRunningEffect& instance, float scale, float customValue, bool additive,
                             bool networked, const MXVector3& bankOffset);
    // With `park`, the actors that can be kept are parked instead.
    void DestroyInstanceActors(tRunningEffect& instance, bool park);
    // The actor of `prefab` parked here, one with `system` first; null when none is.
    MXActorEntry* TakeParkedActor(const MXProjectData_Core_Raw_ActorPrefab* prefab,
                                  const MXProjectData_Core_Raw_ParticleSystem* system);
    // Tracks a spawned or reused actor in the instance being spawned and sets it up for its phase.
    void AdoptSpawnedActor(MXActorEntry* actor);
    // The component stops tracking the actor: no destroy callback, no keeper.
    void Disown(MXActorEntry* actor);
    void ResizeRunningEffects();
    void WriteCustomValues(int32_t index, float value);
    template <typename F> void ForEachActorOfKey(const MXProjectData_Core_Raw_Effect* effect, F&& visit);

    std::vector<tRunningMap> m_aRunningEffects; // one per bank, in bank order
    tRunningEffect* m_pSpawningInstance = nullptr;
    float m_fParticleCustomValue1 = 0.0f;
    float m_fParticleCustomValue0 = 0.0f;
    bool m_bSpawnAdditive = false;
    // The component owns the references its data holds; those added by callers stay theirs.
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> m_apAddedBankRefs;
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> m_apRemovedDataBankRefs; // owned
    std::vector<MXActorEntry*> m_apParkedActors; // ended by the component with the owner, or at its own end
    std::vector<tRunningMap::node_type> m_aSpareEntries; // forgotten instances' records, for later plays
};
