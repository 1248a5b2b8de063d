#pragma once
// Pictures by file name, decoded once and shared. Synchronous loads decode on the calling thread;
// asynchronous loads decode on one loader thread and complete on the main thread (through a lane
// of the MainQueue), exactly once per request unless its receiver is gone, for missing and
// broken files too (with the empty texture).
//
// Larger variants: a picture may also exist at three times its size under "3x/" in the assets
// ("3x/menubg.png" beside "menubg.png"). When the window shows pictures enlarged by more than
// LARGE_VARIANT_FROM (setPictureScale), a bare name loads that variant where it exists; its
// texture reports the design size (content scale 3), so layout is the same either way.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stage/base/Lifetime.h"
#include "stage/base/MainQueue.h"
#include "stage/base/RefPtr.h"
#include "stage/render/Texture2D.h"

namespace stage {

class Engine;

class TextureCache {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static TextureCache& instance();

    // Cached by the name as given. Never null: a missing or undecodable file gives a cached empty
    // texture.
    Texture2D* addImage(const std::string& file);
    // The callback runs on the main thread (MainQueue::runPending) with the cached texture, unless
    // its receiver is gone by then (the picture is still decoded and cached). A file already
    // cached completes in the next run of the main queue. Main thread.
    void addImageAsync(const std::string& file, std::function<void(Texture2D*)> callback, LifetimeRef receiver = {});
    // How many asynchronous requests wait for their completion (those of receivers that are gone
    // do not).
    size_t pendingCount() const;
    Texture2D* getTextureForKey(const std::string& file) const;  // null when not loaded

    // How much the window enlarges pictures (window size / the size they were drawn for). Applies
    // to pictures loaded afterwards; when it moves across LARGE_VARIANT_FROM (a window made much
    // larger or smaller), every cached picture that has the other variant is decoded again at it
    // and takes the old one's place in the cache (what already holds the old texture keeps it).
    void setPictureScale(float scale);
    float getPictureScale() const { return pictureScale_; }
    static constexpr float LARGE_VARIANT_FROM = 1.5f;
    static constexpr float LARGE_VARIANT_SCALE = 3.f;
    static constexpr const char* LARGE_VARIANT_DIR = "3x/";
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t textureCount() const { return textures_.size(); }

    // At most this many asynchronous completions a second of frame time (a rate of the cache's
    // lane of the main queue), so that pictures arrive over the same time whatever the frame
    // rate; the rest wait for the following frames in the order they finished; 0 means no limit.
    // A phone uploads each decoded picture to the GPU when it completes: a host spreads that work
    // over frames this way.
    void setCompletionsPerSecond(double perSecond);

    // Blocks until the loader thread has decoded every request made so far and posted its
    // completion to the main queue (the completions still run in MainQueue::runPending).
    void waitForPendingLoads();
    // Stops and joins the loader thread (it starts again on the next async request).
    void shutdown();

    ~TextureCache();

private:
    TextureCache();
    // One asynchronous request, from addImageAsync to its completion. Made, read and cancelled
    // on the main thread; the loader thread only passes it on.
    struct Request {
        std::string file;  // cache key
        LifetimeRef receiver;
        std::function<void(Texture2D*)> callback;
        bool pending = true;  // neither completed nor cancelled
    };
    struct Job {
        std::shared_ptr<Request> request;
        std::string fullPath;
        float scale = 1.f;
    };
    void workerLoop();
    // Main thread: runs the request's callback unless it was cancelled.
    static void complete(Request& request, Texture2D* texture);
    Texture2D* finishAsync(const std::string& file, int w, int h, std::vector<uint8_t> rgba, bool ok, float scale);
    // The file to decode for a name, and its pixels per unit.
    std::string sourceFor(const std::string& file, float& scale) const;
    float pictureScale_ = 1.f;

    // Main thread only.
    std::map<std::string, RefPtr<Texture2D>> textures_;
    // The requests not yet completed; a request dropped with a cleared main queue expires.
    std::vector<std::weak_ptr<Request>> requests_;
    MainQueue::Lane lane_;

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
