// The game-data resource family: one raw-data-only resource type per game table. Each type is an empty
// resource class and a descriptor built once by GetInstance, which declares the table's types.
#pragma once

#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <cstddef>

struct MXPluginInitContext;

MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_Achievements, GHResourcePlugin_Achievements)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_EquipmentVariants, GHResourcePlugin_EquipmentVariants)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_FontMapping, GHResourcePlugin_FontMapping)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_GeneralConfig, GHResourcePlugin_GeneralConfig)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_Interface, GHResourcePlugin_Interface)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_LoadingScreenTips, GHResourcePlugin_LoadingScreenTips)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_LootTables, GHResourcePlugin_LootTables)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_MobComponents, GHResourcePlugin_MobComponents)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_MultiplayerDamageScaler,
                              GHResourcePlugin_MultiplayerDamageScaler)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_RagdollMeshs, GHResourcePlugin_RagdollMeshs)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_ShotPatterns, GHResourcePlugin_ShotPatterns)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_StorylineSnippets, GHResourcePlugin_StorylineSnippets)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_Tags, GHResourcePlugin_Tags)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_Upgrades, GHResourcePlugin_Upgrades)
MX_DECLARE_CORE_RESOURCE_TYPE(GHResourceDescriptor_VideoSubtitles, GHResourcePlugin_VideoSubtitles)

// One row of the family: the descriptor of the type and the name its resource class registers under.
struct tGHGameDataType
{
    MXResourceDescriptor* (*m_pGetDescriptor)();
    const char* m_szPluginClass;
};
// The family's types in registration order, and how many there are.
const tGHGameDataType* GHGetGameDataTypes(std::size_t& count);

// Builds every game-data descriptor and hands it to the resource system; without a registration interface
// the descriptors are only built.
void GHRegisterGameDataResourceTypes(const MXPluginInitContext& context);
