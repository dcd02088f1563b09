// The raw data of a physics collection: the XML bytes it was imported from (followed by one zero byte)
// and, while its cooked form is bound, the run data a ragdoll builds from.
#pragma once

#include "Physics/MXPhysicsRagdoll.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <string>

class MXProjectData_Core_Raw_PhysicsCollection
    : public MXXRefObject<MXProjectData_Core_Raw_PhysicsCollection>,
      public MXPhysicsCollectionSource
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_PhysicsCollection)

    MXGuid GetGuid() const override { return m_XRefGUID; }
    const MXPhysicsCollectionRunData* GetRunData() const override { return m_pRunData; }

    std::string m_strName;
    MXArray<uint8_t> m_acData;
    MXPhysicsCollectionRunData* m_pRunData = nullptr; // not owned: the binder's
};
