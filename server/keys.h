#pragma once
// Player keys: 192 random bits from the operating system, written URL-safe (base64url, no
// padding: 32 characters). The service keeps only a key's SHA-256 (hex), and finds players by it.
#include <optional>
#include <string>
#include <string_view>

namespace srv {

// A new key, or empty when the system's random source failed.
std::string new_key();
// Random bytes as base64url; empty on failure. Used for keys and generated names.
std::string random_token(size_t bytes);
std::string key_hash(std::string_view key);
// True when key has the form of a key this service could have issued (1-64 URL-safe chars).
bool key_well_formed(std::string_view key);

}  // namespace srv
