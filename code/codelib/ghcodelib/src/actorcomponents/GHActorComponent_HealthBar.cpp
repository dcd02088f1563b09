/*
 * Puts health bars for enemies and their body shields on the dynamic displays and carries their
 * state over the network. Health comes from the mob or boss code where there is one, otherwise
 * from the component's own fields, which the network reads fill. Update decides from damage, life
 * and view whether a bar is shown, moved or hidden, while ReadNetworkUpdate takes that decision
 * from the received state. Both go through Show, UpdatePosition and Hide, with m_bShown recording
 * whether the bars exist. The shield has its own bar under a second id, handled alongside the main
 * one.
 */
#include "Foundation/MXError.h"
#include "Geometry/MXHalfFloat.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHHealthBarReplication.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "projectdata/GHMobComponents.h"
#include "session/GHGameSession.h"
#include "world/MXWorldNetworkRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// These are compared with eKillCategory values cast to uint32_t, so they have to keep that enum's
// numbering.
constexpr uint32_t kGoblin = 1;
constexpr uint32_t kOrk = 2;
constexpr uint32_t kBalloon = 3;
constexpr uint32_t kBoss = 4;
constexpr uint32_t kShroud = 11;
constexpr uint32_t kGoblinWalker = 20;
constexpr uint32_t kFirstBattleGate = 42;
constexpr uint32_t kLastBattleGate = 46;
constexpr uint32_t kClassless = 47;
// The frustum check marks a pawn it found inside the view last frame with this bit.
constexpr uint32_t kSeenInView = 1;

// The bars live on the dynamic displays, and only while the session runs its HUD.
GHInterfaceCode_DynamicDisplays* BarScreen()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || !session->GetHUD())
        return nullptr;
    return GHInterfaceDynamicDisplays::GetActiveScreen();
}

void ScreenPosition(const MXVector3& anchor, bool pinned, uint32_t& x, uint32_t& y)
{
    x = 0;
    y = 0;
    // A failed projection ends at 0, 0 like a pinned bar, whatever the call left in x and y.
    if (pinned || !GHInterfaceCode_DynamicDisplays::ProjectToHud(anchor, x, y))
        x = y = 0;
}

// Health goes to the movie as an unsigned whole number: below 0 (a broken shield, an overkilled stage) is 0.
uint32_t WholeValue(float value)
{
    // Fractions are cut off, so 12.9 shows as 12 and 0.7 as 0. NaN and infinity give 0 as well.
    return value > 0.0f && std::isfinite(value) ? static_cast<uint32_t>(value) : 0u;
}
} // namespace

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_HealthBar)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_HealthBar, declaration)
{
    using T = GHActorComponent_HealthBar;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pGenericMobCode, "m_pGenericMobCode", "GHActorCode_GenericMob");
    GHDeclareActorLink(declaration, &T::m_pGenericBossCode, "m_pGenericBossCode", "GHActorCode_GenericBoss");
    MX_MEMBER(declaration, m_vOffset);
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_eGenericMobKillCategory);
}

GHActorComponent_HealthBar::~GHActorComponent_HealthBar()
{
    // The bars are held by the screen and not by this component, so they have to be taken down
    // here.
    Hide();
}

void GHActorComponent_HealthBar::Init(MXProjectData_Core_Raw_ActorComponent*,
                                      MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                      MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Prefabs may leave the links to their siblings out.
    if (m_pActorEntry)
    {
        if (!m_pPositionComponent)
            m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        if (!m_pMeshComponent)
            m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    }
    ReadHealthSource();
}

void GHActorComponent_HealthBar::ReadHealthSource()
{
    // With neither mob nor boss code the getters return these same fields, so the assignments
    // change nothing.
    m_fMaximumHealth = GetMaximumHealth();
    m_fCurrentHealth = GetCurrentHealth();
    // Mob code is asked first and boss code second; with neither, the category from the prefab or
    // the network stays.
    if (m_pGenericMobCode && m_pGenericMobCode->m_pBody)
        m_eGenericMobKillCategory = static_cast<eKillCategory>(
            GetBaseKillCategory(static_cast<uint32_t>(m_pGenericMobCode->m_pBody->m_eKillCategory)));
    else if (m_pGenericBossCode && m_pGenericBossCode->m_pBody)
        m_eGenericMobKillCategory = static_cast<eKillCategory>(
            GetBaseKillCategory(static_cast<uint32_t>(m_pGenericBossCode->m_pBody->m_eKillCategory)));
}

float GHActorComponent_HealthBar::GetMaximumHealth() const
{
    if (m_pGenericMobCode && m_pGenericMobCode->m_pBody)
    {
        const GHMobComponent_Body& body = *m_pGenericMobCode->m_pBody;
        // The body's health counts per stage: 3 stages of 100 make a maximum of 300.
        return static_cast<float>(body.m_ulNumHealthStages) * body.m_fHealth;
    }
    if (m_pGenericBossCode && m_pGenericBossCode->m_pBody)
    {
        const GHMobComponent_Body& body = *m_pGenericBossCode->m_pBody;
        return static_cast<float>(body.m_ulNumHealthStages) * body.m_fHealth;
    }
    return m_fMaximumHealth;
}

float GHActorComponent_HealthBar::GetCurrentHealth() const
{
    if (m_pGenericMobCode && m_pGenericMobCode->m_pBody)
    {
        // The running stage is left out of the full ones because its remainder is added
        // separately: 3 stages of 100 with 40 left in the current one give 2 * 100 + 40 = 240. The
        // floor of 0 covers a mob with no stages left.
        const float stagesLeft = static_cast<float>(std::max(m_pGenericMobCode->m_iHealthStages - 1, 0));
        return stagesLeft * m_pGenericMobCode->m_pBody->m_fHealth + m_pGenericMobCode->m_fCurrentHealth;
    }
    if (m_pGenericBossCode && m_pGenericBossCode->m_pBody)
    {
        const GHActorCode_GenericBoss& boss = *m_pGenericBossCode;
        // This stage count is tested before the subtraction, since 0 - 1 on an unsigned value
        // would wrap to a huge number.
        const float stagesLeft =
            static_cast<float>(boss.m_ulHealthStages > 0 ? boss.m_ulHealthStages - 1 : 0);
        return stagesLeft * boss.m_pBody->m_fHealth + boss.m_fHealth;
    }
    return m_fCurrentHealth;
}

void GHActorComponent_HealthBar::Update(float)
{
    m_fCurrentHealth = GetCurrentHealth();
    // Looks at the current stage alone, not the sum over the stages, so a mob at 0 counts as dead
    // here even with stages left. An actor without mob or boss code counts as alive.
    const bool alive = (!m_pGenericMobCode || m_pGenericMobCode->m_fCurrentHealth > 0.0f) &&
                       (!m_pGenericBossCode || m_pGenericBossCode->m_fHealth > 0.0f);
    // An undamaged enemy never gets a bar.
    if (!m_bShown && !(m_fMaximumHealth > m_fCurrentHealth))
    {
        Hide();
        return;
    }
    const MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshComponent ? m_pMeshComponent->GetPawn() : nullptr;
    // Leaving the view removes the bar instead of parking it, and Show builds it again when the
    // pawn is back in view. A bar that is already up stays even if the enemy heals to full.
    if (alive && pawn && (pawn->m_ulVisibility & kSeenInView))
    {
        if (m_bShown)
            UpdatePosition();
        else
            Show();
        return;
    }
    Hide();
}

// Bosses and the battle gates 42 to 46 don't have their main bar follow them: ScreenPosition gives
// it 0, 0. The same test selects the "boss" class in HealthClass.
bool GHActorComponent_HealthBar::IsPinned() const
{
    const auto category = static_cast<uint32_t>(m_eGenericMobKillCategory);
    return category == kBoss || (category >= kFirstBattleGate && category <= kLastBattleGate);
}

void GHActorComponent_HealthBar::HealthClass(std::string& out) const
{
    const auto category = static_cast<uint32_t>(m_eGenericMobKillCategory);
    out.clear();
    if (category == kGoblin)
    {
        // The stored category is already folded to its base, so the raw one is read from the body
        // to tell a walker from a plain goblin. Without mob code the body is null and the result
        // is "fodder".
        const GHMobComponent_Body* body = m_pGenericMobCode ? m_pGenericMobCode->m_pBody : nullptr;
        out = body && static_cast<uint32_t>(body->m_eKillCategory) == kGoblinWalker ? "grunt" : "fodder";
    }
    else if (category == kOrk || category == kBalloon || category == kShroud || category == kGoblinWalker)
        out = "grunt";
    else if (IsPinned())
        out = "boss";
    else if (category != kClassless)
    {
        // kClassless doesn't come here: it leaves the class string empty without a warning.
        MXWarning("unsupported geneic kill category: %d", static_cast<int>(category));
        out = "fodder";
    }
}

// Fails just when there is no position component; a missing trigger shape merely leaves the anchor
// at the actor's position plus the offset.
bool GHActorComponent_HealthBar::Anchor(MXVector3& anchor) const
{
    if (!m_pPositionComponent)
        return false;
    const MXActorComponent_Object3D& transform = *m_pPositionComponent;
    anchor = transform.m_vPosition;
    // The top centre of the trigger box.
    if (const auto* shape =
            m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>() : nullptr)
    {
        const MXAABB& box = shape->m_vTriggerBox;
        // One factor stands for the three axes: a scale of (1, 1, 4) counts as 2.
        const float scale = (transform.m_vScale.x + transform.m_vScale.y + transform.m_vScale.z) / 3.0f;
        const MXVector3 centre = (box.m_vMin + box.m_vMax) * 0.5f;
        // The box centre turns with the actor, but the half height below is added along world z.
        // Unrotated at scale 1, a box from z 0 to 2 gives 1 + 1 = 2 above the position.
        anchor += (centre * transform.m_mRotation) * scale;
        anchor.z += (box.m_vMax.z - box.m_vMin.z) * 0.5f * scale;
    }
    // Added last, so the offset is neither rotated nor scaled.
    anchor += m_vOffset;
    return true;
}

// Reads m_pPositionComponent without a check, so call it after Anchor has succeeded, as Show and
// UpdatePosition do. It returns false for an actor without a shield, which is how callers know to
// skip the second bar.
bool GHActorComponent_HealthBar::ShieldAnchor(const MXVector3& anchor, MXVector3& shield) const
{
    const auto* body = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_BodyShield>() : nullptr;
    if (!body)
        return false;
    // Mirrored when the actor faces left.
    const float side = m_pPositionComponent->m_mRotation.GetRow(0).x < 0.0f ? -1.0f : 1.0f;
    shield = anchor;
    // The offset's x points away from the side the actor faces or towards it, depending on its
    // sign, and flips with the facing; y takes no part.
    shield.x += side * body->m_vHealthBarOffset.x;
    shield.z += body->m_vHealthBarOffset.z;
    return true;
}

// The id is the network id plus an offset, written in decimal: 0 for the main bar, kShieldIdOffset
// for the shield. Needs a non-null m_pActorEntry, which callers check first. Creating, updating
// and removing a bar must use the same offset to reach the same one.
std::string GHActorComponent_HealthBar::BarId(uint32_t offset) const
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(m_pActorEntry->m_usNetworkId + offset));
    return text;
}

// Sets m_bShown at the very end, so a call that finds no session, HUD or anchor leaves it false
// and a later Update or network read tries again.
void GHActorComponent_HealthBar::Show()
{
    MXVector3 anchor;
    if (m_bShown || !m_pActorEntry || !Anchor(anchor))
        return;
    GHInterfaceCode_DynamicDisplays* screen = BarScreen();
    if (!screen)
        return;
    uint32_t x = 0;
    uint32_t y = 0;
    ScreenPosition(anchor, IsPinned(), x, y);
    std::string barClass;
    HealthClass(barClass);
    const std::string id = BarId(0);
    screen->CreateEnemyHealthBar(id, x, y, 1.0f, barClass.c_str(), WholeValue(m_fMaximumHealth), m_strName);
    screen->UpdateEnemyHealthBarValue(id, WholeValue(m_fCurrentHealth));
    MXVector3 shieldAnchor;
    if (ShieldAnchor(anchor, shieldAnchor))
    {
        // ShieldAnchor returned true, so the component exists and needs no check.
        const auto* shield = m_pActorEntry->GetComponent<GHActorComponent_BodyShield>();
        ScreenPosition(shieldAnchor, false, x, y);
        const std::string shieldId = BarId(kShieldIdOffset);
        // The shield keeps no separate maximum, so its health at this moment becomes the full
        // length of its bar.
        screen->CreateEnemyHealthBar(shieldId, x, y, 1.0f, "grunt", WholeValue(shield->m_fHealth), m_strName);
        screen->UpdateEnemyHealthBarValue(shieldId, WholeValue(shield->m_fHealth));
    }
    m_bShown = true;
}

// Sends m_fCurrentHealth as it stands, so callers bring that field up to date first, as
// ApplyDamage and ReadNetworkUpdate do.
void GHActorComponent_HealthBar::UpdateValue()
{
    if (!m_bShown)
        Show();
    GHInterfaceCode_DynamicDisplays* screen = BarScreen();
    if (!screen || !m_pActorEntry)
        return;
    screen->UpdateEnemyHealthBarValue(BarId(0), WholeValue(m_fCurrentHealth));
    if (const auto* shield = m_pActorEntry->GetComponent<GHActorComponent_BodyShield>())
        screen->UpdateEnemyHealthBarValue(BarId(kShieldIdOffset), WholeValue(shield->m_fHealth));
}

void GHActorComponent_HealthBar::UpdatePosition()
{
    GHInterfaceCode_DynamicDisplays* screen = m_bShown ? BarScreen() : nullptr;
    MXVector3 anchor;
    if (!screen || !m_pActorEntry || !Anchor(anchor))
        return;
    uint32_t x = 0;
    uint32_t y = 0;
    ScreenPosition(anchor, IsPinned(), x, y);
    screen->UpdateEnemyHealthBarPosition(BarId(0), x, y, 1.0f);
    MXVector3 shieldAnchor;
    if (ShieldAnchor(anchor, shieldAnchor))
    {
        ScreenPosition(shieldAnchor, false, x, y);
        screen->UpdateEnemyHealthBarPosition(BarId(kShieldIdOffset), x, y, 1.0f);
    }
}

void GHActorComponent_HealthBar::Hide()
{
    if (!m_bShown || !m_pActorEntry)
        return;
    // Asks for the screen directly rather than through BarScreen, so the bars can still be removed
    // when the session or its HUD is gone.
    if (GHInterfaceCode_DynamicDisplays* screen = GHInterfaceDynamicDisplays::GetActiveScreen())
    {
        screen->RemoveEnemyHealthBar(BarId(0));
        if (m_pActorEntry->GetComponent<GHActorComponent_BodyShield>())
            screen->RemoveEnemyHealthBar(BarId(kShieldIdOffset));
    }
    // Cleared even without a screen, so that a later Show starts afresh.
    m_bShown = false;
}

void GHActorComponent_HealthBar::ShowOrUpdate()
{
    if (!m_bShown)
    {
        Show();
        return;
    }
    m_fCurrentHealth = GetCurrentHealth();
    UpdateValue();
}

void GHActorComponent_HealthBar::WriteNetworkBuild(tNetworkBuild_ActorState& state)
{
    // A half float holds whole numbers exactly up to 2048; larger maxima may arrive slightly
    // rounded.
    state.m_usHealthbarMaximumHealth = MXConvertFloatToHalf(GetMaximumHealth());
    // The category travels in one byte, so it is clamped to 0..255 rather than left to wrap.
    state.m_ucHealthbarGenericMobKillCategory = static_cast<uint8_t>(
        std::clamp<int32_t>(m_eGenericMobKillCategory, 0, static_cast<int32_t>(UINT8_MAX)));
    state.m_strUIBossName = m_strName;
}

void GHActorComponent_HealthBar::ReadNetworkBuild(const tNetworkBuild_ActorState& state)
{
    if (m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    // On an actor without mob or boss code this field is what GetMaximumHealth returns, and
    // ReadNetworkUpdate needs it to unpack the health.
    m_fMaximumHealth = MXConvertHalfToFloat(state.m_usHealthbarMaximumHealth);
    m_eGenericMobKillCategory = static_cast<eKillCategory>(
        GHFoldHealthBarKillCategory(state.m_ucHealthbarGenericMobKillCategory, true));
    m_strName = state.m_strUIBossName;
}

void GHActorComponent_HealthBar::WriteNetworkUpdate(tNetworkUpdate_ActorState& state)
{
    // Health and the shown flag share one byte, so the receiver gets a coarse health value.
    state.m_ucHealthbarPackedData = GHPackHealthBarState(GetCurrentHealth(), GetMaximumHealth(), m_bShown);
}

void GHActorComponent_HealthBar::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    const uint8_t packed = state.m_State.m_ucHealthbarPackedData;
    const float value = GHUnpackHealthBarHealth(packed, m_fMaximumHealth);
    const bool shown = GHIsHealthBarShown(packed);
    if (shown != m_bShown)
    {
        // Set before Show, which sends this field to the new bar. If Show fails, m_bShown still
        // differs from the received flag and the next update tries again.
        m_fCurrentHealth = value;
        if (shown)
            Show();
        else
            Hide();
    }
    else if (m_bShown)
        UpdatePosition();
    // Right after a successful Show the two values are equal, so the movie isn't called twice; the
    // same holds while the health stands still.
    if (m_bShown && std::fabs(m_fCurrentHealth - value) > 1.1920929e-7f)
    {
        m_fCurrentHealth = value;
        UpdateValue();
    }
}

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_BodyShield)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_BodyShield, declaration)
{
    using T = GHActorComponent_BodyShield;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pPosition, "m_pPosition", "MXActorComponent_Object3D");
    MX_MEMBER(declaration, m_bShieldFront);
    MX_MEMBER(declaration, m_fFrontPercent);
    MX_MEMBER(declaration, m_vHealthBarOffset);
    MX_MEMBER(declaration, m_fHealth);
}

// Returns true while the shield still holds. Health may drop below 0, which the bar displays as 0.
// A hit on the shield brings the bars up even if the enemy itself is undamaged, because Show is
// called without the damage test in Update.
bool GHActorComponent_BodyShield::ApplyDamage(float amount)
{
    m_fHealth -= amount;
    if (auto* bar = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_HealthBar>() : nullptr)
    {
        if (bar->IsShown())
        {
            bar->m_fCurrentHealth = bar->GetCurrentHealth();
            bar->UpdateValue();
        }
        else
            bar->Show();
    }
    return m_fHealth > 0.0f;
}

void GHActorComponent_BodyShield::WriteNetworkBuild(tNetworkBuild_ActorState& state)
{
    // The offset is sent once with the build state, while the health goes out with the updates.
    state.m_usBodyShieldBarOffsetX = MXConvertFloatToHalf(m_vHealthBarOffset.x);
    state.m_usBodyShieldBarOffsetY = MXConvertFloatToHalf(m_vHealthBarOffset.y);
    state.m_usBodyShieldBarOffsetZ = MXConvertFloatToHalf(m_vHealthBarOffset.z);
}

void GHActorComponent_BodyShield::ReadNetworkBuild(const tNetworkBuild_ActorState& state)
{
    m_vHealthBarOffset = {MXConvertHalfToFloat(state.m_usBodyShieldBarOffsetX),
                          MXConvertHalfToFloat(state.m_usBodyShieldBarOffsetY),
                          MXConvertHalfToFloat(state.m_usBodyShieldBarOffsetZ)};
}

void GHActorComponent_BodyShield::WriteNetworkUpdate(tNetworkUpdate_ActorState& state)
{
    state.m_ucBodyShieldHealthPacked = MXConvertFloatToHalf(m_fHealth);
}

void GHActorComponent_BodyShield::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    m_fHealth = MXConvertHalfToFloat(state.m_State.m_ucBodyShieldHealthPacked);
}
