/*
 * Keeps the local user's id, name, language, statistics, scores and achievements in text files
 * under a base folder. The constructor reads the saved user, applies an override from the
 * environment, makes that user's folder and then loads the statistics from it. The user file names
 * the current user, while each user's folder holds its own name and values. Since another id means
 * other saves, a damaged user file is matched against the existing folders before a new user is
 * made. Setters change memory only; the values reach the disk when they are stored explicitly.
 */
#include "Platform/MXPlatformLanProfile.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Platform/MXPlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace
{
// Both limits count bytes, not characters: a UTF-8 letter with an accent takes two.
constexpr size_t kMaxNameBytes = 128;
constexpr size_t kMaxPersonaBytes = 32;

uint64_t MakeUserId()
{
    uint64_t id = 0;
    // Zero stands for "no user" throughout this code, so a zero draw is repeated.
    while (id == 0)
    {
        if (getrandom(&id, sizeof(id), 0) != static_cast<ssize_t>(sizeof(id)))
            MXFatal("No random bytes for a new user id");
    }
    return id;
}

// A persona name is shown to every peer: no control characters.
bool IsUsablePersonaName(const std::string& name)
{
    // Spaces are allowed here, unlike in storable names, because the name takes the rest of its
    // line in the user file.
    if (name.empty() || name.size() > kMaxPersonaBytes)
        return false;
    for (const char c : name)
    {
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F)
            return false;
    }
    return true;
}

std::string DefaultPersonaName()
{
    const char* login = std::getenv("USER");
    std::string name = login && *login ? login : "Player";
    // The login name has to pass the stricter test for storable names, so one with a space in it
    // gives "Player".
    if (name.size() > kMaxPersonaBytes || !MXPlatformLanProfile::IsStorableName(name))
        name = "Player";
    return name;
}

// Reads a decimal number of at most 20 digits, the length of the largest 64-bit value,
// 18446744073709551615. On failure the value is left as it was.
bool ParseUnsigned64(const std::string& text, uint64_t& value)
{
    // The digit test comes first because strtoull would accept leading blanks and signs, and would
    // turn "-1" into the largest number.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // Twenty digits can still be too many: 99999999999999999999 passes the length test and is
    // refused here by errno.
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

bool ParseInt32(const std::string& text, int32_t& value)
{
    // Eleven characters hold the longest value, "-2147483648". A minus in the wrong place, as in
    // "1-2", passes this test but stops strtol early and is refused by the end check.
    if (text.empty() || text.size() > 11 || text.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, strtol takes 2147483648 without an error, so the range is checked
    // separately.
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// A missing name returns false and leaves the caller's value untouched.
bool FindValue(const std::map<std::string, int32_t>& values, const std::string& name, int32_t& value)
{
    const auto found = values.find(name);
    if (found == values.end())
        return false;
    value = found->second;
    return true;
}

bool StoreValue(std::map<std::string, int32_t>& values, const std::string& name, int32_t value)
{
    // The name is checked on the way in, since one with a space would break the line it is later
    // stored on.
    if (!MXPlatformLanProfile::IsStorableName(name))
        return false;
    values[name] = value;
    return true;
}

// Lines of "key=value" (user file) split at the first '='.
std::vector<std::pair<std::string, std::string>> ReadKeyValues(const std::vector<uint8_t>& bytes)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream input(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(input, line);)
    {
        // A file edited on another system ends its lines in "\r\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t equals = line.find('=');
        // "name=a=b" gives the value "a=b". Lines without '=' are dropped without a warning.
        if (equals != std::string::npos)
            lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return lines;
}
// The ids of the user folders under "<base>/Kelvaran".
std::vector<uint64_t> ListUserFolders(const std::string& base)
{
    std::vector<uint64_t> ids;
    if (base.empty())
        return ids;
    std::error_code error;
    // A missing folder sets the error at once, so the loop does not run and the list stays empty.
    for (std::filesystem::directory_iterator entry(base + "/Kelvaran", error), end; !error && entry != end;
         entry.increment(error))
    {
        uint64_t id = 0;
        // Only folders with a purely decimal name count, which leaves out the user file and the
        // copies kept beside it.
        if (entry->is_directory(error) && ParseUnsigned64(entry->path().filename().string(), id) && id != 0)
            ids.push_back(id);
    }
    // A directory lists its entries in no fixed order; sorting gives the same list on each call.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The usable name a user folder keeps, or empty.
std::string ReadFolderName(const std::string& folder)
{
    std::vector<uint8_t> bytes;
    // A missing name file, an unreadable one and an unusable name all give the empty string, which
    // matches no name in the search for a folder.
    if (!MXReadWholeFile(folder + "/name.txt", bytes))
        return {};
    std::string name(bytes.begin(), bytes.end());
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return IsUsablePersonaName(name) ? name : std::string();
}

// "<path>.unreadable-<seconds>[-<n>]": a name no earlier copy has.
std::string KeepFileAside(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string kept = path + ".unreadable-" + std::to_string(std::time(nullptr));
    // The number is added only when the name is taken, as when two copies are made within one
    // second.
    for (uint32_t n = 1; ::access(kept.c_str(), F_OK) == 0; ++n)
        kept = path + ".unreadable-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    return MXWriteFileAtomic(kept, bytes.data(), bytes.size()) ? kept : std::string();
}
} // namespace

// Finds the folder that a damaged user file stood for, or returns 0 if that can't be told. A
// nearly matching id counts before the name, and the name before the mere fact that there is one
// folder. With folder 12345, the text "123" matches as a cut id and "12945" as one changed digit,
// but "12354" differs in two places and does not match.
uint64_t MXPlatformLanProfile::IdentifyUserFolder(const std::string& base, const std::string& idText,
                                                  const std::string& name)
{
    const std::vector<uint64_t> folders = ListUserFolders(base);
    std::vector<uint64_t> byId;
    for (const uint64_t id : folders)
    {
        const std::string text = std::to_string(id);
        // An empty text is the start of every id and would match all folders.
        if (idText.empty())
            continue;
        // A cut id is the start of the real one; a changed digit leaves the length and all others.
        if (text.size() > idText.size() && text.compare(0, idText.size(), idText) == 0)
            byId.push_back(id);
        else if (text.size() == idText.size())
        {
            size_t differences = 0;
            for (size_t i = 0; i < text.size(); ++i)
                differences += text[i] != idText[i];
            // Exactly one: with no difference the id would have had its own folder.
            if (differences == 1)
                byId.push_back(id);
        }
    }
    // Filters a list of ids down to the folders whose name file holds the wanted name. An empty
    // name matches none.
    const auto byName = [&](const std::vector<uint64_t>& among)
    {
        std::vector<uint64_t> named;
        if (!name.empty())
            for (const uint64_t id : among)
                if (ReadFolderName(base + "/Kelvaran/" + std::to_string(id)) == name)
                    named.push_back(id);
        return named;
    };
    if (byId.size() == 1)
        return byId[0];
    if (byId.size() > 1)
    {
        // The name may only decide among the near ids here. If it fits none or several of them,
        // the answer is 0 and the search does not widen to the other folders.
        const std::vector<uint64_t> named = byName(byId);
        return named.size() == 1 ? named[0] : 0;
    }
    // No id came near, so the name is looked for in all folders, and it counts only if a single
    // folder has it.
    if (const std::vector<uint64_t> named = byName(folders); named.size() == 1)
        return named[0];
    // A whole id whose folder is gone is another user's: only a file without one stands for the only
    // folder there is.
    uint64_t whole = 0;
    const bool usable = ParseUnsigned64(idText, whole) && whole != 0;
    // With 12345 as the only folder, an empty or garbled id gives 12345, while a readable "777"
    // gives 0 and leaves that folder alone.
    return !usable && folders.size() == 1 ? folders[0] : 0;
}

MXPlatformLanProfile::MXPlatformLanProfile()
{
    const std::string base = MXGetUserDataBase();
    if (base.empty())
        MXWarning("No user folder ($XDG_DATA_HOME or $HOME): the user, saves and statistics are not kept");
    // Several players on one machine share the saved user; each process may stand for another one. The
    // override is not saved: the next run without it is the saved user again.
    const char* id = std::getenv("KELVARAN_USER_ID");
    // Comes before the override is applied, so whatever LoadUser writes to the user file is the
    // saved user.
    LoadUser(base, id && *id);
    if (id && *id)
    {
        uint64_t value = 0;
        if (ParseUnsigned64(id, value) && value != 0)
            m_uqUserId = value;
        else
            MXWarning("KELVARAN_USER_ID '%s' is not a user id: the saved user is kept", id);
    }
    m_strBase = base;
    if (!base.empty())
    {
        m_strUserFolder = base + "/Kelvaran/" + std::to_string(m_uqUserId);
        if (!MXMakeFolders(m_strUserFolder))
        {
            MXWarning("Cannot make the user folder '%s'", m_strUserFolder.c_str());
            // An empty folder path is the mark for "nothing is kept": loading and storing
            // statistics both stop on it, and play goes on in memory.
            m_strUserFolder.clear();
        }
    }
    // The folder keeps its user's name, so that a switch to it later shows who it is.
    if (!m_strUserFolder.empty() && ::access((m_strUserFolder + "/name.txt").c_str(), F_OK) != 0)
    {
        const std::string line = m_strPersonaName + "\n";
        if (!MXWriteFileAtomic(m_strUserFolder + "/name.txt", line.data(), line.size()))
            MXWarning("Cannot save the user's name in '%s'", m_strUserFolder.c_str());
    }
    // Needs the final folder, so it comes after the override and the making of the folder.
    LoadStats();
}

// Lists the ids that can be switched to, in rising order; empty when there is no base folder.
std::vector<uint64_t> MXPlatformLanProfile::GetLocalUserIds() const
{
    std::vector<uint64_t> ids;
    if (m_strBase.empty())
        return ids;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(m_strBase + "/Kelvaran", error), end;
         !error && entry != end; entry.increment(error))
    {
        uint64_t id = 0;
        if (entry->is_directory(error) && ParseUnsigned64(entry->path().filename().string(), id) && id != 0)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Makes an existing user the current one and saves that choice for the next run. If the folder
// does not exist, false is returned and nothing has changed. Values set but not stored before the
// switch are dropped, so the caller has to store them first.
bool MXPlatformLanProfile::SwitchToLocalUser(uint64_t id)
{
    if (m_strBase.empty() || id == 0)
        return false;
    const std::string folder = m_strBase + "/Kelvaran/" + std::to_string(id);
    std::error_code error;
    // Switching never makes a user: an id without a folder is refused before any member is
    // touched.
    if (!std::filesystem::is_directory(folder, error))
    {
        MXWarning("No local user %llu: the user stays %llu", static_cast<unsigned long long>(id),
                  static_cast<unsigned long long>(m_uqUserId));
        return false;
    }
    m_uqUserId = id;
    m_strUserFolder = folder;
    // The name file is outside input like the others: a bad one gives the default name.
    std::vector<uint8_t> bytes;
    std::string name;
    if (MXReadWholeFile(folder + "/name.txt", bytes))
        name.assign(bytes.begin(), bytes.end());
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (!IsUsablePersonaName(name))
    {
        // Only a file with content is worth a warning; a missing or empty one simply gives the
        // default name.
        if (!bytes.empty())
            MXWarning("'%s/name.txt' holds no usable name: the default is shown", folder.c_str());
        name = DefaultPersonaName();
    }
    m_strPersonaName = name;
    // Loading adds to what is there and returns early without a file, so the old user's values
    // would otherwise pass to the new one.
    m_aStats.clear();
    m_aAchievements.clear();
    m_aScores.clear();
    LoadStats();
    SaveUser(m_strBase);
    return true;
}

// Says whether a name can stand as one field on a line of the stored files: 1 to 128 bytes, no
// blanks, no control characters and no '='.
bool MXPlatformLanProfile::IsStorableName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameBytes)
        return false;
    for (const char c : name)
    {
        // Without the cast, the bytes of UTF-8 letters would be negative where char is signed, and
        // would be refused as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == '=' || c == 0x7F)
            return false;
    }
    return true;
}

// Reads the user file, repairs what it can and always ends with a nonzero id and a name. The file
// is written again unless id, name and the user's folder were all found. With standsForOther set,
// no folder is searched for, as this process runs for a user given from outside.
void MXPlatformLanProfile::LoadUser(const std::string& base, bool standsForOther)
{
    const std::string folder = base + "/Kelvaran";
    const std::string path = folder + "/user.txt";
    std::vector<uint8_t> bytes;
    bool present = false;
    if (!base.empty())
    {
        // What a write killed half-way left behind.
        MXRemoveStaleTemporaryFiles(folder);
        // Kept apart from the content: a file that exists but is empty or unreadable still calls
        // for the search below, while a missing one means a first run.
        present = ::access(path.c_str(), F_OK) == 0;
        if (!MXReadWholeFile(path, bytes))
            bytes.clear();
    }
    std::string idText;
    bool idSeen = false;
    for (const auto& [key, value] : ReadKeyValues(bytes))
    {
        if (key == "id")
        {
            idSeen = true;
            idText = value;
            if (!ParseUnsigned64(value, m_uqUserId))
            {
                MXWarning("'%s': the user id '%s' is not a number", path.c_str(), value.c_str());
                // Parsing leaves the old value on failure, so an earlier good id line would
                // otherwise stay in force.
                m_uqUserId = 0;
            }
        }
        else if (key == "name" && IsUsablePersonaName(value))
            m_strPersonaName = value;
        else if (key == "name")
            MXWarning("'%s': the name is empty, too long or holds control characters: not taken",
                      path.c_str());
        else if (key == "language" && IsStorableName(value) && value.size() <= 64)
            m_strLanguage = value;
    }
    std::error_code error;
    // Taken before any repair, and not updated by it; the early return further down relies on
    // that.
    const bool ownFolder =
        m_uqUserId != 0 && std::filesystem::is_directory(folder + "/" + std::to_string(m_uqUserId), error);
    // A user file that stands for no folder of its own, while others are there: a changed digit or a cut
    // file. Another id means other saves, so the folder it stood for stays in use where it can be told.
    if (present && !ownFolder && !standsForOther && !ListUserFolders(base).empty())
    {
        if (const uint64_t identified =
                IdentifyUserFolder(base, idSeen ? idText : std::string(), m_strPersonaName))
        {
            // The copy is made now because SaveUser replaces the file at the end.
            const std::string kept = KeepFileAside(path, bytes);
            MXWarning("'%s' names no user folder of its own (id '%s'): the user %llu is kept in use%s%s%s",
                      path.c_str(), idText.c_str(), static_cast<unsigned long long>(identified),
                      kept.empty() ? "" : ", and the file is kept as '", kept.c_str(),
                      kept.empty() ? "" : "'");
            m_uqUserId = identified;
        }
        else if (m_uqUserId != 0)
            MXWarning("'%s' names user %llu, which has no folder, and no other folder can be told for it: "
                      "the user's folder is made new",
                      path.c_str(), static_cast<unsigned long long>(m_uqUserId));
    }
    // A cut file loses its name line: the folder keeps the name too.
    if (m_strPersonaName.empty() && m_uqUserId != 0 && !base.empty())
        m_strPersonaName = ReadFolderName(folder + "/" + std::to_string(m_uqUserId));
    // An identified user does not return here, as ownFolder is still false, and so goes on to
    // SaveUser, which puts the right id in the file.
    if (m_uqUserId != 0 && !m_strPersonaName.empty() && ownFolder)
        return;
    if (m_uqUserId == 0)
    {
        // An empty or missing file has nothing worth keeping aside.
        if (!bytes.empty())
        {
            const std::string kept = KeepFileAside(path, bytes);
            if (!kept.empty())
                MXWarning("'%s' holds no usable user id: a new user is made, and the file is kept as '%s'",
                          path.c_str(), kept.c_str());
            else
                MXWarning("'%s' holds no usable user id: a new user is made", path.c_str());
        }
        m_uqUserId = MakeUserId();
    }
    if (m_strPersonaName.empty())
        m_strPersonaName = DefaultPersonaName();
    SaveUser(base);
}

// Writes the whole file from memory, so lines with other keys are gone after the first save. The
// base is a parameter because the constructor calls this, through LoadUser, before m_strBase is
// set.
void MXPlatformLanProfile::SaveUser(const std::string& base) const
{
    if (base.empty())
        return;
    const std::string folder = base + "/Kelvaran";
    const std::string path = folder + "/user.txt";
    std::string text = "id=" + std::to_string(m_uqUserId) + "\nname=" + m_strPersonaName + "\n";
    if (!m_strLanguage.empty())
        text += "language=" + m_strLanguage + "\n";
    if (!MXMakeFolders(folder) || !MXWriteFileAtomic(path, text.data(), text.size()))
        MXWarning("Cannot save the user in '%s'", path.c_str());
}

// Adds the stored lines to the maps in memory. A bad line is skipped with a warning and the rest
// still count; if a name comes twice, the later number stays.
void MXPlatformLanProfile::LoadStats()
{
    if (m_strUserFolder.empty())
        return;
    const std::string path = m_strUserFolder + "/stats.txt";
    std::vector<uint8_t> bytes;
    if (!MXReadWholeFile(path, bytes))
        return;
    std::istringstream input(std::string(bytes.begin(), bytes.end()));
    uint32_t lineNumber = 0;
    for (std::string line; std::getline(input, line);)
    {
        ++lineNumber;
        std::istringstream fields(line);
        std::string kind, name, value, rest;
        // Fields that are not there stay empty: "stat kills" fails as its number is empty, an
        // achievement must have no value, and a fourth field spoils the line.
        fields >> kind >> name >> value >> rest;
        int32_t number = 0;
        const bool valid = IsStorableName(name) && rest.empty();
        if (valid && kind == "stat" && ParseInt32(value, number))
            m_aStats[name] = number;
        else if (valid && kind == "score" && ParseInt32(value, number))
            m_aScores[name] = number;
        else if (valid && kind == "achievement" && value.empty())
            m_aAchievements.insert(name);
        else if (!line.empty())
            MXWarning("'%s' line %u is not a statistic, score or achievement: skipped", path.c_str(),
                      lineNumber);
    }
}

bool MXPlatformLanProfile::GetStat(const std::string& name, int32_t& value) const
{
    return FindValue(m_aStats, name, value);
}

// Changes memory only, and returns false for a name that could not be read back from the file.
bool MXPlatformLanProfile::SetStat(const std::string& name, int32_t value)
{
    return StoreValue(m_aStats, name, value);
}

bool MXPlatformLanProfile::SetAchievement(const std::string& name)
{
    if (!IsStorableName(name))
        return false;
    m_aAchievements.insert(name);
    return true;
}

bool MXPlatformLanProfile::GetScore(const std::string& leaderboard, int32_t& score) const
{
    return FindValue(m_aScores, leaderboard, score);
}

// Replaces the old score even if the new one is lower; keeping the best is up to the caller.
bool MXPlatformLanProfile::SetScore(const std::string& leaderboard, int32_t score)
{
    return StoreValue(m_aScores, leaderboard, score);
}

// Writes all values as one new file in the line format that LoadStats reads, such as "stat kills
// 12". If the write fails, the earlier file stays as it was and the values are still in memory for
// another try.
bool MXPlatformLanProfile::StoreStats() const
{
    if (m_strUserFolder.empty())
        return false;
    std::string text;
    for (const auto& [name, value] : m_aStats)
        text += "stat " + name + " " + std::to_string(value) + "\n";
    for (const std::string& name : m_aAchievements)
        text += "achievement " + name + "\n";
    for (const auto& [name, value] : m_aScores)
        text += "score " + name + " " + std::to_string(value) + "\n";
    return MXWriteFileAtomic(m_strUserFolder + "/stats.txt", text.data(), text.size());
}
