/*
 * Registers the two recording game states and reflects the base one's two data members.
 */
#include "GameLogicTestSupport.h"

MX_IMPLEMENT_TYPE(MXTestGameState, MXGameState)
MX_IMPLEMENT_TYPE(MXTestGameStateDerived, MXTestGameState)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestGameState, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_ulValue);
}
