// What the audio regions do at run time; their data and network hooks sit with the other stored
// components.
#include "Geometry/MXAABB.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldCode_AudioPlayers.h"

#include <vector>

namespace
{
// Fills the link only when it is empty, so one that is already set wins and a second call changes
// nothing. That lets Init and ReadNetworkBuild both call it, in either order.
void GHLinkPosition(MXActorEntry* actor, MXActorComponent_Object3D*& position)
{
    if (!position && actor)
        position = actor->GetComponent<MXActorComponent_Object3D>();
}
} // namespace

void GHActorComponent_AmbientAudioRegion::Init(MXProjectData_Core_Raw_ActorComponent*,
                                               MXProjectData_Core_Raw_ActorEntry*,
                                               MXProjectData_Core_Raw_ActorPrefab*,
                                               MXProjectData_Core_Raw_MXObjectTransform*)
{
    GHLinkPosition(m_pActorEntry, m_pPositionComponent);
}

void GHActorComponent_AmbientAudioRegion::ReadNetworkBuild(const tNetworkBuild_ActorState&)
{
    GHLinkPosition(m_pActorEntry, m_pPositionComponent);
}

// Gives back the sound that Update added, so a region destroyed with a player inside doesn't leave
// its music behind. An unoccupied region has nothing to return.
GHActorComponent_MusicAudioRegion::~GHActorComponent_MusicAudioRegion()
{
    if (!m_bRegionOccupied)
        return;
    if (auto* player = GHWorldCode_MusicAudioPlayer::Find(GHGetActorWorld(m_pActorEntry)))
        player->RemoveRegionSound(m_pSound);
}

void GHActorComponent_MusicAudioRegion::Init(MXProjectData_Core_Raw_ActorComponent*,
                                             MXProjectData_Core_Raw_ActorEntry*,
                                             MXProjectData_Core_Raw_ActorPrefab*,
                                             MXProjectData_Core_Raw_MXObjectTransform*)
{
    GHLinkPosition(m_pActorEntry, m_pPositionComponent);
}

void GHActorComponent_MusicAudioRegion::ReadNetworkBuild(const tNetworkBuild_ActorState&)
{
    GHLinkPosition(m_pActorEntry, m_pPositionComponent);
}

void GHActorComponent_MusicAudioRegion::Update(float)
{
    if (!m_pPositionComponent || !m_pSound)
        return;
    // The box moves with the actor; it neither turns nor scales.
    const MXVector3& at = m_pPositionComponent->m_vPosition;
    // With the actor at x 10 and a box from -2 to 3, the region spans 8 to 13.
    const MXAABB box(at + m_box.m_vMin, at + m_box.m_vMax);
    // Reused between calls to save allocations and shared by the regions updated on one thread, so
    // it is cleared before the query and must not be relied on after this call.
    thread_local std::vector<MXActorEntry*> players;
    players.clear();
    const MXProjectData_ContactTag* playerTag = GHGetContactTag(GH_TAG_PLAYER);
    const bool occupied =
        playerTag && MXActorComponent_TriggerShape::GetActorsInBoxWithContactTag(playerTag, box, players) > 0;
    // Acts on changes alone: a stay by one or more players leads to one AddRegionSound on entry
    // and one RemoveRegionSound when the last has left, however many Updates lie between. The
    // destructor goes by the same flag.
    if (occupied == m_bRegionOccupied)
        return;
    m_bRegionOccupied = occupied;
    auto* player = GHWorldCode_MusicAudioPlayer::Find(GHGetActorWorld(m_pActorEntry));
    if (!player)
        return;
    if (occupied)
        player->AddRegionSound(m_pSound);
    else
        player->RemoveRegionSound(m_pSound);
}
