#pragma once
// A source of 16-bit PCM frames (interleaved when stereo), read in chunks.
#include <cstddef>
#include <cstdint>

namespace eng {

class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual int channels() const = 0;  // 1 or 2
  virtual int rate() const = 0;      // frames per second
  // Reads up to `frames` frames into out; returns how many were read (0 at the end).
  virtual size_t read(int16_t* out, size_t frames) = 0;
  // Back to the first frame; false when the source cannot go back.
  virtual bool rewind() = 0;
  // Passes over up to `frames` frames without keeping them; returns how many.
  virtual size_t skip(size_t frames);
};

}  // namespace eng
