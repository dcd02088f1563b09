/*
 * Fills the slots inside a chunk: a sub-chunk selector tests its filter tags against the session's
 * active tags, picks a prefab and spawns it at its own transform. Its seed is mixed from the seed
 * of the published chunk generator, its world position and its prefab's GUID, so that seed does
 * not rest on a shared draw sequence. Two smaller codes sit alongside: one spawns its prefab when
 * its tag is the current mood, the other registers a numbered start position with the co-op
 * session and removes it on destruction.
 */
#include "actorcode/chunk/GHChunkActorCodes.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/chunk/GHChunkSelection.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCodes.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
bool GHHasTag(const std::vector<GHProjectData_Tag*>& tags, const GHProjectData_Tag* tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Float to int toward zero, saturating: huge or non-finite positions give the same word on every peer.
int32_t GHSaturatedInt(float value)
{
    // NaN compares false with both limits, so it needs its own test before the cast.
    if (std::isnan(value))
        return 0;
    // 2147483647 has no exact float and rounds to 2147483648, so this catches just the values that
    // do not fit; the largest float below it, 2147483520, still converts. An out-of-range cast
    // would be undefined behaviour and could differ between machines. Inside the range 12.9 gives
    // 12 and -12.9 gives -12.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Falls back from the world transform to the actor's stored position and then to the origin, so a
// position comes back even when both pointers are null.
MXVector3 GHWorldPosition(const MXProjectData_Core_Raw_MXObjectTransform* transform,
                          const MXActorEntry* actor)
{
    if (transform && transform->m_WorldTransform)
        return transform->m_WorldTransform->m_vPosition;
    return actor ? actor->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_SubChunkSelector)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_SubChunkSelector, declaration)
{
    using T = GHActorCode_SubChunkSelector;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.PointerArray(&T::m_apFilterTags, "m_apFilterTags", GHTypeByName("GHProjectData_TagRef"));
    declaration.PointerArray(&T::m_apFilterTags_Exclusion, "m_apFilterTags_Exclusion",
                             GHTypeByName("GHProjectData_TagRef"));
    declaration.PointerArray(&T::m_apSelectionChoices, "m_apSelectionChoices",
                             GHTypeByName("GHProjectData_TagSelectionGroup"));
    MX_MEMBER(declaration, m_fRelativeDifficulty);
    MX_MEMBER(declaration, m_strDescriptorText);
}

GHActorCode_SubChunkSelector::~GHActorCode_SubChunkSelector()
{
    for (GHProjectData_TagRef* tag : m_apFilterTags)
        delete tag;
    for (GHProjectData_TagRef* tag : m_apFilterTags_Exclusion)
        delete tag;
    for (GHProjectData_TagSelectionGroup* group : m_apSelectionChoices)
        delete group;
}

// Folds position and prefab into the chunk's seed by XOR. Coordinates lose their fraction first:
// seed 100 at (10.7, 0, 3.2) gives 100 ^ 10 ^ 0 ^ 3 = 109 before the GUID is added. The same
// inputs give the same seed in whatever order the selectors are created.
uint32_t GHActorCode_SubChunkSelector::MixSeed(uint32_t seed, const MXVector3& position,
                                               const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    seed ^= static_cast<uint32_t>(GHSaturatedInt(position.x));
    seed ^= static_cast<uint32_t>(GHSaturatedInt(position.y));
    seed ^= static_cast<uint32_t>(GHSaturatedInt(position.z));
    if (prefab)
    {
        // Both 64-bit halves are split into 32-bit words, so all 128 bits of the GUID take part.
        const MXGuid& guid = prefab->m_XRefGUID;
        seed ^= static_cast<uint32_t>(guid.m_uqData1) ^ static_cast<uint32_t>(guid.m_uqData1 >> 32) ^
                static_cast<uint32_t>(guid.m_uqData2) ^ static_cast<uint32_t>(guid.m_uqData2 >> 32);
    }
    return seed;
}

void GHActorCode_SubChunkSelector::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                                                      MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    GHGameSession* session = GHGameSession::GetInstance();
    auto* lightFlags = world ? static_cast<GHWorldCode_LightFlagManager*>(
                                   world->GetWorldCode(*GHWorldCode_LightFlagManager::GetStaticType()))
                             : nullptr;
    // Kept as a member because the seed is mixed from it and Update later draws the label there.
    m_vPosition = GHWorldPosition(transform, m_pActorEntry);
    if (!session || !world)
        return;
    GHGameSession::tLevelGeneration& level = session->GetLevelGeneration();
    const std::vector<GHProjectData_Tag*>& active = session->GetActiveSelectionTags();
    // All of these tags must be active, and a null reference counts as a miss. With Cave and Ice
    // active, a filter of Cave passes, while one of Cave and Fire stops here. A selector with no
    // filter tags passes this test even when tag selection is off.
    if (!m_apFilterTags.empty())
    {
        if (level.m_bNoTagSelection)
            return;
        for (const GHProjectData_TagRef* reference : m_apFilterTags)
            if (!reference || !GHHasTag(active, reference->m_pTag))
                return;
    }
    // The reverse test: one active tag is enough to stop, and a null reference is skipped instead
    // of failing. With tag selection off, a selector that has exclusion tags stops here too.
    if (!m_apFilterTags_Exclusion.empty())
    {
        if (level.m_bNoTagSelection)
            return;
        for (const GHProjectData_TagRef* reference : m_apFilterTags_Exclusion)
            if (reference && GHHasTag(active, reference->m_pTag))
                return;
    }
    MXProjectData_Core_Raw_ActorPrefab* ownPrefab =
        entry ? entry->m_pPrefab : (m_pActorEntry ? m_pActorEntry->m_pPrefab : nullptr);
    // The program-wide generator stands in when no chunk selector has published one. Only a seed
    // is taken from either; the draws below come from the local generator.
    const uint32_t chunkSeed = level.m_pChunkGenerator ? level.m_pChunkGenerator->GetSeed()
                                                       : MXRandomGeneratorCRT::GetProgramInstance().GetSeed();
    m_ulSeed = MixSeed(chunkSeed, m_vPosition, m_pActorEntry ? m_pActorEntry->m_pPrefab : nullptr);
    MXRandomGeneratorCRT generator(m_ulSeed);
    tChunkSelectionContext context;
    context.m_strActorName = entry ? entry->m_strName : (ownPrefab ? ownPrefab->m_strName : std::string());
    context.m_pRandom = &generator;
    GHProjectData_TagSelectionGroup* group =
        GHChunkSelectionHelper::GetSelectionGroup(context, m_apSelectionChoices);
    // Leaves before the difficulty modifier is added, so there is nothing to pop.
    if (!group)
        return;
    // In force for both the pick and the spawn, so selectors created inside the new piece run
    // under it as well.
    session->AddDifficultyModifier(m_fRelativeDifficulty +
                                   GHChunkSelectionHelper::GetChunkDifficultyBonus(level.m_ulNumPlayers));
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        GHChunkSelectionHelper::GetSubChunkPrefab(context, ownPrefab, group);
    if (prefab)
    {
        // Forge pieces never change: the world need not update them.
        const bool isStatic =
            prefab->m_strName.size() >= 6 && prefab->m_strName.find("vforge") != std::string::npos;
        world->CreateActor(prefab, transform, lightFlags, true, nullptr, isStatic);
        // Stays empty when nothing was spawned, which is how Update knows there is no label to
        // draw.
        m_strChosenPrefabName = prefab->m_strName;
    }
    session->PopDifficultyModifier();
}

void GHActorCode_SubChunkSelector::Update(float)
{
    // The switch is read on each update, so turning it on or off takes effect without respawning
    // the piece.
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (!config || !config->m_bDrawSubchunkDebug || m_strChosenPrefabName.empty())
        return;
    if (MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface())
        draw->DrawText3D(m_strChosenPrefabName.c_str(), m_vPosition, 0.0f, 0xFF00FFFFu);
}

// ---- Mood selector ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_MoodSelector)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_MoodSelector, declaration)
{
    using T = GHActorCode_MoodSelector;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.Pointer(&T::m_pMoodTag, "m_pMoodTag", GHTypeByName("GHProjectData_Tag"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    declaration.Pointer(&T::m_pPrefab, "m_pPrefab", GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

void GHActorCode_MoodSelector::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                  MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // The mood is checked once, here, and updates are switched off, so a later change of mood
    // neither adds nor removes the prefab.
    m_uiCodeFlags &= ~kUpdateFlag;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    GHGameSession* session = GHGameSession::GetInstance();
    const GHProjectData_Tag* mood = config && config->m_pOverrideMood
                                        ? config->m_pOverrideMood
                                        : (session ? session->GetMoodTag() : nullptr);
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    // Tags are compared by address. The test of mood itself matters: without it, an unset
    // m_pMoodTag would equal a missing mood and spawn the prefab.
    if (world && m_pPrefab && mood && mood == m_pMoodTag)
        world->CreateActor(m_pPrefab, transform, nullptr, true, nullptr, false);
}

// ---- Player start position ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_PlayerStartPosition)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_PlayerStartPosition, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_ulPlayerIndex);
}

GHActorCode_PlayerStartPosition::~GHActorCode_PlayerStartPosition()
{
    // Removal goes by index, so m_ulPlayerIndex has to keep the value it had when
    // Init_PreComponents registered the position.
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->GetCoopSession().RemoveStartingLocation(m_ulPlayerIndex);
}

void GHActorCode_PlayerStartPosition::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                         MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_uiCodeFlags &= ~kUpdateFlag;
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->GetCoopSession().SetStartingLocation(GHWorldPosition(transform, m_pActorEntry),
                                                      m_ulPlayerIndex, false);
}
