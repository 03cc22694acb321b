#pragma once
// Small URL helpers for building requests and deciding where a secret may go.
#include <string>
#include <string_view>

namespace eng {

// Every byte but the unreserved ones (letters, digits, - . _ ~) as %XX, for a query value.
std::string percent_encode(std::string_view text);

// True when a secret may travel to this address: https anywhere, or plain http only to this
// computer (127.0.0.1, [::1] or localhost). Addresses whose host part is ambiguous (user
// info, odd characters, a port that is not a number) are refused.
bool url_keeps_secrets(std::string_view url);

}  // namespace eng
