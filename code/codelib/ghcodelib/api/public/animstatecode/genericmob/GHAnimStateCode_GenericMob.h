// The generic mob's locomotion states: each bound to the mob's code, transform and motion when the graph is
// built. Idle is the hub that decides every frame; Move walks to the move goal the mob code keeps; Patrol
// walks back and forth on the platform; AnimatedTurn turns half round over the body's turning time.
// Main thread only.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "Geometry/MXQuaternion.h"
#include "animstatecode/GHNeutralAnimStateCode.h"

class GHActorCode_GenericMob;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;

// What every mob locomotion state shares: the bound pointers (not owned), the switch by code type and the
// common reaction to damage triggers.
class GHAnimStateCode_GenericMobBase : public GHNeutralAnimStateCode
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    GHActorCode_GenericMob* m_pActorCode = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;

protected:
    void GoTo(MXReflectedDataType* state) const;
    // True when the mob code, its body and the motion are all there.
    bool Bound() const;
    // The mob's forward axis in the world.
    MXVector3 Forward() const;
    // Faces +x for a positive `x`, else -x.
    void Face(float x) const;
    // Ends the max step limit that Move and Patrol set.
    void ReleaseStepLimit() const;
};

#define GH_DECLARE_MOB_STATE(Class)                                                                          \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

class GHAnimStateCode_GenericMob_Idle final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Idle)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
};

class GHAnimStateCode_GenericMob_Move final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Move)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    float m_fPreviousDistance = 0.0f;
    float m_fStuckTimer = 0.0f;
};

class GHAnimStateCode_GenericMob_Patrol final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Patrol)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    // Gives the velocity the facing's sign, then flips at once or turns over the turning time.
    void TurnAround(const MXVector3& forward);

    float m_fPauseTimer = 0.0f;
    float m_fPauseLength = 2.0f;
    bool m_bFirstFrame = true;
};

class GHAnimStateCode_GenericMob_AnimatedTurn final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_AnimatedTurn)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    MXQuaternion m_qStart;
    MXQuaternion m_qEnd;
    float m_fTimeLeft = 0.0f;
};

// Registers every mob state code (and the mob class their members name) with the type manager.
void GHDeclareGenericMobAnimStateCodes();
