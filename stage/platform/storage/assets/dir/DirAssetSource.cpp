#include "stage/platform/storage/assets/dir/DirAssetSource.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace stage {

namespace {

// The real path of an existing file or directory, "" when there is none.
std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return {};
    return buf;
}

long long regularFileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

}  // namespace

DirAssetSource::DirAssetSource(const std::string& dir) : root_(dir) {
    if (!root_.empty() && root_.back() != '/') root_.push_back('/');
}

long long DirAssetSource::fileSize(const std::string& name, const std::string& within) const {
    // With no root, names are paths as given (relative to the working directory).
    if (root_.empty() ? name.empty() : !isPlainAssetName(name)) return -1;
    const std::string path = root_ + name;
    if (within.empty()) return regularFileSize(path);
    const std::string folder = realPath(root_ + within);
    const std::string file = realPath(path);
    if (folder.empty() || file.empty() || file.compare(0, folder.size() + 1, folder + "/") != 0) return -1;
    return regularFileSize(file);
}

bool DirAssetSource::read(const std::string& name, size_t maxBytes, std::vector<unsigned char>& out) const {
    out.clear();
    const long long size = fileSize(name);
    if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) return false;
    std::FILE* f = std::fopen((root_ + name).c_str(), "rb");
    if (!f) return false;
    // A file that grows while it is read is cut at the size found first.
    out.resize(static_cast<size_t>(size));
    size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    out.resize(got);
    return ok;
}

}  // namespace stage
