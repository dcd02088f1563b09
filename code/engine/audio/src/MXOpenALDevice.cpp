/*
 * Opens an OpenAL device, either the default output or a loopback one that renders into memory,
 * and keeps a pool of sources for the back end. Open quiets the library logs, makes the device and
 * its context, then reads which extensions and functions are there; methods that need an extension
 * check its flag first. Sources go out through AcquireSource and come back reset through
 * ReleaseSource, while a second list of every source made lets the destructor delete them. One
 * scratch filter serves both low-pass setters, so its values are written anew before it is
 * attached.
 */
#include "MXOpenALDevice.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
// Gives null for a name OpenAL does not know. Open calls it after the context is current.
template <typename T> T Proc(const char* name)
{
    return reinterpret_cast<T>(alGetProcAddress(name));
}

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
} // namespace

// Looking for a device, OpenAL Soft logs each back end it could not open and the ALSA library prints its
// own errors to standard error. A machine without sound gets our one warning instead of their lines; a
// log level the user set stays.
void MXOpenALDevice::QuietTheDeviceSearch()
{
    // The initializer of a static local runs once, even when two threads arrive together; later
    // calls find it done.
    static const bool s_bQuiet = []
    {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // Kept loaded: the handler must stay in place while OpenAL uses the library.
        if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
        {
            using tHandler = void (*)(const char*, int, const char*, int, const char*, ...);
            if (auto set = reinterpret_cast<int (*)(tHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&SilentAlsaError);
        }
        return true;
    }();
    (void)s_bQuiet;
}

namespace
{
constexpr uint32_t kMaxSampleRate = 44100;
// OpenAL Soft's default source limit is 256; more stay unused rather than failing mid-game.
constexpr uint32_t kMaxSources = 255;
} // namespace

std::unique_ptr<MXOpenALDevice> MXOpenALDevice::Open(const tOpenALDeviceSettings& settings)
{
    // The caller reports a failure once, whatever the reason.
    if (settings.m_bFailOpen)
        return nullptr;
    // OpenAL takes its log level at its first call of any kind, the loopback's too: quieted before it, or a
    // device searched for later in the process logs every back end it could not open.
    QuietTheDeviceSearch();
    // From here on an early return destroys the device object, and its destructor frees whatever
    // has been made so far: it tests the context, the filter and the device one by one.
    std::unique_ptr<MXOpenALDevice> device(new MXOpenALDevice);
    device->m_bLoopback = settings.m_bLoopback;
    std::vector<ALCint> attributes;
    if (settings.m_bLoopback)
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return nullptr;
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        device->m_pDevice = open ? open(nullptr) : nullptr;
        device->m_pfnRenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(device->m_pDevice, "alcRenderSamplesSOFT"));
        // A loopback device has no rate of its own, so the wanted one is capped here: 48000
        // becomes 44100, while 22050 stays.
        device->m_ulSampleRate = std::min(settings.m_ulLoopbackRate, kMaxSampleRate);
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   static_cast<ALCint>(device->m_ulSampleRate)};
    }
    else
    {
        device->m_pDevice = alcOpenDevice(nullptr);
        if (device->m_pDevice)
        {
            ALCint rate = 0;
            alcGetIntegerv(device->m_pDevice, ALC_FREQUENCY, 1, &rate);
            // A device that runs faster is asked to come down, for example from 48000 to 44100; a
            // slower one keeps its rate, as no attribute is passed.
            if (rate > static_cast<ALCint>(kMaxSampleRate))
                attributes = {ALC_FREQUENCY, static_cast<ALCint>(kMaxSampleRate)};
        }
    }
    if (!device->m_pDevice)
        return nullptr;
    device->m_bHasEFX = alcIsExtensionPresent(device->m_pDevice, "ALC_EXT_EFX") == ALC_TRUE;
    if (device->m_bHasEFX)
        attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 2});
    // OpenAL reads the attributes as pairs of key and value up to a zero, so this must come after
    // the last pair.
    attributes.push_back(0);
    device->m_pContext = alcCreateContext(device->m_pDevice, attributes.data());
    // The context has to be current before the alIsExtensionPresent and alGetProcAddress calls
    // below, which ask about the current context.
    if (!device->m_pContext || !alcMakeContextCurrent(device->m_pContext))
        return nullptr;
    ALCint rate = 0;
    alcGetIntegerv(device->m_pDevice, ALC_FREQUENCY, 1, &rate);
    // The rate asked for is a wish; what the device really runs at is read back once the context
    // exists.
    if (rate > 0)
        device->m_ulSampleRate = static_cast<uint32_t>(rate);
    device->m_bHasDisconnect = alcIsExtensionPresent(device->m_pDevice, "ALC_EXT_disconnect") == ALC_TRUE;
    device->m_bHasDeferred = alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE;
    device->m_bHasMSADPCM = alIsExtensionPresent("AL_SOFT_MSADPCM") == AL_TRUE &&
                            alIsExtensionPresent("AL_SOFT_block_alignment") == AL_TRUE;
    device->m_bHasFloat32 = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    device->m_bHasLoopPoints = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    device->m_bHasSpatialize = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
    if (device->m_bHasDeferred)
    {
        device->m_pfnDeferUpdates = Proc<LPALDEFERUPDATESSOFT>("alDeferUpdatesSOFT");
        device->m_pfnProcessUpdates = Proc<LPALPROCESSUPDATESSOFT>("alProcessUpdatesSOFT");
        // The flag stays on only if both functions were found, so Defer and Process can call them
        // without a further test.
        device->m_bHasDeferred = device->m_pfnDeferUpdates && device->m_pfnProcessUpdates;
    }
    if (device->m_bHasEFX)
    {
        device->m_pfnGenFilters = Proc<LPALGENFILTERS>("alGenFilters");
        device->m_pfnDeleteFilters = Proc<LPALDELETEFILTERS>("alDeleteFilters");
        device->m_pfnFilteri = Proc<LPALFILTERI>("alFilteri");
        device->m_pfnFilterf = Proc<LPALFILTERF>("alFilterf");
        device->m_pfnGenEffects = Proc<LPALGENEFFECTS>("alGenEffects");
        device->m_pfnDeleteEffects = Proc<LPALDELETEEFFECTS>("alDeleteEffects");
        device->m_pfnEffecti = Proc<LPALEFFECTI>("alEffecti");
        device->m_pfnEffectf = Proc<LPALEFFECTF>("alEffectf");
        device->m_pfnEffectfv = Proc<LPALEFFECTFV>("alEffectfv");
        device->m_pfnGenSlots = Proc<LPALGENAUXILIARYEFFECTSLOTS>("alGenAuxiliaryEffectSlots");
        device->m_pfnDeleteSlots = Proc<LPALDELETEAUXILIARYEFFECTSLOTS>("alDeleteAuxiliaryEffectSlots");
        device->m_pfnSloti = Proc<LPALAUXILIARYEFFECTSLOTI>("alAuxiliaryEffectSloti");
        device->m_pfnSlotf = Proc<LPALAUXILIARYEFFECTSLOTF>("alAuxiliaryEffectSlotf");
        // Two sends were requested, but the device may grant fewer; the granted number limits
        // SetSendLowPass and the loop in ReleaseSource.
        alcGetIntegerv(device->m_pDevice, ALC_MAX_AUXILIARY_SENDS, 1, &device->m_iMaxSends);
        device->m_pfnGenFilters(1, &device->m_uScratchFilter);
        device->m_pfnFilteri(device->m_uScratchFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    // Distance, cone and doppler are computed by the back end.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    return device;
}

MXOpenALDevice::~MXOpenALDevice()
{
    if (m_pContext)
    {
        // The AL calls below act on the current context, which may be another one or none by now.
        alcMakeContextCurrent(m_pContext);
        for (ALuint source : m_auAllSources)
        {
            alSourceStop(source);
            // A source must let go of its buffers before those can be deleted; setting buffer 0 on
            // a stopped source also empties its queue.
            alSourcei(source, AL_BUFFER, 0);
        }
        if (!m_auAllSources.empty())
            alDeleteSources(static_cast<ALsizei>(m_auAllSources.size()), m_auAllSources.data());
        if (m_uScratchFilter)
            m_pfnDeleteFilters(1, &m_uScratchFilter);
        // A context should not be current while it is destroyed, and the device can be closed only
        // after its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_pContext);
    }
    if (m_pDevice)
        alcCloseDevice(m_pDevice);
}

bool MXOpenALDevice::IsConnected() const
{
    // Without the extension a loss cannot be seen, so the device counts as connected.
    if (!m_bHasDisconnect)
        return true;
    ALCint connected = 1;
    alcGetIntegerv(m_pDevice, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

bool MXOpenALDevice::Render(float* out, uint32_t frames)
{
    if (!m_bLoopback || !m_pfnRenderSamples)
        return false;
    // The format chosen in Open is stereo float, so out needs room for two floats per frame: 512
    // frames fill 1024 floats.
    m_pfnRenderSamples(m_pDevice, out, static_cast<ALCsizei>(frames));
    return true;
}

// Source and listener changes made between Defer and Process take effect together. Without the
// extension both do nothing and changes apply at once.
void MXOpenALDevice::Defer()
{
    if (m_bHasDeferred)
        m_pfnDeferUpdates();
}

void MXOpenALDevice::Process()
{
    if (m_bHasDeferred)
        m_pfnProcessUpdates();
}

ALuint MXOpenALDevice::AcquireSource()
{
    if (m_auFreeSources.empty())
    {
        if (m_auAllSources.size() >= kMaxSources)
            return 0;
        // Clears an error left by an earlier call, which would otherwise be taken for a failure of
        // alGenSources.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR || !source)
            return 0;
        m_auAllSources.push_back(source);
        return source;
    }
    const ALuint source = m_auFreeSources.back();
    m_auFreeSources.pop_back();
    return source;
}

// Takes back a source and undoes what its last sound set, so the next user does not inherit its
// loop, pitch or filters. Release a source once per AcquireSource: a second release would list it
// twice and give it to two sounds.
void MXOpenALDevice::ReleaseSource(ALuint source)
{
    if (!source)
        return;
    // OpenAL refuses to change the buffer of a playing source, so the stop comes first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (m_bHasEFX)
    {
        alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
        for (int32_t send = 0; send < m_iMaxSends; ++send)
            alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, send, AL_FILTER_NULL);
    }
    m_auFreeSources.push_back(source);
}

void MXOpenALDevice::SetDirectLowPass(ALuint source, float gainHF)
{
    if (!m_bHasEFX || !source)
        return;
    // SetSendLowPass leaves its own gain in the shared filter, so the overall gain is set back to
    // 1 here; this path dampens just the high frequencies.
    m_pfnFilterf(m_uScratchFilter, AL_LOWPASS_GAIN, 1.0f);
    m_pfnFilterf(m_uScratchFilter, AL_LOWPASS_GAINHF, std::clamp(gainHF, 0.0f, 1.0f));
    alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(m_uScratchFilter));
}

void MXOpenALDevice::SetSendLowPass(ALuint source, ALuint slot, int32_t send, float gain, float gainHF)
{
    // Sends count from 0: with one granted send, send 0 works and send 1 is ignored.
    if (!m_bHasEFX || !source || send >= m_iMaxSends)
        return;
    m_pfnFilterf(m_uScratchFilter, AL_LOWPASS_GAIN, std::clamp(gain, 0.0f, 1.0f));
    m_pfnFilterf(m_uScratchFilter, AL_LOWPASS_GAINHF, std::clamp(gainHF, 0.0f, 1.0f));
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), send,
               static_cast<ALint>(m_uScratchFilter));
}
