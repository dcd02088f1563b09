// Crash reports: a fatal error or a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a text
// report with the comment (the fatal text, or "General Exception" for a signal) and a backtrace into
// "crash-<time>-<pid>.txt" of the given folder. The signal path only makes async-signal-safe calls on
// what was prepared at installation; a report that cannot be written is skipped. SIGINT and SIGTERM are
// left alone. Install and remove on the main thread.
#pragma once

#include <string>

// Replaces any earlier installation. An empty folder installs nothing.
void MXInstallCrashReport(const std::string& folder);
// Restores the earlier signal handlers and stops reporting fatal errors.
void MXRemoveCrashReport();
// The report file the next crash writes; empty when none is installed.
std::string MXGetCrashReportPath();
