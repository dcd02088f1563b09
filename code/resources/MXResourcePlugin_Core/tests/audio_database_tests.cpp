// The audio database's data objects: defaults, the hierarchical volume of the mix buses, the ancestry
// test that refuses circular parent chains, the editor's parent change, the display names, and the
// editor's constructions of one object from another.
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "FatalSetting.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXNativeAction.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Does nothing once the singleton exists, so each test can call it first without depending on
// which test ran before.
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// What the editor's menu of a type offers under its construction-by-context label.
struct tEditorMenu
{
    std::string m_strLabel;
    // The references keep the choices alive as long as the menu, even after the object that a
    // choice offers has been destroyed.
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> m_aChoices;

    // Takes a snapshot: the choices are collected here, and objects made or destroyed later do not
    // alter the list. A type without the attribute yields an empty label and no choices, so a test
    // fails on its expectations instead of crashing. The template keyword is required because the
    // type of the expression before GetAttribute depends on T.
    template <typename T> static tEditorMenu Of()
    {
        tEditorMenu menu;
        auto* attribute = T::GetReflectedDataType()->template GetAttribute<MXAttribute_CtorByContext>();
        if (!attribute)
            return menu;
        menu.m_strLabel = attribute->GetLabel();
        attribute->GetCtorAttribs(menu.m_aChoices, nullptr, nullptr, nullptr);
        return menu;
    }
    // The labels of the choices that offer `source`.
    std::vector<std::string> LabelsOffering(const void* source) const
    {
        std::vector<std::string> labels;
        // A choice carries the address of its source object as an integer in m_uqValue4. The
        // address is only compared, never followed, so the search also works for an object that no
        // longer exists. Choices without a bound context are skipped.
        for (const auto& choice : m_aChoices)
            if (Context(choice) && reinterpret_cast<const void*>(Context(choice)->m_uqValue4) == source)
                labels.emplace_back(choice->GetLabel());
        return labels;
    }
    // Runs the first choice that offers the source and returns null if there is none. The caller
    // owns the result. T must be the type the menu was made for, because the cast from the untyped
    // object is not checked.
    template <typename T> T* Build(const void* source) const
    {
        for (const auto& choice : m_aChoices)
            if (Context(choice) && reinterpret_cast<const void*>(Context(choice)->m_uqValue4) == source)
                return static_cast<T*>(choice->CreateObject(nullptr, nullptr, nullptr));
        return nullptr;
    }
    // The downcast is valid because the choices come from the GetCtorAttribs call of an
    // MXAttribute_CtorByContext. The bound context may be null, which is why both callers test it
    // before reading the value.
    static const MXReflectedObjCtorContext* Context(const MXRefPtr<MXAttribute_ConstructorBase>& choice)
    {
        return static_cast<MXAttribute_CtorByContext*>(choice.get())->GetBoundContext();
    }
};
} // namespace

TEST(AudioDatabase, DefaultsAndLookupByName)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioSoundVariation variation;
    EXPECT_EQ(variation.m_fZeroRadius, 20000.0f);
    EXPECT_EQ(variation.m_fMaxRadius, 2000.0f);
    MXProjectData_Core_Raw_AudioSoundEntry entry;
    EXPECT_EQ(entry.m_ucProbability, 100);
    EXPECT_EQ(entry.m_ucPriority, 50);
    EXPECT_EQ(entry.m_ulLastStartedIndex, 0xFFFFFFFFu);
    entry.m_strName = "door_open";
    // The entry is an ordinary stack object and was named after its construction, yet the lookup
    // finds it: a live object is found by its current name without being listed in any database.
    EXPECT_EQ(MXProjectData_Core_Raw_AudioSoundEntry::FindByName("door_open"), &entry);
    EXPECT_EQ(MXResourceDescriptor_Core_AudioDatabase::GetInstance()->GetRawDataType(),
              MXProjectData_Core_Raw_AudioDatabase::GetReflectedDataType());
    EXPECT_STREQ(MXResourceDescriptor_Core_AudioDatabase::GetInstance()->GetTypeName(), "AudioDatabase");
    EXPECT_STREQ(MXResourceDescriptor_Core_AudioDatabase::GetInstance()->GetShortName(), "audiodatabase");
}

TEST(AudioDatabase, EffectiveVolumeIsTheProductUpTheChain)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioVolumeGroup root, child;
    child.m_pParentGroup = &root;
    // Null stands for the end of the parent chain and gives the neutral factor 1, so a group
    // without a parent keeps its own volume.
    EXPECT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(nullptr), 1.0f);
    EXPECT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&root), 1.0f);
    root.m_fVolumeMultiplier = 0.5f;
    child.m_fVolumeMultiplier = 0.5f;
    // The child's 0.5 times the root's 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&child), 0.25f);
    child.m_fVolumeConstant = 0.5f;
    child.m_fVolumeUserMultiplier = 0.5f;
    // The child now contributes three factors, 0.5 * 0.5 * 0.5 = 0.125, and the root's 0.5 brings
    // the product to 0.0625.
    EXPECT_FLOAT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&child), 0.0625f);
    // Only a group's own mute silences it.
    root.m_bMuted = true;
    EXPECT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&root), 0.0f);
    EXPECT_FLOAT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&child), 0.0625f);
}

TEST(AudioDatabase, AncestryAndCycles)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioVolumeGroup a, b, other;
    // The question is whether the first group is affected by a change in the second. A group
    // counts as affected by itself.
    EXPECT_TRUE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &a));
    EXPECT_FALSE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &other));
    a.m_pParentGroup = &b;
    EXPECT_TRUE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &b));
    // The relation runs one way: a change in the parent reaches the child, but a change in the
    // child does not reach the parent.
    EXPECT_FALSE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&b, &a));
    // A two-group cycle, met directly and from a chain that leads into it.
    b.m_pParentGroup = &a;
    a.m_strName = "A";
    // The walk goes from a to b and back to a without meeting either the group sought or a null
    // parent, so without cycle detection it would not end. The error names the group the walk
    // started from.
    MX_EXPECT_FATAL_THROWN(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &other),
                           "circular volume group reference .*'A'");
    other.m_pParentGroup = &a;
    other.m_strName = "lead";
    // Here the start lies outside the loop: other leads to a, then b, then a again. Checking only
    // for a return to the starting group would miss this, so the detection has to notice any
    // endless chain.
    MX_EXPECT_FATAL_THROWN(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&other), "'lead'");
    // Takes the loop apart before the three stack objects are destroyed.
    b.m_pParentGroup = nullptr;
    other.m_pParentGroup = nullptr;
}

TEST(AudioDatabase, ParentChangeTakesOnlyGroups)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioVolumeGroup group, parent;
    MXProjectData_Core_Raw_AudioSoundVariationList list;
    // The new parent is passed as a type and an untyped pointer, and the group being edited comes
    // last. The type is what lets the handler tell a group from something else.
    MXProjectData_Core_Raw_AudioVolumeGroup::OnParentChanged(
        MXProjectData_Core_Raw_AudioVolumeGroup::GetReflectedDataType(), &parent, nullptr, &group);
    EXPECT_EQ(group.m_pParentGroup, &parent);
    // A variation list cannot be a parent, so the call is ignored and the earlier parent stays; it
    // is not cleared.
    MXProjectData_Core_Raw_AudioVolumeGroup::OnParentChanged(
        MXProjectData_Core_Raw_AudioSoundVariationList::GetReflectedDataType(), &list, nullptr, &group);
    EXPECT_EQ(group.m_pParentGroup, &parent);
    // A null type with a null object is a valid request to remove the parent, unlike the wrong
    // type above.
    MXProjectData_Core_Raw_AudioVolumeGroup::OnParentChanged(nullptr, nullptr, nullptr, &group);
    EXPECT_EQ(group.m_pParentGroup, nullptr);
}

TEST(AudioDatabase, DisplayNames)
{
    EnsureReflection();
    std::string text;
    MXProjectData_Core_Raw_AudioSoundVariation variation;
    auto* variationType = MXProjectData_Core_Raw_AudioSoundVariation::GetReflectedDataType();
    MXProjectData_Core_Raw_AudioSoundVariation::GetDisplayName(text, variationType, &variation);
    // With no sample to name it by, the variation falls back to the name of its type.
    EXPECT_EQ(text, "MXProjectData_Core_Raw_AudioSoundVariation");
    MXProjectData_Core_Raw_AudioSample sample;
    sample.m_strName = "tone";
    variation.m_pSample = &sample;
    MXProjectData_Core_Raw_AudioSoundVariation::GetDisplayName(text, variationType, &variation);
    EXPECT_EQ(text, "Variation: tone");

    MXProjectData_Core_Raw_AudioSoundEntry entry;
    entry.m_strName = "door";
    // The braces value-initialise the reference, so no member starts out indeterminate.
    MXProjectData_Core_Raw_AudioSoundEntryRef reference{};
    reference.m_pSoundEntry = &entry;
    MXProjectData_Core_Raw_AudioSoundEntryRef::GetDisplayName(
        text, MXProjectData_Core_Raw_AudioSoundEntryRef::GetReflectedDataType(), &reference);
    EXPECT_EQ(text, "Ref: door");
    // The object and its type agree with each other here, but they are not what this class
    // handles, and that is a fatal error rather than a fallback text.
    MX_EXPECT_FATAL_THROWN(
        MXProjectData_Core_Raw_AudioSoundEntryRef::GetDisplayName(text, variationType, &variation),
        "not supported in 'MXProjectData_Core_Raw_AudioSoundEntryRef.GetDisplayName'");
}

TEST(AudioDatabase, DebugViewColoursEachVariationOnce)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioSoundEntry entry;
    MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(&entry, {}, false); // no list: the warning text only
    // Without a variation list there is nothing to colour, so the array must stay empty.
    EXPECT_TRUE(entry.m_aulDebugColors.empty());
    MXProjectData_Core_Raw_AudioSample sample;
    MXProjectData_Core_Raw_AudioSoundVariation a, b, c;
    a.m_pSample = b.m_pSample = c.m_pSample = &sample;
    MXProjectData_Core_Raw_AudioSoundVariationList list;
    list.m_apVariations.push_back(&a);
    list.m_apVariations.push_back(&b);
    list.m_apVariations.push_back(&c);
    entry.m_pVariationList = &list;
    // Marks the second of the three variations as last started, so the drawing runs with an index
    // inside the list.
    entry.m_ulLastStartedIndex = 1;
    MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(&entry, {10.0f, 20.0f, 30.0f}, true);
    ASSERT_EQ(entry.m_aulDebugColors.size(), 3u);
    // A copy, not a reference: the second draw works on the same member, and a reference would
    // compare the array with itself.
    const std::vector<uint32_t> first = entry.m_aulDebugColors;
    // The top byte must be 0xFF in each colour; the lower three bytes are left open.
    for (uint32_t color : first)
        EXPECT_EQ(color >> 24, 0xFFu);
    MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(&entry, {10.0f, 20.0f, 30.0f}, false);
    // Only the first draw picks colours. Later draws reuse them, whatever the last argument is, so
    // a variation does not change colour between draws.
    EXPECT_EQ(entry.m_aulDebugColors, first);
}

// Each object built here is the source of the next: the sample gives a variation and a list, the
// list gives an entry, and the entry gives a reference. The sources must therefore stay alive
// until the end of the test.
TEST(AudioDatabase, TheEditorBuildsVariationsListsEntriesAndReferencesFromTheObjectItChose)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioSample sample;
    sample.m_strName = "door_creak";
    MXProjectData_Core_Raw_AudioSample otherSample;
    otherSample.m_strName = "wind";

    // A variation and a variation list by sample: every sample is offered, named as the editor shows it.
    const tEditorMenu variationMenu = tEditorMenu::Of<MXProjectData_Core_Raw_AudioSoundVariation>();
    EXPECT_EQ(variationMenu.m_strLabel, "By Sample");
    // Both samples are alive when the menu is made, and each must be offered exactly once.
    EXPECT_EQ(variationMenu.LabelsOffering(&otherSample).size(), 1u);
    std::unique_ptr<MXProjectData_Core_Raw_AudioSoundVariation> variation(
        variationMenu.Build<MXProjectData_Core_Raw_AudioSoundVariation>(&sample));
    ASSERT_NE(variation, nullptr);
    EXPECT_EQ(variation->m_pSample, &sample);
    // Construction from a context must leave the same defaults as plain construction.
    EXPECT_EQ(variation->m_fZeroRadius, 20000.0f);
    EXPECT_EQ(variation->m_fMaxRadius, 2000.0f);
    EXPECT_EQ(variation->m_fPitch, 1.0f);
    // The variation takes no name from its sample, whereas the list built below does.
    EXPECT_TRUE(variation->m_strName.empty());

    const tEditorMenu listMenu = tEditorMenu::Of<MXProjectData_Core_Raw_AudioSoundVariationList>();
    EXPECT_EQ(listMenu.m_strLabel, "By Sample");
    std::unique_ptr<MXProjectData_Core_Raw_AudioSoundVariationList> list(
        listMenu.Build<MXProjectData_Core_Raw_AudioSoundVariationList>(&sample));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_strName, "door_creak");
    ASSERT_EQ(list->m_apVariations.size(), 1u);
    // The list came with a variation of its own, and the test takes charge of deleting it.
    // Declared after the list, this pointer releases the variation before the list goes.
    std::unique_ptr<MXProjectData_Core_Raw_AudioSoundVariation> listed(list->m_apVariations[0]);
    // The list makes a new variation for the sample and does not pick up the existing one that
    // already plays it.
    EXPECT_NE(listed.get(), variation.get());
    EXPECT_EQ(listed->m_pSample, &sample);
    // The name taken from the sample is also the one the list is found under.
    EXPECT_EQ(MXProjectData_Core_Raw_AudioSoundVariationList::FindByName("door_creak"), list.get());

    // An entry by variation list: default settings, the list's name, playing the list.
    const tEditorMenu entryMenu = tEditorMenu::Of<MXProjectData_Core_Raw_AudioSoundEntry>();
    EXPECT_EQ(entryMenu.m_strLabel, "By Variation");
    // Comparing the whole vector checks two things at once: the list is offered exactly once, and
    // its label carries the 'List: ' prefix. Sound entries further down are offered under their
    // bare name.
    EXPECT_EQ(entryMenu.LabelsOffering(list.get()), std::vector<std::string>{"List: door_creak"});
    std::unique_ptr<MXProjectData_Core_Raw_AudioSoundEntry> entry(
        entryMenu.Build<MXProjectData_Core_Raw_AudioSoundEntry>(list.get()));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_strName, "door_creak");
    EXPECT_EQ(entry->m_pVariationList, list.get());
    // The context supplies only the variation list, so the volume group is left for the user to
    // set.
    EXPECT_EQ(entry->m_pVolumeGroup, nullptr);
    EXPECT_EQ(entry->m_ucProbability, 100);
    EXPECT_EQ(entry->m_ucPriority, 50);
    EXPECT_EQ(entry->m_ulLastStartedIndex, 0xFFFFFFFFu);

    // A reference by sound entry.
    const tEditorMenu referenceMenu = tEditorMenu::Of<MXProjectData_Core_Raw_AudioSoundEntryRef>();
    EXPECT_EQ(referenceMenu.m_strLabel, "By Sound Entry");
    EXPECT_EQ(referenceMenu.LabelsOffering(entry.get()), std::vector<std::string>{"door_creak"});
    std::unique_ptr<MXProjectData_Core_Raw_AudioSoundEntryRef> reference(
        referenceMenu.Build<MXProjectData_Core_Raw_AudioSoundEntryRef>(entry.get()));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_pSoundEntry, entry.get());
}

// The order matters: the menu and the context are made while the sample lives, then the sample is
// destroyed, and only then are the objects built.
TEST(AudioDatabase, AChoiceWhoseObjectHasGoneBuildsWithoutIt)
{
    EnsureReflection();
    auto sample = std::make_unique<MXProjectData_Core_Raw_AudioSample>();
    sample->m_strName = "gone";
    // Kept only as a value for finding the choice again; nothing may be read through it after the
    // sample is gone.
    const void* address = sample.get();
    const tEditorMenu listMenu = tEditorMenu::Of<MXProjectData_Core_Raw_AudioSoundVariationList>();
    auto sampleContext =
        MXReflectedObjCtorContext("gone", 0, 0, 0, MXProjectData_Core_Raw_AudioSample::GetReflectedDataType(),
                                  reinterpret_cast<uint64_t>(address));
    sample.reset();
    // The choice still exists and still matches by address, so the construction runs, but it must
    // notice that the source has gone instead of reading freed memory.
    std::unique_ptr<MXProjectData_Core_Raw_AudioSoundVariationList> list(
        listMenu.Build<MXProjectData_Core_Raw_AudioSoundVariationList>(address));
    ASSERT_NE(list, nullptr);
    // The placeholder name shows that nothing was taken from the destroyed sample, although its
    // name had been 'gone'.
    EXPECT_EQ(list->m_strName, "[UNNAMED]");
    // The list still gets its one variation, only without a sample.
    ASSERT_EQ(list->m_apVariations.size(), 1u);
    std::unique_ptr<MXProjectData_Core_Raw_AudioSoundVariation> variation(list->m_apVariations[0]);
    EXPECT_EQ(variation->m_pSample, nullptr);
    // A context naming an object of another type builds without it too.
    MXProjectData_Core_Raw_AudioSoundEntry entry(sampleContext);
    EXPECT_EQ(entry.m_pVariationList, nullptr);
    EXPECT_EQ(entry.m_strName, "[UNNAMED]");
}

TEST(AudioDatabase, ResetRadiiActionOffersNothingAndChangesNothing)
{
    EnsureReflection();
    auto* action = MXProjectData_Core_Raw_AudioDatabase::GetReflectedDataType()
                       ->GetAttribute<MXAttribute_NativeAction>();
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->GetName(), "Reset Default Zero/Max Radii");
    MXProjectData_Core_Raw_AudioDatabase database;
    auto* variation = new MXProjectData_Core_Raw_AudioSoundVariation;
    // Differs from the default of 20000, so a reset to the defaults would show in the check at the
    // end.
    variation->m_fZeroRadius = 6000.0f;
    auto* list = new MXProjectData_Core_Raw_AudioSoundVariationList;
    list->m_apVariations.push_back(variation);
    database.m_apSoundVariations.push_back(list);
    std::vector<MXRefPtr<MXNativeAction>> actions;
    // The action exists and has a name, but it adds nothing to the vector, so the editor has
    // nothing to run on this database.
    action->GetNativeActions(actions, nullptr, nullptr, nullptr, nullptr, &database);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(variation->m_fZeroRadius, 6000.0f);
}

// A database read again (the program started a second time in one process) must find only its own objects
// by name: the first one's go with it, none left registered with a sample freed beside it.
TEST(AudioDatabase, DestroyingADatabaseTakesEverythingItListsOutOfTheRegistry)
{
    EnsureReflection();
    // Held by pointer so that the test can choose the moment of destruction and look at the
    // registry afterwards.
    auto database = std::make_unique<MXProjectData_Core_Raw_AudioDatabase>();
    auto* group = new MXProjectData_Core_Raw_AudioVolumeGroup;
    group->m_strName = "gone_group";
    auto* variation = new MXProjectData_Core_Raw_AudioSoundVariation;
    variation->m_strName = "gone_variation";
    auto* list = new MXProjectData_Core_Raw_AudioSoundVariationList;
    list->m_strName = "gone_list";
    // The variation is listed only here and not in the database itself, so it can go only if the
    // destruction reaches through the list.
    list->m_apVariations.push_back(variation);
    auto* entry = new MXProjectData_Core_Raw_AudioSoundEntry;
    entry->m_strName = "gone_entry";
    // The entry points at a group and a list that the database also lists itself. These are cross
    // references, not ownership: each object may be deleted only once.
    entry->m_pVolumeGroup = group;
    entry->m_pVariationList = list;
    auto* collection = new MXProjectData_Core_Raw_AudioSoundEntryCollection;
    collection->m_strName = "gone_collection";
    // The reference has no name to look up; it belongs to the collection, which the database
    // lists.
    collection->m_apCollection.push_back(new MXProjectData_Core_Raw_AudioSoundEntryRef);
    collection->m_apCollection[0]->m_pSoundEntry = entry;
    database->m_apVolumeGroups.push_back(group);
    database->m_apSoundVariations.push_back(list);
    database->m_apSoundEntries.push_back(entry);
    database->m_apSoundCollections.push_back(collection);
    // Shows that the entry was registered beforehand, so the null result after the destruction
    // means it was removed.
    ASSERT_EQ(MXProjectData_Core_Raw_AudioSoundEntry::FindByName("gone_entry"), entry);

    database.reset();
    // From here on the raw pointers above dangle, so the checks go by name alone.
    EXPECT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::FindByName("gone_group"), nullptr);
    EXPECT_EQ(MXProjectData_Core_Raw_AudioSoundVariation::FindByName("gone_variation"), nullptr);
    EXPECT_EQ(MXProjectData_Core_Raw_AudioSoundVariationList::FindByName("gone_list"), nullptr);
    EXPECT_EQ(MXProjectData_Core_Raw_AudioSoundEntry::FindByName("gone_entry"), nullptr);
    EXPECT_EQ(MXProjectData_Core_Raw_AudioSoundEntryCollection::FindByName("gone_collection"), nullptr);
}
