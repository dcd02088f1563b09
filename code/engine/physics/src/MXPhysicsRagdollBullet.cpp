/*
 * Drives a ragdoll's rigid bodies from an animation pose and writes the simulated result back into
 * a pose. StartSimulation creates bodies and joints and places them through
 * UpdatePhysicsFromAnimation; once SetMovementType lets them move, UpdateAnimationFromPhysics
 * reads them back. Both directions go through a bone mapping shared by ragdolls with the same
 * skeleton and collection, and body i of a running ragdoll is body i of its collection. m_pBlock
 * doubles as the simulating flag, and m_RootTransform carries the ragdoll's place in the world
 * from one direction to the other.
 */
#include "MXPhysicsRagdollBullet.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "MXPhysicsActorInterfaceBullet.h"
#include "MemoryManager/MXMemoryManager.h"
#include "Physics/MXPhysicsProcessBullet.h"

#include <cstdio>
#include <cstring>
#include <deque>

using namespace MXPhysicsBullet;

namespace
{
// The parent goes on the left: Combine(parent, childInParent) gives the child in the parent's
// space. The longer products below rely on that order.
MXRigidTransform Combine(const MXRigidTransform& a, const MXRigidTransform& b)
{
    MXRigidTransform out;
    MXCombineRigidTransforms(out, a, b);
    return out;
}

// Taken by value, so the in-place inversion works on a copy and the caller's transform stays as it
// was.
MXRigidTransform Inverse(MXRigidTransform t)
{
    MXInvertRigidTransform(t);
    return t;
}

btTransform ToBulletFrame(const MXRigidTransform& t)
{
    return btTransform(ToBullet(t.m_qRotation), ToBulletPoint(t.m_vPosition));
}

// Mappings never move: ragdolls keep plain pointers to them.
std::deque<MXRagdollBoneMapping>& Mappings()
{
    // Adding at the end of a deque leaves references to its other elements valid, which a vector
    // does not promise once it reallocates.
    static std::deque<MXRagdollBoneMapping> mappings;
    return mappings;
}

// Depth first in index order: the first bone below the chain's last that has a body.
bool FindMappedDescendant(const MXPhysicsRagdollSkeleton& skeleton, const MXRagdollBoneMapping& mapping,
                          std::vector<uint32_t>& chain)
{
    const uint32_t last = chain.back();
    for (uint32_t i = 0; i < skeleton.GetBoneCount(); ++i)
    {
        // The second test skips a bone listed as its own parent, which would otherwise recurse
        // without end.
        if (skeleton.GetParentIndex(i) != static_cast<int32_t>(last) || i == last)
            continue;
        chain.push_back(i);
        if (mapping.m_aiBoneToBody[i] != -1 || FindMappedDescendant(skeleton, mapping, chain))
            return true;
        // A dead end is taken off again, so on success the chain holds just the path from the
        // starting bone to the mapped one.
        chain.pop_back();
    }
    return false;
}

void BuildBoneMapping(MXRagdollBoneMapping& mapping, const MXPhysicsRagdollSkeleton& skeleton,
                      const MXPhysicsCollection& collection)
{
    mapping.m_ulBodyCount = static_cast<uint32_t>(collection.m_aBodies.size());
    mapping.m_ulBoneCount = skeleton.GetBoneCount();
    // -1 marks a bone without a body, and in the other table a body without a bone; the update
    // methods test for it.
    mapping.m_aiBoneToBody.assign(mapping.m_ulBoneCount, -1);
    mapping.m_aiBodyToBone.assign(mapping.m_ulBodyCount, -1);
    mapping.m_aBodyInBone.assign(mapping.m_ulBodyCount, MXRigidTransform());
    mapping.m_aBoneInBody.assign(mapping.m_ulBodyCount, MXRigidTransform());
    for (uint32_t b = 0; b < mapping.m_ulBodyCount; ++b)
    {
        const tPhysicsCollectionBody& body = collection.m_aBodies[b];
        for (uint32_t j = 0; j < mapping.m_ulBoneCount; ++j)
        {
            // Bodies and bones are matched by exact name. A body that matches no bone keeps -1 and
            // default offsets.
            if (body.m_strName != skeleton.GetBoneName(j))
                continue;
            const MXRigidTransform inverseBind = skeleton.GetInverseModelBind(j);
            mapping.m_aiBodyToBone[b] = static_cast<int32_t>(j);
            mapping.m_aiBoneToBody[j] = static_cast<int32_t>(b);
            // The two offsets are inverses of each other. Without rotation, a bone bound at height
            // 1.0 and a body at 1.2 give a body-in-bone offset of +0.2 and a bone-in-body offset
            // of -0.2.
            mapping.m_aBodyInBone[b] = Combine(inverseBind, body.m_GlobalPose);
            mapping.m_aBoneInBody[b] = Combine(Inverse(body.m_GlobalPose), Inverse(inverseBind));
        }
    }
    std::vector<uint32_t> chain;
    chain.reserve(128);
    for (uint32_t i = 0; i < mapping.m_ulBoneCount; ++i)
        if (skeleton.GetParentIndex(i) < 0)
        {
            // Only the first bone without a parent is searched; an empty chain afterwards means no
            // mapped bone was found below it.
            chain.push_back(i);
            if (!FindMappedDescendant(skeleton, mapping, chain))
                chain.clear();
            break;
        }
    if (chain.empty())
    {
        std::puts("This shouldn't happen!");
        return;
    }
    // The ragdoll's root bone is the mapped bone that ends the chain, not the skeleton's topmost
    // one.
    mapping.m_ulRootBone = chain.back();
    MXRigidTransform bind;
    // Multiplying local binds from the top of the chain down gives the root bone's bind pose in
    // model space, unmapped bones in between included.
    for (uint32_t bone : chain)
        bind = Combine(bind, skeleton.GetLocalBind(bone));
    mapping.m_RootBind = bind;
    mapping.m_RootBindInverse = Inverse(bind);
}

// A collection's bytes as the run data holds them, parsed; false (with a warning) for bytes that do not
// read as a collection.
bool ReadCollection(const void* block, uint32_t size, MXPhysicsCollection& collection)
{
    if (MXPhysicsCollection::Read(static_cast<const uint8_t*>(block), size, collection))
        return true;
    MXWarning("The ragdoll's physics collection does not read as a cooked collection");
    return false;
}
} // namespace

MXPhysicsActorRagdollBullet::MXPhysicsActorRagdollBullet(const MXPhysicsRagdollDescriptor& descriptor,
                                                         MXPhysicsActorInterfaceBullet& actors)
    : m_Descriptor(descriptor), m_pActors(&actors)
{
    m_bImpulsePending = descriptor.m_vImpulse.LengthSquared() != 0.0f;
    // A bound collection gives the mapping at once; an unbound one at the first start.
    const MXPhysicsCollectionRunData* runData =
        descriptor.m_pCollection ? descriptor.m_pCollection->GetRunData() : nullptr;
    MXPhysicsCollection collection;
    // Missing or unreadable data is no error here: the mapping stays null and StartSimulation
    // looks for it again.
    if (runData && runData->m_pBlock && ReadCollection(runData->m_pBlock, runData->m_ulSize, collection))
        FindMapping(collection);
}

MXPhysicsActorRagdollBullet::~MXPhysicsActorRagdollBullet()
{
    // Must come first: stopping removes joints and bodies through m_pActors.
    StopSimulation();
    if (m_pActors)
        m_pActors->ForgetRagdoll(this);
}

void MXPhysicsActorRagdollBullet::Detach()
{
    // Stops while m_pActors is still set. Once it is null, StartSimulation returns false and the
    // destructor no longer calls the interface.
    StopSimulation();
    m_pActors = nullptr;
}

size_t MXPhysicsActorRagdollBullet::GetMappingCount()
{
    return Mappings().size();
}

void MXPhysicsActorRagdollBullet::FindMapping(const MXPhysicsCollection& collection)
{
    // A mapping once found is kept for the ragdoll's life. Without a skeleton or a collection
    // there is no key to look up, and the pointer stays null.
    if (m_pMapping || !m_Descriptor.m_pSkeleton || !m_Descriptor.m_pCollection)
        return;
    const MXGuid skeleton = m_Descriptor.m_pSkeleton->GetGuid();
    const MXGuid source = m_Descriptor.m_pCollection->GetGuid();
    // A hit is decided by the two GUIDs alone; the collection passed in is only read when a new
    // mapping is built.
    for (MXRagdollBoneMapping& mapping : Mappings())
        if (mapping.m_SkeletonGuid == skeleton && mapping.m_CollectionGuid == source)
        {
            m_pMapping = &mapping;
            return;
        }
    MXRagdollBoneMapping& mapping = Mappings().emplace_back();
    mapping.m_SkeletonGuid = skeleton;
    mapping.m_CollectionGuid = source;
    BuildBoneMapping(mapping, *m_Descriptor.m_pSkeleton, collection);
    m_pMapping = &mapping;
}

MXPhysicsActor* MXPhysicsActorRagdollBullet::RootBody() const
{
    // Null is a normal answer: there is no mapping, the root bone has no body, or the ragdoll is
    // stopped and m_apBodies is empty.
    if (!m_pMapping || m_pMapping->m_ulRootBone >= m_pMapping->m_aiBoneToBody.size())
        return nullptr;
    const int32_t body = m_pMapping->m_aiBoneToBody[m_pMapping->m_ulRootBone];
    return body >= 0 && static_cast<size_t>(body) < m_apBodies.size() ? m_apBodies[body] : nullptr;
}

bool MXPhysicsActorRagdollBullet::StartSimulation(MXPhysicsRagdollPose* pose,
                                                  const MXRigidTransform& transform)
{
    const MXPhysicsCollectionRunData* runData =
        m_Descriptor.m_pCollection ? m_Descriptor.m_pCollection->GetRunData() : nullptr;
    // A running ragdoll is not restarted; it has to be stopped first.
    if (IsSimulating() || !runData || !runData->m_pBlock || !m_pActors)
        return false;
    void* block = MXMemoryManager::GetInstance()->AllocateSystem(runData->m_ulSize, 128);
    std::memcpy(block, runData->m_pBlock, runData->m_ulSize);
    MXPhysicsCollection collection;
    if (!ReadCollection(block, runData->m_ulSize, collection))
    {
        // m_pBlock is not set yet, so nothing else would free the copy and the ragdoll still
        // counts as stopped.
        MXMemoryManager::GetInstance()->FreeSystem(block);
        return false;
    }
    FindMapping(collection);
    // From here IsSimulating is true, which the pose update and the impulse at the end of this
    // method both require.
    m_pBlock = block;

    // Bodies are appended in collection order, because joints and the bone mapping refer to them
    // by that index.
    for (const tPhysicsCollectionBody& source : collection.m_aBodies)
    {
        auto* box = new MXPhysicsShapeBox;
        box->m_vHalfExtents = source.m_vHalfExtents;
        box->m_vLocalPosition = source.m_ShapePose.m_vPosition;
        box->m_qLocalRotation = source.m_ShapePose.m_qRotation;
        MXPhysicsActorDescriptor descriptor;
        descriptor.m_iKind = 1;
        descriptor.m_iMovementType = source.m_bKinematic ? MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC
                                                         : MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
        descriptor.m_apShapes.emplace_back(box);
        descriptor.m_vPosition = source.m_GlobalPose.m_vPosition;
        descriptor.m_qRotation = source.m_GlobalPose.m_qRotation;
        descriptor.m_iGroup = m_Descriptor.m_iGroup;
        descriptor.m_ulSceneId = m_Descriptor.m_ulSceneId;
        auto* body = static_cast<MXPhysicsActorBullet*>(m_pActors->CreateActor(descriptor));
        // The bodies keep what the collection made them; only the recorded type says "animated".
        body->SetStoredMovementType(MXPhysicsActorDescriptor::MOVEMENT_STATIC);
        m_apBodies.push_back(body);
    }
    for (const tPhysicsCollectionJoint& source : collection.m_aJoints)
    {
        auto* a = static_cast<MXPhysicsActorBullet*>(m_apBodies[source.m_aulBodies[0]]);
        auto* b = static_cast<MXPhysicsActorBullet*>(m_apBodies[source.m_aulBodies[1]]);
        // Frames are given in the actors' frames; Bullet's bodies sit at their centres of mass. Bullet's
        // twist range is symmetric: turning frame A to the middle of the range centres it.
        const float middle = 0.5f * (source.m_fTwistLower + source.m_fTwistUpper);
        const btTransform centre(btQuaternion(btVector3(1, 0, 0), middle));
        const btTransform frameA =
            a->GetCentreOfMass().inverse() * ToBulletFrame(source.m_aFrames[0]) * centre;
        const btTransform frameB = b->GetCentreOfMass().inverse() * ToBulletFrame(source.m_aFrames[1]);
        auto constraint =
            std::make_unique<btConeTwistConstraint>(*a->GetBody(), *b->GetBody(), frameA, frameB);
        // Bullet takes the swing span about z first, then the one about y, and the twist span
        // last.
        constraint->setLimit(source.m_fSwingLimitZ, source.m_fSwingLimitY,
                             0.5f * (source.m_fTwistUpper - source.m_fTwistLower));
        MXPhysicsJointDescriptor descriptor;
        descriptor.m_iKind = 1;
        m_apJoints.push_back(
            m_pActors->AddJoint(std::move(constraint), descriptor, m_Descriptor.m_ulSceneId));
    }

    // Set before the update, which warns for any other type. With a null pose the update does
    // nothing and the bodies stay at the poses the collection gave them.
    m_iMovementType = MOVEMENT_ANIMATED;
    UpdatePhysicsFromAnimation(pose, transform);
    if (m_bImpulsePending)
    {
        // Applied once: a later start does not push again.
        m_bImpulsePending = false;
        ApplyImpulse(m_Descriptor.m_vImpulse, m_Descriptor.m_fImpulseVariation);
    }
    return true;
}

void MXPhysicsActorRagdollBullet::StopSimulation()
{
    if (!IsSimulating())
        return;
    // Joints go before bodies, since a Bullet constraint refers to the rigid bodies it connects.
    for (MXPhysicsJoint* joint : m_apJoints)
        m_pActors->RemoveJoint(joint);
    m_apJoints.clear();
    for (MXPhysicsActor* body : m_apBodies)
        m_pActors->RemoveActor(body);
    m_apBodies.clear();
    MXPhysicsProcessBullet::AddPendingRelease(m_pBlock, 16);
    m_pBlock = nullptr;
}

void MXPhysicsActorRagdollBullet::SetMovementType(int32_t type)
{
    // The range is checked only while bodies exist. A type set on a stopped ragdoll is merely
    // stored, and the next successful start replaces it with MOVEMENT_ANIMATED.
    if (!m_apBodies.empty() && (type < MOVEMENT_SIMULATED || type > MOVEMENT_HELD))
        MXFatal("Unexpected movement type. Please update the switch case.");
    m_iMovementType = type;
    // Null when no mapped root exists; MOVEMENT_ROOT_DRIVEN then makes all bodies dynamic.
    MXPhysicsActor* root = RootBody();
    for (MXPhysicsActor* body : m_apBodies)
        switch (type)
        {
        case MOVEMENT_SIMULATED:
            body->SetMovementType(MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC);
            break;
        case MOVEMENT_ANIMATED:
            body->SetMovementType(MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC);
            break;
        case MOVEMENT_ROOT_DRIVEN:
            body->SetMovementType(body == root ? MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC
                                               : MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC);
            break;
        // MOVEMENT_HELD ends here.
        default:
            body->SetMovementType(MXPhysicsActorDescriptor::MOVEMENT_STATIC);
            break;
        }
}

void MXPhysicsActorRagdollBullet::UpdatePhysicsFromAnimation(MXPhysicsRagdollPose* pose,
                                                             const MXRigidTransform& transform)
{
    if (!IsSimulating() || !m_pMapping || !pose)
        return;
    if (m_iMovementType != MOVEMENT_ANIMATED)
        MXWarning("Unexpected movement type.");
    // An invalid pose is filled with the bind pose, so the caller's pose object is changed as
    // well.
    if (!pose->IsValid())
    {
        pose->ResetToIdentity();
        pose->ResetToBindPose();
    }
    for (size_t i = 0; i < m_apBodies.size() && i < m_pMapping->m_aiBodyToBone.size(); ++i)
    {
        const int32_t bone = m_pMapping->m_aiBodyToBone[i];
        const MXRigidTransform model =
            bone >= 0 ? pose->GetBoneModelTransform(static_cast<uint32_t>(bone)) : MXRigidTransform();
        // Read from right to left: body to bone, bone to model, model to world. In the bind pose
        // the first two steps give back the body's pose from the collection, so the body lands at
        // that pose moved by transform.
        const MXRigidTransform world = Combine(transform, Combine(model, m_pMapping->m_aBodyInBone[i]));
        m_apBodies[i]->SetPhysicsTransform(world.m_vPosition, world.m_qRotation, false);
    }
    m_AnimationTransform = transform;
    // Gives UpdateAnimationFromPhysics its starting point, which a held or root-driven ragdoll
    // keeps using.
    m_RootTransform = transform;
}

void MXPhysicsActorRagdollBullet::UpdateAnimationFromPhysics(MXPhysicsRagdollPose* pose)
{
    if (!IsSimulating() || !m_pMapping || !pose)
        return;
    // Only a warning; the pose is still written from the bodies.
    if (m_iMovementType == MOVEMENT_ANIMATED || m_iMovementType > MOVEMENT_HELD)
        MXWarning("Unexpected movement type.");
    const MXRagdollBoneMapping& mapping = *m_pMapping;
    auto bodyPose = [this](size_t body)
    {
        MXRigidTransform t;
        m_apBodies[body]->GetPhysicsTransform(t.m_vPosition, t.m_qRotation);
        return t;
    };
    const int32_t root = mapping.m_ulRootBone < mapping.m_aiBoneToBody.size()
                             ? mapping.m_aiBoneToBody[mapping.m_ulRootBone]
                             : -1;
    if (root >= 0 && static_cast<size_t>(root) < m_apBodies.size())
    {
        // The ragdoll follows its root body. Without rotation, a body at (5, 1.2, 0) with a bone
        // offset of -0.2 puts the bone at (5, 1, 0); taking off a root bind of height 1 leaves the
        // root transform at (5, 0, 0).
        if (m_iMovementType == MOVEMENT_SIMULATED)
            m_RootTransform =
                Combine(Combine(bodyPose(root), mapping.m_aBoneInBody[root]), mapping.m_RootBindInverse);
        else if (m_iMovementType == MOVEMENT_ROOT_DRIVEN)
        {
            // The same relation turned round: the root transform is given and the body is placed
            // to match, so (5, 0, 0) leads to (5, 1, 0) and then (5, 1.2, 0).
            const MXRigidTransform target =
                Combine(Combine(m_RootTransform, mapping.m_RootBind), mapping.m_aBodyInBone[root]);
            m_apBodies[root]->SetPhysicsTransform(target.m_vPosition, target.m_qRotation, true);
        }
    }
    // Taken after the root transform is settled, so the bones are relative to this update's root
    // and not the last one's.
    const MXRigidTransform fromWorld = Inverse(m_RootTransform);
    const uint32_t bones = m_Descriptor.m_pSkeleton ? m_Descriptor.m_pSkeleton->GetBoneCount() : 0;
    auto bodyOf = [&](uint32_t bone)
    { return bone < mapping.m_aiBoneToBody.size() ? mapping.m_aiBoneToBody[bone] : -1; };
    // Bones with bodies are written first, in model space, because the second pass reads parents'
    // model transforms.
    for (uint32_t i = 0; i < bones; ++i)
    {
        const int32_t b = bodyOf(i);
        if (b < 0 || static_cast<size_t>(b) >= m_apBodies.size())
            continue;
        pose->SetBoneTransform(i, true, Combine(Combine(fromWorld, bodyPose(b)), mapping.m_aBoneInBody[b]));
    }
    // Bones without a body keep their local bind pose and follow their parent. Going up in index
    // lets a chain of such bones build on parents already written, where parents have the lower
    // index.
    for (uint32_t i = 0; i < bones; ++i)
    {
        if (bodyOf(i) >= 0)
            continue;
        const int32_t parent = m_Descriptor.m_pSkeleton->GetParentIndex(i);
        const MXRigidTransform local = m_Descriptor.m_pSkeleton->GetLocalBind(i);
        if (parent < 0)
            pose->SetBoneTransform(i, false, local);
        else
            pose->SetBoneTransform(
                i, true, Combine(pose->GetBoneModelTransform(static_cast<uint32_t>(parent)), local));
    }
}

void MXPhysicsActorRagdollBullet::GetRootTransform(MXVector3& position, MXQuaternion& rotation) const
{
    position = m_RootTransform.m_vPosition;
    rotation = m_RootTransform.m_qRotation;
}

// Moves no body by itself. A root-driven ragdoll takes it up at the next
// UpdateAnimationFromPhysics; a simulated one with a mapped root body overwrites it there, and
// UpdatePhysicsFromAnimation replaces it too.
void MXPhysicsActorRagdollBullet::SetRootTransform(const MXVector3& position, const MXQuaternion& rotation)
{
    m_RootTransform.m_vPosition = position;
    m_RootTransform.m_qRotation = rotation;
}

void MXPhysicsActorRagdollBullet::ApplyImpulse(const MXVector3& impulse, float variation)
{
    // While stopped, the impulse is kept for the next successful start; a second call before that
    // replaces the first and does not add to it.
    if (!IsSimulating())
    {
        m_Descriptor.m_vImpulse = impulse;
        m_Descriptor.m_fImpulseVariation = variation;
        m_bImpulsePending = true;
        return;
    }
    // Each body gets the whole impulse, not a share of it, with its own random draw.
    for (MXPhysicsActor* body : m_apBodies)
    {
        float scale = 1.0f;
        if (variation > 0.0f)
        {
            const float f = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(-1.0f, 1.0f) * variation;
            // Continuous at 0: a weaker hit for a negative draw, never a vanishing one.
            scale = f >= 0.0f ? 1.0f + f : 1.0f / (1.0f - f);
        }
        body->AddImpulse(impulse * scale);
    }
}

MXPhysicsActorRagdoll*
MXPhysicsActorInterfaceBullet::CreateRagdoll(const MXPhysicsRagdollDescriptor& descriptor)
{
    auto* ragdoll = new MXPhysicsActorRagdollBullet(descriptor, *this);
    // The reference RemoveRagdoll expects to be the only one left, and which it releases.
    ragdoll->AddRef();
    m_Ragdolls.insert(ragdoll);
    return ragdoll;
}

void MXPhysicsActorInterfaceBullet::RemoveRagdoll(MXPhysicsActorRagdoll* ragdoll)
{
    if (!ragdoll)
        MXFatal("a ragdoll must be specified");
    // A caller that took its own reference has to release it before asking for removal.
    if (ragdoll->GetRefCount() != 1)
        MXFatal("failed to remove ragdoll; ragdoll refcount should be 1 but is %i", ragdoll->GetRefCount());
    ragdoll->Release();
}
