// Shows one world and nothing else: the world named at attach time, else the one its data names. The
// world lives while the state is on the stack; popping the state ends it. A movie named by the
// KELVARAN_MOVIE setting ("videos\<name>.ogg") plays once over it. The sample interface panel is shown over
// the world and gets the input; its button's "buttonPushed" calls are logged.
#pragma once

#include "Interface/MXInterface.h"
#include "Reflection/MXReflectedDataType.h"
#include "Video/MXVideoPlayerManager.h"
#include "gamestates/MXGameState.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

class MXProjectData_Core_Raw_ActorEntry;
class MXProjectData_Core_Raw_ActorWorld;
class MXWorld;

class MXGameStatePreview : public MXGameState
{
    MX_DECLARE_TYPE(MXGameStatePreview)
    MX_DECLARE_REFLECTED_TYPE(MXGameStatePreview)

    // The camera placed where the world's entry named "camera" stands, registered with the world's camera
    // component; null without either.
    static const MXProjectData_Core_Raw_ActorEntry*
    FindCameraEntry(const MXProjectData_Core_Raw_ActorWorld& world);

    // Input goes to the world; it is never consumed here.
    bool HandleInput(MXInputState* input) override;
    void OnEnter() override;
    void OnExit() override;
    // Releases the movie once it has played.
    void OnUpdate(float) override;
    void OnUpdatePostWorld(float) override {}
    void GameStateHook6(MXGameState*) override {}
    void OnStatePopped(MXGameState*) override {}

    MXWorld* GetPreviewWorld() const { return m_pWorld; }
    MXVideoPlayerInterface* GetMoviePlayer() const { return m_pMovie.get(); }
    // Null when the panel's movie could not be loaded.
    MXInterface* GetPanel() const { return m_pPanel; }

    MXProjectData_Core_Raw_ActorWorld* m_pWorldDesc = nullptr; // XRef
    MXWorld* m_pWorld = nullptr;                               // not owned

private:
    class PanelCalls final : public MXInterfaceCallback
    {
    public:
        void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;
        void ReceiveCallback(const char*, const char*) override {}
    };

    void StartMovie();
    void StartPanel();

    MXInterface* m_pPanel = nullptr; // owned by the interface system
    PanelCalls m_PanelCalls;
    MXGameLogicCamera_Fixed m_Camera;
    MXRefPtr<MXVideoPlayerInterface> m_pMovie;
    uint32_t m_ulMovieFramesShown = 0; // the most the player counted as shown; a stop rewinds its count
};
