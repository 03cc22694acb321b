#pragma once
// A read-only view of the program's state for the page that hosts it (browser tests, the page's
// own script). The program gives a function that describes its state as one JSON object; in the
// browser the page reads it with window.tarvolineState(), which parses it afresh each call and
// can change nothing. Elsewhere there is no page and the function is never called.
#include <functional>
#include <string>

namespace eng {

void publish_page_state(std::function<std::string()> describe);

// The hosting page's origin ("https://host:port"), where a browser build finds its service by
// default; empty where there is no page.
std::string page_origin();

}  // namespace eng
