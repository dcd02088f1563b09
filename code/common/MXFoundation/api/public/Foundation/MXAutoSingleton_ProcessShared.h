// Singleton patterns over process-shared cells. A class T using them names its cell with
//     static constexpr const char* kCellTypeKey = "...";  static constexpr const char* kCellGroupKey = "...";
//
// MXAutoSingleton_ProcessShared<T>: the object publishes itself on construction; a second live instance
//     is fatal.
// MXSingleton_ProcessShared<T>: GetInstance creates the object on first access and publishes it. The
//     first access must not race with another.
// MXAutoSingleton<T>: one live instance per type, in a plain static pointer.
#pragma once

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"

template <typename T> class MXAutoSingleton_ProcessShared
{
public:
    // Binds this module's holder of T's cell on first use.
    static MXSharedMemoryPtr<MXAutoSingleton_ProcessShared<T>>& EnsureInstancePointer()
    {
        static MXSharedMemoryPtr<MXAutoSingleton_ProcessShared<T>> s_Holder(T::kCellTypeKey,
                                                                            T::kCellGroupKey);
        return s_Holder;
    }
    static T* GetInstance() { return static_cast<T*>(EnsureInstancePointer().Get()); }

protected:
    MXAutoSingleton_ProcessShared()
    {
        auto& holder = EnsureInstancePointer();
        if (holder.Get())
            MXFatal("Tried to instantiate singleton more than once");
        holder.Set(this);
    }
    virtual ~MXAutoSingleton_ProcessShared()
    {
        MXFatalErrorInDestructorScope scope;
        auto& holder = EnsureInstancePointer();
        if (!holder.Get())
            MXFatal("Tried to destroy singleton more than once");
        holder.Set(nullptr);
    }
};

template <typename T> class MXSingleton_ProcessShared
{
public:
    static MXSharedMemoryPtr<T>& EnsureInstancePointer()
    {
        static MXSharedMemoryPtr<T> s_Holder(T::kCellTypeKey, T::kCellGroupKey);
        return s_Holder;
    }
    static T* GetInstance()
    {
        auto& holder = EnsureInstancePointer();
        if (!holder.Get())
            holder.Set(new T());
        return holder.Get();
    }
    virtual ~MXSingleton_ProcessShared() = default;
};

template <typename T> class MXAutoSingleton
{
public:
    static T* GetInstance() { return static_cast<T*>(s_pInstance); }

protected:
    // The base part is stored: the derived part is not built yet when this runs.
    MXAutoSingleton()
    {
        if (s_pInstance)
            MXFatal("Tried to instantiate singleton more than once");
        s_pInstance = this;
    }
    virtual ~MXAutoSingleton()
    {
        MXFatalErrorInDestructorScope scope;
        if (!s_pInstance)
            MXFatal("Tried to destroy singleton more than once");
        s_pInstance = nullptr;
    }

private:
    static inline MXAutoSingleton<T>* s_pInstance = nullptr;
};
