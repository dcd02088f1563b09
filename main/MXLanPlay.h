// Co-op play on the LAN from the program's start: with KELVARAN_HOST_LOBBY set (not empty, not "0") the
// program hosts a public lobby of four; started with "+connect_lobby <id>" it joins that lobby. What
// happens to the session (the lobby, each member's handshake, the first heartbeats both ways, a member
// leaving) is printed on standard output. The menus that will do this are game states still to come.
#pragma once

class MXPlatformServiceLan;

// After the platform services, before the first frame.
void MXStartLanPlay(MXPlatformServiceLan* services);
// After the last frame: leaves the session so that the other members see this one go.
void MXStopLanPlay(MXPlatformServiceLan* services);
