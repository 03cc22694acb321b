/*
 * Parses --name=value arguments into ServerOptions and prints the help, both from one table. Each
 * entry of options() holds a name, its help and a function that checks the value and writes it to
 * its field. parse_options() finds the entry by name and runs that function, while help_text()
 * walks the same entries in table order, so a new option needs only a new entry there to be both
 * parsed and listed.
 */
#include "server/options.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>

namespace srv {
namespace {

struct Option {
  const char* name;
  // Starts with the placeholder for the value, because help_text() prints it straight after the
  // equals sign, as in --port=N.
  const char* help;
  // Returns false to refuse the value, which makes parse_options() report the argument.
  std::function<bool(const std::string&, ServerOptions&)> set;
};

// Reads a whole number from lo to hi, both included, and leaves out untouched when it refuses.
// from_chars accepts no leading space or plus sign and reports overflow, and the test that it
// stopped at the end refuses trailing text: "80x" fails although 80 was read. The range is checked
// in long long, before the cast to T, so 70000 for a port is refused and not cut down to a smaller
// number.
template <typename T>
bool whole(const std::string& v, T& out, T lo, T hi) {
  long long n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || p != v.data() + v.size() || n < static_cast<long long>(lo) ||
      n > static_cast<long long>(hi))
    return false;
  out = static_cast<T>(n);
  return true;
}

// A page's origin as a browser sends it: http or https, a host, maybe a port; no path, no "*".
bool origin(const std::string& v) {
  std::string rest;
  if (v.rfind("https://", 0) == 0)
    rest = v.substr(8);
  else if (v.rfind("http://", 0) == 0)
    rest = v.substr(7);
  else
    return false;
  // The limit covers what follows the scheme, so the host and the port together.
  if (rest.empty() || rest.size() > 253) return false;
  // A slash is not among these characters, so an origin with a trailing slash is refused; a
  // browser sends none. The brackets admit IPv6 hosts.
  for (char c : rest)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' &&
        c != '[' && c != ']')
      return false;
  // Refuses a missing host, as in ":80", and a colon with no port after it.
  return rest.front() != ':' && rest.back() != ':';
}

bool real(const std::string& v, double& out) {
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  // An empty value needs its own test, since strtod then stops at the end as well. The form !(d >=
  // 0) also refuses NaN, which strtod reads from "nan" and which d < 0 would let through; infinity
  // fails the upper bound.
  if (v.empty() || end != v.c_str() + v.size() || !(d >= 0) || d > 1e9) return false;
  out = d;
  return true;
}

const std::vector<Option>& options() {
  using S = ServerOptions;
  // Built once, on the first call. In the setters for text, (field = v, true) assigns and yields
  // true, and the test before it keeps an empty value from being assigned at all.
  static const std::vector<Option> list = {
      {"db",
       "PATH  the SQLite database file (made when missing), or postgresql://... for many "
       "processes on one PostgreSQL (with --redis)",
       [](const std::string& v, S& o) { return !v.empty() && (o.db = v, true); }},
      {"redis", "URL  redis://HOST:PORT[/DB]: the shared ranks with a postgresql:// --db",
       [](const std::string& v, S& o) { return !v.empty() && (o.redis = v, true); }},
      {"port",
       "N  the port (8787); 0 picks a free one. The port taken is printed as \"listening on "
       "ADDR:PORT\"",
       [](const std::string& v, S& o) { return whole(v, o.http.port, 0, 65535); }},
      {"listen", "ADDR  the address to listen on (loopback only without --cert)",
       [](const std::string& v, S& o) { return !v.empty() && (o.http.listen = v, true); }},
      {"cert", "FILE  TLS certificate chain (PEM)",
       [](const std::string& v, S& o) { return !v.empty() && (o.http.cert_file = v, true); }},
      {"cert-key", "FILE  the certificate's private key (PEM)",
       [](const std::string& v, S& o) { return !v.empty() && (o.http.key_file = v, true); }},
      {"trusted-proxy",
       "ADDR  a load balancer's address: from it, rate limits go by its X-Forwarded-For",
       [](const std::string& v, S& o) { return !v.empty() && (o.http.trusted_proxy = v, true); }},
      {"web",
       "DIR  also serve the browser build in DIR (build/web) on the same origin; the "
       "service's paths come first",
       [](const std::string& v, S& o) { return !v.empty() && (o.http.web_dir = v, true); }},
      {"cors-origin",
       "ORIGIN  https://host[:port] of a page on another origin that may call the service "
       "(repeatable; none: same origin only)",
       [](const std::string& v, S& o) {
         // Appends, so each repeated option adds an origin. The other options overwrite their
         // field, and the last one given wins.
         return origin(v) && (o.http.cors_origins.push_back(v), true);
       }},
      {"threads", "N  request workers",
       [](const std::string& v, S& o) { return whole(v, o.http.threads, 1, 1024); }},
      {"max-body", "BYTES  largest request body",
       [](const std::string& v, S& o) { return whole<size_t>(v, o.http.max_body, 64, 1 << 24); }},
      {"max-target", "BYTES  longest path and query",
       [](const std::string& v, S& o) { return whole<size_t>(v, o.http.max_target, 16, 8000); }},
      {"max-headers", "N  most header lines",
       [](const std::string& v, S& o) { return whole<size_t>(v, o.http.max_headers, 4, 1000); }},
      {"max-waiting", "N  connections waiting for a worker before 503",
       [](const std::string& v, S& o) { return whole<size_t>(v, o.http.max_waiting, 1, 1000000); }},
      {"read-timeout", "S  seconds a connection may stay silent",
       [](const std::string& v, S& o) { return whole(v, o.http.read_timeout_s, 1, 600); }},
      {"keep-alive", "S  seconds an idle connection is kept",
       [](const std::string& v, S& o) { return whole(v, o.http.keep_alive_s, 0, 600); }},
      {"keep-alive-requests", "N  requests on one connection before it is closed",
       [](const std::string& v, S& o) { return whole(v, o.http.keep_alive_max, 1, 1000000); }},
      {"max-list", "N  most ids in a list",
       [](const std::string& v, S& o) {
         // The explicit size_t is needed: the field is a size_t but the bounds are int literals,
         // so T could not be deduced.
         return whole<size_t>(v, o.service.requests.max_list, 1, 10000);
       }},
      {"max-text", "BYTES  longest short text (language, system, version, achievement id)",
       [](const std::string& v, S& o) {
         return whole<size_t>(v, o.service.requests.max_text, 8, 4096);
       }},
      {"max-depth", "N  deepest nesting of a request body",
       [](const std::string& v, S& o) { return whole(v, o.service.requests.max_depth, 2, 64); }},
      {"rate-table", "N  callers the rate limits remember",
       [](const std::string& v, S& o) {
         // Both bounds are allowed values: 16 passes and 15 is refused.
         return whole<size_t>(v, o.service.rate_table, 16, 100000000);
       }},
      {"top-rows", "N  rows of a board",
       [](const std::string& v, S& o) { return whole(v, o.service.top_rows, 1, 1000); }},
      {"max-group", "N  score entries in one commit",
       [](const std::string& v, S& o) { return whole<size_t>(v, o.service.max_group, 1, 100000); }},
      {"max-queue", "N  entries waiting for a commit before 503",
       [](const std::string& v, S& o) {
         return whole<size_t>(v, o.service.max_queue, 1, 10000000);
       }},
      {"commit-wait-ms", "MS  how long a request waits for its commit before 503",
       [](const std::string& v, S& o) { return whole(v, o.service.commit_wait_ms, 1, 600000); }},
      {"address-rate", "R  requests a second per address",
       [](const std::string& v, S& o) { return real(v, o.service.address_rate); }},
      {"address-burst", "N  burst per address",
       [](const std::string& v, S& o) { return real(v, o.service.address_burst); }},
      {"key-rate", "R  score entries a second per key",
       [](const std::string& v, S& o) { return real(v, o.service.key_rate); }},
      {"key-burst", "N  burst per key",
       [](const std::string& v, S& o) { return real(v, o.service.key_burst); }},
      {"new-player-rate", "R  new players a second per address",
       [](const std::string& v, S& o) { return real(v, o.service.new_player_rate); }},
      {"new-player-burst", "N  burst of new players per address",
       [](const std::string& v, S& o) { return real(v, o.service.new_player_burst); }},
      {"ach-stats-ms", "MS  how long achievement statistics are reused",
       [](const std::string& v, S& o) { return whole(v, o.service.ach_stats_ttl_ms, 0, 3600000); }},
  };
  return list;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, ServerOptions& out, std::string& error) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      // Reading goes on after --help, so a bad argument later in the list still makes the call
      // return false.
      out.help = true;
      continue;
    }
    // Splits at the first equals sign, so a value may contain more of them: "--db=a=b.db" gives
    // the name db and the value a=b.db.
    const size_t eq = a.find('=');
    if (a.rfind("--", 0) != 0 || eq == std::string::npos) {
      // A bare word such as migrate ends up here too, so the caller has to take it off before this
      // call. Options read before the bad one stay set in out.
      error = a;
      return false;
    }
    // The prefix test guarantees that eq is at least 2, so the subtraction cannot wrap. "--=x"
    // gives an empty name, which matches no entry and is refused as unknown.
    const std::string name = a.substr(2, eq - 2), value = a.substr(eq + 1);
    bool known = false;
    for (const Option& o : options()) {
      if (name != o.name) continue;
      known = true;
      if (!o.set(value, out)) {
        error = a;
        return false;
      }
    }
    if (!known) {
      error = a;
      return false;
    }
  }
  return true;
}

std::string usage_line() {
  return "usage: tarvoline-server [migrate|rebuild-ranks] [--db=PATH|URL] [--redis=URL] [--port=N] "
         "[--listen=ADDR] [--cert=FILE "
         "--cert-key=FILE] [--web=DIR] [--cors-origin=ORIGIN...] [limits...] (--help lists them)";
}

std::string help_text() {
  std::string out =
      "tarvoline-server: the score service of TARVOLINE (names, boards, ranks, achievement "
      "shares).\n" +
      usage_line() + "\n\nOptions:\n";
  for (const Option& o : options()) out += std::string("  --") + o.name + "=" + o.help + "\n";
  out += "  --help  this text\n";
  return out;
}

}  // namespace srv
