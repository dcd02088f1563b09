#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Visits a copy of a list of pointers, as visiting may change the list. Such lists rarely hold more than
// a handful, and those are copied on the stack: no allocation on the paths that run every frame.
template <typename T, typename F> void MXVisitCopy(const std::vector<T*>& list, F&& visit)
{
    constexpr std::size_t kOnStack = 8;
    T* onStack[kOnStack];
    std::vector<T*> onHeap;
    T* const* items = onStack;
    const std::size_t count = list.size();
    if (count <= kOnStack)
        std::copy(list.begin(), list.end(), onStack);
    else
    {
        onHeap = list;
        items = onHeap.data();
    }
    for (std::size_t i = 0; i < count; ++i)
        visit(items[i]);
}
