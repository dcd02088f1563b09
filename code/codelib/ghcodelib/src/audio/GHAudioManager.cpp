/*
 * Plays one piece of music at a time and fades between pieces. RequestMusic only notes the wish;
 * Update, which has to be called regularly, fades out the old player, deletes it once it is silent
 * and then starts the new sound on a fresh one. The manager owns both players and is itself
 * created on first use.
 */
#include "audio/GHAudioManager.h"

#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Foundation/MXRandom.h"

#include <utility>

namespace
{
GHAudioManager* s_pAudioManager = nullptr;
}

MXProjectData_Core_Raw_AudioSoundEntry*
GHDrawSoundEntry(const MXProjectData_Core_Raw_AudioSoundEntryCollection* collection)
{
    if (!collection || collection->m_apCollection.empty())
        return nullptr;
    // The highest index is one below the size: three entries draw from 0 to 2. The empty case has
    // already left, so this is never -1.
    const int32_t last = static_cast<int32_t>(collection->m_apCollection.size()) - 1;
    const int32_t drawn = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0, last);
    const MXProjectData_Core_Raw_AudioSoundEntryRef* entry =
        collection->m_apCollection[static_cast<uint32_t>(drawn)];
    return entry ? entry->m_pSoundEntry : nullptr;
}

GHAudioManager& GHAudioManager::GetInstance()
{
    if (!s_pAudioManager)
        s_pAudioManager = new GHAudioManager;
    return *s_pAudioManager;
}

void GHAudioManager::DestroyInstance()
{
    delete std::exchange(s_pAudioManager, nullptr);
}

GHAudioManager::~GHAudioManager()
{
    delete std::exchange(m_pProxy, nullptr);
    delete std::exchange(m_pFadingProxy, nullptr);
}

void GHAudioManager::RequestMusic(MXProjectData_Core_Raw_AudioSoundEntry* sound, uint8_t flag)
{
    // Asking for the sound already requested changes nothing, its flag included.
    if (sound != m_RequestedMusic.m_pSound)
        m_RequestedMusic = {sound, flag};
}

void GHAudioManager::Update()
{
    MXAudioInterface* audio = MXAudioInterface::GetInstance();
    if (!m_pProxy && audio)
    {
        m_pProxy = audio->CreateAudioPlayerProxy(0);
        m_bStarted = false;
    }
    // A change waits while an older piece is still fading. If B and then C are requested during
    // that fade, C replaces B and B is never played.
    if (m_RequestedMusic.m_pSound != m_CurrentMusic.m_pSound && !m_pFadingProxy)
    {
        // The old music, playing or silent, fades out before the new one may start.
        m_pFadingProxy = std::exchange(m_pProxy, nullptr);
        if (m_pFadingProxy)
            m_pFadingProxy->FadeOut(kFadeSeconds);
        // m_pProxy is null from here on, so the next Update creates a new player and clears
        // m_bStarted. That is what lets the new sound start.
        m_CurrentMusic = m_RequestedMusic;
    }
    if (m_pFadingProxy && !m_pFadingProxy->IsFading())
        delete std::exchange(m_pFadingProxy, nullptr);
    if (m_pFadingProxy || !m_pProxy || !m_CurrentMusic.m_pSound || m_bStarted)
        return;
    // If the start fails, m_bStarted stays false and the next Update tries again.
    if (m_pProxy->StartSound(m_CurrentMusic.m_pSound, m_CurrentMusic.m_ucFlag != 0))
    {
        m_pProxy->SetVolume(0.0f);
        m_pProxy->FadeIn(1.0f, kFadeSeconds);
        m_bStarted = true;
    }
}
