#include "projectdata/GHRagdollMeshs.h"

GHProjectData_RagdollMeshsTopLevel::~GHProjectData_RagdollMeshsTopLevel()
{
    for (GHProjectData_RagdollMesh_Ref* entry : m_apMeshs)
        delete entry;
    m_apMeshs.clear();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_RagdollMeshsTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_RagdollMeshsTopLevel::m_apMeshs, "m_apMeshs",
                             GHProjectData_RagdollMesh_Ref::GetReflectedDataType());
}
