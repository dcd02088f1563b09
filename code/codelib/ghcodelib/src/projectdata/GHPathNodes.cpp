/*
 * Keeps a path as a list of nodes, each with a transform of its own, under one transform for the
 * whole path. The path deletes its nodes, and deletes its own transform only while
 * m_bOwnsTransform is set. SetTransform swaps in a transform from outside and makes it the parent
 * of the nodes' transforms.
 */
#include "projectdata/GHPathNodes.h"

#include "Geometry/MXTransformSpace.h"
#include "Reflection/MXAttributes.h"

GHProjectData_PathNode::GHProjectData_PathNode() : m_pTransform(new MXProjectData_Core_Raw_MXObjectTransform)
{
}

GHProjectData_PathNode::~GHProjectData_PathNode()
{
    delete m_pTransform;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_PathNode, declaration)
{
    // Only the content editor moves nodes between parents, and the game shows no editor pawn to hide.
    declaration.TypeAttribute<MXAttribute_Event_ParentChanged>(
        [](MXReflectedDataType*, void*, const MXReflectedPrimitive*, void*) {});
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
    // SetTransform clears the flag, so a transform handed in from outside is left to its giver.
    if (m_bOwnsTransform)
        delete m_pTransform;
}

void GHProjectData_PathNodes::SetTransform(MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // The comparison keeps a call with the present transform from freeing the object that is
    // stored again below.
    if (m_bOwnsTransform && m_pTransform != transform)
        delete m_pTransform;
    m_pTransform = transform;
    m_bOwnsTransform = false;
    for (GHProjectData_PathNode* node : m_apNodes)
    {
        if (!node || !node->m_pTransform)
            continue;
        // The parent is set first so that the update runs with the new one in place.
        node->m_pTransform->m_pParentTransform = transform;
        node->m_pTransform->UpdateTransforms();
    }
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_PathNodes, declaration)
{
    MX_MEMBER(declaration, m_pTransform).With<MXAttribute_HideVirtualNode>();
    declaration
        .PointerArray(&GHProjectData_PathNodes::m_apNodes, "m_apNodes",
                      GHTypeByName("GHProjectData_PathNode"))
        .With<MXAttribute_NoSorting>();
}
