// Contents
//   [SECTION] Key names: printable bytes, control bytes, keyboard-protocol codes
//   [SECTION] CSI sequences: parameters, mouse reports, cursor and function keys
//   [SECTION] TerminalInputParser: bytes to tokens, split sequences completed later
//   [SECTION] KeyTracker: key bytes to presses, holds and releases

#include "backends/terminal/TerminalInput.h"

#include <cstdlib>
#include <string>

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

TerminalToken keyToken(Named named, long event_type) {
  TerminalToken t;
  t.key = named.key;
  t.name = named.name;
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
void emitKey(Named named, long type, std::vector<TerminalToken> &out) {
  if (named.key == Keyboard::UNDEFINED_KEY) return;
  if (type != -1 && (type < 1 || type > 3)) return;
  out.push_back(keyToken(named, type));
}

// ESC [ code ~: the function keys by their numbers.
void tildeToken(const Params &p, std::vector<TerminalToken> &out) {
  const long code = p.value[0][0];
  if (code < 0) return;
  emitKey(sequenceKey("\x1b[" + std::to_string(code) + "~"), eventType(p, 1), out);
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
  emitKey(protocolKey(code), type, out);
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
  if (final == '~') {
    tildeToken(p, out);
  } else if (final == 'u') {
    protocolToken(p, out);
  } else {
    // Cursor keys, F1 to F4 and Shift+Tab by the final letter.
    emitKey(sequenceKey(std::string("\x1b[") + final), eventType(p, 1), out);
  }
}

}  // namespace

std::size_t TerminalInputParser::parseOne(const std::string &s,
                                          std::vector<TerminalToken> &out) const {
  // s[0] is ESC.
  if (s.size() < 2) return 0;
  const char second = s[1];
  if (second == '[') {
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f) i++;
    const std::size_t params_end = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f) i++;
    if (i >= s.size()) return 0;
    const char final = s[i];
    if (final < 0x40 || final > 0x7e) return i;  // malformed: skip up to the odd byte
    if (i == params_end) csiToken(s.substr(2, params_end - 2), final, out);
    return i + 1;
  }
  if (second == 'O') {
    if (s.size() < 3) return 0;
    const Named named = sequenceKey(std::string("\x1bO") + s[2]);
    if (named.key != Keyboard::UNDEFINED_KEY) out.push_back(keyToken(named, -1));
    return 3;
  }
  if (second == ESC) {
    out.push_back(keyToken(byteKey(ESC), -1));
    return 1;
  }
  // Alt with a key: the key.
  const Named named = byteKey(static_cast<unsigned char>(second));
  if (named.key != Keyboard::UNDEFINED_KEY) out.push_back(keyToken(named, -1));
  return 2;
}

void TerminalInputParser::feed(const char *data, std::size_t length,
                               std::vector<TerminalToken> &out) {
  partial.append(data, length);
  std::size_t i = 0;
  while (i < partial.size()) {
    const unsigned char c = static_cast<unsigned char>(partial[i]);
    if (c != ESC) {
      const Named named = byteKey(c);
      if (named.key != Keyboard::UNDEFINED_KEY) out.push_back(keyToken(named, -1));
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

void KeyTracker::token(const TerminalToken &t, long long now_ms, std::vector<Change> &out) {
  if (t.key < 0 || t.key > Keyboard::BACKTICK) return;
  State &s = keys[t.key];
  switch (t.kind) {
    case TerminalToken::KEY:
      if (!s.held) {
        s = State();
        s.held = true;
        s.name = t.name;
        out.push_back({t.key, t.name, true});
      } else {
        s.repeated = true;
      }
      s.last = now_ms;
      break;
    case TerminalToken::KEY_PRESS:
    case TerminalToken::KEY_REPEAT:
      if (!s.held) out.push_back({t.key, t.name, true});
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
  for (int k = 0; k <= Keyboard::BACKTICK; k++) {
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
  return key >= 0 && key <= Keyboard::BACKTICK && keys[key].held;
}

void KeyTracker::releaseAll(std::vector<Change> &out) {
  for (int k = 0; k <= Keyboard::BACKTICK; k++) {
    if (!keys[k].held) continue;
    out.push_back({static_cast<Keyboard::Key>(k), keys[k].name, false});
    keys[k] = State();
  }
}

}  // namespace kx
