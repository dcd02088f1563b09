// Records and descriptions that callers hand to physics and get back from it: collision groups, hit
// records, shapes, and the descriptions of actors, controllers, triggers and joints. The world is Z-up
// and measured in centimetres; masses are engine numbers (density 1 per cubic centimetre).
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXGuid.h"
#include "Foundation/MXRefCounter.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"

#include <cstdint>
#include <span>
#include <vector>

class MXActorEntry;

// Collision groups 0-31; only the first 21 have names. Bit h of row g of the group matrix says whether
// groups g and h collide.
enum tPhysicsGroup : int32_t
{
    PHYSICSGROUP_WORLDGEOM = 0,
    PHYSICSGROUP_WORLDGEOM_CHARACTER_BLOCKER = 1,
    PHYSICSGROUP_RAGDOLL = 2,
    PHYSICSGROUP_DYNAMIC = 3,
    PHYSICSGROUP_CHARACTER_CONTROLLER = 4,
    PHYSICSGROUP_RAGDOLL_NO_COLLISION = 5,
    PHYSICSGROUP_ACTOR_SHAPES = 6,
    PHYSICSGROUP_TRIGGER_VOLUME = 7,
    PHYSICSGROUP_CUSTOM_0 = 8,
    PHYSICSGROUP_CUSTOM_1 = 9,
    PHYSICSGROUP_CUSTOM_2 = 10,
    PHYSICSGROUP_CUSTOM_3 = 11,
    PHYSICSGROUP_PLAYER_ONLY = 12,
    PHYSICSGROUP_MOB_ONLY = 13,
    PHYSICSGROUP_PLAYERMOB_NOPROJECTILE = 14,
    PHYSICSGROUP_PERMEABLE = 15,
    PHYSICSGROUP_NODASH = 16,
    PHYSICSGROUP_NOCOLLISION = 17,
    PHYSICSGROUP_DYNAMIC_NOLOCAL = 18,
    PHYSICSGROUP_DRAG_HERO = 19,
    PHYSICSGROUP_DRAG_HERO_PERMEABLE = 20,
};
inline constexpr uint32_t kPhysicsGroupCount = 32;

template <> struct MXEnumDeclaration<tPhysicsGroup>
{
    static constexpr int32_t kCount = 21;
    static void Declare(MXEnumConverterBase& table);
};

// Edits and builds the group matrix.
class MXPhysicsFilterBuilder
{
public:
    class FilterInterface
    {
    public:
        virtual ~FilterInterface() = default;
        // Sets or clears both bits of the pair; a group above 31 is fatal.
        virtual void SetCollisionStatus(uint32_t groupA, uint32_t groupB, bool enable) = 0;
    };
    // The default table, applied to a matrix of all ones.
    static void BuildDefaultMatrix(FilterInterface& filter);
};

struct MXPhysicsRaycastHit
{
    MXVector3 m_vPosition;
    MXVector3 m_vNormal;
    float m_fDistance = 0.0f;
    uint32_t m_ulReserved1 = 0;
    uint32_t m_ulReserved2 = 0;
    void* m_pPhysicsObject = nullptr; // the MXPhysicsActor hit
    MXActorEntry* m_pActorEntry = nullptr;
    void* m_pComponent = nullptr;
};

struct MXPhysicsSweepHit
{
    MXVector3 m_vPosition; // the sweep's start position for a shape overlapping at the start
    MXVector3 m_vNormal;
    float m_fDistance = 0.0f;
    uint32_t m_ulReserved = 0;
    void* m_pPhysicsObject = nullptr;
    MXActorEntry* m_pActorEntry = nullptr;
};

// Geometry of a render mesh as physics reads it: 4-float positions, three u32 indices per triangle,
// and index ranges per sub-mesh. Owned by the mesh source.
struct tPhysicsSubMeshRange
{
    uint32_t m_ulIndexRange_Start = 0;
    uint32_t m_ulIndexCount = 0;
};
struct tPhysicsMeshGeometry
{
    std::span<const float> m_afPositions; // 4 floats per vertex, the fourth unused
    std::span<const uint32_t> m_aulIndices;
    std::span<const tPhysicsSubMeshRange> m_aSubMeshes;
};

// The mesh a mesh shape or a convex trigger is built from. The raw-mesh resource implements it; its GUID
// keys the shape caches, so a reloaded or re-created mesh never meets a stale entry.
class MXPhysicsMeshSource
{
public:
    virtual ~MXPhysicsMeshSource() = default;
    virtual MXGuid GetGuid() const = 0;
    virtual const char* GetName() const = 0;
    // The loaded geometry, or null while it is not loaded.
    virtual const tPhysicsMeshGeometry* GetGeometry() const = 0;
    // Asks for the geometry to be loaded; false when nothing can load it (no resource behind the mesh).
    virtual bool RequestGeometry() = 0;
    // Advances loading once; false when the load failed and waiting longer is pointless.
    virtual bool UpdateLoading() = 0;
};

// Shapes of a rigid actor. Reference counted: descriptions and actors hold them through MXRefPtr.
class MXPhysicsShape : public MXRefCounter
{
public:
    enum tKind : int32_t
    {
        KIND_NONE = 0,
        KIND_PLANE = 1,
        KIND_BOX = 2,
        KIND_MESH = 6,
    };
    ~MXPhysicsShape() override = default;

    int32_t m_iKind = KIND_NONE;
    MXQuaternion m_qLocalRotation;
    MXVector3 m_vLocalPosition;
    float m_fMass = 1.0f; // not used: mass comes from the geometry
    MXVector3 m_vScale{1.0f, 1.0f, 1.0f};
};

// A plane through the shape origin with its normal along the shape's local +X axis.
class MXPhysicsShapePlane : public MXPhysicsShape
{
public:
    MXPhysicsShapePlane() { m_iKind = KIND_PLANE; }
    MXVector3 m_vUnused{1.0f, 1.0f, 1.0f};
};

class MXPhysicsShapeBox : public MXPhysicsShape
{
public:
    MXPhysicsShapeBox() { m_iKind = KIND_BOX; }
    MXVector3 m_vHalfExtents{1.0f, 1.0f, 1.0f};
};

class MXPhysicsShapeMesh : public MXPhysicsShape
{
public:
    explicit MXPhysicsShapeMesh(MXPhysicsMeshSource* mesh) : m_pMesh(mesh) { m_iKind = KIND_MESH; }
    bool m_bConvex = false;
    MXPhysicsMeshSource* m_pMesh;
    uint64_t m_uqSubMeshMask = ~0ull; // bit i selects sub-mesh i; all ones is the whole mesh
};

// Receives a rigid body's transform; the game passes none.
class MXPhysicsTransformListener : public MXRefCounter
{
public:
    virtual void SetPosition(const MXVector3& position) = 0;
    virtual void SetRotation(const MXMatrix3x3& rotation) = 0;
};

struct MXPhysicsActorDescriptor
{
    enum tMovementType : int32_t
    {
        MOVEMENT_STATIC = 1,
        MOVEMENT_KINEMATIC = 2,
        MOVEMENT_DYNAMIC = 3,
    };
    int32_t m_iKind = 0; // 1 or 2, both the same rigid actor
    int32_t m_iMovementType = MOVEMENT_STATIC;
    std::vector<MXRefPtr<MXPhysicsShape>> m_apShapes;
    MXVector3 m_vPosition;
    MXQuaternion m_qRotation;
    int32_t m_iGroup = PHYSICSGROUP_WORLDGEOM;
    MXRefPtr<MXPhysicsTransformListener> m_pTransformListener;
    uint32_t m_ulSceneId = 0;
    void* m_pOwnerComponent = nullptr;
    MXActorEntry* m_pOwnerActorEntry = nullptr;
};

struct MXPhysicsCharacterControllerDescriptor
{
    float m_fHalfHeight = 50.0f; // half the distance between the capsule's sphere centres
    float m_fRadius = 25.0f;
    float m_fSlopeLimit = 60.0f; // degrees; 0: no limit
    float m_fStepOffset = 25.0f;
    int32_t m_iGroup = PHYSICSGROUP_CHARACTER_CONTROLLER;
    float m_fContactOffset = 0.15f;
    MXVector3 m_vPosition; // capsule centre at creation
    int32_t m_iReserved = -1;
    uint32_t m_ulSceneId = 0;
    int32_t m_iVerticalPassThrough = 1; // low byte: fast upward moves pass permeable actors
};

struct tPhysicsControllerContact
{
    MXVector3 m_vNormal;
    MXVector3 m_vPosition;
};

// Collision flags of a controller move.
inline constexpr uint32_t PHYSICS_CONTROLLER_COLLISION_SIDES = 1;
inline constexpr uint32_t PHYSICS_CONTROLLER_COLLISION_UP = 2;
inline constexpr uint32_t PHYSICS_CONTROLLER_COLLISION_DOWN = 4;

// Implemented by the trigger-shape component; called on the main thread after a step.
class MXPhysicsTriggerCallback
{
public:
    virtual ~MXPhysicsTriggerCallback() = default;
    virtual void OnTriggerEnter(void* otherOwner) = 0;
    virtual void OnTriggerLeave(void* otherOwner) = 0;
    // A trigger that touched this one was removed; the argument is its actor entry.
    virtual void TriggerCallbackHook3(void* removedActorEntry) = 0;
};

struct MXPhysicsTriggerDescriptor
{
    void* m_pOwner = nullptr;
    MXActorEntry* m_pActorEntry = nullptr;
    MXPhysicsTriggerCallback* m_pCallback = nullptr;
    MXVector3 m_vHalfExtents{0.0f, 0.0f, 0.0f}; // all exactly 0: a sphere of m_fRadius
    MXPhysicsMeshSource* m_pConvexMeshSource = nullptr;
    MXVector3 m_vScale{1.0f, 1.0f, 1.0f}; // of the convex mesh
    float m_fRadius = 0.0f;
    MXVector3 m_vPosition;
    MXQuaternion m_qRotation;
    std::vector<MXVector3> m_avHullPoints;
    uint32_t m_ulSceneId = 0;
    std::vector<uint32_t> m_aulContactTags;
    // False when the owner reacts to no trigger it overlaps: two such triggers are never paired, which
    // spares the narrow phase a crowd of overlapping bodies that nobody listens to.
    bool m_bListens = true;
    // The contact tags a listening owner reacts to; empty for every trigger. Two triggers are paired only
    // when one of them hears the other, so a crowd carrying tags nobody near it hears costs nothing.
    std::vector<uint32_t> m_aulHeardTags;
};

// Row and column counts of a heightfield.
struct tPhysicsHeightfieldSource
{
    uint32_t m_ulRows = 0;
    uint32_t m_ulColumns = 0;
};
