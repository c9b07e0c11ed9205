// SPDX-License-Identifier: GPL-3.0-or-later
// The ODBC source of Extract And Clean over unixODBC.
#include "cleaning/actions/OdbcSource.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

#include "cleaning/AddressEmitter.h"
#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

namespace {

// Collects every diagnostic record of the handle, numbered from 1 until SQLGetDiagRec stops
// returning SQL_SUCCESS, and joins the messages with CRLF. When there is no record, a generic text
// is returned.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  SQLCHAR state[6];
  SQLCHAR message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1;
       SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length) == SQL_SUCCESS; ++i) {
    if (!text.empty()) text += "\r\n";
    text += reinterpret_cast<const char*>(message);
  }
  return text.empty() ? std::string("ODBC error.") : text;
}

void Check(SQLRETURN result, SQLSMALLINT type, SQLHANDLE handle) {
  // SQL_SUCCEEDED accepts both SQL_SUCCESS and SQL_SUCCESS_WITH_INFO; any other result throws with
  // the handle's diagnostics.
  if (!SQL_SUCCEEDED(result)) throw EBrenvikError(Diagnostics(type, handle));
}

}  // namespace

// Handles are created in the order environment, connection, statement. Each is stored in its
// member as soon as it exists, so Release in the catch frees exactly what was created before a
// failure.
TOdbcQuery::TOdbcQuery(const std::string& connectionString, const std::string& sql, unsigned long maxRows) {
  SQLHANDLE env = SQL_NULL_HANDLE;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw EBrenvikError("The ODBC driver manager cannot be initialised.");
  env_ = env;
  try {
    // ODBC 3 behaviour must be set on the environment before a connection handle can be allocated
    // from it.
    Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env);
    SQLHANDLE dbc = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env);
    dbc_ = dbc;
    // Copied because SQLDriverConnect takes a non-const SQLCHAR pointer.
    std::string conn = connectionString;
    Check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(conn.data()),
                           static_cast<SQLSMALLINT>(conn.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc);
    // Set only after the connect succeeds, so Release disconnects only a live connection.
    connected_ = true;
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc);
    stmt_ = stmt;
    // The result of setting the limit is not checked; a driver that refuses it still runs the
    // query.
    if (maxRows > 0)
      SQLSetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRows)), 0);
    std::string text = sql;
    Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
          SQL_HANDLE_STMT, stmt);
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt);
    // ODBC column numbers start at 1. Names longer than 255 bytes are cut to fit the buffer.
    for (SQLSMALLINT c = 1; c <= count; ++c) {
      SQLCHAR name[256];
      SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeCol(stmt, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength, &dataType,
                           &size, &digits, &nullable),
            SQL_HANDLE_STMT, stmt);
      columns_.emplace_back(reinterpret_cast<const char*>(name));
    }
    SQLLEN rows = -1;
    // Many drivers report -1 for a SELECT; if the call fails, rowCount_ keeps its initial -1.
    if (SQL_SUCCEEDED(SQLRowCount(stmt, &rows))) rowCount_ = rows;
  } catch (...) {
    Release();
    throw;
  }
}

TOdbcQuery::~TOdbcQuery() {
  Release();
}

// Frees the handles in reverse order of creation and nulls each one, so a second call does
// nothing.
void TOdbcQuery::Release() noexcept {
  if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
  stmt_ = nullptr;
  if (connected_) SQLDisconnect(dbc_);
  connected_ = false;
  if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  dbc_ = nullptr;
  if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  env_ = nullptr;
}

// SQL_NO_DATA ends the rows, and any other failure throws. Each column is read through SQLGetData
// in 4096-byte chunks. For example, a 5000-byte value first reports an indicator of 5000 and
// SQL_SUCCESS_WITH_INFO, and 4095 bytes are appended. The next call reports 905 with SQL_SUCCESS,
// and the loop ends at 5000 bytes.
bool TOdbcQuery::Next(std::vector<std::string>& fields) {
  const SQLRETURN fetched = SQLFetch(stmt_);
  if (fetched == SQL_NO_DATA) return false;
  Check(fetched, SQL_HANDLE_STMT, stmt_);
  fields.resize(columns_.size());
  char chunk[4096];
  for (size_t c = 0; c < columns_.size(); ++c) {
    std::string& field = fields[c];
    field.clear();
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN got =
          SQLGetData(stmt_, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, chunk, sizeof chunk, &indicator);
      // A NULL value leaves the field empty.
      if (got == SQL_NO_DATA || indicator == SQL_NULL_DATA) break;
      Check(got, SQL_HANDLE_STMT, stmt_);
      // A truncated chunk holds sizeof chunk - 1 bytes plus its terminator. The same holds when
      // the driver cannot tell the total length (SQL_NO_TOTAL).
      const size_t available = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk)
                                   ? sizeof chunk - 1
                                   : static_cast<size_t>(indicator);
      field.append(chunk, available);
      if (got == SQL_SUCCESS) break;
    }
  }
  return true;
}

// Repeats the constructor's handle sequence with local handles; the release lambda frees whatever
// exists, both after an error and on success.
std::vector<std::string> OdbcTableNames(const std::string& connectionString) {
  // The catalogue call through the same connection code: a query object would need SQL.
  SQLHANDLE env = SQL_NULL_HANDLE, dbc = SQL_NULL_HANDLE, stmt = SQL_NULL_HANDLE;
  std::vector<std::string> names;
  bool connected = false;
  const auto release = [&] {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (connected) SQLDisconnect(dbc);
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
  };
  try {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
      throw EBrenvikError("The ODBC driver manager cannot be initialised.");
    Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env);
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env);
    std::string conn = connectionString;
    Check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(conn.data()),
                           static_cast<SQLSMALLINT>(conn.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc);
    connected = true;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc);
    // All-null arguments list every table the source reports. Column 3 of the result set is the
    // table name.
    Check(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, stmt);
    SQLCHAR name[512];
    SQLLEN length = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
      // Rows whose read fails, or whose name is empty or NULL, are skipped. Names longer than 511
      // bytes are cut.
      if (SQL_SUCCEEDED(SQLGetData(stmt, 3, SQL_C_CHAR, name, sizeof name, &length)) && length > 0)
        names.emplace_back(reinterpret_cast<const char*>(name));
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  return names;
}

void ExtractFromQuery(TMailListUtils& engine, const std::string& title, const std::string& stageText) {
  TMLProcess& process = *engine.Process;
  process.Log(title + ": Selecting data from ODBC data source...\r\n" + engine.Clean.SqlText);
  process.SetStageText("Selecting data from ODBC data source...");
  TOdbcQuery query(engine.Clean.ConnectionString, engine.Clean.SqlText);
  // The stage total is the driver's row count when it knows it, otherwise 0.
  process.BeginStage(stageText, query.RowCount() > 0 ? query.RowCount() : 0);
  if (process.Terminated()) return;

  const bool records = engine.Clean.CleanMode == TCleanMode::OdbcRecords;
  TAddressEmitter& emitter = engine.Recognition.Emitter();
  IAddressOutput& output = emitter.Output();
  // oem and skip are null when their option is off, so the byte loop below then copies each byte
  // unchanged.
  const unsigned char* oem =
      engine.Recognition.AddressRules.ConvertOemToAnsi ? engine.TranslationTable.get() : nullptr;
  const bool* skip = engine.SkipCharsActive ? engine.SkipCharTable.get() : nullptr;
  std::vector<std::string> fields;
  std::string candidate, joined;
  uint64_t done = 0;
  const auto join = [&] {
    joined.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) joined += ',';
      joined += fields[i];
    }
  };
  while (!process.Terminated() && query.Next(fields)) {
    bool accepted = false;
    for (const std::string& field : fields) {
      if (field.empty()) continue;
      candidate.clear();
      // Each byte is translated first, and the skip table is then checked against the translated
      // value.
      for (const char ch : field) {
        const auto byte = static_cast<unsigned char>(oem ? oem[static_cast<unsigned char>(ch)] : ch);
        if (skip && skip[byte]) continue;
        candidate += static_cast<char>(byte);
      }
      const size_t at = candidate.find('@');
      // A field without '@' after filtering is ignored, and in address mode it is not sent to the
      // rejected output.
      if (candidate.empty() || at == std::string::npos) continue;
      char* start = candidate.data();
      // last points at the final character, an inclusive end, for EmitAddress and CheckAddress.
      char* last = start + candidate.size() - 1;
      char* atPtr = start + at;
      // Address mode emits each field holding '@' separately; a failing field is rejected as its
      // original text, not as the filtered candidate.
      if (!records) {
        if (!emitter.EmitAddress(start, last, IsAolDomain(atPtr, last), atPtr) && output.KeepsRejected())
          output.AddRejected(field.data(), field.size());
        continue;
      }
      if (emitter.Checker().CheckAddress(start, last, IsAolDomain(atPtr, last), atPtr) &&
          emitter.TakeDomain(std::string_view(atPtr + 1, static_cast<size_t>(last - atPtr)))) {
        join();
        output.AddLine(joined.data(), joined.size());
        accepted = true;
        break;
      }
    }
    // A record with no accepted field goes whole to the rejected output.
    if (records && !accepted && output.KeepsRejected()) {
      join();
      output.AddRejected(joined.data(), joined.size());
    }
    process.SetProgress(++done);
  }
  process.SetProgress(done);
}

}  // namespace brenvik
