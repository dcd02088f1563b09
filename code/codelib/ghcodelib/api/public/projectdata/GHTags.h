// The game's tags and the project data that names them: tags form trees that filters read as carrying
// every ancestor, references to one tag, the records level assembly draws chunks with, the tags resource's
// root, the audio block of the global configuration, and the fixed contact tags game code looks up by value.
#pragma once

#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>
#include <vector>

class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_AudioSoundEntryCollection;
class MXReflectedObjCtorContext;

// The contact tags game code works with; each name is a contact-tag resource the data must hold.
enum eGHTags : int32_t
{
    GH_TAG_PLAYER = 0,
    GH_TAG_PHYSICS = 1,
    GH_TAG_HAZARD = 2,
    GH_TAG_NAVIGATION_SPACE = 3,
    GH_TAG_NAVIGATION_CONNECTOR = 4,
    GH_TAG_MOB = 5,
    GH_TAG_ARC_MAGNET = 6,
    GH_TAG_INTERFACE_TRIGGER = 7,
    GH_TAG_IGNORE_FROM_WITHIN = 8,
    GH_TAG_PROJECTILE_BLOCK_GHOST = 9,
    GH_TAG_DASH_THROUGH = 10,
    GH_TAG_RECEIVE_MOB_PROJECTILE_DAMAGE = 11,
    GH_TAG_PROJECTILE = 12,
    GH_TAG_DEFEND_TARGET = 13,
    GH_TAG_ITEM_PICKUP = 14,
    GH_TAG_PLAYER_TEAM = 15,
    GH_TAG_RECEIVE_PLAYER_PROJECTILE_DAMAGE = 16,
    GH_TAG_MOVEMENT_MARKER = 17,
    GH_TAG_NEUTRAL = 18,
    GH_TAG_COUNT = 19,
};
template <> struct MXEnumDeclaration<eGHTags>
{
    static constexpr int32_t kCount = GH_TAG_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The contact tag named like the value, or null when none was loaded when the names were last resolved
// (the game-logic process's attach or detach empties the cache) or, with a warning, for a value outside
// the enumeration. Main thread only.
MXProjectData_ContactTag* GHGetContactTag(eGHTags tag);

class GHProjectData_Tag : public MXXRefObject<GHProjectData_Tag>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Tag)
    GHProjectData_Tag() = default;
    GHProjectData_Tag(const GHProjectData_Tag&) = delete;
    GHProjectData_Tag& operator=(const GHProjectData_Tag&) = delete;
    virtual ~GHProjectData_Tag();

    std::string m_strName;
    std::string m_strDescription;
    MXArray<GHProjectData_Tag*> m_apChildTags; // owned
    GHProjectData_Tag* m_pParent = nullptr;    // run-time only, never declared; set while a session runs

    // Links every child below this tag to its parent, or clears those links. A link that would make a
    // tag its own ancestor is refused with a warning, so ancestor walks always end.
    void LinkChildren();
    void UnlinkChildren();
    // The same for every registered tag and its listed children: what a session does at attach, and
    // undoes at detach.
    static void LinkRegisteredTags();
    static void UnlinkRegisteredTags();
    // Whether a filter naming `filter` takes this tag: it is the tag itself or one up its parent links.
    bool MatchesFilter(const GHProjectData_Tag* filter) const;

private:
    // Sets this tag as the child's parent unless the child is this tag or one of its ancestors.
    bool LinkChild(GHProjectData_Tag* child);
};

struct GHProjectData_TagRef
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_TagRef)
    GHProjectData_Tag* m_pTag = nullptr; // not owned
};

struct GHProjectData_PrefabRef
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_PrefabRef)
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr; // not owned
};

// One group a chunk selector may draw: prefabs carrying every tag of one list and none of the other, plus
// explicit prefabs. Editors keep arrays of groups in their stored order.
struct GHProjectData_TagSelectionGroup
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_TagSelectionGroup)
    GHProjectData_TagSelectionGroup() = default;
    GHProjectData_TagSelectionGroup(const GHProjectData_TagSelectionGroup&) = delete;
    GHProjectData_TagSelectionGroup& operator=(const GHProjectData_TagSelectionGroup&) = delete;
    ~GHProjectData_TagSelectionGroup();

    // What a weighted draw counts: a negative or non-finite weight counts as 0.
    float GetDrawWeight() const;
    // A group with all three lists empty offers nothing.
    bool OffersNothing() const;

    std::string m_strName = "[UNNAMED]";
    float m_fWeight = 1.0f;
    MXArray<GHProjectData_TagRef*> m_apMustIncludeAllTags;   // owned
    MXArray<GHProjectData_TagRef*> m_apCannotContainAnyTags; // owned
    MXArray<GHProjectData_PrefabRef*> m_apPrefabs;           // owned
};

// How many chunks carrying a tag level assembly aims for. Built in the editor "By Tag": no tag, or one of
// the registered tags.
struct GHProjectData_ChunkSpawnQuota
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ChunkSpawnQuota)
    GHProjectData_ChunkSpawnQuota() = default;
    explicit GHProjectData_ChunkSpawnQuota(const MXReflectedObjCtorContext& context);

    // "NONE", then one context per registered tag.
    static void GetTagContexts(std::vector<MXReflectedObjCtorContext*>& out, void* argument0, void* argument1,
                               void* argument2);

    GHProjectData_Tag* m_pTag = nullptr; // not owned
    uint32_t m_ulMinimumSpawn = 0;
    uint32_t m_ulMaximumSpawn = 5;
};

// The tags resource's root: the tag trees, each freed with its root.
struct GHProjectData_TagTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_TagTopLevel)
    GHProjectData_TagTopLevel() = default;
    GHProjectData_TagTopLevel(const GHProjectData_TagTopLevel&) = delete;
    GHProjectData_TagTopLevel& operator=(const GHProjectData_TagTopLevel&) = delete;
    ~GHProjectData_TagTopLevel();
    MXArray<GHProjectData_Tag*> m_apTags; // owned
};

struct GHProjectData_ConfigAudio
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigAudio)
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pAboveGroundAmbient = nullptr; // not owned
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pBelowGroundAmbient = nullptr; // not owned
};
