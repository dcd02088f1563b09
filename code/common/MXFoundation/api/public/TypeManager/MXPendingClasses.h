// Classes the program names but does not have yet: whoever looks one up by name can say which class is
// missing instead of reporting an unknown name. Registered on the main thread at start-up, before any
// other thread reads.
#pragma once

// Adds the name; an empty or null name is ignored.
void MXAddPendingClass(const char* name);
// Whether the name is pending and no class of that name has registered with the type manager since.
bool MXIsPendingClass(const char* name);
