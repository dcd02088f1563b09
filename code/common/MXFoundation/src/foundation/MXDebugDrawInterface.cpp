/*
 * Hands out the debug draw implementation published in a shared cell, or a local stub while there
 * is none, so GetInterface does not return null.
 */
#include "Foundation/MXDebugDrawInterface.h"

#include "Foundation/MXSharedMemoryPtr.h"

namespace
{
MXSharedMemoryPtr<MXDebugDrawInterface>& GetCell()
{
    static MXSharedMemoryPtr<MXDebugDrawInterface> s_Cell(MXDebugDrawInterface::kCellTypeKey,
                                                          MXDebugDrawInterface::kCellGroupKey);
    return s_Cell;
}

// Bound during static initialisation, as every cell of the program is.
const bool g_bCellBound = (GetCell(), true);
} // namespace

MXDebugDrawInterface* MXDebugDrawInterface::GetInterface()
{
    if (MXDebugDrawInterface* published = GetCell().Get())
        return published;
    // A caller that keeps this pointer stays on the stub after a later Publish.
    static MXDebugDrawStub s_Stub;
    return &s_Stub;
}

void MXDebugDrawInterface::Publish(MXDebugDrawInterface* implementation)
{
    GetCell().Set(implementation);
}
