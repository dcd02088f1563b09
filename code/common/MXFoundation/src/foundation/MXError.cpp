/*
 * Passes log messages to the installed log interfaces, carries out fatal errors and builds message
 * texts that name their source location. The log container and the error settings live in shared
 * cells that are filled during static initialisation. A fatal error is logged first, then shown if
 * the settings ask for it, and ends either in an exception or in a printed report and process
 * exit. The text helpers shorten compiler-supplied paths and function signatures for the located
 * messages.
 */
#include "Foundation/MXError.h"

#include "Foundation/MXSharedMemoryPtr.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

namespace
{
// Built on first use, so another static initialiser that logs early still finds a constructed
// cell.
MXSharedMemoryPtr<MXLogInterfaceContainer>& GetContainerCell()
{
    static MXSharedMemoryPtr<MXLogInterfaceContainer> s_Cell("MXLogInterfaceContainer_Shared", "instance");
    return s_Cell;
}

MXSharedMemoryPtr<tGlobals>& GetGlobalsCell()
{
    static MXSharedMemoryPtr<tGlobals> s_Cell("MXError_Globals", "instance");
    return s_Cell;
}

MXFatalErrorPresenter g_pPresenter = nullptr;
std::FILE* g_pFatalOutput = nullptr; // standard output

// Open MXFatalErrorInDestructorScopes of this thread.
thread_local int t_iDestructorScopes = 0;

// The log container and error settings exist from static initialisation on.
const bool g_bLogContainerReady = (MXEnsureLogContainer(), true);

// Linux lists the tracing process as TracerPid, with 0 for none. If the file can't be opened the
// answer is no.
bool IsDebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

void BreakIntoDebugger()
{
    // Without a debugger to catch it, SIGTRAP would by default kill the process before the report
    // is out.
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
}
} // namespace

void MXLogInterface_Default::Log(const char* channel, uint32_t level, const char* message)
{
    // Walks the live list, so OnLog must not add or remove listeners on this interface.
    for (MXLogListener* listener : m_apListeners)
        listener->OnLog(channel, level, message);
}

void MXLogInterface_Default::AddListener(const void*, MXLogListener* listener)
{
    if (!listener)
        return;
    for (MXLogListener* existing : m_apListeners)
    {
        if (existing->IsSameListener(listener))
            return;
    }
    m_apListeners.push_back(listener);
}

void MXLogInterface_Default::RemoveListener(const void*, MXLogListener* listener)
{
    // Matches by pointer, while AddListener compares with IsSameListener: an object turned away
    // there as a duplicate is not found here, and the call does nothing.
    auto it = std::find(m_apListeners.begin(), m_apListeners.end(), listener);
    if (it != m_apListeners.end())
        m_apListeners.erase(it);
}

void MXEnsureLogContainer()
{
    // The container stands for both objects: once it is there, neither is replaced, so installed
    // interfaces and changed settings survive repeated calls.
    if (GetContainerCell().Get())
        return;
    // Both live for the whole process, as every code library may log until it is unloaded.
    GetContainerCell().Set(new MXLogInterfaceContainer);
    GetGlobalsCell().Set(new tGlobals);
}

MXLogInterfaceContainer* MXGetLogContainer()
{
    return GetContainerCell().Get();
}

tGlobals* MXGetErrorGlobals()
{
    return GetGlobalsCell().Get();
}

void MXInstallDefaultLogInterface(MXLogInterface* logInterface)
{
    MXLogInterfaceContainer* container = MXGetLogContainer();
    // The first interface installed wins; later calls return without touching their argument.
    if (!container || !container->m_apInterfaces.empty())
        return;
    if (!logInterface)
        logInterface = new MXLogInterface_Default; // process lifetime, like the container
    logInterface->OnInstalled();
    auto& list = container->m_apInterfaces;
    // OnInstalled runs first and may have put the interface on the list itself. Adding it twice
    // would deliver each message twice.
    if (std::find(list.begin(), list.end(), logInterface) == list.end())
        list.push_back(logInterface);
}

// Scopes may nest, hence a counter and not a flag. While it is above zero on this thread,
// MXRaiseFatalError does not throw.
MXFatalErrorInDestructorScope::MXFatalErrorInDestructorScope()
{
    ++t_iDestructorScopes;
}

MXFatalErrorInDestructorScope::~MXFatalErrorInDestructorScope()
{
    --t_iDestructorScopes;
}

// Null sends the message back to standard error.
void MXSetFatalErrorPresenter(MXFatalErrorPresenter presenter)
{
    g_pPresenter = presenter;
}

// Null selects standard output again. The stream is not closed here, so it must stay open while it
// is set.
void MXSetFatalErrorOutput(std::FILE* stream)
{
    g_pFatalOutput = stream;
}

void MXLog(const char* channel, uint32_t level, const char* message)
{
    MXLogInterfaceContainer* container = MXGetLogContainer();
    if (!container)
        return;
    for (MXLogInterface* logInterface : container->m_apInterfaces)
    {
        if (logInterface)
            logInterface->Log(channel, level, message);
    }
}

void MXLogInfo(const char* channel, const char* format, ...)
{
    MXMessageText text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    MXLog(channel, MX_LOG_INFO, text.c_str());
}

// Does not return: it throws or exits. Without error settings it shows no message and does not
// throw, but still prints and exits.
void MXRaiseFatalError(const char* channel, const char* message)
{
    // Logged before anything else, so listeners have the message even when an exception follows.
    MXLog(channel, MX_LOG_FATAL, message);

    const tGlobals* globals = MXGetErrorGlobals();
    if (globals && globals->m_bShowMessageBox)
    {
        if (g_pPresenter)
            g_pPresenter("Fatal error!", message);
        else
            std::fprintf(stderr, "Fatal error!\n%s\n", message);
    }
    // An exception thrown here could not leave a non-throwing destructor or pass one that is unwinding:
    // std::terminate would end the process without the rest of the report.
    if (globals && globals->m_bRaiseException && t_iDestructorScopes == 0 && std::uncaught_exceptions() == 0)
        throw MXFatalErrorException(message);

    BreakIntoDebugger();
    // Ended with a newline so that whatever is printed next starts on a line of its own.
    std::FILE* output = g_pFatalOutput ? g_pFatalOutput : stdout;
    std::fprintf(output, "%s::%s\n", channel, message);
    std::fflush(output);
    BreakIntoDebugger();
    // Runs exit handlers and static destructors; the parent process sees status 255.
    std::exit(-1);
}

// --- Located messages ---------------------------------------------------------------------------------

std::string MXGetSourceFileName(const char* path)
{
    // "../../code/common/MXFoundation/src/foundation/MXError.cpp" loses the climb, then
    // "code/common/", then the extension, leaving "MXFoundation/src/foundation/MXError". Null
    // gives an empty name.
    std::string file = path ? path : "";
    // Sources are compiled with the tree's root mapped away, or relative to the build folder when the
    // compiler cache rewrites paths; drop the climb and the code group folder as well.
    while (file.rfind("../", 0) == 0 || file.rfind("./", 0) == 0)
        file.erase(0, file.find('/') + 1);
    if (file.rfind("code/", 0) == 0)
    {
        const std::size_t group = file.find('/', 5);
        if (group != std::string::npos)
            file.erase(0, group + 1);
    }
    const std::size_t slash = file.find_last_of('/');
    const std::size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "a.b/c" is kept whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        file.erase(dot);
    return file;
}

std::string MXGetQualifiedFunctionName(const char* prettyFunction)
{
    // "void A<T>::f(int) [with T = B]" -> "A<B>::f"
    const std::string pretty = prettyFunction ? prettyFunction : "";
    // The name ends at the first parenthesis outside angle brackets, so one inside a template
    // argument does not cut it short. If there is none, npos keeps the whole text.
    std::size_t end = std::string::npos;
    int depth = 0;
    for (std::size_t i = 0; i < pretty.size(); ++i)
    {
        const char c = pretty[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0)
        {
            end = i;
            break;
        }
    }
    std::string name = pretty.substr(0, end);
    depth = 0;
    // Scans backwards for the last space outside angle brackets and drops everything up to it,
    // which removes the return type: "void A<T>::f" becomes "A<T>::f". The space in "A<R, M>" is
    // passed over.
    for (std::size_t i = name.size(); i-- > 0;)
    {
        const char c = name[i];
        if (c == '>')
            ++depth;
        else if (c == '<')
            --depth;
        else if (c == ' ' && depth == 0)
        {
            name.erase(0, i + 1);
            break;
        }
    }
    // Put the template arguments in place of the parameter names: "[with R = X; M = Y]".
    const std::size_t with = pretty.find("[with ");
    const std::size_t close = pretty.rfind(']');
    // Only the first argument list in the name is filled in; a later one keeps its parameter
    // names.
    const std::size_t open = name.find('<');
    const std::size_t shut = name.find('>', open == std::string::npos ? 0 : open);
    if (with != std::string::npos && close != std::string::npos && close > with &&
        open != std::string::npos && shut != std::string::npos)
    {
        std::map<std::string, std::string> bindings;
        // Skips the six characters of "[with ". From "[with R = X; M = Y]" the loop binds R to X
        // and M to Y; the last binding has no "; " after it and ends at the closing bracket.
        std::size_t at = with + 6;
        while (at < close)
        {
            std::size_t next = pretty.find("; ", at);
            if (next == std::string::npos || next > close)
                next = close;
            const std::size_t eq = pretty.find(" = ", at);
            if (eq != std::string::npos && eq < next)
                bindings[pretty.substr(at, eq - at)] = pretty.substr(eq + 3, next - eq - 3);
            at = next + 2;
        }
        std::string args;
        std::size_t from = open + 1;
        // With those bindings "A<R, M>::f" becomes "A<X, Y>::f". A parameter without a binding
        // keeps its own text. Once the last one is taken, from lies beyond shut and the loop ends.
        while (from <= shut)
        {
            std::size_t comma = name.find(", ", from);
            if (comma == std::string::npos || comma > shut)
                comma = shut;
            const std::string param = name.substr(from, comma - from);
            auto found = bindings.find(param);
            if (!args.empty())
                args += ", ";
            args += found != bindings.end() ? found->second : param;
            from = comma + 2;
        }
        name.replace(open + 1, shut - open - 1, args);
    }
    return name;
}

void MXFormatLocatedText(MXMessageText& text, const std::source_location& location, const char* format, ...)
{
    const std::string file = MXGetSourceFileName(location.file_name());
    const std::string function = MXGetQualifiedFunctionName(location.function_name());
    // Gives a heading such as "MXFoundation/src/foundation/MXError::A<B>::f(12)", with the message
    // on the next line after a tab. The message is appended separately, so its format string is
    // matched only with the caller's arguments.
    text.Format("%s::%s(%i)\n\t", file.c_str(), function.c_str(), static_cast<int>(location.line()));
    va_list args;
    va_start(args, format);
    text.AppendV(format, args);
    va_end(args);
}
