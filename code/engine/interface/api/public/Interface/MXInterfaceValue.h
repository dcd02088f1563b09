// Values exchanged between game code and movies, and the display objects of a movie that game code
// addresses (the root timeline, named clips, text fields). Main thread only, like the movies.
#pragma once

#include "Foundation/MXRefCounter.h"

#include <cstdint>
#include <string>

class MXMovie;

class MXInterfaceValue : public MXRefCounter
{
public:
    enum eKind : uint32_t
    {
        KIND_NONE = 0,
        KIND_UINT = 1,
        KIND_INT = 2,
        KIND_NUMBER = 3,
        KIND_STRING = 4,
        KIND_BOOL = 5,
        KIND_DISPLAY_OBJECT = 6,
        KIND_WSTRING = 7,
    };
    ~MXInterfaceValue() override = default;

    int32_t m_slValue = 0;
    uint32_t m_ulValue = 0;
    double m_dValue = 0.0;
    std::string m_strValue;
    std::u16string m_wstrValue;
    uint8_t m_bValue = 0;
    uint32_t m_ulKind = KIND_NONE;
};

class MXMovieInterfaceUIElement;

// A display object's value; kind 6 keeps the element it stands for.
class MXMovieInterfaceValue : public MXInterfaceValue
{
public:
    MXRefPtr<MXMovieInterfaceUIElement> m_pElement;
};

class MXInterfaceUIElement : public MXRefCounter
{
public:
    ~MXInterfaceUIElement() override = default;
    virtual uint32_t GetTag() { return m_ulTag; }
    virtual const char* GetName() { return m_strName.c_str(); }
    virtual void SetText(const char* text) = 0;
    virtual const char* GetText() = 0;
    virtual void SetHtmlText(const char* text) = 0;
    virtual const char* GetHtmlText() = 0;
    // A failed call is a warning; the result is always 0.
    virtual int32_t invoke(const char* method, const MXInterfaceValue* values, uint32_t count) = 0;
    virtual bool HasMember(const char* name) = 0;
    // Caller owns the result; null when absent.
    virtual MXMovieInterfaceValue* GetMemberValue(const char* name) = 0;
    virtual bool SetMember(const char* name, const MXMovieInterfaceValue& value) = 0;
    // Caller owns the result; null when absent.
    virtual MXInterfaceUIElement* GetChildElement(const char* name) = 0;
    virtual MXInterfaceUIElement* AttachChild(const char* prefix, const char* symbol) = 0;
    virtual bool RemoveChild(const char* prefix, const char* symbol) = 0;
    virtual bool RemoveMovieClip(const char* name) = 0;
    virtual void GotoAndPlay(uint32_t frame) = 0;
    virtual void GotoAndPlay(const char* label) = 0;
    virtual void GotoAndStop(uint32_t frame) = 0;
    virtual void GotoAndStop(const char* label) = 0;
    virtual bool SetVisible(bool visible) = 0;
    virtual bool GetVisible() = 0;
    virtual bool GetPosition(float& x, float& y) = 0;
    virtual bool SetPosition(float x, float y) = 0;
    virtual bool IsValid() { return true; }
    virtual bool SetWidthHeight(float width, float height) = 0;
    virtual bool SetWidth(float width) = 0;
    virtual bool SetHeight(float height) = 0;
    virtual bool SetRotation(float angle) = 0;
    // first: height, second: width of the movie's stage (720 and 1280 without a movie).
    virtual void GetStageSize(int32_t& first, int32_t& second) = 0;

protected:
    uint32_t m_ulTag = 0;
    std::string m_strName = "not initizalized";
};

// An element over a display object of a movie, named by its path in the movie.
class MXMovieInterfaceUIElement final : public MXInterfaceUIElement
{
public:
    MXMovieInterfaceUIElement(std::string name, std::string path, MXMovie* movie);

    void SetText(const char* text) override;
    const char* GetText() override;
    void SetHtmlText(const char* text) override;
    const char* GetHtmlText() override;
    int32_t invoke(const char* method, const MXInterfaceValue* values, uint32_t count) override;
    bool HasMember(const char* name) override;
    MXMovieInterfaceValue* GetMemberValue(const char* name) override;
    bool SetMember(const char* name, const MXMovieInterfaceValue& value) override
    {
        return SetMemberValue(name, value);
    }
    MXInterfaceUIElement* GetChildElement(const char* name) override;
    MXInterfaceUIElement* AttachChild(const char* prefix, const char* symbol) override;
    bool RemoveChild(const char* prefix, const char* symbol) override;
    bool RemoveMovieClip(const char* name) override;
    void GotoAndPlay(uint32_t frame) override;
    void GotoAndPlay(const char* label) override;
    void GotoAndStop(uint32_t frame) override;
    void GotoAndStop(const char* label) override;
    bool SetVisible(bool visible) override;
    bool GetVisible() override;
    bool GetPosition(float& x, float& y) override;
    bool SetPosition(float x, float y) override;
    bool SetWidthHeight(float width, float height) override;
    bool SetWidth(float width) override;
    bool SetHeight(float height) override;
    bool SetRotation(float angle) override;
    void GetStageSize(int32_t& first, int32_t& second) override;
    bool SetMemberValue(const char* name, const MXMovieInterfaceValue& value);
    void SetMovie(MXMovie* movie) { m_pMovie = movie; }
    MXMovie* GetMovie() const { return m_pMovie; }
    const std::string& GetPath() const { return m_strPath; }

private:
    std::string ChildPath(const char* name) const;

    std::string m_strPath;
    std::string m_strScratch;
    MXMovie* m_pMovie = nullptr;
};

struct MXMovieValue;
// Conversions of the movie bridge. A display object becomes kind 6 with an element over it when
// withElement is set (member values), without one in call arguments.
void MXToInterfaceValue(const MXMovieValue& from, MXInterfaceValue& to);
MXMovieInterfaceValue* MXNewInterfaceValue(const MXMovieValue& from, MXMovie* movie);
MXMovieValue MXToMovieValue(const MXInterfaceValue& from, bool displayObjectsAsUndefined);
