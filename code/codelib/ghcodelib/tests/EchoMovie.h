// Test movies that echo the game's calls back, and the values they carry written out as text.
#pragma once

#include "Interface/MXInterfaceValue.h"

#include <sstream>
#include <string>
#include <vector>

// A movie whose every listed method reports "echo" with its name and arguments.
inline std::string EchoMovie(const std::vector<std::string>& methods, const char* created = nullptr)
{
    // The arguments are copied one by one behind "echo" and the method name, then spread by apply,
    // so Foo(1, true) reaches the callback as separate values: "Foo", 1, true.
    std::string script = "function echo(n, a) { var v = [\"echo\", n]; for (var i = 0; i < a.length; ++i) "
                         "v.push(a[i]); ExternalInterface.call.apply(null, v); }\n";
    // Names are pasted in unescaped, so each must be a valid script identifier.
    for (const std::string& method : methods)
        script += "function " + method + "() { echo(\"" + method + "\", arguments); }\n";
    // The frame handler runs every frame; the flag limits the report to the first.
    if (created)
        script += std::string("var reported = false; _root.onEnterFrame = function () { if (!reported) { "
                              "reported = true; ExternalInterface.call(\"buttonPushed\", \"") +
                  created + "\"); } };\n";
    // CDATA keeps the script's "<" from being read as markup.
    return "<movie width=\"1280\" height=\"720\"><script><![CDATA[\n" + script + "]]></script></movie>";
}

inline std::string DescribeInterfaceValue(const MXInterfaceValue& value)
{
    switch (value.m_ulKind)
    {
    case MXInterfaceValue::KIND_STRING:
        // The quotes tell the string '1' from the number 1.
        return "'" + value.m_strValue + "'";
    case MXInterfaceValue::KIND_BOOL:
        return value.m_bValue ? "true" : "false";
    case MXInterfaceValue::KIND_INT:
        return std::to_string(value.m_slValue);
    case MXInterfaceValue::KIND_UINT:
        return std::to_string(value.m_ulValue);
    case MXInterfaceValue::KIND_NUMBER:
    {
        // A stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
        std::ostringstream text;
        text << value.m_dValue;
        return text.str();
    }
    default:
        return "?";
    }
}
