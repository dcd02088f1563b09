/*
 * Creates reflected objects from a type name and compares character ranges without regard to ASCII
 * case.
 */
#include "ProjectData/MXProjectDataHelpers.h"

#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

void* MXCreateReflectedObject(MXReflectedDataType*& outType, const char* typeName)
{
    // A null or unknown name gives null for both the type and the object.
    outType = typeName ? MXReflectionInterface::GetInstance()->FindDataType(typeName) : nullptr;
    // A placeholder known only by name has nothing to construct with.
    if (!outType || !outType->GetObjectConstructor())
    {
        outType = nullptr;
        return nullptr;
    }
    return outType->GetObjectConstructor()->CreateZeroed();
}

int MXCompareNoCase(const char* a, const char* b, std::size_t length)
{
    // Works on unsigned bytes, so values from 128 up sort after ASCII; 'A' (65) becomes 97.
    const auto fold = [](unsigned char c)
    { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    // Doesn't stop at a terminator, so both buffers must hold length bytes. "Tag" and "tab" are
    // equal for length 2, while length 3 gives 1.
    for (std::size_t i = 0; i < length; ++i)
    {
        const unsigned char ca = fold(static_cast<unsigned char>(a[i]));
        const unsigned char cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}
