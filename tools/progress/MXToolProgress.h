// Progress lines of a tool's long work. A short run prints nothing: no line comes before the work has run
// for the quiet time; after it, counted work says how far it is once per tenth, and work that cannot be
// counted names what it is on at most once per quiet time.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

class MXToolProgress
{
public:
    using tClock = std::chrono::steady_clock;
    using tReport = std::function<void(const std::string&)>;

    // what: the work's name, the start of each line; total: how many items the counted work has (0 for
    // work that is not counted).
    MXToolProgress(tReport report, std::string what, std::size_t total,
                   tClock::duration quiet = std::chrono::seconds(1))
        : m_fnReport(std::move(report)), m_strWhat(std::move(what)), m_ulTotal(total), m_Quiet(quiet),
          m_Start(tClock::now()), m_LastLine(m_Start)
    {
    }

    // count more items are done: "<what>: <done>/<total> (<percent>%)" when a new tenth is reached.
    void Advance(std::size_t count = 1)
    {
        m_ulDone += count;
        if (m_ulTotal == 0 || !m_fnReport)
            return;
        const std::size_t done = m_ulDone < m_ulTotal ? m_ulDone : m_ulTotal;
        const std::size_t tenth = done * 10 / m_ulTotal;
        if (tenth <= m_ulLastTenth || tClock::now() - m_Start < m_Quiet)
            return;
        m_ulLastTenth = tenth;
        m_fnReport(m_strWhat + ": " + std::to_string(done) + "/" + std::to_string(m_ulTotal) + " (" +
                   std::to_string(done * 100 / m_ulTotal) + "%)");
    }

    // Uncounted work is on item: "<what>: <item>", at most once per quiet time.
    void Note(const std::string& item)
    {
        const tClock::time_point now = tClock::now();
        if (!m_fnReport || now - m_Start < m_Quiet || (m_bNoted && now - m_LastLine < m_Quiet))
            return;
        m_bNoted = true;
        m_LastLine = now;
        m_fnReport(m_strWhat + ": " + item);
    }

    std::size_t GetDone() const { return m_ulDone; }

private:
    tReport m_fnReport;
    std::string m_strWhat;
    std::size_t m_ulTotal = 0;
    std::size_t m_ulDone = 0;
    std::size_t m_ulLastTenth = 0;
    bool m_bNoted = false;
    tClock::duration m_Quiet;
    tClock::time_point m_Start;
    tClock::time_point m_LastLine;
};
