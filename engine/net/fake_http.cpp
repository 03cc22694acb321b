/*
 * Imitates an HTTP client in memory: start queues a request in open, answer or fail attaches a
 * result, and poll hands it to the callback. Attaching a result leaves the request in the queue,
 * so indexes shift only when poll or cancel_all removes entries.
 */
#include "engine/net/fake_http.h"

namespace eng {

bool FakeHttp::start(HttpRequest request, HttpCallback done) {
  if (refuse_start) return false;
  // Copied before the next line moves request away.
  sent.push_back(request);
  open.push_back({std::move(request), std::move(done), std::nullopt});
  return true;
}

void FakeHttp::poll() {
  // Only the requests answered before this poll: callbacks may start or answer others.
  std::vector<Open> due;
  for (auto it = open.begin(); it != open.end();) {
    if (it->answer) {
      due.push_back(std::move(*it));
      it = open.erase(it);
    } else {
      ++it;
    }
  }
  for (Open& o : due)
    if (o.done) o.done(*o.answer);
}

void FakeHttp::cancel_all() {
  // Requests with an undelivered answer are cancelled too. The round limit stops a callback that
  // keeps starting requests from looping forever.
  for (int round = 0; round < 8 && !open.empty(); ++round) {
    std::deque<Open> ending = std::move(open);
    open.clear();
    HttpResponse r;
    r.error = "cancelled";
    for (Open& o : ending)
      if (o.done) o.done(r);
  }
}

void FakeHttp::answer(size_t i, long status, std::string body) {
  if (i >= open.size()) return;
  HttpResponse r;
  r.completed = true;
  r.status = status;
  r.body = std::move(body);
  // A second answer before the poll replaces the first.
  open[i].answer = std::move(r);
}

void FakeHttp::fail(size_t i) {
  if (i >= open.size()) return;
  HttpResponse r;
  // completed stays false and status 0, which marks a transfer without a reply.
  r.error = "no answer";
  open[i].answer = std::move(r);
}

void FakeHttp::answer_all(long status, const std::string& body) {
  for (size_t i = 0; i < open.size(); ++i)
    if (!open[i].answer) answer(i, status, body);
}

}  // namespace eng
