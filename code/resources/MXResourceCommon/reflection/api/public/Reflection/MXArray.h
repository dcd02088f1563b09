// The owning growable array of reflected data: begin, end, capacity and the element operations, 32 bytes.
//
// Reflection walks (archives, copies, network) resize and fill arrays whose element class they do not
// know; the fourth word points at the element operations of the array's own element class, so any
// walker can construct, destroy, copy and relocate elements through MXArrayBase without knowing T.
// MXArray<T> is the typed face that data classes hold.
#pragma once

#include "Foundation/MXError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Describes one element class to code that sees only bytes. MXArrayBase does its pointer
// arithmetic with the size, allocates with the alignment and leaves every change of element
// lifetime to these functions. Counts are in elements, not bytes, and a count of zero does
// nothing.
struct tArrayElementOps
{
    uint32_t m_ulElementSize;
    uint32_t m_ulAlignment;
    void (*m_pfnConstruct)(void* destination, std::size_t count);
    void (*m_pfnDestroy)(void* elements, std::size_t count);
    // Move-constructs into uninitialised destination storage, then destroys the sources.
    void (*m_pfnRelocate)(void* destination, void* source, std::size_t count);
    // Null for element classes that cannot be copied.
    void (*m_pfnCopyConstruct)(void* destination, const void* source, std::size_t count);
    void (*m_pfnCopyAssign)(void* destination, const void* source, std::size_t count);
};

namespace mx_detail
{
// Generates the operations for one T. Each element class has its own kOps table, so comparing
// table addresses is enough to tell whether two arrays hold the same class.
template <typename T> struct tArrayOpsOf
{
    static void Construct(void* destination, std::size_t count)
    {
        T* out = static_cast<T*>(destination);
        // The empty parentheses value-initialise, so plain numbers and pointers start at zero
        // instead of holding whatever the storage contained.
        for (std::size_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(out + i)) T();
    }
    static void Destroy(void* elements, std::size_t count)
    {
        std::destroy_n(static_cast<T*>(elements), count);
    }
    // Leaves the source range as raw storage, which is why ReserveElements frees the old block
    // without destroying anything in it. The two ranges must not overlap.
    static void Relocate(void* destination, void* source, std::size_t count)
    {
        T* out = static_cast<T*>(destination);
        T* in = static_cast<T*>(source);
        for (std::size_t i = 0; i < count; ++i)
        {
            ::new (static_cast<void*>(out + i)) T(std::move(in[i]));
            in[i].~T();
        }
    }
    static void CopyConstruct(void* destination, const void* source, std::size_t count)
    {
        std::uninitialized_copy_n(static_cast<const T*>(source), count, static_cast<T*>(destination));
    }
    static void CopyAssign(void* destination, const void* source, std::size_t count)
    {
        std::copy_n(static_cast<const T*>(source), count, static_cast<T*>(destination));
    }

    // Null for element classes that cannot be copied; the copy routines are then never instantiated.
    static constexpr auto CopyConstructOrNull()
    {
        if constexpr (std::is_copy_constructible_v<T>)
            return &CopyConstruct;
        else
            return static_cast<decltype(&CopyConstruct)>(nullptr);
    }
    static constexpr auto CopyAssignOrNull()
    {
        if constexpr (std::is_copy_assignable_v<T>)
            return &CopyAssign;
        else
            return static_cast<decltype(&CopyAssign)>(nullptr);
    }

    static constexpr tArrayElementOps kOps = {
        static_cast<uint32_t>(sizeof(T)),
        static_cast<uint32_t>(alignof(T)),
        &Construct,
        &Destroy,
        &Relocate,
        CopyConstructOrNull(),
        CopyAssignOrNull(),
    };
};
} // namespace mx_detail

// Holds the storage as three byte pointers: elements live in [begin, end), and [end, capacity) is
// raw memory. All three are null until the first allocation, which counts as empty with capacity
// zero. Copying is deleted here because a member-wise copy would give two arrays the same block;
// MXArray defines the copies and moves instead.
class MXArrayBase
{
public:
    MXArrayBase(const MXArrayBase&) = delete;
    MXArrayBase& operator=(const MXArrayBase&) = delete;

    const tArrayElementOps* GetElementOps() const { return m_pOps; }
    uint32_t GetElementSize() const { return m_pOps->m_ulElementSize; }
    std::size_t GetCount() const
    {
        return static_cast<std::size_t>(m_pEnd - m_pBegin) / m_pOps->m_ulElementSize;
    }
    std::size_t GetByteSize() const { return static_cast<std::size_t>(m_pEnd - m_pBegin); }
    std::size_t GetCapacity() const
    {
        return static_cast<std::size_t>(m_pCapacity - m_pBegin) / m_pOps->m_ulElementSize;
    }
    bool IsEmpty() const { return m_pBegin == m_pEnd; }
    void* GetData() { return m_pBegin; }
    const void* GetData() const { return m_pBegin; }
    // The index is not checked. An index equal to the count gives the end position, which
    // ResizeElements and AssignElements use as the start of an empty range.
    void* GetElement(std::size_t index) { return m_pBegin + index * m_pOps->m_ulElementSize; }
    const void* GetElement(std::size_t index) const { return m_pBegin + index * m_pOps->m_ulElementSize; }

    // New elements are value-initialised; surplus elements are destroyed.
    void ResizeElements(std::size_t count)
    {
        const std::size_t current = GetCount();
        if (count < current)
        {
            // Shrinking keeps the storage. Going from 5 elements to 2 destroys elements 2, 3 and 4
            // and moves only the end pointer.
            m_pOps->m_pfnDestroy(GetElement(count), current - count);
            m_pEnd = m_pBegin + count * m_pOps->m_ulElementSize;
            return;
        }
        // Reserving comes first because it may move the block and with it m_pEnd, where the new
        // elements are constructed.
        ReserveElements(count);
        m_pOps->m_pfnConstruct(m_pEnd, count - current);
        m_pEnd = m_pBegin + count * m_pOps->m_ulElementSize;
    }

    // Allocates exactly the requested count with no room to spare; the geometric growth for
    // appends is in emplace_back. When it reallocates, pointers and iterators into the array
    // become invalid.
    void ReserveElements(std::size_t count)
    {
        if (count <= GetCapacity())
            return;
        const std::size_t size = m_pOps->m_ulElementSize;
        // The count is taken before the pointers change, since it is computed from them.
        const std::size_t current = GetCount();
        std::byte* storage = Allocate(count * size);
        if (current)
            m_pOps->m_pfnRelocate(storage, m_pBegin, current);
        Free(m_pBegin);
        m_pBegin = storage;
        m_pEnd = storage + current * size;
        m_pCapacity = storage + count * size;
    }

    // The elements become `count` copies of the bytes at `bytes`, for elements whose bytes are their value
    // (an archive's plain values): copied straight in, without value-initialising them first.
    void AssignElementBytes(const void* bytes, std::size_t count)
    {
        // Clearing first leaves nothing to relocate if the storage must grow. The source bytes
        // must therefore lie outside this array.
        ClearElements();
        ReserveElements(count);
        if (count)
            std::memcpy(m_pBegin, bytes, count * m_pOps->m_ulElementSize);
        m_pEnd = m_pBegin + count * m_pOps->m_ulElementSize;
    }

    // Destroys the elements but keeps the capacity for reuse.
    void ClearElements()
    {
        if (m_pBegin != m_pEnd)
            m_pOps->m_pfnDestroy(m_pBegin, GetCount());
        m_pEnd = m_pBegin;
    }

    // Makes this array an element-wise copy of an array of the same element class.
    void AssignElements(const MXArrayBase& source)
    {
        if (&source == this)
            return;
        if (source.m_pOps != m_pOps)
            MXFatal("Tried to copy an array of %u-byte elements into an array of another element class",
                    source.GetElementSize());
        // Both operations are required up front, because the counts decide which of them handles
        // elements: live slots are assigned, raw slots are constructed.
        if (!m_pOps->m_pfnCopyConstruct || !m_pOps->m_pfnCopyAssign)
            MXFatal("Tried to copy an array whose elements cannot be copied");
        const std::size_t count = source.GetCount();
        // Live elements that can be overwritten in place. With 3 elements here and 5 in the
        // source, 3 are assigned and 2 copy-constructed; with 5 here and 2 in the source, the
        // surplus 3 are destroyed and 2 assigned.
        const std::size_t reused = std::min(count, GetCount());
        if (GetCount() > count)
            ResizeElements(count);
        ReserveElements(count);
        m_pOps->m_pfnCopyAssign(m_pBegin, source.m_pBegin, reused);
        // At this point exactly the reused elements are live, so m_pEnd is the first raw slot.
        m_pOps->m_pfnCopyConstruct(m_pEnd, source.GetElement(reused), count - reused);
        m_pEnd = m_pBegin + count * m_pOps->m_ulElementSize;
    }

protected:
    explicit MXArrayBase(const tArrayElementOps* ops) : m_pOps(ops) {}
    // Protected and not virtual: an array cannot be deleted through the base, and no virtual table
    // pointer adds to the 32 bytes.
    ~MXArrayBase()
    {
        ClearElements();
        Free(m_pBegin);
    }

    // The operations pointer stays behind, so both arrays must have the same element class.
    void SwapStorage(MXArrayBase& other) noexcept
    {
        std::swap(m_pBegin, other.m_pBegin);
        std::swap(m_pEnd, other.m_pEnd);
        std::swap(m_pCapacity, other.m_pCapacity);
    }

    std::byte* Allocate(std::size_t bytes) const
    {
        return static_cast<std::byte*>(::operator new(bytes, std::align_val_t(m_pOps->m_ulAlignment)));
    }
    // The alignment must match the one given to Allocate, as aligned operator new and delete have
    // to be paired.
    void Free(std::byte* storage) const
    {
        if (storage)
            ::operator delete(storage, std::align_val_t(m_pOps->m_ulAlignment));
    }

    std::byte* m_pBegin = nullptr;
    std::byte* m_pEnd = nullptr;
    std::byte* m_pCapacity = nullptr;
    const tArrayElementOps* m_pOps;
};

// Four 8-byte pointers. MXArray adds no data members, so the typed array has the same layout as
// its base.
static_assert(sizeof(MXArrayBase) == 32, "reflected arrays occupy 32 bytes");

template <typename T> class MXArray : public MXArrayBase
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    MXArray() : MXArrayBase(&mx_detail::tArrayOpsOf<T>::kOps) {}
    MXArray(std::initializer_list<T> values) : MXArray()
    {
        reserve(values.size());
        for (const T& value : values)
            push_back(value);
    }
    MXArray(const MXArray& other) requires std::is_copy_constructible_v<T> : MXArray()
    {
        AssignElements(other);
    }
    // The source receives the null pointers of the fresh array and is left empty without storage.
    MXArray(MXArray&& other) noexcept : MXArray() { SwapStorage(other); }
    MXArray& operator=(const MXArray& other) requires std::is_copy_assignable_v<T>
    {
        AssignElements(other);
        return *this;
    }
    MXArray& operator=(MXArray&& other) noexcept
    {
        if (this != &other)
        {
            // Clearing before the swap destroys the old elements now; the source then holds this
            // array's former block, empty but with its capacity.
            clear();
            SwapStorage(other);
        }
        return *this;
    }

    size_type size() const { return GetCount(); }
    bool empty() const { return IsEmpty(); }
    size_type capacity() const { return GetCapacity(); }
    T* data() { return reinterpret_cast<T*>(m_pBegin); }
    const T* data() const { return reinterpret_cast<const T*>(m_pBegin); }
    iterator begin() { return data(); }
    iterator end() { return reinterpret_cast<T*>(m_pEnd); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return reinterpret_cast<const T*>(m_pEnd); }
    T& operator[](size_type index) { return data()[index]; }
    const T& operator[](size_type index) const { return data()[index]; }
    T& front() { return *begin(); }
    // Like front and pop_back, needs a non-empty array; nothing checks it.
    T& back() { return end()[-1]; }
    const T& front() const { return *begin(); }
    const T& back() const { return end()[-1]; }

    void reserve(size_type count) { ReserveElements(count); }
    void resize(size_type count) { ResizeElements(count); }
    void clear() { ClearElements(); }

    template <typename... Args> T& emplace_back(Args&&... args)
    {
        // Also true for an array without storage, where both pointers are null.
        if (m_pEnd == m_pCapacity)
        {
            // The argument may live in this array: build the element before the storage moves.
            T value(std::forward<Args>(args)...);
            // Capacity doubles from a minimum of 8, so appending to an empty array gives 8, 16,
            // 32; a full array of 3 goes to 8.
            ReserveElements(std::max<size_type>(8, size() * 2));
            T* slot = ::new (static_cast<void*>(m_pEnd)) T(std::move(value));
            m_pEnd += sizeof(T);
            return *slot;
        }
        T* slot = ::new (static_cast<void*>(m_pEnd)) T(std::forward<Args>(args)...);
        m_pEnd += sizeof(T);
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back()
    {
        m_pEnd -= sizeof(T);
        reinterpret_cast<T*>(m_pEnd)->~T();
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* from = begin() + (first - begin());
        T* to = begin() + (last - begin());
        // Moves the tail down over the gap, then destroys the moved-from leftovers. Erasing
        // positions 1 and 2 of a b c d e gives a d e and destroys the last two slots.
        T* newEnd = std::move(to, end(), from);
        std::destroy(newEnd, end());
        m_pEnd = reinterpret_cast<std::byte*>(newEnd);
        return from;
    }
    iterator insert(const_iterator position, const T& value)
    {
        // Kept as an index because emplace_back may reallocate and invalidate the iterator.
        const size_type index = static_cast<size_type>(position - begin());
        emplace_back(value);
        // Rotates the appended value into place: inserting v at index 1 of a b c goes from a b c v
        // to a v b c.
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }

    friend bool operator==(const MXArray& a, const MXArray& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
};
