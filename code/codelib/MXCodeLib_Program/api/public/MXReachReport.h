// The reach report: with KELVARAN_REACH_REPORT=<file> the program writes, when it stops, one line for
// every registered type of the kinds the game runs (actor codes, components, triggers and their payloads,
// anim-state codes, world codes, game states, interface codes, resource types, datagrams) with how often
// the run created or ran it, 0 included, and one for each movie it opened. The merge of many runs' reports
// shows which registered types no run reaches (scripts/reach-check.sh).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tReachLine
{
    std::string m_strKind;
    std::string m_strName;
    uint32_t m_ulCount = 0;
};

// Every line of the report, sorted by kind, then name.
std::vector<tReachLine> MXCollectReachLines();
// Writes the lines to the file; false (with a warning) when it cannot be written.
bool MXWriteReachReport(const char* path);
// The report the setting asks for, if any; called once, as the program stops.
void MXWriteReachReportIfAsked();
