/*
 * Encodes text for use in a URL and decides whether a URL may carry secrets: https to any
 * well-formed host, or http to this computer. The check splits off scheme and authority, and
 * host_of reduces the authority to a lower-case host or to an empty string that means refusal.
 */
#include "engine/net/url.h"

#include <cctype>

namespace eng {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool all_digits(std::string_view s) {
  // An empty port, as in "host:", is refused.
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The host of an authority "host[:port]" or "[v6][:port]"; empty when it is malformed.
std::string host_of(std::string_view authority) {
  for (char c : authority) {
    unsigned char u = static_cast<unsigned char>(c);
    bool plain = std::isalnum(u) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    if (!plain) return {};  // '@', '%', '\\', spaces, control and non-ASCII bytes
  }
  std::string_view host = authority, port;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return {};
    // The brackets stay part of the host: "[::1]:8080" gives "[::1]" and port "8080".
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return {};
      port = rest.substr(1);
      if (!all_digits(port)) return {};
    }
  } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon, so a bare "::1" leaves ":1" as port and is refused.
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!all_digits(port)) return {};
  }
  return lower(host);
}

}  // namespace

// Works byte by byte, so a UTF-8 é becomes %C3%A9. Separators such as '/' and '&' are encoded too,
// so pass single components, not a whole URL.
std::string percent_encode(std::string_view text) {
  static const char* HEX = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += HEX[u >> 4];
      out += HEX[u & 15];
    }
  }
  return out;
}

bool url_keeps_secrets(std::string_view url) {
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) return false;
  std::string scheme = lower(url.substr(0, sep));
  std::string_view rest = url.substr(sep + 3);
  // Without a path, query or fragment, find_first_of returns npos and substr keeps everything.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty()) return false;
  std::string host = host_of(authority);
  if (host.empty()) return false;
  if (scheme == "https") return true;
  if (scheme != "http") return false;
  // Compares the whole host, so "localhost.example.com" does not match.
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

}  // namespace eng
