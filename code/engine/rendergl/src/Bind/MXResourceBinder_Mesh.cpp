/*
 * Turns a cooked mesh record into device buffers and links it to the resource's raw mesh, then
 * takes that link away on unbind. Binding waits for the final phase, checks the record's sizes,
 * indices and sub-mesh ranges, uploads both arrays and drops the CPU copies. The device pointer on
 * the handle marks an upload as done, so a later bind only renews the link. The size check has to
 * come before the index scan, which reads the index bytes without bounds of its own.
 */
#include "RenderGL/MXResourceBinder_Mesh.h"

#include "Foundation/MXError.h"
#include "RenderGL/MXProjectData_Core_Cooked_Mesh_GL.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXVertexBufferSource.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceContexts.h"

#include <cinttypes>

namespace
{
// The first entry without a key decides: if its type is not the raw mesh type the result is null,
// even when a later entry would match. Entries with a platform key are passed over.
MXProjectData_Core_Raw_Mesh* FindRawMesh(MXResource* resource)
{
    const MXResource::tDataTable* table = resource->GetRawDataTable();
    if (!table)
        return nullptr;
    for (const MXResource::tDataEntry* entry : table->m_apData)
        if (entry && !entry->m_pKey)
            return entry->m_pType == MXProjectData_Core_Raw_Mesh::GetReflectedDataType()
                       ? static_cast<MXProjectData_Core_Raw_Mesh*>(entry->m_pData)
                       : nullptr;
    return nullptr;
}

// The type comparison has to come before the cast, because the object arrives as a bare void
// pointer. The result may also be null when the record itself holds no handle, so callers need
// just one null test.
MXProjectData_Core_Cooked_MeshHandle* HandleOf(void* cookedObject, MXReflectedDataType* cookedType)
{
    if (!cookedObject || cookedType != MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType())
        return nullptr;
    return static_cast<MXProjectData_Core_Cooked_Mesh_GL*>(cookedObject)->m_pHandle;
}

// The cooked images are outside input: they must be as large as their counts say.
bool IsConsistent(const MXProjectData_Core_Cooked_MeshHandle& handle)
{
    // The declaration is tested before its stride is read. Zero counts are refused too, so an
    // empty mesh never reaches the device.
    if (!handle.m_pDecl || handle.m_pDecl->m_usVertexStride == 0 || handle.m_ulNumVertices == 0 ||
        handle.m_ulNumIndices == 0 || (handle.m_ulIndexStride != 2 && handle.m_ulIndexStride != 4))
        return false;
    // The products are taken in 64 bits so that large counts cannot wrap round to a small matching
    // size. With 100 vertices of stride 48 the vertex array must hold exactly 4800 bytes; a longer
    // one is refused as well.
    return handle.m_acVertexData.size() ==
               uint64_t(handle.m_ulNumVertices) * handle.m_pDecl->m_usVertexStride &&
           handle.m_acIndexData.size() == uint64_t(handle.m_ulNumIndices) * handle.m_ulIndexStride;
}

// The first index that names no vertex, or -1; little-endian 16- or 32-bit indices.
int64_t FirstIndexPastVertices(const MXProjectData_Core_Cooked_MeshHandle& handle)
{
    const uint8_t* bytes = handle.m_acIndexData.data();
    for (uint32_t i = 0; i < handle.m_ulNumIndices; ++i)
    {
        const uint8_t* at = bytes + uint64_t(i) * handle.m_ulIndexStride;
        // Built byte by byte, so neither the host's byte order nor alignment matters: bytes 34 12
        // give 0x1234.
        uint32_t value = uint32_t(at[0]) | uint32_t(at[1]) << 8;
        if (handle.m_ulIndexStride == 4)
            value |= uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        if (value >= handle.m_ulNumVertices)
            return i;
    }
    return -1;
}

// The first sub-mesh whose triangles run past the index list, or -1.
int64_t FirstSubMeshPastIndices(const MXProjectData_Core_Cooked_MeshHandle& handle)
{
    for (uint32_t i = 0; i < handle.m_aSubmesh.size(); ++i)
    {
        const MXProjectData_Core_Cooked_SubMeshInfo& subMesh = handle.m_aSubmesh[i];
        // Widened before the multiplication: 1431655766 triangles times 3 would wrap to 2 in 32
        // bits and pass. A range that ends exactly at the index count is fine, such as start 30
        // with 2 triangles in a list of 36.
        if (uint64_t(subMesh.m_ulIndexRange_Start) + uint64_t(subMesh.m_ulPrimCount) * 3 >
            handle.m_ulNumIndices)
            return i;
    }
    return -1;
}

// Draws read the device without bounds: every index and every sub-mesh range must lie inside the mesh.
bool CheckRanges(const MXProjectData_Core_Cooked_MeshHandle& handle, const char* name)
{
    if (const int64_t index = FirstIndexPastVertices(handle); index >= 0)
    {
        MXWarning("Cooked mesh %s: index %" PRId64 " names a vertex past its %u vertices.", name, index,
                  handle.m_ulNumVertices);
        return false;
    }
    if (const int64_t subMesh = FirstSubMeshPastIndices(handle); subMesh >= 0)
    {
        MXWarning("Cooked mesh %s: sub-mesh %" PRId64 " runs past its %u indices.", name, subMesh,
                  handle.m_ulNumIndices);
        return false;
    }
    return true;
}
} // namespace

MXResourceBinder_Mesh::MXResourceBinder_Mesh(tInterfaceSource interfaceSource)
    : m_InterfaceSource(std::move(interfaceSource))
{
}

int32_t MXResourceBinder_Mesh::BindData(MXResource* resource, int32_t phase, void* cookedObject,
                                        MXReflectedDataType* cookedType)
{
    // Device buffers are made where the GL context is.
    if (phase == PHASE_LOAD_INITIAL_OFFTHREAD)
        return PHASE_LOAD_FINAL_MAINTHREAD;

    const char* name = resource->GetName().c_str();
    MXProjectData_Core_Cooked_MeshHandle* handle = HandleOf(cookedObject, cookedType);
    if (!handle)
    {
        MXWarning("Couldn't find cooked data for %s.", name);
        return kStateFailed;
    }
    // Runs once per handle. The arrays are emptied below while the counts stay, so checking an
    // uploaded handle again would fail.
    if (!handle->m_pDevice)
    {
        if (!IsConsistent(*handle))
        {
            MXWarning("Cooked mesh %s does not match its vertex and index counts.", name);
            return kStateFailed;
        }
        if (!CheckRanges(*handle, name))
            return kStateFailed;
        MXRenderInterface* renderInterface = m_InterfaceSource ? m_InterfaceSource() : nullptr;
        if (!renderInterface)
        {
            MXWarning("No render interface to bind mesh %s to.", name);
            return kStateFailed;
        }
        MXVertexBufferSource* vertices = renderInterface->CreateVertexBuffer(
            *handle->m_pDecl, handle->m_ulNumVertices, handle->m_acVertexData.data(), true, name, 1);
        MXIndexBufferSource* indices = renderInterface->CreateIndexBuffer(
            handle->m_ulNumIndices, handle->m_ulIndexStride, handle->m_acIndexData.data(), true, name, 1, 0);
        handle->m_pDevice = new MXCookedMeshDevice(vertices, indices, handle->m_aSubmesh);
        // Assigning a fresh array replaces the CPU copy now that the buffers have been created
        // from it.
        handle->m_acVertexData = MXArray<uint8_t>();
        handle->m_acIndexData = MXArray<uint8_t>();
    }

    MXProjectData_Core_Raw_Mesh* raw = FindRawMesh(resource);
    if (!raw)
    {
        MXWarning("Couldn't find Raw data for %s. This is likely due to someone renaming files in P4", name);
        return kStateFailed;
    }
    raw->SetCookedMesh(handle);
    return kStateBound;
}

int32_t MXResourceBinder_Mesh::UnbindData(MXResource* resource, int32_t, void* cookedObject,
                                          MXReflectedDataType* cookedType)
{
    // The cooked record is destroyed after this: the raw mesh must not keep pointing at it.
    MXProjectData_Core_Cooked_MeshHandle* handle = HandleOf(cookedObject, cookedType);
    MXProjectData_Core_Raw_Mesh* raw = FindRawMesh(resource);
    // With a known handle, the link is cleared only if it still points there, so a newer cooked
    // mesh stays in place. Without one, whatever is linked is cleared.
    if (raw && (!handle || raw->GetCookedMesh() == handle))
        raw->SetCookedMesh(nullptr);
    return kStateUnbound;
}
