#pragma once
// Database schema import: the tables of an ODBC data source as DSM objects,
// one attribute per column with its type, length and key characteristics.
// Qt-free; the data-source dialog and the editor command are elsewhere.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace workbench {

/// A failed ODBC call or connection. The text names the step and carries the
/// driver's diagnostics, never the connection string.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One row of each catalog result, as text (a NULL value reads as "").
struct DbColumn {
    std::string name, typeName, size, nullable;
};
struct DbKeyColumn {
    std::string column, keySeq;
};
struct DbForeignKey {
    std::string pkTable, pkColumn, fkColumn, deleteRule;
};

struct DbTable {
    std::string name;
    std::vector<DbColumn> columns;
    std::vector<DbKeyColumn> primaryKey;
    std::vector<DbForeignKey> foreignKeys;
};

/// The column limit of one table; more ends the import.
constexpr int kMaxDbColumns = 128;
/// Places for primary-key column names (key sequences 1 to 16).
constexpr int kMaxDbKeyColumns = 16;

/// "cascade", "set_null", "set_default" or "none" for an ODBC delete-rule
/// code read as a decimal integer (no digits read as 0).
const char* ForeignKeyRuleName(const std::string& rule);

/// System tables that the import leaves out (by name prefix, exact case).
bool IsSkippedTable(const std::string& name);

/// The object text of one table, every line ended by CR LF, then an empty line.
std::string TableObjectText(const DbTable& table);

/// One data source of the driver manager.
struct DataSource {
    std::string name, description;
};

/// The user and system data sources known to the driver manager.
std::vector<DataSource> ListDataSources();

/// The catalog of one connected data source, read through the ODBC catalog functions.
class OdbcCatalog {
public:
    /// Connects without prompting; throws DbError.
    explicit OdbcCatalog(const std::string& connectionString);
    ~OdbcCatalog();
    OdbcCatalog(const OdbcCatalog&) = delete;
    OdbcCatalog& operator=(const OdbcCatalog&) = delete;

    /// Every TABLE_NAME of type TABLE, in the order returned.
    std::vector<std::string> Tables();
    /// The columns of exactly that table, at most `limit` + 1 of them.
    std::vector<DbColumn> Columns(const std::string& table, size_t limit);
    std::vector<DbKeyColumn> PrimaryKey(const std::string& table);
    std::vector<DbForeignKey> ForeignKeys(const std::string& table);

private:
    struct Handles;
    std::unique_ptr<Handles> h_;
    std::string escape_;  // the driver's search-pattern escape
    std::string secret_;  // removed from every diagnostic text
};

/// How an import ended. The text holds the objects of the tables read before
/// the end; `message` is what the user is told (empty when all went well).
struct DbImportResult {
    enum Status { Done, NoTables, TooManyColumns, Failed } status = Done;
    std::string text;
    std::string message;
};

/// Reads every table of the data source into DSM text.
DbImportResult BuildDsmFromOdbcSchema(const std::string& connectionString);

/// The text with the values of the connection string's password keys
/// (PWD, PASSWORD, any case) replaced by "***".
std::string HideSecrets(std::string text, const std::string& connectionString);

}  // namespace workbench
