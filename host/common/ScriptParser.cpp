/*
 * Turns script text into ScriptCommand values, one line at a time. ScriptReader::next reads a line
 * of bounded length, counts it and passes it to parseScriptLine, whose reason it prefixes with the
 * line number. Number, range and window checks are done while parsing, so a bad value is reported
 * with its line before the command is carried out. Blank and comment lines also come back as
 * commands, in their default state, which keeps the count in step with the text.
 */
#include "host/common/ScriptParser.h"

#include <cmath>
#include <cstdlib>
#include <istream>
#include <sstream>
#include <vector>

#include "host/common/HostOptions.h"
#include "host/common/Json.h"
#include "stage/input/Touch.h"

namespace host {

namespace {

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The whole word must be used up, so "12px" fails. strtod also accepts "inf" and "nan" and turns
// "1e999" into infinity; the isfinite test refuses them all.
bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Longest wait or swipe a line may ask for (4 million frames at 40 a second); anything longer is
// a slip of the keyboard that would keep the runner busy for days.
constexpr double kMaxScriptSeconds = 100000;

// Both ends of the range are allowed, so a wait of 0 is valid. out keeps its old value on failure.
bool toSeconds(const std::string& s, double& out) {
    double v = 0;
    if (!toNumber(s, v) || v < 0 || v > kMaxScriptSeconds) return false;
    out = v;
    return true;
}

// Read as a double and then tested for being whole: "1e3" is 1000 and "2.0" is 2, while "2.5" is
// refused. The bound of ten million keeps the conversion to int in range.
bool toCount(const std::string& s, int& out) {
    double v = 0;
    if (!toNumber(s, v) || v < 0 || v != std::floor(v) || v > 1e7) return false;
    out = static_cast<int>(v);
    return true;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// One line of at most kMaxScriptLine bytes. False at the end of the stream; tooLong when the line
// goes on past the bound (the rest is not read).
bool readScriptLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buf = in.rdbuf();
    bool any = false;
    for (;;) {
        // Reads the buffer byte by byte so that the bound holds even for input without line
        // breaks. any tells a last line that lacks its line break, which is still returned, from
        // the true end of the stream.
        const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) return any;
        any = true;
        if (c == '\n') return true;
        // Tested after the line break, so a line of exactly kMaxScriptLine bytes still passes.
        // Once tooLong is set, the next read would start in the middle of this line, so the caller
        // has to stop there.
        if (line.size() >= kMaxScriptLine) {
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

// Names are case-sensitive and tried first; otherwise a whole number from 0 to 99999 is taken as
// the code itself. Since such codes are not negative, -1 is free to mean unknown.
int keyCodeFromName(const std::string& name) {
    static const std::pair<const char*, stage::KeyCode> names[] = {
        {"back", stage::KeyCode::BACK},   {"escape", stage::KeyCode::ESCAPE}, {"backspace", stage::KeyCode::BACKSPACE},
        {"enter", stage::KeyCode::ENTER}, {"space", stage::KeyCode::SPACE},
    };
    for (const auto& [n, code] : names)
        if (name == n) return static_cast<int>(code);
    int code = 0;
    if (toCount(name, code) && code < 100000) return code;
    return -1;
}

// A line without a command succeeds and leaves out in its default state. On failure out may be
// partly filled, for instance a swipe with a good start and a bad end, so it is to be used only
// when the result is true.
bool parseScriptLine(const std::string& rawLine, const stage::Size& window, ScriptCommand& out, std::string& reason) {
    using Op = ScriptCommand::Op;
    // The caller may pass the same object for every line; without the reset, fields of the
    // previous command would remain.
    out = ScriptCommand();
    std::string line = rawLine;
    // Lines ending in CR LF keep their CR when read; left in place, it would become part of the
    // text that type enters.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxScriptLine) {
        reason = "longer than " + std::to_string(kMaxScriptLine) + " bytes";
        return false;
    }

    // `type` takes the rest of the line as it is, '#' included.
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return true;
    // The character after the word is checked too, so a longer word that merely begins with "type"
    // goes on to the command list below.
    if (line.compare(first, 4, "type") == 0 &&
        (line.size() == first + 4 || line[first + 4] == ' ' || line[first + 4] == '\t')) {
        // Four letters and one separator are skipped, and anything beyond is text: with two spaces
        // after the word, the second is typed. "type " alone has nothing left and is refused.
        if (line.size() <= first + 5) {
            reason = "type needs the text to type";
            return false;
        }
        out.op = Op::TYPE;
        out.text = unescape(line.substr(first + 5));
        return true;
    }

    // Cuts at the first '#' wherever it stands, so the file names of shot, tree and settings
    // cannot contain one.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::vector<std::string> w = splitWords(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    size_t args = w.size() - 1;

    auto wantArgs = [&](size_t n, const char* usage) {
        if (args == n) return true;
        reason = std::string("usage: ") + usage;
        return false;
    };
    // Reads words i and i + 1 without checking that they exist, so wantArgs has to succeed first.
    auto point = [&](size_t i, stage::Vec2& p) {
        double x = 0, y = 0;
        if (!toNumber(w[i], x) || !toNumber(w[i + 1], y)) {
            reason = quoteForMessage(w[i] + " " + w[i + 1]) + " is not a point";
            return false;
        }
        // The far edges count as inside: in an 800x480 window the point 800 480 is accepted and
        // 801 0 is not.
        if (x < 0 || y < 0 || x > window.width || y > window.height) {
            reason = "point " + quoteForMessage(w[i] + " " + w[i + 1]) + " lies outside the " +
                     JsonWriter::number(window.width) + "x" + JsonWriter::number(window.height) + " window";
            return false;
        }
        p = stage::Vec2(static_cast<float>(x), static_cast<float>(y));
        return true;
    };
    // The rest of the line after the command word, trimmed: a file name may hold spaces.
    auto restOfLine = [&]() {
        // Only blanks stand before the command word, so the first match is the command itself,
        // even when the file name repeats it. "shot  my file.png " gives "my file.png".
        size_t at = line.find(cmd) + cmd.size();
        size_t b = line.find_first_not_of(" \t", at);
        size_t e = line.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
    };

    if (cmd == "wait") {
        if (!wantArgs(1, "wait SECONDS")) return false;
        if (!toSeconds(w[1], out.seconds)) {
            reason = quoteForMessage(w[1]) + " is not a number of seconds (0 to " +
                     std::to_string(static_cast<long>(kMaxScriptSeconds)) + ")";
            return false;
        }
        out.op = Op::WAIT;
    } else if (cmd == "frames") {
        if (!wantArgs(1, "frames N")) return false;
        if (!toCount(w[1], out.count)) {
            reason = quoteForMessage(w[1]) + " is not a number of frames";
            return false;
        }
        out.op = Op::FRAMES;
    } else if (cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up") {
        // The temporary usage text lives until the call is over, and wantArgs copies it into
        // reason, so no pointer to it is left behind.
        if (!wantArgs(2, (cmd + " X Y").c_str())) return false;
        if (!point(1, out.from)) return false;
        out.op = cmd == "tap" ? Op::TAP : cmd == "down" ? Op::DOWN : cmd == "move" ? Op::MOVE : Op::UP;
    } else if (cmd == "swipe") {
        if (!wantArgs(5, "swipe X1 Y1 X2 Y2 SECONDS")) return false;
        if (!point(1, out.from) || !point(3, out.to)) return false;
        if (!toSeconds(w[5], out.seconds)) {
            reason = quoteForMessage(w[5]) + " is not a number of seconds (0 to " +
                     std::to_string(static_cast<long>(kMaxScriptSeconds)) + ")";
            return false;
        }
        out.op = Op::SWIPE;
    } else if (cmd == "erase") {
        if (!wantArgs(1, "erase N")) return false;
        if (!toCount(w[1], out.count)) {
            reason = quoteForMessage(w[1]) + " is not a number of characters";
            return false;
        }
        out.op = Op::ERASE;
    } else if (cmd == "return") {
        if (!wantArgs(0, "return")) return false;
        out.op = Op::RETURN;
    } else if (cmd == "key") {
        if (!wantArgs(1, "key back | key NAME | key CODE")) return false;
        // count carries the key code for this command; a negative value means the name was not
        // recognized.
        out.count = keyCodeFromName(w[1]);
        if (out.count < 0) {
            reason = "unknown key " + quoteForMessage(w[1]);
            return false;
        }
        out.op = Op::KEY;
    } else if (cmd == "background" || cmd == "foreground") {
        if (!wantArgs(0, cmd.c_str())) return false;
        out.op = cmd == "background" ? Op::BACKGROUND : Op::FOREGROUND;
    } else if (cmd == "shot" || cmd == "tree" || cmd == "settings") {
        // No wantArgs here: a file name with spaces makes several words, so only an empty rest of
        // line is an error.
        out.text = restOfLine();
        if (out.text.empty()) {
            reason = "usage: " + cmd + " FILE";
            return false;
        }
        out.op = cmd == "shot" ? Op::SHOT : cmd == "tree" ? Op::TREE : Op::SETTINGS;
    } else {
        reason = "unknown command " + quoteForMessage(cmd);
        return false;
    }
    return true;
}

ScriptReader::Step ScriptReader::next(ScriptCommand& command, std::string& problem) {
    bool tooLong = false;
    if (!readScriptLine(in_, line_, tooLong)) return Step::END;
    // Counted before parsing and for blank lines too, so the number in a message is the line's
    // position in the script, starting at 1.
    ++lineNo_;
    if (tooLong) {
        problem = "line " + std::to_string(lineNo_) + ": longer than " + std::to_string(kMaxScriptLine) + " bytes";
        return Step::BAD_LINE;
    }
    std::string reason;
    if (!parseScriptLine(line_, window_, command, reason)) {
        problem = "line " + std::to_string(lineNo_) + ": " + reason;
        return Step::BAD_LINE;
    }
    return Step::COMMAND;
}

}  // namespace host
