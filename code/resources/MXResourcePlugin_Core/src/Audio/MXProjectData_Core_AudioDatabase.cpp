/*
 * Describes an audio database to the reflection system and the editor, and implements the
 * behaviour of its objects. The database holds volume groups, lists of sound variations, sound
 * entries and collections of entry references; the objects point at one another with raw pointers,
 * and the database destructor frees them. An entry names a variation list, each variation names a
 * sample, and the editor can build this chain step by step through the constructors that take a
 * context. Volume questions are answered by walking from a group up its parent pointers, which
 * editor moves keep current. The descriptor at the end registers the database as a resource type
 * and requests the reflected types of its nested classes.
 */
#include "Audio/MXProjectData_Core_AudioDatabase.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <cmath>
#include <numbers>
#include <set>

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_AudioDatabase, MXResource)

namespace
{

// Adds the identity members shared by the named classes. The second parameter is unnamed and never
// read: it exists so that tClass can be deduced, which is why callers pass a null pointer cast to
// their own type. Both members are marked as reference keys, but only the GUID lacks the
// no-serialize mark, so the local index is a key that is not part of the saved data.
template <typename tDeclaration, typename tClass> void DeclareKeys(tDeclaration& declaration, tClass*)
{
    MX_MEMBER(declaration, m_XRefGUID).template With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .template With<MXAttribute_XRefKey>()
        .template With<MXAttribute_NoSerialize>()
        .template With<MXAttribute_ReadOnly>()
        .template With<MXAttribute_HideInPropertyGrid>();
}

// The editor's constructions from one object of another type: the choices list every registered object
// of the source type; a choice whose object has gone since builds with null.
template <typename tSource>
void SourceContexts(std::vector<MXReflectedObjCtorContext*>& out, void* argument0, void* argument1,
                    void* argument2)
{
    MXAttribute_CtorByContext::AppendXRefObjectContexts(out, tSource::GetReflectedDataType(), argument0,
                                                        argument1, argument2);
}

// Returns the object chosen in the editor, already cast. The type asked for here must be the one
// given to DeclareCtorBy for the same class, because the context is looked up by that type. The
// result can be null, so constructors test it before reading from it.
template <typename tSource> tSource* SourceOf(const MXReflectedObjCtorContext& context)
{
    return static_cast<tSource*>(
        MXAttribute_CtorByContext::GetContextXRefObject(context, tSource::GetReflectedDataType()));
}

// Offers tClass in the editor as something that can be created from a tSource. SourceContexts
// supplies the choices and ObjectCtor builds the result; each class registered this way has a
// constructor below that takes the context and fetches its source with SourceOf.
template <typename tClass, typename tSource, typename tDeclaration>
void DeclareCtorBy(tDeclaration& declaration, const char* label)
{
    declaration.template TypeAttribute<MXAttribute_CtorByContext>(
        label, &SourceContexts<tSource>, new MXAttribute_CtorByContext::ObjectCtor<tClass>());
}

// Walks up from the group; fatal when the walk meets a group it passed already.
template <typename tVisit>
bool WalkParents(const MXProjectData_Core_Raw_AudioVolumeGroup* group, const tVisit& visit)
{
    // Holds the groups already seen on this walk. Without it, parent pointers that form a ring
    // would keep the loop running forever.
    std::set<const MXProjectData_Core_Raw_AudioVolumeGroup*> passed;
    for (const auto* current = group; current; current = current->m_pParentGroup)
    {
        // The check runs before the visit, so no group is visited twice. With A under B and B
        // under A, a walk from A visits A, then B, and fails when A comes up again. The message
        // names the group where the walk began, which need not be the one that closes the ring.
        if (!passed.insert(current).second)
            MXFatal(
                "Discovered a circular volume group reference when assigning parent volume groups for '%s'",
                group->m_strName.c_str());
        // A visitor returns true to end the walk early and false to go on to the parent.
        if (visit(current))
            return true;
    }
    // Reached when the visitor accepted no group up to the root, and also at once when the
    // starting group is null.
    return false;
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioVolumeGroup, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioVolumeGroup;
    // Ties moves in the editor's tree to m_pParentGroup, the pointer that the volume walk follows.
    declaration.TypeAttribute<MXAttribute_Event_ParentChanged>(&tClass::OnParentChanged);
    declaration.TypeAttribute<MXAttribute_Icon>("icon_audio_volumegroup");
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Volume Group %s");
    DeclareKeys(declaration, static_cast<tClass*>(nullptr));
    // In the formula of this tooltip, volume() stands for the product of three fields of one
    // group: this constant, the user multiplier and the runtime multiplier. GetEffectiveVolume
    // does the multiplication.
    MX_MEMBER(declaration, m_fVolumeConstant)
        .With<MXAttribute_DisplayName>("Volume")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "The level design balancing volume constant for this group. The final volume is hierarchial "
            "based on "
            "the volume group structure. Thus the final volume = volume() * parent.volume() * "
            "parent.parent.volume() * ...");
    MX_MEMBER(declaration, m_fVolumeUserMultiplier)
        .With<MXAttribute_DisplayName>("Volume Multiplier")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_Description>(
            "The user setting volume multiplier that effects the volume this group");
    MX_MEMBER(declaration, m_fVolumeMultiplier)
        .With<MXAttribute_DisplayName>("Volume Multiplier")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_Description>("The runtime volume multiplier that effects the volume this group");
    MX_MEMBER(declaration, m_ucPriority)
        .With<MXAttribute_DisplayName>("Priority")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("The priority of this volume group. Default at 100 that is the "
                                       "highest priority with the minimum at 0. "
                                       "The final priority is hierarchial based on the volume group "
                                       "structure. Thus the final priority = "
                                       "priority() * parent.priority() * parent.parent.priority() * ...");
    MX_MEMBER(declaration, m_bAffectedByEffects)
        .With<MXAttribute_DisplayName>("Affected by Effects")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("Indicates if sound in this group is affected by effects");
    // Marked as not owned because a parent group is itself an item of the database's group array,
    // which is where it gets deleted.
    MX_MEMBER(declaration, m_pParentGroup)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_MemberDataNotOwned>();
    // Children are listed by the database too; the child list does not own them.
    MX_MEMBER(declaration, m_apChildren).With<MXAttribute_MemberDataNotOwned>();
    MX_MEMBER(declaration, m_bMuted).With<MXAttribute_ReadOnly>();
    MX_MEMBER(declaration, m_bBGM);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundVariation, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioSoundVariation;
    // The variation takes its sample from the chosen object; its other members keep their
    // defaults.
    DeclareCtorBy<tClass, MXProjectData_Core_Raw_AudioSample>(declaration, "By Sample");
    // The label is computed by a function because it shows the name of the referenced sample,
    // which is not a member of the variation itself.
    declaration.TypeAttribute<MXAttribute_DisplayNameFromDelegate>(&tClass::GetDisplayName);
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_audio_variation");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>().With<MXAttribute_HideVirtualNode>();
    DeclareKeys(declaration, static_cast<tClass*>(nullptr));
    // A reference to an object of another resource. The database destructor deletes variations but
    // leaves their samples alone.
    MX_MEMBER(declaration, m_pSample)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_DisplayName>("Sample")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("The sound sample to be played when this variation is played");
    MX_MEMBER(declaration, m_fPitch)
        .With<MXAttribute_DisplayName>("Pitch")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("Pitch of this sample. Default at 1.");
    MX_MEMBER(declaration, m_fPitchVariation)
        .With<MXAttribute_DisplayName>("Pitch Variation")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "The random amount that can be added or removed from the pitch of this sample. Default at 0.");
    MX_MEMBER(declaration, m_fVolume)
        .With<MXAttribute_DisplayName>("Volume")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("Volume of this sample. Default at 1.");
    MX_MEMBER(declaration, m_fVolumeVariation)
        .With<MXAttribute_DisplayName>("Volume Variation")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "The random amount that can be added or removed from the volume of this sample. Default at 0.");
    // The zero radius is the outer of the two: sound plays at full volume up to the max radius and
    // has faded to silence at the zero radius. With a max radius of 200 and a zero radius of 1000,
    // the fade lies between 200 and 1000.
    MX_MEMBER(declaration, m_fZeroRadius)
        .With<MXAttribute_DisplayName>("Zero Radius")
        .With<MXAttribute_CategoryName>("3D Sound Radius")
        .With<MXAttribute_Description>("The distance at which the sound has faded to silence.");
    MX_MEMBER(declaration, m_fMaxRadius)
        .With<MXAttribute_DisplayName>("Max Radius")
        .With<MXAttribute_CategoryName>("3D Sound Radius")
        .With<MXAttribute_Description>("The distance up to which the sound plays at full volume.");
    MX_MEMBER(declaration, m_fSkipForwardRange)
        .With<MXAttribute_DisplayName>("Forward Skipping Range")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "The range percentage that indicate a random amount of samples that can be "
            "skipped when the sound is first played. Default at 0 and Max 0.80");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundVariationList, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioSoundVariationList;
    // Takes the same source type as the single variation, since the list's constructor hands its
    // context on to a new variation.
    DeclareCtorBy<tClass, MXProjectData_Core_Raw_AudioSample>(declaration, "By Sample");
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_audio_variationlist");
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("List: %s");
    DeclareKeys(declaration, static_cast<tClass*>(nullptr));
    // Unlike the sample reference, these are the list's own objects: the database destructor
    // deletes them along with the list.
    MX_MEMBER(declaration, m_apVariations);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundEntry, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioSoundEntry;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_audio_entry");
    // The source is a whole variation list, not a single variation, whatever the label suggests.
    // The constructor of the entry must ask its context for that same type.
    DeclareCtorBy<tClass, MXProjectData_Core_Raw_AudioSoundVariationList>(declaration, "By Variation");
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Sound Entry %s")
        .With<MXAttribute_DisplayName>("Name")
        .With<MXAttribute_CategoryName>("Sound")
        .With<MXAttribute_Description>("This is the name of the logical sound");
    DeclareKeys(declaration, static_cast<tClass*>(nullptr));
    // Points at a group held by the database's group array. Deleting an entry does not delete its
    // group.
    MX_MEMBER(declaration, m_pVolumeGroup)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_DisplayName>("Volume Group")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("The volume groups that determines the volume of this logical sound");
    MX_MEMBER(declaration, m_bLoop)
        .With<MXAttribute_DisplayName>("Loops")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("Indicates if this is a looping sound");
    MX_MEMBER(declaration, m_fLoopFadeInTime)
        .With<MXAttribute_DisplayName>("Loop Fade In")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "Indicates if this looping sound can be faded in by the specified time. Default 0");
    MX_MEMBER(declaration, m_fCoolDownMin)
        .With<MXAttribute_DisplayName>("Min")
        .With<MXAttribute_CategoryName>("Cooldown")
        .With<MXAttribute_Description>("The random minimum cooldown in seconds forced between various "
                                       "instances of this sound being played. "
                                       "Triggers at start of sound playback. Cooldowns are tracked based the "
                                       "player proxies created in code. "
                                       "Thus different actors or effect events will not share cooldowns.");
    MX_MEMBER(declaration, m_fCoolDownMax)
        .With<MXAttribute_DisplayName>("Max")
        .With<MXAttribute_CategoryName>("Cooldown")
        .With<MXAttribute_Description>("The random maximum cooldown in seconds forced between various "
                                       "instances of this sound being played. "
                                       "Triggers at start of sound playback. Cooldowns are tracked based the "
                                       "player proxies created in code. "
                                       "Thus different actors or effect events will not share cooldowns.");
    MX_MEMBER(declaration, m_ucProbability)
        .With<MXAttribute_DisplayName>("Probability")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "The probability of this sound being played once it is triggered. Default at "
            "100 that will always play, Min at 0 that will never play. ");
    MX_MEMBER(declaration, m_ucPriority)
        .With<MXAttribute_DisplayName>("Priority")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>(
            "The priority of this sound. Default at 50 that is a medium priority sound, "
            "Min at 0 and Max at 100 which is the hightest priority a sound can have.");
    // Several entries may point at one list, since the entry only refers to it; the list is freed
    // through the database's own array.
    MX_MEMBER(declaration, m_pVariationList)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_DisplayName>("Variations")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("The variations of sounds that apply to this entry");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundEntryRef, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioSoundEntryRef;
    // A reference has no name member here, so its label is built from the entry it points at.
    declaration.TypeAttribute<MXAttribute_DisplayNameFromDelegate>(&tClass::GetDisplayName);
    DeclareCtorBy<tClass, MXProjectData_Core_Raw_AudioSoundEntry>(declaration, "By Sound Entry");
    MX_MEMBER(declaration, m_pSoundEntry).With<MXAttribute_XRef>().With<MXAttribute_HideVirtualNode>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundEntryCollection, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioSoundEntryCollection;
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Sound Collection %s");
    DeclareKeys(declaration, static_cast<tClass*>(nullptr));
    // Holds small reference objects, not the entries themselves, so one entry can appear in
    // several collections. The references are freed with the collection, the entries through the
    // database.
    MX_MEMBER(declaration, m_apCollection);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioDatabase, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioDatabase;
    declaration.TypeAttribute<MXAttribute_NativeAction>("Reset Default Zero/Max Radii",
                                                        &tClass::GetResetRadiiActions);
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    DeclareKeys(declaration, static_cast<tClass*>(nullptr));
    MX_MEMBER(declaration, m_strNotes).With<MXAttribute_MultilineTextboxEditor>();
    // These four arrays are what the destructor goes through. An object belongs in its array once:
    // one that is left out is not deleted there, and one listed twice would be deleted twice.
    MX_MEMBER(declaration, m_apVolumeGroups);
    MX_MEMBER(declaration, m_apSoundEntries);
    MX_MEMBER(declaration, m_apSoundVariations);
    MX_MEMBER(declaration, m_apSoundCollections);
}

// The sample stays null when the chosen object no longer exists. Code that reads a variation
// therefore tests m_pSample first, as GetDisplayName and DrawDebug do.
MXProjectData_Core_Raw_AudioSoundVariation::MXProjectData_Core_Raw_AudioSoundVariation(
    const MXReflectedObjCtorContext& context)
    : m_pSample(SourceOf<MXProjectData_Core_Raw_AudioSample>(context))
{
}

// Builds a list that is ready to use, with one variation made from the same context. Choosing a
// sample named "Door" gives a list named "Door" holding a single variation of that sample.
MXProjectData_Core_Raw_AudioSoundVariationList::MXProjectData_Core_Raw_AudioSoundVariationList(
    const MXReflectedObjCtorContext& context)
{
    auto* variation = new MXProjectData_Core_Raw_AudioSoundVariation(context);
    // With no sample there is no name to take, so the list keeps its default name but still
    // receives the variation, which can be given a sample later.
    if (variation->m_pSample)
        m_strName = variation->m_pSample->m_strName;
    m_apVariations.push_back(variation);
}

// Refers to the chosen list and takes over its name, so a list named "Door" gives an entry named
// "Door". The name is a copy made at construction: renaming the list afterwards does not rename
// the entry.
MXProjectData_Core_Raw_AudioSoundEntry::MXProjectData_Core_Raw_AudioSoundEntry(
    const MXReflectedObjCtorContext& context)
    : m_pVariationList(SourceOf<MXProjectData_Core_Raw_AudioSoundVariationList>(context))
{
    if (m_pVariationList)
        m_strName = m_pVariationList->m_strName;
}

// Keeps only the pointer. The entry stays the property of the database, and a null result leaves
// an empty reference.
MXProjectData_Core_Raw_AudioSoundEntryRef::MXProjectData_Core_Raw_AudioSoundEntryRef(
    const MXReflectedObjCtorContext& context)
    : m_pSoundEntry(SourceOf<MXProjectData_Core_Raw_AudioSoundEntry>(context))
{
}

MXProjectData_Core_Raw_AudioDatabase::~MXProjectData_Core_Raw_AudioDatabase()
{
    // Kept, they would stay registered after their resource is gone: the next load of the database (the
    // program started again in the same process) would resolve its references by name or GUID to the old
    // entries, whose variations name samples freed with their own resources.
    for (MXProjectData_Core_Raw_AudioSoundVariationList* list : m_apSoundVariations)
    {
        // The test protects the read of m_apVariations, as an array slot may be null. Variations
        // go before their list because the list is the only way to reach them here.
        if (list)
            for (MXProjectData_Core_Raw_AudioSoundVariation* variation : list->m_apVariations)
                delete variation;
        delete list;
    }
    for (MXProjectData_Core_Raw_AudioSoundEntryCollection* collection : m_apSoundCollections)
    {
        // Same order as above: the references are deleted while the collection that holds them
        // still exists. The entries they point at are not touched by this loop.
        if (collection)
            for (MXProjectData_Core_Raw_AudioSoundEntryRef* reference : collection->m_apCollection)
                delete reference;
        delete collection;
    }
    // No null test is needed in the last two loops, since nothing is read from the object and
    // deleting a null pointer does nothing.
    for (MXProjectData_Core_Raw_AudioSoundEntry* entry : m_apSoundEntries)
        delete entry;
    for (MXProjectData_Core_Raw_AudioVolumeGroup* group : m_apVolumeGroups)
        delete group;
}

void MXProjectData_Core_Raw_AudioDatabase::GetResetRadiiActions(std::vector<MXRefPtr<MXNativeAction>>&, void*,
                                                                void*, void*, void*, void*)
{
}

// Multiplies the three volume factors of the group and of each ancestor. For example, a group with
// constant 0.5 under a parent with constant 0.8 and user multiplier 0.5, all other factors 1,
// gives 0.5 * 0.8 * 0.5 = 0.2. A ring of parents is fatal through WalkParents.
float MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(
    const MXProjectData_Core_Raw_AudioVolumeGroup* group)
{
    // No group means no scaling: 1 is neutral, so the caller can multiply by the result without a
    // special case.
    if (!group)
        return 1.0f;
    if (group->m_bMuted)
        return 0.0f;
    float volume = 1.0f;
    WalkParents(group,
                [&](const MXProjectData_Core_Raw_AudioVolumeGroup* current)
                {
                    volume *= current->m_fVolumeMultiplier * current->m_fVolumeConstant *
                              current->m_fVolumeUserMultiplier;
                    // Returning false keeps the walk going to the root; true would drop the
                    // factors of the remaining ancestors.
                    return false;
                });
    return volume;
}

// Tells whether a change to other alters the effective volume of group. It follows the same path
// as GetEffectiveVolume, so the answer is true for the group itself and its ancestors, and false
// for its children and siblings. A null group gives false.
bool MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(
    const MXProjectData_Core_Raw_AudioVolumeGroup* group,
    const MXProjectData_Core_Raw_AudioVolumeGroup* other)
{
    return WalkParents(group, [other](const MXProjectData_Core_Raw_AudioVolumeGroup* current)
                       { return current == other; });
}

// Called with untyped pointers when the object gets a new place in the tree. A null parent turns
// the group into a root. The type is compared before the cast because a parent may be of another
// class, and reading such an object as a volume group would be invalid; in that case the pointer
// keeps its value.
void MXProjectData_Core_Raw_AudioVolumeGroup::OnParentChanged(MXReflectedDataType* parentType, void* parent,
                                                              const MXReflectedPrimitive*, void* object)
{
    auto* group = static_cast<MXProjectData_Core_Raw_AudioVolumeGroup*>(object);
    if (!parent)
        group->m_pParentGroup = nullptr;
    else if (parentType == GetReflectedDataType())
        group->m_pParentGroup = static_cast<MXProjectData_Core_Raw_AudioVolumeGroup*>(parent);
}

void MXProjectData_Core_Raw_AudioSoundVariation::GetDisplayName(std::string& out,
                                                                const MXReflectedDataType* type,
                                                                const void* object)
{
    // The fallback is set first so that the early return, or a variation without a sample, still
    // leaves a usable label.
    out = "MXProjectData_Core_Raw_AudioSoundVariation";
    if (!object)
        return;
    // Must come before the cast, since the object arrives as an untyped pointer. A null type also
    // counts as a mismatch and appears in the message as an empty name. A null object has already
    // returned by now, whatever its type.
    if (type != GetReflectedDataType())
        MXFatal(
            "Data type '%s' not supported in 'MXProjectData_Core_Raw_AudioSoundVariation.GetDisplayName' .",
            type ? type->GetName() : "");
    const auto* variation = static_cast<const MXProjectData_Core_Raw_AudioSoundVariation*>(object);
    if (variation->m_pSample)
        out = "Variation: " + variation->m_pSample->m_strName;
}

// Works like the variation's version: class name as fallback, null object accepted, wrong type
// fatal, then the name of the referenced entry if there is one.
void MXProjectData_Core_Raw_AudioSoundEntryRef::GetDisplayName(std::string& out,
                                                               const MXReflectedDataType* type,
                                                               const void* object)
{
    out = "MXProjectData_Core_Raw_AudioSoundEntryRef";
    if (!object)
        return;
    if (type != GetReflectedDataType())
        MXFatal(
            "Data type '%s' not supported in 'MXProjectData_Core_Raw_AudioSoundEntryRef.GetDisplayName' .",
            type ? type->GetName() : "");
    const auto* reference = static_cast<const MXProjectData_Core_Raw_AudioSoundEntryRef*>(object);
    if (reference->m_pSoundEntry)
        out = "Ref: " + reference->m_pSoundEntry->m_strName;
}

// Draws the entry's name, its play state and the two radii of each variation around the given
// position. A null entry draws nothing, and a missing variation list is reported as text in the
// scene.
void MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(MXProjectData_Core_Raw_AudioSoundEntry* entry,
                                                       const MXVector3& position, bool playing)
{
    constexpr uint32_t kTextColor = 0xFFFFFFFF;
    constexpr uint32_t kWarningColor = 0xFFFF4040;
    if (!entry)
        return;
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    std::string text = "Sound Entry '" + entry->m_strName + "'";
    draw->DrawText3D(text.c_str(), {position.x - 100.0f, position.y, position.z - 100.0f}, 0.0f, kTextColor);
    if (!entry->m_pVariationList)
    {
        draw->DrawText3D("Missing variation list", position, 0.0f, kWarningColor);
        return;
    }
    const auto& variations = entry->m_pVariationList->m_apVariations;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // Colours are created on demand and stored in the entry, so a variation slot keeps its colour
    // from one call to the next. The array only grows, and after this loop there is a colour for
    // each variation index, which the drawing loop below relies on.
    while (entry->m_aulDebugColors.size() < variations.size())
    {
        uint32_t color = 0xFF7D7D7D;
        // Shifts 0, 8 and 16 cover the three colour bytes. The top byte is left out, so it stays
        // at 0xFF.
        for (uint32_t shift = 0; shift < 24; shift += 8)
        {
            // The generator must advance for each channel: the offset is read from its state, and
            // an unchanged state would give three equal offsets and so a grey. As this is the
            // program-wide instance, each new colour moves the shared sequence on by three steps.
            random.NextValue();
            const uint32_t add = (random.GetState() >> 16) & 0xFF;
            // The sum wraps within the byte instead of spilling into the next channel. From the
            // base 0x7D, an offset of 0xC8 gives 0x145, which is stored as 0x45.
            const uint32_t byte = (((color >> shift) & 0xFF) + add) & 0xFF;
            color = (color & ~(0xFFu << shift)) | (byte << shift);
        }
        entry->m_aulDebugColors.push_back(color);
    }
    if (playing)
    {
        text = "PLAYING";
        const uint32_t last = entry->m_ulLastStartedIndex;
        // The stored index may not fit the current list, for instance after the list has shrunk.
        // The bounds test comes first because the two tests after it read the element; if any of
        // them fails, only "PLAYING" is shown.
        if (last < variations.size() && variations[last] && variations[last]->m_pSample)
            text += " (last started " + variations[last]->m_pSample->m_strName + ")";
        draw->DrawText3D(text.c_str(), {position.x - 100.0f, position.y, position.z - 80.0f}, 0.0f,
                         kTextColor);
    }
    // Spreads the labels over a quarter circle so that they do not cover each other. Four
    // variations give a step of -22.5 degrees and angles of 0, -22.5, -45 and -67.5. The minimum
    // of 1 keeps the divisor from being zero for an empty list.
    const float step =
        -0.5f * std::numbers::pi_v<float> / static_cast<float>(std::max<std::size_t>(variations.size(), 1));
    for (std::size_t i = 0; i < variations.size(); ++i)
    {
        const MXProjectData_Core_Raw_AudioSoundVariation* variation = variations[i];
        // A skipped variation still uses up its index, so the others keep their colour, angle and
        // number, and the number shown matches the position in the list counted from 1.
        if (!variation || !variation->m_pSample)
            continue;
        const uint32_t color = entry->m_aulDebugColors[i];
        draw->DrawWireSphere(position, variation->m_fMaxRadius, 0.0f, color, 10);
        draw->DrawWireSphere(position, variation->m_fZeroRadius, 0.0f, color, 10);
        const float angle = step * static_cast<float>(i);
        // Puts the label 5 units beyond the zero radius sphere, so it does not sit on the wire
        // lines of its own variation.
        const float radius = variation->m_fZeroRadius + 5.0f;
        text = "Sound variation " + std::to_string(i + 1) + " : " + variation->m_pSample->m_strName;
        draw->DrawText3D(
            text.c_str(),
            {position.x + radius * std::cos(angle), position.y, position.z + radius * std::sin(angle)}, 0.0f,
            color);
    }
}

// --- Descriptor ------------------------------------------------------------------------------------------

namespace
{
// Filled in by position, so the values must stay in the order in which tCoreTypeSettings declares
// its members. Several neighbours are plain booleans, and the compiler would accept two of them
// swapped.
constexpr tCoreTypeSettings kAudioDatabase = {
    "AudioDatabase", "audiodatabase", nullptr, true, false, false, 3, true, false, false, true};
} // namespace

// The one descriptor is built on the first call and lives until the program ends. Its constructor
// requests the reflected types, so that work happens on the first call too.
MXResourceDescriptor_Core_AudioDatabase* MXResourceDescriptor_Core_AudioDatabase::GetInstance()
{
    static MXResourceDescriptor_Core_AudioDatabase s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_AudioDatabase::MXResourceDescriptor_Core_AudioDatabase()
    : MXResourceDescriptor_CoreType(kAudioDatabase)
{
    // The database is the root type of the raw data; the other classes are reached through its
    // arrays.
    m_pRawDataType = MXProjectData_Core_Raw_AudioDatabase::GetReflectedDataType();
    // The return values are dropped here: the calls are made so that the reflected type of each
    // nested class has been requested by the time the descriptor exists. A further nested class
    // with its own declaration would need a call in this list to get the same treatment.
    MXProjectData_Core_Raw_AudioVolumeGroup::GetReflectedDataType();
    MXProjectData_Core_Raw_AudioSoundEntry::GetReflectedDataType();
    MXProjectData_Core_Raw_AudioSoundVariationList::GetReflectedDataType();
    MXProjectData_Core_Raw_AudioSoundVariation::GetReflectedDataType();
    MXProjectData_Core_Raw_AudioSoundEntryRef::GetReflectedDataType();
    MXProjectData_Core_Raw_AudioSoundEntryCollection::GetReflectedDataType();
}
