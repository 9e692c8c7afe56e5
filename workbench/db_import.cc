/*
 * Turns an ODBC data source's catalog into DSM object text. OdbcCatalog owns the environment and
 * connection handles and reads tables, columns, primary keys and foreign keys through short-lived
 * Statement objects. BuildDsmFromOdbcSchema walks the tables in the order returned, skips system
 * ones, and renders each one with TableObjectText. Every failure surfaces as a DbError whose text
 * has first passed through HideSecrets with the connection string, so the password values of that
 * string do not reach the user.
 */
#include "workbench/db_import.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "model/dsm_scanner.h"
#include "model/dsm_writer.h"

namespace workbench {

namespace {

// ODBC texts are read in C locale: a sign and leading digits, anything after
// them ignored; no digits reads as 0.
long LeadingInt(std::string_view s) {
    // Leading blanks and one '+' are skipped here because from_chars accepts neither; a '-' is
    // left for from_chars. "  12abc" reads 12, "x" reads 0, and a digit run too long for long
    // gives LONG_MIN or LONG_MAX by its sign.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size() && s[i] == '+') ++i;
    long value = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), value);
    if (r.ec == std::errc::result_out_of_range) return s[i] == '-' ? LONG_MIN : LONG_MAX;
    return r.ec == std::errc() ? value : 0;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The comparison is ASCII-only and independent of locale; it matches the password key names.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Strips spaces only, not tabs, around keys and unbraced values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The values of the password keys of a connection string; a value in braces
// may hold ';' ("}}" stands for one '}').
std::vector<std::string> SecretValues(std::string_view conn) {
    // Walks key=value pairs separated by ';'. For DSN=d;PWD={a;b}}c};UID=u the braced value reads
    // a;b}c: a ';' inside the braces is kept, "}}" becomes one '}', and the next pair starts after
    // the first ';' that follows the closing brace. The walk stops when no '=' remains.
    std::vector<std::string> values;
    size_t pos = 0;
    while (pos < conn.size()) {
        size_t eq = conn.find('=', pos);
        if (eq == std::string_view::npos) break;
        std::string_view key = Trim(conn.substr(pos, eq - pos));
        std::string value;
        size_t i = eq + 1;
        if (i < conn.size() && conn[i] == '{') {
            for (++i; i < conn.size(); ++i) {
                if (conn[i] == '}') {
                    if (i + 1 < conn.size() && conn[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += conn[i];
            }
            size_t semi = conn.find(';', i);
            pos = semi == std::string_view::npos ? conn.size() : semi + 1;
        } else {
            size_t semi = conn.find(';', i);
            size_t end = semi == std::string_view::npos ? conn.size() : semi;
            value = std::string(Trim(conn.substr(i, end - i)));
            // pos may land past the end here, and the loop condition then ends the walk.
            pos = end + 1;
        }
        if ((EqualsNoCase(key, "PWD") || EqualsNoCase(key, "PASSWORD")) && !value.empty())
            values.push_back(std::move(value));
    }
    return values;
}

SQLCHAR* Sql(const std::string& s) {
    // ODBC's narrow functions take non-const SQLCHAR* even for input strings.
    return const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(s.c_str()));
}

// "[SQLSTATE] message" for every diagnostic record of the handle.
// Some drivers (SQLite's) give the declared type with its size, "varchar(40)";
// the size is COLUMN_SIZE already, and the model grammar takes no brackets.
std::string BareTypeName(const std::string& type) {
    // "varchar(40)" and "varchar (40)" give "varchar", and "numeric(10,2)" gives "numeric". A type
    // that does not end in ')' or that starts with '(' is kept whole.
    size_t open = type.find('(');
    if (open == std::string::npos || type.back() != ')') return type;
    while (open > 0 && type[open - 1] == ' ') --open;
    return open > 0 ? type.substr(0, open) : type;
}

// The text as it goes between double quotes: the scanner drops a backslash
// and keeps the byte after it.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        // A quote or backslash gets a backslash before it, so a"b comes out as a\"b.
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
}

// A name or type as DSM reads it back: a plain word as it is, anything else
// (blanks, keywords, a word some language refuses) between quotes.
void AppendWord(std::string& out, std::string_view word, ScannerForDsmText& words) {
    // words decides, with the keyword set it was built with, whether the word may stand without
    // quotes.
    if (IsPlainDsmWord(words, word)) {
        out.append(word);
        return;
    }
    out.push_back('"');
    AppendEscaped(out, word);
    out.push_back('"');
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string out;
    // Record numbers start at 1, and the loop ends at the first number for which SQLGetDiagRec
    // does not succeed, which is the one past the last record. Each line is "[SQLSTATE] message",
    // with the message cut to fit the 1024-byte buffer.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLRETURN r = SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len);
        if (!SQL_SUCCEEDED(r)) break;
        if (!out.empty()) out += '\n';
        out += "[";
        out += reinterpret_cast<const char*>(state);
        out += "] ";
        out += reinterpret_cast<const char*>(text);
    }
    // The text is never empty, so an error always says something after the step's name.
    return out.empty() ? std::string("no diagnostics from the driver") : out;
}

}  // namespace

const char* ForeignKeyRuleName(const std::string& rule) {
    // The code is read as a number; other codes, such as SQL_RESTRICT or SQL_NO_ACTION, give
    // "none".
    switch (LeadingInt(rule)) {
    case SQL_CASCADE: return "cascade";
    case SQL_SET_NULL: return "set_null";
    case SQL_SET_DEFAULT: return "set_default";
    default: return "none";
    }
}

bool IsSkippedTable(const std::string& name) {
    // SQL Server's system tables, and SQLite's own ("sqlite_sequence", "sqlite_stat1").
    for (std::string_view prefix : {"spt_", "dtproperties", "MSreplication_options", "sqlite_"})
        if (std::string_view(name).substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::string TableObjectText(const DbTable& table) {
    // Per column: key sequence, referenced table and column, delete rule; the
    // first column of a name takes a key row, a later row replaces an earlier one.
    struct Keys {
        const DbKeyColumn* pk = nullptr;
        const DbForeignKey* fk = nullptr;
    };
    // Columns past the limit are ignored here; BuildDsmFromOdbcSchema stops before rendering such
    // a table.
    size_t count = std::min(table.columns.size(), static_cast<size_t>(kMaxDbColumns));
    std::vector<Keys> keys(count);
    // Matches by exact name against the kept columns only, so key rows naming any other column are
    // dropped.
    auto find = [&](const std::string& name) -> Keys* {
        for (size_t i = 0; i < count; ++i)
            if (table.columns[i].name == name) return &keys[i];
        return nullptr;
    };
    for (const DbKeyColumn& row : table.primaryKey)
        if (Keys* k = find(row.column)) k->pk = &row;
    for (const DbForeignKey& row : table.foreignKeys)
        if (Keys* k = find(row.fkColumn)) k->fk = &row;

    std::string keyNames[kMaxDbKeyColumns];
    long highest = 0;
    // Every language's keywords refused: the text loads whatever the reader's settings.
    ScannerForDsmText words("", 1, 0, 0, 0);
    std::string out = "object ";
    AppendWord(out, table.name, words);
    out += "\r\n";
    for (size_t i = 0; i < count; ++i) {
        const DbColumn& c = table.columns[i];
        const Keys& k = keys[i];
        // A foreign key without a referenced table counts as no reference, so the column keeps its
        // own type and length.
        bool references = k.fk && !k.fk->pkTable.empty();
        std::string items;
        if (!references) {
            items += "length=\"";
            AppendEscaped(items, c.size);
            items += "\",";
        }
        if (k.pk && !k.pk->keySeq.empty()) {
            items += "pkey,";
            // A KEY_SEQ of "2" puts the column name into keyNames[1]. highest keeps the largest
            // sequence seen, so pkey_fields lists places 1 to highest, and a place no column
            // filled appears as an empty entry.
            long seq = LeadingInt(k.pk->keySeq);
            // A sequence outside the places names no key field.
            if (seq >= 1 && seq <= kMaxDbKeyColumns) {
                keyNames[seq - 1] = c.name;
                if (seq > highest) highest = seq;
            }
        }
        if (references) {
            items += "fkey,on_delete=\"";
            items += ForeignKeyRuleName(k.fk->deleteRule);
            items += "\",";
        }
        // The NULLABLE code is compared as a number with SQL_NO_NULLS to decide on required.
        if (LeadingInt(c.nullable) == SQL_NO_NULLS) items += "required,";
        // Drops the trailing comma; a column with no items gets empty brackets.
        if (!items.empty()) items.pop_back();
        out += "    ";
        AppendWord(out, c.name, words);
        out += " : ";
        // A referencing column takes the referenced table.column as its type, for example dept.id,
        // which is quoted as a whole when it is not a plain word.
        AppendWord(out,
                   references ? k.fk->pkTable + "." + k.fk->pkColumn : BareTypeName(c.typeName),
                   words);
        // A column id of type INTEGER, size 10, key sequence 1 and not nullable, with both words
        // plain, gives the line: id : INTEGER [length="10",pkey,required] ;
        out += " [" + items + "] ;\r\n";
    }
    out += "end [is_table";
    if (highest > 0) {
        out += ",pkey_fields=\"";
        for (long i = 0; i < highest; ++i) {
            if (i > 0) out += ',';
            AppendEscaped(out, keyNames[i]);
        }
        out += '"';
    }
    out += "];\r\n\r\n";
    return out;
}

std::string HideSecrets(std::string text, const std::string& connectionString) {
    for (const std::string& secret : SecretValues(connectionString)) {
        // The search resumes just after the three stars, so replaced text is not searched again;
        // with the secret ab, the text abab becomes ******.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

struct OdbcCatalog::Handles {
    // Handles are released child first: disconnect, then the connection, then the environment.
    // connected keeps SQLDisconnect off a connection that never opened.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;

    ~Handles() {
        if (connected) SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

namespace {

// The driver manager loads its configuration library for each environment and
// unloads it with the last one, dropping the ini files it parsed; holding one
// reference for the process keeps that cache alive instead of unreachable.
void KeepOdbcConfigLoaded() {
    // As a function-local static, the library is opened once per process, with the first
    // environment, and never closed; a failed dlopen only leaves the handle null.
    static void* const handle = dlopen("libodbcinst.so.2", RTLD_LAZY);
    (void)handle;
}

SQLHENV NewEnvironment() {
    KeepOdbcConfigLoaded();
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw DbError("The ODBC driver manager could not be initialized");
    // The ODBC 3 behaviour has to be set before a connection handle is allocated from this
    // environment; the result is not checked.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return env;
}

// One catalog call's statement: its rows read as text by column number.
class Statement {
public:
    Statement(SQLHDBC dbc, std::string what, const std::string& secret)
        : what_(std::move(what)), secret_(secret) {
        // A failed allocation reports the connection's diagnostics, since no statement handle
        // exists yet.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st_)))
            throw DbError(HideSecrets("The database import failed reading " + what_ + ":\n" +
                                          Diagnostics(SQL_HANDLE_DBC, dbc),
                                      secret_));
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT Handle() const { return st_; }
    void Check(SQLRETURN r) const {
        if (!SQL_SUCCEEDED(r)) Fail();
    }
    [[noreturn]] void Fail() const {
        throw DbError(HideSecrets("The database import failed reading " + what_ + ":\n" +
                                      Diagnostics(SQL_HANDLE_STMT, st_),
                                  secret_));
    }
    bool Fetch() const {
        SQLRETURN r = SQLFetch(st_);
        if (r == SQL_NO_DATA) return false;
        Check(r);
        return true;
    }
    /// Every row of the result, each made by `read` from the fetched row.
    template <class Read>
    auto Rows(Read read) const {
        std::vector<decltype(read())> rows;
        while (Fetch()) rows.push_back(read());
        return rows;
    }
    /// Columns are numbered from 1 and read in ascending order.
    std::string Text(SQLUSMALLINT column) const {
        std::string out;
        char buf[512];
        for (;;) {
            SQLLEN ind = 0;
            // Reads the value in chunks. A longer value comes back truncated with info, 511 bytes
            // plus the terminator each time, and the next call continues it, so a 1200-byte value
            // arrives as 511, 511 and 178. A NULL value gives "" at once, and SQL_NO_DATA after a
            // chunk means the value is complete.
            SQLRETURN r = SQLGetData(st_, column, SQL_C_CHAR, buf, sizeof buf, &ind);
            if (r == SQL_NO_DATA) break;
            Check(r);
            if (ind == SQL_NULL_DATA) return std::string();
            size_t n = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf)
                           ? sizeof buf - 1
                           : static_cast<size_t>(ind);
            out.append(buf, n);
            if (r == SQL_SUCCESS) break;  // with info: truncated, the rest follows
        }
        return out;
    }

private:
    SQLHSTMT st_ = SQL_NULL_HSTMT;
    std::string what_;
    // This is a reference to the catalog's secret_, so a Statement must live only within the
    // catalog method that made it.
    const std::string& secret_;
};

}  // namespace

// h_ is built before anything can throw, so when a later step fails, its destructor releases what
// was already allocated even though ~OdbcCatalog does not run.
OdbcCatalog::OdbcCatalog(const std::string& given) : h_(new Handles), secret_(given) {
    // The framework's "ODBC;" prefix is not part of an ODBC connection string.
    std::string conn = given.compare(0, 5, "ODBC;") == 0 ? given.substr(5) : given;
    h_->env = NewEnvironment();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h_->env, &h_->dbc)))
        throw DbError("The ODBC driver manager could not be initialized");
    // Waits at most 30 seconds for the login. SQL_DRIVER_NOPROMPT makes the driver fail rather
    // than open a dialog when the string is incomplete.
    SQLSetConnectAttr(h_->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
    SQLRETURN r = SQLDriverConnect(h_->dbc, nullptr, Sql(conn), SQL_NTS, nullptr, 0, nullptr,
                                   SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r))
        throw DbError(HideSecrets(
            "Could not connect to the data source:\n" + Diagnostics(SQL_HANDLE_DBC, h_->dbc),
            secret_));
    h_->connected = true;
    SQLCHAR esc[8] = {};
    SQLSMALLINT len = 0;
    // When SQL_SEARCH_PATTERN_ESCAPE is not supported, escape_ stays empty and Columns passes the
    // name unescaped.
    if (SQL_SUCCEEDED(SQLGetInfo(h_->dbc, SQL_SEARCH_PATTERN_ESCAPE, esc, sizeof esc, &len)))
        escape_ = reinterpret_cast<const char*>(esc);
}

OdbcCatalog::~OdbcCatalog() = default;

std::vector<std::string> OdbcCatalog::Tables() {
    Statement st(h_->dbc, "the list of tables", secret_);
    std::string type = "'TABLE'";
    // Only the type TABLE is asked for, so views and system tables listed by type are left out;
    // result column 3 is TABLE_NAME.
    st.Check(SQLTables(st.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, Sql(type), SQL_NTS));
    return st.Rows([&] { return st.Text(3); });
}

std::vector<DbColumn> OdbcCatalog::Columns(const std::string& table, size_t limit) {
    Statement st(h_->dbc, "the columns of table " + table, secret_);
    // The table name is a search pattern here: its '_' and '%' would match other tables.
    std::string pattern;
    for (char c : table) {
        // With a backslash as the escape, my_tab becomes my\_tab; the escape character itself is
        // escaped too.
        if (!escape_.empty() && (c == '_' || c == '%' || escape_.find(c) != std::string::npos))
            pattern += escape_;
        pattern += c;
    }
    st.Check(SQLColumns(st.Handle(), nullptr, 0, nullptr, 0, Sql(pattern), SQL_NTS, nullptr, 0));
    std::vector<DbColumn> columns;
    // Collects at most limit + 1 matching columns, so with a limit of 128 a 129th tells the caller
    // that the table is too large without reading the rest. Skipped rows do not count.
    while (columns.size() <= limit && st.Fetch()) {
        // A driver without an escape still matches by pattern; keep only this table.
        if (st.Text(3) != table) continue;
        DbColumn c;
        // Result columns 4, 6, 7 and 11 are COLUMN_NAME, TYPE_NAME, COLUMN_SIZE and NULLABLE, read
        // in ascending order after TABLE_NAME.
        c.name = st.Text(4);
        c.typeName = st.Text(6);
        c.size = st.Text(7);
        c.nullable = st.Text(11);
        columns.push_back(std::move(c));
    }
    return columns;
}

std::vector<DbKeyColumn> OdbcCatalog::PrimaryKey(const std::string& table) {
    Statement st(h_->dbc, "the primary key of table " + table, secret_);
    // Result columns 4 and 5 are COLUMN_NAME and KEY_SEQ.
    st.Check(SQLPrimaryKeys(st.Handle(), nullptr, 0, nullptr, 0, Sql(table), SQL_NTS));
    return st.Rows([&] {
        DbKeyColumn k;
        k.column = st.Text(4);
        k.keySeq = st.Text(5);
        return k;
    });
}

std::vector<DbForeignKey> OdbcCatalog::ForeignKeys(const std::string& table) {
    Statement st(h_->dbc, "the foreign keys of table " + table, secret_);
    // Given only the foreign-key table, this lists the keys that table holds. Result columns 3, 4,
    // 8 and 11 are PKTABLE_NAME, PKCOLUMN_NAME, FKCOLUMN_NAME and DELETE_RULE.
    st.Check(SQLForeignKeys(st.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                            Sql(table), SQL_NTS));
    return st.Rows([&] {
        DbForeignKey k;
        k.pkTable = st.Text(3);
        k.pkColumn = st.Text(4);
        k.fkColumn = st.Text(8);
        k.deleteRule = st.Text(11);
        return k;
    });
}

std::vector<DataSource> ListDataSources() {
    std::vector<DataSource> sources;
    SQLHENV env = SQL_NULL_HENV;
    try {
        // Without a usable driver manager the list is simply empty.
        env = NewEnvironment();
    } catch (const DbError&) {
        return sources;
    }
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLCHAR desc[512] = {};
        SQLSMALLINT nameLen = 0, descLen = 0;
        // SQL_FETCH_FIRST starts at the first source and SQL_FETCH_NEXT continues; the first call
        // that does not succeed, which follows the last source, ends the loop. Names and
        // descriptions longer than their buffers come back cut.
        SQLRETURN r = SQLDataSources(env, direction, name, sizeof name, &nameLen, desc, sizeof desc,
                                     &descLen);
        if (!SQL_SUCCEEDED(r)) break;
        sources.push_back(
            {reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(desc)});
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return sources;
}

DbImportResult BuildDsmFromOdbcSchema(const std::string& connectionString) {
    DbImportResult result;
    try {
        // The catalog lives for the whole loop, and its destructor disconnects on every exit,
        // including the early return and exceptions.
        OdbcCatalog catalog(connectionString);
        for (const std::string& name : catalog.Tables()) {
            if (IsSkippedTable(name)) continue;
            DbTable table;
            table.name = name;
            table.columns = catalog.Columns(name, kMaxDbColumns);
            // Columns returns limit + 1 on overflow, so 129 columns means this table has more than
            // 128; the objects of earlier tables stay in the text.
            if (table.columns.size() > static_cast<size_t>(kMaxDbColumns)) {
                result.status = DbImportResult::TooManyColumns;
                result.message = name +
                                 " has too many columns for this procedure to handle (more "
                                 "than 128)";
                return result;
            }
            table.primaryKey = catalog.PrimaryKey(name);
            table.foreignKeys = catalog.ForeignKeys(name);
            result.text += TableObjectText(table);
        }
    } catch (const DbError& e) {
        result.status = DbImportResult::Failed;
        result.message = e.what();
        // A DbError discards the text of the tables already read.
        result.text.clear();
        return result;
    }
    // Also reached when every table was skipped as a system table.
    if (result.text.empty()) {
        result.status = DbImportResult::NoTables;
        result.message = "The data source holds no tables to import";
    }
    return result;
}

}  // namespace workbench
