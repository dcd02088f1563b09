// The parsed form of a movie file, shared read-only by its instances.
#pragma once

#include "Movie/MXMovie.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct tMovieScript
{
    std::string m_strSource;
    std::string m_strFile;
    uint32_t m_ulFirstLine = 1; // line of the file on which the source begins
};

struct tMovieKey
{
    uint32_t m_ulFrame = 1;
    uint32_t m_ulMask = 0; // tMovieDisplayInfo mask bits
    float m_fX = 0, m_fY = 0, m_fRotation = 0;
};

struct tMovieObjectTemplate
{
    enum eKind : uint32_t
    {
        KIND_CLIP = 0,
        KIND_TEXT = 1,
        KIND_IMAGE = 2,
        KIND_BUTTON = 3,
    };
    eKind m_eKind = KIND_CLIP;
    std::string m_strName;
    float m_fX = 0, m_fY = 0, m_fWidth = 0, m_fHeight = 0, m_fRotation = 0;
    bool m_bVisible = true;
    uint8_t m_aucColor[4] = {255, 255, 255, 255};
    std::u16string m_strText;
    bool m_bHtml = false;
    std::string m_strFont = "$DefaultFont";
    float m_fFontSize = 16.0f;
    std::string m_strImage; // images: the texture resource they show, empty for a plain rectangle
    uint32_t m_ulFrames = 1;
    bool m_bPlaying = true;
    std::vector<std::pair<std::string, uint32_t>> m_aLabels;
    std::vector<tMovieKey> m_aKeys; // sorted by frame
    std::vector<std::pair<uint32_t, tMovieScript>> m_aFrameScripts;
    std::vector<tMovieObjectTemplate> m_aChildren;
};

// A font the movie exports: its name and the bytes of its font file.
struct tMovieFont
{
    std::string m_strName;
    std::vector<uint8_t> m_acBytes;
};

struct MXMovieDefinition::tData
{
    float m_fWidth = 1280.0f, m_fHeight = 720.0f, m_fFrameRate = 24.0f;
    tMovieObjectTemplate m_Root;
    std::map<std::string, tMovieObjectTemplate> m_Symbols;
    std::vector<tMovieScript> m_aScripts;
    std::vector<tMovieFont> m_aFonts;
};

// Limits that keep a hostile file from taking the machine.
constexpr uint32_t kMovieMaxDepth = 32;
constexpr uint32_t kMovieMaxObjects = 20000;
constexpr uint32_t kMovieMaxFrames = 100000;
constexpr uint32_t kMovieMaxScriptFiles = 64;
constexpr uint32_t kMovieMaxFonts = 16;
constexpr std::size_t kMovieMaxFileBytes = 16u << 20;
