/*
 * Cooks a raw mesh and its payload streams into one interleaved vertex array, one index array and
 * a list of triangle ranges, then serializes them. CookData picks the raw object and payload, and
 * BuildHandle checks the whole input before it allocates anything. The vertex declaration and the
 * loop that writes the vertices describe the same byte layout and must change together. Failures
 * leave a text in the cooker's error string and write nothing to the stream.
 */
#include "RenderGL/MXResourceCooker_Mesh.h"

#include "Foundation/MXStringFormat.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "RenderGL/MXProjectData_Core_Cooked_Mesh_GL.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXVertexBufferSource.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <cmath>
#include <cstring>
#include <memory>

// The handle is the record's one reflected member, so the serializer reaches all cooked data
// through it.
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Cooked_Mesh_GL, declaration)
{
    MX_MEMBER(declaration, m_pHandle);
}

// The record owns its handle: a handle given to it must not be deleted elsewhere or shared with
// another record.
MXProjectData_Core_Cooked_Mesh_GL::~MXProjectData_Core_Cooked_Mesh_GL()
{
    delete m_pHandle;
}

namespace
{
// Length given to a unit tangent whose w is negative; its squared length is then 3 instead of 1.
constexpr float kSqrt3 = 1.7320508f;
constexpr uint32_t kLargest16BitIndex = 0xFFFF;

// The raw object for a platform: the first entry with its key, else the last common one.
const MXProjectData_Core_Raw_Mesh* PickRawMesh(const MXResource& resource, const MXPlatformInfo* platform)
{
    const MXResource::tDataTable* table = resource.GetRawDataTable();
    if (!table)
        return nullptr;
    MXReflectedDataType* type = MXProjectData_Core_Raw_Mesh::GetReflectedDataType();
    const MXResource::tDataEntry* common = nullptr;
    for (const MXResource::tDataEntry* entry : table->m_apData)
    {
        // Entries without data or of another type are skipped, so a platform entry of the wrong
        // type falls back to the common one.
        if (!entry || !entry->m_pData || entry->m_pType != type)
            continue;
        if (platform && entry->m_pKey == platform)
            return static_cast<const MXProjectData_Core_Raw_Mesh*>(entry->m_pData);
        if (!entry->m_pKey)
            common = entry;
    }
    return common ? static_cast<const MXProjectData_Core_Raw_Mesh*>(common->m_pData) : nullptr;
}

// Copies bytes, so the target needs no float alignment. The caller must keep offset plus 4 bytes
// per value within the vertex stride.
void Put(uint8_t* vertex, uint32_t offset, const float* values, uint32_t count)
{
    std::memcpy(vertex + offset, values, count * sizeof(float));
}

// A stream the cooker reads must be empty or hold one element per vertex.
bool FitsVertices(size_t streamSize, size_t vertexCount, bool required)
{
    return streamSize == vertexCount || (!required && streamSize == 0);
}
} // namespace

MXResourceDescriptor* MXResourceCooker_Mesh::GetDescriptor() const
{
    return MXResourceDescriptor_Core_Mesh::GetInstance();
}

bool MXResourceCooker_Mesh::SupportsRenderApi(MXRenderApiInfo* renderApi)
{
    return renderApi && renderApi->m_strShortName == "ogl";
}

// Returns a new handle that the caller owns, or null with the reason in error. The position stream
// sets the vertex count that the other streams are measured against.
MXProjectData_Core_Cooked_MeshHandle*
MXResourceCooker_Mesh::BuildHandle(const char* name, const MXProjectData_Core_Raw_Mesh& raw,
                                   const MXProjectData_Core_Mesh_Payload& payload, std::string& error)
{
    const size_t vertexCount = payload.m_aPositionStream.size();
    const size_t indexCount = payload.m_aulIndices.size();
    const bool skinned = payload.IsSkinned();
    const MXArray<MXVector2>& uvs = payload.m_aUVStream[0];

    // Normals are required; uvs, tangents and bone indices may be absent altogether but not partly
    // filled, since the loop below indexes them by vertex. Bone weights are checked only for a
    // skinned mesh, the one case that reads them.
    if (!FitsVertices(payload.m_aNormalStream.size(), vertexCount, true) ||
        !FitsVertices(uvs.size(), vertexCount, false) ||
        !FitsVertices(payload.m_aTangentStream.size(), vertexCount, false) ||
        !FitsVertices(payload.m_aBoneIndexStream.size(), vertexCount, false) ||
        (skinned && payload.m_aBoneWeightStream.size() != vertexCount))
    {
        error = MXStringFormat("Mesh '%s' has %zu vertices, but its normal, uv, tangent or bone streams hold "
                               "%zu, %zu, %zu, %zu and %zu elements",
                               name, vertexCount, payload.m_aNormalStream.size(), uvs.size(),
                               payload.m_aTangentStream.size(), payload.m_aBoneIndexStream.size(),
                               payload.m_aBoneWeightStream.size());
        return nullptr;
    }
    // Keeps the vertex array's byte size within 32 bits. The skinned stride is used for both kinds
    // of mesh, so one limit covers either layout.
    if (vertexCount > UINT32_MAX / kSkinnedStride)
    {
        error = MXStringFormat("Mesh '%s' has too many vertices (%zu)", name, vertexCount);
        return nullptr;
    }
    uint32_t largestIndex = 0;
    for (uint32_t index : payload.m_aulIndices)
        largestIndex = std::max(largestIndex, index);
    // An empty index list passes, as its largest index of 0 names nothing. With indices but no
    // vertices even index 0 is refused.
    if (indexCount != 0 && largestIndex >= vertexCount)
    {
        error = MXStringFormat("Mesh '%s' has an index %u past its %zu vertices", name, largestIndex,
                               vertexCount);
        return nullptr;
    }
    for (size_t i = 0; i < raw.m_aSubMesh.size(); ++i)
    {
        const MXProjectData_Core_SubMesh& subMesh = raw.m_aSubMesh[i];
        // The 64-bit sum keeps a start near the 32-bit limit from wrapping below the index count.
        // A range may end exactly at the end of the list.
        if (uint64_t(subMesh.m_ulIndexRange_Start) + subMesh.m_ulIndexCount > indexCount)
        {
            error = MXStringFormat("Sub-mesh %zu of mesh '%s' (indices %u to %u) lies past its %zu indices",
                                   i, name, subMesh.m_ulIndexRange_Start,
                                   subMesh.m_ulIndexRange_Start + subMesh.m_ulIndexCount, indexCount);
            return nullptr;
        }
    }

    // Held by a unique pointer until the end, so an exception on the way frees the handle.
    auto handle = std::make_unique<MXProjectData_Core_Cooked_MeshHandle>();
    handle->m_strName = name;
    auto* declaration = new MXVertexBufferSource_tVertexDeclaration;
    handle->m_pDecl = declaration;
    const uint32_t stride = skinned ? kSkinnedStride : kStride;
    declaration->m_usVertexStride = static_cast<uint16_t>(stride);
    // Offsets are running sums of the field sizes: 16 bytes of position, 12 of normal, 8 of uv and
    // 12 of tangent end at 48. The Put calls below repeat these numbers, and the plain stride must
    // cover all 48 bytes.
    declaration->m_position = {0, VERTEX_FORMAT_FLOAT32x4};
    declaration->m_normal = {16, VERTEX_FORMAT_FLOAT32x3};
    declaration->m_uv[0] = {28, VERTEX_FORMAT_FLOAT32x2};
    declaration->m_tangent = {36, VERTEX_FORMAT_FLOAT32x3};
    if (skinned)
    {
        // Bone indices and weights travel as the last two uv sets, at 48 and 64, which makes a
        // skinned vertex end at byte 80.
        declaration->m_uv[6] = {48, VERTEX_FORMAT_FLOAT32x4};
        declaration->m_uv[7] = {64, VERTEX_FORMAT_FLOAT32x4};
    }

    handle->m_ulNumVertices = static_cast<uint32_t>(vertexCount);
    handle->m_ulNumIndices = static_cast<uint32_t>(indexCount);
    // 16 bits only when every index fits: choosing by the count alone would cut indices above 65535.
    const bool narrow = indexCount <= kLargest16BitIndex && largestIndex <= kLargest16BitIndex;
    // Three indices with a largest of 70000 take 4 bytes each, as 70000 cut to 16 bits would
    // become 4464. A list of more than 65535 indices takes 4 bytes too, however small its values
    // are.
    handle->m_ulIndexStride = narrow ? 2 : 4;

    handle->m_acIndexData.resize(indexCount * handle->m_ulIndexStride);
    uint8_t* indexBytes = handle->m_acIndexData.data();
    for (size_t i = 0; i < indexCount; ++i)
    {
        const uint32_t index = payload.m_aulIndices[i];
        if (narrow)
        {
            const uint16_t low = static_cast<uint16_t>(index);
            // Copied in the host's byte order, while the mesh binder reads indices as
            // little-endian.
            std::memcpy(indexBytes + i * 2, &low, 2);
        }
        else
            std::memcpy(indexBytes + i * 4, &index, 4);
    }

    handle->m_acVertexData.resize(vertexCount * stride); // zero-filled: absent streams stay zero
    uint8_t* vertices = handle->m_acVertexData.data();
    for (size_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* vertex = vertices + v * stride;
        const MXVector4& position = payload.m_aPositionStream[v];
        const float p[4] = {position.x, position.y, position.z, position.w};
        Put(vertex, 0, p, 4);
        // The normal's w is dropped; only three floats fit before the uv at 28.
        const MXVector4& normal = payload.m_aNormalStream[v];
        const float n[3] = {normal.x, normal.y, normal.z};
        Put(vertex, 16, n, 3);
        if (!uvs.empty())
        {
            const float uv[2] = {uvs[v].x, uvs[v].y};
            Put(vertex, 28, uv, 2);
        }
        if (!payload.m_aTangentStream.empty())
        {
            const MXVector4& tangent = payload.m_aTangentStream[v];
            // The declaration has no room for a fourth tangent component, so the sign of w is kept
            // in the length: (1, 0, 0) with w = -1 is stored as (1.7320508, 0, 0), and with w = 1
            // unchanged. A w of zero counts as positive.
            const float scale = tangent.w < 0.0f ? kSqrt3 : 1.0f;
            const float t[3] = {tangent.x * scale, tangent.y * scale, tangent.z * scale};
            Put(vertex, 36, t, 3);
        }
        if (skinned)
        {
            const MXVector4& bones = payload.m_aBoneIndexStream[v];
            const MXVector4& weights = payload.m_aBoneWeightStream[v];
            const float b[4] = {bones.x, bones.y, bones.z, bones.w};
            const float w[4] = {weights.x, weights.y, weights.z, weights.w};
            Put(vertex, 48, b, 4);
            Put(vertex, 64, w, 4);
        }
    }

    for (const MXProjectData_Core_SubMesh& subMesh : raw.m_aSubMesh)
    {
        MXProjectData_Core_Cooked_SubMeshInfo& info = handle->m_aSubmesh.emplace_back();
        info.m_ulIndexRange_Start = subMesh.m_ulIndexRange_Start;
        // Whole triangles only: 8 indices give 2 primitives and the last two indices are left out.
        info.m_ulPrimCount = subMesh.m_ulIndexCount / 3;
    }
    return handle.release();
}

// Writes to the stream only after every check has passed, so a failed cook leaves it untouched.
int32_t MXResourceCooker_Mesh::CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                                        MXRenderApiInfo* renderApi)
{
    m_strError.clear();
    if (!SupportsRenderApi(renderApi))
    {
        m_strError = "Cooked didn't support rendering API";
        return COOK_RENDER_API_UNSUPPORTED;
    }
    const MXProjectData_Core_Raw_Mesh* raw = resource ? PickRawMesh(*resource, platform) : nullptr;
    if (!raw)
    {
        m_strError = "No raw data was attached to resource";
        return COOK_FAILED;
    }
    const MXResource::tDataEntry* payloadEntry = resource->GetPayloadEntry();
    // The type must be checked before the cast below, as the entry's data is untyped.
    if (!payloadEntry || !payloadEntry->m_pData ||
        payloadEntry->m_pType != MXProjectData_Core_Mesh_Payload::GetReflectedDataType())
    {
        m_strError = "No payload data was attached to resource";
        return COOK_FAILED;
    }
    const auto& payload = *static_cast<const MXProjectData_Core_Mesh_Payload*>(payloadEntry->m_pData);
    MXProjectData_Core_Cooked_MeshHandle* handle =
        BuildHandle(resource->GetName().c_str(), *raw, payload, m_strError);
    if (!handle)
        return COOK_FAILED;

    MXProjectData_Core_Cooked_Mesh_GL record;
    // From here the record's destructor frees the handle, so there is no delete on any path below.
    record.m_pHandle = handle; // freed with the record
    MXReflectionInterface::GetInstance()->Serialize(
        out, &record, MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType(), nullptr, true);
    return COOK_OK;
}
