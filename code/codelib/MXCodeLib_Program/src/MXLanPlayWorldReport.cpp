#include "MXLanPlayWorldReport.h"

#include "Platform/MXPlatformLanNetwork.h"
#include "Platform/MXPlatformServiceLan.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXRendererProcess.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "gamestates/MXGameStateManager.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <cstdio>

namespace
{
const char* NetworkModeName(int32_t mode)
{
    switch (mode)
    {
    case ACTOR_NETWORK_LOCAL:
        return "local";
    case ACTOR_NETWORK_AUTHORITY:
        return "authority";
    case ACTOR_NETWORK_REPLICA:
        return "replica";
    case ACTOR_NETWORK_PARTIAL_CHILD:
        return "partial";
    default:
        return "effect";
    }
}

// "drawn": a mesh the renderer has, shown in every view and inside the regions the visibility pass keeps;
// "hidden": any other mesh (hibernating, hidden from every view, culled by region); "bare": a mesh component
// with no mesh.
const char* MeshState(const MXActorEntry& actor, const MXActorComponent_MeshShape* mesh)
{
    if (!mesh)
        return "";
    if (!mesh->GetMesh())
        return " bare";
    const MXProjectData_Core_Raw_EditorPawn* pawn = mesh->GetPawn();
    const bool kept =
        (MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions() & actor.m_ulUpdateRegionMask) != 0;
    return mesh->IsPawnRegistered() && pawn && pawn->m_ulViewMask != 0 && kept ? " drawn" : " hidden";
}

// One line per live actor, between a head that gives their count and an end line, all printed in one go so
// that no other report falls between them. A replica has no data of its own: its id names it, the same id
// as its authority's on the peer that owns it.
void SayWorld()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    MXWorld* world = gameLogic ? gameLogic->GetWorld() : nullptr;
    if (!world)
    {
        std::printf("LAN play: world none\n");
        std::fflush(stdout);
        return;
    }
    size_t count = 0;
    for (const MXActorEntry* actor : world->GetAllActors())
        count += !actor->m_bDestructionQueued;
    std::printf("LAN play: world %zu actors\n", count);
    for (const MXActorEntry* actor : world->GetAllActors())
    {
        if (actor->m_bDestructionQueued)
            continue;
        const auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
        const std::string& name = actor->m_pEntryData ? actor->m_pEntryData->m_strName
                                  : actor->m_pPrefab  ? actor->m_pPrefab->m_strName
                                                      : std::string();
        const std::string& prefab = actor->m_pPrefab ? actor->m_pPrefab->m_strName : std::string();
        // "solid": a body the physics scene has.
        std::printf("LAN play: world actor %u %s %s %s (%.0f, %.0f, %.0f)%s%s%s\n",
                    static_cast<unsigned>(actor->m_usNetworkId), NetworkModeName(actor->m_eNetworkMode),
                    name.empty() ? "-" : name.c_str(), prefab.empty() ? "-" : prefab.c_str(),
                    actor->m_vPosition.x, actor->m_vPosition.y, actor->m_vPosition.z, MeshState(*actor, mesh),
                    actor->GetComponent<MXActorComponent_Physics>() ? " solid" : "",
                    actor->m_bHibernating ? " hibernating" : "");
    }
    if (const auto* cameras = static_cast<const MXWorldComponent_Camera*>(
            world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType())))
    {
        const MXVector3& at = cameras->GetFinalPosition();
        std::printf("LAN play: world camera (%.0f, %.0f, %.0f)\n", at.x, at.y, at.z);
    }
    std::printf("LAN play: world end\n");
    std::fflush(stdout);
}
// The whole stack of game states, bottom first, by class.
void SayStates()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    MXGameStateManager* states = gameLogic ? gameLogic->GetGameStateManager() : nullptr;
    std::vector<MXGameState*> stack;
    if (states)
        states->GetStates(stack);
    std::string line;
    for (const MXGameState* state : stack)
        line += (line.empty() ? "" : " ") + state->GetType()->m_strName;
    std::printf("LAN play: states %s\n", stack.empty() ? "(none)" : line.c_str());
    std::fflush(stdout);
}
} // namespace

bool MXRunWorldReportCommand(const std::string& line)
{
    if (line == "world")
    {
        SayWorld();
        return true;
    }
    if (line == "states")
    {
        SayStates();
        return true;
    }
    if (line == "frame")
    {
        // What a test counts instead of seconds: the frames this program has drawn.
        const MXRendererProcess* renderer = MXRendererProcess::GetInstance();
        std::printf("LAN play: frame %llu\n",
                    static_cast<unsigned long long>(renderer ? renderer->GetFrameCount() : 0));
        std::fflush(stdout);
        return true;
    }
    if (line == "traffic")
    {
        // Bytes on the link so far, beside the frame count, so that two reports give a rate.
        uint64_t sent = 0, received = 0;
        MXPlatformServiceLan* lan = MXPlatformServiceLan::GetInstance();
        if (MXPlatformLanNetwork* network = lan ? lan->GetNetwork() : nullptr)
            network->GetTraffic(sent, received);
        const MXRendererProcess* renderer = MXRendererProcess::GetInstance();
        std::printf("LAN play: traffic sent %llu received %llu at frame %llu\n",
                    static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
                    static_cast<unsigned long long>(renderer ? renderer->GetFrameCount() : 0));
        std::fflush(stdout);
        return true;
    }
    return false;
}
