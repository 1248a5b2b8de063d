#pragma once
// Where the app's read-only files (pictures, sounds, fonts, "strings.plist", the www/ pages) come
// from. Two backends: assets/dir/ reads a directory (the desktop's assets folder), assets/zip/ reads
// a zip archive (an installed Android package, whose assets lie in a folder inside it, or a zip
// given to a desktop host). FileUtils holds the one source in use and maps file names onto it.
//
// Names are relative to the source's root, with '/' between parts ("www/index.html"). A source may
// be read from any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

class AssetSource {
public:
    virtual ~AssetSource() = default;

    // How files of this source are named in full paths and messages, with a trailing '/':
    // "/abs/assets/" for a directory, "/abs/app.apk!/assets/" for a folder of a zip.
    virtual const std::string& root() const = 0;

    // The size in bytes of the file `name`, -1 when the source has no such file. A non-empty
    // `within` is a folder of the source the file must lie in once links are followed.
    virtual long long fileSize(const std::string& name, const std::string& within = "") const = 0;

    // The whole file into `out` when it exists and is at most maxBytes long; false otherwise.
    virtual bool read(const std::string& name, size_t maxBytes, std::vector<unsigned char>& out) const = 0;
};

// A name that reads one way only: relative, parts separated by single '/', no "." or ".." part,
// no backslash, no control byte.
bool isPlainAssetName(std::string_view name);

}  // namespace stage
