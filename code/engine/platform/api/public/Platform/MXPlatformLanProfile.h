// The local user of the LAN platform and what the platform keeps for that user: a 64-bit id made once and
// a persona name ("user.txt" in "$XDG_DATA_HOME/Kelvaran/"), and the user's statistics, achievements and
// leaderboard scores ("stats.txt" in the user's own folder "<id>/"). Both files are written atomically and
// read as untrusted text: a bad line is skipped with a warning. Every user folder is a local user of the
// machine, whose persona name is kept beside its saves ("name.txt"); switching to another one makes it the
// saved user. Main thread, except GetUserFolder.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class MXPlatformLanProfile
{
public:
    // Loads the user, or makes and saves a new one. Without a user folder the user lives in memory only
    // (with a warning): the game still runs, nothing persists.
    MXPlatformLanProfile();

    uint64_t GetUserId() const { return m_uqUserId; }
    // UTF-8.
    const std::string& GetPersonaName() const { return m_strPersonaName; }
    // The "language" word stored with the user; empty when none.
    const std::string& GetLanguageSetting() const { return m_strLanguage; }
    // "<base>/Kelvaran/<id>" (no closing '/'); empty without a user folder. Any thread.
    const std::string& GetUserFolder() const { return m_strUserFolder; }

    // Statistics: false for a statistic never set.
    bool GetStat(const std::string& name, int32_t& value) const;
    // False for a name that cannot be stored (empty, blanks or control characters, over 128 bytes).
    bool SetStat(const std::string& name, int32_t value);
    bool SetAchievement(const std::string& name);
    bool IsAchievementUnlocked(const std::string& name) const { return m_aAchievements.count(name) != 0; }
    // The user's score on a leaderboard; false when none was uploaded.
    bool GetScore(const std::string& leaderboard, int32_t& score) const;
    bool SetScore(const std::string& leaderboard, int32_t score);
    // Writes statistics, achievements and scores; false when the file cannot be written.
    bool StoreStats() const;

    static bool IsStorableName(const std::string& name);

    // The ids of this machine's local users (the user folders named by an id), ascending; empty without a
    // user folder.
    std::vector<uint64_t> GetLocalUserIds() const;
    // Makes the local user of that id the current one: its folder, statistics and persona name, and the
    // user of the next start. False, with nothing changed, for an id that has no user folder.
    bool SwitchToLocalUser(uint64_t id);

private:
    // standsForOther: this process plays another user (KELVARAN_USER_ID), so the saved user's file is read
    // for its name and language only and its id is not checked against the folders.
    void LoadUser(const std::string& base, bool standsForOther);
    // The user folder a damaged user file stood for (a changed digit, a cut id, its name), or 0 when
    // none can be told apart from the others.
    static uint64_t IdentifyUserFolder(const std::string& base, const std::string& idText,
                                       const std::string& name);
    void LoadStats();
    void SaveUser(const std::string& base) const;

    std::string m_strBase; // "$XDG_DATA_HOME" or its default; empty without one

    uint64_t m_uqUserId = 0;
    std::string m_strPersonaName;
    std::string m_strLanguage;
    std::string m_strUserFolder;
    std::map<std::string, int32_t> m_aStats;
    std::set<std::string> m_aAchievements;
    std::map<std::string, int32_t> m_aScores;
};
