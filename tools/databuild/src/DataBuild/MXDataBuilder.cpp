/*
 * Builds a game's data folder from a folder of sources, in a fixed order of steps that ends with
 * the resource system importing and cooking what the earlier steps placed. The steps record placed
 * files in m_astrFiles and resources in m_astrResources. RemoveStaleFiles compares these with the
 * list the previous build saved and deletes what no longer has a source; WriteList then saves the
 * new list. Objects, movies, procedural data and drawn fonts are skipped when their output is at
 * least as new as both the source and the builder program. The first error stops the build, with
 * the reason in `error`.
 */
#include "DataBuild/MXDataBuilder.h"

#include "DataBuild/MXBitmapFontSource.h"
#include "DataBuild/MXProceduralData.h"
#include "DataBuild/MXReflectedXmlReader.h"
#include "Foundation/MXStringUtils.h"
#include "MXToolProgress.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// Reads the bytes unchanged. An empty file succeeds with an empty string; a file that does not
// open returns false and leaves `out` as it was.
bool ReadWholeFile(const fs::path& path, std::string& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Writes only when the content changes, so the engine's stamps move only for real changes.
bool WriteIfChanged(const fs::path& path, const std::string& content, std::string& error)
{
    // A target that is missing or cannot be read counts as changed.
    std::string current;
    if (ReadWholeFile(path, current) && current == content)
        return true;
    // The code is not looked at: without the folder the stream fails to open, and the check after
    // closing reports that.
    std::error_code code;
    fs::create_directories(path.parent_path(), code);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closed before the check, because buffered bytes may only reach the disk, and fail, at this
    // point.
    file.close();
    if (!file)
    {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

std::string Lower(std::string text)
{
    MXStringToLower(text);
    return text;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return Lower(a) == Lower(b);
}

// Resource paths come with backslashes, which Linux takes for ordinary characters of a file name.
// "raw\mesh\a" must become "raw/mesh/a" before it is joined to the data root or put in the list.
std::string ToGeneric(std::string enginePath)
{
    std::replace(enginePath.begin(), enginePath.end(), '\\', '/');
    return enginePath;
}

// A folder that does not exist gives an empty list, so a kind of source the project does not use
// needs no folder. Directory order is unspecified; sorting makes the order of work and the saved
// list the same on each run.
std::vector<fs::path> SortedFilesBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code code;
    if (!fs::is_directory(folder, code))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, code))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Counts a source as done however its turn in the loop ends.
struct tCountedSource
{
    MXToolProgress& m_Progress;
    ~tCountedSource() { m_Progress.Advance(); }
};

// Cooking cannot be counted across the types: it names the resource it is on now and then.
class MXCookingProgress final : public MXResourceProgress
{
public:
    // The total of 0 goes with work whose size is not known beforehand.
    explicit MXCookingProgress(MXToolProgress::tReport report) : m_Progress(std::move(report), "cooking", 0)
    {
    }
    bool IsCancelled() override { return false; }
    void ReportProgress(float, const char* resourceName) override
    {
        m_Progress.Note(resourceName ? ToGeneric(resourceName) : std::string());
    }

private:
    MXToolProgress m_Progress;
};

// The keys of every string table below import/<platform>/i18n/, by the table's path.
std::map<fs::path, std::set<std::string>> ReadStringTableKeys(const fs::path& sources)
{
    // A table that cannot be read still gets an entry, with no keys, so the check that follows
    // reports the first key it looks up as missing from it.
    std::map<fs::path, std::set<std::string>> tables;
    for (const fs::path& file : SortedFilesBelow(sources / "import"))
    {
        if (file.extension() != ".i18n" || file.parent_path().filename() != "i18n")
            continue;
        std::string text;
        ReadWholeFile(file, text);
        // A UTF-8 byte order mark would otherwise become part of the first key.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        std::set<std::string>& keys = tables[file];
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0)
                keys.insert(line.substr(0, equals));
    }
    return tables;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The quoted value that starts at `open` (just past its opening quote), up to the next quote; false where no
// quote closes it or it is empty.
bool QuotedValueAt(std::string_view text, size_t open, std::string_view& value)
{
    // An `open` past the end finds no quote and gives false. `value` is a view into `text` and
    // lasts only as long as that does.
    const size_t close = text.find('"', open);
    if (close == std::string_view::npos || close == open)
        return false;
    value = text.substr(open, close - open);
    return true;
}

// Every value of an attribute with one of these names that follows white space (name="value"), with the
// value's offset in the text.
void AttributeValues(std::string_view text, std::initializer_list<std::string_view> names, size_t base,
                     std::vector<std::pair<size_t, std::string>>& out)
{
    // Starts at 1 because a match needs the character before it. `base` is where `text` begins in
    // the whole file, so the offsets recorded here count from the file's start even when only one
    // element is passed.
    for (size_t at = 1; at < text.size(); ++at)
    {
        // Without the white space a longer attribute name ending in the same letters would match.
        if (!IsXmlSpace(text[at - 1]))
            continue;
        for (const std::string_view name : names)
        {
            const std::string_view rest = text.substr(at);
            std::string_view value;
            // The name must be followed directly by =", so "m_strName" does not match the start of
            // m_strNameInterface="...".
            if (rest.size() > name.size() + 2 && rest.compare(0, name.size(), name) == 0 &&
                rest.compare(name.size(), 2, "=\"") == 0 && QuotedValueAt(text, at + name.size() + 2, value))
            {
                out.emplace_back(base + at + name.size() + 2, std::string(value));
                break;
            }
        }
    }
}

// A name the screens show through the string tables must be in every table: a missing one would be shown
// to the player as the bare key. The keys are the members the screens translate (equipment and loot
// names, a meta upgrade's name and icon) and any value that reads "str_...".
bool CheckStringTableKeys(const fs::path& sources, std::string& error)
{
    // Stops at the first key missing from a table. With no tables at all nothing can be missing
    // and the check passes.
    const std::map<fs::path, std::set<std::string>> tables = ReadStringTableKeys(sources);
    constexpr std::string_view kUpgradeElement = "<GHProjectData_MetaUpgrade";
    for (const fs::path& source : SortedFilesBelow(sources / "objects"))
    {
        if (source.extension() != ".xml")
            continue;
        std::string text;
        // Passed over here; BuildObjects reports a source that it cannot read when it comes to
        // build from it.
        if (!ReadWholeFile(source, text))
            continue;
        std::vector<std::pair<size_t, std::string>> keys; // offset in the file, key
        AttributeValues(text, {"m_strNameInterface_Keyword", "m_strNameInterface"}, 0, keys);
        // Looks at each quoted value whatever its attribute. A key already collected by name above
        // is found again at the same offset; the duplicate gets the same answer.
        for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 1))
        {
            std::string_view value;
            if (QuotedValueAt(text, at + 2, value) && value.size() > 4 && value.rfind("str_", 0) == 0 &&
                std::none_of(value.begin(), value.end(), IsXmlSpace))
            {
                // Jumps to the value's closing quote, past text already read: for ="str_ok" with
                // '=' at 10 the value starts at 12 and `at` becomes 18.
                keys.emplace_back(at + 2, std::string(value));
                at += 2 + value.size();
            }
        }
        for (size_t at = text.find(kUpgradeElement); at != std::string::npos;
             at = text.find(kUpgradeElement, at + 1))
        {
            // White space must follow the element's name, or an element whose longer name merely
            // begins the same way would be taken too. The search for attributes ends at the
            // element's first '>'.
            const size_t after = at + kUpgradeElement.size();
            const size_t end = text.find('>', after);
            if (after >= text.size() || !IsXmlSpace(text[after]) || end == std::string::npos)
                continue;
            std::vector<std::pair<size_t, std::string>> upgradeKeys;
            // These two attribute names count as keys only inside this element, which is why they
            // are not in the search over the whole file.
            AttributeValues(std::string_view(text).substr(at, end - at), {"m_strName", "m_strIcon"}, at,
                            upgradeKeys);
            for (auto& [offset, name] : upgradeKeys)
            {
                // The icon is a texture's file name; the HUD shows its stem.
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dds") == 0)
                    name.resize(name.size() - 4);
                keys.emplace_back(offset, std::move(name));
            }
        }
        // Sorted by offset, so that the key reported is the earliest one in the file.
        std::sort(keys.begin(), keys.end());
        for (const auto& [offset, key] : keys)
            for (const auto& [table, known] : tables)
                if (!known.count(key))
                {
                    const auto line =
                        1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n');
                    error = source.string() + ":" + std::to_string(line) + ": the string-table key '" + key +
                            "' is missing from " + table.string();
                    return false;
                }
    }
    return true;
}

// The modification time of the running program's own file. Output older than it is made again, so
// a rebuilt builder also rebuilds what its code produces. If the time cannot be found the earliest
// possible one is returned, and then only the sources' times decide.
fs::file_time_type BuilderTime()
{
    std::error_code code;
    const fs::path self = fs::read_symlink("/proc/self/exe", code);
    const fs::file_time_type time = code ? fs::file_time_type::min() : fs::last_write_time(self, code);
    return code ? fs::file_time_type::min() : time;
}
} // namespace

// `game` has been moved from by the time the data root is made, so that is built from m_Game.
// Members are initialised in the order of their declaration: m_Game must be declared before
// m_DataRoot.
MXDataBuilder::MXDataBuilder(MXResourceSystem_Impl& resources, fs::path sources, fs::path game)
    : m_Resources(resources), m_Sources(std::move(sources)), m_Game(std::move(game)),
      m_DataRoot(m_Game / "data"), m_BuilderTime(BuilderTime())
{
}

bool MXDataBuilder::Build(std::string& error)
{
    // The lists and counts describe one build, so they start empty each time.
    m_astrFiles.clear();
    m_astrResources.clear();
    m_astrBuilt.clear();
    m_astrNotes.clear();
    m_CookerInputTimes.clear();
    m_ulUpToDate = 0;
    std::error_code code;
    for (const char* folder : {"import", "raw", "cooked", "tmp"})
        fs::create_directories(m_DataRoot / folder, code);
    // The order matters. Objects, procedural data and font files can all write sources below
    // import/, so they must run before the import, which has to stay last.
    const struct
    {
        const char* m_szWhat;
        bool (MXDataBuilder::*m_pfnStep)(std::string&);
    } steps[] = {
        {"the project file and the import sources", &MXDataBuilder::CopySources},
        {"objects", &MXDataBuilder::BuildObjects},
        {"procedural data", &MXDataBuilder::BuildProcedural},
        {"movies", &MXDataBuilder::BuildMovies},
        {"font files", &MXDataBuilder::BuildFontFiles},
        {"importing and cooking", &MXDataBuilder::ImportAndCook},
    };
    uint32_t number = 0;
    for (const auto& step : steps)
    {
        // The import walks the import folder: copies of sources deleted since are gone before it.
        if (step.m_pfnStep == &MXDataBuilder::ImportAndCook)
            RemoveStaleFiles(true);
        Report("step " + std::to_string(++number) + "/" + std::to_string(std::size(steps)) + ": " +
               step.m_szWhat);
        if (!(this->*step.m_pfnStep)(error))
        {
            // What this build placed stays named, so that the build after it removes what is then stale.
            KeepPlacedFilesListed();
            return false;
        }
    }
    // Runs only after all steps succeeded, when the lists name everything this build placed, and
    // before WriteList replaces the previous list it reads.
    RemoveStaleFiles(false);
    return WriteList(error);
}

// Stops at the first part that fails. Files below res/ are copied as they are and make no
// resources.
bool MXDataBuilder::CopySources(std::string& error)
{
    return CopyProjectFile(error) && CopyImportSources(error) && CopyFolder("res", error);
}

void MXDataBuilder::Report(const std::string& line) const
{
    if (m_fnReport)
        m_fnReport(line);
}

void MXDataBuilder::AddBuilt(std::string path)
{
    Report("built " + path);
    m_astrBuilt.push_back(std::move(path));
}

// The one source that must exist. It goes beside data/, not into it, and is not listed, so
// removing stale files does not touch it.
bool MXDataBuilder::CopyProjectFile(std::string& error)
{
    const fs::path source = m_Sources / "project.xml";
    std::string content;
    if (!ReadWholeFile(source, content))
    {
        error = source.string() + ": the project file is missing";
        return false;
    }
    return WriteIfChanged(m_Game / "project.xml", content, error);
}

// Copies each import source and works out which resources it will become, so that a later build
// can remove their files once the source is gone. For common/texture/Stone.dds the folder selects
// the types, "dds" the importer and "stone" the name; a type with the short name "texture" then
// records "texture stone".
bool MXDataBuilder::CopyImportSources(std::string& error)
{
    const fs::path folder = m_Sources / "import";
    for (const fs::path& source : SortedFilesBelow(folder))
    {
        const fs::path relative = fs::relative(source, folder);
        std::string content;
        if (!ReadWholeFile(source, content))
        {
            error = source.string() + ": cannot be read";
            return false;
        }
        if (!WriteIfChanged(m_DataRoot / "import" / relative, content, error))
            return false;
        m_astrFiles.push_back("import/" + relative.generic_string());

        // import/common/<folder>/<name>.<extension>: the resources start-up imports from it.
        std::vector<std::string> parts;
        for (const fs::path& part : relative)
            parts.push_back(part.string());
        std::string extension = source.extension().string();
        // Drops the leading dot. The empty case is kept apart because substr(1) throws on an empty
        // string.
        extension = extension.empty() ? "" : extension.substr(1);
        const std::string name = Lower(source.stem().string());
        bool imported = false;
        // Only files directly in a type's folder are matched; a deeper path, or one outside
        // common/, gets a note instead.
        if (parts.size() == 3 && parts[0] == "common")
        {
            for (uint32_t index = 0; index < m_Resources.GetTypeCount(); ++index)
            {
                MXResourceDescriptor* descriptor = m_Resources.GetTypeByIndex(index);
                if (!descriptor || !EqualIgnoringCase(descriptor->GetImportFolder(), parts[1]))
                    continue;
                std::vector<MXResourceImporter*> importers;
                m_Resources.GetImporters(descriptor, importers);
                for (MXResourceImporter* importer : importers)
                {
                    // Copied anew for each importer, so one that refuses the source cannot affect
                    // the next. What the accepting importer leaves here is the name recorded.
                    std::string accepted = name;
                    if (EqualIgnoringCase(importer->GetSourceExtension(), extension) &&
                        importer->CreatesResourcesAtStartup() && importer->AcceptSourceName(accepted))
                    {
                        m_astrResources.push_back(std::string(descriptor->GetShortName()) + " " + accepted);
                        imported = true;
                        // Leaves only the loop over this type's importers: another type with the
                        // same import folder may take the file as well.
                        break;
                    }
                }
            }
        }
        // A note and not an error, since such a file can still be read by a cooker.
        if (!imported)
            m_astrNotes.push_back(source.string() + ": no resource type imports this file");
        if (!imported && parts.size() == 3 && parts[0] == "common")
        {
            // The copy's time moves only when its content changes.
            std::error_code code;
            const fs::file_time_type copied = fs::last_write_time(m_DataRoot / "import" / relative, code);
            // Keeps the newest time per import folder, under its lower-case name. The entry starts
            // at the earliest time, so the first file read replaces it; MarkCookerInputs looks the
            // folder up later.
            fs::file_time_type& newest =
                m_CookerInputTimes.try_emplace(Lower(parts[1]), fs::file_time_type::min()).first->second;
            if (!code)
                newest = std::max(newest, copied);
        }
    }
    return true;
}

// The folder's name stays in front of the path: res/a/b.bin goes to data/res/a/b.bin. A folder
// missing from the sources copies nothing and succeeds.
bool MXDataBuilder::CopyFolder(const char* name, std::string& error)
{
    const fs::path folder = m_Sources / name;
    for (const fs::path& source : SortedFilesBelow(folder))
    {
        const fs::path relative = fs::path(name) / fs::relative(source, folder);
        std::string content;
        if (!ReadWholeFile(source, content))
        {
            error = source.string() + ": cannot be read";
            return false;
        }
        if (!WriteIfChanged(m_DataRoot / relative, content, error))
            return false;
        m_astrFiles.push_back(relative.generic_string());
    }
    return true;
}

// A cooker may read files beside its type's sources that no importer takes (a shader's includes). A change
// to one of them alone leaves every raw file as it was, so nothing would cook again: the type's cooking
// marker moves past it instead, and every resource of the type cooks again (the shader cooker recompiles
// only the stages whose includes changed).
void MXDataBuilder::MarkCookerInputs()
{
    // Example: with a marker from 10:00 and an include copied at 10:05 the marker is written again
    // and the type cooks anew. On the next run the marker is the newer of the two and is left
    // alone.
    for (uint32_t index = 0; index < m_Resources.GetTypeCount(); ++index)
    {
        MXResourceDescriptor* descriptor = m_Resources.GetTypeByIndex(index);
        // A type is passed over when it has no import folder or when that folder held no file
        // without an importer.
        const auto inputs = descriptor && descriptor->GetImportFolder()
                                ? m_CookerInputTimes.find(Lower(descriptor->GetImportFolder()))
                                : m_CookerInputTimes.end();
        if (inputs == m_CookerInputTimes.end())
            continue;
        std::string rawFolder;
        m_Resources.ConstructPathFor(rawFolder, descriptor, nullptr, RESOURCE_PART_RAW, true, false);
        const fs::path marker = m_DataRoot / ToGeneric(rawFolder) / "minstamp.cooking";
        std::error_code code;
        // A marker that does not exist yet sets `code`, which leads on to creating it.
        const fs::file_time_type stamp = fs::last_write_time(marker, code);
        // Both times come from the file system's clock: an input written in the marker's own tick is one
        // that marker already saw.
        if (!code && stamp >= inputs->second)
            continue;
        fs::create_directories(marker.parent_path(), code);
        // The write stamps it with the file system's own clock, the one every cooked file gets: a finer
        // clock's now can stand after files this run cooks.
        std::ofstream touched(marker, std::ios::binary | std::ios::trunc);
        // Only the file's time matters; a byte is written so that the file system stamps it.
        touched << '\n';
        touched.close();
        Report("cooking again what reads " + ToGeneric(rawFolder) + "'s changed import files");
    }
}

// Expects the import folder to be complete and rid of stale copies, as Build arranges. Success
// means that no source was refused and that everything was saved and cooked.
bool MXDataBuilder::ImportAndCook(std::string& error)
{
    // Before anything cooks: the marker is read once per run.
    MarkCookerInputs();
    // The program imports only the types marked for start-up and cooks nothing: every source is imported
    // here, and every type with a cooker is cooked for the program's platform and render API.
    std::vector<std::string> importedTypes;
    for (uint32_t index = 0; index < m_Resources.GetTypeCount(); ++index)
    {
        MXResourceDescriptor* descriptor = m_Resources.GetTypeByIndex(index);
        std::vector<MXResourceImporter*> importers;
        if (descriptor)
            m_Resources.GetImporters(descriptor, importers);
        if (!importers.empty())
            importedTypes.emplace_back(descriptor->GetShortName());
    }
    m_Resources.SetCookingEnabled(true);
    m_Resources.RescanResources(false, &importedTypes);
    // A refused source would leave the game without its resource and nothing said at run time.
    if (!m_Resources.GetRefusedImports().empty())
    {
        // Names only the first refused source; the others show up in later builds, once this one
        // is put right.
        error = ToGeneric(m_Resources.GetRefusedImports().front());
        return false;
    }
    MXCookingProgress cooking([this](const std::string& line) { Report(line); });
    if (!m_Resources.SaveAndCookAll(false, &cooking))
    {
        error = "the sources did not all save and cook (see the warnings)";
        return false;
    }
    return true;
}

// Ignores case and returns null for an unknown name, which the callers must handle: SourceType
// turns it into an error, RemoveStaleFiles finds no files for it.
MXResourceDescriptor* MXDataBuilder::FindType(const std::string& shortName) const
{
    for (uint32_t index = 0; index < m_Resources.GetTypeCount(); ++index)
    {
        MXResourceDescriptor* descriptor = m_Resources.GetTypeByIndex(index);
        if (descriptor && EqualIgnoringCase(descriptor->GetShortName(), shortName))
            return descriptor;
    }
    return nullptr;
}

namespace
{
// A source in a folder below its type's makes a resource named with that folder ("particles\soft").
std::string ResourceNameBelow(const fs::path& folder, const fs::path& source)
{
    // For objects/texture/Particles/Soft.xml the path below the folder is
    // texture/Particles/Soft.xml; without its first part and the extension it gives
    // "particles\soft". The source must lie at least one folder deep, which SourceType has checked
    // before this is called.
    fs::path below = source.lexically_relative(folder);
    below = below.lexically_relative(*below.begin());
    below.replace_extension();
    std::string name;
    for (const fs::path& part : below)
    {
        if (!name.empty())
            name += '\\';
        name += Lower(part.string());
    }
    return name;
}
} // namespace

// Finds the resource type from the first folder below `folder` and checks the source's place. Null
// with the reason in `error` when the layout or the type is wrong; `layout` is the sentence shown
// for a misplaced file.
MXResourceDescriptor* MXDataBuilder::SourceType(const fs::path& folder, const fs::path& source,
                                                const char* layout, bool subFolders, std::string& error) const
{
    const fs::path relative = fs::relative(source, folder);
    const std::string shortName = relative.begin()->string();
    // Counts the parts of the path: mesh/cube.xml has 2, mesh/props/cube.xml has 3 and passes only
    // with `subFolders`. A file lying directly in the folder has 1 and names no type.
    const auto depth = std::distance(relative.begin(), relative.end());
    if (depth < 2 || (depth > 2 && !subFolders) || source.extension() != ".xml")
    {
        error = source.string() + ":1: " + layout;
        return nullptr;
    }
    MXResourceDescriptor* descriptor = FindType(shortName);
    if (!descriptor)
        error = source.string() + ":1: no resource type has the short name '" + shortName + "'";
    return descriptor;
}

// Turns each XML object into the raw file of a resource. The string-table keys are checked first,
// over all sources including those up to date, because a key can go missing from a table without
// any object changing.
bool MXDataBuilder::BuildObjects(std::string& error)
{
    if (!CheckStringTableKeys(m_Sources, error))
        return false;
    MXReflectedXmlReader reader;
    const fs::path folder = m_Sources / "objects";
    const std::vector<fs::path> sources = SortedFilesBelow(folder);
    MXToolProgress progress([this](const std::string& line) { Report(line); }, "objects", sources.size());
    for (const fs::path& source : sources)
    {
        const tCountedSource counted{progress};
        MXResourceDescriptor* descriptor =
            SourceType(folder, source, "sources of objects are objects/<short name>/<name>.xml", true, error);
        if (!descriptor)
            return false;

        const std::string name = ResourceNameBelow(folder, source);
        // Fonts are drawn into the two sources their importers read, imported with the others.
        if (EqualIgnoringCase(descriptor->GetShortName(), "font"))
        {
            if (!BuildFontSources(source, name, error))
                return false;
            continue;
        }
        MXResource* resource = m_Resources.GetResourceByName(descriptor, name.c_str(), true);
        std::string rawPath;
        m_Resources.GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, true, false);
        rawPath = ToGeneric(rawPath);
        // Listed before the check for up-to-date files: a skipped source still owns its raw file,
        // which would otherwise be removed as stale.
        m_astrFiles.push_back(rawPath);
        m_astrResources.push_back(std::string(descriptor->GetShortName()) + " " + name);

        std::error_code code;
        const fs::file_time_type built = fs::last_write_time(m_DataRoot / rawPath, code);
        // The raw file must exist and be at least as new as both. Built at 12:00 from a source of
        // 11:00 it is kept, but a builder of 12:30 makes it again.
        if (!code && built >= fs::last_write_time(source) && built >= m_BuilderTime)
        {
            ++m_ulUpToDate;
            continue;
        }

        std::string text;
        if (!ReadWholeFile(source, text))
        {
            error = source.string() + ": cannot be read";
            return false;
        }
        MXReflectedDataType* type = nullptr;
        // The root element must be of the type's raw data type; another one stops the build with
        // the reader's message.
        void* object = reader.Read(source.string(), text, descriptor->GetRawDataType(), type, error);
        if (!object)
            return false;
        // The object goes to the resource here, and this method does not destroy it afterwards.
        // Binding must come before saving, which writes what the resource holds.
        resource->BindRawData(object, nullptr, true);
        if (!m_Resources.SaveResource(resource))
        {
            error = source.string() + ": the raw file '" + rawPath + "' could not be written";
            return false;
        }
        AddBuilt(rawPath);
    }
    return true;
}

// Copies installed fonts, found by family name, to where the interface's movies expect them. The
// files are copied whole and not drawn, unlike those of BuildFontSources.
bool MXDataBuilder::BuildFontFiles(std::string& error)
{
    const fs::path folder = m_Sources / "fonts";
    for (const fs::path& source : SortedFilesBelow(folder))
    {
        std::string text;
        if (source.extension() != ".xml" || source.parent_path() != folder || !ReadWholeFile(source, text))
        {
            error = source.string() + ": font sources are fonts/<name>.xml";
            return false;
        }
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        rapidxml::xml_document<char> document;
        MXToolbox::tXmlParseError parseError;
        // Null both for text that does not parse and for a document without elements, so one check
        // below covers the two.
        const rapidxml::xml_node<char>* root =
            MXToolbox::ParseXml(document, buffer.data(), &parseError) ? document.first_node() : nullptr;
        const rapidxml::xml_attribute<char>* family = root ? root->first_attribute("family") : nullptr;
        if (!root || std::strcmp(root->name(), "fontfile") != 0 || !family || !*family->value())
        {
            error = source.string() + ": the source must be <fontfile family=\"...\"/>";
            return false;
        }
        // Fresh for each source, because MXFindSystemFontFile needs it empty.
        std::string file;
        if (!MXFindSystemFontFile(family->value(), file, error))
        {
            error = source.string() + ": " + error;
            return false;
        }
        const std::string extension = Lower(fs::path(file).extension().string());
        // Other kinds fontconfig may offer, such as a .ttc collection, are refused.
        if (extension != ".ttf" && extension != ".otf")
        {
            error = source.string() + ": the family's file " + file + " is no TrueType or OpenType file";
            return false;
        }
        // One name whatever the outlines: the font movies name the file, FreeType reads both kinds.
        const fs::path relative =
            fs::path("import/common/interface/fonts") / (Lower(source.stem().string()) + ".ttf");
        std::string content;
        // Read and compared on every build, since the installed font can change without the source
        // changing. An unchanged file keeps its time.
        if (!ReadWholeFile(file, content))
        {
            error = source.string() + ": " + file + " cannot be read";
            return false;
        }
        std::error_code code;
        fs::create_directories((m_DataRoot / relative).parent_path(), code);
        if (!WriteIfChanged(m_DataRoot / relative, content, error))
            return false;
        m_astrFiles.push_back(relative.generic_string());
    }
    return true;
}

bool MXDataBuilder::BuildMovies(std::string& error)
{
    // Movies are opened by path, not loaded as resources: each source becomes data/videos/<name>.ogg.
    const fs::path folder = m_Sources / "videos";
    const std::vector<fs::path> sources = SortedFilesBelow(folder);
    MXToolProgress progress([this](const std::string& line) { Report(line); }, "movies", sources.size());
    for (const fs::path& source : sources)
    {
        const tCountedSource counted{progress};
        if (source.extension() != ".xml" || source.parent_path() != folder)
        {
            error = source.string() + ": movie sources are videos/<name>.xml";
            return false;
        }
        // Lower case whatever the source's spelling: videos/Intro.xml gives videos/intro.ogg.
        const fs::path relative = fs::path("videos") / (Lower(source.stem().string()) + ".ogg");
        // Listed even if the movie is then skipped as up to date, so that it is not taken for
        // stale.
        m_astrFiles.push_back(relative.generic_string());
        std::error_code code;
        const fs::file_time_type built = fs::last_write_time(m_DataRoot / relative, code);
        if (!code && built >= fs::last_write_time(source) && built >= m_BuilderTime)
        {
            ++m_ulUpToDate;
            continue;
        }
        std::string text;
        if (!ReadWholeFile(source, text))
        {
            error = source.string() + ": cannot be read";
            return false;
        }
        std::vector<uint8_t> movie;
        if (!MXMakeProceduralMovie(source.string(), text, movie, error))
            return false;
        // The string serves as a byte container here; it carries its length, so zero bytes in the
        // movie are kept.
        if (!WriteIfChanged(m_DataRoot / relative, std::string(movie.begin(), movie.end()), error))
            return false;
        AddBuilt(relative.generic_string());
    }
    return true;
}

// Makes resources from generator sources. Unlike BuildObjects it may bind two parts, raw data and
// a payload, and saves both with one call.
bool MXDataBuilder::BuildProcedural(std::string& error)
{
    const fs::path folder = m_Sources / "procedural";
    const std::vector<fs::path> sources = SortedFilesBelow(folder);
    MXToolProgress progress([this](const std::string& line) { Report(line); }, "procedural data",
                            sources.size());
    for (const fs::path& source : sources)
    {
        const tCountedSource counted{progress};
        MXResourceDescriptor* descriptor = SourceType(
            folder, source, "procedural sources are procedural/<short name>/<name>.xml", true, error);
        if (!descriptor)
            return false;

        const std::string name = ResourceNameBelow(folder, source);
        // Fonts are drawn into the two sources their importers read, imported with the others.
        if (EqualIgnoringCase(descriptor->GetShortName(), "font"))
        {
            if (!BuildFontSources(source, name, error))
                return false;
            continue;
        }
        MXResource* resource = m_Resources.GetResourceByName(descriptor, name.c_str(), true);
        std::string rawPath;
        std::string payloadPath;
        m_Resources.GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, true, false);
        m_Resources.GetResourceFilePath(payloadPath, resource, nullptr, RESOURCE_PART_PAYLOAD, true, false);
        rawPath = ToGeneric(rawPath);
        payloadPath = ToGeneric(payloadPath);
        m_astrResources.push_back(std::string(descriptor->GetShortName()) + " " + name);

        std::error_code code;
        const fs::file_time_type built = fs::last_write_time(m_DataRoot / rawPath, code);
        // Not each generator makes a payload, so the file is listed only if it exists; the time
        // check below looks at the raw file alone.
        const bool hasPayload = descriptor->HasPayloadPart() && fs::is_regular_file(m_DataRoot / payloadPath);
        if (!code && built >= fs::last_write_time(source) && built >= m_BuilderTime)
        {
            m_astrFiles.push_back(rawPath);
            if (hasPayload)
                m_astrFiles.push_back(payloadPath);
            ++m_ulUpToDate;
            continue;
        }

        std::string text;
        if (!ReadWholeFile(source, text))
        {
            error = source.string() + ": cannot be read";
            return false;
        }
        tProceduralResource data;
        // The short name is passed in lower case, whatever the descriptor's spelling.
        if (!MXMakeProceduralResource(source.string(), text, Lower(descriptor->GetShortName()), name, data,
                                      error))
            return false;
        // A mismatch here means that a generator and the registered type disagree, which no change
        // to a source could cure, so it is fatal and not reported as a bad source.
        if (data.m_pRawType != descriptor->GetRawDataType() ||
            (data.m_pPayload && data.m_pPayloadType != descriptor->GetPayloadDataType()))
        {
            MXFatal("The generator of '%s' made data of other types than '%s' holds", source.c_str(),
                    descriptor->GetTypeName());
        }
        resource->BindRawData(data.m_pRaw, nullptr, true);
        // The data was made in memory and not loaded from a file, so the state of each bound part
        // is set by hand before the save.
        resource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADED);
        if (data.m_pPayload)
        {
            resource->BindPayloadData(data.m_pPayload, nullptr);
            resource->SetPartState(RESOURCE_PART_PAYLOAD, RESOURCE_STATE_LOADED);
        }
        if (!m_Resources.SaveResource(resource))
        {
            error = source.string() + ": the files of '" + rawPath + "' could not be written";
            return false;
        }
        // Listed only once the save has succeeded; the payload follows only if the generator made
        // one.
        m_astrFiles.push_back(rawPath);
        AddBuilt(rawPath);
        if (data.m_pPayload)
        {
            m_astrFiles.push_back(payloadPath);
            AddBuilt(payloadPath);
        }
    }
    return true;
}

// Draws a font source into two import files: "hud" gives import/common/font/hud.fnt and
// import/common/texture/hud_page.dds. The source is parsed even when both files are current,
// because that comes before the check of their times.
bool MXDataBuilder::BuildFontSources(const fs::path& source, const std::string& name, std::string& error)
{
    std::string text;
    tBitmapFontSource font;
    if (!ReadWholeFile(source, text) || !MXParseBitmapFontSource(text, font, error))
    {
        // An empty `error` means that the read failed, since the parser, which runs only after a
        // good read, sets a reason. `error` must therefore be empty when this method is called.
        error = source.string() + ": " + (error.empty() ? "cannot be read" : error);
        return false;
    }
    const std::string pageName = name + "_page";
    const std::string description = "import/common/font/" + name + ".fnt";
    const std::string page = "import/common/texture/" + pageName + ".dds";
    std::error_code code;
    const fs::file_time_type built = fs::last_write_time(m_DataRoot / description, code);
    // The page only has to exist; the description's time speaks for both.
    const bool current = !code && fs::is_regular_file(m_DataRoot / page) &&
                         built >= fs::last_write_time(source) && built >= m_BuilderTime;
    if (current)
        ++m_ulUpToDate;
    else
    {
        tBitmapFontFiles files;
        // The description names the page by file name alone, without its folder.
        if (!MXRenderBitmapFont(font, pageName + ".dds", files, error))
        {
            error = source.string() + ": " + error;
            return false;
        }
        fs::create_directories((m_DataRoot / page).parent_path(), code);
        fs::create_directories((m_DataRoot / description).parent_path(), code);
        // The page first: the description's time says both are current.
        if (!WriteIfChanged(m_DataRoot / page, std::string(files.m_acPage.begin(), files.m_acPage.end()),
                            error) ||
            !WriteIfChanged(m_DataRoot / description, files.m_strDescription, error))
            return false;
        // WriteIfChanged leaves the time of an unchanged description alone. Without moving it
        // here, a source touched without effect would have its font drawn again on every build.
        fs::last_write_time(m_DataRoot / description, fs::file_time_type::clock::now(), code);
        AddBuilt(description);
        AddBuilt(page);
    }
    m_astrFiles.push_back(description);
    m_astrFiles.push_back(page);
    // Recorded by hand because CopyImportSources sees only the files of the sources folder, not
    // those drawn here.
    m_astrResources.push_back("font " + name);
    m_astrResources.push_back("texture " + pageName);
    return true;
}

// Called when a step has failed. It only adds to the previous list. Without it, a file placed by
// this build whose source is deleted before the next would be in no list and would stay for good.
void MXDataBuilder::KeepPlacedFilesListed()
{
    // A folder never built whole keeps no list: a list stands for a build that succeeded once.
    std::string list;
    if (!ReadWholeFile(m_Game / kListFileName, list))
        return;
    std::set<std::string> listed;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);)
        listed.insert(line);
    // Inserting tells whether the line is new, so a file already listed, or placed twice, is not
    // added again.
    for (const std::string& file : m_astrFiles)
        if (listed.insert("file " + file).second)
            list += "file " + file + "\n";
    // A separate string, so that trouble with the list does not overwrite the reason the build
    // failed; it is only printed as a warning.
    std::string error;
    if (!WriteIfChanged(m_Game / kListFileName, list, error))
        std::fprintf(stderr, "databuild: warning: %s\n", error.c_str());
}

// Deletes what the previous build listed and this one did not place. With `importFolderOnly` it
// looks only at files below import/, because the import has not run yet and the other lists are
// not final. Without a previous list it deletes nothing.
void MXDataBuilder::RemoveStaleFiles(bool importFolderOnly)
{
    std::string previous;
    if (!ReadWholeFile(m_Game / kListFileName, previous))
        return;
    // The raw, payload and cooked files of a resource named "<short name> <name>".
    const auto partFiles = [this](const std::string& entry)
    {
        std::vector<std::string> paths;
        // Splits at the first space, so the resource's own name may contain spaces. An entry
        // without a space or with an unknown type gives no paths.
        const std::size_t space = entry.find(' ');
        MXResourceDescriptor* descriptor =
            space == std::string::npos ? nullptr : FindType(entry.substr(0, space));
        if (!descriptor)
            return paths;
        MXResource* resource =
            m_Resources.GetResourceByName(descriptor, entry.substr(space + 1).c_str(), true);
        // Only the cooked part depends on the platform. For types cooked per render API the API's
        // name is also appended to the path, so only the file of the current one is named.
        for (int32_t part : {RESOURCE_PART_RAW, RESOURCE_PART_PAYLOAD, RESOURCE_PART_COOKED})
        {
            std::string path;
            MXPlatformInfo* platform =
                part == RESOURCE_PART_COOKED ? m_Resources.GetCurrentPlatform() : nullptr;
            m_Resources.GetResourceFilePath(path, resource, platform, part, true, false);
            if (part == RESOURCE_PART_COOKED && descriptor->CooksPerRenderApi())
                path += m_Resources.GetRenderApiName();
            paths.push_back(ToGeneric(path));
        }
        return paths;
    };
    // Sets, because the lists may name a file twice and are searched for each line of the previous
    // list.
    std::set<std::string> files(m_astrFiles.begin(), m_astrFiles.end());
    const std::set<std::string> resources(m_astrResources.begin(), m_astrResources.end());
    // A resource now imported from a source may have been built from an object file before: the files the
    // import just wrote for it stay.
    if (!importFolderOnly)
        for (const std::string& resource : resources)
            for (std::string& path : partFiles(resource))
                files.insert(std::move(path));
    std::istringstream lines(previous);
    std::string kind;
    std::string rest;
    // Takes the first word as the kind and the rest of the line as one piece: "file import/a
    // b.png" gives "file" and "import/a b.png".
    while (lines >> kind && std::getline(lines >> std::ws, rest))
    {
        std::error_code code;
        // In the early pass the resource lines are left for the final one, which sees them again
        // because the list has not been rewritten.
        if (importFolderOnly && (kind != "file" || rest.rfind("import/", 0) != 0))
            continue;
        if (kind == "file" && !files.contains(rest))
        {
            // Only what an earlier build listed, and only below the data root.
            if (!rest.empty() && rest.front() != '/' && rest.find("..") == std::string::npos)
                fs::remove(m_DataRoot / rest, code);
        }
        else if (kind == "resource" && !resources.contains(rest))
        {
            // A resource whose source is gone: the raw, payload and cooked files made from it would keep
            // it alive.
            for (const std::string& path : partFiles(rest))
                if (path.find("..") == std::string::npos)
                    fs::remove(m_DataRoot / path, code);
        }
    }
}

// One line per entry, "file <path below data/>" or "resource <short name> <name>".
// RemoveStaleFiles and KeepPlacedFilesListed read this form back, so a change to it must be made
// in all three.
bool MXDataBuilder::WriteList(std::string& error)
{
    std::string list;
    for (const std::string& file : m_astrFiles)
        list += "file " + file + "\n";
    for (const std::string& resource : m_astrResources)
        list += "resource " + resource + "\n";
    return WriteIfChanged(m_Game / kListFileName, list, error);
}
