// One OpenAL device with its context and the extensions the back end uses, checked when it opens:
// without EFX there is no low-pass and no reverb; without deferred updates changes apply one by one;
// without MS-ADPCM or float buffers samples of those formats are refused with a warning; without the
// disconnect extension a lost device goes unnoticed; without loopback the tests cannot render.
#pragma once

#include "Audio/MXOpenALLibraryWrapper.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

class MXOpenALDevice
{
public:
    // Null when no device opens. It warns of nothing (the caller reports a failure, or a device without
    // EFX), so it may run on any thread: OpenAL's current context is process-wide.
    static std::unique_ptr<MXOpenALDevice> Open(const tOpenALDeviceSettings& settings);
    // Once per process, before OpenAL's first call: it sets an environment variable, which no other thread
    // may be reading meanwhile.
    static void QuietTheDeviceSearch();
    ~MXOpenALDevice();
    MXOpenALDevice(const MXOpenALDevice&) = delete;
    MXOpenALDevice& operator=(const MXOpenALDevice&) = delete;

    bool IsConnected() const;
    bool Render(float* out, uint32_t frames);
    void Defer();
    void Process();

    // A source of the pool, or 0 when the device has no more (warned by the caller).
    ALuint AcquireSource();
    void ReleaseSource(ALuint source);

    // The filter scratch object: attaching a filter copies its settings.
    void SetDirectLowPass(ALuint source, float gainHF);
    void SetSendLowPass(ALuint source, ALuint slot, int32_t send, float gain, float gainHF);

    ALCdevice* m_pDevice = nullptr;
    ALCcontext* m_pContext = nullptr;
    bool m_bLoopback = false;
    uint32_t m_ulSampleRate = 44100;
    uint32_t m_ulOutputChannels = 2;
    int32_t m_iMaxSends = 0;
    bool m_bHasEFX = false;
    bool m_bHasDeferred = false;
    bool m_bHasMSADPCM = false;
    bool m_bHasFloat32 = false;
    bool m_bHasLoopPoints = false;
    bool m_bHasSpatialize = false;
    bool m_bHasDisconnect = false;

    LPALCRENDERSAMPLESSOFT m_pfnRenderSamples = nullptr;
    LPALDEFERUPDATESSOFT m_pfnDeferUpdates = nullptr;
    LPALPROCESSUPDATESSOFT m_pfnProcessUpdates = nullptr;
    LPALGENFILTERS m_pfnGenFilters = nullptr;
    LPALDELETEFILTERS m_pfnDeleteFilters = nullptr;
    LPALFILTERI m_pfnFilteri = nullptr;
    LPALFILTERF m_pfnFilterf = nullptr;
    LPALGENEFFECTS m_pfnGenEffects = nullptr;
    LPALDELETEEFFECTS m_pfnDeleteEffects = nullptr;
    LPALEFFECTI m_pfnEffecti = nullptr;
    LPALEFFECTF m_pfnEffectf = nullptr;
    LPALEFFECTFV m_pfnEffectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS m_pfnGenSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS m_pfnDeleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI m_pfnSloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF m_pfnSlotf = nullptr;

private:
    MXOpenALDevice() = default;

    std::vector<ALuint> m_auFreeSources;
    std::vector<ALuint> m_auAllSources;
    ALuint m_uScratchFilter = 0;
};
