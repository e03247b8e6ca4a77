// SPDX-License-Identifier: GPL-2.0-or-later
// The sanitizers' settings, built into every program of an instrumented
// build, so that a program started by hand or by a test script behaves as
// under CTest. A variable of the same name in the environment still wins.
extern "C" {

// The leak check's record of each thread's dynamic TLS (the blocks of
// libraries SDL loads later, as the GL driver) reads glibc 2.36's thread
// vectors wrongly in clang 14's runtime: now and then it finds a block at an
// address that is none, and the check itself crashes at the end of a run
// ("Tracer caught signal 11"). Without that record the check still scans
// every thread's stack, registers and static TLS, so that it can only report
// more, never hide a leak of ours.
const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "strict_init_order=1:strict_string_checks=1:intercept_tls_get_addr=0";
}

// Leaks inside the system's libraries (the X client library, the graphics
// and sound drivers SDL loads) are theirs, not the game's: suppressed by
// library in the committed file, and nothing else.
const char* __lsan_default_options() { return "suppressions=" BAX_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// SDL unloads the libraries it opened (the X client libraries, the GL
// driver, D-Bus) when it quits, and a leak inside one of them would then be
// reported from an unknown module that no suppression can name. The
// instrumented programs keep every library loaded until the process ends.
int dlclose(void*) { return 0; }

}  // extern "C"
