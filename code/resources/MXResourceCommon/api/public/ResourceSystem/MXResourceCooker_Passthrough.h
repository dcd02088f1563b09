// The cooker of types whose cooked file is simply the archive of their raw object (framework
// configurations): the platform's raw object, else the common one, for every render API.
#pragma once

#include "ResourceSystem/MXResourceCooker.h"

class MXResourceCooker_Passthrough : public MXResourceCooker
{
public:
    explicit MXResourceCooker_Passthrough(MXResourceDescriptor* descriptor) : m_pDescriptor(descriptor) {}

    MXResourceDescriptor* GetDescriptor() const override { return m_pDescriptor; }
    // Writes nothing when the resource has no raw object.
    int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                     MXRenderApiInfo* renderApi) override;
    void GetLastError(std::string&) override {}
    bool SupportsRenderApi(MXRenderApiInfo*) override { return true; }

private:
    MXResourceDescriptor* m_pDescriptor; // not owned
};
