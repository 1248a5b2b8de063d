#pragma once
// One whole pass of the scrolling banner as the stored settings show it (its text, way, font size,
// speed, colours and LED looks), kept as an animated WebP picture: the screen is built off screen
// at the window's size with its option panel hidden, each frame of the pass drawn at 25 frames a
// second, scaled down to at most 480 pixels high, and encoded (libwebp's animation encoder, lossy,
// which joins a frame equal to the one before into it: a dot-matrix banner stands still between
// its jumps).
//
// The file is written under a temporary name beside it, every write checked, and renamed to its
// name only once whole: a failure (an unwritable folder, a full disk) leaves no file behind.
// Frames can be made a few at a time (step()), so that a screen can show its progress between
// them. Main thread only.
#include <functional>
#include <memory>
#include <string>

class BannerRecording {
public:
    static constexpr int kMaxHeight = 480;
    static constexpr int kFramesPerSecond = 25;

    BannerRecording();
    ~BannerRecording();
    BannerRecording(const BannerRecording&) = delete;
    BannerRecording& operator=(const BannerRecording&) = delete;

    // Prepares a recording into `path`. False (with the reason) when the screen or the encoder
    // cannot be made.
    bool begin(const std::string& path, std::string& error);
    // Draws and encodes up to `frames` more frames of the pass. False (with the reason) on failure.
    bool step(int frames, std::string& error);
    bool framesDone() const;
    int done() const;
    int total() const;
    // The picture's size and the pass's length.
    int width() const;
    int height() const;
    double seconds() const;
    // Writes the file (temporary name, checked writes, rename). False (with the reason) when it
    // could not be written; nothing is then left at `path` or under the temporary name.
    bool finish(std::string& error);

    // All of it at once: begin, every frame (progress told after each batch), finish.
    static bool record(const std::string& path, const std::function<void(int done, int total)>& progress,
                       std::string& error);
    // Where the option panel's recordings go: the data folder's "exports/" (made when missing).
    static std::string exportsFolder();

private:
    struct Work;
    std::unique_ptr<Work> work_;
};
