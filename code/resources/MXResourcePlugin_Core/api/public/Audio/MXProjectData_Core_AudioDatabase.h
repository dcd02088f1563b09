// The sound design data of an "AudioDatabase" resource: volume groups (a tree of mix buses), sound entries
// (the logical sounds game code plays), their variation lists and variations (the concrete samples with
// pitch, volume and 3D radii), and collections of entry references for tools. Every object is a
// cross-reference object, found by name while it exists.
#pragma once

#include "Audio/MXProjectData_Core_AudioSample.h"
#include "Foundation/MXRefCounter.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <cstdint>
#include <string>
#include <vector>

class MXNativeAction;
class MXReflectedObjCtorContext;

class MXProjectData_Core_Raw_AudioVolumeGroup : public MXXRefObject<MXProjectData_Core_Raw_AudioVolumeGroup>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioVolumeGroup)

    MXProjectData_Core_Raw_AudioVolumeGroup() = default;
    MXProjectData_Core_Raw_AudioVolumeGroup(const MXProjectData_Core_Raw_AudioVolumeGroup&) = delete;
    MXProjectData_Core_Raw_AudioVolumeGroup&
    operator=(const MXProjectData_Core_Raw_AudioVolumeGroup&) = delete;

    // 1.0 for no group, 0 when the group itself is muted, else the product of multiplier x constant x user
    // multiplier over the group and its ancestors (an ancestor's mute does not count). A circular parent
    // chain is fatal.
    static float GetEffectiveVolume(const MXProjectData_Core_Raw_AudioVolumeGroup* group);
    // Whether `other` is the group or one of its ancestors; a circular parent chain is fatal.
    static bool IsAffectedByChangeIn(const MXProjectData_Core_Raw_AudioVolumeGroup* group,
                                     const MXProjectData_Core_Raw_AudioVolumeGroup* other);
    // The editor's parent change: only a volume group or null is taken.
    static void OnParentChanged(MXReflectedDataType* parentType, void* parent,
                                const MXReflectedPrimitive* member, void* object);

    std::string m_strName = "[UNNAMED]";
    float m_fVolumeConstant = 1.0f;
    float m_fVolumeUserMultiplier = 1.0f; // the player's setting
    float m_fVolumeMultiplier = 1.0f;     // driven by fades
    uint8_t m_ucPriority = 100;           // 0..100
    bool m_bAffectedByEffects = false;
    MXProjectData_Core_Raw_AudioVolumeGroup* m_pParentGroup = nullptr; // not owned
    MXArray<MXProjectData_Core_Raw_AudioVolumeGroup*> m_apChildren;
    bool m_bBGM = false;
    bool m_bMuted = false; // run time, the background-music rule
};

class MXProjectData_Core_Raw_AudioSoundVariation
    : public MXXRefObject<MXProjectData_Core_Raw_AudioSoundVariation>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundVariation)

    MXProjectData_Core_Raw_AudioSoundVariation() = default;
    // The editor's "By Sample": default settings playing the context's sample.
    explicit MXProjectData_Core_Raw_AudioSoundVariation(const MXReflectedObjCtorContext& context);
    MXProjectData_Core_Raw_AudioSoundVariation(const MXProjectData_Core_Raw_AudioSoundVariation&) = delete;
    MXProjectData_Core_Raw_AudioSoundVariation&
    operator=(const MXProjectData_Core_Raw_AudioSoundVariation&) = delete;

    // "Variation: <sample>", or the type name without an object or a sample. Another type is fatal.
    static void GetDisplayName(std::string& out, const MXReflectedDataType* type, const void* object);

    std::string m_strName;
    MXProjectData_Core_Raw_AudioSample* m_pSample = nullptr; // cross-reference
    float m_fPitch = 1.0f;
    float m_fPitchVariation = 0.0f;
    float m_fVolume = 1.0f;
    float m_fVolumeVariation = 0.0f;
    float m_fZeroRadius = 20000.0f; // world units: silent from here
    float m_fMaxRadius = 2000.0f;   // world units: full volume up to here
    float m_fSkipForwardRange = 0.0f;
};

class MXProjectData_Core_Raw_AudioSoundVariationList
    : public MXXRefObject<MXProjectData_Core_Raw_AudioSoundVariationList>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundVariationList)

    MXProjectData_Core_Raw_AudioSoundVariationList() = default;
    // The editor's "By Sample": named after the context's sample, holding one new variation of it (the
    // list does not free its variations; whoever takes the list takes them too).
    explicit MXProjectData_Core_Raw_AudioSoundVariationList(const MXReflectedObjCtorContext& context);
    MXProjectData_Core_Raw_AudioSoundVariationList(const MXProjectData_Core_Raw_AudioSoundVariationList&) =
        delete;
    MXProjectData_Core_Raw_AudioSoundVariationList&
    operator=(const MXProjectData_Core_Raw_AudioSoundVariationList&) = delete;

    std::string m_strName = "[UNNAMED]";
    MXArray<MXProjectData_Core_Raw_AudioSoundVariation*> m_apVariations;
};

class MXProjectData_Core_Raw_AudioSoundEntry : public MXXRefObject<MXProjectData_Core_Raw_AudioSoundEntry>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundEntry)

    MXProjectData_Core_Raw_AudioSoundEntry() = default;
    // The editor's "By Variation": default settings, named after the context's variation list, playing it.
    explicit MXProjectData_Core_Raw_AudioSoundEntry(const MXReflectedObjCtorContext& context);
    MXProjectData_Core_Raw_AudioSoundEntry(const MXProjectData_Core_Raw_AudioSoundEntry&) = delete;
    MXProjectData_Core_Raw_AudioSoundEntry& operator=(const MXProjectData_Core_Raw_AudioSoundEntry&) = delete;

    std::string m_strName = "[UNNAMED]";
    MXProjectData_Core_Raw_AudioVolumeGroup* m_pVolumeGroup = nullptr; // cross-reference
    bool m_bLoop = false;
    float m_fLoopFadeInTime = 0.0f; // seconds; read by the 3D sound source
    float m_fCoolDownMin = 0.0f;    // seconds
    float m_fCoolDownMax = 0.0f;
    uint8_t m_ucProbability = 100;                                              // percent
    uint8_t m_ucPriority = 50;                                                  // 0..100
    MXProjectData_Core_Raw_AudioSoundVariationList* m_pVariationList = nullptr; // cross-reference

    // The debug view at a world position: the name, "PLAYING" with the sample started last, and per
    // variation its two radius spheres and a label, each variation in a colour of its own.
    static void DrawDebug(MXProjectData_Core_Raw_AudioSoundEntry* entry, const MXVector3& position,
                          bool playing);

    // Not reflected: the variation started last (-1 before the first start) and the debug colours, one
    // per variation, made on the first draw.
    uint32_t m_ulLastStartedIndex = 0xFFFFFFFF;
    std::vector<uint32_t> m_aulDebugColors;
};

struct MXProjectData_Core_Raw_AudioSoundEntryRef
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundEntryRef)

    MXProjectData_Core_Raw_AudioSoundEntryRef() = default;
    // The editor's "By Sound Entry": a reference to the context's entry.
    explicit MXProjectData_Core_Raw_AudioSoundEntryRef(const MXReflectedObjCtorContext& context);

    // "Ref: <entry>", or the type name without an object or an entry. Another type is fatal.
    static void GetDisplayName(std::string& out, const MXReflectedDataType* type, const void* object);

    MXProjectData_Core_Raw_AudioSoundEntry* m_pSoundEntry = nullptr; // cross-reference
};

class MXProjectData_Core_Raw_AudioSoundEntryCollection
    : public MXXRefObject<MXProjectData_Core_Raw_AudioSoundEntryCollection>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSoundEntryCollection)

    MXProjectData_Core_Raw_AudioSoundEntryCollection() = default;
    MXProjectData_Core_Raw_AudioSoundEntryCollection(
        const MXProjectData_Core_Raw_AudioSoundEntryCollection&) = delete;
    MXProjectData_Core_Raw_AudioSoundEntryCollection&
    operator=(const MXProjectData_Core_Raw_AudioSoundEntryCollection&) = delete;

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_AudioSoundEntryRef*> m_apCollection;
};

// The raw data of one "AudioDatabase" resource. The objects it lists belong to the resource's data graph
// and go with the database: the groups, entries, lists with their variations, collections with their
// references.
class MXProjectData_Core_Raw_AudioDatabase : public MXXRefObject<MXProjectData_Core_Raw_AudioDatabase>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioDatabase)

    MXProjectData_Core_Raw_AudioDatabase() = default;
    ~MXProjectData_Core_Raw_AudioDatabase() override;
    MXProjectData_Core_Raw_AudioDatabase(const MXProjectData_Core_Raw_AudioDatabase&) = delete;
    MXProjectData_Core_Raw_AudioDatabase& operator=(const MXProjectData_Core_Raw_AudioDatabase&) = delete;

    // The editor action "Reset Default Zero/Max Radii": offers no action and changes nothing.
    static void GetResetRadiiActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0,
                                     void* context1, void* context2, void* context3, void* object);

    std::string m_strName;
    std::string m_strNotes;
    MXArray<MXProjectData_Core_Raw_AudioVolumeGroup*> m_apVolumeGroups;
    MXArray<MXProjectData_Core_Raw_AudioSoundEntry*> m_apSoundEntries;
    MXArray<MXProjectData_Core_Raw_AudioSoundVariationList*> m_apSoundVariations;
    MXArray<MXProjectData_Core_Raw_AudioSoundEntryCollection*> m_apSoundCollections;
};

// "AudioDatabase" / "audiodatabase": raw data only, made from XML objects by the data builder.
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_AudioDatabase, MXResourcePlugin_Core_AudioDatabase)
