// A playthrough script: what a player does, one step a line, as kept in tests/integration/playthroughs
// (the format is described in the README there). Reading only splits the lines into words; each runner
// says which steps it knows.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct tPlayStep
{
    int m_iLine = 0;
    std::string m_strSide; // "host" or "joiner" in a script for two programs, else empty
    std::vector<std::string> m_aWords;
    std::string m_strText; // the line as written, for messages

    const std::string& Word(size_t index) const
    {
        static const std::string none;
        return index < m_aWords.size() ? m_aWords[index] : none;
    }
    // The number at `index`, or `fallback` when there is none; false when a word there is not a number.
    bool Number(size_t index, float fallback, float& value) const
    {
        value = fallback;
        if (index >= m_aWords.size())
            return true;
        std::istringstream in(m_aWords[index]);
        return static_cast<bool>(in >> value) && in.eof() && value > 0.0f;
    }
};

// The steps of the script at `path`; empty with `error` set when it cannot be read or holds no step.
inline std::vector<tPlayStep> ReadPlayScript(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    std::vector<tPlayStep> steps;
    if (!file)
    {
        error = "cannot read " + path;
        return steps;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
    {
        const std::string text = line.substr(0, line.find('#'));
        std::istringstream words(text);
        tPlayStep step;
        step.m_iLine = number;
        step.m_strText = line;
        for (std::string word; words >> word;)
            step.m_aWords.push_back(word);
        if (step.m_aWords.empty())
            continue;
        const std::string& first = step.m_aWords.front();
        if (first.size() > 1 && first.back() == ':')
        {
            step.m_strSide = first.substr(0, first.size() - 1);
            step.m_aWords.erase(step.m_aWords.begin());
            if (step.m_aWords.empty())
            {
                error = path + ":" + std::to_string(number) + ": a side with no step";
                return {};
            }
        }
        steps.push_back(std::move(step));
    }
    if (steps.empty())
        error = path + " holds no step";
    return steps;
}
