// Which part of the main menu the player was in, so the menu can return there when it is entered again.
// Held by the game session for its lifetime. Main thread only.
#pragma once

#include <string>

class GHMenuState
{
public:
    GHMenuState() = default;
    virtual ~GHMenuState() = default;

    // Forgets the remembered menu: the main menu then opens its default page.
    void Reset() { m_strMenuName.clear(); }
    std::string GetMenuName() const { return m_strMenuName; }
    // The main menu stores the name its movie reports when it is left.
    void SetMenuName(const std::string& name) { m_strMenuName = name; }

private:
    std::string m_strMenuName;
};
