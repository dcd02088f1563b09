/*
 * Plays animation clips as tasks that blend in and out. The base class moves a weight and reports
 * to the state code, the derived kinds add a clock and one, two or four clips, and the
 * tClipPlayback helpers bind, time and sample those clips for all kinds. A task is cloned or
 * refilled from its template, then Init binds its clips, Update moves weight and time, and
 * SamplePose reads the clip at the current time. Clip instances outlive a single play and are
 * replaced only when the clip or the graph's redirect stamp has changed.
 */
#include "Animation/MXAnimTask.h"

#include "Animation/MXAnimationClip.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Geometry/MXHalfFloat.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Registered at start-up: data names the kinds.
#define MX_IMPLEMENT_ANIM_TASK(Class)                                                                        \
    MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimTask")                                                   \
    [[maybe_unused]] static const bool s_bRegistered_##Class = (Class::GetStaticType(), true);

MX_IMPLEMENT_ABSTRACT_TYPE(MXAnimTask, MXTypedObject)
MX_IMPLEMENT_ANIM_TASK(MXAnimTask_Simple)
MX_IMPLEMENT_ANIM_TASK(MXAnimTask_Simple2Way)
MX_IMPLEMENT_ANIM_TASK(MXAnimTask_Simple4Way)

namespace
{
MXMemberDeclaration ClipReference(MXMemberDeclaration member)
{
    member.With<MXAttribute_HideVirtualNode>();
    return member;
}

// Bounds hands out an address, so the fallback box has to outlive the call.
const MXAABB& EmptyBox()
{
    static const MXAABB s_Empty;
    return s_Empty;
}
} // namespace

// --- Base ---------------------------------------------------------------------------------------------------

void MXAnimTask::Init(MXAnimStateCode* stateCode, MXAnimGraph*, float, bool, float)
{
    // Null is allowed: the state readies its spare tasks this way, and the callbacks are then
    // skipped.
    m_pStateCode = stateCode;
}

void MXAnimTask::Update(float dt, MXAnimGraph*, void*, MXActorEntry*, float*)
{
    // The state code runs before the weight moves, so a fade it starts here already counts in this
    // step.
    if (m_pStateCode)
        m_pStateCode->OnTaskUpdate(dt, this);
    // At weight 0.9 with a blend time of 0.25 the velocity is 4, so a step of 0.05 gives 1.1,
    // which is clamped to 1. A result that is not finite keeps the old weight, since clamp would
    // let NaN through.
    const float weight = m_fWeight + m_fBlendVelocity * dt;
    m_fWeight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : m_fWeight;
}

void MXAnimTask::Finish()
{
    // Advance calls this on each step past the end of the clip; a task already fading must not
    // report its end again or restart its fade.
    if (IsFadingOut())
        return;
    // Told before the fade starts. If the callback itself calls FadeOut, the StartBlend below
    // merely repeats the blend time set there.
    if (m_pStateCode)
        m_pStateCode->OnTaskFinished(this);
    StartBlend(false);
}

void MXAnimTask::FadeOut(MXAnimGraph*, float blendTime)
{
    if (IsFadingOut())
    {
        // A running fade takes on a new positive time without a second report to the state code.
        // Zero or less leaves it as it is, so a late call with 0 does not cut the fade short.
        if (blendTime > 0.0f)
        {
            m_fBlendTime = blendTime;
            StartBlend(false);
        }
        return;
    }
    // On the first call the time is taken as given: zero drops the weight to 0 at once.
    m_fBlendTime = blendTime;
    StartBlend(false);
    if (m_pStateCode)
        m_pStateCode->OnTaskBlendOut(this);
}

void MXAnimTask::StartBlend(bool fadeIn)
{
    // The rate covers the whole range from 0 to 1, not the weight that is left: with a blend time
    // of 0.2 the velocity is 5, so a fade-out from weight 0.5 ends after 0.1 seconds. A blend time
    // of zero or less gives a rate of 1 per second, which avoids the division.
    float velocity = m_fBlendTime > 0.0f ? 1.0f / m_fBlendTime : 1.0f;
    m_fBlendVelocity = fadeIn ? velocity : -velocity;
    // Zero means at once. The velocity set above keeps its sign, and the clamp in Update holds the
    // weight at its end. A negative time does not jump; it blends at 1 per second.
    if (m_fBlendTime == 0.0f)
        m_fWeight = fadeIn ? 1.0f : 0.0f;
}

void MXAnimTask::ResetFromTemplate(const MXAnimTask& source)
{
    // Puts a used task back to the values a new play starts from. The bind stamp is left alone on
    // purpose, so that the next Init can tell whether the clips still fit. The state code stays
    // null until that Init.
    m_fBlendTime = 0.0f;
    m_iTaskIndex = 0;
    m_fBlendVelocity = 0.0f;
    m_fSpeed = 1.0f;
    m_fWeight = 0.0f;
    m_fBlendTimeOverride = source.m_fBlendTimeOverride;
    m_pStateCode = nullptr;
}

bool MXAnimTask::SameRedirectAsLastBinding(const MXAnimGraph* graph)
{
    // Call this once per Init and share the result among all clips: it stores the new stamp, so a
    // second call would answer true even after a change. Bound at stamp 3 with the graph now at 4,
    // the first call gives false and the next play gives true.
    const uint32_t stamp = graph ? graph->GetRedirectStamp() : 0;
    const bool same = m_bBound && stamp == m_ulBindStamp;
    m_ulBindStamp = stamp;
    m_bBound = true;
    return same;
}

void MXAnimTask::ResetBlend()
{
    // A task waiting in its state's spare list carries no weight and no running blend.
    m_fWeight = 0.0f;
    m_fBlendVelocity = 0.0f;
}

// --- Clip playback ------------------------------------------------------------------------------------------

MXAnimationClip* tClipPlayback::Bind(const MXProjectData_Core_Raw_AnimationClipRef* ref, MXAnimGraph* graph)
{
    if (!ref || !ref->m_pClip)
        return nullptr;
    MXAnimationInterface* animation = MXAnimationInterface::GetInstance();
    if (!animation)
        return nullptr;
    // The caller owns the new instance; Rebind deletes it when it is replaced.
    return animation->CreateAnimationClip(ref->m_pClip, graph);
}

void tClipPlayback::Rebind(MXAnimationClip*& instance, const MXProjectData_Core_Raw_AnimationClip*& bound,
                           const MXProjectData_Core_Raw_AnimationClipRef* ref, MXAnimGraph* graph,
                           bool sameRedirect)
{
    const MXProjectData_Core_Raw_AnimationClip* clip = ref ? ref->m_pClip : nullptr;
    // Only the clip pointer and the redirect decide this. Range and cyclic flag are read from the
    // reference at each use, so changing them needs no new instance.
    if (sameRedirect && instance && clip && clip == bound)
        return;
    delete instance;
    instance = Bind(ref, graph);
    // After a failed binding nothing counts as bound, and the next Init tries again.
    bound = instance ? clip : nullptr;
}

int32_t tClipPlayback::FindMotionBone(const MXAnimationClip* instance)
{
    const MXSkeleton* skeleton = instance ? instance->GetSkeleton() : nullptr;
    // Without a clip, a skeleton or such a bone the result is -1, which ResetMotionBone takes as
    // nothing to do.
    return skeleton ? skeleton->FindBoneIndex("MOTION") : -1;
}

float tClipPlayback::PlayingLength(const MXProjectData_Core_Raw_AnimationClipRef* ref,
                                   const MXAnimationClip* instance)
{
    // A length of 1 stands in when there is no clip, so time and fraction are then the same
    // number.
    if (!instance)
        return 1.0f;
    // An end above zero selects a part of the clip: start 1 and end 3 play for 2 seconds.
    // Otherwise the whole clip plays and the start is ignored.
    if (ref && ref->m_fClipEnd > 0.0f)
        return ref->m_fClipEnd - ref->m_fClipStart;
    return instance->GetLength();
}

float tClipPlayback::ResolveTime(float t, bool asFraction, const MXProjectData_Core_Raw_AnimationClipRef* ref,
                                 const MXAnimationClip* instance)
{
    const bool ranged = instance && ref && ref->m_fClipEnd > 0.0f;
    const float offset = ranged && std::isfinite(ref->m_fClipStart) ? ref->m_fClipStart : 0.0f;
    const float resolved = ResolveInLength(t, asFraction, PlayingLength(ref, instance), ref && ref->m_bIsCyclic);
    // Seconds come back on the clip's own scale, fractions relative to the played range. For the
    // range 1 to 3 and t = 0.5 that is 1.5 seconds or the fraction 0.25.
    return asFraction ? resolved : resolved + offset;
}

float tClipPlayback::ResolveInLength(float t, bool asFraction, float length, bool cyclic)
{
    // An empty range or clip plays its start; no time reaches sampling as NaN.
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0.0f;
    if (!std::isfinite(t))
        t = 0.0f;
    // At length 2, t = 2.5 becomes 0.5 in a cyclic clip and 2 in any other. A time equal to the
    // length is kept, so the last frame can be reached.
    if (t > length)
        t = cyclic ? std::fmod(t, length) : length;
    // Negative times wrap from the end: t = -0.5 at length 2 gives (1 - 0.25) * 2 = 1.5. A clip
    // that is not cyclic holds its start.
    if (t < 0.0f)
        t = cyclic ? (1.0f - std::fmod(std::fabs(t) / length, 1.0f)) * length : 0.0f;
    return asFraction ? t / length : t;
}

bool tClipPlayback::IsPlaying(float t, const MXProjectData_Core_Raw_AnimationClipRef* ref,
                              const MXAnimationClip* instance)
{
    // A time equal to the length counts as ended; a cyclic clip does not end by itself.
    return PlayingLength(ref, instance) > t || (ref && ref->m_bIsCyclic);
}

void tClipPlayback::Sample(MXSkeletonPose* pose, float t, const MXProjectData_Core_Raw_AnimationClipRef* ref,
                           MXAnimationClip* instance, int32_t motionBone)
{
    if (!pose || !instance)
        return;
    instance->Sample(*pose, ResolveTime(t, false, ref, instance));
    // Must follow the sampling, which would otherwise write the clip's own transform over the
    // reset.
    ResetMotionBone(pose, motionBone);
}

void tClipPlayback::ResetMotionBone(MXSkeletonPose* pose, int32_t motionBone)
{
    // Zero offset, identity rotation and scale 1 keep the clip's movement of this bone out of the
    // pose.
    if (pose && motionBone >= 0)
        pose->SetBoneTransform(static_cast<uint32_t>(motionBone), TRANSFORMSPACE_LOCAL, MXVector3(0.0f, 0.0f, 0.0f),
                               MXQuaternion(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
}

const MXAABB* tClipPlayback::Bounds(const MXAnimationClip* instance)
{
    // Never null, but the box belongs to the instance: the pointer is good only until the clip is
    // bound again or the task is deleted.
    return instance ? &instance->GetBoundingBox() : &EmptyBox();
}

MXProjectData_Core_Raw_AnimationClipRef* tClipPlayback::NewReference()
{
    return new MXProjectData_Core_Raw_AnimationClipRef();
}

void tClipPlayback::Advance(MXAnimTask& task, float& time, float step, void* eventSink,
                            const MXProjectData_Core_Raw_AnimationClipRef* ref, const MXAnimationClip* instance)
{
    // Events cover the span from the old to the new time, so they go out before the time moves.
    // The instance is used unchecked here; callers test it first.
    if (eventSink)
        task.EmitEvents(eventSink, time, time + step, instance->GetLength());
    // The time keeps growing in cyclic clips and is wrapped only when read: at time 5 a clip of
    // length 2 is sampled at 1.
    time += step;
    if (!tClipPlayback::IsPlaying(time, ref, instance))
        task.Finish();
}

namespace
{
void WriteSpeed(float speed, tNetworkUpdate_AnimationData& record)
{
    // Half precision rounds the speed: 1 survives exactly, 1.1 arrives as about 1.0996.
    record.m_usAnimTaskDataX = MXConvertFloatToHalf(speed);
}

// Halves always decode to finite values; a speed from a peer is still checked before it is used.
void ReadSpeed(MXAnimTask& task, const tNetworkUpdate_AnimationData& record)
{
    const float speed = MXConvertHalfToFloat(record.m_usAnimTaskDataX);
    if (std::isfinite(speed))
        task.SetSpeed(speed);
}

} // namespace

// --- Simple -------------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXAnimTask_Simple, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    ClipReference(MX_MEMBER(declaration, m_pRef));
    MX_MEMBER(declaration, m_fBlendTimeOverride);
    MX_MEMBER(declaration, m_fStickAtTime);
}

MXAnimTask_Simple::MXAnimTask_Simple() : m_pRef(tClipPlayback::NewReference()) {}

MXAnimTask_Simple::~MXAnimTask_Simple()
{
    // The task owns its clip instance and its reference; m_pBoundClip is kept only for comparison.
    delete m_pClipInstance;
    delete m_pRef;
}

void MXAnimTask_Simple::Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
                             float unused)
{
    MXAnimTask::Init(stateCode, graph, startTime, startAsFraction, unused);
    // Reads m_pRef, so a reused task must have been refilled by CopyFromTemplate before this.
    tClipPlayback::Rebind(m_pClipInstance, m_pBoundClip, m_pRef, graph, SameRedirectAsLastBinding(graph));
    m_fStartTime = startTime;
    m_fTime = 0.0f;
    // Looked up after the binding, because the index comes from the skeleton of the new instance.
    m_iMotionBone = tClipPlayback::FindMotionBone(m_pClipInstance);
}

bool MXAnimTask_Simple::CopyFromTemplate(const MXAnimTask& source)
{
    // The types must match exactly, as the cast below relies on it. On false the state deletes
    // this task and clones a new one.
    if (source.GetType() != GetType())
        return false;
    const auto& from = static_cast<const MXAnimTask_Simple&>(source);
    ResetFromTemplate(from);
    *m_pRef = *from.m_pRef;
    m_fStickAtTime = from.m_fStickAtTime;
    m_fTime = 0.0f;
    m_fStartTime = 0.0f;
    return true;
}

// A negative stick time turns the hold off. With a stick time of 0.5 and steps of 0.2 the time
// runs 0.2, 0.4, 0.6 and then stays at 0.6.
void MXAnimTask_Simple::Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget)
{
    // Tested before the time advances, so the time may pass the stick time by one step.
    const bool stuck = m_fStickAtTime >= 0.0f && m_fTime >= m_fStickAtTime;
    // The blend keeps the real step while stuck, so a stuck task still fades in and out.
    MXAnimTask::Update(dt, graph, eventSink, entry, budget);
    // Without a clip the weight still blends, but the time stands still and the task does not
    // finish by itself.
    if (!m_pClipInstance)
        return;
    // A held task still goes through Advance: if its time lies past the end of a clip that is not
    // cyclic, it finishes.
    tClipPlayback::Advance(*this, m_fTime, stuck ? 0.0f : dt * m_fSpeed, eventSink, m_pRef, m_pClipInstance);
}

void MXAnimTask_Simple::SetTime(float time, bool asFraction)
{
    m_fTime = tClipPlayback::ResolveTime(time, asFraction, m_pRef, m_pClipInstance);
}

float MXAnimTask_Simple::GetTime(bool asFraction) const
{
    return tClipPlayback::ResolveTime(m_fTime, asFraction, m_pRef, m_pClipInstance);
}

void MXAnimTask_Simple::SamplePose(MXSkeletonPose* pose)
{
    tClipPlayback::Sample(pose, m_fTime, m_pRef, m_pClipInstance, m_iMotionBone);
}

const MXAABB* MXAnimTask_Simple::GetBounds() const
{
    return tClipPlayback::Bounds(m_pClipInstance);
}

float MXAnimTask_Simple::GetClipLength() const
{
    return tClipPlayback::PlayingLength(m_pRef, m_pClipInstance);
}

void MXAnimTask_Simple::WritePlaybackState(tNetworkUpdate_AnimationData& record) const
{
    WriteSpeed(m_fSpeed, record);
}

void MXAnimTask_Simple::ReadPlaybackState(const tNetworkUpdate_AnimationData& record)
{
    ReadSpeed(*this, record);
}

// --- Simple2Way ---------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXAnimTask_Simple2Way, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    ClipReference(MX_MEMBER(declaration, m_pRefForward));
    ClipReference(MX_MEMBER(declaration, m_pRefBack));
    MX_MEMBER(declaration, m_fBlendTimeOverride);
}

MXAnimTask_Simple2Way::MXAnimTask_Simple2Way()
    : m_pRefForward(tClipPlayback::NewReference()), m_pRefBack(tClipPlayback::NewReference())
{
}

MXAnimTask_Simple2Way::~MXAnimTask_Simple2Way()
{
    // The current instance and reference are aliases of these four objects and must not be deleted
    // as well.
    delete m_pForwardInstance;
    delete m_pBackInstance;
    delete m_pRefForward;
    delete m_pRefBack;
}

void MXAnimTask_Simple2Way::Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime,
                                 bool startAsFraction, float unused)
{
    MXAnimTask::Init(stateCode, graph, startTime, startAsFraction, unused);
    // Asked once for both clips; a second call would leave the back clip bound under the old
    // redirect.
    const bool sameRedirect = SameRedirectAsLastBinding(graph);
    tClipPlayback::Rebind(m_pForwardInstance, m_pBoundForward, m_pRefForward, graph, sameRedirect);
    tClipPlayback::Rebind(m_pBackInstance, m_pBoundBack, m_pRefBack, graph, sameRedirect);
    // Set after the binding, which may have deleted the instance this pointed to. The task can
    // then be sampled before its first Update.
    m_pCurrentInstance = m_pForwardInstance;
    m_pCurrentRef = m_pRefForward;
    m_fStartTime = startTime;
    m_fTime = 0.0f;
    // The index from the forward clip also serves the back clip, so both need the bone at the same
    // place in their skeletons.
    m_iMotionBone = tClipPlayback::FindMotionBone(m_pForwardInstance);
}

bool MXAnimTask_Simple2Way::CopyFromTemplate(const MXAnimTask& source)
{
    if (source.GetType() != GetType())
        return false;
    const auto& from = static_cast<const MXAnimTask_Simple2Way&>(source);
    ResetFromTemplate(from);
    *m_pRefForward = *from.m_pRefForward;
    *m_pRefBack = *from.m_pRefBack;
    m_bForward = true;
    m_fTime = 0.0f;
    m_fStartTime = 0.0f;
    // Until the next Init the task has no current clip: sampling does nothing and the bounds are
    // the empty box.
    m_pCurrentRef = nullptr;
    m_pCurrentInstance = nullptr;
    return true;
}

void MXAnimTask_Simple2Way::Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry,
                                   float* budget)
{
    // Runs first because the state code may change the direction in its callback; the choice below
    // then takes effect in this same step.
    MXAnimTask::Update(dt, graph, eventSink, entry, budget);
    // Both clips are required: if either is missing the time does not advance, whichever direction
    // is chosen.
    if (!m_pForwardInstance || !m_pBackInstance)
        return;
    // The time carries over when the direction changes: at 0.8 in one clip, the other goes on from
    // 0.8.
    m_pCurrentInstance = m_bForward ? m_pForwardInstance : m_pBackInstance;
    m_pCurrentRef = m_bForward ? m_pRefForward : m_pRefBack;
    tClipPlayback::Advance(*this, m_fTime, dt * m_fSpeed, eventSink, m_pCurrentRef, m_pCurrentInstance);
}

void MXAnimTask_Simple2Way::SetTime(float time, bool asFraction)
{
    m_fTime = tClipPlayback::ResolveTime(time, asFraction, m_pCurrentRef, m_pCurrentInstance);
}

float MXAnimTask_Simple2Way::GetTime(bool asFraction) const
{
    return tClipPlayback::ResolveTime(m_fTime, asFraction, m_pCurrentRef, m_pCurrentInstance);
}

void MXAnimTask_Simple2Way::SamplePose(MXSkeletonPose* pose)
{
    tClipPlayback::Sample(pose, m_fTime, m_pCurrentRef, m_pCurrentInstance, m_iMotionBone);
}

const MXAABB* MXAnimTask_Simple2Way::GetBounds() const
{
    return tClipPlayback::Bounds(m_pCurrentInstance);
}

void MXAnimTask_Simple2Way::WritePlaybackState(tNetworkUpdate_AnimationData& record) const
{
    WriteSpeed(m_fSpeed, record);
}

void MXAnimTask_Simple2Way::ReadPlaybackState(const tNetworkUpdate_AnimationData& record)
{
    ReadSpeed(*this, record);
}

// --- Simple4Way ---------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXAnimTask_Simple4Way, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    // The stored names, the last without its blank, as archives know them.
    static const char* const kNames[kDirections] = {"m_pRef[ DIR_LEFT ]", "m_pRef[ DIR_RIGHT ]", "m_pRef[ DIR_UP ]",
                                                    "m_pRef[ DIR_DOWN]"};
    const auto first = static_cast<uint32_t>(MXGetMemberOffset<MXAnimTask_Simple4Way>(&MXAnimTask_Simple4Way::m_apRef));
    MXReflectedDataType* refType = MXProjectData_Core_Raw_AnimationClipRef::GetReflectedDataType();
    // The index is the direction in both kNames and m_apRef, so the names must stay in the order
    // of the DIR_ values.
    for (int32_t d = 0; d < kDirections; ++d)
    {
        // Array elements lie one pointer apart: with 8-byte pointers, element 2 is 16 bytes after
        // the first.
        const uint32_t offset = first + static_cast<uint32_t>(d) * static_cast<uint32_t>(sizeof(void*));
        declaration.GetBuilder().AddMemberPointer(refType, kNames[d], offset, sizeof(void*));
        // Declares the same name and offset again to attach the attribute that ClipReference gives
        // the other kinds.
        MXMemberDeclaration(declaration.GetBuilder(), kNames[d], offset).With<MXAttribute_HideVirtualNode>();
    }
    MX_MEMBER(declaration, m_fBlendTimeOverride);
}

MXAnimTask_Simple4Way::MXAnimTask_Simple4Way()
{
    for (MXProjectData_Core_Raw_AnimationClipRef*& ref : m_apRef)
        ref = tClipPlayback::NewReference();
}

MXAnimTask_Simple4Way::~MXAnimTask_Simple4Way()
{
    for (int32_t d = 0; d < kDirections; ++d)
    {
        delete m_apClipInstance[d];
        delete m_apRef[d];
    }
}

const MXProjectData_Core_Raw_AnimationClipRef* MXAnimTask_Simple4Way::CurrentRef() const
{
    // An index outside the four directions gives null. The task then only blends: no time advance,
    // no sampling, empty bounds.
    return m_iDirection >= 0 && m_iDirection < kDirections ? m_apRef[m_iDirection] : nullptr;
}

MXAnimationClip* MXAnimTask_Simple4Way::CurrentInstance() const
{
    return m_iDirection >= 0 && m_iDirection < kDirections ? m_apClipInstance[m_iDirection] : nullptr;
}

void MXAnimTask_Simple4Way::Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime,
                                 bool startAsFraction, float unused)
{
    MXAnimTask::Init(stateCode, graph, startTime, startAsFraction, unused);
    const bool sameRedirect = SameRedirectAsLastBinding(graph);
    // All four clips are bound up front, so a change of direction in mid-play needs no new
    // instance.
    for (int32_t d = 0; d < kDirections; ++d)
        tClipPlayback::Rebind(m_apClipInstance[d], m_apBoundClip[d], m_apRef[d], graph, sameRedirect);
    m_fStartTime = startTime;
    m_fTime = 0.0f;
    // DIR_RIGHT is also the direction CopyFromTemplate resets to; its bone index is used for all
    // four clips.
    m_iMotionBone = tClipPlayback::FindMotionBone(m_apClipInstance[DIR_RIGHT]);
}

bool MXAnimTask_Simple4Way::CopyFromTemplate(const MXAnimTask& source)
{
    if (source.GetType() != GetType())
        return false;
    const auto& from = static_cast<const MXAnimTask_Simple4Way&>(source);
    ResetFromTemplate(from);
    // Copies into the references this task already owns, so no allocation of a new reference is
    // needed.
    for (int32_t d = 0; d < kDirections; ++d)
        *m_apRef[d] = *from.m_apRef[d];
    m_iDirection = DIR_RIGHT;
    m_fTime = 0.0f;
    m_fStartTime = 0.0f;
    return true;
}

void MXAnimTask_Simple4Way::Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry,
                                   float* budget)
{
    MXAnimTask::Update(dt, graph, eventSink, entry, budget);
    // Read after the base update, which may have changed the direction through the state code.
    // Unlike the two-way kind, a missing clip stops the time only while its own direction is
    // chosen.
    if (MXAnimationClip* instance = CurrentInstance())
        tClipPlayback::Advance(*this, m_fTime, dt * m_fSpeed, eventSink, CurrentRef(), instance);
}

void MXAnimTask_Simple4Way::SetTime(float time, bool asFraction)
{
    m_fTime = tClipPlayback::ResolveTime(time, asFraction, CurrentRef(), CurrentInstance());
}

float MXAnimTask_Simple4Way::GetTime(bool asFraction) const
{
    return tClipPlayback::ResolveTime(m_fTime, asFraction, CurrentRef(), CurrentInstance());
}

void MXAnimTask_Simple4Way::SamplePose(MXSkeletonPose* pose)
{
    tClipPlayback::Sample(pose, m_fTime, CurrentRef(), CurrentInstance(), m_iMotionBone);
}

const MXAABB* MXAnimTask_Simple4Way::GetBounds() const
{
    return tClipPlayback::Bounds(CurrentInstance());
}

void MXAnimTask_Simple4Way::WritePlaybackState(tNetworkUpdate_AnimationData& record) const
{
    WriteSpeed(m_fSpeed, record);
}

void MXAnimTask_Simple4Way::ReadPlaybackState(const tNetworkUpdate_AnimationData& record)
{
    ReadSpeed(*this, record);
}

void MXTouchAnimationTypes()
{
    // The results are dropped; the calls matter because they use each type. A program that refers
    // to this function also makes the linker keep this object file, and with it the start-up
    // constants above, which could be left out when linking from a static library.
    MXAnimStateCode::GetStaticType();
    MXAnimTask_Simple2Way::GetStaticType();
    MXAnimTask_Simple4Way::GetStaticType();
    MXAnimTask::GetStaticType();
    MXAnimTask_Simple::GetStaticType();
    tNetworkUpdate_AnimationData::GetReflectedDataType();
}
