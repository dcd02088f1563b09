// Small helpers of the actor data tools (importers and prefab actions).
#pragma once

#include "Reflection/MXArray.h"

#include <cstddef>

class MXReflectedDataType;

// A new zero-filled object of the reflected type of that name, its type stored in outType; null (and a
// null type) when no type has the name.
void* MXCreateReflectedObject(MXReflectedDataType*& outType, const char* typeName);

// Deletes every element (null ones are skipped) and empties the list.
template <typename T> void MXDeleteAllAndClear(MXArray<T*>& list)
{
    for (T* element : list)
        delete element;
    list.clear();
}

// Compares length bytes with ASCII letters folded to lower case (bytes from 128 up as they are): -1, 0
// or 1 as a sorts before, equals or after b.
int MXCompareNoCase(const char* a, const char* b, std::size_t length);
