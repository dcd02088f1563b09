/*
 * Describes a sub-chunk prefab by tags and difficulty limits, and decides whether it is a
 * candidate at a given difficulty.
 */
#include "actorcode/GHActorCodes.h"

#include "Reflection/MXAttributes.h"
#include "projectdata/GHTags.h"

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_SubChunkPrefab)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_SubChunkPrefab, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.PointerArray(&GHActorCode_SubChunkPrefab::m_apTags, "m_apTags",
                             GHTypeByName("GHProjectData_TagRef"));
    MX_MEMBER(declaration, m_iDifficultyMin);
    MX_MEMBER(declaration, m_iDifficultyMax);
    MX_MEMBER(declaration, m_iLifetimeDifficultyMin);
}

GHActorCode_SubChunkPrefab::~GHActorCode_SubChunkPrefab()
{
    // The array owns its tags, so nothing else may delete them.
    for (GHProjectData_TagRef* tag : m_apTags)
        delete tag;
}

bool GHActorCode_SubChunkPrefab::IsCandidate(int32_t difficulty, int32_t lifetimeDifficulty) const
{
    // A negative difficulty skips both range checks, and a negative limit leaves that end open:
    // with limits 2 and -1, 1 fails and 7 passes.
    if (difficulty >= 0)
    {
        if (m_iDifficultyMin >= 0 && difficulty < m_iDifficultyMin)
            return false;
        if (m_iDifficultyMax >= 0 && difficulty > m_iDifficultyMax)
            return false;
    }
    return lifetimeDifficulty >= m_iLifetimeDifficultyMin;
}
