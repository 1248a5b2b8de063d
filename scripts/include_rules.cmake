# What each folder of the tree may include: the one table of the include rules. The build checks
# every #include of every source against it (scripts/check_layers.cmake) and links each library
# to what its rows name (CMakeLists.txt).
#
#   tavrel_rule(PATH [USES folder...] [LIBS library...] [API library...])
#     PATH  a folder of the tree (with everything below it) or a single file.
#     USES  folders whose files PATH may include, and with them what those folders' rows USE in
#           turn: stage/node USES stage/render, which USES stage/platform, ...
#     LIBS  outside libraries (the names below) that PATH includes in its sources; API: ones its
#           headers include, so they reach everything that includes those headers.
#
# A file follows every row whose PATH lies above it (or is the file): a row for a subfolder adds
# to the rows of the folders around it. A file may always include the files below its rows'
# PATHs. A file that no row covers fails the check: a new folder needs its row here. Project
# headers are included in quotes with their path from the root of the tree ("stage/ui/Button.h");
# outside headers in angle brackets. The headers of the C and C++ libraries and of the system
# (below) may be included anywhere.

set(TAVREL_RULES "")
function(tavrel_rule path)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LIBS;API")
  string(MAKE_C_IDENTIFIER "${path}" id)
  set(TAVREL_RULES ${TAVREL_RULES} ${path} PARENT_SCOPE)
  set(TAVREL_RULE_USES_${id} ${arg_USES} PARENT_SCOPE)
  set(TAVREL_RULE_LIBS_${id} ${arg_LIBS} PARENT_SCOPE)
  set(TAVREL_RULE_API_${id} ${arg_API} PARENT_SCOPE)
endfunction()

# Outside libraries: the headers that belong to each (a regular expression matched against the
# whole name in the angle brackets) and the CMake target that provides it ("" for none here).
set(TAVREL_LIBRARIES "")
function(tavrel_library name headers target)
  set(TAVREL_LIBRARIES ${TAVREL_LIBRARIES} ${name} PARENT_SCOPE)
  set(TAVREL_LIBRARY_HEADERS_${name} "${headers}" PARENT_SCOPE)
  set(TAVREL_LIBRARY_TARGET_${name} "${target}" PARENT_SCOPE)
endfunction()

# The folders whose sources are checked.
set(TAVREL_CHECKED_FOLDERS stage app host tests bench tools)

#              name        headers                        target
tavrel_library(sdl         "SDL[A-Za-z0-9_]*\\.h|SDL2/.+" PkgConfig::SDL2)
tavrel_library(sqlite      "sqlite3\\.h"                  SQLite::SQLite3)
tavrel_library(plist       "plist/.+"                     PkgConfig::PLIST)
tavrel_library(curl        "curl/.+"                      CURL::libcurl)
tavrel_library(fontconfig  "fontconfig/.+"                PkgConfig::FONTCONFIG)
tavrel_library(litehtml    "litehtml\\.h|litehtml/.+"     litehtml)
tavrel_library(jni         "jni\\.h|jni_md\\.h"           tavrel_jni)
tavrel_library(android     "android/.+"                   tavrel_android_log)
tavrel_library(png         "png\\.h|pngconf\\.h"            PkgConfig::PNG)
tavrel_library(libzip      "zip\\.h|zipconf\\.h"           PkgConfig::LIBZIP)
tavrel_library(webp        "webp/.+"                      PkgConfig::WEBP)
tavrel_library(gles2       "GLES2/.+"                     tavrel_gles2)
tavrel_library(egl         "EGL/.+"                       PkgConfig::EGL)
tavrel_library(javah       "com_quen_stage_[A-Za-z]+\\.h"  "")
tavrel_library(gtest       "gtest/.+|gmock/.+"            GTest::gtest)
tavrel_library(httplib     "httplib\\.h"                  PkgConfig::HTTPLIB)
tavrel_library(benchmark   "benchmark/.+"                 benchmark::benchmark)
tavrel_library(x11         "X11/.+"                       X11::X11)

# The C and C++ standard headers and the system's (POSIX, Linux), allowed everywhere.
set(TAVREL_SYSTEM_HEADERS
  "[a-z_]+|(assert|ctype|errno|float|inttypes|limits|locale|math|signal|stdarg|stdbool|stddef|stdint|stdio|stdlib|string|time|wchar|wctype|unistd|fcntl|dlfcn|poll|pthread|strings|dirent|termios|netdb|pwd|spawn|sched|cxxabi|execinfo)\\.h|(sys|netinet|arpa|linux|net)/.+")

#           path                                 may include
# The engine layer: each folder includes the folders below it only.
tavrel_rule(stage/base)
tavrel_rule(stage/base/Log.cpp                   LIBS android)
tavrel_rule(stage/platform                       USES stage/base)
tavrel_rule(stage/platform/storage               LIBS sqlite plist sdl)
tavrel_rule(stage/platform/storage/assets/zip    LIBS libzip)
tavrel_rule(stage/platform/net                   LIBS curl)
tavrel_rule(stage/platform/audio/sdlmixer        LIBS sdl)
tavrel_rule(stage/platform/system/JavaBridge.h    API jni)
tavrel_rule(stage/platform/system/bridge         API jni)
tavrel_rule(stage/platform/system/url/java       LIBS jni)
tavrel_rule(stage/render                         USES stage/platform LIBS sdl)
tavrel_rule(stage/render/PngDecode.cpp             LIBS png)
tavrel_rule(stage/render/fonts/fontconfig        LIBS fontconfig)
tavrel_rule(stage/render/gles2                   LIBS gles2)
tavrel_rule(stage/node                           USES stage/render)
tavrel_rule(stage/action                         USES stage/node)
tavrel_rule(stage/input                          USES stage/action)
tavrel_rule(stage/director                       USES stage/input)
tavrel_rule(stage/ui                             USES stage/director)
tavrel_rule(stage/ui/web                         LIBS litehtml)
# The app: the whole engine layer; the database in texts/, the library entry's JNI in shell/.
tavrel_rule(app                                  USES stage)
tavrel_rule(app/texts                            LIBS sqlite)
tavrel_rule(app/display/BannerRecording.cpp      LIBS webp)
tavrel_rule(app/shell                            API jni)
# The hosts.
tavrel_rule(host/common                          USES app stage LIBS sdl)
tavrel_rule(host/common/WindowClipboard.cpp      LIBS x11)
tavrel_rule(host/program                         USES host/common)
tavrel_rule(host/phone                           USES host/common LIBS gles2 egl jni)
tavrel_rule(host/jni                             USES host/common host/phone LIBS jni javah)
# Tests, benchmarks and tools: everything they try out.
tavrel_rule(tests                                USES stage app host LIBS sdl sqlite plist fontconfig jni gtest libzip gles2 egl)
# The tests' web server, a program of its own: the only place the server library is used.
tavrel_rule(tests/support/server                 LIBS httplib)
tavrel_rule(bench                                USES stage app host LIBS sdl benchmark gles2 egl)
tavrel_rule(tools                                LIBS sdl fontconfig)
