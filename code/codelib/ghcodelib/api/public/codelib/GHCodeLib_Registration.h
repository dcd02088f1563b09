// The game code library's registration entry. Start-up runs it once on the main thread, after the engine
// library's entry and before the job workers start: every game network type must be registered before a
// network session locks registration, and the order of first declarations is the order in which peers
// number the network types.
#pragma once

struct MXPluginInitContext;

// The game's type list: the types the entry does not name itself.
void GHCodeLib_RegisterTypeList(const MXPluginInitContext& context);

void GHCodeLib_RegisterTypes(const MXPluginInitContext& context);
