// The editor's preview of a sound entry placed as a pawn: plays it through a 3D proxy of its own at the
// pawn's position, once (state 0 start, 1 playing, 2 ended), and draws the entry's debug view each frame.
#pragma once

#include "Geometry/MXVector3.h"
#include "ResourceTypes/MXEditorTypes.h"

#include <cstdint>
#include <vector>

class MXAudioPlayerProxy3D;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXReflectedDataType;

class MXEditorPawnCallbackHandler_SoundEntry final : public MXEditorPawnCallbackHandler
{
    MX_DECLARE_TYPE(MXEditorPawnCallbackHandler_SoundEntry)

    MXEditorPawnCallbackHandler_SoundEntry() = default;
    // Deletes the proxy, which stops its sound.
    ~MXEditorPawnCallbackHandler_SoundEntry() override;
    MXEditorPawnCallbackHandler_SoundEntry(const MXEditorPawnCallbackHandler_SoundEntry&) = delete;
    MXEditorPawnCallbackHandler_SoundEntry& operator=(const MXEditorPawnCallbackHandler_SoundEntry&) = delete;

    // Only a sound entry is taken; with audio running the preview starts.
    void SetHandledObject(MXReflectedDataType* type, void* object);
    // Each frame, with the world positions of the pawn's instances (the first one is where it plays).
    void OnPawnUpdate(const std::vector<MXVector3>& instancePositions);

    MXProjectData_Core_Raw_AudioSoundEntry* m_pSoundEntry = nullptr;
    MXAudioPlayerProxy3D* m_pProxy = nullptr; // owned
    int32_t m_iPreviewState = 2;
    bool m_bHold = false;
    bool m_bRepeat = false;
};
