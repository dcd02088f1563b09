// The cooked part of a mesh for the GL render API: a record that owns the cooked mesh handle.
#pragma once

#include "Reflection/MXReflectedDataType.h"

class MXProjectData_Core_Cooked_MeshHandle;

class MXProjectData_Core_Cooked_Mesh_GL
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_Mesh_GL)

    MXProjectData_Core_Cooked_Mesh_GL() = default;
    ~MXProjectData_Core_Cooked_Mesh_GL();
    MXProjectData_Core_Cooked_Mesh_GL(const MXProjectData_Core_Cooked_Mesh_GL&) = delete;
    MXProjectData_Core_Cooked_Mesh_GL& operator=(const MXProjectData_Core_Cooked_Mesh_GL&) = delete;

    MXProjectData_Core_Cooked_MeshHandle* m_pHandle = nullptr; // owned
};
