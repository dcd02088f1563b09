// Our own capsule character controller on Bullet's convex sweeps: collide and slide in an up pass (step
// offset), a side pass (horizontal only, so steep faces and edges above the step height block) and a
// down pass (ground, slope limit, sliding on steep ground). A kinematic capsule of the controller's group
// stays in the world so that rays and bodies meet it; controllers never meet each other.
//
// Permeable actors (groups 15 and 20) block unless the controller passes them: on a fast upward move,
// after meeting them side-on, or once CollectPermeablesBelow listed them. A passed actor is ignored for
// the rest of that move; nothing is moved out of the way.
#pragma once

#include "MXPhysicsBullet.h"
#include "Physics/MXPhysicsInterface.h"

#include <set>

class MXPhysicsActorInterfaceBullet;
#include <vector>

class MXPhysicsCharacterControllerBullet final : public MXPhysicsCharacterController
{
public:
    MXPhysicsCharacterControllerBullet(const MXPhysicsCharacterControllerDescriptor& descriptor,
                                       MXPhysicsSceneBullet& scene, int32_t group, uint32_t serial,
                                       MXPhysicsActorInterfaceBullet* owner = nullptr);
    ~MXPhysicsCharacterControllerBullet() override;

    void GetFootPosition(MXVector3& foot) const override;
    uint32_t Move(const MXVector3& targetFoot, bool move, int32_t unused, uint32_t groupMask,
                  bool forceSliding) override;
    bool GetLastContactNormal(MXVector3& normal, bool& flag) const override;
    int32_t GetGroundState() const override { return m_iGroundState; }
    bool CollectPermeablesBelow() override;
    uint32_t ProbeGround() override;
    void GetContacts(std::vector<tPhysicsControllerContact>& contacts) const override;
    uint16_t GetGroundGroup() const override { return m_usGroundGroup; }
    void* GetGroundUserData() const override { return m_pGroundUserData; }
    void SetIgnorePermeables(bool ignore) override { m_bIgnorePermeables = ignore; }
    MXPhysicsActor* GetGroundActor() const override { return m_pGroundActor; }
    // The body is leaving the scene: the controller no longer stands on it.
    void ForgetGround(const MXPhysicsActor* actor)
    {
        if (m_pGroundActor == actor)
            m_pGroundActor = nullptr;
        if (m_pRideActor == actor)
            m_pRideActor = nullptr;
    }

    bool IsPassingThrough(uint32_t serial) const { return m_PassThrough.count(serial) != 0; }
    const btCollisionObject* GetCapsuleObject() const { return &m_Object; }
    // Physics is ending before the controller's owner: leave the scene now; later moves do nothing.
    void Detach();

    struct tSweep
    {
        bool m_bHit = false;
        float m_fFraction = 1.0f;
        btVector3 m_vNormal{0, 0, 1};
        btVector3 m_vPoint{0, 0, 0};
        const btCollisionObject* m_pObject = nullptr;
        btVector3 m_vEnd{0, 0, 0}; // where the capsule stops, its skin short of the hit
    };

private:
    struct tPush
    {
        btRigidBody* m_pBody;
        btVector3 m_vImpulse;
    };

    tSweep Sweep(const btVector3& from, const btVector3& to);
    bool IsWalkable(const tSweep& sweep, const btVector3& centre);
    void Report(const tSweep& sweep, const btVector3& motion);
    // One try of the three passes from the current centre; false when a step-up climbed onto ground too
    // steep to stand on.
    bool Slide(const btVector3& displacement, bool stepUp, bool forceSliding, btVector3& end,
               uint32_t& flags);
    void PlaceCapsule();
    // Carries the capsule with the kinematic body it stands on, by the body's displacement since the last
    // move: the body is moved by setting its place, which pushes nothing, and would otherwise swallow the
    // capsule on its way up or leave it behind on its way down. What the carry moved the capsule, when it
    // stood on the body; lifts out of a body are not counted.
    btVector3 Ride();
    // Not riding yet: lifts the capsule onto a kinematic body that rose into its lower half since the last
    // move (a lift coming up under a hero landing or set down on it, a long frame's step past the feet).
    void RiseOutOfKinematic();

    friend struct tControllerSweepCallback;
    friend struct tRisenBodyCallback;

    MXPhysicsCharacterControllerDescriptor m_Descriptor;
    MXPhysicsSceneBullet* m_pScene; // null once detached
    MXPhysicsActorInterfaceBullet* m_pOwner;
    btCapsuleShapeZ m_Shape;
    btCollisionObject m_Object;
    btVector3 m_vCentre; // Bullet units
    float m_fSlopeCos;
    MXVector3 m_vLastContactNormal{0.0f, 0.0f, 1.0f};
    bool m_bLastContactFlag = false;
    int32_t m_iGroundState = 0;
    uint16_t m_usGroundGroup = PHYSICSGROUP_NOCOLLISION;
    uint32_t m_ulGroundSerial = 0;
    void* m_pGroundUserData = nullptr;
    MXPhysicsActor* m_pGroundActor = nullptr; // not owned; cleared when the body is removed
    MXPhysicsActor* m_pRideActor = nullptr;   // the kinematic body last stood on; dropped by a teleport
    btVector3 m_vRideOrigin{0, 0, 0};         // its origin when last carried or landed on, Bullet units
    btScalar m_fRideGap = 0;                  // the capsule's centre above that origin, standing on it
    const btCollisionObject* m_pSweepIgnored = nullptr;
    std::set<uint32_t> m_PassThrough; // serials
    std::set<uint32_t> m_Touched;
    std::vector<uint32_t> m_aulPassedThisMove;
    std::vector<tPhysicsControllerContact> m_aContacts;
    std::vector<tPush> m_aPushes;
    uint32_t m_ulGroupMask = 0;
    MXVector3 m_vLastDisplacement;
    bool m_bIgnorePermeables = false;
};
