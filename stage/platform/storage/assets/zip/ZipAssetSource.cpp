/*
 * Serves assets out of one folder of a zip archive through libzip. The constructor opens the
 * archive and builds an index from the name below the folder to the entry number and declared
 * size. The index does not change afterwards, so looking up a name needs no lock. Reads go back to
 * the archive by entry number, under the mutex that also guards the set of names already logged.
 * If the archive cannot be opened, the index stays empty and look-ups fail before the null archive
 * is touched.
 */
#include "stage/platform/storage/assets/zip/ZipAssetSource.h"

#include "stage/base/Log.h"

namespace stage {

namespace {

constexpr const char* kTag = "assets";

// Brings a folder into the form used as a name prefix: "/assets" becomes "assets/", while "" and
// "/" become "", which matches every name.
std::string folderWithSlash(std::string folder) {
    while (!folder.empty() && folder.front() == '/') folder.erase(folder.begin());
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

}  // namespace

ZipAssetSource::ZipAssetSource(const std::string& zipPath, const std::string& folder) {
    const std::string inner = folderWithSlash(folder);
    root_ = zipPath + "!/" + inner;
    int error = 0;
    archive_ = zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        // The message text belongs to e, so it is logged before zip_error_fini releases it.
        logWarning(kTag, "%s is not a readable zip archive (%s); no assets", zipPath.c_str(), zip_error_strerror(&e));
        zip_error_fini(&e);
        return;
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    size_t refused = 0;
    std::string firstRefused;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            continue;
        const std::string name = st.name;
        if (!name.empty() && name.back() == '/') continue;  // a folder
        // Tested on the full name before the folder is compared, so the refused count includes
        // entries outside the folder.
        if (!isPlainAssetName(name)) {
            if (refused++ == 0) firstRefused = name;
            continue;
        }
        if (name.compare(0, inner.size(), inner) != 0) continue;
        // With inner "assets/", the entry "assets/ui/a.png" is kept as "ui/a.png". If two entries
        // share a name, the later one replaces the earlier.
        entries_[name.substr(inner.size())] = Entry{zip_uint64_t(i), st.size};
    }
    if (refused)
        logWarning(kTag, "%s: %zu entries with names that could lead outside the archive were left out (first: %s)",
                   zipPath.c_str(), refused, firstRefused.c_str());
}

ZipAssetSource::~ZipAssetSource() {
    if (archive_) zip_discard(archive_);
}

long long ZipAssetSource::fileSize(const std::string& name, const std::string& within) const {
    // Entries are plain data: no links, so a name below `within` stays there.
    if (!within.empty()) {
        // The closing slash keeps the folder "ui" from matching "uikit/a.png".
        std::string folder = folderWithSlash(within);
        if (name.compare(0, folder.size(), folder) != 0) return -1;
    }
    auto it = entries_.find(name);
    if (it == entries_.end()) return -1;
    return static_cast<long long>(it->second.size);
}

bool ZipAssetSource::read(const std::string& name, size_t maxBytes, std::vector<unsigned char>& out) const {
    out.clear();
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    const Entry entry = it->second;
    std::lock_guard<std::mutex> lock(mutex_);
    if (entry.size > maxBytes) {
        if (told_.insert(name).second)
            logWarning(kTag, "%s%s declares %llu bytes, more than the %zu a read takes; not read", root_.c_str(),
                       name.c_str(), static_cast<unsigned long long>(entry.size), maxBytes);
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
    bool ok = file != nullptr;
    if (ok) {
        out.resize(static_cast<size_t>(entry.size));
        size_t got = 0;
        while (ok && got < out.size()) {
            zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
            // Zero means the data ended before the declared size, a negative count means an error;
            // both fail the read.
            if (n <= 0)
                ok = false;
            else
                got += size_t(n);
        }
        // Reading on to the end lets the archive check the entry's checksum.
        unsigned char extra = 0;
        // Only 0, a proper end, passes: 1 would mean more data than declared, and -1 an error such
        // as a checksum mismatch.
        if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
        zip_fclose(file);
    }
    if (!ok) {
        // Drops a partly filled buffer, so a failed read leaves no bytes with the caller.
        out.clear();
        if (told_.insert(name).second)
            logWarning(kTag, "%s%s cannot be read: the archive is damaged", root_.c_str(), name.c_str());
    }
    return ok;
}

}  // namespace stage
