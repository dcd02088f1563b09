/*
 * Manages reverb effects in OpenAL and blends between two of them. MXOpenALEffectsHelper keeps a
 * list of effects, each with an effect object for its settings and a slot that sources send to;
 * changes go through Apply, which loads the effect into the slot. The list outlives the OpenAL
 * objects: ReleaseEffects deletes the objects, and RebuildEffects makes them again on a new device
 * from the stored values. MXOpenALReverbHelper adds two reverbs, A and B, sets their volumes from
 * one mix value and connects sources to them.
 */
#include "MXOpenALEffects.h"

#include "Foundation/MXError.h"

#include <AL/efx-presets.h>

#include <cstring>

void MXEffectsHelper::AddInplaceEffect()
{
    MXFatalOn("Audio", "AddInplaceEffect: method not implemented");
}

bool MXEffectsHelper::SetInplaceEffectParameter(const void*, int32_t type, int32_t, uint32_t size)
{
    if (type == 0)
        return size == 16;
    if (type == 1)
        return size == 8;
    MXFatalOn("Audio", "SetInplaceEffectParameter: effect type not implemented: %d", type);
}

namespace
{
// The reverb starts silent (room and reverb levels at their minimum) until a caller sets parameters.
EFXEAXREVERBPROPERTIES SilentReverb()
{
    EFXEAXREVERBPROPERTIES properties = EFX_REVERB_PRESET_GENERIC;
    properties.flGain = 0.0f;
    properties.flReflectionsGain = 0.0f;
    properties.flLateReverbGain = 0.0f;
    return properties;
}

// Writes to the effect object alone. A slot holds a copy of the settings from when the effect was
// attached, so nothing is heard until Apply attaches it again.
void SetReverbProperties(MXOpenALDevice& device, ALuint effect, const EFXEAXREVERBPROPERTIES& p)
{
    device.m_pfnEffectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
    device.m_pfnEffectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
    device.m_pfnEffectf(effect, AL_EAXREVERB_GAIN, p.flGain);
    device.m_pfnEffectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
    device.m_pfnEffectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
    device.m_pfnEffectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
    device.m_pfnEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    device.m_pfnEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
    device.m_pfnEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    device.m_pfnEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    device.m_pfnEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    device.m_pfnEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    device.m_pfnEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    device.m_pfnEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
}
} // namespace

// The effects are deleted through m_pDevice, so a device that is set must still exist here.
MXOpenALEffectsHelper::~MXOpenALEffectsHelper()
{
    ReleaseEffects();
}

// Makes the slot and the effect object and loads them with the entry's volume and enabled state.
// On failure both ids are 0 again and nothing stays allocated.
bool MXOpenALEffectsHelper::CreateReverb(tEffect& effect)
{
    MXOpenALDevice& device = *m_pDevice;
    alGetError();
    device.m_pfnGenSlots(1, &effect.m_uSlot);
    device.m_pfnGenEffects(1, &effect.m_uEffect);
    if (alGetError() != AL_NO_ERROR)
    {
        // One of the two may have been made before the other failed, so each is deleted on its
        // own.
        if (effect.m_uSlot)
            device.m_pfnDeleteSlots(1, &effect.m_uSlot);
        if (effect.m_uEffect)
            device.m_pfnDeleteEffects(1, &effect.m_uEffect);
        effect.m_uSlot = effect.m_uEffect = 0;
        return false;
    }
    device.m_pfnEffecti(effect.m_uEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    // Where EAX reverb is not supported the standard reverb takes its place, and the EAX
    // properties are not written.
    if (alGetError() != AL_NO_ERROR)
        device.m_pfnEffecti(effect.m_uEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    else
        SetReverbProperties(device, effect.m_uEffect, SilentReverb());
    Apply(effect);
    return true;
}

void MXOpenALEffectsHelper::Apply(const tEffect& effect)
{
    MXOpenALDevice& device = *m_pDevice;
    // A disabled effect leaves its slot empty but alive, so sources connected to the slot need no
    // change when it is enabled again.
    device.m_pfnSloti(effect.m_uSlot, AL_EFFECTSLOT_EFFECT,
                      effect.m_bEnabled ? static_cast<ALint>(effect.m_uEffect) : AL_EFFECT_NULL);
    device.m_pfnSlotf(effect.m_uSlot, AL_EFFECTSLOT_GAIN, effect.m_fVolume);
}

// Indices start at 1 in order of adding: the first reverb gets 1, the second 2. A result of -1
// means no effect was added, be it for another type, a device without EFX, a full list or an
// OpenAL error.
int32_t MXOpenALEffectsHelper::AddEffect(int32_t type)
{
    if (type != 0 || !m_pDevice || !m_pDevice->m_bHasEFX || m_aEffects.size() >= kMaxEffects)
        return -1;
    tEffect effect;
    effect.m_iType = 0;
    effect.m_iIndex = 1 + static_cast<int32_t>(m_aEffects.size());
    if (!CreateReverb(effect))
        return -1;
    m_aEffects.push_back(effect);
    return effect.m_iIndex;
}

bool MXOpenALEffectsHelper::SetEffectVolume(float volume, int32_t type, int32_t index)
{
    bool matched = false;
    // Index -1 stands for all effects of the type; the result tells whether at least one matched.
    for (tEffect& effect : m_aEffects)
        if (effect.m_iType == type && (index == -1 || effect.m_iIndex == index))
        {
            effect.m_fVolume = volume;
            Apply(effect);
            matched = true;
        }
    return matched;
}

bool MXOpenALEffectsHelper::EnableEffect(bool enable, int32_t type, int32_t index)
{
    bool matched = false;
    for (tEffect& effect : m_aEffects)
        if (effect.m_iType == type && (index == -1 || effect.m_iIndex == index))
        {
            effect.m_bEnabled = enable;
            Apply(effect);
            matched = true;
        }
    return matched;
}

bool MXOpenALEffectsHelper::SetEffectParameters(const void* bytes, uint32_t size, int32_t type, int32_t index)
{
    // The bytes are read as an EFXEAXREVERBPROPERTIES, so any other size is refused before a field
    // is touched.
    if (!bytes || size != sizeof(EFXEAXREVERBPROPERTIES))
        return false;
    // Unlike volume and enabling, parameters go to the first match alone, even with index -1.
    for (tEffect& effect : m_aEffects)
        if (effect.m_iType == type && (index == -1 || effect.m_iIndex == index))
        {
            EFXEAXREVERBPROPERTIES properties;
            // Copied rather than cast, as the caller's bytes need not be aligned for the struct.
            std::memcpy(&properties, bytes, sizeof(properties));
            SetReverbProperties(*m_pDevice, effect.m_uEffect, properties);
            Apply(effect);
            // The raw bytes are kept so that RebuildEffects can set them again on another device.
            effect.m_aParameters.assign(static_cast<const uint8_t*>(bytes),
                                        static_cast<const uint8_t*>(bytes) + size);
            return true;
        }
    return false;
}

void MXOpenALEffectsHelper::ReleaseEffects()
{
    if (!m_pDevice)
        return;
    for (tEffect& effect : m_aEffects)
    {
        if (effect.m_uSlot)
            m_pDevice->m_pfnDeleteSlots(1, &effect.m_uSlot);
        if (effect.m_uEffect)
            m_pDevice->m_pfnDeleteEffects(1, &effect.m_uEffect);
        // The entries stay in the list with ids of 0: a second call finds nothing to delete, and
        // RebuildEffects still has the settings.
        effect.m_uSlot = effect.m_uEffect = 0;
    }
}

// Moves the effects to a new device, which must not be null. Old ids are dropped here, not
// deleted; ReleaseEffects does that and needs the old device for it. An effect that cannot be made
// again leaves the list.
void MXOpenALEffectsHelper::RebuildEffects(MXOpenALDevice* device)
{
    m_pDevice = device;
    std::vector<tEffect> old;
    old.swap(m_aEffects);
    for (tEffect& previous : old)
    {
        tEffect effect = previous;
        // The copied ids belong to the old device; left in place, the failure path of CreateReverb
        // could delete objects of the new one. Index, volume and enabled state are kept, so
        // callers go on using their indices.
        effect.m_uSlot = effect.m_uEffect = 0;
        if (!device->m_bHasEFX || !CreateReverb(effect))
            continue;
        if (!effect.m_aParameters.empty())
        {
            EFXEAXREVERBPROPERTIES properties;
            std::memcpy(&properties, effect.m_aParameters.data(), sizeof(properties));
            SetReverbProperties(*device, effect.m_uEffect, properties);
            Apply(effect);
        }
        m_aEffects.push_back(effect);
    }
}

ALuint MXOpenALEffectsHelper::GetSlot(int32_t type, int32_t index) const
{
    for (const tEffect& effect : m_aEffects)
        if (effect.m_iType == type && effect.m_iIndex == index)
            return effect.m_uSlot;
    // Slot 0 is OpenAL's null slot, so a send set to it leads nowhere. Here -1 is no wildcard:
    // type and index must both match.
    return 0;
}

bool MXOpenALEffectsHelper::IsEnabled(int32_t type, int32_t index) const
{
    for (const tEffect& effect : m_aEffects)
        if (effect.m_iType == type && effect.m_iIndex == index)
            return effect.m_bEnabled;
    return false;
}

float MXOpenALEffectsHelper::GetVolume(int32_t type, int32_t index) const
{
    for (const tEffect& effect : m_aEffects)
        if (effect.m_iType == type && effect.m_iIndex == index)
            return effect.m_fVolume;
    return 0.0f;
}

MXOpenALReverbHelper::MXOpenALReverbHelper(MXOpenALEffectsHelper* effects) : m_pEffects(effects)
{
    m_iIndexA = effects->AddEffect(0);
    m_iIndexB = effects->AddEffect(0);
    // Starts with A alone at full volume.
    SetReverbMix(1.0f);
}

// Mix 1 is A alone, mix 0 is B alone, and anything between enables both: 0.25 gives A a volume of
// 0.25 and B 0.75. The flags avoid switching effects that are already in the wanted state, while
// the volumes are set on every call that gets past the first test.
bool MXOpenALReverbHelper::SetReverbMix(float mix)
{
    if (m_iIndexA < 0)
        return false;
    if (mix == 0.0f)
    {
        if (m_bActiveA || !m_bActiveB)
        {
            m_bActiveA = false;
            m_pEffects->EnableEffect(false, 0, m_iIndexA);
            m_bActiveB = true;
            m_pEffects->EnableEffect(true, 0, m_iIndexB);
        }
    }
    else if (mix == 1.0f)
    {
        if (!m_bActiveA || m_bActiveB)
        {
            m_bActiveB = false;
            m_pEffects->EnableEffect(false, 0, m_iIndexB);
            m_bActiveA = true;
            m_pEffects->EnableEffect(true, 0, m_iIndexA);
        }
    }
    else if (!m_bActiveA || !m_bActiveB)
    {
        m_bActiveB = true;
        m_pEffects->EnableEffect(true, 0, m_iIndexB);
        m_bActiveA = true;
        m_pEffects->EnableEffect(true, 0, m_iIndexA);
    }
    m_pEffects->SetEffectVolume(mix, 0, m_iIndexA);
    m_pEffects->SetEffectVolume(1.0f - mix, 0, m_iIndexB);
    return true;
}

// Connects a source to the active reverbs. Both sends get the same level, as the blend between A
// and B lies in the slot volumes. Sources with more than two channels are left without reverb.
void MXOpenALReverbHelper::SetReverbSends(ALuint source, uint32_t channels, float level, float gainHF)
{
    if (m_iIndexA < 0 || channels > 2)
        return;
    int32_t send = 0;
    // A is tied to send 0 and B to send 1, so the count goes up even past an inactive one: with B
    // alone active, B still uses send 1.
    for (const auto& [index, active] : {std::pair{m_iIndexA, m_bActiveA}, std::pair{m_iIndexB, m_bActiveB}})
    {
        if (active && index >= 0)
            m_pEffects->GetDevice()->SetSendLowPass(source, m_pEffects->GetSlot(0, index), send, level,
                                                    gainHF);
        ++send;
    }
}
