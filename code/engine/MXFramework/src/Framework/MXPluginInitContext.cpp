/*
 * Checks the six object pointers of a plugin context in turn and raises a fatal error for a null
 * one, with a message naming the missing object, so a bad context is caught before its pointers
 * are used.
 */
#include "Framework/MXPluginInitContext.h"

#include "Foundation/MXError.h"

void MXPluginInitContext::AssertValid() const
{
    if (!m_pReflection)
        MXFatal("Failed to find reflection system registration object");
    if (!m_pRegistration)
        MXFatal("Failed to find resource type registration object");
    if (!m_pImport)
        MXFatal("Failed to find resource import registration object");
    if (!m_pBinding)
        MXFatal("Failed to find resource binding registration object");
    if (!m_pCodeLib)
        MXFatal("Failed to find resource codelib registration object");
    if (!m_pResourceQuery)
        MXFatal("Failed to find resource query object");
}
