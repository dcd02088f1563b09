/*
 * Plays skeletal clips whose pose depends on a direction, through three animation task types that
 * share a small set of name and blend helpers. Init binds clip instances from a task's references,
 * and two of the types then look up partner clips by name suffix. Setters store the aim, facing or
 * movement, Update advances the clock and any blend weights, and SamplePose turns that state into
 * a pose, main clip first and overlays on top. A task whose main instance is null after Init
 * leaves the pose untouched. Two of the types also copy their state to and from half-float slots
 * of a network record, so their write and read methods must agree on the slots.
 */
#include "Animation/MXAnimTask_Directional.h"

#include "Animation/MXAnimationClip.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "Geometry/MXHalfFloat.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

// The comma expression calls GetStaticType while static objects are initialised and yields true
// for the constant. Pasting the class name into the variable keeps several uses in one file from
// clashing, and maybe_unused silences the warning for a constant that is not read.
#define MX_IMPLEMENT_DIRECTIONAL_TASK(Class)                                                                 \
    MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimTask")                                                   \
    [[maybe_unused]] static const bool s_bRegistered_##Class = (Class::GetStaticType(), true);

MX_IMPLEMENT_DIRECTIONAL_TASK(MXAnimTask_3Directional)
MX_IMPLEMENT_DIRECTIONAL_TASK(MXAnimTask_Base1Layered5Directional)
MX_IMPLEMENT_DIRECTIONAL_TASK(MXAnimTask_Base1Layered3Directional)

namespace
{
// Folds only the ASCII letters A to Z and leaves other bytes alone. A null instance gives an empty
// name. Lowering comes first because the suffix markers searched for later are lowercase and
// std::string::find is case sensitive.
std::string DirectionalLowerName(const MXAnimationClip* instance)
{
    std::string name = instance ? instance->GetName() : "";
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The name up to the first occurrence of the marker, or all of it.
std::string DirectionalStem(const std::string& name, const char* marker)
{
    // With the marker "_forward", "hero_idle_forward" gives "hero_idle". A name without the marker
    // comes back whole, so a suffix is then appended to the full name.
    const std::size_t at = name.find(marker);
    return at == std::string::npos ? name : name.substr(0, at);
}

MXProjectData_Core_Raw_AnimationClip* DirectionalFindClip(const std::string& name)
{
    return MXProjectData_Core_Raw_AnimationClip::FindByName(name.c_str());
}

// An instance of the named clip; null when no clip has the name.
MXAnimationClip* DirectionalBindByName(const std::string& name, MXAnimGraph* graph)
{
    MXProjectData_Core_Raw_AnimationClip* data = DirectionalFindClip(name);
    MXAnimationInterface* animation = MXAnimationInterface::GetInstance();
    // The result belongs to the caller, who must delete it. It is also null when there is no
    // animation interface, so callers test the pointer and not the name.
    return data && animation ? animation->CreateAnimationClip(data, graph) : nullptr;
}

// An instance even when no clip has the name: one without data samples the bind pose.
MXAnimationClip* DirectionalBindAlways(const std::string& name, MXAnimGraph* graph)
{
    MXAnimationInterface* animation = MXAnimationInterface::GetInstance();
    // Null is still possible here when there is no animation interface, which is why SamplePose
    // checks a set with IsComplete before it uses it.
    return animation ? animation->CreateAnimationClip(DirectionalFindClip(name), graph) : nullptr;
}

MXMemberDeclaration DirectionalClipReference(MXMemberDeclaration member)
{
    member.With<MXAttribute_HideVirtualNode>();
    return member;
}

float DirectionalHalf(uint16_t bits, float fallback)
{
    // Infinity and NaN both give the fallback. Callers pass the member's current value, so an
    // unusable slot leaves that member as it was.
    const float value = MXConvertHalfToFloat(bits);
    return std::isfinite(value) ? value : fallback;
}

// Pose and a temporary pose on its skeleton, blended by w after the clip samples into the temporary one.
void DirectionalBlendIn(MXSkeletonPose& pose, MXAnimationClip* clip, float time, float weight)
{
    // The clip must not be null. The temporary pose is built on the target's own skeleton so that
    // bone indices mean the same in both.
    MXSkeletonPose temporary(pose.GetSkeleton());
    clip->Sample(temporary, time);
    pose.BlendTowards(temporary, weight);
}
} // namespace

// --- 3Directional
// -------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXAnimTask_3Directional, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    DirectionalClipReference(MX_MEMBER(declaration, m_pRef_Forward));
    MX_MEMBER(declaration, m_fBlendTimeOverride);
}

MXAnimTask_3Directional::MXAnimTask_3Directional() : m_pRef_Forward(tClipPlayback::NewReference()) {}

// The AIM_FORWARD slot points to the same object as m_pForwardInstance, so it is left out here;
// deleting both would free the clip twice.
MXAnimTask_3Directional::~MXAnimTask_3Directional()
{
    delete m_apAimSet[AIM_UP];
    delete m_apAimSet[AIM_DOWN];
    delete m_pForwardInstance;
    delete m_pRef_Forward;
}

void MXAnimTask_3Directional::Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime,
                                   bool startAsFraction, float unused)
{
    m_fTime = 0.0f;
    MXAnimTask::Init(stateCode, graph, startTime, startAsFraction, unused);
    delete m_apAimSet[AIM_UP];
    delete m_apAimSet[AIM_DOWN];
    delete m_pForwardInstance;
    // The slots are cleared before binding, so a return further down cannot leave pointers to the
    // instances just deleted.
    m_apAimSet[AIM_UP] = m_apAimSet[AIM_FORWARD] = m_apAimSet[AIM_DOWN] = nullptr;
    m_pForwardInstance = tClipPlayback::Bind(m_pRef_Forward, graph);
    if (!m_pForwardInstance)
        return;
    // Partners are found by appending to the whole lowered name: a forward clip "Hero_Swing" needs
    // "hero_swing_up" and "hero_swing_down".
    const std::string name = DirectionalLowerName(m_pForwardInstance);
    MXAnimationClip* up = DirectionalBindByName(name + "_up", graph);
    MXAnimationClip* down = DirectionalBindByName(name + "_down", graph);
    if (!up || !down)
    {
        // Without both partners the task plays nothing.
        delete up;
        delete down;
        delete m_pForwardInstance;
        m_pForwardInstance = nullptr;
        return;
    }
    m_apAimSet[AIM_UP] = up;
    // From here on the forward instance has two pointers but one owner, m_pForwardInstance.
    m_apAimSet[AIM_FORWARD] = m_pForwardInstance;
    m_apAimSet[AIM_DOWN] = down;
    m_iMotionBone = tClipPlayback::FindMotionBone(m_pForwardInstance);
}

void MXAnimTask_3Directional::Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry,
                                     float* budget)
{
    MXAnimTask::Update(dt, graph, eventSink, entry, budget);
    if (m_pForwardInstance)
        tClipPlayback::Advance(*this, m_fTime, dt * m_fSpeed, eventSink, m_pRef_Forward, m_pForwardInstance);
}

void MXAnimTask_3Directional::SetTime(float time, bool asFraction)
{
    m_fTime = tClipPlayback::ResolveTime(time, asFraction, m_pRef_Forward, m_pForwardInstance);
}

float MXAnimTask_3Directional::GetTime(bool asFraction) const
{
    return tClipPlayback::ResolveTime(m_fTime, asFraction, m_pRef_Forward, m_pForwardInstance);
}

float MXAnimTask_3Directional::GetClipLength() const
{
    return tClipPlayback::PlayingLength(m_pRef_Forward, m_pForwardInstance);
}

// The angle is in signed degrees: between 0 and 180 selects the up clip, other values the down
// clip. Facing does not enter SamplePose in this task; it is stored as +1 or -1 and travels in the
// playback record.
void MXAnimTask_3Directional::SetAim(float angle, bool facingRight)
{
    m_fAngle = angle;
    m_vFacing = MXVector2(facingRight ? 1.0f : -1.0f, 0.0f);
}

// Gives full weight straight up (90) or straight down (-90) and falls off linearly to zero 90
// degrees away. An angle of 45 gives 1 - 45/90 = 0.5, and so does -135. At 0 the distance to -90
// is 90, so the weight is 0; at 180 it is 270, which the clamp also turns into 0.
float MXAnimTask_3Directional::AimWeight(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // This range test has to match the one in SamplePose that picks the clip, or the weight would
    // be measured from the opposite pole.
    const float away = angle > 0.0f && angle < 180.0f ? std::fabs(angle - 90.0f) : std::fabs(angle + 90.0f);
    return 1.0f - std::clamp(away / 90.0f, 0.0f, 1.0f);
}

void MXAnimTask_3Directional::SamplePose(MXSkeletonPose* pose)
{
    if (!m_pForwardInstance || !pose)
        return;
    // The pick needs no null check because Init keeps the forward instance only when both partners
    // were bound.
    MXAnimationClip* pick = m_fAngle > 0.0f && m_fAngle < 180.0f ? m_apAimSet[AIM_UP] : m_apAimSet[AIM_DOWN];
    // One resolved time serves both clips, so the forward and aim poses stay in step while they
    // blend.
    const float t = tClipPlayback::ResolveTime(m_fTime, false, m_pRef_Forward, m_pForwardInstance);
    m_pForwardInstance->Sample(*pose, t);
    DirectionalBlendIn(*pose, pick, t, AimWeight(m_fAngle));
    // Comes after the blend, because resetting the motion bone earlier would let the blend write
    // over it.
    tClipPlayback::ResetMotionBone(pose, m_iMotionBone);
}

const MXAABB* MXAnimTask_3Directional::GetBounds() const
{
    return tClipPlayback::Bounds(m_pForwardInstance);
}

void MXAnimTask_3Directional::WritePlaybackState(tNetworkUpdate_AnimationData& record) const
{
    // Slots this task does not use are set to zero, so the record carries nothing left from an
    // earlier writer.
    record.m_usAnimTaskDataX = record.m_usAnimTaskDataY = record.m_usAnimTaskDataZ =
        MXConvertFloatToHalf(0.0f);
    record.m_usAnimTaskDataW = MXConvertFloatToHalf(m_vFacing.x);
    // A half float has ten fraction bits, so an angle between 128 and 180 degrees is kept in steps
    // of 0.125.
    record.m_usAnimTaskData2X = MXConvertFloatToHalf(m_fAngle);
    record.m_usAnimTaskData2Y = record.m_usAnimTaskData2Z = record.m_usAnimTaskData2W =
        MXConvertFloatToHalf(0.0f);
}

void MXAnimTask_3Directional::ReadPlaybackState(const tNetworkUpdate_AnimationData& record)
{
    // The clamp keeps facing within the range SetAim can produce. The angle below needs no clamp,
    // since AimWeight limits its own result for whatever finite value arrives.
    m_vFacing.x = std::clamp(DirectionalHalf(record.m_usAnimTaskDataW, m_vFacing.x), -1.0f, 1.0f);
    m_fAngle = DirectionalHalf(record.m_usAnimTaskData2X, m_fAngle);
}

// --- Base1Layered5Directional
// -------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXAnimTask_Base1Layered5Directional, declaration)
{
    using tClass = MXAnimTask_Base1Layered5Directional;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    DirectionalClipReference(MX_MEMBER(declaration, m_pRef_Base));
    // Position in this list decides which element of the reference array a name fills, and
    // ChooseDirection's result indexes the instances bound from that same array. Reordering the
    // names would attach stored clips to other directions.
    static const char* const kNames[kDirections] = {"m_pRef_Up", "m_pRef_UpRight", "m_pRef_Right",
                                                    "m_pRef_DownRight", "m_pRef_Down"};
    const auto first = static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_apRef_Direction));
    MXReflectedDataType* refType = MXProjectData_Core_Raw_AnimationClipRef::GetReflectedDataType();
    for (int32_t d = 0; d < kDirections; ++d)
    {
        // The array is exposed as separate pointer members, one per element. With 8-byte pointers,
        // d = 2 registers "m_pRef_Right" at first + 16.
        const uint32_t offset = first + static_cast<uint32_t>(d) * static_cast<uint32_t>(sizeof(void*));
        declaration.GetBuilder().AddMemberPointer(refType, kNames[d], offset, sizeof(void*));
        MXMemberDeclaration(declaration.GetBuilder(), kNames[d], offset).With<MXAttribute_HideVirtualNode>();
    }
    MX_MEMBER(declaration, m_strLayeredStart);
    MX_MEMBER(declaration, m_bAnimatedLayeredAnims);
}

MXAnimTask_Base1Layered5Directional::MXAnimTask_Base1Layered5Directional()
    : m_pRef_Base(tClipPlayback::NewReference())
{
    for (MXProjectData_Core_Raw_AnimationClipRef*& ref : m_apRef_Direction)
        ref = tClipPlayback::NewReference();
}

MXAnimTask_Base1Layered5Directional::~MXAnimTask_Base1Layered5Directional()
{
    delete m_pBaseInstance;
    delete m_pRef_Base;
    for (int32_t d = 0; d < kDirections; ++d)
    {
        // Each direction has its own instance and its own reference, with no sharing between
        // slots, so both arrays can be freed element by element.
        delete m_apDirectionInstance[d];
        delete m_apRef_Direction[d];
    }
}

void MXAnimTask_Base1Layered5Directional::Init(MXAnimStateCode* stateCode, MXAnimGraph* graph,
                                               float startTime, bool startAsFraction, float unused)
{
    MXAnimTask::Init(stateCode, graph, startTime, startAsFraction, unused);
    delete m_pBaseInstance;
    m_pBaseInstance = tClipPlayback::Bind(m_pRef_Base, graph);
    for (int32_t d = 0; d < kDirections; ++d)
    {
        delete m_apDirectionInstance[d];
        // A direction that fails to bind stays null and does not stop the task: SamplePose then
        // shows the base clip without an overlay.
        m_apDirectionInstance[d] = tClipPlayback::Bind(m_apRef_Direction[d], graph);
    }
    // The instance is tested before its length is read, so a failed bind starts the task at time
    // 0.
    m_fStartTime = m_fTime = m_pBaseInstance ? tClipPlayback::ResolveInLength(startTime, startAsFraction,
                                                                              m_pBaseInstance->GetLength(),
                                                                              m_pRef_Base->m_bIsCyclic)
                                             : 0.0f;
    m_iMotionBone = tClipPlayback::FindMotionBone(m_pBaseInstance);
}

void MXAnimTask_Base1Layered5Directional::Update(float dt, MXAnimGraph* graph, void* eventSink,
                                                 MXActorEntry* entry, float* budget)
{
    MXAnimTask::Update(dt, graph, eventSink, entry, budget);
    if (m_pBaseInstance)
        tClipPlayback::Advance(*this, m_fTime, dt * m_fSpeed, eventSink, m_pRef_Base, m_pBaseInstance);
}

void MXAnimTask_Base1Layered5Directional::SetTime(float time, bool asFraction)
{
    m_fTime =
        m_pBaseInstance ? tClipPlayback::ResolveTime(time, asFraction, m_pRef_Base, m_pBaseInstance) : 0.0f;
}

float MXAnimTask_Base1Layered5Directional::GetTime(bool asFraction) const
{
    return m_pBaseInstance ? tClipPlayback::ResolveTime(m_fTime, asFraction, m_pRef_Base, m_pBaseInstance)
                           : 0.0f;
}

void MXAnimTask_Base1Layered5Directional::SetDirection(const MXVector2& direction)
{
    // A zero vector keeps the last direction. Stored as is, it would fall through ChooseDirection
    // to DIR_DOWN and swap the overlay whenever the input is released.
    if (direction.x != 0.0f || direction.y != 0.0f)
        m_vDirection = direction;
}

MXAnimTask_Base1Layered5Directional::eDirection
MXAnimTask_Base1Layered5Directional::ChooseDirection(const MXVector2& direction)
{
    // Dropping the sign of x makes left and right share the same clips: (-1, 0) gives DIR_RIGHT
    // and (-0.7, -0.7) gives DIR_DOWN_RIGHT.
    const float x = std::fabs(direction.x);
    const float y = direction.y;
    if (x < 0.001f && y >= 0.5f)
        return DIR_UP;
    if (x >= 0.5f && y >= 0.5f)
        return DIR_UP_RIGHT;
    // Must be tested before the down-right case, whose limit y <= 0.05 also accepts y = 0; in the
    // other order a level direction would pick the wrong clip.
    if (x >= 0.5f && std::fabs(y) <= 0.001f)
        return DIR_RIGHT;
    if (x >= 0.5f && y <= 0.05f)
        return DIR_DOWN_RIGHT;
    // Takes whatever matched no test above, including straight down, such as (0, -1).
    return DIR_DOWN;
}

void MXAnimTask_Base1Layered5Directional::SamplePose(MXSkeletonPose* pose)
{
    if (!m_pBaseInstance || !pose)
        return;
    const float t = tClipPlayback::ResolveTime(m_fTime, false, m_pRef_Base, m_pBaseInstance);
    m_pBaseInstance->Sample(*pose, t);
    MXAnimationClip* overlay = m_apDirectionInstance[ChooseDirection(m_vDirection)];
    const MXSkeleton* skeleton = pose->GetSkeleton();
    if (overlay && skeleton && !m_strLayeredStart.empty())
    {
        MXSkeletonPose temporary(skeleton);
        // When the layered clips are not animated, the overlay is held at its first frame while
        // the base clip keeps playing. Otherwise both use the base clip's resolved time.
        overlay->Sample(temporary, m_bAnimatedLayeredAnims ? t : 0.0f);
        float mask[MX_MAX_SKELETON_BONES] = {};
        skeleton->BuildBoneMask(mask, m_strLayeredStart.c_str());
        // The mask array has a fixed size, so the loop must not run past it even if the pose
        // reports more bones.
        const uint32_t bones = std::min(pose->GetBoneCount(), MX_MAX_SKELETON_BONES);
        for (uint32_t i = 0; i < bones; ++i)
        {
            const float m = mask[i];
            MXVector3 p, q;
            MXQuaternion r, s;
            float scale = 1.0f, otherScale = 1.0f;
            // Blending happens in model space, so a masked bone moves toward the overlay's
            // placement in the model and not toward its offset from the parent. A mask value of 0
            // keeps the base transform and 1 takes the overlay's; with 0.25, scales 1 and 2 give
            // 1.25.
            pose->GetBoneTransform(i, TRANSFORMSPACE_MODEL, p, r, scale);
            temporary.GetBoneTransform(i, TRANSFORMSPACE_MODEL, q, s, otherScale);
            MXQuaternion rotation;
            MXQuaternion::Slerp(rotation, r, s, m);
            pose->SetBoneTransform(i, TRANSFORMSPACE_MODEL, p + (q - p) * m, rotation,
                                   scale + (otherScale - scale) * m);
        }
    }
    // The loop above writes the motion bone as well, so the reset has to follow it.
    tClipPlayback::ResetMotionBone(pose, m_iMotionBone);
}

const MXAABB* MXAnimTask_Base1Layered5Directional::GetBounds() const
{
    return tClipPlayback::Bounds(m_pBaseInstance);
}

// --- Base1Layered3Directional
// -------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXAnimTask_Base1Layered3Directional, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    DirectionalClipReference(MX_MEMBER(declaration, m_pRef_Forward));
    DirectionalClipReference(MX_MEMBER(declaration, m_pRef_Layer));
    DirectionalClipReference(MX_MEMBER(declaration, m_pRef_NoMove_Forward));
    MX_MEMBER(declaration, m_strLayeredStart);
    MX_MEMBER(declaration, m_bAnimatedLayeredAnims);
    MX_MEMBER(declaration, m_fDirectionBlendTime);
    MX_MEMBER(declaration, m_fNoMoveBlendTime);
    MX_MEMBER(declaration, m_fLayerFadeIn);
    MX_MEMBER(declaration, m_fLayerFadeOut);
    MX_MEMBER(declaration, m_fBlendTimeOverride);
}

MXAnimTask_Base1Layered3Directional::MXAnimTask_Base1Layered3Directional()
    : m_pRef_Forward(tClipPlayback::NewReference()), m_pRef_NoMove_Forward(tClipPlayback::NewReference()),
      m_pRef_Layer(tClipPlayback::NewReference()), m_pRef_Layer2(tClipPlayback::NewReference())
{
}

MXAnimTask_Base1Layered3Directional::~MXAnimTask_Base1Layered3Directional()
{
    ReleaseInstances();
    delete m_pRef_Forward;
    delete m_pRef_NoMove_Forward;
    delete m_pRef_Layer;
    delete m_pRef_Layer2;
}

// Works on a task in whatever state Init left it, since unbound slots are null. The sets must be
// cleared while m_pForwardInstance still holds its pointer; once that is null, the shared middle
// clip would no longer be recognised and would be deleted twice.
void MXAnimTask_Base1Layered3Directional::ReleaseInstances()
{
    for (tAimSet* set : {&m_NoMoveSet, &m_AimSet, &m_BackAimSet, &m_LayerSet, &m_Layer2Set})
    {
        for (MXAnimationClip*& clip : set->m_apClip)
        {
            // The aim set's middle is the forward instance, freed below.
            if (clip != m_pForwardInstance)
                delete clip;
            clip = nullptr;
        }
    }
    delete m_pForwardInstance;
    delete m_pLayerInstance;
    delete m_pLayer2Instance;
    delete m_pNoMoveInstance;
    m_pForwardInstance = m_pLayerInstance = m_pLayer2Instance = m_pNoMoveInstance = nullptr;
}

void MXAnimTask_Base1Layered3Directional::Init(MXAnimStateCode* stateCode, MXAnimGraph* graph,
                                               float startTime, bool startAsFraction, float unused)
{
    MXAnimTask::Init(stateCode, graph, startTime, startAsFraction, unused);
    // The old instances go before new ones are bound, because the assignments below overwrite the
    // pointers without freeing them.
    ReleaseInstances();
    m_pLayerInstance = tClipPlayback::Bind(m_pRef_Layer, graph);
    m_pLayer2Instance = tClipPlayback::Bind(m_pRef_Layer2, graph);
    m_pNoMoveInstance = tClipPlayback::Bind(m_pRef_NoMove_Forward, graph);
    m_pForwardInstance = tClipPlayback::Bind(m_pRef_Forward, graph);
    if (!m_pForwardInstance)
        return;

    // Cuts the marker off to get a common stem: "Hero_Run_Aim_Forward" becomes "hero_run", which
    // leads to "hero_run_aim_up" and "hero_run_aim_down", and further down to
    // "hero_run_back_aim_up" and its two companions.
    const std::string forward = DirectionalStem(DirectionalLowerName(m_pForwardInstance), "_aim_forward");
    MXAnimationClip* up = DirectionalBindByName(forward + "_aim_up", graph);
    MXAnimationClip* down = DirectionalBindByName(forward + "_aim_down", graph);
    if (!up || !down)
    {
        // Without its aim variants the task plays nothing.
        delete up;
        delete down;
        delete m_pForwardInstance;
        m_pForwardInstance = nullptr;
        // Layer and standing instances bound above stay allocated after this return. They are not
        // sampled without a forward instance, and the next Init or the destructor frees them
        // through ReleaseInstances.
        return;
    }
    // The order up, forward, down is fixed by SampleAimSet, which reads index 1 as the middle, 0
    // for aiming up and 2 for aiming down.
    m_AimSet = {{up, m_pForwardInstance, down}};

    MXAnimationClip* backUp = DirectionalBindByName(forward + "_back_aim_up", graph);
    MXAnimationClip* backDown = DirectionalBindByName(forward + "_back_aim_down", graph);
    MXAnimationClip* backForward = DirectionalBindByName(forward + "_back_aim_forward", graph);
    // The backward set is taken whole or not at all. That lets SamplePose test only its middle
    // clip, and lets moving backward fall back to the ordinary aim set.
    if (backUp && backDown && backForward)
        m_BackAimSet = {{backUp, backForward, backDown}};
    else
    {
        delete backUp;
        delete backDown;
        delete backForward;
    }

    if (m_pNoMoveInstance)
    {
        // The bound standing instance supplies only the name here. The set gets instances of its
        // own, so ReleaseInstances can delete both without freeing one twice.
        const std::string stem = DirectionalStem(DirectionalLowerName(m_pNoMoveInstance), "_forward");
        m_NoMoveSet = {{DirectionalBindAlways(stem + "_up", graph),
                        DirectionalBindAlways(stem + "_forward", graph),
                        DirectionalBindAlways(stem + "_down", graph)}};
    }
    if (m_pLayerInstance)
    {
        const std::string stem = DirectionalStem(DirectionalLowerName(m_pLayerInstance), "_forward");
        // The middle clip is a second instance bound from the same reference. m_pLayerInstance
        // stays outside the set, where it supplies the name and the layer's length.
        m_LayerSet = {{DirectionalBindAlways(stem + "_up", graph), tClipPlayback::Bind(m_pRef_Layer, graph),
                       DirectionalBindAlways(stem + "_down", graph)}};
        if (m_pLayer2Instance)
        {
            const std::string stem2 = DirectionalStem(DirectionalLowerName(m_pLayer2Instance), "_forward");
            m_Layer2Set = {{DirectionalBindAlways(stem2 + "_up", graph),
                            tClipPlayback::Bind(m_pRef_Layer2, graph),
                            DirectionalBindAlways(stem2 + "_down", graph)}};
        }
    }
    // Reached only with a forward instance, so its length can be read without a check.
    m_fStartTime = m_fTime = tClipPlayback::ResolveInLength(
        startTime, startAsFraction, m_pForwardInstance->GetLength(), m_pRef_Forward->m_bIsCyclic);
    m_iMotionBone = tClipPlayback::FindMotionBone(m_pForwardInstance);
}

// Splits the aim into a unit direction and a strength that reaches 1 at a length of 0.01. An aim
// of (0.003, 0.004) has length 0.005, so it stores (0.6, 0.8) with strength 0.5. A zero or
// non-finite aim stores a zero vector, which SampleAimSet reads as the middle clip alone.
void MXAnimTask_Base1Layered3Directional::SetDirections(const MXVector2& aim, const MXVector2& move,
                                                        bool facingRight, bool snap)
{
    m_fAimStrength = 0.0f;
    const float aimLength = aim.Length();
    // The length is tested as well as the components, because squaring very small components can
    // underflow to a length of 0 and the division would then fail.
    if ((aim.x != 0.0f || aim.y != 0.0f) && std::isfinite(aimLength) && aimLength > 0.0f)
    {
        m_fAimStrength = std::clamp(100.0f * aimLength, 0.0f, 1.0f);
        m_vAim = MXVector2(aim.x / aimLength, aim.y / aimLength);
    }
    else
        m_vAim = MXVector2(0.0f, 0.0f);
    const float moveLength = move.Length();
    m_vMove = (move.x != 0.0f || move.y != 0.0f) && std::isfinite(moveLength) && moveLength > 0.0f
                  ? MXVector2(move.x / moveLength, move.y / moveLength)
                  : MXVector2(0.0f, 0.0f);
    m_vFacing = MXVector2(facingRight ? 1.0f : -1.0f, 0.0f);
    // Snapping puts both weights on the targets that Update would otherwise approach over time.
    // Facing right (1) while moving left (-1) gives a product of -1, so the back weight becomes 1.
    if (snap)
    {
        m_fNoMoveWeight = m_vMove.x == 0.0f && m_vMove.y == 0.0f ? 1.0f : 0.0f;
        m_fBackWeight = m_vFacing.x * m_vMove.x < 0.0f ? 1.0f : 0.0f;
    }
}

// Update does not advance the layer's clock, so the caller has to pass a new time as the layer
// plays. A time at or past the layer clip's length switches the layer off in SamplePose.
void MXAnimTask_Base1Layered3Directional::SetLayer(float layerTime, float layer2Weight)
{
    m_fLayerTime = layerTime;
    m_fLayer2Weight = layer2Weight;
}

// Lets this task continue another's standing and backward fades where they are, instead of
// starting them over.
void MXAnimTask_Base1Layered3Directional::CopyBlendWeights(const MXAnimTask_Base1Layered3Directional& other)
{
    m_fNoMoveWeight = other.m_fNoMoveWeight;
    m_fBackWeight = other.m_fBackWeight;
}

namespace
{
// One step of a weight toward its target with the blend time as time constant; a blend time of 0 or less
// (or one that makes the rate meaningless) snaps to the target.
float DirectionalApproach(float weight, float target, float dt, float blendTime)
{
    // Written as a negated comparison so that a NaN blend time also takes this branch.
    if (!(blendTime > 0.0f))
        return target;
    const float r = dt / blendTime;
    if (!std::isfinite(r))
        return target;
    // The step is a share of the remaining distance, so the weight slows as it nears the target.
    // With dt 0.05 and blend time 0.2, r is 0.25 and a weight going from 0 to 1 passes 0.25 and
    // then 0.4375. When r exceeds 1 the step overshoots, and the final clamp lands it exactly on a
    // target of 0 or 1.
    const float step = std::clamp((target - weight) * r, -r, r);
    return std::clamp(weight + step, 0.0f, 1.0f);
}
} // namespace

void MXAnimTask_Base1Layered3Directional::Update(float dt, MXAnimGraph* graph, void* eventSink,
                                                 MXActorEntry* entry, float* budget)
{
    MXAnimTask::Update(dt, graph, eventSink, entry, budget);
    if (!m_pForwardInstance)
        return;
    const float length = m_pForwardInstance->GetLength();
    // Events are emitted before the clock moves, since the span starts at the old time. From 0.9
    // with dt 0.2 and speed 1, the span is 0.9 to 1.1.
    if (eventSink)
        EmitEvents(eventSink, m_fTime, m_fTime + dt * m_fSpeed, length);
    // The clock is not wrapped here, so for a cyclic clip it may run past the length; GetTime and
    // SampleAimSet bring it into range when they read it.
    m_fTime += dt * m_fSpeed;
    if (!m_pRef_Forward->m_bIsCyclic && m_fTime >= length)
        Finish();
    const float standing = m_vMove.x == 0.0f && m_vMove.y == 0.0f ? 1.0f : 0.0f;
    // The targets are computed from the same conditions as in SetDirections, so a snapped weight
    // does not drift afterwards while the input is unchanged.
    m_fNoMoveWeight = DirectionalApproach(m_fNoMoveWeight, standing, dt, m_fNoMoveBlendTime);
    const float back = m_vFacing.x * m_vMove.x < 0.0f ? 1.0f : 0.0f;
    m_fBackWeight = DirectionalApproach(m_fBackWeight, back, dt, m_fDirectionBlendTime);
}

void MXAnimTask_Base1Layered3Directional::SetTime(float time, bool asFraction)
{
    // Without a forward instance there is no length to resolve against, so the value is stored as
    // given, and GetTime reports 0 until one is bound.
    m_fTime = m_pForwardInstance
                  ? tClipPlayback::ResolveInLength(time, asFraction, m_pForwardInstance->GetLength(),
                                                   m_pRef_Forward->m_bIsCyclic)
                  : time;
}

float MXAnimTask_Base1Layered3Directional::GetTime(bool asFraction) const
{
    return m_pForwardInstance
               ? tClipPlayback::ResolveInLength(m_fTime, asFraction, m_pForwardInstance->GetLength(),
                                                m_pRef_Forward->m_bIsCyclic)
               : 0.0f;
}

// Samples the middle clip and then blends the up or down clip over it by the aim's steepness. The
// forward instance must be bound, because its length and cyclic flag resolve the time for
// whichever set is passed.
void MXAnimTask_Base1Layered3Directional::SampleAimSet(const tAimSet& set, float time,
                                                       MXSkeletonPose& pose) const
{
    const float t = tClipPlayback::ResolveInLength(time, false, m_pForwardInstance->GetLength(),
                                                   m_pRef_Forward->m_bIsCyclic);
    if (set.m_apClip[1])
        set.m_apClip[1]->Sample(pose, t);
    if (m_vAim.x == 0.0f && m_vAim.y == 0.0f)
        return;
    // A level aim picks the down clip, but its angle is 0, so that clip gets no weight.
    MXAnimationClip* pick = m_vAim.y > 0.0f ? set.m_apClip[0] : set.m_apClip[2];
    if (!pick)
        return;
    // Dividing y by x ignores whether the aim points left or right once the absolute value is
    // taken. For x = 0 the quotient is infinite and atan gives a quarter turn, hence full weight
    // at full strength. An aim of (0.6, 0.8) with strength 0.5 gives 0.927 * 0.5 / 1.571, about
    // 0.3.
    const float angle = std::atan(m_vAim.y / m_vAim.x);
    const float weight = std::fabs(angle * m_fAimStrength) / 1.5707964f;
    DirectionalBlendIn(pose, pick, m_bAnimatedLayeredAnims ? t : 0.0f, std::isfinite(weight) ? weight : 0.0f);
}

float MXAnimTask_Base1Layered3Directional::LayerFade(float layerLength) const
{
    if (m_fLayerFadeIn > m_fLayerTime)
        return m_fLayerTime / m_fLayerFadeIn;
    // A fade-out of 0 causes no division by zero, because SamplePose calls this only while the
    // layer time is below the length.
    if (m_fLayerTime > layerLength - m_fLayerFadeOut)
        return (layerLength - m_fLayerTime) / m_fLayerFadeOut;
    return 1.0f;
}

void MXAnimTask_Base1Layered3Directional::SamplePose(MXSkeletonPose* pose)
{
    if (!m_pForwardInstance || !pose)
        return;
    const MXSkeleton* skeleton = pose->GetSkeleton();

    // Locomotion, forward or back.
    if (m_fBackWeight == 0.0f || !m_BackAimSet.m_apClip[1])
        SampleAimSet(m_AimSet, m_fTime, *pose);
    else if (m_fBackWeight == 1.0f)
        SampleAimSet(m_BackAimSet, m_fTime, *pose);
    else
    {
        // Both sets are sampled only while the weight lies between 0 and 1; at either end one set
        // is enough and the extra pose is saved.
        SampleAimSet(m_AimSet, m_fTime, *pose);
        MXSkeletonPose back(skeleton);
        SampleAimSet(m_BackAimSet, m_fTime, back);
        pose->BlendTowards(back, m_fBackWeight);
    }

    // Standing.
    if (m_NoMoveSet.IsComplete() && m_fNoMoveWeight != 0.0f)
    {
        // Blended after the backward mix, so a standing weight of 1 replaces forward and backward
        // movement alike.
        MXSkeletonPose standing(skeleton);
        SampleAimSet(m_NoMoveSet, m_fTime, standing);
        pose->BlendTowards(standing, m_fNoMoveWeight);
    }

    // The layer adds its rotations relative to its own first frame.
    const float layerLength = m_pLayerInstance ? m_pLayerInstance->GetLength() : 0.0f;
    if (m_pLayerInstance && skeleton && layerLength > m_fLayerTime)
    {
        const float fade = LayerFade(layerLength);
        MXSkeletonPose layer(skeleton);
        SampleAimSet(m_LayerSet, m_fLayerTime, layer);
        if (m_fLayer2Weight > 0.0f && m_Layer2Set.IsComplete())
        {
            MXSkeletonPose layer2(skeleton);
            SampleAimSet(m_Layer2Set, m_fLayerTime, layer2);
            // The second layer is mixed into the first before the difference is taken, so both
            // share one fade, one mask and one reference pose.
            layer.BlendTowards(layer2, m_fLayer2Weight);
        }
        MXSkeletonPose reference(skeleton);
        // The reference uses the same set and the same aim as the layer, at time 0. At the layer's
        // start the two poses agree, so the added rotation begins at nothing.
        SampleAimSet(m_LayerSet, 0.0f, reference);
        float mask[MX_MAX_SKELETON_BONES] = {};
        skeleton->BuildBoneMask(mask, m_strLayeredStart.c_str());
        const uint32_t bones = std::min(pose->GetBoneCount(), MX_MAX_SKELETON_BONES);
        for (uint32_t i = 0; i < bones; ++i)
        {
            MXVector3 p, unusedPosition;
            MXQuaternion r, a, q;
            float s = 1.0f, unusedScale = 1.0f;
            pose->GetBoneTransform(i, TRANSFORMSPACE_LOCAL, p, r, s);
            layer.GetBoneTransform(i, TRANSFORMSPACE_LOCAL, unusedPosition, a, unusedScale);
            // Only rotations are taken from the layer; the base position and scale are written
            // back unchanged, which is why these outputs are discarded.
            reference.GetBoneTransform(i, TRANSFORMSPACE_LOCAL, unusedPosition, q, unusedScale);
            MXQuaternion d;
            // The product is the turn from the reference rotation to the layer's, in the bone's
            // local space. Slerp from identity scales it: a 40 degree turn with fade 0.5 and mask
            // 1 adds 20 degrees. A mask of 0 leaves identity, so the bone keeps its base rotation.
            MXQuaternion::Slerp(d, MXQuaternion(0.0f, 0.0f, 0.0f, 1.0f), q.GetConjugate() * a,
                                fade * mask[i]);
            pose->SetBoneTransform(i, TRANSFORMSPACE_LOCAL, p, r * d, s);
        }
    }
    tClipPlayback::ResetMotionBone(pose, m_iMotionBone);
}

const MXAABB* MXAnimTask_Base1Layered3Directional::GetBounds() const
{
    return tClipPlayback::Bounds(m_pForwardInstance);
}

// Moves *y down by 20 for each line, 60 in all, so the caller can go on drawing below this block.
void MXAnimTask_Base1Layered3Directional::DrawDebugText(float x, float* y)
{
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    if (!draw || !y)
        return;
    const struct
    {
        const char* m_szFormat;
        float m_fValue;
    } lines[] = {{"Layer time - %f", m_fLayerTime},
                 {"Direction blend - %f", m_fBackWeight},
                 {"No Move blend - %f", m_fNoMoveWeight}};
    char text[64];
    for (const auto& line : lines)
    {
        // The longest text comes from a layer time of FLT_MAX, which takes 59 characters with its
        // label and fits the buffer; snprintf would cut a longer one short.
        std::snprintf(text, sizeof(text), line.m_szFormat, static_cast<double>(line.m_fValue));
        draw->DrawText2DAt(text, x, *y, FLT_MAX, 0xFF000000u);
        *y += 20.0f;
    }
}

// The slot order must match ReadPlaybackState exactly, since the record holds plain numbers with
// nothing to identify them.
void MXAnimTask_Base1Layered3Directional::WritePlaybackState(tNetworkUpdate_AnimationData& record) const
{
    record.m_usAnimTaskDataX = MXConvertFloatToHalf(m_fNoMoveWeight);
    record.m_usAnimTaskDataY = MXConvertFloatToHalf(m_fBackWeight);
    record.m_usAnimTaskDataZ = MXConvertFloatToHalf(m_vMove.x);
    record.m_usAnimTaskDataW = MXConvertFloatToHalf(m_vFacing.x);
    record.m_usAnimTaskData2X = MXConvertFloatToHalf(m_vAim.x);
    record.m_usAnimTaskData2Y = MXConvertFloatToHalf(m_vAim.y);
    record.m_usAnimTaskData2Z = MXConvertFloatToHalf(m_fLayerTime);
    record.m_usAnimTaskData2W = MXConvertFloatToHalf(m_fAimStrength);
}

void MXAnimTask_Base1Layered3Directional::ReadPlaybackState(const tNetworkUpdate_AnimationData& record)
{
    // Peer values: weights and unit components stay in their ranges; a layer time too large for a half
    // arrives as infinity and reads as no layer.
    m_fNoMoveWeight = std::clamp(DirectionalHalf(record.m_usAnimTaskDataX, m_fNoMoveWeight), 0.0f, 1.0f);
    m_fBackWeight = std::clamp(DirectionalHalf(record.m_usAnimTaskDataY, m_fBackWeight), 0.0f, 1.0f);
    m_vMove.x = std::clamp(DirectionalHalf(record.m_usAnimTaskDataZ, m_vMove.x), -1.0f, 1.0f);
    m_vFacing.x = std::clamp(DirectionalHalf(record.m_usAnimTaskDataW, m_vFacing.x), -1.0f, 1.0f);
    m_vAim.x = std::clamp(DirectionalHalf(record.m_usAnimTaskData2X, m_vAim.x), -1.0f, 1.0f);
    m_vAim.y = std::clamp(DirectionalHalf(record.m_usAnimTaskData2Y, m_vAim.y), -1.0f, 1.0f);
    const float layerTime = MXConvertHalfToFloat(record.m_usAnimTaskData2Z);
    // NaN keeps the current time. Infinity becomes FLT_MAX, which fails SamplePose's test that the
    // layer is longer than its time, so the layer is left out.
    m_fLayerTime = std::isnan(layerTime) ? m_fLayerTime : std::min(layerTime, FLT_MAX);
    m_fAimStrength = std::clamp(DirectionalHalf(record.m_usAnimTaskData2W, m_fAimStrength), 0.0f, 1.0f);
}

// Calling this from another file gives the linker a reference to this object file, which it may
// otherwise drop from a static library along with the static initialisers that register the types.
void MXTouchDirectionalAnimationTypes()
{
    MXAnimTask_Base1Layered5Directional::GetStaticType();
    MXAnimTask_Base1Layered5Directional::GetReflectedDataType();
    MXAnimTask_Base1Layered3Directional::GetStaticType();
    MXAnimTask_Base1Layered3Directional::GetReflectedDataType();
    MXAnimTask_3Directional::GetStaticType();
    MXAnimTask_3Directional::GetReflectedDataType();
}
