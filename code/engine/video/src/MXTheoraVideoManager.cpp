/*
 * Plays video clips by decoding them on one worker thread and handing frames and sound to the
 * calling thread. The worker tops up each clip's queue to its precache limit; GetNextFrame picks
 * the frame due at the clip's clock, PopFrame retires it to a spare list for reuse, and
 * DecodedAudioCheck passes the sound on. m_DecodeLock keeps a decode and a rewind apart and is
 * taken before m_QueueLock, which guards the queue, pending sound and end state. The worker sleeps
 * once no clip has work, so whatever frees room or resets a clip calls WakeWorker.
 */
#include "Video/MXTheoraVideoManager.h"

#include "Foundation/MXError.h"

#include <algorithm>

namespace
{
// Sound not yet handed on stays bounded (about ten seconds of stereo at 48 kHz).
constexpr std::size_t kClipMaxPendingAudio = 48000 * 2 * 10;
} // namespace

// m_Decoder is built from m_pSource.get(), so m_pSource must be declared before it in the class.
MXTheoraVideoClip::MXTheoraVideoClip(std::string name, std::unique_ptr<MXVideoByteSource> source,
                                     int32_t outputMode, uint32_t precachedFrames,
                                     MXTheoraVideoManager* manager)
    : m_strName(std::move(name)), m_pSource(std::move(source)), m_Decoder(m_pSource.get(), outputMode),
      m_pManager(manager), m_ulPrecached(precachedFrames)
{
}

MXTheoraVideoClip::~MXTheoraVideoClip() = default;

// CreateVideoClip calls this before listing the clip, so the worker cannot reach the decoder yet
// and no lock is needed.
bool MXTheoraVideoClip::Open(MXTheoraAudioInterfaceFactory* audioFactory)
{
    if (!m_Decoder.Open())
    {
        MXWarningOn("Video", "Cannot play video '%s': %s", m_strName.c_str(), m_Decoder.GetError().c_str());
        return false;
    }
    m_ulFrameCount = m_Decoder.GetFrameCount();
    if (audioFactory && m_Decoder.HasAudio())
        m_pAudio.reset(audioFactory->CreateInstance(this, 2, m_Decoder.GetSampleRate()));
    return true;
}

void MXTheoraVideoClip::Update(float dt)
{
    if (m_bPlaying && dt > 0.0f)
        m_fTime += dt;
}

void MXTheoraVideoClip::DecodedAudioCheck()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        // Swapping keeps the locked part short: the worker can append new sound while this batch
        // is scaled and handed on.
        m_aAudioOut.swap(m_aAudio);
        m_aAudio.clear();
        if (m_bDamaged && !m_bDamageReported)
        {
            m_bDamageReported = true;
            MXWarningOn("Video", "Video '%s' is damaged: it ends at frame %u%s%s", m_strName.c_str(),
                        m_ulFrameCount, m_strDamage.empty() ? "" : ": ", m_strDamage.c_str());
        }
    }
    if (m_aAudioOut.empty())
        return;
    if (m_pAudio)
    {
        if (m_fGain < 1.0f)
            for (float& sample : m_aAudioOut)
                sample *= m_fGain;
        m_pAudio->InsertData(m_aAudioOut.data(), static_cast<uint32_t>(m_aAudioOut.size()));
    }
    m_aAudioOut.clear();
}

// The queue keeps ownership: the pointer holds until PopFrame, Stop or a later call here recycles
// the frame. Null means the queue is empty or its head is not due yet.
MXTheoraVideoFrame* MXTheoraVideoClip::GetNextFrame()
{
    bool dropped = false;
    MXTheoraVideoFrame* due = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        // Testing the second frame keeps the newest due one, however late. With frames at 0.00,
        // 0.04 and 0.08 and the clock at 0.09, two are dropped and 0.08 stays.
        while (m_aQueue.size() >= 2 && m_aQueue[1]->m_fDisplayTime <= m_fTime)
        {
            m_aSpare.push_back(std::move(m_aQueue.front()));
            m_aQueue.pop_front();
            dropped = true;
        }
        if (!m_aQueue.empty() && m_aQueue.front()->m_fDisplayTime <= m_fTime)
            due = m_aQueue.front().get();
    }
    if (dropped)
        m_pManager->WakeWorker();
    return due;
}

MXTheoraVideoFrame* MXTheoraVideoClip::GetFirstWaitingFrame()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_aQueue.empty() ? nullptr : m_aQueue.front().get();
}

void MXTheoraVideoClip::PopFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        if (m_aQueue.empty())
            return;
        m_aSpare.push_back(std::move(m_aQueue.front()));
        m_aQueue.pop_front();
        // Frames skipped by GetNextFrame are not counted as displayed.
        ++m_ulDisplayedFrames;
    }
    m_pManager->WakeWorker();
}

void MXTheoraVideoClip::Stop()
{
    {
        // Waits out a running DecodeNextFrame, which could otherwise queue a frame from the old
        // position after the queue was emptied.
        std::lock_guard<std::mutex> decode(m_DecodeLock);
        std::lock_guard<std::mutex> lock(m_QueueLock);
        m_bPlaying = false;
        m_fTime = 0.0f;
        m_ulDisplayedFrames = 0;
        while (!m_aQueue.empty())
        {
            m_aSpare.push_back(std::move(m_aQueue.front()));
            m_aQueue.pop_front();
        }
        m_aAudio.clear();
        m_bEndOfFile = false;
        // Rewinding reopens the file from its start with fresh decoders.
        if (!m_Decoder.Rewind())
        {
            // Marking the end makes DecodeNextFrame return early instead of using a decoder that
            // failed to reopen.
            m_bEndOfFile = true;
            m_bDamaged = true;
        }
    }
    m_pManager->WakeWorker();
}

void MXTheoraVideoClip::SetAudioGain(float gain)
{
    m_fGain = std::clamp(gain, 0.0f, 1.0f);
}

bool MXTheoraVideoClip::IsEndOfFile()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_bEndOfFile;
}

bool MXTheoraVideoClip::IsDamaged()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_bDamaged;
}

uint32_t MXTheoraVideoClip::GetNumFrames()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_ulFrameCount;
}

float MXTheoraVideoClip::GetDuration()
{
    const float fps = GetFPS();
    return fps > 0.0f ? static_cast<float>(GetNumFrames()) / fps : 0.0f;
}

uint32_t MXTheoraVideoClip::GetNumReadyFrames()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return static_cast<uint32_t>(m_aQueue.size());
}

// Returns true if it did any work, reaching the end included, and false if the clip has ended or
// its queue is full. The queue lock is released during the decode, so the playing thread can still
// take frames.
bool MXTheoraVideoClip::DecodeNextFrame()
{
    std::lock_guard<std::mutex> decode(m_DecodeLock);
    std::unique_ptr<MXTheoraVideoFrame> frame;
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        if (m_bEndOfFile || m_aQueue.size() >= m_ulPrecached)
            return false;
        if (!m_aSpare.empty())
        {
            frame = std::move(m_aSpare.back());
            m_aSpare.pop_back();
        }
    }
    if (!frame)
        frame = std::make_unique<MXTheoraVideoFrame>();
    frame->m_aPixels.resize(m_Decoder.GetFrameBytes());
    uint32_t index = 0;
    const bool decoded = m_Decoder.DecodeFrame(frame->m_aPixels.data(), index);
    std::vector<float> audio;
    m_Decoder.TakeAudio(audio);

    std::lock_guard<std::mutex> lock(m_QueueLock);
    // A chunk that would pass the limit of 960000 values is dropped whole: with 959000 waiting,
    // 1000 more fit but 2048 do not.
    if (m_aAudio.size() + audio.size() <= kClipMaxPendingAudio)
        m_aAudio.insert(m_aAudio.end(), audio.begin(), audio.end());
    if (!decoded)
    {
        m_bEndOfFile = true;
        m_bDamaged = m_Decoder.IsDamaged();
        if (m_bDamaged)
            m_strDamage = m_Decoder.GetError();
        // A damaged clip shrinks to the frames that did decode, which also shortens GetDuration.
        m_ulFrameCount = m_bDamaged ? m_Decoder.GetFramesDecoded() : m_Decoder.GetFrameCount();
        m_aSpare.push_back(std::move(frame));
        return true;
    }
    frame->m_ulFrameNumber = index;
    // Frame 50 at 25 frames per second is due at 2.0 seconds.
    frame->m_fDisplayTime = static_cast<float>(index) / GetFPS();
    m_aQueue.push_back(std::move(frame));
    return true;
}

// The thread starts at once, so m_Worker must be declared after the locks, flags and list that
// WorkerLoop uses.
MXTheoraVideoManager::MXTheoraVideoManager() : m_Worker([this] { WorkerLoop(); }) {}

MXTheoraVideoManager::~MXTheoraVideoManager()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeLock);
        m_bStopping = true;
    }
    m_Wake.notify_all();
    // The worker walks m_apClips, so it has to finish before the clips are freed.
    m_Worker.join();
    m_apClips.clear();
}

MXTheoraVideoClip* MXTheoraVideoManager::CreateVideoClip(const std::string& name,
                                                         std::unique_ptr<MXVideoByteSource> source,
                                                         int32_t outputMode)
{
    if (!source)
        return nullptr;
    auto clip = std::make_unique<MXTheoraVideoClip>(name, std::move(source), outputMode, m_ulPrecached, this);
    if (!clip->Open(m_pAudioFactory))
        return nullptr;
    MXTheoraVideoClip* result = clip.get();
    {
        std::lock_guard<std::mutex> lock(m_ClipLock);
        m_apClips.push_back(std::move(clip));
    }
    WakeWorker();
    return result;
}

void MXTheoraVideoManager::DestroyVideoClip(MXTheoraVideoClip* clip)
{
    // The worker holds this lock for a whole pass, so a clip is not freed in mid-decode. A pointer
    // that is not listed removes nothing.
    std::lock_guard<std::mutex> lock(m_ClipLock);
    std::erase_if(m_apClips,
                  [clip](const std::unique_ptr<MXTheoraVideoClip>& entry) { return entry.get() == clip; });
}

void MXTheoraVideoManager::Update(float dt)
{
    for (const std::unique_ptr<MXTheoraVideoClip>& clip : m_apClips)
    {
        clip->Update(dt);
        clip->DecodedAudioCheck();
    }
}

void MXTheoraVideoManager::WakeWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeLock);
        // The flag outlives the notify: a wake sent while the worker is still decoding makes its
        // next wait return at once.
        m_bWakeRequested = true;
    }
    m_Wake.notify_one();
}

void MXTheoraVideoManager::WorkerLoop()
{
    for (;;)
    {
        bool worked = false;
        {
            std::lock_guard<std::mutex> lock(m_ClipLock);
            // One frame per clip and pass shares the worker between clips. DecodeNextFrame stands
            // left of the || so that it still runs after an earlier clip has worked.
            for (const std::unique_ptr<MXTheoraVideoClip>& clip : m_apClips)
                worked = clip->DecodeNextFrame() || worked;
        }
        std::unique_lock<std::mutex> lock(m_WakeLock);
        if (m_bStopping)
            return;
        if (worked)
            continue;
        // Nothing to decode until a frame is taken, a clip rewinds or arrives.
        m_Wake.wait(lock, [this] { return m_bStopping || m_bWakeRequested; });
        m_bWakeRequested = false;
        if (m_bStopping)
            return;
    }
}
