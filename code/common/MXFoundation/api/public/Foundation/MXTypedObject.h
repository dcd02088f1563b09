// Reference-counted objects with run-time type identity: GetType answers the type manager's record of
// the most derived registered class. Serialize exchanges only the archive's version unless overridden.
#pragma once

#include "Foundation/MXRefCounter.h"

class MXTypeInfo;
class MXArchive;

class MXTypedObject : public MXRefCounter
{
public:
    ~MXTypedObject() override = default;
    virtual const MXTypeInfo* GetType() const = 0;
    virtual int Serialize(MXArchive& archive);

    // The root's record; registered by the type manager itself.
    static MXTypeInfo** GetStaticType();

    // True when this object's class is the given class or derives from it.
    bool IsA(const MXTypeInfo* type) const;
    template <typename T>
    bool IsA() const
    {
        return IsA(*T::GetStaticType());
    }
};

// Checked down-cast by registered type; null when the object is not a T.
template <typename T>
T* MXTypedCast(MXTypedObject* object)
{
    return object && object->IsA<T>() ? static_cast<T*>(object) : nullptr;
}
