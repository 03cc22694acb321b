// The program's command line and its two ways of listening: plain HTTP on loopback only, TLS
// when given a certificate.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"
#include "server_process.h"

namespace srvtest {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
};

// Runs the program to its end with args, both output streams caught.
ProgramRun run_program(const std::string& args) {
  ProgramRun r;
  const std::string cmd = std::string(TARVOLINE_SERVER_BIN) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(Program, AWrongCommandLineGivesOneUsageLineAndExit2) {
  const std::string dir = temp_dir("cli");
  for (const std::string& args :
       {std::string("--bogus=1"), std::string("--port=65536"), std::string("--port=x"),
        std::string("stray"), std::string("--max-body=1"), std::string("--cors-origin=*"),
        std::string("--cors-origin=https://a.example/"), std::string("--cors-origin=null"),
        std::string("--web="), "--listen=0.0.0.0 --db=" + dir + "/a.db"}) {
    SCOPED_TRACE(args);
    const ProgramRun r = run_program(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
  // Nothing was made on the way out.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  const ProgramRun help = run_program("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* opt : {"--db=", "--port=", "--listen=", "--cert=", "--max-body=", "--key-rate="})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  std::filesystem::remove_all(dir);
}

TEST(Program, ServesTlsWhenGivenACertificate) {
  const std::string dir = temp_dir("tls");
  const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
      "-keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl is needed (scripts/setup.sh installs it)";
  ServerProcess server;
  std::string error;
  ASSERT_TRUE(server.start({"--db=" + dir + "/s.db", "--cert=" + cert, "--cert-key=" + key}, error))
      << error;
  httplib::SSLClient tls("127.0.0.1", server.port());
  tls.set_ca_cert_path(cert.c_str());
  tls.enable_server_certificate_verification(false);  // the name is "localhost", not the address
  auto res = tls.Get("/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Plain HTTP gets nothing from a TLS port.
  httplib::Client plain("127.0.0.1", server.port());
  plain.set_read_timeout(2, 0);
  auto bare = plain.Get("/health");
  EXPECT_TRUE(!bare || bare->status != 200);
  EXPECT_EQ(server.stop(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace srvtest
