#pragma once
/// \file
/// Raw little-endian reads and writes on a string stream, shared by the serialisers.
/// Numbers are written as their 4 (int, float, mask) or 8 (lengths) little-endian
/// bytes, booleans as one byte 0 or 1, strings as an 8-byte length and the bytes.
/// A length that claims more bytes than the stream still holds puts the stream in
/// its fail state and nothing is allocated for it.

#include <cstdint>
#include <sstream>
#include <string>

#include "core/utility.h"

namespace kx {
namespace bytes {

void writeU32(std::stringstream *p_ss, std::uint32_t value);
void writeU64(std::stringstream *p_ss, std::uint64_t value);
void writeInt(std::stringstream *p_ss, int value);
void writeFloat(std::stringstream *p_ss, float value);
void writeBool(std::stringstream *p_ss, bool value);
void writeString(std::stringstream *p_ss, const std::string &value);

/// Each read leaves the value unchanged when the stream runs short (and fails it).
void readU32(std::stringstream *p_ss, std::uint32_t &value);
void readU64(std::stringstream *p_ss, std::uint64_t &value);
void readInt(std::stringstream *p_ss, int &value);
void readFloat(std::stringstream *p_ss, float &value);
/// Any non-zero byte reads as true.
void readBool(std::stringstream *p_ss, bool &value);

/// Bytes left to read; 0 when the stream is not good.
std::uint64_t remaining(std::stringstream *p_ss);
/// Reads an 8-byte length and checks that `unit` times it is still in the stream;
/// otherwise fails the stream. Returns false on any failure.
bool readLength(std::stringstream *p_ss, std::uint64_t &length, std::uint64_t unit = 1);
/// Reads length bytes into value (the length already read and checked).
bool readChars(std::stringstream *p_ss, std::uint64_t length, std::string &value);
/// readLength then readChars.
bool readString(std::stringstream *p_ss, std::string &value);

/// Whether a serialiser writes an attribute: the ones named in attr, or (attr 0) the
/// ones changed since the last serialisation.
inline bool selected(unsigned int attr, unsigned int modified, unsigned int bit) {
  return attr == 0 ? (modified & bit) != 0 : (attr & bit) != 0;
}

/// "true" or "false", for the serialisers' log lines.
using kx::boolText;

}  // namespace bytes
}  // namespace kx
