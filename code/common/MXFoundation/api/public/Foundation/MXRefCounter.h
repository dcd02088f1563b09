// Intrusive, thread-safe reference counting. An object starts with count 0; every MXRefPtr holding it
// adds one, and the release of the last reference deletes it. Releasing an unreferenced object or
// destroying a referenced one is fatal.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

class MXRefCounter
{
public:
    MXRefCounter() = default;
    MXRefCounter(const MXRefCounter&) : MXRefCounter() {}
    MXRefCounter& operator=(const MXRefCounter&) { return *this; }
    virtual ~MXRefCounter();

    void AddRef() const { m_iRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;
    int32_t GetRefCount() const { return m_iRefCount.load(std::memory_order_relaxed); }

protected:
    // Called once the last reference is released; deletes the object.
    virtual void DestroyReleased() const { delete this; }

private:
    mutable std::atomic<int32_t> m_iRefCount{0};
};

template <typename T>
class MXRefPtr
{
public:
    MXRefPtr() = default;
    MXRefPtr(std::nullptr_t) {}
    MXRefPtr(T* object) : m_pObject(object)
    {
        if (object)
            object->AddRef();
    }
    MXRefPtr(const MXRefPtr& other) : MXRefPtr(other.get()) {}
    template <typename U>
    MXRefPtr(const MXRefPtr<U>& other) : MXRefPtr(static_cast<T*>(other.get()))
    {
    }
    MXRefPtr(MXRefPtr&& other) noexcept : m_pObject(other.m_pObject.exchange(nullptr)) {}
    ~MXRefPtr() { Replace(nullptr); }

    MXRefPtr& operator=(T* object)
    {
        Replace(object);
        return *this;
    }
    MXRefPtr& operator=(const MXRefPtr& other)
    {
        Replace(other.get());
        return *this;
    }
    MXRefPtr& operator=(MXRefPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* taken = other.m_pObject.exchange(nullptr);
            T* old = m_pObject.exchange(taken);
            if (old)
                old->Release();
        }
        return *this;
    }
    void reset() { Replace(nullptr); }

    T* get() const { return m_pObject.load(std::memory_order_acquire); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const MXRefPtr& a, const MXRefPtr& b) { return a.get() == b.get(); }
    friend bool operator==(const MXRefPtr& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    // The holder shows the new object before the old one is released, so a destructor running in
    // the release sees the new value; the new reference is taken first, so self-assignment is safe.
    void Replace(T* object)
    {
        if (object)
            object->AddRef();
        T* old = m_pObject.exchange(object, std::memory_order_acq_rel);
        if (old)
            old->Release();
    }

    std::atomic<T*> m_pObject{nullptr};
};
