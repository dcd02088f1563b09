// The smaller game tables: storyline snippets and the chain a hero plays, video subtitles, multiplayer
// damage scalers and loot tables, with the roots their resources hold.
#pragma once

#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipment.h"

#include <cstdint>
#include <string>
#include <vector>

class GHProjectData_StorylineSnippet : public MXXRefObject<GHProjectData_StorylineSnippet>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_StorylineSnippet)
    GHProjectData_StorylineSnippet() = default;
    GHProjectData_StorylineSnippet(const GHProjectData_StorylineSnippet&) = delete;
    GHProjectData_StorylineSnippet& operator=(const GHProjectData_StorylineSnippet&) = delete;
    ~GHProjectData_StorylineSnippet() override = default;

    std::string m_strName = "Name This StorylineSnippet";
    std::string m_strText = "Place Display Text Here";
    std::string m_strAuthor;
    std::string m_strIcon;
    std::string m_strSoundfile; // data-relative; see GHResolveDataFileName
    float m_fTextDisplayTime = 6.0f;
    GHProjectData_StorylineSnippet* m_pNextSnippet = nullptr; // not owned
};

struct GHProjectData_StorylineSnippetsTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_StorylineSnippetsTopLevel)
    GHProjectData_StorylineSnippetsTopLevel() = default;
    GHProjectData_StorylineSnippetsTopLevel(const GHProjectData_StorylineSnippetsTopLevel&) = delete;
    GHProjectData_StorylineSnippetsTopLevel&
    operator=(const GHProjectData_StorylineSnippetsTopLevel&) = delete;
    ~GHProjectData_StorylineSnippetsTopLevel();
    MXArray<GHProjectData_StorylineSnippet*> m_pStorylineSnippets; // owned
};

// What a hero plays of a snippet chain: one current snippet and a timer. The caller shows each message.
class GHStorylinePlayer
{
public:
    // A different snippet restarts the chain from it; the same one again changes nothing.
    void Receive(const GHProjectData_StorylineSnippet* snippet);
    // Advances by dt seconds; returns the snippet to show now, or null.
    const GHProjectData_StorylineSnippet* Update(float dt);
    const GHProjectData_StorylineSnippet* GetCurrent() const { return m_pCurrent; }

private:
    const GHProjectData_StorylineSnippet* m_pCurrent = nullptr;
    float m_fTimer = 0.0f;
};

struct GHProjectData_VideoSubtitles
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_VideoSubtitles)
    std::string m_strSubtitles;
    float m_fTimeStamp = 0.0f;   // seconds of movie time from which the line shows
    float m_fDisplayTime = 2.0f; // seconds it stays
};

class GHProjectData_VideoSubtitlesTopLevel : public MXXRefObject<GHProjectData_VideoSubtitlesTopLevel>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_VideoSubtitlesTopLevel)
    GHProjectData_VideoSubtitlesTopLevel() = default;
    GHProjectData_VideoSubtitlesTopLevel(const GHProjectData_VideoSubtitlesTopLevel&) = delete;
    GHProjectData_VideoSubtitlesTopLevel& operator=(const GHProjectData_VideoSubtitlesTopLevel&) = delete;
    ~GHProjectData_VideoSubtitlesTopLevel() override;

    // The first line shown at movie time t, or null.
    const GHProjectData_VideoSubtitles* FindLine(float t) const;

    std::string m_strName;
    MXArray<GHProjectData_VideoSubtitles*> m_apVideoSubtitles; // owned, in search order
};

enum eMultiplayerDamageScalerFunction : int32_t
{
    GH_DAMAGE_SCALER_LINEAR = 0,
    GH_DAMAGE_SCALER_LOGARITHMIC = 1,
    GH_DAMAGE_SCALER_COUNT,
};
template <> struct MXEnumDeclaration<eMultiplayerDamageScalerFunction>
{
    static constexpr int32_t kCount = GH_DAMAGE_SCALER_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

class GHProjectData_MultiplayerDamageScaler : public MXXRefObject<GHProjectData_MultiplayerDamageScaler>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_MultiplayerDamageScaler)
    GHProjectData_MultiplayerDamageScaler() = default;
    GHProjectData_MultiplayerDamageScaler(const GHProjectData_MultiplayerDamageScaler&) = delete;
    GHProjectData_MultiplayerDamageScaler& operator=(const GHProjectData_MultiplayerDamageScaler&) = delete;
    ~GHProjectData_MultiplayerDamageScaler() override = default;

    // The damage dealt for a base damage with the players in effect. Never negative: scaling cannot heal.
    // A logarithm without a defined base (X <= 0 or X == 1) or a non-finite result gives the base, with
    // one warning per scaler.
    float GetDealtDamage(float base) const;

    std::string m_strName;
    eMultiplayerDamageScalerFunction m_eFunction = GH_DAMAGE_SCALER_LOGARITHMIC;
    float m_fX = 0.0f;
    float m_fY = 0.0f;

private:
    mutable bool m_bWarned = false; // run-time only
};

struct GHProjectData_MultiplayerDamageScalerTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_MultiplayerDamageScalerTopLevel)
    GHProjectData_MultiplayerDamageScalerTopLevel() = default;
    GHProjectData_MultiplayerDamageScalerTopLevel(const GHProjectData_MultiplayerDamageScalerTopLevel&) =
        delete;
    GHProjectData_MultiplayerDamageScalerTopLevel&
    operator=(const GHProjectData_MultiplayerDamageScalerTopLevel&) = delete;
    ~GHProjectData_MultiplayerDamageScalerTopLevel();
    MXArray<GHProjectData_MultiplayerDamageScaler*> m_apDamageScalers; // owned
};

enum eGHLootTableType : int32_t
{
    GH_LOOTTABLE_WEIGHTED = 0,
    GH_LOOTTABLE_RANDOM,
    GH_LOOTTABLE_SEQUENTIAL,
    GH_LOOTTABLE_COUNT,
};
template <> struct MXEnumDeclaration<eGHLootTableType>
{
    static constexpr int32_t kCount = GH_LOOTTABLE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

class GHPlayerData;

class GHLootTable : public MXXRefObject<GHLootTable>
{
    MX_DECLARE_REFLECTED_TYPE(GHLootTable)
    GHLootTable() = default;
    GHLootTable(const GHLootTable&) = delete;
    GHLootTable& operator=(const GHLootTable&) = delete;
    ~GHLootTable() override;

    // Draws one roll takes: the players in effect when the table scales, else 1.
    uint32_t GetDrawCount() const;
    // Clears `out` and appends each draw that yields an entry (one draw, or one per player in multiplayer
    // with scaling). Locks and drop counts come from `playerData`, the session's when null; without any
    // every entry is unlocked and below its limit. Weighted draws count the drops they make.
    void RollLoot(std::vector<GHLootItem*>& out, uint32_t difficulty, GHPlayerData* playerData = nullptr);
    GHLootItem* DrawEntry(uint32_t difficulty, GHPlayerData* playerData = nullptr);

    MXArray<GHLootItem*> m_apLootEntries; // owned, in order
    std::string m_strName = "[DEFAULT]";
    eGHLootTableType m_eTableType = GH_LOOTTABLE_WEIGHTED;
    bool m_bAddToAllMissionRewards = false;
    bool m_bMultiplayerScale = false;
};

// The difficulty loot rolls at: the selected mission's, 0 without one.
uint32_t GHLootRollDifficulty();
// Where the loot of roll entry `index` lands beside the first: players 2-4 have the global config's
// offsets, every other entry none.
MXVector3 GHLootPlayerOffset(size_t index);

struct GHProjectData_LootTableTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_LootTableTopLevel)
    GHProjectData_LootTableTopLevel() = default;
    GHProjectData_LootTableTopLevel(const GHProjectData_LootTableTopLevel&) = delete;
    GHProjectData_LootTableTopLevel& operator=(const GHProjectData_LootTableTopLevel&) = delete;
    ~GHProjectData_LootTableTopLevel();
    MXArray<GHLootTable*> m_apLootTables; // owned
};

// A file name from data made safe to open: relative, no "..", no drive or scheme, '\' kept as the engine's
// separator. False (and `out` empty) with a warning for anything that could leave the data roots.
bool GHResolveDataFileName(const std::string& name, std::string& out);
