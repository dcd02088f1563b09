// The code classes behind the game's screens as interface resources store them: each resource lists
// references naming a screen class and holding its prototype, which a state clones when it opens the
// screen. What the screens do belongs to the interface-screen subsystem; until it is built they attach no
// movie and hold only their declared settings. Main thread only.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "TypeManager/MXObjectFactory.h"
#include "codelib/GHReflection.h"
#include "gamestates/MXInputReceiver.h"

class MXProjectData_Core_Raw_Interface;

// Screen codes register under this name; "By Type" on a code reference offers exactly its subclasses.
class GHInterfaceCode : public MXTypedObject, public MXInputReceiver
{
    MX_DECLARE_TYPE(GHInterfaceCode)
    ~GHInterfaceCode() override = default;
    bool HandleInput(MXInputState*) override { return false; }

    // The finish, lost-mission and successful-mission screens start open.
    bool m_bOpen = false;
};

#define GH_DECLARE_INTERFACE_CODE(Class)                                                                     \
    class Class final : public GHInterfaceCode                                                               \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
        MX_DECLARE_REFLECTED_TYPE(Class)                                                                     \
    };

GH_DECLARE_INTERFACE_CODE(GHInterfaceCode_Messagebox)
GH_DECLARE_INTERFACE_CODE(GHInterfaceCode_MainMenu)
GH_DECLARE_INTERFACE_CODE(GHInterfaceCode_CharSelection)
GH_DECLARE_INTERFACE_CODE(GHInterfaceCode_TutorialMessages)
GH_DECLARE_INTERFACE_CODE(GHInterfaceCode_MultiplayerMenu)
GH_DECLARE_INTERFACE_CODE(GHInterfaceCode_DynamicDisplays)
GH_DECLARE_INTERFACE_CODE(GHInterfaceCode_Subtitles)

#undef GH_DECLARE_INTERFACE_CODE

#define GH_DECLARE_OPEN_INTERFACE_CODE(Class)                                                                \
    class Class final : public GHInterfaceCode                                                               \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
        MX_DECLARE_REFLECTED_TYPE(Class)                                                                     \
        Class() { m_bOpen = true; }                                                                          \
    };

GH_DECLARE_OPEN_INTERFACE_CODE(GHInterfaceCode_SuccessfulMissionMenu)
GH_DECLARE_OPEN_INTERFACE_CODE(GHInterfaceCode_LostMissionMenu)
GH_DECLARE_OPEN_INTERFACE_CODE(GHInterfaceCode_FinishGame)

#undef GH_DECLARE_OPEN_INTERFACE_CODE

class GHInterfaceCode_HUD final : public GHInterfaceCode
{
    MX_DECLARE_TYPE(GHInterfaceCode_HUD)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_HUD)
    float m_fMinimapPollTime = 0.1f; // seconds between minimap refreshes
};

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
