// The process's table of file stamps: the data root followed by a file's path below it (lower-case) maps
// to the stamp the file system reported. Shared by every resource system, so the raw-data cache compares
// thousands of stamps without asking the file system. Main thread only.
#pragma once

#include "Foundation/MXStringUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class MXResourceFileTable
{
public:
    void Clear() { m_Table.clear(); }
    // The first insert of a key wins.
    void Insert(std::string key, uint64_t stamp) { m_Table.emplace(std::move(key), stamp); }
    // For a file this process wrote: its new stamp replaces what the last scan saw.
    void Update(std::string key, uint64_t stamp) { m_Table[std::move(key)] = stamp; }
    bool Lookup(std::string_view key, uint64_t& stamp) const
    {
        const auto found = m_Table.find(key);
        if (found == m_Table.end())
            return false;
        stamp = found->second;
        return true;
    }
    std::size_t GetCount() const { return m_Table.size(); }

private:
    std::unordered_map<std::string, uint64_t, MXStringHash, std::equal_to<>> m_Table;
};

// Made empty on first use and kept until the program ends.
MXResourceFileTable& MXGetResourceFileTable();
