// Cooks a texture for "ogl": the record names the raw texture and carries the payload as it is; pixel
// formats are turned into device textures when the cooked part is bound, not here. One cooker serves each
// type of texture data: the textures and the movies' textures.
#pragma once

#include "ResourceSystem/MXResourceCooker.h"

#include <string>

class MXResourceCooker_Texture final : public MXResourceCooker
{
public:
    // Null cooks the textures' type.
    explicit MXResourceCooker_Texture(MXResourceDescriptor* descriptor = nullptr);
    MXResourceDescriptor* GetDescriptor() const override;
    // Writes a record even without a payload; fails without raw texture data (a refused source); 3 and
    // nothing written for another render API.
    int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                     MXRenderApiInfo* renderApi) override;
    void GetLastError(std::string& out) override { out = m_strLastError; }
    bool SupportsRenderApi(MXRenderApiInfo* renderApi) override;

private:
    MXResourceDescriptor* m_pDescriptor;
    std::string m_strLastError;
};
