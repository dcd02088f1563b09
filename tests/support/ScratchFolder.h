// A fresh folder under $MX_TEST_TMP (or gtest's temp folder), removed with the object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class tScratchFolder
{
public:
    tScratchFolder()
    {
        const char* base = std::getenv("MX_TEST_TMP");
        std::filesystem::path root = base && *base ? base : ::testing::TempDir();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "mxtest-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot create a scratch folder under " << root;
        m_Path = pattern;
    }
    ~tScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    tScratchFolder(const tScratchFolder&) = delete;
    tScratchFolder& operator=(const tScratchFolder&) = delete;

    // OS path of a file in the folder.
    std::string operator/(const std::string& name) const { return (m_Path / name).string(); }
    // OS path of a file in the folder; missing folders on the way are made.
    std::string File(const std::string& relative) const
    {
        std::filesystem::path path = m_Path / relative;
        std::filesystem::create_directories(path.parent_path());
        return path.string();
    }
    void Write(const std::string& relative, const std::string& text) const
    {
        std::ofstream(File(relative), std::ios::binary | std::ios::trunc) << text;
    }
    // The folder as an engine path prefix ending in '\'.
    std::string EnginePrefix() const { return m_Path.string() + "\\"; }
    // The folder as an engine path ending in '\', every separator '\'.
    std::string EnginePath() const
    {
        std::string path = m_Path.string() + "/";
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};
