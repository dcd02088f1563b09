// Turns the raw (and payload) part of one resource into the cooked part for one platform and render API.
// Registered per type; the resource system owns it from registration on and calls it on the thread that
// asks for a cooked load.
#pragma once

#include <cstdint>
#include <string>

class MXIOStream;
class MXPlatformInfo;
class MXRenderApiInfo;
class MXResource;
class MXResourceDescriptor;

class MXResourceCooker
{
public:
    // What CookData answers; any other value is a failure explained by GetLastError.
    enum eCookResult : int32_t
    {
        COOK_OK = 0,
        COOK_FAILED = 1,
        COOK_SKIPPED = 2,                // no warning
        COOK_RENDER_API_UNSUPPORTED = 3, // no warning
    };

    virtual ~MXResourceCooker() = default;
    virtual MXResourceDescriptor* GetDescriptor() const = 0;
    // Writes the cooked object into the stream.
    virtual int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                             MXRenderApiInfo* renderApi) = 0;
    // The explanation of the last failure; may leave the text as it is.
    virtual void GetLastError(std::string& out) = 0;
    virtual bool SupportsRenderApi(MXRenderApiInfo* renderApi) = 0;
};
