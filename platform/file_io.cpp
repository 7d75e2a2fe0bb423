// The parts of file_io.h that every system shares; the rest is in
// file_io_posix.cpp and file_io_win.cpp.
#include "platform/file_io.h"

namespace platform {
namespace {
thread_local FlushTogether* current_flush = nullptr;
}  // namespace

FlushTogether::FlushTogether() : previous_(current_flush) { current_flush = this; }

FlushTogether::~FlushTogether() {
  Flush().IgnoreFailure();
  current_flush = previous_;
}

FlushTogether* FlushTogether::Current() { return current_flush; }

// Where the system offers a flush of many files together (Linux: one of the
// file system; Windows: files flushed several at a time).
bool FlushTogether::Deferred() {
#if defined(__linux__) || defined(_WIN32)
  return current_flush != nullptr;
#else
  return false;
#endif
}

}  // namespace platform
