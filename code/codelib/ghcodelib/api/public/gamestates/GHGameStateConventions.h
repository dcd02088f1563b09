// What every game state does the same way: a new state from a definition found by name, a screen's code
// from an interface definition found by name, and the faded switch, which fades the picture out, waits
// until the fade rests and only then puts the next state in place; a state's full-screen video. Main thread
// only.
#pragma once

#include "Foundation/MXRefCounter.h"

#include <string>

class GHInterfaceCode;
class GHInterfaceCode_MovieScreen;
class MXInterface;
class MXProjectData_Core_Raw_Interface;
class GHPlayerConfigSettings;
class MXVideoPlayerInterface;
class MXGameState;
class MXGameStateManager;
class MXInputState;
class MXTypeInfo;

// A new, unreferenced state cloned from the definition of that name; null when there is none.
MXGameState* CloneStateDefinition(const char* name);

// Fades out at fadeSpeed (negative) and holds black for fadeDelay seconds; once the fade rests the stack
// is popped down to popUntil (null: emptied) and next (may be null) replaces what is left on top.
void SwitchStateWithFade(MXGameState* next, float fadeDelay, float fadeSpeed, MXGameState* popUntil);
// The same with a clone of the named definition. A missing definition would leave a black, empty stack:
// it is logged and nothing changes (false).
bool SwitchToDefinitionWithFade(const char* name, float fadeDelay, float fadeSpeed, MXGameState* popUntil);

// The game-logic process's state stack, or null without one.
MXGameStateManager* GHGetGameStateManager();

// Marks that the interface layer is in use: made on first need by whatever opens interface codes, never
// destroyed.
class GHInterfaceManager
{
public:
    static GHInterfaceManager& EnsureInstance();
    static bool Exists();
    // A clone of the first code of the interface definition of that name; null when there is none.
    static GHInterfaceCode* CreateInterfaceCode(const char* name);
    // The same, kept only when it is of the type or derives from it (otherwise deleted: null).
    static GHInterfaceCode* CreateInterfaceCode(const char* name, const MXTypeInfo* type);
    template <typename T> static T* CreateInterfaceCodeOf(const char* name)
    {
        return static_cast<T*>(CreateInterfaceCode(name, *T::GetStaticType()));
    }

private:
    GHInterfaceManager() = default;
};

// A menu that opens (or comes back on top) while the key or button that opened it is still down would take
// that held key as a new press. The gate holds a menu's input back until every key and the active pad's
// buttons have been up (not just released) once.
class GHMenuInputGate
{
public:
    void Close() { m_bOpen = false; }
    // True once the input has settled; from then on every event passes.
    bool Passes(MXInputState* input);

private:
    bool m_bOpen = false;
};

// Resets the game's command states and hands the active world the neutral input: a menu over a running
// world keeps the heroes standing still.
void GHHoldHeroesStill();

// The picture fades in at speed 2 from now, with no hold at black: what a state does as it opens.
void GHStateFadeIn();

// The profile's settings; null without a session.
GHPlayerConfigSettings* GHGetSessionSettings();
// A state's video, faded in at speed 2 from now and started at `volume` (0..1); null when it cannot be
// played.
MXRefPtr<MXVideoPlayerInterface> GHStartStateVideo(const std::string& name, float volume);
// The profile's global volume times its music volume, 0..1 (1 without a session): where story videos play.
float GHStateVideoMusicVolume();
// A video is skipped when Escape or the active pad's first button is released (not pressed) this frame.
bool GHVideoSkipReleased(MXInputState* input);
// Stops and lets go of a state's video once the decoder's jobs are done with it; nothing for null.
void GHReleaseStateVideo(MXRefPtr<MXVideoPlayerInterface>& player);

// A menu state's movie: made from the template's name plus ".gfx" and attached to the screen's code (which
// registers its callback names); null without an interface system or template. The code may be null.
MXInterface* GHCreateStateMovie(const MXProjectData_Core_Raw_Interface* interfaceTemplate,
                                GHInterfaceCode_MovieScreen* code);
// Detaches the movie from the code, which removes it, or removes it directly without a code.
void GHRemoveStateMovie(GHInterfaceCode_MovieScreen* code, MXInterface* movie);
