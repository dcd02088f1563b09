// Arbitrary bytes as an animation archive, read the way the clip binder reads them: the first byte picks
// the root (keyframe payload, clip with its skeleton, skeleton alone), the rest is the archive. Whatever is
// read must be refused by the load checks or be safe to sample and destroy: no crash, leak, sanitizer report
// or fatal stop.
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "IO/MXIOStream_Memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
class tQuiet final : public MXLogInterface
{
public:
    void OnInstalled() override {}
    void Log(const char*, uint32_t, const char*) override {}
    void AddListener(const void*, MXLogListener*) override {}
    void RemoveListener(const void*, MXLogListener*) override {}
};

MXReflectionInterface* Reflection()
{
    if (!MXReflectionInterface::GetInstance())
    {
        MXReflectionInterface::DoOneTimeInit();
        MXEnsureLogContainer();
        MXGetLogContainer()->m_apInterfaces.push_back(new tQuiet);
    }
    return MXReflectionInterface::GetInstance();
}

// The skeleton the fuzzed payloads and clips are sampled on.
MXProjectData_Core_Raw_AnimationSkeleton* FixedSkeleton()
{
    static MXProjectData_Core_Raw_AnimationSkeleton* s_pSkeleton = []
    {
        auto* skeleton = new MXProjectData_Core_Raw_AnimationSkeleton;
        skeleton->m_strName = "fuzz_skeleton";
        for (uint32_t i = 0; i < 3; ++i)
        {
            auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
            bone->m_ulBoneIndex = i;
            bone->m_pParentBone = i ? skeleton->m_apBones[i - 1] : nullptr;
            skeleton->m_apBones.push_back(bone);
        }
        return skeleton;
    }();
    return s_pSkeleton;
}

template <typename T> T* Read(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    MXIOStream_Memory input(bytes.data(), bytes.size());
    MXReflectedDataType* type = T::GetReflectedDataType();
    return static_cast<T*>(Reflection()->Deserialize(&input, &type, true, true, true));
}

void SampleEverywhere(MXProjectData_Core_Raw_AnimationClip& clip)
{
    MXAnimationClipRaw instance(&clip);
    MXSkeletonMX skeleton(FixedSkeleton());
    MXSkeletonPose pose(&skeleton);
    for (float time : {-1.0f, 0.0f, 0.3f, 0.999f, 1.0f, 50.0f})
    {
        instance.Sample(pose, time);
        MXVector3 position;
        MXQuaternion rotation;
        float scale = 0.0f;
        pose.GetBoneTransform(2, TRANSFORMSPACE_MODEL, position, rotation, scale);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Reflection();
    const uint8_t root = data[0] % 3;
    ++data;
    --size;
    if (root == 0)
    {
        auto* payload = Read<MXProjectData_Core_Raw_AnimationClip_Payload>(data, size);
        if (!payload)
            return 0;
        MXProjectData_Core_Raw_AnimationClip clip;
        clip.m_pSkeleton = FixedSkeleton();
        clip.m_fAnimLength = 1.0f;
        if (MXValidateAnimationClipPayload(*payload, &clip, "fuzz"))
        {
            clip.m_pPayloadData = payload;
            SampleEverywhere(clip);
        }
        clip.m_pSkeleton = nullptr; // lent, not the clip's own
        delete payload;
    }
    else if (root == 1)
    {
        auto* clip = Read<MXProjectData_Core_Raw_AnimationClip>(data, size);
        if (!clip)
            return 0;
        clip->m_pPayloadData = nullptr; // handles are never stored; the resource system fills them
        clip->m_pRunResource = nullptr;
        if (MXValidateAnimationClip(*clip, "fuzz"))
            SampleEverywhere(*clip);
        delete clip;
    }
    else
    {
        auto* skeleton = Read<MXProjectData_Core_Raw_AnimationSkeleton>(data, size);
        if (!skeleton)
            return 0;
        if (MXValidateAnimationSkeleton(*skeleton, "fuzz"))
        {
            MXSkeletonMX run(skeleton);
            MXSkeletonPose pose(&run);
            pose.ResetToBindPose();
            std::vector<float> mask(MX_MAX_SKELETON_BONES, 0.0f);
            if (run.GetBoneCount())
                run.BuildBoneMask(mask.data(), run.GetBoneByIndex(0)->GetName());
            MXVector3 position;
            MXQuaternion rotation;
            float scale = 0.0f;
            for (uint32_t i = 0; i < run.GetBoneCount(); ++i)
                pose.GetBoneTransform(i, TRANSFORMSPACE_MODEL, position, rotation, scale);
        }
        delete skeleton;
    }
    return 0;
}
