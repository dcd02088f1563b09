/*
 * Carries out typed LAN play commands against the running world and the game state stack, and
 * answers each one with a single Say line, whether it worked or not. The reporting commands only
 * read: they walk the world's actor list or look up one network id. Those that shoot, move or
 * remove an actor first go through OwnAuthority and refuse when it yields nothing. SpawnActor also
 * registers this object with the new actor's contact trigger and records the actor in two member
 * lists. State commands clone a definition and hand the clone to the state manager.
 */
#include "MXLanPlay_Impl.h"

#include "Animation/MXAnimGraph.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorld.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

void MXLanPlay::CountActors(MXWorld* world, const char* prefab)
{
    size_t count = 0;
    // A null world counts as zero actors. Actors already queued for destruction are left out
    // although they are still in the list, so the number is of those that will remain.
    if (world)
        for (const MXActorEntry* actor : world->GetAllActors())
            count +=
                !actor->m_bDestructionQueued && actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab;
    Say("%zu actors of %s", count, Printable(prefab).c_str());
}

void MXLanPlay::RunShootCommand(MXWorld* world, const std::string& line)
{
    char pattern[kLongestCommand + 1] = {};
    char rest = 0;
    unsigned id = 0;
    float angle = 0.0f;
    // The trailing %c catches extra words: "shoot 7 fan 90" converts three fields and passes,
    // "shoot 7 fan 90 x" converts four and is refused. The width 200 must not exceed
    // kLongestCommand, since the buffer has just one more byte for the terminator. The finite test
    // is needed because %f also accepts "nan" and "inf".
    if (std::sscanf(line.c_str(), "shoot %u %200s %f %c", &id, pattern, &angle, &rest) != 3 ||
        !std::isfinite(angle))
    {
        Say("shoot takes an actor, a shot pattern and a finite angle: '%s'", Printable(line).c_str());
        return;
    }
    MXActorEntry* actor = OwnAuthority(world, id);
    auto* shooter = actor ? actor->GetComponent<GHActorComponent_ProjectileShooter>() : nullptr;
    auto* data = GHProjectData_ShotPattern::FindByName(pattern);
    // Both lookups are done before either is judged; when both fail, the missing shooter is the
    // one reported.
    if (!shooter || !data)
    {
        Say("cannot shoot: %s", shooter ? "no such shot pattern" : "no authority with a shooter");
        return;
    }
    tShotPatternRequest request;
    request.m_pPattern = data;
    request.m_vOrigin = actor->m_vPosition;
    request.m_fAngle = angle;
    // Marked as a player's shot whichever actor fires it.
    request.m_bIsPlayer = true;
    request.m_bAutoSalvoDelay = true;
    if (shooter->ShootPattern(request))
        Say("actor %u shot %s", id, Printable(pattern).c_str());
    else
        Say("actor %u shot nothing", id);
}

// The first actor of our world built from that prefab (a level's platform, a taxi).
void MXLanPlay::SayActorOf(MXWorld* world, const char* prefab)
{
    // With no world the loop runs over an empty vector and falls through to the "no actor" answer.
    // Unlike CountActors, this also finds an actor already queued for destruction.
    for (MXActorEntry* actor : world ? world->GetAllActors() : std::vector<MXActorEntry*>{})
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab)
        {
            Say("%s is actor %u", Printable(prefab).c_str(), actor->m_usNetworkId);
            return;
        }
    Say("no actor of %s", Printable(prefab).c_str());
}

void MXLanPlay::SayWhere(MXWorld* world, unsigned id)
{
    // The range is checked before the cast to 16 bits: 65541 would otherwise wrap to 5 and report
    // some other actor.
    const MXActorEntry* actor = world && id < MXActorEntry::kNoNetworkId
                                    ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                    : nullptr;
    if (!actor)
    {
        Say("no actor %u", id);
        return;
    }
    // Our own actor names its prefab too: a replica is built from its parts and has none.
    const MXVector3& at = actor->m_vPosition;
    const std::string prefab = actor->m_pPrefab ? ", a " + Printable(actor->m_pPrefab->m_strName) : "";
    Say("%s %u is at (%.0f, %.0f, %.0f)%s", actor->IsReplica() ? "replica" : "actor", id, at.x, at.y, at.z,
        prefab.c_str());
}

void MXLanPlay::SayAnimState(MXWorld* world, unsigned id)
{
    const MXActorEntry* actor = world && id < MXActorEntry::kNoNetworkId
                                    ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                                    : nullptr;
    // Each step of this chain may come up empty: no actor, no animation component, no graph, no
    // current state. A null is passed down, so only the last pointer and the actor need testing
    // below.
    const auto* component = actor ? actor->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
    const MXAnimGraph* graph = component ? component->GetGraph() : nullptr;
    const MXAnimState* state = graph ? graph->GetCurrentState() : nullptr;
    // A missing actor gets its own answer; a missing component, graph or state all read as "plays
    // no anim state".
    if (!actor)
        Say("no actor %u", id);
    else if (!state)
        Say("actor %u plays no anim state", id);
    else
        Say("actor %u is in anim state %s", id, Printable(state->GetStateName()).c_str());
}

// The developer's actor inspector over whatever runs; Escape or F2 ends it.
void MXLanPlay::OpenInspector()
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    MXGameStateManager* states = logic ? logic->GetGameStateManager() : nullptr;
    // One queued this frame counts too: the stack takes it at the next update, and a second inspector
    // over the first would save the first's drawing flags and restore those at its end.
    const MXTypeInfo* inspector = *GHGameStateGame_DebugInspect::GetStaticType();
    if (states && (states->FindState(inspector, true) || states->FindState(inspector, false)))
    {
        Say("already inspecting");
        return;
    }
    // Cloned only after the search above, so a refused request leaves no clone without an owner.
    MXGameState* opened = states ? CloneStateDefinition("debug_inspect") : nullptr;
    if (!opened)
    {
        Say("no inspector to open");
        return;
    }
    states->AddStateToStack(opened, true);
    Say("inspecting");
}

// Puts a clone of the named definition on the state stack, over the running state or in its place
// as the flag says. Unlike OpenInspector it does not look for a state of that type first, so the
// same name given twice adds two clones.
void MXLanPlay::PushStateDefinition(const char* name, bool over)
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    MXGameStateManager* states = logic ? logic->GetGameStateManager() : nullptr;
    MXGameState* state = states ? CloneStateDefinition(name) : nullptr;
    if (!state)
    {
        Say("no state definition %s", Printable(name).c_str());
        return;
    }
    states->AddStateToStack(state, over);
    // Worded as under way because the stack takes the state at its next update, not within this
    // call.
    Say("%s %s", over ? "pushing" : "switching to", Printable(name).c_str());
}

void MXLanPlay::SayArcConnector(MXWorld* world)
{
    const GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(world);
    if (!arc)
    {
        Say("no arc connector");
        return;
    }
    MXVector3 point, centre, closest;
    arc->GetPosition(point);
    arc->GetTrueCenter(centre);
    const bool hasClosest = arc->GetClosestPlayer(closest);
    // The closest coordinates are printed even when there is no closest player; the word "none"
    // before them says that they are not a position.
    Say("arc connector at (%.0f, %.0f, %.0f), centre (%.0f, %.0f, %.0f), closest %s(%.0f, %.0f, %.0f)",
        point.x, point.y, point.z, centre.x, centre.y, centre.z, hasClosest ? "" : "none ", closest.x,
        closest.y, closest.z);
}

// Two programs that built the same level from the same seed tell the same line.
void MXLanPlay::SayLevel(const MXWorld* world)
{
    if (!world)
    {
        Say("no level yet");
        return;
    }
    std::string level;
    // Appends one entry such as "gate(100, 0, -20)=wall", with a space between entries and "?" for
    // an actor without entry data. Entries follow the order of the world's actor list, so two
    // programs give equal lines only if they also hold their actors in the same order.
    const auto slot = [&level](const MXActorEntry& actor, const MXVector3& at, const std::string& chosen)
    {
        char place[96];
        std::snprintf(place, sizeof(place), "(%.0f, %.0f, %.0f)=", at.x, at.y, at.z);
        level += level.empty() ? "" : " ";
        level += (actor.m_pEntryData ? actor.m_pEntryData->m_strName : "?") + place + chosen;
    };
    for (MXActorEntry* actor : world->GetAllActors())
    {
        // A selector that has chosen nothing still gets an entry, with "-" as its choice, so a
        // missing choice shows up as a difference.
        if (const auto* chunk = actor->GetActorCode<GHActorCode_ChunkSelector>())
            slot(*actor, actor->m_vPosition,
                 chunk->m_pChosenPrefab ? chunk->m_pChosenPrefab->m_strName : "-");
        // The place and name come from the selector code itself here, not from the actor. This is
        // no else branch: an actor carrying both codes yields two entries.
        if (const auto* dressing = actor->GetActorCode<GHActorCode_SubChunkSelector>())
            slot(*actor, dressing->m_vPosition, dressing->m_strChosenPrefabName);
    }
    Say("level %s", level.c_str());
}

// A replicated actor of the prefab at the origin, whose contacts and damage are reported.
void MXLanPlay::SpawnActor(MXWorld* world, const char* prefab)
{
    auto* data = MXProjectData_Core_Raw_ActorPrefab::FindByName(prefab);
    if (!data || !world)
    {
        Say("cannot spawn '%s': %s", Printable(prefab).c_str(), world ? "no such prefab" : "no world yet");
        return;
    }
    // Replicated whatever the prefab says: a mob the level keeps local is still the peers' to see.
    const int32_t authority = ACTOR_NETWORK_AUTHORITY;
    MXActorEntry* actor = world->CreateActor(data, nullptr, nullptr, true, &authority, false);
    if (!actor)
    {
        Say("cannot spawn '%s'", Printable(prefab).c_str());
        return;
    }
    Say("spawned %s as actor %u", Printable(prefab).c_str(), actor->m_usNetworkId);
    // An actor without a contact trigger is still spawned and announced, but nothing is watched on
    // it.
    if (auto* contact = ContactTriggerOf(actor))
    {
        contact->AddListener(this);
        // The watch list holds a bare pointer, so this object has to hear of the actor's end
        // before that pointer goes stale.
        actor->AddDestroyCallback(this);
        m_apWatchedContacts.push_back(actor);
        // Added together with the entry above, so that both lists grow in step. The report sits
        // behind its own allocation and keeps its address when the vector grows.
        m_apDamageReports.push_back(std::make_unique<tDamageReport>(actor));
    }
}

void MXLanPlay::MoveOwnAuthority(MXWorld* world, unsigned id, const MXVector3& offset)
{
    MXActorEntry* actor = OwnAuthority(world, id);
    auto* transform = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!transform)
    {
        Say("no authority %u with a transform to move", id);
        return;
    }
    // The offset is relative and adds up over repeated commands: from x = 5, an offset of 10 gives
    // 15 and then 25. The component's position is changed first and then passed to the actor, so
    // the two agree.
    transform->m_vPosition += offset;
    actor->SetPosition(transform->m_vPosition, true);
    const MXVector3& at = transform->m_vPosition;
    Say("moved authority %u to (%.0f, %.0f, %.0f)", id, at.x, at.y, at.z);
}

void MXLanPlay::RemoveOwnAuthority(MXWorld* world, unsigned id)
{
    MXActorEntry* actor = OwnAuthority(world, id);
    if (!actor)
    {
        Say("no authority %u to remove", id);
        return;
    }
    // Destruction is only queued, so the actor is not deleted in the middle of a command; until
    // then it can still be found in the actor list.
    world->QueueActorDestruction(actor);
    Say("removed authority %u", id);
}
