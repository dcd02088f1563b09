/*
 * Packs the shading values of all loaded raw materials into one texture and writes each material's
 * entry index back into the material. Every update gathers the materials, rebuilds the table in a
 * scratch array, where equal materials share an entry, and uploads it whole. Indices are valid
 * only for the table they were built with, as a changed set of materials can renumber them.
 */
#include "Foundation/MXError.h"
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXRenderInterface.h"

#include <algorithm>
#include <cstring>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_LPP_Materials)

namespace
{
// Entry 0: what an unassigned or overflowing index reads.
constexpr MXRenderNodeHandler_LPP_Materials::tEntryKey kDefaultEntry = {{
    {{1.0f, 1.0f, 0.0f, 0.25f}},
    {{2.0f, 2.0f, 2.0f, 2.0f}},
    {{1.0f, 1.0f, 0.0f, 1.0f}},
}};
} // namespace

// Mixes the key byte by byte, taking bytes as signed, so 0xFF adds -1. It only picks a bucket:
// equality is decided by comparing the bytes, so a collision costs time and never merges two
// materials.
uint32_t MXRenderNodeHandler_LPP_Materials::HashEntry(const tEntryKey& key)
{
    const auto* bytes = reinterpret_cast<const int8_t*>(key.data());
    uint32_t h = 0;
    for (size_t i = 0; i < sizeof(tEntryKey); ++i)
        h = ((h >> 25) + static_cast<uint32_t>(static_cast<int32_t>(bytes[i]))) ^ (h * 65u);
    return h;
}

MXRenderNodeHandler_LPP_Materials::tEntryKey
MXRenderNodeHandler_LPP_Materials::MakeEntry(const MXProjectData_Core_Raw_Material& material)
{
    const MXProjectData_Core_Raw_Material_Params& props = material.m_props;
    // Colour bytes are brought to 0..1, while the ambient multiplier and rim parameters go in
    // unscaled. The layout must match kDefaultEntry.
    tEntryKey key{};
    key[0] = {{props.m_colMaterialAmbient[0] / 255.0f, props.m_colMaterialAmbient[1] / 255.0f,
               props.m_colMaterialAmbient[2] / 255.0f, props.m_fGlobalAmbientMultiplier}};
    key[1] = {{props.m_vRimParams.x, props.m_vRimParams.y, props.m_vRimParams.z, props.m_vRimParams.w}};
    key[2] = {{props.m_colRimlightColor[0] / 255.0f, props.m_colRimlightColor[1] / 255.0f,
               props.m_colRimlightColor[2] / 255.0f, props.m_colRimlightColor[3] / 255.0f}};
    return key;
}

uint32_t MXRenderNodeHandler_LPP_Materials::BuildTable(const std::vector<void*>& materials,
                                                       uint32_t ulTexelCapacity)
{
    // Only whole entries count: at three texels each, 256 texels hold 85 entries. kMaxEntries can
    // lower that further.
    const uint32_t capacity = std::min(ulTexelCapacity / kTexelsPerEntry, kMaxEntries);
    m_aScratch.clear();
    m_aScratch.reserve(ulTexelCapacity);
    // The buckets are emptied but stay in the map, so their memory is reused. Entries left over
    // would hand out indices of the previous table.
    for (auto& bucket : m_Buckets)
        bucket.second.clear();
    // Entry 0 goes in first and in no bucket, so a material with the same values still gets an
    // entry of its own.
    m_aScratch.insert(m_aScratch.end(), kDefaultEntry.begin(), kDefaultEntry.end());
    uint32_t next = 1;
    bool warned = false;
    for (void* object : materials)
    {
        auto* material = static_cast<MXProjectData_Core_Raw_Material*>(object);
        if (!material)
            continue;
        const tEntryKey key = MakeEntry(*material);
        std::vector<tBucketEntry>& bucket = m_Buckets[HashEntry(key)];
        auto found =
            std::find_if(bucket.begin(), bucket.end(),
                         [&](const tBucketEntry& entry)
                         { return std::memcmp(entry.m_Key.data(), key.data(), sizeof(tEntryKey)) == 0; });
        if (found != bucket.end())
        {
            material->m_iMaterialTableIndex = static_cast<int32_t>(found->m_ulIndex);
            continue;
        }
        // Tested after the search, so a material equal to a stored one keeps its proper index even
        // when the table is full.
        if (next >= capacity)
        {
            // Past the texture or the G-buffer byte: drawn with the default entry.
            if (!warned)
                MXWarning("Deferred material table is full (%u entries): material '%s' and later ones use "
                          "entry 0",
                          capacity, material->m_strName.c_str());
            warned = true;
            material->m_iMaterialTableIndex = 0;
            continue;
        }
        // The bucket, the scratch array and the counter advance together; entry n has to start at
        // n times the entry size.
        bucket.push_back({key, next});
        m_aScratch.insert(m_aScratch.end(), key.begin(), key.end());
        material->m_iMaterialTableIndex = static_cast<int32_t>(next);
        ++next;
    }
    return next;
}

void MXRenderNodeHandler_LPP_Materials::Init(MXRenderInterface*)
{
    m_pTable = PinTexture(m_pInput->m_pBufferTarget);
}

void MXRenderNodeHandler_LPP_Materials::OnTask_Update(MXRenderInterface*)
{
    if (!m_pTable)
        return;
    const uint32_t width = m_pTable->GetWidth();
    const uint32_t height = m_pTable->GetHeight();
    m_apMaterials.clear();
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        m_apMaterials, MXProjectData_Core_Raw_Material::GetReflectedDataType(), false);
    BuildTable(m_apMaterials, width * height);
    // Pads the array to the full texture, because the upload reads width times height texels
    // however few entries are in use.
    m_aScratch.resize(static_cast<size_t>(width) * height);
    m_pTable->UploadMipData(0, m_aScratch.data(), width * sizeof(tTexel), MXTextureSource::kKeepFormat);
}
