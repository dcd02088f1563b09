// Cooked collision meshes are stored data: any bytes must be refused or read without a fault.
#include "MXPhysicsCookedMesh.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MXRefPtr<MXPhysicsCookedMesh> mesh = MXPhysicsCookedMesh::Create(std::span<const uint8_t>(data, size));
    if (mesh && mesh->GetShape())
    {
        btVector3 minimum, maximum;
        mesh->GetShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
    }
    return 0;
}
