// The plug-in that registers the engine's own resource types with the resource system: their descriptors,
// importers, cookers and binders, in one fixed order (the order gives the types their indices). Start-up
// makes it and calls Initialize once, on the main thread, before any other plug-in.
#pragma once

#include "ResourceSystem/MXResourcePlugin.h"

class MXResourcePlugin_Core final : public MXResourcePlugin
{
public:
    // Uses the context's registration, import, cooking and binding views without checking them.
    void Initialize(const tInitContext& context) override;
};
