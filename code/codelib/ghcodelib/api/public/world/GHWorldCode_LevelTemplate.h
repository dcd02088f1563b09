// The level template of a mission world: the rules by which the world is offered as a mission, the texts
// of its mission screens, its objectives' parameters, chunk spawn quotas and ambience overrides. The
// session reads the prototype straight from the world resource; a world without one is never offered.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <string>

struct GHProjectData_ChunkSpawnQuota;
struct GHProjectData_TagRef;
class MXProjectData_Core_Raw_ActorWorldRef;
class MXProjectData_Core_Raw_AudioSoundEntry;

enum eMissionIcon : int32_t
{
    MISSIONTYPE_NONE = 0,
    MISSIONTYPE_KILL,
    MISSIONTYPE_COLLECT,
    MISSIONTYPE_BOSS,
    MISSIONTYPE_GOBOT,
    MISSIONTYPE_FUEL,
    MISSIONTYPE_DEFEND,
    MISSIONTYPE_COUNT,
};
template <> struct MXEnumDeclaration<eMissionIcon>
{
    static constexpr int32_t kCount = MISSIONTYPE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

class GHWorldCode_LevelTemplate final : public MXWorldCode
{
    MX_DECLARE_TYPE(GHWorldCode_LevelTemplate)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_LevelTemplate)

    GHWorldCode_LevelTemplate() = default;
    GHWorldCode_LevelTemplate(const GHWorldCode_LevelTemplate&) = delete;
    GHWorldCode_LevelTemplate& operator=(const GHWorldCode_LevelTemplate&) = delete;
    ~GHWorldCode_LevelTemplate() override;

    // Hands the level's spawn quotas to level assembly before any actor exists and fixes the level's
    // inputs (lifetime difficulty, players) for the chunk choices.
    void Init() override;
    void PreUpdate(float) override;
    // A client takes quotas and ambience from the host's world resource, then starts again.
    void OnReceiveInitialWorldFromServer(void* message) override;

    MXArray<GHProjectData_TagRef*> m_apTags;                            // owned
    MXArray<MXProjectData_Core_Raw_ActorWorldRef*> m_apPreReqWorldRefs; // owned
    std::string m_strName;
    bool m_bIsGateMission = false;
    uint32_t m_ulMinDifficulty = 0;
    uint32_t m_ulMaxDifficulty = 100;
    bool m_bIsTutorialLevel = false;
    float m_fFrequencyWeight = 1.0f;
    std::string m_strInterfacePrimaryMissionTextLabel;
    std::string m_strInterfacePrimaryMissionText;
    std::string m_strInterfaceExtrasLabel;
    std::string m_strInterfaceExtrasText;
    std::string m_strInterfaceRewardsLabel;
    std::string m_strInterfaceRewardsText;
    eMissionIcon m_eMissionIcon = MISSIONTYPE_NONE; // only loading sets it
    float m_fPrimaryMissionData = 0.0f;
    float m_fSecondaryMissionData1 = 0.0f;
    float m_fSecondaryMissionData2 = 0.0f;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pAmbientOverride_AboveGround = nullptr; // not owned
    MXProjectData_Core_Raw_AudioSoundEntry* m_pAmbientOverride_BelowGround = nullptr; // not owned
    MXArray<GHProjectData_ChunkSpawnQuota*> m_apWorldSpawnQuotas;                     // owned

    bool m_bWorldStatsReported = false;

private:
    // The host's world's quotas on a client: that world resource owns the records.
    MXArray<GHProjectData_ChunkSpawnQuota*> m_apReceivedQuotas;
    bool m_bQuotasReceived = false;
};
