#pragma once
// EnumTable: one value for each member of an enum whose members run 0..N-1, indexed by the
// enum itself, so that a misspelt key does not compile.
#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

template <class E, size_t N, class T = int64_t>
struct EnumTable {
  std::array<T, N> values{};

  T& operator[](E e) { return values[size_t(e)]; }
  const T& operator[](E e) const { return values[size_t(e)]; }
  static constexpr size_t size() { return N; }
  void fill(const T& v) { values.fill(v); }
  bool operator==(const EnumTable&) const = default;
};

}  // namespace game
