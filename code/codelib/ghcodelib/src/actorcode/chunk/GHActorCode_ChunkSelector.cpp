/*
 * Turns a chunk selector into one spawned chunk prefab and registers that chunk's box with the
 * world. Init_PreComponents draws a seed from the level's shared random state, picks a tag group
 * and then a prefab through GHChunkSelectionHelper, and creates the actor while its generator,
 * filter tags and difficulty are published on the session. Selectors that run inside that call
 * read the published state, so it is set before CreateActor and put back afterwards. The
 * destructor takes back update windows and the light volume by their stored ids. A second code
 * registers a box taken from data.
 */
#include "actorcode/chunk/GHChunkActorCodes.h"

#include "Foundation/MXError.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcode/chunk/GHChunkSelection.h"
#include "audio/GHAudioManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ClientWorldSpawn.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldCodes.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_LightExclusionManager.h"

#include <cfloat>

namespace
{
// Deletes records the caller owns and then empties the array, so no dangling pointer stays behind.
// Null entries are allowed.
template <typename U> void GHDeleteRecords(MXArray<U*>& records)
{
    for (U* record : records)
        delete record;
    records.clear();
}

// The lookup is by T's static type, which is what makes the downcast valid. A null world gives
// null, so callers can pass one through untested.
template <typename T> T* GHFindWorldCode(MXWorld* world)
{
    return world ? static_cast<T*>(world->GetWorldCode(*T::GetStaticType())) : nullptr;
}

// The session's level state a selector publishes while its chunk is built; a nested selector puts the
// outer one's back, so the outer chunk's later sub-chunks still seed from the outer chunk.
struct tPublishedChunkState
{
    MXRandomGeneratorCRT* m_pGenerator = nullptr;
    // Held by value: SetActiveSelectionTags replaces the session's list, so a reference to it
    // would show the inner selector's tags by the time Restore runs.
    std::vector<GHProjectData_Tag*> m_apFilterTags;
    bool m_bNoTagSelection = false;

    explicit tPublishedChunkState(GHGameSession& session)
        : m_pGenerator(session.GetLevelGeneration().m_pChunkGenerator),
          m_apFilterTags(session.GetActiveSelectionTags()),
          m_bNoTagSelection(session.GetLevelGeneration().m_bNoTagSelection)
    {
    }
    void Restore(GHGameSession& session) const
    {
        session.GetLevelGeneration().m_pChunkGenerator = m_pGenerator;
        session.SetActiveSelectionTags(m_apFilterTags);
        session.GetLevelGeneration().m_bNoTagSelection = m_bNoTagSelection;
    }
};

// The entry's name wins over the prefab's. With neither, the name is empty and the selection
// warnings print it that way.
std::string GHSelectorName(MXProjectData_Core_Raw_ActorEntry* entry, const MXActorEntry* actor)
{
    if (entry)
        return entry->m_strName;
    return actor && actor->m_pPrefab ? actor->m_pPrefab->m_strName : std::string();
}

// The chunk's box: the first mesh of the entry's editor shape, placed by the actor's transform.
bool GHChunkBox(MXProjectData_Core_Raw_ActorEntry* entry, MXProjectData_Core_Raw_MXObjectTransform* transform,
                MXAABB& out)
{
    const MXProjectData_Core_Raw_RenderShapeMesh* shape = entry ? entry->m_pDefaultEditorShape : nullptr;
    if (!shape || shape->m_apLods.empty() || !shape->m_apLods[0])
        return false;
    const MXProjectData_Core_Raw_RenderShapeMeshLod* lod = shape->m_apLods[0];
    const MXProjectData_Core_Raw_Mesh* mesh = nullptr;
    // A layer may lack a mesh, so the first one that has one supplies the box. Only the first LOD
    // is looked at.
    for (const MXProjectData_Core_Raw_RenderShapeMeshLayer* layer : lod->m_apLayers)
        if (layer && layer->m_pMesh)
        {
            mesh = layer->m_pMesh;
            break;
        }
    if (!mesh)
        return false;
    // Reset first because the transformed box is added to what is already there; a box left over
    // from the caller would widen the result.
    out = MXAABB();
    if (transform && transform->m_WorldTransform)
        out.AddTransformedAABB(mesh->m_boundingBox, transform->m_WorldTransform->m_mScaled);
    else
        out = mesh->m_boundingBox;
    return true;
}

// The chunk's ambience: its own, else the level's for chunks above or below ground, else one drawn from
// the global configuration's collection of that kind.
MXProjectData_Core_Raw_AudioSoundEntry* GHChunkAmbience(MXProjectData_Core_Raw_AudioSoundEntry* own,
                                                        bool underground, MXWorld* world)
{
    if (own)
        return own;
    // A level without an override of the wanted kind falls through to the configuration. The final
    // result can still be null, and the caller then adds no region.
    if (const auto* level = GHFindWorldCode<GHWorldCode_LevelTemplate>(world))
        if (auto* sound =
                underground ? level->m_pAmbientOverride_BelowGround : level->m_pAmbientOverride_AboveGround)
            return sound;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const GHProjectData_ConfigAudio* audio = config ? config->m_pAudio : nullptr;
    if (!audio)
        return nullptr;
    return GHDrawSoundEntry(underground ? audio->m_pBelowGroundAmbient : audio->m_pAboveGroundAmbient);
}

// Matches any part of a tag's name, case included, so a tag named "Edge_Left_TRUE" answers to
// "Left_TRUE".
bool GHNameHas(const MXArray<GHProjectData_TagRef*>& tags, const char* text)
{
    for (const GHProjectData_TagRef* reference : tags)
        if (reference && reference->m_pTag && reference->m_pTag->m_strName.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

// ---- Chunk prefab marker ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ChunkPrefab)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ChunkPrefab, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.PointerArray(&GHActorCode_ChunkPrefab::m_apTags, "m_apTags",
                             GHTypeByName("GHProjectData_TagRef"));
    MX_MEMBER(declaration, m_bIsDressed);
}

GHActorCode_ChunkPrefab::~GHActorCode_ChunkPrefab()
{
    GHDeleteRecords(m_apTags);
}

// ---- Chunk selector ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ChunkSelector)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ChunkSelector, declaration)
{
    using T = GHActorCode_ChunkSelector;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.PointerArray(&T::m_apSelectionChoices, "m_apSelectionChoices",
                             GHTypeByName("GHProjectData_TagSelectionGroup"));
    declaration.PointerArray(&T::m_apFilterTags, "m_apFilterTags", GHTypeByName("GHProjectData_TagRef"));
    declaration.PointerArray(&T::m_apChunkSpawnQuotas, "m_apChunkSpawnQuotas",
                             GHTypeByName("GHProjectData_ChunkSpawnQuota"));
    MX_MEMBER(declaration, m_fRelativeDifficulty);
    MX_MEMBER(declaration, m_bNoTagBasedSelectors);
    MX_MEMBER(declaration, m_bIsUndergroundChunk);
    MX_MEMBER(declaration, m_ulTestingSeed);
    declaration
        .Pointer(&T::m_pAmbientOverride, "m_pAmbientOverride",
                 GHTypeByName("MXProjectData_Core_Raw_AudioSoundEntry"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

GHActorCode_ChunkSelector::~GHActorCode_ChunkSelector()
{
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->ClearChunkBounds();
    if (MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr)
    {
        // Gives back the window added by Init_PreComponents; the list is empty if no chunk box was
        // registered.
        for (uint32_t id : m_aulUpdateRegionIds)
            world->ResetUpdateRegion(id);
        auto* lights = GHFindWorldCode<MXWorldComponent_LightExclusionManager>(world);
        // The id is signed so that -1 can mean no volume was added. It must be tested before the
        // cast, which would turn -1 into 4294967295.
        if (m_iLightExclusionId != -1 && lights && lights->GetManager())
            lights->GetManager()->RemoveVolume(static_cast<uint32_t>(m_iLightExclusionId));
    }
    // The selector scope points into our quota records.
    GHChunkQuotaHelper& quotas = GHChunkQuotaHelper::GetInstance();
    // Another selector may have set its own scope since, so the address of the first record
    // decides whether the scope is still ours. This has to run before the records are deleted
    // below, or the helper would keep pointers to freed quotas.
    if (!m_apChunkSpawnQuotas.empty() && !quotas.m_apSelectorQuotas.empty() &&
        quotas.m_apSelectorQuotas[0] == m_apChunkSpawnQuotas[0])
        quotas.ClearSelectorScope();
    GHDeleteRecords(m_apSelectionChoices);
    GHDeleteRecords(m_apFilterTags);
    GHDeleteRecords(m_apChunkSpawnQuotas);
}

// Makes one seed from two draws and writes the advanced state back, so the next selector carries
// on in the same sequence. The first draw lands above the low 15 bits: draws of 3 and 5 give 3 *
// 32768 + 5 = 98309. A level's chunk seeds therefore follow from the starting state and the order
// in which its selectors run.
uint32_t GHActorCode_ChunkSelector::DrawChunkSeed(uint32_t& state)
{
    MXRandomGeneratorCRT generator(state);
    const uint32_t high = generator.NextValue();
    const uint32_t low = generator.NextValue();
    state = generator.GetState();
    return (high << 15) | low;
}

void GHActorCode_ChunkSelector::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                                                   MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // All the work is done during setup, so the selector asks for no updates.
    m_uiCodeFlags &= ~kUpdateFlag;
    GHGameSession* session = GHGameSession::GetInstance();
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    // Returning here leaves the shared random state untouched, so this selector uses up no seed.
    if (!session || !world)
        return;
    auto* lightFlags = GHFindWorldCode<GHWorldCode_LightFlagManager>(world);
    // The flags are handed to CreateActor, so shadow casting has to be off for an underground
    // chunk before the spawn. It goes back on at the end, whether or not a group was found.
    if (lightFlags)
        lightFlags->m_bCastShadows = !m_bIsUndergroundChunk;

    GHGameSession::tLevelGeneration& level = session->GetLevelGeneration();
    // The seed is drawn and recorded even when a testing seed replaces it, so the selectors after
    // this one get the same seeds with or without the test value.
    m_ulSeed = DrawChunkSeed(level.m_ulChunkRandomState);
    level.m_ulLastChunkSeed = m_ulSeed;
    if (m_ulTestingSeed != 0)
        m_ulSeed = m_ulTestingSeed;
    MXRandomGeneratorCRT generator(m_ulSeed);

    tChunkSelectionContext context;
    context.m_strActorName = GHSelectorName(entry, m_pActorEntry);
    context.m_pRandom = &generator;
    // Must come before the group is chosen: both the group choice and the prefab choice compare
    // counts with this scope, which starts again from zero here.
    GHChunkQuotaHelper::GetInstance().SetSelectorScope(m_apChunkSpawnQuotas);

    // The prefab pick further down continues the same generator, so one seed drives both choices.
    GHProjectData_TagSelectionGroup* group =
        GHChunkSelectionHelper::GetSelectionGroup(context, m_apSelectionChoices);
    if (group)
    {
        // Taken before the session's values are overwritten below. The published generator is a
        // local of this call, so Restore must also run before the return, or the session would
        // keep a pointer to a dead object.
        const tPublishedChunkState outer(*session);
        level.m_pChunkGenerator = &generator;
        session->SetActiveSelectionTags(m_apFilterTags);
        // Paired with PopDifficultyModifier at the end of this block. No return statement lies
        // between them, which keeps the two balanced even when no prefab is found.
        session->AddDifficultyModifier(m_fRelativeDifficulty +
                                       GHChunkSelectionHelper::GetChunkDifficultyBonus(level.m_ulNumPlayers));
        auto* spawn = GHFindWorldCode<GHWorldCode_ClientWorldSpawn>(world);
        if (!spawn)
            MXFatal(
                "GHWorldCode_ClientWorldSpawn not present on server/client slave world - contact a network "
                "programmer to fix this!");
        const GHPlayerConfigSettings* settings = session->GetConfigSettings();
        // Without player settings only dressed chunks are offered, as if m_bOnlyDressedChunks were
        // set.
        m_pChosenPrefab = GHChunkSelectionHelper::GetChunkPrefab(
            context, entry ? entry->m_pPrefab : nullptr, group, !settings || settings->m_bOnlyDressedChunks);
        // Recorded even when the pick came back null, so the spawn code is told of that outcome as
        // well.
        spawn->RecordSelection(m_ulSeed, m_pChosenPrefab);
        if (m_pChosenPrefab)
        {
            // Raised only around CreateActor: this selector's own prefab was picked under the
            // outer value, so the flag affects just the selectors nested in the new chunk. It is
            // put back to the outer value and not to false, since an enclosing chunk may have it
            // set.
            if (m_bNoTagBasedSelectors)
                level.m_bNoTagSelection = true;
            world->CreateActor(m_pChosenPrefab, transform, lightFlags, true, nullptr, false);
            if (m_bNoTagBasedSelectors)
                level.m_bNoTagSelection = outer.m_bNoTagSelection;
            MXAABB box;
            // Without a box the chunk is still spawned, but none of the registrations below take
            // place.
            if (GHChunkBox(entry, transform, box))
            {
                if (session->GetMissionDifficulty() > 0)
                {
                    // A side is flagged unless a filter tag names it: with just a "Left_TRUE" tag
                    // the flags are {1, 1, 0, 1}.
                    const uint8_t flags[4] = {
                        !GHNameHas(m_apFilterTags, "Top_TRUE"), !GHNameHas(m_apFilterTags, "Bottom_TRUE"),
                        !GHNameHas(m_apFilterTags, "Left_TRUE"), !GHNameHas(m_apFilterTags, "Right_TRUE")};
                    // The area is the box's extent in x and z; y plays no part in it.
                    world->AddArea(MXVector4(box.m_vMin.x, box.m_vMin.z, box.m_vMax.x, box.m_vMax.z), flags);
                }
                auto* lights = GHFindWorldCode<MXWorldComponent_LightExclusionManager>(world);
                const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
                if (lights && lights->GetManager() && m_bIsUndergroundChunk)
                {
                    // Works on a copy, so the raised upper y limit stays out of the bounds and
                    // regions registered below.
                    MXAABB exclusion = box;
                    exclusion.m_vMax.y += config ? config->m_fLightExclusionPadding : 0.0f;
                    m_iLightExclusionId = static_cast<int32_t>(lights->GetManager()->AddVolume(exclusion));
                }
                if (auto* ambience = GHWorldCode_AmbientAudioPlayer::Find(world))
                    if (MXProjectData_Core_Raw_AudioSoundEntry* sound =
                            GHChunkAmbience(m_pAmbientOverride, m_bIsUndergroundChunk, world))
                    {
                        // Bounded across and up the level, open in depth.
                        GHWorldCode_AmbientAudioPlayer::tRegion& region = ambience->AddRegion();
                        region.m_vMin = MXVector3(box.m_vMin.x, -FLT_MAX, box.m_vMin.z);
                        region.m_vMax = MXVector3(box.m_vMax.x, FLT_MAX, box.m_vMax.z);
                        region.m_pSound = sound;
                    }
                session->AddChunkBounds(box, context.m_strActorName);
                // The window reaches 500 units past the box in x and z and has a fixed y range. A
                // box from 1000 to 3000 in x gives a window from 500 to 3500. The id is kept for
                // the destructor.
                m_aulUpdateRegionIds.push_back(world->AddUpdateWindow(
                    MXAABB({box.m_vMin.x - 500.0f, -3000.0f, box.m_vMin.z - 500.0f},
                           {box.m_vMax.x + 500.0f, 130000.0f, box.m_vMax.z + 500.0f})));
            }
        }
        session->PopDifficultyModifier();
        outer.Restore(*session);
    }
    if (lightFlags)
        lightFlags->m_bCastShadows = true;
}

// ---- Update window ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_UpdateWindow)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_UpdateWindow, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The box is held as two separate vectors but is described to the data as one nested m_bbox.
    declaration.Member(&GHActorCode_UpdateWindow::m_vBoxMin, "m_bbox.m_vMin");
    declaration.Member(&GHActorCode_UpdateWindow::m_vBoxMax, "m_bbox.m_vMax");
    MX_MEMBER(declaration, m_strName);
}

GHActorCode_UpdateWindow::~GHActorCode_UpdateWindow()
{
    m_uiCodeFlags &= ~kUpdateFlag;
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->ClearChunkBounds();
    if (MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr)
        for (uint32_t id : m_aulUpdateRegionIds)
            world->ResetUpdateRegion(id);
}

void GHActorCode_UpdateWindow::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                  MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    const MXAABB local(m_vBoxMin, m_vBoxMax);
    MXAABB box;
    // The box in the data is relative to the actor. Without a world transform it is used as it
    // stands, and unlike the chunk selector's window it gets no padding.
    if (transform && transform->m_WorldTransform)
        box.AddTransformedAABB(local, transform->m_WorldTransform->m_mScaled);
    else
        box = local;
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->AddChunkBounds(box, m_strName);
    if (MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr)
        m_aulUpdateRegionIds.push_back(world->AddUpdateWindow(box));
}
