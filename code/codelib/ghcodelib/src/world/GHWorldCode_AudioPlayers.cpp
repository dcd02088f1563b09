/*
 * Two per-world players choose what is heard from where the hero is. The ambient one tests the
 * hero's position against boxes on each update and crossfades between two proxies, one playing and
 * one fading. The music one counts how often each sound's regions are occupied and asks the shared
 * GHAudioManager for a track, then gives back the earlier music once no region is left. Adding or
 * removing a region sound merely changes counts and a pending choice; the next update acts on
 * them.
 */
#include "world/GHWorldCode_AudioPlayers.h"

#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "audio/GHAudioManager.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <limits>

// ---- Ambience ----

MX_IMPLEMENT_TYPE(GHWorldCode_AmbientAudioPlayer, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_AmbientAudioPlayer, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GHWorldCode_AmbientAudioPlayer::~GHWorldCode_AmbientAudioPlayer()
{
    delete m_pProxy;
    delete m_pFadingProxy;
}

GHWorldCode_AmbientAudioPlayer* GHWorldCode_AmbientAudioPlayer::Find(MXWorld* world)
{
    return world ? static_cast<GHWorldCode_AmbientAudioPlayer*>(world->GetWorldCode(*GetStaticType()))
                 : nullptr;
}

// The new box is inside out, with its minimum at the largest float and its maximum at the lowest,
// so no point lies in it until the caller fills in real bounds. It also lets the caller grow the
// box point by point with plain min and max.
GHWorldCode_AmbientAudioPlayer::tRegion& GHWorldCode_AmbientAudioPlayer::AddRegion()
{
    constexpr float kMax = std::numeric_limits<float>::max();
    tRegion& region = m_aRegions.emplace_back();
    region.m_vMin = MXVector3(kMax, kMax, kMax);
    region.m_vMax = MXVector3(-kMax, -kMax, -kMax);
    return region;
}

void GHWorldCode_AmbientAudioPlayer::Update_PostActorComponents(float)
{
    m_pWantedSound = nullptr;
    GHGameSession* session = GHGameSession::GetInstance();
    MXActorEntry* hero = session ? session->GetPlayer(-1, false) : nullptr;
    const auto* object = hero ? hero->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (object)
    {
        const MXVector3& p = object->m_vPosition;
        // Bounds are inclusive and the first match in order of adding wins, so where boxes overlap
        // or share a face the earlier region decides.
        for (const tRegion& region : m_aRegions)
            if (region.m_vMin.x <= p.x && p.x <= region.m_vMax.x && region.m_vMin.y <= p.y &&
                p.y <= region.m_vMax.y && region.m_vMin.z <= p.z && p.z <= region.m_vMax.z)
            {
                m_pWantedSound = region.m_pSound;
                break;
            }
    }

    // A change waits while the previous sound still fades; outside every region the ambience goes on.
    if (m_pWantedSound && m_pWantedSound != m_pCurrentSound && !m_pFadingProxy)
    {
        // Emptying m_pProxy makes the code below create a fresh player for the new sound while the
        // old one fades. Going from A to B to C quickly, C waits until A has ended; if the hero is
        // back in B by then, C is never started.
        m_pFadingProxy = std::exchange(m_pProxy, nullptr);
        if (m_pFadingProxy)
            m_pFadingProxy->FadeOut(kFadeSeconds);
        m_pCurrentSound = m_pWantedSound;
    }
    // Without an audio interface the chosen sound is kept, and creation is tried again on the next
    // update.
    MXAudioInterface* audio = MXAudioInterface::GetInstance();
    if (!m_pProxy && m_pCurrentSound && audio)
        m_pProxy = audio->CreateAudioPlayerProxy(0);
    // A sound that ended by itself starts again. It starts silent: a sound starts at its full volume,
    // from where a fade-in would have nothing left to do.
    if (m_pProxy && !m_pProxy->IsPlaying() && m_pCurrentSound && m_pProxy->StartSound(m_pCurrentSound, false))
    {
        m_pProxy->SetVolume(0.0f);
        m_pProxy->FadeIn(1.0f, kFadeSeconds);
    }
    if (m_pFadingProxy && !m_pFadingProxy->IsPlaying())
        delete std::exchange(m_pFadingProxy, nullptr);
}

// ---- Region music ----

MX_IMPLEMENT_TYPE(GHWorldCode_MusicAudioPlayer, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_MusicAudioPlayer, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GHWorldCode_MusicAudioPlayer* GHWorldCode_MusicAudioPlayer::Find(MXWorld* world)
{
    return world ? static_cast<GHWorldCode_MusicAudioPlayer*>(world->GetWorldCode(*GetStaticType()))
                 : nullptr;
}

// Between updates the result can be zero or negative, because spent entries are dropped in
// Update_PostActorComponents and not on removal.
int32_t
GHWorldCode_MusicAudioPlayer::GetRegionCount(const MXProjectData_Core_Raw_AudioSoundEntry* sound) const
{
    for (const auto& [entry, count] : m_aRegionSounds)
        if (entry == sound)
            return count;
    return 0;
}

void GHWorldCode_MusicAudioPlayer::AddRegionSound(MXProjectData_Core_Raw_AudioSoundEntry* sound)
{
    // The latest entered sound becomes the candidate, even if it is already counted. While A
    // plays, entering B leaves A running; when A's count falls to 0, the update finds A in no
    // entry and requests B.
    m_pPendingSound = sound;
    for (auto& [entry, count] : m_aRegionSounds)
        if (entry == sound)
        {
            ++count;
            return;
        }
    m_aRegionSounds.emplace_back(sound, 1);
}

void GHWorldCode_MusicAudioPlayer::RemoveRegionSound(MXProjectData_Core_Raw_AudioSoundEntry* sound)
{
    for (auto& [entry, count] : m_aRegionSounds)
        if (entry == sound)
        {
            --count;
            return;
        }
    // A removal that comes before its addition leaves -1, which the addition brings to 0. This
    // evens out within one update, since the update erases entries at or below 0.
    m_aRegionSounds.emplace_back(sound, -1);
}

void GHWorldCode_MusicAudioPlayer::Update_PostActorComponents(float)
{
    GHAudioManager& manager = GHAudioManager::GetInstance();
    MXProjectData_Core_Raw_AudioSoundEntry* requested = manager.GetRequestedMusic().m_pSound;
    std::erase_if(m_aRegionSounds, [](const auto& entry) { return entry.second <= 0; });
    if (m_aRegionSounds.empty())
        m_pPendingSound = nullptr;

    bool start = !m_bActive && m_pPendingSound;
    if (m_bActive && !m_aRegionSounds.empty() &&
        std::none_of(m_aRegionSounds.begin(), m_aRegionSounds.end(),
                     [requested](const auto& entry) { return entry.first == requested; }))
    {
        // Something else took the music over: the occupied regions take it back.
        if (!m_pPendingSound || m_pPendingSound == requested)
            m_pPendingSound = m_aRegionSounds.front().first;
        start = true;
    }
    if (start)
    {
        // The music to return to is noted just on the step from inactive to active. Noting it on a
        // takeover as well would replace it with the track that cut in.
        if (!m_bActive)
            m_pSavedMusic = requested;
        manager.RequestMusic(m_pPendingSound, 0);
        m_pPendingSound = nullptr;
        m_bActive = true;
    }
    else if (m_bActive && m_aRegionSounds.empty())
    {
        manager.RequestMusic(m_pSavedMusic, 1);
        m_bActive = false;
        m_pPendingSound = nullptr;
    }
}
