/*
 * Describes actor components, code, triggers, prefabs, entries, layers and worlds to the
 * reflection system and sets out who owns what among them. Constructors create transforms and
 * editor pawns, loading may replace members, and PostLoad joins the parts up again. Destructors
 * free the owned lists and pointers but leave XRef and not-owned members alone. The validation
 * functions first cut shared ownership, then walk the entries from parent to child, running
 * PostLoad and checking transforms; for prefabs they also search for instancing loops. They return
 * false if a check refused the data.
 */
#include "ProjectData/MXProjectData_Core_Actor.h"

#include "Foundation/MXError.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXActorPrefabEditing.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TypeManager/MXTypeInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Types known here by name only; their own modules complete them.
MXReflectedDataType* TypeByName(const char* name)
{
    // A type that is already registered is reused. Otherwise the forward declaration gives a
    // pointer member something to refer to, so the order in which modules register their types
    // doesn't matter here.
    MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType(name);
    return type ? type : MXForwardDeclareReflectedDataType(name);
}

MXReflectedDataType* CoreType()
{
    return MXReflectionInterface::GetInstance()->GetCoreType();
}

template <typename T> void DeleteAll(MXArray<T*>& list)
{
    // The list must be the sole owner of its elements. Null elements do no harm, which matters
    // because CutSharedOwnership leaves nulls in lists instead of removing the slots.
    for (T* element : list)
        delete element;
    list.clear();
}

// A record built "By Type" around the chosen class.
template <typename T> class tRecordByType final : public MXAttribute_CtorByTypeInheritance::ObjectCtorBase
{
public:
    void* Create(const MXTypeInfo* typeInfo, void*, void*) override
    {
        // T needs a constructor that takes the type info. That constructor reads the name through
        // the pointer, so null has to be caught here.
        return typeInfo ? new T(typeInfo) : nullptr;
    }
};

// Name, type and data members of the typed records, with their attributes.
template <typename T> void DeclareTypedRecord(MXReflectedTypeDeclaration<T>& declaration, bool nameInGrid)
{
    using tClass = T;
    // Held in a variable so that the attribute which hides it can be added on a condition.
    // Components are the one record kind here that shows its name in the grid.
    MXMemberDeclaration name = MX_MEMBER(declaration, m_strName);
    name.template With<MXAttribute_DisplayNameFromMember>("%s");
    if (!nameInGrid)
        name.template With<MXAttribute_HideInPropertyGrid>();
    declaration.Pointer(&tClass::m_pDataType, "m_pDataType", CoreType())
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_HideInPropertyGrid>();
    // The data is an untyped pointer, so its type is looked up in the sibling member named by the
    // last argument. That string must stay the same as the name under which the type member is
    // declared just above.
    declaration.DynamicPointer(&tClass::m_pData, "m_pData", "m_pDataType");
}

void DestroyData(MXReflectedDataType*& type, void*& data)
{
    // A void pointer can't be deleted directly, because the destructor to run is known only to the
    // constructor object of its type. The type pointer must therefore still be valid at this
    // moment.
    if (data && type && type->GetObjectConstructor())
        type->GetObjectConstructor()->Destroy(data);
    data = nullptr;
}

void SetDataFromClass(const MXTypeInfo* typeClass, std::string& name, MXReflectedDataType*& type, void*& data)
{
    name = typeClass->m_strName;
    // The class name doubles as the reflected type name. If no such type is registered, or it has
    // no object constructor, the name stays set while type and data both end up null, so data
    // never exists without a type that can destroy it.
    type = MXReflectionInterface::GetInstance()->FindDataType(name.c_str());
    data = type && type->GetObjectConstructor() ? type->GetObjectConstructor()->CreateZeroed() : nullptr;
    if (!data)
        type = nullptr;
}

// Shared by all entry code records. fetch_add returns the value before the increment, so the first
// record gets 0 and the next 1, and records built on different threads still get different
// numbers.
std::atomic<int32_t> s_iNextCodeInstance{0};

MXMemberDeclaration& EditorReference(MXMemberDeclaration& member, int32_t flag)
{
    return member.With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", flag);
}

} // namespace

// --- Typed records ----------------------------------------------------------------------------------------

MXProjectData_Core_Raw_TypedRecord::MXProjectData_Core_Raw_TypedRecord(const MXTypeInfo* typeClass)
{
    // typeClass must not be null, as its name is read without a check.
    SetDataFromClass(typeClass, m_strName, m_pDataType, m_pData);
}

MXProjectData_Core_Raw_TypedRecord::~MXProjectData_Core_Raw_TypedRecord()
{
    DestroyData(m_pDataType, m_pData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorComponent, declaration)
{
    DeclareTypedRecord(declaration, true);
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>(
        "By Type", "MXActorComponentCode", new tRecordByType<MXProjectData_Core_Raw_ActorComponent>());
    declaration.TypeAttribute<MXAttribute_Event_ParentChanged>(&MXActorComponentParentChanged);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorTrigger, declaration)
{
    DeclareTypedRecord(declaration, false);
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>(
        "By Type", "MXActorTrigger", new tRecordByType<MXProjectData_Core_Raw_ActorTrigger>());
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorWorldCode, declaration)
{
    DeclareTypedRecord(declaration, false);
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>(
        "By Type", "MXWorldCode", new tRecordByType<MXProjectData_Core_Raw_ActorWorldCode>());
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
}

MXProjectData_Core_Raw_ActorEntryCode::MXProjectData_Core_Raw_ActorEntryCode()
    : m_iInstanceNumber(s_iNextCodeInstance.fetch_add(1))
{
}

MXProjectData_Core_Raw_ActorEntryCode::MXProjectData_Core_Raw_ActorEntryCode(const MXTypeInfo* codeClass)
    : MXProjectData_Core_Raw_ActorEntryCode()
{
    // The delegated constructor has already taken an instance number, so records built from a
    // class are counted just like empty ones.
    SetDataFromClass(codeClass, m_strName, m_pDataType, m_pData);
}

MXProjectData_Core_Raw_ActorEntryCode::~MXProjectData_Core_Raw_ActorEntryCode()
{
    DestroyData(m_pDataType, m_pData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorEntryCode, declaration)
{
    DeclareTypedRecord(declaration, false);
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>(
        "By Type", "MXActorCode", new tRecordByType<MXProjectData_Core_Raw_ActorEntryCode>());
    declaration.TypeAttribute<MXAttribute_Event_ParentChanged>(&MXActorCodeParentChanged);
}

// --- Transforms --------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXTransformSpace, declaration)
{
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_vYPR);
    MX_MEMBER(declaration, m_vScale);
    MX_MEMBER(declaration, m_fUniformHierarchyScale);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_MXObjectTransform, declaration)
{
    MX_MEMBER(declaration, m_LocalTransform).With<MXAttribute_HideVirtualNode>();
    MX_MEMBER(declaration, m_WorldTransform).With<MXAttribute_HideVirtualNode>();
    // Points at the transform of the parent entry, which that entry deletes. Without the not-owned
    // attribute, the ownership walk would take this link for a second owner and cut it.
    MX_MEMBER(declaration, m_pParentTransform)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_MemberDataNotOwned>();
}

// --- Prefabs and entries ---------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorPrefab, declaration)
{
    using tClass = MXProjectData_Core_Raw_ActorPrefab;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>(&MXActorPrefabIcons);
    declaration.TypeAttribute<MXAttribute_NativeAction>("Export Prefab", &MXActorPrefabExportActions);
    declaration.TypeAttribute<MXAttribute_NativeAction>("Actor 'mob' as prefab instance",
                                                        &MXActorPrefabMobInstanceActions);
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_SetFromResourceName>()
        .With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_strDescription);
    MX_MEMBER(declaration, m_bPartialReplication);
    MX_MEMBER(declaration, m_bRequiresNetworkReplication);
    MX_MEMBER(declaration, m_apActorCode);
    MX_MEMBER(declaration, m_apActors);
    MX_MEMBER(declaration, m_apComponents);
    // The shape is an XRef into other data: it is neither deleted with the prefab nor followed by
    // the ownership walk. Its type is fetched by name, so it need not be registered yet.
    MXMemberDeclaration shape = declaration.Pointer(&tClass::m_pDefaultEditorShape, "m_pDefaultEditorShape",
                                                    TypeByName("MXProjectData_Core_Raw_RenderShapeMesh"));
    EditorReference(shape.With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>(), 1);
    MXMemberDeclaration particles =
        declaration.Pointer(&tClass::m_pDefaultParticleShape, "m_pDefaultParticleShape",
                            TypeByName("MXProjectData_Core_Raw_ParticleSystem"));
    EditorReference(particles.With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>(), 1);
    // Declared as an opaque pointer, a kind that CutSharedOwnership doesn't follow, so the run
    // resource is never counted as owned data.
    declaration.Member(&tClass::m_pRunResource, "m_pRunResource", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetResourceHandle>();
}

MXProjectData_Core_Raw_ActorPrefab::MXProjectData_Core_Raw_ActorPrefab()
{
    MXCreatePrefabEditorPawn(*this);
}

void MXProjectData_Core_Raw_ActorPrefab::DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t view)
{
    MXDrawPrefabEditorPawn(*this, pawn, view);
}

MXProjectData_Core_Raw_ActorPrefab::~MXProjectData_Core_Raw_ActorPrefab()
{
    if (m_pEditorPawn)
    {
        // The effect is released while the pawn still exists, since the call takes the pawn as its
        // argument.
        MXReleaseEditorPawnEffect(m_pEditorPawn);
        delete m_pEditorPawn; // with the transform made for it
        m_pEditorPawn = nullptr;
    }
    // Each entry deletes its own children, so this frees the whole actor tree below the prefab.
    DeleteAll(m_apActors);
    // The root actor's records are the prefab's own.
    DeleteAll(m_apActorCode);
    DeleteAll(m_apComponents);
}

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Raw_ActorEntry, declaration)
{
    using tClass = MXProjectData_Core_Raw_ActorEntry;
    declaration.TypeAttribute<MXAttribute_CtorByContext>(
        "By Prefab",
        [](std::vector<MXReflectedObjCtorContext*>& out, void* a, void* b, void* c)
        {
            // The context carries its values as 64-bit integers, so pointers are converted here
            // and converted back by the constructor that receives the context.
            const auto value = [](void* p) { return reinterpret_cast<uint64_t>(p); };
            MXReflectedDataType* prefabType = MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType();
            // The first choice carries 0 as its fourth value, which the entry constructor reads as
            // no prefab. The loop below then adds one choice for each known prefab, with the
            // prefab's address in that place.
            out.push_back(new MXReflectedObjCtorContext("NONE", value(a), value(b), value(c), prefabType, 0));
            std::vector<void*> prefabs;
            MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(prefabs, prefabType, false);
            for (void* object : prefabs)
            {
                auto* prefab = static_cast<MXProjectData_Core_Raw_ActorPrefab*>(object);
                out.push_back(new MXReflectedObjCtorContext(prefab->m_strName, value(a), value(b), value(c),
                                                            prefabType, value(prefab)));
            }
        },
        new MXAttribute_CtorByContext::ObjectCtor<tClass>());
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_DisplayNameFromDelegate>(&MXActorEntryDisplayName);
    declaration.TypeAttribute<MXAttribute_Icon>(&MXActorEntryIcons);
    declaration.TypeAttribute<MXAttribute_NativeAction>("Prefab Extract", &MXActorEntryExtractActions);
    declaration.TypeAttribute<MXAttribute_NativeAction>("Prefab Update", &MXActorEntryUpdateActions);
    declaration.TypeAttribute<MXAttribute_Event_ParentChanged>(&MXActorEntryParentChanged);
    declaration.TypeAttribute<MXAttribute_Event_AfterDragDrop>(&MXActorEntryAfterDrop);

    MX_MEMBER(declaration, m_pTransform).With<MXAttribute_HideVirtualNode>();
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_apActorCode);
    // A link back up the tree. It is marked as not owned because the parent's child list already
    // owns this entry; following it as an owner would make a loop. Entries sets it again from the
    // lists during validation.
    MX_MEMBER(declaration, m_pParentActor)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_MemberDataNotOwned>();
    MXMemberDeclaration shape = declaration.Pointer(&tClass::m_pDefaultEditorShape, "m_pDefaultEditorShape",
                                                    TypeByName("MXProjectData_Core_Raw_RenderShapeMesh"));
    EditorReference(shape.With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>(), 1);
    MX_MEMBER(declaration, m_bExcludeFromShadowPass);
    MX_MEMBER(declaration, m_bRequiresNetworkReplication);
    MX_MEMBER(declaration, m_bPartialReplication);
    MXMemberDeclaration particles =
        declaration.Pointer(&tClass::m_pDefaultParticleShape, "m_pDefaultParticleShape",
                            TypeByName("MXProjectData_Core_Raw_ParticleSystem"));
    EditorReference(particles.With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>(), 1);
    MXMemberDeclaration prefab = MX_MEMBER(declaration, m_pPrefab);
    EditorReference(prefab.With<MXAttribute_XRef>().With<MXAttribute_HideVirtualNode>(), 1);
    MX_MEMBER(declaration, m_apChildren);
    MX_MEMBER(declaration, m_apComponents);
    MX_MEMBER(declaration, m_bPartialPrefabRoot);
}

MXProjectData_Core_Raw_ActorEntry::MXProjectData_Core_Raw_ActorEntry()
    : m_pTransform(new MXProjectData_Core_Raw_MXObjectTransform)
{
    // The transform is created in the initialiser list, so it already exists when the pawn is made
    // and can be lent to it.
    MXCreateEntryEditorPawn(*this);
}

void MXProjectData_Core_Raw_ActorEntry::DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t view)
{
    MXDrawEntryEditorPawn(*this, pawn, view);
}

MXProjectData_Core_Raw_ActorEntry::MXProjectData_Core_Raw_ActorEntry(const MXReflectedObjCtorContext& context)
    : MXProjectData_Core_Raw_ActorEntry()
{
    // Reverses the conversion done when the choices were listed. The prefab is only referenced,
    // and it must still exist at this point because its name is read next. A prefab named Crate
    // gives an entry named "[PREFAB]Crate".
    m_pPrefab = reinterpret_cast<MXProjectData_Core_Raw_ActorPrefab*>(context.m_uqValue4);
    m_strName = m_pPrefab ? "[PREFAB]" + m_pPrefab->m_strName : "[NEW ACTOR]";
}

MXProjectData_Core_Raw_ActorEntry::~MXProjectData_Core_Raw_ActorEntry()
{
    // The pawn goes first, because it borrows the transform that is deleted below. Its pointer is
    // cleared before the delete, as the pawn's destructor would otherwise free the transform and
    // the delete below would free it again.
    if (m_pEditorPawn)
    {
        MXReleaseEditorPawnEffect(m_pEditorPawn);
        m_pEditorPawn->m_pTransform = nullptr; // ours, lent
        delete m_pEditorPawn;
        m_pEditorPawn = nullptr;
    }
    delete m_pTransform;
    m_pTransform = nullptr;
    // Deletes the subtree recursively through the child destructors. This needs a real tree: an
    // entry held by two lists would be deleted twice, which is what CutSharedOwnership prevents
    // for loaded data.
    DeleteAll(m_apChildren);
    DeleteAll(m_apComponents);
    DeleteAll(m_apActorCode);
}

void MXProjectData_Core_Raw_ActorEntry::PostLoad()
{
    // Loaded data may leave the transform null, while the lines below and the children's own
    // PostLoad depend on it.
    if (!m_pTransform)
        m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
    // The pawn may still hold the transform from the constructor, so it is pointed at the current
    // one.
    if (m_pEditorPawn)
        m_pEditorPawn->m_pTransform = m_pTransform;
    // Reads the parent's transform, so the parent link must be set and the parent's own PostLoad
    // must have run first. Entries keeps to this order by finishing an entry before it goes down
    // to its children.
    m_pTransform->m_pParentTransform = m_pParentActor ? m_pParentActor->m_pTransform : nullptr;
}

// --- Pawns -----------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorPawn, declaration)
{
    MX_MEMBER(declaration, m_ulLocalIndex).With<MXAttribute_XRefKey>();
}

MXProjectData_Core_Raw_EditorPawn::~MXProjectData_Core_Raw_EditorPawn()
{
    // A pawn frees whatever transform it holds. An owner that only lends its transform, as entries
    // and worlds do, must set this pointer to null before deleting the pawn.
    delete m_pTransform;
    m_pTransform = nullptr;
}

// --- Layers ----------------------------------------------------------------------------------------------

namespace
{
template <typename T> bool GetActiveFlag(const MXReflectedDataType* type, const void* object)
{
    // The type is compared before the cast because the object arrives as an untyped pointer. A
    // different type or a null object reads as inactive.
    return type == T::GetReflectedDataType() && object ? static_cast<const T*>(object)->m_bIsActiveLayer
                                                       : false;
}
template <typename T>
void SetActiveFlag(const MXReflectedDataType* type, void* object, bool value, std::vector<void*>& changed)
{
    if (type != T::GetReflectedDataType() || !object)
        return;
    // The object is reported as changed whenever the flag is written, even if the value was the
    // same before. A call with the wrong type or a null object reports nothing.
    static_cast<T*>(object)->m_bIsActiveLayer = value;
    changed.push_back(object);
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorLayer, declaration)
{
    using tClass = MXProjectData_Core_Raw_ActorLayer;
    declaration.TypeAttribute<MXAttribute_TreeCheckbox>(&GetActiveFlag<tClass>, &SetActiveFlag<tClass>);
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_layer");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_apActors);
    MX_MEMBER(declaration, m_bIsActiveLayer);
}

MXProjectData_Core_Raw_ActorLayer::~MXProjectData_Core_Raw_ActorLayer()
{
    DeleteAll(m_apActors);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorLayerRef, declaration)
{
    using tClass = MXProjectData_Core_Raw_ActorLayerRef;
    declaration.TypeAttribute<MXAttribute_TreeCheckbox>(&GetActiveFlag<tClass>, &SetActiveFlag<tClass>);
    declaration.TypeAttribute<MXAttribute_Icon>("icon_layer");
    // The layer is shared by reference, while the active flag below belongs to this reference, so
    // the same layer can be active through one reference and inactive through another.
    MXMemberDeclaration layer = MX_MEMBER(declaration, m_pLayerRef).With<MXAttribute_XRef>();
    EditorReference(layer, 0).With<MXAttribute_HideVirtualNode>().With<MXAttribute_DisplayNameFromMember>(
        "Layer: %s");
    MX_MEMBER(declaration, m_bIsActiveLayer);
}

// --- Worlds ----------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorWorldRef, declaration)
{
    MXMemberDeclaration world =
        MX_MEMBER(declaration, m_pWorld).With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>();
    EditorReference(world, 0);
}

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Raw_ActorWorld, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_world");
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    MX_MEMBER(declaration, m_apSubWorlds);
    MX_MEMBER(declaration, m_apLayers);
    MX_MEMBER(declaration, m_apWorldCode);
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_SetFromResourceName>()
        .With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_pTransform).With<MXAttribute_HideVirtualNode>();
    MX_MEMBER(declaration, m_pDefaultLayer);
}

MXProjectData_Core_Raw_ActorWorld::MXProjectData_Core_Raw_ActorWorld()
    : m_pTransform(new MXProjectData_Core_Raw_MXObjectTransform)
{
    m_pEditorPawn = new MXProjectData_Core_Raw_EditorPawn;
    // Lent, not given: the world deletes this transform itself, and its destructor takes it back
    // from the pawn first.
    m_pEditorPawn->m_pTransform = m_pTransform;
    m_pEditorPawn->m_pOwner = this;
    m_pEditorPawn->m_pOwnerType = GetReflectedDataType();
    m_pDefaultLayer = new MXProjectData_Core_Raw_ActorLayer;
}

MXProjectData_Core_Raw_ActorWorld::~MXProjectData_Core_Raw_ActorWorld()
{
    // The pawn is removed before the transform it borrows. Clearing the pawn's pointer keeps its
    // destructor from freeing what the world deletes at the end.
    if (m_pEditorPawn)
    {
        m_pEditorPawn->m_pTransform = nullptr; // the world's own
        delete m_pEditorPawn;
        m_pEditorPawn = nullptr;
    }
    DeleteAll(m_apSubWorlds);
    DeleteAll(m_apLayers);
    DeleteAll(m_apWorldCode);
    delete m_pDefaultLayer;
    m_pDefaultLayer = nullptr;
    delete m_pTransform;
    m_pTransform = nullptr;
}

void MXProjectData_Core_Raw_ActorWorld::PostLoad()
{
    // Loading replaced the transform the constructor made and lent to the pawn.
    if (!m_pTransform)
        m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
    if (m_pEditorPawn)
        m_pEditorPawn->m_pTransform = m_pTransform;
    // MXValidateActorWorld uses the default layer without a null check and relies on this line,
    // also when the ownership walk has just cut the pointer.
    if (!m_pDefaultLayer)
        m_pDefaultLayer = new MXProjectData_Core_Raw_ActorLayer;
}

// --- Validation of loaded graphs ----------------------------------------------------------------------

namespace
{
bool IsFinite(const MXVector3& v)
{
    // False if a component is NaN or infinite.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const MXTransformSpace* space)
{
    // A missing transform space counts as finite, so null alone doesn't cause a refusal; only
    // values that are present are judged.
    return !space || (IsFinite(space->m_vPosition) && IsFinite(space->m_vYPR) && IsFinite(space->m_vScale) &&
                      std::isfinite(space->m_fUniformHierarchyScale));
}

bool IsFinite(const MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    return !transform || (IsFinite(transform->m_LocalTransform) && IsFinite(transform->m_WorldTransform));
}

// Loaded pointers are not trusted to form a tree of owners: a damaged archive can make an owned pointer
// refer to an object that is already owned elsewhere, or to one of its own owners, and destroying such a
// graph would free an object twice or never end. Every owned pointer reachable from the root is walked
// through the reflected members; a second reference to an object is cut (set to null).
uint32_t CutSharedOwnership(void* root, MXReflectedDataType* rootType)
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    const MXReflectedDataType* coreType = reflection->GetCoreType();
    const MXReflectedDataType* coreMemberType = reflection->GetCoreMemberType();
    // An owned pointer (slot) or an embedded object; walked depth first in member order, so the first
    // holder in that order keeps the object.
    struct tItem
    {
        void** m_ppSlot;
        void* m_pObject;
        MXReflectedDataType* m_pType;
    };
    // The root is in the set from the start, so a pointer deeper in the graph that leads back to
    // it is cut as well.
    std::set<const void*> owned{root};
    std::vector<tItem> work{{nullptr, root, rootType}};
    std::vector<tItem> children;
    uint32_t cuts = 0;
    while (!work.empty())
    {
        // Copied rather than referenced, because pop_back destroys the element and the insert at
        // the end of the loop may move the storage.
        const tItem item = work.back();
        work.pop_back();
        void* object = item.m_pObject;
        // Only pointer slots go through the set. The root and embedded objects come without a
        // slot, since they are part of their holder and can't be cut from it.
        if (item.m_ppSlot)
        {
            object = *item.m_ppSlot;
            if (!object)
                continue;
            // Ownership is decided when a slot is popped, not when it is pushed, so the walk order
            // settles who keeps the object. If entry A has child X and its later sibling B lists X
            // too, A's slot adds X to the set; B's slot then fails to insert, is set to null and
            // counts as one cut.
            if (!owned.insert(object).second)
            {
                *item.m_ppSlot = nullptr;
                ++cuts;
                continue;
            }
        }
        // Without a type there are no members to walk, but the object has already been recorded,
        // so a second pointer to it is still cut.
        if (!item.m_pType)
            continue;
        children.clear();
        for (const MXReflectedPrimitive* member : item.m_pType->GetMembers())
        {
            // References and back links may point at objects owned elsewhere. If they were
            // followed, a child's link to its parent would look like a second owner of the parent
            // and be cut.
            if (member->HasAttribute<MXAttribute_XRef>() ||
                member->HasAttribute<MXAttribute_MemberDataNotOwned>())
                continue;
            std::byte* address = member->GetAddress(object);
            // Asked with the object at hand because the pointee of a dynamic pointer depends on
            // the type stored beside it, so it can differ from one object to the next.
            MXReflectedDataType* pointee = member->GetPointerType(object);
            if (pointee == coreType || pointee == coreMemberType)
            {
                // Types belong to the reflection system. A type member names one; an owned data pointer
                // that was patched to a type would destroy it.
                if (member->m_pDynamicTypeMember && member->m_eType == REFLECTED_POINTER)
                {
                    void*& slot = *reinterpret_cast<void**>(address);
                    if (slot)
                    {
                        slot = nullptr;
                        ++cuts;
                    }
                }
                continue;
            }
            switch (member->m_eType)
            {
            case REFLECTED_POINTER:
                // The address of the pointer is stored, not its value, so that the pointer itself
                // can be set to null later.
                children.push_back({reinterpret_cast<void**>(address), nullptr, pointee});
                break;
            case REFLECTED_POINTER_ARRAY:
            {
                // The element addresses stay valid until they are popped, because the walk only
                // sets slots to null and never resizes a list.
                auto& list = *reinterpret_cast<MXArrayBase*>(address);
                for (std::size_t i = 0; i < list.GetCount(); ++i)
                    children.push_back({static_cast<void**>(list.GetElement(i)), nullptr, pointee});
                break;
            }
            case REFLECTED_NESTED:
                // An embedded object has no pointer to cut, but its members can own objects and so
                // have to be walked.
                children.push_back({nullptr, address, member->m_pPointerType});
                break;
            case REFLECTED_ARRAY:
                // Arrays of plain values hold no owned pointers, so only arrays of embedded
                // objects are opened.
                if (member->m_eChildType == REFLECTED_NESTED)
                {
                    auto& list = *reinterpret_cast<MXArrayBase*>(address);
                    for (std::size_t i = 0; i < list.GetCount(); ++i)
                        children.push_back({nullptr, list.GetElement(i), member->m_pPointerType});
                }
                break;
            default:
                break;
            }
        }
        // Added in reverse because the work list is taken from its end. Members a, b, c are stored
        // as c, b, a, so a and everything below it is handled before b.
        work.insert(work.end(), children.rbegin(), children.rend());
    }
    return cuts;
}

// Collects the verdict on one loaded graph. The constructor cuts shared ownership at once, so
// Entries can recurse through the child lists knowing that it will reach an end. A refusal doesn't
// stop the checks, so one run can report several problems. The resource name is kept as a pointer
// and must outlive the check.
class tGraphCheck
{
public:
    tGraphCheck(const char* resourceName, void* root, MXReflectedDataType* rootType)
        : m_szResource(resourceName ? resourceName : "")
    {
        // The cuts make the graph fit to be destroyed, but data was lost in the process, so it is
        // refused all the same.
        if (const uint32_t cuts = CutSharedOwnership(root, rootType))
            Refuse("%u references to objects that are owned elsewhere", cuts);
    }

    // Walks a list of owned entries under their parent (null for top-level entries).
    void Entries(MXArray<MXProjectData_Core_Raw_ActorEntry*>& list, MXProjectData_Core_Raw_ActorEntry* parent)
    {
        for (MXProjectData_Core_Raw_ActorEntry* entry : list)
        {
            // Slots set to null by the ownership walk are still in their lists.
            if (!entry)
                continue;
            entry->m_pParentActor = parent; // the owning list is the truth
            // Runs after the parent link is set, since it takes the parent's transform from there,
            // and before the check, since it may create the transform.
            entry->PostLoad();
            if (!IsFinite(entry->m_pTransform))
                Refuse("actor entry '%s' has a transform that is not finite", entry->m_strName.c_str());
            // Comes last, so the children find this entry's transform ready when they link to it.
            Entries(entry->m_apChildren, entry);
        }
    }

    void Transform(const MXProjectData_Core_Raw_MXObjectTransform* transform, const char* what)
    {
        if (!IsFinite(transform))
            Refuse("%s has a transform that is not finite", what);
    }

    template <typename... Args> void Refuse(const char* format, Args... args)
    {
        // A longer message is cut to 255 characters and its terminator. Arguments go straight to
        // snprintf, so they must be plain values that match the format; strings are passed with
        // c_str().
        char reason[256];
        std::snprintf(reason, sizeof(reason), format, args...);
        MXWarning("Actor data '%s' refused: %s", m_szResource, reason);
        m_bRefused = true;
    }

    bool IsRefused() const { return m_bRefused; }

private:
    const char* m_szResource;
    bool m_bRefused = false;
};

// Whether building `from` would build `target` again: follows the prefabs named by the entries.
bool Instances(const MXProjectData_Core_Raw_ActorPrefab* from,
               const MXProjectData_Core_Raw_ActorPrefab* target,
               std::set<const MXProjectData_Core_Raw_ActorPrefab*>& visited);

bool EntriesInstance(const MXArray<MXProjectData_Core_Raw_ActorEntry*>& entries,
                     const MXProjectData_Core_Raw_ActorPrefab* target,
                     std::set<const MXProjectData_Core_Raw_ActorPrefab*>& visited,
                     std::set<const MXProjectData_Core_Raw_ActorEntry*>& seenEntries)
{
    for (const MXProjectData_Core_Raw_ActorEntry* entry : entries)
    {
        // Other prefabs reached through an entry may not have been through the ownership walk, so
        // their lists could share entries or loop. Visiting each entry once makes the recursion
        // end there too.
        if (!entry || !seenEntries.insert(entry).second)
            continue;
        // The direct comparison has to come before Instances: the target is in the visited set
        // from the first call on, so Instances would return false for it. If P holds an entry for
        // Q and Q holds one for P, the search goes from P into Q and finds the target there.
        if (entry->m_pPrefab && (entry->m_pPrefab == target || Instances(entry->m_pPrefab, target, visited)))
            return true;
        if (EntriesInstance(entry->m_apChildren, target, visited, seenEntries))
            return true;
    }
    return false;
}

bool Instances(const MXProjectData_Core_Raw_ActorPrefab* from,
               const MXProjectData_Core_Raw_ActorPrefab* target,
               std::set<const MXProjectData_Core_Raw_ActorPrefab*>& visited)
{
    // False here means that this prefab has been searched or is being searched now. It ends loops
    // among other prefabs that don't involve the target, and a prefab used by many entries is
    // searched once.
    if (!visited.insert(from).second)
        return false;
    // Starts empty for each prefab, unlike the visited set, which is shared by the whole search.
    std::set<const MXProjectData_Core_Raw_ActorEntry*> seenEntries;
    return EntriesInstance(from->m_apActors, target, visited, seenEntries);
}
} // namespace

bool MXValidateActorPrefab(MXProjectData_Core_Raw_ActorPrefab& prefab, const char* resourceName)
{
    // Creating the check already changes the prefab, as it cuts shared pointers. This has to
    // happen before Entries, whose recursion would not end on a looped child list.
    tGraphCheck check(resourceName, &prefab, MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType());
    check.Entries(prefab.m_apActors, nullptr);
    std::set<const MXProjectData_Core_Raw_ActorPrefab*> visited;
    // Building such a prefab would never finish, so it is refused even if all its transforms are
    // good. Only loops that lead back to this prefab count.
    if (Instances(&prefab, &prefab, visited))
        check.Refuse("prefab '%s' instances itself", prefab.m_strName.c_str());
    // False leaves the prefab with the caller; nothing is deleted here.
    return !check.IsRefused();
}

bool MXValidateActorLayer(MXProjectData_Core_Raw_ActorLayer& layer, const char* resourceName)
{
    tGraphCheck check(resourceName, &layer, MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType());
    // The layer's direct entries have no parent actor, so their parent transform becomes null.
    check.Entries(layer.m_apActors, nullptr);
    return !check.IsRefused();
}

bool MXValidateActorWorld(MXProjectData_Core_Raw_ActorWorld& world, const char* resourceName)
{
    tGraphCheck check(resourceName, &world, MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType());
    // Must follow the ownership walk, which may have set the transform or the default layer to
    // null, and must precede the two checks below, which use both.
    world.PostLoad();
    check.Transform(world.m_pTransform, "the world");
    // Walks the entries that the world holds directly in its default layer. Layers have their own
    // validation in MXValidateActorLayer.
    check.Entries(world.m_pDefaultLayer->m_apActors, nullptr);
    return !check.IsRefused();
}
