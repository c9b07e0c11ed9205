// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brenvik {

class TMailListUtils;

// One open ODBC query (unixODBC): connects with a connection string, runs the SQL text and
// hands the records on one by one, every field as text (NULL as empty). Errors raise
// EBrenvikError with the driver's diagnostics.
class TOdbcQuery {
 public:
  // `maxRows` > 0 limits the rows through the statement's maximum-rows attribute.
  TOdbcQuery(const std::string& connectionString, const std::string& sql, unsigned long maxRows = 0);
  ~TOdbcQuery();
  TOdbcQuery(const TOdbcQuery&) = delete;
  TOdbcQuery& operator=(const TOdbcQuery&) = delete;

  const std::vector<std::string>& ColumnNames() const noexcept { return columns_; }
  // The driver's row count, or -1 when it does not know it before fetching.
  long long RowCount() const noexcept { return rowCount_; }
  // Reads the next record into `fields`; false at the end.
  bool Next(std::vector<std::string>& fields);

 private:
  void Release() noexcept;

  void* env_ = nullptr;
  void* dbc_ = nullptr;
  void* stmt_ = nullptr;
  bool connected_ = false;
  std::vector<std::string> columns_;
  long long rowCount_ = -1;
};

// The table names of a data source (tables and views).
std::vector<std::string> OdbcTableNames(const std::string& connectionString);

// Reads the records of the engine's query (Clean.ConnectionString, Clean.SqlText) into the
// output: mode 2 the valid addresses, mode 3 the whole records that hold one; the rest goes to
// the rejected file. REQUIRES: the engine's address run has begun.
void ExtractFromQuery(TMailListUtils& engine, const std::string& title, const std::string& stageText);

}  // namespace brenvik
