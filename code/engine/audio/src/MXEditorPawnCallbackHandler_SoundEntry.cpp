/*
 * Previews a sound entry in the editor, played through a 3D proxy at the place of the pawn.
 * SetHandledObject supplies the entry and makes the proxy; OnPawnUpdate then moves the proxy and
 * steps a small state machine: 0 starts the sound, 1 waits for its end, 2 stops it and, with
 * m_bRepeat, goes back to 0.
 */
#include "Audio/MXEditorPawnCallbackHandler_SoundEntry.h"

#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"

MX_IMPLEMENT_TYPE(MXEditorPawnCallbackHandler_SoundEntry, MXEditorPawnCallbackHandler)

MXEditorPawnCallbackHandler_SoundEntry::~MXEditorPawnCallbackHandler_SoundEntry()
{
    delete m_pProxy;
}

void MXEditorPawnCallbackHandler_SoundEntry::SetHandledObject(MXReflectedDataType* type, void* object)
{
    // The type is compared first because the cast from void* checks nothing. Any other object
    // leaves the current entry in place.
    if (!object || type != MXProjectData_Core_Raw_AudioSoundEntry::GetReflectedDataType())
        return;
    m_pSoundEntry = static_cast<MXProjectData_Core_Raw_AudioSoundEntry*>(object);
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance(); audio && !m_pProxy)
    {
        m_pProxy = static_cast<MXAudioPlayerProxy3D*>(audio->CreateAudioPlayerProxy(1));
        m_iPreviewState = 0;
    }
}

void MXEditorPawnCallbackHandler_SoundEntry::OnPawnUpdate(const std::vector<MXVector3>& instancePositions)
{
    if (!m_pSoundEntry || !m_pProxy)
        return;
    const MXVector3 position = instancePositions.empty() ? MXVector3{} : instancePositions.front();
    m_pProxy->SetPosition(position);
    switch (m_iPreviewState)
    {
    case 0:
        // Holding delays a start but does not stop a sound already playing.
        if (m_bHold)
            break;
        m_pProxy->Stop();
        m_pProxy->StartSound(m_pSoundEntry, false);
        // A refused start is tried again next frame.
        if (m_pProxy->IsPlaying())
            m_iPreviewState = 1;
        break;
    case 1:
        if (!m_pProxy->IsPlaying())
            m_iPreviewState = 2;
        break;
    default:
        m_pProxy->Stop();
        if (m_bRepeat)
            m_iPreviewState = 0;
        break;
    }
    MXProjectData_Core_Raw_AudioSoundEntry::DrawDebug(m_pSoundEntry, position, m_pProxy->IsPlaying());
}
