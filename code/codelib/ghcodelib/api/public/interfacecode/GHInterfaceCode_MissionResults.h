// The screens after a mission: the won mission's stats, enemy timeline and rewards (one page each, an item
// reward with the weapon comparison panel) and the lost mission's defeat screen. Each records only whether
// the player has confirmed; the results states decide what follows. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>
#include <vector>

struct GHProjectData_EquipmentInstance;
struct GHProjectData_EquipmentWeaponInstance;
struct GHWorld_ProjectileShotInfo;

// The weapon comparison panel: nine rows comparing a candidate weapon's shot info with the current one's.
namespace GHWeaponComparison
{
enum ePart : int32_t
{
    PART_FRAME = 0,
    PART_ENGINE = 1,
    PART_BARREL = 2,
};
struct tRow
{
    uint32_t m_ulRow = 0; // 1-9
    const char* m_szAttribute = "";
    double m_dCandidate = 0.0; // unrounded
    double m_dEmphasis = 0.5;  // 1.0 or 0.5
    int32_t m_iComparison = 0; // -1 worse, 0 same, 1 better
    const char* m_szTitle = "";
    const char* m_szText = "";
};
// The rows in the panel's order; `allEmphasised` shows every row bright.
std::vector<tRow> CompareRows(const GHWorld_ProjectileShotInfo& current,
                              const GHWorld_ProjectileShotInfo& candidate, ePart changed, bool allEmphasised);
// The candidate's projectile effects joined with " + " (localised); "-" without any.
std::string DescribeEffects(const GHWorld_ProjectileShotInfo& candidate);
} // namespace GHWeaponComparison

class GHInterfaceCode_SuccessfulMissionMenu final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_SuccessfulMissionMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_SuccessfulMissionMenu)
    static constexpr uint32_t kSlotColors[4] = {0x0099FF, 0xFF5000, 0x00FF74, 0xFFCC00};

    GHInterfaceCode_SuccessfulMissionMenu();

    virtual void ShowRewardPage();
    void ClearQueue();
    // "setLocale" with the current language's locale code; also used for the lost-mission and options
    // movies.
    static void SetLocale(MXInterface* movie);
    // The "<code>" of a locale value, "[ERROR]" out of range.
    static const char* LocaleCode(int32_t locale);
    void DescribeEnemies();
    // Shows the panel for a reward item, or hides it (null).
    void ShowWeaponComparison(const GHProjectData_EquipmentInstance* item);

    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    int32_t m_iPendingAction = 1; // 1 showing, 0 continue, 2 a state pushed over it runs
    int32_t m_iRewardPage = 0;
    int32_t m_iRewardPageCount = 90;

private:
    void SendGameStats(uint32_t slot);
};

class GHInterfaceCode_LostMissionMenu final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_LostMissionMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_LostMissionMenu)

    GHInterfaceCode_LostMissionMenu();
    void ShowRetry(bool show);
    void EnableRetry(bool enable);
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    int32_t m_iPendingAction = 1; // 1 showing, 0 leave
};
