/*
 * Registers a perks component whose reflected data is a single link to the hero's actor code, and
 * gives it a fixed icon through a callback that ignores the type and object passed in.
 */
#include "actorcomponents/GHActorComponent_Perks.h"

#include "Reflection/MXAttributes.h"
#include "codelib/GHReflection.h"

namespace
{
void GHIconPerks(std::vector<std::string>& out, const MXReflectedDataType*, const void*)
{
    out.emplace_back("icon_perks");
}
} // namespace

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_Perks)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_Perks, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>(&GHIconPerks);
    GHDeclareActorLink(declaration, &GHActorComponent_Perks::m_pHero, "m_pHero", "GHActorCode_Hero");
}
