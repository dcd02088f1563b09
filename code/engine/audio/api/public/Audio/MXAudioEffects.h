// Reverb and other effects of the back end. Effects are numbered per type from 1; an index of -1 matches
// every effect of the type. Type 0 is reverb, the only type there is.
#pragma once

#include <cstdint>

class MXEffectsHelper
{
public:
    virtual ~MXEffectsHelper() = default;
    // The new effect's index, or -1.
    virtual int32_t AddEffect(int32_t type) = 0;
    // In-place effects do not exist: fatal.
    virtual void AddInplaceEffect();
    virtual bool SetEffectVolume(float volume, int32_t type, int32_t index) = 0;
    virtual bool EnableEffect(bool enable, int32_t type, int32_t index) = 0;
    // Checks only the size: type 0 takes 16 bytes, type 1 takes 8; another type is fatal.
    virtual bool SetInplaceEffectParameter(const void* parameters, int32_t type, int32_t slot, uint32_t size);
    // The parameters of the first effect that matches; false when none does or the back end refuses them.
    // Reached through the back end's effects helper, so callers need not know which back end runs.
    virtual bool SetEffectParameters(const void*, uint32_t, int32_t, int32_t) { return false; }
};

class MXReverbHelper
{
public:
    virtual ~MXReverbHelper() = default;
    virtual bool ReverbHook1() { return false; }
    // The share of reverb A, 0..1; B gets the rest.
    virtual bool SetReverbMix(float mix) = 0;
};
