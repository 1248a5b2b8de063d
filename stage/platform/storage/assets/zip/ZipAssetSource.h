#pragma once
// Assets in a folder of a zip archive: an installed Android package (an APK is a zip, its assets
// below "assets/") or a zip of the assets folder given to a desktop host.
//
// The archive's table of contents is read once when the source is made. Only the file itself is
// ever read: entries whose names could mean something else (absolute, with ".." or "." parts,
// backslashes, control bytes) are left out. An archive that cannot be opened (not a zip, cut
// short) gives a source without files; each of these is told in one log line. An entry larger
// than a read allows is refused before anything is allocated for it.
#include <zip.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "stage/platform/storage/AssetSource.h"

namespace stage {

class ZipAssetSource : public AssetSource {
public:
    // folder: the folder inside the archive that holds the assets ("assets/"; "" for the root).
    ZipAssetSource(const std::string& zipPath, const std::string& folder);
    ~ZipAssetSource() override;
    ZipAssetSource(const ZipAssetSource&) = delete;
    ZipAssetSource& operator=(const ZipAssetSource&) = delete;

    bool isOpen() const { return archive_ != nullptr; }
    size_t fileCount() const { return entries_.size(); }

    const std::string& root() const override { return root_; }
    long long fileSize(const std::string& name, const std::string& within = "") const override;
    bool read(const std::string& name, size_t maxBytes, std::vector<unsigned char>& out) const override;

private:
    struct Entry {
        zip_uint64_t index = 0;
        zip_uint64_t size = 0;
    };
    std::string root_;
    zip_t* archive_ = nullptr;
    std::unordered_map<std::string, Entry> entries_;  // by name below the folder
    mutable std::mutex mutex_;                        // libzip's archive is one reader at a time
    mutable std::unordered_set<std::string> told_;    // entries whose refusal was logged
};

}  // namespace stage
