// Sets (or, for null, clears) an environment variable for the length of a scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// The constructor saves the variable's previous value and the destructor writes it back, so nested
// scopes on one name unwind in reverse order.
class tScopedEnv
{
public:
    tScopedEnv(const char* name, const char* value) : m_strName(name)
    {
        // Copied before the change, since setenv may invalidate getenv's pointer; m_strOld stays
        // empty if the variable was unset.
        if (const char* old = std::getenv(name))
            m_strOld = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    tScopedEnv(const char* name, const std::string& value) : tScopedEnv(name, value.c_str()) {}
    ~tScopedEnv()
    {
        m_strOld ? setenv(m_strName.c_str(), m_strOld->c_str(), 1) : unsetenv(m_strName.c_str());
    }
    tScopedEnv(const tScopedEnv&) = delete;
    tScopedEnv& operator=(const tScopedEnv&) = delete;

private:
    std::string m_strName;
    std::optional<std::string> m_strOld;
};
