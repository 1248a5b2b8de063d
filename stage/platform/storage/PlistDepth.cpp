#include "stage/platform/storage/PlistDepth.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace stage {

namespace {

bool startsWith(const std::vector<unsigned char>& f, size_t at, const char* text) {
    const size_t n = std::strlen(text);
    return at + n <= f.size() && std::memcmp(f.data() + at, text, n) == 0;
}

// Every element opened and not yet closed is a level ("<plist>", "<dict>", "<array>", ...).
bool xmlWithin(const std::vector<unsigned char>& f, size_t limit) {
    size_t depth = 0;
    size_t at = 0;
    auto skipPast = [&](const char* end) {
        const size_t n = std::strlen(end);
        while (at + n <= f.size() && std::memcmp(f.data() + at, end, n) != 0) ++at;
        at += n;
    };
    while (at < f.size()) {
        if (f[at] != '<') {
            ++at;
            continue;
        }
        if (startsWith(f, at, "<!--")) {
            skipPast("-->");
        } else if (startsWith(f, at, "<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWith(f, at, "<?") || startsWith(f, at, "<!")) {
            skipPast(">");
        } else if (startsWith(f, at, "</")) {
            skipPast(">");
            if (depth > 0) --depth;
        } else {
            const size_t open = at;
            skipPast(">");
            const bool empty = at >= 2 && at - 2 > open && at <= f.size() && f[at - 2] == '/';
            if (!empty && ++depth > limit) return false;
        }
    }
    return true;
}

// The binary form: a table of objects, each found by its offset; a container holds references
// (indexes into the table). The levels are counted by a walk with its own stack, and each
// object's height is kept once known, so shared objects are walked once.
class BinaryPlist {
public:
    explicit BinaryPlist(const std::vector<unsigned char>& f) : f_(f) {}

    bool within(size_t limit) {
        if (f_.size() < 8 + 32) return false;
        const size_t t = f_.size() - 32;
        offsetSize_ = f_[t + 6];
        refSize_ = f_[t + 7];
        const uint64_t count = be(t + 8, 8), top = be(t + 16, 8), table = be(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        // Every object takes a byte at least, and an entry of the table.
        if (count == 0 || count > f_.size() || top >= count || table > t || (t - table) / offsetSize_ < count)
            return false;
        count_ = size_t(count);
        table_ = size_t(table);
        height_.assign(count_, kUnknown);
        struct Frame {
            size_t object, next, refs, first;
            uint32_t height;
        };
        std::vector<Frame> stack;
        auto enter = [&](size_t object) {
            if (height_[object] == kWalking) return false;  // holds itself
            size_t refs = 0, first = 0;
            if (!children(object, refs, first)) return false;
            height_[object] = kWalking;
            stack.push_back({object, 0, refs, first, 1});
            return stack.size() <= limit;
        };
        if (!enter(size_t(top))) return false;
        while (!stack.empty()) {
            Frame& fr = stack.back();
            if (fr.next == fr.refs) {
                const uint32_t h = fr.height;
                height_[fr.object] = h;
                stack.pop_back();
                if (!stack.empty()) stack.back().height = std::max(stack.back().height, h + 1);
                continue;
            }
            const uint64_t child = be(fr.first + fr.next * refSize_, refSize_);
            ++fr.next;
            if (child >= count_) return false;
            if (height_[child] == kUnknown) {
                if (!enter(size_t(child))) return false;
            } else if (height_[child] == kWalking) {
                return false;
            } else {
                fr.height = std::max(fr.height, height_[child] + 1);
                if (stack.size() - 1 + fr.height > limit) return false;
            }
        }
        return height_[size_t(top)] <= limit;
    }

private:
    static constexpr uint32_t kUnknown = 0;
    static constexpr uint32_t kWalking = UINT32_MAX;

    uint64_t be(size_t at, size_t n) const {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v << 8 | f_[at + i];
        return v;
    }
    // The references a container holds (where they start, how many); none for other objects.
    // False when the object lies outside the file.
    bool children(size_t object, size_t& refs, size_t& first) const {
        refs = 0;
        const uint64_t at = be(table_ + object * offsetSize_, offsetSize_);
        const size_t end = f_.size() - 32;
        if (at < 8 || at >= end) return false;
        const unsigned marker = f_[size_t(at)];
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
        uint64_t n = marker & 0xF;
        size_t p = size_t(at) + 1;
        if (n == 0xF) {  // the count follows as an integer object
            if (p >= end || (f_[p] >> 4) != 0x1) return false;
            const size_t bytes = size_t(1) << (f_[p] & 0xF);
            if (bytes > 8 || p + 1 + bytes > end) return false;
            n = be(p + 1, bytes);
            p += 1 + bytes;
        }
        if (kind == 0xD) {
            if (n > (end - p) / 2) return false;
            n *= 2;  // keys, then values
        }
        if (n > (end - p) / refSize_) return false;
        refs = size_t(n);
        first = p;
        return true;
    }

    const std::vector<unsigned char>& f_;
    size_t offsetSize_ = 0, refSize_ = 0, count_ = 0, table_ = 0;
    std::vector<uint32_t> height_;
};

}  // namespace

bool plistNestsWithin(const std::vector<unsigned char>& file, size_t limit) {
    if (startsWith(file, 0, "bplist00")) return BinaryPlist(file).within(limit);
    return xmlWithin(file, limit);
}

}  // namespace stage
