/*
 * Builds the generator's text outputs: the app's key and value settings, an XML property list made
 * from a tab-separated table, and HTML pages wrapped in a common frame. The three public writers
 * do not depend on each other and can run in any order. Each assembles a whole output in memory
 * and passes it to one helper, which writes it, reports a failure on stderr and returns the
 * result. A problem found while building therefore stops the writer before that output is opened.
 */
#include "tools/assetgen/Documents.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace assetgen {

namespace {

// Works in a single pass over the input, so the ampersands it emits are not escaped again. Quotes
// pass through unchanged: the result suits element text, not attribute values.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Turns a backslash followed by n into a line break and copies other characters as they are,
// including a lone backslash at the end. There is no escape for the backslash itself: two
// backslashes and an n give one backslash and a line break.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// expanded again and the loop ends. `from` must not be empty, because an empty string matches at
// each position.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

// Binary mode keeps the line ends exactly as the callers built them. A failed open is not tested
// separately, since it leaves the stream in a failed state that the final test sees.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    // Closing flushes the buffer, so the test has to come after it to notice a write that fails
    // late, for example on a full disk.
    f.close();
    if (!f) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return static_cast<bool>(f);
}

// Pasted into the page before writePages replaces its placeholders, so a double-brace name written
// here would be substituted as well.
const char* kPageStyle = R"(
  :root { --accent: #5b5fef; --ink: #1f2937; --soft: #6b7280; --line: #e5e7eb; }
  * { box-sizing: border-box; }
  body { margin: 0; background: #f5f6fb; color: var(--ink);
         font: 15px/1.75 "PingFang SC", "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Microsoft YaHei", sans-serif; }
  main { max-width: 760px; margin: 0 auto; padding: 20px 18px 40px; background: #fff; min-height: 100vh; }
  h1 { font-size: 22px; margin: 4px 0 2px; color: var(--accent); }
  .meta { color: var(--soft); font-size: 13px; margin-bottom: 18px; }
  h2 { font-size: 17px; margin: 26px 0 8px; padding-left: 10px; border-left: 4px solid var(--accent); }
  h3 { font-size: 15px; margin: 16px 0 6px; }
  p, li { margin: 6px 0; }
  ul, ol { padding-left: 22px; }
  table { width: 100%; border-collapse: collapse; margin: 10px 0; font-size: 14px; }
  th, td { border: 1px solid var(--line); padding: 8px; text-align: left; vertical-align: top; }
  th { background: #eef0ff; }
  .note { background: #fff8e1; border: 1px solid #f5d38a; border-radius: 8px; padding: 10px 12px; }
  strong { color: #111827; }
  footer { margin-top: 32px; color: var(--soft); font-size: 13px; border-top: 1px solid var(--line); padding-top: 12px; }
)";

}  // namespace

// Values go in unescaped, one to a line, so a line break inside one would start a new line of the
// settings file. An empty value still gets its key, with nothing after the equals sign.
bool writeAppConf(const std::string& path, const Settings& s) {
    std::ostringstream o;
    o << "# Tavrel app settings, written by tools/assetgen (make_assets.sh); edit there, not here.\n"
         "# One `key = value` a line; '#' starts a comment; an empty value means \"not set\".\n"
         "#\n"
         "# Placeholders: the back-end and static content hosts end in .example and must be\n"
         "# replaced with the real hosts before publication. The filing lookup site is the\n"
         "# real public ICP filing lookup of the MIIT.\n"
         "\n"
         "# Back-end of the feedback, account update and account deletion forms (HTTPS POST).\n"
         "backend_host = "
      << s.backendHost
      << "\n"
         "# Static content host: the verification switch file <package>/pvset.txt and the\n"
         "# remote policy pages under /html/.\n"
         "static_host = "
      << s.staticHost
      << "\n"
         "# Public filing lookup site, opened in the system browser from the menu's filing plate.\n"
         "beian_host = "
      << s.beianHost
      << "\n"
         "\n"
         "# Offline pages: true shows the policy and information pages from the local copies\n"
         "# in www/ inside the app (and skips the remote verification switch); false opens the\n"
         "# remote pages in the system browser. The option --offline-pages sets it to true.\n"
         "offline_pages = "
      << (s.offlinePages ? "true" : "false")
      << "\n"
         "\n"
         "# Sum of the six digits the parental check asks for; it matches validate_code_oss.png.\n"
         "unlock_sum = "
      << s.unlockSum
      << "\n"
         "\n"
         "# JNI class path of the host activity that receives the consent answer.\n"
         "activity_class = "
      << s.activityClass
      << "\n"
         "\n"
         "# Certificate bundle for HTTPS; empty uses the system's certificate store.\n"
         "ca_bundle = "
      << s.caBundle << "\n";
    return writeFile(path, o.str());
}

// The list is written after the whole table has been accepted, so a bad line leaves an existing
// output file untouched.
bool writeTextTable(const std::string& tsvPath, const std::string& plistPath) {
    std::ifstream in(tsvPath);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", tsvPath.c_str());
        return false;
    }
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<!-- Text table of Tavrel, written by tools/assetgen from strings.tsv; edit there. -->\n"
         "<plist version=\"1.0\">\n<dict>\n";
    std::set<std::string> seen;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before comments and blank lines are skipped, so the number in a message matches
        // the line in an editor.
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        // Refuses a line with no tab, with an empty key (a tab in first place) or with nothing
        // behind the first tab.
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) {
            std::fprintf(stderr, "%s:%d: expected key<TAB>text\n", tsvPath.c_str(), lineNo);
            return false;
        }
        std::string key = line.substr(0, tab);
        // Skips a run of tabs, so columns can be lined up: a key, two tabs and a text give the
        // same value as with one tab.
        std::string value = line.substr(line.find_first_not_of('\t', tab));
        if (!seen.insert(key).second) {
            std::fprintf(stderr, "%s:%d: duplicate key %s\n", tsvPath.c_str(), lineNo, key.c_str());
            return false;
        }
        // Only the text has its line breaks decoded; a backslash and n in a key stay as they are.
        // Both are escaped for XML.
        o << "\t<key>" << xmlEscape(key) << "</key>\n\t<string>" << xmlEscape(unescape(value)) << "</string>\n";
    }
    o << "</dict>\n</plist>\n";
    return writeFile(plistPath, o.str());
}

// Returns false at the first page that cannot be written, and pages written before it stay in
// place. A source directory that cannot be opened raises a filesystem exception instead.
bool writePages(const std::string& srcDir, const std::string& outDir, const Settings& s) {
    namespace fs = std::filesystem;
    std::vector<fs::path> sources;
    for (auto& e : fs::directory_iterator(srcDir))
        if (e.path().extension() == ".html") sources.push_back(e.path());
    // Directory order is unspecified; sorting makes the pages come out in the same order on each
    // run.
    std::sort(sources.begin(), sources.end());
    fs::create_directories(outDir);
    for (auto& src : sources) {
        std::ifstream in(src);
        std::string title;
        std::getline(in, title);  // first line: the page title
        std::stringstream body;
        // Copies what is left after the title line. If nothing is left, the body is simply empty.
        body << in.rdbuf();
        // Title and body are inserted as HTML without escaping, so the sources must already be
        // valid markup.
        std::string page =
            "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
            title + "</title>\n<style>" + kPageStyle + "</style>\n</head>\n<body>\n<main>\n" + body.str() +
            "<footer>{{APP}}（{{PACKAGE}}）· 本页面随应用离线提供</footer>\n</main>\n</body>\n</html>\n";
        // Replacement runs on the assembled page, so the placeholders work in the title, the body
        // and the footer alike.
        replaceAll(page, "{{APP}}", "Tavrel手持弹幕");
        replaceAll(page, "{{PACKAGE}}", s.packageName);
        replaceAll(page, "{{BACKEND}}", s.backendHost);
        replaceAll(page, "{{STATIC}}", s.staticHost);
        replaceAll(page, "{{DATE}}", "2025年1月1日");
        replaceAll(page, "{{OPERATOR}}", "【开发者名称，发布前填写】");
        replaceAll(page, "{{EMAIL}}", "privacy@tavrel.example");
        if (!writeFile(outDir + "/" + src.filename().string(), page)) return false;
    }
    // A directory without HTML sources counts as a failure.
    return !sources.empty();
}

}  // namespace assetgen
