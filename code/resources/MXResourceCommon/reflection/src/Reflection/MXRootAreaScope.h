// Records the reflection system keeps (container entries, pending references, post-loads) belong to the
// root memory area, whatever area the calling code runs under.
#pragma once

#include "MemoryManager/MXMemoryManager.h"

class MXRootAreaScope
{
public:
    MXRootAreaScope() : m_Override(MXMemoryManager::ALLOC_CPU, MXMemoryManager::kRootArea) {}

private:
    MXMemoryManager::AreaOverride m_Override;
};
