/*
 * Small helpers that keep no state: geometry tests on closed intervals, text forms of engine
 * values, string splitting and a stream check that reports to the log. Lookups by enum or key
 * handle unknown values with a fallback text instead of indexing blindly.
 */
#include "core/utility.h"

#include <cmath>
#include <sstream>

#include "core/LogManager.h"
#include "core/internal/KeyTable.h"

namespace kx {

bool boxContainsPosition(const Box &box, const Vector &p) {
  const Vector c = box.getCorner();
  return c.getX() <= p.getX() && p.getX() <= c.getX() + box.getHorizontal() &&
         c.getY() <= p.getY() && p.getY() <= c.getY() + box.getVertical();
}

bool boxIntersectsBox(const Box &a, const Box &b) {
  const float ax = a.getCorner().getX(), ay = a.getCorner().getY();
  const float bx = b.getCorner().getX(), by = b.getCorner().getY();
  // Two intervals overlap exactly when the start of one lies within the other, so both orders are
  // tested. With a from 0 to 2 and b from 2 to 5, the second half holds (0 <= 2 and 2 <= 2):
  // touching counts.
  const bool x_overlap =
      (bx <= ax && ax <= bx + b.getHorizontal()) || (ax <= bx && bx <= ax + a.getHorizontal());
  const bool y_overlap =
      (by <= ay && ay <= by + b.getVertical()) || (ay <= by && by <= ay + a.getVertical());
  return x_overlap && y_overlap;
}

float distance(const Vector &a, const Vector &b) {
  const float dx = a.getX() - b.getX();
  const float dy = a.getY() - b.getY();
  return std::sqrt(dx * dx + dy * dy);
}

bool valueInRange(float value, float min, float max) {
  return min <= value && value <= max;
}

std::string toString(int i) {
  return std::to_string(i);
}

std::string toString(float f) {
  std::ostringstream ss;
  ss << f;
  return ss.str();
}

bool colorFromName(const std::string &name, Color &color) {
  static const char *const names[] = {"black", "red",     "green", "yellow",
                                      "blue",  "magenta", "cyan",  "white"};
  // The index becomes the Color, so the order of names must follow the enum's values.
  for (int i = 0; i < 8; i++) {
    if (name == names[i]) {
      color = static_cast<Color>(i);
      return true;
    }
  }
  return false;
}

std::string toString(Color color) {
  switch (color) {
    case BLACK:
      return "Black";
    case RED:
      return "Red";
    case GREEN:
      return "Green";
    case YELLOW:
      return "Yellow";
    case BLUE:
      return "Blue";
    case MAGENTA:
      return "Magenta";
    case CYAN:
      return "Cyan";
    case WHITE:
      return "White";
    default:
      return "Unknown color";
  }
}

std::string toString(Solidness solidness) {
  // utility.h declares this enum without its enumerators, so the cases are plain numbers and must
  // be kept in step with world/Object.h.
  switch (static_cast<int>(solidness)) {
    case 0:
      return "hard";
    case 1:
      return "soft";
    case 2:
      return "spectral";
    default:
      return "undefined";
  }
}

std::string toString(ViewObjectLocation location) {
  static const char *const names[] = {"top-left",    "top-center",    "top-right",
                                      "center-left", "center-center", "center-right",
                                      "bot-left",    "bot-center",    "bot-right"};
  const int i = static_cast<int>(location);
  // An int-based enum can hold any int, so the index is checked before the table is read.
  return (i >= 0 && i < 9) ? names[i] : "unknown";
}

std::string toString(Keyboard::Key key) {
  const KeyInfo *p_info = keyInfo(key);
  return p_info ? p_info->text : "";
}

std::string toBitString(std::uint32_t bits) {
  std::string s(32, '0');
  // Character 0 stands for bit 31 and character 31 for bit 0: the value 5 gives 29 zeros and then
  // "101".
  for (int i = 0; i < 32; i++)
    if (bits & (1u << (31 - i))) s[static_cast<std::size_t>(i)] = '1';
  return s;
}

const char *boolText(bool b) {
  return b ? "true" : "false";
}

std::vector<std::string> split(const std::string &s, char separator) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  while (start < s.size()) {
    // Separators are stepped over one at a time, so no empty piece is ever cut. For "a,,b," the
    // pieces start at 0 and 3; the last comma moves start to 5, the size, and the loop ends.
    if (s[start] == separator) {
      start++;
      continue;
    }
    std::string::size_type end = s.find(separator, start);
    if (end == std::string::npos) end = s.size();
    pieces.push_back(s.substr(start, end - start));
    start = end;
  }
  return pieces;
}

int checkStream(const std::string &name, const std::ios &stream) {
  if (stream.good()) return 0;
  LogManager &log_manager = LogManager::getInstance();
  // A read that runs off the end sets both the eof and the fail bit, so eof is tested first to
  // name the closer cause.
  if (stream.eof())
    log_manager.writeLog("%s: Error! Stream eof.", name.c_str());
  else if (stream.fail())
    log_manager.writeLog("%s: Error! Stream fail.", name.c_str());
  else if (stream.bad())
    log_manager.writeLog("%s: Error! Stream bad.", name.c_str());
  else
    log_manager.writeLog("%s: Error! Stream error.", name.c_str());
  return -1;
}

}  // namespace kx
