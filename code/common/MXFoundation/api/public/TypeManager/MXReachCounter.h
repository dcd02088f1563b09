// What the running program created or ran, counted per registered type for the reach report: the
// factories and dispatchers bump the record of the type they act on (a class record or a reflected
// type), on any thread. A bump is a probe of a fixed table and one relaxed atomic add: it neither
// allocates nor locks, so the counting stays on in every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The record is the type's registration record (an MXTypeInfo or an MXReflectedDataType); null is
// ignored. Records live for the process, so their addresses are stable keys.
void MXCountReached(const void* typeRecord);
// How often the record was bumped; 0 for one never bumped or null.
uint32_t MXGetReachedCount(const void* typeRecord);

// Things that have no type record (the movies opened, by name), under a lock: only for events that
// happen a few times a run, never per frame.
void MXCountReachedName(const char* kind, const char* name);
struct tMXReachedName
{
    std::string m_strKind;
    std::string m_strName;
    uint32_t m_ulCount = 0;
};
// Sorted by kind, then name.
std::vector<tMXReachedName> MXGetReachedNames();
