// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's trace, in a file: BAX_TRACE=FILE, which the benchmark reads.
#pragma once

namespace bax {

// Starts the trace in the file at `path`, made afresh, its times from the
// system's monotonic clock; false when it cannot be written, and then there
// is no trace.
bool StartTraceFile(const char* path);

}  // namespace bax
