// The pairs of complex-trigger actors of one world: ids from 1 in initialisation order, two actors each. A
// sensor of a pair going off starts the stationary turrets of both actors; a turret done with its salvo
// re-arms the pair's sensors. Every frame the trails of a whole pair's actors are drawn between the two.
// Peers that build the level alike agree on the ids; nothing goes over the network. Main thread only.
#pragma once

#include "actor/MXActorCallbacks.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <map>

class MXActorEntry;
class MXWorld;

class GHWorldCode_ComplexTriggerManager final : public MXWorldCode, public MXActorDestroyCallback
{
    MX_DECLARE_TYPE(GHWorldCode_ComplexTriggerManager)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_ComplexTriggerManager)

    GHWorldCode_ComplexTriggerManager() = default;
    GHWorldCode_ComplexTriggerManager(const GHWorldCode_ComplexTriggerManager&) = delete;
    GHWorldCode_ComplexTriggerManager& operator=(const GHWorldCode_ComplexTriggerManager&) = delete;
    // Leaves the destroy callbacks of the actors still paired.
    ~GHWorldCode_ComplexTriggerManager() override;

    struct tPair
    {
        MXActorEntry* m_pActorA = nullptr;
        MXActorEntry* m_pActorB = nullptr;
    };

    // The world's manager; null for no world or a world without one.
    static GHWorldCode_ComplexTriggerManager* Find(MXWorld* world);

    // The actor joins the open pair, completing it as its second actor; the pair's id.
    uint32_t Register(MXActorEntry* actor);
    void OnSensorActivated(uint32_t pairId);
    void ResetPair(uint32_t pairId);
    // Links each whole pair: both actors' trails from the first actor to the second, 25 above each.
    void Update(float dt) override;
    // The pair of the id, made empty on first lookup.
    const tPair& GetPair(uint32_t pairId) { return m_mapPairs[pairId]; }
    uint32_t GetNextPairId() const { return m_uiNextPairId; }

    // A destroyed actor leaves its pair; the id is not given again.
    void OnActorDestroyed(MXActorEntry* actor) override;

private:
    uint32_t m_uiNextPairId = 1;
    std::map<uint32_t, tPair> m_mapPairs;
};

void GHDeclareComplexTriggerTypes();
