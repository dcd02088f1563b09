/*
 * Stores one process-wide callback, null until set; a later call replaces the earlier one.
 */
#include "Framework/MXUserMusic.h"

namespace
{
MXUserMusicPlayingQuery g_pfnUserMusicPlaying = nullptr;
} // namespace

void MXSetUserMusicPlayingQuery(MXUserMusicPlayingQuery query)
{
    g_pfnUserMusicPlaying = query;
}

MXUserMusicPlayingQuery MXGetUserMusicPlayingQuery()
{
    return g_pfnUserMusicPlaying;
}
