#include "app/texts/DatabaseRetry.h"

#include <sqlite3.h>

#include <memory>
#include <utility>

#include "stage/node/Node.h"
#include "app/texts/SqliteManager.h"

namespace {

// One try. A try that another connection's lock held back keeps the file open, so that the next
// one does not open it again (an open reads the whole file to check it); any other end of the use
// closes it.
DatabaseRetry::Result tryOnce(SqliteManager& database, const DatabaseRetry::Work& work) {
    if (!database.isOpen() && !database.openOrCreateSqliteDatebase()) {
        return SqliteManager::isBusy(database.getLastResultCode()) ? DatabaseRetry::Result::Busy
                                                                   : DatabaseRetry::Result::Failed;
    }
    const DatabaseRetry::Result result = work(database);
    if (result != DatabaseRetry::Result::Busy) database.closeDataBase();
    return result;
}

// The use is over (done, failed, or busy for the last time): the file is closed.
void finish(SqliteManager& database, DatabaseRetry::Result result, const DatabaseRetry::Finished& done) {
    if (result == DatabaseRetry::Result::Busy && database.isOpen()) database.closeDataBase();
    done(result == DatabaseRetry::Result::Done);
}

}  // namespace

void DatabaseRetry::run(stage::Node* owner, SqliteManager& database, const std::string& key, Work work, Finished done) {
    const Result first = tryOnce(database, work);
    if (first != Result::Busy || owner == nullptr) {
        finish(database, first, done);
        return;
    }
    auto waited = std::make_shared<float>(0.f);
    SqliteManager* db = &database;
    owner->schedule(
        [owner, db, key, work = std::move(work), done = std::move(done), waited](float dt) {
            *waited += dt;
            const Result result = tryOnce(*db, work);
            if (result == Result::Busy && *waited < kWaitSeconds) return;
            // The callback goes with the unschedule: what it still needs is taken out first.
            Finished finished = done;
            owner->unschedule(key);
            finish(*db, result, finished);
        },
        0.f, key);
}

bool DatabaseRetry::waiting(const stage::Node* owner, const std::string& key) {
    return owner != nullptr && owner->isScheduled(key);
}

DatabaseRetry::Result DatabaseRetry::resultOf(const SqliteManager& database, bool succeeded) {
    if (succeeded) return Result::Done;
    return SqliteManager::isBusy(database.getLastResultCode()) ? Result::Busy : Result::Failed;
}

DatabaseRetry::Result DatabaseRetry::resultOfSearch(const SqliteManager& database) {
    const int code = database.getLastSearchCode();
    if (code == SQLITE_OK) return Result::Done;
    return SqliteManager::isBusy(code) ? Result::Busy : Result::Failed;
}
