#include "MXLanPlay_Impl.h"

#include "MXLanPlayWorldReport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "world/MXWorld.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

// KELVARAN_LAN_COMMANDS=1: lines on standard input act on this program's own networked actors and on the
// run's keys, so that a test (or a developer) can make the other members' replicas appear, move far and
// go, and see a payment reach every member:
//   spawn <prefab>                 a replicated actor of that prefab at the origin; what enters and
//                                  leaves its trigger shape and the damage it takes are reported
//   move <id> <dx> <dy> <dz>       moves our authority with that network id by the offset
//   shoot <id> <pattern> <angle>   our authority with that network id fires the shot pattern from where
//                                  it stands at the angle (degrees, 0 along +x, 90 up), as a player's
//                                  shot
//   remove <id>                    removes our authority with that network id
//   where <id>                     tells where the actor or replica with that network id stands (and
//                                  our own actor's prefab)
//   key <name> down|up             presses or lets go a keyboard key (SDL's key names: D, Space)
//   tap <name>                     presses a key and lets it go two frames later
//   keys <kind> <amount>           the run's treasure keys of a kind (0-2) change by the amount, as an
//                                  item purchase pays them: a client only pays (a negative amount)
//   hit <id> <amount>              this player hits the actor (ours or a replica) for the amount
//   bid <pickup> <hero>            bids for the pickup (ours or a replica) in the name of that hero,
//                                  whoever plays it, with this player's gold and run
//   level                          tells the assembled level: every chunk and dressing slot, where it
//                                  stands and what it chose, in creation order
//   hero to <id>                   our hero stands where the actor or replica with that network id stands
//   hero dies                      our hero takes a blow past its health
//   hero guarded | hero unguarded  our hero takes no damage, or takes it again (the debug
//                                  invulnerability), so that a test can keep it among the mobs
//   inspect                        opens the actor inspector over the running state (Escape ends it)
//   interact <id> as <hero>        fires the interface activation at the actor with that network id
//                                  naming that hero, as a hero pressing Interact does (a lying peer names
//                                  another's)
//   objectives                     the host counts every primary objective of the mission complete
//   arc                            tells the arc connector's point, its players' centre and its closest
//                                  player
//   actor of <prefab>              tells the network id of the first actor of our world built from the
//                                  prefab (a level's platform, a taxi)
//   hero on <id>                   our hero stands on top of the actor or replica with that network id
//   count <prefab>                 tells how many actors this program built from that prefab and keeps
//                                  (a replica is built from its parts and names no prefab)
//   send start | send mission      sends the mission state to the peers, or a mission to play, as only
//                                  the host may: a client's is refused by the host
//   perk <name>                    this player's hero class takes a pick of the named perk; how often
//                                  each of its perks fired in the run is reported as it changes
//   forge damage <id> <amount> <player> <kill>
//                                  fires a hit at the actor naming any player, amount (nan, -5 ...) and
//                                  kill flag, as a hostile peer would
//   forge invulnerable <id> | forge victory <id>
//                                  fires what only the host may send at the actor (a hero)
//   forge gold <id> <amount>       fires a gold gain at the actor (a hero)
//   forge transaction <id> <cost>  fires a pickup sale costing gold at the actor (a hero), no bid asked
//   forge status <hero> <gold> <health>
//                                  sends this slot's status naming that hero, gold and health
//   forge class <name>             tells the peers this player's hero class
//   forge buzzsaw <count> <up>     sends that many buzzsaw requests for our hero at once, that far
//                                  above where the ability puts it
//   forge bars <count>             sends that many enemy health bars, ids 0 and up
//   forge intro <count>            tells the peers that many times of our hero at the first boss
//                                  introduction zone of the world, without going there
//   forge players <count>          sends that many requests for the players at once
//   ledger                         tells each slot's hero, gold and health as this program records
//                                  them, and whether our own hero is invulnerable
//   upgrade <name>                 this player's run takes the named meta upgrade and the HUD lists it,
//                                  as taking its pickup does
void MXLanPlay::ReadCommands()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (poll(&input, 1, 0) > 0)
    {
        char buffer[512];
        const ssize_t size = read(STDIN_FILENO, buffer, sizeof(buffer));
        if (size <= 0)
        {
            // Closed or unreadable: nothing more will come.
            m_bReadsCommands = false;
            return;
        }
        for (ssize_t i = 0; i < size; ++i)
        {
            if (buffer[i] != '\n')
            {
                if (m_strCommand.size() < kLongestCommand)
                    m_strCommand += buffer[i];
                continue;
            }
            RunCommand(m_strCommand);
            m_strCommand.clear();
        }
    }
}

void MXLanPlay::RunCommand(const std::string& line)
{
    MXWorld* world = LanPlayWorld();
    char prefab[kLongestCommand + 1] = {};
    unsigned id = 0;
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;
    char rest = 0;
    if (MXRunWorldReportCommand(line))
        return;
    if (std::sscanf(line.c_str(), "spawn %200s %c", prefab, &rest) == 1)
    {
        auto* data = MXProjectData_Core_Raw_ActorPrefab::FindByName(prefab);
        if (!data || !world)
        {
            Say("cannot spawn '%s': %s", Printable(prefab).c_str(),
                world ? "no such prefab" : "no world yet");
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
        if (auto* contact = ContactTriggerOf(actor))
        {
            contact->AddListener(this);
            actor->AddDestroyCallback(this);
            m_apWatchedContacts.push_back(actor);
            m_apDamageReports.push_back(std::make_unique<tDamageReport>(actor));
        }
    }
    else if (line.rfind("shoot ", 0) == 0)
        RunShootCommand(world, line);
    else if (std::sscanf(line.c_str(), "move %u %f %f %f %c", &id, &dx, &dy, &dz, &rest) == 4 &&
             std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz))
    {
        MXActorEntry* actor = OwnAuthority(world, id);
        auto* transform = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
        if (!transform)
        {
            Say("no authority %u with a transform to move", id);
            return;
        }
        transform->m_vPosition += MXVector3(dx, dy, dz);
        actor->SetPosition(transform->m_vPosition, true);
        const MXVector3& at = transform->m_vPosition;
        Say("moved authority %u to (%.0f, %.0f, %.0f)", id, at.x, at.y, at.z);
    }
    else if (char key[32] = {}, way[8] = {};
             std::sscanf(line.c_str(), "key %31s %7s %c", key, way, &rest) == 2)
        PushKey(key, way);
    else if (char key[32] = {}; std::sscanf(line.c_str(), "tap %31s %c", key, &rest) == 1)
        TapKey(key);
    else if (std::sscanf(line.c_str(), "where %u %c", &id, &rest) == 1)
        SayWhere(world, id);
    else if (unsigned second = 0; std::sscanf(line.c_str(), "where %u %u %c", &id, &second, &rest) == 2)
    {
        // Both told from the same frame, so that moving actors can be compared.
        SayWhere(world, id);
        SayWhere(world, second);
    }
    else if (std::sscanf(line.c_str(), "remove %u %c", &id, &rest) == 1)
    {
        MXActorEntry* actor = OwnAuthority(world, id);
        if (!actor)
        {
            Say("no authority %u to remove", id);
            return;
        }
        world->QueueActorDestruction(actor);
        Say("removed authority %u", id);
    }
    else if (line.rfind("keys ", 0) == 0)
        RunKeysCommand(line);
    else if (line.rfind("hit ", 0) == 0)
        RunHitCommand(world, line);
    else if (line.rfind("bid ", 0) == 0)
        RunBidCommand(world, line);
    else if (line == "level")
        SayLevel(world);
    else if (std::sscanf(line.c_str(), "hero to %u %c", &id, &rest) == 1)
        PlaceOwnHero(world, id);
    else if (line == "hero dies")
        KillOwnHero();
    else if (line == "hero guarded" || line == "hero unguarded")
        GuardOwnHero(line == "hero guarded");
    else if (line == "inspect")
        OpenInspector();
    else if (unsigned hero = 0; std::sscanf(line.c_str(), "interact %u as %u %c", &id, &hero, &rest) == 2)
        Interact(world, id, hero);
    else if (line == "objectives")
        CompleteObjectives(world);
    else if (line == "arc")
        SayArcConnector(world);
    else if (std::sscanf(line.c_str(), "actor of %200s %c", prefab, &rest) == 1)
        SayActorOf(world, prefab);
    else if (std::sscanf(line.c_str(), "hero on %u %c", &id, &rest) == 1)
        PlaceOwnHeroOn(world, id);
    else if (std::sscanf(line.c_str(), "count %200s %c", prefab, &rest) == 1)
        CountActors(world, prefab);
    else if (char perk[kLongestCommand + 1] = {};
             std::sscanf(line.c_str(), "perk %200s %c", perk, &rest) == 1)
        TakePerk(perk);
    else if (line == "send start" || line == "send mission")
        SendHostOnly(line == "send start");
    else if (line.rfind("forge ", 0) == 0 || line == "ledger")
        RunHostileCommand(world, line);
    else if (char upgrade[kLongestCommand + 1] = {};
             std::sscanf(line.c_str(), "upgrade %200s %c", upgrade, &rest) == 1)
        TakeUpgrade(upgrade);
    else if (!line.empty())
        Say("unknown command '%s'", Printable(line).c_str());
}
