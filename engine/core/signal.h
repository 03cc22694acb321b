#pragma once
// Typed events. A connection may be bound to a listener node: it dies with the node and is
// skipped once the node is queued for removal. Emitting is safe while listeners connect,
// disconnect or remove themselves: each emit works on the connections present when it began.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<bool> connected) : connected_(std::move(connected)) {}
  void disconnect() {
    if (auto c = connected_.lock()) *c = false;
  }
  bool connected() const {
    auto c = connected_.lock();
    return c && *c;
  }

 private:
  std::weak_ptr<bool> connected_;
};

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) {}  // a copied object starts with no listeners
  Signal& operator=(const Signal&) { return *this; }

  Connection connect(Callback cb, const Node* listener = nullptr) {
    return add(std::move(cb), listener, false);
  }
  Connection connect_once(Callback cb, const Node* listener = nullptr) {
    return add(std::move(cb), listener, true);
  }

  void emit(Args... args) {
    prune();
    auto snapshot = slots_;
    for (auto& s : snapshot) {
      if (!*s->connected) continue;
      if (s->bound) {
        Node* n = s->life->node;
        if (!n || !n->is_live()) continue;
      }
      if (s->once) *s->connected = false;
      s->cb(args...);
    }
  }

  void disconnect_all() {
    for (auto& s : slots_) *s->connected = false;
    slots_.clear();
  }
  size_t listener_count() const {
    size_t n = 0;
    for (auto& s : slots_)
      if (*s->connected && (!s->bound || s->life->node)) ++n;
    return n;
  }

 private:
  struct Slot {
    Callback cb;
    std::shared_ptr<bool> connected;
    std::shared_ptr<NodeLife> life;
    bool bound = false;
    bool once = false;
  };

  Connection add(Callback cb, const Node* listener, bool once) {
    auto s = std::make_shared<Slot>();
    s->cb = std::move(cb);
    s->connected = std::make_shared<bool>(true);
    s->once = once;
    if (listener) {
      s->life = listener->life();
      s->bound = true;
    }
    slots_.push_back(s);
    return Connection(s->connected);
  }

  void prune() {
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) {
      return !*s->connected || (s->bound && !s->life->node);
    });
  }

  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace eng
