/*
 * Runs a preview of one world, together with an optional movie and a sample interface panel.
 * OnEnter starts the movie and the panel first, then activates the world and hands it a camera
 * placed like the world's "camera" entry. While the state runs, HandleInput passes input on and
 * OnUpdate watches for the movie's end. OnExit undoes the registrations before it asks the game
 * logic to end the world, because m_PanelCalls and m_Camera are members registered by address.
 */
#include "gamestates/MXGameStatePreview.h"

#include "Geometry/MXTransformSpace.h"
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Video/MXVideoProcess.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// The reflected type is declared before the class registers, so definitions can carry the state.
MX_IMPLEMENT_ACTOR_TYPE(MXGameStatePreview, "MXGameState")

MX_IMPLEMENT_REFLECTED_TYPE(MXGameStatePreview, declaration)
{
    declaration
        .Pointer(&MXGameStatePreview::m_pWorldDesc, "m_pWorldDesc",
                 MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0);
}

// Panel and world both see every input, the panel first. The result is false whatever they did
// with it.
bool MXGameStatePreview::HandleInput(MXInputState* input)
{
    if (m_pPanel)
        m_pPanel->HandleInput(input);
    if (m_pWorld)
        m_pWorld->HandleInput(input);
    return false;
}

// Logs the callback with its first value when that is a string. The count is tested before
// values[0] is read, so a call without values logs an empty argument.
void MXGameStatePreview::PanelCalls::OnCallback(const char* method, const MXInterfaceValue* values,
                                                uint32_t count)
{
    // The movie's text is shown as data, never as a format.
    const char* argument =
        count && values[0].m_ulKind == MXInterfaceValue::KIND_STRING ? values[0].m_strValue.c_str() : "";
    MXLogInfo("Interface", "Interface callback %s %s", method, argument);
}

void MXGameStatePreview::StartPanel()
{
    MXInterfaceProcess* interface = MXInterfaceProcess::GetInstance();
    if (!interface)
        return;
    m_pPanel = interface->CreateInterface("sample_panel.gfx", 0, 1, nullptr, 0);
    if (!m_pPanel)
        return;
    m_pPanel->RegisterCallback("buttonPushed", &m_PanelCalls);
    m_pPanel->Invoke("SetTitle", "str_SamplePanelTitle");
}

// The movie is optional: an unset or empty variable, or no video interface, leaves m_pMovie null
// and OnUpdate then does nothing.
void MXGameStatePreview::StartMovie()
{
    const char* name = std::getenv("KELVARAN_MOVIE");
    MXVideoInterface* video = MXVideoInterface::GetInstance();
    if (!name || !*name || !video)
        return;
    m_pMovie = video->CreatePlayer(name, 1, true);
    if (!m_pMovie)
    {
        MXWarning("The movie '%s' cannot be played", name);
        return;
    }
    m_ulMovieFramesShown = 0;
    m_pMovie->SetVolume(1.0f);
    m_pMovie->Start();
}

void MXGameStatePreview::OnUpdate(float)
{
    // Keeps the highest frame seen, so a position that falls back at the end does not lower the
    // count: readings of 10, 25 and 0 leave 25.
    if (m_pMovie)
        m_ulMovieFramesShown = std::max(m_ulMovieFramesShown, m_pMovie->GetCurFrame());
    if (m_pMovie && m_pMovie->GetState() == 0)
    {
        // On standard output, as the start-up's own lines: whoever started the movie sees it end.
        const char* name = m_pMovie->GetVideoName();
        std::printf("The movie '%s' ended after showing %u of its %u frames\n", name ? name : "",
                    m_ulMovieFramesShown, m_pMovie->GetTotalFrames());
        // Flushed at once, so the line also gets out promptly when standard output is a pipe or a
        // file.
        std::fflush(stdout);
        m_pMovie->Stop();
        // Clearing the pointer makes the end get reported once; the next update finds no movie.
        m_pMovie = nullptr;
    }
}

void MXGameStatePreview::OnEnter()
{
    StartMovie();
    StartPanel();
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    if (!gameLogic)
        return;
    // A name given at attach time wins over the state's own world.
    std::string name = gameLogic->GetActiveWorldName();
    // The state's own world is only the fallback for an empty active name.
    if (name.empty() && m_pWorldDesc)
        name = m_pWorldDesc->m_strName;
    if (name.empty())
    {
        MXWarning("No world was specified - please set a world to be spawned on preview");
        return;
    }
    m_pWorld = gameLogic->ActivateWorld(name.c_str(), nullptr);
    auto* camera = m_pWorld ? static_cast<MXWorldComponent_Camera*>(
                                  m_pWorld->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()))
                            : nullptr;
    const auto* worldData = static_cast<const MXProjectData_Core_Raw_ActorWorld*>(
        MXReflectionInterface::GetInstance()->FindXRefObjectByName(
            name.c_str(), MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType()));
    const MXProjectData_Core_Raw_ActorEntry* entry = worldData ? FindCameraEntry(*worldData) : nullptr;
    if (camera && entry && entry->m_pTransform)
    {
        // The world transform is read right below, so it is brought up to date first.
        entry->m_pTransform->UpdateTransforms();
        const MXTransformSpace& place = *entry->m_pTransform->m_WorldTransform;
        m_Camera.m_vPosition = place.m_vPosition;
        m_Camera.m_mRotation = place.m_mRigid.GetMatrix3x3();
        camera->RegisterCamera(&m_Camera, 0.0f);
    }
}

// Finds the first entry named exactly "camera" among the direct actors of the world's listed
// layers. Children of entries and the default layer are not searched, and null is returned when
// there is none.
const MXProjectData_Core_Raw_ActorEntry*
MXGameStatePreview::FindCameraEntry(const MXProjectData_Core_Raw_ActorWorld& world)
{
    for (const MXProjectData_Core_Raw_ActorLayerRef* reference : world.m_apLayers)
    {
        const MXProjectData_Core_Raw_ActorLayer* layer = reference ? reference->m_pLayerRef : nullptr;
        if (!layer)
            continue;
        for (const MXProjectData_Core_Raw_ActorEntry* entry : layer->m_apActors)
            if (entry && entry->m_strName == "camera")
                return entry;
    }
    return nullptr;
}

void MXGameStatePreview::OnExit()
{
    m_pMovie = nullptr;
    // The interface process releases its movies itself when it goes first.
    if (m_pPanel && MXInterfaceProcess::GetInstance())
    {
        // The callback goes before the panel does, so no call can reach m_PanelCalls afterwards.
        m_pPanel->UnregisterCallback("buttonPushed");
        m_pPanel->RemoveFromInterfaceSystem();
    }
    m_pPanel = nullptr;
    if (MXCameraRegistrationInterface* registration = m_Camera.GetRegistrationInterface())
        registration->UnregisterCamera(&m_Camera, 0.0f);
    // The camera is off its registration and this pointer is dropped before the call below,
    // because ActivateWorld with a null name deletes the active world.
    m_pWorld = nullptr;
    if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
        gameLogic->ActivateWorld(nullptr, nullptr);
}
