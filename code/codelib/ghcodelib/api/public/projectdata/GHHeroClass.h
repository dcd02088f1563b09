// Playable hero classes as the hero-class resource stores them: starting equipment by item template,
// free upgrades, abilities, stat multipliers and the class's overrides of the player actor. The hero and
// the run data read them; a peer names a class by reference.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipment.h"

#include <string>

class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_RenderShapeMesh;
class GHEquipmentAttribute;
class GHProjectData_MetaUpgrade;
class GHProjectData_ShotPattern;

enum eQVNCooldownAbility : int32_t
{
    COOLDOWNABILITY_NONE = 0,
    COOLDOWNABILITY_HARPOON_SHOT = 1,
    COOLDOWNABILITY_HARPOON_BUZZSAW = 2,
    COOLDOWNABILITY_RAGE = 3,
    COOLDOWNABILITY_HERO_CUSTOM = 4,
    COOLDOWNABILITY_COUNT = 5,
};
template <> struct MXEnumDeclaration<eQVNCooldownAbility>
{
    static constexpr int32_t kCount = COOLDOWNABILITY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eQVNSpawnAbility : int32_t
{
    SPAWNABILITY_NONE = 0,
    SPAWNABILITY_TANK = 1,
    SPAWNABILITY_BUZZSAW = 2,
    SPAWNABILITY_BOUNCY = 3,
    SPAWNABILITY_COUNT = 4,
};
template <> struct MXEnumDeclaration<eQVNSpawnAbility>
{
    static constexpr int32_t kCount = SPAWNABILITY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eQVNDefenseAbility : int32_t
{
    DEFENSEABILITY_NONE = 0,
    DEFENSEABILITY_DEFLECT = 1,
    DEFENSEABILITY_COUNT = 2,
};
template <> struct MXEnumDeclaration<eQVNDefenseAbility>
{
    static constexpr int32_t kCount = DEFENSEABILITY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

struct GHProjectData_HeroClass_UpgradeSlot
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_HeroClass_UpgradeSlot)
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr; // not owned; null grants nothing
};

struct GHProjectData_ItemTemplateRef
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ItemTemplateRef)
    GHProjectData_ItemTemplateRef() = default;
    // "From Item Template": the reference holds the template the context offered.
    explicit GHProjectData_ItemTemplateRef(const MXReflectedObjCtorContext& context);

    GHEquipmentItemTemplate* m_pTemplate = nullptr; // not owned; null is skipped

    // "Ref: <template name>", or the type's name without a template.
    static void GetDisplayName(std::string& out, const MXReflectedDataType* type, const void* object);
};

struct GHProjectData_OverridePlayerEquipment
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_OverridePlayerEquipment)
    eGHItemType m_eType = ITEMTYPE_ARMOR_3_CHESTPLATE;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pRenderMeshShape = nullptr; // not owned
};

struct GHProjectData_OverridePlayer
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_OverridePlayer)
    GHProjectData_OverridePlayer() = default;
    GHProjectData_OverridePlayer(const GHProjectData_OverridePlayer&) = delete;
    GHProjectData_OverridePlayer& operator=(const GHProjectData_OverridePlayer&) = delete;
    ~GHProjectData_OverridePlayer();

    MXProjectData_Core_Raw_RenderShapeMesh* m_pDefaultEditorShape = nullptr; // not owned; null keeps the mesh
    std::string m_strAnimationPrefixText;
    std::string m_strAnimationPostfixText;
    float m_fUniformWeaponScale = 1.0f;
    MXArray<GHProjectData_OverridePlayerEquipment*> m_apEquipment; // owned

    // The replacement mesh for an item type: the first entry of that type, else null.
    MXProjectData_Core_Raw_RenderShapeMesh* FindEquipmentMesh(eGHItemType type) const;
};

class GHProjectData_HeroClass : public MXXRefObject<GHProjectData_HeroClass>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_HeroClass)
    GHProjectData_HeroClass() = default;
    GHProjectData_HeroClass(const GHProjectData_HeroClass&) = delete;
    GHProjectData_HeroClass& operator=(const GHProjectData_HeroClass&) = delete;
    virtual ~GHProjectData_HeroClass();

    std::string m_strName;
    std::string m_strDescription;
    std::string m_strUpgradeInfo;
    eQVNCooldownAbility m_eCooldownAbility = COOLDOWNABILITY_NONE;
    eQVNSpawnAbility m_eSpawnAbility = SPAWNABILITY_NONE; // carried, read by nothing
    eQVNDefenseAbility m_eDefenseAbility = DEFENSEABILITY_NONE;
    // Class data always sets them when the ability is "hero custom".
    float m_fHeroCustomShotActivation = 0.0f;
    float m_fHeroCustomShotDuration = 0.0f;
    GHProjectData_ShotPattern* m_pHeroCustomShotPattern = nullptr; // not owned
    MXArray<GHEquipmentAttribute*> m_apEquipAttributes;            // owned
    GHProjectData_HeroClass_UpgradeSlot m_freeUpgradeA;
    GHProjectData_HeroClass_UpgradeSlot m_freeUpgradeB;
    MXArray<GHProjectData_ItemTemplateRef*> m_apTemplateReferences;      // owned
    MXArray<GHProjectData_ItemTemplateRef*> m_apSecondaryWeaponTemplate; // owned
    GHProjectData_OverridePlayer m_overridesPlayer;
    MXProjectData_Core_Raw_Effect* m_pCooldownAbilityEffect = nullptr; // not owned
    float m_fSortingKey = 0.0f;
    int32_t m_iStartingGold = 0;
    int32_t m_iStartingKeys = 0;

    // The class's three described abilities as six font blocks of localised name and description, for the
    // character-selection movies. Replaces the content of `out`.
    void GetDescriptionText(std::string& out) const;
};

struct GHProjectData_HeroClassesTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_HeroClassesTopLevel)
    GHProjectData_HeroClassesTopLevel() = default;
    GHProjectData_HeroClassesTopLevel(const GHProjectData_HeroClassesTopLevel&) = delete;
    GHProjectData_HeroClassesTopLevel& operator=(const GHProjectData_HeroClassesTopLevel&) = delete;
    ~GHProjectData_HeroClassesTopLevel();

    MXArray<GHProjectData_HeroClass*> m_apClasses; // owned
};
