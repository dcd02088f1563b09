// Runs an animation graph for its actor: builds the graph from the graph resource and a skeleton pose for
// the actor's skinned mesh, advances the graph and evaluates the pose every frame, and hands the pose to the
// mesh shape for drawing. Input and actor triggers reach the graph's current state through it. Main thread.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

#include <string>

class MXActorComponent_MeshShape;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXAnimGraph;
class MXProjectData_Core_Raw_AnimationGraph;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXSkeletonPose;

class MXActorComponent_AnimationGraph : public MXActorComponentCode,
                                        public MXInputReceiver,
                                        public MXActorReactionHandler
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_AnimationGraph)

    MXActorComponent_AnimationGraph() = default;
    ~MXActorComponent_AnimationGraph() override;
    MXActorComponent_AnimationGraph(const MXActorComponent_AnimationGraph&) = delete;
    MXActorComponent_AnimationGraph& operator=(const MXActorComponent_AnimationGraph&) = delete;

    // Builds the graph for the actor and a pose on the skeleton of the chosen mesh. Siblings that the
    // data left unbound are looked up on the actor.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // The mesh shape stops drawing with the pose before the pose goes.
    void Shutdown() override;
    void Update(float dt) override;
    bool HandleInput(MXInputState* input) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    // The graph resource and its texts to the peers; the replica builds the same graph.
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    // The current state and task; the replica's graph follows them. The world hands a replica only its
    // owner's updates, so only the authority drives the playback.
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;
    // The graph's state and tasks as debug text at the screen position.
    virtual void DrawGraphDebug(float x, float y);

    // The mesh whose skeleton the pose is made on: the prefab's shape, else the entry's; a mesh with an
    // animation skeleton mesh stands for that mesh's render shape. Null when there is none.
    static MXProjectData_Core_Raw_RenderShapeMesh* ChooseSkeletonMesh(MXProjectData_Core_Raw_ActorEntry* entryData,
                                                                    MXProjectData_Core_Raw_ActorPrefab* prefab);

    MXAnimGraph* GetGraph() const { return m_pGraph; }
    MXSkeletonPose* GetPose() const { return m_pPose; }

    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;   // the live sibling
    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // the live sibling
    MXActorComponent_Motion* m_pMotion = nullptr;              // the live sibling, if any
    MXProjectData_Core_Raw_AnimationGraph* m_pGraphResource = nullptr; // XRef
    MXAnimGraph* m_pGraph = nullptr;  // owned
    MXSkeletonPose* m_pPose = nullptr; // owned
    std::string m_strReplacementText;
    std::string m_strAnimationPrefixText;
    std::string m_strAnimationPostfixText;
};

// Points a new anim-state code's pointer members at the actor's codes (by class or a base of it) and
// components (by class name), the last match winning and components over codes. Installed with the
// animation service at start-up.
void MXWireAnimStateCode(MXActorEntry* entry, void* code, MXReflectedDataType* codeType);
