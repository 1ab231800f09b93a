#pragma once
// The tournament's records in PostgreSQL, created and brought up to date by
// Migrate: each step runs once, in order, in its own transaction, under an
// advisory lock so that several servers starting at once apply it once.

#include <pqxx/pqxx>

namespace pegserver {

// The schema version this build writes.
int SchemaVersion();
// Applies the steps not yet applied; returns the version reached.
int Migrate(pqxx::connection& connection);

}  // namespace pegserver
