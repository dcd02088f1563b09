/*
 * Turns the button keys "back" and "map" from the movie into a screen change requested through
 * m_iAction; other keys leave that request as it was.
 */
#include "interfacecode/GHInterfaceCode_SingleplayerMenu.h"

#include "Reflection/MXReflectedClassType.h"

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_SingleplayerMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_SingleplayerMenu, declaration)
{
    (void)declaration;
}

void GHInterfaceCode_SingleplayerMenu::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    if (IsButtonKey(values, count, "back"))
        m_iAction = ACTION_BACK;
    else if (IsButtonKey(values, count, "map"))
        m_iAction = ACTION_MAP;
}
