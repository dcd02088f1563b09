// Name tables of enumerations: the name of each value, indexed by the value, plus a closing entry one
// past the last value. Reflection declares enum members with their table; values are printed and parsed
// through it.
//
// An enumeration gets a table by specialising MXEnumDeclaration in its own header:
//
//     template <> struct MXEnumDeclaration<eFoo>
//     {
//         static constexpr int32_t kCount = 2;
//         static void Declare(MXEnumConverterBase& table)
//         {
//             table.AddString(FOO_A, "FOO_A");
//             table.AddString(FOO_B, "FOO_B");
//         }
//     };
//
// Value 0 and the closing entry default to "[NONE]". Every other value must be named exactly once; a
// table that breaks this stops the program while it is built, during static initialisation.
#pragma once

#include <cstdint>
#include <source_location>
#include <vector>

class MXEnumConverterBase
{
public:
    // Stores a name (a static literal, not owned) for the value index, 0 to count. Naming a value that
    // already has a name is fatal, except at 0 and at count - 1, where the later name wins.
    void AddString(uint32_t index, const char* name);

    int32_t GetCount() const { return m_iCount; }
    // count + 1 names: one per value and the closing entry.
    uint32_t GetNumStrings() const { return static_cast<uint32_t>(m_apNames.size()); }
    // The name of the value; "[ERROR]" for a value at or beyond the end of the table.
    const char* GetString(uint32_t value) const;
    // The first value with exactly this name; false when no entry has it.
    bool GetValue(const char* name, uint32_t& value) const;

protected:
    explicit MXEnumConverterBase(int32_t count);
    // Fills value 0 and the closing entry when still unnamed and checks that every entry was declared.
    // A failure is reported at the location of the table's constructor.
    void FinishDeclarations(const std::source_location& location);

private:
    std::vector<const char*> m_apNames;
    int32_t m_iCount;
    int32_t m_iDeclarations = 0;
};

template <typename E> struct MXEnumDeclaration; // specialised by each enumeration that has a table

template <typename E> class MXEnumConverter : public MXEnumConverterBase
{
public:
    MXEnumConverter() : MXEnumConverterBase(MXEnumDeclaration<E>::kCount)
    {
        MXEnumDeclaration<E>::Declare(*this);
        FinishDeclarations(std::source_location::current());
    }

    // E's one table. Any use of it anywhere makes the table be built during static initialisation.
    static const MXEnumConverter& Get()
    {
        (void)s_bBuiltAtStart;
        static const MXEnumConverter s_Table;
        return s_Table;
    }

private:
    static inline const bool s_bBuiltAtStart = (Get(), true);
};
