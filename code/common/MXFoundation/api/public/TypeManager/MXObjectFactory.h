// Static registration of a creatable class with the type manager.
//
//   class MXFoo : public MXBar { MX_DECLARE_TYPE(MXFoo) ... };          // in the header
//   MX_IMPLEMENT_TYPE(MXFoo, MXBar)                                      // in one .cpp
//   MX_IMPLEMENT_ABSTRACT_TYPE(MXBar, MXTypedObject)                     // never created
//
// The .cpp registers the class during static initialisation; the module is linked whole, so the
// registration survives even when nothing refers to the class.
#pragma once

#include "Foundation/MXError.h"
#include "TypeManager/MXTypeManager.h"

#include <type_traits>

// Holds no data: constructing one instance registers T, and the create function it hands over is a
// static member, so created objects never refer back to the factory.
template <typename T>
class MXObjectFactory
{
public:
    // The record is returned through `cell`, and the address of `cell` itself also goes to the
    // type manager, so the cell needs static storage.
    MXObjectFactory(MXTypeInfo** cell, const char* name, const char* parentName, bool abstract)
    {
        // Null is ruled out for both names before either first character is read below.
        if (!name)
            MXFatal("No name specified!");
        if (!parentName)
            MXFatal("No parent specified!");
        if (!*name)
            MXFatal("Empty name specified!");
        if (!*parentName)
            MXFatal("Empty parent name specified!");
        *cell = MXTypeManagerImpl::GetInstance()->RegisterTemplate(
            cell, abstract ? 1 : 0, name, parentName, abstract ? &CreateNothing : &CreateObject,
            static_cast<uint32_t>(sizeof(T)), 0, 0);
        if (!*cell)
            MXFatal("Failed to register object template!");
    }

private:
    // An abstract class still gets a non-null create function, so MXTypeInfo::Create calls it like
    // any other and passes on the null.
    static MXTypedObject* CreateNothing() { return nullptr; }
    static MXTypedObject* CreateObject()
    {
        // The discarded branch is not instantiated, which lets a class without a usable default
        // constructor compile here. Registered as concrete, such a class is still known by name,
        // but creating it gives null.
        if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
            return nullptr;
        else
            return new T();
    }
};

// Leaves the access level at public for the members that follow. The class needs a base with a
// virtual const GetType, or the override does not compile.
#define MX_DECLARE_TYPE(Class)                                                                               \
public:                                                                                                      \
    static MXTypeInfo** GetStaticType();                                                                     \
    const MXTypeInfo* GetType() const override;

// The cell and the factory are function-local statics, so the first GetStaticType call registers
// the class, even one made from another .cpp during static initialisation. The bool at the end
// forces that call when nobody else makes it. Class is pasted into the bool's name and so must be
// a plain identifier without a namespace.
#define MX_IMPLEMENT_TYPE_NAMED(Class, Name, ParentName, Abstract)                                           \
    MXTypeInfo** Class::GetStaticType()                                                                      \
    {                                                                                                        \
        static MXTypeInfo* s_pType = nullptr;                                                                \
        static const MXObjectFactory<Class> s_Factory(&s_pType, Name, ParentName, Abstract);                 \
        return &s_pType;                                                                                     \
    }                                                                                                        \
    const MXTypeInfo* Class::GetType() const { return *GetStaticType(); }                                    \
    [[maybe_unused]] static const bool s_bRegistered_##Class = (Class::GetStaticType(), true);

// The parent is passed on only as text, so the compiler does not check that it exists or is the
// real base class.
#define MX_IMPLEMENT_TYPE(Class, Parent) MX_IMPLEMENT_TYPE_NAMED(Class, #Class, #Parent, false)
#define MX_IMPLEMENT_ABSTRACT_TYPE(Class, Parent) MX_IMPLEMENT_TYPE_NAMED(Class, #Class, #Parent, true)
