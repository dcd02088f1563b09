/*
 * Declares the game's data tables to the engine as resource types, with one descriptor singleton
 * per table. Registration walks a constant list of getter functions; the first call of a getter
 * constructs its descriptor, and the constructor asks for the reflection data of the table's
 * record types and keeps the top-level type in m_pRawDataType. Types are therefore declared when a
 * descriptor is built, in list order unless somebody asked for one earlier. A macro writes the
 * part all descriptors share, so a new table needs a macro use with its constructor body and an
 * entry in the list.
 */
#include "resources/GHResourcePlugin_GameData.h"

#include "Framework/MXPluginInitContext.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHProjectData_PathNodes.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHRagdollMeshs.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUpgrades.h"

#include <iterator>

namespace
{
// Raw data only, loaded in pass 2, static, never imported or cooked.
constexpr tCoreTypeSettings GHGameDataSettings(const char* typeName, const char* shortName, int32_t pass = 2)
{
    // The members are filled by position, so this line depends on the member order of
    // tCoreTypeSettings. Only the two names and the pass differ between the tables. A table that
    // names no pass gets 2; the ragdoll meshes and the tags hand in 0.
    return {typeName, shortName, nullptr, true, false, false, pass, true, false, false, true};
}

// Every descriptor constructor calls this before it asks for a reflected type. The descriptors are
// local statics, so which one is built first depends on who asks first; that one brings the
// reflection interface up, and the later ones find an instance and go on.
void GHGameDataEnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// Gives all getters one signature so that they fit in one array. D::GetInstance returns a D*, and
// a pointer to such a function does not convert to a pointer to a function returning the base
// class; the conversion of the result has to happen inside a function, which is this one.
template <typename D> MXResourceDescriptor* GHGameDataDescriptor()
{
    return D::GetInstance();
}

// Holds functions and not descriptors, so the list is constant data and building it constructs
// nothing: no descriptor touches reflection during static initialisation. The string beside each
// getter repeats the resource class of the matching macro use below, and the two have to be kept
// in step. A table without an entry here is never reached by the registration loop.
constexpr tGHGameDataType kGHGameDataTypes[] = {
    {&GHGameDataDescriptor<GHResourceDescriptor_Achievements>, "GHResourcePlugin_Achievements"},
    {&GHGameDataDescriptor<GHResourceDescriptor_EquipmentVariants>, "GHResourcePlugin_EquipmentVariants"},
    {&GHGameDataDescriptor<GHResourceDescriptor_FontMapping>, "GHResourcePlugin_FontMapping"},
    {&GHGameDataDescriptor<GHResourceDescriptor_GeneralConfig>, "GHResourcePlugin_GeneralConfig"},
    {&GHGameDataDescriptor<GHResourceDescriptor_Interface>, "GHResourcePlugin_Interface"},
    {&GHGameDataDescriptor<GHResourceDescriptor_LoadingScreenTips>, "GHResourcePlugin_LoadingScreenTips"},
    {&GHGameDataDescriptor<GHResourceDescriptor_LootTables>, "GHResourcePlugin_LootTables"},
    {&GHGameDataDescriptor<GHResourceDescriptor_MobComponents>, "GHResourcePlugin_MobComponents"},
    {&GHGameDataDescriptor<GHResourceDescriptor_MultiplayerDamageScaler>,
     "GHResourcePlugin_MultiplayerDamageScaler"},
    {&GHGameDataDescriptor<GHResourceDescriptor_RagdollMeshs>, "GHResourcePlugin_RagdollMeshs"},
    {&GHGameDataDescriptor<GHResourceDescriptor_ShotPatterns>, "GHResourcePlugin_ShotPatterns"},
    {&GHGameDataDescriptor<GHResourceDescriptor_StorylineSnippets>, "GHResourcePlugin_StorylineSnippets"},
    {&GHGameDataDescriptor<GHResourceDescriptor_Tags>, "GHResourcePlugin_Tags"},
    {&GHGameDataDescriptor<GHResourceDescriptor_Upgrades>, "GHResourcePlugin_Upgrades"},
    {&GHGameDataDescriptor<GHResourceDescriptor_VideoSubtitles>, "GHResourcePlugin_VideoSubtitles"},
};
} // namespace

// Ends right after the base class initialiser, so the braces that follow a use are the
// constructor's body. The variadic part goes unchanged to GHGameDataSettings: two strings, or two
// strings and a pass as in "ghtags", "gh_tags", 0. The descriptor is a local static: built once,
// on the first GetInstance call, and owned by the program until it ends, so nobody may delete the
// pointer.
#define GH_IMPLEMENT_GAME_DATA_TYPE(Descriptor, Resource, ...)                                               \
    MX_IMPLEMENT_TYPE(Resource, MXResource)                                                                  \
    Descriptor* Descriptor::GetInstance()                                                                    \
    {                                                                                                        \
        static Descriptor s_Instance;                                                                        \
        return &s_Instance;                                                                                  \
    }                                                                                                        \
    Descriptor::Descriptor() : MXResourceDescriptor_CoreType(GHGameDataSettings(__VA_ARGS__))

// The pattern of most bodies below: the inner record types are asked for and the results dropped,
// since only the declaring is wanted, and then the top-level type is kept as the type of the raw
// data.
GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_Achievements, GHResourcePlugin_Achievements,
                            "ghachievements", "gh_achievements")
{
    GHGameDataEnsureReflection();
    GHProjectData_Achievement::GetReflectedDataType();
    m_pRawDataType = GHProjectData_AchievementTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_EquipmentVariants, GHResourcePlugin_EquipmentVariants,
                            "ghequipvariants", "gh_ghequipvariants")
{
    GHGameDataEnsureReflection();
    // The equipment tables' types first; the quality roll tables and the template folders are not built.
    GHEquipmentAttribute::GetReflectedDataType();
    GHEquipmentAttribute_Ref::GetReflectedDataType();
    GHEquipmentItemTemplate::GetReflectedDataType();
    GHProjectData_EquipmentVariant_AttributeSet::GetReflectedDataType();
    GHProjectData_EquipmentVariant::GetReflectedDataType();
    m_pRawDataType = GHProjectData_EquipmentVariationTopLevel::GetReflectedDataType();
}

// The names are handed on exactly as spelt, and this table, the damage scalers and the subtitles
// use capitals in the first one where most others do not.
GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_FontMapping, GHResourcePlugin_FontMapping, "GHFontMapping",
                            "gh_fontmapping")
{
    GHGameDataEnsureReflection();
    GHProjectData_FontMapping::GetReflectedDataType();
    m_pRawDataType = GHProjectData_FontMappingTopLevel::GetReflectedDataType();
}

// The classes say GeneralConfig while both strings and the raw data type say global config: one
// table under two names, so a search for one of them finds only part of the code.
GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_GeneralConfig, GHResourcePlugin_GeneralConfig,
                            "ghglobalconfig", "gh_globalconfig")
{
    GHGameDataEnsureReflection();
    // The saved profile types first: they are declared before any profile is read.
    GHDeclarePlayerDataTypes();
    // The top-level type comes before its sections here, the reverse of the other tables. This
    // assignment is the only one to m_pRawDataType; the calls after it just declare types and drop
    // what they return.
    m_pRawDataType = GHProjectData_GlobalConfig::GetReflectedDataType();
    GHProjectData_ConfigPlayer::GetReflectedDataType();
    GHProjectData_ConfigArcConnector::GetReflectedDataType();
    GHProjectData_ConfigElement::GetReflectedDataType();
    GHProjectData_ConfigProjectile::GetReflectedDataType();
    GHProjectData_ConfigMob::GetReflectedDataType();
    GHProjectData_ConfigForce::GetReflectedDataType();
    GHProjectData_ConfigLoot::GetReflectedDataType();
    GHProjectData_ConfigDifficulty::GetReflectedDataType();
    GHProjectData_ConfigCamera::GetReflectedDataType();
    GHProjectData_ConfigAchievement::GetReflectedDataType();
    GHProjectData_ConfigMission::GetReflectedDataType();
    GHProjectData_ConfigMods::GetReflectedDataType();
    GHProjectData_ConfigEquipmentRange::GetReflectedDataType();
    GHProjectData_ConfigEquipmentRanges::GetReflectedDataType();
    GHProjectData_PathNode::GetReflectedDataType();
    GHProjectData_PathNodes::GetReflectedDataType();
    GHProjectData_ConfigOverdrive::GetReflectedDataType();
    GHProjectData_ConfigAbilities::GetReflectedDataType();
    GHProjectData_ConfigAudio::GetReflectedDataType();
    GHHeroWeaponPickupRef::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_Interface, GHResourcePlugin_Interface, "ghinterface",
                            "gh_interface")
{
    GHGameDataEnsureReflection();
    GHProjectData_Interface::GetReflectedDataType();
    GHProjectData_Core_InterfaceCodeRef::GetReflectedDataType();
    m_pRawDataType = GHProjectData_InterfaceTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_LoadingScreenTips, GHResourcePlugin_LoadingScreenTips,
                            "ghloadingscreentips", "gh_loadingscreentips")
{
    GHGameDataEnsureReflection();
    GHProjectData_LoadingScreenTips::GetReflectedDataType();
    m_pRawDataType = GHProjectData_LoadingScreenTipsTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_LootTables, GHResourcePlugin_LootTables, "ghloottables",
                            "gh_loottables")
{
    GHGameDataEnsureReflection();
    GHLootItem::GetReflectedDataType();
    GHLootTable::GetReflectedDataType();
    m_pRawDataType = GHProjectData_LootTableTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_MobComponents, GHResourcePlugin_MobComponents,
                            "ghmobcomponents", "gh_mobcomponents")
{
    GHGameDataEnsureReflection();
    // The body declares the two nested records it holds.
    GHMobComponent_Body::GetReflectedDataType();
    GHMobComponent_Modifier::GetReflectedDataType();
    GHMobComponent_Weapon::GetReflectedDataType();
    // The top-level record of this table is GHProjectData_MobComponents itself, without the
    // TopLevel ending its neighbours carry.
    m_pRawDataType = GHProjectData_MobComponents::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_MultiplayerDamageScaler,
                            GHResourcePlugin_MultiplayerDamageScaler, "GHMultiplayerDamageScaler",
                            "gh_multiplayerdamagescalers")
{
    GHGameDataEnsureReflection();
    GHProjectData_MultiplayerDamageScaler::GetReflectedDataType();
    m_pRawDataType = GHProjectData_MultiplayerDamageScalerTopLevel::GetReflectedDataType();
}

// Pass 0, like the tags.
GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_RagdollMeshs, GHResourcePlugin_RagdollMeshs,
                            "ghragdollmeshs", "gh_ragdollmeshs", 0)
{
    // The trailing 0 of the macro use lands in the pass parameter of GHGameDataSettings and
    // replaces the default 2.
    GHGameDataEnsureReflection();
    GHProjectData_RagdollMesh_Ref::GetReflectedDataType();
    m_pRawDataType = GHProjectData_RagdollMeshsTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_ShotPatterns, GHResourcePlugin_ShotPatterns, "ghshotpattern",
                            "gh_shotpatterns")
{
    GHGameDataEnsureReflection();
    // Projectiles have no entry of their own in the list above: their record, event, curve and
    // reference types are declared here, together with the shot patterns.
    GHProjectData_Projectile::GetReflectedDataType();
    GHProjectData_ElementDropDown::GetReflectedDataType();
    GHProjectData_ProjectileEvent::GetReflectedDataType();
    GHProjectData_ProjectileCurve::GetReflectedDataType();
    GHProjectData_ProjectileRef::GetReflectedDataType();
    GHProjectData_ShotPattern_Element::GetReflectedDataType();
    GHProjectData_ShotPattern::GetReflectedDataType();
    GHProjectData_ShotPatternRef::GetReflectedDataType();
    m_pRawDataType = GHProjectData_ShotPatternsTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_StorylineSnippets, GHResourcePlugin_StorylineSnippets,
                            "ghstorylinesnippet", "gh_storyline")
{
    GHGameDataEnsureReflection();
    GHProjectData_StorylineSnippet::GetReflectedDataType();
    m_pRawDataType = GHProjectData_StorylineSnippetsTopLevel::GetReflectedDataType();
}

// Pass 0, with the engine's contact tags: prefabs loaded later already find the tags they carry.
GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_Tags, GHResourcePlugin_Tags, "ghtags", "gh_tags", 0)
{
    // The pass says when the table's data is loaded. The types below are declared earlier than
    // that, as soon as the descriptor is built during registration.
    GHGameDataEnsureReflection();
    GHProjectData_Tag::GetReflectedDataType();
    GHProjectData_TagRef::GetReflectedDataType();
    GHProjectData_TagSelectionGroup::GetReflectedDataType();
    GHProjectData_PrefabRef::GetReflectedDataType();
    GHProjectData_ChunkSpawnQuota::GetReflectedDataType();
    m_pRawDataType = GHProjectData_TagTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_Upgrades, GHResourcePlugin_Upgrades, "ghUpgrade",
                            "gh_upgrades")
{
    GHGameDataEnsureReflection();
    // The equipment variants table asks for this type too. Each constructor asks for what its own
    // table uses and does not count on another descriptor having been built before it.
    GHProjectData_EquipmentVariant::GetReflectedDataType();
    GHProjectData_EquipmentVariantRef::GetReflectedDataType();
    GHProjectData_UpgradeMinor::GetReflectedDataType();
    GHProjectData_UpgradeMajor::GetReflectedDataType();
    GHProjectData_UpgradeMajorPrimaryWeapon::GetReflectedDataType();
    GHProjectData_UpgradeMajorSecondaryWeapon::GetReflectedDataType();
    GHProjectData_Upgrade::GetReflectedDataType();
    m_pRawDataType = GHProjectData_UpgradesTopLevel::GetReflectedDataType();
}

GH_IMPLEMENT_GAME_DATA_TYPE(GHResourceDescriptor_VideoSubtitles, GHResourcePlugin_VideoSubtitles,
                            "GHVideoSubtitles", "gh_videosubtitles")
{
    GHGameDataEnsureReflection();
    GHProjectData_VideoSubtitles::GetReflectedDataType();
    m_pRawDataType = GHProjectData_VideoSubtitlesTopLevel::GetReflectedDataType();
}

// Hands out the list itself, not a copy, so the pointer stays valid for the whole run; count
// becomes 15 as the list stands. Calling this builds no descriptor, only calling an entry's
// m_pGetDescriptor does.
const tGHGameDataType* GHGetGameDataTypes(std::size_t& count)
{
    count = std::size(kGHGameDataTypes);
    return kGHGameDataTypes;
}

void GHRegisterGameDataResourceTypes(const MXPluginInitContext& context)
{
    // Each descriptor is built (declaring its table's types) and handed over at once, in the family's order.
    for (const tGHGameDataType& type : kGHGameDataTypes)
    {
        // The getter runs before the registration is tested, so the tables' types are declared
        // even when the context has nobody to register with; only the hand-over depends on it.
        MXResourceDescriptor* descriptor = type.m_pGetDescriptor();
        if (context.m_pRegistration)
            context.m_pRegistration->RegisterDescriptor(descriptor);
    }
}
