/*
 * Loads pictures by name into a map of shared textures, at once or through a loader thread. An
 * asynchronous request travels as a Job through queue_ to workerLoop(), which decodes it and posts
 * the pixels to the main queue; there finishAsync() caches the texture and complete() runs the
 * callback. The map and the request list have no lock and belong to the main thread, while mutex_
 * guards queue_, busy_ and stop_. Failed loads are cached as empty textures, so a name is not
 * tried again until it is removed or the picture scale calls for another variant.
 */
#include "stage/render/TextureCache.h"

#include "stage/base/EngineSlot.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "stage/base/MainQueue.h"
#include "stage/base/MainThread.h"
#include "stage/platform/storage/FileUtils.h"

namespace stage {

TextureCache& TextureCache::instance() { return engineService<TextureCache>("TextureCache (the texture cache)"); }

TextureCache::TextureCache() : lane_(MainQueue::instance().addLane()) {}

// The loader thread uses this object's members, so it must be joined before they are destroyed.
TextureCache::~TextureCache() { shutdown(); }

std::string TextureCache::sourceFor(const std::string& file, float& scale) const {
    scale = 1.f;
    if (file.empty()) return {};
    const FileUtils& files = FileUtils::instance();
    // The comparison is strict, so a scale of exactly 1.5 still loads the plain picture, and a
    // path starting with '/' has no variant looked up.
    if (pictureScale_ > LARGE_VARIANT_FROM && file.front() != '/') {
        const std::string large = std::string(LARGE_VARIANT_DIR) + file;
        if (files.isFileExist(large)) {
            scale = LARGE_VARIANT_SCALE;
            return files.fullPathForFilename(large);
        }
    }
    return files.fullPathForFilename(file);
}

void TextureCache::setPictureScale(float scale) {
    const bool large = pictureScale_ > LARGE_VARIANT_FROM;
    pictureScale_ = scale;
    // Only crossing the threshold matters: 1.4 to 1.6 goes on to reload, 1.6 to 2.5 returns here.
    if ((scale > LARGE_VARIANT_FROM) == large) return;
    for (auto& [file, texture] : textures_) {
        float variant = 1.f;
        const std::string full = sourceFor(file, variant);
        // A picture without a larger variant resolves to scale 1 on both sides of the threshold,
        // so it is normally kept without decoding.
        if (texture && texture->getContentScale() == variant) continue;
        texture = RefPtr<Texture2D>(Texture2D::createWithFile(file, full, variant));
    }
}

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    float scale = 1.f;
    const std::string full = sourceFor(file, scale);
    Texture2D* t = Texture2D::createWithFile(file, full, scale);
    textures_[file] = RefPtr<Texture2D>(t);
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& file) { textures_.erase(file); }

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::setCompletionsPerSecond(double perSecond) { MainQueue::instance().setRate(lane_, perSecond); }

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture2D*)> callback,
                                 LifetimeRef receiver) {
    STAGE_ASSERT_MAIN_THREAD();
    auto request = std::make_shared<Request>();
    request->file = file;
    request->receiver = std::move(receiver);
    request->callback = std::move(callback);
    // The list holds weak references only; the job and then the posted completion own the request.
    // Entries whose owner is gone are swept here, so the list does not grow with every load.
    requests_.erase(
        std::remove_if(requests_.begin(), requests_.end(), [](const std::weak_ptr<Request>& r) { return r.expired(); }),
        requests_.end());
    requests_.push_back(request);

    if (Texture2D* t = getTextureForKey(file)) {
        // Held until the completion has run, or until a cleared queue drops it.
        MainQueue::instance().post(lane_, [request, hold = RefPtr<Texture2D>(t)] { complete(*request, hold.get()); });
        return;
    }
    // Each request is its own job, so every request completes exactly once even when the same
    // file is asked for twice while it is being decoded.
    Job job;
    job.request = std::move(request);
    // Resolved here and not in the loader, because pictureScale_ is main-thread state without a
    // lock.
    job.fullPath = sourceFor(file, job.scale);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) {
        stop_ = false;
        worker_ = std::thread([this] { workerLoop(); });
    }
    queue_.push_back(std::move(job));
    wake_.notify_one();
}

size_t TextureCache::pendingCount() const {
    size_t n = 0;
    for (const std::weak_ptr<Request>& weak : requests_) {
        std::shared_ptr<Request> request = weak.lock();
        if (request && request->pending && request->receiver.alive()) ++n;
    }
    return n;
}

void TextureCache::complete(Request& request, Texture2D* texture) {
    if (!request.pending) return;
    // Cleared before the callback runs, so a callback that asks for pendingCount() does not find
    // its own request counted. Moving the callback out also frees what it captured once it
    // returns.
    request.pending = false;
    std::function<void(Texture2D*)> callback = std::move(request.callback);
    request.callback = nullptr;
    if (callback && request.receiver.alive()) callback(texture);
}

void TextureCache::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // A stop does not discard work: while jobs remain the loop goes on decoding, and the
            // thread ends only when the queue is empty.
            if (queue_.empty()) {  // stopping with nothing left
                lock.unlock();
                SDL_TLSCleanup();  // the decoder's per-thread error text
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            // Raised under the same lock as the pop; otherwise waitForPendingLoads() could see an
            // empty queue and nothing busy while this job is still being decoded.
            ++busy_;
        }
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        bool ok = decodeImageFile(job.fullPath, w, h, rgba);
        // The picture is made and cached when its turn in the lane comes, as a phone uploads it.
        MainQueue::instance().post(lane_, [this, request = std::move(job.request), w, h, ok, scale = job.scale,
                                           px = std::move(rgba)]() mutable {
            // Held: the callback may empty the cache.
            RefPtr<Texture2D> t(finishAsync(request->file, w, h, std::move(px), ok, scale));
            complete(*request, t.get());
        });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Lowered only after the post, so whoever waits on idle_ finds the completion already
            // in the main queue.
            --busy_;
            if (busy_ == 0 && queue_.empty()) idle_.notify_all();
        }
    }
}

Texture2D* TextureCache::finishAsync(const std::string& file, int w, int h, std::vector<uint8_t> rgba, bool ok,
                                     float scale) {
    // Two requests for one uncached file are both decoded; the second one's pixels are dropped
    // here and both callbacks get the same texture.
    if (Texture2D* t = getTextureForKey(file)) return t;  // loaded meanwhile: keep the first
    Texture2D* t = ok ? Texture2D::createWithRGBA(w, h, std::move(rgba), file, scale) : Texture2D::createEmpty(file);
    textures_[file] = RefPtr<Texture2D>(t);
    return t;
}

void TextureCache::waitForPendingLoads() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0 && queue_.empty(); });
}

void TextureCache::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        wake_.notify_all();
    }
    // Joined without holding mutex_, which the loader needs to finish the remaining jobs. The call
    // therefore lasts until all queued pictures are decoded.
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
}

}  // namespace stage
