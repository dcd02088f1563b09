// What a resource's load and unload phases receive. The loader and the update that drive the phases fill
// them; a resource reads only the binder, part, phase, stream and reflection interface.
#pragma once

#include <cstdint>

class MXResourceBinder;
class MXReflectionInterface;
class MXPlatformInfo;
class MXIOStream;

// Resource parts, numbered alike in paths, requests and part states.
enum eResourcePart : int32_t
{
    RESOURCE_PART_IMPORT = 0,
    RESOURCE_PART_RAW = 1,
    RESOURCE_PART_PAYLOAD = 2,
    RESOURCE_PART_COOKED = 3,
};

// Part states.
enum eResourcePartState : int32_t
{
    RESOURCE_STATE_UNLOADED = 0,
    RESOURCE_STATE_LOADED = 1,
    // The file was missing, empty or too big for the loader: no data. Kept until the part is unloaded, so
    // a missing file is not read again on every request.
    RESOURCE_STATE_FAILED = 2,
    RESOURCE_STATE_LOADING = 3, // queued or loading
};

// Load phases: what OnLoadPhase is called with and returns.
enum eResourceLoadPhase : int32_t
{
    PHASE_LOAD_INITIAL_OFFTHREAD = 0,
    PHASE_LOAD_LOCKSTEP_MAINTHREAD = 1,
    PHASE_LOAD_FILL_OFFTHREAD = 2,
    PHASE_LOAD_FINAL_MAINTHREAD = 3,
    PHASE_LOAD_COMPLETE = 4,
};

// An unload phase returns this when the part is gone; any other value is the phase of the next call.
inline constexpr int32_t kUnloadComplete = 3;

struct MXResourceLoadContext
{
    MXResourceBinder* m_pBinder = nullptr; // may be null
    int32_t m_iPart = 0;
    int32_t m_iPhase = 0;
    MXIOStream* m_pStream = nullptr;
    MXReflectionInterface* m_pReflection = nullptr;
    uint8_t m_bUpdateRawMembers = 0;
};

struct MXResourceUnloadContext
{
    MXResourceBinder* m_pBinder = nullptr; // may be null
    int32_t m_iPart = 0;
    int32_t m_iPhase = 0; // 0 first, then what the previous call returned
    MXPlatformInfo* m_pPlatform = nullptr;
    MXReflectionInterface* m_pReflection = nullptr;
};
