/*
 * Keeps the collision data that bodies and triggers share: heightfields, cooked meshes registered
 * from bytes, and meshes cooked on demand from render geometry. A request for a render mesh looks
 * in the cache, waits for the geometry if need be, gathers the chosen sub-meshes, cooks them to
 * bytes and loads those through MXPhysicsCookedMesh::Create. Heightfields count their users and
 * cannot be released while in use. Lookups return borrowed pointers, while the containers here
 * hold the ownership.
 */
#include "MXPhysicsDataBullet.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <chrono>
#include <cstdio>

struct MXPhysicsDataBullet::tHeightfield
{
    // Bullet's shape reads these samples in place, so the vector must not be resized while the
    // shape exists. Declared before the shape, it is also destroyed after it.
    std::vector<float> m_afHeights;
    std::unique_ptr<btHeightfieldTerrainShape> m_pShape;
    // Shapes using it; such a heightfield cannot be released.
    int32_t m_iUseCount = 0;
};

// Constructor and destructor are defined here because tHeightfield is complete only in this file,
// and the vector of unique pointers needs the full type.
MXPhysicsDataBullet::MXPhysicsDataBullet() = default;
MXPhysicsDataBullet::~MXPhysicsDataBullet() = default;

uint32_t MXPhysicsDataBullet::CreatePhysicsHeightfield(const tPhysicsHeightfieldSource& source)
{
    // No height samples come with the source: the field is flat until samples have a source.
    const uint32_t rows = std::max<uint32_t>(source.m_ulRows, 2);
    // Two samples a side are the least that form a cell, so a source with 0 or 1 gets 2.
    const uint32_t columns = std::max<uint32_t>(source.m_ulColumns, 2);
    // Both tests are needed: 8192 x 8192 passes the limit per side but has four times the samples
    // allowed, while 4096 x 4096 is exactly 2^24 and passes. The product is taken in 64 bits so
    // that large inputs cannot wrap past the test.
    if (rows > kMaxHeightfieldSide || columns > kMaxHeightfieldSide ||
        uint64_t(rows) * columns > kMaxHeightfieldSamples)
    {
        MXWarning(
            "A heightfield of %u x %u samples is beyond the bounds (%u a side, %u in all); it is not made",
            rows, columns, kMaxHeightfieldSide, static_cast<uint32_t>(kMaxHeightfieldSamples));
        return kNoHeightfield;
    }
    auto field = std::make_unique<tHeightfield>();
    field->m_afHeights.assign(size_t(rows) * columns, 0.0f);
    // Height runs along local Z (up axis 2). Bullet centres the shape on the middle of the height
    // range, so -0.5 to 0.5 keeps height 0 at local 0 and gives the flat field bounds with some
    // thickness.
    field->m_pShape = std::make_unique<btHeightfieldTerrainShape>(
        static_cast<int>(columns), static_cast<int>(rows), field->m_afHeights.data(), 1.0f, -0.5f, 0.5f, 2,
        PHY_FLOAT, false);
    // An id is an index into the list. The id released last is handed out first, so an id means
    // nothing to its former holder once it has been released.
    if (!m_aulFreeHeightfieldIds.empty())
    {
        const uint32_t id = m_aulFreeHeightfieldIds.back();
        m_aulFreeHeightfieldIds.pop_back();
        m_apHeightfields[id] = std::move(field);
        return id;
    }
    m_apHeightfields.push_back(std::move(field));
    return static_cast<uint32_t>(m_apHeightfields.size() - 1);
}

// Also covers kNoHeightfield, which fails the range test and shows up as -1 in the warning.
btHeightfieldTerrainShape* MXPhysicsDataBullet::GetPhysicsHeightfield(uint32_t id)
{
    if (id >= m_apHeightfields.size() || !m_apHeightfields[id])
    {
        MXWarning("Heightfield ID %i wasn't present in the list!", static_cast<int32_t>(id));
        return nullptr;
    }
    return m_apHeightfields[id]->m_pShape.get();
}

// Counts a use only on success, so a null answer must not be paired with UnusePhysicsHeightfield.
btHeightfieldTerrainShape* MXPhysicsDataBullet::AcquirePhysicsHeightfield(uint32_t id)
{
    btHeightfieldTerrainShape* shape = GetPhysicsHeightfield(id);
    if (shape)
        ++m_apHeightfields[id]->m_iUseCount;
    return shape;
}

void MXPhysicsDataBullet::UnusePhysicsHeightfield(uint32_t id)
{
    if (id >= m_apHeightfields.size() || !m_apHeightfields[id] || m_apHeightfields[id]->m_iUseCount <= 0)
        MXFatal("Heightfield %u was given back more often than it was taken", id);
    --m_apHeightfields[id]->m_iUseCount;
}

bool MXPhysicsDataBullet::ReleasePhysicsHeightfield(uint32_t id)
{
    if (id >= m_apHeightfields.size() || !m_apHeightfields[id])
    {
        MXWarning("Heightfield ID %i wasn't present in the list!", static_cast<int32_t>(id));
        return false;
    }
    if (m_apHeightfields[id]->m_iUseCount != 0)
    {
        MXWarning("Heightfield had a ref count of %i", m_apHeightfields[id]->m_iUseCount);
        return false;
    }
    // The emptied slot stays in the list, so other ids keep their meaning. A second release of the
    // same id finds it empty and stops above, which keeps the id from entering the free list
    // twice.
    m_apHeightfields[id].reset();
    m_aulFreeHeightfieldIds.push_back(id);
    return true;
}

// The bytes are decoded into the mesh's own arrays, so the caller may drop its buffer afterwards.
// Ids start at 1, which leaves 0 to mean no id; data that does not validate gives 0xFFFFFFFF and
// uses up no id.
uint32_t MXPhysicsDataBullet::RegisterCookedMesh(const void* data, uint32_t size)
{
    if (!data)
        MXFatal("No data");
    MXRefPtr<MXPhysicsCookedMesh> mesh =
        MXPhysicsCookedMesh::Create(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size));
    if (!mesh)
        return 0xFFFFFFFF;
    const uint32_t id = m_ulNextMeshId++;
    m_RegisteredMeshes.emplace(id, std::move(mesh));
    return id;
}

bool MXPhysicsDataBullet::ReleaseCookedMesh(uint32_t id)
{
    if (id == 0)
        MXFatal("No id");
    // Drops the registry's reference only; a mesh that is also held through another MXRefPtr lives
    // on.
    if (m_RegisteredMeshes.erase(id) == 0)
    {
        MXWarning("Cooked mesh id %u is not registered", id);
        return false;
    }
    return true;
}

MXPhysicsCookedMesh* MXPhysicsDataBullet::GetRegisteredCookedMesh(uint32_t id)
{
    auto it = m_RegisteredMeshes.find(id);
    return it == m_RegisteredMeshes.end() ? nullptr : it->second.get();
}

// Blocks the calling thread and drives the load itself through UpdateLoading. Null means the
// request was refused, the load failed or the time ran out.
const tPhysicsMeshGeometry* MXPhysicsDataBullet::WaitForGeometry(MXPhysicsMeshSource* mesh, bool announce)
{
    if (const tPhysicsMeshGeometry* geometry = mesh->GetGeometry())
        return geometry;
    if (!mesh->RequestGeometry())
        return nullptr;
    if (announce && !mesh->GetGeometry())
        std::printf("Load Mesh: %s \n", mesh->GetName());
    // Bounded: a load that fails or never ends gives no shape rather than a hung thread.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kGeometryWaitSeconds);
    while (!mesh->GetGeometry())
    {
        if (!mesh->UpdateLoading())
        {
            MXWarning("Loading the geometry of mesh '%s' failed", mesh->GetName());
            return nullptr;
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            MXWarning("Gave up waiting for the geometry of mesh '%s'", mesh->GetName());
            return nullptr;
        }
    }
    return mesh->GetGeometry();
}

MXPhysicsCookedMesh* MXPhysicsDataBullet::GetCookedTriangleMesh(MXPhysicsMeshSource* mesh,
                                                                uint64_t subMeshMask)
{
    return GetCooked(m_TriangleCache, mesh, subMeshMask, false);
}

MXPhysicsCookedMesh* MXPhysicsDataBullet::GetCookedConvexMesh(MXPhysicsMeshSource* mesh, uint64_t subMeshMask)
{
    return GetCooked(m_ConvexCache, mesh, subMeshMask, true);
}

// The returned pointer is owned by the cache. Failures once the geometry is there are stored as
// null, so later calls return null at once without repeating the warning. A failed wait is not
// stored, so the next call tries to load again.
MXPhysicsCookedMesh* MXPhysicsDataBullet::GetCooked(std::map<tCacheKey, MXRefPtr<MXPhysicsCookedMesh>>& cache,
                                                    MXPhysicsMeshSource* mesh, uint64_t subMeshMask,
                                                    bool convex)
{
    if (!mesh)
        return nullptr;
    const tCacheKey key(mesh->GetGuid(), subMeshMask);
    if (auto it = cache.find(key); it != cache.end())
        return it->second.get();
    const tPhysicsMeshGeometry* geometry = WaitForGeometry(mesh, !convex);
    if (!geometry)
        return nullptr;

    // Positions come as four floats each, of which the fourth is ignored.
    const size_t vertexCount = geometry->m_afPositions.size() / 4;
    if (geometry->m_afPositions.size() % 4 != 0)
    {
        MXWarning("Mesh '%s' has a broken position stream", mesh->GetName());
        cache.emplace(key, nullptr);
        return nullptr;
    }
    std::vector<MXVector3> vertices(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        vertices[i] = {geometry->m_afPositions[i * 4], geometry->m_afPositions[i * 4 + 1],
                       geometry->m_afPositions[i * 4 + 2]};

    // The selected index ranges, each checked against the index list.
    std::vector<uint32_t> indices;
    const bool whole = subMeshMask == ~0ull;
    if (whole)
        indices.assign(geometry->m_aulIndices.begin(), geometry->m_aulIndices.end());
    else
    {
        indices.reserve(1024);
        for (size_t i = 0; i < geometry->m_aSubMeshes.size(); ++i)
        {
            // Sub-meshes 64 apart share a bit: bit 6 selects 6, 70 and so on.
            if (((subMeshMask >> (i % 64)) & 1u) == 0)
                continue;
            const tPhysicsSubMeshRange& range = geometry->m_aSubMeshes[i];
            // Added in 64 bits, because a start of 0xFFFFFFFF with a count of 3 would wrap to 2
            // and pass. Counts divisible by 3 keep the triangles intact when several ranges are
            // joined.
            if (uint64_t(range.m_ulIndexRange_Start) + range.m_ulIndexCount > geometry->m_aulIndices.size() ||
                range.m_ulIndexCount % 3 != 0)
            {
                MXWarning("Sub-mesh %u of mesh '%s' lies outside its index list", static_cast<uint32_t>(i),
                          mesh->GetName());
                cache.emplace(key, nullptr);
                return nullptr;
            }
            indices.insert(indices.end(), geometry->m_aulIndices.begin() + range.m_ulIndexRange_Start,
                           geometry->m_aulIndices.begin() + range.m_ulIndexRange_Start +
                               range.m_ulIndexCount);
        }
    }

    // A mask that selects nothing leaves the list empty; the cook then refuses it and the null is
    // cached.
    std::vector<uint8_t> cooked;
    bool ok;
    if (convex)
    {
        std::vector<MXVector3> points;
        if (whole)
            points = vertices;
        else
        {
            points.reserve(indices.size());
            for (uint32_t index : indices)
            {
                // Checked here because CookConvex sees only points; CookTriangles tests its
                // indices itself.
                if (index >= vertexCount)
                {
                    MXWarning("Index %u of mesh '%s' is beyond its %u vertices", index, mesh->GetName(),
                              static_cast<uint32_t>(vertexCount));
                    cache.emplace(key, nullptr);
                    return nullptr;
                }
                points.push_back(vertices[index]);
            }
        }
        ok = MXPhysicsCookedMesh::CookConvex(points, cooked);
    }
    else
    {
        // Whole triangles only.
        indices.resize(indices.size() / 3 * 3);
        // The full vertex list goes in even for a few sub-meshes, as the indices count into it.
        ok = MXPhysicsCookedMesh::CookTriangles(vertices, indices, cooked);
    }
    MXRefPtr<MXPhysicsCookedMesh> result = ok ? MXPhysicsCookedMesh::Create(cooked) : nullptr;
    // Taken before the move, which empties result.
    MXPhysicsCookedMesh* pointer = result.get();
    cache.emplace(key, std::move(result));
    return pointer;
}

MXRefPtr<MXPhysicsCookedMesh>
MXPhysicsDataBullet::CookConvexMeshFromPoints(const std::vector<MXVector3>& points)
{
    std::vector<uint8_t> cooked;
    if (!MXPhysicsCookedMesh::CookConvex(points, cooked))
        return nullptr;
    return MXPhysicsCookedMesh::Create(cooked);
}
