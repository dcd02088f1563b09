// Linked into every test binary: the fonts, the language and the time zone the tests see are the
// build's, not the machine's. A test of one of them sets it for its own scope.
#include <cstdlib>

namespace
{
const bool g_bTestMachine = []
{
    // fontconfig reads the variable at each configuration it loads, and the programs tests start inherit it.
    setenv("FONTCONFIG_FILE", MX_TEST_FONTCONFIG_FILE, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C", 1);
    setenv("TZ", "UTC", 1);
    return true;
}();
} // namespace

// A death test's child is forked from a process whose other threads registered thread-local destructors;
// their records die with those threads in the child only, and the leak checker would take the child's exit
// for its own. Weak: a binary with suppressions of its own lists this too.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:__cxa_thread_atexit_impl\n";
}
