#pragma once
// The command line of tarvoline-server: --name=value options, every limit among them.
#include <string>
#include <vector>

#include "server/http_server.h"
#include "server/service.h"

namespace srv {

inline constexpr int DEFAULT_PORT = 8787;

struct ServerOptions {
  ServerOptions() { http.port = DEFAULT_PORT; }
  std::string db = "tarvoline-scores.db";  // a file (SQLite) or a postgresql:// URL
  std::string redis;                       // redis://host:port/db, with a postgresql:// db
  HttpOptions http;
  ServiceOptions service;
  bool help = false;
};

// Reads args (without the program's name). False with the offending option in error.
bool parse_options(const std::vector<std::string>& args, ServerOptions& out, std::string& error);
// One line: how to call the program.
std::string usage_line();
// The full help text for --help.
std::string help_text();

}  // namespace srv
