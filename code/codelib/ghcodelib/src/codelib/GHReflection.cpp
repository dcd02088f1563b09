/*
 * Small helpers for reflection: type lookup under one shared lock, display names for array
 * elements, and destruction of objects known only by a type name.
 */
#include "codelib/GHReflection.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"

// Recursive, so a thread that already holds the lock can still call GHTypeByName without blocking
// itself.
std::recursive_mutex& GHGetDeclarationLock()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

MXReflectedDataType* GHTypeByName(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(GHGetDeclarationLock());
    return MXForwardDeclareReflectedDataType(name);
}

// The blanks are part of the name: "m_a" with index 3 becomes "m_a[ 3 ]".
std::string GHElementName(const char* name, std::size_t index)
{
    return MXStringFormat("%s[ %zu ]", name, index);
}

std::string GHElementName(const char* name, std::size_t outer, std::size_t inner)
{
    return MXStringFormat("%s[ %zu ][ %zu ]", name, outer, inner);
}

std::string GHElementName(const char* name, const char* index)
{
    return MXStringFormat("%s[ %s ]", name, index);
}

void GHDestroyOwned(void*& object, const char* typeName)
{
    if (!object)
        return;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = reflection ? reflection->FindDataType(typeName) : nullptr;
    MXReflectedDataType::ObjectConstructorBase* constructor = type ? type->GetObjectConstructor() : nullptr;
    // Only a declared type can have made the object; anything else is a broken invariant of ours.
    if (!constructor)
        MXFatal("Owned object of type '%s' cannot be destroyed: the type has no constructor", typeName);
    constructor->Destroy(object);
    // Clears the caller's own pointer, which makes a second call return at the null check.
    object = nullptr;
}
