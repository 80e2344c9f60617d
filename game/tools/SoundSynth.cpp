// Skyraid's sound synthesizer: the game's sound effects and its title music as 16-bit
// mono WAV files.
//
// Everything is made from oscillators, a noise generator and envelopes, so the files are
// the same on every build. The title music is mixed into a circular buffer (a note that
// rings past the end continues at the start), which makes the loop seamless: the last
// sample leads into the first without a step.

#include "tools/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

// A small deterministic noise source (linear congruential, upper bits).
class Noise {
 public:
  double next() {
    state = state * 1103515245u + 12345u;
    return ((state >> 9) & 0xFFFF) / 32767.5 - 1.0;
  }

 private:
  uint32_t state = 0x2545F491u;
};

double midiToHz(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Attack-decay envelope: linear rise over `attack` seconds, then exponential fall.
double envelope(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

double square(double phase) {
  return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
}
double triangle(double phase) {
  double p = std::fmod(phase, 1.0);
  return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}

bool writeWav(const std::string &path, const std::vector<double> &samples) {
  double peak = 1e-9;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  const double gain = 0.85 / peak;
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "sound_synth: cannot write '%s'\n", path.c_str());
    return false;
  }
  auto put32 = [file](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, file);
  };
  auto put16 = [file](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, file);
  };
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, file);
  put32(36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, file);
  put32(16);        // format chunk size
  put16(1);         // PCM
  put16(1);         // mono
  put32(RATE);      // sample rate
  put32(RATE * 2);  // byte rate
  put16(2);         // block align
  put16(16);        // bits per sample
  std::fwrite("data", 1, 4, file);
  put32(data_bytes);
  for (double s : samples) {
    long v = std::lround(s * gain * 32767.0);
    v = std::max(-32768L, std::min(32767L, v));
    put16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  const bool ok = std::fclose(file) == 0;
  if (!ok) std::fprintf(stderr, "sound_synth: error writing '%s'\n", path.c_str());
  return ok;
}

// Ends a one-shot effect at silence: a 10 ms linear fade over its last samples.
std::vector<double> fadeOut(std::vector<double> samples) {
  const size_t n = std::min(samples.size(), static_cast<size_t>(0.01 * RATE));
  for (size_t k = 0; k < n; ++k)
    samples[samples.size() - 1 - k] *= static_cast<double>(k) / static_cast<double>(n);
  return samples;
}

std::vector<double> silence(double seconds) {
  return std::vector<double>(static_cast<size_t>(seconds * RATE), 0.0);
}

// A laser zap: a square wave sweeping down from 1400 Hz to 250 Hz.
std::vector<double> fire() {
  auto out = silence(0.2);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    double f = 250 + 1150 * std::exp(-t * 22);
    phase += f / RATE;
    out[i] = 0.6 * square(phase) * envelope(t, 0.003, 0.06);
  }
  return out;
}

// An explosion: low-passed noise with a falling cutoff over a sinking thump.
std::vector<double> explode() {
  auto out = silence(1.0);
  Noise noise;
  double low = 0, phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    double cutoff = 200 + 3000 * std::exp(-t * 6);
    double a = 1 - std::exp(-2 * PI * cutoff / RATE);
    low += a * (noise.next() - low);
    phase += (30 + 50 * std::exp(-t * 8)) / RATE;
    double thump = std::sin(2 * PI * phase) * envelope(t, 0.004, 0.25);
    out[i] = (1.2 * low * envelope(t, 0.002, 0.3) + 0.7 * thump);
  }
  return out;
}

// Game over: three falling notes and a long low one.
std::vector<double> gameOver() {
  auto out = silence(2.0);
  const int notes[] = {67, 64, 60, 48};
  const double starts[] = {0.0, 0.25, 0.5, 0.8};
  const double lengths[] = {0.35, 0.35, 0.45, 1.2};
  for (int n = 0; n < 4; ++n) {
    double f = midiToHz(notes[n]);
    for (size_t i = 0; i < out.size(); ++i) {
      double t = static_cast<double>(i) / RATE - starts[n];
      if (t < 0 || t > lengths[n]) continue;
      double vibrato = 1 + 0.006 * std::sin(2 * PI * 5 * t);
      double fade = std::min(1.0, (lengths[n] - t) / 0.05);
      out[i] += 0.5 * triangle(f * vibrato * t) * envelope(t, 0.01, lengths[n] * 0.6) * fade;
    }
  }
  return out;
}

// A wet splat: noise through a resonant band-pass whose centre wobbles and falls.
std::vector<double> wetTissue() {
  auto out = silence(0.4);
  Noise noise;
  double y1 = 0, y2 = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    double centre = (180 + 600 * std::exp(-t * 9)) * (1 + 0.35 * std::sin(2 * PI * 28 * t));
    double r = 0.985;
    double c = 2 * r * std::cos(2 * PI * centre / RATE);
    double y = noise.next() * (1 - r) + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    out[i] = y * envelope(t, 0.005, 0.09);
  }
  return out;
}

// A bright ping: two sine partials ringing down.
std::vector<double> hitPing() {
  auto out = silence(0.35);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    out[i] = (std::sin(2 * PI * 1760 * t) + 0.4 * std::sin(2 * PI * 2650 * t)) *
             envelope(t, 0.002, 0.07);
  }
  return out;
}

// The title music: 16 bars at 120 beats a minute (32 s), A minor, looping.
std::vector<double> titleMusic() {
  const double beat = 0.5;
  const int bars = 16;
  const size_t total = static_cast<size_t>(bars * 4 * beat * RATE);
  std::vector<double> out(total, 0.0);
  // Adds one note, wrapping its tail round to the start of the loop.
  auto note = [&](double start, double length, int midi, double level, int voice) {
    const double f = midiToHz(midi);
    const size_t first = static_cast<size_t>(start * RATE);
    const size_t count = static_cast<size_t>((length + 0.3) * RATE);
    for (size_t k = 0; k < count; ++k) {
      double t = static_cast<double>(k) / RATE;
      double release = t > length ? std::exp(-(t - length) / 0.06) : 1.0;
      double env = std::min(1.0, t / 0.008) * release;
      double s;
      switch (voice) {
        case 0:
          s = triangle(f * t) * std::exp(-t / 0.9);
          break;  // bass
        case 1:
          s = 0.5 * square(f * t) * std::exp(-t / 0.12);
          break;  // arpeggio
        default:
          s = (std::sin(2 * PI * f * t) + 0.3 * triangle(2 * f * t)) *
              (1 + 0.004 * std::sin(2 * PI * 6 * t));
          break;  // lead
      }
      out[(first + k) % total] += level * env * s;
    }
  };
  // Chords (root, third, fifth) per bar: Am F C G, Am F G E, then again.
  const int chords[8][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62},
                            {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};
  // Lead melody, two eighths per beat, 0 = rest; two phrases of 8 bars.
  const int melody[2][64] = {
      {76, 0, 74, 72, 74, 0, 72, 69, 72, 0, 69, 0, 65, 0,  0,  0, 67, 0,  69, 72, 74, 0,
       72, 0, 71, 0,  67, 0, 62, 0,  0,  0, 76, 0, 74, 72, 74, 0, 76, 79, 77, 0,  76, 0,
       72, 0, 69, 0,  71, 0, 72, 74, 71, 0, 68, 0, 64, 0,  0,  0, 0,  0,  0,  0},
      {69, 72, 76, 0,  74, 72, 74, 0,  72, 69, 65, 0, 69, 0,  0,  0, 67, 72, 76, 0, 79, 0,
       76, 0,  74, 71, 67, 0,  71, 0,  0,  0,  81, 0, 79, 76, 77, 0, 76, 72, 74, 0, 72, 71,
       72, 0,  74, 0,  76, 0,  74, 71, 68, 0,  71, 0, 69, 0,  0,  0, 0,  0,  0,  0}};
  for (int bar = 0; bar < bars; ++bar) {
    const int *chord = chords[bar % 8];
    const double t0 = bar * 4 * beat;
    for (int b = 0; b < 4; ++b) {
      note(t0 + b * beat, beat * 0.45, chord[0] - 12, 0.55, 0);
      note(t0 + b * beat + beat * 0.5, beat * 0.3, chord[0] - 12 + (b % 2 ? 7 : 12), 0.3, 0);
      for (int e = 0; e < 4; ++e) {
        note(t0 + b * beat + e * beat / 4, beat / 4 * 0.8, chord[(b + e) % 3] + 12, 0.12, 1);
      }
    }
    const int *phrase = melody[bar / 8];
    for (int e = 0; e < 8; ++e) {
      const int at = (bar % 8) * 8 + e;
      if (phrase[at] == 0) continue;
      int len = 1;  // a note holds through the rests that follow it, up to a half note
      while (at + len < 64 && len < 4 && phrase[at + len] == 0) ++len;
      note(t0 + e * beat / 2, len * beat / 2 * 0.9, phrase[at], 0.32, 2);
    }
  }
  return out;
}

}  // namespace

bool writeGameSounds(const std::string &dir) {
  bool ok = writeWav(dir + "/fire.wav", fadeOut(fire()));
  ok = writeWav(dir + "/explode2.wav", fadeOut(explode())) && ok;
  ok = writeWav(dir + "/game-over.wav", fadeOut(gameOver())) && ok;
  ok = writeWav(dir + "/tm_wetTissue.wav", fadeOut(wetTissue())) && ok;
  ok = writeWav(dir + "/hit.wav", fadeOut(hitPing())) && ok;
  ok = writeWav(dir + "/Tamsol_PA3_var.wav", titleMusic()) && ok;
  return ok;
}
