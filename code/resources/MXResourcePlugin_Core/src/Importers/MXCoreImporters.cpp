/*
 * Converts DDS files, texture arrays, font descriptions and interface movies from a stream into
 * raw resource objects, and supplies the XML reading helpers that importers share. Each
 * ConvertToRaw builds its result in a unique_ptr and releases it only at the end, so a failure
 * part-way frees everything and returns null. Texture importers hand the pixel levels back
 * separately through the payload argument, which is set only once all reads have succeeded. The
 * movie importer does not look into its data and has no failure path.
 */
#include "Importers/MXCoreImporters.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXIOStream.h"
#include "Importers/MXDDSReader.h"
#include "Importers/MXImportSource.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "ResourceSystem/MXResource.h"
#include "Toolbox/MXToolbox.h"

#include <cfloat>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
void ApplyHeader(MXProjectData_Core_Raw_Texture& texture, const tDDSHeader& header)
{
    // Leaves the depth alone, because its meaning depends on the caller: the number of faces for a
    // single DDS file, the number of layers for an array.
    texture.m_ulWidth = header.m_ulWidth;
    texture.m_ulHeight = header.m_ulHeight;
    texture.m_eFormat = MXGetDDSStoredFormat(header);
    texture.m_eDims = header.m_eDims;
}
} // namespace

std::vector<char> MXReadImportSource(MXIOStream* source)
{
    std::vector<char> text;
    const int64_t size = source ? source->GetSize() : 0;
    if (size > 0)
    {
        // Sized for the whole stream, then cut to what Read delivered: 60 bytes out of 100 leave
        // 60 characters. A failed read leaves none.
        text.resize(static_cast<std::size_t>(size));
        const int64_t got = source->Read(text.data(), static_cast<uint64_t>(size));
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    // The parser needs zero-terminated text. This also means the result is never empty, so a null
    // or empty source still gives a valid pointer to an empty string.
    text.push_back('\0');
    return text;
}

const char* MXImportAttribute(const rapidxml::xml_node<char>* node, const char* name)
{
    // Null means that the node or the attribute is missing, while an attribute that is present but
    // empty gives an empty string. The returned text belongs to the document and must not outlive
    // it or its buffer.
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

// --- DDS -------------------------------------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_DDS::GetDescriptor() const
{
    return MXResourceDescriptor_Core_Texture::GetInstance();
}

MXResourceDescriptor* MXResourceImporter_DDS_Scaleform::GetDescriptor() const
{
    return MXResourceDescriptor_Core_Texture_Scaleform::GetInstance();
}

void* MXResourceImporter_DDS::ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void*)
{
    tDDSHeader header;
    if (!MXReadDDSHeader(source, header))
        return nullptr;
    auto texture = std::make_unique<MXProjectData_Core_Raw_Texture>();
    texture->m_strName = resource ? resource->GetName() : std::string();
    ApplyHeader(*texture, header);
    // Each face counts as one slice, so a header with 6 faces gives a depth of 6 and 6 entries in
    // m_aLevels.
    texture->m_ulDepth = header.m_ulFaces;

    auto levels = std::make_unique<MXProjectData_Core_Raw_Texture_Payload>();
    levels->m_aLevels.resize(header.m_ulFaces);
    if (!MXReadDDSFaces(source, header, header.m_ulFaces, levels->m_aLevels.data()))
        return nullptr;
    // The last step before the return; after a failed read the caller's payload is still what it
    // was.
    payload = levels.release();
    return texture.release();
}

// --- Texture arrays -------------------------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_TexArray::GetDescriptor() const
{
    // The same descriptor as for a DDS file, since both importers produce a
    // MXProjectData_Core_Raw_Texture.
    return MXResourceDescriptor_Core_Texture::GetInstance();
}

void* MXResourceImporter_TexArray::ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source,
                                                void*)
{
    std::vector<char> text = MXReadImportSource(source);
    rapidxml::xml_document<char> document;
    const rapidxml::xml_node<char>* root =
        MXToolbox::ParseXml(document, text.data()) ? document.first_node() : nullptr;
    const std::string sourceName = source ? source->GetName() : std::string();
    if (!root)
    {
        MXWarning("Texture array %s has no root element", sourceName.c_str());
        return nullptr;
    }

    auto texture = std::make_unique<MXProjectData_Core_Raw_Texture>();
    texture->m_strName = resource ? resource->GetName() : std::string();
    auto levels = std::make_unique<MXProjectData_Core_Raw_Texture_Payload>();

    // Collected first because the number of layers sets the depth and the size of m_aLevels before
    // any file is opened.
    std::vector<const rapidxml::xml_node<char>*> layers;
    for (const rapidxml::xml_node<char>* layer = root->first_node("layer"); layer;
         layer = layer->next_sibling("layer"))
        layers.push_back(layer);
    texture->m_ulDepth = static_cast<uint32_t>(layers.size());
    levels->m_aLevels.resize(layers.size());

    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    uint32_t nextLevel = 0;
    for (const rapidxml::xml_node<char>* layer : layers)
    {
        // The text names a file below the texture folder; a rooted path or ".." would leave it.
        const std::string name(layer->value(), layer->value_size());
        const std::string path = "import\\common\\texture\\" + name;
        MXRefPtr<MXIOStream> file;
        if (!MXFileSystemInterface::IsOutsidePathAllowed(name))
            MXWarning("Texture-array layer '%s' of '%s' leaves the texture folder", name.c_str(),
                      texture->m_strName.c_str());
        else if (files)
            file = files->OpenFile(path.c_str(), MXFileSystemInterface::FLAG_ALL);
        // Also reached for a refused name and when there is no file system, as the stream is null
        // then too. Such a layer is passed over and the import goes on, whereas a file that opens
        // but cannot be read ends the whole import.
        if (!file)
        {
            MXWarning("Failed to load texture '%s' for texarray '%s'", path.c_str(),
                      texture->m_strName.c_str());
            continue;
        }

        tDDSHeader header;
        if (!MXReadDDSHeader(file.get(), header))
        {
            // The stream is closed on each way out of the loop body, here and after the faces are
            // read.
            file->Close();
            return nullptr;
        }
        ApplyHeader(*texture, header);
        // One face per layer, whatever the file holds.
        const bool read = MXReadDDSFaces(file.get(), header, 1, &levels->m_aLevels[nextLevel]);
        file->Close();
        if (!read)
            return nullptr;
        ++nextLevel;
    }
    payload = levels.release();
    return texture.release();
}

// --- Fonts ----------------------------------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_Font::GetDescriptor() const
{
    return MXResourceDescriptor_Core_Font::GetInstance();
}

void* MXResourceImporter_Font::ConvertToRaw(void*&, MXResource* resource, MXIOStream* source, void*)
{
    std::vector<char> text = MXReadImportSource(source);
    rapidxml::xml_document<char> document;
    const rapidxml::xml_node<char>* root =
        MXToolbox::ParseXml(document, text.data()) ? document.first_node() : nullptr;
    if (!root)
    {
        MXWarning("Empty debug font file!");
        return nullptr;
    }

    // A font description is outside data: a broken one is refused with a warning naming the source.
    const std::string sourceName = source ? source->GetName() : std::string();
    const rapidxml::xml_node<char>* common = root->first_node("common");
    const char* scaleWText = MXImportAttribute(common, "scaleW");
    const char* scaleHText = MXImportAttribute(common, "scaleH");
    const uint32_t scaleW = MXStringToUInt32(scaleWText);
    const uint32_t scaleH = MXStringToUInt32(scaleHText);
    const rapidxml::xml_node<char>* info = root->first_node("info");
    const rapidxml::xml_node<char>* pages = root->first_node("pages");
    const rapidxml::xml_node<char>* page = pages ? pages->first_node("page") : nullptr;
    const rapidxml::xml_node<char>* chars = root->first_node("chars");
    const char* countText = MXImportAttribute(chars, "count");
    // The checks run in order and the first that applies supplies the message. They come before
    // the font is created, so a refused description allocates nothing.
    const char* fault = nullptr;
    // Zero sizes must be refused here because the texture coordinates below are divided by them.
    if (!scaleWText || !scaleHText || scaleW == 0 || scaleH == 0)
        fault = "Bad font size";
    else if (!info)
        fault = "missing 'info' tag";
    else if (!page)
        fault = "No font page was present for debug font";
    else if (!countText || MXStringToUInt32(countText) == 0)
        fault = "No font characters were present";
    if (fault)
    {
        MXWarning("%s in font %s", fault, sourceName.c_str());
        return nullptr;
    }

    auto font = std::make_unique<MXProjectData_Core_Font>();
    font->m_ulFontSize = MXStringToUInt32(MXImportAttribute(info, "size"));
    if (const char* file = MXImportAttribute(page, "file"))
        font->m_strFontPage = file;

    MXProjectData_Core_Font_Character empty;
    // Minimum above maximum is an inverted box that contains no point. Characters the source does
    // not describe keep it, which sets them apart from described ones.
    empty.m_vUV.m_vMin = {FLT_MAX, FLT_MAX};
    empty.m_vUV.m_vMax = {-FLT_MAX, -FLT_MAX};
    // The table has a fixed length and is indexed by character id, so a lookup needs no search and
    // the order of the source does not matter.
    font->m_apCharacters.resize(MXProjectData_Core_Font::kCharacterCount);
    for (MXProjectData_Core_Font_Character& character : font->m_apCharacters)
        character = empty;

    // Absent integer attributes keep the previous character's values (0 before the first).
    uint32_t id = 0, advance = 0, pageIndex = 0, offsetX = 0, offsetY = 0;
    auto readInteger = [](const rapidxml::xml_node<char>* node, const char* name, uint32_t& value)
    {
        if (const char* text = MXImportAttribute(node, name))
            value = MXStringToUInt32(text);
    };
    auto readFloat = [](const rapidxml::xml_node<char>* node, const char* name)
    {
        // Unlike the integers, an absent number here is 0 and is not carried over from the
        // previous character.
        const char* text = MXImportAttribute(node, name);
        return text ? static_cast<float>(std::atof(text)) : 0.0f;
    };
    for (const rapidxml::xml_node<char>* node = chars->first_node("char"); node;
         node = node->next_sibling("char"))
    {
        readInteger(node, "id", id);
        // Keeps the index inside the table. It stands before the other reads, so a skipped
        // character does not change the advance, page or offsets that later ones may inherit; only
        // its id is carried on.
        if (id >= MXProjectData_Core_Font::kCharacterCount)
            continue;
        readInteger(node, "xadvance", advance);
        readInteger(node, "page", pageIndex);
        readInteger(node, "xoffset", offsetX);
        readInteger(node, "yoffset", offsetY);
        const float x = readFloat(node, "x"), y = readFloat(node, "y");
        const float width = readFloat(node, "width"), height = readFloat(node, "height");

        MXProjectData_Core_Font_Character& character = font->m_apCharacters[id];
        character.m_ulId = id;
        character.m_vPos = {x, y};
        character.m_vSize = {width, height};
        character.m_vOffset.x = static_cast<int32_t>(offsetX);
        character.m_vOffset.y = static_cast<int32_t>(offsetY);
        character.m_slAdvanceX = static_cast<int32_t>(advance);
        character.m_ulPage = pageIndex;
        // Pixel positions become fractions of the page: on a 256 wide page, x = 64 and width = 32
        // give 0.25 for the left edge and 96 / 256 = 0.375 for the right.
        character.m_vUV.m_vMin = {x / static_cast<float>(scaleW), y / static_cast<float>(scaleH)};
        character.m_vUV.m_vMax = {(x + width) / static_cast<float>(scaleW),
                                  (y + height) / static_cast<float>(scaleH)};
    }
    font->m_strName = resource ? resource->GetName() : std::string();
    return font.release();
}

// --- Interface movies -----------------------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_Interface::GetDescriptor() const
{
    return MXResourceDescriptor_Core_Interface::GetInstance();
}

void* MXResourceImporter_Interface::ConvertToRaw(void*&, MXResource* resource, MXIOStream* source, void*)
{
    // The bytes are copied as they are, without a check of their format. A null or empty source
    // still gives a movie, with an empty m_acBin, so a caller cannot take a non-null result as
    // proof of content.
    auto movie = std::make_unique<MXProjectData_Core_Raw_Interface>();
    movie->m_strName = resource ? resource->GetName() : std::string();
    const int64_t size = source ? source->GetSize() : 0;
    if (size > 0)
    {
        movie->m_acBin.resize(static_cast<std::size_t>(size));
        const int64_t got = source->Read(movie->m_acBin.data(), static_cast<uint64_t>(size));
        // Cuts the buffer to the bytes that arrived, so a short read leaves no zero-filled tail; a
        // failed one leaves it empty.
        movie->m_acBin.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return movie.release();
}
