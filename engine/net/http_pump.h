#pragma once
// A node that polls an HTTP client once per frame, also while the game is paused, so request
// completions arrive on the main loop. The client must outlive the node's updates.
#include "engine/core/node.h"
#include "engine/net/http.h"

namespace eng {

class HttpPump : public Node {
 public:
  explicit HttpPump(HttpClient& client) : Node("http_pump"), client_(client) {
    process_mode = ProcessMode::ALWAYS;
  }
  void update(double) override { client_.poll(); }

 private:
  HttpClient& client_;
};

}  // namespace eng
