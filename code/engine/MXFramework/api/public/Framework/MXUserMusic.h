// Whether the platform's own music player plays: the audio's background-music rule asks, the platform
// services answer. The services sit above the audio, so they install the query here while they exist.
// Main thread.
#pragma once

// Null: no platform answers (nothing plays).
using MXUserMusicPlayingQuery = bool (*)();
void MXSetUserMusicPlayingQuery(MXUserMusicPlayingQuery query);
MXUserMusicPlayingQuery MXGetUserMusicPlayingQuery();
