/*
 * Gives the region and country enums their names by position in two constant arrays. Each Declare
 * walks its array and hands value and name pairs to the converter table, while the static asserts
 * stop the build when an enum and its array differ in length.
 */
#include "Platform/MXPlatformLocale.h"

#include <iterator>

namespace
{
constexpr const char* kRegionNames[] = {"REGION_NORTH_AMERICA", "REGION_EUROPE", "REGION_ASIA",
                                        "REGION_REST_OF_WORLD"};
// Region names start at value 1, so the four names need a count of 5.
static_assert(std::size(kRegionNames) + 1 == MXEnumDeclaration<tRegion>::kCount, "one name per region");

// The position is the enum value: COUNTRY_UNKNOWN is 0, COUNTRY_AUSTRIA 2 and COUNTRY_AUSTRALIA 3.
// Sorting the list or inserting a name in the middle would shift the later names, and the assert
// below compares lengths, not order.
constexpr const char* kCountryNames[] = {
    "COUNTRY_UNKNOWN",      "COUNTRY_ARGENTINA",      "COUNTRY_AUSTRIA",
    "COUNTRY_AUSTRALIA",    "COUNTRY_BELGIUM",        "COUNTRY_BULGARIA",
    "COUNTRY_BAHRAIN",      "COUNTRY_BRAZIL",         "COUNTRY_CANADA",
    "COUNTRY_CHILE",        "COUNTRY_COLOMBIA",       "COUNTRY_CROATIA",
    "COUNTRY_CYPRUS",       "COUNTRY_CZECH_REPUBLIC", "COUNTRY_DENMARK",
    "COUNTRY_FINLAND",      "COUNTRY_FRANCE",         "COUNTRY_GERMANY",
    "COUNTRY_GREECE",       "COUNTRY_HONG_KONG",      "COUNTRY_HUNGARY",
    "COUNTRY_INDONESIA",    "COUNTRY_IRELAND",        "COUNTRY_ISRAEL",
    "COUNTRY_INDIA",        "COUNTRY_ICELAND",        "COUNTRY_ITALY",
    "COUNTRY_JAPAN",        "COUNTRY_KOREA",          "COUNTRY_KUWAIT",
    "COUNTRY_LEBANON",      "COUNTRY_LUXEMBOURG",     "COUNTRY_MALTA",
    "COUNTRY_MEXICO",       "COUNTRY_MALAYSIA",       "COUNTRY_NETHERLANDS",
    "COUNTRY_NORWAY",       "COUNTRY_NEW_ZEALAND",    "COUNTRY_OMAN",
    "COUNTRY_PERU",         "COUNTRY_POLAND",         "COUNTRY_PORTUGAL",
    "COUNTRY_QATAR",        "COUNTRY_ROMANIA",        "COUNTRY_RUSSIA",
    "COUNTRY_SAUDI_ARABIA", "COUNTRY_SINGAPORE",      "COUNTRY_SLOVENIA",
    "COUNTRY_SLOVAKIA",     "COUNTRY_SOUTH_AFRICA",   "COUNTRY_SPAIN",
    "COUNTRY_SWEDEN",       "COUNTRY_SWITZERLAND",    "COUNTRY_THAILAND",
    "COUNTRY_TURKEY",       "COUNTRY_TAIWAN",         "COUNTRY_UAE",
    "COUNTRY_UK",           "COUNTRY_UKRAINE",        "COUNTRY_UNITED_STATES",
};
static_assert(std::size(kCountryNames) == MXEnumDeclaration<tCountry>::kCount, "one name per country");
} // namespace

void MXEnumDeclaration<tRegion>::Declare(MXEnumConverterBase& table)
{
    // Index 0, REGION_NORTH_AMERICA, becomes value 1 and index 3 becomes value 4.
    for (uint32_t i = 0; i < std::size(kRegionNames); ++i)
        table.AddString(i + 1, kRegionNames[i]);
}

void MXEnumDeclaration<tCountry>::Declare(MXEnumConverterBase& table)
{
    // Value 0 is named too: only the closing entry is "[NONE]".
    for (uint32_t i = 0; i < std::size(kCountryNames); ++i)
        table.AddString(i, kCountryNames[i]);
}
