// Whole-file reads and crash-safe whole-file writes in the user folder (OS paths).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes a temporary file beside the target, flushes it to the disk and renames it over the target, so a
// crash or a kill at any moment leaves the old file or the new one, never a part. False (with a warning)
// when any step fails; the target is then unchanged, no temporary file stays behind and `error` (when given)
// receives the errno of the failed step.
[[nodiscard]] bool MXWriteFileAtomic(const std::string& path, const void* data, size_t size,
                                     int* error = nullptr);

// The whole file. False for a missing file (quietly) and for one that cannot be read (with a warning).
[[nodiscard]] bool MXReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Makes the folder and its parents; true when it exists afterwards.
[[nodiscard]] bool MXMakeFolders(const std::string& path);

// Temporary files of writes that a killed process left in the folder ("*.tmp.<pid>.<n>" of processes that
// are gone) are removed.
void MXRemoveStaleTemporaryFiles(const std::string& folder);
