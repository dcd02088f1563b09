// Movie players by id: each player plays one Ogg movie from "videos\<name>.ogg" below the data root,
// uploads the frame due (its Y, Cb and Cr planes) into one of its three texture sets in turn, and sends the
// movie's sound to an audio stream of the audio back end. Game states hold players (reference counted); the
// interface draw pass asks each for the texture set to draw. Main thread; Update, GetPlayerTextureSetToDraw
// and OnPlayerDestroyed hold the manager's lock.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Rendering/Handlers/MXRenderNodeHandler_DrawInterface.h"
#include "Video/MXTheoraVideoManager.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MXAudioStreamInterface;
class MXTextureSource;

class MXVideoTextureSet
{
public:
    ~MXVideoTextureSet();
    void Release();

    uint32_t m_aulReserved[3] = {0, 0, 0};
    MXRefCounter* m_pReserved = nullptr; // owned; always null
    // The frame's Y, Cb and Cr planes as the decoder made them (owned, one byte a texel); the draw pass
    // converts them to RGB where it samples them.
    MXTextureSource* m_apPlanes[3] = {nullptr, nullptr, nullptr};
    MXVideoPlaneLayout m_Layout; // the planes' sizes and the picture's place in them
    uint8_t m_bFlip = 0;         // set: the draw pass flips the texture vertically
};

class MXVideoPlayerInterface : public MXRefCounter
{
public:
    ~MXVideoPlayerInterface() override = default;
    virtual uint32_t GetId() const = 0;
    virtual uint32_t GetState() = 0;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual MXVideoTextureSet* GetTextureSetToDraw() = 0;
    virtual void SetLoopCount(int32_t count) = 0;
    virtual int32_t GetLoopCount() = 0;
    virtual float GetFrameRate() = 0;
    virtual uint32_t GetTotalFrames() = 0;
    virtual uint32_t GetCurFrame() = 0;
    virtual float GetTotalTime() = 0;
    virtual float GetCurTime() = 0;
    virtual bool GetDrawFlag() const = 0;
    virtual const char* GetVideoName() = 0;
    virtual void SetVolume(float volume) = 0;
};

class MXVideoPlayerManagerInterface
{
public:
    enum ePlayerState : uint32_t
    {
        PLAYER_STOPPED = 0,
        PLAYER_PLAYING = 1,
        PLAYER_PAUSED = 2,
    };

    virtual ~MXVideoPlayerManagerInterface() = default;
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void Update() = 0;
    // Null when the movie cannot be opened or has no picture; the caller holds the first reference.
    virtual MXRefPtr<MXVideoPlayerInterface> CreatePlayer(const char* name, int32_t ignored, bool draw) = 0;
    virtual MXVideoPlayerInterface* GetPlayer(uint32_t id) = 0;
    virtual MXVideoPlayerInterface* GetPlayerByIndex(uint32_t index) = 0;
    virtual uint32_t GetPlayerCount() = 0;
    virtual float GetFrameRate(uint32_t id) = 0;
    virtual uint32_t GetTotalFrames(uint32_t id) = 0;
    virtual uint32_t GetCurFrame(uint32_t id) = 0;
    virtual float GetTotalTime(uint32_t id) = 0;
    virtual float GetCurTime(uint32_t id) = 0;
    virtual void StartPlayer(uint32_t id) = 0;
    virtual void PausePlayer(uint32_t id) = 0;
    virtual void StopPlayer(uint32_t id) = 0;
    virtual MXVideoTextureSet* GetPlayerTextureSetToDraw(uint32_t id) = 0;
    virtual uint32_t GetPlayerState(uint32_t id) = 0;
    virtual void SetPlayerLoopCount(uint32_t id, int32_t count) = 0;
    virtual int32_t GetPlayerLoopCount(uint32_t id) = 0;
    virtual const char* GetPlayerVideoName(uint32_t id) = 0;
    virtual void OnPlayerDestroyed(uint32_t id) = 0;
    virtual void ManagerHook22() {}
    virtual void SetPlayerVolume(uint32_t id, float volume) = 0;
};

// The player object handed to callers; every call goes to the manager by id. A player that outlives its
// manager answers with neutral values.
class MXVideoPlayerImpl final : public MXVideoPlayerInterface
{
public:
    MXVideoPlayerImpl(MXVideoPlayerManagerInterface* manager, uint32_t id, bool draw)
        : m_pManager(manager), m_ulId(id), m_bDraw(draw)
    {
    }
    ~MXVideoPlayerImpl() override;

    uint32_t GetId() const override { return m_ulId; }
    uint32_t GetState() override { return m_pManager ? m_pManager->GetPlayerState(m_ulId) : 0; }
    void Start() override
    {
        if (m_pManager)
            m_pManager->StartPlayer(m_ulId);
    }
    void Pause() override
    {
        if (m_pManager)
            m_pManager->PausePlayer(m_ulId);
    }
    void Stop() override
    {
        if (m_pManager)
            m_pManager->StopPlayer(m_ulId);
    }
    MXVideoTextureSet* GetTextureSetToDraw() override
    {
        return m_pManager ? m_pManager->GetPlayerTextureSetToDraw(m_ulId) : nullptr;
    }
    void SetLoopCount(int32_t count) override
    {
        if (m_pManager)
            m_pManager->SetPlayerLoopCount(m_ulId, count);
    }
    int32_t GetLoopCount() override { return m_pManager ? m_pManager->GetPlayerLoopCount(m_ulId) : -1; }
    float GetFrameRate() override { return m_pManager ? m_pManager->GetFrameRate(m_ulId) : 0.0f; }
    uint32_t GetTotalFrames() override { return m_pManager ? m_pManager->GetTotalFrames(m_ulId) : 0; }
    uint32_t GetCurFrame() override { return m_pManager ? m_pManager->GetCurFrame(m_ulId) : 0; }
    float GetTotalTime() override { return m_pManager ? m_pManager->GetTotalTime(m_ulId) : 0.0f; }
    float GetCurTime() override { return m_pManager ? m_pManager->GetCurTime(m_ulId) : 0.0f; }
    bool GetDrawFlag() const override { return m_bDraw; }
    const char* GetVideoName() override
    {
        return m_pManager ? m_pManager->GetPlayerVideoName(m_ulId) : nullptr;
    }
    void SetVolume(float volume) override
    {
        if (m_pManager)
            m_pManager->SetPlayerVolume(m_ulId, volume);
    }
    // The manager is going away.
    void DetachFromManager() { m_pManager = nullptr; }

private:
    MXVideoPlayerManagerInterface* m_pManager; // null once the manager is gone
    uint32_t m_ulId;
    bool m_bDraw;
};

// Sends a clip's sound to one audio stream of the audio back end.
class MXTheoraAudioCallback final : public MXTheoraAudioInterface
{
public:
    MXTheoraAudioCallback(MXTheoraVideoClip* clip, uint32_t channels, uint32_t sampleRate);
    ~MXTheoraAudioCallback() override;
    void InsertData(const float* samples, uint32_t count) override;
    MXAudioStreamInterface* GetStream() const { return m_pStream; }

private:
    MXAudioStreamInterface* m_pStream = nullptr; // owned
};

class MXTheoraAudioFactory final : public MXTheoraAudioInterfaceFactory
{
public:
    MXTheoraAudioInterface* CreateInstance(MXTheoraVideoClip* clip, uint32_t channels,
                                           uint32_t sampleRate) override
    {
        return new MXTheoraAudioCallback(clip, channels, sampleRate);
    }
};

// Also the interface pass's source of video frames: the pass takes each drawn, playing player's frame due
// on the render thread, which is what keeps the clips decoding to their end.
class MXVideoPlayerManager_Theora final : public MXVideoPlayerManagerInterface, public MXInterfaceVideoFrames
{
public:
    static constexpr uint32_t kFirstPlayerId = 0xCAFEBABE;
    static constexpr std::size_t kMaxNameLength = 258;

    struct tPlayerEntry
    {
        uint32_t m_ulId = 0;
        MXTheoraVideoClip* m_pClip = nullptr;   // the kit's
        MXVideoPlayerImpl* m_pPlayer = nullptr; // the caller's; null once released
        MXVideoTextureSet m_aTextureSets[3];
        uint32_t m_ulCurrentSet = 0;
        uint32_t m_ulState = PLAYER_PAUSED;
        int32_t m_iLoopCount = 0;
        bool m_bTexturesReady = false;
        std::string m_strName;
    };

    MXVideoPlayerManager_Theora() = default;
    ~MXVideoPlayerManager_Theora() override;

    bool Initialize() override;
    void Shutdown() override;
    void Update() override;
    MXRefPtr<MXVideoPlayerInterface> CreatePlayer(const char* name, int32_t ignored, bool draw) override;
    MXVideoPlayerInterface* GetPlayer(uint32_t id) override;
    MXVideoPlayerInterface* GetPlayerByIndex(uint32_t index) override;
    uint32_t GetPlayerCount() override { return static_cast<uint32_t>(m_apPlayers.size()); }
    float GetFrameRate(uint32_t id) override;
    uint32_t GetTotalFrames(uint32_t id) override;
    uint32_t GetCurFrame(uint32_t id) override;
    float GetTotalTime(uint32_t id) override;
    float GetCurTime(uint32_t id) override;
    void StartPlayer(uint32_t id) override;
    void PausePlayer(uint32_t id) override;
    void StopPlayer(uint32_t id) override;
    MXVideoTextureSet* GetPlayerTextureSetToDraw(uint32_t id) override;
    uint32_t GetPlayerState(uint32_t id) override;
    void SetPlayerLoopCount(uint32_t id, int32_t count) override;
    int32_t GetPlayerLoopCount(uint32_t id) override;
    const char* GetPlayerVideoName(uint32_t id) override;
    void OnPlayerDestroyed(uint32_t id) override;
    void SetPlayerVolume(uint32_t id, float volume) override;

    // Render thread, once a frame: uploads and lists the frame of every drawn player that plays.
    void GetPlayingFrames(std::vector<tFrame>& out) override;

    // The entry name: the given name lower-cased, '/' as '\', at most kMaxNameLength characters.
    static std::string MakeEntryName(const char* name);
    // The step the clips advance by for a frame delta: long frames count as 0.05 s.
    static float ClampTimeStep(float delta) { return delta > 0.25f ? 0.05f : delta; }
    // The time step used when no frame clock exists (tests drive it).
    void SetTimeStepOverride(float step) { m_fTimeStepOverride = step; }
    MXTheoraVideoManager* GetKitManager() const { return m_pKit.get(); }
    tPlayerEntry* FindEntry(uint32_t id);

private:
    tPlayerEntry* FindOrWarn(uint32_t id);
    void StopEntry(tPlayerEntry& entry, uint32_t state);

    std::unique_ptr<MXTheoraVideoManager> m_pKit;
    std::unique_ptr<MXTheoraAudioFactory> m_pAudioFactory;
    std::vector<std::unique_ptr<tPlayerEntry>> m_apPlayers;
    std::vector<std::unique_ptr<tPlayerEntry>> m_apPendingDestroys;
    // Textures of freed players: the render job may still draw them until its next frame starts.
    std::vector<std::unique_ptr<MXVideoTextureSet>> m_apRetiredTextures;
    uint32_t m_ulNextId = kFirstPlayerId;
    float m_fTimeStepOverride = -1.0f;
    std::recursive_mutex m_Lock;
};
