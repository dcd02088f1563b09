/*
 * Gives the attribute classes their runtime type information and checks that this information is
 * in place. The macros tie each class to its parent type, and InitializeReferences later walks a
 * table of the same classes, reporting through MXFatal the ones whose type cell is still empty.
 * The three event attributes store a callback and report a null one when they are constructed, not
 * when the event fires. The icon attribute picks between a callback and a fixed name each time it
 * is asked.
 */
#include "Reflection/MXAttributes.h"

#include "Foundation/MXError.h"
#include "Reflection/MXNativeAction.h"
#include "TypeManager/MXTypeManager.h"

#include <utility>

// The second argument is the parent type, so it has to match the C++ base class. MXAttribute and
// MXAttribute_ConstructorBase use the abstract form; the two Ctor attributes hang below the
// latter, while the others derive from MXAttribute directly. A class added here also needs a row
// in the table of InitializeReferences, otherwise its registration goes unchecked.
MX_IMPLEMENT_ABSTRACT_TYPE(MXAttribute, MXTypedObject)
MX_IMPLEMENT_TYPE(MXAttribute_ReadOnly, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_NoSerialize, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_NoSorting, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_SkipVirtualNode, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_NoSkipVirtualNode, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_DisplayName, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_DisplayNameFromMember, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_CategoryName, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_Description, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_HideInPropertyGrid, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_HideVirtualNode, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_XRefKey, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_XRef, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_MemberDataNotOwned, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_ColumnDropDownEditor, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_FixedMember, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_FixedContainer, MXAttribute)
MX_IMPLEMENT_ABSTRACT_TYPE(MXAttribute_ConstructorBase, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_CtorByTypeInheritance, MXAttribute_ConstructorBase)
MX_IMPLEMENT_TYPE(MXAttribute_CtorByContext, MXAttribute_ConstructorBase)
MX_IMPLEMENT_TYPE(MXAttribute_Event_ParentChanged, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_Event_ParentHierarchyChanged, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttributeEventArgs_DragDrop, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_Event_AfterDragDrop, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_SetFromResourceName, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_SetResourceHandle, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_SetPayloadHandle, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_NativeAction, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_MultilineTextboxEditor, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_Network, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_SparseNetwork, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_Editor, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_XRef_ResolveLaterOnFail, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_DisplayNameFromDelegate, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_StaticFlag, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_TreeCheckbox, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_Icon, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_InvalidateRenderPipeline, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_DirtyMaskMember, MXAttribute)
MX_IMPLEMENT_TYPE(MXAttribute_NoParticialUpdateCheck, MXAttribute)

// --- Editor callbacks ----------------------------------------------------------------------------------

MXAttribute_Event_ParentChanged::MXAttribute_Event_ParentChanged(tCallback callback) : m_pfnCallback(callback)
{
    // The pointer is already stored by the initialiser list when this test runs, so the test
    // reports a null callback but does not replace it with a default.
    if (!callback)
        MXFatal("The attribute requires a valid function delegate to be passed to the constructor.");
}

// Applies the same rule as the parent-changed attribute: the callback is mandatory, and a null one
// is reported while the attribute is being built, close to the declaration that passed it.
MXAttribute_Event_ParentHierarchyChanged::MXAttribute_Event_ParentHierarchyChanged(tCallback callback)
    : m_pfnCallback(callback)
{
    if (!callback)
        MXFatal("The attribute requires a valid function delegate to be passed to the constructor.");
}

// Takes its callback under the same condition as the two parent events above; there is no form of
// this event attribute without a function.
MXAttribute_Event_AfterDragDrop::MXAttribute_Event_AfterDragDrop(tCallback callback) : m_pfnCallback(callback)
{
    if (!callback)
        MXFatal("The attribute requires a valid function delegate to be passed to the constructor.");
}

// Appends to out and never clears it, so entries the caller already holds stay in front when the
// fixed name is used. The type and object matter only to the callback; the fixed name is the same
// for every object.
void MXAttribute_Icon::GetIcon(std::vector<std::string>& out, const MXReflectedDataType* type,
                               const void* object)
{
    // The callback takes precedence over the name, even if it adds nothing: there is no fallback
    // afterwards. With no callback and the name "folder", out grows by one entry; with neither, it
    // is left unchanged and no error is raised.
    if (m_pfnIcon)
        m_pfnIcon(out, type, object);
    else if (!m_strName.empty())
        out.push_back(m_strName);
}

// --- Registration --------------------------------------------------------------------------------------

void MXAttributeRegistration::InitializeReferences()
{
    // In the order the classes are checked; the construction base is not among them.
    const std::pair<MXTypeInfo**, const char*> types[] = {
        {MXAttribute::GetStaticType(), "MXAttribute"},
        {MXAttribute_ReadOnly::GetStaticType(), "MXAttribute_ReadOnly"},
        {MXAttribute_NoSerialize::GetStaticType(), "MXAttribute_NoSerialize"},
        {MXAttribute_NoSorting::GetStaticType(), "MXAttribute_NoSorting"},
        {MXAttribute_SkipVirtualNode::GetStaticType(), "MXAttribute_SkipVirtualNode"},
        {MXAttribute_NoSkipVirtualNode::GetStaticType(), "MXAttribute_NoSkipVirtualNode"},
        {MXAttribute_DisplayName::GetStaticType(), "MXAttribute_DisplayName"},
        {MXAttribute_DisplayNameFromMember::GetStaticType(), "MXAttribute_DisplayNameFromMember"},
        {MXAttribute_CategoryName::GetStaticType(), "MXAttribute_CategoryName"},
        {MXAttribute_Description::GetStaticType(), "MXAttribute_Description"},
        {MXAttribute_HideInPropertyGrid::GetStaticType(), "MXAttribute_HideInPropertyGrid"},
        {MXAttribute_HideVirtualNode::GetStaticType(), "MXAttribute_HideVirtualNode"},
        {MXAttribute_XRefKey::GetStaticType(), "MXAttribute_XRefKey"},
        {MXAttribute_XRef::GetStaticType(), "MXAttribute_XRef"},
        {MXAttribute_MemberDataNotOwned::GetStaticType(), "MXAttribute_MemberDataNotOwned"},
        {MXAttribute_ColumnDropDownEditor::GetStaticType(), "MXAttribute_ColumnDropDownEditor"},
        {MXAttribute_FixedMember::GetStaticType(), "MXAttribute_FixedMember"},
        {MXAttribute_FixedContainer::GetStaticType(), "MXAttribute_FixedContainer"},
        {MXAttribute_CtorByTypeInheritance::GetStaticType(), "MXAttribute_CtorByTypeInheritance"},
        {MXAttribute_CtorByContext::GetStaticType(), "MXAttribute_CtorByContext"},
        {MXAttribute_Event_ParentChanged::GetStaticType(), "MXAttribute_Event_ParentChanged"},
        {MXAttribute_Event_ParentHierarchyChanged::GetStaticType(),
         "MXAttribute_Event_ParentHierarchyChanged"},
        {MXAttributeEventArgs_DragDrop::GetStaticType(), "MXAttributeEventArgs_DragDrop"},
        {MXAttribute_Event_AfterDragDrop::GetStaticType(), "MXAttribute_Event_AfterDragDrop"},
        {MXAttribute_SetFromResourceName::GetStaticType(), "MXAttribute_SetFromResourceName"},
        {MXAttribute_SetResourceHandle::GetStaticType(), "MXAttribute_SetResourceHandle"},
        {MXAttribute_SetPayloadHandle::GetStaticType(), "MXAttribute_SetPayloadHandle"},
        {MXAttribute_NativeAction::GetStaticType(), "MXAttribute_NativeAction"},
        {MXAttribute_MultilineTextboxEditor::GetStaticType(), "MXAttribute_MultilineTextboxEditor"},
        {MXAttribute_Network::GetStaticType(), "MXAttribute_Network"},
        {MXAttribute_SparseNetwork::GetStaticType(), "MXAttribute_SparseNetwork"},
        {MXAttribute_Editor::GetStaticType(), "MXAttribute_Editor"},
        {MXAttribute_XRef_ResolveLaterOnFail::GetStaticType(), "MXAttribute_XRef_ResolveLaterOnFail"},
        {MXAttribute_DisplayNameFromDelegate::GetStaticType(), "MXAttribute_DisplayNameFromDelegate"},
        {MXAttribute_StaticFlag::GetStaticType(), "MXAttribute_StaticFlag"},
        {MXAttribute_TreeCheckbox::GetStaticType(), "MXAttribute_TreeCheckbox"},
        {MXAttribute_Icon::GetStaticType(), "MXAttribute_Icon"},
        {MXAttribute_InvalidateRenderPipeline::GetStaticType(), "MXAttribute_InvalidateRenderPipeline"},
        {MXAttribute_DirtyMaskMember::GetStaticType(), "MXAttribute_DirtyMaskMember"},
        {MXAttribute_NoParticialUpdateCheck::GetStaticType(), "MXAttribute_NoParticialUpdateCheck"},
    };
    // Catches a row added or dropped without a deliberate change of the count. The macros above
    // implement 41 types and the table leaves out MXAttribute_ConstructorBase, which gives 40. The
    // count alone does not notice a row that is listed twice in place of another.
    static_assert(std::size(types) == 40);
    for (const auto& [cell, name] : types)
    {
        // The table holds the address of each type cell, not its content, so the cell is read only
        // now. The types must therefore be registered before this function runs.
        const MXTypeInfo* type = *cell;
        // The null test has to come first, because the name is read through the pointer. A type
        // that exists but has an empty name counts as unregistered too. The message takes its name
        // from the table, since the type itself may be null or nameless here.
        if (!type || type->m_strName.empty())
            MXFatal("Failed to register type '%s'", name);
    }
}
