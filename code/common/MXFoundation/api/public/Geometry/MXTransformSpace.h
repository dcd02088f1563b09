// Object placement: a transform space (position, yaw/pitch/roll in degrees, scale and a uniform
// hierarchy scale, with the two matrices derived from them) and the object transform every actor
// carries, a local and a world space under an optional parent.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector3.h"

#include <cstdint>

class MXReflectedDataType;
template <typename T> class MXReflectedTypeDeclaration;

// The reflected declarations of both records live with the actor data types, above the foundation:
// only code that links them asks for the types.
#define MX_FOUNDATION_REFLECTED_RECORD(Class)                                                                \
    using tReflectedSelf = Class;                                                                            \
    static MXReflectedDataType* GetReflectedDataType();                                                      \
    static void DeclareReflectedMembers(MXReflectedTypeDeclaration<Class>& declaration);

struct MXTransformSpace
{
    MX_FOUNDATION_REFLECTED_RECORD(MXTransformSpace)

    MXVector3 m_vPosition;
    MXVector3 m_vYPR; // yaw, pitch, roll in degrees
    MXVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fUniformHierarchyScale = 1.0f;
    // Number of the last visibility pass that brought this space up to date; starts at a value no
    // pass uses, so the first pass always recomputes it.
    uint32_t m_ulUpdateStamp = 0xFFFFFFFFu;
    // Rotation from the angles and translation = the position, no scale.
    MXMatrix4x4 m_mRigid;
    // Scale × rigid matrix: the matrix that places the object.
    MXMatrix4x4 m_mScaled;
};

class MXProjectData_Core_Raw_MXObjectTransform
{
public:
    MX_FOUNDATION_REFLECTED_RECORD(MXProjectData_Core_Raw_MXObjectTransform)

    // Owns a fresh local and world space; no parent.
    MXProjectData_Core_Raw_MXObjectTransform();
    ~MXProjectData_Core_Raw_MXObjectTransform();
    // Owning raw spaces: a copy would free them twice.
    MXProjectData_Core_Raw_MXObjectTransform(const MXProjectData_Core_Raw_MXObjectTransform&) = delete;
    MXProjectData_Core_Raw_MXObjectTransform&
    operator=(const MXProjectData_Core_Raw_MXObjectTransform&) = delete;

    // Rebuilds the local matrices from position, angles and scale, then the world space from the
    // parent's world space (a copy of the local one without a parent). The parent must be up to date.
    void UpdateTransforms();
    // Sets the local position, angles and uniform scale so that, under the given parent (or none), the
    // world space matches the given one; the uniform scale is multiplied by fScaleFactor over the
    // parent's. The matrices follow at the next UpdateTransforms.
    void SetLocalFromWorld(const MXTransformSpace& world,
                           const MXProjectData_Core_Raw_MXObjectTransform* pParent, float fScaleFactor);

    MXProjectData_Core_Raw_MXObjectTransform* m_pOwner; // this record itself
    MXTransformSpace* m_LocalTransform;
    MXTransformSpace* m_WorldTransform;
    MXProjectData_Core_Raw_MXObjectTransform* m_pParentTransform; // not owned
};
