// Listener and player lists of the platform services: order kept, the first occurrence removed.
#pragma once

#include <algorithm>
#include <vector>

template <typename T> void MXEraseFirst(std::vector<T*>& list, T* item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}
