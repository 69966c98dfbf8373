#pragma once

// The start-up error window: a self-contained page in a data: URL that says why the service did
// not start. It runs no script.

#include <string>
#include <string_view>

#include "result.h"
#include "shell/app.h"

namespace tolvaren {

std::string escape_html(std::string_view text);
/// The whole page for `message`, on one line.
std::string error_document(std::string_view message);
/// Every byte but ASCII letters, digits and "-._~" as "%XX" with uppercase hex digits.
std::string percent_encode(std::string_view bytes);
std::string error_page_address(std::string_view message);

/// Opens the error window labelled "main". The error is the user's text. Main thread only.
Result<void> show_error_window(shell::App& app, std::string_view message);

}  // namespace tolvaren
