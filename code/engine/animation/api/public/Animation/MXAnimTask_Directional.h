// Task kinds that make one animation point somewhere: a clip blended toward its "_up" or "_down" variant by
// an aim angle, a base clip with one of five directional clips laid over a bone subtree, and aimed
// locomotion (forward, back and standing sets with an additive upper-body layer). Variants are found by
// their lower-cased names among the loaded clips, once, when the task starts. Anim-state code sets the
// angle, direction or aim every frame. Main thread.
#pragma once

#include "Animation/MXAnimTask.h"
#include "Geometry/MXVector2.h"

#include <string>

// The forward clip blended toward its "_up" (0 < angle < 180) or "_down" variant. Plays nothing when a
// variant is missing.
class MXAnimTask_3Directional : public MXAnimTask
{
    MX_DECLARE_TYPE(MXAnimTask_3Directional)
    MX_DECLARE_REFLECTED_TYPE(MXAnimTask_3Directional)

    enum eAimSet : int32_t
    {
        AIM_UP = 0,
        AIM_FORWARD = 1,
        AIM_DOWN = 2,
    };

    MXAnimTask_3Directional();
    ~MXAnimTask_3Directional() override;
    MXAnimTask_3Directional(const MXAnimTask_3Directional&) = delete;
    MXAnimTask_3Directional& operator=(const MXAnimTask_3Directional&) = delete;

    void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
              float unused) override;
    void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget) override;
    void SetTime(float time, bool asFraction) override;
    float GetTime(bool asFraction) const override;
    void SamplePose(MXSkeletonPose* pose) override;
    const MXAABB* GetBounds() const override;
    void WritePlaybackState(tNetworkUpdate_AnimationData& record) const override;
    void ReadPlaybackState(const tNetworkUpdate_AnimationData& record) override;

    MXProjectData_Core_Raw_AnimationClipRef* GetClip() const { return m_pRef_Forward; }
    float GetClipLength() const;
    // Degrees: 90 straight up, 0 or 180 level, -90 straight down.
    void SetAim(float angle, bool facingRight);
    // The blend toward the chosen variant for an angle; angles outside -180..180 give 0.
    static float AimWeight(float angle);

    float m_fTime = 0.0f;
    MXProjectData_Core_Raw_AnimationClipRef* m_pRef_Forward; // owned
    float m_fAngle = 0.0f;
    MXVector2 m_vFacing{0.0f, 0.0f};
    MXAnimationClip* m_pForwardInstance = nullptr; // owned
    MXAnimationClip* m_apAimSet[3] = {};           // up and down owned; the middle is the forward instance
    int32_t m_iMotionBone = -1;
};

// A base clip for the whole body with one of five directional clips laid over the bones from
// m_strLayeredStart down, in model space.
class MXAnimTask_Base1Layered5Directional : public MXAnimTask
{
    MX_DECLARE_TYPE(MXAnimTask_Base1Layered5Directional)
    MX_DECLARE_REFLECTED_TYPE(MXAnimTask_Base1Layered5Directional)

    enum eDirection : int32_t
    {
        DIR_UP = 0,
        DIR_UP_RIGHT = 1,
        DIR_RIGHT = 2,
        DIR_DOWN_RIGHT = 3,
        DIR_DOWN = 4,
    };
    static constexpr int32_t kDirections = 5;

    MXAnimTask_Base1Layered5Directional();
    ~MXAnimTask_Base1Layered5Directional() override;
    MXAnimTask_Base1Layered5Directional(const MXAnimTask_Base1Layered5Directional&) = delete;
    MXAnimTask_Base1Layered5Directional& operator=(const MXAnimTask_Base1Layered5Directional&) = delete;

    void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
              float unused) override;
    void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget) override;
    void SetTime(float time, bool asFraction) override;
    float GetTime(bool asFraction) const override;
    void SamplePose(MXSkeletonPose* pose) override;
    const MXAABB* GetBounds() const override;

    // A zero vector keeps the direction; others are kept as given (not normalised).
    void SetDirection(const MXVector2& direction);
    MXProjectData_Core_Raw_AnimationClipRef* GetBaseClip() const { return m_pRef_Base; }
    // The directional clip a direction picks; the sign of x is ignored and in-between vectors fall to down.
    static eDirection ChooseDirection(const MXVector2& direction);

    float m_fTime = 0.0f;
    float m_fStartTime = 0.0f;
    std::string m_strLayeredStart;                                           // empty: no overlay
    MXProjectData_Core_Raw_AnimationClipRef* m_pRef_Base;                    // owned
    MXProjectData_Core_Raw_AnimationClipRef* m_apRef_Direction[kDirections]; // owned, in eDirection order
    MXVector2 m_vDirection{0.0f, 0.0f};
    MXAnimationClip* m_pBaseInstance = nullptr;               // owned
    MXAnimationClip* m_apDirectionInstance[kDirections] = {}; // owned
    bool m_bAnimatedLayeredAnims = true; // false: the directional clip holds its first frame
    int32_t m_iMotionBone = -1;
};

// Aimed locomotion: the forward clip with its "_aim_up"/"_aim_down" variants, the "_back_aim_" set blended
// in while moving against the facing, a standing set blended in while not moving, and a layer adding its
// rotations (relative to its first frame) to the bones from m_strLayeredStart down, fading at its ends.
class MXAnimTask_Base1Layered3Directional : public MXAnimTask
{
    MX_DECLARE_TYPE(MXAnimTask_Base1Layered3Directional)
    MX_DECLARE_REFLECTED_TYPE(MXAnimTask_Base1Layered3Directional)

    // Up, middle, down; entries are owned by the task (the aim set's middle is the forward instance).
    struct tAimSet
    {
        MXAnimationClip* m_apClip[3] = {};
        bool IsComplete() const { return m_apClip[0] && m_apClip[1] && m_apClip[2]; }
    };

    MXAnimTask_Base1Layered3Directional();
    ~MXAnimTask_Base1Layered3Directional() override;
    MXAnimTask_Base1Layered3Directional(const MXAnimTask_Base1Layered3Directional&) = delete;
    MXAnimTask_Base1Layered3Directional& operator=(const MXAnimTask_Base1Layered3Directional&) = delete;

    void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
              float unused) override;
    void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget) override;
    void SetTime(float time, bool asFraction) override;
    float GetTime(bool asFraction) const override;
    void SamplePose(MXSkeletonPose* pose) override;
    const MXAABB* GetBounds() const override;
    void DrawDebugText(float x, float* y) override;
    void WritePlaybackState(tNetworkUpdate_AnimationData& record) const override;
    void ReadPlaybackState(const tNetworkUpdate_AnimationData& record) override;

    // Called every frame by the code driving the task; snap puts both blend weights at their targets.
    void SetDirections(const MXVector2& aim, const MXVector2& move, bool facingRight, bool snap);
    // A layer time not below the layer clip's length shows no layer.
    void SetLayer(float layerTime, float layer2Weight);
    void CopyBlendWeights(const MXAnimTask_Base1Layered3Directional& other);
    MXProjectData_Core_Raw_AnimationClipRef* GetBaseClip() const { return m_pRef_Forward; }
    // The fade of the layer at the layer time, for a layer clip of this length.
    float LayerFade(float layerLength) const;

    float m_fTime = 0.0f;
    float m_fStartTime = 0.0f;
    std::string m_strLayeredStart = "Spine_02";
    MXProjectData_Core_Raw_AnimationClipRef* m_pRef_Forward;        // owned
    MXProjectData_Core_Raw_AnimationClipRef* m_pRef_NoMove_Forward; // owned
    MXProjectData_Core_Raw_AnimationClipRef* m_pRef_Layer;          // owned
    MXProjectData_Core_Raw_AnimationClipRef* m_pRef_Layer2;         // owned, not reflected
    MXVector2 m_vAim{0.0f, 0.0f};
    MXVector2 m_vMove{0.0f, 0.0f};
    MXVector2 m_vFacing{0.0f, 0.0f};
    MXAnimationClip* m_pForwardInstance = nullptr; // owned through the aim set
    MXAnimationClip* m_pLayerInstance = nullptr;   // owned
    MXAnimationClip* m_pLayer2Instance = nullptr;  // owned
    MXAnimationClip* m_pNoMoveInstance = nullptr;  // owned
    tAimSet m_NoMoveSet;
    tAimSet m_AimSet;
    tAimSet m_BackAimSet;
    tAimSet m_LayerSet;
    tAimSet m_Layer2Set;
    bool m_bAnimatedLayeredAnims = true;
    int32_t m_iMotionBone = -1;
    float m_fLayerTime = 3.4028235e38f; // no layer
    float m_fLayerFadeIn = 0.0f;
    float m_fLayerFadeOut = 0.1f;
    float m_fDirectionBlendTime = 0.2f;
    float m_fBackWeight = 0.0f;
    float m_fAimStrength = 0.0f;
    float m_fNoMoveBlendTime = 0.2f;
    float m_fNoMoveWeight = 0.0f;
    float m_fLayer2Weight = 0.0f;

private:
    void ReleaseInstances();
    void SampleAimSet(const tAimSet& set, float time, MXSkeletonPose& pose) const;
};

// Touches the static and reflected types of the directional and locomotion kinds.
void MXTouchDirectionalAnimationTypes();
