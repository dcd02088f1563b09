// Failure reporting: every error and warning of the program goes through here.
//
// A broken contract or an unrecoverable condition is fatal (MXFatal): the text, prefixed with
// "file::function(line)\n\t", is logged at level 4, shown in a "Fatal error!" box where a display is
// present and allowed, optionally thrown as MXFatalErrorException, and the process exits with -1.
// A recoverable condition is a warning (MXWarning, level 3); the caller then returns false or null.
// Log messages reach every MXLogInterface in the process-wide log container.
#pragma once

#include "Foundation/MXStringFormat.h"

#include <cstdint>
#include <cstdio>
#include <source_location>
#include <string>
#include <type_traits>
#include <vector>

inline constexpr uint32_t MX_LOG_INFO = 0;
inline constexpr uint32_t MX_LOG_WARNING = 3;
inline constexpr uint32_t MX_LOG_FATAL = 4;

inline constexpr uint32_t MX_FATAL_EXCEPTION_CODE = 0xEFFFFFFF;

// Process-wide error settings; published in the cell "MXError_Globals"/"instance".
struct tGlobals
{
    uint8_t m_bShowMessageBox = 1;
    uint8_t m_bRaiseException = 0;
    void* m_pSplashWindow = nullptr;
};

class MXLogListener
{
public:
    virtual ~MXLogListener() = default;
    virtual void OnLog(const char* channel, uint32_t level, const char* message) = 0;
    virtual bool IsSameListener(const MXLogListener* other) const { return other == this; }
};

class MXLogInterface
{
public:
    virtual ~MXLogInterface() = default;
    virtual void OnInstalled() = 0;
    virtual void Log(const char* channel, uint32_t level, const char* message) = 0;
    virtual void AddListener(const void* key, MXLogListener* listener) = 0;
    virtual void RemoveListener(const void* key, MXLogListener* listener) = 0;
    void AddListener(MXLogListener* listener) { AddListener(nullptr, listener); }
    void RemoveListener(MXLogListener* listener) { RemoveListener(nullptr, listener); }
    virtual void LogInterfaceHook8() {}
};

// Forwards every message to its listeners in the order they were added. Not locked: listeners are
// added and removed on the main thread during start-up.
class MXLogInterface_Default : public MXLogInterface
{
public:
    void OnInstalled() override {}
    void Log(const char* channel, uint32_t level, const char* message) override;
    void AddListener(const void* key, MXLogListener* listener) override;
    void RemoveListener(const void* key, MXLogListener* listener) override;
    using MXLogInterface::AddListener;
    using MXLogInterface::RemoveListener;

    const std::vector<MXLogListener*>& GetListeners() const { return m_apListeners; }

private:
    std::vector<MXLogListener*> m_apListeners;
};

// Ordered, non-owning list of log interfaces; published in "MXLogInterfaceContainer_Shared"/"instance".
class MXLogInterfaceContainer
{
public:
    virtual ~MXLogInterfaceContainer() = default;
    std::vector<MXLogInterface*> m_apInterfaces;
};

// Thrown by the fatal path when the raise-exception setting is on. GetText() points at the message text.
class MXFatalErrorException
{
public:
    explicit MXFatalErrorException(std::string text) : m_strText(std::move(text)) {}
    uint32_t GetCode() const { return MX_FATAL_EXCEPTION_CODE; }
    const char* GetText() const { return m_strText.c_str(); }

private:
    std::string m_strText;
};

// Opened at the top of a destructor whose checks can raise a fatal error (directly or in what it calls),
// when the destructor stays non-throwing: the classes that hold or derive from such an object (locks,
// threads, counted objects, singletons) have non-throwing destructors of their own. Destructors of objects
// nothing holds or derives from are noexcept(false) instead, so the exception reaches their caller.
class MXFatalErrorInDestructorScope
{
public:
    MXFatalErrorInDestructorScope();
    ~MXFatalErrorInDestructorScope();
    MXFatalErrorInDestructorScope(const MXFatalErrorInDestructorScope&) = delete;
    MXFatalErrorInDestructorScope& operator=(const MXFatalErrorInDestructorScope&) = delete;
};

// Shows a fatal text to the user and waits until it is acknowledged. Installed by the platform layer
// of the program; without one the text goes to standard error.
using MXFatalErrorPresenter = void (*)(const char* caption, const char* text);
void MXSetFatalErrorPresenter(MXFatalErrorPresenter presenter);

// Where the fatal path prints "channel::text" as its last report before the process ends: standard output
// unless the program chooses another stream (the program keeps its standard output for what it reports
// on purpose and puts errors on standard error).
void MXSetFatalErrorOutput(std::FILE* stream);

void MXLog(const char* channel, uint32_t level, const char* message);
// With the raise-exception setting on, throws MXFatalErrorException, except inside an
// MXFatalErrorInDestructorScope or while another exception unwinds the stack: an exception could not
// leave there, so the process ends as it does without the setting (text printed, exit code -1).
[[noreturn]] void MXRaiseFatalError(const char* channel, const char* message);
void MXEnsureLogContainer();
void MXInstallDefaultLogInterface(MXLogInterface* logInterface = nullptr);
MXLogInterfaceContainer* MXGetLogContainer();
tGlobals* MXGetErrorGlobals();

// --- Located messages ---------------------------------------------------------------------------------

// A format string together with where it was written; converts implicitly from a literal.
struct MXSourceFormat
{
    MXSourceFormat(const char* format, std::source_location location = std::source_location::current())
        : m_szFormat(format), m_Location(location)
    {
    }
    const char* m_szFormat;
    std::source_location m_Location;
};

// "file::function(line)\n\t" + the formatted text. The file is relative to the code folder and has no
// extension; the function is the qualified name without return type and parameters.
void MXFormatLocatedText(MXMessageText& text, const std::source_location& location, const char* format, ...);
std::string MXGetSourceFileName(const char* path);
std::string MXGetQualifiedFunctionName(const char* prettyFunction);

namespace mx_detail
{
template <typename T>
inline constexpr bool kIsFormatArgument =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;
}

template <typename... Args>
[[noreturn]] void MXFatalOn(const char* channel, MXSourceFormat format, Args... args)
{
    static_assert((mx_detail::kIsFormatArgument<Args> && ...), "pass c_str(), not string objects");
    MXMessageText text;
    MXFormatLocatedText(text, format.m_Location, format.m_szFormat, args...);
    MXRaiseFatalError(channel, text.c_str());
}

template <typename... Args> [[noreturn]] void MXFatal(MXSourceFormat format, Args... args)
{
    MXFatalOn("Default", format, args...);
}

template <typename... Args> void MXWarningOn(const char* channel, MXSourceFormat format, Args... args)
{
    static_assert((mx_detail::kIsFormatArgument<Args> && ...), "pass c_str(), not string objects");
    MXMessageText text;
    MXFormatLocatedText(text, format.m_Location, format.m_szFormat, args...);
    MXLog(channel, MX_LOG_WARNING, text.c_str());
}

template <typename... Args> void MXWarning(MXSourceFormat format, Args... args)
{
    MXWarningOn("Default", format, args...);
}

// Information (level 0): timings and progress, without the location prefix.
void MXLogInfo(const char* channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Contract check: fatal with the given text when the condition does not hold.
template <typename... Args> void MXCheck(bool condition, MXSourceFormat format, Args... args)
{
    if (!condition) [[unlikely]]
        MXFatal(format, args...);
}
