/*
 * Collects files in memory, lays them out as one pack image and writes that image to disk. Every
 * way in ends in AddMember, which normalises the path and refuses duplicates, so the layout code
 * can rely on unique keys. Build works with two numberings, the order of adding for the data and
 * hints and the sorted order for the directory, and converts between them. It fills in plain words
 * first, then the checksum, then the scrambling, and that order matters because each step works on
 * the bytes the one before left. WriteFile runs Build and puts the result in place through a
 * temporary file.
 */
#include "MXPackWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>

using namespace MXPackFormat;

namespace
{
// Writes byte by byte, so the result does not depend on the host's byte order: 0x01020304 gives 04
// 03 02 01, or 01 02 03 04 when bigEndian is set. The vector must already hold at + 4 bytes, as
// nothing is grown here.
void PutWord(std::vector<uint8_t>& out, std::size_t at, uint32_t value, bool bigEndian)
{
    if (bigEndian)
        value = __builtin_bswap32(value);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The directory's order: the path hash, then the path's bytes from its end, as the reader compares.
std::vector<uint8_t> SortKey(const std::string& path)
{
    const uint16_t hash = HashPath(path);
    // The high byte goes first so that comparing bytes also compares hashes as numbers: 0x0201
    // gives 02 01 and sorts after 0x01FF, which gives 01 FF.
    std::vector<uint8_t> key = {static_cast<uint8_t>(hash >> 8), static_cast<uint8_t>(hash)};
    key.insert(key.end(), path.rbegin(), path.rend());
    return key;
}
} // namespace

bool MXPackWriter::AddMember(const std::string& path, std::vector<uint8_t> data, std::string& error)
{
    std::string normalised = path;
    for (char& c : normalised)
        c = NormalizeChar(c);
    // Checked after normalising, so one comparison against '\' catches a trailing separator.
    if (normalised.empty() || normalised.back() == '\\')
    {
        error = "'" + path + "' is not a file path";
        return false;
    }
    if (data.size() > 0x7FFFFFFFu)
    {
        error = "'" + path + "' is 2 GiB or larger";
        return false;
    }
    // Compares normalised forms, since two spellings of one path would give the same sort key. A
    // refusal leaves the member list as it was.
    for (const tMember& member : m_aMembers)
        if (member.m_strPath == normalised)
        {
            error = "'" + path + "' is already in the pack (paths are compared without case)";
            return false;
        }
    m_aMembers.push_back({std::move(normalised), std::move(data)});
    return true;
}

bool MXPackWriter::AddGameData(const std::string& osDataFolder, std::vector<uint8_t> rawCache,
                               std::string& error, const tReadProgress& read)
{
    // A raw/rawcache.dat already in the folder is left out because the cache given by the caller
    // takes that name, and AddMember would refuse the second one.
    const auto keep = [](const std::string& name)
    { return !name.starts_with("tmp/") && name != "raw/rawcache.dat"; };
    return AddFolder(osDataFolder, error, keep, read) &&
           AddMember("raw/rawcache.dat", std::move(rawCache), error);
}

bool MXPackWriter::AddFolder(const std::string& osFolder, std::string& error,
                             const std::function<bool(const std::string&)>& keep, const tReadProgress& read)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    if (!fs::is_directory(osFolder, failure))
    {
        error = "'" + osFolder + "' is not a folder";
        return false;
    }
    // Names are taken from the walk itself, never resolved: a symbolic link is stored under its own name
    // with its target's bytes, wherever the target lies, and no name can leave the folder.
    const fs::path root(osFolder);
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(root, failure), end; !failure && it != end;
         it.increment(failure))
    {
        std::error_code state;
        const bool link = it->is_symlink(state);
        // is_regular_file looks through a link at its target, so a link to a file passes here and
        // only the link's name is used below.
        if (!it->is_regular_file(state))
        {
            if (link && !it->is_directory(state))
            {
                error.assign(1, '\'').append(it->path().string());
                error.append("' is a symbolic link to nothing that can be packed");
                return false;
            }
            continue; // folders, and links to folders, which the walk does not follow
        }
        const fs::path relative = it->path().lexically_relative(root);
        // The generic form uses '/' on every platform, which the keep filter and the sort below
        // depend on.
        const std::string name = relative.generic_string();
        if (relative.empty() || relative.is_absolute() || name == ".." || name.starts_with("../"))
        {
            error = "'" + it->path().string() + "' would be stored outside the packed folder";
            return false;
        }
        if (!keep || keep(name))
            files.push_back(name);
    }
    // The walk's order is unspecified. Sorting fixes the order of adding, and with it the data
    // layout and the hints.
    std::sort(files.begin(), files.end());
    // Members added before this call are subtracted from the progress count, so it runs from 1 to
    // files.size().
    const std::size_t first = m_aMembers.size();
    for (const std::string& file : files)
    {
        std::ifstream in(fs::path(osFolder) / file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail bit set without end-of-file and stops the
        // call; members added before it stay. An empty file passes and becomes a member of size
        // zero.
        if (!in.good() && !in.eof())
        {
            error = "cannot read '" + file + "'";
            return false;
        }
        if (!AddMember(file, std::move(data), error))
            return false;
        if (read)
            read(m_aMembers.size() - first, files.size());
    }
    return true;
}

// The output vector is first touched after all the size checks, so a call that returns false
// leaves it unchanged.
bool MXPackWriter::Build(std::vector<uint8_t>& pack, const tPackWriterOptions& options,
                         std::string& error) const
{
    const std::size_t count = m_aMembers.size();
    if (count > 0x7FFFFFFFu / kEntrySize)
    {
        error = "too many members";
        return false;
    }

    // Directory order, and each member's place in it.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<uint8_t>> keys;
    for (const tMember& member : m_aMembers)
        keys.push_back(SortKey(member.m_strPath));
    // Sorts indices, not members, so m_aMembers keeps the order of adding. Paths are unique, so no
    // two keys tie and the result is fully determined.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) {
                  return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(),
                                                      keys[b].end());
              });
    // The inverse of order. If A, B, C were added and sort as C, A, B, then order is {2, 0, 1} and
    // placeOf is {1, 2, 0}.
    std::vector<uint32_t> placeOf(count);
    for (std::size_t place = 0; place < count; ++place)
        placeOf[order[place]] = static_cast<uint32_t>(place);

    // Name table: every name record first (directory offset 0 means "no directory"), then one string per
    // directory.
    std::vector<uint8_t> names;
    std::vector<uint32_t> nameOffset(count), directoryOffset(count, 0);
    for (std::size_t place = 0; place < count; ++place)
    {
        const std::string& path = m_aMembers[order[place]].m_strPath;
        const std::size_t slash = path.rfind('\\');
        const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        // The hash covers the whole path although only the file name follows it, stored from its
        // end: "dir\ab" gives the two hash bytes, then "ba" and a zero.
        const uint16_t hash = HashPath(path);
        nameOffset[order[place]] = static_cast<uint32_t>(names.size());
        names.push_back(static_cast<uint8_t>(hash >> 8));
        names.push_back(static_cast<uint8_t>(hash));
        names.insert(names.end(), file.rbegin(), file.rend());
        names.push_back(0);
    }
    std::vector<std::pair<std::string, uint32_t>> directories;
    for (std::size_t place = 0; place < count; ++place)
    {
        const std::string& path = m_aMembers[order[place]].m_strPath;
        const std::size_t slash = path.rfind('\\');
        if (slash == std::string::npos)
            continue;
        const std::string directory = path.substr(0, slash);
        auto known = std::find_if(directories.begin(), directories.end(),
                                  [&](const auto& d) { return d.first == directory; });
        if (known == directories.end())
        {
            directories.emplace_back(directory, static_cast<uint32_t>(names.size()));
            names.insert(names.end(), directory.rbegin(), directory.rend());
            names.push_back(0);
            // emplace_back may have moved the vector's storage, so the iterator is taken anew.
            known = directories.end() - 1;
        }
        directoryOffset[order[place]] = known->second;
    }
    // Offsets share their word with eight bits of the hint, so they must stay within the low 24
    // bits.
    if (names.size() > kNameOffsetMask)
    {
        error = "the name table is larger than 16 MiB";
        return false;
    }

    const uint64_t tablesStart = kHeaderSize + uint64_t(kEntrySize) * count;
    const uint64_t dataStart = tablesStart + names.size();
    uint64_t dataSize = 0;
    bool offsetsFit = true;
    std::vector<uint32_t> dataOffset(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Tested before the narrowing below. Only a member's start has to fit in 32 bits, and it
        // is relative to dataStart: sizes 10, 0, 5 give offsets 0, 10, 10.
        offsetsFit = offsetsFit && dataSize <= 0xFFFFFFFFu;
        dataOffset[i] = static_cast<uint32_t>(dataSize);
        dataSize += m_aMembers[i].m_aData.size();
    }
    if (dataStart > 0xFFFFFFFFu || !offsetsFit)
    {
        error = "the pack is too large for 32-bit offsets";
        return false;
    }

    const bool big = options.m_bBigEndian;
    pack.assign(dataStart + dataSize, 0);
    const char identification[] = "KELVARAN PACK";
    std::copy(identification, identification + sizeof(identification) - 1, pack.begin());
    PutWord(pack, kOffsetByteOrderMark, kByteOrderMark, big);
    PutWord(pack, kOffsetVersion, kVersion, big);
    PutWord(pack, kOffsetCount, static_cast<uint32_t>(count), big);
    PutWord(pack, kOffsetHint, count > 0 ? placeOf[0] : 0, big);
    PutWord(pack, kOffsetDataStart, static_cast<uint32_t>(dataStart), big);
    for (std::size_t place = 0; place < count; ++place)
    {
        // The last member added wraps round to the first, and a place above 0xFFFF is replaced by
        // 0 because the entry has only 16 bits for the hint.
        const std::size_t member = order[place];
        // The member that usually follows is the one added after it.
        const uint32_t hint = placeOf[(member + 1) % count] <= 0xFFFF ? placeOf[(member + 1) % count] : 0;
        const std::size_t at = kHeaderSize + place * kEntrySize;
        PutWord(pack, at, static_cast<uint32_t>(m_aMembers[member].m_aData.size()), big);
        PutWord(pack, at + 4, dataOffset[member], big);
        // The hint is split over the top bytes of two words: 0x1234 puts 0x12 above the name
        // offset and 0x34 above the directory offset.
        PutWord(pack, at + 8, nameOffset[member] | (hint >> 8) << 24, big);
        PutWord(pack, at + 12, directoryOffset[member] | (hint & 0xFF) << 24, big);
    }
    std::copy(names.begin(), names.end(), pack.begin() + static_cast<std::ptrdiff_t>(tablesStart));
    for (std::size_t i = 0; i < count; ++i)
        std::copy(m_aMembers[i].m_aData.begin(), m_aMembers[i].m_aData.end(),
                  pack.begin() + static_cast<std::ptrdiff_t>(dataStart + dataOffset[i]));

    // The checksum sees the reserved word and itself as all ones, and the name table unscrambled.
    std::vector<uint8_t> counted(pack.begin(), pack.begin() + static_cast<std::ptrdiff_t>(dataStart));
    std::fill_n(counted.begin() + kOffsetReserved, 4, 0xFF);
    std::fill_n(counted.begin() + kOffsetChecksum, 4, 0xFF);
    PutWord(pack, kOffsetChecksum, UpdateChecksum(kChecksumStart, counted.data(), counted.size()), big);

    ScrambleNames(pack.data() + tablesStart, names.size(), options.m_Scramble.m_usNameKey,
                  options.m_bAlternativeNames);
    // Runs last and over the whole pack, header and checksum included. XOR with the same key
    // restores the bytes, so a reader has to undo this before the name scramble.
    for (uint8_t& byte : pack)
        byte ^= options.m_Scramble.m_ucDataKey;
    return true;
}

bool MXPackWriter::WriteFile(const std::string& osPath, const tPackWriterOptions& options,
                             std::string& error) const
{
    std::vector<uint8_t> pack;
    if (!Build(pack, options, error))
        return false;
    const std::string temporary = osPath + ".partial";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
        if (!out.good())
        {
            error = "cannot write '" + temporary + "'";
            return false;
        }
    }
    // A pack that failed half-way never replaces a good one.
    std::error_code failure;
    std::filesystem::rename(temporary, osPath, failure);
    if (failure)
    {
        error = "cannot rename '" + temporary + "' to '" + osPath + "': " + failure.message();
        return false;
    }
    return true;
}
