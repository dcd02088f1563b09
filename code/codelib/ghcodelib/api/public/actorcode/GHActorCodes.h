// Game actor codes whose data prefabs store: the sub-chunk marker of level assembly and bonus pickups (the
// elemental arcs and their targets have their own header, included here). Actor codes never run on clients.
// What drives them (elements, level assembly, pickups handing out triggers) belongs to the subsystems that
// own it. Main thread only.
#pragma once

#include "Reflection/MXArray.h"
#include "actor/MXActorCallbacks.h"
#include "actorcode/element/GHActorCode_ElementalArc.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class MXActorComponent_Trigger;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
class GHProjectData_ShotPattern;
struct GHProjectData_TagRef;

// Codes whose work is driven from elsewhere: nothing to set up or step on their own.
class GHActorCode_Passive : public MXActorCode
{
public:
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}
};

class GHActorCode_SubChunkPrefab final : public GHActorCode_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_SubChunkPrefab)
    GHActorCode_SubChunkPrefab() = default;
    GHActorCode_SubChunkPrefab(const GHActorCode_SubChunkPrefab&) = delete;
    GHActorCode_SubChunkPrefab& operator=(const GHActorCode_SubChunkPrefab&) = delete;
    ~GHActorCode_SubChunkPrefab() override;

    // The chunk selection reads the prefab's data; the placed code has nothing to step.
    void Init_PostComponents(int32_t) override { m_uiCodeFlags &= ~kUpdateFlag; }

    // Whether level assembly may choose the sub-chunk. A negative bound is no bound, and a session
    // difficulty below 0 (no mission chosen) passes both; the lifetime ceiling compares signed.
    bool IsCandidate(int32_t difficulty, int32_t lifetimeDifficulty) const;

    MXArray<GHProjectData_TagRef*> m_apTags; // owned
    int32_t m_iDifficultyMin = -1;
    int32_t m_iDifficultyMax = -1;
    int32_t m_iLifetimeDifficultyMin = -1;
};
