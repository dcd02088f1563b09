/*
 * Keeps an object's local and world placement in step, each held as position, angles, scale and
 * two matrices, one rigid and one scaled. UpdateTransforms builds the local matrices from the
 * local values and then derives the world space from the parent's, so a parent has to be updated
 * before its children. SetLocalFromWorld goes the other way but writes only local values, so
 * UpdateTransforms must follow before the matrices match them.
 */
#include "Geometry/MXTransformSpace.h"

#include <cmath>

MXProjectData_Core_Raw_MXObjectTransform::MXProjectData_Core_Raw_MXObjectTransform()
    : m_pOwner(this), m_LocalTransform(new MXTransformSpace), m_WorldTransform(new MXTransformSpace),
      m_pParentTransform(nullptr)
{
}

// The two spaces are owned and deleted here; the parent is only referenced.
MXProjectData_Core_Raw_MXObjectTransform::~MXProjectData_Core_Raw_MXObjectTransform()
{
    delete m_LocalTransform;
    delete m_WorldTransform;
    m_LocalTransform = nullptr;
    m_WorldTransform = nullptr;
    m_pParentTransform = nullptr;
}

// Rows 0-2 of the scaled matrix: the rigid rows times the per-axis scale; row 3: the position.
static void SetScaledMatrix(MXMatrix4x4& mScaled, const MXMatrix4x4& mRigid, const MXVector3& vScale,
                            const MXVector3& vPosition)
{
    // Scaling whole rows applies the scale along the object's own axes, before the rotation.
    const float afScale[3] = {vScale.x, vScale.y, vScale.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            mScaled[i][j] = afScale[i] * mRigid[i][j];
    mScaled[3][0] = vPosition.x;
    mScaled[3][1] = vPosition.y;
    mScaled[3][2] = vPosition.z;
    mScaled[3][3] = mRigid[3][3];
}

static MXVector3 GetYawPitchRollDegrees(const MXMatrix4x4& m)
{
    MXVector3 vYPR;
    m.GetMatrix3x3().GetYawPitchRollDegrees(vYPR.x, vYPR.y, vYPR.z);
    return vYPR;
}

void MXProjectData_Core_Raw_MXObjectTransform::UpdateTransforms()
{
    MXTransformSpace* pLocal = m_LocalTransform;
    MXTransformSpace* pWorld = m_WorldTransform;
    // Spaces may be missing in a record read from damaged data.
    if (!pLocal || !pWorld)
        return;

    MXMatrix3x3 mRotation;
    mRotation.SetFromYawPitchRoll(pLocal->m_vYPR.x * MX_DEG_TO_RAD, pLocal->m_vYPR.y * MX_DEG_TO_RAD,
                                  pLocal->m_vYPR.z * MX_DEG_TO_RAD);
    // The rigid matrix stays free of scale, which is what lets SetLocalFromWorld use
    // InvertOrthonormal on it.
    pLocal->m_mRigid.SetMatrix3x3(mRotation);
    pLocal->m_mRigid.SetTranslation(pLocal->m_vPosition);
    SetScaledMatrix(pLocal->m_mScaled, pLocal->m_mRigid, pLocal->m_vScale * pLocal->m_fUniformHierarchyScale,
                    pLocal->m_vPosition);

    // A parent without a world space counts as no parent, and the object is then treated as a
    // root.
    const MXTransformSpace* pParentWorld =
        m_pParentTransform ? m_pParentTransform->m_WorldTransform : nullptr;
    if (!pParentWorld)
    {
        pWorld->m_fUniformHierarchyScale = pLocal->m_fUniformHierarchyScale;
        pWorld->m_vPosition = pLocal->m_vPosition;
        pWorld->m_vYPR = pLocal->m_vYPR;
        // This is the same product that scaled the local matrix above, so the scaled matrix can
        // simply be copied for a root.
        pWorld->m_vScale = pLocal->m_vScale * pWorld->m_fUniformHierarchyScale;
        pWorld->m_mRigid = pLocal->m_mRigid;
        pWorld->m_mScaled = pLocal->m_mScaled;
        return;
    }

    pWorld->m_fUniformHierarchyScale =
        pParentWorld->m_fUniformHierarchyScale * pLocal->m_fUniformHierarchyScale;
    pWorld->m_vScale = pLocal->m_vScale * pWorld->m_fUniformHierarchyScale;
    // With row vectors the left factor acts first: local, then parent. The translation this
    // product yields ignores the parent's scale and is replaced below.
    pWorld->m_mRigid = pLocal->m_mRigid * pParentWorld->m_mRigid;
    // The parent's uniform scale spreads the child's offset; its per-axis scale does not.
    pWorld->m_vPosition =
        pParentWorld->m_mRigid.TransformPoint(pLocal->m_vPosition * pParentWorld->m_fUniformHierarchyScale);
    // With an unrotated parent at x = 10 of uniform scale 2, a child offset of 3 ends up at 10 + 3
    // * 2 = 16.
    pWorld->m_mRigid.SetTranslation(pWorld->m_vPosition);
    // Angles of successive rotations do not add up, so they are read back from the combined
    // matrix.
    pWorld->m_vYPR = GetYawPitchRollDegrees(pWorld->m_mRigid);
    SetScaledMatrix(pWorld->m_mScaled, pWorld->m_mRigid, pWorld->m_vScale, pWorld->m_vPosition);
}

void MXProjectData_Core_Raw_MXObjectTransform::SetLocalFromWorld(
    const MXTransformSpace& world, const MXProjectData_Core_Raw_MXObjectTransform* pParent,
    float fScaleFactor)
{
    MXTransformSpace* pLocal = m_LocalTransform;
    if (!pLocal)
        return;

    MXMatrix4x4 mParentInverse;
    float fParentScale = 1.0f;
    const MXTransformSpace* pParentWorld = pParent ? pParent->m_WorldTransform : nullptr;
    if (pParentWorld)
    {
        mParentInverse = pParentWorld->m_mRigid;
        mParentInverse.InvertOrthonormal();
        fParentScale = pParentWorld->m_fUniformHierarchyScale;
        // Keeps the divisions below finite when the parent is scaled to nothing; a tiny negative
        // scale becomes positive as well.
        if (std::fabs(fParentScale) < 1e-5f)
            fParentScale = 1e-5f;
    }

    // Undoes world = local * parent by multiplying with the parent's inverse on the right.
    const MXMatrix4x4 mLocal = world.m_mRigid * mParentInverse;
    pLocal->m_vYPR = GetYawPitchRollDegrees(mLocal);
    // The current local scale is a factor of the new one, so repeated calls build on each other. A
    // factor of 2 under a parent scale of 4 turns a local scale of 1 into 0.5.
    pLocal->m_fUniformHierarchyScale = fScaleFactor / fParentScale * pLocal->m_fUniformHierarchyScale;
    // Reverses the spreading of the offset in UpdateTransforms: (16 - 10) / 2 gives back 3.
    pLocal->m_vPosition = mLocal.GetTranslation() / fParentScale;
}
