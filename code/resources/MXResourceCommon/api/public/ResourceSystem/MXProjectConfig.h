// The project's settings from its project file: where the data lives, the code libraries and the editor's
// default and preview processes. The resource system reads it at construction and publishes it in the
// cell "MXFramework"/"config" for the rest of the process.
#pragma once

#include <string>
#include <vector>

class MXProjectConfig
{
public:
    static constexpr const char* kCellTypeKey = "MXFramework";
    static constexpr const char* kCellGroupKey = "config";

    // The published settings, or null while no resource system exists.
    static MXProjectConfig* GetInstance();

    // Fills the settings from the project file; what the file does not say is kept. A file that cannot
    // be opened changes nothing and is not reported (the data root derived so far stays); malformed XML
    // is a warning and changes nothing. False in both cases.
    bool ReadFromFile(const char* path);

    // Absolute engine path ('\' separators, case as given), ending in a separator.
    std::string m_strDataPath;
    std::vector<std::string> m_astrCodeLibraries;
    std::vector<std::string> m_astrDefaultProcesses;
    std::vector<std::string> m_astrPreviewProcesses;
};
