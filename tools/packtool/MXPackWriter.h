// Writes pack files the engine mounts. Members are kept in memory until the pack is built; their data is
// stored in the order they were added, and each member's hint names the member added after it, so a reader
// that opens them in that order finds each one at its first probe.
#pragma once

#include "IO/MXPackFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct tPackWriterOptions
{
    MXPackFormat::tScrambleSettings m_Scramble;
    bool m_bBigEndian = false;        // header and directory words byte-reversed
    bool m_bAlternativeNames = false; // the name table in the scramble's alternative form
};

class MXPackWriter
{
public:
    // path: relative, '/' or '\'; stored normalised. False with a reason for an empty path, a path ending
    // in a separator, a member of 2 GiB or more, or a path (in any case) already added.
    bool AddMember(const std::string& path, std::vector<uint8_t> data, std::string& error);
    // Every regular file below the folder, in byte order of their relative paths. A symbolic link to a
    // file is stored under the link's own name with the target's bytes; links to folders are not
    // followed; a link to nothing fails the call.
    // keep, when given, chooses among the relative paths ('/'-separated); read, when given, hears after
    // each file is read how many of how many are.
    using tReadProgress = std::function<void(std::size_t read, std::size_t total)>;
    bool AddFolder(const std::string& osFolder, std::string& error,
                   const std::function<bool(const std::string&)>& keep = {}, const tReadProgress& read = {});
    // A game's data folder as a program runs it from a pack: every file but those of the working folder
    // tmp/, and `rawCache`, a complete raw-data cache, as the shipped cache "raw/rawcache.dat" (a program
    // running from packs reads that cache in place of a scan of its files).
    bool AddGameData(const std::string& osDataFolder, std::vector<uint8_t> rawCache, std::string& error,
                     const tReadProgress& read = {});

    bool Build(std::vector<uint8_t>& pack, const tPackWriterOptions& options, std::string& error) const;
    bool WriteFile(const std::string& osPath, const tPackWriterOptions& options, std::string& error) const;

    std::size_t GetMemberCount() const { return m_aMembers.size(); }

private:
    struct tMember
    {
        std::string m_strPath; // normalised
        std::vector<uint8_t> m_aData;
    };
    std::vector<tMember> m_aMembers;
};
