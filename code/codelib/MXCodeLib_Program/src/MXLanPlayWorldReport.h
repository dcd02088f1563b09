// Reports of the whole world and game for comparing co-op programs ("world", "states", "profile" on the
// command input): every peer prints the same lines for the same game, so a test can set them side by side;
// and "frame", the frames drawn so far, which a test counts instead of seconds.
#pragma once

#include <string>

// True when the line was one of these commands (and its report was printed).
bool MXRunWorldReportCommand(const std::string& line);
