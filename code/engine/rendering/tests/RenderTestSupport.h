// Shared by the renderer's tests: the reflection system, archive round trips, member listings and a
// fixed-cell font.
#pragma once

#include "Foundation/MXError.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace render_test
{
// Every cell `width` x `height` with an advance of `width`, lines `lineHeight` apart.
inline MXProjectData_Core_Font FixedCellFont(uint32_t lineHeight, float width, float height)
{
    MXProjectData_Core_Font font;
    font.m_ulFontSize = lineHeight;
    font.m_apCharacters.resize(MXProjectData_Core_Font::kCharacterCount);
    for (auto& glyph : font.m_apCharacters)
    {
        glyph.m_vSize = MXVector2(width, height);
        glyph.m_slAdvanceX = static_cast<int32_t>(width);
    }
    return font;
}

inline MXReflectionInterface* Reflection()
{
    // A test may run alone in its process, before any declaration created the system.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

struct tMember
{
    std::string m_strName;
    int32_t m_iType;
    bool operator==(const tMember&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const tMember& m)
    {
        return out << m.m_strName << "/" << m.m_iType;
    }
};

inline std::vector<tMember> Members(const MXReflectedDataType* type)
{
    std::vector<tMember> members;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        members.push_back({member->m_strName, member->m_eType});
    return members;
}

inline const MXReflectedPrimitive* Member(const MXReflectedDataType* type, const char* name)
{
    const int32_t index = type->FindMemberIndex(name);
    return index < 0 ? nullptr : type->GetMemberInfo(static_cast<uint32_t>(index));
}

// Writes the object and returns the archive's bytes.
inline std::vector<uint8_t> Save(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, object, type, nullptr, true);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    stream.Seek(0);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

// Reads an archive back; null when it does not load.
template <typename T> T* Load(const std::vector<uint8_t>& bytes)
{
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0);
    MXReflectedDataType* type = T::GetReflectedDataType();
    return static_cast<T*>(Reflection()->Deserialize(&stream, &type, true, false, true));
}

// Runs the code with the fatal path turned into an exception and checks that it stopped with the text
// on the channel.
template <typename Function> void ExpectFatal(Function function, const char* channel, const std::string& text)
{
    tGlobals* globals = MXGetErrorGlobals();
    const tGlobals saved = *globals;
    globals->m_bShowMessageBox = 0;
    globals->m_bRaiseException = 1;
    MXTestLogInterface log;
    bool stopped = false;
    try
    {
        function();
    }
    catch (const MXFatalErrorException& e)
    {
        stopped = true;
        EXPECT_NE(std::string(e.GetText()).find(text), std::string::npos) << e.GetText();
    }
    *globals = saved;
    EXPECT_TRUE(stopped) << "expected the fatal error: " << text;
    bool onChannel = false;
    for (const tLoggedMessage& message : log.m_aMessages)
        onChannel |= message.m_ulLevel == MX_LOG_FATAL && message.m_strChannel == channel;
    EXPECT_TRUE(!stopped || onChannel) << "not on channel " << channel;
}

inline int CountOccurrences(const std::vector<uint8_t>& bytes, const std::string& text)
{
    int count = 0;
    const std::string haystack(bytes.begin(), bytes.end());
    for (size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + 1))
        ++count;
    return count;
}
} // namespace render_test
