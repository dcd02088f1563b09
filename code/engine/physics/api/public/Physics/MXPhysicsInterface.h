// The physics entry point and the objects it hands out. MXPhysicsInterface is published process-wide by
// the physics process; through it callers reach a query object per scene, the actor interface that makes
// and removes bodies, controllers, triggers and joints, the mesh data interface and the scene lock.
//
// Everything here is main-thread only, except queries: a worker thread that queries while a step may run
// holds the scene lock (EnterCriticalSection / LeaveCriticalSection) for the length of its queries.
// A create operation returns its object with one reference held by the caller; the matching remove
// operation must receive exactly that last reference.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Physics/MXPhysicsTypes.h"

#include <cstdint>
#include <vector>

class MXJob;
class MXPhysicsActorRagdoll;
struct MXPhysicsRagdollDescriptor;

class MXPhysicsActor : public MXRefCounter
{
public:
    ~MXPhysicsActor() override = default;
    virtual const MXPhysicsActorDescriptor* GetDescriptor() const = 0;
    virtual void GetPhysicsTransform(MXVector3& position, MXQuaternion& rotation) const = 0;
    // A teleport, ignored within 0.05 of the current pose in every component, or with kinematicTarget
    // on a kinematic body the pose it reaches in the next step. A non-finite or non-unit pose is fatal.
    virtual void SetPhysicsTransform(const MXVector3& position, const MXQuaternion& rotation,
                                     bool kinematicTarget) = 0;
    virtual void SetLinearVelocity(const MXVector3& velocity) = 0;
    virtual void SetAngularVelocity(const MXVector3& velocity) = 0;
    virtual void GetLinearVelocity(MXVector3& velocity) const = 0;
    virtual void SetMovementType(int32_t movementType) = 0;
    // At the centre of mass; velocity changes by impulse / mass.
    virtual void AddImpulse(const MXVector3& impulse) = 0;
    virtual void SetCollisionGroup(int32_t group) = 0;
    virtual void GetAabbInfos() = 0;
    virtual void PhysicsActorHook11() {}
    virtual void UpdateTransformListener(const MXVector3& position, const MXQuaternion& rotation) = 0;
    virtual uint32_t GetSceneId() const = 0;
    virtual void* GetUserPointer() const = 0;
    virtual void SetUserPointer(void* pointer) = 0;
    virtual void SetCollisionFilterInfoEx() = 0;
};

// Copying takes references to both actors.
class MXPhysicsJointDescriptor
{
public:
    virtual ~MXPhysicsJointDescriptor() = default;
    int32_t m_iKind = 0;
    MXRefPtr<MXPhysicsActor> m_apActors[2];
    bool m_bFlag = false;
};

class MXPhysicsJoint : public MXRefCounter
{
public:
    ~MXPhysicsJoint() override = default;
    virtual void SetJointFlag(bool flag) = 0;
    virtual void SetDriveOrientation() = 0;
    virtual void JointHook3() {}
    virtual const MXPhysicsJointDescriptor* GetDescriptor() const = 0;
    // Changes the stored description only.
    virtual void SetActors(MXPhysicsActor* a, MXPhysicsActor* b) = 0;
};

// A kinematic trigger volume; owned by its creator and deleted by RemoveTrigger, not by references.
class MXPhysicsTrigger : public MXRefCounter
{
public:
    ~MXPhysicsTrigger() override = default;
    virtual void TriggerHook1() {}
    virtual void SetTransform(const MXVector3& position, const MXQuaternion& rotation) = 0;
    // A disabled trigger takes part in no trigger pair and no overlap query.
    virtual void SetTriggerEnabled(bool enabled) = 0;
    virtual uint32_t GetSceneId() const = 0;
    // Convex-hull triggers only; others warn and stay as they are.
    virtual void UpdateShape(const std::vector<MXVector3>& points) = 0;
    virtual const MXPhysicsTriggerDescriptor* GetDescriptor() const = 0;
    // A contact tag the owner took on after the trigger was made: triggers that hear it are paired with
    // this one from the next step on. A tag dropped later keeps its pairs; the listener decides.
    virtual void AddCarriedTag(uint32_t contactTag) = 0;
};

// A capsule that walks: foot position in, collision flags out.
class MXPhysicsCharacterController : public MXRefCounter
{
public:
    ~MXPhysicsCharacterController() override = default;
    virtual void GetFootPosition(MXVector3& foot) const = 0;
    // Moves the capsule toward the foot position (or teleports it with move false), colliding with the
    // groups of the mask; answers the PHYSICS_CONTROLLER_COLLISION_ flags.
    virtual uint32_t Move(const MXVector3& targetFoot, bool move, int32_t unused, uint32_t groupMask,
                          bool forceSliding) = 0;
    virtual bool GetLastContactNormal(MXVector3& normal, bool& flag) const = 0;
    // 2 after a move that ended on ground, else 0.
    virtual int32_t GetGroundState() const = 0;
    virtual bool CollectPermeablesBelow() = 0;
    virtual uint32_t ProbeGround() = 0;
    virtual void GetContacts(std::vector<tPhysicsControllerContact>& contacts) const = 0;
    // Group of what the controller stands on; PHYSICSGROUP_NOCOLLISION when nothing.
    virtual uint16_t GetGroundGroup() const = 0;
    virtual void* GetGroundUserData() const = 0;
    virtual void SetIgnorePermeables(bool ignore) = 0;
    // The body the last move ended standing on; null on anything else (static geometry without a body, a
    // trigger, nothing) and once that body is removed.
    virtual MXPhysicsActor* GetGroundActor() const = 0;
};

class MXPhysicsQueryInterface
{
public:
    virtual ~MXPhysicsQueryInterface() = default;
    // Checks its arguments only; no sweep is made.
    virtual int LinearCapsuleSweep(std::vector<MXPhysicsSweepHit>& hits, int32_t maxHits,
                                   const MXVector3& offset, float radius, const MXVector3& position,
                                   const MXVector3& motion, uint32_t groupMask, uint32_t flags) = 0;
    virtual int LinearCapsuleSweepZeroOffset(std::vector<MXPhysicsSweepHit>& hits, int32_t maxHits,
                                             float radius, const MXVector3& position, const MXVector3& motion,
                                             uint32_t flags, uint32_t groupMask) = 0;
    // Sweeps an oriented box; appends at most maxHits records (the nearest alone for 1) and answers the
    // list's size.
    virtual uint32_t SweepNearest(std::vector<MXPhysicsSweepHit>& hits, uint32_t maxHits,
                                  const MXAABB& localBox, const MXMatrix3x3& rotation,
                                  const MXVector3& position, const MXVector3& motion, uint32_t groupMask,
                                  uint32_t unused) = 0;
    virtual bool RaycastNearest(const MXVector3& origin, const MXVector3& direction, float distance,
                                uint32_t groupMask, MXPhysicsRaycastHit* hit) = 0;
    virtual bool RaycastAny(const MXVector3& origin, const MXVector3& direction, float distance,
                            uint32_t groupMask) = 0;
    // Replaces the list's content with every accepted hit.
    virtual bool RaycastAll(const MXVector3& origin, const MXVector3& direction, float distance,
                            uint32_t groupMask, std::vector<MXPhysicsRaycastHit>* hits,
                            bool sortByDistance) = 0;
};

class MXPhysicsActorInterface
{
public:
    virtual MXPhysicsActor* CreateActor(const MXPhysicsActorDescriptor& descriptor) = 0;
    virtual void CreateJoint() = 0;
    virtual void CreatePhantom() = 0;
    // Null (with a warning) for a description the controller cannot be built from.
    virtual MXPhysicsCharacterController*
    CreateCharacterController(const MXPhysicsCharacterControllerDescriptor& descriptor) = 0;
    virtual MXPhysicsTrigger* CreateTrigger(const MXPhysicsTriggerDescriptor& descriptor) = 0;
    virtual void RemoveActor(MXPhysicsActor* actor) = 0;
    virtual void RemoveJoint(MXPhysicsJoint* joint) = 0;
    virtual void RemovePhantom() = 0;
    virtual void RemoveCharacterController(MXPhysicsCharacterController* controller) = 0;
    // Deferred to the end of the delivery when called from a trigger callback.
    virtual void RemoveTrigger(MXPhysicsTrigger* trigger) = 0;
    virtual void CalcFilterInfo() = 0;
    virtual uint32_t GetContactTagOwners(std::vector<void*>& owners, uint32_t contactTag) = 0;
    // Overlap queries see enabled trigger volumes only; they append trigger owners.
    virtual uint32_t OverlapTrigger(std::vector<void*>& owners, MXPhysicsTrigger* trigger,
                                    uint32_t sceneId) = 0;
    virtual uint32_t OverlapSphere(std::vector<void*>& owners, const MXVector3& centre, float radius,
                                   uint32_t sceneId) = 0;
    virtual uint32_t OverlapBox(std::vector<void*>& owners, const MXAABB& box, uint32_t sceneId) = 0;
    // A ragdoll of the collection for the skeleton, not simulating yet; one reference held by the caller.
    virtual MXPhysicsActorRagdoll* CreateRagdoll(const MXPhysicsRagdollDescriptor& descriptor) = 0;
    // Takes the last reference: stops the simulation and destroys the ragdoll.
    virtual void RemoveRagdoll(MXPhysicsActorRagdoll* ragdoll) = 0;
    virtual ~MXPhysicsActorInterface() = default;
};

class MXPhysicsDataInterface
{
public:
    virtual ~MXPhysicsDataInterface() = default;
    virtual void* DataHookA() { return nullptr; }
    virtual void DataHookB() {}
    virtual uint32_t CreatePhysicsHeightfield(const tPhysicsHeightfieldSource& source) = 0;
    virtual bool ReleasePhysicsHeightfield(uint32_t id) = 0;
    virtual void DataHookC() {}
    // Registers a cooked mesh blob; 0xFFFFFFFF for a blob that does not validate.
    virtual uint32_t RegisterCookedMesh(const void* data, uint32_t size) = 0;
    virtual bool ReleaseCookedMesh(uint32_t id) = 0;
};

class MXPhysicsInterface : public MXAutoSingleton_ProcessShared<MXPhysicsInterface>
{
public:
    static constexpr const char* kCellTypeKey = "MXPhysicsInterface";
    static constexpr const char* kCellGroupKey = "instance";

    // The query object of the scene, created with the scene on first use; lives as long as physics.
    virtual MXPhysicsQueryInterface* CreateQuery(uint32_t sceneId) = 0;
    virtual MXPhysicsActorInterface* GetActorInterface() = 0;
    virtual MXPhysicsDataInterface* GetDataInterface() = 0;
    // The actor interface while physics runs; null before it starts and after it ends.
    static MXPhysicsActorInterface* GetRunningActorInterface()
    {
        MXPhysicsInterface* physics = GetInstance();
        return physics ? physics->GetActorInterface() : nullptr;
    }
    // Gravity of every scene, and of scenes created later.
    virtual void SetGravity(const MXVector3& gravity) = 0;
    // Steps on a worker; the next update waits for it.
    virtual MXJob* StartSimulationJob() = 0;
    // Delivers the buffered trigger events and refreshes the query structures.
    virtual void PostSimulationUpdate() = 0;
    virtual int32_t GetJobGroup() = 0;
    virtual void EnterCriticalSection() = 0;
    virtual void LeaveCriticalSection() = 0;
};
