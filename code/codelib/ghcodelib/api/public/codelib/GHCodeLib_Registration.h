// The game code library's registration entry. Start-up runs it once on the main thread, after the engine
// library's entry and before the job workers start: every game network type must be registered before a
// network session locks registration, and the order of first declarations is the order in which peers
// number the network types.
#pragma once

#include <cstddef>

struct MXPluginInitContext;

// One entry of the game's type list: a name written to standard output, or a class whose static type is
// called (no call while the class is not built).
struct tGHTypeListEntry
{
    bool m_bDeclare;
    const char* m_szName;
    void (*m_pDeclare)();
};
// The list in its fixed order, and how many entries it has.
const tGHTypeListEntry* GHGetTypeList(std::size_t& count);

// The game's type list: declares the types the entry does not name itself, then writes the list's names
// and calls its classes' static types in their fixed order.
void GHCodeLib_RegisterTypeList(const MXPluginInitContext& context);

void GHCodeLib_RegisterTypes(const MXPluginInitContext& context);
