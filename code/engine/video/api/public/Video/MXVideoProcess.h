// The video process: owns the movie player manager, publishes itself process-wide and, each frame, lets
// the players advance their clips and hand on their sound. Game states create players through it.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "ProcessManager/MXProcess.h"
#include "ResourceSystem/MXResource.h"
#include "Video/MXVideoPlayerManager.h"

#include <memory>

// Makes the video resource type known to the resource system; movies themselves are opened by path.
class MXResourcePlugin_Core_Video : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Video)
};

class MXVideoInterface : public MXAutoSingleton_ProcessShared<MXVideoInterface>
{
public:
    static constexpr const char* kCellTypeKey = "MXVideoProcess";
    static constexpr const char* kCellGroupKey = "instance";

    virtual void VideoHook0() = 0;
    virtual void UpdatePlayers() = 0;
    // Null without a manager or when the movie cannot be played.
    virtual MXRefPtr<MXVideoPlayerInterface> CreatePlayer(const char* name, int32_t ignored, bool draw) = 0;
    virtual uint32_t GetPlayerCount() = 0;
    virtual MXVideoPlayerInterface* GetPlayerByIndex(uint32_t index) = 0;
    virtual bool HasPlayers() = 0;
    ~MXVideoInterface() override = default;
};

class MXVideoProcess : public MXProcess, public MXVideoInterface
{
    MX_DECLARE_TYPE(MXVideoProcess)

    // A manager that fails to initialise is fatal.
    MXVideoProcess();
    ~MXVideoProcess() override;

    void Update() override;

    void VideoHook0() override {}
    void UpdatePlayers() override;
    MXRefPtr<MXVideoPlayerInterface> CreatePlayer(const char* name, int32_t ignored, bool draw) override;
    uint32_t GetPlayerCount() override;
    MXVideoPlayerInterface* GetPlayerByIndex(uint32_t index) override;
    bool HasPlayers() override { return m_bHasPlayers != 0; }
    MXVideoPlayerManager_Theora* GetPlayerManager() const { return m_pManager.get(); }

private:
    std::unique_ptr<MXVideoPlayerManager_Theora> m_pManager;
    uint8_t m_bHasPlayers = 0;
};
