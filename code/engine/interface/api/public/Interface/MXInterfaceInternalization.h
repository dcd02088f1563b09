// Texts of the user interface are keys; this turns a key into the text of the current language through
// that language's string table. Process-wide, main thread.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

#include <string>

class MXInterfaceInternalization
{
public:
    static constexpr const char* kCellTypeKey = "MXInternationalization";
    static constexpr const char* kCellGroupKey = "instance";

    virtual ~MXInterfaceInternalization() = default;
    // False (the language unchanged) when the language has no string table.
    virtual bool SetLanguage(int32_t locale) = 0;
    virtual int32_t GetLanguage() = 0;
    // The text of the key (blanks at both ends ignored), or the key itself as given. English is chosen
    // first when no language was ever set.
    virtual const std::string& Translate(const std::string& key) = 0;

    static MXInterfaceInternalization* GetOrCreateInstance();
};

class MXInterfaceInternalizationImpl final : public MXInterfaceInternalization
{
public:
    bool SetLanguage(int32_t locale) override;
    int32_t GetLanguage() override { return m_Lookup.GetLanguage(); }
    const std::string& Translate(const std::string& key) override;

private:
    MXi18nLookup m_Lookup;
    std::string m_strText;
};

// What every text field's text passes through: keys beginning with an ASCII digit stay as they are.
class MXTranslator
{
public:
    static std::u16string Translate(const std::u16string& key);
};
