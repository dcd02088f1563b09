// The "ogl" resource plug-in: registers the cookers that make GL data from raw render data.
#pragma once

#include "ResourceSystem/MXResourcePlugin.h"

class MXResourcePlugin_Core_OGL final : public MXResourcePlugin
{
public:
    void Initialize(const tInitContext& context) override;
};
