/*
 * Reads a project's XML file into a data root path and three lists of names. The file is held in
 * one buffer for the whole parse, and the wanted attributes are copied out as strings. A repeated
 * read appends to the lists rather than replacing them.
 */
#include "ResourceSystem/MXProjectConfig.h"

#include "Foundation/MXSharedMemoryPtr.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXIOStream_File.h"
#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <cstring>
#include <vector>

MXProjectConfig* MXProjectConfig::GetInstance()
{
    return MXSharedMemoryPtr<MXProjectConfig>(kCellTypeKey, kCellGroupKey).Get();
}

namespace
{
void ReadNames(const rapidxml::xml_node<char>* root, const char* elementName, std::vector<std::string>& out)
{
    for (const rapidxml::xml_node<char>* node = root->first_node(elementName, 0, true); node;
         node = node->next_sibling(elementName, 0, true))
    {
        // Elements with no name attribute, or an empty one, are skipped.
        const rapidxml::xml_attribute<char>* name = node->first_attribute("name", 0, true);
        if (name && name->value_size() > 0)
            out.emplace_back(name->value(), name->value_size());
    }
}
} // namespace

bool MXProjectConfig::ReadFromFile(const char* path)
{
    MXIOStream_File file;
    if (!file.Open(path, MXIOStream::OPEN_READ))
        return false;
    const int64_t size = file.GetSize();
    // One byte beyond the file's size leaves room for the terminator after a full read.
    std::vector<char> text(size > 0 ? static_cast<std::size_t>(size) + 1 : 1, '\0');
    const int64_t read = size > 0 ? file.Read(text.data(), static_cast<uint64_t>(size)) : 0;
    file.Close();
    text[static_cast<std::size_t>(std::max<int64_t>(read, 0))] = '\0';

    // rapidxml nodes point into the text buffer, so it must outlive the document.
    rapidxml::xml_document<char> document;
    if (!MXToolbox::ParseXml(document, text.data()))
        return false;
    const rapidxml::xml_node<char>* root = document.first_node();
    if (!root)
        return true;

    std::string dataPath = m_strDataPath;
    std::string relative;
    if (const rapidxml::xml_attribute<char>* attribute = root->first_attribute("path", 0, true))
        dataPath.assign(attribute->value(), attribute->value_size());
    if (const rapidxml::xml_attribute<char>* attribute = root->first_attribute("relative_path", 0, true))
        relative.assign(attribute->value(), attribute->value_size());
    // Joined without a separator: "C:/proj/" and "data" end as "C:\proj\data\". With no path
    // attribute, the relative part extends the path already held.
    dataPath += relative;
    // Engine paths use '\'. The root is a folder of the machine, so its case is kept.
    std::replace(dataPath.begin(), dataPath.end(), '/', '\\');
    MXFoldPathSteps(dataPath);
    if (dataPath.empty() || dataPath.back() != '\\')
        dataPath += '\\';
    m_strDataPath = dataPath;

    ReadNames(root, "codelib", m_astrCodeLibraries);
    ReadNames(root, "quillon_default_process", m_astrDefaultProcesses);
    ReadNames(root, "quillon_preview_process", m_astrPreviewProcesses);
    return true;
}
