// Skinned-mesh results: the world-space positions of one mesh's vertices under a skeleton pose, computed on
// the CPU (rigid skinning: one bone per vertex) the first time they are asked for after a change of source,
// and how far each vertex moved since the previous computation. Particle emitters spawn on them.
//
// SetSource runs on the main thread and copies what the computation needs of the pose (each bone's local
// transform, parent and bind data), so EnsureReady on a job worker never reads a pose that animation is
// writing. Both take the result's own lock. Held by reference count; the last reference is let go on the
// main thread (the result leaves its pose's list then).
#pragma once

#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXRefCounter.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MXProjectData_Core_Raw_Mesh;

class MXSkinnedMeshResult final : public MXRefCounter, public MXSkeletonPoseListener
{
public:
    // Skeletons with this many bones or more are fatal to skin.
    static constexpr uint32_t kMaxBones = 256;

    MXSkinnedMeshResult() = default;
    ~MXSkinnedMeshResult() override;
    MXSkinnedMeshResult(const MXSkinnedMeshResult&) = delete;
    MXSkinnedMeshResult& operator=(const MXSkinnedMeshResult&) = delete;

    // Main thread. The current positions become the previous ones and the positions are emptied, so the
    // next EnsureReady computes; the result moves to the new pose's list. Pose and mesh may be null.
    void SetSource(MXSkeletonPose* pose, MXProjectData_Core_Raw_Mesh* mesh, const MXMatrix4x4& world);
    // Any thread. Computes the positions when a mesh is set and they are empty; otherwise returns at once.
    // While the mesh's vertex data is not loaded it asks for it and leaves the positions empty.
    void EnsureReady();

    // Read after EnsureReady, while no SetSource runs.
    const std::vector<MXVector3>& GetPositions() const { return m_aPositions; }
    const std::vector<MXVector3>& GetDisplacements() const { return m_aDisplacements; }
    int32_t GetComputationCount() const { return m_iComputationCount; }
    MXSkeletonPose* GetPoseSource() const { return m_pPoseSource; }

private:
    struct tBoneSource
    {
        MXQuaternion m_qRotation;
        MXVector3 m_vTranslation;
        float m_fScale = 1.0f;
        int32_t m_iParent = -1;
        MXQuaternion m_qInvBindRotation;
        MXVector3 m_vInvBindTranslation;
    };

    void OnSkeletonPoseDestroyed(MXSkeletonPose* pose) override;
    void CopyPose(MXSkeletonPose* pose, const MXProjectData_Core_Raw_Mesh* mesh);
    void Skin(const MXVector4* vertices, std::size_t vertexCount, const MXVector4* boneIndices,
              std::size_t boneIndexCount);
    void TransformStatic(const MXVector4* vertices, std::size_t vertexCount);
    // The previous positions become movements (zero when there were none for these vertices).
    void BeginDisplacements(std::size_t vertexCount, bool& hasPrevious);

    std::vector<MXVector3> m_aPositions;     // empty: not computed for the current source
    std::vector<MXVector3> m_aDisplacements; // after SetSource, until computed: the previous positions
    int32_t m_iComputationCount = 0;
    MXCriticalSection m_Lock;
    MXSkeletonPose* m_pPoseSource = nullptr;
    MXProjectData_Core_Raw_Mesh* m_pMesh = nullptr;
    MXMatrix4x4 m_mWorld;

    // The pose as SetSource found it: at most kMaxBones bones, in bone order.
    std::vector<tBoneSource> m_aBones;
    uint32_t m_ulBoneCount = 0; // the pose skeleton's own count, which may exceed what was copied
    bool m_bPoseAcceptsMesh = false;
};
