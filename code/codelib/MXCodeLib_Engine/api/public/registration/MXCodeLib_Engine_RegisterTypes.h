// The engine code library's registration entry, run by start-up after the resource plug-ins: the
// resource types of the library (contact tags) and the classes it creates by name.
#pragma once

struct MXPluginInitContext;

void MXCodeLib_Engine_RegisterTypes(const MXPluginInitContext& context);
