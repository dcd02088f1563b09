// The movie player kit: clips over the Theora decoder with a queue of decoded frames and their display
// times, a clip timer driven by Update, and one worker thread that keeps every clip's queue filled. The
// main thread plays, pauses, stops and takes frames; the worker only decodes.
#pragma once

#include "Video/MXTheoraDecoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MXTheoraVideoClip;
class MXTheoraVideoManager;

// Receives a clip's sound: interleaved stereo floats.
class MXTheoraAudioInterface
{
public:
    MXTheoraAudioInterface(MXTheoraVideoClip* clip, uint32_t channels, uint32_t sampleRate)
        : m_pClip(clip), m_ulChannels(channels), m_ulSampleRate(sampleRate)
    {
    }
    virtual ~MXTheoraAudioInterface() = default;
    virtual void InsertData(const float* samples, uint32_t count) = 0;

    MXTheoraVideoClip* m_pClip;
    uint32_t m_ulChannels;
    uint32_t m_ulSampleRate;
};

class MXTheoraAudioInterfaceFactory
{
public:
    virtual ~MXTheoraAudioInterfaceFactory() = default;
    virtual MXTheoraAudioInterface* CreateInstance(MXTheoraVideoClip* clip, uint32_t channels,
                                                   uint32_t sampleRate) = 0;
};

struct MXTheoraVideoFrame
{
    std::vector<uint8_t> m_aPixels; // rows of GetWidth pixels, top first; or the planes (OUTPUT_YCBCR)
    uint32_t m_ulFrameNumber = 0;
    float m_fDisplayTime = 0.0f; // seconds
};

class MXTheoraVideoClip
{
public:
    // Owns the source. Open must succeed before anything else is used.
    MXTheoraVideoClip(std::string name, std::unique_ptr<MXVideoByteSource> source, int32_t outputMode,
                      uint32_t precachedFrames, MXTheoraVideoManager* manager);
    ~MXTheoraVideoClip();
    MXTheoraVideoClip(const MXTheoraVideoClip&) = delete;
    MXTheoraVideoClip& operator=(const MXTheoraVideoClip&) = delete;

    bool Open(MXTheoraAudioInterfaceFactory* audioFactory);

    // Main thread.
    // Advances the timer while playing.
    void Update(float dt);
    // Hands the sound decoded so far, times the gain, to the audio interface.
    void DecodedAudioCheck();
    // The frame due now; frames whose successor is due as well are dropped. Null when none is due.
    MXTheoraVideoFrame* GetNextFrame();
    // The first waiting frame, due or not.
    MXTheoraVideoFrame* GetFirstWaitingFrame();
    // Counts the front frame as displayed and frees its place.
    void PopFrame();
    void Play() { m_bPlaying = true; }
    void Pause() { m_bPlaying = false; }
    bool IsPaused() const { return !m_bPlaying; }
    // Pause, empty the queue and go back to the first frame.
    void Stop();
    void SetAudioGain(float gain);
    float GetAudioGain() const { return m_fGain; }
    // True once the worker found the end of the file (or damage) and the queue holds what is left.
    bool IsEndOfFile();
    // Set once the file turned out damaged; the clip ends there.
    bool IsDamaged();

    const std::string& GetName() const { return m_strName; }
    uint32_t GetWidth() const { return m_Decoder.GetWidth(); }
    uint32_t GetHeight() const { return m_Decoder.GetHeight(); }
    bool HasAlphaChannel() const { return false; }
    float GetFPS() const { return m_Decoder.GetFramesPerSecond(); }
    uint32_t GetNumFrames();
    float GetDuration();
    uint32_t GetNumDisplayedFrames() const { return m_ulDisplayedFrames; }
    int32_t GetOutputMode() const { return m_Decoder.GetOutputMode(); }
    uint32_t GetBytesPerPixel() const { return m_Decoder.GetBytesPerPixel(); }
    const MXVideoPlaneLayout& GetPlaneLayout() const { return m_Decoder.GetPlaneLayout(); }
    float GetTimePosition() const { return m_fTime; }
    uint32_t GetNumReadyFrames();
    MXTheoraAudioInterface* GetAudioInterface() const { return m_pAudio.get(); }

    // Worker: decodes one frame when the queue has room; true when it did work.
    bool DecodeNextFrame();

private:
    std::string m_strName;
    std::unique_ptr<MXVideoByteSource> m_pSource;
    MXTheoraDecoder m_Decoder; // worker, or main thread under both locks
    std::mutex m_DecodeLock;   // the decoder
    std::mutex m_QueueLock;    // queue, spare frames, sound, end flags
    std::deque<std::unique_ptr<MXTheoraVideoFrame>> m_aQueue;
    std::vector<std::unique_ptr<MXTheoraVideoFrame>> m_aSpare;
    std::vector<float> m_aAudio;
    std::vector<float> m_aAudioOut; // main thread
    std::unique_ptr<MXTheoraAudioInterface> m_pAudio;
    MXTheoraVideoManager* m_pManager;
    uint32_t m_ulPrecached;
    uint32_t m_ulDisplayedFrames = 0;
    uint32_t m_ulGeneration = 0; // bumped by Stop: frames decoded before it are dropped
    float m_fTime = 0.0f;
    float m_fGain = 1.0f;
    bool m_bPlaying = false;
    bool m_bEndOfFile = false;
    bool m_bDamaged = false;
    std::string m_strDamage;        // why, when the decoder knows
    bool m_bDamageReported = false; // main thread
    uint32_t m_ulFrameCount = 0;
};

class MXTheoraVideoManager
{
public:
    // Starts the decoding worker.
    MXTheoraVideoManager();
    // Stops the worker and destroys every clip.
    ~MXTheoraVideoManager();
    MXTheoraVideoManager(const MXTheoraVideoManager&) = delete;
    MXTheoraVideoManager& operator=(const MXTheoraVideoManager&) = delete;

    void SetAudioInterfaceFactory(MXTheoraAudioInterfaceFactory* factory) { m_pAudioFactory = factory; }
    void SetDefaultNumPrecachedFrames(uint32_t count) { m_ulPrecached = count < 1 ? 1 : count; }
    uint32_t GetDefaultNumPrecachedFrames() const { return m_ulPrecached; }
    // Null when the file holds no usable Theora stream (the reason is logged).
    MXTheoraVideoClip* CreateVideoClip(const std::string& name, std::unique_ptr<MXVideoByteSource> source,
                                       int32_t outputMode);
    void DestroyVideoClip(MXTheoraVideoClip* clip);
    // Every clip's timer, then its sound to its audio interface.
    void Update(float dt);
    // The worker looks for work again.
    void WakeWorker();
    std::size_t GetClipCount() const { return m_apClips.size(); }

private:
    void WorkerLoop();

    std::vector<std::unique_ptr<MXTheoraVideoClip>> m_apClips; // guarded by m_ClipLock for the worker
    std::mutex m_ClipLock;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    bool m_bWakeRequested = false;
    bool m_bStopping = false;
    MXTheoraAudioInterfaceFactory* m_pAudioFactory = nullptr;
    uint32_t m_ulPrecached = 8;
    std::thread m_Worker;
};
