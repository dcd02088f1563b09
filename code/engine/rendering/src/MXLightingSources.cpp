/*
 * Holds one process-wide pointer to the lighting sources in an atomic, so Install and Get may run
 * on different threads; Get returns null until something is installed.
 */
#include "Rendering/MXLightingSources.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <atomic>

namespace
{
std::atomic<const MXLightingSources*> g_pSources{nullptr};
}

void MXLightingSources::Install(const MXLightingSources* pSources)
{
    g_pSources.store(pSources);
}

const MXLightingSources* MXLightingSources::Get()
{
    return g_pSources.load();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXLightingElement_XREF, declaration)
{
    MX_MEMBER(declaration, m_ulLocalIndex).With<MXAttribute_XRefKey>();
}
