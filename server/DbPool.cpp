/*
 * Hands out connections by lease: Acquire takes an idle one or, below the size limit, opens
 * another, and the lease's destructor gives it back through Return. `open` counts idle and leased
 * connections together under the mutex.
 */
#include "server/DbPool.h"

namespace pegserver {

DbPool::Lease::Lease(DbPool& pool, std::unique_ptr<pqxx::connection> connection)
    : pool(pool), connection(std::move(connection)) {}

DbPool::Lease::~Lease() { pool.Return(std::move(connection), broken || !connection->is_open()); }

DbPool::DbPool(std::string conninfo, int size) : conninfo(std::move(conninfo)), size(size < 1 ? 1 : size) {}

DbPool::Lease DbPool::Acquire() {
    std::unique_lock lock(mutex);
    freed.wait(lock, [&] { return !idle.empty() || open < size; });
    if (!idle.empty()) {
        std::unique_ptr<pqxx::connection> connection = std::move(idle.back());
        idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    ++open;
    // Connecting may be slow, so it runs unlocked; the slot counted just above keeps other threads
    // from exceeding `size` meanwhile.
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<pqxx::connection>(conninfo));
    } catch (...) {
        lock.lock();
        --open;
        freed.notify_one();
        throw;
    }
}

void DbPool::Return(std::unique_ptr<pqxx::connection> connection, bool broken) {
    std::lock_guard lock(mutex);
    if (broken || !connection) --open;
    else idle.push_back(std::move(connection));
    freed.notify_one();
}

}  // namespace pegserver
