/*
 * Offers the session's valid missions as numbered flags on a map movie and hands the picked one
 * back to the session. When the movie reports it is created, the missions are drawn from the
 * session, given flag numbers and kept in m_apMissions; from then on the movie speaks of a mission
 * by that number alone. Moving over a flag sends its texts to the information panel, and starting
 * one moves the mission out to the session. Leaving or starting is only recorded in
 * m_iPendingAction here.
 */
#include "interfacecode/GHInterfaceCode_MissionMap.h"

#include "Interface/MXInterfaceInternalization.h"
#include "Platform/MXPlatformServices.h"
#include "Reflection/MXReflectedClassType.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "world/GHWorldCode_LevelTemplate.h"

#include <cmath>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_MissionMap, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_MissionMap, declaration)
{
    using T = GHInterfaceCode_MissionMap;
    GHDeclareAssetReference(declaration, &T::m_pRandomMissionRequirement, "m_pRandomMissionRequirement",
                            "MXProjectData_Core_Raw_ActorWorld", 0);
    MX_MEMBER(declaration, m_ulMaxAdditionalMissions);
    GHDeclareAssetReference(declaration, &T::m_pMissionRewardLootTable, "m_pMissionRewardLootTable",
                            "GHLootTable", 0);
}

namespace
{
// A flag number as the movie sends it: -1 (or the same bits unsigned) is no flag; a number that names no
// place on the map reads as one beyond every list.
uint32_t GHFlagAt(const MXInterfaceValue* values, uint32_t count, uint32_t index)
{
    // A missing value reads as a number beyond the list, not as kNoFlag, because StartMission
    // treats the two differently.
    if (index >= count)
        return GHInterfaceCode_MissionMap::kNoFlag - 1;
    const MXInterfaceValue& value = values[index];
    switch (value.m_ulKind)
    {
    case MXInterfaceValue::KIND_UINT:
        return value.m_ulValue;
    case MXInterfaceValue::KIND_INT:
        // The cast turns -1 into kNoFlag, while another negative such as -5 becomes 4294967291 and
        // falls beyond the list.
        return static_cast<uint32_t>(value.m_slValue);
    case MXInterfaceValue::KIND_NUMBER:
        if (value.m_dValue == -1.0)
            return GHInterfaceCode_MissionMap::kNoFlag;
        // The range is tested before the cast, since converting a double outside uint32_t is
        // undefined. Fractions are cut, so 2.7 gives flag 2, and the open upper limit keeps a
        // large number from turning into kNoFlag.
        if (std::isfinite(value.m_dValue) && value.m_dValue >= 0.0 && value.m_dValue < 4294967295.0)
            return static_cast<uint32_t>(value.m_dValue);
        return GHInterfaceCode_MissionMap::kNoFlag - 1;
    default:
        return GHInterfaceCode_MissionMap::kNoFlag - 1;
    }
}

bool GHHasTags(const tMissionInstance& mission)
{
    return mission.m_pLevelTemplate && !mission.m_pLevelTemplate->m_apTags.empty();
}

std::string GHOr(const std::string& text, const std::string& fallback)
{
    return text.empty() ? fallback : text;
}

std::string GHWorldName(const tMissionInstance& mission)
{
    return mission.m_pMission ? mission.m_pMission->m_strName : std::string();
}
} // namespace

// Icon, type key and extras come from the session when the level template has tags. Without tags
// or a session, fixed defaults are used and extras is emptied, so the caller's strings are set on
// both paths.
void GHInterfaceCode_MissionMap::GetFlagTexts(const tMissionInstance& mission, std::string& icon,
                                              std::string& typeKey, std::string& extras)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (GHHasTags(mission) && session)
    {
        std::string label, text;
        session->GetMissionTexts(&mission, icon, typeKey, label, text, extras);
        return;
    }
    icon = "mission_main";
    typeKey = "missiontype_kill";
    extras.clear();
}

bool GHInterfaceCode_MissionMap::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_D);
    return false;
}

// The mission key arrives under a method name other than buttonPushed and asks for the panel; the
// buttons arrive under buttonPushed. The flag number is the second value in both cases.
void GHInterfaceCode_MissionMap::OnCallback(const char* method, const MXInterfaceValue* values,
                                            uint32_t count)
{
    const std::string name = method ? method : "";
    if (name != "buttonPushed")
    {
        if (IsButtonKey(values, count, "mission"))
            ShowMissionInformation(GHFlagAt(values, count, 1));
        return;
    }
    if (IsButtonKey(values, count, "exit"))
        m_iPendingAction = ACTION_EXIT;
    else if (IsButtonKey(values, count, "startmission"))
        StartMission(GHFlagAt(values, count, 1));
    else if (IsButtonKey(values, count, "uicreated"))
    {
        InitBaseClassWithScreenSize();
        SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_D);
        // The flags have to be in the movie before SelectFlag picks number 0 below.
        FillMissionFlags();
        const MXInterfaceValue first = UnsignedValue(0);
        InvokeOnRoot("SelectFlag", &first, 1);
    }
}

// kNoFlag leaves the map open. Another number ends it with ACTION_STARTED, but the session's
// selection changes only if that number names a mission still held.
void GHInterfaceCode_MissionMap::StartMission(uint32_t flag)
{
    if (flag == kNoFlag)
        return;
    if (flag < m_apMissions.size() && m_apMissions[flag])
        if (GHGameSession* session = GHGameSession::GetInstance())
            session->SetSelectedMission(std::move(m_apMissions[flag]));
    // The chosen mission now belongs to the session; clearing frees the others and makes a late
    // request for a flag's information find nothing.
    m_apMissions.clear();
    m_iPendingAction = ACTION_STARTED;
}

void GHInterfaceCode_MissionMap::FillMissionFlags()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!MXPlatformServices::GetInstance() || !m_pInterface || !session)
        return;
    // The movie's flags and m_apMissions are emptied together, so no old flag number can point at
    // a new mission.
    InvokeOnRoot("ClearMissionFlags", nullptr, 0);
    m_apMissions.clear();
    GHGameSession::tMissionList drawn;
    session->DetermineValidMissions(drawn, false);
    ShowMissionFlags(std::move(drawn));
}

// Takes ownership of the drawn missions and places each at the position with its flag number.
void GHInterfaceCode_MissionMap::ShowMissionFlags(GHGameSession::tMissionList missions)
{
    m_apMissions.clear();
    if (missions.size() > kFlagPositions.size())
    {
        MXWarning("The mission map has %zu places: %zu of the %zu missions offered are left out",
                  kFlagPositions.size(), missions.size() - kFlagPositions.size(), missions.size());
        // Shrinking the list destroys the surplus missions and keeps flag below the size of
        // kFlagPositions in the loop.
        missions.resize(kFlagPositions.size());
    }
    for (std::unique_ptr<tMissionInstance>& mission : missions)
    {
        if (!mission)
            continue;
        // The number is the mission's coming index in m_apMissions, so null entries leave no gap:
        // from A, null, B the flags are A at 0 and B at 1.
        const auto flag = static_cast<uint32_t>(m_apMissions.size());
        std::string icon, typeKey, extras;
        GetFlagTexts(*mission, icon, typeKey, extras);
        const MXInterfaceValue data[] = {UnsignedValue(flag),
                                         UnsignedValue(kFlagPositions[flag].m_ulX),
                                         UnsignedValue(kFlagPositions[flag].m_ulY),
                                         StringValue(icon.c_str()),
                                         UnsignedValue(mission->m_ulDifficulty),
                                         UnsignedValue(mission->m_ulLifeTime),
                                         StringValue(typeKey.c_str())};
        InvokeOnRoot("SetMissionFlagData", data, static_cast<uint32_t>(std::size(data)));
        // The move comes last because the values above still read from mission.
        m_apMissions.push_back(std::move(mission));
    }
}

// Builds the panel from the template's texts, with a default key for each empty label. A number
// without a mission leaves the panel as it is.
void GHInterfaceCode_MissionMap::ShowMissionInformation(uint32_t flag)
{
    if (flag >= m_apMissions.size() || !m_apMissions[flag])
        return;
    const tMissionInstance& mission = *m_apMissions[flag];
    const GHWorldCode_LevelTemplate* levelTemplate = mission.m_pLevelTemplate;
    // The lambda returns a reference, so the empty text it falls back on must outlive the call.
    static const std::string kEmpty;
    auto field = [levelTemplate](std::string GHWorldCode_LevelTemplate::*member) -> const std::string&
    { return levelTemplate ? levelTemplate->*member : kEmpty; };
    const bool tagged = GHHasTags(mission);
    std::string icon, typeKey, secondary;
    GetFlagTexts(mission, icon, typeKey, secondary);

    using T = GHWorldCode_LevelTemplate;
    const std::string label =
        GHOr(field(&T::m_strInterfacePrimaryMissionTextLabel), "str_missiontextlabel_default");
    // Without tags both the main text and the extras show the mission's own name instead of
    // template texts.
    const std::string text =
        tagged ? GHOr(field(&T::m_strInterfacePrimaryMissionText), "str_missiontext_default")
               : GHWorldName(mission);
    const std::string extrasLabel = GHOr(field(&T::m_strInterfaceExtrasLabel), "str_extraslabel_default");
    const std::string extras =
        tagged ? GHOr(field(&T::m_strInterfaceExtrasText), secondary) : GHWorldName(mission);
    const std::string rewardsLabel = GHOr(field(&T::m_strInterfaceRewardsLabel), "str_rewardslabel_default");
    std::string rewards = field(&T::m_strInterfaceRewardsText);
    // A mission with extras but no rewards text of its own gets a second line made from the
    // translated bonus key.
    if (rewards.empty() && !extras.empty())
    {
        MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
        // Each text is copied before the next lookup reuses the translator's buffer.
        const std::string none = texts->Translate(rewards);
        const std::string bonus = texts->Translate("str_challenge_bonus");
        rewards = none + "\n + " + bonus;
    }
    const MXInterfaceValue information[] = {
        StringValue(label.c_str()),          StringValue(text.c_str()),
        UnsignedValue(mission.m_ulLifeTime), UnsignedValue(mission.m_ulDifficulty),
        StringValue(extrasLabel.c_str()),    StringValue(extras.c_str()),
        StringValue(rewardsLabel.c_str()),   StringValue(rewards.c_str()),
        StringValue(typeKey.c_str())};
    InvokeOnRoot("SetMissionInformation", information, static_cast<uint32_t>(std::size(information)));
}
