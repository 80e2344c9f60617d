// Contents
//   [SECTION] Key names: printable bytes, control bytes, keyboard-protocol codes
//   [SECTION] CSI sequences: parameters, mouse reports, cursor and function keys
//   [SECTION] TerminalInputParser: bytes to tokens, split sequences completed later
//   [SECTION] KeyTracker: key bytes to presses, holds and releases

#include "backends/terminal/TerminalInput.h"

#include <cstdlib>
#include <string>

#include "core/InputEvent.h"
#include "core/internal/KeyTable.h"

// The terminal front end's input: bytes to keys and mouse reports, and key bytes to
// presses, holds and releases.

namespace kx {

namespace {

constexpr std::size_t MAX_SEQUENCE = 64;
constexpr char ESC = '\x1b';

struct Named {
  Keyboard::Key key;
  const char *name;
};

// The key the key table gives a terminal's bytes or unmodified sequence, with the name
// messages give it; UNDEFINED_KEY named "Unknown" for none.
Named sequenceKey(const std::string &sequence) {
  const KeyInfo *p_info = keyOfTerminalSequence(sequence);
  if (!p_info) return {Keyboard::UNDEFINED_KEY, "Unknown"};
  return {p_info->key, p_info->terminal_name};
}

// The key of a printable byte or of the control bytes that stand for keys.
Named byteKey(unsigned char c) {
  const Named named = sequenceKey(std::string(1, static_cast<char>(c)));
  if (named.key != Keyboard::UNDEFINED_KEY) return named;
  // Ctrl with a letter arrives as 1 to 26; it counts as the letter.
  if (c >= 1 && c <= 26) return byteKey(static_cast<unsigned char>('a' + c - 1));
  return named;
}

// The modifiers of a modifier field as xterm, VT220 and the keyboard protocol send it:
// 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl (higher bits: Super, Hyper, Meta, locks).
struct Mods {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

Mods modsOf(long field) {
  Mods mods;
  if (field < 2) return mods;
  const long bits = field - 1;
  mods.shift = (bits & 1) != 0;
  mods.alt = (bits & 2) != 0;
  mods.control = (bits & 4) != 0;
  return mods;
}

// A UTF-8 character at the start of `s`: its length with its code point in `code`, 0
// while the bytes so far begin one and more are to come, -1 when they are no character.
int utf8Character(const std::string &s, std::size_t at, char32_t &code) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  int length = 0;
  char32_t value = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    value = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    value = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return -1;
  }
  for (int k = 1; k < length; k++) {
    if (at + static_cast<std::size_t>(k) >= s.size()) return 0;
    const unsigned char next = static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
    if ((next & 0xc0u) != 0x80u) return -1;
    value = (value << 6) | (next & 0x3fu);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return -1;
  code = value;
  return length;
}

// A character without a key of the engine's.
TerminalToken characterToken(char32_t character, bool alt) {
  TerminalToken t;
  t.kind = TerminalToken::KEY;
  t.name = TEXT_KEY_NAME;
  t.character = character;
  t.alt = alt;
  return t;
}

// The key of a keyboard-protocol key code (a Unicode code point or a private-use code).
Named protocolKey(long code) {
  if (code >= 0 && code < 128) return byteKey(static_cast<unsigned char>(code));
  const KeyInfo *p_info = keyOfProtocolCode(code);
  if (!p_info) return {Keyboard::UNDEFINED_KEY, "Unknown"};
  return {p_info->key, p_info->terminal_name};
}

// The numbers of a parameter string "a:b;c;d": fields split at ';', sub-fields at ':'.
// Missing numbers are -1. At most 4 fields of 3 sub-fields are kept.
struct Params {
  long value[4][3];
  int fields = 0;
  Params() {
    for (auto &field : value)
      for (long &v : field) v = -1;
  }
};

Params parseParams(const std::string &p) {
  Params params;
  int field = 0, sub = 0;
  bool any = false;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      any = true;
      if (field < 4 && sub < 3) {
        long &v = params.value[field][sub];
        if (v < 0) v = 0;
        if (v < 10000000) v = v * 10 + (c - '0');
      }
    } else if (c == ';') {
      field++;
      sub = 0;
    } else if (c == ':') {
      sub++;
    }
  }
  params.fields = any || !p.empty() ? (field < 4 ? field + 1 : 4) : 0;
  return params;
}

TerminalToken keyToken(Named named, long event_type, Mods mods = Mods()) {
  TerminalToken t;
  t.key = named.key;
  t.name = named.name;
  t.shift = mods.shift;
  t.control = mods.control;
  t.alt = mods.alt;
  switch (event_type) {
    case -1:
      t.kind = TerminalToken::KEY;
      break;
    case 2:
      t.kind = TerminalToken::KEY_REPEAT;
      break;
    case 3:
      t.kind = TerminalToken::KEY_RELEASE;
      break;
    default:
      t.kind = TerminalToken::KEY_PRESS;
      break;
  }
  return t;
}

// The event type of a keyboard-protocol report, -1 for a plain sequence.
long eventType(const Params &params, long modifiers_field) {
  if (modifiers_field >= params.fields) return -1;
  return params.value[modifiers_field][1] < 0 && params.value[modifiers_field][0] >= 0
             ? 1
             : params.value[modifiers_field][1];
}

// An SGR mouse report: ESC [ < code ; column ; row M (press, motion) or m (release).
void mouseToken(const std::string &params_text, char final, std::vector<TerminalToken> &out) {
  const Params p = parseParams(params_text.substr(1));
  if (p.fields != 3 || p.value[0][0] < 0 || p.value[1][0] < 1 || p.value[2][0] < 1) return;
  TerminalToken t;
  t.kind = TerminalToken::MOUSE;
  t.mouse_code = static_cast<int>(p.value[0][0] & 0xff);
  t.column = static_cast<int>(p.value[1][0] - 1);
  t.row = static_cast<int>(p.value[2][0] - 1);
  t.mouse_release = final == 'm';
  out.push_back(t);
}

// Only plain presses (-1) and the keyboard protocol's (1 press, 2 repeat, 3 release)
// count.
void emitKey(Named named, long type, std::vector<TerminalToken> &out, Mods mods = Mods()) {
  if (named.key == Keyboard::UNDEFINED_KEY) return;
  if (type != -1 && (type < 1 || type > 3)) return;
  out.push_back(keyToken(named, type, mods));
}

// A byte on its own or after ESC (Alt): a printable byte is its character, with its key
// where it has one ('A' is Shift+a); 1 to 26 are Ctrl with a letter, but for the bytes of
// Tab, Enter and Backspace, which are those keys.
void byteToken(unsigned char c, bool alt, std::vector<TerminalToken> &out) {
  const bool printable = c >= 0x20 && c < 0x7f;
  const Named named = sequenceKey(std::string(1, static_cast<char>(c)));
  TerminalToken t;
  if (named.key != Keyboard::UNDEFINED_KEY) {
    t = keyToken(named, -1);
    if (printable) t.character = c;
    t.shift = c >= 'A' && c <= 'Z';
  } else if (c >= 1 && c <= 26) {
    t = keyToken(byteKey(c), -1);
    t.control = true;
  } else if (printable) {
    t = characterToken(c, false);
  } else {
    return;
  }
  t.alt = alt;
  out.push_back(t);
}

// ESC [ code ~ (VT220, xterm; a modifier field may follow the code) and rxvt's ESC [ code
// ^, $ and @ (Ctrl, Shift, both): the editing and function keys by their numbers.
void tildeToken(const Params &p, char final, std::vector<TerminalToken> &out) {
  const long code = p.value[0][0];
  if (code < 0) return;
  Mods mods = modsOf(p.fields > 1 ? p.value[1][0] : 0);
  if (final == '^' || final == '@') mods.control = true;
  if (final == '$' || final == '@') mods.shift = true;
  emitKey(sequenceKey("\x1b[" + std::to_string(code) + "~"), eventType(p, 1), out, mods);
}

// ESC [ code ; modifiers : type u: a key of the keyboard protocol. Ctrl+C comes this way
// instead of as a signal.
void protocolToken(const Params &p, std::vector<TerminalToken> &out) {
  const long code = p.value[0][0];
  const long modifiers = p.value[1][0] > 0 ? p.value[1][0] - 1 : 0;
  long type = eventType(p, 1);
  if (type == -1) type = 1;
  if ((code == 'c' || code == 'C') && (modifiers & 4) && type != 3) {
    TerminalToken t;
    t.kind = TerminalToken::INTERRUPT;
    out.push_back(t);
    return;
  }
  const Mods mods = modsOf(p.value[1][0]);
  // The character: the code itself where it is one, in upper case with Shift for a
  // letter; none with Ctrl and for the protocol's private-use codes of other keys.
  char32_t character = 0;
  const bool text = (code >= 0x20 && code < 0x7f) ||
                    (code >= 0xa0 && code <= 0x10ffff && !(code >= 0xe000 && code <= 0xf8ff));
  if (text && !mods.control) character = static_cast<char32_t>(code);
  if (character >= 'a' && character <= 'z' && mods.shift) character -= 'a' - 'A';
  const Named named = protocolKey(code);
  if (named.key == Keyboard::UNDEFINED_KEY) {
    if (character != 0 && type == 1) {
      TerminalToken t = characterToken(character, mods.alt);
      t.shift = mods.shift;
      out.push_back(t);
    }
    return;
  }
  const std::size_t before = out.size();
  emitKey(named, type, out, mods);
  if (out.size() > before) out.back().character = character;
}

void csiToken(const std::string &params_text, char final, std::vector<TerminalToken> &out) {
  const char prefix = params_text.empty() ? '\0' : params_text[0];
  if (prefix == '<' && (final == 'M' || final == 'm')) {
    mouseToken(params_text, final, out);
    return;
  }
  if (prefix == '?' && final == 'u') {
    TerminalToken t;
    t.kind = TerminalToken::PROTOCOL;
    out.push_back(t);
    return;
  }
  if (prefix == '?' || prefix == '>' || prefix == '<' || prefix == '=') return;  // replies
  const Params p = parseParams(params_text);
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    tildeToken(p, final, out);
  } else if (final == 'u') {
    protocolToken(p, out);
  } else if (final >= 'a' && final <= 'd' && params_text.empty()) {
    // rxvt's Shift with a cursor key.
    Mods mods;
    mods.shift = true;
    emitKey(sequenceKey(std::string("\x1b[") + static_cast<char>(final - 'a' + 'A')), -1, out,
            mods);
  } else {
    // Cursor keys, Home, End, F1 to F4 and Shift+Tab by the final letter, with xterm's
    // modifier field (ESC [ 1 ; 5 A).
    Mods mods = modsOf(p.fields > 1 ? p.value[1][0] : 0);
    if (final == 'Z') mods.shift = true;
    emitKey(sequenceKey(std::string("\x1b[") + final), eventType(p, 1), out, mods);
  }
}

}  // namespace

std::size_t TerminalInputParser::parseOne(const std::string &s,
                                          std::vector<TerminalToken> &out) const {
  // s[0] is ESC.
  if (s.size() < 2) return 0;
  const char second = s[1];
  if (second == '[') {
    if (s.size() >= 3 && s[2] == '[') {
      // The Linux console's F1 to F5: ESC [ [ A to E.
      if (s.size() < 4) return 0;
      const Named named = sequenceKey(s.substr(0, 4));
      if (named.key != Keyboard::UNDEFINED_KEY) out.push_back(keyToken(named, -1));
      return 4;
    }
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f) i++;
    const std::size_t params_end = i;
    if (i < s.size() && s[i] == '$') {
      // rxvt's Shift with an editing or function key ends the sequence with '$'.
      csiToken(s.substr(2, params_end - 2), '$', out);
      return i + 1;
    }
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f) i++;
    if (i >= s.size()) return 0;
    const char final = s[i];
    if (final < 0x40 || final > 0x7e) return i;  // malformed: skip up to the odd byte
    if (i == params_end) csiToken(s.substr(2, params_end - 2), final, out);
    return i + 1;
  }
  if (second == 'O') {
    if (s.size() < 3) return 0;
    Mods mods;
    char last = s[2];
    if (last >= 'a' && last <= 'd') {
      // rxvt's Ctrl with a cursor key.
      mods.control = true;
      last = static_cast<char>(last - 'a' + 'A');
    }
    const Named named = sequenceKey(std::string("\x1bO") + last);
    if (named.key != Keyboard::UNDEFINED_KEY) out.push_back(keyToken(named, -1, mods));
    return 3;
  }
  if (second == ESC) {
    out.push_back(keyToken(byteKey(ESC), -1));
    return 1;
  }
  // Alt with a key: the key, or the character, with Alt.
  if (static_cast<unsigned char>(second) >= 0x80) {
    char32_t code = 0;
    const int length = utf8Character(s, 1, code);
    if (length == 0) return 0;
    if (length < 0) return 2;
    out.push_back(characterToken(code, true));
    return 1 + static_cast<std::size_t>(length);
  }
  byteToken(static_cast<unsigned char>(second), true, out);
  return 2;
}

void TerminalInputParser::feed(const char *data, std::size_t length,
                               std::vector<TerminalToken> &out) {
  partial.append(data, length);
  std::size_t i = 0;
  while (i < partial.size()) {
    const unsigned char c = static_cast<unsigned char>(partial[i]);
    if (c >= 0x80) {
      // A character of UTF-8: wait for the rest of it; a byte that begins none is dropped.
      char32_t code = 0;
      const int character_bytes = utf8Character(partial, i, code);
      if (character_bytes == 0) break;
      if (character_bytes < 0) {
        i++;
        continue;
      }
      out.push_back(characterToken(code, false));
      i += static_cast<std::size_t>(character_bytes);
      continue;
    }
    if (c != ESC) {
      byteToken(c, false, out);
      i++;
      continue;
    }
    const std::size_t window =
        partial.size() - i < MAX_SEQUENCE ? partial.size() - i : MAX_SEQUENCE;
    const std::size_t used = parseOne(partial.substr(i, window), out);
    if (used > 0) {
      i += used;
    } else if (window >= MAX_SEQUENCE) {
      i += window;  // too long to be anything we know: drop it whole
    } else {
      break;  // wait for the rest
    }
  }
  partial.erase(0, i);
}

void TerminalInputParser::flush(std::vector<TerminalToken> &out) {
  if (partial.size() == 1 && partial[0] == ESC) {
    out.push_back(keyToken(byteKey(ESC), -1));
    partial.clear();
  }
}

namespace {

KeyTracker::Change pressOf(const TerminalToken &t) {
  KeyTracker::Change change = {t.key, t.name, true};
  change.character = t.character;
  change.shift = t.shift;
  change.control = t.control;
  change.alt = t.alt;
  return change;
}

}  // namespace

void KeyTracker::token(const TerminalToken &t, long long now_ms, std::vector<Change> &out) {
  if (t.key == Keyboard::UNDEFINED_KEY && t.character != 0 &&
      (t.kind == TerminalToken::KEY || t.kind == TerminalToken::KEY_PRESS)) {
    out.push_back(pressOf(t));
    return;
  }
  if (t.key < 0 || t.key >= Keyboard::KEY_VALUES) return;
  State &s = keys[t.key];
  switch (t.kind) {
    case TerminalToken::KEY:
      if (s.held && !s.exact) {
        const long long gap = now_ms - s.last;
        const int limit = s.repeated ? repeat_ms : first_ms;
        if (gap < stream_ms || (s.repeated && gap <= limit)) {
          // The terminal's auto-repeat: the key is still down, no new press.
          s.repeated = true;
          s.last = now_ms;
          break;
        }
        // A byte after a longer gap is a new tap (or the first byte of the auto-repeat
        // after the terminal's delay, which cannot be told from one yet): the key goes up
        // and down again in the same instant, so it stays down for whoever polls it.
        out.push_back({t.key, s.name, false});
        s = State();
      }
      if (!s.held) {
        s = State();
        s.held = true;
        s.name = t.name;
        out.push_back(pressOf(t));
      }
      s.last = now_ms;
      break;
    case TerminalToken::KEY_PRESS:
    case TerminalToken::KEY_REPEAT:
      if (!s.held) out.push_back(pressOf(t));
      s.held = true;
      s.exact = true;
      s.name = t.name;
      s.last = now_ms;
      break;
    case TerminalToken::KEY_RELEASE:
      if (s.held) out.push_back({t.key, s.name, false});
      s = State();
      break;
    default:
      break;
  }
}

void KeyTracker::expire(long long now_ms, std::vector<Change> &out) {
  for (int k = 0; k < Keyboard::KEY_VALUES; k++) {
    State &s = keys[k];
    if (!s.held || s.exact) continue;
    const int limit = s.repeated ? repeat_ms : first_ms;
    if (now_ms - s.last > limit) {
      out.push_back({static_cast<Keyboard::Key>(k), s.name, false});
      s = State();
    }
  }
}

bool KeyTracker::isHeld(Keyboard::Key key) const {
  return key >= 0 && key < Keyboard::KEY_VALUES && keys[key].held;
}

void KeyTracker::releaseAll(std::vector<Change> &out) {
  for (int k = 0; k < Keyboard::KEY_VALUES; k++) {
    if (!keys[k].held) continue;
    out.push_back({static_cast<Keyboard::Key>(k), keys[k].name, false});
    keys[k] = State();
  }
}

}  // namespace kx
