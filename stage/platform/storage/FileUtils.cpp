#include "stage/platform/storage/FileUtils.h"

#include "stage/base/EngineSlot.h"

#include <SDL_rwops.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "stage/platform/storage/assets/dir/DirAssetSource.h"
#include "stage/platform/storage/assets/zip/ZipAssetSource.h"

namespace stage {

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

void makeDirs(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // failure shows up later as unwritable files
}

// Where files go when the host never chose a writable directory: the user's data directory.
std::string defaultWritable() {
    // A variable set to an empty text counts as unset; otherwise the result would be the relative
    // path "stage/".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return withSlash(xdg) + "stage/";
    if (const char* home = std::getenv("HOME"); home && *home) return withSlash(home) + ".local/share/stage/";
    return "/tmp/stage/";
}

// An SDL stream over bytes it owns.
struct OwnedBytes {
    std::vector<unsigned char> data;
    size_t pos = 0;
};

OwnedBytes* bytesOf(SDL_RWops* rw) { return static_cast<OwnedBytes*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL bytesSize(SDL_RWops* rw) { return Sint64(bytesOf(rw)->data.size()); }

Sint64 SDLCALL bytesSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    OwnedBytes* b = bytesOf(rw);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(b->pos) : Sint64(b->data.size());
    Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start");
    // A seek past the end stops at the end: with 10 bytes, 5 forward from 8 gives 10. This keeps
    // pos within the data, which the subtraction in bytesRead needs to avoid wrapping.
    b->pos = size_t(std::min<Sint64>(to, Sint64(b->data.size())));
    return Sint64(b->pos);
}

size_t SDLCALL bytesRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    OwnedBytes* b = bytesOf(rw);
    if (size == 0) return 0;
    // Only whole objects are read: with 10 bytes left, size 4 and count 5, 10 / 4 allows 2
    // objects, so 8 bytes are copied and 2 stay unread. Dividing also avoids an overflow of size *
    // count.
    size_t objects = std::min(count, (b->data.size() - b->pos) / size);
    if (objects) std::memcpy(out, b->data.data() + b->pos, objects * size);
    b->pos += objects * size;
    return objects;
}

size_t SDLCALL bytesWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("an asset is read-only");
    return 0;
}

// Frees both the bytes and the stream, so rw must not be used once it is closed.
int SDLCALL bytesClose(SDL_RWops* rw) {
    delete bytesOf(rw);
    SDL_FreeRW(rw);
    return 0;
}

// The stream owns its bytes until bytesClose, so it stays readable after another asset source is
// put in use.
SDL_RWops* streamOver(std::vector<unsigned char> data) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = bytesSize;
    rw->seek = bytesSeek;
    rw->read = bytesRead;
    rw->write = bytesWrite;
    rw->close = bytesClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new OwnedBytes{std::move(data), 0};
    return rw;
}

}  // namespace

FileUtils& FileUtils::instance() { return engineService<FileUtils>("FileUtils (the files service)"); }

void FileUtils::use(std::shared_ptr<const AssetSource> source) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The root is read before the move empties source. Both members change under one lock, so
    // locate() cannot pair one source's prefix with another source.
    assets_ = source->root();
    source_ = std::move(source);
}

void FileUtils::setAssetsPath(const std::string& dirOrZip) {
    std::error_code ec;
    // A regular file is taken as a zip read from its top; anything else, even an empty or missing
    // path, becomes a directory source.
    if (!dirOrZip.empty() && std::filesystem::is_regular_file(dirOrZip, ec))
        use(std::make_shared<ZipAssetSource>(dirOrZip, ""));
    else
        use(std::make_shared<DirAssetSource>(dirOrZip));
}

bool FileUtils::setAssetsArchive(const std::string& zipPath, const std::string& folder) {
    auto zip = std::make_shared<ZipAssetSource>(zipPath, folder);
    // Worked out before the move below gives zip away. The archive replaces the former source even
    // when the answer is false.
    const bool ok = zip->isOpen() && zip->fileCount() > 0;
    use(std::move(zip));
    return ok;
}

const std::string& FileUtils::getAssetsPath() const { return assets_; }

void FileUtils::setWritablePath(const std::string& dir) {
    // An empty dir stays empty here, which makes getWritablePath() use the default directory.
    writable_ = withSlash(dir);
    makeDirs(writable_);
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writable_.empty() ? defaultWritable() : writable_;
    std::error_code ec;
    // Checked on each call, so a directory removed in the meantime is made again.
    if (!std::filesystem::is_directory(dir, ec)) makeDirs(dir);
    return dir;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return name;
    std::lock_guard<std::mutex> lock(mutex_);
    return assets_ + name;
}

// With the root "/abs/assets/", the path "/abs/assets/a.png" gives the source and "a.png",
// "/etc/x" gives no source and the whole path, and "a.png" gives the source and the name as it is.
// An empty path leaves the name empty, which callers take as no file. The shared pointer in the
// result keeps the source alive if use() replaces it meanwhile.
FileUtils::Where FileUtils::locate(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Where w;
    if (!assets_.empty() && path.size() > assets_.size() && path.compare(0, assets_.size(), assets_) == 0) {
        w.source = source_;
        w.name = path.substr(assets_.size());
    } else if (!path.empty() && path.front() == '/') {
        w.name = path;
    } else if (!path.empty()) {
        w.source = source_ ? source_ : std::make_shared<DirAssetSource>("");
        w.name = path;
    }
    return w;
}

long long FileUtils::fileSize(const std::string& path, const std::string& within) const {
    Where w = locate(path);
    if (w.name.empty()) return -1;
    if (w.source) return w.source->fileSize(w.name, within);
    std::error_code ec;
    // Only a source can check a containing folder, so a plain filesystem path asked for with one
    // is answered as missing.
    if (!within.empty() || !std::filesystem::is_regular_file(w.name, ec)) return -1;
    auto size = std::filesystem::file_size(w.name, ec);
    return ec ? -1 : static_cast<long long>(size);
}

bool FileUtils::isFileExist(const std::string& path) const { return fileSize(path) >= 0; }

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::vector<unsigned char> data = getDataFromFile(path);
    return std::string(data.begin(), data.end());
}

// A missing file and an empty one both give an empty vector; isFileExist() tells them apart.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& path) const {
    Where w = locate(path);
    std::vector<unsigned char> out;
    if (w.name.empty()) return out;
    if (w.source) {
        w.source->read(w.name, kMaxAssetBytes, out);
        return out;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(w.name, ec)) return out;
    std::ifstream in(w.name, std::ios::binary);
    if (!in) return out;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file outside the source is opened by SDL itself, while an asset is first read whole, up to
// kMaxAssetBytes. In both cases the caller closes the stream.
SDL_RWops* FileUtils::openStream(const std::string& path) const {
    Where w = locate(path);
    if (w.name.empty()) return nullptr;
    if (!w.source) return SDL_RWFromFile(w.name.c_str(), "rb");
    std::vector<unsigned char> data;
    if (!w.source->read(w.name, kMaxAssetBytes, data)) return nullptr;
    return streamOver(std::move(data));
}

}  // namespace stage
