// The assets must hold every picture, sound, page and text that the app's code names.
//
// The names are read from the code (app/**/*.cpp and *.h, comments removed), so the check
// follows the code as it grows:
//  - A string literal ending in ".png", ".mp3" or ".html" (with at least one character before
//    the dot) names an asset file. "file:///android_asset/<path>" names assets/<path>; a
//    literal that starts with "/" or holds any other "://" is a remote address and is skipped.
//  - A literal that starts with "_" or "." and ends in such an extension is the tail of a name
//    joined with "+" to a number and a prefix: "game610_bg" + int2str(i) + ".png". It is read as
//    the series "game610_bg%d.png", the prefix being the nearest earlier literal of the same
//    expression (no "," or ";" in between) that is a bare identifier. A tail without one is
//    not checked.
//  - A literal with one "%d" names a numbered series ("game610_bg%d.png"). The loop bounds are
//    not read from the code; instead the numbers 0..99 for which the file exists must form one
//    unbroken run that starts at 0 or 1 (so "validate_num%d.png" is 0..9 and "gate%d.png" 1..3):
//    an empty series or a gap fails.
//  - A text key is the string literal first argument of a call named getText(, tr( or
//    getValue( (the app looks texts up with SceneFrame::getText("key")). It must have a
//    non-empty text in strings.plist. A snake-case literal with one "%d" and no file extension
//    ("game610_action_%d") is a series of text keys and follows the series rule above.
// Names that the code builds from a bare prefix at run time ("%s%d%s" with "star_ani") are
// not literals of their own; the frame series built that way are listed in kFrameSeries.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/shell/LoadingSenceTestPictures.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = TAVREL_ASSETS_DIR;
const std::string kSource = TAVREL_SOURCE_DIR;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One string literal of the code, with the name of the call it is the first argument of
// ("" when it is not a first argument).
struct Literal {
    std::string text;
    std::string call;
    size_t begin = 0, end = 0;  // where the literal stands in the source
};

// Scans C++ source: skips comments and character literals, reads plain and raw string
// literals (escapes resolved for \" and \\ only, which is all a file name or key can hold).
std::vector<Literal> literalsOf(const std::string& src) {
    std::vector<Literal> out;
    size_t i = 0, n = src.size();
    auto callBefore = [&](size_t quote) {
        size_t j = quote;
        while (j > 0 && std::isspace(static_cast<unsigned char>(src[j - 1]))) --j;
        if (j == 0 || src[j - 1] != '(') return std::string();
        --j;
        while (j > 0 && std::isspace(static_cast<unsigned char>(src[j - 1]))) --j;
        size_t end = j;
        while (j > 0 && (std::isalnum(static_cast<unsigned char>(src[j - 1])) || src[j - 1] == '_')) --j;
        return src.substr(j, end - j);
    };
    while (i < n) {
        char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (c == '\'') {
            for (++i; i < n && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
            ++i;
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_'))) {
            size_t open = src.find('(', i + 2);
            if (open == std::string::npos) break;
            std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open + 1);
            if (end == std::string::npos) break;
            out.push_back({src.substr(open + 1, end - open - 1), callBefore(i), i, end + close.size()});
            i = end + close.size();
        } else if (c == '"') {
            size_t start = i;
            std::string text;
            for (++i; i < n && src[i] != '"'; ++i) {
                if (src[i] == '\\' && i + 1 < n) ++i;
                text += src[i];
            }
            ++i;
            out.push_back({text, callBefore(start), start, i});
        } else {
            ++i;
        }
    }
    return out;
}

struct Uses {
    std::set<std::string> files;      // paths below assets/, possibly with one %d
    std::set<std::string> keys;       // text keys
    std::set<std::string> keySeries;  // text keys with one %d
};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int countOf(const std::string& s, const std::string& part) {
    int count = 0;
    for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + part.size())) ++count;
    return count;
}

void collect(const std::string& src, Uses& uses) {
    static const std::regex fileName(R"(^[A-Za-z0-9/].*[A-Za-z0-9_%]\.(png|mp3|html)$)");
    static const std::regex tail(R"(^([._][A-Za-z0-9_]*)?\.(png|mp3|html)$)");
    static const std::regex prefix(R"(^[A-Za-z][A-Za-z0-9_]*$)");
    static const std::regex keySeries(R"(^[a-z][a-z0-9_]*%d[a-z0-9_]*$)");
    static const std::set<std::string> lookups = {"getText", "tr", "getValue"};
    const std::string localPrefix = "file:///android_asset/";
    std::vector<Literal> lits = literalsOf(src);
    for (size_t j = 0; j < lits.size(); ++j) {
        const Literal& lit = lits[j];
        const std::string& t = lit.text;
        if (std::regex_match(t, fileName)) {
            if (t.rfind(localPrefix, 0) == 0)
                uses.files.insert(t.substr(localPrefix.size()));
            else if (t[0] != '/' && t.find("://") == std::string::npos)
                uses.files.insert(t);
        } else if (std::regex_match(t, tail)) {
            for (size_t k = j; k-- > 0;) {
                std::string between = src.substr(lits[k].end, lit.begin - lits[k].end);
                if (between.find_first_of(",;") != std::string::npos) break;
                if (std::regex_match(lits[k].text, tail) || std::regex_match(lits[k].text, fileName)) continue;
                if (between.find('+') != std::string::npos && std::regex_match(lits[k].text, prefix))
                    uses.files.insert(lits[k].text + "%d" + t);
                break;
            }
        } else if (countOf(t, "%d") == 1 && std::regex_match(t, keySeries)) {
            uses.keySeries.insert(t);
        } else if (lookups.count(lit.call) && !t.empty()) {
            uses.keys.insert(t);
        }
    }
}

Uses appUses() {
    Uses uses;
    for (auto& e : fs::recursive_directory_iterator(kSource + "/app")) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) collect(readFile(e.path().string()), uses);
    }
    return uses;
}

std::string expand(const std::string& pattern, int k) {
    std::string s = pattern;
    s.replace(s.find("%d"), 2, std::to_string(k));
    return s;
}

// The series rule: the members that exist among 0..99 form one run starting at 0 or 1.
// Returns "" when the rule holds, else what is wrong.
std::string checkSeries(const std::string& pattern, const std::function<bool(const std::string&)>& exists) {
    std::vector<int> found;
    for (int k = 0; k <= 99; ++k)
        if (exists(expand(pattern, k))) found.push_back(k);
    if (found.empty()) return pattern + ": no member exists (tried 0 to 99)";
    if (found.front() > 1) return pattern + ": the series starts at " + std::to_string(found.front()) + ", not 0 or 1";
    for (size_t i = 1; i < found.size(); ++i)
        if (found[i] != found[i - 1] + 1)
            return pattern + ": " + expand(pattern, found[i - 1] + 1) + " is missing but " + expand(pattern, found[i]) +
                   " exists";
    return "";
}

bool assetExists(const std::string& path) { return fs::is_regular_file(kAssets + "/" + path); }

// The text table as a plain map; `error` says why it could not be read.
std::map<std::string, std::string> readTextTable(std::string& error) {
    std::map<std::string, std::string> table;
    std::string xml = readFile(kAssets + "/strings.plist");
    if (xml.empty()) {
        error = "strings.plist is missing or empty";
        return table;
    }
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        error = "strings.plist is not a property list dictionary";
        if (root) plist_free(root);
        return table;
    }
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, it, &key, &value);
        if (!key) break;
        if (plist_get_node_type(value) == PLIST_STRING) {
            char* s = nullptr;
            plist_get_string_val(value, &s);
            table[key] = s ? s : "";
            std::free(s);
        } else {
            error += std::string("value of ") + key + " is not a string; ";
        }
        std::free(key);
    }
    std::free(it);
    plist_free(root);
    return table;
}

// Frame series that the code builds from a bare prefix ("%s%d%s" with the prefix, the frame
// number and ".png"), with their frame counts: the loading list, the menu's stars, the
// verification pad's loading indicator and the mode list's items.
const struct {
    const char* prefix;
    int first;
    int last;
} kFrameSeries[] = {{"bigboom_", 1, 3},         {"fog_", 1, 4}, {"star_ani", 1, 4}, {"title_", 1, 7},
                    {"validate_loading", 1, 8}, {"gate", 1, 3}};

}  // namespace

TEST(AssetNames, ScannerReadsFileNamesAndKeysFromCode) {
    const std::string src = R"SRC(
        // "in_a_comment.png" and getText("commented_key") are not uses
        /* "in_a_block.png" */
        const char c = '"';  // a quote in a character literal starts no string
        auto bg = "menubg.png";
        std::snprintf(buf, sizeof buf, "game610_bg%d.png", index);
        open("file:///android_asset/www/yszc_native.html");
        openUrl("https://" + host + "/html/yszc/remote.html");
        remote("/html/grxx_tsjb/grxx_tsjb.html");
        std::snprintf(buf, sizeof buf, "%s%d%s", "star_ani", k, ".png");
        label(SceneFrame::getText( "please_input" ), tr("a_key"), getValue("b_key"));
        std::snprintf(buf, sizeof buf, "game610_action_%d", i);
        store.setIntegerForKey("savedItemNo", 1);
        auto raw = R"x(a ")" in raw.png)x";
        play("ef_btn.mp3");
        return "game610_btn_color" + int2str(index) + (chosen ? "_select.png" : ".png");
    )SRC";
    Uses uses;
    collect(src, uses);
    EXPECT_EQ(uses.files,
              (std::set<std::string>{"menubg.png", "game610_bg%d.png", "www/yszc_native.html", "a \")\" in raw.png",
                                     "ef_btn.mp3", "game610_btn_color%d_select.png", "game610_btn_color%d.png"}));
    EXPECT_EQ(uses.keys, (std::set<std::string>{"please_input", "a_key", "b_key"}));
    EXPECT_EQ(uses.keySeries, (std::set<std::string>{"game610_action_%d"}));
}

TEST(AssetNames, SeriesRuleWantsOneRunFromZeroOrOne) {
    struct Case {
        const char* what;
        std::set<std::string> files;
        bool holds;
    };
    const Case cases[] = {
        {"run from 1", {"n1.png", "n2.png", "n3.png"}, true},
        {"run from 0", {"n0.png", "n1.png", "n2.png"}, true},
        {"a single member", {"n1.png"}, true},
        {"gap", {"n1.png", "n2.png", "n4.png"}, false},
        {"starts at 2", {"n2.png", "n3.png"}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        std::string problem = checkSeries("n%d.png", [&](const std::string& f) { return c.files.count(f) > 0; });
        EXPECT_EQ(problem.empty(), c.holds) << c.what << ": " << problem;
    }
}

TEST(AssetNames, EveryFileNamedInAppCodeExists) {
    Uses uses = appUses();
    for (const std::string& f : uses.files) {
        if (f.find("%d") != std::string::npos) {
            std::string problem = checkSeries(f, assetExists);
            EXPECT_TRUE(problem.empty()) << problem;
        } else {
            EXPECT_TRUE(assetExists(f)) << "assets/" << f << " is named in app code but missing";
        }
    }
}

TEST(AssetNames, EveryTextKeyUsedInAppCodeHasText) {
    std::string error;
    auto table = readTextTable(error);
    ASSERT_TRUE(error.empty()) << error;
    Uses uses = appUses();
    for (const std::string& key : uses.keys) {
        auto it = table.find(key);
        EXPECT_TRUE(it != table.end() && !it->second.empty()) << "text key \"" << key << "\" has no text";
    }
    for (const std::string& series : uses.keySeries) {
        std::string problem = checkSeries(series, [&](const std::string& k) {
            auto it = table.find(k);
            return it != table.end() && !it->second.empty();
        });
        EXPECT_TRUE(problem.empty()) << problem;
    }
}

TEST(AssetNames, TextTableParsesWithOnlyNonEmptyTexts) {
    std::string error;
    auto table = readTextTable(error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(table.empty());
    for (auto& [key, text] : table) EXPECT_FALSE(text.empty()) << key;
}

// The keys of the screens' labels and buttons: the table's side of the contract, checked
// here too so that a text is not lost before the screen that shows it is written.
TEST(AssetNames, TextTableHoldsEveryScreenKey) {
    std::string error;
    auto table = readTextTable(error);
    ASSERT_TRUE(error.empty()) << error;
    std::vector<std::string> keys = {"loading",
                                     "please_input",
                                     "app_beian_number",
                                     "app_beian_number_native",
                                     "yszc_yyxy_title",
                                     "yszc_yyxy_content",
                                     "yszc_yyxy_content_native",
                                     "yszc_yyxy_dianjichakan",
                                     "yszc_title",
                                     "yszc_yyxy_ji",
                                     "yhxy_title",
                                     "etyszc_title",
                                     "second_yszc_yhxy_title",
                                     "second_yszc_yyxy_content",
                                     "basemode_content",
                                     "confirm_age14_title",
                                     "confirm_age14_content",
                                     "confirm_age14_btn_less",
                                     "confirm_age14_btn_more",
                                     "confirm_parent_title",
                                     "confirm_parent_content",
                                     "confirm_parent_diancichakan",
                                     "confirm_parent_etyszc",
                                     "confirm_parent_btn_exit",
                                     "confirm_parent_btn_yes",
                                     "parent_verify_tip1",
                                     "parent_verify_tip2",
                                     "game610_default_content",
                                     "game610_way_left",
                                     "game610_way_right",
                                     "game610_save_text",
                                     "game610_text_list",
                                     "game610_hit_content",
                                     "my_btn_yjfk",
                                     "my_btn_xxzx",
                                     "my_btn_xxgz",
                                     "my_btn_grxxqd",
                                     "my_btn_sdkgxqd",
                                     "my_btn_grxxtsjb",
                                     "my_btn_chtyyszc",
                                     "update_acount_content",
                                     "update_acount_content_native",
                                     "del_acount_content",
                                     "del_acount_content_native",
                                     "my_chtyyszc_content",
                                     "my_chtyyszc_content_native",
                                     "chtyyszc_btn_ok",
                                     "chtyyszc_btn_cancel",
                                     "chtyyszc_dialog_title",
                                     "chtyyszc_dialog_btn_exit",
                                     "my_cinfo_total_title",
                                     "my_cinfo_left_category",
                                     "my_cinfo_left_mudi",
                                     "my_cinfo_left_changjing",
                                     "my_cinfo_left_qingkuang",
                                     "my_cinfo_left_infocontent",
                                     "my_cinfo_qingkuang_yes",
                                     "my_cinfo_qingkuang_no",
                                     "my_cinfo_infocontent_no",
                                     "grxxqd_content_native"};
    for (const char* item : {"userid", "package", "yjfk"})
        for (const char* field : {"title", "category", "mudi", "changjing"})
            keys.push_back(std::string("my_cinfo_") + field + "_" + item);
    for (int i = 1; i <= 6; ++i) keys.push_back("game610_action_" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) keys.push_back("game610_speed_" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) keys.push_back("game610_fontsize_" + std::to_string(i));
    for (const std::string& key : keys) {
        auto it = table.find(key);
        EXPECT_TRUE(it != table.end() && !it->second.empty()) << key;
    }
}

TEST(AssetNames, LoadingScreenPicturesExist) {
    const std::vector<std::string>& pictures = loadingtest::expectedPictures();
    ASSERT_EQ(pictures.size(), 52u);
    for (const std::string& p : pictures) EXPECT_TRUE(assetExists(p)) << p;
}

TEST(AssetNames, FrameSeriesBuiltFromPrefixesExist) {
    for (const auto& s : kFrameSeries)
        for (int k = s.first; k <= s.last; ++k) {
            std::string name = s.prefix + std::to_string(k) + ".png";
            EXPECT_TRUE(assetExists(name)) << name;
        }
}

TEST(AssetNames, PicturesArePngAndSoundsAreMp3) {
    int pictures = 0, sounds = 0;
    for (auto& e : fs::directory_iterator(kAssets)) {
        std::string name = e.path().filename().string();
        std::string head = readFile(e.path().string()).substr(0, 16);
        if (endsWith(name, ".png")) {
            ++pictures;
            EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
        } else if (endsWith(name, ".mp3")) {
            ++sounds;
            bool id3 = head.rfind("ID3", 0) == 0;
            bool frameSync = head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
                             (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
            EXPECT_TRUE(id3 || frameSync) << name << " does not start like an MP3 stream";
        }
    }
    EXPECT_GT(pictures, 0);
    EXPECT_GT(sounds, 0);
}

// Full-screen backgrounds are laid out at scale 1 in the 800 x 480 design space, so they are
// drawn at exactly that size: the pictures handed to SceneFrame::addBackground( as literals.
TEST(AssetNames, BackgroundsNamedInCodeCoverTheDesignSpace) {
    std::set<std::string> backgrounds;
    static const std::regex call(R"(\baddBackground\s*\(([^;]*)\))");
    for (auto& e : fs::recursive_directory_iterator(kSource + "/app")) {
        if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
        std::string src = readFile(e.path().string());
        for (std::sregex_iterator m(src.begin(), src.end(), call), end; m != end; ++m)
            for (const Literal& lit : literalsOf((*m)[1].str()))
                if (endsWith(lit.text, ".png")) backgrounds.insert(lit.text);
    }
    for (const std::string& b : backgrounds) {
        std::string png = readFile(kAssets + "/" + b);
        ASSERT_GE(png.size(), 24u) << b;
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), 800) << b;
        EXPECT_EQ(be32(20), 480) << b;
    }
}

TEST(AssetNames, AppConfigFileHasEverySetting) {
    std::string text = readFile(kAssets + "/app.conf");
    ASSERT_FALSE(text.empty());
    std::map<std::string, std::string> conf;
    std::istringstream lines(text);
    std::string line;
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\r"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        conf[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    for (const char* host : {"backend_host", "static_host", "beian_host"}) {
        ASSERT_TRUE(conf.count(host)) << host;
        EXPECT_FALSE(conf[host].empty()) << host;
        EXPECT_EQ(conf[host].find('/'), std::string::npos) << host << " is a host, not an address";
    }
    ASSERT_TRUE(conf.count("unlock_sum"));
    EXPECT_TRUE(std::regex_match(conf["unlock_sum"], std::regex("[1-9][0-9]"))) << conf["unlock_sum"];
    ASSERT_TRUE(conf.count("activity_class"));
    EXPECT_TRUE(std::regex_match(conf["activity_class"], std::regex("([a-z][a-z0-9_]*/)+AppActivity")))
        << conf["activity_class"];
    EXPECT_TRUE(conf.count("ca_bundle"));
}
