// The interface process: owns every playing movie and the loaded movie files, advances the movies once a
// frame, carries calls out of movies to the screens' receivers, routes input, keeps the per-frame draw
// lists the render thread reads, and hands the movie runtime its files, translator, fonts and log.
// Main thread, except RenderLayer (render thread).
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Interface/MXInterface.h"
#include "Interface/MXMovieFontLibrary.h"
#include "Movie/MXMovie.h"
#include "ProcessManager/MXProcess.h"
#include "Rendering/Handlers/MXRenderNodeHandler_DrawInterface.h"

#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class MXAudioPlayerProxyInterface;
class MXInputState;
class MXJob;

class MXInterfaceSystem
{
public:
    virtual ~MXInterfaceSystem() = default;
    // Null (with warnings) when the movie file cannot be loaded; the system owns the movie.
    virtual MXInterface* CreateInterface(const char* name, uint32_t drawOrder, int32_t layer, void* ignored,
                                         uint8_t catchUp) = 0;
    virtual void PrepareRenderLists() = 0;
    // Render thread: calls draw for every movie capture of the layer, in draw order.
    virtual void RenderLayer(const std::function<void(const MXMovieCapture&)>& draw, int32_t layer) = 0;
    virtual void RemoveInterface(MXInterface* movie) = 0;
    virtual bool BroadcastInput(MXInputState* state) = 0;
    virtual void OnExternalInterfaceCall(const char* name, const MXInterfaceValue* values,
                                         uint32_t count) = 0;
    virtual void OnFSCommand(const char* command, const char* argument) = 0;
    virtual void SetDefaultFont(const char* fontName) = 0;
    virtual void ReleaseRenderResources() = 0;
    virtual void DestroyRemovedInterfaces() = 0;
    virtual void StopUISound() = 0;
    virtual void QueueJob(MXJob* job) = 0;
    // The frame's update: queued jobs, then every movie advanced. Run at once on the calling thread (null
    // back), or as a job of the process's job group on a worker (the submitted job back).
    virtual MXJob* RunUpdate(bool asJob) = 0;
};

class MXInterfaceProcess : public MXProcess,
                           public MXInterfaceSystem,
                           public MXFrameworkEventCallback,
                           public MXInterfaceMovieLayers
{
    MX_DECLARE_TYPE(MXInterfaceProcess)

public:
    static constexpr const char* kCellTypeKey = "MXInterfaceProcess";
    static constexpr const char* kCellGroupKey = "instance";

    MXInterfaceProcess();
    ~MXInterfaceProcess() override;
    // Null when no interface process exists.
    static MXInterfaceProcess* GetInstance();

    void Update() override;

    MXInterface* CreateInterface(const char* name, uint32_t drawOrder, int32_t layer, void* ignored,
                                 uint8_t catchUp) override;
    void PrepareRenderLists() override;
    void RenderLayer(const std::function<void(const MXMovieCapture&)>& draw, int32_t layer) override;
    // The interface pass's side: the prepared lists, drawn as the pass's elements ("show all" onto the
    // target).
    void PublishRenderFrame() override { PrepareRenderLists(); }
    void RenderLayer(int32_t layer, float width, float height, std::vector<tInterfaceElement>& out) override;
    // Render thread: a capture as the pass's elements on a target of width x height. Texts draw in the
    // font library's font their name maps to, else in the bitmap font of that name; without either they
    // are left out.
    void AppendCaptureElements(const MXMovieCapture& capture, float width, float height,
                               std::vector<tInterfaceElement>& out);
    void RemoveInterface(MXInterface* movie) override;
    bool BroadcastInput(MXInputState* state) override;
    void OnExternalInterfaceCall(const char* name, const MXInterfaceValue* values, uint32_t count) override;
    void OnFSCommand(const char* command, const char* argument) override;
    void SetDefaultFont(const char* fontName) override;
    void ReleaseRenderResources() override {}
    void DestroyRemovedInterfaces() override;
    void StopUISound() override;
    void QueueJob(MXJob* job) override;
    MXJob* RunUpdate(bool asJob) override;
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override;

    std::shared_ptr<MXMovieDefinition> CreateDefinition(const char* name);
    void DestroyDefinition(const char* name);
    std::shared_ptr<MXMovieDefinition> FindDefinition(const char* name);

    // The frame's step: the clock's delta clamped to its minimum and maximum steps (raw when the
    // minimum is 0).
    static float ClampStep(float delta, float minStep, float maxStep);
    // The runtime's log sink: type bits 12-15 name the channel, 16-19 the output.
    static void LogMovieMessage(uint32_t type, const char* format, va_list args);
    // Advances every movie by step with an output of that size (tests; the update reads both).
    void UpdateMovies(float step, int32_t outputWidth, int32_t outputHeight);

    const std::vector<MXRefPtr<MXMovieInstance>>& GetInterfaces() const { return m_apInterfaces; }
    // Movies waiting for their deferred release.
    std::size_t GetPendingCount() const { return m_apPending.size(); }
    // Which thread may draw; unless set, the first RenderLayer binds its thread.
    void SetRenderThread(std::thread::id id) { m_RenderThread = id; }
    const MXMovieEnvironment& GetMovieEnvironment() const { return m_Environment; }
    MXMovieFontLibrary& GetFontLibrary() { return m_Fonts; }
    // Made by the first UI sound a movie asks for; null before.
    MXAudioPlayerProxyInterface* GetUISoundPlayer() const { return m_pUISoundPlayer.get(); }

private:
    class MovieCalls;
    class UpdateJob;
    void RunUpdateBody();
    // "play_sound": action "sound" starts every sound entry of that name on the UI sound player, "cancel"
    // stops the player; other actions and fewer than two values do nothing.
    void PlayUISound(const MXInterfaceValue* values, uint32_t count);
    // Render thread: the device texture of the image resource; null while it loads or when there is none.
    MXTextureSource* FindImageTexture(const std::string& name);

    std::vector<MXRefPtr<MXMovieInstance>> m_apInterfaces;
    std::map<std::string, std::shared_ptr<MXMovieDefinition>> m_Definitions;
    std::mutex m_DefinitionsLock;
    std::recursive_mutex m_MainLock;
    std::mutex m_aBufferLocks[3];
    std::vector<MXRefPtr<MXMovieInstance>> m_apPending;
    std::vector<MXMovieDisplayHandle*> m_aapLayerLists[3][3];
    std::vector<MXRefPtr<MXMovieInstance>> m_aapBufferLists[3];
    uint32_t m_ulRenderIndex = 0;
    uint32_t m_ulPrepareIndex = 0;
    std::vector<MXRefPtr<MXJob>> m_apQueuedJobs;
    // Scratch lists the frame's update reuses, so a frame like the last allocates nothing.
    std::vector<MXRefPtr<MXJob>> m_apRunningJobs;
    std::vector<MXRefPtr<MXMovieInstance>> m_apUpdatingMovies;
    std::unique_ptr<MovieCalls> m_pCalls;
    MXMovieEnvironment m_Environment;
    MXMovieFontLibrary m_Fonts;
    std::set<std::string> m_astrMissingImages; // render thread: warned about once
    std::unique_ptr<MXAudioPlayerProxyInterface> m_pUISoundPlayer;
    MXRefPtr<UpdateJob> m_pUpdateJob;
    uint32_t m_ulJobGroup = 0;
    bool m_bHasJobGroup = false;
    std::thread::id m_RenderThread;
    bool m_bListening = false;
    MXSharedMemoryPtr<MXInterfaceProcess> m_InstanceCell{kCellTypeKey, kCellGroupKey};
};
