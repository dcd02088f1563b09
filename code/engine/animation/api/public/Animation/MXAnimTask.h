// Animation tasks: the units of playback of an anim graph. A state's task templates are reflected objects
// of one task kind; anim-state code (or a state switch) copies one, the graph plays it, updates and samples
// it every frame weighted by its blend weight, and deletes it once it has faded out. Tasks report to the
// code that spawned them when they finish, start fading out, and on every update.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "Foundation/MXTypedObject.h"
#include "Geometry/MXAABB.h"
#include "Reflection/MXReflectedDataType.h"
#include "TypeManager/MXObjectFactory.h"

#include <cstdint>

class MXAnimationClip;
class MXSkeletonPose;

class MXAnimTask : public MXTypedObject
{
    MX_DECLARE_TYPE(MXAnimTask)

    ~MXAnimTask() override = default;

    virtual void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
                      float unused);
    // The base part of every kind's update: notification, then the weight moves by the blend velocity.
    virtual void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget);
    // Ends the task by itself: tells the code, then fades out over the current blend time.
    virtual void Finish();
    virtual void FadeOut(MXAnimGraph* graph, float blendTime);
    virtual void StartBlend(bool fadeIn);
    virtual void ResetBlend();
    virtual bool IsActive() const { return m_fWeight > 0.0f || m_fBlendVelocity > 0.0f; }
    virtual bool IsFadingInSlowly() const { return m_fBlendVelocity > 0.0f && m_fBlendVelocity < 1.0f; }
    virtual bool IsFadingOut() const { return m_fBlendVelocity < 0.0f; }
    virtual void EmitEvents(void*, float, float, float) {}
    virtual void SetSpeed(float speed) { m_fSpeed = speed; }
    virtual void SetTime(float time, bool asFraction) = 0;
    virtual float GetTime(bool asFraction) const = 0;
    virtual void SamplePose(MXSkeletonPose* pose) = 0;
    virtual const MXAABB* GetBounds() const = 0;
    virtual bool IsSameAs(MXAnimTask*) { return false; }
    virtual void DrawDebugText(float, float*) {}
    virtual void WritePlaybackState(tNetworkUpdate_AnimationData&) const {}
    virtual void ReadPlaybackState(const tNetworkUpdate_AnimationData&) {}
    // Makes this task what a fresh copy of `source` (a template of the same kind) is before Init: the
    // template's members copied in, the playback reset; clip instances are kept for Init to reuse.
    // False for kinds that are not reused: they are copied anew for every play.
    virtual bool CopyFromTemplate(const MXAnimTask&) { return false; }
    // True for kinds whose CopyFromTemplate resets them: only those are kept for reuse.
    virtual bool IsReusable() const { return false; }

    float GetBlendTime() const { return m_fBlendTimeOverride; }
    float GetWeight() const { return m_fWeight; }
    float GetBlendVelocity() const { return m_fBlendVelocity; }
    float GetSpeed() const { return m_fSpeed; }
    MXAnimStateCode* GetStateCode() const { return m_pStateCode; }

    float m_fBlendTime = 0.0f; // seconds of the current fade
    int32_t m_iTaskIndex = 0;  // template index in its state
    float m_fBlendVelocity = 0.0f;
    float m_fSpeed = 1.0f;
    float m_fWeight = 0.0f;
    float m_fBlendTimeOverride = -1.0f; // reflected; -1: the state's blend time applies

    MXAnimState* m_pOwnerState = nullptr; // the state that takes the task back; null: deleted when done

protected:
    // The base members as a fresh copy of `source` has them.
    void ResetFromTemplate(const MXAnimTask& source);
    // True when the graph's clip-name redirection is what it was at this task's last binding; notes the
    // graph's stamp for the next one.
    bool SameRedirectAsLastBinding(const MXAnimGraph* graph);

    MXAnimStateCode* m_pStateCode = nullptr; // not owned; null: no notifications
    uint32_t m_ulBindStamp = 0;
    bool m_bBound = false;
};

// What every clip kind does with one clip reference and its instance: the playing length, ResolveTime,
// binding and the motion-bone reset.
struct tClipPlayback
{
    // Binds an instance when the reference names a clip; the caller owns it.
    static MXAnimationClip* Bind(const MXProjectData_Core_Raw_AnimationClipRef* ref, MXAnimGraph* graph);
    // Binds `instance` to the reference's clip, keeping the one it has when that is bound to the same clip
    // (instances hold no playback state) and the graph's clip-name redirection has not changed since;
    // `bound` remembers the clip.
    static void Rebind(MXAnimationClip*& instance, const MXProjectData_Core_Raw_AnimationClip*& bound,
                       const MXProjectData_Core_Raw_AnimationClipRef* ref, MXAnimGraph* graph,
                       bool sameRedirect);
    // The index of "MOTION" in the instance's skeleton, -1 without one.
    static int32_t FindMotionBone(const MXAnimationClip* instance);
    // 1 without an instance; the range when its end is above 0; else the clip's length.
    static float PlayingLength(const MXProjectData_Core_Raw_AnimationClipRef* ref, const MXAnimationClip* instance);
    // t wrapped (cyclic) or clamped into the playing length; a fraction of it, or a clip time including the
    // range's start. A length of 0 or less resolves every time to the start.
    static float ResolveTime(float t, bool asFraction, const MXProjectData_Core_Raw_AnimationClipRef* ref,
                             const MXAnimationClip* instance);
    // The same rule on a given length and loop flag, without a range.
    static float ResolveInLength(float t, bool asFraction, float length, bool cyclic);
    static bool IsPlaying(float t, const MXProjectData_Core_Raw_AnimationClipRef* ref,
                          const MXAnimationClip* instance);
    // Samples at the resolved time, then puts the motion bone back to identity.
    static void Sample(MXSkeletonPose* pose, float t, const MXProjectData_Core_Raw_AnimationClipRef* ref,
                       MXAnimationClip* instance, int32_t motionBone);
    // Root motion is the game's business, not the pose's: the motion bone goes back to identity.
    static void ResetMotionBone(MXSkeletonPose* pose, int32_t motionBone);
    // Advances a clip kind's time by one step (emitting events to the sink) and finishes the task at the
    // end of a clip that does not loop.
    static void Advance(MXAnimTask& task, float& time, float step, void* eventSink,
                        const MXProjectData_Core_Raw_AnimationClipRef* ref, const MXAnimationClip* instance);
    // The instance's box; an empty box without one.
    static const MXAABB* Bounds(const MXAnimationClip* instance);
    // An empty reference, as task constructors allocate them.
    static MXProjectData_Core_Raw_AnimationClipRef* NewReference();
};

// Plays one clip reference. A stick time at or above 0 stops the clip time once reached.
class MXAnimTask_Simple : public MXAnimTask
{
    MX_DECLARE_TYPE(MXAnimTask_Simple)
    MX_DECLARE_REFLECTED_TYPE(MXAnimTask_Simple)

    MXAnimTask_Simple();
    ~MXAnimTask_Simple() override;
    MXAnimTask_Simple(const MXAnimTask_Simple&) = delete;
    MXAnimTask_Simple& operator=(const MXAnimTask_Simple&) = delete;

    void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
              float unused) override;
    void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget) override;
    void SetTime(float time, bool asFraction) override;
    float GetTime(bool asFraction) const override;
    void SamplePose(MXSkeletonPose* pose) override;
    const MXAABB* GetBounds() const override;
    void WritePlaybackState(tNetworkUpdate_AnimationData& record) const override;
    void ReadPlaybackState(const tNetworkUpdate_AnimationData& record) override;
    bool CopyFromTemplate(const MXAnimTask& source) override;
    bool IsReusable() const override { return true; }

    MXProjectData_Core_Raw_AnimationClipRef* GetClip() const { return m_pRef; }
    float GetClipLength() const;

    float m_fTime = 0.0f;
    float m_fStartTime = 0.0f; // kept; playback starts at 0
    float m_fStickAtTime = -1.0f;
    MXProjectData_Core_Raw_AnimationClipRef* m_pRef; // owned
    MXAnimationClip* m_pClipInstance = nullptr;      // owned
    const MXProjectData_Core_Raw_AnimationClip* m_pBoundClip = nullptr; // the instance's clip
    int32_t m_iMotionBone = -1;
};

// Plays the forward or the back clip, chosen by m_bForward at each update.
class MXAnimTask_Simple2Way : public MXAnimTask
{
    MX_DECLARE_TYPE(MXAnimTask_Simple2Way)
    MX_DECLARE_REFLECTED_TYPE(MXAnimTask_Simple2Way)

    MXAnimTask_Simple2Way();
    ~MXAnimTask_Simple2Way() override;
    MXAnimTask_Simple2Way(const MXAnimTask_Simple2Way&) = delete;
    MXAnimTask_Simple2Way& operator=(const MXAnimTask_Simple2Way&) = delete;

    void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
              float unused) override;
    void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget) override;
    void SetTime(float time, bool asFraction) override;
    float GetTime(bool asFraction) const override;
    void SamplePose(MXSkeletonPose* pose) override;
    const MXAABB* GetBounds() const override;
    void WritePlaybackState(tNetworkUpdate_AnimationData& record) const override;
    void ReadPlaybackState(const tNetworkUpdate_AnimationData& record) override;
    bool CopyFromTemplate(const MXAnimTask& source) override;
    bool IsReusable() const override { return true; }

    bool m_bForward = true;
    float m_fTime = 0.0f;
    float m_fStartTime = 0.0f;
    MXProjectData_Core_Raw_AnimationClipRef* m_pRefForward; // owned
    MXProjectData_Core_Raw_AnimationClipRef* m_pRefBack;    // owned
    MXProjectData_Core_Raw_AnimationClipRef* m_pCurrentRef = nullptr; // alias
    MXAnimationClip* m_pCurrentInstance = nullptr;                    // alias
    MXAnimationClip* m_pForwardInstance = nullptr;                    // owned
    MXAnimationClip* m_pBackInstance = nullptr;                       // owned
    const MXProjectData_Core_Raw_AnimationClip* m_pBoundForward = nullptr; // the instances' clips
    const MXProjectData_Core_Raw_AnimationClip* m_pBoundBack = nullptr;
    int32_t m_iMotionBone = -1;
};

// Plays one of four clips by m_iDirection; the four share one time.
class MXAnimTask_Simple4Way : public MXAnimTask
{
    MX_DECLARE_TYPE(MXAnimTask_Simple4Way)
    MX_DECLARE_REFLECTED_TYPE(MXAnimTask_Simple4Way)

    enum eDirection : int32_t
    {
        DIR_LEFT = 0,
        DIR_RIGHT = 1,
        DIR_UP = 2,
        DIR_DOWN = 3,
    };
    static constexpr int32_t kDirections = 4;

    MXAnimTask_Simple4Way();
    ~MXAnimTask_Simple4Way() override;
    MXAnimTask_Simple4Way(const MXAnimTask_Simple4Way&) = delete;
    MXAnimTask_Simple4Way& operator=(const MXAnimTask_Simple4Way&) = delete;

    void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
              float unused) override;
    void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget) override;
    void SetTime(float time, bool asFraction) override;
    float GetTime(bool asFraction) const override;
    void SamplePose(MXSkeletonPose* pose) override;
    const MXAABB* GetBounds() const override;
    void WritePlaybackState(tNetworkUpdate_AnimationData& record) const override;
    void ReadPlaybackState(const tNetworkUpdate_AnimationData& record) override;
    bool CopyFromTemplate(const MXAnimTask& source) override;
    bool IsReusable() const override { return true; }

    int32_t m_iDirection = DIR_RIGHT; // written by anim-state code; values outside 0 to 3 play nothing
    float m_fTime = 0.0f;
    float m_fStartTime = 0.0f;
    MXProjectData_Core_Raw_AnimationClipRef* m_apRef[kDirections];     // owned
    MXAnimationClip* m_apClipInstance[kDirections] = {};                // owned
    const MXProjectData_Core_Raw_AnimationClip* m_apBoundClip[kDirections] = {}; // the instances' clips
    int32_t m_iMotionBone = -1;

private:
    // The direction's reference and instance; null for a direction outside 0 to 3.
    const MXProjectData_Core_Raw_AnimationClipRef* CurrentRef() const;
    MXAnimationClip* CurrentInstance() const;
};

// Touches the static and reflected types of the anim-state code and the task kinds.
void MXTouchAnimationTypes();
