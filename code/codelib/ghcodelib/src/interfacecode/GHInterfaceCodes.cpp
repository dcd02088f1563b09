/*
 * Holds what the interface screens share: packing values for a movie, announcing screen size and
 * input device, and tying callbacks to a movie's lifetime. GHInterfaceCode offers the helpers,
 * while GHInterfaceCode_MovieScreen keeps one movie and registers itself under its callback names.
 * A screen gets its movie either through SetInterface, which also removes the old one from the
 * system, or through the Init and DeInit pair, which only attaches and detaches. At the end, a
 * project data reference clones a stored prototype into a new screen object after checking its
 * class.
 */
#include "interfacecode/GHInterfaceCodes.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Input/MXInputProcess.h"
#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformServices.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRendererInterface.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <cstdio>
#include <cstring>

MX_IMPLEMENT_ABSTRACT_TYPE(GHInterfaceCode, MXTypedObject)

namespace
{
// While set, this function answers for the input process; null restores the normal query.
GHInterfaceCode::tDeviceKindSource g_pDeviceKindSource = nullptr;
} // namespace

// Each of these helpers sets the kind together with the one member that belongs to it, and a
// reader has to check the kind first, as IsButtonKey does. Null text becomes an empty string.
MXInterfaceValue GHInterfaceCode::StringValue(const char* text)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_STRING;
    value.m_strValue = text ? text : "";
    return value;
}

MXInterfaceValue GHInterfaceCode::UnsignedValue(uint32_t content)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_UINT;
    value.m_ulValue = content;
    return value;
}

MXInterfaceValue GHInterfaceCode::BoolValue(bool content)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_BOOL;
    value.m_bValue = content ? 1 : 0;
    return value;
}

MXInterfaceValue GHInterfaceCode::NumberValue(double content)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_NUMBER;
    value.m_dValue = content;
    return value;
}

void GHInterfaceCode::InitBaseClassWithSize(uint32_t width, uint32_t height)
{
    char version[16];
    std::snprintf(version, sizeof(version), "%d", 4);
    // The order is fixed: version as text, width, height and two zeros. The array length must
    // match kInitBaseClassValues, since SendInitBaseClass passes that count without seeing the
    // array's size.
    MXInterfaceValue values[kInitBaseClassValues] = {StringValue(version), UnsignedValue(width),
                                                     UnsignedValue(height), UnsignedValue(0),
                                                     UnsignedValue(0)};
    InitBaseClass(values);
}

void GHInterfaceCode::InitBaseClassWithScreenSize()
{
    // The HUD calls this every frame until its minimap is set up: build defaults only when needed.
    GHGameSession* session = GHGameSession::GetInstance();
    if (const GHPlayerConfigSettings* own = session ? session->GetConfigSettings() : nullptr)
    {
        InitBaseClassWithSize(own->m_ulResolution_Width, own->m_ulResolution_Height);
        return;
    }
    // Reached only without a session or without its settings; the resolution then comes from a
    // default-constructed settings object.
    const GHPlayerConfigSettings defaults;
    InitBaseClassWithSize(defaults.m_ulResolution_Width, defaults.m_ulResolution_Height);
}

void GHInterfaceCode::SendInitBaseClass(MXInterface* movie, MXInterfaceValue* values)
{
    if (!movie)
        return;
    if (MXInterfaceUIElement* root = movie->GetRootElement())
        root->invoke("initBaseClass", values, kInitBaseClassValues);
}

void GHInterfaceCode::SetDeviceKindSource(tDeviceKindSource source)
{
    g_pDeviceKindSource = source;
}

// The code here tells apart 1 for mouse and keyboard and 2 for a gamepad. 0 is returned when there
// is no input process.
int32_t GHInterfaceCode::GetActiveDeviceKind()
{
    if (g_pDeviceKindSource)
        return g_pDeviceKindSource();
    MXInputProcess* input = MXInputProcess::GetInstance();
    return input ? input->GetActiveDeviceKind() : 0;
}

void GHInterfaceCode::SetCursorVisible(bool show)
{
    // The global flag overrides a request to hide, so the cursor stays visible even with a
    // gamepad.
    if (MXGetGlobalInfoFlag())
        show = true;
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->ShowActiveCursor(show);
}

// Acts only when the device differs from lastKind, which the caller keeps, so it can be called on
// every input. lastKind is updated even if no movie could be told; a caller that wants the mode
// sent again resets it, as ShowTutorial does with 0.
void GHInterfaceCode::SwitchInputMode(int32_t& lastKind, MXInterface* movie, eInputModeVariant variant)
{
    const int32_t kind = GetActiveDeviceKind();
    if (kind == lastKind)
        return;
    lastKind = kind;
    MXInterfaceUIElement* root = movie ? movie->GetRootElement() : nullptr;
    auto send = [root](const char* method, const MXInterfaceValue* values, uint32_t count)
    {
        if (root)
            root->invoke(method, values, count);
    };
    const bool pad = kind == 2;
    // This variant uses one method with a flag for every device: a change from 1 to 2 sends
    // enableMouse with false and hides the cursor. The other variants use a separate method per
    // device and send nothing for kind 0.
    if (variant == INPUTMODE_C)
    {
        const MXInterfaceValue mouse = BoolValue(!pad);
        send("enableMouse", &mouse, 1);
        SetCursorVisible(!pad);
        return;
    }
    if (kind == 1)
    {
        send("enableMouse", nullptr, 0);
        SetCursorVisible(true);
    }
    else if (pad)
    {
        // The two names differ only in the case of one letter and are chosen by variant, so
        // merging them would change the call one group of movies receives.
        send(variant == INPUTMODE_A ? "enableGamePad" : "enableGamepad", nullptr, 0);
        SetCursorVisible(false);
    }
    else if (variant == INPUTMODE_B)
        SetCursorVisible(true);
}

// Matches the first value exactly, including case. Null, empty or non-string values simply do not
// match, so callbacks can test key after key without checking first.
bool GHInterfaceCode::IsButtonKey(const MXInterfaceValue* values, uint32_t count, const char* key)
{
    if (!values || count == 0)
        return false;
    const MXInterfaceValue& first = values[0];
    if (first.m_ulKind != MXInterfaceValue::KIND_STRING)
        return false;
    return first.m_strValue == key;
}

GHInterfaceCode_MovieScreen::~GHInterfaceCode_MovieScreen()
{
    SetInterface(nullptr);
}

// Needs a movie, as the pointer is not tested. The movie is handed this object, so the callbacks
// have to be taken back before the screen goes away.
void GHInterfaceCode_MovieScreen::RegisterCallbacks()
{
    for (const char* name : m_apCallbackNames)
        m_pInterface->RegisterCallback(name, this);
}

void GHInterfaceCode_MovieScreen::UnregisterCallbacks()
{
    for (const char* name : m_apCallbackNames)
        m_pInterface->UnregisterCallback(name);
}

// Replaces the movie and removes the previous one from the system; null only removes. Setting the
// same movie again keeps it and registers the callbacks once more.
void GHInterfaceCode_MovieScreen::SetInterface(MXInterface* movie)
{
    if (m_pInterface && m_pInterface != movie)
    {
        // Without the interface process its movies are gone with it (a program shutting down ends it
        // before its game states): the old movie is only forgotten.
        if (MXInterfaceSystem* system = MXInterfaceProcess::GetInstance())
        {
            UnregisterCallbacks();
            system->RemoveInterface(m_pInterface);
        }
        m_pInterface = nullptr;
    }
    // Counts only a movie that is new to the screen; a replaced one was set to null above, so its
    // successor passes this test.
    if (movie && movie != m_pInterface)
        MXCountReached(GetType());
    m_pInterface = movie;
    if (m_pInterface)
        RegisterCallbacks();
}

// Attaches a movie and treats a null movie or a second Init as fatal. DeInit should follow before
// destruction: it leaves the movie in the system, whereas the destructor goes through SetInterface
// and would remove it.
void GHInterfaceCode_MovieScreen::Init(MXInterface* movie)
{
    if (!movie)
        MXFatal("a screen must be set");
    if (m_pInterface)
        MXFatal("interface already initialized");
    MXCountReached(GetType());
    m_pInterface = movie;
    RegisterCallbacks();
}

void GHInterfaceCode_MovieScreen::DeInit()
{
    if (!m_pInterface)
        MXFatal("interface not initialized");
    UnregisterCallbacks();
    m_pInterface = nullptr;
}

void GHInterfaceCode_MovieScreen::ReceiveCallback(const char*, const char*)
{
    MXFatal("The method or operation is not implemented.");
}

namespace
{
// When set, this service is returned ahead of the one from the platform services.
MXPlatformServiceMatchmaking* g_pGHTestMatchmaking = nullptr;
} // namespace

MXPlatformServiceMatchmaking* GHInterfaceCode::GetMatchmakingService()
{
    if (g_pGHTestMatchmaking)
        return g_pGHTestMatchmaking;
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetMatchmakingService() : nullptr;
}

void GHInterfaceCode::SetMatchmakingService(MXPlatformServiceMatchmaking* service)
{
    g_pGHTestMatchmaking = service;
}

GHPlayerData* GHInterfaceCode::GetSessionPlayerData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// Checks the interface process as well as the pointer, because movies end with the process and the
// pointer may outlive them. False means that the call was not delivered.
bool GHInterfaceCode_MovieScreen::InvokeOnRoot(const char* method, const MXInterfaceValue* values,
                                               uint32_t count)
{
    MXInterfaceUIElement* root =
        m_pInterface && MXInterfaceProcess::GetInstance() ? m_pInterface->GetRootElement() : nullptr;
    if (!root)
        return false;
    root->invoke(method, values, count);
    return true;
}

#define GH_IMPLEMENT_INTERFACE_CODE(Class)                                                                   \
    MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "GHInterfaceCode")                                              \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)

#undef GH_IMPLEMENT_INTERFACE_CODE

namespace
{
// Creates a reference entry for a chosen screen class; a null type yields no entry.
class GHInterfaceCodeRefByType final : public MXAttribute_CtorByTypeInheritance::ObjectCtorBase
{
public:
    void* Create(const MXTypeInfo* typeInfo, void*, void*) override
    {
        return typeInfo ? new GHProjectData_Core_InterfaceCodeRef(typeInfo) : nullptr;
    }
};
} // namespace

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Core_InterfaceCodeRef, declaration)
{
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>("By Type", "GHInterfaceCode",
                                                                 new GHInterfaceCodeRefByType());
    GHDeclareTypedRecordMembers(declaration);
}

// Returns a new object on each call, or null when the entry is empty or its class is unsuitable,
// so callers must test the result.
GHInterfaceCode* GHProjectData_Core_InterfaceCodeRef::ClonePrototype() const
{
    if (!m_pData || !m_pDataType)
        return nullptr;
    // Stored data names the class: only a screen class may come out of it.
    const MXTypeInfo* codeClass = MXTypeManagerImpl::GetInstance()->FindTypeByName(m_pDataType->GetName());
    if (!codeClass || !codeClass->IsDerivedFrom(*GHInterfaceCode::GetStaticType()))
    {
        MXWarning("Interface code entry '%s' names '%s', which is no interface code class", m_strName.c_str(),
                  m_pDataType->GetName());
        return nullptr;
    }
    // The cast is not checked at run time; it relies on the derivation test above.
    return static_cast<GHInterfaceCode*>(MXReflectionInterface::GetInstance()->Clone(m_pData, m_pDataType));
}
