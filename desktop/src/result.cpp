/*
 * Turns an errno value into a detail-only Error such as "open: No such file or directory".
 */
#include "result.h"

#include <cstring>

namespace tolvaren {

Error Error::from_errno(int error_number, const std::string& what) {
  std::string detail = std::strerror(error_number);
  if (!what.empty())
    detail = what + ": " + detail;
  return with_detail(std::move(detail));
}

}  // namespace tolvaren
