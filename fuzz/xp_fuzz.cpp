// libFuzzer target for the REXPaint image reader. The first byte chooses what the rest
// is: odd, the data inside the gzip stream (compressed here, so the fuzzer works on the
// layers and cells rather than on check sums); even, the bytes of a .xp file as they
// are. A refused image gets a message; a read one stays within the limits and becomes
// sprites whose frames have exactly width x height cells and whose text is valid UTF-8.

#define ZLIB_CONST
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XpImport.h"
#include "core/Utf8.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string gzip(const std::uint8_t *data, std::size_t size) {
  z_stream zs{};
  check(deflateInit2(&zs, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::string out(deflateBound(&zs, static_cast<uLong>(size)), '\0');
  zs.next_in = data;
  zs.avail_in = static_cast<uInt>(size);
  zs.next_out = reinterpret_cast<Bytef *>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  check(deflate(&zs, Z_FINISH) == Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

void checkSprite(const kxkit::XpImage &image, kxkit::XpFrames frames) {
  kxkit::XpSprite sprite;
  std::string error;
  if (!kxkit::xpToSprite(image, frames, &sprite, &error)) {
    check(!error.empty());
    return;
  }
  check(sprite.frames.size() == (frames == kxkit::XpFrames::COMPOSED ? 1u : image.layers.size()));
  for (const std::u32string &frame : sprite.frames)
    check(frame.size() ==
          static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height));
  bool replaced = true;
  kx::decodeUtf8(kxkit::robustSpriteText(sprite), &replaced);
  check(!replaced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  kxkit::XpLimits limits;
  limits.max_bytes = 1u << 20;  // smaller than the tool's, so that fuzzing reaches it
  const std::string bytes = (data[0] & 1)
                                ? gzip(data + 1, size - 1)
                                : std::string(reinterpret_cast<const char *>(data + 1), size - 1);
  kxkit::XpImage image;
  std::string error;
  if (!kxkit::readXp(bytes, &image, &error, limits)) {
    check(!error.empty());
    return 0;
  }
  check(!image.layers.empty() && image.layers.size() <= 64u);
  for (const kxkit::XpLayer &layer : image.layers) {
    check(layer.width >= 1 && layer.width <= limits.max_side);
    check(layer.height >= 1 && layer.height <= limits.max_side);
    check(layer.cells.size() ==
          static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height));
  }
  checkSprite(image, kxkit::XpFrames::COMPOSED);
  checkSprite(image, kxkit::XpFrames::PER_LAYER);
  return 0;
}
