// The ragdoll-mesh resource's root: the (mesh, physics collection, hero class) entries a ragdoll may take.
#pragma once

#include "Reflection/MXArray.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "codelib/GHReflection.h"

struct GHProjectData_RagdollMeshsTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_RagdollMeshsTopLevel)
    GHProjectData_RagdollMeshsTopLevel() = default;
    GHProjectData_RagdollMeshsTopLevel(const GHProjectData_RagdollMeshsTopLevel&) = delete;
    GHProjectData_RagdollMeshsTopLevel& operator=(const GHProjectData_RagdollMeshsTopLevel&) = delete;
    ~GHProjectData_RagdollMeshsTopLevel();

    // Owned: the entries are records, not cross-referenced, so nothing else can free them.
    MXArray<GHProjectData_RagdollMesh_Ref*> m_apMeshs;
};
