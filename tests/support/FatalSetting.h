// Fatal errors with the raise-exception setting on, checked in a death-test child: the setting changes
// process-wide state and what the statement leaves behind (a running thread, a held lock) must not reach
// other tests.
#pragma once

#include "Foundation/MXError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Turns the setting on and the box off for the rest of the (child) process.
inline void MXRaiseFatalErrorsAsExceptions()
{
    tGlobals* globals = MXGetErrorGlobals();
    globals->m_bShowMessageBox = 0;
    globals->m_bRaiseException = 1;
}

// The fatal error must reach the statement's caller as MXFatalErrorException with a text that matches.
#define MX_EXPECT_FATAL_THROWN(statement, regex)                                                             \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            MXRaiseFatalErrorsAsExceptions();                                                                \
            try                                                                                              \
            {                                                                                                \
                statement;                                                                                   \
            }                                                                                                \
            catch (const MXFatalErrorException& e)                                                           \
            {                                                                                                \
                std::fprintf(stderr, "caught: %s\n", e.GetText());                                           \
                std::_Exit(3);                                                                               \
            }                                                                                                \
            std::_Exit(4);                                                                                   \
        },                                                                                                   \
        ::testing::ExitedWithCode(3), std::string("caught: (.|\n)*") + (regex))

// Where no exception can leave, the process must still end the usual way (text, exit code -1), not in
// std::terminate.
#define MX_EXPECT_FATAL_EXIT_DESPITE_SETTING(statement, regex)                                               \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            dup2(2, 1);                                                                                      \
            MXRaiseFatalErrorsAsExceptions();                                                                \
            statement;                                                                                       \
        },                                                                                                   \
        ::testing::ExitedWithCode(255), regex)
