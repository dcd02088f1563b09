// The animation-clip resource type: the raw clip (an XRef object found by name, carrying the skeleton it
// was baked for) and its baked keyframes as the payload, loaded on demand. Both parts are checked when they
// load: a clip or skeleton that is malformed, or a payload that does not fit its skeleton, is dropped with
// a warning instead of being sampled out of bounds.
#pragma once

#include "ResourceSystem/MXResource.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

class MXResourcePlugin_Core_AnimationClip : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_AnimationClip)

public:
    int32_t OnLoadPhase(MXResourceLoadContext* context) override;
};

class MXResourceDescriptor_Core_AnimationClip final : public MXResourceDescriptor_CoreType
{
public:
    // The one descriptor; the first call declares the clip types and installs the payload request that
    // sampling uses for a clip whose frames are not loaded.
    static MXResourceDescriptor_Core_AnimationClip* GetInstance();
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_AnimationClip::GetStaticType();
    }

private:
    MXResourceDescriptor_Core_AnimationClip();
};
