/*
 * Describes the animation definition to the reflection system, from graphs and states down to
 * events, models and clip references, and frees the lists these records own. State code and tasks
 * are stored as by-type records: a class name, the reflected type found under that name, and an
 * object which that type creates and destroys. Links to a clip, a blend target or a default state
 * are declared as editor references instead. The resource descriptor at the end brings reflection
 * up if necessary and then requests the types, which must happen in that order.
 */
#include "Animation/MXAnimationDefinition.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TypeManager/MXTypeInfo.h"

namespace
{
// The list must own its elements and hold each of them once, since a repeated pointer would be
// deleted twice. Null entries are harmless, and clearing the list afterwards leaves no pointers to
// freed objects.
template <typename T> void DeleteAll(MXArray<T*>& list)
{
    for (T* element : list)
        delete element;
    list.clear();
}

// Shared settings for members that point at a record chosen by its m_strName. Callers pass a
// temporary, so the returned reference should not be kept beyond the calling statement.
MXMemberDeclaration& EditorReference(MXMemberDeclaration&& member)
{
    return member.With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

// A "By Type" record made around the chosen class.
template <typename T> class tRecordByType final : public MXAttribute_CtorByTypeInheritance::ObjectCtorBase
{
public:
    void* Create(const MXTypeInfo* typeInfo, void*, void*) override
    {
        // The record's constructor reads the type info without testing it, so null has to be
        // stopped here; it yields no record.
        return typeInfo ? new T(typeInfo) : nullptr;
    }
};

// T must provide m_strName, m_pDataType and m_pData, and a constructor taking an MXTypeInfo
// pointer. baseClass names the class whose descendants can be chosen. The reflection interface
// must exist by now, because its core type is read through the instance.
template <typename T> void DeclareByType(MXReflectedTypeDeclaration<T>& declaration, const char* baseClass)
{
    using tClass = T;
    MX_MEMBER(declaration, m_strName)
        .template With<MXAttribute_DisplayNameFromMember>("%s")
        .template With<MXAttribute_HideInPropertyGrid>();
    declaration.Pointer(&tClass::m_pDataType, "m_pDataType", MXReflectionInterface::GetInstance()->GetCoreType())
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_HideInPropertyGrid>();
    // The class of the object differs from record to record, so the declaration names the member
    // that holds its type instead of giving a fixed one.
    declaration.DynamicPointer(&tClass::m_pData, "m_pData", "m_pDataType");
    declaration.template TypeAttribute<MXAttribute_CtorByTypeInheritance>("By Type", baseClass,
                                                                         new tRecordByType<T>());
    declaration.template TypeAttribute<MXAttribute_SkipVirtualNode>();
}

// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kAnimationDefinition = {
    "Animation_Definition", "animgraph", nullptr, true, false, false, 3, true, false, false, true};
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationEvent, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_fTime);
    MX_MEMBER(declaration, m_iPlayload);
    MX_MEMBER(declaration, m_fPayload);
    MX_MEMBER(declaration, m_strPayload);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationEventTrack, declaration)
{
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_aEvents);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationModel, declaration)
{
    MX_MEMBER(declaration, m_strAgentName);
    MX_MEMBER(declaration, m_strAnimationGraphName);
    MX_MEMBER(declaration, m_strSkeletonName);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClipRef, declaration)
{
    using tClass = MXProjectData_Core_Raw_AnimationClipRef;
    declaration.TypeAttribute<MXAttribute_Icon>("icon_animation");
    MX_MEMBER(declaration, m_bIsCyclic);
    EditorReference(
        declaration.Pointer(&tClass::m_pClip, "m_pClip", MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType()));
    MX_MEMBER(declaration, m_fClipStart);
    MX_MEMBER(declaration, m_fClipEnd);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationStateBlendTarget, declaration)
{
    using tClass = MXProjectData_Core_Raw_AnimationStateBlendTarget;
    EditorReference(declaration.Pointer(&tClass::m_pTargetState, "m_pTargetState",
                                        MXProjectData_Core_Raw_AnimationState::GetReflectedDataType()));
    MX_MEMBER(declaration, m_fBlendTime);
}

// Builds the record for one class: it copies the class name, looks up the reflected type
// registered under that name and lets that type create the object. typeClass must not be null.
MXProjectData_Core_Raw_AnimationByType::MXProjectData_Core_Raw_AnimationByType(const MXTypeInfo* typeClass)
{
    m_strName = typeClass->m_strName;
    m_pDataType = MXReflectionInterface::GetInstance()->FindDataType(m_strName.c_str());
    // A type may be unknown to reflection or have no object constructor; either case leaves
    // m_pData null.
    m_pData = m_pDataType && m_pDataType->GetObjectConstructor()
                  ? m_pDataType->GetObjectConstructor()->CreateZeroed()
                  : nullptr;
    // The type and the object are kept as a pair, both set or both null. The name stays, so the
    // record still tells which class was asked for.
    if (!m_pData)
        m_pDataType = nullptr;
}

MXProjectData_Core_Raw_AnimationByType::~MXProjectData_Core_Raw_AnimationByType()
{
    // The object was made by its type's constructor object and has to go back the same way,
    // because the record itself does not know the concrete class to delete.
    if (m_pData && m_pDataType && m_pDataType->GetObjectConstructor())
        m_pDataType->GetObjectConstructor()->Destroy(m_pData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationStateCode, declaration)
{
    DeclareByType(declaration, "MXAnimStateCode");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationTask, declaration)
{
    DeclareByType(declaration, "MXAnimTask");
    // Positions are task indices: the editor keeps the order.
    declaration.TypeAttribute<MXAttribute_NoSorting>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationState, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_animation_state");
    declaration.TypeAttribute<MXAttribute_DisplayNameFromMember>("%s");
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_fDefaultBlendTime);
    MX_MEMBER(declaration, m_apBlendInfo);
    MX_MEMBER(declaration, m_apCode);
    MX_MEMBER(declaration, m_apTasks);
}

MXProjectData_Core_Raw_AnimationState::~MXProjectData_Core_Raw_AnimationState()
{
    // The state owns its blend, code and task records. Deleting a code or task record also
    // destroys the object it holds, through the by-type destructor.
    DeleteAll(m_apBlendInfo);
    DeleteAll(m_apCode);
    DeleteAll(m_apTasks);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationGraph, declaration)
{
    using tClass = MXProjectData_Core_Raw_AnimationGraph;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_animation_graph");
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_fDefaultBlendTime);
    MX_MEMBER(declaration, m_apStates);
    EditorReference(declaration.Pointer(&tClass::m_pDefaultState, "m_pDefaultState",
                                        MXProjectData_Core_Raw_AnimationState::GetReflectedDataType()));
    MX_MEMBER(declaration, m_strReplacementPattern);
}

MXProjectData_Core_Raw_AnimationGraph::~MXProjectData_Core_Raw_AnimationGraph()
{
    // Each state frees its own records in turn. m_pDefaultState is not deleted here: it is
    // declared as a reference, and deleting it as well would free a state of this graph twice.
    DeleteAll(m_apStates);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationStateMachine, declaration)
{
    MX_MEMBER(declaration, m_astrStateNames);
    MX_MEMBER(declaration, m_apStates);
}

MXProjectData_Core_Raw_AnimationStateMachine::~MXProjectData_Core_Raw_AnimationStateMachine()
{
    DeleteAll(m_apStates);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationDefinition, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_apEvents);
    MX_MEMBER(declaration, m_apModels);
    MX_MEMBER(declaration, m_apGraphs);
    MX_MEMBER(declaration, m_apClipReferences);
}

MXProjectData_Core_Raw_AnimationDefinition::~MXProjectData_Core_Raw_AnimationDefinition()
{
    // Deleting the graphs takes their states, and with them the code and task objects, along.
    DeleteAll(m_apEvents);
    DeleteAll(m_apModels);
    DeleteAll(m_apGraphs);
    DeleteAll(m_apClipReferences);
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_AnimationDefinition, MXResource)

MXResourceDescriptor_Core_AnimationDefinition* MXResourceDescriptor_Core_AnimationDefinition::GetInstance()
{
    // Built at the first call and shared from then on, so the constructor below runs once,
    // whenever the first caller needs the descriptor.
    static MXResourceDescriptor_Core_AnimationDefinition s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_AnimationDefinition::MXResourceDescriptor_Core_AnimationDefinition()
    : MXResourceDescriptor_CoreType(kAnimationDefinition)
{
    // This must come before the type requests below, because declaring the by-type records reads
    // the reflection instance without a null test.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // This type is kept as the layout of the resource's raw data. The calls that follow discard
    // their results and are made for their effect of setting up the types.
    m_pRawDataType = MXProjectData_Core_Raw_AnimationDefinition::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationSkeleton::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationSkeletonBone::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationEvent::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationEventTrack::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationModel::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationClipRef::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationGraph::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationState::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationStateMachine::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationTask::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationStateCode::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationStateBlendTarget::GetReflectedDataType();
}
