#pragma once
/// \file
/// Small free functions shared across the engine: box tests, distances, text forms.

#include <cstdint>
#include <ios>
#include <string>
#include <vector>

#include "core/Box.h"
#include "core/Color.h"
#include "core/EventKeyboard.h"
#include "core/Vector.h"

namespace kx {

class Object;
enum Solidness : int;           // world/Object.h
enum ViewObjectLocation : int;  // graphics/ViewObject.h

/// True when the position lies inside the box, edges included.
bool boxContainsPosition(const Box &box, const Vector &position);
/// True when the boxes overlap; touching edges count. Symmetric.
bool boxIntersectsBox(const Box &a, const Box &b);
/// The object's bounding box moved to its position.
Box getWorldBox(const Object *p_o);
/// The object's bounding box moved to `where`.
Box getWorldBox(const Object *p_o, Vector where);
float distance(const Vector &a, const Vector &b);
/// min <= value <= max.
bool valueInRange(float value, float min, float max);

std::string toString(int i);
/// Six significant digits, no trailing zeros: 2.0 gives "2", 1/3 "0.333333".
std::string toString(float f);
std::string toString(Color color);
/// The colour named in lower case ("black" ... "white"), as configuration and sprite
/// files write it; false, with `color` unchanged, for any other name.
bool colorFromName(const std::string &name, Color &color);
/// "hard", "soft", "spectral" or "undefined".
std::string toString(Solidness solidness);
/// "top-left" ... "bot-right", or "unknown".
std::string toString(ViewObjectLocation location);
/// The character of a printable key, else "".
std::string toString(Keyboard::Key key);
/// 32 characters of "0" and "1", most significant bit first.
std::string toBitString(std::uint32_t bits);

/// "true" or "false".
const char *boolText(bool b);
/// The pieces of `s` between separators; a run of separators counts as one and empty
/// pieces are skipped ("a,,b," gives "a" and "b").
std::vector<std::string> split(const std::string &s, char separator);

/// Returns 0 when the stream is good; else writes "<name>: Error! Stream ..." and returns -1.
int checkStream(const std::string &name, const std::ios &stream);

}  // namespace kx
