// The audio process's views of the loaded audio data: sound entries with their variation lists and the
// volume groups (found by name among the objects that exist), and the samples of variations.
#pragma once

#include <cstdint>

class MXAudioLibraryWrapperInterface;
class MXProjectData_Core_Raw_AudioSample;
class MXProjectData_Core_Raw_AudioSoundVariation;
class MXProjectData_Core_Raw_AudioVolumeGroup;

class MXSoundDatabase
{
public:
    virtual ~MXSoundDatabase() { m_bInitialized = false; }
    // Gives every entry without a variation list the list of the same name, when there is one.
    virtual void Initialize();
    virtual void Deinitialize() { m_bInitialized = false; }
    virtual bool IsInitialized() const { return m_bInitialized; }
    virtual MXProjectData_Core_Raw_AudioVolumeGroup* FindVolumeGroup(const char* name) const;

private:
    bool m_bInitialized = false;
};

class MXSoundSampleDatabase
{
public:
    virtual ~MXSoundSampleDatabase() = default;
    virtual void Initialize(MXAudioLibraryWrapperInterface* backEnd) { m_pBackEnd = backEnd; }
    virtual void SampleDatabaseHook2() {}
    virtual void SetLibraryWrapper(MXAudioLibraryWrapperInterface* backEnd) { m_pBackEnd = backEnd; }
    // The variation's sample; null when it has none or names one that is no longer registered.
    virtual MXProjectData_Core_Raw_AudioSample*
    GetSampleOfVariation(const MXProjectData_Core_Raw_AudioSoundVariation* variation) const;
    virtual void SampleDatabaseHook5() {}

    MXAudioLibraryWrapperInterface* GetLibraryWrapper() const { return m_pBackEnd; }

private:
    MXAudioLibraryWrapperInterface* m_pBackEnd = nullptr;
};

// Handed to the back end and kept by it; nothing else reads it.
class MXFilterManager
{
public:
    virtual ~MXFilterManager() = default;
    int64_t m_iqValue = -1;
    uint32_t m_ulValue = 0;
    float m_fValue = -1.0f;
};
