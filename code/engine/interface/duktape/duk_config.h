/* The distribution's Duktape configuration, with the executor's periodic interrupt and its timeout check
 * on: movie scripts that never return are stopped (see MXMovieScriptTimedOut). */
#if !defined(MX_DUK_CONFIG_H_INCLUDED)
#define MX_DUK_CONFIG_H_INCLUDED

#include "/usr/share/duktape/duk_config.h"

#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) MXMovieScriptTimedOut(udata)

#if defined(__cplusplus)
extern "C"
#endif
    duk_bool_t
    MXMovieScriptTimedOut(void* udata);

#endif
