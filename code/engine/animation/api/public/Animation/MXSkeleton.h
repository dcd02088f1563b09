// Run-time skeletons over stored skeleton data: bone lookup by (normalised or partial) name and bone
// masks for layered blending. A skeleton only points at its data, which must outlive it.
#pragma once

#include "Animation/MXAnimationData.h"
#include "Geometry/MXAABB.h"

#include <cstdint>
#include <string>
#include <vector>

class MXSkeletonBone
{
public:
    virtual int32_t GetParentIndex() const = 0; // -1 for a root
    virtual const char* GetName() const = 0;
    virtual void BoneHook2() {}
    virtual const MXVector3* GetLocalTranslation() const = 0;
    virtual const MXVector4* GetLocalOrientation() const = 0;
    virtual const MXVector3* GetInvObjTranslation() const = 0;
    virtual const MXVector4* GetInvObjOrientation() const = 0;
    virtual ~MXSkeletonBone() = default;
};

class MXSkeletonBoneMX final : public MXSkeletonBone
{
public:
    explicit MXSkeletonBoneMX(const MXProjectData_Core_Raw_AnimationSkeletonBone* data) : m_pData(data) {}

    int32_t GetParentIndex() const override;
    const char* GetName() const override { return m_pData->m_strName.c_str(); }
    const MXVector3* GetLocalTranslation() const override { return &m_pData->m_vLocalTranslation; }
    const MXVector4* GetLocalOrientation() const override { return &m_pData->m_quatLocalOrientation; }
    const MXVector3* GetInvObjTranslation() const override { return &m_pData->m_vInvObjTranslation; }
    const MXVector4* GetInvObjOrientation() const override { return &m_pData->m_quatInvObjOrientation; }

private:
    const MXProjectData_Core_Raw_AnimationSkeletonBone* m_pData;
};

class MXSkeleton
{
public:
    virtual ~MXSkeleton() = default;
    virtual const char* GetName() const = 0;
    virtual uint32_t GetBoneCount() const = 0;
    // The first bone whose normalised name equals the normalised query; -1 when none or the query is empty.
    virtual int32_t FindBoneIndex(const char* name) const = 0;
    // The first bone whose stored name contains the normalised query or is contained in it, the two
    // lengths differing by at most 2; -1 when none.
    virtual int32_t FindBoneIndexFuzzy(const char* name) const = 0;
    // Null with a warning for an index not below the bone count.
    virtual const MXSkeletonBone* GetBoneByIndex(uint32_t index) const = 0;
    virtual const MXAABB& GetBoundingBox() const = 0;
    // Writes 1 into weights[i] for the named bone and every bone below it; other entries are untouched.
    // weights holds MX_MAX_SKELETON_BONES entries.
    virtual void BuildBoneMask(float* weights, const char* boneName) const = 0;
};

class MXSkeletonMX final : public MXSkeleton
{
public:
    // Null data gives a skeleton without bones named "[NONE]".
    explicit MXSkeletonMX(const MXProjectData_Core_Raw_AnimationSkeleton* data);
    // Drops the mapping tables made for this skeleton, so a later skeleton at this address starts clean.
    ~MXSkeletonMX() override;
    MXSkeletonMX(const MXSkeletonMX&) = delete;
    MXSkeletonMX& operator=(const MXSkeletonMX&) = delete;

    const char* GetName() const override;
    uint32_t GetBoneCount() const override { return static_cast<uint32_t>(m_aBones.size()); }
    int32_t FindBoneIndex(const char* name) const override;
    int32_t FindBoneIndexFuzzy(const char* name) const override;
    const MXSkeletonBone* GetBoneByIndex(uint32_t index) const override;
    const MXAABB& GetBoundingBox() const override;
    void BuildBoneMask(float* weights, const char* boneName) const override;

private:
    const MXProjectData_Core_Raw_AnimationSkeleton* m_pData;
    std::vector<MXSkeletonBoneMX> m_aBones;
};

// Spaces become '_', ASCII letters lower case; other bytes stay.
std::string MXNormaliseBoneName(const char* name);
