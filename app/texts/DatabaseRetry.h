#pragma once
// One use of the saved-text database (open, the work, close) that another program holding the
// file does not turn into a frozen screen or into a failure that looks like success. The first
// try runs at once, so that without such a program the work is done before run() returns. While
// the file is locked, the use is tried again on each later frame of the node that asked, for up
// to kWaitSeconds of frame time; each try waits at most SqliteManager::kBusyTimeoutMs for the
// lock, so the screen goes on drawing. Then `done` hears whether the work was done. A try still
// to come is dropped with its node (leaving the screen gives up the use).
//
// Main thread only.
#include <functional>
#include <string>

class SqliteManager;

namespace stage {
class Node;
}

class DatabaseRetry {
public:
    static constexpr float kWaitSeconds = 2.0f;

    // What one try of the work found.
    enum class Result { Done, Failed, Busy };
    // The work on the open database (closed again after it).
    using Work = std::function<Result(SqliteManager&)>;
    using Finished = std::function<void(bool done)>;

    // Runs the use; `key` names it among the owner's scheduled callbacks. `done` is called before
    // run() returns unless a try is still to come (see waiting()).
    static void run(stage::Node* owner, SqliteManager& database, const std::string& key, Work work, Finished done);
    // Whether the owner has a use under `key` whose next try is still to come.
    static bool waiting(const stage::Node* owner, const std::string& key);

    // The result of a step of the work: done when it succeeded, else busy when another
    // connection's lock stood in the way (the manager's last result code), else failed.
    static Result resultOf(const SqliteManager& database, bool succeeded);
    // The same for the last searchData (its own result code).
    static Result resultOfSearch(const SqliteManager& database);
};
