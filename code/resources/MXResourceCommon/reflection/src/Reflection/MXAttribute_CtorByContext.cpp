#include "Reflection/MXAttributes.h"

#include "Foundation/MXError.h"
#include "IO/MXReflectedObjCtorContext.h"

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
        if (context)
            out.emplace_back(new MXAttribute_CtorByContext(context->m_strName.c_str(), m_pfnContextFunction,
                                                           m_pObjectCtor, context));
    }
}

void* MXAttribute_CtorByContext::CreateObject(void*, void* argument0, void* argument1)
{
    if (!m_pBoundContext)
        MXFatal("Cannot construct the reflected object without a constructor context. This means that no "
                "constructor "
                "context was provided to this attribute.");
    return m_pObjectCtor->Create(m_pBoundContext, argument0, argument1);
}
