// Skinned-mesh results: rigid CPU skinning of a mesh under a pose, displacements between computations,
// and the pose's list of the results bound to it.
#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "FatalSetting.h"
#include "RenderTestSupport.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXSkinnedMeshResult.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
MXVector4 AboutZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

void ExpectNear(const MXVector3& actual, const MXVector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct tBone
{
    int m_iParent;
    MXVector3 m_vLocal;
    MXVector4 m_qLocal;
    MXVector3 m_vInvBind;
    MXVector4 m_qInvBind;
};

std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> MakeSkeleton(const std::vector<tBone>& bones)
{
    render_test::Reflection();
    auto skeleton = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
        bone->m_strName = "bone" + std::to_string(i);
        bone->m_ulBoneIndex = static_cast<uint32_t>(i);
        bone->m_vLocalTranslation = bones[i].m_vLocal;
        bone->m_quatLocalOrientation = bones[i].m_qLocal;
        bone->m_vInvObjTranslation = bones[i].m_vInvBind;
        bone->m_quatInvObjOrientation = bones[i].m_qInvBind;
        if (bones[i].m_iParent >= 0)
            bone->m_pParentBone = skeleton->m_apBones[static_cast<std::size_t>(bones[i].m_iParent)];
        skeleton->m_apBones.push_back(bone);
    }
    return skeleton;
}

// A root at (0, 0, 10) and a child 5 along x turned 90 degrees about z; the inverse bind transforms undo
// the bind pose, so the bind pose leaves every vertex where the mesh has it.
std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> TwoBones()
{
    return MakeSkeleton({{-1, {0, 0, 10}, {0, 0, 0, 1}, {0, 0, -10}, {0, 0, 0, 1}},
                         {0, {5, 0, 0}, AboutZ(90), {0, 5, -10}, AboutZ(-90)}});
}

// A raw mesh whose payload the test owns; the payload is detached before the mesh goes.
struct tMesh
{
    tMesh(std::vector<MXVector3> positions, std::vector<float> bones)
    {
        render_test::Reflection();
        m_pMesh = std::make_unique<MXProjectData_Core_Raw_Mesh>();
        m_pMesh->m_strName = "skinned_test_mesh";
        for (const MXVector3& p : positions)
            m_Payload.m_aPositionStream.push_back({p.x, p.y, p.z, 1.0f});
        for (float bone : bones)
            m_Payload.m_aBoneIndexStream.push_back({bone, 0.0f, 0.0f, 0.0f});
        m_pMesh->m_pPayloadData = &m_Payload;
    }
    ~tMesh() { m_pMesh->m_pPayloadData = nullptr; }

    MXProjectData_Core_Mesh_Payload m_Payload;
    std::unique_ptr<MXProjectData_Core_Raw_Mesh> m_pMesh;
};

MXMatrix4x4 Translation(float x, float y, float z)
{
    MXMatrix4x4 m;
    m.SetTranslation({x, y, z});
    return m;
}

// The pose's local transform of a bone, written back with a new translation and rotation.
void SetLocal(MXSkeletonPose& pose, uint32_t bone, const MXVector3& translation, const MXVector4& rotation)
{
    pose.SetBoneTransform(bone, TRANSFORMSPACE_LOCAL, translation,
                          MXQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), 1.0f);
}
} // namespace

TEST(SkinnedMeshResult, DisplacementsAreZeroFirstThenEqualTheMovement)
{
    auto data = TwoBones();
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    tMesh mesh({{1, 2, 3}, {5, 1, 10}}, {0.0f, 1.0f});
    MXRefPtr<MXSkinnedMeshResult> result(new MXSkinnedMeshResult);

    result->SetSource(&pose, mesh.m_pMesh.get(), Translation(100, 0, 0));
    EXPECT_TRUE(result->GetPositions().empty()); // computed only when asked
    result->EnsureReady();
    ASSERT_EQ(result->GetPositions().size(), 2u);
    ExpectNear(result->GetPositions()[0], {101, 2, 3});
    ExpectNear(result->GetPositions()[1], {105, 1, 10});
    ASSERT_EQ(result->GetDisplacements().size(), 2u);
    ExpectNear(result->GetDisplacements()[0], {0, 0, 0});
    ExpectNear(result->GetDisplacements()[1], {0, 0, 0});
    result->EnsureReady(); // nothing changed: no second computation
    EXPECT_EQ(result->GetComputationCount(), 1);

    // The root rises by 5 and the child turns a further 90 degrees: vertex 1 sits one unit along the
    // child's x axis, which now points down -x.
    SetLocal(pose, 0, {0, 0, 15}, {0, 0, 0, 1});
    SetLocal(pose, 1, {5, 0, 0}, AboutZ(180));
    result->SetSource(&pose, mesh.m_pMesh.get(), Translation(100, 0, 0));
    // Animation goes on writing the pose after the source was set: the result skins what it was given.
    SetLocal(pose, 0, {0, 0, 1000}, {0, 0, 0, 1});
    result->EnsureReady();
    EXPECT_EQ(result->GetComputationCount(), 2);
    ExpectNear(result->GetPositions()[0], {101, 2, 8});
    ExpectNear(result->GetPositions()[1], {104, 0, 15});
    ExpectNear(result->GetDisplacements()[0], {0, 0, 5});
    ExpectNear(result->GetDisplacements()[1], {-1, -1, 5});
}

// Bone indices are floats from data: negative, NaN, infinite and too large ones all miss the skeleton.
TEST(SkinnedMeshResult, VerticesWithBoneIndicesOutsideTheSkeletonKeepTheirMeshPosition)
{
    auto data = TwoBones();
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    SetLocal(pose, 0, {0, 0, 20}, {0, 0, 0, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> outside = {-1.0f, -0.5f, nan, 2.0f, 1e9f, inf, -inf};
    std::vector<float> bones = {0.0f, 1.9f}; // in range; 1.9 truncates to bone 1
    bones.insert(bones.end(), outside.begin(), outside.end());
    std::vector<MXVector3> positions(bones.size(), MXVector3(5, 1, 10));
    tMesh mesh(positions, bones);
    MXRefPtr<MXSkinnedMeshResult> result(new MXSkinnedMeshResult);

    result->SetSource(&pose, mesh.m_pMesh.get(), Translation(100, 0, 0));
    result->EnsureReady();
    result->SetSource(&pose, mesh.m_pMesh.get(), Translation(200, 0, 0));
    result->EnsureReady();
    ASSERT_EQ(result->GetPositions().size(), bones.size());
    ExpectNear(result->GetPositions()[0], {205, 1, 20});
    ExpectNear(result->GetPositions()[1], {205, 1, 20});
    ExpectNear(result->GetDisplacements()[1], {100, 0, 0});
    for (std::size_t i = 2; i < bones.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "bone index " << bones[i]);
        ExpectNear(result->GetPositions()[i], {5, 1, 10});
        ExpectNear(result->GetDisplacements()[i], {0, 0, 0});
    }
}

// The previous positions belong to the old vertices: a new vertex count starts the movements at zero,
// on both the skinned and the static path.
TEST(SkinnedMeshResult, AChangedVertexCountStartsTheDisplacementsAgain)
{
    auto data = TwoBones();
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    tMesh small({{1, 1, 1}, {2, 2, 2}}, {0.0f, 0.0f});
    tMesh large({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, {0.0f, 0.0f, 0.0f, 0.0f});
    tMesh rigid({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {});
    MXRefPtr<MXSkinnedMeshResult> result(new MXSkinnedMeshResult);

    result->SetSource(&pose, small.m_pMesh.get(), Translation(0, 0, 0));
    result->EnsureReady();
    for (tMesh* mesh : {&large, &rigid})
    {
        result->SetSource(&pose, mesh->m_pMesh.get(), Translation(7, 0, 0));
        result->EnsureReady();
        const std::size_t count = mesh->m_Payload.m_aPositionStream.size();
        ASSERT_EQ(result->GetPositions().size(), count);
        ASSERT_EQ(result->GetDisplacements().size(), count);
        for (const MXVector3& displacement : result->GetDisplacements())
            ExpectNear(displacement, {0, 0, 0});
    }
    // A mesh without bone indices takes the static path: the world transform only, movements tracked.
    ExpectNear(result->GetPositions()[2], {10, 3, 3});
    result->SetSource(&pose, rigid.m_pMesh.get(), Translation(9, 0, 0));
    result->EnsureReady();
    ExpectNear(result->GetDisplacements()[2], {2, 0, 0});
    EXPECT_EQ(result->GetComputationCount(), 2); // only skinned computations count
}

TEST(SkinnedMeshResult, AMeshWithoutVertexDataIsComputedOnceItArrives)
{
    auto data = TwoBones();
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    tMesh mesh({{1, 2, 3}}, {0.0f});
    mesh.m_pMesh->m_pPayloadData = nullptr;
    MXRefPtr<MXSkinnedMeshResult> result(new MXSkinnedMeshResult);

    result->SetSource(&pose, mesh.m_pMesh.get(), Translation(0, 0, 0));
    result->EnsureReady();
    EXPECT_TRUE(result->GetPositions().empty());
    EXPECT_EQ(result->GetComputationCount(), 0);
    mesh.m_pMesh->m_pPayloadData = &mesh.m_Payload;
    result->EnsureReady();
    ASSERT_EQ(result->GetPositions().size(), 1u);
    ExpectNear(result->GetPositions()[0], {1, 2, 3});
}

TEST(SkinnedMeshResult, PosesListTheirResultsAndReleaseThemWhenDestroyed)
{
    MXTestLogInterface log;
    auto data = TwoBones();
    MXSkeletonMX skeleton(data.get());
    tMesh mesh({{1, 2, 3}}, {0.0f});
    MXSkeletonPose first(&skeleton);
    first.ResetToBindPose();
    MXRefPtr<MXSkinnedMeshResult> result(new MXSkinnedMeshResult);
    {
        MXSkeletonPose second(&skeleton);
        second.ResetToBindPose();
        result->SetSource(&first, mesh.m_pMesh.get(), Translation(0, 0, 0));
        EXPECT_THAT(first.GetSkinnedMeshResults(), testing::ElementsAre(result.get()));
        result->SetSource(&second, mesh.m_pMesh.get(), Translation(0, 0, 0));
        EXPECT_TRUE(first.GetSkinnedMeshResults().empty());
        EXPECT_THAT(second.GetSkinnedMeshResults(), testing::ElementsAre(result.get()));
    }
    EXPECT_EQ(log.Count("Skeleton pose was deleted while skinned mesh results are still active"), 1);
    EXPECT_EQ(result->GetPoseSource(), nullptr);
    result->EnsureReady(); // without a pose the world transform alone places the mesh
    EXPECT_EQ(result->GetPositions().size(), 1u);

    // A result that goes first leaves the pose's list.
    result->SetSource(&first, mesh.m_pMesh.get(), Translation(0, 0, 0));
    result = nullptr;
    EXPECT_TRUE(first.GetSkinnedMeshResults().empty());
}

TEST(SkinnedMeshResult, SkeletonsOf256BonesOrMoreAreFatalToSkin)
{
    const auto chain = [](uint32_t count)
    {
        std::vector<tBone> bones(count, tBone{-1, {0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0}, {0, 0, 0, 1}});
        for (uint32_t i = 1; i < count; ++i)
            bones[i].m_iParent = static_cast<int>(i - 1);
        return MakeSkeleton(bones);
    };
    const auto skin = [&](uint32_t count)
    {
        auto data = chain(count);
        MXSkeletonMX skeleton(data.get());
        MXSkeletonPose pose(&skeleton);
        pose.ResetToBindPose();
        tMesh mesh({{0, 0, 0}}, {static_cast<float>(count - 1)});
        MXRefPtr<MXSkinnedMeshResult> result(new MXSkinnedMeshResult);
        result->SetSource(&pose, mesh.m_pMesh.get(), MXMatrix4x4());
        result->EnsureReady();
        return result->GetPositions().empty() ? MXVector3(-1, -1, -1) : result->GetPositions()[0];
    };
    // The last of 255 bones sits 255 up the chain; with no inverse bind the vertex follows it.
    ExpectNear(skin(255), {0, 0, 255});
    MX_EXPECT_FATAL_THROWN(skin(256), "object had too many bones: 256 \\(max: 256\\)");
}
