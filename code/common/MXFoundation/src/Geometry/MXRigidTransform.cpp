/*
 * Combines and inverts rotation-plus-position transforms; in a combination b acts first, then a,
 * and locals let out be either input.
 */
#include "Geometry/MXRigidTransform.h"

void MXCombineRigidTransforms(MXRigidTransform& out, const MXRigidTransform& a, const MXRigidTransform& b)
{
    MXQuaternion q = a.m_qRotation * b.m_qRotation;
    q.Normalize();
    const MXVector3 p = a.m_vPosition + a.m_qRotation.RotateVector(b.m_vPosition);
    out.m_qRotation = q;
    out.m_vPosition = p;
}

void MXInvertRigidTransform(MXRigidTransform& transform)
{
    // The conjugate is the inverse only for a unit quaternion, and it must come first because the
    // position is rotated by the inverse.
    transform.m_qRotation.Conjugate();
    transform.m_vPosition = -transform.m_qRotation.RotateVector(transform.m_vPosition);
}
