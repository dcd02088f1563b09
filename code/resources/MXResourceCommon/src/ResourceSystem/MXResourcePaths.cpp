/*
 * Builds the engine's backslash-separated resource paths and works out where the data folder lies.
 * A folder path is the data root, a part folder, an optional platform folder and the type's
 * folder; a file path adds the resource name and a suffix made of the part and the type's short
 * name. Lower-casing starts after the data root, so the root keeps its own spelling, and no state
 * is kept between calls.
 */
#include "ResourceSystem/MXResourcePaths.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "ResourceSystem/MXResourceContexts.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

void MXLowerCaseAfter(std::string& text, std::size_t keep)
{
    for (std::size_t i = keep; i < text.size(); ++i)
    {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
}

// With the root D:\Game\data\, the cooked part, platform win and short name Tex, the result is
// D:\Game\data\cooked\win\tex, without a closing backslash. Callers that need a folder prefix add
// the backslash themselves.
void MXConstructPathFor(std::string& out, std::string_view dataRoot, const MXResourceDescriptor& descriptor,
                        const MXPlatformInfo* platform, int32_t part, bool relative, bool keepCase)
{
    out = relative ? std::string() : std::string(dataRoot);
    const std::size_t rootLength = out.size();
    const char* folder = nullptr;
    switch (part)
    {
    case RESOURCE_PART_IMPORT:
        out += "import\\";
        if (!platform)
            out += "common\\";
        folder = descriptor.GetImportFolder();
        break;
    case RESOURCE_PART_RAW:
    case RESOURCE_PART_PAYLOAD:
        out += "raw\\";
        // Raw and payload files are shared by all platforms, so a platform passed in is dropped
        // here and both parts land in the same folder.
        platform = nullptr;
        folder = descriptor.GetShortName();
        break;
    case RESOURCE_PART_COOKED:
        out += "cooked\\";
        folder = descriptor.GetShortName();
        break;
    default:
        MXFatal(
            "Invalid resource type for path construction - tell an engine programmer to update the table!");
    }
    if (platform)
    {
        out += platform->m_strShortName;
        out += '\\';
    }
    out += folder;
    if (!keepCase)
        MXLowerCaseAfter(out, rootLength);
}

void MXConstructResourceFilePath(std::string& out, std::string_view dataRoot,
                                 const MXResourceDescriptor& descriptor, std::string_view resourceName,
                                 const MXPlatformInfo* platform, int32_t part, bool relative, bool keepCase)
{
    MXConstructPathFor(out, dataRoot, descriptor, platform, part, relative, keepCase);
    const std::size_t nameStart = out.size();
    out += '\\';
    out += resourceName;
    if (!keepCase)
        MXLowerCaseAfter(out, nameStart);
    // After lower-casing: the short name in the suffix keeps its case.
    switch (part)
    {
    case RESOURCE_PART_RAW:
        out += ".raw";
        out += descriptor.GetShortName();
        break;
    case RESOURCE_PART_PAYLOAD:
        out += ".payload";
        out += descriptor.GetShortName();
        break;
    case RESOURCE_PART_COOKED:
        out += ".cooked";
        out += descriptor.GetShortName();
        break;
    default:
        break;
    }
}

std::string MXDeriveDataRoot(std::string_view startupFolder)
{
    std::string root(startupFolder);
    std::string lower(startupFolder);
    MXStringToLower(lower);
    // The innermost match: a machine may keep the whole game below a folder of the same name ("/data/").
    if (const std::size_t at = lower.rfind("data\\exe\\"); at != std::string::npos)
        return root.substr(0, at + 5);
    if (const std::size_t at = lower.rfind("head\\"); at != std::string::npos)
        return root.substr(0, at + 5) + "data\\";
    if (const std::size_t at = lower.rfind("\\data\\"); at != std::string::npos)
        return root.substr(0, at + 6);
    return root;
}

bool MXIsAbsoluteEnginePath(std::string_view path)
{
    // A colon anywhere in the path counts, not just one after a drive letter. An empty path is
    // relative.
    return path.find(':') != std::string_view::npos ||
           (!path.empty() && (path.front() == '\\' || path.front() == '/'));
}
