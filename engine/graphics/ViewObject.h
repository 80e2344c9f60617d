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

  /// A real change of position forgets the named location. Returns 0.
  int setPosition(Vector new_position) override;
  /// Applies a view event whose tag equals the view string. Returns 1 when applied, 0
  /// for another tag; other events go to Object::eventHandler.
  int eventHandler(const Event *p_e) override;
  /// Draws the text centred on the position, and the border. Returns the sum of the
  /// display calls' results (0 when all succeed).
  int draw() override;
  int serialize(std::stringstream *p_ss, unsigned int attr = 0) override;
  int deserialize(std::stringstream *p_ss, unsigned int *p_a = nullptr) override;

  /// Moves to a named place of the view; out-of-range values are logged and ignored.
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
