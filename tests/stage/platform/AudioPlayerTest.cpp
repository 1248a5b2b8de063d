/*
 * Runs the audio player against a driver that cannot open and against SDL's dummy driver, and
 * checks return values, remembered state, cache counts and reported events. The player picks its
 * backend from SDL_AUDIODRIVER at its first sound call and keeps it until end(). The shared
 * fixture therefore sets the variable and calls end() before a test makes any sound, and undoes
 * both afterwards. It also writes the sound files and collects the player's reports, which the
 * field checks read by position.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/audio/AudioPlayer.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/system/Observer.h"

namespace fs = std::filesystem;
using stage::AudioPlayer;
using stage::FileUtils;
using stage::ValueFields;

namespace {

// A mono 16-bit PCM WAV file with a sine tone.
void writeWav(const std::string& path, double seconds) {
    const uint32_t rate = 22050;
    // The fraction is dropped: 0.1 seconds gives 2205 samples, which is 4410 bytes of data.
    const uint32_t samples = static_cast<uint32_t>(rate * seconds);
    std::vector<int16_t> pcm(samples);
    // A step of 0.0628 radians repeats about every 100 samples, a tone near 220 Hz at this rate.
    // The peak of 8000 stays well inside the 16-bit range.
    for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.0628));
    std::ofstream out(path, std::ios::binary);
    // Numbers are written in the machine's own byte order, which is the order WAV expects on a
    // little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = samples * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte tag and length, so it is the 44-byte header minus 8,
    // plus the data: 4446 for the 0.1 second tone.
    u32(36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    // The format block is 16 bytes long: PCM, one channel, sample rate, bytes per second, bytes
    // per frame and bits per sample, in this fixed order. With one 16-bit channel a frame takes 2
    // bytes, hence rate * 2.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), dataBytes);
}

// One observed event. It holds its own copies, so it can be examined after the observer call has
// returned.
struct Report {
    std::string event;
    ValueFields fields;
};

// Points the assets at a temp dir with a short tone, a longer tone and a file that is no sound,
// selects an SDL audio driver, and records what the engine reports.
class AudioFixture : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    // Called from the SetUp of each derived fixture, which differ only in the driver they name.
    void setUpWithDriver(const char* driver) {
        char tmpl[] = "/tmp/stage-audio-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        writeWav(dir_ + "/ef_btn.wav", 0.1);
        writeWav(dir_ + "/tune.wav", 0.3);
        std::ofstream(dir_ + "/not_sound.mp3") << "this is not audio data";
        savedAssets_ = FileUtils::instance().getAssetsPath();
        FileUtils::instance().setAssetsPath(dir_);
        // The flag records that the variable was set at all, so TearDown can tell restoring a
        // value from removing the variable.
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) savedDriver_ = d, hadDriver_ = true;
        setenv("SDL_AUDIODRIVER", driver, 1);
        // A player left running would keep its old backend and ignore the new driver name.
        AudioPlayer::end();
        stage::ServiceObserver::set([this](const std::string& e, const ValueFields& f) { reports_.push_back({e, f}); });
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it is removed before anything else is
        // taken down.
        stage::ServiceObserver::set(nullptr);
        // Stops the player while the sound files and the chosen driver are still in place.
        AudioPlayer::end();
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        FileUtils::instance().setAssetsPath(savedAssets_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Polls every 10 ms and returns as soon as the condition holds; 3000 allows 300 sleeps. The
    // check after the loop covers a change during the last sleep.
    template <class Pred>
    static bool waitFor(Pred pred, int ms) {
        for (int i = 0; i < ms / 10; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return pred();
    }
    std::string dir_, savedAssets_, savedDriver_;
    bool hadDriver_ = false;
    std::vector<Report> reports_;
};

class AudioPlayerNoDevice : public AudioFixture {
protected:
    // SDL has no driver of this name, so opening a device fails on any machine.
    void SetUp() override { setUpWithDriver("no-such-audio-driver"); }
};

TEST_F(AudioPlayerNoDevice, CallsSucceedAndStateIsKept) {
    auto& audio = AudioPlayer::instance();
    audio.preloadEffect("ef_btn.wav");
    unsigned a = audio.playEffect("ef_btn.wav");
    // A second play of the same file gets its own id but shares the cached sound, which is why the
    // count further down is still 1.
    unsigned b = audio.playEffect("ef_btn.wav", true, 1.5f, -0.5f, 0.25f);
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio.playEffect("missing.wav"), 0u);
    EXPECT_EQ(audio.cachedEffectCount(), 1u);          // loads are accounted for without a device too
    EXPECT_NE(audio.playEffect("not_sound.mp3"), 0u);  // nothing decodes without a device
    EXPECT_EQ(audio.cachedEffectCount(), 2u);
    audio.stopAllEffects();

    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("tune.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Music was stopped just before, so this shows that a missing file does not switch the playing
    // state on.
    audio.playBackgroundMusic("missing.mp3");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    audio.setBackgroundMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.4f);
    // Volumes are limited to the range 0 to 1: 3.0 is kept as 1.0, and -1.0 below as 0.0.
    audio.setBackgroundMusicVolume(3.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    audio.setBackgroundMusicVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
    audio.playEffect(nullptr);  // nothing to play, nothing fails
    audio.playBackgroundMusic(nullptr);
}

// The backend is chosen when the engine starts and kept until end(): a device that could open
// later is only used after the next start.
TEST_F(AudioPlayerNoDevice, TheBackendIsChosenOnceUntilTheEngineEnds) {
    auto& audio = AudioPlayer::instance();
    EXPECT_FALSE(audio.hasDevice());  // not started
    audio.preloadEffect("ef_btn.wav");
    EXPECT_FALSE(audio.hasDevice());
    // The variable now names a driver that would open, but the preload above has already started
    // the player, so the next play must not pick it up.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio.playEffect("ef_btn.wav");
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(audio.cachedEffectCount(), 1u);
    AudioPlayer::end();
    // Ending the player also empties its cache, so the preload below loads the file again.
    EXPECT_EQ(audio.cachedEffectCount(), 0u);
    audio.preloadEffect("ef_btn.wav");
    EXPECT_TRUE(audio.hasDevice()) << Mix_GetError();
    EXPECT_EQ(audio.cachedEffectCount(), 1u);
}

TEST_F(AudioPlayerNoDevice, EveryCallButPreloadIsReportedWithItsFields) {
    auto& audio = AudioPlayer::instance();
    audio.preloadEffect("ef_btn.wav");
    audio.playEffect("ef_btn.wav");
    audio.playEffect("missing.wav", true, 2.0f, 0.5f, 0.75f);
    audio.playBackgroundMusic("tune.wav", true);
    audio.setBackgroundMusicVolume(0.5f);
    audio.stopBackgroundMusic(true);

    // Six calls were made and the preload is silent, which leaves five reports: two sounds, then
    // three for the music.
    ASSERT_EQ(reports_.size(), 5u);
    auto names = [](const ValueFields& f) {
        std::vector<std::string> n;
        for (auto& p : f) n.push_back(p.first);
        return n;
    };
    const std::vector<std::string> soundFields{"file", "loop", "pitch", "pan", "gain"};
    const std::vector<std::string> musicFields{"action", "file", "value"};
    EXPECT_EQ(reports_[0].event, "sound");
    EXPECT_EQ(names(reports_[0].fields), soundFields);
    EXPECT_EQ(reports_[0].fields[0].second.asString(), "ef_btn.wav");
    EXPECT_FALSE(reports_[0].fields[1].second.asBool());
    // The first play passed only a file name, so these are the defaults: no loop, pitch 1, pan 0
    // and gain 1.
    EXPECT_DOUBLE_EQ(reports_[0].fields[2].second.asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(reports_[0].fields[3].second.asDouble(), 0.0);
    EXPECT_DOUBLE_EQ(reports_[0].fields[4].second.asDouble(), 1.0);
    EXPECT_EQ(reports_[1].fields[0].second.asString(), "missing.wav");  // reported even when missing
    EXPECT_TRUE(reports_[1].fields[1].second.asBool());
    EXPECT_DOUBLE_EQ(reports_[1].fields[2].second.asDouble(), 2.0);
    EXPECT_DOUBLE_EQ(reports_[1].fields[3].second.asDouble(), 0.5);
    EXPECT_DOUBLE_EQ(reports_[1].fields[4].second.asDouble(), 0.75);

    struct Expect {
        const char* action;
        const char* file;
    };
    // Only the play call names a file; the volume and stop reports must carry the name of the
    // music that is current at that moment.
    const Expect music[] = {{"play", "tune.wav"}, {"volume", "tune.wav"}, {"stop", "tune.wav"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Report& r = reports_[2 + i];
        EXPECT_EQ(r.event, "music");
        ASSERT_EQ(names(r.fields), musicFields);
        EXPECT_EQ(r.fields[0].second.asString(), music[i].action);
        EXPECT_EQ(r.fields[1].second.asString(), music[i].file);
    }
    // The type of "value" depends on the action: a flag for play and stop, a number for volume.
    EXPECT_TRUE(reports_[2].fields[2].second.asBool());              // loop
    EXPECT_DOUBLE_EQ(reports_[3].fields[2].second.asDouble(), 0.5);  // volume
    EXPECT_TRUE(reports_[4].fields[2].second.asBool());              // releaseData
}

// SDL's dummy driver opens a device that plays into nothing, in real time, on SDL's own thread.
class AudioPlayerThreaded : public AudioFixture {
protected:
    void SetUp() override { setUpWithDriver("dummy"); }
};

TEST_F(AudioPlayerThreaded, EffectsPlayOnTheDeviceAndStop) {
    auto& audio = AudioPlayer::instance();
    audio.preloadEffect("ef_btn.wav");
    ASSERT_TRUE(audio.hasDevice()) << Mix_GetError();
    EXPECT_EQ(audio.cachedEffectCount(), 1u);
    audio.preloadEffect("not_sound.mp3");  // cannot be decoded: not cached, nothing fails
    EXPECT_EQ(audio.cachedEffectCount(), 1u);
    // With a device the file is really decoded, so a bad one gives 0 here, whereas without a
    // device the same call returns an id.
    EXPECT_EQ(audio.playEffect("not_sound.mp3"), 0u);

    EXPECT_NE(audio.playEffect("ef_btn.wav", true, 1.0f, 1.0f, 0.5f), 0u);
    // Mix_Playing(-1) counts the busy channels of the mixer itself, so this checks the real output
    // and not just the player's own record.
    EXPECT_EQ(Mix_Playing(-1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // longer than the sound: it loops
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);

    EXPECT_NE(audio.playEffect("ef_btn.wav"), 0u);
    EXPECT_TRUE(waitFor([] { return Mix_Playing(-1) == 0; }, 3000));  // a single play ends
    // The sound stays cached after it has finished, ready for the next play.
    EXPECT_EQ(audio.cachedEffectCount(), 1u);
}

TEST_F(AudioPlayerThreaded, MusicEndsUnlessLoopedAndVolumeReachesMixer) {
    auto& audio = AudioPlayer::instance();
    // Set before any music plays: the player has to remember the level and hand it to the mixer.
    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("tune.wav", false);
    ASSERT_TRUE(audio.hasDevice());
    // The argument -1 only queries the level. Half of the mixer's maximum of 128 is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The tune lasts 0.3 seconds, so the limit of 3 seconds leaves ample room on a slow machine.
    EXPECT_TRUE(waitFor([&] { return !audio.isBackgroundMusicPlaying(); }, 3000));

    audio.playBackgroundMusic("tune.wav", true);
    // Twice the length of the tune, so music that did not loop would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Asks the mixer directly, to show that the sound has stopped and not only the player's flag.
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    audio.playBackgroundMusic("not_sound.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

}  // namespace
