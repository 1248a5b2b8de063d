/*
 * Synthesises short effects and a looping tune as sample buffers, writes them as WAV files, and
 * separately test-loads the encoded MP3s through SDL_mixer. A generator allocates a silent buffer,
 * mixes voices into it as functions of time, then scales the peak, so the voices' own amplitudes
 * matter only relative to each other. The effects also get end fades before that scaling, while
 * the music folds its note tails round to the start instead. Noise starts from a fixed seed, so
 * repeated runs draw the same sequence.
 */
#include "tools/assetgen/Sounds.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace assetgen {

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Noise {  // deterministic white noise in -1..1
    uint32_t state = 0x12345678u;
    double next() {
        // Relies on unsigned 32-bit wraparound. The top 24 bits of the state become a fraction
        // from 0 up to, but not including, 1, which is then stretched to -1..1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

using Buffer = std::vector<double>;

Buffer make(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0); }

// Equal temperament around note 69 at 440 Hz: 12 notes up doubles the frequency, so 81 gives 880
// Hz.
double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds a voice starting at `start` seconds; `wrap` folds samples past the end back to the
// beginning, which is how the music loops without a seam.
void addVoice(Buffer& b, double start, double length, const std::function<double(double)>& voice, bool wrap = false) {
    size_t n = b.size();
    size_t s0 = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count; ++i) {
        size_t idx = s0 + i;
        if (idx >= n) {
            if (!wrap) break;
            // The last pad of the menu music starts at 6 s and runs 2.6 s, so its final 0.6 s is
            // added onto the opening of the buffer.
            idx %= n;
        }
        // Adds rather than assigns, so overlapping voices mix. The voice receives time since its
        // own start, not the position in the buffer.
        b[idx] += voice(double(i) / kRate);
    }
}

// A short fade at both ends keeps every effect free of clicks.
void edges(Buffer& b, double fadeIn, double fadeOut) {
    size_t in = static_cast<size_t>(fadeIn * kRate), out = static_cast<size_t>(fadeOut * kRate);
    // The first factor is 0, so the buffer begins at exact silence; the loop below does the same
    // from the other end. A fade of zero samples skips its loop and so does not divide by zero.
    for (size_t i = 0; i < in && i < b.size(); ++i) b[i] *= double(i) / in;
    for (size_t i = 0; i < out && i < b.size(); ++i) b[b.size() - 1 - i] *= double(i) / out;
}

void normalise(Buffer& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::fabs(v));
    // An all-silent buffer is left as it is, since dividing by its zero peak would turn the
    // samples into NaN.
    if (m > 0)
        for (double& v : b) v = v / m * peak;
}

bool writeWav(const std::string& path, const Buffer& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Writes bytes lowest first by shifting, as WAV requires, so the output does not depend on the
    // host's byte order.
    auto u32 = [&](uint32_t v) {
        unsigned char c[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(c, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char c[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(c, 1, 2, f);
    };
    uint32_t data = static_cast<uint32_t>(b.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk header make 36, plus the samples.
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    // Format 1 is plain PCM, followed by one channel. With 2 bytes a sample, the byte rate below
    // is twice the sample rate and the block size is 2.
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (double v : b) {
        // Clamping keeps the scaled value within 16 bits; -1.0 becomes -32767, whose two's
        // complement bits survive the cast to unsigned.
        double c = std::max(-1.0, std::min(1.0, v));
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0))));
    }
    return std::fclose(f) == 0;
}

Buffer click() {
    Buffer b = make(0.07);
    Noise nz;
    // The noise dies away within a few milliseconds and gives the attack, while the two tones ring
    // slightly longer. `nz` is captured by reference so that its state advances from sample to
    // sample.
    addVoice(b, 0, 0.07, [&](double t) {
        return 0.6 * std::sin(2 * kPi * 1500 * t) * std::exp(-t / 0.012) +
               0.35 * std::sin(2 * kPi * 720 * t) * std::exp(-t / 0.02) + 0.3 * nz.next() * std::exp(-t / 0.003);
    });
    edges(b, 0.0005, 0.01);
    normalise(b, 0.7);
    return b;
}

Buffer clockTick() {
    Buffer b = make(0.5);
    Noise nz;
    // Two ticks, 2100 Hz at 0 s and 1400 Hz at 0.25 s. The half-second buffer leaves silence after
    // the second, so back-to-back playback keeps the ticks 0.25 s apart.
    for (int k = 0; k < 2; ++k) {
        double f = k ? 1400 : 2100;
        addVoice(b, k * 0.25, 0.12, [&](double t) {
            return 0.6 * std::sin(2 * kPi * f * t) * std::exp(-t / 0.014) + 0.25 * nz.next() * std::exp(-t / 0.004);
        });
    }
    edges(b, 0.0005, 0.02);
    normalise(b, 0.6);
    return b;
}

Buffer blip() {
    Buffer b = make(0.13);
    addVoice(b, 0, 0.13, [&](double t) {
        double f0 = 600, f1 = 1250, T = 0.13;
        // The phase is the integral of a frequency rising linearly from f0 to f1. Multiplying the
        // momentary frequency by t instead would overshoot, ending at 1900 Hz rather than 1250.
        double phase = 2 * kPi * (f0 * t + (f1 - f0) * t * t / (2 * T));
        double env = std::min(1.0, t / 0.005) * std::exp(-t / 0.05);
        return env * (std::sin(phase) + 0.2 * std::sin(2 * phase));
    });
    edges(b, 0.001, 0.02);
    normalise(b, 0.6);
    return b;
}

// Weights of 1/n follow the Fourier series of a square wave; stopping at the seventh harmonic
// keeps the edges rounded. The sum can exceed 1, which callers settle by normalising.
double buzzWave(double phase) {  // a soft square: odd harmonics 1, 3, 5, 7
    return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7;
}

Buffer buzz() {
    Buffer b = make(0.3);
    addVoice(b, 0, 0.3, [&](double t) {
        double f = 170 - 30 * t;
        // Rises over 10 ms, holds, then falls linearly over the last 60 ms: at 0.27 s the gain is
        // one half.
        double env = std::min(1.0, t / 0.01) * (t > 0.24 ? std::max(0.0, 1 - (t - 0.24) / 0.06) : 1.0);
        return env * buzzWave(2 * kPi * f * t);
    });
    edges(b, 0.002, 0.01);
    normalise(b, 0.55);
    return b;
}

Buffer doubleBuzz() {
    Buffer b = make(0.42);
    const double freqs[2] = {190, 140};
    for (int k = 0; k < 2; ++k) {
        // The bursts cover 0 to 0.13 s and 0.19 to 0.32 s, so a 60 ms gap separates the higher
        // buzz from the lower one.
        addVoice(b, k * 0.19, 0.13, [&](double t) {
            double env = std::min(1.0, t / 0.008) * (t > 0.1 ? std::max(0.0, 1 - (t - 0.1) / 0.03) : 1.0);
            return env * buzzWave(2 * kPi * freqs[k] * t);
        });
    }
    edges(b, 0.002, 0.02);
    normalise(b, 0.55);
    return b;
}

// `decay` is the time in seconds for the fundamental to drop to about 37%. The overtones carry an
// extra decay on top of the shared envelope, so they fade three and four times as fast and the
// tone mellows as it rings.
double bell(double f, double t, double decay) {
    double env = std::min(1.0, t / 0.003) * std::exp(-t / decay);
    return env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / (decay / 2)) +
                  0.12 * std::sin(2 * kPi * 3.01 * f * t) * std::exp(-t / (decay / 3)));
}

Buffer chime() {
    Buffer b = make(0.9);
    const int notes[3] = {84, 88, 91};  // C6 E6 G6
    for (int k = 0; k < 3; ++k) {
        double f = midiHz(notes[k]);
        // Shortening each note by its own delay makes all three end with the buffer at 0.9 s.
        addVoice(b, k * 0.08, 0.9 - k * 0.08, [=](double t) { return bell(f, t, 0.22); });
    }
    edges(b, 0.001, 0.08);
    normalise(b, 0.65);
    return b;
}

// Four bars of C, Am, F, G at 120 beats a minute (8 s): a soft pad, a plucked bass and a
// pentatonic melody. Every note is folded around the end so the loop has no seam.
Buffer menuMusic() {
    const double beat = 0.5, bar = 4 * beat;
    Buffer b = make(4 * bar);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int roots[4] = {48, 45, 41, 43};
    const int melody[32] = {76, -1, 79, 81, 79, -1, 76, 74, 72, -1, 76, 74, 72, -1, 69, -1,
                            72, -1, 77, 76, 74, -1, 72, 69, 71, -1, 74, 79, 74, -1, 71, 74};
    for (int c = 0; c < 4; ++c) {
        double start = c * bar;
        for (int v = 0; v < 3; ++v) {
            double f = midiHz(chords[c][v]);
            addVoice(
                b, start, bar + 0.6,
                [=](double t) {
                    // The 0.6 s release runs past the bar and overlaps the next chord's 0.35 s
                    // rise, so the harmony crossfades.
                    double env = std::min(1.0, t / 0.35) * (t > bar ? std::max(0.0, 1 - (t - bar) / 0.6) : 1.0);
                    // The second sine is 0.3% sharp, which makes a slow beat against the first:
                    // about 0.8 Hz at middle C.
                    double s = std::sin(2 * kPi * f * t) + 0.5 * std::sin(2 * kPi * f * 1.003 * t) +
                               0.15 * std::sin(2 * kPi * 2 * f * t);
                    return 0.055 * env * s;
                },
                true);
        }
        for (int k = 0; k < 2; ++k) {
            double f = midiHz(roots[c]);
            addVoice(
                b, start + k * 2 * beat, 0.9,
                [=](double t) {
                    double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.28);
                    return 0.28 * env * (std::sin(2 * kPi * f * t) + 0.35 * std::sin(4 * kPi * f * t));
                },
                true);
        }
    }
    // The 32 steps last a quarter second each and fill the 8 s exactly; -1 marks a rest. Changing
    // the tempo or step count must keep that total equal to the buffer length.
    for (int i = 0; i < 32; ++i) {
        if (melody[i] < 0) continue;
        double f = midiHz(melody[i]);
        addVoice(
            b, i * beat / 2, 0.8, [=](double t) { return 0.2 * bell(f, t, 0.3); }, true);
    }
    // Rounds off loud peaks where voices coincide, with an input of 1 still mapping to 1. No end
    // fades follow, because they would put a dip in the loop at the seam.
    for (double& v : b) v = std::tanh(v * 1.2) / std::tanh(1.2);
    normalise(b, 0.6);
    return b;
}

}  // namespace

std::vector<std::string> makeSoundSources(const std::string& dir) {
    struct Item {
        const char* stem;
        Buffer (*make)();
    };
    // A new effect needs an entry here and its stem in the list in checkSounds, which is kept
    // separately.
    const Item items[] = {{"ef_btn", click},          {"ef_clock", clockTick},   {"ef_gamebtn", blip},
                          {"ef_wrong", buzz},         {"ef_wrong2", doubleBuzz}, {"ef_right", chime},
                          {"bgmusic_menu", menuMusic}};
    std::vector<std::string> stems;
    for (auto& it : items) {
        if (!writeWav(dir + "/" + it.stem + ".wav", it.make())) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s.wav\n", dir.c_str(), it.stem);
            // WAVs written before the failure stay on disk; the empty result is what tells the
            // caller. The directory must already exist, as fopen does not create it.
            return {};
        }
        stems.push_back(it.stem);
    }
    return stems;
}

bool checkSounds(const std::string& dir) {
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "assetgen: SDL audio: %s\n", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    // The mixer has to be open before loading, because Mix_LoadWAV converts samples to the
    // device's format.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "assetgen: Mix_OpenAudio: %s\n", Mix_GetError());
        SDL_Quit();
        return false;
    }
    bool ok = true;
    const char* effects[] = {"ef_btn", "ef_clock", "ef_gamebtn", "ef_wrong", "ef_wrong2", "ef_right"};
    for (const char* e : effects) {
        std::string path = dir + "/" + e + ".mp3";
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            std::fprintf(stderr, "  %s: Mix_LoadWAV failed: %s\n", path.c_str(), Mix_GetError());
            ok = false;
            // Carries on after a failure so that one run reports every effect that does not load.
            continue;
        }
        // For 44100 Hz 16-bit stereo the integer divisor is 176 bytes a millisecond, so 88200
        // bytes, half a second, prints as 501 ms.
        std::printf("  %-14s effect, %u ms\n", e, chunk->alen / (44100u * 2u * 2u / 1000u));
        Mix_FreeChunk(chunk);
    }
    std::string music = dir + "/bgmusic_menu.mp3";
    if (Mix_Music* m = Mix_LoadMUS(music.c_str())) {
        std::printf("  %-14s music, %.2f s\n", "bgmusic_menu", Mix_MusicDuration(m));
        Mix_FreeMusic(m);
    } else {
        std::fprintf(stderr, "  %s: Mix_LoadMUS failed: %s\n", music.c_str(), Mix_GetError());
        ok = false;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    return ok;
}

}  // namespace assetgen
