// The input providers over SDL: standard pads through SDL's game-controller interface (four user slots)
// and the keyboard, the mouse and every other pad through SDL events and SDL's joystick interface.
#pragma once

// Makes the input process build the SDL providers. Call on the main thread before the input process exists.
void MXInstallInputProviders_SDL();
