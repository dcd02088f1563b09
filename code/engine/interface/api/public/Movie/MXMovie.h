// The movie runtime: interface movies in our own format (an XML display list plus ECMAScript, see
// docs/movie-format.md). A definition is the parsed file; an instance is one playing copy with its own
// script heap. Everything here runs on the main thread except MXMovieDisplayHandle::GetLatestCapture, which
// the render thread calls. Movies are outside input: a bad file or script warns and never stops the program.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A value crossing between the engine and a movie's script.
struct MXMovieValue
{
    enum eType : uint32_t
    {
        TYPE_UNDEFINED = 0,
        TYPE_NULL = 1,
        TYPE_BOOL = 2,
        TYPE_INT = 3,
        TYPE_UINT = 4,
        TYPE_NUMBER = 5,
        TYPE_STRING = 6,         // UTF-8
        TYPE_WSTRING = 7,        // UTF-16
        TYPE_DISPLAY_OBJECT = 8, // m_strText holds the object's path
    };
    eType m_eType = TYPE_UNDEFINED;
    bool m_bValue = false;
    int32_t m_slValue = 0;
    uint32_t m_ulValue = 0;
    double m_dValue = 0.0;
    std::string m_strText;
    std::u16string m_wstrText;

    static MXMovieValue Bool(bool b);
    static MXMovieValue Int(int32_t i);
    static MXMovieValue UInt(uint32_t u);
    static MXMovieValue Number(double d);
    static MXMovieValue String(std::string s);
    static MXMovieValue WString(std::u16string s);
    static MXMovieValue DisplayObject(std::string path);
};

// One thing to draw, in stage units; captured by Advance for the render thread.
struct tMovieDrawItem
{
    enum eKind : uint32_t
    {
        KIND_RECT = 0,
        KIND_TEXT = 1,
        KIND_IMAGE = 2, // a rectangle showing the texture m_strImage, tinted by the colour
    };
    eKind m_eKind = KIND_RECT;
    float m_fX = 0, m_fY = 0, m_fWidth = 0, m_fHeight = 0;
    float m_fRotation = 0; // degrees, clockwise about the item's own corner (m_fX, m_fY)
    uint8_t m_aucColor[4] = {255, 255, 255, 255};
    std::u16string m_strText; // plain text, HTML tags removed
    std::string m_strFont;    // resolved through the font map
    float m_fFontSize = 16.0f;
    std::string m_strImage; // the texture resource's name
};

struct MXMovieCapture
{
    float m_fStageWidth = 0, m_fStageHeight = 0;
    int32_t m_iViewportWidth = 0, m_iViewportHeight = 0;
    float m_fBackgroundAlpha = 0.0f;
    std::vector<tMovieDrawItem> m_aItems;
};

// Where a movie's latest capture waits for the render thread.
class MXMovieDisplayHandle
{
public:
    void Publish(std::shared_ptr<const MXMovieCapture> capture);
    // Any thread; null before the first capture.
    std::shared_ptr<const MXMovieCapture> GetLatestCapture() const;

private:
    mutable std::mutex m_Lock;
    std::shared_ptr<const MXMovieCapture> m_pCapture;
};

struct tMovieDisplayInfo
{
    enum eMask : uint32_t
    {
        MASK_VISIBLE = 1,
        MASK_X = 2,
        MASK_Y = 4,
        MASK_ROTATION = 8,
    };
    uint32_t m_ulMask = 0; // which fields SetDisplayInfo writes
    bool m_bVisible = true;
    double m_dX = 0, m_dY = 0, m_dRotation = 0;
};

class MXMovie;

// Calls out of a movie; both arrive synchronously inside Advance, an input event or Invoke.
class MXMovieCallHandler
{
public:
    virtual ~MXMovieCallHandler() = default;
    virtual void OnExternalInterfaceCall(MXMovie& movie, const char* method, const MXMovieValue* values,
                                         uint32_t count) = 0;
    virtual void OnFSCommand(MXMovie& movie, const char* command, const char* argument) = 0;
};

// Everything the runtime asks of its host. Unset hooks fall back to safe defaults.
struct MXMovieEnvironment
{
    // Path of a file the movie at parentPath refers to; empty refuses it.
    std::function<std::string(const std::string& fileName, const std::string& parentPath)> m_fnBuildURL;
    // The file's bytes; false when it cannot be opened.
    std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)> m_fnOpenFile;
    // Text of every text field (and every text the script or engine sets) passes through here.
    std::function<std::u16string(const std::u16string& text)> m_fnTranslate;
    // The log sink: type bits 12-15 channel, 16-19 output (2 plain, 3 error). Never given movie text as
    // the format.
    std::function<void(uint32_t type, const char* format, va_list args)> m_fnLog;
    MXMovieCallHandler* m_pCallHandler = nullptr;
    // Font names as used by text fields ("$DefaultFont") to real font names.
    std::vector<std::pair<std::string, std::string>> m_aFontMap;
};

// A button as a player finds it: shown (it and every parent visible), by its path, and where its centre is
// drawn, in stage units.
struct tMovieButtonInfo
{
    std::string m_strPath;
    float m_fCentreX = 0, m_fCentreY = 0;
};

class MXMovieDefinition;

class MXMovie
{
public:
    static constexpr uint32_t kLogScript = 4u << 12;
    static constexpr uint32_t kLogPlain = 2u << 16;
    static constexpr uint32_t kLogError = 3u << 16;
    // A call into a movie's scripts that runs longer is stopped with a script error naming the movie.
    static constexpr double kDefaultScriptTimeLimit = 5.0;
    // Seconds; tests shorten it. Any thread, before the calls it should bound.
    static void SetScriptTimeLimit(double seconds);

    virtual ~MXMovie() = default;

    // Display objects are named by their path below the root: "" or "_root" is the root, "panel.title" a
    // child of a child.
    virtual void SetViewport(int32_t width, int32_t height) = 0;
    virtual void GetViewport(int32_t& width, int32_t& height) const = 0;
    // catchUp 0 plays at most one frame per call, 2 every frame that fell due.
    virtual void Advance(float seconds, uint32_t catchUp, bool capture) = 0;
    // Calls a method of a display object (the root falls back to the script's global functions). False
    // when there is no such object or method, or the method throws (a warning then).
    virtual bool Invoke(const char* path, const char* method, const MXMovieValue* args, uint32_t count,
                        MXMovieValue* result = nullptr) = 0;
    virtual bool HasMember(const char* path, const char* name) = 0;
    virtual bool GetMember(const char* path, const char* name, MXMovieValue& out) = 0;
    virtual bool SetMember(const char* path, const char* name, const MXMovieValue& value) = 0;
    // A new instance of a library symbol as child instanceName of path; false when the symbol is unknown.
    virtual bool AttachSymbol(const char* path, const char* symbol, const char* instanceName) = 0;
    virtual bool RemoveObject(const char* path) = 0;
    virtual bool GotoFrame(const char* path, uint32_t frame, bool play) = 0;
    virtual bool GotoLabel(const char* path, const char* label, bool play) = 0;
    virtual bool GetDisplayInfo(const char* path, tMovieDisplayInfo& info) = 0;
    virtual bool SetDisplayInfo(const char* path, const tMovieDisplayInfo& info) = 0;
    virtual bool SetText(const char* path, const char* utf8, bool html) = 0;
    virtual bool GetText(const char* path, bool html, std::string& out) = 0;
    virtual void GetStageSize(float& width, float& height) const = 0;
    virtual void SetBackgroundAlpha(float alpha) = 0;
    // Input: key codes are the runtime's (Windows virtual-key numbers); positions in viewport pixels.
    virtual void HandleKey(uint32_t keyCode, bool down) = 0;
    virtual void HandleMouseMove(float x, float y) = 0;
    virtual void HandleMouseButton(uint32_t button, bool down, float x, float y) = 0;
    virtual void HandleMouseWheel(int32_t delta, float x, float y) = 0;
    virtual MXMovieDisplayHandle& GetDisplayHandle() = 0;
    virtual const MXMovieDefinition* GetDefinition() const = 0;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    // The shown buttons, in drawing order (a later one lies over an earlier one).
    virtual void GetShownButtons(std::vector<tMovieButtonInfo>& out) const { out.clear(); }
};

// One parsed movie file. Immutable after loading; instances share it.
class MXMovieDefinition
{
public:
    // Null (with a warning naming the file and line) when the bytes are no movie. Scripts named by the
    // file are loaded through the environment.
    static std::shared_ptr<MXMovieDefinition> Load(const std::string& path, const std::vector<uint8_t>& bytes,
                                                   const MXMovieEnvironment& environment);
    ~MXMovieDefinition();

    std::unique_ptr<MXMovie> CreateInstance(const MXMovieEnvironment& environment) const;
    const std::string& GetPath() const { return m_strPath; }
    float GetWidth() const;
    float GetHeight() const;
    float GetFrameRate() const;

    struct tData;
    const tData& GetData() const { return *m_pData; }

private:
    MXMovieDefinition() = default;
    std::string m_strPath;
    std::unique_ptr<tData> m_pData;
};

// Converts between the engine's text forms.
std::u16string MXMovieUtf8ToUtf16(const std::string& text);
std::string MXMovieUtf16ToUtf8(const std::u16string& text);
// Escapes &, <, >, " and ' so that text reaches an HTML field as itself.
std::string MXMovieEscapeHtml(const std::string& text);
