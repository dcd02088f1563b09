// Where every part of a resource lives below the data root:
//   import source  import\common|<platform>\<import folder>\<name>.<importer's extension>
//   raw            raw\<short name>\<name>.raw<short name>
//   payload        raw\<short name>\<name>.payload<short name>
//   cooked         cooked\<platform>\<short name>\<name>.cooked<short name>[<render API>]
// Paths below the data root are lower-case unless the case is asked to be kept; the data root itself is a
// folder of the machine and keeps its case (a lower-cased root names another folder on this platform).
// The suffix keeps the short name's case in every form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class MXResourceDescriptor;
class MXPlatformInfo;

// The folder of a type's part (no trailing separator). Relative paths start below the data root. An
// unknown part is fatal.
void MXConstructPathFor(std::string& out, std::string_view dataRoot, const MXResourceDescriptor& descriptor,
                        const MXPlatformInfo* platform, int32_t part, bool relative, bool keepCase);

// The file of a part of the named resource; the import source has no extension here.
void MXConstructResourceFilePath(std::string& out, std::string_view dataRoot,
                                 const MXResourceDescriptor& descriptor, std::string_view resourceName,
                                 const MXPlatformInfo* platform, int32_t part, bool relative, bool keepCase);

// ASCII letters after the first `keep` bytes become lower-case.
void MXLowerCaseAfter(std::string& text, std::size_t keep);

// The data root for a start-up folder (an engine path ending in '\'): a folder inside "data\exe\" runs
// on that "data\"; inside a "head\" on "head\data\"; inside a "\data\" on that folder; any other is
// the data root itself. The innermost match counts; the folder keys are matched ignoring ASCII case and the
// root keeps its case.
std::string MXDeriveDataRoot(std::string_view startupFolder);

// A path is absolute when it names a drive (':') or starts at the file-system root.
bool MXIsAbsoluteEnginePath(std::string_view path);
