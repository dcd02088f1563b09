/*
 * Reflects and implements a set of actor components, among them audio regions, trails and aiming
 * turrets. Those with network state fill it in WriteNetworkUpdate and take it back in
 * ReadNetworkUpdate, so the two must agree on the fields. The turret is the largest part: Init
 * links it to its actor, and Update either steers a GHAimTurretHelper within limits for a boss, or
 * computes the angle straight from the aim and writes it through ApplyAngle. Trails keep one
 * effect in the world's trail manager and move it as their end points change.
 */
#include "actorcomponents/GHActorComponents.h"

#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXRigidTransform.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Rendering/MXTrails.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHTrailInfo.h"
#include "world/MXWorld.h"
#include "world/MXWorldNetworkRecords.h"
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

// Returns null if the actor, its world or the world's trail component is absent, so callers need
// to test just the result.
MXTrailManager* GHTrailManagerOfActor(const MXActorEntry* actor)
{
    MXWorld* world = actor ? GHGetActorWorld(actor) : nullptr;
    auto* trails = world ? static_cast<MXWorldComponent_TrailManager*>(
                               world->GetWorldCode(*MXWorldComponent_TrailManager::GetStaticType()))
                         : nullptr;
    return trails ? trails->GetManager() : nullptr;
}

namespace
{
void GHIconAudioRegion(std::vector<std::string>& out, const MXReflectedDataType*, const void*)
{
    out.emplace_back("icon_audioregion");
}
} // namespace

void MXEnumDeclaration<eAttractedToPlayer_Type>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, {"Standard", "Unique"});
}

void MXEnumDeclaration<eGHAimTurretHelperState>::Declare(MXEnumConverterBase& table)
{
    // The names carry no values of their own, so their order has to follow the states: none,
    // follow, to target, to default.
    GHAddEnumNames(table, {"None", "Follow target", "Interpole to target", "Interpole to default"});
}

// --- Audio regions ---------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_AmbientAudioRegion)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_AmbientAudioRegion, declaration)
{
    using T = GHActorComponent_AmbientAudioRegion;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>(&GHIconAudioRegion);
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    declaration.Pointer(&T::m_pSound, "m_pSound", GHTypeByName("MXProjectData_Core_Raw_AudioSoundEntry"))
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_DisplayName>("Ambient Sound")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "The audio sample that will be requested for playback when the hero is "
            "withing the region of this decorated actor");
}

namespace
{
// Audio regions send their sound; the fade-out time travels as the half-precision -1 peers expect.
void GHWriteRegionSound(tNetworkUpdate_ActorState& state, MXProjectData_Core_Raw_AudioSoundEntry* sound)
{
    state.m_pSoundSample = sound;
    state.m_usSoundFadeOutTimePacked = MXConvertFloatToHalf(-1.0f);
}
} // namespace

void GHActorComponent_AmbientAudioRegion::WriteNetworkUpdate(tNetworkUpdate_ActorState& state)
{
    GHWriteRegionSound(state, m_pSound);
}

void GHActorComponent_AmbientAudioRegion::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    // The fade-out time is sent along but not taken back; the component keeps just the sound.
    m_pSound = state.m_State.m_pSoundSample;
}

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_MusicAudioRegion)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_MusicAudioRegion, declaration)
{
    using T = GHActorComponent_MusicAudioRegion;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>(&GHIconAudioRegion);
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    MX_MEMBER(declaration, m_strDebugDisplayName).With<MXAttribute_CategoryName>("Music Audio Region");
    GHDeclareAssetReference(declaration, &T::m_pSound, "m_pSound", "MXProjectData_Core_Raw_AudioSoundEntry")
        .With<MXAttribute_CategoryName>("Music Audio Region");
    // The box's corners are declared under their dotted names, not as a nested type.
    const auto box = static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_box));
    // Each corner's offset is the box's place in the component plus the corner's place in the box:
    // with a box at 64 and a corner 12 bytes into it, the member is declared at 76. Both builder
    // calls get the same name and offset, so that the category belongs to the member just added.
    for (auto [name, at] : {std::pair{"m_box.m_vMin", offsetof(tGHRegionBox, m_vMin)},
                            std::pair{"m_box.m_vMax", offsetof(tGHRegionBox, m_vMax)}})
    {
        const auto offset = box + static_cast<uint32_t>(at);
        declaration.GetBuilder().AddMember(REFLECTED_VECTOR3, 0, nullptr, name, offset, sizeof(MXVector3),
                                           nullptr);
        declaration.GetBuilder().AddAttributeMember(name, offset, new MXAttribute_CategoryName("Box Region"));
    }
}

void GHActorComponent_MusicAudioRegion::WriteNetworkUpdate(tNetworkUpdate_ActorState& state)
{
    GHWriteRegionSound(state, m_pSound);
}

void GHActorComponent_MusicAudioRegion::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    m_pSound = state.m_State.m_pSoundSample;
}

// --- Trail -----------------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_Trail)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_Trail, declaration)
{
    using T = GHActorComponent_Trail;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>([](std::vector<std::string>& out, const MXReflectedDataType*,
                                                   const void*) { out.emplace_back("icon_triggercomplex"); });
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareAssetReference(declaration, &T::m_pTrailInfo, "m_pTrailInfo", "GHProjectData_TrailInfo");
    declaration.PointerArray(&T::m_apTrailTemplate, "m_apTrailTemplate",
                             GHTypeByName("GHProjectData_TrailInfo"));
}

// The effect is given back through the trail manager. The templates in m_apTrailTemplate belong to
// this component and are deleted, while m_pTrailInfo is only referenced.
GHActorComponent_Trail::~GHActorComponent_Trail()
{
    RemoveTrail();
    for (GHProjectData_TrailInfo* info : m_apTrailTemplate)
        delete info;
}

// Lays a ribbon between two points, reaching width to each side, so it is twice width across. From
// a at (10, 0, 0) to b at the origin with width 2, the side vector is (0, 0, 2) and the corners
// lie at z 2 and -2 at either end. A spacing of 5 then gives a repeat of 10 / 5 = 2.
tGHRibbonQuad GHActorComponent_Trail::ComputeQuad(const MXVector3& a, const MXVector3& b, float width,
                                                  float spacing)
{
    const MXVector3 d = a - b;
    const float length = d.Length();
    // Equal points give a zero side vector and a quad without area rather than NaN. length counts
    // y as well, so a sloping ribbon comes out narrower in the X-Z plane.
    const float nx = length != 0.0f ? d.x / length : d.x;
    const float nz = length != 0.0f ? d.z / length : d.z;
    const MXVector3 side(-nz * width, 0.0f, nx * width);
    tGHRibbonQuad quad;
    quad.m_avCorners[0] = a + side;
    quad.m_avCorners[1] = a - side;
    quad.m_avCorners[2] = b + side;
    quad.m_avCorners[3] = b - side;
    quad.m_fRepeat = spacing != 0.0f ? length / spacing : length;
    return quad;
}

// Does nothing without an effect. The pointer is cleared even if no manager can be reached, so a
// later DrawTrail starts with a new effect instead of a stale one.
void GHActorComponent_Trail::RemoveTrail()
{
    if (!m_pTrailEffect)
        return;
    if (MXTrailManager* trails = GHTrailManagerOfActor(m_pActorEntry))
        trails->RemoveTrailEffect(m_pTrailEffect);
    m_pTrailEffect = nullptr;
}

// Brings the ribbon up to date with m_vPointA and m_vPointB. The effect is created on the first
// call that needs it and kept; later calls just move its quad. When the points coincide the ribbon
// is removed, and it is created anew once they part.
void GHActorComponent_Trail::DrawTrail()
{
    if (!m_pTrailInfo)
    {
        MXWarning("Trail Info not properly set up.");
        return;
    }
    const MXVector3 d = m_vPointA - m_vPointB;
    if (std::fabs(d.x) <= 1e-5f && std::fabs(d.y) <= 1e-5f && std::fabs(d.z) <= 1e-5f)
    {
        RemoveTrail();
        return;
    }
    if (!m_pTrailEffect)
    {
        MXTrailManager* trails = GHTrailManagerOfActor(m_pActorEntry);
        if (!trails)
            return;
        // If the look cannot be drawn or the manager returns nothing, m_pTrailEffect stays null
        // and the next call tries again.
        if (m_pTrailInfo->CanDraw())
            m_pTrailEffect = trails->CreateTrailEffect(-1.0f, -1.0f, FLT_MAX, m_pTrailInfo->m_pLinkTexture,
                                                       m_pTrailInfo->m_pLinkShader, false);
        if (!m_pTrailEffect)
            return;
    }
    // Width and spacing are read afresh on each call, but texture and shader were passed when the
    // effect was created; those of a changed m_pTrailInfo are used only after RemoveTrail.
    const tGHRibbonQuad quad =
        ComputeQuad(m_vPointA, m_vPointB, m_pTrailInfo->m_fTrailWidth, m_pTrailInfo->m_fTrailSpacing);
    m_pTrailEffect->SetQuad(quad.m_avCorners[0], quad.m_avCorners[1], quad.m_avCorners[2],
                            quad.m_avCorners[3], 0xFFFFFFFFu, quad.m_fRepeat);
}

void GHActorComponent_Trail::WriteNetworkUpdate(tNetworkUpdate_ActorState& state)
{
    state.m_pTrailInfo = m_pTrailInfo;
}

void GHActorComponent_Trail::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    m_pTrailInfo = state.m_State.m_pTrailInfo;
    // A look that did not resolve on this peer draws nothing rather than warn every update.
    if (m_pTrailInfo)
        DrawTrail();
}

// --- Elemental arc -----------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_ElementalArc)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_ElementalArc, declaration)
{
    using T = GHActorComponent_ElementalArc;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pTriggerShapeComponent, "m_pTriggerShapeComponent",
                       "MXActorComponent_TriggerShape");
    // The damage and standard settings match but for the display duration and the logic width,
    // which only the damage set has.
    MX_MEMBER(declaration, m_fDamageFXDisplayDuration).With<MXAttribute_CategoryName>("Damage FX");
    GHDeclareAssetReference(declaration, &T::m_pDamageTexture, "m_pDamageTexture",
                            "MXProjectData_Core_Raw_Texture")
        .With<MXAttribute_CategoryName>("Damage FX");
    GHDeclareAssetReference(declaration, &T::m_pDamageShader, "m_pDamageShader", "MXCompiledShaderPass_Ref")
        .With<MXAttribute_CategoryName>("Damage FX");
    MX_MEMBER(declaration, m_fDamageTrailWidth).With<MXAttribute_CategoryName>("Damage FX");
    MX_MEMBER(declaration, m_fDamageTrailWorldSpacing).With<MXAttribute_CategoryName>("Damage FX");
    MX_MEMBER(declaration, m_fDamageTrailLogicWidth).With<MXAttribute_CategoryName>("Damage FX");
    GHDeclareAssetReference(declaration, &T::m_pStandardTexture, "m_pStandardTexture",
                            "MXProjectData_Core_Raw_Texture")
        .With<MXAttribute_CategoryName>("Standard FX");
    GHDeclareAssetReference(declaration, &T::m_pStandardShader, "m_pStandardShader",
                            "MXCompiledShaderPass_Ref")
        .With<MXAttribute_CategoryName>("Standard FX");
    MX_MEMBER(declaration, m_fStandardTrailWidth).With<MXAttribute_CategoryName>("Standard FX");
    MX_MEMBER(declaration, m_fStandardTrailWorldSpacing).With<MXAttribute_CategoryName>("Standard FX");
}

// --- Aim turret --------------------------------------------------------------------------------------------

GH_IMPLEMENT_REFLECTED_TYPE(GHAimTurretHelper, declaration)
{
    // The helper's angles are in degrees, while the vector and quaternion functions below work in
    // radians.
    MX_MEMBER(declaration, m_fMinAngle);
    MX_MEMBER(declaration, m_fMaxAngle);
    MX_MEMBER(declaration, m_fRequestedAngle);
    MX_MEMBER(declaration, m_fAngleTarget);
    MX_MEMBER(declaration, m_fCurrentAngle);
    MX_MEMBER(declaration, m_fAngleGradient);
    MX_MEMBER(declaration, m_eState);
    MX_MEMBER(declaration, m_fMaxVelocity);
    MX_MEMBER(declaration, m_fInterpoleDuration);
    MX_MEMBER(declaration, m_fCurrentInterpoleTime);
    MX_MEMBER(declaration, m_fDefaultAngle);
}

namespace
{
constexpr float kTurretToDegrees = 57.29578f;
constexpr float kTurretToRadians = 0.017453292f;

// Into [-180, 180] by the remainder of 360 (sign of the dividend).
float GHWrapTurret180(float angle)
{
    // Both ends are kept apart: 180 stays 180 and -180 stays -180, while 270 becomes -90.
    // GetNormalizedLimits relies on that, as limits of -180 and 180 are a full circle and would
    // shrink to nothing if they fell together.
    angle = std::fmod(angle, 360.0f);
    if (angle < -180.0f)
        angle += 360.0f;
    else if (angle > 180.0f)
        angle -= 360.0f;
    return angle;
}

// Into [0, 360] likewise.
float GHFoldTurret360(float angle)
{
    angle = std::fmod(angle, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle > 360.0f)
        angle -= 360.0f;
    return angle;
}

// The unsigned angle between two vectors in radians, from 0 to pi. The arc tangent of cross length
// over dot product works for vectors of different lengths and stays precise near 0 and pi, where
// an arc cosine does not; a zero vector gives 0. Callers take the sign from the y of the cross
// product.
float GHTurretAngleBetween(const MXVector3& a, const MXVector3& b)
{
    const MXVector3 c = a.Cross(b);
    return std::atan2(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), a.x * b.x + a.y * b.y + a.z * b.z);
}

// The yaw about Y of a rotation: how far it turns the X axis, signed by the side it turns to.
float GHTurretYaw(const MXQuaternion& rotation)
{
    const MXVector3 x(1.0f, 0.0f, 0.0f);
    const MXVector3 v = rotation.RotateVector(x);
    const float u = GHTurretAngleBetween(x, v);
    // Turning X onto -Z counts as positive and onto +Z as negative, since X cross -Z points along
    // +Y.
    return x.Cross(v).y < 0.0f ? -u : u;
}

// The angle is in radians. Dividing by the axis length lets callers pass an axis that is not
// normalised; one too short to give a direction yields the identity rotation.
MXQuaternion GHTurretAxisAngle(const MXVector3& axis, float angle)
{
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length < 1e-5f)
        return MXQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    const float s = std::sin(angle * 0.5f) / length;
    return MXQuaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// The fraction of an interpolation's duration that has passed; a duration of 0 lands at once.
float GHTurretInterpoleFraction(const GHAimTurretHelper& helper)
{
    return helper.m_fInterpoleDuration > 0.0f ? helper.m_fCurrentInterpoleTime / helper.m_fInterpoleDuration
                                              : 1.0f;
}
} // namespace

// Wraps both limits and then moves one by a full turn if needed, so that minimum never exceeds
// maximum. Limits of 90 and 270 wrap to 90 and -90, and the maximum goes back to 270; 170 and 10
// become -190 and 10. Limits of 0 and 360 both wrap to 0 and leave a single angle, so a full
// circle has to be given as -180 and 180.
void GHAimTurretHelper::GetNormalizedLimits(float& minimum, float& maximum) const
{
    minimum = GHWrapTurret180(m_fMinAngle);
    maximum = GHWrapTurret180(m_fMaxAngle);
    if (minimum > maximum)
    {
        if (maximum > 0.0f)
            minimum -= 360.0f;
        else
            maximum += 360.0f;
    }
}

// The signed turn between two angles within the limits. Both are measured from the minimum, so the
// turn does not cross the gap between maximum and minimum. With limits of -170 and 170, going from
// 160 to -160 gives 10 - 330 = -320, the long way round, although the short way through the gap is
// only 40.
float GHAimTurretHelper::GetAngleDelta(float from, float to) const
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    GetNormalizedLimits(minimum, maximum);
    const float g = GHFoldTurret360(GHFoldTurret360(from) - minimum);
    const float h = GHFoldTurret360(GHFoldTurret360(to) - minimum);
    return std::fmod(h - g, 360.0f);
}

// Compares the distance from the middle of the range with half its width. With limits of 90 and
// 270 the middle is 180: -170 folds to 190, is 10 off and passes, while 20 is 160 off on the lower
// side and gives the minimum, 90. An angle within the range is returned unchanged, which IsInRange
// needs for its exact comparison.
float GHAimTurretHelper::ClampToLimits(float angle) const
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    GetNormalizedLimits(minimum, maximum);
    const float d = GHWrapTurret180(GHFoldTurret360(angle) - (minimum + maximum) * 0.5f);
    if (std::fabs(d) > (maximum - minimum) * 0.5f)
        return d > 0.0f ? maximum : minimum;
    return angle;
}

// Advances the current angle by one step according to the state and returns it, wrapped to -180 to
// 180. Both interpolations end by themselves: the one to the target passes into following, the one
// to the default angle into none, in which the angle rests.
float GHAimTurretHelper::Update(float dt)
{
    float step = 0.0f;
    switch (m_eState)
    {
    case AIMTURRETHELPER_FOLLOW_TARGET:
    {
        const float d = GetAngleDelta(m_fCurrentAngle, m_fAngleTarget);
        m_fAngleGradient = d;
        const float limit = dt * m_fMaxVelocity;
        // At a top speed of 90 and a dt of 0.1 one step covers 9 degrees at most; a smaller
        // remainder is taken whole, so the angle does not swing past its target.
        step = std::fabs(d) <= limit ? d : d > 0.0f ? limit : -limit;
        break;
    }
    case AIMTURRETHELPER_INTERPOLE_TO_TARGET:
    {
        // GetAngleDelta expects angles within the limits; a start in the gap would be measured as
        // lying past the maximum.
        m_fCurrentAngle = ClampToLimits(m_fCurrentAngle);
        const float d = GetAngleDelta(m_fCurrentAngle, m_fAngleTarget);
        m_fCurrentInterpoleTime += dt;
        m_fAngleGradient = d;
        // Capping the time makes the fraction exactly 1, so the last step lands on the target
        // before following begins.
        if (m_fCurrentInterpoleTime > m_fInterpoleDuration)
        {
            m_fCurrentInterpoleTime = m_fInterpoleDuration;
            m_eState = AIMTURRETHELPER_FOLLOW_TARGET;
        }
        // The fraction applies to the turn still left, not to the whole, so the motion runs ahead
        // of a straight line. From 0 to 100 in 1 second with steps of 0.25 the angle goes 25,
        // 62.5, 90.6 and 100.
        step = GHTurretInterpoleFraction(*this) * d;
        break;
    }
    case AIMTURRETHELPER_INTERPOLE_TO_DEFAULT:
    {
        // In boss mode the default angle comes from the animated bone and may lie outside the
        // limits, so it is clamped first.
        m_fDefaultAngle = ClampToLimits(m_fDefaultAngle);
        const float d = GetAngleDelta(m_fCurrentAngle, m_fDefaultAngle);
        m_fCurrentInterpoleTime += dt;
        m_fAngleGradient = d;
        if (m_fCurrentInterpoleTime > m_fInterpoleDuration)
        {
            m_fCurrentInterpoleTime = m_fInterpoleDuration;
            m_eState = AIMTURRETHELPER_NONE;
        }
        step = GHTurretInterpoleFraction(*this) * d;
        break;
    }
    default:
        break;
    }
    m_fCurrentAngle = GHWrapTurret180(m_fCurrentAngle + step);
    return m_fCurrentAngle;
}

// m_fRequestedAngle keeps the angle as asked, even outside the limits; the states steer to
// m_fAngleTarget.
void GHAimTurretHelper::SetRequestedAngle(float angle)
{
    m_fRequestedAngle = angle;
    m_fAngleTarget = ClampToLimits(angle);
}

// Starts the approach to a target. If the helper already follows or approaches one, only the
// duration changes, so switching from one target to another does not restart the interpolation.
void GHAimTurretHelper::AssignTarget(float duration)
{
    m_fInterpoleDuration = duration;
    if (m_eState != AIMTURRETHELPER_NONE && m_eState != AIMTURRETHELPER_INTERPOLE_TO_DEFAULT)
        return;
    m_eState = AIMTURRETHELPER_INTERPOLE_TO_TARGET;
    m_fCurrentInterpoleTime = 0.0f;
}

// The counterpart of AssignTarget: it starts the return from following or approaching, and while
// already returning or at rest it changes only the duration.
void GHAimTurretHelper::ReleaseTarget(float duration)
{
    m_fInterpoleDuration = duration;
    if (m_eState != AIMTURRETHELPER_FOLLOW_TARGET && m_eState != AIMTURRETHELPER_INTERPOLE_TO_TARGET)
        return;
    m_eState = AIMTURRETHELPER_INTERPOLE_TO_DEFAULT;
    m_fCurrentInterpoleTime = 0.0f;
}

bool GHAimTurretHelper::IsInRange(float angle) const
{
    return ClampToLimits(angle) == angle;
}

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_AimTurret)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_AimTurret, declaration)
{
    using T = GHActorComponent_AimTurret;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>([](std::vector<std::string>& out, const MXReflectedDataType*,
                                                   const void*) { out.emplace_back("icon_aimturret"); });
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    MX_MEMBER(declaration, m_strBoneName);
    GHDeclareActorLink(declaration, &T::m_pBoss, "m_pBoss", "GHActorCode_GenericBoss");
    GHDeclareActorLink(declaration, &T::m_pMob, "m_pMob", "GHActorCode_GenericMob");
    GHDeclareActorLink(declaration, &T::m_pStationaryTurret, "m_pStationaryTurret",
                       "GHActorCode_StationaryTurret");
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_fMinFireAngle).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_fMaxFireAngle).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_bYAxis);
    MX_MEMBER(declaration, m_fSecondsForFullRotation);
    MX_MEMBER(declaration, m_fPreAttackTime).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_fPostAttackTime).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_fAngularVelocity).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_bActivated);
}

// The target holds this component as a destroy callback, so it has to be taken out before the
// component goes.
GHActorComponent_AimTurret::~GHActorComponent_AimTurret()
{
    if (m_pTarget)
        m_pTarget->RemoveDestroyCallback(this);
}

void GHActorComponent_AimTurret::Init(MXProjectData_Core_Raw_ActorComponent*,
                                      MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                      MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Prefab data leaves the links to the actor's own parts; a turret's actor aims for its turret.
    if (m_pActorEntry)
    {
        if (!m_pMeshComponent)
            m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
        if (!m_pPositionComponent)
            m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        // A stationary turret is looked up only if no boss, mob or turret was linked, as the links
        // decide how Update aims.
        if (!m_pBoss && !m_pMob && !m_pStationaryTurret)
            m_pStationaryTurret = m_pActorEntry->GetActorCode<GHActorCode_StationaryTurret>();
    }
    // The helper gets copies, so later changes to the component's fire angles or velocity reach it
    // only through another Init.
    m_Helper.m_fMinAngle = m_fMinFireAngle;
    m_Helper.m_fMaxAngle = m_fMaxFireAngle;
    m_Helper.m_fMaxVelocity = m_fAngularVelocity;
    m_ulBoneID = kNoBone;
    m_bBoneResolved = false;
    ResolveBone();
}

bool GHActorComponent_AimTurret::ResolveBone()
{
    if (m_bBoneResolved)
        return m_ulBoneID != kNoBone;
    // The mesh's skeleton may arrive after Init; the name is looked up once it is there, and a bone the
    // skeleton lacks leaves the component idle for good.
    const MXSkeleton* skeleton = m_pMeshComponent ? m_pMeshComponent->GetSkeleton() : nullptr;
    if (!skeleton)
        return false;
    m_bBoneResolved = true;
    const int32_t index = skeleton->FindBoneIndex(m_strBoneName.c_str());
    m_ulBoneID = index >= 0 ? static_cast<uint32_t>(index) : kNoBone;
    return m_ulBoneID != kNoBone;
}

// Moves the destroy callback from the old target to the new one; setting the same target again
// changes nothing. A target starts the approach over m_fPreAttackTime, null the return over
// m_fPostAttackTime.
void GHActorComponent_AimTurret::SetTarget(MXActorEntry* target)
{
    if (target == m_pTarget)
        return;
    if (m_pTarget)
        m_pTarget->RemoveDestroyCallback(this);
    m_pTarget = target;
    if (m_pTarget)
    {
        m_pTarget->AddDestroyCallback(this);
        m_Helper.AssignTarget(m_fPreAttackTime);
    }
    else
        m_Helper.ReleaseTarget(m_fPostAttackTime);
}

// The pointer must be dropped here; SetTarget and the destructor would otherwise reach into an
// actor that is gone.
void GHActorComponent_AimTurret::OnActorDestroyed(MXActorEntry* actor)
{
    if (actor != m_pTarget)
        return;
    m_pTarget->RemoveDestroyCallback(this);
    m_pTarget = nullptr;
}

void GHActorComponent_AimTurret::Update(float dt)
{
    if (!m_bActivated || !m_pMeshComponent || !m_pPositionComponent || !ResolveBone())
        return;
    MXSkeletonPose* pose = m_pMeshComponent->GetSkeletonPose();
    // ReadNetworkUpdate can replace m_ulBoneID with a peer's value, so the index is checked
    // against this pose before use.
    if (!pose || !pose->GetSkeleton() || m_ulBoneID >= pose->GetBoneCount())
        return;
    // A boss link decides alone: its bone turns through the helper with limits and speed, while
    // mobs and stationary turrets get their angle straight from the aim.
    if (m_pBoss)
        UpdateBossMode(dt);
    else
        UpdateDirectMode(dt);
}

namespace
{
MXSkeletalTransform GHTurretObjectTransform(const MXActorComponent_Object3D& position)
{
    MXSkeletalTransform object;
    object.m_vPosition = position.m_vPosition;
    object.m_qRotation.SetFromMatrix3x3(position.m_mRotation);
    object.m_fScale = (position.m_vScale.x + position.m_vScale.y + position.m_vScale.z) / 3.0f;
    return object;
}
} // namespace

// Turns one bone about Y towards the target within the helper's limits. Without a target the
// helper still runs, which is what brings the bone back to its rest angle after ReleaseTarget.
void GHActorComponent_AimTurret::UpdateBossMode(float dt)
{
    MXSkeletonPose* pose = m_pMeshComponent->GetSkeletonPose();
    MXVector3 localPosition;
    MXQuaternion localRotation;
    float localScale = 1.0f;
    // Read before SetBoneTransform at the end, which overwrites this bone; the position is written
    // back unchanged, and the rotation gives the rest angle.
    pose->GetBoneTransform(m_ulBoneID, TRANSFORMSPACE_LOCAL, localPosition, localRotation, localScale);
    // The rest angle follows whatever the animation put into the bone.
    m_Helper.m_fDefaultAngle = GHTurretYaw(localRotation) * kTurretToDegrees;
    const auto* target = m_pTarget ? m_pTarget->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (target)
    {
        const MXSkeletalTransform object = GHTurretObjectTransform(*m_pPositionComponent);
        MXVector3 bone;
        MXQuaternion boneRotation;
        float boneScale = 1.0f;
        pose->GetBoneWorldTransform(m_ulBoneID, bone, boneRotation, boneScale, object);
        // The aim in the parent bone's frame: the turn about Y that brings X onto the flat direction.
        MXQuaternion parent(0.0f, 0.0f, 0.0f, 1.0f);
        const MXSkeletonBone* data = pose->GetSkeleton()->GetBoneByIndex(m_ulBoneID);
        if (const int32_t parentIndex = data ? data->GetParentIndex() : -1;
            parentIndex >= 0 && static_cast<uint32_t>(parentIndex) < pose->GetBoneCount())
        {
            MXVector3 parentPosition;
            float parentScale = 1.0f;
            pose->GetBoneWorldTransform(static_cast<uint32_t>(parentIndex), parentPosition, parent,
                                        parentScale, object);
        }
        const MXVector3 d = target->m_vPosition - bone;
        // Height is left out, as the bone turns about Y alone. A target straight above or below
        // gives a zero vector and with it an angle of 0.
        MXVector3 h(d.x, 0.0f, d.z);
        if (const float length = std::sqrt(h.x * h.x + h.z * h.z); length > 0.0f)
            h = h * (1.0f / length);
        MXQuaternion inverse = parent;
        if (const float n =
                parent.x * parent.x + parent.y * parent.y + parent.z * parent.z + parent.w * parent.w;
            n > 0.0f)
        {
            const float k = 1.0f / std::sqrt(n);
            inverse = MXQuaternion(-parent.x * k, -parent.y * k, -parent.z * k, parent.w * k);
        }
        const MXVector3 v = inverse.RotateVector(h);
        const MXVector3 x(1.0f, 0.0f, 0.0f);
        const float u = GHTurretAngleBetween(x, v);
        // Signed as in GHTurretYaw, so that it is on the same scale as the default angle.
        m_Helper.m_fRequestedAngle = (x.Cross(v).y < 0.0f ? -u : u) * kTurretToDegrees;
        m_Helper.m_fAngleTarget = m_Helper.ClampToLimits(m_Helper.m_fRequestedAngle);
        m_Helper.m_fAngleGradient = m_Helper.GetAngleDelta(m_Helper.m_fCurrentAngle, m_Helper.m_fAngleTarget);
    }
    m_Helper.Update(dt);
    const MXQuaternion q =
        GHTurretAxisAngle(MXVector3(0.0f, 1.0f, 0.0f), m_Helper.m_fCurrentAngle * kTurretToRadians);
    pose->SetBoneTransform(m_ulBoneID, TRANSFORMSPACE_LOCAL, localPosition, q, 1.0f);
    // The helper gets here when the return to default is complete. SetTarget does not switch the
    // component on again; m_bActivated has to be set separately.
    if (m_Helper.m_eState == AIMTURRETHELPER_NONE)
        m_bActivated = false;
}

// Works out the angle from the aim and passes it to ApplyAngle in degrees. A mob aims at its
// target point, a stationary turret at its target position while active and told to aim. With no
// aim the method returns early and leaves the bone alone.
void GHActorComponent_AimTurret::UpdateDirectMode(float dt)
{
    // Each source overrides the one before: the actor's position, the shooter's muzzle, then the
    // bone itself if it has a name.
    MXVector3 origin = m_pPositionComponent->m_vPosition;
    if (auto* shooter =
            m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>() : nullptr)
        shooter->GetMuzzlePosition(
            origin, m_pStationaryTurret ? m_pStationaryTurret->m_pShotPattern : nullptr, false);
    if (!m_strBoneName.empty())
    {
        const MXSkeletalTransform object = GHTurretObjectTransform(*m_pPositionComponent);
        MXQuaternion rotation;
        float scale = 1.0f;
        m_pMeshComponent->GetSkeletonPose()->GetBoneWorldTransform(m_ulBoneID, origin, rotation, scale,
                                                                   object);
        origin.y = 0.0f;
    }
    MXVector3 d(0.0f, 0.0f, 0.0f);
    if (m_pMob)
    {
        MXVector3 aim;
        m_pMob->GetTargetPoint(aim);
        d = aim - origin;
    }
    else if (m_pStationaryTurret && m_pStationaryTurret->m_bAimAtTarget && m_pStationaryTurret->m_bActive)
    {
        d = m_pStationaryTurret->m_vTargetPosition - origin;
        d.z += 75.0f; // over the target's feet
    }
    const MXVector3 f = m_pPositionComponent->m_mRotation.GetRow(2) * -1.0f;
    float b = 0.0f;
    // A linked mob is aimed by m_fCompanionValue instead of by direction: 30 becomes 120 degrees.
    // b is in radians up to the conversion further down.
    if (m_pMob && m_pMob->m_bPlayerShotLinked)
        b = (m_pMob->m_fCompanionValue + 90.0f) * kTurretToRadians;
    else if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
        return;
    else
    {
        b = GHTurretAngleBetween(f, d);
        if (f.Cross(d).y < 0.0f)
            b = -b;
    }
    if (m_pStationaryTurret)
    {
        const float a = GHTurretAngleBetween(MXVector3(f.x, f.y, 1.0f), d) * kTurretToDegrees;
        // Here 0 points along +X and 90 along +Z, as for the shooter's shot angles. If f has no x
        // and y, a target along +X is 90 from the Z axis and gives -90 + 90 = 0, one along -X
        // gives 180, and one halfway between +X and -Z gives -135 + 90 = -45, turned into 315.
        b = (d.x > 0.0f ? -a : a) + 90.0f;
        if (b < 0.0f)
            b += 360.0f;
        // With 2 seconds for a full rotation and a dt of 0.1, one update turns 18 degrees at most.
        // A duration of 0 or less skips the limit, and the new angle is taken at once.
        if (m_fSecondsForFullRotation > 0.0f)
        {
            // The turn is folded by 180, not 360: past a half turn it goes the other way round.
            const float previous = m_pStationaryTurret->m_fFiringAngle;
            float g = b - previous;
            if (g < -360.0f)
                g += 360.0f;
            if (g > 360.0f)
                g -= 360.0f;
            bool negative = g < 0.0f;
            float h = g;
            if (h < -180.0f)
            {
                h += 180.0f;
                negative = !negative;
            }
            if (h > 180.0f)
            {
                h -= 180.0f;
                negative = !negative;
            }
            const float maxStep = dt / m_fSecondsForFullRotation * 360.0f;
            if (std::fabs(h) > maxStep)
                b = negative ? previous - maxStep : previous + maxStep;
        }
        m_pStationaryTurret->m_fFiringAngle = b;
    }
    else
        b *= kTurretToDegrees;
    ApplyAngle(b);
}

// Writes an angle in degrees into the turret's bone. In both branches r is the negative of
// m_fAppliedAngle, the value sent to peers. For a stationary turret with an angle of 90 on an
// actor rolled by 30, the firing angle becomes 60, m_fAppliedAngle -60 and r 60 degrees.
void GHActorComponent_AimTurret::ApplyAngle(float angle)
{
    MXSkeletonPose* pose = m_pMeshComponent ? m_pMeshComponent->GetSkeletonPose() : nullptr;
    const MXSkeleton* skeleton = pose ? pose->GetSkeleton() : nullptr;
    if (m_ulBoneID == kNoBone || !skeleton || skeleton->GetBoneCount() == 0 ||
        m_ulBoneID >= pose->GetBoneCount())
        return;
    m_fAppliedAngle = angle;
    float r = -angle * kTurretToRadians;
    if (m_pStationaryTurret)
    {
        m_pStationaryTurret->m_fFiringAngle = angle;
        if (m_pPositionComponent)
        {
            float yaw = 0.0f;
            float pitch = 0.0f;
            float roll = 0.0f;
            m_pPositionComponent->m_mRotation.GetYawPitchRoll(yaw, pitch, roll);
            // The bone turns with its actor, so the actor's own roll is taken off; otherwise it
            // would count twice.
            m_pStationaryTurret->m_fFiringAngle -= roll * kTurretToDegrees;
        }
        m_fAppliedAngle = -m_pStationaryTurret->m_fFiringAngle;
        r = m_pStationaryTurret->m_fFiringAngle * kTurretToRadians;
    }
    MXMatrix3x3 m;
    if (m_bYAxis)
        m.SetFromYawPitchRoll(r, 0.0f, 0.0f);
    else
        m.SetFromYawPitchRoll(0.0f, 0.0f, r);
    MXVector3 p;
    MXQuaternion modelRotation;
    float modelScale = 1.0f;
    pose->GetBoneTransform(m_ulBoneID, TRANSFORMSPACE_MODEL, p, modelRotation, modelScale);
    const MXSkeletonBone* bone = skeleton->GetBoneByIndex(m_ulBoneID);
    if (!bone)
        return;
    const MXVector4& bind = *bone->GetLocalOrientation();
    MXQuaternion turn;
    turn.SetFromMatrix3x3(m);
    // The turn is combined with the skeleton's own orientation for the bone, not with the current
    // pose, so it does not build up from one update to the next.
    const MXQuaternion q = MXQuaternion(bind.x, bind.y, bind.z, bind.w) * turn;
    const int32_t parentIndex = bone->GetParentIndex();
    // For a root bone model space and local space are the same, so the values can be written as
    // they are.
    if (parentIndex < 0 || static_cast<uint32_t>(parentIndex) >= pose->GetBoneCount())
    {
        pose->SetBoneTransform(m_ulBoneID, TRANSFORMSPACE_LOCAL, p, q, 1.0f);
        return;
    }
    // Keeps the bone's model-space place: its new local transform is taken relative to the parent's.
    MXRigidTransform parent;
    float parentScale = 1.0f;
    pose->GetBoneTransform(static_cast<uint32_t>(parentIndex), TRANSFORMSPACE_MODEL, parent.m_vPosition,
                           parent.m_qRotation, parentScale);
    // The parent has to be inverted before the two are combined, as that is what takes its
    // rotation and position out of the bone's model-space transform.
    MXInvertRigidTransform(parent);
    MXRigidTransform local{q, p};
    MXCombineRigidTransforms(local, parent, local);
    pose->SetBoneTransform(m_ulBoneID, TRANSFORMSPACE_LOCAL, local.m_vPosition, local.m_qRotation, 1.0f);
}

void GHActorComponent_AimTurret::WriteNetworkUpdate(tNetworkUpdate_ActorState& state)
{
    state.m_ulBoneID = m_ulBoneID;
    state.m_fAimTurretDegree = m_fAppliedAngle;
    state.m_bYAxis = m_bYAxis;
}

void GHActorComponent_AimTurret::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    m_ulBoneID = state.m_State.m_ulBoneID;
    // A peer's angle is applied to a bone: keep it a finite turn.
    m_fAppliedAngle =
        std::isfinite(state.m_State.m_fAimTurretDegree) ? state.m_State.m_fAimTurretDegree : 0.0f;
    m_bYAxis = state.m_State.m_bYAxis;
}

// --- Components without network state ----------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_DeleteOffscreen)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_DeleteOffscreen, declaration)
{
    using T = GHActorComponent_DeleteOffscreen;
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    MX_MEMBER(declaration, m_bUseOffScreenKill);
    MX_MEMBER(declaration, m_bUseTimerKill);
    MX_MEMBER(declaration, m_fTimer);
}

void GHActorComponent_DeleteOffscreen::Init(MXProjectData_Core_Raw_ActorComponent*,
                                            MXProjectData_Core_Raw_ActorEntry*,
                                            MXProjectData_Core_Raw_ActorPrefab*,
                                            MXProjectData_Core_Raw_MXObjectTransform*)
{
    if (!m_pActorEntry)
        return;
    if (!m_pMeshComponent)
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    if (!m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
}

void GHActorComponent_DeleteOffscreen::Update(float dt)
{
    constexpr uint32_t kSeenInView = 1;
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    if (!world)
        return;
    if (m_bUseOffScreenKill)
    {
        const MXProjectData_Core_Raw_EditorPawn* pawn =
            m_pMeshComponent ? m_pMeshComponent->GetPawn() : nullptr;
        // An actor without a mesh or pawn counts as out of view and is removed as well.
        if (!pawn || !(pawn->m_ulVisibility & kSeenInView))
            world->QueueActorDestruction(m_pActorEntry);
    }
    if (!m_bUseTimerKill)
        return;
    // The timer is not reset, so once it has run out the code below runs on each Update. For a
    // mob, the health test is then what stops further damage after its death.
    m_fTimer -= dt;
    if (m_fTimer > 0.0f)
        return;
    auto* mob = m_pActorEntry->GetActorCode<GHActorCode_GenericMob>();
    if (!mob)
    {
        world->QueueActorDestruction(m_pActorEntry);
        return;
    }
    // A mob dies through its own damage so that its death plays out; a dead one is left alone.
    auto* triggers = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (mob->m_fCurrentHealth <= 0.0f || !triggers)
        return;
    GHActorTrigger_TakeDamage_Payload damage;
    // The amount equals the health that is left. The payload lives on the stack, so handlers must
    // not keep its address past Fire.
    damage.m_fAmount = mob->m_fCurrentHealth;
    triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
}

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_AttractedToPlayer)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_AttractedToPlayer, declaration)
{
    using T = GHActorComponent_AttractedToPlayer;
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pTriggerShapeComponent, "m_pTriggerShapeComponent",
                       "MXActorComponent_TriggerShape");
    MX_MEMBER(declaration, m_eAttractionType);
    MX_MEMBER(declaration, m_fRadius);
    MX_MEMBER(declaration, m_fAcceleration);
    MX_MEMBER(declaration, m_fMaxSpeed);
}

// The return values are dropped: each call is there to have its type declared. GHAimTurretHelper
// is reflected but is no component, hence the other getter.
void GHDeclareActorComponentTypes()
{
    GHActorComponent_AmbientAudioRegion::GetStaticType();
    GHActorComponent_MusicAudioRegion::GetStaticType();
    GHActorComponent_Trail::GetStaticType();
    GHActorComponent_HealthBar::GetStaticType();
    GHActorComponent_BodyShield::GetStaticType();
    GHActorComponent_ElementalArc::GetStaticType();
    GHActorComponent_AimTurret::GetStaticType();
    GHActorComponent_DeleteOffscreen::GetStaticType();
    GHActorComponent_AttractedToPlayer::GetStaticType();
    GHAimTurretHelper::GetReflectedDataType();
}
