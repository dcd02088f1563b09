// File-system functions used beside the streams. Paths are UTF-8 engine paths with '\' separators; they
// become OS paths only inside these functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Lists the entries of root + subFolder that match pattern ("*.pak"; case-blind, "*.*" matches every
// name; '*' is any run of characters, '?' one character, anything else only itself), never "." or "..". Names
// are appended to names, prefixed with root + subFolder when asked; when times is given, each taken entry's
// stamp (the later of change and modification time, in 100 ns units since 1601-01-01) is appended too.
// Entries come in byte order of their names. False when the folder cannot be read.
bool MXFindFiles(const std::string& root, std::vector<std::string>& names, const std::string& pattern,
                 bool includeDirectories, bool includeFiles, bool prefixWithPath,
                 const std::string& subFolder, std::vector<uint64_t>* times);

// False when the path already is a directory. Recursive creation makes every missing level in order and
// stops at the first failure.
bool MXCreateDirectory(const std::string& path, bool recursive);
