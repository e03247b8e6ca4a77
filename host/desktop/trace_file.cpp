// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/trace_file.h"

#include "host/core/trace.h"
#include "host/system/system.h"

namespace bax {
namespace {
// Trace lines go to this one file, kept at namespace scope because the captureless lambda given to
// trace::Start can reach nothing local.
sys::LineFile file;
}

bool StartTraceFile(const char* path) {
    if (!file.Open(path)) return false;
    trace::Start([](const char* line, std::size_t size) { file.Write(line, size); },
                 sys::MonotonicNanoseconds);
    return true;
}

}  // namespace bax
