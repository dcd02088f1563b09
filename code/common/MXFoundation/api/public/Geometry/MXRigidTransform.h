// Rigid transforms: a rotation and a position, without scale. Skeletal transforms start with these
// two fields.
#pragma once

#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"

struct MXRigidTransform
{
    MXQuaternion m_qRotation;
    MXVector3 m_vPosition;
};

// out = a ∘ b: b applied first, then a. out may alias a or b.
void MXCombineRigidTransforms(MXRigidTransform& out, const MXRigidTransform& a, const MXRigidTransform& b);
// Replaces the transform by its inverse.
void MXInvertRigidTransform(MXRigidTransform& transform);
