#include "projectdata/GHRagdollMeshs.h"

#include "ProjectData/MXProjectDataHelpers.h"

GHProjectData_RagdollMeshsTopLevel::~GHProjectData_RagdollMeshsTopLevel()
{
    MXDeleteAllAndClear(m_apMeshs);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_RagdollMeshsTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_RagdollMeshsTopLevel::m_apMeshs, "m_apMeshs",
                             GHProjectData_RagdollMesh_Ref::GetReflectedDataType());
}
