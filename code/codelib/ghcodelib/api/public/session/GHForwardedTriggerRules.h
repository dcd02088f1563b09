// Who may fire each game trigger class on this peer's actors from another program: one table, read
// together, that the network trigger dispatcher asks before a forwarded event fires.
#pragma once

// Installs the game's rules with the dispatcher; called by the game session, repeating it changes nothing.
void GHInstallForwardedTriggerRules();
