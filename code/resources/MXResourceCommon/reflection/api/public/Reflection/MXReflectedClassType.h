// Classes that are at once type-manager classes and reflected data (actor components and codes, animation
// tasks): GetStaticType declares the reflected type first, then registers the class once.
#pragma once

#include "TypeManager/MXObjectFactory.h"

// Use it in one .cpp per class, since the two functions it defines are not inline. The
// function-local statics initialise in written order on the first GetStaticType call, so moving
// s_Factory above s_bDeclared would register the class before its reflected type is declared;
// later calls only return the address of s_pType. GetReflectedDataType must not call the same
// class's GetStaticType, because re-entering a static's initialisation is undefined. The class is
// registered under the Class argument exactly as spelled, qualifiers included.
#define MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, ParentName)                                                 \
    MXTypeInfo** Class::GetStaticType()                                                                      \
    {                                                                                                        \
        static MXTypeInfo* s_pType = nullptr;                                                                \
        static const bool s_bDeclared = (Class::GetReflectedDataType(), true);                               \
        static const MXObjectFactory<Class> s_Factory(&s_pType, #Class, ParentName, false);                  \
        (void)s_bDeclared;                                                                                   \
        return &s_pType;                                                                                     \
    }                                                                                                        \
    const MXTypeInfo* Class::GetType() const                                                                 \
    {                                                                                                        \
        return *GetStaticType();                                                                             \
    }
