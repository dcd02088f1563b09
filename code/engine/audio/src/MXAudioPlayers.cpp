/*
 * Plays sounds through pairs of a proxy and a player joined by an id. A proxy's constructor draws
 * the id and has the player manager create the player; later calls look the player up by that id
 * and pass the request on. The player lists the play ids of its sounds and hands them to the
 * playback manager, or turns them into back-end handles first. The way back runs through
 * RemovePlayId, which clears the proxy's playing flag once the list is empty. Controlling sounds
 * needs a live audio process; a proxy's destructor copes without one.
 */
#include "Audio/MXAudioPlayers.h"

#include "Audio/MXAudioLibraryWrapperInterface.h"
#include "Audio/MXAudioProcess.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXError.h"
#include "MXAudioClock.h"

#include <algorithm>

MX_IMPLEMENT_ABSTRACT_TYPE(MXAudioPlayerInterface, MXTypedObject)
MX_IMPLEMENT_ABSTRACT_TYPE(MXAudioPlayer2D, MXAudioPlayerInterface)
MX_IMPLEMENT_ABSTRACT_TYPE(MXAudioPlayer3D, MXAudioPlayerInterface)
MX_IMPLEMENT_ABSTRACT_TYPE(MXAudioPlayerProxyInterface, MXTypedObject)
MX_IMPLEMENT_TYPE(MXAudioPlayerProxy2D, MXAudioPlayerProxyInterface)
MX_IMPLEMENT_TYPE(MXAudioPlayerProxy3D, MXAudioPlayerProxyInterface)

namespace
{
// Callers use the result unchecked, so they rely on MXFatalOn not returning when there is no audio
// interface.
MXAudioProcess* Process()
{
    MXAudioInterface* audio = MXAudioInterface::GetInstance();
    if (!audio)
        MXFatalOn("Audio", "The audio process does not exist");
    return audio->GetAudioProcess();
}

MXSoundPlaybackManager* Playback()
{
    return Process()->GetPlaybackManager();
}
MXAudioLibraryWrapperInterface* BackEnd()
{
    return Process()->GetLibraryWrapper();
}
} // namespace

// --- Players ---------------------------------------------------------------------------------------------

bool MXAudioPlayerInterface::StartSoundAt(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart,
                                          const MXVector3* position)
{
    const uint32_t playId =
        Playback()->PlaySoundBySoundDesc(entry, m_uqPlayerId, position, &m_fPitchFactor, randomStart);
    // The two highest values, 0xFFFFFFFE and 0xFFFFFFFF, report a refused or failed start;
    // anything below is a play id, so 7 would be listed.
    if (playId < MXSoundPlaybackManager::kPlayRefused)
    {
        m_aulPlayIds.push_back(playId);
        return true;
    }
    // A failure value is not put in the list, so this erases nothing. It is called for its second
    // step, which clears the proxy's playing flag when no other sound is left.
    RemovePlayId(playId);
    return false;
}

bool MXAudioPlayer2D::StartSound(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart)
{
    return StartSoundAt(entry, randomStart, nullptr);
}

bool MXAudioPlayer3D::StartSound(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart)
{
    return StartSoundAt(entry, randomStart, &m_vPosition);
}

void MXAudioPlayerInterface::FadeOut(float seconds)
{
    // Walks a copy: a sound that ends during a call has its id taken out of the list, which would
    // break a loop over the list itself.
    for (uint32_t playId : std::vector<uint32_t>(m_aulPlayIds))
        Playback()->FadeOutSound(playId, seconds);
}

void MXAudioPlayerInterface::FadeIn(float target, float seconds)
{
    for (uint32_t playId : std::vector<uint32_t>(m_aulPlayIds))
        Playback()->FadeInSound(playId, target, seconds);
}

void MXAudioPlayerInterface::SetVolume(float volume)
{
    // This loop runs over the list itself, so the back end's SetVolume must not end a sound. A
    // play id that is no longer tracked yields handle 0 and is skipped.
    for (uint32_t playId : m_aulPlayIds)
        if (const uint32_t handle = Playback()->FindSoundHandle(playId))
            BackEnd()->SetVolume(handle, volume);
}

void MXAudioPlayerInterface::Stop()
{
    // Every stop reports the end at once, which removes the play id from the list.
    for (uint32_t playId : std::vector<uint32_t>(m_aulPlayIds))
        if (const uint32_t handle = Playback()->FindSoundHandle(playId))
            BackEnd()->Stop(handle);
}

void MXAudioPlayerInterface::Pause()
{
    for (uint32_t playId : std::vector<uint32_t>(m_aulPlayIds))
        if (const uint32_t handle = Playback()->FindSoundHandle(playId))
            BackEnd()->Pause(handle);
}

void MXAudioPlayerInterface::Resume()
{
    for (uint32_t playId : std::vector<uint32_t>(m_aulPlayIds))
        if (const uint32_t handle = Playback()->FindSoundHandle(playId))
            BackEnd()->Resume(handle);
}

bool MXAudioPlayerInterface::SetVolumeGroupByName()
{
    bool all = true;
    // The call stands left of &&, so every sound is tried even after one has failed. With no
    // sounds the result is true.
    for (uint32_t playId : std::vector<uint32_t>(m_aulPlayIds))
        all = Playback()->SetSoundVolumeGroupByName(playId) && all;
    return all;
}

// With ids 5 and 9 listed, removing 5 changes only the list; removing 9 empties it and clears the
// proxy's flag. An id that is not listed is no error, nor is a player without a proxy.
void MXAudioPlayerInterface::RemovePlayId(uint32_t playId)
{
    auto it = std::find(m_aulPlayIds.begin(), m_aulPlayIds.end(), playId);
    if (it != m_aulPlayIds.end())
        m_aulPlayIds.erase(it);
    if (m_aulPlayIds.empty())
        if (MXAudioPlayerProxyInterface* proxy = Process()->GetProxyManager()->FindProxy(m_uqPlayerId))
            proxy->m_bPlaying = false;
}

void MXAudioPlayer3D::SetPosition(const MXVector3& position)
{
    m_vPosition = position;
    for (uint32_t playId : m_aulPlayIds)
        if (const uint32_t handle = Playback()->FindSoundHandle(playId))
            BackEnd()->Set3DPosition(handle, position);
}

MXAudioPlayerManager::~MXAudioPlayerManager()
{
    for (MXAudioPlayerInterface* player : m_apPlayers)
        delete player;
}

// The manager owns the player and deletes it in RemoveAudioPlayer or in its own destructor. Ids
// are not checked for duplicates; FindPlayer would return the first one made.
MXAudioPlayerInterface* MXAudioPlayerManager::CreateAudioPlayer(const uint64_t& playerId, int32_t type)
{
    MXAudioPlayerInterface* player = nullptr;
    if (type == 0)
        player = new MXAudioPlayer2D;
    else if (type == 1)
        player = new MXAudioPlayer3D;
    else
        MXFatalOn("Audio", "Unsupported audio player type: %d", type);
    player->m_uqPlayerId = playerId;
    m_apPlayers.push_back(player);
    return player;
}

void MXAudioPlayerManager::RemoveAudioPlayer(const uint64_t& playerId)
{
    auto it = std::find_if(m_apPlayers.begin(), m_apPlayers.end(),
                           [&](const MXAudioPlayerInterface* p) { return p->m_uqPlayerId == playerId; });
    if (it == m_apPlayers.end())
    {
        MXWarningOn("Audio", "could not remove audio player with id %llu",
                    static_cast<unsigned long long>(playerId));
        return;
    }
    delete *it;
    m_apPlayers.erase(it);
}

MXAudioPlayerInterface* MXAudioPlayerManager::FindPlayer(uint64_t playerId) const
{
    for (MXAudioPlayerInterface* player : m_apPlayers)
        if (player->m_uqPlayerId == playerId)
            return player;
    return nullptr;
}

// --- Proxies ---------------------------------------------------------------------------------------------

MXAudioPlayerProxyInterface* MXAudioPlayerProxyManager::CreateAudioPlayerProxy(int32_t type)
{
    // The proxy's constructor puts it in this manager's list.
    if (type == 0)
        return new MXAudioPlayerProxy2D;
    if (type == 1)
        return new MXAudioPlayerProxy3D;
    MXFatalOn("Audio", "Could not create audio player proxy with type: %d", type);
}

void MXAudioPlayerProxyManager::OnAudioPlayerProxyDeleted(MXAudioPlayerProxyInterface* proxy)
{
    auto it = std::find(m_apProxies.begin(), m_apProxies.end(), proxy);
    if (it == m_apProxies.end())
        MXFatalOn("Audio", "Tracked player proxy cannot be found");
    m_apProxies.erase(it);
}

MXAudioPlayerProxyInterface* MXAudioPlayerProxyManager::FindProxy(uint64_t playerId) const
{
    for (MXAudioPlayerProxyInterface* proxy : m_apProxies)
        if (proxy->m_uqPlayerId == playerId)
            return proxy;
    return nullptr;
}

MXAudioPlayerProxyInterface::MXAudioPlayerProxyInterface(int32_t type)
{
    MXAudioProcess* process = Process();
    // The id comes first because the player is created under it. StartSoundAt also passes it as
    // the owner of the sounds.
    m_uqPlayerId = process->GetNextPlayerId();
    process->GetPlayerManager()->CreateAudioPlayer(m_uqPlayerId, type);
    // Proxies made by the type manager's create function are tracked too, so deleting one is safe.
    process->GetProxyManager()->Track(this);
}

MXAudioPlayerProxyInterface::~MXAudioPlayerProxyInterface()
{
    MXFatalErrorInDestructorScope scope;
    // Without the interface the managers cannot be reached, and Process() would be fatal here.
    if (!MXAudioInterface::GetInstance())
        return;
    // Stop comes first: it needs the player to exist, and ending sounds look this proxy up in the
    // manager's list. The owner's cooldowns are dropped too, as they are stored apart from the
    // player and would outlive it.
    Stop();
    MXAudioProcess* process = Process();
    process->GetProxyManager()->OnAudioPlayerProxyDeleted(this);
    process->GetPlayerManager()->RemoveAudioPlayer(m_uqPlayerId);
    process->GetPlaybackManager()->GetCooldowns().RemoveOwner(m_uqPlayerId);
}

MXAudioPlayerInterface* MXAudioPlayerProxyInterface::GetPlayer(const char* operation) const
{
    MXAudioPlayerInterface* player = Process()->GetPlayerManager()->FindPlayer(m_uqPlayerId);
    if (!player)
        MXFatalOn("Audio", "%s: Could not retrieve the audio player with ID %llu", operation,
                  static_cast<unsigned long long>(m_uqPlayerId));
    return player;
}

bool MXAudioPlayerProxyInterface::StartSound(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart)
{
    m_bPlaying = GetPlayer("MXAudioPlayerProxyInterface::StartSound")->StartSound(entry, randomStart);
    return m_bPlaying;
}

void MXAudioPlayerProxyInterface::Stop()
{
    GetPlayer("MXAudioPlayerProxyInterface::Stop")->Stop();
    m_bPlaying = false;
}

void MXAudioPlayerProxyInterface::Pause()
{
    GetPlayer("MXAudioPlayerProxyInterface::Pause")->Pause();
}

void MXAudioPlayerProxyInterface::Resume()
{
    GetPlayer("MXAudioPlayerProxyInterface::Resume")->Resume();
}

void MXAudioPlayerProxyInterface::FadeOut(float seconds)
{
    // Fades of 0.01 s or less become a plain stop. At clock 10, a fade of 0.5 s sets the end time
    // to 10.5.
    if (seconds <= 0.01f)
    {
        Stop();
        return;
    }
    GetPlayer("MXAudioPlayerProxyInterface::FadeOut")->FadeOut(seconds);
    m_fFadeEndTime = MXAudioClock::Now() + seconds;
}

void MXAudioPlayerProxyInterface::FadeIn(float target, float seconds)
{
    GetPlayer("MXAudioPlayerProxyInterface::FadeIn")->FadeIn(target, seconds);
    m_fFadeEndTime = MXAudioClock::Now() + seconds;
}

// An end time of 0 means no fade. The call that finds the time reached resets it but still answers
// true: with an end time of 10.5, a call at 10.6 gives true and the next one false.
bool MXAudioPlayerProxyInterface::IsFading()
{
    if (m_fFadeEndTime == 0.0f)
        return false;
    if (MXAudioClock::Now() >= m_fFadeEndTime)
        m_fFadeEndTime = 0.0f;
    return true;
}

void MXAudioPlayerProxyInterface::SetVolume(float volume)
{
    GetPlayer("MXAudioPlayerProxyInterface::SetVolume")->SetVolume(volume);
}

bool MXAudioPlayerProxyInterface::SetVolumeGroupByName()
{
    return GetPlayer("MXAudioPlayerProxyInterface::SetVolumeGroupByName")->SetVolumeGroupByName();
}

void MXAudioPlayerProxy3D::SetPosition(const MXVector3& position)
{
    // The cast is unchecked. It relies on this proxy having passed type 1 to the base constructor,
    // for which CreateAudioPlayer builds an MXAudioPlayer3D.
    static_cast<MXAudioPlayer3D*>(GetPlayer("MXAudioPlayerProxy3D::SetPosition"))->SetPosition(position);
}
