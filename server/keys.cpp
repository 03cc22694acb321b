/*
 * Makes random tokens, hashes keys and checks their form. new_key draws on random_token, whose
 * alphabet is the one key_well_formed accepts; failures come back as empty strings, which callers
 * must check.
 */
#include "server/keys.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace srv {
namespace {

bool fill_random(unsigned char* p, size_t n) {
  while (n > 0) {
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until the buffer is full.
    const ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool url_safe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::string random_token(size_t bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::vector<unsigned char> raw(bytes);
  if (!fill_random(raw.data(), raw.size())) return {};
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char b : raw) {
    // Old bits run off the top harmlessly; only the low ones counted by bits are still unread.
    // Three bytes give four characters.
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(ALPHABET[(acc >> bits) & 63]);
    }
  }
  // Pads the leftover bits with zeros: the single byte 0xFF gives "_" and then "w".
  if (bits > 0) out.push_back(ALPHABET[(acc << (6 - bits)) & 63]);
  return out;
}

std::string new_key() {
  return random_token(24);
}

std::string key_hash(std::string_view key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(key.data(), key.size(), digest, &len, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(HEX[digest[i] >> 4]);
    out.push_back(HEX[digest[i] & 15]);
  }
  return out;
}

bool key_well_formed(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key)
    if (!url_safe(c)) return false;
  return true;
}

}  // namespace srv
