/*
 * Decides whether a world can be played and, if not, takes the player back to a menu.
 * GHFindUnbuiltPart checks the needed parts in a fixed order and returns the text id of the first
 * one missing, or an empty string when nothing is. GHRefuseUnbuiltWorld takes such an id, sends
 * joined players away when this peer hosts a network session, and replaces the whole state stack
 * with the hub or the main menu, which is handed the id to show.
 */
#include "gamestates/GHUnbuiltWorld.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_Hub.h"
#include "gamestates/MXGameStateManager.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/MXWorld.h"

namespace
{
// Actors queued for destruction do not count, so a world whose last exit is about to go is treated
// as having none.
template <typename Code> bool GHWorldHasCode(const MXWorld& world)
{
    for (const MXActorEntry* actor : world.GetAllActors())
        if (actor && !actor->m_bDestructionQueued && actor->GetActorCode<Code>())
            return true;
    return false;
}
// A prefab whose file could not be read is there by name, empty: a hero needs the hero code.
bool GHIsHeroTemplate(const MXProjectData_Core_Raw_ActorPrefab& prefab)
{
    for (const MXProjectData_Core_Raw_ActorEntryCode* code : prefab.m_apActorCode)
        if (code && code->m_pData && code->m_pDataType == GHActorCode_Hero::GetReflectedDataType())
            return true;
    return false;
}
} // namespace

// The order matters: config and hero are checked even when the caller does not own the world,
// while everything after the ownsWorld test concerns the world itself. The null test on world must
// stay ahead of the code that dereferences it.
std::string GHFindUnbuiltPart(MXWorld* world, bool ownsWorld, bool mission)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (!config)
        return "no_config";
    if (!config->m_pPlayer || !config->m_pPlayer->m_pDefaultPlayerPrefab ||
        !GHIsHeroTemplate(*config->m_pPlayer->m_pDefaultPlayerPrefab))
        return "no_hero";
    if (!ownsWorld)
        return {};
    if (!world)
        return "no_level";
    // An assembled level is made of chunks; a world without a level template (the hub) is laid out whole.
    if (mission && world->GetWorldCode(*GHWorldCode_LevelTemplate::GetStaticType()) &&
        !GHWorldHasCode<GHActorCode_ChunkPrefab>(*world))
        return "no_level";
    GHGameSession* session = GHGameSession::GetInstance();
    // Without a session the index becomes kPlayerSlots, one past the last valid slot, so the range
    // test below fails as well.
    const uint32_t local = session ? session->GetLocalPlayerIndex() : GHGameSession::kPlayerSlots;
    if (!session || local >= GHGameSession::kPlayerSlots ||
        !session->GetCoopSession().HasStartingLocation(local))
        return "no_start";
    // One of the two kinds of exit is enough, and outside a mission neither is asked for.
    if (mission && !GHWorldHasCode<GHActorCode_LevelExit>(*world) &&
        !GHWorldHasCode<GHActorCode_EndLevelDropPod>(*world))
        return "no_exit";
    return {};
}

void GHRefuseUnbuiltWorld(MXGameState& state, const std::string& textId, bool toHub)
{
    MXWarning("The world cannot be played ('%s'): the game goes back to the %s", textId.c_str(),
              toHub ? "hub" : "main menu");
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
    {
        // The joiners would wait for a world that never comes: they go back to their menus.
        GHCoopSession& coop = session->GetCoopSession();
        if (coop.GetNetworkSession() && coop.IsHost())
            coop.KickPlayer(nullptr, GHCoopSession::kKickWorldNotBuilt);
    }
    MXGameState* menu = CloneStateDefinition(toHub ? "interface_hq" : "interface_mainmenu");
    // Both casts give null for a null menu, so a missing definition ends in the last branch. That
    // branch returns before the stack is touched, which leaves the current state in place.
    if (auto* main = dynamic_cast<GHGameStateInterface_MainMenu*>(menu))
        main->m_strPendingErrorText = textId;
    else if (auto* hub = dynamic_cast<GHGameStateInterface_HQ*>(menu))
        hub->m_strPendingNotice = textId;
    else if (!menu)
    {
        MXWarning("No gamestate def '%s' to go back to", toHub ? "interface_hq" : "interface_mainmenu");
        return;
    }
    // Popping the stack ends the state: it must outlive its own update.
    const MXRefPtr<MXGameState> keep(&state);
    // Fetched before the pop, so that the state is asked for nothing once it has left the stack.
    MXGameStateManager* states = state.GetManager();
    states->PopUntil(nullptr);
    states->AddStateToStack(menu, false);
}
