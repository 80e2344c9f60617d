#pragma once
/// \file
/// ViewObject: a heads-up display element placed on the screen rather than in the world.

#include <cstddef>
#include <string>

#include "core/Color.h"
#include "world/Object.h"

namespace kx {

/// The longest view string a stream may set, in bytes.
const std::size_t MAX_VIEW_STRING = 1024;

/// The named screen places of a view object.
enum ViewObjectLocation : int {
  NO_LOCATION = -1,
  TOP_LEFT,
  TOP_CENTER,
  TOP_RIGHT,
  CENTER_LEFT,
  CENTER_CENTER,
  CENTER_RIGHT,
  BOT_LEFT,
  BOT_CENTER,
  BOT_RIGHT,
};

/// Modified-mask bits a view object adds above the Object's own.
enum ViewObjectAttribute : unsigned int {
  VALUE = 0x40000,       ///< the value
  APPEARANCE = 0x80000,  ///< view string, border, colour, location, draw-value flag
};

/// Shows a text (its view string) and optionally an integer value, optionally framed by
/// a border, at a fixed place on the screen (its position is in view cells). It is
/// SPECTRAL, at the top altitude, and registers for view events ("kx-view") itself.
///
/// The position is the centre of the text, not its left end: the text (displayString) of
/// n characters starts n / 2 columns left of the position (whole columns), so an odd
/// length is centred exactly and an even one has one character more on the left. The
/// text grows both ways as the value gains digits. The border adds a row of dashes above
/// and below and a '|' one column beyond each end. To start the text at column c, place
/// the object at x = c + n / 2. The named locations place the centre too: TOP_LEFT puts it
/// a sixth of the view's width from the left edge, not the text's first character.
///
/// To change the value, send an EventView through the world manager; every view object
/// whose view string equals the event's tag takes it:
/// \code
/// kx::ViewObject *p_score = new kx::ViewObject;  // owned by the world
/// p_score->setViewString("Score");
/// p_score->setLocation(kx::TOP_RIGHT);
/// ...
/// kx::EventView add_ten("Score", 10, true);     // true: add 10; false: show 10
/// kx::WorldManager::getInstance().onEvent(&add_ten);
/// \endcode
class ViewObject : public Object {
 public:
  /// At the top centre of the view with a border, showing value 0.
  ViewObject();
  ~ViewObject() override;

  /// Places the centre of the text (see above) at a view position; a real change of
  /// position forgets the named location. Returns 0.
  int setPosition(Vector new_position) override;
  /// Applies a view event whose tag equals the view string. Returns 1 when applied, 0
  /// for another tag; other events go to Object::eventHandler.
  int eventHandler(const Event *p_e) override;
  /// Draws the text centred on the position, and the border. Returns the sum of the
  /// display calls' results (0 when all succeed).
  int draw() override;
  int serialize(std::stringstream *p_ss, unsigned int attr = 0) override;
  int deserialize(std::stringstream *p_ss, unsigned int *p_a = nullptr) override;

  /// Moves the centre of the text to a named place of the view: a sixth, a half or five
  /// sixths of its width across; the top row, the middle or the bottom row (one row in
  /// with a border). Out-of-range values are logged and ignored.
  virtual void setLocation(ViewObjectLocation new_location);
  virtual void setDrawValue(bool new_draw_value = true);
  virtual void setValue(int new_value);
  /// Also moves the object when it sits at a named place (the row depends on the border).
  virtual void setBorder(bool new_border);
  virtual void setColor(Color new_color);
  /// The text shown before the value, and the tag view events must carry to reach it.
  virtual void setViewString(std::string new_view_string);

  std::string getViewString() const { return view_string; }
  int getValue() const { return value; }
  bool getDrawValue() const { return draw_value; }
  bool getBorder() const { return border; }
  Color getColor() const { return color; }
  ViewObjectLocation getLocation() const { return location; }
  /// The text drawn: view string, value and padding as the border and draw-value flags say.
  std::string displayString() const;

 private:
  void markModified(unsigned int bits) { setModified(getModified() | bits); }

  std::string view_string;
  int value;
  bool draw_value;
  bool border;
  Color color;
  ViewObjectLocation location;
};

}  // namespace kx
