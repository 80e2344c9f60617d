/*
 * Fills fixed arrays of sprites, sounds and music from files and finds their entries again by
 * label with a linear search. Each load checks the started state and the free room, reads the
 * file, sets the label and only then raises the count, so a failed load leaves nothing that a
 * search could return. Sprites are heap objects held by raw pointer and deleted here, while sounds
 * and music live inside the arrays and are loaded in place. The sound and music methods are thin
 * wrappers over two shared templates driven by a small table of names.
 */
#include "graphics/ResourceManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <string_view>

#include "core/LogManager.h"
#include "core/Utf8.h"
#include "core/internal/FileCheck.h"
#include "core/utility.h"
#include "graphics/Frame.h"
#include "graphics/Sprite.h"
#include "graphics/internal/SpriteReader.h"

namespace kx {

// The empty initialiser sets every sprite pointer to null; only the entries below sprite_count are
// ever followed.
ResourceManager::ResourceManager() : sprite(), sprite_count(0), sound_count(0), music_count(0) {
  setType("ResourceManager");
}

// Covers a manager destroyed without shutDown. After a shutDown the sprite count is already 0, so
// nothing is deleted twice.
ResourceManager::~ResourceManager() {
  deleteSprites();
}

ResourceManager &ResourceManager::getInstance() {
  static ResourceManager resource_manager;
  return resource_manager;
}

int ResourceManager::startUp() {
  if (isStarted()) return warnAlreadyStarted();
  // shutDown leaves the sound and music counts standing, so this reset is what frees their slots:
  // the next load writes into slot 0 again.
  sprite_count = 0;
  sound_count = 0;
  music_count = 0;
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "RM::startUp(): successfully started.");
  return 0;
}

// Pointers handed out by getSprite dangle after this. Setting the count to 0 makes a second call
// do nothing.
void ResourceManager::deleteSprites() {
  for (int i = 0; i < sprite_count; i++) {
    delete sprite[i];
    sprite[i] = nullptr;
  }
  sprite_count = 0;
}

void ResourceManager::shutDown() {
  deleteSprites();
  for (int i = 0; i < sound_count; i++) sound[i].stop();
  for (int i = 0; i < music_count; i++) music[i].stop();
  // Stopped for good before the files may change: each stop also rewinds its file.
  for (int i = 0; i < music_count; i++) music[i].finish();
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "RM::shutDown(): successfully stopped.");
}

int ResourceManager::loadSprite(std::string filename, std::string label) {
  const LogManager &log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog("%s not started!", getType().c_str());
    return -1;
  }
  // Tested before the file is touched, because the new pointer is stored at sprite[sprite_count],
  // which would lie past the array when it is full.
  if (sprite_count == MAX_SPRITES) {
    log.writeLog("RM::loadRobustSprite(): Error! Cannot add more Sprites (max is %d).",
                 MAX_SPRITES);
    log.writeLog("RM::loadRobustSprite(): Sprite '%s' not loaded.", label.c_str());
    return -1;
  }
  log.writeLog(1, "RM::loadSprite(): Loading sprite '%s'.", filename.c_str());
  filename = dataPath(filename);  // the working directory's, else the one beside the game

  // Only a regular file is opened: a FIFO would block, a device never ends.
  const bool regular = isRegularFile(filename);
  // access tells a path that exists but is a directory, FIFO or device from one that is missing.
  // Such a path gets this line as well as the "Cannot open" one below, since the stream stays
  // closed; a missing file gets only the latter.
  if (!regular && access(filename.c_str(), F_OK) == 0)
    log.writeLog("RM::loadSprite(): Error! '%s' is not a regular file.", filename.c_str());
  std::ifstream file;
  if (regular) file.open(filename, std::ios::binary);
  if (!file.is_open()) {
    log.writeLog("RM::loadSprite(): Error! Cannot open file '%s'.", filename.c_str());
    log.writeLog("RM::loadSprite(): Sprite '%s' not loaded.", label.c_str());
    return -1;
  }
  // Refused before reading: no sprite is that large, and memory follows the file's size.
  struct stat info;
  // A file of exactly the limit is still accepted. If stat itself fails, the size check is passed
  // over and reading goes on.
  if (stat(filename.c_str(), &info) == 0 && info.st_size > MAX_SPRITE_FILE_BYTES) {
    log.writeLog("RM::loadSprite(): Error! '%s' is larger than %d MB.", filename.c_str(),
                 static_cast<int>(MAX_SPRITE_FILE_BYTES / (1024LL * 1024)));
    log.writeLog("RM::loadSprite(): Sprite '%s' NOT loaded.", label.c_str());
    return -1;
  }

  SpriteReader reader(file);
  // The first line alone picks the format: exactly "<HEADER>" means robust, a line that reads as a
  // number above 0 means simple, and the rest, a 0 included, is refused with the line quoted in
  // the log.
  const std::string first_line = reader.peekFirstLine();
  std::unique_ptr<Sprite> loaded;
  if (first_line == "<HEADER>") {
    log.writeLog(5, "RM::loadSprite(): assuming robust sprite file format.");
    loaded = reader.loadRobustSprite();
  } else if (readSpriteInt(first_line) > 0) {
    log.writeLog(5, "RM::loadSprite(): assuming simple sprite file format.");
    loaded = reader.loadSimpleSprite();
  } else {
    log.writeLog("RM::loadSprite(): Error! Unknown sprite file format.");
    log.writeLog("RM::loadSprite(): First line is '%s'.", first_line.c_str());
    log.writeLog("RM::loadSprite(): Sprite '%s' NOT loaded.", label.c_str());
    return -1;
  }
  if (!loaded) {
    log.writeLog("RM::loadSprite(): Sprite '%s' NOT loaded.", label.c_str());
    return -1;
  }

  // Ownership passes from the unique_ptr to the array, and deleteSprites frees the object later. A
  // label already in use is not refused.
  Sprite *p_sprite = loaded.release();
  p_sprite->setLabel(label);
  sprite[sprite_count++] = p_sprite;

  // The level is tested first so that the frames are not copied and encoded for lines that would
  // not be written.
  if (log.getLogLevel() >= 15) {
    log.writeLog(15, "RM::loadSprite(): Sprite '%s' frames:", label.c_str());
    const int width = p_sprite->getWidth();
    for (int i = 0; i < p_sprite->getFrameCount(); i++) {
      log.writeLog(15, "\tFrame %d:", i + 1);
      const std::u32string characters = p_sprite->getFrame(i).getCells();
      // The loop below steps by the width: 0 would never advance, and a negative width would turn
      // into a huge unsigned step.
      if (width <= 0) continue;
      // Cuts the cells into rows: 12 cells at width 4 start rows at 0, 4 and 8. substr shortens a
      // last row that is incomplete.
      for (std::size_t row = 0; row < characters.size(); row += static_cast<std::size_t>(width))
        log.writeLog(
            15, "\t%s",
            encodeUtf8(std::u32string_view(characters).substr(row, static_cast<std::size_t>(width)))
                .c_str());
    }
  }
  log.writeLog(5, "RM::loadSprite(): Sprite '%s' loaded.", label.c_str());
  return 0;
}

Sprite *ResourceManager::getSprite(std::string label) const {
  LogManager::getInstance().writeLog(5, "RM::getSprite(): Looking for sprite '%s'.", label.c_str());
  // Searches from the oldest entry, so a later sprite under the same label stays loaded but is not
  // reachable by it.
  for (int i = 0; i < sprite_count; i++)
    if (sprite[i]->getLabel() == label) return sprite[i];
  LogManager::getInstance().writeLog("RM::getSprite(): Warning! Sprite '%s' not found.",
                                     label.c_str());
  return nullptr;
}

namespace {

// The names one kind of resource (sound or music) gives its log lines.
struct ResourceKind {
  const char *load;        // "loadSound"
  const char *load_error;  // the function name in the message about a file that fails
  const char *get;         // "getSound"
  const char *noun;        // "sound"
  const char *title;       // "Sound"
  const char *plural;      // "sounds"
  // When true, an empty label is refused before the file is read.
  bool label_required;
};

const ResourceKind SOUND_KIND = {"loadSound", "loadSound", "getSound", "sound",
                                 "Sound",     "sounds",    false};
const ResourceKind MUSIC_KIND = {"loadMusic", "loadmusic", "getMusic", "music",
                                 "Music",     "musics",    true};

// Loads a file into the next free slot of `slots` and labels it; `load` reads the file
// into a slot and returns 0 on success.
template <class T, class Load>
int loadInto(const Manager &manager, const ResourceKind &kind, T *slots, int &count, int max,
             const std::string &filename, const std::string &label, Load load) {
  const LogManager &log = LogManager::getInstance();
  if (!manager.isStarted()) {
    log.writeLog("%s not started!", manager.getType().c_str());
    return -1;
  }
  // Must come before the load, which writes straight into slots[count].
  if (count == max) {
    log.writeLog("RM::%s(): Error! Unable to add more %s (max is %d).", kind.load, kind.plural,
                 max);
    return -1;
  }
  if (kind.label_required && label.empty()) {
    log.writeLog("RM::%s(): Error! Must provide label for %s.", kind.load, kind.noun);
    return -1;
  }
  // The slot is not counted yet, so searches cannot see it while it loads. On failure the count
  // stays, and the next load uses the same slot again. The log gives the caller's name for the
  // file, not the path dataPath found.
  if (load(slots[count], dataPath(filename)) != 0) {
    log.writeLog("RM::%s(): Error! Cannot load %s from file '%s'.", kind.load_error, kind.noun,
                 filename.c_str());
    return -1;
  }
  slots[count].setLabel(label);
  log.writeLog(1, "RM::%s(): %s '%s' successfully loaded.", kind.load, kind.title, label.c_str());
  count++;
  return 0;
}

// The first of the `count` slots labelled `label`, or none after a warning.
template <class T>
T *findByLabel(const ResourceKind &kind, T *slots, int count, const std::string &label) {
  const LogManager &log = LogManager::getInstance();
  log.writeLog(5, "RM::%s(): Looking for %s '%s'.", kind.get, kind.noun, label.c_str());
  // Slots at or beyond count are not looked at, so leftovers of a failed load or an earlier run
  // are not found. The result points into the manager's own array and must not be deleted.
  for (int i = 0; i < count; i++)
    if (slots[i].getLabel() == label) return &slots[i];
  log.writeLog("RM::%s(): Warning! %s '%s' not found.", kind.get, kind.title, label.c_str());
  return nullptr;
}

}  // namespace

int ResourceManager::loadSound(std::string filename, std::string label) {
  // The lambda adapts the slot's own load method, whose name differs between the two classes, to
  // the one call loadInto makes.
  return loadInto(*this, SOUND_KIND, sound, sound_count, MAX_SOUNDS, filename, label,
                  [](Sound &slot, const std::string &file) { return slot.loadSound(file); });
}

Sound *ResourceManager::getSound(std::string label) {
  return findByLabel(SOUND_KIND, sound, sound_count, label);
}

int ResourceManager::loadMusic(std::string filename, std::string label) {
  return loadInto(*this, MUSIC_KIND, music, music_count, MAX_MUSICS, filename, label,
                  [](Music &slot, const std::string &file) { return slot.loadMusic(file); });
}

Music *ResourceManager::getMusic(std::string label) {
  return findByLabel(MUSIC_KIND, music, music_count, label);
}

}  // namespace kx
