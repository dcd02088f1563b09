/*
 * Follows the actors other peers own, as this program holds them, and tells in lines what becomes
 * of them. World updates add a replica to m_aReplicas at its first sighting; from then on
 * ReportReplicaSteps compares its position with the stored ones and hands it to
 * ReportReplicaParts. The keyframe and snapshot reports only look replicas up in that list, and
 * OnActorDestroyed takes them out again. Flags in each entry keep one-time facts from being told
 * twice. Contacts of a trigger shape arrive separately, through HandleTrigger, and leave the list
 * alone.
 */
#include "MXLanPlay_Impl.h"

#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <string>

void MXLanPlay::OnActorDestroyed(MXActorEntry* entry)
{
    // Both removals come before the replica search and its early return, so they also happen for
    // actors that were never listed as replicas.
    std::erase(m_apWatchedContacts, entry);
    std::erase_if(m_apDamageReports, [entry](const auto& report) { return report->m_pActor == entry; });
    auto seen = std::find_if(m_aReplicas.begin(), m_aReplicas.end(),
                             [&](const tSeenReplica& r) { return r.m_pEntry == entry; });
    if (seen == m_aReplicas.end())
        return;
    // Told before the erase, which ends the entry the id is read from.
    Say("replica %u went", seen->m_usId);
    m_aReplicas.erase(seen);
}

// The result points into m_aReplicas, so it holds only until an entry is next added or erased.
// Null means the id has not been seen yet.
MXLanPlay::tSeenReplica* MXLanPlay::FindReplica(uint16_t id)
{
    auto seen = std::find_if(m_aReplicas.begin(), m_aReplicas.end(),
                             [&](const tSeenReplica& r) { return r.m_usId == id; });
    return seen == m_aReplicas.end() ? nullptr : &*seen;
}

// An update names replicas built from earlier keyframes: where each first stood, and that it moved.
void MXLanPlay::ReportReplicas(const MXNetworkMessage_UpdateWorldState& message,
                               MXPlatformNetworkPlayerHandle* sender)
{
    MXWorld* world = LanPlayWorld();
    if (!world)
        return;
    constexpr float kMovedFar = 20.0f;
    const char* owner = sender ? sender->GetName().c_str() : "?";
    for (const tNetworkUpdate_ActorState& update : message.m_aUpdateActors)
    {
        MXActorEntry* replica = world->GetActorByNetworkId(update.m_usActorNetworkId);
        // An id without an actor in this world, or one whose actor is not a replica, is passed
        // over; a later update naming it gets another try.
        if (!replica || !replica->IsReplica())
            continue;
        const MXVector3& at = replica->m_vPosition;
        tSeenReplica* seen = FindReplica(update.m_usActorNetworkId);
        if (!seen)
        {
            // All three stored positions start at the same point, so the first step is measured
            // from where the replica was first seen.
            m_aReplicas.push_back({update.m_usActorNetworkId, replica, sender, at, at, at, false, false});
            // ReportReplicaSteps uses the stored actor pointer unchecked: the entry has to go when
            // the actor does, which OnActorDestroyed sees to.
            replica->AddDestroyCallback(this);
            Say("replica %u of %s at (%.0f, %.0f, %.0f)", update.m_usActorNetworkId, owner, at.x, at.y, at.z);
        }
        else if (!seen->m_bMoved && (at - seen->m_vFirst).Length() > kMovedFar)
        {
            // Told once, for a distance from the first position and not a path length: from (0, 0,
            // 0), (12, 16, 0) is exactly 20 away and not enough, (15, 20, 0) is 25 and is told.
            // The flag also opens the velocity report in ReportReplicaSteps.
            seen->m_bMoved = true;
            Say("replica %u moved to (%.0f, %.0f, %.0f)", update.m_usActorNetworkId, at.x, at.y, at.z);
        }
    }
}

// A far move of the authority shows as one step (a snap) or as several (a glide). A step is the way
// gone since the last one told, not since the last frame: fast frames glide in pieces too small to tell.
void MXLanPlay::ReportReplicaSteps()
{
    for (tSeenReplica& replica : m_aReplicas)
    {
        const MXVector3& at = replica.m_pEntry->m_vPosition;
        const float step = (at - replica.m_vFrame).Length();
        if (const float gone = (at - replica.m_vLast).Length(); gone > kReportedStep)
        {
            Say("replica %u stepped %.0f units to (%.0f, %.0f, %.0f)", replica.m_usId, gone, at.x, at.y,
                at.z);
            // Moves on only when a step is told, so small pieces add up: with a limit of 10, a
            // glide of 4 units a frame would be told in its third frame, as 12.
            replica.m_vLast = at;
        }
        // The replica's motion carries the velocity of its glide: shown in a frame it glided, since a
        // glide that ended before the next update leaves it at rest.
        const auto* motion = replica.m_pEntry->GetComponent<MXActorComponent_Motion>();
        if (replica.m_bMoved && !replica.m_bVelocityShown && motion && step > 0.0f &&
            motion->m_vVelocity.LengthSquared() > 0.0f)
        {
            replica.m_bVelocityShown = true;
            Say("replica %u velocity (%.0f, %.0f, %.0f)", replica.m_usId, motion->m_vVelocity.x,
                motion->m_vVelocity.y, motion->m_vVelocity.z);
        }
        // Unlike m_vLast this follows every frame, which is what lets the velocity test see
        // whether the replica moved in this very frame.
        replica.m_vFrame = at;
        ReportReplicaParts(replica);
    }
}

// What the replica's shapes and sounds do, each once: a trigger in the physics under its tags, the
// particle system it shows, the sound it plays.
void MXLanPlay::ReportReplicaParts(tSeenReplica& replica)
{
    const MXActorEntry& actor = *replica.m_pEntry;
    const auto* shape = actor.GetComponent<MXActorComponent_TriggerShape>();
    // The flag is set only once the shape has physics triggers, so a shape still without them is
    // looked at again next frame.
    if (!replica.m_bTriggerShown && shape && !shape->GetPhysicsTriggers().empty())
    {
        replica.m_bTriggerShown = true;
        std::string tags;
        for (const MXProjectData_ContactTagRef* entry : shape->m_apContactTags)
            if (entry && entry->m_pTag)
                tags += " " + entry->m_pTag->m_strName;
        Say("replica %u carries a trigger tagged%s", replica.m_usId, tags.c_str());
        Say("replica %u trigger radius %g", replica.m_usId, static_cast<double>(shape->m_fTriggerRadius));
    }
    const auto* particles = actor.GetComponent<MXActorComponent_ParticleShape>();
    if (!replica.m_bParticlesShown && particles && particles->GetParticleEffect() &&
        particles->GetParticleSystem())
    {
        replica.m_bParticlesShown = true;
        Say("replica %u shows particle system %s", replica.m_usId,
            particles->GetParticleSystem()->m_strName.c_str());
    }
    // Leaving here is fine only because sound comes last: a further part has to be reported above
    // this line.
    if (replica.m_bSoundShown)
        return;
    const auto* sound3D = actor.GetComponent<MXActorComponent_SoundSource3D>();
    const auto* sound2D = actor.GetComponent<MXActorComponent_SoundSource2D>();
    // A 3D source with a proxy wins over a 2D one, even if its sample is null: the 2D source is
    // not tried then, and nothing is told this frame.
    const MXProjectData_Core_Raw_AudioSoundEntry* sample = sound3D && sound3D->m_pProxy ? sound3D->m_pSample
                                                           : sound2D && sound2D->m_bStarted
                                                               ? sound2D->m_pSample
                                                               : nullptr;
    if (!sample)
        return;
    replica.m_bSoundShown = true;
    Say("replica %u plays sound %s", replica.m_usId, sample->m_strName.c_str());
}

MXActorTrigger_TriggerShapeContact* MXLanPlay::ContactTriggerOf(MXActorEntry* actor)
{
    auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    return triggers ? triggers->GetTrigger<MXActorTrigger_TriggerShapeContact>() : nullptr;
}

// Our own actor's trigger shape reports who enters and leaves it.
void MXLanPlay::HandleTrigger(void* payload, MXReflectedDataType* type)
{
    // The payload comes untyped, so this comparison is what permits the cast below.
    if (type != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    if (contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kStay)
        return;
    const bool replica = contact.m_pActorB && contact.m_pActorB->IsReplica();
    // With stays dropped above, whatever is not an enter is told as "left". A null second actor is
    // called "actor", with the id the payload carries.
    Say("actor %u: %s %u %s", contact.m_ulNetworkIdActorA, replica ? "replica" : "actor",
        contact.m_ulNetworkIdActorB,
        contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter ? "entered" : "left");
}

void MXLanPlay::ReportKeyframe(const MXNetworkMessage_Keyframe_UpdateWorldState& message,
                               MXPlatformNetworkPlayerHandle* sender)
{
    // Only ids first seen from this same sender count. The entry stays listed, since its removal
    // belongs to OnActorDestroyed.
    for (const uint16_t id : message.m_ausDeletedActors)
        if (const tSeenReplica* seen = FindReplica(id); seen && seen->m_pOwner == sender)
            Say("a keyframe from %s removes replica %u", sender->GetName().c_str(), id);
}

void MXLanPlay::ReportSnapshot(const MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot& message,
                               MXPlatformNetworkPlayerHandle* sender)
{
    // If the sender owns 5, 7 and 9 and the snapshot lists 5 and 9, replica 7 is told. No flag
    // remembers this, so each further snapshot without 7 tells it again while it is listed.
    for (const tSeenReplica& seen : m_aReplicas)
        if (seen.m_pOwner == sender &&
            std::find(message.m_ausActiveActors.begin(), message.m_ausActiveActors.end(), seen.m_usId) ==
                message.m_ausActiveActors.end())
            Say("a snapshot from %s leaves out replica %u", sender->GetName().c_str(), seen.m_usId);
}
