/*
 * Moves its actor every frame, either along a list of path nodes or, when there are none, between
 * a start position and an end offset. Setup stores the placed transform and the start position,
 * and hands the transform to the path as its root. Update then picks the mode and limits each step
 * to speed times frame time, so a target is reached exactly and not overshot. One moving flag
 * serves both modes: arrival clears it, and on a path the optional start/stop timer toggles it.
 */
#include "actorcode/interactable/GHActorCode_MoveMe.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Geometry/MXTransformSpace.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_PathNodes.h"

#include <cmath>
#include <utility>

namespace
{
// The editor's re-parenting: the new parent's transform becomes the path's root.
void GHMoverParentChanged(const std::vector<std::pair<void*, MXReflectedDataType*>>& chain, void* object)
{
    auto* mover = static_cast<GHActorCode_MoveMe*>(object);
    if (!mover || chain.empty() || !mover->m_pPathNodes)
        return;
    // Only the last link of the chain counts, and it is ignored unless it is a transform, which
    // makes the cast below valid.
    const auto& [parent, type] = chain.back();
    if (type == MXProjectData_Core_Raw_MXObjectTransform::GetReflectedDataType())
        mover->m_pPathNodes->SetTransform(static_cast<MXProjectData_Core_Raw_MXObjectTransform*>(parent));
}

// Returns a reference, so the fallback for a null node or one without a transform has to be a
// static: such a node counts as lying at the world origin.
const MXVector3& GHNodePosition(const GHProjectData_PathNodes& path, uint32_t index)
{
    static const MXVector3 kOrigin(0.0f, 0.0f, 0.0f);
    const GHProjectData_PathNode* node = path.m_apNodes[index];
    return node && node->m_pTransform ? node->m_pTransform->m_WorldTransform->m_vPosition : kOrigin;
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_MoveMe)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_MoveMe, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Event_ParentHierarchyChanged>(&GHMoverParentChanged);
    MX_MEMBER(declaration, m_pPathNodes);
    MX_MEMBER(declaration, m_bNavAlwaysMoving).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_bNavAttachHero).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_fNavSpeedToBase).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_bNavClosedPath).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_bNavReturnAtEnd).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_bNavStartStop).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_fNavTimeMoving).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_fNavTimeStopped).With<MXAttribute_CategoryName>("NavPoint Options");
    // Both factors are a share of the current speed gained or lost per second. At 0 or less the
    // speed jumps straight to the target's.
    MX_MEMBER(declaration, m_fSpeedFactorIncrease).With<MXAttribute_CategoryName>("NavPoint Options");
    MX_MEMBER(declaration, m_fSpeedFactorDecrease).With<MXAttribute_CategoryName>("NavPoint Options");
    // An offset from the start position, not a world position, and used only while the path has no
    // nodes.
    MX_MEMBER(declaration, m_vEndPoint);
    MX_MEMBER(declaration, m_fTravelSpeed);
}

GHActorCode_MoveMe::GHActorCode_MoveMe()
    : m_pPathNodes(new GHProjectData_PathNodes),
      m_pPathTransform(new MXProjectData_Core_Raw_MXObjectTransform)
{
}

// Both objects are created in the constructor and owned here, although the path also refers to the
// transform once Init_PostComponents has run.
GHActorCode_MoveMe::~GHActorCode_MoveMe()
{
    // The nodes hang below the path transform: the path goes first.
    delete std::exchange(m_pPathNodes, nullptr);
    delete std::exchange(m_pPathTransform, nullptr);
}

void GHActorCode_MoveMe::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                            MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    if (m_pActorEntry)
    {
        m_pActorEntry->m_ulUpdateRegionMask = ~0ull;
        m_pActorEntry->m_bNoUpdateRegion = true;
        // A body that moves each frame is kinematic.
        m_pActorEntry->m_bBuiltFromNetwork = 1;
    }
    if (transform)
        *m_pPathTransform->m_LocalTransform = *transform->m_LocalTransform;
    m_pPathTransform->UpdateTransforms();
}

void GHActorCode_MoveMe::Init_PostComponents(int32_t)
{
    // Read here because the component does not exist in the earlier init step. The position serves
    // as the origin of the end offset and as stop 0 of the path.
    if (auto* place = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr)
        m_vStartPosition = place->m_vPosition;
    if (m_pPathNodes)
        m_pPathNodes->SetTransform(m_pPathTransform);
}

void GHActorCode_MoveMe::Update(float dt)
{
    auto* place = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!place)
        MXFatal("GHActorCode_MoveMe - Lacks MXActorComponent_Object3D.  Please add one.");
    MXVector3 position = place->m_vPosition;
    if (m_pPathNodes && m_pPathNodes->m_apNodes.GetCount() > 0)
    {
        FollowPath(dt, position);
        return;
    }
    if (!m_bMoving)
        return;
    const MXVector3 target = m_bToEndPoint ? m_vStartPosition + m_vEndPoint : m_vStartPosition;
    MXVector3 step = target - position;
    const float length = step.Length();
    // With speed 3 and a frame of 0.5 the reach is 1.5, so a target 6 away scales the step by
    // 0.25. Within reach the whole step is taken and the movement ends. The division is only done
    // when the length exceeds the reach, so it is not by zero.
    const float reach = m_fTravelSpeed * dt;
    if (length > reach)
        step *= reach / length;
    else
        m_bMoving = false;
    GHMoveActor(m_pActorEntry, position + step);
}

// Stop 0 is the start position and stop n is node n - 1, so valid indices run from 0 to the node
// count inclusive. With three nodes, index 4 means the mover has passed the end.
void GHActorCode_MoveMe::FollowPath(float dt, MXVector3& position)
{
    auto* motion = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
    if (m_bNavStartStop)
    {
        m_fStartStopTimer -= dt;
        if (m_fStartStopTimer < 0.0f)
        {
            m_bMoving = !m_bMoving;
            m_fStartStopTimer = m_bMoving ? m_fNavTimeMoving : m_fNavTimeStopped;
        }
    }
    if (!m_bNavAlwaysMoving && !m_bMoving)
    {
        // The motion component would otherwise keep the velocity of the last step while the mover
        // rests.
        if (motion && m_bNavAttachHero)
            motion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
        return;
    }
    const auto count = static_cast<uint32_t>(m_pPathNodes->m_apNodes.GetCount());
    // The mover stands at stop count when this is reached. A closed path goes on to the start
    // position. A returning one goes back one stop: with three nodes index 4 becomes 2, the stop
    // before the last. Since there is at least one node, the index is at least 2 and the
    // subtraction cannot wrap.
    if (m_uiNodeIndex > count)
    {
        if (m_bNavClosedPath)
            m_uiNodeIndex = 0;
        else if (m_bNavReturnAtEnd)
        {
            m_uiNodeIndex -= 2;
            m_bForward = !m_bForward;
        }
        else
            return; // resting at the last node
    }
    MXVector3 target;
    float targetSpeed;
    if (m_uiNodeIndex == 0)
    {
        target = m_vStartPosition;
        targetSpeed = m_fNavSpeedToBase;
    }
    else
    {
        target = GHNodePosition(*m_pPathNodes, m_uiNodeIndex - 1);
        const GHProjectData_PathNode* node = m_pPathNodes->m_apNodes[m_uiNodeIndex - 1];
        targetSpeed = node ? node->m_fSpeed : 0.0f;
    }

    // A speed of 0 is read as not yet started, and the ramps below need a nonzero value since they
    // scale the current speed.
    if (m_fCurrentSpeed == 0.0f)
        m_fCurrentSpeed = m_fTravelSpeed;
    if (targetSpeed > m_fCurrentSpeed)
    {
        // From speed 4 with a factor of 0.5, a frame of 0.1 gives 4.2, capped at the target's
        // speed.
        if (m_fSpeedFactorIncrease > 0.0f)
            m_fCurrentSpeed =
                std::min(m_fCurrentSpeed + m_fCurrentSpeed * m_fSpeedFactorIncrease * dt, targetSpeed);
        else
            m_fCurrentSpeed = targetSpeed;
    }
    else if (targetSpeed < m_fCurrentSpeed)
    {
        if (m_fSpeedFactorDecrease > 0.0f)
        {
            // Not held at the target: below it the next frame counts it as higher.
            m_fCurrentSpeed -= m_fCurrentSpeed * m_fSpeedFactorDecrease * dt;
            // Taking off a share each frame only creeps towards zero, so small speeds are cut to
            // 0.
            if (m_fCurrentSpeed < 0.9f)
                m_fCurrentSpeed = 0.0f;
        }
        else
            m_fCurrentSpeed = targetSpeed;
    }

    MXVector3 step = target - position;
    const float length = step.Length();
    const float reach = m_fCurrentSpeed * dt;
    if (length > reach)
        step *= reach / length;
    else
    {
        // Going backwards, the start position is the turning point: from stop 0 the mover heads
        // for stop 1 again.
        if (m_bForward)
            ++m_uiNodeIndex;
        else if (m_uiNodeIndex == 0)
        {
            m_uiNodeIndex = 1;
            m_bForward = true;
        }
        else
            --m_uiNodeIndex;
        // Without the always-moving option the mover now waits at this stop until the flag is set
        // again.
        m_bMoving = false;
    }
    m_pPathTransform->m_WorldTransform->m_vPosition += step;
    // A step of 0.5 in a frame of 0.1 becomes a velocity of 5, and the actor is not placed
    // directly. A frame time of 0 must not be divided by.
    if (motion && m_bNavAttachHero)
        motion->m_vVelocity = dt != 0.0f ? step * (1.0f / dt) : step;
    else
        GHMoveActor(m_pActorEntry, position + step);
}

void GHActorCode_MoveMe::DrawDebug(const tActorDebugDrawContext&)
{
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    if (!draw)
        return;
    const uint32_t white = 0xFFFFFFFFu;
    if (!m_pPathNodes || m_pPathNodes->m_apNodes.GetCount() == 0)
    {
        draw->DrawLine(m_vStartPosition, m_vStartPosition + m_vEndPoint, 0.0f, white);
        return;
    }
    const auto count = static_cast<uint32_t>(m_pPathNodes->m_apNodes.GetCount());
    for (uint32_t i = 0; i + 1 < count; ++i)
        draw->DrawLine(GHNodePosition(*m_pPathNodes, i), GHNodePosition(*m_pPathNodes, i + 1), 0.0f, white);
    // Lines join nodes only: the legs to and from the start position, which FollowPath also
    // travels, are not drawn.
    if (m_bNavClosedPath && count > 1)
        draw->DrawLine(GHNodePosition(*m_pPathNodes, count - 1), GHNodePosition(*m_pPathNodes, 0), 0.0f,
                       white);
}
