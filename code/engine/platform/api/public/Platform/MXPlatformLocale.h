// Where the program runs: the region and the country, with their name tables. The language (tLocale) is
// declared with the localisation string tables.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

#include <cstdint>

enum tRegion : int32_t
{
    REGION_NORTH_AMERICA = 1,
    REGION_EUROPE = 2,
    REGION_ASIA = 3,
    REGION_REST_OF_WORLD = 4,
};

template <> struct MXEnumDeclaration<tRegion>
{
    static constexpr int32_t kCount = 5;
    static void Declare(MXEnumConverterBase& table);
};

// Values 1 to 59 follow the names of the table in order.
enum tCountry : int32_t
{
    COUNTRY_UNKNOWN = 0,
    COUNTRY_ARGENTINA = 1,
    COUNTRY_UNITED_STATES = 59,
};

template <> struct MXEnumDeclaration<tCountry>
{
    static constexpr int32_t kCount = 60;
    static void Declare(MXEnumConverterBase& table);
};
