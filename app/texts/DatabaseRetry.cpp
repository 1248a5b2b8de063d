#include "app/texts/DatabaseRetry.h"

#include <sqlite3.h>

#include <memory>
#include <utility>

#include "stage/node/Node.h"
#include "app/texts/SqliteManager.h"

namespace {

DatabaseRetry::Result tryOnce(SqliteManager& database, const DatabaseRetry::Work& work) {
    if (!database.openOrCreateSqliteDatebase()) {
        return SqliteManager::isBusy(database.getLastResultCode()) ? DatabaseRetry::Result::Busy
                                                                   : DatabaseRetry::Result::Failed;
    }
    const DatabaseRetry::Result result = work(database);
    database.closeDataBase();
    return result;
}

}  // namespace

bool DatabaseRetry::run(stage::Node* owner, SqliteManager& database, const std::string& key, Work work, Finished done) {
    const Result first = tryOnce(database, work);
    if (first != Result::Busy || owner == nullptr) {
        done(first == Result::Done);
        return false;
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
            finished(result == Result::Done);
        },
        0.f, key);
    return true;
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
