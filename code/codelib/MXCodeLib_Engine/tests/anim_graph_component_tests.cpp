// The animation-graph component and the actor side of anim-state code: how a state code's pointer members
// find the actor's codes and components, which mesh gives the skeleton, and an actor whose component
// could not build a graph staying inert.
#include "Animation/MXAnimGraph.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "TestLog.h"
#include "WorldTestSupport.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"

#include <gtest/gtest.h>

#include <memory>

class MXTestCodeDerived final : public MXTestCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestCodeDerived)
};
MX_IMPLEMENT_ACTOR_TYPE(MXTestCodeDerived, "MXTestCode")
MX_IMPLEMENT_REFLECTED_TYPE(MXTestCodeDerived, declaration)
{
    MX_MEMBER(declaration, m_strTag);
}

// A state code that reaches its actor through two members.
class MXTestWiredStateCode final : public MXAnimStateCode
{
    MX_DECLARE_TYPE(MXTestWiredStateCode)
    MX_DECLARE_REFLECTED_TYPE(MXTestWiredStateCode)

    void Reset(MXProjectData_Core_Raw_AnimationState*) override {}
    void Update(float, MXAnimGraph*, MXActorEntry*) override {}
    void OnTaskFinished(MXAnimTask*) override {}
    void OnTaskBlendOut(MXAnimTask*) override {}
    void OnTaskUpdate(float, MXAnimTask*) override {}
    bool AllowStateChange(MXAnimState*) override { return true; }
    MXAnimTask* OnEnter(MXAnimState*, MXAnimTask*) override { return nullptr; }

    MXTestCode* m_pOwnerCode = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
};
MX_IMPLEMENT_TYPE(MXTestWiredStateCode, MXAnimStateCode)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestWiredStateCode, declaration)
{
    MX_MEMBER(declaration, m_pOwnerCode).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).With<MXAttribute_XRef>();
}

TEST(AnimStateCodeWiring, MembersFindTheLastMatchingCodeAndComponentsByClassName)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // Registered before any actor is built, as the code library's classes are.
    MXTestCode::GetStaticType();
    MXTestCodeDerived::GetStaticType();
    MXActorEntry actor;
    auto* base = new MXTestCode;
    auto* first = new MXTestCodeDerived;
    auto* second = new MXTestCodeDerived;
    actor.AddActorCode(base);
    actor.AddActorCode(first);
    actor.AddActorCode(second);
    auto* position = new MXActorComponent_Object3D;
    actor.AddComponent(new MXActorComponent_MeshShape);
    actor.AddComponent(position);

    MXTestWiredStateCode code;
    MXWireAnimStateCode(&actor, &code, MXTestWiredStateCode::GetReflectedDataType());
    // Codes of the member's class or derived from it match; the later one wins.
    EXPECT_EQ(code.m_pOwnerCode, second);
    EXPECT_EQ(code.m_pPosition, position);

    // Without an actor nothing is touched.
    MXTestWiredStateCode alone;
    MXWireAnimStateCode(nullptr, &alone, MXTestWiredStateCode::GetReflectedDataType());
    EXPECT_EQ(alone.m_pOwnerCode, nullptr);
    actor.Teardown();
}

TEST(AnimationGraphComponent, ThePrefabsMeshGivesTheSkeletonAndAComponentWithoutGraphIsInert)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXProjectData_Core_Raw_RenderShapeMesh prefabShape;
    MXProjectData_Core_Raw_RenderShapeMesh entryShape;
    MXProjectData_Core_Raw_ActorPrefab prefab;
    MXProjectData_Core_Raw_ActorEntry entry;
    entry.m_pDefaultEditorShape = &entryShape;
    EXPECT_EQ(MXActorComponent_AnimationGraph::ChooseSkeletonMesh(&entry, &prefab), &entryShape);
    prefab.m_pDefaultEditorShape = &prefabShape;
    EXPECT_EQ(MXActorComponent_AnimationGraph::ChooseSkeletonMesh(&entry, &prefab), &prefabShape);
    // A mesh with an animation skeleton mesh stands for that mesh's render shape.
    MXProjectData_Core_Raw_Mesh skeletonMesh;
    MXProjectData_Core_Raw_RenderShapeMesh skinned;
    skeletonMesh.m_pRenderShape = &skinned;
    prefabShape.m_pAnimationSkeleton = &skeletonMesh;
    EXPECT_EQ(MXActorComponent_AnimationGraph::ChooseSkeletonMesh(&entry, &prefab), &skinned);
    skeletonMesh.m_pRenderShape = nullptr; // not owned here
    prefab.m_pDefaultEditorShape = nullptr;
    entry.m_pDefaultEditorShape = nullptr;

    // No mesh shape on the actor: the warning, and the component stays inert.
    MXTestLog log;
    MXActorEntry actor;
    auto* component = new MXActorComponent_AnimationGraph;
    actor.AddComponent(component);
    component->Init(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(log.Count("No position component was present for mesh shape component"), 1);
    EXPECT_EQ(component->GetGraph(), nullptr);
    EXPECT_FALSE(component->HandleInput(nullptr));
    component->HandleTrigger(nullptr, nullptr);
    component->Update(0.1f);
    actor.Teardown();
}
