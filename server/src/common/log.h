#pragma once

#include <string_view>

namespace tolvaren::common {

// One line per notable event on standard error. The host shows these lines to the user, so a
// line never carries a secret, a note's text or a request body.
void log_line(std::string_view line);

}  // namespace tolvaren::common
