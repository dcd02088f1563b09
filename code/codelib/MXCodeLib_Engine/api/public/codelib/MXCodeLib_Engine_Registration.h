// The engine code library's registration entry, run once by start-up after the back ends and before the
// game library's entry: it registers the library's resource types and forces the registration of its
// classes and reflected types in their fixed order.
#pragma once

struct MXPluginInitContext;

// The engine's type list: the contact-tag descriptor, then the engine's reflected types in their fixed
// order (networked types get their ids from this order, so it is part of what peers must agree on), and
// last the actor and render-node classes.
void MXRegisterEngineTypeList(const MXPluginInitContext& context);

void MXCodeLib_Engine_RegisterTypes(const MXPluginInitContext& context);

// The world's forced registrations, run by the bootstrap before any resource type: the attachment-slot
// template, the game-state base classes, the game-logic process and the world's datagrams and network
// messages.
void MXRegisterWorldTypes();
