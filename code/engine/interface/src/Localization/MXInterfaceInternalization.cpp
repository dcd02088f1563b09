#include "Interface/MXInterfaceInternalization.h"

#include "Movie/MXMovie.h"

MXInterfaceInternalization* MXInterfaceInternalization::GetOrCreateInstance()
{
    static MXSharedMemoryPtr<MXInterfaceInternalization> s_Cell(kCellTypeKey, kCellGroupKey);
    if (!s_Cell.Get())
    {
        // Lives to the end of the program, as the tables it points at do.
        static MXInterfaceInternalizationImpl s_Instance;
        s_Cell.Set(&s_Instance);
    }
    return s_Cell.Get();
}

bool MXInterfaceInternalizationImpl::SetLanguage(int32_t locale)
{
    return m_Lookup.SetLanguage(static_cast<tLocale>(locale));
}

const std::string& MXInterfaceInternalizationImpl::Translate(const std::string& key)
{
    if (m_Lookup.GetLanguage() == 0 && !m_Lookup.SetLanguage(LOCALE_EN_US))
    {
        m_strText = key;
        return m_strText;
    }
    // The tables belong to the resource system, which a second start-up replaces while this object lives
    // on: the current language's table is looked up afresh rather than kept.
    MXi18nLookup lookup;
    if (!lookup.SetLanguage(m_Lookup.GetLanguage()))
    {
        m_strText = key;
        return m_strText;
    }
    m_strText = lookup.Translate(key.c_str());
    return m_strText;
}

std::u16string MXTranslator::Translate(const std::u16string& key)
{
    if (key.empty() || (key[0] >= u'0' && key[0] <= u'9'))
        return key;
    const std::string utf8 = MXMovieUtf16ToUtf8(key);
    const std::string& text = MXInterfaceInternalization::GetOrCreateInstance()->Translate(utf8);
    return text == utf8 ? key : MXMovieUtf8ToUtf16(text);
}
