/*
 * Holds the data tables for story snippets, video subtitles, damage scaling and loot, along with
 * the small rules that read them. Each top-level table owns its entries and deletes them. The
 * story player steps through linked snippets over time, and the damage scaler and loot table both
 * depend on the current number of players. File names that come from data are checked and brought
 * to one form at the end.
 */
#include "projectdata/GHProjectData_Tables.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The linear formula's name ends with a tab: data tools match the stored text.
constexpr const char* kGHDamageScalerNames[] = {
    "<dealt> = <base> * (1 - (X * (<players> - 1)))\t",
    "<dealt> = <base> / ( log<X>( <players> -1 + <X> ) ) * ( <Y> ^ ( <players> -1 ) )"};
// These texts are only names. The arithmetic is written out in GetDealtDamage, so a changed
// formula has to be changed in both places.
static_assert(std::size(kGHDamageScalerNames) == GH_DAMAGE_SCALER_COUNT);
constexpr const char* kGHLootTableTypeNames[] = {"Weighted", "Random", "Sequential"};
static_assert(std::size(kGHLootTableTypeNames) == GH_LOOTTABLE_COUNT);

template <typename T> void GHTablesDeleteAll(MXArray<T*>& entries)
{
    for (T* entry : entries)
        delete entry;
    entries.clear();
}
} // namespace

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_StorylineSnippet, declaration)
{
    declaration.XRefKeys("StorylineSnippet: %s");
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_strAuthor);
    MX_MEMBER(declaration, m_strIcon);
    MX_MEMBER(declaration, m_strSoundfile).With<MXAttribute_CategoryName>("deprecated");
    // Despite its category, this time is still read by GHStorylinePlayer::Update, as is
    // m_pNextSnippet below. Removing either breaks the player.
    MX_MEMBER(declaration, m_fTextDisplayTime).With<MXAttribute_CategoryName>("deprecated");
    // Itself, not a placeholder by name: declared before anything named it, a lookup by name would make a
    // second, empty record of this type.
    declaration
        .Pointer(&GHProjectData_StorylineSnippet::m_pNextSnippet, "m_pNextSnippet",
                 GHProjectData_StorylineSnippet::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_CategoryName>("deprecated");
}

GHProjectData_StorylineSnippetsTopLevel::~GHProjectData_StorylineSnippetsTopLevel()
{
    GHTablesDeleteAll(m_pStorylineSnippets);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_StorylineSnippetsTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_StorylineSnippetsTopLevel::m_pStorylineSnippets,
                             "m_pStorylineSnippets", GHTypeByName("GHProjectData_StorylineSnippet"));
}

void GHStorylinePlayer::Receive(const GHProjectData_StorylineSnippet* snippet)
{
    // Receiving the waiting snippet again must not reset the timer, or repeated calls would cut
    // short the one on display. A different snippet replaces the waiting one and shows at the next
    // Update; null empties the queue.
    if (snippet == m_pCurrent)
        return;
    m_pCurrent = snippet;
    m_fTimer = 0.0f;
}

const GHProjectData_StorylineSnippet* GHStorylinePlayer::Update(float dt)
{
    if (!m_pCurrent)
        return nullptr;
    // A snippet is returned once, on the call that starts it. With a display time of 2 and steps
    // of 0.5, the next four calls return null and the one after them shows the following snippet.
    // The clamp to exactly 0 is what makes this comparison work.
    if (m_fTimer != 0.0f)
    {
        m_fTimer = std::max(0.0f, m_fTimer - dt);
        return nullptr;
    }
    const GHProjectData_StorylineSnippet* shown = m_pCurrent;
    m_fTimer = shown->m_fTextDisplayTime;
    m_pCurrent = shown->m_pNextSnippet;
    return shown;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_VideoSubtitles, declaration)
{
    MX_MEMBER(declaration, m_strSubtitles);
    MX_MEMBER(declaration, m_fTimeStamp);
    MX_MEMBER(declaration, m_fDisplayTime);
}

GHProjectData_VideoSubtitlesTopLevel::~GHProjectData_VideoSubtitlesTopLevel()
{
    GHTablesDeleteAll(m_apVideoSubtitles);
}

const GHProjectData_VideoSubtitles* GHProjectData_VideoSubtitlesTopLevel::FindLine(float t) const
{
    for (const GHProjectData_VideoSubtitles* line : m_apVideoSubtitles)
    {
        if (!line)
            continue;
        // The end is exclusive: a line at 10 lasting 3 matches at 10 but not at 13, where the next
        // can take over. If lines overlap, the first in the array wins.
        const float since = t - line->m_fTimeStamp;
        if (since >= 0.0f && since < line->m_fDisplayTime)
            return line;
    }
    return nullptr;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_VideoSubtitlesTopLevel, declaration)
{
    declaration.XRefKeys("Video Subtitles: %s");
    declaration.PointerArray(&GHProjectData_VideoSubtitlesTopLevel::m_apVideoSubtitles, "m_apVideoSubtitles",
                             GHTypeByName("GHProjectData_VideoSubtitles"));
}

void MXEnumDeclaration<eMultiplayerDamageScalerFunction>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHDamageScalerNames);
}

float GHProjectData_MultiplayerDamageScaler::GetDealtDamage(float base) const
{
    // Counts the players beyond the first, so one player leaves the damage unscaled. With three
    // players and base 100, the linear form with X = 0.1 gives 80; the logarithmic form with X = 2
    // and Y = 0.5 gives 100 / 2 * 0.25 = 12.5.
    const auto others = static_cast<float>(GHGetPlayersInEffect() - 1);
    float dealt = base;
    switch (m_eFunction)
    {
    case GH_DAMAGE_SCALER_LINEAR:
        dealt = (1.0f - others * m_fX) * base;
        break;
    case GH_DAMAGE_SCALER_LOGARITHMIC:
        // Zero and negative numbers have no logarithm, and a base of 1 would divide by zero.
        // m_bWarned is shared with the check further down, so each scaler warns once in total.
        if (m_fX <= 0.0f || m_fX == 1.0f)
        {
            if (!m_bWarned)
            {
                m_bWarned = true;
                MXWarning("Damage scaler '%s' has no valid logarithm base (X = %f): damage is not scaled",
                          m_strName.c_str(), static_cast<double>(m_fX));
            }
            return base;
        }
        dealt = base / (std::log(others + m_fX) / std::log(m_fX)) * std::pow(m_fY, others);
        break;
    default:
        return base;
    }
    // This must come before the clamp, because std::max would let NaN or positive infinity
    // through.
    if (!std::isfinite(dealt))
    {
        if (!m_bWarned)
        {
            m_bWarned = true;
            MXWarning("Damage scaler '%s' gives no finite damage: damage is not scaled", m_strName.c_str());
        }
        return base;
    }
    // Scaling never turns damage into healing.
    return base >= 0.0f ? std::max(dealt, 0.0f) : dealt;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_MultiplayerDamageScaler, declaration)
{
    declaration.XRefKeys("Multiplayer Damage Scaler: %s");
    MX_MEMBER(declaration, m_eFunction);
    MX_MEMBER(declaration, m_fX);
    MX_MEMBER(declaration, m_fY);
}

GHProjectData_MultiplayerDamageScalerTopLevel::~GHProjectData_MultiplayerDamageScalerTopLevel()
{
    GHTablesDeleteAll(m_apDamageScalers);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_MultiplayerDamageScalerTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_MultiplayerDamageScalerTopLevel::m_apDamageScalers,
                             "m_apDamageScalers", GHTypeByName("GHProjectData_MultiplayerDamageScaler"));
}

void MXEnumDeclaration<eGHLootTableType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHLootTableTypeNames);
}

GHLootTable::~GHLootTable()
{
    GHTablesDeleteAll(m_apLootEntries);
}

uint32_t GHLootTable::GetDrawCount() const
{
    return m_bMultiplayerScale ? GHGetPlayersInEffect() : 1;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHLootTable, declaration)
{
    declaration.PointerArray(&GHLootTable::m_apLootEntries, "m_apLootEntries",
                             GHLootItem::GetReflectedDataType());
    declaration.XRefKeys("Loot Table : %s");
    MX_MEMBER(declaration, m_eTableType);
    MX_MEMBER(declaration, m_bAddToAllMissionRewards);
    MX_MEMBER(declaration, m_bMultiplayerScale);
}

GHProjectData_LootTableTopLevel::~GHProjectData_LootTableTopLevel()
{
    GHTablesDeleteAll(m_apLootTables);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_LootTableTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_LootTableTopLevel::m_apLootTables, "m_apLootTables",
                             GHTypeByName("GHLootTable"));
}

bool GHResolveDataFileName(const std::string& name, std::string& out)
{
    // On refusal the output stays empty. It must not be the same string as the name, which would
    // be wiped here before it is read.
    out.clear();
    const auto refuse = [&](const char* why)
    {
        MXWarning("File name '%s' from data refused: %s", name.c_str(), why);
        return false;
    };
    if (name.empty())
        return refuse("empty");
    if (name.front() == '/' || name.front() == '\\')
        return refuse("absolute path");
    if (name.find(':') != std::string::npos)
        return refuse("drive or scheme");
    if (name.find('\0') != std::string::npos)
        return refuse("embedded zero");
    std::size_t start = 0;
    // Whole parts are compared, so "a/../b" is refused but "a..b" passes. Either slash ends a
    // part, and the last part ends at the string's end, after which start exceeds the size and the
    // loop stops.
    while (start <= name.size())
    {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part == "..")
            return refuse("parent folder");
        start = end + 1;
    }
    out = name;
    std::replace(out.begin(), out.end(), '/', '\\');
    return true;
}
