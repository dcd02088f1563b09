/*
 * Builds the audio system, runs it frame by frame and hands the engine's audio calls on to it. The
 * constructor links two databases, a playback manager and an OpenAL back end; these get raw
 * pointers to one another while MXAudioProcess owns them through unique_ptr. When no device opens,
 * or the back end fails later, a dummy back end takes its place and a new playback manager is made
 * for it. Volume and fade calls go to the playback manager, listener calls to the back end. The
 * database methods at the top link sound entries to their variation lists and look up volume
 * groups and samples.
 */
#include "Audio/MXAudioProcess.h"

#include "Audio/MXAudioLibraryWrapperInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundDatabases.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXError.h"
#include "MXOpenALAudioStream.h"

MX_IMPLEMENT_TYPE(MXAudioProcess, MXProcess)

void MXSoundDatabase::Initialize()
{
    // Without reflection there are no entries to link, yet the database still counts as
    // initialized.
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
    {
        std::vector<void*> entries;
        reflection->GetXRefObjectsOfType(
            entries, MXProjectData_Core_Raw_AudioSoundEntry::GetReflectedDataType(), false);
        for (void* object : entries)
        {
            auto* entry = static_cast<MXProjectData_Core_Raw_AudioSoundEntry*>(object);
            // An entry that already has a list keeps it, so a second run fills just the gaps. The
            // link goes by name: the list is looked up under the entry's own name.
            if (!entry->m_pVariationList)
                entry->m_pVariationList =
                    MXProjectData_Core_Raw_AudioSoundVariationList::FindByName(entry->m_strName.c_str());
        }
    }
    m_bInitialized = true;
}

// Null comes back for a null name as well as when reflection is not there.
MXProjectData_Core_Raw_AudioVolumeGroup* MXSoundDatabase::FindVolumeGroup(const char* name) const
{
    if (!name || !MXReflectionInterface::GetInstance())
        return nullptr;
    return MXProjectData_Core_Raw_AudioVolumeGroup::FindByName(name);
}

MXProjectData_Core_Raw_AudioSample*
MXSoundSampleDatabase::GetSampleOfVariation(const MXProjectData_Core_Raw_AudioSoundVariation* variation) const
{
    MXProjectData_Core_Raw_AudioSample* sample = variation ? variation->m_pSample : nullptr;
    // A sound database kept over a reload of the samples names the old ones until the new ones take their
    // place: a sample that is no longer registered is gone, and is never read.
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // The address alone is checked against the registered samples before a caller may follow it. A
    // null variation, or one without a sample, ends here too.
    if (!sample || !reflection ||
        !reflection->IsXRefObjectRegistered(sample,
                                            MXProjectData_Core_Raw_AudioSample::GetReflectedDataType()))
        return nullptr;
    return sample;
}

MXAudioProcess::MXAudioProcess()
{
    m_pFilterManager = std::make_unique<MXFilterManager>();
    m_pBackEnd = std::make_unique<MXOpenALLibraryWrapper>();
    m_pBackEnd->m_bLoadSamplesOnDemand = true;
    m_pSoundDatabase = std::make_unique<MXSoundDatabase>();
    m_pSampleDatabase = std::make_unique<MXSoundSampleDatabase>();
    // The databases are ready before the playback manager, which is initialized with both. The
    // back end is initialized last because it takes the sample database, the playback manager and
    // the filter manager.
    m_pSoundDatabase->Initialize();
    m_pSampleDatabase->Initialize(m_pBackEnd.get());
    m_pPlayerManager = std::make_unique<MXAudioPlayerManager>();
    m_pProxyManager = std::make_unique<MXAudioPlayerProxyManager>();
    m_pPlaybackManager = std::make_unique<MXSoundPlaybackManager>();
    m_pPlaybackManager->Initialize(m_pSoundDatabase.get(), m_pSampleDatabase.get(), m_pPlayerManager.get(),
                                   m_pBackEnd.get());
    if (!m_pBackEnd->Initialize(m_pSampleDatabase.get(), m_pPlaybackManager.get(), m_pFilterManager.get()))
    {
        // No device at all: the program goes on silent, with this one warning rather than one per sound.
        MXWarningOn("Audio", "No audio device could be opened: the program runs without sound");
        m_pBackEnd->Shutdown();
        m_pBackEnd = std::make_unique<MXDummyAudioLibraryWrapper>();
        // The first playback manager was initialized with the back end just replaced, so a new one
        // is made. The databases and the player manager stay; the sample database is pointed at
        // the new back end instead.
        m_pPlaybackManager = std::make_unique<MXSoundPlaybackManager>();
        m_pPlaybackManager->Initialize(m_pSoundDatabase.get(), m_pSampleDatabase.get(),
                                       m_pPlayerManager.get(), m_pBackEnd.get());
        m_pSampleDatabase->SetLibraryWrapper(m_pBackEnd.get());
    }
}

MXAudioProcess::~MXAudioProcess()
{
    MXFatalErrorInDestructorScope scope;
    // Explicit resets fix the order of destruction, whatever the order in which the members are
    // declared.
    m_pSampleDatabase.reset();
    m_pSoundDatabase.reset();
    m_pPlayerManager.reset();
    m_pProxyManager.reset();
    m_pBackEnd.reset();
    m_pPlaybackManager.reset();
    m_pFilterManager.reset();
}

void MXAudioProcess::Update()
{
    // The back end runs first, so a failure it finds now is handled in this same call and the
    // playback manager below already works with the replacement.
    m_pBackEnd->Update();
    if (m_pBackEnd->HasFailed())
    {
        // Every playing sound is forgotten; the game goes on silent.
        m_pPlaybackManager.reset();
        // The playback manager goes before the back end it was initialized with. Audio streams
        // still open watch the back end's lifetime: once it is gone they drop their samples
        // instead of calling it.
        m_pBackEnd.reset();
        m_pBackEnd = std::make_unique<MXDummyAudioLibraryWrapper>(MXVector3{});
        m_pPlaybackManager = std::make_unique<MXSoundPlaybackManager>();
        m_pPlaybackManager->Initialize(m_pSoundDatabase.get(), m_pSampleDatabase.get(),
                                       m_pPlayerManager.get(), m_pBackEnd.get());
        m_pSampleDatabase->SetLibraryWrapper(m_pBackEnd.get());
    }
    m_pPlaybackManager->Update();
    m_pPlaybackManager->UpdateBackgroundMusicMute();
}

bool MXAudioProcess::IsSoundDatabaseInitialized()
{
    return m_pSoundDatabase->IsInitialized();
}

// The sound entry preview in the editor asks for type 1, treats the result as an
// MXAudioPlayerProxy3D and deletes it itself.
MXAudioPlayerProxyInterface* MXAudioProcess::CreateAudioPlayerProxy(int32_t type)
{
    return m_pProxyManager->CreateAudioPlayerProxy(type);
}

MXAudioStreamInterface* MXAudioProcess::CreateAudioStream(int32_t sampleRate)
{
    // The caller owns the new stream. The rate must not be negative, as the cast would turn -1
    // into 4294967295.
    return new MXOpenALAudioStream(m_pBackEnd.get(), static_cast<uint32_t>(sampleRate));
}

bool MXAudioProcess::GetLoadSamplesOnDemand()
{
    // The flag lives in the back end, not here; the constructor turns it on for the OpenAL one.
    return m_pBackEnd->m_bLoadSamplesOnDemand;
}
void MXAudioProcess::SetLoadSamplesOnDemand(bool onDemand)
{
    m_pBackEnd->m_bLoadSamplesOnDemand = onDemand;
}
void MXAudioProcess::AudioInterfaceHook7()
{
    m_pSampleDatabase->SampleDatabaseHook5();
}
// No copy of the listener is kept here: position, velocity and orientation are read from and
// written to the current back end.
MXVector3 MXAudioProcess::GetListenerPosition()
{
    return m_pBackEnd->GetListenerPosition();
}
void MXAudioProcess::SetListenerPosition(const MXVector3& position)
{
    m_pBackEnd->SetListenerPosition(position);
}
MXVector3 MXAudioProcess::GetListenerVelocity()
{
    return m_pBackEnd->GetListenerVelocity();
}
void MXAudioProcess::SetListenerVelocity(const MXVector3& velocity)
{
    m_pBackEnd->SetListenerVelocity(velocity);
}
void MXAudioProcess::GetListenerOrientation(MXVector3& front, MXVector3& top)
{
    m_pBackEnd->GetListenerOrientation(front, top);
}
void MXAudioProcess::SetListenerOrientation(const MXVector3& front, const MXVector3& top)
{
    m_pBackEnd->SetListenerOrientation(front, top);
}
void MXAudioProcess::SetVolumeGroupVolumeMultiplierByName(const char* name, float value)
{
    m_pPlaybackManager->SetVolumeGroupVolumeMultiplierByName(name, value);
}
float MXAudioProcess::GetVolumeGroupVolumeMultiplierByName(const char* name)
{
    return m_pPlaybackManager->GetVolumeGroupVolumeMultiplierByName(name);
}
void MXAudioProcess::SetVolumeGroupUserSettingVolumeMultiplierByName(const char* name, float value)
{
    m_pPlaybackManager->SetVolumeGroupUserSettingVolumeMultiplierByName(name, value);
}
float MXAudioProcess::GetVolumeGroupUserSettingVolumeMultiplierByName(const char* name)
{
    return m_pPlaybackManager->GetVolumeGroupUserSettingVolumeMultiplierByName(name);
}
bool MXAudioProcess::VolumeGroupFadeOut(const char* name, float seconds, int32_t fadeType)
{
    return m_pPlaybackManager->VolumeGroupFadeOut(name, seconds, fadeType);
}
bool MXAudioProcess::VolumeGroupFadeIn(const char* name, float target, float seconds, int32_t fadeType)
{
    return m_pPlaybackManager->VolumeGroupFadeIn(name, target, seconds, fadeType);
}
bool MXAudioProcess::IsVolumeGroupFading(const char* name)
{
    // A name without a volume group gives false before the playback manager is asked.
    return m_pSoundDatabase->FindVolumeGroup(name) && m_pPlaybackManager->IsVolumeGroupFading(name);
}
void MXAudioProcess::AddBackgroundMusicVolumeGroup(const char* name)
{
    m_pPlaybackManager->AddBackgroundMusicVolumeGroup(name);
}
bool MXAudioProcess::ForceRestart()
{
    return m_pBackEnd->ForceRestart();
}
