// Co-op play on the LAN from the program's start: with KELVARAN_HOST_LOBBY set (not empty, not "0") the
// program hosts a public lobby of four (a number from 5 to 8 makes the lobby that large); started with
// "+connect_lobby <id>" it joins that lobby, and the game session becomes its host or a client. What
// happens to the session (the lobby, each member's handshake and slot, the players' names, the first
// heartbeats both ways, a member leaving, the main menu's message when the session is lost or refused) and
// to the replicas of the other members' actors (each appearing, stepping far within a frame, removed by a
// keyframe or left out by a snapshot, going, the trigger it carries, the particles it shows, the sound it
// plays), and the run's treasure keys as they change, is printed on standard output. With
// KELVARAN_LAN_COMMANDS=1 lines on standard input spawn, move and remove this program's own networked actors
// (a spawned actor's trigger shape reports what enters and leaves it), pay or add keys, tap keys and send
// what only a host may (see MXLanPlay_Commands.cpp); each game state that comes to the top, the games the
// online menu lists, the lobby's columns and the heroes in the world are printed too, so that a test can play
// the menus by keys.
#pragma once

class MXPlatformServiceLan;

// After the platform services, before the first frame.
void MXStartLanPlay(MXPlatformServiceLan* services);
// After the last frame: leaves the session so that the other members see this one go.
void MXStopLanPlay(MXPlatformServiceLan* services);
