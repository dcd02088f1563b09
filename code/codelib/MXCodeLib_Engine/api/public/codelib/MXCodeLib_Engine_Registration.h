// The engine code library's registration entry, run once by start-up after the back ends and before the
// game library's entry: it registers the library's resource types and forces the registration of its
// classes and reflected types in their fixed order.
#pragma once

struct MXPluginInitContext;

void MXCodeLib_Engine_RegisterTypes(const MXPluginInitContext& context);
