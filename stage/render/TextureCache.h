#pragma once
// Pictures by file name, decoded once and shared. Synchronous loads decode on the calling thread;
// asynchronous loads decode on one loader thread and complete on the main thread (through
// MainQueue), exactly once per request, for missing and broken files too (with the empty texture).
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stage/render/Texture2D.h"

namespace stage {

class TextureCache {
public:
    static TextureCache& getInstance();

    // Cached by the name as given. Never null: a missing or undecodable file gives a cached empty
    // texture.
    Texture2D* addImage(const std::string& file);
    // The callback runs on the main thread (MainQueue::runPending) with the cached texture.
    // A file already cached completes in the next run of the main queue.
    void addImageAsync(const std::string& file, std::function<void(Texture2D*)> callback);
    Texture2D* getTextureForKey(const std::string& file) const;  // null when not loaded
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t textureCount() const { return textures_.size(); }

    // Blocks until the loader thread has decoded every request made so far and posted its
    // completion to the main queue (the completions still run in MainQueue::runPending).
    void waitForPendingLoads();
    // Stops and joins the loader thread (it starts again on the next async request).
    void shutdown();

    ~TextureCache();

private:
    TextureCache() = default;
    struct Job {
        std::string file;  // cache key
        std::string fullPath;
        std::function<void(Texture2D*)> callback;
    };
    void workerLoop();
    Texture2D* finishAsync(const std::string& file, int w, int h, std::vector<uint8_t> rgba, bool ok);

    std::map<std::string, Texture2D*> textures_;  // retained; main thread only

    // Shared with the loader thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    size_t busy_ = 0;  // requests taken by the worker and not yet posted
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace stage
