// A view object's stream: the whole Object stream, then VALUE (the value) and
// APPEARANCE (view string, border, colour, location, draw-value).

#include "core/LogManager.h"
#include "core/internal/SerializeBytes.h"
#include "core/utility.h"
#include "world/ViewObject.h"

namespace kx {

// Writes a view object to a stream and reads it back, after the Object part in both directions.
// The blocks carry no field names, so the reader must take the same fields in the same order and
// types as the writer puts them out; a change to one method needs its counterpart in the other.
// Which blocks the reader expects comes from the mask that Object::deserialize fills in. Fields
// are restored through the setters, so one that really changes is marked modified again.
int ViewObject::serialize(std::stringstream *p_ss, unsigned int attr) {
  LogManager &lm = LogManager::getInstance();
  lm.writeLog(20, "ViewObject::serialize(): serializing attributes");
  lm.writeLog(20, "ViewObject::serialize(): attr is %u, modified is %u (%s)", attr, getModified(),
              bytes::boolText(getModified() != 0));
  Object::serialize(p_ss, attr);

  // Read after the base call, so that the final setModified keeps whatever that call did to the
  // mask instead of bringing back older bits.
  unsigned int left = getModified();
  if (bytes::selected(attr, left, VALUE)) {
    lm.writeLog(25, "\tVALUE");
    bytes::writeInt(p_ss, value);
    // Only the bit of a block that was written is cleared; a change left out of this stream stays
    // pending for a later one.
    left &= ~VALUE;
  }
  if (bytes::selected(attr, left, APPEARANCE)) {
    lm.writeLog(25, "\tAPPEARANCE");
    bytes::writeString(p_ss, view_string);
    lm.writeLog(25, "\tVIEW_STRING: %s", view_string.c_str());
    bytes::writeBool(p_ss, border);
    lm.writeLog(25, "\tBORDER: %s", bytes::boolText(border));
    bytes::writeInt(p_ss, static_cast<int>(color));
    lm.writeLog(25, "\tCOLOR: %s", toString(color).c_str());
    bytes::writeInt(p_ss, static_cast<int>(location));
    lm.writeLog(25, "\tLOCATION: %s", toString(location).c_str());
    bytes::writeBool(p_ss, draw_value);
    lm.writeLog(25, "\tDRAW_VALUE: %s", bytes::boolText(draw_value));
    left &= ~APPEARANCE;
  }
  setModified(left);
  return checkStream("ViewObject::serialize()", *p_ss);
}

int ViewObject::deserialize(std::stringstream *p_ss, unsigned int *p_a) {
  LogManager &lm = LogManager::getInstance();
  unsigned int local_mask = 0;
  // The mask is needed below even when the caller passes null, so the base then fills the local
  // one.
  unsigned int &mask = p_a != nullptr ? *p_a : local_mask;
  const int result = Object::deserialize(p_ss, &mask);
  if (result != 0) {
    lm.writeLog("ViewObject::deserialize(): Error calling Object::deserialize().");
    return result;
  }
  lm.writeLog(20, "ViewObject::deserialize(): attr %u (%s)", mask, toBitString(mask).c_str());

  if (mask & VALUE) {
    // Seeded with the current value, so setValue marks nothing unless the read changes it.
    int new_value = value;
    bytes::readInt(p_ss, new_value);
    setValue(new_value);
    lm.writeLog(25, "\tVALUE: %d", value);
  }
  if (mask & APPEARANCE) {
    std::string new_view_string;
    std::uint64_t length = 0;
    if (bytes::readLength(p_ss, length)) {
      if (length > MAX_VIEW_STRING) {
        // A label no display could show: skipped, the current one stays.
        lm.writeLog("ViewObject::deserialize(): Error! View string of %llu bytes, more than %d.",
                    static_cast<unsigned long long>(length), static_cast<int>(MAX_VIEW_STRING));
        // Stepping over the text's bytes keeps the stream aligned, so the border is still read
        // from its own place. A text of 1024 bytes is accepted, one of 1025 is skipped.
        p_ss->ignore(static_cast<std::streamsize>(length));
      } else if (bytes::readChars(p_ss, length, new_view_string)) {
        setViewString(new_view_string);
      }
    }
    lm.writeLog(25, "\tVIEW_STRING: %s", view_string.c_str());
    bool new_border = border;
    bytes::readBool(p_ss, new_border);
    setBorder(new_border);
    lm.writeLog(25, "\tBORDER: %s", bytes::boolText(border));
    int new_color = static_cast<int>(color);
    bytes::readInt(p_ss, new_color);
    // A colour outside the table is not stored: the enumeration cannot hold it.
    if (new_color >= BLACK && new_color <= CUSTOM) setColor(static_cast<Color>(new_color));
    lm.writeLog(25, "\tCOLOR: %s", toString(color).c_str());
    int new_location = static_cast<int>(location);
    bytes::readInt(p_ss, new_location);
    // With NO_LOCATION (-1) on both sides, this test keeps setLocation from logging a freely
    // placed object as out of range. The border is already restored here, so the row comes out
    // right: TOP_LEFT gives row 1 with a border, 0 without.
    if (new_location != static_cast<int>(location))
      setLocation(static_cast<ViewObjectLocation>(new_location));  // logs and ignores a bad one
    lm.writeLog(25, "\tLOCATION: %s", toString(location).c_str());
    bool new_draw_value = draw_value;
    bytes::readBool(p_ss, new_draw_value);
    setDrawValue(new_draw_value);
    lm.writeLog(25, "\tDRAW_VALUE: %s", bytes::boolText(draw_value));
  }
  lm.writeLog(20, "ViewObject::deserialize(): done checking all types.");
  return checkStream("ViewObject::deserialize()", *p_ss);
}

}  // namespace kx
