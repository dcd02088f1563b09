/*
 * Produces the on-disk input for the benchmarks: serialized resource files inside a temporary
 * folder that is deleted together with its tBenchFolder. WriteBenchItem wraps one item in a
 * resource data table and serializes it through reflection, and the descriptor singleton carries
 * the same reflected type for the resource system. Both call EnsureReflection before asking for
 * that type, so either may run first.
 */
#include "BenchProject.h"

#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <vector>

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_BenchItem, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
    MX_MEMBER(declaration, m_aBytes);
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_BenchItem, MXResource)

namespace
{
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}
} // namespace

MXResourceDescriptor_Core_BenchItem* MXResourceDescriptor_Core_BenchItem::GetInstance()
{
    static MXResourceDescriptor_Core_BenchItem s_Descriptor;
    return &s_Descriptor;
}

MXResourceDescriptor_Core_BenchItem::MXResourceDescriptor_Core_BenchItem()
{
    EnsureReflection();
    m_pRawDataType = MXProjectData_Core_Raw_BenchItem::GetReflectedDataType();
}

tBenchFolder::tBenchFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mxbench-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        std::abort(); // nothing to measure without a folder
    m_Path = pattern;
}

tBenchFolder::~tBenchFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

// The added slash becomes the trailing backslash of an engine folder path: /tmp/a turns into
// \tmp\a\.
std::string BenchEnginePath(const std::filesystem::path& folder)
{
    std::string path = folder.string() + "/";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void WriteBenchItem(const std::filesystem::path& path, uint32_t value, std::size_t bytes)
{
    EnsureReflection();
    MXResource::tDataTable table;
    auto* entry = new MXResource::tDataEntry;
    auto* item = new MXProjectData_Core_Raw_BenchItem;
    item->m_ulValue = value;
    item->m_aBytes.resize(bytes);
    entry->m_pType = MXProjectData_Core_Raw_BenchItem::GetReflectedDataType();
    entry->m_pData = item;
    table.m_apData.push_back(entry);
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(
        &stream, &table, MXResource::tDataTable::GetReflectedDataType(), nullptr, true);
    std::vector<char> buffer(static_cast<std::size_t>(stream.GetSize()));
    // Serializing moved the stream position, so it is rewound before the whole content is read
    // back.
    stream.Seek(0);
    stream.Read(buffer.data(), buffer.size());
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before any caller
    // opens the file.
    std::ofstream(path, std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}
