/*
 * Keeps the set of live interface movies: it loads definitions by name, creates and removes
 * instances, hands them input, advances them, and turns what they show into elements for the
 * renderer. Updating walks m_apInterfaces under the recursive m_MainLock, while rendering reads
 * three rotating buffers with a lock each; code that needs both takes the main lock first.
 * PrepareRenderLists fills one buffer's layer lists, and RenderLayer draws from them. A removed
 * movie waits in m_apPending and gives up its data at the next pipeline frame start. Calls made by
 * movies come back through MovieCalls.
 */
#include "Interface/MXInterfaceProcess.h"

#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Interface/MXMovieFiles.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "Movie/MXMovieData.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/Handlers/MXHandlerAssets.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRendererInterface.h"
#include "TypeManager/MXReachCounter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

MX_IMPLEMENT_TYPE(MXInterfaceProcess, MXProcess)

namespace
{
constexpr float kInterfaceRadiansPerDegree = 3.14159265358979f / 180.0f;

// Makes definition names case-insensitive for ASCII, so "Menu" and "MENU" share one entry. Bytes
// from 0x80 up stay as they are, and the casts keep a negative char from reaching std::tolower,
// which is undefined for it.
std::string InterfaceDefinitionKey(const char* name)
{
    std::string key = name ? name : "";
    for (char& c : key)
    {
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// Lower draw orders come first. The sort is stable and new movies are appended before it runs, so
// movies with equal draw orders stay in the order they were created.
void InterfaceSortByDrawOrder(std::vector<MXRefPtr<MXMovieInstance>>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const MXRefPtr<MXMovieInstance>& a, const MXRefPtr<MXMovieInstance>& b)
                     { return a->GetDrawOrder() < b->GetDrawOrder(); });
}

MXSharedMemoryPtr<MXInterfaceProcess>& InterfaceProcessCell()
{
    static MXSharedMemoryPtr<MXInterfaceProcess> s_Cell(MXInterfaceProcess::kCellTypeKey,
                                                        MXInterfaceProcess::kCellGroupKey);
    return s_Cell;
}
} // namespace

// Calls out of the movies reach the system synchronously, on the thread that advanced or invoked them.
class MXInterfaceProcess::MovieCalls final : public MXMovieCallHandler
{
public:
    explicit MovieCalls(MXInterfaceProcess& process) : m_Process(process) {}
    void OnExternalInterfaceCall(MXMovie&, const char* method, const MXMovieValue* values,
                                 uint32_t count) override
    {
        // The converted values live only until this call returns, so a receiver that wants to keep
        // one must copy it.
        std::vector<MXInterfaceValue> converted(count);
        for (uint32_t i = 0; i < count; ++i)
            MXToInterfaceValue(values[i], converted[i]);
        m_Process.OnExternalInterfaceCall(method, converted.data(), count);
    }
    void OnFSCommand(MXMovie&, const char* command, const char* argument) override
    {
        m_Process.OnFSCommand(command, argument);
    }

private:
    MXInterfaceProcess& m_Process;
};

// The update body as a job of the process's group.
class MXInterfaceProcess::UpdateJob final : public MXJob
{
public:
    explicit UpdateJob(MXInterfaceProcess& process) : m_Process(process) {}
    void Run() override { m_Process.RunUpdateBody(); }
    const char* GetName() const override { return "MOVIE"; }

private:
    MXInterfaceProcess& m_Process;
};

MXInterfaceProcess::MXInterfaceProcess() : m_pCalls(std::make_unique<MovieCalls>(*this))
{
    m_Environment.m_fnBuildURL = MXURLBuilder::BuildURL;
    m_Environment.m_fnOpenFile = MXMovieRemoteFileOpener::ReadFile;
    m_Environment.m_fnTranslate = MXTranslator::Translate;
    m_Environment.m_fnLog = LogMovieMessage;
    // Movies are given this environment when they are created and call out through the raw
    // pointer, so m_pCalls has to outlive them.
    m_Environment.m_pCallHandler = m_pCalls.get();
    m_InstanceCell.Set(this);
    MXInterfaceMovieLayers::Install(this);
    if (MXFramework* framework = MXFramework::GetInstance())
    {
        framework->AddEventListener(FRAMEWORK_EVENT_PIPELINE_FRAME_START, this);
        m_bListening = true;
        if (MXJobSystem* jobs = framework->GetJobSystem())
        {
            m_ulJobGroup = jobs->AcquireJobGroup();
            m_bHasJobGroup = true;
        }
    }
}

MXInterfaceProcess::~MXInterfaceProcess()
{
    // Another process may have installed itself since; its registration is left alone.
    if (MXInterfaceMovieLayers::Get() == this)
        MXInterfaceMovieLayers::Install(nullptr);
    if (m_bListening)
    {
        if (MXFramework* framework = MXFramework::GetInstance())
        {
            framework->RemoveEventListener(FRAMEWORK_EVENT_PIPELINE_FRAME_START, this);
            // Waits for an update still running as a job.
            if (m_bHasJobGroup && framework->GetJobSystem())
                framework->GetJobSystem()->ReleaseJobGroup(m_ulJobGroup);
        }
    }
    // By now the listener is off and the job group released, so no update job is still using the
    // lists. Each movie is released explicitly before its references are dropped, because the
    // destructor of MXMovieInstance is fatal while it holds a movie. The pending ones need the
    // same treatment.
    for (auto& buffer : m_aapBufferLists)
        buffer.clear();
    for (MXRefPtr<MXMovieInstance>& movie : m_apInterfaces)
        movie->ReleaseMovie();
    m_apInterfaces.clear();
    DestroyRemovedInterfaces();
    m_InstanceCell.Set(nullptr);
}

MXInterfaceProcess* MXInterfaceProcess::GetInstance()
{
    return InterfaceProcessCell().Get();
}

float MXInterfaceProcess::ClampStep(float delta, float minStep, float maxStep)
{
    return minStep != 0.0f ? std::clamp(delta, minStep, maxStep) : delta;
}

void MXInterfaceProcess::LogMovieMessage(uint32_t type, const char* format, va_list args)
{
    if (!format)
        return;
    static constexpr const char* kChannels[] = {"<unknown>", "General", "Debug",  "Render",     "Script",
                                                "Parse",     "Action",  "Memory", "Performance"};
    // Bits 12 to 15 of the type give the channel and bits 16 to 19 the kind of output. A type of
    // 0x24000 gives channel 4, "Script", and output 2, a plain warning. Channels 9 to 15 have no
    // name, and outputs other than 2 and 3 write nothing.
    const uint32_t channel = (type >> 12) & 0xF;
    const char* channelName = channel < std::size(kChannels) ? kChannels[channel] : "<unknown>";
    char message[4096];
    std::vsnprintf(message, sizeof(message), format, args);
    const uint32_t output = (type >> 16) & 0xF;
    if (output == 2)
        MXWarningOn("Movie", "[%s] %s", channelName, message);
    else if (output == 3)
        MXWarningOn("Movie", "[ERROR] [%s] %s", channelName, message);
}

// Returns shared ownership, so the definition stays valid for the caller after the lock is gone,
// even if DestroyDefinition erases the entry meanwhile.
std::shared_ptr<MXMovieDefinition> MXInterfaceProcess::FindDefinition(const char* name)
{
    std::lock_guard lock(m_DefinitionsLock);
    auto it = m_Definitions.find(InterfaceDefinitionKey(name));
    return it == m_Definitions.end() ? nullptr : it->second;
}

// The file is read and parsed without the definitions lock, which is taken only to store the
// result. A failure is not remembered, so the next request for the name reads the file again.
std::shared_ptr<MXMovieDefinition> MXInterfaceProcess::CreateDefinition(const char* name)
{
    const std::string path = MXURLBuilder::BuildURL(name ? name : "", std::string());
    std::vector<uint8_t> bytes;
    std::shared_ptr<MXMovieDefinition> definition;
    if (MXMovieRemoteFileOpener::ReadFile(path, bytes))
        definition =
            MXMovieDefinition::Load(MXMovieRemoteFileOpener::NormalisePath(path), bytes, m_Environment);
    if (!definition)
    {
        MXWarning("Failed to create interface template '%s'", name ? name : "");
        return nullptr;
    }
    std::lock_guard lock(m_DefinitionsLock);
    m_Definitions[InterfaceDefinitionKey(name)] = definition;
    return definition;
}

void MXInterfaceProcess::DestroyDefinition(const char* name)
{
    std::lock_guard mainLock(m_MainLock);
    // This reference keeps the definition alive through the loop, which compares movies against
    // its address. FindDefinition takes and drops the definitions lock itself, so it is called
    // before that lock is taken below.
    std::shared_ptr<MXMovieDefinition> definition = FindDefinition(name);
    if (!definition)
    {
        MXWarning("Tried to remove interface template '%s', but template wasn't present", name ? name : "");
        return;
    }
    for (auto it = m_apInterfaces.begin(); it != m_apInterfaces.end();)
    {
        MXMovie* movie = (*it)->FindMovie();
        if (movie && movie->GetDefinition() == definition.get())
        {
            // The render side may still list it: it waits for the deferred release like a removed movie.
            m_apPending.push_back(*it);
            it = m_apInterfaces.erase(it);
        }
        else
            ++it;
    }
    std::lock_guard lock(m_DefinitionsLock);
    m_Definitions.erase(InterfaceDefinitionKey(name));
}

// The lists own the new instance and the caller gets a plain pointer. A caller that adds a
// reference of its own must drop it before RemoveInterface.
MXInterface* MXInterfaceProcess::CreateInterface(const char* name, uint32_t drawOrder, int32_t layer, void*,
                                                 uint8_t catchUp)
{
    std::lock_guard lock(m_MainLock);
    std::shared_ptr<MXMovieDefinition> definition = FindDefinition(name);
    if (!definition)
        definition = CreateDefinition(name);
    if (!definition)
    {
        MXWarning("Failed to find interface template '%s'", name ? name : "");
        return nullptr;
    }
    std::unique_ptr<MXMovie> movie = definition->CreateInstance(m_Environment);
    // Runs the first step before the movie is listed. Calls it makes during this step reach the
    // interfaces already in m_apInterfaces, but not receivers of the new one, which does not exist
    // yet.
    movie->Advance(0.01f, 2, true);
    MXRefPtr<MXMovieInstance> instance(
        new MXMovieInstance(this, name, catchUp != 0, std::move(movie), drawOrder, layer));
    m_apInterfaces.push_back(instance);
    MXCountReachedName("movie", name);
    InterfaceSortByDrawOrder(m_apInterfaces);
    // Added to all three buffers, so the movie is there whichever one PrepareRenderLists fills
    // next.
    for (uint32_t buffer = 0; buffer < 3; ++buffer)
    {
        std::lock_guard bufferLock(m_aBufferLocks[buffer]);
        m_aapBufferLists[buffer].push_back(instance);
        InterfaceSortByDrawOrder(m_aapBufferLists[buffer]);
    }
    return instance.get();
}

void MXInterfaceProcess::RemoveInterface(MXInterface* interface)
{
    if (!interface)
        MXFatal("No interface object passed");
    auto* movie = static_cast<MXMovieInstance*>(interface);
    // Held while the buffers let go of it: the main list may be its last owner.
    MXRefPtr<MXMovieInstance> hold;
    {
        std::lock_guard lock(m_MainLock);
        auto it = std::find_if(m_apInterfaces.begin(), m_apInterfaces.end(),
                               [&](const MXRefPtr<MXMovieInstance>& p) { return p.get() == movie; });
        if (it == m_apInterfaces.end())
            MXFatal("Specified interface wasn't present in the system");
        // The main list and the three buffer lists hold it; anyone else is a caller still using it.
        int32_t bufferHolds = 0;
        for (uint32_t buffer = 0; buffer < 3; ++buffer)
        {
            std::lock_guard bufferLock(m_aBufferLocks[buffer]);
            bufferHolds += static_cast<int32_t>(
                std::count(m_aapBufferLists[buffer].begin(), m_aapBufferLists[buffer].end(), *it));
        }
        // With the movie in all three buffers the count must be 4: one for the main list and three
        // for the buffers. A fifth reference means that someone could go on using the movie after
        // its release, so it is fatal.
        if (movie->GetRefCount() != 1 + bufferHolds)
            MXFatal("Tried to remove interface that was still referenced!");
        hold = *it;
        m_apPending.push_back(*it);
        m_apInterfaces.erase(it);
        // The layer lists hold raw handles that keep nothing alive. They are purged here, under
        // the same lock RenderLayer draws with, so that no list still names the handle when the
        // movie is released.
        MXMovieDisplayHandle* handle = movie->GetDisplayHandle();
        for (uint32_t buffer = 0; buffer < 3; ++buffer)
        {
            std::lock_guard bufferLock(m_aBufferLocks[buffer]);
            auto& list = m_aapBufferLists[buffer];
            list.erase(std::remove(list.begin(), list.end(), hold), list.end());
            for (auto& layerList : m_aapLayerLists[buffer])
                layerList.erase(std::remove(layerList.begin(), layerList.end(), handle), layerList.end());
        }
    }
}

// ReleaseMovie runs before the references go, as the destructor of an instance demands. An
// instance someone still holds lives on without a movie, which is why the loops over movies test
// FindMovie.
void MXInterfaceProcess::DestroyRemovedInterfaces()
{
    std::lock_guard lock(m_MainLock);
    // Released one by one: a movie's release may not re-enter the list being emptied.
    std::vector<MXRefPtr<MXMovieInstance>> pending;
    pending.swap(m_apPending);
    for (MXRefPtr<MXMovieInstance>& movie : pending)
        movie->ReleaseMovie();
}

void MXInterfaceProcess::OnFrameworkEvent(uint32_t eventIndex, void*)
{
    if (eventIndex == FRAMEWORK_EVENT_PIPELINE_FRAME_START)
        DestroyRemovedInterfaces();
}

bool MXInterfaceProcess::BroadcastInput(MXInputState* state)
{
    // A movie's input may create or remove movies: walk a copy.
    const std::vector<MXRefPtr<MXMovieInstance>> movies = m_apInterfaces;
    for (const MXRefPtr<MXMovieInstance>& movie : movies)
    {
        if (movie->FindMovie())
            movie->HandleInput(state);
    }
    return true;
}

void MXInterfaceProcess::OnExternalInterfaceCall(const char* name, const MXInterfaceValue* values,
                                                 uint32_t count)
{
    // Receivers may create interfaces (a message box) from inside the call: the lock is recursive.
    std::lock_guard lock(m_MainLock);
    if (name && std::string_view(name) == "play_sound")
    {
        PlayUISound(values, count);
        return;
    }
    // The call goes to every listed movie, not just the one that made it, so a receiver registered
    // on one interface also hears calls of that name from the others.
    const std::vector<MXRefPtr<MXMovieInstance>> movies = m_apInterfaces;
    for (const MXRefPtr<MXMovieInstance>& movie : movies)
        movie->DispatchCall(name, values, count);
}

// Expects the action first and the name of a sound entry second; fewer values or another action do
// nothing. "cancel" stops whatever the shared player is playing, not that sound in particular, but
// only if an entry of the given name exists.
void MXInterfaceProcess::PlayUISound(const MXInterfaceValue* values, uint32_t count)
{
    if (count < 2)
        return;
    const std::string& action = values[0].m_strValue;
    const std::string& sound = values[1].m_strValue;
    if (action != "sound" && action != "cancel")
        return;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    std::vector<void*> entries;
    if (reflection)
        reflection->GetXRefObjectsOfType(
            entries, MXProjectData_Core_Raw_AudioSoundEntry::GetReflectedDataType(), false);
    for (void* object : entries)
    {
        auto* entry = static_cast<MXProjectData_Core_Raw_AudioSoundEntry*>(object);
        if (entry->m_strName != sound)
            continue;
        if (action == "cancel")
        {
            StopUISound();
            continue;
        }
        // One player serves all interface sounds. It is made at the first sound, so StopUISound
        // may find none.
        if (!m_pUISoundPlayer)
        {
            MXAudioInterface* audio = MXAudioInterface::GetInstance();
            if (!audio)
                return;
            m_pUISoundPlayer.reset(audio->CreateAudioPlayerProxy(0));
            m_pUISoundPlayer->SetVolumeGroupByName();
        }
        m_pUISoundPlayer->StartSound(entry, false);
    }
}

void MXInterfaceProcess::StopUISound()
{
    if (m_pUISoundPlayer)
        m_pUISoundPlayer->Stop();
}

void MXInterfaceProcess::OnFSCommand(const char* command, const char* argument)
{
    std::lock_guard lock(m_MainLock);
    const std::vector<MXRefPtr<MXMovieInstance>> movies = m_apInterfaces;
    for (const MXRefPtr<MXMovieInstance>& movie : movies)
        movie->DispatchFSCommand(command, argument);
}

void MXInterfaceProcess::SetDefaultFont(const char* fontName)
{
    std::lock_guard lock(m_MainLock);
    std::shared_ptr<MXMovieDefinition> definition = FindDefinition(fontName);
    if (!definition)
        definition = CreateDefinition(fontName);
    if (!definition)
        return;
    const std::vector<tMovieFont>& fonts = definition->GetData().m_aFonts;
    if (fonts.empty())
    {
        MXWarningOn("Movie", "The font movie '%s' exports no font", fontName ? fontName : "");
        return;
    }
    // Font movies export one font; of several, the first is the default.
    for (const tMovieFont& font : fonts)
        m_Fonts.AddFont(font.m_strName, font.m_acBytes);
    // The name "$DefaultFont" is mapped only if the font library really holds the first font, so
    // that it never leads to an absent one.
    if (m_Fonts.HasFont(fonts.front().m_strName))
        m_Fonts.MapFont("$DefaultFont", fonts.front().m_strName);
}

void MXInterfaceProcess::QueueJob(MXJob* job)
{
    if (job)
        m_apQueuedJobs.emplace_back(job);
}

// Run directly, the update is finished on return and the result is null. Run as a job, the result
// is the process's own UpdateJob, made once and reused, so the caller gets the same object each
// time. Without a job system this is fatal and does not fall back to a direct run.
MXJob* MXInterfaceProcess::RunUpdate(bool asJob)
{
    if (!asJob)
    {
        RunUpdateBody();
        return nullptr;
    }
    MXFramework* framework = MXFramework::GetInstance();
    MXJobSystem* jobs = framework ? framework->GetJobSystem() : nullptr;
    if (!jobs || !m_bHasJobGroup)
        MXFatal("The interface update runs as a job only with the framework's job system");
    if (!m_pUpdateJob)
        m_pUpdateJob = new UpdateJob(*this);
    m_pUpdateJob->SetThreadHint(0);
    m_pUpdateJob->SetJobGroupId(m_ulJobGroup);
    jobs->AddJob(m_pUpdateJob.get(), true);
    return m_pUpdateJob.get();
}

void MXInterfaceProcess::RunUpdateBody()
{
    // Jobs queued while these run wait for the next update.
    m_apRunningJobs.swap(m_apQueuedJobs);
    // The queued jobs run before any movie advances, so what they change already counts in this
    // update. The list is cleared afterwards, which also lets the next swap leave an empty queue.
    for (MXRefPtr<MXJob>& job : m_apRunningJobs)
        job->Run();
    m_apRunningJobs.clear();
    const tTimeData* time = MXTime::GetTimeData();
    // Without time data the movies still update, with a step of 0. Without a renderer the size
    // stays 0 by 0, and MXMovieInstance::Update then advances only movies that already have a
    // viewport.
    const float step = time ? ClampStep(time->m_fDelta, time->m_fMinStep, time->m_fMaxStep) : 0.0f;
    int32_t width = 0, height = 0;
    // The answer is the full-screen flag; the size is filled either way.
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        static_cast<void>(renderer->GetBackBufferInfo(width, height));
    UpdateMovies(step, width, height);
}

void MXInterfaceProcess::UpdateMovies(float step, int32_t outputWidth, int32_t outputHeight)
{
    std::lock_guard lock(m_MainLock);
    // A copy: a movie's callbacks may create or remove movies while it updates.
    m_apUpdatingMovies = m_apInterfaces;
    for (const MXRefPtr<MXMovieInstance>& movie : m_apUpdatingMovies)
    {
        if (movie->FindMovie())
            movie->Update(step, outputWidth, outputHeight);
    }
    // Dropped at once, not at the next update: references left here would raise the count above
    // what RemoveInterface accepts. Movies created during the loop were not in the copy and first
    // advance in the next update.
    m_apUpdatingMovies.clear();
}

void MXInterfaceProcess::Update()
{
    RunUpdate(false);
}

void MXInterfaceProcess::PrepareRenderLists()
{
    std::lock_guard lock(m_aBufferLocks[m_ulPrepareIndex]);
    // These lists still hold the handles from the last time this buffer was filled, and those
    // would be drawn twice if they stayed.
    for (auto& layerList : m_aapLayerLists[m_ulPrepareIndex])
        layerList.clear();
    for (const MXRefPtr<MXMovieInstance>& movie : m_aapBufferLists[m_ulPrepareIndex])
    {
        const int32_t layer = movie->GetLayer();
        // A movie with a layer outside 0 to 2 still updates and takes input but is never drawn.
        // Walking the sorted buffer list keeps each layer in draw order.
        if (layer >= 0 && layer < 3 && movie->GetDisplayHandle())
            m_aapLayerLists[m_ulPrepareIndex][layer].push_back(movie->GetDisplayHandle());
    }
    m_ulPrepareIndex = (m_ulPrepareIndex + 1) % 3;
}

void MXInterfaceProcess::RenderLayer(const std::function<void(const MXMovieCapture&)>& draw, int32_t layer)
{
    // Movies draw on one thread only: the renderer's command-buffer thread, bound by the first draw.
    const std::thread::id current = std::this_thread::get_id();
    if (m_RenderThread == std::thread::id())
        m_RenderThread = current;
    if (m_RenderThread != current)
        MXFatal("wrong thread id");
    // The draw function runs with this buffer locked. It must not create or remove interfaces:
    // those methods take the main lock and then this one, and the opposite order can deadlock.
    std::lock_guard lock(m_aBufferLocks[m_ulRenderIndex]);
    if (layer >= 0 && layer < 3)
    {
        for (MXMovieDisplayHandle* handle : m_aapLayerLists[m_ulRenderIndex][layer])
        {
            // The shared pointer keeps this capture alive while it is drawn, even if the movie
            // publishes a newer one. A movie without a capture yet is skipped.
            if (std::shared_ptr<const MXMovieCapture> capture = handle->GetLatestCapture())
                draw(*capture);
        }
    }
    // Steps on each call, also for a layer outside 0 to 2. The render and prepare indices
    // therefore keep pace only while RenderLayer and PrepareRenderLists are called equally often.
    m_ulRenderIndex = (m_ulRenderIndex + 1) % 3;
}

// Elements are appended to out; clearing it is up to the caller.
void MXInterfaceProcess::RenderLayer(int32_t layer, float width, float height,
                                     std::vector<tInterfaceElement>& out)
{
    // Once a frame, before any text: glyphs laid out earlier in the frame keep their place in the image.
    m_Fonts.BeginFrame();
    RenderLayer([&](const MXMovieCapture& capture) { AppendCaptureElements(capture, width, height, out); },
                layer);
}

MXTextureSource* MXInterfaceProcess::FindImageTexture(const std::string& name)
{
    MXProjectData_Core_Raw_Texture* texture = MXProjectData_Core_Raw_Texture::FindByName(name.c_str());
    // The insert succeeds only the first time, so a missing image is warned about once per name
    // and not every frame.
    if (!texture && m_astrMissingImages.insert(name).second)
        MXWarningOn("Movie", "A movie shows the image '%s', which is no texture of the data", name.c_str());
    if (!texture)
        return nullptr;
    // Asking for it starts its load; until it is in, the renderer's black stand-in would show as a black
    // box, so nothing is drawn.
    MXTextureSource* source = MXHandlerAssets::AssetTexture(texture);
    return MXHandlerAssets::IsAssetTextureLoaded(texture) ? source : nullptr;
}

void MXInterfaceProcess::AppendCaptureElements(const MXMovieCapture& capture, float width, float height,
                                               std::vector<tInterfaceElement>& out)
{
    if (capture.m_fStageWidth <= 0.0f || capture.m_fStageHeight <= 0.0f || width <= 0.0f || height <= 0.0f)
        return;
    // Show all: the whole stage, scaled to fit, centred.
    const float scale = std::min(width / capture.m_fStageWidth, height / capture.m_fStageHeight);
    // The smaller ratio sets the scale and the space left over is split evenly. A 1280 by 720
    // stage on 1920 by 1200 gets min(1.5, 1.67) = 1.5 and fills 1920 by 1080, so offsetX is 0 and
    // offsetY is 60. Stage point (100, 100) lands on (150, 210).
    const float offsetX = (width - capture.m_fStageWidth * scale) * 0.5f;
    const float offsetY = (height - capture.m_fStageHeight * scale) * 0.5f;
    for (const tMovieDrawItem& item : capture.m_aItems)
    {
        tInterfaceElement element;
        element.m_vPosition = MXVector2(offsetX + item.m_fX * scale, offsetY + item.m_fY * scale);
        element.m_vSize = MXVector2(item.m_fWidth * scale, item.m_fHeight * scale);
        std::copy(std::begin(item.m_aucColor), std::end(item.m_aucColor), element.m_aucColor);
        element.m_afClip[2] = width;
        element.m_afClip[3] = height;
        // A font known to m_Fonts is laid out here into glyphs, and the layout takes the rotation
        // itself. Text in another font goes out as a string with a font from the project data, or
        // is dropped if there is none.
        if (item.m_eKind == tMovieDrawItem::KIND_TEXT && !m_Fonts.ResolveFont(item.m_strFont).empty())
        {
            tMovieTextLayout layout;
            layout.m_fX = element.m_vPosition.x;
            layout.m_fY = element.m_vPosition.y;
            layout.m_fWidth = element.m_vSize.x;
            layout.m_fHeight = element.m_vSize.y;
            layout.m_fPixelSize = item.m_fFontSize * scale;
            layout.m_fRotation = item.m_fRotation * kInterfaceRadiansPerDegree;
            element.m_iKind = 2;
            m_Fonts.LayOutText(item.m_strText, item.m_strFont, layout, element.m_aGlyphs);
            // The element points at the image inside m_Fonts and does not copy it, so it must not
            // be used after the process is gone.
            element.m_pGlyphImage = &m_Fonts.GetGlyphImage();
            if (element.m_aGlyphs.empty())
                continue;
        }
        else if (item.m_eKind == tMovieDrawItem::KIND_TEXT)
        {
            element.m_iKind = 0;
            element.m_pFont = MXProjectData_Core_Font::FindByName(item.m_strFont.c_str());
            if (!element.m_pFont)
                continue;
            element.m_strText = item.m_strText;
            element.m_ulFlags = 1;
        }
        else
        {
            element.m_iKind = 1;
            if (item.m_eKind == tMovieDrawItem::KIND_IMAGE)
            {
                element.m_iKind = 5;
                element.m_pTexture = FindImageTexture(item.m_strImage);
                // Still loading (or missing, warned once): nothing stands in.
                if (!element.m_pTexture)
                    continue;
            }
            // Movies turn about an item's corner, the pass about its centre: move the box so that the
            // two agree.
            if (item.m_fRotation != 0.0f)
            {
                // The centre is found by turning half the size about the corner. A 40 by 20 box at
                // (100, 50) turned 90 degrees has its centre at (100 - 10, 50 + 20) = (90, 70), so
                // its unrotated position becomes (70, 60). Turning that box about its centre
                // covers the area the movie meant.
                const float radians = item.m_fRotation * kInterfaceRadiansPerDegree;
                const MXVector2 half = element.m_vSize * 0.5f;
                const MXVector2 centre(
                    element.m_vPosition.x + half.x * std::cos(radians) - half.y * std::sin(radians),
                    element.m_vPosition.y + half.x * std::sin(radians) + half.y * std::cos(radians));
                element.m_vPosition = centre - half;
                element.m_fRotation = radians;
            }
        }
        out.push_back(std::move(element));
    }
}
