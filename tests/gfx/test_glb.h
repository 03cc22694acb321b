/*
 * Test data gathers in two places that must stay in step: binary bytes in a private buffer, and
 * JSON in a public document that refers to them by index and offset. Adding an accessor appends to
 * both and returns the index to put in the document's own entries. Serialising works on copies, so
 * a file can be produced, more added, and another produced.
 */
#pragma once
// Writes small binary glTF files for the loader's tests: a JSON document built by the test and
// one binary buffer, each accessor in a buffer view of its own.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::test {

class TestGlb {
 public:
  TestGlb() {
    doc["asset"] = {{"version", "2.0"}};
    doc["buffers"] = nlohmann::json::array();
    doc["bufferViews"] = nlohmann::json::array();
    doc["accessors"] = nlohmann::json::array();
  }

  nlohmann::json doc;

  // Float accessor of `type` ("VEC2", "VEC3", "VEC4"); returns its index.
  int floats(const std::vector<float>& v, const char* type, int count) {
    // `count` is in elements, not floats, and is written unchecked: three VEC3 positions are 9
    // floats, 36 bytes, count 3.
    return accessor(v.data(), v.size() * 4, 5126, type, count, false);
  }
  // Normalised unsigned byte accessor (vertex colours as painters export them).
  int bytes(const std::vector<uint8_t>& v, const char* type, int count) {
    return accessor(v.data(), v.size(), 5121, type, count, true);
  }
  int indices(const std::vector<uint16_t>& v) {
    return accessor(v.data(), v.size() * 2, 5123, "SCALAR", int(v.size()), false);
  }

  std::vector<uint8_t> bytes_of_file() const {
    std::string json = finished().dump();
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> bin = bin_;
    while (bin.size() % 4) bin.push_back(0);
    std::vector<uint8_t> out;
    put32(out, 0x46546C67);  // "glTF"
    put32(out, 2);
    // The total covers the 12-byte header, both 8-byte chunk headers and the padded chunks, so
    // padding has to come first.
    put32(out, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    put32(out, uint32_t(json.size()));
    put32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    put32(out, uint32_t(bin.size()));
    put32(out, 0x004E4942);  // "BIN"
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
  }

  bool write(const std::string& path) const { return write_bytes(path, bytes_of_file()); }

  static bool write_bytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
  }

 private:
  int accessor(const void* data, size_t size, int component, const char* type, int count,
               bool normalized) {
    while (bin_.size() % 4) bin_.push_back(0);
    // Taken after padding, so each view starts on a multiple of 4: 6 bytes of indices at offset 36
    // end at 42, and the next view starts at 44.
    size_t offset = bin_.size();
    bin_.resize(offset + size);
    std::memcpy(bin_.data() + offset, data, size);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    nlohmann::json acc = {{"bufferView", doc["bufferViews"].size() - 1},
                          {"componentType", component},
                          {"count", count},
                          {"type", type}};
    if (normalized) acc["normalized"] = true;
    doc["accessors"].push_back(acc);
    return int(doc["accessors"].size() - 1);
  }
  nlohmann::json finished() const {
    nlohmann::json d = doc;
    // Replaces whatever `doc` holds under "buffers"; the length excludes the final chunk padding.
    d["buffers"] = nlohmann::json::array({{{"byteLength", bin_.size()}}});
    return d;
  }
  static void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first whatever the host's byte order, as GLB requires: 0x46546C67 comes out as
    // 67 6C 54 46.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }

  std::vector<uint8_t> bin_;
};

}  // namespace eng::test
