#include "world/MXWorldImpl.h"

MXWorldImpl::MXWorldImpl(MXProjectData_Core_Raw_ActorWorld* worldData,
                         const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>*)
    : m_pWorldData(worldData)
{
}
