/*
 * Plays an animation graph on an actor and hands the resulting pose to its mesh component.
 * Locally, Init finds the sibling components and creates graph and pose, then Update advances the
 * graph, evaluates the pose and passes it on. With network records, ReadNetworkBuild creates the
 * graph, and ReadNetworkUpdate creates the pose when needed and applies the received playback
 * state to it. Shutdown detaches the pose from the mesh before the destructor frees it. A separate
 * hook fills the pointer members of animation state code with the actor's own codes and
 * components.
 */
#include "actorcomponents/MXActorComponent_AnimationGraph.h"

#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimationInterface.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "TypeManager/MXTypeInfo.h"
#include "TypeManager/MXTypeManager.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkRecords.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_AnimationGraph)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_AnimationGraph, declaration)
{
    using tClass = MXActorComponent_AnimationGraph;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_animation_graph");
    declaration
        .Pointer(&tClass::m_pMeshComponent, "m_pMeshComponent",
                 MXActorComponent_MeshShape::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    declaration.Pointer(&tClass::m_pMotion, "m_pMotion", MXActorComponent_Motion::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pGraphResource, "m_pGraphResource",
                 MXProjectData_Core_Raw_AnimationGraph::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_strReplacementText).With<MXAttribute_CategoryName>("Text Replacement");
    MX_MEMBER(declaration, m_strAnimationPrefixText).With<MXAttribute_CategoryName>("Text Replacement");
    MX_MEMBER(declaration, m_strAnimationPostfixText).With<MXAttribute_CategoryName>("Text Replacement");
}

namespace
{
// Known by name before main, since data names it; the animation service wires state code through here.
[[maybe_unused]] const bool s_bRegisteredAtStart = (MXActorComponent_AnimationGraph::GetStaticType(),
                                                    MXSetAnimStateCodeWiring(&MXWireAnimStateCode), true);
} // namespace

// Walks the reflected pointer members of a state code object and points each at a matching object
// of the actor. Members without a match keep their value.
void MXWireAnimStateCode(MXActorEntry* entry, void* code, MXReflectedDataType* codeType)
{
    if (!entry || !code || !codeType)
        return;
    for (uint32_t i = 0; i < codeType->GetMemberCount(); ++i)
    {
        const MXReflectedPrimitive* member = codeType->GetMemberInfo(i);
        if (member->m_eType != REFLECTED_POINTER)
            continue;
        // The address is that of the pointer member itself, hence the double pointer: writing
        // through slot changes the member, not the pointee.
        void** slot = reinterpret_cast<void**>(member->GetAddress(code));
        // An owned pointee that the copy made is never overwritten (it would be lost).
        if (*slot && !member->HasAttribute<MXAttribute_XRef>())
            continue;
        const MXReflectedDataType* pointee = member->GetPointerType(code);
        if (!pointee)
            continue;
        // Actor codes match through inheritance, so a member may point to a base class. If the
        // name has no registered type, only this pass is skipped and the component pass still
        // runs.
        const MXTypeInfo* pointeeClass = MXTypeManagerImpl::GetInstance()->FindTypeByName(pointee->GetName());
        // The search does not stop at a hit: with two matching actor codes the later one stays in
        // the slot.
        if (pointeeClass)
            for (MXActorCode* actorCode : entry->m_apActorCodes)
                if (actorCode->GetType()->IsDerivedFrom(pointeeClass))
                    *slot = actorCode;
        // Components match by exact type name, so a derived component is not found. As this pass
        // runs last, a match here replaces an actor code set above.
        for (MXActorComponentCode* component : entry->m_apComponentCodes)
            if (component->GetType()->m_strName == pointee->GetName())
                *slot = component;
    }
}

// Only graph and pose belong to this component. The sibling components are borrowed, and the run
// skeleton stays with its skeleton data.
MXActorComponent_AnimationGraph::~MXActorComponent_AnimationGraph()
{
    delete m_pGraph;
    delete m_pPose;
}

MXProjectData_Core_Raw_RenderShapeMesh*
MXActorComponent_AnimationGraph::ChooseSkeletonMesh(MXProjectData_Core_Raw_ActorEntry* entryData,
                                                    MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    // The prefab's shape takes precedence, and the entry's shape is used only if the prefab is
    // missing or has none. The result may be null.
    MXProjectData_Core_Raw_RenderShapeMesh* mesh = prefab && prefab->m_pDefaultEditorShape ? prefab->m_pDefaultEditorShape
                                                   : entryData ? entryData->m_pDefaultEditorShape
                                                               : nullptr;
    // A mesh that refers to an animation skeleton with its own render shape is replaced by that
    // shape, so the skeleton is later read from there.
    if (mesh && mesh->m_pAnimationSkeleton && mesh->m_pAnimationSkeleton->m_pRenderShape)
        mesh = mesh->m_pAnimationSkeleton->m_pRenderShape;
    return mesh;
}

void MXActorComponent_AnimationGraph::Init(MXProjectData_Core_Raw_ActorComponent*,
                                           MXProjectData_Core_Raw_ActorEntry* entryData,
                                           MXProjectData_Core_Raw_ActorPrefab* prefab,
                                           MXProjectData_Core_Raw_MXObjectTransform*)
{
    // As with the next two lookups, a reference set by the data is kept and only an empty one is
    // searched for.
    if (!m_pMeshComponent && m_pActorEntry)
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pMotion && m_pActorEntry)
        m_pMotion = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
    // The mesh component is the only sibling that is required; the position and motion components
    // may stay null.
    if (!m_pMeshComponent)
    {
        MXWarning("%s::%s(%i)\n\tNo position component was present for mesh shape component", __FILE__, __func__,
                  __LINE__);
        return;
    }
    MXProjectData_Core_Raw_RenderShapeMesh* mesh = ChooseSkeletonMesh(entryData, prefab);
    // An existing graph also ends Init here, so a repeated call neither leaks it nor restarts its
    // playback.
    if (!mesh || !m_pGraphResource || m_pGraph)
        return;
    MXAnimationInterface* animation = MXAnimationInterface::GetInstance();
    if (!animation)
    {
        MXWarning("Animation graph '%s' has no animation service to run on", m_pGraphResource->m_strName.c_str());
        return;
    }
    m_pGraph = animation->CreateAnimGraph(m_pGraphResource, m_pActorEntry);
    if (!m_pGraph)
        return;
    m_pGraph->SetReplacementText(m_strReplacementText);

    // The skeleton comes from the first LOD alone; an empty LOD list or a null first entry counts
    // as having no skeleton.
    MXProjectData_Core_Raw_AnimationSkeleton* skeletonData =
        !mesh->m_apLods.empty() && mesh->m_apLods[0] ? mesh->m_apLods[0]->m_pSkeleton : nullptr;
    if (!skeletonData)
    {
        MXWarning("Animation graph '%s': the mesh '%s' has no skeleton to pose", m_pGraphResource->m_strName.c_str(),
                  mesh->m_strName.c_str());
        // The graph is kept although there is no pose: Update still advances it, but passes
        // nothing to the mesh.
        return;
    }
    // One skeleton per skeleton data, kept with the data.
    if (!skeletonData->m_pRunSkeleton)
        skeletonData->m_pRunSkeleton = animation->CreateSkeleton(skeletonData);
    // The skeleton is shared through its data, whereas each component allocates its own pose, so
    // actors using the same skeleton can be posed differently.
    m_pPose = new MXSkeletonPose(skeletonData->m_pRunSkeleton);
    // Gives the pose defined contents before the first evaluation.
    m_pPose->ResetToBindPose();
}

void MXActorComponent_AnimationGraph::Shutdown()
{
    // Detaches the pose only if the mesh still uses this one, so a pose set by someone else is
    // left in place. Without this step the mesh would keep a pointer to a pose that the destructor
    // deletes.
    if (m_pMeshComponent && m_pMeshComponent->GetSkeletonPose() == m_pPose)
        m_pMeshComponent->SetSkeletonPose(nullptr);
}

void MXActorComponent_AnimationGraph::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    // The resource identifies the graph and the three texts configure it; ReadNetworkBuild uses
    // the same four fields.
    record.m_pGraphResource = m_pGraphResource;
    record.m_strAnimationReplacementText = m_strReplacementText;
    record.m_strAnimationPrefixText = m_strAnimationPrefixText;
    record.m_strAnimationPostfixText = m_strAnimationPostfixText;
}

void MXActorComponent_AnimationGraph::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    // The graph is rebuilt only when the resource differs, so a repeated record with the same
    // resource does not reset running playback.
    if (record.m_pGraphResource != m_pGraphResource)
    {
        delete m_pGraph;
        // Nulled at once because the creation below may not happen: with a null resource or no
        // animation service the component is left without a graph.
        m_pGraph = nullptr;
        m_pGraphResource = record.m_pGraphResource;
        MXAnimationInterface* animation = MXAnimationInterface::GetInstance();
        if (m_pGraphResource && animation)
            m_pGraph = animation->CreateAnimGraph(m_pGraphResource, nullptr);
        if (m_pGraph)
        {
            m_pGraph->SetReplacementText(record.m_strAnimationReplacementText);
            m_pGraph->SetPrefixText(record.m_strAnimationPrefixText);
            m_pGraph->SetPostfixText(record.m_strAnimationPostfixText);
        }
    }
    // Looked up on every record, even when the graph is unchanged.
    m_pMeshComponent = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_MeshShape>() : nullptr;
}

void MXActorComponent_AnimationGraph::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    // If any of the three is missing, the record's animation data is left as the caller supplied
    // it.
    if (m_pPose && m_pMeshComponent && m_pGraph)
        m_pGraph->CapturePlaybackState(record.m_animationData);
}

void MXActorComponent_AnimationGraph::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    if (!m_pMeshComponent || !m_pGraph)
        return;
    const MXProjectData_Core_Raw_RenderShapeMesh* mesh = state.m_State.m_pMeshShape;
    // The pose is created here, on demand, because it needs a mesh and that arrives with the
    // state. The mesh is used as received, without going through ChooseSkeletonMesh.
    if (!m_pPose && m_pGraphResource && mesh)
    {
        MXProjectData_Core_Raw_AnimationSkeleton* skeletonData =
            !mesh->m_apLods.empty() && mesh->m_apLods[0] ? mesh->m_apLods[0]->m_pSkeleton : nullptr;
        MXAnimationInterface* animation = MXAnimationInterface::GetInstance();
        // Returning with m_pPose still null means that the next state tries again.
        if (!skeletonData || !animation)
            return;
        if (!skeletonData->m_pRunSkeleton)
            skeletonData->m_pRunSkeleton = animation->CreateSkeleton(skeletonData);
        m_pPose = new MXSkeletonPose(skeletonData->m_pRunSkeleton);
        m_pPose->ResetToBindPose();
    }
    // Reached without a pose when the state has not brought a mesh yet or there is no graph
    // resource.
    if (!m_pPose)
        return;
    m_pMeshComponent->SetSkeletonPose(m_pPose);
    // The received playback state writes the pose directly, taking the place of the Update and
    // EvaluatePose steps used locally.
    m_pGraph->ApplyPlaybackState(state.m_State.m_animationData, m_pPose);
}

void MXActorComponent_AnimationGraph::Update(float dt)
{
    // The motion component clears its flag in its own update; the pose holds for the frame it skips.
    if (m_pMotion && m_pMotion->m_bSkipNextUpdate)
        return;
    if (!m_pGraph)
        return;
    // Runs even without a pose, so the graph's time and states keep moving.
    m_pGraph->Update(dt, nullptr, m_pActorEntry);
    if (!m_pPose)
        return;
    // Has to follow the graph's Update, otherwise the mesh would show the state of the previous
    // frame.
    m_pGraph->EvaluatePose(m_pPose);
    m_pMeshComponent->SetSkeletonPose(m_pPose);
}

bool MXActorComponent_AnimationGraph::HandleInput(MXInputState* input)
{
    // Without a graph the input is reported as not handled.
    return m_pGraph ? m_pGraph->HandleInput(input) : false;
}

void MXActorComponent_AnimationGraph::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // The payload goes to the graph with its type, which is what gives the untyped pointer a
    // meaning; without a graph the trigger is dropped.
    if (m_pGraph)
        m_pGraph->HandleTrigger(payload, payloadType);
}

void MXActorComponent_AnimationGraph::DrawGraphDebug(float x, float y)
{
    if (m_pGraph)
        m_pGraph->DrawDebugText(x, y);
}
