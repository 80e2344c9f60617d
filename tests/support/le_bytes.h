#pragma once
// Little-endian byte builders for the expected streams of the serialisers: numbers as
// their 4 or 8 bytes, booleans as one byte, strings as an 8-byte length and the bytes.

#include <cstdint>
#include <string>

namespace kxtest {

std::string u32(std::uint32_t v);
std::string i32(int v);
std::string u64(std::uint64_t v);
std::string f32(float f);
std::string b8(bool b);
/// The 8-byte length, then the bytes.
std::string str(const std::string &s);
/// x then y.
std::string vec(float x, float y);

}  // namespace kxtest
