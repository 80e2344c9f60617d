// Duel: two ships, one on each side of a small field, shoot at each other over TCP.
//
//   duel --listen PORT [--port-file FILE]   player 1: waits for the other player
//   duel --connect HOST PORT                player 2: joins player 1
//   --script ACTIONS   plays these actions, one a turn (u up, d down, f fire, . wait),
//                      instead of the keyboard (W up, S down, space fire, Q quit)
//   --turn-frames N    frames a turn lasts (3 by default)
//   and the options every Kestrix game has (duel --help lists them).
//
// A peer that runs more than MAX_TURNS_AHEAD turns ahead (flooding well-formed turns),
// or announces a message longer than MAX_TURN_BYTES, is dropped with an "Error!" line in
// the log: what one peer can make this side hold stays a few kilobytes.
//
// The game runs in lockstep: each turn, each side sends the other its ship and the shot
// it fired, as serialized objects in one framed message, and the turn is played once both
// have arrived, the same way on both sides. So both sides end with the same state, which
// they show on the screen and print to standard output ("duel final: ..." lines, then
// "duel screen:" and the last frame in the screen's text form).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Event.h"
#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/GameOptions.h"
#include "core/LogManager.h"
#include "graphics/DisplayManager.h"
#include "network/EventNetwork.h"
#include "network/NetworkManager.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

const int FIELD_WIDTH = 40;
const int FIELD_HEIGHT = 12;
const int TOP = 2;  // the field's first row; the rows above hold the score line
const int MAX_HP = 3;
const int MAX_TURNS = 150;
const int SHIP_X[2] = {2, FIELD_WIDTH - 3};
const int RESULT_FRAMES = 30;  // frames the result stays up before a headless game ends
// Lockstep keeps the other side at most a turn or two ahead; one further ahead than this
// is flooding, and is dropped rather than queued without end.
const int MAX_TURNS_AHEAD = 8;
const int MAX_TURN_BYTES = 4096;  // the longest turn message taken

struct Options {
  bool host = true;
  std::string address = "127.0.0.1";
  int port = 0;
  std::string port_file;
  bool scripted = false;
  std::string script;
  int turn_frames = 3;
};

// What a player does in a turn.
enum Action : char { WAIT = '.', UP = 'u', DOWN = 'd', FIRE = 'f' };

bool isAction(char c) {
  return c == WAIT || c == UP || c == DOWN || c == FIRE;
}

class Ship : public kx::Object {
 public:
  explicit Ship(int init_player) : player(init_player) {
    setType("Ship");
    setSolidness(kx::SPECTRAL);
    setPosition(kx::Vector(static_cast<float>(SHIP_X[player]), TOP + FIELD_HEIGHT / 2));
  }
  int draw() override {
    return kx::DisplayManager::getInstance().drawCharacter(getPosition(), player == 0 ? '>' : '<',
                                                           player == 0 ? kx::GREEN : kx::CYAN, 0);
  }
  int player;
  int hp = MAX_HP;
};

class Shot : public kx::Object {
 public:
  explicit Shot(int init_owner) : owner(init_owner) {
    setType("Shot");
    setSolidness(kx::SPECTRAL);
  }
  int draw() override {
    return kx::DisplayManager::getInstance().drawCharacter(getPosition(), '-', kx::YELLOW, 0);
  }
  int owner;
};

void writeInt(std::stringstream &ss, std::int32_t value) {
  ss.write(reinterpret_cast<const char *>(&value), sizeof value);
}

bool readInt(std::stringstream &ss, std::int32_t *value) {
  return static_cast<bool>(ss.read(reinterpret_cast<char *>(value), sizeof *value));
}

// One side's turn as it travels: the turn number, the action, the ship and the new shot.
struct Turn {
  int number = 0;
  char action = WAIT;
  kx::Vector ship;
  bool fired = false;
  kx::Vector shot;
};

// The referee: takes input, sends and receives turns, plays them and shows the state.
class Duel : public kx::Object {
 public:
  explicit Duel(const Options &init_options) : options(init_options) {
    setType("Duel");
    setSolidness(kx::SPECTRAL);
    setVisible(true);
    setAltitude(4);
    me = options.host ? 0 : 1;
    ships[0] = new Ship(0);
    ships[1] = new Ship(1);
    for (const std::string &name :
         {kx::STEP_EVENT, kx::KEYBOARD_EVENT, kx::NETWORK_EVENT, kx::NETWORK_ACCEPT_EVENT,
          kx::NETWORK_CONNECT_EVENT, kx::NETWORK_CLOSE_EVENT})
      registerInterest(name);
  }

  int eventHandler(const kx::Event *p_e) override {
    const std::string &event_type = p_e->getType();
    if (event_type == kx::STEP_EVENT) return step();
    if (event_type == kx::KEYBOARD_EVENT) return key(static_cast<const kx::EventKeyboard *>(p_e));
    const auto *p_n = dynamic_cast<const kx::EventNetwork *>(p_e);
    if (p_n == nullptr) return 0;
    if (event_type == kx::NETWORK_ACCEPT_EVENT || event_type == kx::NETWORK_CONNECT_EVENT) {
      if (peer == -1) {
        peer = p_n->getSocket();
        status = "";
      } else {
        kx::NetworkManager::getInstance().close(p_n->getSocket());  // one opponent at a time
      }
      return 1;
    }
    if (event_type == kx::NETWORK_CLOSE_EVENT) {
      if (p_n->getSocket() == peer || (peer == -1 && !options.host)) {
        peer = -1;
        if (result.empty())
          finish(options.host || started ? "The other player left"
                                         : "Cannot reach the other player");
      }
      return 1;
    }
    if (p_n->getLabel() == kx::DATA && p_n->getSocket() == peer) {
      if (static_cast<int>(theirs.size()) >= MAX_TURNS_AHEAD) {
        kx::LogManager::getInstance().writeLog(
            "Duel: Error! The other player is more than %d turns ahead; dropping them.",
            MAX_TURNS_AHEAD);
        kx::NetworkManager::getInstance().close(peer);
        return 1;
      }
      // The bytes are the manager's only while this runs: read them now.
      if (!readTurn(p_n->getMessage(), p_n->getBytes())) {
        kx::LogManager::getInstance().writeLog("Duel: Error! Bad turn from the other player.");
        kx::NetworkManager::getInstance().close(peer);
      }
      return 1;
    }
    return 0;
  }

  int draw() override {
    kx::DisplayManager &dm = kx::DisplayManager::getInstance();
    dm.drawText(kx::Vector(0, 0), scoreLine(), kx::JUSTIFY_LEFT, kx::WHITE);
    for (int x = 0; x < FIELD_WIDTH; x++) {
      dm.drawCharacter(kx::Vector(static_cast<float>(x), TOP - 1), '=', kx::BLUE, 0);
      dm.drawCharacter(kx::Vector(static_cast<float>(x), TOP + FIELD_HEIGHT), '=', kx::BLUE, 0);
    }
    const std::string middle = !result.empty() ? result : status;
    if (!middle.empty())
      dm.drawText(kx::Vector(FIELD_WIDTH / 2.0f, TOP + FIELD_HEIGHT + 2), middle,
                  kx::JUSTIFY_CENTER, result.empty() ? kx::WHITE : kx::RED);
    // Which ship is whose, while the duel lasts; the end screen is the same on both sides.
    if (result.empty())
      dm.drawText(kx::Vector(FIELD_WIDTH / 2.0f, TOP + FIELD_HEIGHT + 3),
                  me == 0 ? "You are player 1 (>)" : "You are player 2 (<)", kx::JUSTIFY_CENTER,
                  kx::WHITE);
    return 0;
  }

  // The final state, as printed for whoever ran the game (and compared by its test).
  std::vector<std::string> finalLines() const {
    std::vector<std::string> lines;
    lines.push_back("turn " + std::to_string(turn));
    for (int p = 0; p < 2; p++)
      lines.push_back("player " + std::to_string(p + 1) + " hp " + std::to_string(ships[p]->hp) +
                      " at " + std::to_string(static_cast<int>(ships[p]->getPosition().getX())) +
                      "," + std::to_string(static_cast<int>(ships[p]->getPosition().getY())));
    lines.push_back("shots " + std::to_string(shots.size()));
    lines.push_back(result);
    return lines;
  }

  const std::string &getResult() const { return result; }

 private:
  std::string scoreLine() const {
    return "Player 1: " + std::string(static_cast<std::size_t>(ships[0]->hp), '*') +
           std::string(static_cast<std::size_t>(MAX_HP - ships[0]->hp), '.') + "   turn " +
           std::to_string(turn) +
           "   Player 2: " + std::string(static_cast<std::size_t>(ships[1]->hp), '*') +
           std::string(static_cast<std::size_t>(MAX_HP - ships[1]->hp), '.');
  }

  int key(const kx::EventKeyboard *p_k) {
    if (p_k->getKeyboardAction() != kx::KEY_PRESSED) return 0;
    switch (p_k->getKey()) {
      case kx::Keyboard::Q:
        kx::GameManager::getInstance().setGameOver(true);
        return 1;
      case kx::Keyboard::W:
        next_action = UP;
        return 1;
      case kx::Keyboard::S:
        next_action = DOWN;
        return 1;
      case kx::Keyboard::SPACE:
        next_action = FIRE;
        return 1;
      default:
        return 0;
    }
  }

  int step() {
    frames++;
    if (!result.empty()) {
      // Headless and scripted games end on their own once the result has been up a while.
      if (options.scripted && ++result_frames >= RESULT_FRAMES)
        kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (peer == -1) return 1;
    started = true;
    // Send this side's next turn when its time has come, at most one turn ahead.
    if (!sent_turn && frames % options.turn_frames == 0) sendTurn();
    // Play the turn once both sides' moves are known.
    if (sent_turn && !theirs.empty()) {
      const Turn other = theirs.front();
      theirs.pop_front();
      play(other);
    }
    return 1;
  }

  void sendTurn() {
    char action = WAIT;
    if (options.scripted) {
      const std::size_t index = static_cast<std::size_t>(turn);
      if (index < options.script.size()) action = options.script[index];
    } else {
      action = next_action;
      next_action = WAIT;
    }
    // This side's ship moves at once: its position goes with the turn.
    Ship *p_ship = ships[me];
    kx::Vector where = p_ship->getPosition();
    if (action == UP && where.getY() > TOP) where.setY(where.getY() - 1);
    if (action == DOWN && where.getY() < TOP + FIELD_HEIGHT - 1) where.setY(where.getY() + 1);
    p_ship->setPosition(where);
    my_action = action;

    std::stringstream ss;
    writeInt(ss, turn);
    writeInt(ss, action);
    p_ship->serialize(&ss, kx::POSITION);
    if (action == FIRE) {
      pending_shot = new Shot(me);
      pending_shot->setPosition(kx::Vector(where.getX() + (me == 0 ? 1.0f : -1.0f), where.getY()));
      writeInt(ss, 1);
      pending_shot->serialize(&ss, kx::POSITION | kx::TYPE);
    } else {
      writeInt(ss, 0);
    }
    const std::string bytes = ss.str();
    kx::NetworkManager &nm = kx::NetworkManager::getInstance();
    if (nm.queueMessage(bytes.data(), static_cast<int>(bytes.size()), peer,
                        kx::GameManager::getInstance().getStepCount()) != 0) {
      finish("The other player left");
      return;
    }
    sent_turn = true;
  }

  // Reads the other side's turn; false when it is not a well-formed next turn.
  bool readTurn(const char *data, int bytes) {
    if (bytes < 12 || bytes > MAX_TURN_BYTES) return false;
    std::stringstream ss(std::string(data, static_cast<std::size_t>(bytes)));
    std::int32_t number = 0, action = 0, shots_in = 0;
    if (!readInt(ss, &number) || !readInt(ss, &action)) return false;
    const int expected = turn + static_cast<int>(theirs.size());
    if (number != expected || !isAction(static_cast<char>(action))) return false;
    Turn t;
    t.number = number;
    t.action = static_cast<char>(action);
    // The other side's ship is read into a scratch object, then checked.
    kx::Object scratch;
    scratch.setSolidness(kx::SPECTRAL);
    scratch.setVisible(false);
    if (scratch.deserialize(&ss) != 0) return false;
    t.ship = scratch.getPosition();
    if (!readInt(ss, &shots_in) || shots_in < 0 || shots_in > 1) return false;
    if (shots_in == 1) {
      if (scratch.deserialize(&ss) != 0 || scratch.getType() != "Shot") return false;
      t.fired = true;
      t.shot = scratch.getPosition();
    }
    if (!onField(t.ship) || (t.fired && !onField(t.shot))) return false;
    theirs.push_back(t);
    return true;
  }

  static bool onField(kx::Vector v) {
    return v.getX() >= 0 && v.getX() < FIELD_WIDTH && v.getY() >= TOP &&
           v.getY() < TOP + FIELD_HEIGHT;
  }

  // Plays one turn, the same way on both sides: shots already flying move, then the new
  // shots (player 1's first) appear, then hits are counted.
  void play(const Turn &other) {
    const int them = 1 - me;
    ships[them]->setPosition(other.ship);
    for (Shot *p_shot : shots) {
      const kx::Vector p = p_shot->getPosition();
      p_shot->setPosition(kx::Vector(p.getX() + (p_shot->owner == 0 ? 1.0f : -1.0f), p.getY()));
    }
    Shot *fresh[2] = {nullptr, nullptr};
    fresh[me] = pending_shot;
    pending_shot = nullptr;
    if (other.fired) {
      fresh[them] = new Shot(them);
      fresh[them]->setPosition(other.shot);
    }
    for (Shot *p_shot : fresh)
      if (p_shot != nullptr) shots.push_back(p_shot);

    std::vector<Shot *> kept;
    for (Shot *p_shot : shots) {
      Ship *p_target = ships[1 - p_shot->owner];
      const kx::Vector s = p_shot->getPosition();
      const kx::Vector t = p_target->getPosition();
      const bool hit = s.getX() == t.getX() && s.getY() == t.getY();
      if (hit && p_target->hp > 0) p_target->hp--;
      if (hit || s.getX() < 0 || s.getX() >= FIELD_WIDTH)
        kx::WorldManager::getInstance().markForDelete(p_shot);
      else
        kept.push_back(p_shot);
    }
    shots = kept;
    turn++;
    sent_turn = false;

    if (ships[0]->hp == 0 && ships[1]->hp == 0)
      finish("Draw");
    else if (ships[0]->hp == 0)
      finish("Player 2 wins");
    else if (ships[1]->hp == 0)
      finish("Player 1 wins");
    else if (turn >= MAX_TURNS)
      finish(ships[0]->hp == ships[1]->hp  ? "Draw"
             : ships[0]->hp > ships[1]->hp ? "Player 1 wins"
                                           : "Player 2 wins");
  }

  void finish(const std::string &text) {
    result = text;
    kx::LogManager::getInstance().writeLog("Duel: %s after %d turns.", text.c_str(), turn);
  }

  Options options;
  int me = 0;
  Ship *ships[2];
  std::vector<Shot *> shots;
  Shot *pending_shot = nullptr;
  std::deque<Turn> theirs;
  int peer = -1;
  int turn = 0;
  int frames = 0;
  int result_frames = 0;
  bool sent_turn = false;
  bool started = false;
  char my_action = WAIT;
  char next_action = WAIT;
  std::string status = "Waiting for the other player...";
  std::string result;
};

// The duel's own options, read by the options layer with the ones every game has.
void addDuelOptions(kx::GameOptions &game_options, Options *p_o, bool *p_mode) {
  game_options.addOption("--listen", {"PORT"}, "player 1: wait for the other player on PORT",
                         [p_o, p_mode](const std::vector<std::string> &v) {
                           p_o->host = true;
                           p_o->port = std::atoi(v[0].c_str());
                           return *p_mode = true;
                         });
  game_options.addOption("--connect", {"HOST", "PORT"}, "player 2: join player 1",
                         [p_o, p_mode](const std::vector<std::string> &v) {
                           p_o->host = false;
                           p_o->address = v[0];
                           p_o->port = std::atoi(v[1].c_str());
                           return *p_mode = true;
                         });
  game_options.addOption("--port-file", {"FILE"}, "player 1: write the port listened on to FILE",
                         [p_o](const std::vector<std::string> &v) {
                           p_o->port_file = v[0];
                           return true;
                         });
  game_options.addOption(
      "--script", {"ACTIONS"}, "play ACTIONS, one a turn (u up, d down, f fire, . wait)",
      [p_o, &game_options](const std::vector<std::string> &v) {
        p_o->scripted = true;
        p_o->script = v[0];
        for (char c : p_o->script)
          if (!isAction(c)) {
            game_options.say("duel: --script takes u, d, f and . only, not '" + v[0] + "'", true);
            return false;
          }
        return true;
      });
  game_options.addOption("--turn-frames", {"N"}, "frames a turn lasts (3 by default)",
                         [p_o, &game_options](const std::vector<std::string> &v) {
                           p_o->turn_frames = std::atoi(v[0].c_str());
                           if (p_o->turn_frames >= 1) return true;
                           game_options.say("duel: --turn-frames wants 1 or more", true);
                           return false;
                         });
}

// Listens or connects as the options say; 0, or 1 after a message.
int startNetwork(kx::GameOptions &game_options, const Options &options) {
  kx::NetworkManager &nm = kx::NetworkManager::getInstance();
  if (!nm.isStarted()) {
    game_options.say("duel: networking is off in the configuration", true);
    return 1;
  }
  nm.setFramed(true);
  nm.setMaxConnections(1);
  if (options.host) {
    if (nm.setServer(options.port) != 0) {
      game_options.say("duel: cannot listen on port " + std::to_string(options.port), true);
      return 1;
    }
    if (!options.port_file.empty()) {
      std::FILE *f = std::fopen((options.port_file + ".tmp").c_str(), "w");
      if (f != nullptr) {
        std::fprintf(f, "%d\n", nm.getServerPort());
        std::fclose(f);
        std::rename((options.port_file + ".tmp").c_str(), options.port_file.c_str());
      }
    }
  } else if (nm.connect(options.address, options.port) == -1) {
    game_options.say(
        "duel: cannot connect to " + options.address + " port " + std::to_string(options.port),
        true);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  kx::GameOptions game_options("duel", "1.0");
  Options options;
  bool mode = false;
  addDuelOptions(game_options, &options, &mode);
  const int parsed = game_options.parse(argc, argv);
  if (parsed != -1) return parsed;
  if (!mode) return game_options.usageError("give --listen PORT or --connect HOST PORT");
  // A turn is a few dozen bytes: a peer announcing more is dropped before it is read.
  kx::Config &config = kx::Config::getInstance();
  const std::string limit = "network_max_message:" + std::to_string(MAX_TURN_BYTES);
  config.setOverride(config.getOverride().empty() ? limit : config.getOverride() + "," + limit);

  Duel *p_duel = nullptr;
  game_options.setFinish([&game_options, &p_duel] {
    for (const std::string &line : p_duel->finalLines()) game_options.say("duel final: " + line);
    // Then the last frame as drawn, in the screen's text form: both sides end alike.
    std::string screen = kx::DisplayManager::getInstance().getScreenText();
    if (!screen.empty() && screen.back() == '\n') screen.pop_back();
    game_options.say("duel screen:\n" + screen);
    const std::string &result = p_duel->getResult();
    return result.empty() || result == "The other player left" ||
                   result == "Cannot reach the other player"
               ? 1
               : 0;
  });
  return game_options.run([&] {
    p_duel = new Duel(options);  // the world owns it
    return startNetwork(game_options, options);
  });
}
