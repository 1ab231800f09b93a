#pragma once
// A bounded set of PostgreSQL connections shared by the request threads. A
// connection found broken (the database restarted) is dropped and a new one
// is opened on the next request, so the server outlives the database's
// restarts without being restarted itself.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/pqxx>

namespace pegserver {

class DbPool {
public:
    class Lease {
    public:
        Lease(DbPool& pool, std::unique_ptr<pqxx::connection> connection);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        pqxx::connection& operator*() { return *connection; }
        pqxx::connection* operator->() { return connection.get(); }
        // The connection is not to be reused.
        void Discard() { broken = true; }

    private:
        DbPool& pool;
        std::unique_ptr<pqxx::connection> connection;
        bool broken = false;
    };

    DbPool(std::string conninfo, int size);
    // Waits for a free connection (opening one when fewer than size are
    // open); throws pqxx::broken_connection when the database is unreachable.
    Lease Acquire();

private:
    void Return(std::unique_ptr<pqxx::connection> connection, bool broken);

    std::string conninfo;
    int size = 1;
    int open = 0;
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<pqxx::connection>> idle;
};

}  // namespace pegserver
