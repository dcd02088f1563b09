// Builds the game folder the program runs on from the readable sources of the project.
//
// Sources (a folder of the project)           Game folder
//   project.xml                           ->  project.xml (the project file, one level above the data root)
//   import/<platform>/<folder>/<file>     ->  data/import/<platform>/<folder>/<file>, copied: the engine's
//                                             importers read them when the program starts
//   res/<file>                            ->  data/res/<file>, copied (the splash bitmap)
//   fonts/<name>.xml                      ->  data/import/common/interface/fonts/<name>.ttf: the file of
//                                             an installed font family (<fontfile family="..."/>, TrueType
//                                             or OpenType), copied for the font movies to export
//   objects/<short name>/<name>.xml       ->  data/raw/<short name>/<name>.raw<short name>: the raw part of
//                                             resource <name> of the type with that short name, one
//                                             reflected object written as XML (MXReflectedXmlReader),
//                                             saved through the resource system
//   procedural/<short name>/<name>.xml    ->  data/raw/... and the payload of resource <name> of the type
//                                             with that short name, made in code by the generator the
//                                             source names (DataBuild/MXProceduralData.h: meshes, clips)
// Then the engine's importers turn every import source into its raw and payload files, and every type
// with a cooker is cooked into data/cooked/<platform>/ for the program's render API: the program itself
// imports only the types marked for start-up and cooks nothing. The engine fills the folders data/cooked and
// data/tmp. A new resource of an existing type is a
// new source file; nothing here knows a type.
//
// Builds are incremental: a raw file is written again only when its source, or the builder itself, is newer.
// The list "databuild.list" in the game folder remembers what the builder put there, so files of removed
// sources are removed, and names every resource the folder holds ("resource <short name> <name>" lines).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class MXResourceDescriptor;
class MXResourceSystem_Impl;

class MXDataBuilder
{
public:
    static constexpr const char* kListFileName = "databuild.list";

    // The resource system must run on the game folder's data root (data/), with every type registered.
    MXDataBuilder(MXResourceSystem_Impl& resources, std::filesystem::path sources,
                  std::filesystem::path game);

    // Hears each step as it starts ("step 2/6: objects") and each file as it is written ("built <path>").
    void SetReport(std::function<void(const std::string&)> report) { m_fnReport = std::move(report); }

    // Stops at the first bad source: false, with the file, line and reason in `error`.
    [[nodiscard]] bool Build(std::string& error);

    // Paths below the data root, '/'-separated, of the raw (and payload) files written by the last Build.
    const std::vector<std::string>& GetBuiltFiles() const { return m_astrBuilt; }
    uint32_t GetUpToDateCount() const { return m_ulUpToDate; }
    // Warnings that did not stop the build (an import source that no type imports at start-up).
    const std::vector<std::string>& GetNotes() const { return m_astrNotes; }

private:
    void Report(const std::string& line) const;
    void AddBuilt(std::string path);
    bool CopySources(std::string& error);
    bool CopyProjectFile(std::string& error);
    bool CopyImportSources(std::string& error);
    bool CopyFolder(const char* name, std::string& error);
    bool ImportAndCook(std::string& error);
    // Moves a type's cooking marker past the import files of its folder that no importer takes.
    void MarkCookerInputs();
    // The registered type with that short name (any letter case), or null.
    MXResourceDescriptor* FindType(const std::string& shortName) const;
    // The type of a source at <folder>/<short name>/<name>.xml (with `subFolders`, also deeper), or null with
    // "<file>:1: <what>" in `error` (`layout` says how sources must lie when the path does not fit).
    MXResourceDescriptor* SourceType(const std::filesystem::path& folder, const std::filesystem::path& source,
                                     const char* layout, bool subFolders, std::string& error) const;
    bool BuildObjects(std::string& error);
    bool BuildProcedural(std::string& error);
    // procedural/font/<name>.xml: the font's description and page, written into the import folders.
    bool BuildFontSources(const std::filesystem::path& source, const std::string& name, std::string& error);
    bool BuildMovies(std::string& error);
    bool BuildFontFiles(std::string& error);
    // Files and resources the previous list names that this build did not make; with importFolderOnly,
    // only files below import/ (before the import, which reads that folder).
    void RemoveStaleFiles(bool importFolderOnly);
    // After a failed build in a folder built before: the list keeps its entries and gains the files this
    // build placed.
    void KeepPlacedFilesListed();
    bool WriteList(std::string& error);

    MXResourceSystem_Impl& m_Resources;
    std::filesystem::path m_Sources;
    std::filesystem::path m_Game;
    std::filesystem::path m_DataRoot;
    std::filesystem::file_time_type m_BuilderTime;
    std::vector<std::string> m_astrFiles;     // below the data root, written or kept this build
    std::vector<std::string> m_astrResources; // "<short name> <name>"
    std::vector<std::string> m_astrBuilt;
    std::vector<std::string> m_astrNotes;
    uint32_t m_ulUpToDate = 0;
    // Newest copy, by lower-case import folder, of the files no importer takes (a shader's includes).
    std::map<std::string, std::filesystem::file_time_type> m_CookerInputTimes;
    std::function<void(const std::string&)> m_fnReport;
};
