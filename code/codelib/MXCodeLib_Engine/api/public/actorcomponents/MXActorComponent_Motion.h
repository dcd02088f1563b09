// Moves an actor by its velocity every update, in one of three collision styles: none, a capsule
// character controller, or a few rays (the raycast controller). Positions are kept on a plane by the
// constraint mask (y = 0 by default: x horizontal, z up). Contacts with world geometry reach the actor
// as MXActorTrigger_WorldGeomContact events. It applies no gravity or friction: velocity is game code's.
// Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"
#include "Physics/MXPhysicsTypes.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <cfloat>
#include <cstdint>
#include <vector>

class MXActorComponent_Object3D;
class MXPhysicsCharacterController;
class MXPhysicsQueryInterface;
struct MXPhysicsRaycastHit;
struct MXActorTrigger_WorldGeomContact_Payload;

enum eMotionStyle : int32_t
{
    MOTIONSTYLE_NO_COLLISION = 0,
    MOTIONSTYLE_CHARACTER_CONTROLLER = 1,
    MOTIONSTYLE_RAYCAST_CONTROLLER = 2,
};

template <> struct MXEnumDeclaration<eMotionStyle>
{
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table);
};

class MXActorComponent_Motion : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_Motion)

    ~MXActorComponent_Motion() override;

    // Takes the orientation from the transform and, in the controller style, creates the controller
    // with its foot at the actor's position.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float dt) override;
    // The replica takes the velocity the world derived from its updates; it moves nothing itself.
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    // How far the box (relative to the actor) gets along the velocity within dt (0 counts as 1).
    float SweepDistance(const MXAABB& box, float dt, bool lift, float height);

    MXPhysicsCharacterController* GetCharacterController() const { return m_pCharacterController; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    MXPhysicsCharacterController* m_pCharacterController = nullptr; // owned
    bool m_bStickToGround = true;
    MXVector3 m_vPositionConstraintMask{1.0f, 0.0f, 1.0f};
    eMotionStyle m_eMotionStyle = MOTIONSTYLE_NO_COLLISION;
    float m_fCharacterControllerCapsuleHeight = 100.0f;
    float m_fCharacterControllerCapsuleRadius = 25.0f;
    float m_fCharacterControllerCapsuleSkinWidth = 0.1f;
    bool m_bRaycastControllerSnapToGround = true;
    bool m_bRaycastControllerFollowGround = true;
    MXVector3 m_vVelocity;
    float m_fFriction = 1.0f; // for game code
    float m_fCharControllerSlopeLimit = 45.0f;
    float m_fMaxStepLength = FLT_MAX;
    uint32_t m_uiQueryGroupMask = 0xFFFFFFFFu;
    bool m_bOnGround = false;
    MXMatrix3x3 m_mRotation;
    uint32_t m_uiLastCollisionFlags = 0;
    bool m_bClampToUpdateWindows = false;
    bool m_bSkipNextUpdate = false;
    bool m_bSideContact = false;
    bool m_bUsesCharacterController = false;

private:
    static constexpr float kLongestControllerStep = 40.0f; // under half the waist-high ray's 100
    static constexpr uint32_t kMostControllerSteps = 16;
    // One step of the update: moves by velocity x dt, at most maxStep long.
    void Advance(float dt, float maxStep);
    bool Ray(MXPhysicsQueryInterface* query, const MXVector3& origin, const MXVector3& direction,
             float length, MXPhysicsRaycastHit& hit) const;
    void MoveController(MXPhysicsQueryInterface* query, const MXVector3& P, MXVector3& T);
    void MoveByRays(MXPhysicsQueryInterface* query, const MXVector3& P, MXVector3& T);
    void ReportContact(MXActorTrigger_WorldGeomContact_Payload& payload);
    void RemoveController();

    std::vector<tPhysicsControllerContact> m_aMoveContacts; // kept between updates: no allocation per move
};
