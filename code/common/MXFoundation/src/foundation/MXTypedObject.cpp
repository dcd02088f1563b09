/*
 * Looks up the base type once, on first use, and answers IsA through the object's own GetType.
 */
#include "Foundation/MXTypedObject.h"

#include "TypeManager/MXTypeManager.h"

MXTypeInfo** MXTypedObject::GetStaticType()
{
    static MXTypeInfo* s_pType = MXTypeManagerImpl::GetInstance()->GetTypeByIndex(0);
    return &s_pType;
}

bool MXTypedObject::IsA(const MXTypeInfo* type) const
{
    const MXTypeInfo* own = GetType();
    return own && own->IsDerivedFrom(type);
}
