// Physics collections and ragdolls. A collection is a set of named rigid bodies and the joints between
// them, authored as XML (RepX-style), cooked to our own little-endian binary form and, while its resource
// is bound, held in a 128-byte-aligned block (the run data). A ragdoll turns the collection into bodies
// and joints in a scene when it starts simulating, maps bodies to the bones of a skeleton by name, places
// the bodies from an animated pose or writes the simulated bodies back into it.
//
// Physics sits below animation, so the skeleton and the pose reach it through the two small interfaces
// below; the animation side implements them. Main thread only.
#pragma once

#include "Foundation/MXGuid.h"
#include "Foundation/MXRefCounter.h"
#include "Geometry/MXRigidTransform.h"
#include "Physics/MXPhysicsTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class MXPhysicsActor;

// A rigid body of a collection: a box at a local pose inside a body at a global pose.
struct tPhysicsCollectionBody
{
    std::string m_strName; // the bone it follows
    MXRigidTransform m_GlobalPose;
    float m_fMass = 1.0f;
    bool m_bKinematic = false;
    MXVector3 m_vHalfExtents{1.0f, 1.0f, 1.0f};
    MXRigidTransform m_ShapePose;
};

// A ball joint with a swing cone and a twist range about the frames' x axes (angles in radians).
struct tPhysicsCollectionJoint
{
    uint32_t m_aulBodies[2] = {0, 0};
    MXRigidTransform m_aFrames[2];
    float m_fSwingLimitY = 0.0f;
    float m_fSwingLimitZ = 0.0f;
    float m_fTwistLower = 0.0f;
    float m_fTwistUpper = 0.0f;
};

class MXPhysicsCollection
{
public:
    static constexpr uint32_t kMagic = 0x4350584D; // "MXPC"
    static constexpr uint32_t kVersion = 1;

    // The bodies and joints of an XML collection: PxRigidDynamic (Name, GlobalPose as quaternion x y z w
    // then position, Mass, one box shape) and PxD6Joint or PxSphericalJoint (Actors by Id, LocalPose of
    // each actor, swing and twist limits). False with the reason for anything else or anything missing.
    [[nodiscard]] static bool ReadXml(const std::vector<uint8_t>& text, MXPhysicsCollection& out,
                                      std::string& error);
    void Write(std::vector<uint8_t>& out) const;
    // Checks every count, length, index and number against the bytes.
    [[nodiscard]] static bool Read(const uint8_t* data, size_t size, MXPhysicsCollection& out);
    bool operator==(const MXPhysicsCollection& other) const;

    std::vector<tPhysicsCollectionBody> m_aBodies;
    std::vector<tPhysicsCollectionJoint> m_aJoints;
};

// A bound collection: its name, identity and a 128-byte-aligned copy of the cooked bytes.
struct MXPhysicsCollectionRunData
{
    std::string m_strName;
    MXGuid m_Guid;
    void* m_pBlock = nullptr; // from the memory manager's system allocator
    uint32_t m_ulSize = 0;

    // Copies the bytes into a new block; the caller deletes the run data through Release.
    static MXPhysicsCollectionRunData* Bind(const std::string& name, const MXGuid& guid,
                                            const std::vector<uint8_t>& cooked);
    static void Release(MXPhysicsCollectionRunData* runData);
};

// What a ragdoll's collection comes from: the run data while bound, else null.
class MXPhysicsCollectionSource
{
public:
    virtual ~MXPhysicsCollectionSource() = default;
    virtual MXGuid GetGuid() const = 0;
    virtual const MXPhysicsCollectionRunData* GetRunData() const = 0;
};

// The bind pose of a skeleton: bones in index order, each with its name, parent (-1 for none), local
// bind transform and the inverse of its model-space bind transform.
class MXPhysicsRagdollSkeleton
{
public:
    virtual ~MXPhysicsRagdollSkeleton() = default;
    virtual MXGuid GetGuid() const = 0;
    virtual uint32_t GetBoneCount() const = 0;
    virtual const char* GetBoneName(uint32_t bone) const = 0;
    virtual int32_t GetParentIndex(uint32_t bone) const = 0;
    virtual MXRigidTransform GetLocalBind(uint32_t bone) const = 0;
    virtual MXRigidTransform GetInverseModelBind(uint32_t bone) const = 0;
};

// A pose of that skeleton in model space.
class MXPhysicsRagdollPose
{
public:
    virtual ~MXPhysicsRagdollPose() = default;
    virtual bool IsValid() const = 0;
    virtual void ResetToIdentity() = 0;
    virtual void ResetToBindPose() = 0;
    virtual MXRigidTransform GetBoneModelTransform(uint32_t bone) = 0;
    // Scale 1; model or local space.
    virtual void SetBoneTransform(uint32_t bone, bool modelSpace, const MXRigidTransform& transform) = 0;
};

struct MXPhysicsRagdollDescriptor
{
    const MXPhysicsCollectionSource* m_pCollection = nullptr;
    const MXPhysicsRagdollSkeleton* m_pSkeleton = nullptr;
    uint32_t m_ulSceneId = 0;
    int32_t m_iGroup = PHYSICSGROUP_RAGDOLL;
    MXVector3 m_vImpulse;
    float m_fImpulseVariation = 0.0f;
};

// Bodies mapped to bones, shared by every ragdoll of one (skeleton, collection) pair.
struct MXRagdollBoneMapping
{
    MXGuid m_SkeletonGuid;
    MXGuid m_CollectionGuid;
    uint32_t m_ulRootBone = 0;
    MXRigidTransform m_RootBind;
    MXRigidTransform m_RootBindInverse;
    uint32_t m_ulBodyCount = 0;
    uint32_t m_ulBoneCount = 0;
    std::vector<int32_t> m_aiBoneToBody;
    std::vector<int32_t> m_aiBodyToBone;
    std::vector<MXRigidTransform> m_aBodyInBone;
    std::vector<MXRigidTransform> m_aBoneInBody;
};

class MXPhysicsActorRagdoll : public MXRefCounter
{
public:
    enum tMovementType : int32_t
    {
        MOVEMENT_SIMULATED = 0,
        MOVEMENT_ANIMATED = 1,
        MOVEMENT_ROOT_DRIVEN = 2,
        MOVEMENT_HELD = 3,
    };

    ~MXPhysicsActorRagdoll() override = default;
    virtual int32_t GetMovementType() const = 0;
    // 0-3; another value is fatal while the bodies exist and only stored otherwise.
    virtual void SetMovementType(int32_t type) = 0;
    // Builds the bodies and joints at the pose placed by the transform; false when already simulating or
    // when the collection is not bound.
    virtual bool StartSimulation(MXPhysicsRagdollPose* pose, const MXRigidTransform& transform) = 0;
    virtual void StopSimulation() = 0;
    virtual bool IsSimulating() const = 0;
    virtual void UpdatePhysicsFromAnimation(MXPhysicsRagdollPose* pose,
                                            const MXRigidTransform& transform) = 0;
    virtual void UpdateAnimationFromPhysics(MXPhysicsRagdollPose* pose) = 0;
    virtual void GetRootTransform(MXVector3& position, MXQuaternion& rotation) const = 0;
    virtual void SetRootTransform(const MXVector3& position, const MXQuaternion& rotation) = 0;
    // Not simulating: kept for the next start.
    virtual void ApplyImpulse(const MXVector3& impulse, float variation) = 0;

    virtual const MXRagdollBoneMapping* GetMapping() const = 0;
    // The bodies while simulating, in collection order.
    virtual const std::vector<MXPhysicsActor*>& GetBodies() const = 0;
};
