// The code classes behind the game's screens: the base every screen shares (the "initBaseClass"
// handshake, the switch between mouse and pad, exact button keys) and the screens' classes as interface
// resources store them: each resource lists references naming a screen class and holding its prototype,
// which a state clones when it opens the screen. A screen never changes the game state: it records the
// player's choice and its owner polls it. Screens whose behaviour is not built yet attach no movie and hold
// only their declared settings. Main thread only.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "Interface/MXInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "TypeManager/MXObjectFactory.h"
#include "codelib/GHReflection.h"
#include "gamestates/MXInputReceiver.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class GHPlayerData;
class MXPlatformServiceMatchmaking;
class MXProjectData_Core_Raw_Interface;

// Screen codes register under this name; "By Type" on a code reference offers exactly its subclasses.
class GHInterfaceCode : public MXTypedObject, public MXInputReceiver
{
    MX_DECLARE_TYPE(GHInterfaceCode)
    static constexpr uint32_t kInitBaseClassValues = 5;

    // How a screen tells its movie that the player switched between mouse and pad.
    enum eInputModeVariant : int32_t
    {
        INPUTMODE_A = 0, // "enableMouse" / "enableGamePad", no arguments; no device changes nothing
        INPUTMODE_B = 1, // "enableMouse" / "enableGamepad", no arguments; no device shows the cursor
        INPUTMODE_C = 2, // "enableMouse" with true / false; no device counts as the mouse
        INPUTMODE_D = 3, // "enableMouse" / "enableGamepad", no arguments; no device changes nothing
    };

    ~GHInterfaceCode() override = default;
    bool HandleInput(MXInputState*) override { return false; }
    // values holds exactly kInitBaseClassValues entries.
    virtual void InitBaseClass(MXInterfaceValue* values) = 0;

    // "initBaseClass" with the string "4", the size and two zeros.
    void InitBaseClassWithSize(uint32_t width, uint32_t height);
    // The same with the player's configured resolution.
    void InitBaseClassWithScreenSize();

    // The shared InitBaseClass: "initBaseClass" on the movie's root; nothing without a movie.
    static void SendInitBaseClass(MXInterface* movie, MXInterfaceValue* values);
    // Stops at once while the active device kind equals lastKind; otherwise stores it, tells the movie and
    // shows or hides the cursor.
    static void SwitchInputMode(int32_t& lastKind, MXInterface* movie, eInputModeVariant variant);
    // Button keys match the first value's string exactly: same length, same bytes.
    static bool IsButtonKey(const MXInterfaceValue* values, uint32_t count, const char* key);
    // One value of each kind a screen sends.
    static MXInterfaceValue StringValue(const char* text);
    static MXInterfaceValue UnsignedValue(uint32_t value);
    static MXInterfaceValue BoolValue(bool value);
    static MXInterfaceValue NumberValue(double value);
    // The cursor follows the active device; while the program is hosted by the editor it always shows.
    static void SetCursorVisible(bool show);
    // Where the switch reads the active device kind (0 none, 1 keyboard and mouse, 2 pad): the input
    // process unless a test sets a source; null restores it.
    using tDeviceKindSource = int32_t (*)();
    static void SetDeviceKindSource(tDeviceKindSource source);
    static int32_t GetActiveDeviceKind();
    // The game session's profile; null without a session.
    static GHPlayerData* GetSessionPlayerData();
    // The platform services' matchmaking service, or the one a test set instead (null restores the
    // platform's); null without either.
    static MXPlatformServiceMatchmaking* GetMatchmakingService();
    static void SetMatchmakingService(MXPlatformServiceMatchmaking* service);

    // The finish, lost-mission and successful-mission screens start open.
    bool m_bOpen = false;
};

// A screen that plays one movie and hears its calls under fixed callback names. The interface system owns
// the movie: the screen holds it plainly and removes it exactly once when it lets go.
class GHInterfaceCode_MovieScreen : public GHInterfaceCode, public MXInterfaceCallback
{
public:
    // Does SetInterface(null).
    ~GHInterfaceCode_MovieScreen() override;

    // Replace or detach: another movie attached before is detached and removed first; the same movie
    // only has the callback names registered again; null detaches and removes the attached movie.
    void SetInterface(MXInterface* movie);
    // Guarded attach: fatal for null or while a movie is attached. DeInit (fatal without a movie) forgets
    // the movie without removing it: the owner removes it.
    void Init(MXInterface* movie);
    void DeInit();
    MXInterface* GetInterface() const { return m_pInterface; }

    void InitBaseClass(MXInterfaceValue* values) override { SendInitBaseClass(m_pInterface, values); }
    void ReceiveCallback(const char* command, const char* argument) override;

protected:
    explicit GHInterfaceCode_MovieScreen(std::initializer_list<const char*> callbackNames)
        : m_apCallbackNames(callbackNames)
    {
    }
    GHInterfaceCode_MovieScreen(const GHInterfaceCode_MovieScreen&) = delete;
    GHInterfaceCode_MovieScreen& operator=(const GHInterfaceCode_MovieScreen&) = delete;
    void RegisterCallbacks();
    void UnregisterCallbacks();
    // Calls the method on the movie's root with the values; false without a movie.
    bool InvokeOnRoot(const char* method, const MXInterfaceValue* values, uint32_t count);

    MXInterface* m_pInterface = nullptr; // owned by the interface system
    int32_t m_iLastDeviceKind = 0;

private:
    std::vector<const char*> m_apCallbackNames; // static literals
};

#define GH_DECLARE_INTERFACE_CODE(Class)                                                                     \
    class Class final : public GHInterfaceCode                                                               \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
        MX_DECLARE_REFLECTED_TYPE(Class)                                                                     \
        void InitBaseClass(MXInterfaceValue*) override {}                                                    \
    };

#undef GH_DECLARE_INTERFACE_CODE

#define GH_DECLARE_OPEN_INTERFACE_CODE(Class)                                                                \
    class Class final : public GHInterfaceCode                                                               \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
        MX_DECLARE_REFLECTED_TYPE(Class)                                                                     \
        Class() { m_bOpen = true; }                                                                          \
        void InitBaseClass(MXInterfaceValue*) override {}                                                    \
    };

#undef GH_DECLARE_OPEN_INTERFACE_CODE

// An interface resource's entry: the screen class's name, its reflected type and the owned prototype.
class GHProjectData_Core_InterfaceCodeRef final : public MXProjectData_Core_Raw_TypedRecord
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Core_InterfaceCodeRef)
    GHProjectData_Core_InterfaceCodeRef() = default;
    // Named after the class, holding a new zeroed prototype; without a declaration, type and data stay null.
    explicit GHProjectData_Core_InterfaceCodeRef(const MXTypeInfo* codeClass)
        : MXProjectData_Core_Raw_TypedRecord(codeClass)
    {
    }
    ~GHProjectData_Core_InterfaceCodeRef() = default;

    // A new screen code cloned from the prototype, or null when the entry holds none.
    GHInterfaceCode* ClonePrototype() const;
};

#include "interfacecode/GHInterfaceCode_CharSelection.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "interfacecode/GHInterfaceCode_HubScreens.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_MainMenu.h"
#include "interfacecode/GHInterfaceCode_ManagePerks.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "interfacecode/GHInterfaceCode_MultiplayerCharSelection.h"
#include "interfacecode/GHInterfaceCode_MultiplayerMenu.h"
#include "interfacecode/GHInterfaceCode_SingleplayerMenu.h"
#include "interfacecode/GHInterfaceCode_Subtitles.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
