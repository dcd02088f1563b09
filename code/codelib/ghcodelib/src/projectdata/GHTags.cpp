/*
 * Holds the game's tag data: the step from tag values to contact-tag records, the tree of project
 * tags, and the selection groups and spawn quotas that refer to tags. Child lists own the tree,
 * while the link methods derive the parent pointers from them; MatchesFilter climbs those parents,
 * so linking has to come before filtering by an ancestor. Contact tags are looked up by enum value
 * and kept per thread until the shared lookup changes its generation. A small audio configuration
 * type is described here too.
 */
#include "projectdata/GHTags.h"

#include "Foundation/MXError.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectDataHelpers.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "Reflection/MXAttributes.h"
#include "process/MXCachedXRefLookup.h"

#include <array>
#include <cmath>

namespace
{
// The position is the enum value, and these names are what the cross-reference lookup resolves, so
// a renamed or moved entry changes which contact tag a value yields.
const char* const kGHTagNames[] = {
    "player",
    "physics",
    "hazard",
    "navigation_space",
    "navigation_connector",
    "mob",
    "arc_magnet",
    "interface_trigger",
    "ignore_from_within",
    "projectile_block_ghost",
    "dash_through",
    "receive_mob_projectile_damage",
    "projectile",
    "defend_target",
    "item_pickup",
    "player_team",
    "receive_player_projectile_damage",
    "movement_marker",
    "neutral",
};
static_assert(std::size(kGHTagNames) == GH_TAG_COUNT, "one contact-tag name per value");

// Gathers the registered tag objects as typed pointers. Without a reflection interface the list is
// empty, and the link and unlink passes over registered tags then do nothing.
std::vector<GHProjectData_Tag*> GHRegisteredTags()
{
    std::vector<void*> objects;
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetXRefObjectsOfType(objects, GHProjectData_Tag::GetReflectedDataType(), false);
    std::vector<GHProjectData_Tag*> tags;
    tags.reserve(objects.size());
    for (void* object : objects)
        tags.push_back(static_cast<GHProjectData_Tag*>(object));
    return tags;
}
} // namespace

void MXEnumDeclaration<eGHTags>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHTagNames);
}

MXProjectData_ContactTag* GHGetContactTag(eGHTags tag)
{
    // The lookup resolves all names on its first use after a clear and warns for a value out of range.
    const auto lookup = [](uint32_t value)
    {
        return static_cast<MXProjectData_ContactTag*>(MXCachedXRefLookup::GetInstance()->Lookup(
            &MXEnumConverter<eGHTags>::Get(), MXProjectData_ContactTag::GetReflectedDataType(), value));
    };
    const auto value = static_cast<uint32_t>(tag);
    // An out-of-range value must not index the array below; it goes to the lookup, which gives the
    // warning.
    if (value >= GH_TAG_COUNT)
        return lookup(value);
    // Hits and contacts ask for tags all the time: once resolved they are read by pointer until the
    // lookup clears (the game-logic process clears it on attach and detach).
    struct tResolved
    {
        uint32_t m_uiGeneration = 0;
        // Tells an unfilled array from one resolved at generation 0, which comparing the numbers
        // alone would confuse.
        bool m_bFilled = false;
        std::array<MXProjectData_ContactTag*, GH_TAG_COUNT> m_apTags{};
    };
    // Each thread fills its own array, so reading it needs no lock.
    thread_local tResolved s_Resolved;
    // Read before the names are resolved: if the lookup clears during the fill, the older number
    // is stored and the next call resolves again.
    const uint32_t generation = MXCachedXRefLookup::GetGeneration();
    if (!s_Resolved.m_bFilled || s_Resolved.m_uiGeneration != generation)
    {
        // All tags are resolved together, so one generation number covers the whole array. A tag
        // that resolves to null stays null until the next clear.
        for (uint32_t i = 0; i < GH_TAG_COUNT; ++i)
            s_Resolved.m_apTags[i] = lookup(i);
        s_Resolved.m_uiGeneration = generation;
        s_Resolved.m_bFilled = true;
    }
    return s_Resolved.m_apTags[value];
}

GHProjectData_Tag::~GHProjectData_Tag()
{
    // The children are owned: a tag tree freed from its root frees every tag in it.
    for (GHProjectData_Tag* child : m_apChildTags)
        delete child;
}

// Sets the child's parent pointer only; the child lists are not changed. Returns false for null
// and for a link that would make a tag its own ancestor, leaving the old parent in place.
bool GHProjectData_Tag::LinkChild(GHProjectData_Tag* child)
{
    if (!child)
        return false;
    // The walk starts at this tag, so linking a tag to itself is refused too. With A above B above
    // C, linking A under C climbs C, B, A and stops there.
    for (const GHProjectData_Tag* tag = this; tag; tag = tag->m_pParent)
        if (tag == child)
        {
            MXWarning("Tag '%s' cannot be a child of '%s': the link would close a cycle",
                      child->m_strName.c_str(), m_strName.c_str());
            return false;
        }
    child->m_pParent = this;
    return true;
}

void GHProjectData_Tag::LinkChildren()
{
    // Only an accepted link is followed down, so a cycle in the lists cannot recurse without end.
    for (GHProjectData_Tag* child : m_apChildTags)
        if (LinkChild(child))
            child->LinkChildren();
}

void GHProjectData_Tag::UnlinkChildren()
{
    // A child whose parent is another tag is left alone. The pointer is cleared before going down,
    // so a child reached a second time is skipped.
    for (GHProjectData_Tag* child : m_apChildTags)
        if (child && child->m_pParent == this)
        {
            child->m_pParent = nullptr;
            child->UnlinkChildren();
        }
}

void GHProjectData_Tag::LinkRegisteredTags()
{
    for (GHProjectData_Tag* tag : GHRegisteredTags())
        for (GHProjectData_Tag* child : tag->m_apChildTags)
            tag->LinkChild(child);
}

// Clears the parent of each registered tag whoever set it, unlike UnlinkChildren, which checks the
// parent first.
void GHProjectData_Tag::UnlinkRegisteredTags()
{
    for (GHProjectData_Tag* tag : GHRegisteredTags())
        tag->m_pParent = nullptr;
}

// True when the filter is this tag or one of its ancestors: with A above B, B matches filter A,
// but A does not match filter B. A null filter matches nothing, since the climb ends before null
// is compared.
bool GHProjectData_Tag::MatchesFilter(const GHProjectData_Tag* filter) const
{
    for (const GHProjectData_Tag* tag = this; tag; tag = tag->m_pParent)
        if (tag == filter)
            return true;
    return false;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Tag, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_tag");
    declaration.XRefKeys("Tag: %s");
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_apChildTags);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_TagRef, declaration)
{
    GHDeclareRecordChoice(declaration, &GHProjectData_TagRef::m_pTag, "m_pTag", "Tag: %s");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_PrefabRef, declaration)
{
    GHDeclareAssetReference(declaration, &GHProjectData_PrefabRef::m_pPrefab, "m_pPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab", 0)
        .With<MXAttribute_DisplayNameFromMember>("Prefab: %s");
}

// The group owns the reference records in its three lists; the tags and prefabs they point to are
// not deleted here.
GHProjectData_TagSelectionGroup::~GHProjectData_TagSelectionGroup()
{
    MXDeleteAllAndClear(m_apMustIncludeAllTags);
    MXDeleteAllAndClear(m_apCannotContainAnyTags);
    MXDeleteAllAndClear(m_apPrefabs);
}

float GHProjectData_TagSelectionGroup::GetDrawWeight() const
{
    // A weight that is NaN, infinite, zero or negative draws as 0, so the result is always finite
    // and not negative.
    return std::isfinite(m_fWeight) && m_fWeight > 0.0f ? m_fWeight : 0.0f;
}

// A group with nothing but excluded tags still counts as offering something.
bool GHProjectData_TagSelectionGroup::OffersNothing() const
{
    return m_apMustIncludeAllTags.empty() && m_apCannotContainAnyTags.empty() && m_apPrefabs.empty();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_TagSelectionGroup, declaration)
{
    using C = GHProjectData_TagSelectionGroup;
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("Selection Group: %s");
    MX_MEMBER(declaration, m_fWeight);
    MXReflectedDataType* tagRef = GHTypeByName("GHProjectData_TagRef");
    declaration.PointerArray(&C::m_apMustIncludeAllTags, "m_apMustIncludeAllTags", tagRef)
        .With<MXAttribute_DisplayName>("Must Include All Tags");
    declaration.PointerArray(&C::m_apCannotContainAnyTags, "m_apCannotContainAnyTags", tagRef)
        .With<MXAttribute_DisplayName>("Cannot Contain Any Tags");
    declaration.PointerArray(&C::m_apPrefabs, "m_apPrefabs", GHTypeByName("GHProjectData_PrefabRef"))
        .With<MXAttribute_DisplayName>("List of Explicit Prefabs");
}

GHProjectData_ChunkSpawnQuota::GHProjectData_ChunkSpawnQuota(const MXReflectedObjCtorContext& context)
    : m_pTag(static_cast<GHProjectData_Tag*>(MXAttribute_CtorByContext::GetContextXRefObject(
          context, GHProjectData_Tag::GetReflectedDataType())))
{
}

void GHProjectData_ChunkSpawnQuota::GetTagContexts(std::vector<MXReflectedObjCtorContext*>& out,
                                                   void* argument0, void* argument1, void* argument2)
{
    // The choice without an object comes first, so a quota can be created with no tag; the
    // contexts after it carry tag records.
    out.push_back(new MXReflectedObjCtorContext("NONE", reinterpret_cast<uint64_t>(argument0),
                                                reinterpret_cast<uint64_t>(argument1),
                                                reinterpret_cast<uint64_t>(argument2), nullptr, 0));
    MXAttribute_CtorByContext::AppendXRefObjectContexts(out, GHProjectData_Tag::GetReflectedDataType(),
                                                        argument0, argument1, argument2);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ChunkSpawnQuota, declaration)
{
    using C = GHProjectData_ChunkSpawnQuota;
    declaration.TypeAttribute<MXAttribute_CtorByContext>("By Tag", &C::GetTagContexts,
                                                         new MXAttribute_CtorByContext::ObjectCtor<C>());
    declaration.Pointer(&C::m_pTag, "m_pTag", GHProjectData_Tag::GetReflectedDataType())
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0)
        .With<MXAttribute_DisplayNameFromMember>("Quota Tag: %s");
    MX_MEMBER(declaration, m_ulMinimumSpawn);
    MX_MEMBER(declaration, m_ulMaximumSpawn);
}

GHProjectData_TagTopLevel::~GHProjectData_TagTopLevel()
{
    MXDeleteAllAndClear(m_apTags);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_TagTopLevel, declaration)
{
    declaration.PointerArray(&GHProjectData_TagTopLevel::m_apTags, "m_apTags",
                             GHProjectData_Tag::GetReflectedDataType());
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigAudio, declaration)
{
    MXReflectedDataType* collection = GHTypeByName("MXProjectData_Core_Raw_AudioSoundEntryCollection");
    for (auto [member, name] :
         {std::pair{&GHProjectData_ConfigAudio::m_pAboveGroundAmbient, "m_pAboveGroundAmbient"},
          std::pair{&GHProjectData_ConfigAudio::m_pBelowGroundAmbient, "m_pBelowGroundAmbient"}})
        declaration.Pointer(member, name, collection)
            .With<MXAttribute_HideVirtualNode>()
            .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
            .With<MXAttribute_XRef>();
}
