/*
 * Describes two ragdoll data types to the reflection system: an entry that points to a mesh,
 * physics data and a hero class, and the top-level record that holds the list of such entries. The
 * entry's three pointers are marked as cross references, so they name records kept elsewhere,
 * whereas the top level deletes its entries. Declaring the list asks for the entry's reflected
 * type.
 */
#include "projectdata/GHRagdollMeshs.h"

#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "ProjectData/MXProjectDataHelpers.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"

GHProjectData_RagdollMeshsTopLevel::~GHProjectData_RagdollMeshsTopLevel()
{
    MXDeleteAllAndClear(m_apMeshs);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_RagdollMesh_Ref, declaration)
{
    using tClass = GHProjectData_RagdollMesh_Ref;
    // The render library declares its shapes before any game type.
    MXReflectedDataType* mesh =
        MXReflectionInterface::GetInstance()->FindDataType("MXProjectData_Core_Raw_RenderShapeMesh");
    // A type that is already registered is used directly; otherwise a forward declaration stands
    // for it by name, so the member can be declared in either order of registration.
    declaration
        .Pointer(&tClass::m_pMesh, "m_pMesh",
                 mesh ? mesh : MXForwardDeclareReflectedDataType("MXProjectData_Core_Raw_RenderShapeMesh"))
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0)
        .With<MXAttribute_DisplayNameFromMember>("Mesh: %s");
    MX_MEMBER(declaration, m_pPhysics)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0)
        .With<MXAttribute_DisplayNameFromMember>("Physics: %s");
    // Named, not declared here: the hero class keeps its own place in the type list.
    MXReflectedDataType* heroClass =
        MXReflectionInterface::GetInstance()->FindDataType("GHProjectData_HeroClass");
    declaration
        .Pointer(&tClass::m_pHeroClass, "m_pHeroClass",
                 heroClass ? heroClass : MXForwardDeclareReflectedDataType("GHProjectData_HeroClass"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_RagdollMeshsTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_RagdollMeshsTopLevel::m_apMeshs, "m_apMeshs",
                             GHProjectData_RagdollMesh_Ref::GetReflectedDataType());
}
