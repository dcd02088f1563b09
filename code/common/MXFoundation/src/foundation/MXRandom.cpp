#include "Foundation/MXRandom.h"

#include "Foundation/MXSharedMemoryPtr.h"

namespace
{
MXSharedMemoryPtr<MXRandomGeneratorCRT>& GetProgramCell()
{
    static MXSharedMemoryPtr<MXRandomGeneratorCRT> s_Cell("MXRandomGeneratorCRT", "instance");
    return s_Cell;
}

// Created during static initialisation, before any thread could race for the first access.
const bool g_bProgramInstanceReady = (MXRandomGeneratorCRT::GetProgramInstance(), true);
} // namespace

MXRandomGeneratorCRT& MXRandomGeneratorCRT::GetProgramInstance()
{
    MXSharedMemoryPtr<MXRandomGeneratorCRT>& cell = GetProgramCell();
    if (!cell.Get())
        cell.Set(new MXRandomGeneratorCRT); // lives as long as the process, like every published object
    return *cell.Get();
}
