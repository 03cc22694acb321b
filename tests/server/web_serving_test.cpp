// The program serving the browser build beside the service on one origin (--web), and the
// service answering pages of other origins only when they are allowed (--cors-origin). Every
// request goes over a plain socket as written here, so paths reach the program byte for byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "server/web_files.h"
#include "server_process.h"

namespace srvtest {
namespace {

namespace fs = std::filesystem;

// Runs the real program over a small build folder and judges its replies as raw bytes. The fixture
// lays out the files, start() launches the program on them, and each request opens its own socket,
// writes its text by hand and splits the answer into status, headers and body. When connecting or
// parsing fails the status stays 0, which no check accepts as an answer. SetUp does not launch
// anything: a test calls start() first, with extra options if it needs them, or runs a process of
// its own. The second fixture reuses all this for requests that name an origin.
struct RawReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, so bytes above 127 must pass
  // through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One request on its own connection: "METHOD TARGET" and header lines, the reply read to its end.
RawReply ask(int port, const std::string& method, const std::string& target,
             const std::vector<std::string>& headers = {}) {
  RawReply r;
  const int fd = connect_loopback(port);
  if (fd < 0) return r;
  // "Connection: close" makes the end of the stream the end of the reply, so the loop below can
  // read until recv returns 0 without working out a length.
  std::string text =
      method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const std::string& h : headers) text += h + "\r\n";
  text += "\r\n";
  // MSG_NOSIGNAL turns a connection already closed by the program into an error return. Without it
  // SIGPIPE would end the whole test run.
  send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  std::string in;
  char buf[65536];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, static_cast<size_t>(n));
  close(fd);
  const size_t end = in.find("\r\n\r\n");
  if (in.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return r;
  // "HTTP/1.1 " is nine characters long, so the number starts at index 9: "HTTP/1.1 404 Not Found"
  // gives 404.
  r.status = std::atoi(in.c_str() + 9);
  size_t at = in.find("\r\n") + 2;
  // end is where the last header's own line break starts. That header is therefore still read, and
  // then at becomes end + 2 and the loop stops. A reply with no headers starts at end + 2 and
  // skips the loop.
  while (at < end) {
    const size_t eol = in.find("\r\n", at), colon = in.find(':', at);
    // The search for a colon may run on into a later line or the body, so one found past this
    // line's end does not count.
    if (colon < eol) {
      const std::string name = lower(in.substr(at, colon - at));
      std::string value = in.substr(colon + 1, eol - colon - 1);
      value.erase(0, value.find_first_not_of(' '));
      // A header sent twice is joined with a comma, so the exact comparisons in the tests also
      // notice an unwanted second value.
      r.headers[name] = r.headers.count(name) ? r.headers[name] + ", " + value : value;
    }
    at = eol + 2;
  }
  r.body = in.substr(end + 4);
  return r;
}

// The stream is a temporary, so the file is closed, with its bytes written out, when the statement
// ends. An existing file is replaced, which the revalidation test uses to play a new build.
void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Names must be given in lower case, as they are stored. A missing header and an empty one both
// come back as "", so comparing with "" is how the tests say that a header was not sent.
std::string header(const RawReply& r, const std::string& name) {
  const auto it = r.headers.find(name);
  return it == r.headers.end() ? std::string() : it->second;
}

// A small build folder beside a secret outside it, and the program serving the folder.
class WebServing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_dir("web");
    // With an empty dir_ the paths below would be relative and the files would land in the working
    // folder. A fatal failure in SetUp also keeps the test body from running.
    ASSERT_FALSE(dir_.empty());
    web_ = fs::path(dir_) / "web";
    write_file(web_ / "index.html", "<!doctype html><title>page</title>");
    write_file(web_ / "tarvoline.js", "var Module = {};");
    // The siblings hold readable markers, not compressed data, so the body of a reply tells which
    // file it came from.
    write_file(web_ / "tarvoline.js.gz", "GZIP-BYTES");
    write_file(web_ / "tarvoline.js.br", "BROTLI-BYTES");
    // The length is given because the text starts with a zero byte: without it the string would
    // end up empty.
    write_file(web_ / "tarvoline.wasm", std::string("\0asm\1\0\0\0", 8));
    write_file(web_ / "tarvoline.wasm.gz", "WASM-GZIP");
    // Larger than the 65536-byte buffer in ask(), so this body takes several reads to arrive.
    write_file(web_ / "tarvoline.data", std::string(200000, 'd'));
    write_file(web_ / "music" / "menu.ogg", "OggS");
    write_file(web_ / "notes.xyz", "?");
    write_file(web_ / "health", "a file named like a path of the service");
    // Each file that must stay unserved has SECRET in its text, so one search of a reply body
    // covers them all.
    write_file(web_ / ".env", "SECRET-DOTFILE");
    write_file(web_ / "sub" / ".git" / "config", "SECRET-GIT");
    write_file(web_ / "sub" / "page.css", "body{}");
    write_file(fs::path(dir_) / "secret.txt", "SECRET-OUTSIDE");
    fs::create_directories(fs::path(dir_) / "outside");
    write_file(fs::path(dir_) / "outside" / "x.txt", "SECRET-OUTSIDE-DIR");
    // This link and the next have paths inside the folder but targets outside it, so looking at
    // the request path alone would not catch them.
    fs::create_symlink(fs::path(dir_) / "secret.txt", web_ / "link-out.txt");
    fs::create_symlink(fs::path(dir_) / "outside", web_ / "dir-out");
    fs::create_symlink(web_ / "tarvoline.js", web_ / "alias.js");  // inside: allowed
    fs::create_symlink(web_ / ".env", web_ / "env.txt");           // to a hidden name: not
  }
  // The program may still be running here, since server_ is destroyed, and its process killed,
  // only after TearDown. The error code keeps a failed removal from throwing.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Call it once per test: a second start would overwrite the process id that server_ keeps, and
  // the first program would be left running.
  void start(std::vector<std::string> extra = {}) {
    extra.push_back("--db=" + dir_ + "/scores.db");
    extra.push_back("--web=" + web_.string());
    std::string error;
    ASSERT_TRUE(server_.start(extra, error)) << error;
  }
  int port() const { return server_.port(); }

  std::string dir_;
  fs::path web_;
  ServerProcess server_;
};

TEST_F(WebServing, FilesComeWithTheirTypesAndIndexForTheRoot) {
  start();
  struct Case {
    const char* target;
    const char* type;
    const char* body;  // null: not compared
  };
  // The type follows the requested name, also for alias.js, which is a link. An unknown ending
  // falls back to application/octet-stream, and a query such as ?v=2 plays no part in finding the
  // file.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><title>page</title>"},
      {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>page</title>"},
      {"/tarvoline.js", "text/javascript; charset=utf-8", "var Module = {};"},
      {"/tarvoline.wasm", "application/wasm", nullptr},
      {"/tarvoline.data", "application/octet-stream", nullptr},
      {"/music/menu.ogg", "audio/ogg", "OggS"},
      {"/sub/page.css", "text/css; charset=utf-8", "body{}"},
      {"/notes.xyz", "application/octet-stream", "?"},
      {"/alias.js", "text/javascript; charset=utf-8", "var Module = {};"},
      {"/tarvoline.js?v=2", "text/javascript; charset=utf-8", "var Module = {};"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const RawReply r = ask(port(), "GET", c.target);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(header(r, "content-type"), c.type);
    // tarvoline.js has .gz and .br siblings, but these requests send no Accept-Encoding, so the
    // plain file must come.
    EXPECT_EQ(header(r, "content-encoding"), "");
    EXPECT_EQ(header(r, "x-content-type-options"), "nosniff");
    EXPECT_FALSE(header(r, "etag").empty());
    if (c.body) {
      EXPECT_EQ(r.body, c.body);
    }
  }
  const RawReply data = ask(port(), "GET", "/tarvoline.data");
  EXPECT_EQ(data.body, std::string(200000, 'd'));
  EXPECT_EQ(header(data, "content-length"), "200000");
  // "no-cache" lets a browser keep the file but makes it ask again before each use. The music
  // below may be reused for an hour without asking.
  EXPECT_EQ(header(data, "cache-control"), "no-cache");
  EXPECT_EQ(header(ask(port(), "GET", "/music/menu.ogg"), "cache-control"), "public, max-age=3600");
  // Compared here and not in the table, because a body given there as a plain C string would end
  // at its first zero byte.
  EXPECT_EQ(ask(port(), "GET", "/tarvoline.wasm").body, std::string("\0asm\1\0\0\0", 8));
}

TEST_F(WebServing, PrecompressedSiblingsFollowAcceptEncoding) {
  start();
  struct Case {
    const char* target;
    const char* accept;  // null: no header
    const char* encoding;
    const char* body;
  };
  // At equal weight br wins over gzip, even when it is listed last. A missing q counts as 1, so
  // "br;q=0.5, gzip" gives gzip, 1 against 0.5. A weight of 0 refuses a form, and "*" speaks for
  // those not named: "*;q=0, gzip" rules out br and keeps gzip. With no acceptable form left the
  // plain file is sent.
  const Case cases[] = {
      {"/tarvoline.js", nullptr, "", "var Module = {};"},
      {"/tarvoline.js", "gzip", "gzip", "GZIP-BYTES"},
      {"/tarvoline.js", "gzip, deflate, br", "br", "BROTLI-BYTES"},
      {"/tarvoline.js", "br;q=0.5, gzip", "gzip", "GZIP-BYTES"},
      {"/tarvoline.js", "br;q=0, gzip;q=0", "", "var Module = {};"},
      {"/tarvoline.js", "identity", "", "var Module = {};"},
      {"/tarvoline.js", "*", "br", "BROTLI-BYTES"},
      {"/tarvoline.js", "*;q=0, gzip", "gzip", "GZIP-BYTES"},
      {"/tarvoline.js", "BR", "br", "BROTLI-BYTES"},
      // Only the gzip sibling exists.
      {"/tarvoline.wasm", "br, gzip", "gzip", "WASM-GZIP"},
      // None: the plain file as it is, never compressed on the way.
      {"/sub/page.css", "br, gzip", "", "body{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + (c.accept ? c.accept : "(none)"));
    std::vector<std::string> headers;
    if (c.accept) headers.push_back(std::string("Accept-Encoding: ") + c.accept);
    const RawReply r = ask(port(), "GET", c.target, headers);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(header(r, "content-encoding"), c.encoding);
    EXPECT_EQ(r.body, c.body);
    // Expected on plain replies too, even for page.css with no siblings: without it a shared cache
    // could hand one client's form to another that cannot read it.
    EXPECT_EQ(header(r, "vary"), "Accept-Encoding");
    // The type is the file's, not that of its compressed form.
    EXPECT_EQ(header(r, "content-type"), srv::content_type_for(c.target));
  }
  // Each form is its own version for caches.
  EXPECT_NE(header(ask(port(), "GET", "/tarvoline.js", {"Accept-Encoding: br"}), "etag"),
            header(ask(port(), "GET", "/tarvoline.js"), "etag"));
}

TEST_F(WebServing, NothingOutsideTheFolderNorHiddenNorAFolderIsServed) {
  start();
  // ask() sends each target untouched, so no client library tidies the dots away first. %2e is a
  // dot and %2f a slash, so the decoded path is what has to be judged. %00 would cut a C path
  // short at "index.html". "/./index.html" would lead to a real file, but dot segments are
  // refused, not resolved.
  const char* attacks[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/sub/../../secret.txt",
      "/sub/%2e%2e/%2e%2e/secret.txt",
      "/..%2fsecret.txt",
      "/link-out.txt",
      "/dir-out/x.txt",
      "/env.txt",
      "/.env",
      "/%2eenv",
      "/sub/.git/config",
      "//etc/passwd",
      "/sub",
      "/sub/",
      "/music/",
      "/dir-out/",
      "/index.html%00.png",
      "/sub\\..\\..\\secret.txt",
      "/./index.html",
      "/missing.js",
      "/tarvoline.js/",
  };
  for (const char* target : attacks) {
    SCOPED_TRACE(target);
    const RawReply r = ask(port(), "GET", target);
    // Either status will do: the test asks that nothing is served, not how the refusal is worded.
    EXPECT_TRUE(r.status == 404 || r.status == 400) << r.status;
    EXPECT_EQ(r.body.find("SECRET"), std::string::npos);
    // "root:" would show that /etc/passwd had been read.
    EXPECT_EQ(r.body.find("root:"), std::string::npos);
    EXPECT_EQ(r.body.find("page.css"), std::string::npos);  // no listing
  }
}

TEST_F(WebServing, HeadAndRevalidationSendNoBody) {
  start();
  const RawReply head = ask(port(), "HEAD", "/tarvoline.data");
  EXPECT_EQ(head.status, 200);
  // HEAD must announce the length a GET would send, although no body follows.
  EXPECT_EQ(header(head, "content-length"), "200000");
  EXPECT_EQ(header(head, "content-type"), "application/octet-stream");
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(ask(port(), "HEAD", "/missing.js").status, 404);

  const std::string etag = header(ask(port(), "GET", "/tarvoline.js"), "etag");
  ASSERT_FALSE(etag.empty());
  // The tag goes back exactly as it came, quotes included, which is why the made-up one below
  // carries quotes of its own.
  const RawReply same = ask(port(), "GET", "/tarvoline.js", {"If-None-Match: " + etag});
  EXPECT_EQ(same.status, 304);
  EXPECT_TRUE(same.body.empty());
  EXPECT_EQ(ask(port(), "GET", "/tarvoline.js", {"If-None-Match: \"other\""}).status, 200);
  // A new build is a new version.
  write_file(web_ / "tarvoline.js", "var Module = {changed: true};");
  // The program keeps running while the file changes, so the tag has to follow the file as it is
  // now, not as it was at the start. The new text is also longer, 29 bytes against 16, so even a
  // tag made from size and time would differ.
  const RawReply changed = ask(port(), "GET", "/tarvoline.js", {"If-None-Match: " + etag});
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, "var Module = {changed: true};");
}

TEST_F(WebServing, TheServicesPathsComeFirst) {
  start();
  const RawReply health = ask(port(), "GET", "/health");
  EXPECT_EQ(health.status, 200);
  // The folder holds a file called "health" as well, so a JSON reply proves that the service's
  // path was tried first.
  EXPECT_EQ(header(health, "content-type"), "application/json");
  EXPECT_EQ(header(health, "cache-control"), "no-store");
  EXPECT_EQ(health.body.find("a file named"), std::string::npos);
  // A path of the service asked the wrong way is not looked for among the files.
  EXPECT_EQ(ask(port(), "GET", "/hello").status, 404);
  // The service still answers as before.
  const RawReply top = ask(port(), "GET", "/top?period=day&key=");
  EXPECT_EQ(top.status, 200);
  EXPECT_EQ(header(top, "cache-control"), "no-store");
  // The build's files are counted apart from the service's requests, by one label.
  ask(port(), "GET", "/tarvoline.js");
  ask(port(), "GET", "/no-such-file");
  const std::string metrics = ask(port(), "GET", "/metrics").body;
  // Found and missing files share the label "(web)" and differ only in status. Requested names
  // stay out of the metrics, as the last check confirms, so odd requests cannot add new series.
  EXPECT_NE(metrics.find("path=\"(web)\",status=\"200\""), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("path=\"(web)\",status=\"404\""), std::string::npos) << metrics;
  EXPECT_EQ(metrics.find("tarvoline.js"), std::string::npos);
}

TEST_F(WebServing, AFolderThatIsNotThereStopsTheProgram) {
  std::string error;
  // A separate process, because the fixture's start() treats a failed launch as a test failure.
  // The program is expected to exit without its port line, which closes the pipe and ends the wait
  // early.
  ServerProcess p;
  EXPECT_FALSE(p.start({"--db=" + dir_ + "/scores.db", "--web=" + dir_ + "/nowhere"}, error));
  // This path exists but is a regular file: --web needs a folder.
  EXPECT_FALSE(p.start({"--db=" + dir_ + "/scores.db", "--web=" + dir_ + "/secret.txt"}, error));
}

// The service for pages on other origins.
class Cors : public WebServing {};

TEST_F(Cors, OnlyAllowedOriginsAreAnswered) {
  // The option may be repeated, and each use adds an origin to the list.
  start({"--cors-origin=https://play.example", "--cors-origin=http://localhost:5173"});
  const std::vector<std::string> preflight = {"Origin: https://play.example",
                                              "Access-Control-Request-Method: POST",
                                              "Access-Control-Request-Headers: content-type"};
  const RawReply ok = ask(port(), "OPTIONS", "/score", preflight);
  EXPECT_EQ(ok.status, 204);
  EXPECT_EQ(header(ok, "access-control-allow-origin"), "https://play.example");
  // Only the method this path takes is named, not every method the service knows.
  EXPECT_EQ(header(ok, "access-control-allow-methods"), "POST");
  EXPECT_EQ(header(ok, "access-control-allow-headers"), "Content-Type");
  EXPECT_EQ(header(ok, "access-control-allow-credentials"), "");
  // The reply depends on the Origin header, so a cache must keep the answers for different origins
  // apart.
  EXPECT_EQ(header(ok, "vary"), "Origin");
  const RawReply get = ask(port(), "OPTIONS", "/top",
                           {"Origin: http://localhost:5173", "Access-Control-Request-Method: GET",
                            "Access-Control-Request-Headers: Content-Type"});
  EXPECT_EQ(get.status, 204);
  EXPECT_EQ(header(get, "access-control-allow-origin"), "http://localhost:5173");

  struct Refused {
    const char* why;
    const char* path;
    std::vector<std::string> headers;
  };
  const Refused refused[] = {
      {"an origin not listed",
       "/score",
       {"Origin: https://evil.example", "Access-Control-Request-Method: POST"}},
      {"a listed origin with more after it",
       "/score",
       {"Origin: https://play.example.evil", "Access-Control-Request-Method: POST"}},
      {"no origin", "/score", {"Access-Control-Request-Method: POST"}},
      {"the wrong method",
       "/score",
       {"Origin: https://play.example", "Access-Control-Request-Method: DELETE"}},
      {"GET on a POST path",
       "/score",
       {"Origin: https://play.example", "Access-Control-Request-Method: GET"}},
      {"a header the client never sends",
       "/score",
       {"Origin: https://play.example", "Access-Control-Request-Method: POST",
        "Access-Control-Request-Headers: content-type, authorization"}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.why);
    const RawReply a = ask(port(), "OPTIONS", r.path, r.headers);
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(header(a, "access-control-allow-origin"), "");
    EXPECT_EQ(header(a, "access-control-allow-methods"), "");
  }
  // The same preflight passes for /score, but a file's path has no preflight answer at all: hence
  // 404 and not 403.
  EXPECT_EQ(ask(port(), "OPTIONS", "/index.html", preflight).status, 404);

  // The requests themselves: the allowed origin echoed, any other left without.
  const RawReply allowed = ask(port(), "GET", "/health", {"Origin: https://play.example"});
  EXPECT_EQ(allowed.status, 200);
  EXPECT_EQ(header(allowed, "access-control-allow-origin"), "https://play.example");
  EXPECT_EQ(header(allowed, "access-control-allow-credentials"), "");
  EXPECT_EQ(header(allowed, "vary"), "Origin");
  const RawReply other = ask(port(), "GET", "/health", {"Origin: https://evil.example"});
  // An unlisted origin still gets its answer. It is the browser that keeps the reply from the page
  // when the allow header is missing.
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(header(other, "access-control-allow-origin"), "");
  // The build's files are for the same origin only.
  EXPECT_EQ(header(ask(port(), "GET", "/tarvoline.js", {"Origin: https://play.example"}),
                   "access-control-allow-origin"),
            "");
}

TEST_F(Cors, WithoutTheSettingEveryPreflightIsRefused) {
  start();
  // The same host on another port is another origin, so even this address needs to be listed.
  const RawReply a = ask(port(), "OPTIONS", "/hello",
                         {"Origin: http://127.0.0.1:9999", "Access-Control-Request-Method: POST",
                          "Access-Control-Request-Headers: content-type"});
  EXPECT_EQ(a.status, 403);
  EXPECT_EQ(header(a, "access-control-allow-origin"), "");
  const RawReply b = ask(port(), "GET", "/health", {"Origin: http://127.0.0.1:9999"});
  EXPECT_EQ(header(b, "access-control-allow-origin"), "");
  // With no origins set the reply is the same whatever Origin says, so there is nothing to vary
  // on, unlike in the test above.
  EXPECT_EQ(header(b, "vary"), "");
}

}  // namespace
}  // namespace srvtest
