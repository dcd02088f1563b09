// The animation service, published process-wide so code libraries reach the one instance: the factory of
// clip instances (with per-actor clip-name redirects) and skeletons, and root-bone sampling of clip data.
// Used from the main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"

class MXActorEntry;
class MXAnimGraph;
class MXAnimationClip;
class MXSkeleton;
class MXProjectData_Core_Raw_AnimationGraph;
class MXProjectData_Core_Raw_AnimationClip;
class MXProjectData_Core_Raw_AnimationSkeleton;

// Renames the clips one actor plays; every text stays valid while its owner lives.
class MXAnimRedirectInterface
{
public:
    virtual const char* GetReplacementPattern() const = 0;
    virtual const char* GetReplacementText() const = 0;
    virtual const char* GetPrefixText() const = 0;
    virtual const char* GetPostfixText() const = 0;

protected:
    ~MXAnimRedirectInterface() = default;
};

class MXAnimationInterface : public MXAutoSingleton_ProcessShared<MXAnimationInterface>
{
public:
    static constexpr const char* kCellTypeKey = "MXAnimationInterface";
    static constexpr const char* kCellGroupKey = "instance";

    ~MXAnimationInterface() override = default;

    // Never null; the caller owns the result. A redirected name that matches no clip data keeps `data`.
    virtual MXAnimationClip* CreateAnimationClip(MXProjectData_Core_Raw_AnimationClip* data,
                                                 const MXAnimRedirectInterface* redirect) = 0;
    // Null when no clip data has the name.
    virtual MXAnimationClip* CreateAnimationClipByName(const char* name) = 0;
    // Null for null data; a new skeleton per call.
    virtual MXSkeleton* CreateSkeleton(const MXProjectData_Core_Raw_AnimationSkeleton* data) = 0;
    // Bone 0 of the clip at the time; false (after asking for the payload) while the payload is missing.
    virtual bool SampleRootTransform(MXVector3* position, MXQuaternion* rotation,
                                     MXProjectData_Core_Raw_AnimationClip* data, float time) = 0;
    // Null for null data; else a new graph built for the actor (null: a replica's graph without state code).
    // The caller owns it; the data must outlive it.
    virtual MXAnimGraph* CreateAnimGraph(MXProjectData_Core_Raw_AnimationGraph* data, MXActorEntry* owner) = 0;
    // Clip data is going away: nothing may hand it out any more.
    virtual void OnClipDataDestroyed(const MXProjectData_Core_Raw_AnimationClip* data) = 0;
};

// The redirected clip name: the first occurrence of the pattern replaced, the prefix put before the file
// part (after the last '\'), the postfix appended.
std::string MXBuildRedirectedClipName(const std::string& name, const MXAnimRedirectInterface& redirect);
