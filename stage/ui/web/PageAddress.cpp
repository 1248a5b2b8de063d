/*
 * Decides which addresses may be loaded and turns references written in a page into absolute ones.
 * classifyAddress() tests the scheme, then the asset prefix, the name and finally the file itself,
 * stopping at the first failure with a reason. resolveReference() works on text alone and judges
 * nothing, so its result still has to be classified before loading.
 */
#include "stage/ui/web/PageAddress.h"

#include <cctype>
#include <string_view>

#include "stage/platform/storage/AssetSource.h"
#include "stage/platform/storage/FileUtils.h"

namespace stage {
namespace ui {
namespace web {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// NAME below www/: plain relative path parts, nothing that could climb out or be read two ways.
// Percent escapes are refused rather than decoded: no second reading of the name.
bool safeRelativeName(std::string_view name) {
    // The length test comes first and bounds the work on a long name.
    return name.size() <= 1024 && isPlainAssetName(name) && name.find_first_of("%:") == std::string_view::npos;
}

// Drops "?query" and "#fragment".
std::string_view withoutQuery(std::string_view s) {
    // The first of either mark cuts: "a.html?x=1#top" gives "a.html".
    size_t cut = s.find_first_of("?#");
    return cut == std::string_view::npos ? s : s.substr(0, cut);
}

}  // namespace

// The bare prefix is 8 characters, so at least one more must follow.
bool isHttpsAddress(const std::string& address) { return startsWithNoCase(address, "https://") && address.size() > 8; }

PageAddress classifyAddress(const std::string& address) {
    PageAddress out;
    if (isHttpsAddress(address)) {
        out.kind = AddressKind::HTTPS;
        return out;
    }
    if (!startsWithNoCase(address, "file:")) {
        out.reason = "this kind of address is not shown";
        return out;
    }
    if (address.rfind(kAssetPrefix, 0) != 0) {
        out.reason = "only the app's own pages are shown";
        return out;
    }
    std::string_view name = withoutQuery(std::string_view(address).substr(std::string_view(kAssetPrefix).size()));
    if (!safeRelativeName(name)) {
        out.reason = "the page name is not valid";
        return out;
    }
    const FileUtils& files = FileUtils::instance();
    const std::string asset = "www/" + std::string(name);
    const bool inside = files.fileSize(asset, "www") >= 0;
    // A file found only without the www limit is refused, not reported as missing; kind keeps its
    // REFUSED default.
    if (!inside && files.fileSize(asset) >= 0) {
        out.reason = "the page lies outside the app's pages";
        return out;
    }
    if (!inside) {
        out.kind = AddressKind::MISSING;
        out.reason = "there is no such page";
        return out;
    }
    out.kind = AddressKind::ASSET;
    out.filePath = files.fullPathForFilename(asset);
    return out;
}

std::string resolveReference(const std::string& base, const std::string& reference) {
    std::string ref = reference;
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.front()))) ref.erase(ref.begin());
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.back()))) ref.pop_back();
    if (ref.empty()) return {};
    // Absolute: a scheme of letters, digits, '+', '-' or '.' before the first ':'.
    size_t colon = ref.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(ref[0]))) {
        bool scheme = true;
        for (size_t i = 0; i < colon; ++i) {
            auto c = static_cast<unsigned char>(ref[i]);
            // A slash before the colon rules out a scheme, so "img/a:b.png" stays relative.
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') scheme = false;
        }
        if (scheme) return ref;
    }
    if (ref[0] == '#') return {};  // a place in the same page
    size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return {};
    size_t hostEnd = base.find('/', schemeEnd + 3);
    std::string origin = base.substr(0, hostEnd);
    if (ref.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + ref;
    if (ref[0] == '/') return origin + ref;
    std::string dir = std::string(withoutQuery(base));
    size_t slash = dir.rfind('/');
    // With an https base that has no path, the last slash is at 7, below 5 + 3 = 8, so it belongs
    // to "://".
    if (slash == std::string::npos || slash < schemeEnd + 3)
        dir = origin + "/";
    else
        dir = dir.substr(0, slash + 1);
    return dir + ref;
}

}  // namespace web
}  // namespace ui
}  // namespace stage
