// A physics trigger volume on the actor (box, sphere, convex mesh or hulls from points). Its contact tags
// say what the actor is; its relevant tags which other shapes it reacts to. A relevant shape that enters
// joins the overlap set, and the actor hears an enter, a stay every update while it is inside, and a
// leave, as MXActorTrigger_TriggerShapeContact events of its trigger component. Main thread only.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXQuaternion.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXArray.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class MXActorComponent_Object3D;
class MXActorComponent_Trigger;
class MXProjectData_ContactTag;
class MXProjectData_ContactTagRef;
class MXProjectData_Core_Raw_Mesh;

class MXActorComponent_TriggerShape : public MXActorComponentCode,
                                      public MXPhysicsTriggerCallback,
                                      public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_TriggerShape)

    static constexpr uint32_t kHullChunk = 16;
    static constexpr uint32_t kHullOverlap = 4;

    ~MXActorComponent_TriggerShape() override;

    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Ends every overlap on both sides, removes the triggers and drops the tags.
    void Shutdown() override;
    // Follows the actor (re-posing only after 5 units or a turn) and fires a stay per actor inside.
    void Update(float dt) override;
    // The shape travels to the replicas: its tags, box and radius in the build record, whether it has a
    // trigger in every update. A replica makes its trigger from them and keeps it on the received pose.
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    void OnTriggerEnter(void* otherOwner) override;
    void OnTriggerLeave(void* otherOwner) override;
    void TriggerCallbackHook3(void* removedActorEntry) override;

    // A destroyed actor with a trigger shape leaves without an event.
    void OnActorDestroyed(MXActorEntry* entry) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // Hulls of at most 16 new points each; every hull after the first also takes the 4 points before it.
    void AddConvexTriggers(const std::vector<MXVector3>& points, const MXVector3& position);
    void ModifyLastConvexTrigger(const std::vector<MXVector3>& points);
    void SetTriggerRadius(float radius);
    void SetTriggerBox(const MXAABB& box);
    // Ends every overlap and removes the triggers; the tags stay.
    void RemoveAllTriggers();
    void AddContactTag(MXProjectData_ContactTag* tag);
    void RemoveContactTag(MXProjectData_ContactTag* tag);
    bool HasRelevantTag(const MXProjectData_ContactTag* tag) const;
    bool HasContactTag(const MXProjectData_ContactTag* tag) const;
    std::set<MXActorEntry*> GetOverlappingActors() const { return m_OverlapSet; }
    const std::vector<MXPhysicsTrigger*>& GetPhysicsTriggers() const { return m_apTriggers; }
    // Whether this shape reacts to the other: it carries a relevant tag (and, on a replica, is neither
    // another replica nor a local effect).
    bool IsRelevant(const MXActorComponent_TriggerShape& other) const;

    // Tag queries over the trigger shapes of scene 0. Each appends owner actors to the list and answers
    // how many it appended.
    // Every shape registered under the tag's index; 0 for no tag.
    static uint32_t GetActorsWithContactTag(const MXProjectData_ContactTag* tag,
                                            std::vector<MXActorEntry*>& out);
    // With no tags every shape in the box counts once; else an actor is appended once per given tag its
    // shape carries (twice for two of them).
    static uint32_t GetActorsInBoxWithContactTags(const std::vector<const MXProjectData_ContactTag*>& tags,
                                                  const MXAABB& box, std::vector<MXActorEntry*>& out);
    // A null tag counts every shape in the box.
    static uint32_t GetActorsInBoxWithContactTag(const MXProjectData_ContactTag* tag, const MXAABB& box,
                                                 std::vector<MXActorEntry*>& out);
    static uint32_t GetActorsInSphereWithContactTag(const MXProjectData_ContactTag* tag,
                                                    const MXVector3& centre, float radius,
                                                    std::vector<MXActorEntry*>& out);
    // Shapes overlapping the component's first trigger; without a tag every one counts.
    static uint32_t GetActorsOverlappingTrigger(const MXProjectData_ContactTag* tag,
                                                const MXActorComponent_TriggerShape* shape,
                                                std::vector<MXActorEntry*>& out);

    std::string m_strDebugDisplayName = "MXActorComponent_TriggerShape";
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;
    MXArray<MXProjectData_ContactTagRef*> m_apContactTags;  // owned
    MXArray<MXProjectData_ContactTagRef*> m_apRelevantTags; // owned
    MXAABB m_vTriggerBox{{-50.0f, -50.0f, -50.0f}, {50.0f, 50.0f, 50.0f}};
    float m_fTriggerRadius = 0.0f;
    bool m_bInheritOrientation = false;
    MXProjectData_Core_Raw_Mesh* m_pConvexMeshShape = nullptr;

    MXQuaternion m_qRotationOffset;

private:
    std::vector<uint32_t> ContactTagIndices() const;
    MXPhysicsTriggerDescriptor NewDescriptor() const;
    void CreateTrigger(const MXPhysicsTriggerDescriptor& descriptor);
    // A trigger with extent: what replicas are told to have.
    bool HasReplicatedTrigger() const;
    void UseConvexMesh(MXPhysicsTriggerDescriptor& descriptor);
    void BindSiblings();
    void RemovePhysicsTriggers();
    // Tells the triggers of every tag the shape carries now.
    void CarryTagsOnTriggers();
    void EndOverlaps();
    void Fire(MXActorEntry* other, uint32_t event);
    void DeleteTags(MXArray<MXProjectData_ContactTagRef*>& tags);

    std::vector<MXPhysicsTrigger*> m_apTriggers;
    std::set<MXActorEntry*> m_OverlapSet;
    std::vector<MXActorEntry*> m_apInside; // scratch of Update, kept between updates
    std::set<const MXProjectData_ContactTag*> m_RelevantTagSet;
    std::vector<MXActorComponent_TriggerShape*> m_apContainingShapes;
    MXVector3 m_vLastPosition;
    MXQuaternion m_qLastRotation;
    std::unique_ptr<MXPhysicsMeshSource> m_pMeshSource;
};
