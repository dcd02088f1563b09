// The audio database's data objects: defaults, the hierarchical volume of the mix buses, the ancestry
// test that refuses circular parent chains, the editor's parent change and the display names.
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "FatalSetting.h"

#include <gtest/gtest.h>

namespace
{
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}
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
    EXPECT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(nullptr), 1.0f);
    EXPECT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&root), 1.0f);
    root.m_fVolumeMultiplier = 0.5f;
    child.m_fVolumeMultiplier = 0.5f;
    EXPECT_FLOAT_EQ(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&child), 0.25f);
    child.m_fVolumeConstant = 0.5f;
    child.m_fVolumeUserMultiplier = 0.5f;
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
    EXPECT_TRUE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &a));
    EXPECT_FALSE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &other));
    a.m_pParentGroup = &b;
    EXPECT_TRUE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &b));
    EXPECT_FALSE(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&b, &a));
    // A two-group cycle, met directly and from a chain that leads into it.
    b.m_pParentGroup = &a;
    a.m_strName = "A";
    MX_EXPECT_FATAL_THROWN(MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(&a, &other),
                           "circular volume group reference .*'A'");
    other.m_pParentGroup = &a;
    other.m_strName = "lead";
    MX_EXPECT_FATAL_THROWN(MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(&other), "'lead'");
    b.m_pParentGroup = nullptr;
    other.m_pParentGroup = nullptr;
}

TEST(AudioDatabase, ParentChangeTakesOnlyGroups)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioVolumeGroup group, parent;
    MXProjectData_Core_Raw_AudioSoundVariationList list;
    MXProjectData_Core_Raw_AudioVolumeGroup::OnParentChanged(
        MXProjectData_Core_Raw_AudioVolumeGroup::GetReflectedDataType(), &parent, nullptr, &group);
    EXPECT_EQ(group.m_pParentGroup, &parent);
    MXProjectData_Core_Raw_AudioVolumeGroup::OnParentChanged(
        MXProjectData_Core_Raw_AudioSoundVariationList::GetReflectedDataType(), &list, nullptr, &group);
    EXPECT_EQ(group.m_pParentGroup, &parent);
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
    EXPECT_EQ(text, "MXProjectData_Core_Raw_AudioSoundVariation");
    MXProjectData_Core_Raw_AudioSample sample;
    sample.m_strName = "tone";
    variation.m_pSample = &sample;
    MXProjectData_Core_Raw_AudioSoundVariation::GetDisplayName(text, variationType, &variation);
    EXPECT_EQ(text, "Variation: tone");

    MXProjectData_Core_Raw_AudioSoundEntry entry;
    entry.m_strName = "door";
    MXProjectData_Core_Raw_AudioSoundEntryRef reference{};
    reference.m_pSoundEntry = &entry;
    MXProjectData_Core_Raw_AudioSoundEntryRef::GetDisplayName(
        text, MXProjectData_Core_Raw_AudioSoundEntryRef::GetReflectedDataType(), &reference);
    EXPECT_EQ(text, "Ref: door");
    MX_EXPECT_FATAL_THROWN(
        MXProjectData_Core_Raw_AudioSoundEntryRef::GetDisplayName(text, variationType, &variation),
        "not supported in 'MXProjectData_Core_Raw_AudioSoundEntryRef.GetDisplayName'");
}

TEST(AudioDatabase, DebugViewColoursEachVariationOnce)
{
    EnsureReflection();
    MXProjectData_Core_Raw_AudioSoundEntry entry;
    MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(&entry, {}, false); // no list: the warning text only
    EXPECT_TRUE(entry.m_aulDebugColors.empty());
    MXProjectData_Core_Raw_AudioSample sample;
    MXProjectData_Core_Raw_AudioSoundVariation a, b, c;
    a.m_pSample = b.m_pSample = c.m_pSample = &sample;
    MXProjectData_Core_Raw_AudioSoundVariationList list;
    list.m_apVariations.push_back(&a);
    list.m_apVariations.push_back(&b);
    list.m_apVariations.push_back(&c);
    entry.m_pVariationList = &list;
    entry.m_ulLastStartedIndex = 1;
    MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(&entry, {10.0f, 20.0f, 30.0f}, true);
    ASSERT_EQ(entry.m_aulDebugColors.size(), 3u);
    const std::vector<uint32_t> first = entry.m_aulDebugColors;
    for (uint32_t color : first)
        EXPECT_EQ(color >> 24, 0xFFu);
    MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(&entry, {10.0f, 20.0f, 30.0f}, false);
    EXPECT_EQ(entry.m_aulDebugColors, first);
}
