// The level-template tags by which the session tells mission kinds apart (exact, case-sensitive names;
// the boss tag is a prefix that each boss completes).
#pragma once

#include "Foundation/MXEnumConverter.h"

#include <cstdint>
#include <string>

enum eGHMapTagIdentifyHelper : int32_t
{
    MAPTAG_MISSION_STORY_GENERIC = 0,
    MAPTAG_MISSION_STORY_MAIN,
    MAPTAG_MISSION_STORY_SIDE,
    MAPTAG_MISSION_PRIMARY_BOSS,
    MAPTAG_MISSION_PRIMARY_TRAVERSE_KILL,
    MAPTAG_MISSION_PRIMARY_TRAVERSE_COLLECT,
    MAPTAG_MISSION_PRIMARY_TRAVERSE_TRIGGER,
    MAPTAG_MISSION_SECONDARY_COLLECT,
    MAPTAG_MISSION_SECONDARY_EVADE,
    MAPTAG_MISSION_SECONDARY_KILL,
    MAPTAG_MISSION_SECONDARY_SPEEDRUN,
    MAPTAG_MISSION_PRIMARY_DEFEND,
    MAPTAG_MISSION_SECONDARY_TIMELIMIT,
    MAPTAG_COUNT,
};
template <> struct MXEnumDeclaration<eGHMapTagIdentifyHelper>
{
    static constexpr int32_t kCount = MAPTAG_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The kind a tag name identifies, MAPTAG_COUNT for any other name.
eGHMapTagIdentifyHelper GHIdentifyMapTag(const std::string& tagName);
