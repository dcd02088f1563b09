/*
 * Describes shot patterns and their elements to the reflection system and works out the angle at
 * which an element fires. GetShotAngle takes an element's own angle, flips its sign when
 * IsMirrored finds the aim between 90 and 270 degrees, and then adds the aim for elements that
 * shoot in local space. A pattern owns its elements and both lists of effect bank references,
 * while projectiles and the override prefab are cross references that its destructor leaves alone.
 */
#include "projectdata/GHShotPattern.h"

#include <cmath>
#include <iterator>

namespace
{
// Names are matched to eGHVibration by position, so their order must follow the enum. The
// assertion below catches a differing count, not two swapped names.
constexpr const char* kGHVibrationNames[] = {"Hero_Hurt",           "Hero_LoseArmor",    "Hero_Shoot",
                                             "Hero_Dash_HitObject", "Hero_Dash_HitWall", "Hero_ArcPull",
                                             "Hero_Pickup",         "Hero_RestoreArmor"};
static_assert(std::size(kGHVibrationNames) == GH_VIBRATION_COUNT);

// Shared by the normal and the override projectile so that both get the same editor and
// cross-reference attributes.
void GHShotPatternDeclareProjectile(
    MXReflectedTypeDeclaration<GHProjectData_ShotPattern_Element>& declaration,
    GHProjectData_Projectile* GHProjectData_ShotPattern_Element::*member, const char* name)
{
    declaration.Pointer(member, name, GHTypeByName("GHProjectData_Projectile"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}
} // namespace

void MXEnumDeclaration<eGHVibration>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHVibrationNames);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ShotPattern_Element, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fProjAngle);
    MX_MEMBER(declaration, m_fFireDelay);
    MX_MEMBER(declaration, m_fFireDelayOverride);
    MX_MEMBER(declaration, m_fSalvoDelay);
    GHShotPatternDeclareProjectile(declaration, &GHProjectData_ShotPattern_Element::m_pProjectile,
                                   "m_pProjectile");
    GHShotPatternDeclareProjectile(declaration, &GHProjectData_ShotPattern_Element::m_pProjectileOverride,
                                   "m_pProjectileOverride");
    MX_MEMBER(declaration, m_bShootInLocalSpace);
}

GHProjectData_ShotPattern::~GHProjectData_ShotPattern()
{
    for (GHProjectData_ShotPattern_Element* element : m_apElements)
        delete element;
    // The elements are deleted directly, the bank references through GHDestroyOwned, which is
    // given their type by name.
    for (MXProjectData_Core_Raw_EffectBank_Ref*& bank : m_apEffectBanks)
        GHDestroyOwned(bank, "MXProjectData_Core_Raw_EffectBank_Ref");
    for (MXProjectData_Core_Raw_EffectBank_Ref*& bank : m_apEffectBanksOverride)
        GHDestroyOwned(bank, "MXProjectData_Core_Raw_EffectBank_Ref");
}

bool GHProjectData_ShotPattern::IsMirrored(float aimAngleDegrees) const
{
    // fmod keeps the sign of its input, so a negative remainder is moved up by a full turn: -100
    // becomes 260 and can count as mirrored, and 460 becomes 100.
    float angle = std::fmod(aimAngleDegrees, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    // Both limits are excluded, so an aim of exactly 90 or 270 degrees keeps the unmirrored
    // pattern.
    return m_bMirroring && angle > 90.0f && angle < 270.0f;
}

float GHProjectData_ShotPattern::GetShotAngle(const GHProjectData_ShotPattern_Element& element,
                                              float aimAngleDegrees) const
{
    // With mirroring on, an element at 10 degrees and an aim of 180 gives -10, then 170 in local
    // space; an aim of 0 gives 10. Without local space the aim only decides the sign.
    const float angle = IsMirrored(aimAngleDegrees) ? -element.m_fProjAngle : element.m_fProjAngle;
    return element.m_bShootInLocalSpace ? angle + aimAngleDegrees : angle;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ShotPattern, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_shotpattern");
    declaration.XRefKeys("Shot Pattern: %s");
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_apElements);
    MXReflectedDataType* bank = GHTypeByName("MXProjectData_Core_Raw_EffectBank_Ref");
    declaration.PointerArray(&GHProjectData_ShotPattern::m_apEffectBanks, "m_apEffectBanks", bank);
    declaration.PointerArray(&GHProjectData_ShotPattern::m_apEffectBanksOverride, "m_apEffectBanksOverride",
                             bank);
    MX_MEMBER(declaration, m_bRandom);
    MX_MEMBER(declaration, m_bIsSalvo);
    MX_MEMBER(declaration, m_fRecoilPower);
    MX_MEMBER(declaration, m_bMirroring);
    MX_MEMBER(declaration, m_bRestartFireEffectWithShot)
        .With<MXAttribute_DisplayName>("m_bRestartFireEffectWithShot")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("Indicates if the shotpattern fire effect is restarted when the shot "
                                       "pattern shoots a projectile.");
    MX_MEMBER(declaration, m_eVibrationEffect);
    declaration
        .Pointer(&GHProjectData_ShotPattern::m_pOverrideProjectilePrefab, "m_pOverrideProjectilePrefab",
                 GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_CategoryName>("Overrides");
    MX_MEMBER(declaration, m_strOverrideBone).With<MXAttribute_CategoryName>("Overrides");
}
