/*
 * Turns a named colour into its components by using its enum value as the index into a table of
 * eight rows.
 */
#include "core/Color.h"

#include "core/LogManager.h"

namespace kx {

namespace {

struct Rgb {
  unsigned char red, green, blue;
};

// BLACK to WHITE, in the order of Color.
const Rgb COLOR_TABLE[] = {
    {0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

}  // namespace

void colorToRGB(Color color, unsigned char &red, unsigned char &green, unsigned char &blue) {
  // Keeps the index between 0 and 7, inside the table.
  if (color >= BLACK && color <= WHITE) {
    const Rgb &rgb = COLOR_TABLE[color];
    red = rgb.red;
    green = rgb.green;
    blue = rgb.blue;
    return;
  }
  // CUSTOM is an expected value, so it returns without a log line.
  if (color != CUSTOM)
    LogManager::getInstance().writeLog(5, "colorToRGB(): Color %d not supported.",
                                       static_cast<int>(color));
}

}  // namespace kx
