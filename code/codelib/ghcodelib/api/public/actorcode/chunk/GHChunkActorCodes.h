// The actor codes that assemble a mission level while the world creates it: a chunk selector chooses and
// builds a chunk prefab in its place and registers the chunk's area, update region and light exclusion;
// sub-chunk selectors dress the chunk from its filter tags; a mood selector builds its prefab only in the
// mission's mood; a start position tells the session where a player starts; an update window adds an
// extra update region. They run alike on the host and every client. Main thread only.
#pragma once

#include "Foundation/MXRandom.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_AudioSoundEntry;
class GHProjectData_Tag;
struct GHProjectData_ChunkSpawnQuota;
struct GHProjectData_TagRef;
struct GHProjectData_TagSelectionGroup;

// The marker of a chunk prefab: its tags, matched against selection groups and counted against quotas.
class GHActorCode_ChunkPrefab final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ChunkPrefab)
    GHActorCode_ChunkPrefab() = default;
    GHActorCode_ChunkPrefab(const GHActorCode_ChunkPrefab&) = delete;
    GHActorCode_ChunkPrefab& operator=(const GHActorCode_ChunkPrefab&) = delete;
    ~GHActorCode_ChunkPrefab() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiCodeFlags &= ~kUpdateFlag;
    }
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}
    bool SpawnsActorsOnInit() override { return true; }

    MXArray<GHProjectData_TagRef*> m_apTags; // owned
    bool m_bIsDressed = false;
};

class GHActorCode_ChunkSelector final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ChunkSelector)
    GHActorCode_ChunkSelector() = default;
    GHActorCode_ChunkSelector(const GHActorCode_ChunkSelector&) = delete;
    GHActorCode_ChunkSelector& operator=(const GHActorCode_ChunkSelector&) = delete;
    // Takes back the named areas, update regions and exclusion volume; the quota scope it set goes too.
    ~GHActorCode_ChunkSelector() override;

    // Draws the seed, chooses and builds the chunk, registers what the level needs to know of it.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}
    bool SpawnsActorsOnInit() override { return true; }

    // Two steps of the C runtime generator from the state give a 30-bit seed; the state advances.
    static uint32_t DrawChunkSeed(uint32_t& state);

    MXArray<GHProjectData_TagSelectionGroup*> m_apSelectionChoices; // owned
    MXArray<GHProjectData_TagRef*> m_apFilterTags;                  // owned
    MXArray<GHProjectData_ChunkSpawnQuota*> m_apChunkSpawnQuotas;   // owned
    float m_fRelativeDifficulty = 0.0f;
    bool m_bNoTagBasedSelectors = false;
    bool m_bIsUndergroundChunk = true;
    uint32_t m_ulTestingSeed = 0;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pAmbientOverride = nullptr; // not owned

    // Run time.
    std::vector<uint32_t> m_aulUpdateRegionIds;
    int32_t m_iLightExclusionId = -1;
    uint32_t m_ulSeed = 0;                                         // the seed of its choice
    MXProjectData_Core_Raw_ActorPrefab* m_pChosenPrefab = nullptr; // null when nothing was built
};

class GHActorCode_SubChunkSelector final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_SubChunkSelector)
    GHActorCode_SubChunkSelector() = default;
    GHActorCode_SubChunkSelector(const GHActorCode_SubChunkSelector&) = delete;
    GHActorCode_SubChunkSelector& operator=(const GHActorCode_SubChunkSelector&) = delete;
    ~GHActorCode_SubChunkSelector() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Only the debug name of the chosen prefab.
    void Update(float) override;
    void Init_PostComponents(int32_t) override {}
    bool SpawnsActorsOnInit() override { return true; }

    // The chunk's seed word mixed with the position (each coordinate saturated to 32 bits) and the prefab's
    // identifier as four little-endian words: the same on every peer.
    static uint32_t MixSeed(uint32_t seed, const MXVector3& position,
                            const MXProjectData_Core_Raw_ActorPrefab* prefab);

    MXArray<GHProjectData_TagRef*> m_apFilterTags;                  // owned
    MXArray<GHProjectData_TagRef*> m_apFilterTags_Exclusion;        // owned
    MXArray<GHProjectData_TagSelectionGroup*> m_apSelectionChoices; // owned
    float m_fRelativeDifficulty = 0.0f;
    std::string m_strDescriptorText = "[Sub Chunk Selector]";

    // Run time.
    MXVector3 m_vPosition{0.0f, 0.0f, 0.0f};
    std::string m_strChosenPrefabName;
    uint32_t m_ulSeed = 0;
};

class GHActorCode_MoodSelector final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_MoodSelector)

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    GHProjectData_Tag* m_pMoodTag = nullptr;                 // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr; // not owned
};

class GHActorCode_PlayerStartPosition final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_PlayerStartPosition)
    GHActorCode_PlayerStartPosition() = default;
    GHActorCode_PlayerStartPosition(const GHActorCode_PlayerStartPosition&) = delete;
    GHActorCode_PlayerStartPosition& operator=(const GHActorCode_PlayerStartPosition&) = delete;
    // Withdraws the slot's start position.
    ~GHActorCode_PlayerStartPosition() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    uint32_t m_ulPlayerIndex = 0;
};

class GHActorCode_UpdateWindow final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_UpdateWindow)
    GHActorCode_UpdateWindow() = default;
    GHActorCode_UpdateWindow(const GHActorCode_UpdateWindow&) = delete;
    GHActorCode_UpdateWindow& operator=(const GHActorCode_UpdateWindow&) = delete;
    ~GHActorCode_UpdateWindow() override;

    // Adds the world box around the transformed local box as a named area and an update region.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    // The local box's corners (stored as "m_bbox.m_vMin" and "m_bbox.m_vMax"); the defaults are the
    // empty box.
    MXVector3 m_vBoxMin{FLT_MAX, FLT_MAX, FLT_MAX};
    MXVector3 m_vBoxMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    std::string m_strName = "Custom Update Window";

    std::vector<uint32_t> m_aulUpdateRegionIds;
};
