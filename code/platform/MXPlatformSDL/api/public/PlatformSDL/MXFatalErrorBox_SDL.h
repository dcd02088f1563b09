// The "Fatal error!" box through SDL. It is shown only where a display is present and dialogs are
// allowed; a headless, CI or scripted run shows nothing and never blocks (the fatal path prints the text
// in any case).
#pragma once

// Dialogs are refused when KELVARAN_NO_DIALOGS or CI is set, or when SDL would draw offscreen.
bool MXAreFatalDialogsAllowed();
void MXInstallFatalErrorBox_SDL();
