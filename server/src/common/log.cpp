/*
 * Writes a message to standard error as one prefixed line, under a lock so that lines from
 * concurrent threads don't mix.
 */
#include "common/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace tolvaren::common {

void log_line(std::string_view line) {
  static std::mutex mutex;
  std::string text = "[dorede] ";
  text.append(line);
  text.push_back('\n');
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tolvaren::common
