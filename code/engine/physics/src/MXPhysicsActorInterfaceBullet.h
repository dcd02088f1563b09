// The actor interface on Bullet and the objects it makes: rigid actors, trigger volumes and joints.
//
// Trigger events: after every sub-step the touching trigger pairs of each scene (both triggers enabled,
// a contact at distance 0 or less) are listed in serial order and compared with the previous list;
// new pairs are buffered as enter, vanished ones as leave. DispatchTriggerEvents delivers the buffer on
// the main thread after the step. Removing a trigger while a delivery runs is deferred to its end.
#pragma once

#include "MXPhysicsBullet.h"
#include "MXPhysicsCookedMesh.h"
#include "MXPhysicsTriggerBroadphaseBullet.h"
#include "Physics/MXPhysicsInterface.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class MXPhysicsProcessBullet;
class MXPhysicsDataBullet;
class MXPhysicsActorInterfaceBullet;

class MXPhysicsActorBullet final : public MXPhysicsActor
{
public:
    // centreOfMass: the body's frame (centre of mass on the principal axes) in the actor's frame.
    MXPhysicsActorBullet(const MXPhysicsActorDescriptor& descriptor, btRigidBody* body,
                         MXPhysicsSceneBullet& scene, bool rigidDynamic, float mass, const btVector3& inertia,
                         const btTransform& centreOfMass);
    ~MXPhysicsActorBullet() override;

    const MXPhysicsActorDescriptor* GetDescriptor() const override { return &m_Descriptor; }
    void GetPhysicsTransform(MXVector3& position, MXQuaternion& rotation) const override;
    void SetPhysicsTransform(const MXVector3& position, const MXQuaternion& rotation,
                             bool kinematicTarget) override;
    void SetLinearVelocity(const MXVector3& velocity) override;
    void SetAngularVelocity(const MXVector3& velocity) override;
    void GetLinearVelocity(MXVector3& velocity) const override;
    void SetMovementType(int32_t movementType) override;
    void AddImpulse(const MXVector3& impulse) override;
    void SetCollisionGroup(int32_t group) override;
    void GetAabbInfos() override;
    void UpdateTransformListener(const MXVector3& position, const MXQuaternion& rotation) override;
    uint32_t GetSceneId() const override { return m_Descriptor.m_ulSceneId; }
    void* GetUserPointer() const override { return m_pUserPointer; }
    void SetUserPointer(void* pointer) override { m_pUserPointer = pointer; }
    void SetCollisionFilterInfoEx() override;

    btRigidBody* GetBody() const { return m_pBody.get(); }
    MXPhysicsSceneBullet& GetScene() const { return m_Scene; }
    bool IsRigidDynamic() const { return m_bRigidDynamic; }
    float GetMass() const { return m_fMass; }
    // The centre of mass in the actor's frame, centimetres.
    MXVector3 GetLocalCentreOfMass() const
    {
        return MXPhysicsBullet::FromBulletPoint(m_CentreOfMass.getOrigin());
    }
    // The body's frame (centre of mass) in the actor's frame, Bullet units.
    const btTransform& GetCentreOfMass() const { return m_CentreOfMass; }
    // Records a movement type without touching the body (a ragdoll's bodies keep what their collection
    // made them).
    void SetStoredMovementType(int32_t movementType) { m_Descriptor.m_iMovementType = movementType; }
    // At the actor's origin rather than its centre of mass, so the impulse may turn the body.
    void ApplyImpulseAtOrigin(const btVector3& impulse);
    // Shapes the body owns (compound and scaled instances).
    std::vector<std::unique_ptr<btCollisionShape>> m_apOwnedShapes;
    std::vector<MXRefPtr<MXPhysicsCookedMesh>> m_apMeshes;

private:
    MXPhysicsActorDescriptor m_Descriptor;
    void* m_pUserPointer = nullptr;
    std::unique_ptr<btRigidBody> m_pBody;
    MXPhysicsSceneBullet& m_Scene;
    bool m_bRigidDynamic;
    float m_fMass;
    btVector3 m_vInertia;
    // Bullet moves the centre of mass; the actor's pose is the body's pose times the inverse of this.
    btTransform m_CentreOfMass;
    btTransform m_ActorFromBody;
};

class MXPhysicsTriggerBullet final : public MXPhysicsTrigger
{
public:
    MXPhysicsTriggerBullet(const MXPhysicsTriggerDescriptor& descriptor, MXPhysicsActorInterfaceBullet& owner,
                           MXPhysicsSceneBullet& scene);
    ~MXPhysicsTriggerBullet() override;

    void SetTransform(const MXVector3& position, const MXQuaternion& rotation) override;
    void SetTriggerEnabled(bool enabled) override;
    uint32_t GetSceneId() const override { return m_Descriptor.m_ulSceneId; }
    void UpdateShape(const std::vector<MXVector3>& points) override;
    const MXPhysicsTriggerDescriptor* GetDescriptor() const override { return &m_Descriptor; }
    void AddCarriedTag(uint32_t contactTag) override;

    bool IsEnabled() const { return m_bEnabled; }
    // Whether this trigger's owner reacts to the other trigger, by the tags it carries.
    bool Hears(const MXPhysicsTriggerBullet& other) const
    {
        return m_Descriptor.m_bListens && (m_bHearsAll || (m_uqHeard & other.m_uqCarried) != 0);
    }
    // What the trigger broadphase sorts it by: triggers of one class hear each other or none of them.
    MXPhysicsTriggerBroadphaseBullet::tClassKey GetClassKey() const
    {
        return {true, m_Descriptor.m_bListens, m_bHearsAll, m_uqHeard, m_uqCarried};
    }
    bool IsConvex() const { return m_bConvex; }
    btCollisionObject* GetObject() { return &m_Object; }
    uint32_t GetSerial() const { return MXPhysicsBullet::GetSerial(&m_Object); }
    MXPhysicsSceneBullet& GetScene() const { return m_Scene; }

    MXPhysicsTriggerDescriptor m_Descriptor;
    std::vector<std::pair<uint32_t, uint32_t>> m_aRegistrations; // (contact tag, entry)
    std::unique_ptr<btCollisionShape> m_pShape;
    MXRefPtr<MXPhysicsCookedMesh> m_pMesh;
    bool m_bConvex = false;

private:
    // One bit per contact tag, the last bit for every tag from 63 up (such tags pair more than needed,
    // never less).
    static uint64_t TagBit(uint32_t contactTag) { return 1ull << std::min(contactTag, 63u); }

    bool m_bHearsAll;
    uint64_t m_uqHeard = 0;
    uint64_t m_uqCarried = 0;
    btCollisionObject m_Object;
    MXPhysicsActorInterfaceBullet& m_Owner;
    MXPhysicsSceneBullet& m_Scene;
    bool m_bEnabled = true;
};

class MXPhysicsJointBullet final : public MXPhysicsJoint
{
public:
    MXPhysicsJointBullet(std::unique_ptr<btTypedConstraint> constraint,
                         const MXPhysicsJointDescriptor& descriptor, btDynamicsWorld& world);
    ~MXPhysicsJointBullet() override;

    void SetJointFlag(bool flag) override { m_Descriptor.m_bFlag = flag; }
    void SetDriveOrientation() override;
    const MXPhysicsJointDescriptor* GetDescriptor() const override { return &m_Descriptor; }
    void SetActors(MXPhysicsActor* a, MXPhysicsActor* b) override;

    // Removes the constraint from its world and frees it.
    void ReleaseConstraint();
    bool HasConstraint() const { return m_pConstraint != nullptr; }

private:
    std::unique_ptr<btTypedConstraint> m_pConstraint;
    MXPhysicsJointDescriptor m_Descriptor;
    btDynamicsWorld& m_World;
};

class MXPhysicsCharacterControllerBullet;
class MXPhysicsActorRagdollBullet;

class MXPhysicsActorInterfaceBullet final : public MXPhysicsActorInterface
{
public:
    static constexpr uint32_t kMaxContactTags = 4096;
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;

    MXPhysicsActorInterfaceBullet(MXPhysicsProcessBullet& process, MXPhysicsDataBullet& data);
    ~MXPhysicsActorInterfaceBullet() override;

    MXPhysicsActor* CreateActor(const MXPhysicsActorDescriptor& descriptor) override;
    void CreateJoint() override;
    void CreatePhantom() override;
    MXPhysicsCharacterController*
    CreateCharacterController(const MXPhysicsCharacterControllerDescriptor& descriptor) override;
    MXPhysicsTrigger* CreateTrigger(const MXPhysicsTriggerDescriptor& descriptor) override;
    MXPhysicsActorRagdoll* CreateRagdoll(const MXPhysicsRagdollDescriptor& descriptor) override;
    void RemoveRagdoll(MXPhysicsActorRagdoll* ragdoll) override;
    void RemoveActor(MXPhysicsActor* actor) override;
    void RemoveJoint(MXPhysicsJoint* joint) override;
    void RemovePhantom() override;
    void RemoveCharacterController(MXPhysicsCharacterController* controller) override;
    void RemoveTrigger(MXPhysicsTrigger* trigger) override;
    void CalcFilterInfo() override;
    uint32_t GetContactTagOwners(std::vector<void*>& owners, uint32_t contactTag) override;
    uint32_t OverlapTrigger(std::vector<void*>& owners, MXPhysicsTrigger* trigger, uint32_t sceneId) override;
    uint32_t OverlapSphere(std::vector<void*>& owners, const MXVector3& centre, float radius,
                           uint32_t sceneId) override;
    uint32_t OverlapBox(std::vector<void*>& owners, const MXAABB& box, uint32_t sceneId) override;

    // A joint over a constraint the caller built between two actors of the scene; one reference held
    // by the caller.
    MXPhysicsJoint* AddJoint(std::unique_ptr<btTypedConstraint> constraint,
                             const MXPhysicsJointDescriptor& descriptor, uint32_t sceneId);

    // kNoEntry (with a warning) for a tag beyond the registry's bound.
    uint32_t RegisterContactTagOwner(void* owner, uint32_t contactTag);
    void UnregisterContactTagOwner(uint32_t contactTag, uint32_t entry);

    // After each sub-step of a scene, under the scene lock.
    void CollectTriggerPairs(MXPhysicsSceneBullet& scene);
    // Main thread, after the step.
    void DispatchTriggerEvents();
    bool IsDispatching() const { return m_bDispatching; }

    MXPhysicsProcessBullet& GetProcess() { return m_Process; }
    MXPhysicsDataBullet& GetData() { return m_Data; }
    uint32_t NewSerial() { return m_ulNextSerial++; }
    void ForgetController(MXPhysicsCharacterControllerBullet* controller) { m_Controllers.erase(controller); }
    void ForgetRagdoll(MXPhysicsActorRagdollBullet* ragdoll) { m_Ragdolls.erase(ragdoll); }

private:
    struct tTriggerPair
    {
        uint32_t m_ulFirst; // serials, first < second
        uint32_t m_ulSecond;
        uint32_t m_ulStatus; // 4 touch found, 16 touch lost
    };
    struct tRemovedPartner
    {
        uint32_t m_ulPartner;
        void* m_pActorEntry;
        uint32_t m_ulSceneId;
    };
    struct tContactTag
    {
        std::vector<uint32_t> m_aulFree;
        std::vector<void*> m_apEntries;
    };

    btRigidBody* CreateBody(const MXPhysicsActorDescriptor& descriptor, MXPhysicsSceneBullet& scene,
                            std::unique_ptr<MXPhysicsActorBullet>& actor);
    void FinishTriggerRemoval(MXPhysicsTriggerBullet* trigger);
    // Buffers with the status every pair of `from` that `other` lacks; both sorted.
    void BufferPairsOnlyIn(const std::vector<std::pair<uint32_t, uint32_t>>& from,
                           const std::vector<std::pair<uint32_t, uint32_t>>& other, uint32_t status);
    uint32_t Overlap(std::vector<void*>& owners, btCollisionObject& probe, MXPhysicsSceneBullet& scene);
    MXPhysicsTriggerBullet* FindTrigger(uint32_t serial) const;

    MXPhysicsProcessBullet& m_Process;
    MXPhysicsDataBullet& m_Data;
    std::vector<tContactTag> m_aContactTags;
    bool m_bDispatching = false;
    std::set<uint32_t> m_PendingRemovals; // trigger serials, in creation order
    std::vector<tTriggerPair> m_aBufferedPairs;
    std::vector<tRemovedPartner> m_aRemovedPartners;
    // Live controllers, detached from their scenes when physics ends before their owners.
    std::set<MXPhysicsCharacterControllerBullet*> m_Controllers;
    std::set<MXPhysicsActorRagdollBullet*> m_Ragdolls; // stopped and detached likewise
    std::unordered_map<uint32_t, MXPhysicsTriggerBullet*>
        m_Triggers; // by serial; walked only to free what is left at the end
    std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> m_TouchingPairs; // per scene, sorted
    std::vector<std::pair<uint32_t, uint32_t>> m_aCurrentPairs; // scratch of CollectTriggerPairs
    uint32_t m_ulNextSerial = 1;
};
