#pragma once
// Where the app's files are: the assets (read-only, chosen by the host: a directory, a zip file,
// or a folder inside an installed package) and the writable directory (chosen by the host, created
// when missing, always reported with a trailing '/').
//
// Every read of an asset goes through here, so a picture, sound, font, text table or page reads the
// same from a directory as from a zip. A full path of an asset is the source's root followed by
// the name ("/abs/assets/a.png", "/abs/app.apk!/assets/a.png"); any other absolute path is a file
// of the file system.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "stage/platform/storage/AssetSource.h"

struct SDL_RWops;

namespace stage {

class FileUtils {
public:
    static FileUtils& instance();

    // The largest asset read in one piece (a declared size beyond it is refused unread).
    static constexpr size_t kMaxAssetBytes = size_t(64) << 20;

    // A directory, or a zip file whose root holds the assets.
    void setAssetsPath(const std::string& dirOrZip);
    // A folder of a zip archive ("assets/" of an installed package); false when the archive
    // cannot be read or the folder holds no file (the assets are then empty).
    bool setAssetsArchive(const std::string& zipPath, const std::string& folder);
    const std::string& getAssetsPath() const;      // the source's root, with a trailing '/'
    void setWritablePath(const std::string& dir);  // creates it when missing
    std::string getWritablePath() const;           // with a trailing '/'

    // A bare name is looked up in the assets; an absolute path is kept as it is.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& path) const;  // name or path, as fullPathForFilename
    // The size of a file, -1 when there is none; a non-empty `within` is an assets folder the
    // file must lie in, once links are followed.
    long long fileSize(const std::string& path, const std::string& within = "") const;
    std::string getStringFromFile(const std::string& path) const;  // "" when unreadable
    std::vector<unsigned char> getDataFromFile(const std::string& path) const;
    // For SDL's loaders: a stream of the file (freed by the loader that takes it), null when it
    // cannot be opened. Files of the file system stream from disk; assets are read into memory.
    SDL_RWops* openStream(const std::string& path) const;

private:
    struct Where {
        std::shared_ptr<const AssetSource> source;  // null: a file of the file system
        std::string name;                           // the asset's name, or the file's path
    };
    Where locate(const std::string& path) const;
    void use(std::shared_ptr<const AssetSource> source);

    mutable std::mutex mutex_;  // the source is swapped on the main thread, read from loaders
    std::shared_ptr<const AssetSource> source_;
    std::string assets_;
    std::string writable_;
};

}  // namespace stage
