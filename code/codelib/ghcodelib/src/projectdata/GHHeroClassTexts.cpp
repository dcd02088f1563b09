// The localised texts built from a hero class and from a player's weapon name parts.
#include "Foundation/MXError.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Movie/MXMovie.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHGameSessionDatagrams.h"

#include <cstdio>

namespace
{
// Lengths in bytes of the parts cut from the front and the end of a class name. They are counted,
// not compared, so the text that is cut is not checked.
constexpr std::size_t kGHClassNamePrefix = 10;
constexpr std::size_t kGHClassNameSuffix = 9;
// A weapon has three parts and a few modifiers; more, or longer keys, are not a weapon name.
constexpr std::size_t kGHMaxWeaponNameParts = 8;
// Longer keys are not even looked up.
constexpr std::size_t kGHMaxWeaponNameKey = 128;

// Gives the middle part of a class name in lower case, for use in text keys. A name of 25 bytes
// loses 10 in front and 9 at the end, which leaves 6.
std::string GHHeroClassCoreName(const std::string& name)
{
    // Names shorter than the prefix have no core.
    if (name.size() < kGHClassNamePrefix)
        return {};
    std::string core = name.substr(kGHClassNamePrefix);
    // The test keeps the unsigned subtraction from wrapping. A name of 15 bytes leaves 5 after the
    // prefix, too few to cut, so those 5 stay.
    if (core.size() >= kGHClassNameSuffix)
        core.resize(core.size() - kGHClassNameSuffix);
    // Changes ASCII letters alone and does not depend on the locale, so the bytes of multi-byte
    // characters stay intact.
    for (char& c : core)
        if (static_cast<unsigned char>(c) < 128 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return core;
}

// Formats in two passes, first to measure and then to write, so the text may have any length. The
// format must take exactly one string.
void GHAppendFormatted(std::string& out, const char* format, const std::string& text)
{
    const int length = std::snprintf(nullptr, 0, format, text.c_str());
    if (length <= 0)
        return;
    // One byte extra for the terminator that snprintf writes; the resize below drops it. "Rage" in
    // the size 18 format measures 29, so the block has 30 bytes and ends at 29.
    std::string block(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(block.data(), block.size(), format, text.c_str());
    block.resize(static_cast<std::size_t>(length));
    out += block;
}
} // namespace

// Builds three blocks of name and description. With a core of "abc" the first pair of keys is
// "str_primary_weapon_abc_name" and "str_primary_weapon_abc_description".
void GHProjectData_HeroClass::GetDescriptionText(std::string& out) const
{
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    const std::string core = GHHeroClassCoreName(m_strName);
    out.clear();
    for (const char* prefix : {"str_primary_weapon_", "str_cooldown_ability_", "str_passive_ability_"})
    {
        const std::string name = texts->Translate(prefix + core + "_name");
        // Only the first heading goes without a leading line break, as the output is empty just
        // then.
        GHAppendFormatted(
            out, out.empty() ? "<font size=\"25\">%s </font>" : "<font size=\"25\">\n%s </font>", name);
        GHAppendFormatted(out, "<font size=\"18\">\n%s </font>",
                          texts->Translate(prefix + core + "_description"));
    }
}

void GHGameSession_Datagram_P2S_PlayerWeaponChanged::GetTranslatedWeaponName(std::string& out) const
{
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    out.clear();
    std::size_t parts = 0;
    for (const std::string& key : m_aWeaponNamePartsNotTranslated)
    {
        // Empty keys count too, so the limit bounds the entries visited. The ninth entry triggers
        // the warning and ends the loop, and the parts already joined are kept.
        if (++parts > kGHMaxWeaponNameParts)
        {
            MXWarning("A weapon name of %u parts is cut after %u.",
                      static_cast<unsigned>(m_aWeaponNamePartsNotTranslated.size()),
                      static_cast<unsigned>(kGHMaxWeaponNameParts));
            break;
        }
        if (key.empty())
            continue;
        // A key without a text of the string table would show the peer's bytes verbatim.
        const std::string text = key.size() <= kGHMaxWeaponNameKey ? texts->Translate(key) : key;
        // An overlong key was used as its own text above, so it also ends up here.
        if (text == key)
        {
            MXWarning("A weapon name part that is no text key is left out.");
            continue;
        }
        // Skipped before the separator is added, so the texts "A", "" and "B" join as "A + B".
        if (text.empty())
            continue;
        if (!out.empty())
            out += " + ";
        // The name is shown as markup, so characters special to HTML are escaped. The separator is
        // added outside the escaping.
        out += MXMovieEscapeHtml(text);
    }
}

GHProjectData_HeroClassesTopLevel::~GHProjectData_HeroClassesTopLevel()
{
    for (GHProjectData_HeroClass* heroClass : m_apClasses)
        delete heroClass;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_HeroClassesTopLevel, declaration)
{
    MX_MEMBER(declaration, m_apClasses);
}
