// SDL (and the D-Bus client it starts under X) keep a few blocks until the process ends, which SDL_Quit
// does not free; in sanitizer builds the leak check reports only what our code keeps. Mesa and the X
// libraries keep nothing once every frame reaches the driver: a leak there is a finding, not noise.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libdbus\n";
}
