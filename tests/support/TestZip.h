#pragma once
// Zip archives made at test time with libzip: the files of a directory below a folder of the
// archive, extra entries with any name (including names a reader must refuse), and an entry's
// declared size rewritten afterwards, as a damaged or hostile archive would declare it.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testzip {

struct Entry {
    std::string name;
    std::string bytes;
};

// Writes `path`: every file below `dir` (when given) as folder + its relative name, then the
// entries (an entry named as a file of `dir` takes its place). Entries are stored uncompressed when `store` is set.
// False when libzip refuses.
inline bool write(const std::string& path, const std::string& dir, const std::string& folder,
                  const std::vector<Entry>& entries, bool store = false) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!za) return false;
    bool ok = true;
    auto add = [&](const std::string& name, zip_source_t* src) {
        if (!src) {
            ok = false;
            return;
        }
        zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            ok = false;
            return;
        }
        if (store) zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    if (!dir.empty()) {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dir).string());
        std::sort(files.begin(), files.end());  // the same archive every time
        for (const auto& rel : files) {
            const std::string name = folder + rel;
            if (std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; })) continue;
            add(name, zip_source_file(za, (dir + "/" + rel).c_str(), 0, -1));
        }
    }
    for (const auto& e : entries) add(e.name, zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0));
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    return ok;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets the uncompressed size that the local and the central header of entry `name` declare.
// False when the entry is not found in both.
inline bool declareSize(const std::string& path, const std::string& name, uint32_t size) {
    std::string z = readAll(path);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) z[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    auto get16 = [&](size_t at) { return unsigned(uint8_t(z[at])) | unsigned(uint8_t(z[at + 1])) << 8; };
    int patched = 0;
    for (size_t at = 0; at + 46 <= z.size(); ++at) {
        if (z.compare(at, 4, "PK\x03\x04") == 0 && at + 30 + get16(at + 26) <= z.size() &&
            z.compare(at + 30, get16(at + 26), name) == 0 && get16(at + 26) == name.size()) {
            put32(at + 22, size);
            ++patched;
        } else if (z.compare(at, 4, "PK\x01\x02") == 0 && at + 46 + get16(at + 28) <= z.size() &&
                   get16(at + 28) == name.size() && z.compare(at + 46, get16(at + 28), name) == 0) {
            put32(at + 24, size);
            ++patched;
        }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << z;
    return patched == 2;
}

// Cuts the file to its first `bytes` bytes.
inline void cutTo(const std::string& path, size_t bytes) {
    std::string z = readAll(path);
    z.resize(std::min(z.size(), bytes));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << z;
}

}  // namespace testzip
