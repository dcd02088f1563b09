/*
 * Holds a callback that supplies native actions for a reflected type; the constructor reports a
 * null one through MXFatal, so the getter can forward its arguments unchecked.
 */
#include "Reflection/MXAttributes.h"

#include "Foundation/MXError.h"

MXAttribute_NativeAction::MXAttribute_NativeAction(const char* name, tGetActionsFunction function)
    : m_strName(name ? name : ""), m_pfnGetActions(function)
{
    if (!function)
        MXFatal("Cannot retrieve the native actions for a reflected data type without a valid function.");
}

void MXAttribute_NativeAction::GetNativeActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0,
                                                void* context1, void* context2, void* context3, void* object)
{
    // No null test here: the constructor's check covers it.
    m_pfnGetActions(out, context0, context1, context2, context3, object);
}
