// tavrini-mkclick: synthesises the keyboard's key click as a small WAV file
// (16-bit mono PCM, 44.1 kHz), so that no recorded sound has to be shipped.
//
//   tavrini-mkclick OUTPUT.wav
//
// The click is a short tick: a burst of noise through a resonant band-pass
// (the "tick" of a key top) over a damped low tone (the "body"), both dying
// away within about 25 ms. The noise comes from a fixed seed, so every build
// writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kLength = 0.030;  // seconds; silent well before the end

std::vector<std::int16_t> synthesise() {
  const int count = static_cast<int>(kLength * kSampleRate);
  std::vector<std::int16_t> samples(count);
  // Two-pole resonator around 3.2 kHz for the tick.
  const double centre = 3200, bandwidth = 900;
  const double r = std::exp(-std::numbers::pi * bandwidth / kSampleRate);
  const double a1 = 2 * r * std::cos(2 * std::numbers::pi * centre / kSampleRate), a2 = -r * r;
  double y1 = 0, y2 = 0;
  std::uint32_t state = 0x2545F491u;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const double noise = static_cast<double>(state) / 4294967295.0 * 2 - 1;
    const double y = (1 - r) * noise * std::exp(-t / 0.0018) + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    const double body = 0.35 * std::sin(2 * std::numbers::pi * 1100 * t) * std::exp(-t / 0.0035);
    // A 0.3 ms rise and a 3 ms fall keep both ends from stepping out of or
    // into silence.
    const double rise = std::min(1.0, t / 0.0003), fall = std::min(1.0, (kLength - t) / 0.003);
    const double value = std::clamp(rise * fall * (3.2 * y + body), -1.0, 1.0) * 0.6;
    samples[i] = static_cast<std::int16_t>(std::lround(value * 32767));
  }
  return samples;
}

void put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavrini-mkclick OUTPUT.wav\n");
    return 2;
  }
  const std::vector<std::int16_t> samples = synthesise();
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write("RIFF", 4);
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);  // size of the format chunk
  put16(out, 1);   // PCM
  put16(out, 1);   // mono
  put32(out, kSampleRate);
  put32(out, kSampleRate * 2);  // bytes a second
  put16(out, 2);                // bytes a frame
  put16(out, 16);               // bits a sample
  out.write("data", 4);
  put32(out, dataBytes);
  for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
  out.close();
  if (!out) {
    std::fprintf(stderr, "tavrini-mkclick: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
