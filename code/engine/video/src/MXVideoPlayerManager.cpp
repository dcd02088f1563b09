/*
 * Plays Theora movies: each player opened by name gets a decoder clip, three sets of Y, Cb and Cr
 * plane textures, and an id under which the manager finds its entry. Update advances the decoder
 * and stops clips that have run out; GetPlayingFrames then uploads at most one waiting frame per
 * playing player and hands out plane pointers. Callers own the player by reference, and its
 * destructor reports the id back. The entry then waits in a pending list until Update destroys the
 * clip and retires the textures, which the next GetPlayingFrames deletes.
 */
#include "Video/MXVideoPlayerManager.h"

#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioLibraryWrapperInterface.h"
#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Framework/MXTime.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRendererProcess.h"
#include "Video/MXVideoProcess.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>

namespace
{
// A movie file opened through the file system.
class MXVideoFileSource final : public MXVideoByteSource
{
public:
    explicit MXVideoFileSource(MXRefPtr<MXIOStream> stream) : m_pStream(std::move(stream)) {}
    uint64_t Read(void* buffer, uint64_t length) override
    {
        // A negative count would become a huge length in the unsigned cast, so it is reported as 0
        // bytes read.
        const int64_t count = m_pStream->Read(buffer, length);
        return count > 0 ? static_cast<uint64_t>(count) : 0;
    }
    bool Seek(uint64_t position) override
    {
        m_pStream->Seek(position);
        // Success is judged by where the stream ends up, not by a result from Seek.
        return m_pStream->Tell() == static_cast<int64_t>(position);
    }
    uint64_t GetSize() override
    {
        const int64_t size = m_pStream->GetSize();
        return size > 0 ? static_cast<uint64_t>(size) : 0;
    }

private:
    // The reference keeps the stream alive for as long as this source exists.
    MXRefPtr<MXIOStream> m_pStream;
};

void WarnUnknownVideoPlayer(uint32_t id)
{
    MXWarningOn("Video", "Could not find the video player with ID: %" PRIu32, id);
}
} // namespace

MXVideoTextureSet::~MXVideoTextureSet()
{
    Release();
}

// Deletes the textures this set owns and nulls each pointer, so a second call, such as the
// destructor's after an explicit Release, does nothing.
void MXVideoTextureSet::Release()
{
    delete m_pReserved;
    m_pReserved = nullptr;
    // Taken by reference to the pointer, so that nulling it changes the array and not a copy.
    for (MXTextureSource*& plane : m_apPlanes)
    {
        delete plane;
        plane = nullptr;
    }
}

MXVideoPlayerImpl::~MXVideoPlayerImpl()
{
    // The manager's destructor detaches the players that outlive it, so this link must be tested
    // before the id is reported.
    if (m_pManager)
        m_pManager->OnPlayerDestroyed(m_ulId);
}

MXTheoraAudioCallback::MXTheoraAudioCallback(MXTheoraVideoClip* clip, uint32_t channels, uint32_t sampleRate)
    : MXTheoraAudioInterface(clip, channels, sampleRate)
{
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        m_pStream = audio->CreateAudioStream(static_cast<int32_t>(sampleRate));
}

MXTheoraAudioCallback::~MXTheoraAudioCallback()
{
    // The callback owns the stream it had the audio interface create.
    delete m_pStream;
}

void MXTheoraAudioCallback::InsertData(const float* samples, uint32_t count)
{
    // Samples are dropped when there is no stream, so a clip can still be decoded without sound
    // output.
    if (m_pStream)
        m_pStream->AddSamples(samples, count);
}

MXVideoPlayerManager_Theora::~MXVideoPlayerManager_Theora()
{
    // Players held elsewhere (a game state popped after the video process ends) must not call back.
    for (auto& entry : m_apPlayers)
        if (entry->m_pPlayer)
            entry->m_pPlayer->DetachFromManager();
    // Entries left in the lists are freed after this with the members, and their texture sets
    // delete the planes.
    Shutdown();
}

bool MXVideoPlayerManager_Theora::Initialize()
{
    // A repeated call keeps the existing kit, and with it the clips that entries point to.
    if (m_pKit)
        return true;
    // The kit is given a bare pointer to this factory, so the factory is made first and Shutdown
    // frees it last.
    m_pAudioFactory = std::make_unique<MXTheoraAudioFactory>();
    m_pKit = std::make_unique<MXTheoraVideoManager>();
    m_pKit->SetAudioInterfaceFactory(m_pAudioFactory.get());
    m_pKit->SetDefaultNumPrecachedFrames(8);
    return true;
}

void MXVideoPlayerManager_Theora::Shutdown()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Clips go with the kit; the entries keep no pointer to them.
    for (auto& entry : m_apPlayers)
        entry->m_pClip = nullptr;
    // Pending entries are cleared too: otherwise an Update after a new Initialize would pass clips
    // of the old kit to the new one.
    for (auto& entry : m_apPendingDestroys)
        entry->m_pClip = nullptr;
    m_pKit.reset();
    m_pAudioFactory.reset();
}

// Gives the name stored in the entry: cut to kMaxNameLength, ASCII letters lowered, slashes turned
// round. "Intro/Logo" becomes "intro\logo", and null becomes an empty name.
std::string MXVideoPlayerManager_Theora::MakeEntryName(const char* name)
{
    std::string result(name ? name : "");
    if (result.size() > kMaxNameLength)
        result.resize(kMaxNameLength);
    for (char& c : result)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '/')
            c = '\\';
    }
    return result;
}

// Linear search of the live players; entries waiting for destruction are not found. The list holds
// entries by unique_ptr, so the returned pointer stays good when the list grows.
MXVideoPlayerManager_Theora::tPlayerEntry* MXVideoPlayerManager_Theora::FindEntry(uint32_t id)
{
    for (auto& entry : m_apPlayers)
        if (entry->m_ulId == id)
            return entry.get();
    return nullptr;
}

MXVideoPlayerManager_Theora::tPlayerEntry* MXVideoPlayerManager_Theora::FindOrWarn(uint32_t id)
{
    tPlayerEntry* entry = FindEntry(id);
    if (!entry)
        WarnUnknownVideoPlayer(id);
    return entry;
}

// Returns null if the file cannot be opened, the clip cannot be made or its picture has no width.
// The integer argument is ignored.
MXRefPtr<MXVideoPlayerInterface> MXVideoPlayerManager_Theora::CreatePlayer(const char* name, int32_t,
                                                                           bool draw)
{
    // One kit for every player: rebuilding it would free the clips of players still in use.
    if (!m_pKit)
        Initialize();
    // Only the entry name is normalized. The path keeps the caller's spelling, so "Intro" opens
    // "videos\Intro.ogg" while the entry is called "intro".
    const std::string entryName = MakeEntryName(name);
    // The movie is named by the caller: only paths below the data roots are opened.
    const std::string path = std::string("videos\\") + (name ? name : "") + ".ogg";
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    MXRefPtr<MXIOStream> stream = files
                                      ? files->OpenOutsideFile(path.c_str(), MXFileSystemInterface::FLAG_ALL)
                                      : MXRefPtr<MXIOStream>();
    if (!stream)
        return nullptr;
    // The clip takes over the byte source. GetPlayerTextureSetToDraw uploads planes only for this
    // output mode.
    MXTheoraVideoClip* clip = m_pKit->CreateVideoClip(entryName, std::make_unique<MXVideoFileSource>(stream),
                                                      MXTheoraDecoder::OUTPUT_YCBCR);
    if (!clip)
        return nullptr;
    // With alpha only half the clip's width counts: 1024 gives 512, and 1 gives 0, which is
    // refused below. The textures are sized from the plane layout, not from this value.
    const uint32_t width = clip->HasAlphaChannel() ? clip->GetWidth() / 2 : clip->GetWidth();
    const uint32_t height = clip->GetHeight();
    if (width == 0)
    {
        // No entry refers to the clip yet, so without this it would stay in the kit until
        // Shutdown.
        m_pKit->DestroyVideoClip(clip);
        return nullptr;
    }

    auto entry = std::make_unique<tPlayerEntry>();
    entry->m_ulId = m_ulNextId++;
    entry->m_pClip = clip;
    entry->m_strName = entryName;
    MXRendererProcess* renderer = MXRendererProcess::GetInstance();
    MXRenderInterfaceProvider* provider = renderer ? renderer->GetProvider() : nullptr;
    MXRenderInterface* renderInterface = provider ? provider->GetRenderInterface() : nullptr;
    // Without a renderer the player is still created, only without plane textures; the upload code
    // tests each plane for null.
    if (renderInterface)
    {
        renderer->BeginRenderThreadAccess();
        MXLogInfo("Video", "texture is %u x %u", width, height);
        const MXVideoPlaneLayout& layout = clip->GetPlaneLayout();
        // Black until the first frame: luma 16, chroma 128.
        std::vector<uint8_t> black(layout.GetFrameBytes(), 128);
        // Plane 0 is taken to start at offset 0; the other two keep the 128 from the constructor.
        // In the formula of MXYCbCrToRgb, Y 16 with both chromas 128 leaves (0 + 128) >> 8 = 0 in
        // each channel.
        std::fill_n(black.begin(), layout.GetPlaneBytes(0), uint8_t(16));
        for (MXVideoTextureSet& set : entry->m_aTextureSets)
        {
            set.m_Layout = layout;
            for (uint32_t plane = 0; plane < 3; ++plane)
            {
                MXRenderTargetDesc desc;
                desc.m_strName = "VideoPlane";
                desc.m_ulWidth = layout.GetPlaneWidth(plane);
                desc.m_ulHeight = layout.GetPlaneHeight(plane);
                desc.m_eFormat = FORMAT_R8;
                desc.m_bUpdatedFromCPU = true;
                // The set owns the texture and deletes it in Release.
                set.m_apPlanes[plane] = renderInterface->CreateTexture(desc);
                if (set.m_apPlanes[plane])
                    set.m_apPlanes[plane]->UploadMipData(0, black.data() + layout.GetPlaneOffset(plane),
                                                         desc.m_ulWidth, FORMAT_R8);
            }
        }
        renderer->EndRenderThreadAccess();
    }
    // A new player shows nothing until StartPlayer, because GetPlayingFrames skips entries that
    // are not playing.
    entry->m_ulState = PLAYER_PAUSED;
    entry->m_iLoopCount = 0;
    auto* player = new MXVideoPlayerImpl(this, entry->m_ulId, draw);
    MXRefPtr<MXVideoPlayerInterface> result(player);
    // A plain pointer on purpose: a counted reference here would keep the player alive forever,
    // and OnPlayerDestroyed would never run.
    entry->m_pPlayer = player;
    entry->m_bTexturesReady = true;
    // The entry joins the list only when complete, so a method holding the lock never meets one
    // half built.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_apPlayers.push_back(std::move(entry));
    return result;
}

void MXVideoPlayerManager_Theora::Update()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    float delta = 0.0f;
    // An override of 0 or more replaces the game clock, 0 included; a negative one selects the
    // clock. Without time data the step stays 0.
    if (m_fTimeStepOverride >= 0.0f)
        delta = m_fTimeStepOverride;
    else if (MXTime::GetTimeData())
        delta = MXTime::GetDeltaTime();
    if (m_pKit)
        m_pKit->Update(ClampTimeStep(delta));

    for (auto& pending : m_apPendingDestroys)
    {
        if (pending->m_pClip && m_pKit)
            m_pKit->DestroyVideoClip(pending->m_pClip);
        for (MXVideoTextureSet& set : pending->m_aTextureSets)
        {
            // Frames already handed out carry bare plane pointers that a render job may still use,
            // so the planes move to a retired set instead of being deleted. Release then frees
            // only what the swap left behind.
            auto& retired = m_apRetiredTextures.emplace_back(std::make_unique<MXVideoTextureSet>());
            std::swap(retired->m_apPlanes, set.m_apPlanes);
            set.Release();
        }
    }
    m_apPendingDestroys.clear();

    for (auto& entry : m_apPlayers)
    {
        MXTheoraVideoClip* clip = entry->m_pClip;
        if (entry->m_ulState != PLAYER_PLAYING || !clip || !clip->IsEndOfFile())
            continue;
        // The decoder reaches the end of the file while frames still wait to be shown. In a 10
        // second clip a waiting frame at 9.9 keeps it playing; one at 10.0, or none, stops it.
        const MXTheoraVideoFrame* waiting = clip->GetFirstWaitingFrame();
        if (!waiting || waiting->m_fDisplayTime >= clip->GetDuration())
            StopEntry(*entry, PLAYER_STOPPED);
    }
}

// Pausing, stopping and running out all halt the clip in the same way; only the recorded state
// tells them apart.
void MXVideoPlayerManager_Theora::StopEntry(tPlayerEntry& entry, uint32_t state)
{
    // Update already holds this lock when it calls here, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (entry.m_pClip)
        entry.m_pClip->Stop();
    entry.m_ulState = state;
}

MXVideoPlayerInterface* MXVideoPlayerManager_Theora::GetPlayer(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    // The pointer is borrowed: the entry holds no reference, so it is good only while someone else
    // keeps the player.
    return entry ? entry->m_pPlayer : nullptr;
}

// The index is a position in the list, not an id, and shifts when an earlier player goes: if 5
// leaves ids 4, 5, 6, index 1 becomes 6.
MXVideoPlayerInterface* MXVideoPlayerManager_Theora::GetPlayerByIndex(uint32_t index)
{
    if (index >= m_apPlayers.size())
        MXFatalOn("Video", "Video Player index is out of range (id:%" PRIu32 " max: %" PRIu32 ")", index,
                  static_cast<uint32_t>(m_apPlayers.size()));
    return m_apPlayers[index]->m_pPlayer;
}

// This and the next four getters read from the clip. They give 0 for an unknown id, with a
// warning, and after Shutdown has cleared the clip.
float MXVideoPlayerManager_Theora::GetFrameRate(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    return entry && entry->m_pClip ? entry->m_pClip->GetFPS() : 0.0f;
}

uint32_t MXVideoPlayerManager_Theora::GetTotalFrames(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    return entry && entry->m_pClip ? entry->m_pClip->GetNumFrames() : 0;
}

uint32_t MXVideoPlayerManager_Theora::GetCurFrame(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    return entry && entry->m_pClip ? entry->m_pClip->GetNumDisplayedFrames() : 0;
}

float MXVideoPlayerManager_Theora::GetTotalTime(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    return entry && entry->m_pClip ? entry->m_pClip->GetDuration() : 0.0f;
}

float MXVideoPlayerManager_Theora::GetCurTime(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    return entry && entry->m_pClip ? entry->m_pClip->GetTimePosition() : 0.0f;
}

void MXVideoPlayerManager_Theora::StartPlayer(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    tPlayerEntry* entry = FindOrWarn(id);
    if (!entry || entry->m_ulState == PLAYER_PLAYING)
        return;
    // Paused and stopped players resume alike, with no seek here.
    if (entry->m_pClip)
        entry->m_pClip->Play();
    entry->m_ulState = PLAYER_PLAYING;
}

void MXVideoPlayerManager_Theora::PausePlayer(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    if (entry && entry->m_ulState != PLAYER_PAUSED)
        StopEntry(*entry, PLAYER_PAUSED);
}

void MXVideoPlayerManager_Theora::StopPlayer(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    if (entry && entry->m_ulState != PLAYER_PAUSED)
        StopEntry(*entry, PLAYER_STOPPED);
}

// Takes at most one waiting frame from the clip, so calling it also advances the movie. With no
// new frame it returns the current set again and the last picture stays up.
MXVideoTextureSet* MXVideoPlayerManager_Theora::GetPlayerTextureSetToDraw(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    tPlayerEntry* entry = FindOrWarn(id);
    if (!entry)
        return nullptr;
    MXTheoraVideoClip* clip = entry->m_pClip;
    if (MXTheoraVideoFrame* frame = clip ? clip->GetNextFrame() : nullptr)
    {
        // Writes go to sets 0, 1, 2, 0 in turn, so a new upload leaves the two most recently
        // filled sets untouched for rendering.
        entry->m_ulCurrentSet = (entry->m_ulCurrentSet + 1) % 3;
        MXVideoTextureSet& set = entry->m_aTextureSets[entry->m_ulCurrentSet];
        if (clip->GetOutputMode() == MXTheoraDecoder::OUTPUT_YCBCR)
            for (uint32_t plane = 0; plane < 3; ++plane)
                if (set.m_apPlanes[plane])
                    set.m_apPlanes[plane]->UploadMipData(
                        0, frame->m_aPixels.data() + set.m_Layout.GetPlaneOffset(plane),
                        set.m_Layout.GetPlaneWidth(plane), FORMAT_R8);
        // Popped only after the upload, which reads the frame's pixels.
        clip->PopFrame();
    }
    return entry->m_bTexturesReady ? &entry->m_aTextureSets[entry->m_ulCurrentSet] : nullptr;
}

// Appends to out without clearing it. Plane pointers of destroyed players from earlier calls must
// be out of use by now, since the retired textures are deleted first.
void MXVideoPlayerManager_Theora::GetPlayingFrames(std::vector<tFrame>& out)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The previous render job has finished with them.
    m_apRetiredTextures.clear();
    for (auto& entry : m_apPlayers)
    {
        if (!entry->m_pPlayer || !entry->m_pPlayer->GetDrawFlag() || entry->m_ulState != PLAYER_PLAYING)
            continue;
        if (const MXVideoTextureSet* set = GetPlayerTextureSetToDraw(entry->m_ulId))
        {
            tFrame& frame = out.emplace_back();
            for (uint32_t plane = 0; plane < 3; ++plane)
                frame.m_apPlanes[plane] = set->m_apPlanes[plane];
            const MXVideoPlaneLayout& layout = set->m_Layout;
            frame.m_aulPicture[0] = layout.m_ulPictureX;
            frame.m_aulPicture[1] = layout.m_ulPictureY;
            frame.m_aulPicture[2] = layout.m_ulPictureWidth;
            frame.m_aulPicture[3] = layout.m_ulPictureHeight;
            frame.m_bFlipVertically = set->m_bFlip != 0;
        }
    }
}

uint32_t MXVideoPlayerManager_Theora::GetPlayerState(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    // An unknown id reads as stopped, after a warning.
    return entry ? entry->m_ulState : PLAYER_STOPPED;
}

void MXVideoPlayerManager_Theora::SetPlayerLoopCount(uint32_t id, int32_t count)
{
    if (tPlayerEntry* entry = FindOrWarn(id))
        entry->m_iLoopCount = count;
}

int32_t MXVideoPlayerManager_Theora::GetPlayerLoopCount(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    return entry ? entry->m_iLoopCount : -1;
}

const char* MXVideoPlayerManager_Theora::GetPlayerVideoName(uint32_t id)
{
    tPlayerEntry* entry = FindOrWarn(id);
    // The text belongs to the entry and goes with it, so keep a copy for longer use. It is the
    // normalized name, not the caller's spelling.
    return entry ? entry->m_strName.c_str() : nullptr;
}

// Called from the player's destructor. It only moves the entry to the pending list; clip and
// textures are dealt with in the next Update.
void MXVideoPlayerManager_Theora::OnPlayerDestroyed(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto it = std::find_if(m_apPlayers.begin(), m_apPlayers.end(),
                           [id](const std::unique_ptr<tPlayerEntry>& entry) { return entry->m_ulId == id; });
    if (it == m_apPlayers.end())
    {
        WarnUnknownVideoPlayer(id);
        return;
    }
    // The player is still inside its destructor here, so the count can be read; anything but 0
    // means a holder would be left with a dangling pointer.
    if ((*it)->m_pPlayer && (*it)->m_pPlayer->GetRefCount() != 0)
        MXFatalOn("Video", "bad ref count");
    (*it)->m_pPlayer = nullptr;
    m_apPendingDestroys.push_back(std::move(*it));
    m_apPlayers.erase(it);
}

void MXVideoPlayerManager_Theora::SetPlayerVolume(uint32_t id, float volume)
{
    tPlayerEntry* entry = FindOrWarn(id);
    // The volume is not kept in the entry, so without a clip it is dropped.
    if (entry && entry->m_pClip)
        entry->m_pClip->SetAudioGain(volume);
}
