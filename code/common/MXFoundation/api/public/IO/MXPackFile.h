// Mounted pack files: one process-wide list, searched from the pack mounted last back to the first, so a
// later pack overrides earlier ones for every path it holds. Members are found by their normalised path
// (case-blind for ASCII, '/' or '\') and read through MXIOStream_PackFile.
//
// Packs are outside data: a pack whose header, tables or member ranges do not fit the file is refused at
// mount, and every handle is checked against the list on each use.
//
// Threads: Mount, Unmount, OpenMember and ListMembers take no lock on the list; mounting must not overlap
// lookups on other threads. Reads through pack streams are serialised by one process-wide lock.
#pragma once

#include "IO/MXIOStream.h"
#include "IO/MXPackFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXPackFile
{
public:
    struct tMemberHandle
    {
        int32_t m_iPackIndex = -1; // place in the list when last resolved; -1 = not found
        int32_t m_iPackId = -1;
        int32_t m_iEntryIndex = -1;
        int32_t m_iPosition = 0;
    };

    // The pack id, or -1 when the file cannot be opened or is not a sound pack.
    static int32_t Mount(const std::string& path);
    // An unknown id does nothing. Handles into the pack become invalid.
    static void Unmount(int32_t packId);
    // Null when no pack holds the path.
    static std::unique_ptr<tMemberHandle> OpenMember(const std::string& path);
    // Re-resolves the handle's pack index when the list changed.
    static bool IsHandleValid(tMemberHandle* handle);
    // Bytes read (0 for an invalid handle), clamped to the member's end.
    static int32_t ReadMember(tMemberHandle* handle, void* destination, int32_t length);
    // False when the position was outside 0..size (it is clamped) or the handle is invalid.
    static bool SeekMember(tMemberHandle* handle, int32_t position);
    // -1 for an invalid handle.
    static int32_t GetMemberSize(tMemberHandle* handle);
    // The normalised path of an entry of the pack at that place in the list; empty when there is none.
    static std::string GetMemberPath(int32_t packIndex, int32_t entryIndex);
    // Every entry of every pack in mount and directory order, with the pack file's modification time in
    // seconds since 1970.
    static void ListMembers(std::vector<std::string>& paths, std::vector<int64_t>& times);
    static int32_t GetMountedCount();

    // The scramble keys packs are read with; process-wide, before the first mount.
    static void SetScrambleSettings(const MXPackFormat::tScrambleSettings& settings);
    static MXPackFormat::tScrambleSettings GetScrambleSettings();
};

// One member as a read-only stream. Seek and Read work on the member; Write is fatal.
class MXIOStream_PackFile : public MXIOStream
{
public:
    MXIOStream_PackFile(std::unique_ptr<MXPackFile::tMemberHandle> handle, std::string name);
    ~MXIOStream_PackFile() override = default;

    // GetType stays that of MXIOStream: the class is not registered by name.
    bool Open(const char*, int32_t) override { return true; }
    void Close() override { m_pHandle.reset(); }
    bool IsEOF() override { return Tell() == GetSize(); }
    void Seek(uint64_t position) override;
    int64_t Read(void* buffer, uint64_t length) override;
    int64_t Write(const void* buffer, uint64_t length) override;
    int64_t GetSize() override;
    int64_t Tell() override;
    std::string GetName() override { return m_strName; }

private:
    std::string m_strName;
    std::unique_ptr<MXPackFile::tMemberHandle> m_pHandle;
};
