// Reverb on OpenAL EFX: each effect is an auxiliary slot holding an EAX reverb. Sources reach a slot
// through their auxiliary sends, so the "send list" of a source is its sends to the enabled slots.
// Without EFX no effect can be added and every effect operation answers false.
#pragma once

#include "Audio/MXAudioEffects.h"
#include "MXOpenALDevice.h"

#include <vector>

class MXOpenALEffectsHelper final : public MXEffectsHelper
{
public:
    static constexpr int32_t kMaxEffects = 8;

    explicit MXOpenALEffectsHelper(MXOpenALDevice* device) : m_pDevice(device) {}
    ~MXOpenALEffectsHelper() override;

    int32_t AddEffect(int32_t type) override;
    bool SetEffectVolume(float volume, int32_t type, int32_t index) override;
    bool EnableEffect(bool enable, int32_t type, int32_t index) override;
    // The parameters of a reverb are an EFXEAXREVERBPROPERTIES record.
    bool SetEffectParameters(const void* bytes, uint32_t size, int32_t type, int32_t index) override;
    // After a device restart: the same effects, indices and kept parameters on the new device.
    void RebuildEffects(MXOpenALDevice* device);
    // Before the device goes: the slots and effects die with it.
    void ReleaseEffects();
    ALuint GetSlot(int32_t type, int32_t index) const;
    bool IsEnabled(int32_t type, int32_t index) const;
    float GetVolume(int32_t type, int32_t index) const;
    uint32_t GetEffectCount() const { return static_cast<uint32_t>(m_aEffects.size()); }
    MXOpenALDevice* GetDevice() const { return m_pDevice; }

private:
    struct tEffect
    {
        std::vector<uint8_t> m_aParameters; // the last set, kept for a restart
        int32_t m_iType = 0;
        int32_t m_iIndex = 0;
        ALuint m_uSlot = 0;
        ALuint m_uEffect = 0;
        float m_fVolume = 1.0f;
        bool m_bEnabled = true;
    };
    bool CreateReverb(tEffect& effect);
    void Apply(const tEffect& effect);

    MXOpenALDevice* m_pDevice;
    std::vector<tEffect> m_aEffects;
};

class MXOpenALReverbHelper final : public MXReverbHelper
{
public:
    explicit MXOpenALReverbHelper(MXOpenALEffectsHelper* effects);
    bool SetReverbMix(float mix) override;
    // The sends of one source into the active reverbs; sounds of more than two channels get none.
    void SetReverbSends(ALuint source, uint32_t channels, float level, float gainHF);

    int32_t GetIndexA() const { return m_iIndexA; }
    int32_t GetIndexB() const { return m_iIndexB; }

private:
    MXOpenALEffectsHelper* m_pEffects;
    int32_t m_iIndexA = -1;
    int32_t m_iIndexB = -1;
    bool m_bActiveA = true;
    bool m_bActiveB = true;
};
