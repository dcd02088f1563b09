/*
 * Builds path nodes that each own a transform and, when MXGetGlobalInfoFlag is set, an editor
 * pawn. A node group keeps one transform and makes it the parent of its nodes' transforms, so that
 * they are placed relative to the group. A pawn only borrows from its node: its transform, mesh
 * slot, owner and callback all point back there, so the node has to outlive it.
 */
#include "projectdata/GHProjectData_PathNodes.h"

#include "Foundation/MXSharedMemoryPtr.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"

#include <utility>

namespace
{
MXProjectData_Core_Raw_RenderShapeMesh* GHPathNodeFindCube()
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* meshType =
        reflection ? reflection->FindDataType("MXProjectData_Core_Raw_RenderShapeMesh") : nullptr;
    return meshType ? static_cast<MXProjectData_Core_Raw_RenderShapeMesh*>(
                          reflection->FindXRefObjectByName("cube", meshType))
                    : nullptr;
}

void GHPathNodeParentChanged(MXReflectedDataType*, void* parent, const MXReflectedPrimitive*, void* object)
{
    auto* node = static_cast<GHProjectData_PathNode*>(object);
    // A node that loses its parent gets view mask 0, the value SetTransformForView also uses to
    // switch a pawn off. Gaining a parent leaves the mask as it is.
    if (!parent && node && node->GetEditorPawn())
        node->GetEditorPawn()->m_ulViewMask = 0;
}

void GHPathNodeDeletePawn(MXProjectData_Core_Raw_EditorPawn*& pawn)
{
    if (!pawn)
        return;
    // The transform is the node's: detach it so the pawn leaves it alone.
    pawn->m_pTransform = nullptr;
    delete std::exchange(pawn, nullptr);
}
} // namespace

GHProjectData_PathNode::GHProjectData_PathNode() : m_pTransform(new MXProjectData_Core_Raw_MXObjectTransform)
{
    CreateEditorPawn();
}

GHProjectData_PathNode::~GHProjectData_PathNode()
{
    // The pawn goes first because it still points at the node's transform and mesh slot.
    GHPathNodeDeletePawn(m_pEditorPawn);
    delete std::exchange(m_pTransform, nullptr);
}

void GHProjectData_PathNode::CreateEditorPawn()
{
    GHPathNodeDeletePawn(m_pEditorPawn);
    if (!MXGetGlobalInfoFlag())
        return;
    if (!m_pCubeMesh)
        m_pCubeMesh = GHPathNodeFindCube();
    m_pEditorPawn = new MXProjectData_Core_Raw_EditorPawn;
    m_pEditorPawn->m_pTransform = m_pTransform;
    // The pawn gets the address of m_pCubeMesh, not the mesh. If the cube wasn't found yet,
    // UpdateEditorPawn can fill the slot later, but the node must stay at one address while the
    // pawn lives.
    m_pEditorPawn->m_ppMesh = &m_pCubeMesh;
    m_pEditorPawn->m_pOwner = this;
    m_pEditorPawn->m_pOwnerType = GetReflectedDataType();
    m_pEditorPawn->m_pCallback = this;
}

void GHProjectData_PathNode::UpdateEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn)
{
    if (!pawn)
        return;
    if (pawn->m_ppMesh && !*pawn->m_ppMesh)
        *pawn->m_ppMesh = GHPathNodeFindCube();
    pawn->m_pTransform = m_pTransform;
    if (m_pTransform)
        m_pTransform->UpdateTransforms();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_PathNode, declaration)
{
    declaration.TypeAttribute<MXAttribute_Event_ParentChanged>(&GHPathNodeParentChanged);
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_pTransform).With<MXAttribute_HideVirtualNode>();
    MX_MEMBER(declaration, m_fSpeed).With<MXAttribute_CategoryName>("Speed");
}

GHProjectData_PathNodes::GHProjectData_PathNodes()
    : m_pTransform(new MXProjectData_Core_Raw_MXObjectTransform)
{
}

GHProjectData_PathNodes::~GHProjectData_PathNodes()
{
    for (GHProjectData_PathNode* node : m_apNodes)
        delete node;
    if (m_bOwnsTransform)
        delete std::exchange(m_pTransform, nullptr);
}

void GHProjectData_PathNodes::ParentNodes()
{
    for (GHProjectData_PathNode* node : m_apNodes)
    {
        if (!node || !node->m_pTransform)
            continue;
        node->m_pTransform->m_pParentTransform = m_pTransform;
        node->m_pTransform->UpdateTransforms();
    }
}

void GHProjectData_PathNodes::SetTransform(MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    if (m_bOwnsTransform)
    {
        delete std::exchange(m_pTransform, nullptr);
        m_bOwnsTransform = false;
    }
    m_pTransform = transform;
    // The nodes' transforms may still name the previous, possibly deleted, transform as parent
    // until this call points them at the new one.
    ParentNodes();
}

void GHProjectData_PathNodes::SetTransformForView(bool enabled, uint32_t viewIndex)
{
    ParentNodes();
    // Each view has one bit. The index wraps at 32, since shifting a 32-bit value by 32 or more is
    // undefined: view 33 gives bit 1, so mask 2.
    for (GHProjectData_PathNode* node : m_apNodes)
        if (node && node->GetEditorPawn())
            node->GetEditorPawn()->m_ulViewMask = enabled ? 1u << (viewIndex % 32u) : 0u;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_PathNodes, declaration)
{
    MX_MEMBER(declaration, m_pTransform).With<MXAttribute_HideVirtualNode>();
    MX_MEMBER(declaration, m_apNodes).With<MXAttribute_NoSorting>();
}
