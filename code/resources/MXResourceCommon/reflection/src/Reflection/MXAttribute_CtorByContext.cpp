/*
 * Offers one constructor entry for each context a callback reports, and creates the object with
 * the chosen context. A declared attribute holds the callback and the object constructor;
 * GetCtorAttribs turns the contexts into bound copies, and CreateObject works only on those. A
 * bound copy owns its context but borrows the object constructor, so the declared attribute has to
 * live as long as its copies are used. Two helpers make contexts from registered cross-reference
 * objects and turn such a context back into its object.
 */
#include "Reflection/MXAttributes.h"

#include "Foundation/MXError.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

MXAttribute_CtorByContext::MXAttribute_CtorByContext(const char* label, tContextFunction contextFunction,
                                                     ObjectCtorBase* objectCtor)
    : MXAttribute_ConstructorBase(label), m_pfnContextFunction(contextFunction), m_pObjectCtor(objectCtor)
{
    if (!contextFunction)
        MXFatal("Cannot construct a reflected data type with constructor context without a valid function to "
                "retrieve the constructor context for the constructor.");
    if (!objectCtor)
        MXFatal("Cannot construct a reflected data type with constructor context without a valid object "
                "constructor "
                "for the reflected data type.");
}

MXAttribute_CtorByContext::MXAttribute_CtorByContext(const char* label, tContextFunction contextFunction,
                                                     ObjectCtorBase* objectCtor,
                                                     MXReflectedObjCtorContext* boundContext)
    : MXAttribute_ConstructorBase(label), m_pfnContextFunction(contextFunction), m_pObjectCtor(objectCtor),
      m_pBoundContext(boundContext)
{
}

MXAttribute_CtorByContext::~MXAttribute_CtorByContext()
{
    // A bound context marks a copy, which frees only that context. Deleting the shared constructor
    // too would free it once for each copy.
    if (m_pBoundContext)
        delete m_pBoundContext;
    else
        delete m_pObjectCtor;
}

void MXAttribute_CtorByContext::GetCtorAttribs(std::vector<MXRefPtr<MXAttribute_ConstructorBase>>& out,
                                               void* argument0, void* argument1, void* argument2)
{
    std::vector<MXReflectedObjCtorContext*> contexts;
    m_pfnContextFunction(contexts, argument0, argument1, argument2);
    for (MXReflectedObjCtorContext* context : contexts)
    {
        // Null contexts are skipped, so a list of two contexts and a null adds two attributes.
        // Each one takes over its context, which the callback must therefore have allocated with
        // new.
        if (context)
            out.emplace_back(new MXAttribute_CtorByContext(context->m_strName.c_str(), m_pfnContextFunction,
                                                           m_pObjectCtor, context));
    }
}

void* MXAttribute_CtorByContext::CreateObject(void*, void* argument0, void* argument1)
{
    // Only a copy made by GetCtorAttribs has a context; calling this on the declared attribute is
    // fatal.
    if (!m_pBoundContext)
        MXFatal("Cannot construct the reflected object without a constructor context. This means that no "
                "constructor "
                "context was provided to this attribute.");
    return m_pObjectCtor->Create(m_pBoundContext, argument0, argument1);
}

void MXAttribute_CtorByContext::AppendXRefObjectContexts(std::vector<MXReflectedObjCtorContext*>& out,
                                                         MXReflectedDataType* type, void* argument0,
                                                         void* argument1, void* argument2)
{
    std::vector<void*> objects;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(objects, type, false);
    for (void* object : objects)
    {
        std::string name;
        type->GetDisplayName(name, object);
        // The object's address travels as the last value and is read back by GetContextXRefObject.
        // Ownership of the new contexts passes to the caller.
        out.push_back(new MXReflectedObjCtorContext(
            std::move(name), reinterpret_cast<uint64_t>(argument0), reinterpret_cast<uint64_t>(argument1),
            reinterpret_cast<uint64_t>(argument2), type, reinterpret_cast<uint64_t>(object)));
    }
}

void* MXAttribute_CtorByContext::GetContextXRefObject(const MXReflectedObjCtorContext& context,
                                                      MXReflectedDataType* type)
{
    void* object = reinterpret_cast<void*>(context.m_uqValue4);
    // The address is checked against the registry before it is handed out, so an object
    // unregistered since the context was made gives null, as do a zero address and a context of
    // another type.
    if (!object || context.m_pDataType != type ||
        !MXReflectionInterface::GetInstance()->IsXRefObjectRegistered(object, type))
        return nullptr;
    return object;
}
