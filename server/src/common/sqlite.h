/*
 * Owning pointers that close a SQLite connection or finalize a statement when they go out of
 * scope.
 */
#pragma once

#include <sqlite3.h>

#include <memory>

namespace tolvaren::common {

struct SqliteCloser {
  // The v2 close waits for unfinalized statements, so a statement may outlive its connection's
  // handle.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using SqliteStmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

}  // namespace tolvaren::common
