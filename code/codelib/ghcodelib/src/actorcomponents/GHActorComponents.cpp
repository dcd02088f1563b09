#include "actorcomponents/GHActorComponents.h"

#include "Foundation/MXError.h"
#include "Geometry/MXHalfFloat.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Rendering/MXTrails.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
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

float GHWrapTurretAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    angle = std::fmod(angle + 180.0f, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    return angle - 180.0f;
}
} // namespace

void MXEnumDeclaration<eAttractedToPlayer_Type>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, {"Standard", "Unique"});
}

void MXEnumDeclaration<eGHAimTurretHelperState>::Declare(MXEnumConverterBase& table)
{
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

GHActorComponent_Trail::~GHActorComponent_Trail()
{
    RemoveTrail();
    for (GHProjectData_TrailInfo* info : m_apTrailTemplate)
        delete info;
}

tGHRibbonQuad GHActorComponent_Trail::ComputeQuad(const MXVector3& a, const MXVector3& b, float width,
                                                  float spacing)
{
    const MXVector3 d = a - b;
    const float length = d.Length();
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

void GHActorComponent_Trail::RemoveTrail()
{
    if (!m_pTrailEffect)
        return;
    if (MXTrailManager* trails = GHTrailManagerOfActor(m_pActorEntry))
        trails->RemoveTrailEffect(m_pTrailEffect);
    m_pTrailEffect = nullptr;
}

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
        if (m_pTrailInfo->CanDraw())
            m_pTrailEffect = trails->CreateTrailEffect(-1.0f, -1.0f, FLT_MAX, m_pTrailInfo->m_pLinkTexture,
                                                       m_pTrailInfo->m_pLinkShader, false);
        if (!m_pTrailEffect)
            return;
    }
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

bool GHAimTurretHelper::IsInRange(float angle) const
{
    const float low = GHWrapTurretAngle(m_fMinAngle);
    const float high = GHWrapTurretAngle(m_fMaxAngle);
    return low <= high ? angle >= low && angle <= high : angle >= low || angle <= high;
}

float GHAimTurretHelper::LimitToRange(float angle) const
{
    angle = GHWrapTurretAngle(angle);
    if (IsInRange(angle))
        return angle;
    const float low = GHWrapTurretAngle(m_fMinAngle);
    const float high = GHWrapTurretAngle(m_fMaxAngle);
    // Outside the range: the end on the angle's side. A wrapped range leaves out (high, low), so the
    // sides swap there.
    const float middle = (low + high) * 0.5f;
    if (low <= high)
        return angle < middle ? low : high;
    return angle < middle ? high : low;
}

void GHAimTurretHelper::SetRequestedAngle(float angle)
{
    m_fRequestedAngle = angle;
    m_fAngleTarget = LimitToRange(angle);
}

void GHAimTurretHelper::AssignTarget(float duration)
{
    m_fInterpoleDuration = duration;
    if (m_eState == AIMTURRETHELPER_NONE || m_eState == AIMTURRETHELPER_INTERPOLE_TO_DEFAULT)
        m_eState = AIMTURRETHELPER_INTERPOLE_TO_TARGET;
    m_fCurrentInterpoleTime = 0.0f;
}

void GHAimTurretHelper::ReleaseTarget(float duration)
{
    m_fInterpoleDuration = duration;
    if (m_eState == AIMTURRETHELPER_FOLLOW_TARGET || m_eState == AIMTURRETHELPER_INTERPOLE_TO_TARGET)
        m_eState = AIMTURRETHELPER_INTERPOLE_TO_DEFAULT;
    m_fCurrentInterpoleTime = 0.0f;
}

namespace
{
// The signed turn from `from` to `to` that stays inside the helper's range: through 180 when the range
// wraps there and the two lie on either side of the gap.
float GHTurnWithinRange(const GHAimTurretHelper& helper, float from, float to)
{
    const float low = GHWrapTurretAngle(helper.m_fMinAngle);
    const float high = GHWrapTurretAngle(helper.m_fMaxAngle);
    float turn = to - from;
    if (low > high)
    {
        if (from >= low && to <= high)
            turn += 360.0f;
        else if (from <= high && to >= low)
            turn -= 360.0f;
    }
    return turn;
}

// Covers the part of the remaining turn that this step takes of the remaining time; true at the end.
bool GHInterpoleTurret(GHAimTurretHelper& helper, float goal, float dt)
{
    const float remainingTime = helper.m_fInterpoleDuration - helper.m_fCurrentInterpoleTime;
    helper.m_fAngleGradient = GHTurnWithinRange(helper, helper.m_fCurrentAngle, goal);
    if (remainingTime <= 0.0f || dt >= remainingTime)
    {
        helper.m_fCurrentAngle = goal;
        helper.m_fCurrentInterpoleTime = std::max(helper.m_fInterpoleDuration, 0.0f);
        return true;
    }
    helper.m_fCurrentAngle += helper.m_fAngleGradient * (dt / remainingTime);
    helper.m_fCurrentInterpoleTime += dt;
    return false;
}
} // namespace

void GHAimTurretHelper::Step(float dt)
{
    switch (m_eState)
    {
    case AIMTURRETHELPER_FOLLOW_TARGET:
    {
        m_fAngleGradient = GHTurnWithinRange(*this, m_fCurrentAngle, m_fAngleTarget);
        const float limit = m_fMaxVelocity * dt;
        m_fCurrentAngle += std::clamp(m_fAngleGradient, -limit, limit);
        break;
    }
    case AIMTURRETHELPER_INTERPOLE_TO_TARGET:
        if (GHInterpoleTurret(*this, m_fAngleTarget, dt))
            m_eState = AIMTURRETHELPER_FOLLOW_TARGET;
        break;
    case AIMTURRETHELPER_INTERPOLE_TO_DEFAULT:
        m_fDefaultAngle = LimitToRange(m_fDefaultAngle);
        if (GHInterpoleTurret(*this, m_fDefaultAngle, dt))
            m_eState = AIMTURRETHELPER_NONE;
        break;
    default:
        break;
    }
    m_fCurrentAngle = GHWrapTurretAngle(m_fCurrentAngle);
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
    GHDeclareActorLink(declaration, &T::m_pBoss, "m_pBoss", "GHActorCode_GenericBoss");
    GHDeclareActorLink(declaration, &T::m_pMob, "m_pMob", "GHActorCode_GenericMob");
    GHDeclareActorLink(declaration, &T::m_pStationaryTurret, "m_pStationaryTurret",
                       "GHActorCode_StationaryTurret");
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_strBoneName);
    MX_MEMBER(declaration, m_bYAxis);
    MX_MEMBER(declaration, m_fSecondsForFullRotation);
    MX_MEMBER(declaration, m_bActivated);
    MX_MEMBER(declaration, m_fMinFireAngle).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_fMaxFireAngle).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_fPreAttackTime).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_fPostAttackTime).With<MXAttribute_CategoryName>("Boss Only");
    MX_MEMBER(declaration, m_fAngularVelocity).With<MXAttribute_CategoryName>("Boss Only");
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
        if (!pawn || !(pawn->m_ulVisibility & kSeenInView))
            world->QueueActorDestruction(m_pActorEntry);
    }
    if (!m_bUseTimerKill)
        return;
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
