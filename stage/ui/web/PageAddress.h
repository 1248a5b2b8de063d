#pragma once
// What a web view may load, and from where. Three kinds of address:
//   "file:///android_asset/www/NAME" - a page (or a picture) of the assets' www/ folder; NAME is
//       a relative path below it without "." or ".." parts, and the file it names, after every
//       symbolic link is followed, must still lie inside www/ (the assets come from FileUtils:
//       a directory or a zip);
//   "https://..." - fetched over the network;
//   anything else (other file addresses, http, javascript:, data:, ...) - refused.
// An asset address whose file does not exist (or is not a file) is MISSING.
#include <string>

namespace stage {
namespace ui {
namespace web {

enum class AddressKind { ASSET, HTTPS, MISSING, REFUSED };

struct PageAddress {
    AddressKind kind = AddressKind::REFUSED;
    std::string filePath;  // ASSET: the file's full path, as FileUtils reads it
    std::string reason;    // MISSING, REFUSED: why, in a few words
};

constexpr const char* kAssetPrefix = "file:///android_asset/www/";

// Looks the file up in the assets FileUtils holds.
PageAddress classifyAddress(const std::string& address);

// An address written in a page (a link or a picture), made absolute against the page's own
// address. Absolute addresses come back as they are; "" when it cannot be resolved.
std::string resolveReference(const std::string& base, const std::string& reference);

// Whether the address starts with "https://" (any letter case).
bool isHttpsAddress(const std::string& address);

}  // namespace web
}  // namespace ui
}  // namespace stage
