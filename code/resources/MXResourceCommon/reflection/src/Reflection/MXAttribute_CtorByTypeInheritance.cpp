/*
 * Offers one constructor entry for each concrete type derived from a named base, and creates an
 * object of the chosen type. The declared attribute knows the base only by name; GetCtorAttribs
 * looks it up in the type manager on each call and adds copies bound to one type each.
 * CreateObject passes the bound type to the object constructor. The copies borrow that constructor
 * from the declared attribute, which must therefore outlive their use.
 */
#include "Reflection/MXAttributes.h"

#include "Foundation/MXError.h"
#include "TypeManager/MXTypeManager.h"

MXAttribute_CtorByTypeInheritance::MXAttribute_CtorByTypeInheritance(const char* label,
                                                                     const char* baseClassName,
                                                                     ObjectCtorBase* objectCtor)
    : MXAttribute_ConstructorBase(label), m_pObjectCtor(objectCtor)
{
    if (!baseClassName)
        MXFatal("Cannot construct a reflected data type with by the typed object inheritance without a valid "
                "typed "
                "object info to work from.");
    if (!objectCtor)
        MXFatal("Cannot construct a reflected data type with by the typed object inheritance without a valid "
                "object "
                "constructor for the reflected data type.");
    // Assigned after the checks rather than in the initialiser list, because building a
    // std::string from a null pointer is undefined.
    m_strBaseClassName = baseClassName;
}

MXAttribute_CtorByTypeInheritance::MXAttribute_CtorByTypeInheritance(const char* label,
                                                                     const std::string& baseClassName,
                                                                     ObjectCtorBase* objectCtor,
                                                                     const MXTypeInfo* boundType)
    : MXAttribute_ConstructorBase(label), m_strBaseClassName(baseClassName), m_pObjectCtor(objectCtor),
      m_pBoundType(boundType)
{
}

MXAttribute_CtorByTypeInheritance::~MXAttribute_CtorByTypeInheritance()
{
    // Bound copies share the declared attribute's constructor.
    if (!m_pBoundType)
        delete m_pObjectCtor;
}

void MXAttribute_CtorByTypeInheritance::GetCtorAttribs(
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>>& out, void*, void*, void*)
{
    MXTypeManagerImpl* typeManager = MXTypeManagerImpl::GetInstance();
    MXTypeInfo* base = typeManager->FindTypeByName(m_strBaseClassName.c_str());
    // An unknown base only gives a warning and leaves out unchanged.
    if (!base)
    {
        MXWarning("Cannot find inherit from typed object info for typename '%s'", m_strBaseClassName.c_str());
        return;
    }
    std::vector<MXTypeInfo*> derived;
    typeManager->CollectDerivedTypes(derived, base);
    for (const MXTypeInfo* type : derived)
    {
        // Abstract types cannot be created, so of three derived types with one abstract, two are
        // offered.
        if (!type->m_bAbstract)
            out.emplace_back(new MXAttribute_CtorByTypeInheritance(type->m_strName.c_str(),
                                                                   m_strBaseClassName, m_pObjectCtor, type));
    }
    // With no concrete derived type the base itself is offered. The test covers the whole of out,
    // so entries the caller passed in count as well.
    if (out.empty())
        out.emplace_back(new MXAttribute_CtorByTypeInheritance(base->m_strName.c_str(), m_strBaseClassName,
                                                               m_pObjectCtor, base));
}

void* MXAttribute_CtorByTypeInheritance::CreateObject(void*, void* argument0, void* argument1)
{
    // The declared attribute has no bound type, so only copies made by GetCtorAttribs can create
    // objects.
    if (!m_pBoundType)
        MXFatal(
            "Cannot construct the reflected object without a concrete typed object info. This means that no "
            "concrete typed objects was found as inherited from the given type '%s'",
            m_strBaseClassName.c_str());
    return m_pObjectCtor->Create(m_pBoundType, argument0, argument1);
}
