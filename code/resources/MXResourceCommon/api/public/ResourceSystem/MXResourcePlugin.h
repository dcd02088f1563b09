// A resource plug-in registers its descriptors, importers, cookers and binders with the resource system.
// Start-up creates each plug-in and calls Initialize once.
#pragma once

#include "Framework/MXPluginInitContext.h"

class MXResourcePlugin
{
public:
    // The services start-up hands to every plug-in, code library and process.
    using tInitContext = MXPluginInitContext;

    virtual ~MXResourcePlugin() = default;
    virtual void Initialize(const tInitContext& context) = 0;
    virtual void PluginHook() {}
};
