// The hero's side of the squid taxi: the tether trails while it is near a waiting taxi, and the rocket
// drag that carries it to its landing point.
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "Rendering/MXTrails.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHWorldAccess.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr float kDragApproachTime = 0.4f; // s to fly onto the rocket
constexpr float kDragReleaseTime = 0.1f;  // s to reach the landing point
// A tether shorter than this is stretched before drawing, so its direction can be worked out even
// when both ends meet.
constexpr float kTetherMinLength = 25.0f;

// Null when the actor, its world, the trail component or its manager is absent. Callers have to
// allow for that.
MXTrailManager* GHTrailManagerOf(const MXActorEntry* actor)
{
    MXWorld* world = actor ? GHGetActorWorld(actor) : nullptr;
    auto* trails = world ? static_cast<MXWorldComponent_TrailManager*>(
                               world->GetWorldCode(*MXWorldComponent_TrailManager::GetStaticType()))
                         : nullptr;
    return trails ? trails->GetManager() : nullptr;
}

// The fraction isn't clamped: 0 gives from, 1 gives to, and a value outside that range runs past
// the ends.
MXVector3 GHLerp(const MXVector3& from, const MXVector3& to, float f)
{
    return from + (to - from) * f;
}
} // namespace

// Begins the drag that UpdateRocketDrag then steps through: 1 flies to the rocket, 2 hangs on it,
// 3 moves to the landing point, 4 restores the hero, and 0 means no drag.
void GHActorCode_Hero::StartRocketDrag(const GHActorTrigger_RocketDrag_Payload& drag)
{
    if (auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent))
        shooter->m_b3DMuzzle = true;
    m_iDragState = 1;
    // One timer covers approach and ride. With a travel time of 2 s it starts at 2.4, the approach
    // lasts until it reads 2.0, and the ride until it reads 0.
    m_fDragTimer = drag.m_fTravelTime + kDragApproachTime;
    m_fDragTravelTime = drag.m_fTravelTime;
    m_vRocketStartPos = drag.m_vRocketStartPos;
    m_vRocketEndPos = drag.m_vRocketEndPos;
    m_vPlayerEndPos = drag.m_vPlayerEndPos;
    m_usDragRocketId = drag.m_uiRocketNetworkID;
    m_strDragAttachBone = drag.m_strAttachBone;
    m_vDragStartPos = m_pActorEntry ? m_pActorEntry->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
    m_vDragTarget = m_vDragStartPos;
    if (MXAnimGraph* graph = m_pGraphComponent ? m_pGraphComponent->GetGraph() : nullptr)
        graph->SwitchToStateByType(GHAnimStateCode_Hero_TaxiDrag::GetReflectedDataType(), true);
    if (m_pMotionComponent)
    {
        // These two motion settings hold for the whole drag. State 4 in UpdateRocketDrag puts back
        // the collision mask and the 1, 0, 1 constraint, so every way out of the drag has to pass
        // through it.
        m_pMotionComponent->m_uiQueryGroupMask = 0;
        m_pMotionComponent->m_vPositionConstraintMask = MXVector3(1.0f, 1.0f, 1.0f);
    }
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    if (MXActorEntry* rocket = world ? world->GetActorByNetworkId(drag.m_uiRocketNetworkID) : nullptr;
        rocket && rocket != m_pActorEntry)
        m_pActorEntry->SetParent(rocket, MXAttachmentSlotTemplate::FindByName(drag.m_strAttachBone.c_str()),
                                 MXAttachmentSlotTemplate::FindByName("AT_Center"), true, nullptr);
}

// Moves the drag on by one tick and leaves the wanted position in m_vDragTarget. The tethers are
// redrawn first because they also show while no drag runs.
void GHActorCode_Hero::UpdateRocketDrag(float dt)
{
    RedrawTaxiTethers();
    if (m_iDragState == 0 || !m_pActorEntry)
        return;
    m_fDragTimer -= dt;
    if (m_iDragState == 1 && m_fDragTimer <= m_fDragTravelTime)
    {
        // On the rocket: the tether has done its work.
        if (auto it = m_TaxiTethers.find(m_usDragRocketId); it != m_TaxiTethers.end())
        {
            if (MXTrailManager* trails = GHTrailManagerOf(m_pActorEntry))
                trails->RemoveTrailEffect(it->second);
            m_TaxiTethers.erase(it);
        }
        m_iDragState = 2;
    }
    // Tested before the states below, so the tick that reaches the landing point still counts as
    // dragging and the hero gets its normal motion back one tick later.
    if (m_iDragState == 4)
    {
        m_fDragTimer = 0.0f;
        if (m_pMotionComponent)
        {
            m_pMotionComponent->m_uiQueryGroupMask = kCollisionMask;
            m_pMotionComponent->m_vPositionConstraintMask = MXVector3(1.0f, 0.0f, 1.0f);
        }
        if (auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent))
            shooter->m_b3DMuzzle = false;
        m_iDragState = 0;
        return;
    }
    if (m_fDragTimer <= 0.0f)
    {
        if (m_iDragState == 2)
        {
            // The release starts from wherever the ride ended, so the position is noted before the
            // hero is detached from the rocket. The timer then counts the 0.1 s of the last move.
            m_iDragState = 3;
            m_fDragTimer = kDragReleaseTime;
            m_vDragStartPos = m_pActorEntry->m_vPosition;
            m_pActorEntry->SetParent(nullptr, nullptr, nullptr, true, nullptr);
        }
        else if (m_iDragState == 3)
            m_fDragTimer = 0.0f;
    }
    if (m_iDragState == 3)
    {
        // Runs from 0 to 1 as the timer falls: 0.1 left gives 0, 0.025 left gives 0.75. The clamp
        // to exactly 0 above makes the last step land on the end point and lets the equality test
        // below succeed.
        const float f = (kDragReleaseTime - m_fDragTimer) / kDragReleaseTime;
        m_vDragTarget = GHLerp(m_vDragStartPos, m_vPlayerEndPos, f);
        if (m_fDragTimer == 0.0f)
        {
            m_iDragState = 4;
            m_fDragTimer = 1.0f;
        }
        return;
    }
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    MXActorEntry* rocket = world ? world->GetActorByNetworkId(m_usDragRocketId) : nullptr;
    // The rocket can vanish during approach or ride. The target then goes straight to the landing
    // point, and state 4 tidies up on the next tick.
    if (!rocket)
    {
        m_vDragTarget = m_vPlayerEndPos;
        m_iDragState = 4;
        m_fDragTimer = 1.0f;
        return;
    }
    auto* place = rocket->GetComponent<MXActorComponent_Object3D>();
    // The hanging point starts as the rocket's own position and stays so if the bone or the pose
    // can't be found.
    MXVector3 point = place ? place->m_vPosition : rocket->m_vPosition;
    auto* mesh = rocket->GetComponent<MXActorComponent_MeshShape>();
    const MXSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton)
        m_fDragTimer = 0.0f; // nothing to hang on
    else if (const int32_t bone = skeleton->FindBoneIndex(m_strDragAttachBone.c_str()); bone >= 0 && place)
        if (MXSkeletonPose* pose = mesh->GetSkeletonPose())
        {
            MXVector3 local;
            MXQuaternion rotation;
            float scale = 1.0f;
            pose->GetBoneTransform(static_cast<uint32_t>(bone), TRANSFORMSPACE_MODEL, local, rotation, scale);
            // The bone's position is relative to the model, so it is turned by the rocket's
            // rotation before the rocket's position is added. The bone's own rotation and scale
            // aren't used.
            point = place->m_vPosition + local * place->m_mRotation;
        }
    // The fraction falls from 1 to 0, so the blend goes from the start position to the rocket.
    // With 0.1 s of approach left it is 0.25, three quarters of the way there. The point is read
    // anew each tick, so a moving rocket is followed.
    if (m_iDragState == 1)
        m_vDragTarget =
            GHLerp(point, m_vDragStartPos, (m_fDragTimer - m_fDragTravelTime) / kDragApproachTime);
    else
        m_vDragTarget = point;
}

// Tethers are keyed by the taxi's network id. A repeated start or an end for an unknown taxi
// changes nothing, so each taxi has at most one trail.
void GHActorCode_Hero::HandleTaxiTether(const GHActorTrigger_TaxiTether_Payload& tether)
{
    auto it = m_TaxiTethers.find(tether.m_uiTaxiNetworkID);
    MXTrailManager* trails = GHTrailManagerOf(m_pActorEntry);
    if (tether.m_bTetherActive && it == m_TaxiTethers.end())
    {
        MXTrailEffect* trail = trails ? trails->CreateTrailEffect(-1.0f, -1.0f, FLT_MAX, m_pTaxiTrailTexture,
                                                                  m_pTaxiTrailShader, false)
                                      : nullptr;
        // The entry is stored even when no trail could be made, so the map can hold null trails
        // and its readers have to test for them.
        m_TaxiTethers.emplace(tether.m_uiTaxiNetworkID, trail);
        RedrawTaxiTethers();
    }
    else if (!tether.m_bTetherActive && it != m_TaxiTethers.end())
    {
        if (trails && it->second)
            trails->RemoveTrailEffect(it->second);
        m_TaxiTethers.erase(it);
    }
}

void GHActorCode_Hero::RemoveTaxiTethers()
{
    // The manager draws a trail until its creator takes it away: a hero gone while tethered must.
    if (m_TaxiTethers.empty())
        return;
    MXTrailManager* trails = GHTrailManagerOf(m_pActorEntry);
    for (const auto& [taxiId, trail] : m_TaxiTethers)
        if (trails && trail)
            trails->RemoveTrailEffect(trail);
    m_TaxiTethers.clear();
}

// Lays each tether as a flat quad between taxi and hero. An entry whose taxi can't be found or has
// no Object3D component is skipped and keeps its place in the map.
void GHActorCode_Hero::RedrawTaxiTethers()
{
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    if (!world)
        return;
    for (const auto& [taxiId, trail] : m_TaxiTethers)
    {
        MXActorEntry* taxi = world->GetActorByNetworkId(taxiId);
        auto* taxiPlace = taxi ? taxi->GetComponent<MXActorComponent_Object3D>() : nullptr;
        if (!taxiPlace || !trail)
            continue;
        const MXVector3 from = taxiPlace->m_vPosition + MXVector3(0.0f, 0.0f, 100.0f);
        MXVector3 to = m_pActorEntry->m_vPosition + MXVector3(0.0f, 0.0f, 90.0f);
        MXVector3 along = to - from;
        float length = along.Length();
        if (length < kTetherMinLength)
        {
            // A length of 10 is scaled by 2.5 to reach 25. Ends that coincide have no direction to
            // scale, so a fixed diagonal is used. Either way the division by length below never
            // meets zero.
            to = length > 0.0f ? from + along * (kTetherMinLength / length)
                               : from + MXVector3(kTetherMinLength, 0.0f, kTetherMinLength);
            along = to - from;
            length = along.Length();
        }
        const MXVector3 unit = along * (1.0f / length);
        // Swapping x and z and negating one gives a vector at right angles to the tether within
        // the XZ plane. It is added on both sides, so the width setting is half the full width.
        const MXVector3 side = MXVector3(-unit.z, 0.0f, unit.x) * m_fTaxiTrailWidth;
        // Keeps the texture's spacing constant as the tether stretches: a length of 300 with a
        // spacing of 100 repeats it 3 times. A spacing of zero gives a single repeat.
        const float repeat = m_fTaxiTrailSpacing > 0.0f ? length / m_fTaxiTrailSpacing : 1.0f;
        trail->SetQuad(from - side, from + side, to - side, to + side, 0xFFFFFFFFu, repeat);
    }
}
