// The game's own framework process and the hub of the game layer: one per program, published process-wide
// (a second one is fatal). It owns the profile and the settings (loaded at construction, saved through the
// profile storage) and the four player slots. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "ProcessManager/MXProcess.h"
#include "session/GHProfileStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXActorEntry;
class MXPlatform_Controller;
class MXPlatform_Player;
class GHProjectData_HeroClass;

class GHGameSession final : public MXAutoSingleton_ProcessShared<GHGameSession>, public MXProcess
{
    MX_DECLARE_TYPE(GHGameSession)

    static constexpr const char* kCellTypeKey = "GHGameSession";
    static constexpr const char* kCellGroupKey = "instance";
    static constexpr uint32_t kPlayerSlots = 4;
    static constexpr uint32_t kNoSlot = 5;

    // Loads the profile and the settings before it returns.
    GHGameSession();
    ~GHGameSession() override;

    void OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument) override;
    bool OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance) override;
    void Update() override;

    // Profile and settings storage.
    void RequestProfileLoad() { m_pStorage->RequestProfileLoad(); }
    void WaitForProfileLoad() { m_pStorage->WaitForProfileLoad(); }
    void SaveProfile(bool saveGameOnly) { m_pStorage->SaveProfile(saveGameOnly); }
    void ResetPlayerData() { m_pStorage->ResetPlayerData(); }
    void ResetConfigSettings() { m_pStorage->ResetConfigSettings(); }
    bool IsSavingDone() { return m_pStorage->IsSavingDone(); }
    bool FileExistsBesideExecutable(const char* name) const { return m_pStorage->FileExistsBesideExecutable(name); }
    GHProfileStorage& GetProfileStorage() { return *m_pStorage; }
    GHPlayerData* GetPlayerData() { return m_pStorage->GetPlayerData(); }
    GHPlayerConfigSettings* GetConfigSettings() { return m_pStorage->GetConfigSettings(); }

    uint32_t GetLocalPlayerIndex() const { return m_ulLocalPlayerIndex; }

private:
    std::unique_ptr<GHProfileStorage> m_pStorage;
    uint32_t m_ulLocalPlayerIndex = 0;
};
