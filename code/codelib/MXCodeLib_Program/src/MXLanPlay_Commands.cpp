#include "MXLanPlay_Impl.h"

#include "MXLanPlayWorldReport.h"
#include "world/MXWorld.h"

#include <cmath>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

// KELVARAN_LAN_COMMANDS=1: lines on standard input act on this program's own networked actors and on the
// run's keys, so that a test (or a developer) can make the other members' replicas appear, move far and
// go, and see a payment reach every member. docs/program.md lists the commands; the table in RunCommand
// holds them in the order they are tried.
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

namespace
{
// The key name in line[from, to) without the blanks around it; empty when there is none.
std::string KeyNameBetween(const std::string& line, std::size_t from, std::size_t to)
{
    if (to == std::string::npos || to <= from)
        return {};
    const std::size_t first = line.find_first_not_of(' ', from);
    if (first == std::string::npos || first >= to)
        return {};
    const std::size_t last = line.find_last_not_of(' ', to - 1);
    return line.substr(first, last + 1 - first);
}
} // namespace

void MXLanPlay::RunCommand(const std::string& line)
{
    // A command's word and what runs it. Each form is tried in the table's order among those whose word
    // begins the line; a form returns false when the line is not of it, and the next one is tried.
    using tRun = bool (*)(MXLanPlay&, MXWorld*, const std::string&);
    struct tCommand
    {
        const char* m_szWord;
        tRun m_pRun;
    };
    static const tCommand kCommands[] = {
        {"spawn",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             char prefab[kLongestCommand + 1] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "spawn %200s %c", prefab, &rest) != 1)
                 return false;
             self.SpawnActor(world, prefab);
             return true;
         }},
        {"shoot ",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             self.RunShootCommand(world, line);
             return true;
         }},
        {"move",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             unsigned id = 0;
             float dx = 0.0f, dy = 0.0f, dz = 0.0f;
             char rest = 0;
             if (std::sscanf(line.c_str(), "move %u %f %f %f %c", &id, &dx, &dy, &dz, &rest) != 4 ||
                 !std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz))
                 return false;
             MoveOwnAuthority(world, id, MXVector3(dx, dy, dz));
             return true;
         }},
        {"key ",
         [](MXLanPlay&, MXWorld*, const std::string& line)
         {
             // SDL names some keys with a blank ("Left Shift"): the way is the last word.
             const std::size_t blank = line.find_last_of(' ');
             const std::string key = KeyNameBetween(line, 4, blank);
             const std::string way = blank == std::string::npos ? std::string() : line.substr(blank + 1);
             if (key.empty() || key.size() > 31 || (way != "down" && way != "up"))
                 return false;
             PushKey(key.c_str(), way.c_str());
             return true;
         }},
        {"button ",
         [](MXLanPlay&, MXWorld*, const std::string& line)
         {
             char name[16] = {}, way[8] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "button %15s %7s %c", name, way, &rest) != 2)
                 return false;
             PushButton(name, way);
             return true;
         }},
        {"tap ",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             const std::string key = KeyNameBetween(line, 4, line.size());
             if (key.empty() || key.size() > 31)
                 return false;
             self.TapKey(key.c_str());
             return true;
         }},
        {"where",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             unsigned id = 0;
             char rest = 0;
             if (std::sscanf(line.c_str(), "where %u %c", &id, &rest) != 1)
                 return false;
             SayWhere(world, id);
             return true;
         }},
        {"where",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             unsigned id = 0, second = 0;
             char rest = 0;
             if (std::sscanf(line.c_str(), "where %u %u %c", &id, &second, &rest) != 2)
                 return false;
             // Both told from the same frame, so that moving actors can be compared.
             SayWhere(world, id);
             SayWhere(world, second);
             return true;
         }},
        {"anim",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             unsigned id = 0;
             char rest = 0;
             if (std::sscanf(line.c_str(), "anim %u %c", &id, &rest) != 1)
                 return false;
             SayAnimState(world, id);
             return true;
         }},
        {"remove",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             unsigned id = 0;
             char rest = 0;
             if (std::sscanf(line.c_str(), "remove %u %c", &id, &rest) != 1)
                 return false;
             RemoveOwnAuthority(world, id);
             return true;
         }},
        {"keys ",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             self.RunKeysCommand(line);
             return true;
         }},
        {"hit ",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             self.RunHitCommand(world, line);
             return true;
         }},
        {"bid ",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             self.RunBidCommand(world, line);
             return true;
         }},
        {"level",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             if (line != "level")
                 return false;
             SayLevel(world);
             return true;
         }},
        {"hero",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             unsigned id = 0;
             char rest = 0;
             if (std::sscanf(line.c_str(), "hero to %u %c", &id, &rest) != 1)
                 return false;
             self.PlaceOwnHero(world, id);
             return true;
         }},
        {"hero",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             if (line != "hero dies")
                 return false;
             self.KillOwnHero();
             return true;
         }},
        {"hero",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             if (line != "hero guarded" && line != "hero unguarded")
                 return false;
             self.GuardOwnHero(line == "hero guarded");
             return true;
         }},
        {"inspect",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             if (line != "inspect")
                 return false;
             self.OpenInspector();
             return true;
         }},
        {"push",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             char name[kLongestCommand + 1] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "push %200s %c", name, &rest) != 1)
                 return false;
             self.PushStateDefinition(name, true);
             return true;
         }},
        {"switch",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             char name[kLongestCommand + 1] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "switch %200s %c", name, &rest) != 1)
                 return false;
             self.PushStateDefinition(name, false);
             return true;
         }},
        {"interact",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             unsigned id = 0, hero = 0;
             char rest = 0;
             if (std::sscanf(line.c_str(), "interact %u as %u %c", &id, &hero, &rest) != 2)
                 return false;
             self.Interact(world, id, hero);
             return true;
         }},
        {"objectives",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             if (line != "objectives")
                 return false;
             CompleteObjectives(world);
             return true;
         }},
        {"arc",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             if (line != "arc")
                 return false;
             SayArcConnector(world);
             return true;
         }},
        {"actor",
         [](MXLanPlay&, MXWorld* world, const std::string& line)
         {
             char prefab[kLongestCommand + 1] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "actor of %200s %c", prefab, &rest) != 1)
                 return false;
             SayActorOf(world, prefab);
             return true;
         }},
        {"hero",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             unsigned id = 0;
             char rest = 0;
             if (std::sscanf(line.c_str(), "hero on %u %c", &id, &rest) != 1)
                 return false;
             self.PlaceOwnHeroOn(world, id);
             return true;
         }},
        {"count",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             char prefab[kLongestCommand + 1] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "count %200s %c", prefab, &rest) != 1)
                 return false;
             self.CountActors(world, prefab);
             return true;
         }},
        {"perk",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             char perk[kLongestCommand + 1] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "perk %200s %c", perk, &rest) != 1)
                 return false;
             self.TakePerk(perk);
             return true;
         }},
        {"send",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             if (line != "send start" && line != "send mission")
                 return false;
             self.SendHostOnly(line == "send start");
             return true;
         }},
        {"forge ",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             self.RunHostileCommand(world, line);
             return true;
         }},
        {"hud",
         [](MXLanPlay&, MXWorld*, const std::string& line)
         {
             if (line != "hud")
                 return false;
             ReportHudPanels();
             return true;
         }},
        {"results",
         [](MXLanPlay&, MXWorld*, const std::string& line)
         {
             if (line != "results")
                 return false;
             SayResults();
             return true;
         }},
        {"ledger",
         [](MXLanPlay& self, MXWorld* world, const std::string& line)
         {
             if (line != "ledger")
                 return false;
             self.RunHostileCommand(world, line);
             return true;
         }},
        {"upgrade",
         [](MXLanPlay& self, MXWorld*, const std::string& line)
         {
             char upgrade[kLongestCommand + 1] = {};
             char rest = 0;
             if (std::sscanf(line.c_str(), "upgrade %200s %c", upgrade, &rest) != 1)
                 return false;
             self.TakeUpgrade(upgrade);
             return true;
         }},
    };

    MXWorld* world = LanPlayWorld();
    if (MXRunWorldReportCommand(line))
        return;
    for (const tCommand& command : kCommands)
        if (line.rfind(command.m_szWord, 0) == 0 && command.m_pRun(*this, world, line))
            return;
    if (!line.empty())
        Say("unknown command '%s'", Printable(line).c_str());
}
