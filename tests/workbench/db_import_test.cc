// The database schema import: the DSM text of a table, then real SQLite
// databases through unixODBC and the SQLite ODBC driver (driver and data
// sources configured in the test's own folder), and the editor command end
// to end with the real vexob on the imported model.

#include "workbench/db_import.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "platform/os_process.h"
#include "tests/workbench/support/app_fixture.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/import_cmds.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;

// Builds a column in the field order name, type, size, nullable, as strings. A nullable of "0" is
// what makes the column "required".
DbColumn Col(const char* name, const char* type, const char* size, const char* nullable) {
    return {name, type, size, nullable};
}

// A DbTable holds its name, its columns, key rows (column, key sequence) and foreign-key rows
// (referenced table, referenced column, column, delete-rule code). TableObjectText writes the
// attributes in the fixed order length, pkey, fkey, on_delete, required. pkey_fields lists the key
// columns by sequence, not by column order: ono(1), line(2) gives "ono,line".
TEST(DbImportText, TableObjectsAsTheImportWritesThem) {
    struct Case {
        const char* what;
        DbTable table;
        const char* text;
    };
    // A foreign-key column drops its length and takes "Table.column" as its type. In the second
    // case the later row ("Customer", "id", rule "0") replaces "Other.x", giving cascade. Key
    // sequences 0 and 17 still mark pkey but stay out of pkey_fields.
    const Case cases[] = {
        {"key, length and required",
         {"Customer",
          {Col("id", "int", "10", "0"), Col("name", "varchar", "40", "1")},
          {{"id", "1"}},
          {}},
         "object Customer\r\n"
         "    id : int [length=\"10\",pkey,required] ;\r\n"
         "    name : varchar [length=\"40\"] ;\r\n"
         "end [is_table,pkey_fields=\"id\"];\r\n\r\n"},
        {"foreign key: the referenced column is the type, no length; later rows replace",
         {"Orders",
          {Col("cust_id", "int", "10", "1")},
          {},
          {{"Other", "x", "cust_id", "1"}, {"Customer", "id", "cust_id", "0"}}},
         "object Orders\r\n"
         "    cust_id : Customer.id [fkey,on_delete=\"cascade\"] ;\r\n"
         "end [is_table];\r\n\r\n"},
        {"composite key in key order; a key column that is a foreign key too",
         {"Line",
          {Col("line", "int", "4", "0"), Col("ono", "int", "4", "0"), Col("qty", "int", "4", "1")},
          {{"ono", "1"}, {"line", "2"}},
          {{"Orders", "ono", "ono", "2"}}},
         "object Line\r\n"
         "    line : int [length=\"4\",pkey,required] ;\r\n"
         "    ono : Orders.ono [pkey,fkey,on_delete=\"set_null\",required] ;\r\n"
         "    qty : int [length=\"4\"] ;\r\n"
         "end [is_table,pkey_fields=\"ono,line\"];\r\n\r\n"},
        {"key sequences outside 1 to 16 name no key field; rows for unknown columns do nothing",
         {"T",
          {Col("a", "int", "", "1"), Col("b", "int", "", "1")},
          {{"a", "0"}, {"b", "17"}, {"zz", "1"}},
          {{"X", "y", "nope", "0"}}},
         "object T\r\n"
         "    a : int [length=\"\",pkey] ;\r\n"
         "    b : int [length=\"\",pkey] ;\r\n"
         "end [is_table];\r\n\r\n"},
        {"no columns", {"Empty", {}, {}, {}}, "object Empty\r\nend [is_table];\r\n\r\n"},
        {"keywords and other bytes go between quotes, escaped also in the key list",
         {"state",
          {Col("a\\b", "char", "1", "0"), Col("Object", "x.y", "2", "1")},
          {{"a\\b", "1"}},
          {}},
         "object \"state\"\r\n"
         "    \"a\\\\b\" : char [length=\"1\",pkey,required] ;\r\n"
         "    Object : x.y [length=\"2\"] ;\r\n"
         "end [is_table,pkey_fields=\"a\\\\b\"];\r\n\r\n"},
    };
    // The case's description is printed with any failure, so the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(TableObjectText(c.table), c.text) << c.what;

    // Each table starts afresh: the key of one never reaches the next.
    DbTable keyed{"A", {Col("k", "int", "4", "0")}, {{"k", "1"}}, {}};
    DbTable plain{"B", {Col("k", "int", "4", "1")}, {}, {}};
    TableObjectText(keyed);
    EXPECT_EQ(TableObjectText(plain),
              "object B\r\n    k : int [length=\"4\"] ;\r\nend [is_table];\r\n\r\n");
}

TEST(DbImportText, RuleNamesSkippedTablesAndSecrets) {
    // "0" to "4" each map to their own rule. An empty or non-numeric code reads as cascade, the
    // same as "0", and an unlisted number such as "12" gives none.
    const std::pair<const char*, const char*> rules[] = {
        {"0", "cascade"},     {"1", "none"},   {"2", "set_null"}, {"3", "none"},
        {"4", "set_default"}, {"", "cascade"}, {"x", "cascade"},  {"12", "none"},
    };
    for (auto [code, name] : rules) EXPECT_STREQ(ForeignKeyRuleName(code), name) << code;

    // A name is skipped only when it begins with one of the listed stems. The check is
    // case-sensitive: "SPT_x" and "my_spt_data" are kept, and so is plain "sqlite", which lacks
    // the underscore.
    for (const char* name : {"spt_values", "dtproperties", "dtproperties_old",
                             "MSreplication_options", "sqlite_sequence", "sqlite_stat1"})
        EXPECT_TRUE(IsSkippedTable(name)) << name;
    for (const char* name : {"my_spt_data", "SPT_x", "Customer", "my_sqlite_data", "sqlite"})
        EXPECT_FALSE(IsSkippedTable(name)) << name;

    // The password is found under any letter case of its key (pwd, PASSWORD), and blanks around
    // its value are trimmed. Every occurrence of the value in the message becomes "***".
    EXPECT_EQ(HideSecrets("login s3cret failed for s3cret", "DSN=x;UID=u;pwd= s3cret ;"),
              "login *** failed for ***");
    // In a braced value "}}" stands for one '}', so "{a;b}}c}" hides "a;b}c", semicolon included.
    EXPECT_EQ(HideSecrets("bad a;b}c here", "Driver=y;PASSWORD={a;b}}c};UID=u"), "bad *** here");
    // A connection string with no password leaves the message unchanged.
    EXPECT_EQ(HideSecrets("nothing secret", "DSN=x"), "nothing secret");
}

// The driver manager reads ODBCSYSINI once per process, so one configuration
// folder of the tests' own serves them all; nothing outside it is read or changed.
const TempDir& OdbcConfigDir() {
    // Both statics are initialised once per process. The lambda therefore writes the driver file
    // and sets the variables before any test first uses the folder.
    static const TempDir dir;
    static const bool configured = [] {
        std::string driver;
        // The first folder that holds the SQLite ODBC driver library wins.
        for (const char* lib : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                                "/usr/lib/odbc", "/usr/lib64/odbc", "/usr/lib"}) {
            std::string candidate = std::string(lib) + "/libsqlite3odbc.so";
            if (std::filesystem::exists(candidate)) {
                driver = candidate;
                break;
            }
        }
        // EXPECT rather than ASSERT: a missing driver is reported as a failure, but the
        // configuration is still written.
        EXPECT_FALSE(driver.empty()) << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        // The driver is registered as "SQLite3", the name that Connection and AddDataSource use in
        // Driver=.
        dir.Write("odbcinst.ini", "[SQLite3]\nDescription=SQLite3\nDriver=" + driver + "\n");
        ::setenv("ODBCSYSINI", dir.path().c_str(), 1);
        ::setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        return true;
    }();
    (void)configured;
    // Every call returns the folder, which the static above has already configured.
    return dir;
}

// Databases of one test, and its data sources (none until added).
class OdbcSandbox {
public:
    // Emptying odbc.ini means data sources added by an earlier test are gone. Building the sandbox
    // also runs the one-time configuration.
    OdbcSandbox() { OdbcConfigDir().Write("odbc.ini", ""); }

    /// A database made by the sqlite3 program from the statements.
    std::string Database(const std::string& name, const std::string& sql) const {
        // Each database lives in the sandbox's own folder. The sqlite3 program runs the
        // statements, and its output is shown if it fails.
        std::string path = dir_ / name;
        std::string out;
        EXPECT_EQ(os::RunProgram({"sqlite3", path, sql}, &out), 0) << out;
        return path;
    }
    // Names the driver directly, so no data source entry is needed.
    static std::string Connection(const std::string& db) { return "Driver=SQLite3;Database=" + db; }
    void AddDataSource(const std::string& name, const std::string& db) {
        // dsns_ collects every source added so far, because each write replaces the whole
        // odbc.ini.
        dsns_ +=
            "[" + name + "]\nDriver=SQLite3\nDescription=test " + name + "\nDatabase=" + db + "\n";
        OdbcConfigDir().Write("odbc.ini", dsns_);
    }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string dsns_;
};

// Several tables with primary keys, foreign keys and each delete rule; a
// table whose name is a pattern for another; tables the import leaves out (SQLite's
// own "sqlite_sequence" and "sqlite_stat1" among them);
// names and types that DSM reads only between quotes.
const char kShopSchema[] =
    "CREATE TABLE Customer(id INTEGER NOT NULL, name VARCHAR(40), PRIMARY KEY(id));"
    "CREATE TABLE Orders(ono INTEGER NOT NULL, line INTEGER NOT NULL,"
    " cust_id INTEGER REFERENCES Customer(id) ON DELETE CASCADE, note TEXT,"
    " PRIMARY KEY(ono, line));"
    "CREATE TABLE my_t(a INTEGER REFERENCES Customer(id) ON DELETE SET NULL,"
    " b INTEGER REFERENCES Customer(id) ON DELETE SET DEFAULT,"
    " c INTEGER REFERENCES Customer(id) ON DELETE RESTRICT, d INTEGER REFERENCES Customer(id));"
    "CREATE TABLE myxt(z INTEGER);"
    "CREATE TABLE dtproperties_old(x INTEGER);"
    "CREATE TABLE my_spt_data(x INTEGER NOT NULL);"
    "CREATE TABLE ticket(n INTEGER PRIMARY KEY AUTOINCREMENT);"
    "INSERT INTO ticket DEFAULT VALUES;"
    "CREATE VIEW v AS SELECT id FROM Customer;"
    "CREATE TABLE \"order line\"(\"first name\" VARCHAR(20) NOT NULL, \"end\" UNSIGNED BIG INT,"
    " virtual INTEGER, bare, \"say \"\"hi\"\"\" INTEGER,"
    " cust INTEGER REFERENCES \"order line\"(\"first name\"), PRIMARY KEY(\"first name\", "
    "\"end\"));"
    "ANALYZE;";

// The model text expected from kShopSchema. INTEGER columns report length 9 and TEXT reports 0.
// RESTRICT and a missing ON DELETE clause both become "none". The sqlite_ tables, dtproperties_old
// and the view v are absent. my_t and myxt each keep only their own columns, although the '_' in
// my_t would match myxt as a catalog pattern. Keyword and spaced names are quoted, the untyped
// column bare gets the type "", and its embedded quotes are escaped.
const char kShopDsm[] =
    "object Customer\r\n"
    "    id : INTEGER [length=\"9\",pkey,required] ;\r\n"
    "    name : VARCHAR [length=\"40\"] ;\r\n"
    "end [is_table,pkey_fields=\"id\"];\r\n\r\n"
    "object Orders\r\n"
    "    ono : INTEGER [length=\"9\",pkey,required] ;\r\n"
    "    line : INTEGER [length=\"9\",pkey,required] ;\r\n"
    "    cust_id : Customer.id [fkey,on_delete=\"cascade\"] ;\r\n"
    "    note : TEXT [length=\"0\"] ;\r\n"
    "end [is_table,pkey_fields=\"ono,line\"];\r\n\r\n"
    "object my_t\r\n"
    "    a : Customer.id [fkey,on_delete=\"set_null\"] ;\r\n"
    "    b : Customer.id [fkey,on_delete=\"set_default\"] ;\r\n"
    "    c : Customer.id [fkey,on_delete=\"none\"] ;\r\n"
    "    d : Customer.id [fkey,on_delete=\"none\"] ;\r\n"
    "end [is_table];\r\n\r\n"
    "object myxt\r\n"
    "    z : INTEGER [length=\"9\"] ;\r\n"
    "end [is_table];\r\n\r\n"
    "object my_spt_data\r\n"
    "    x : INTEGER [length=\"9\",required] ;\r\n"
    "end [is_table];\r\n\r\n"
    "object ticket\r\n"
    "    n : INTEGER [length=\"9\",pkey] ;\r\n"
    "end [is_table,pkey_fields=\"n\"];\r\n\r\n"
    "object \"order line\"\r\n"
    "    \"first name\" : VARCHAR [length=\"20\",pkey,required] ;\r\n"
    "    \"end\" : \"UNSIGNED BIG INT\" [length=\"0\",pkey] ;\r\n"
    "    \"virtual\" : INTEGER [length=\"9\"] ;\r\n"
    "    bare : \"\" [length=\"0\"] ;\r\n"
    "    \"say \\\"hi\\\"\" : INTEGER [length=\"9\"] ;\r\n"
    "    cust : \"order line.first name\" [fkey,on_delete=\"none\"] ;\r\n"
    "end [is_table,pkey_fields=\"first name,end\"];\r\n\r\n";

// Example: ("K", 3, 2) gives "CREATE TABLE K(c1 INTEGER,c2 INTEGER,c3 INTEGER,PRIMARY
// KEY(c1,c2));". The comma after the last column is followed by the key clause.
std::string ManyColumns(const char* table, int columns, int keyColumns) {
    std::string sql = std::string("CREATE TABLE ") + table + "(";
    for (int i = 1; i <= columns; ++i) sql += "c" + std::to_string(i) + " INTEGER,";
    sql += "PRIMARY KEY(";
    for (int i = 1; i <= keyColumns; ++i) sql += (i > 1 ? ",c" : "c") + std::to_string(i);
    return sql + "));";
}

// Imports the whole schema through a driver connection string and checks the full text and the
// Done status.
TEST(DbImportOdbc, SQLiteSchemaBecomesTheModelText) {
    OdbcSandbox odbc;
    std::string db = odbc.Database("shop.db", kShopSchema);
    DbImportResult r = BuildDsmFromOdbcSchema(OdbcSandbox::Connection(db));
    EXPECT_EQ(r.status, DbImportResult::Done) << r.message;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.text, kShopDsm);
    // The framework's prefix is accepted.
    EXPECT_EQ(BuildDsmFromOdbcSchema("ODBC;" + OdbcSandbox::Connection(db)).text, kShopDsm);
}

TEST(DbImportOdbc, ColumnLimitsKeyPlacesEmptySourcesAndErrors) {
    OdbcSandbox odbc;
    // 128 columns import; the 129-column table ends the import after the tables before it.
    std::string wide =
        odbc.Database("wide.db", ManyColumns("A128", 128, 1) + ManyColumns("B129", 129, 1) +
                                     "CREATE TABLE C(x INTEGER);");
    // A128 is imported. B129 exceeds the 128-column limit and stops the import, so the text ends
    // before B129 and the later table C is never reached.
    DbImportResult r = BuildDsmFromOdbcSchema(OdbcSandbox::Connection(wide));
    EXPECT_EQ(r.status, DbImportResult::TooManyColumns);
    EXPECT_EQ(r.message, "B129 has too many columns for this procedure to handle (more than 128)");
    EXPECT_EQ(r.text.find("object B129"), std::string::npos);
    EXPECT_EQ(r.text.find("object C"), std::string::npos);
    EXPECT_NE(
        r.text.find("    c128 : INTEGER [length=\"9\"] ;\r\nend [is_table,pkey_fields=\"c1\"]"),
        std::string::npos);

    // A 17-column key: the first 16 places name key fields; the 17th column is still a key.
    std::string keyed = odbc.Database("keyed.db", ManyColumns("K", 17, 17));
    // With 17 key columns, pkey_fields stops at c16, matching the 1 to 16 sequence range. c17
    // still gets pkey.
    r = BuildDsmFromOdbcSchema(OdbcSandbox::Connection(keyed));
    EXPECT_NE(r.text.find("    c17 : INTEGER [length=\"9\",pkey] ;"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("pkey_fields=\"c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,"
                          "c16\"];"),
              std::string::npos)
        << r.text;

    // A database with only a view has no table to import, so the status is NoTables with empty
    // text.
    std::string empty = odbc.Database("empty.db", "CREATE VIEW v AS SELECT 1 AS x;");
    r = BuildDsmFromOdbcSchema(OdbcSandbox::Connection(empty));
    EXPECT_EQ(r.status, DbImportResult::NoTables);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.message, "The data source holds no tables to import");

    // A source that does not exist fails. The message keeps its fixed prefix but shows neither the
    // password "hush" nor the source name.
    r = BuildDsmFromOdbcSchema("DSN=nowhere;UID=me;PWD=hush");
    EXPECT_EQ(r.status, DbImportResult::Failed);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.message.rfind("Could not connect to the data source:\n", 0), 0u) << r.message;
    EXPECT_EQ(r.message.find("hush"), std::string::npos);
    EXPECT_EQ(r.message.find("nowhere"), std::string::npos) << r.message;
}

// Only the presence of the two names is checked, not their order or the rest of the list.
TEST(DbImportOdbc, TheDriverManagerListsTheSandboxDataSources) {
    OdbcSandbox odbc;
    odbc.AddDataSource("shopdb", odbc.Database("shop.db", kShopSchema));
    // "other" points at a database file that was never created, and listing does not need it to
    // exist.
    odbc.AddDataSource("other", odbc.dir() / "other.db");
    std::vector<std::string> names;
    for (const DataSource& s : ListDataSources()) names.push_back(s.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "shopdb"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "other"), names.end());
    // "DSN=shopdb" is resolved through the sandbox's odbc.ini and gives the same text as the
    // direct driver connection.
    DbImportResult r = BuildDsmFromOdbcSchema("DSN=shopdb");
    EXPECT_EQ(r.text, kShopDsm) << r.message;
}

class DbImportCommand : public wbtest::AppTest {
protected:
    void SetUp() override { StartApp({"suppress_messages", "ModelName", "CGenTemplate"}); }
    EditorView& View() { return *dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView()); }
    /// The data-source dialog answered with a connection string, or cancelled.
    void AnswerConnection(std::optional<std::string> connection) {
        // Answers the next dialog. An empty optional cancels. Otherwise the string is typed into
        // the connection field and the dialog is accepted. The reference dynamic_cast throws
        // std::bad_cast if a different dialog class appears.
        host_.AnswerDialog([connection](QDialog& dlg) {
            if (!connection) return int(QDialog::Rejected);
            auto& choose = dynamic_cast<DlgChooseDataSource&>(dlg);
            choose.ConnectionField()->setText(QString::fromStdString(*connection));
            return int(QDialog::Accepted);
        });
    }

    // A member, so every test gets a freshly emptied odbc.ini.
    OdbcSandbox odbc_;
};

TEST_F(DbImportCommand, ImportedModelIsSavedAndGeneratesWithVexob) {
    std::string db = odbc_.Database("shop.db", kShopSchema);
    odbc_.AddDataSource("shopdb", db);
    std::string model = box_.dir().Write("shop.dsm", "-- schema\r\nSELECTED\r\n");
    ASSERT_NE(app_->OpenDocumentFile(model), nullptr);
    // "-- schema\r\n" is 11 bytes, and "SELECTED" spans bytes 11 to 19.
    View().Select({11, 19});  // "SELECTED"

    // The dialog lists the data sources; choosing one gives its connection string.
    host_.AnswerDialog([](QDialog& dlg) {
        auto& choose = dynamic_cast<DlgChooseDataSource&>(dlg);
        // Each label's shortcut reaches its field, so no '&' shows as text.
        for (QLabel* label : dlg.findChildren<QLabel*>()) EXPECT_NE(label->buddy(), nullptr);
        // The source is picked by its exact name. If it is not listed, the dialog is cancelled and
        // the text checks below fail.
        QList<QListWidgetItem*> found = choose.List()->findItems("shopdb", Qt::MatchExactly);
        if (found.isEmpty()) return int(QDialog::Rejected);
        choose.List()->setCurrentItem(found.front());
        return int(QDialog::Accepted);
    });
    app_->Dispatch(kIdPopulateFromDbSchema);
    EXPECT_EQ(host_.prompts.back().dialogClass, "DlgChooseDataSource");
    // The imported text replaces only the selection. The CR LF that followed "SELECTED" stays
    // after it.
    EXPECT_EQ(View().Bytes(), std::string("-- schema\r\n") + kShopDsm + "\r\n");
    // The import leaves nothing to undo.
    EXPECT_FALSE(View().CanUndo());
    // A successful import shows no message.
    EXPECT_EQ(MessageCount(), 0u) << LastMessage();

    // Saving puts the imported text on disk, where vexob reads it.
    app_->Dispatch(ui::kIdFileSave);
    // One line per table and one per attribute, with '-' wherever a characteristic is absent.
    std::string tem = box_.dir().Write(
        "t.tem",
        ".file tables.txt\n.each_object\n:<obj.name> keys=<obj.pkey_fields|->\n"
        ".each_attribute\n:  <attr.name> <attr.kind> <attr.length|-> <attr.pkey|-> "
        "<attr.on_delete|-> <attr.required|->\n.end\n.end\n");
    std::string out;
    // Loads even where every language's keywords are forbidden.
    int rc = os::RunProgram({VEXO_BIN_DIR "/vexob", model, tem, box_.dir() / "gen/", "/rstrip",
                             "/nokwcxx", "true", "/nokwjava", "true", "/nokwada", "true"},
                            &out);
    ASSERT_EQ(rc, 0) << out;
    // vexob reads the quoted names back without their quotes, the escaped quotes as plain '"', and
    // the empty type of bare as nothing between two blanks.
    EXPECT_EQ(TempDir::Read(box_.dir() / "gen/tables.txt"),
              "Customer keys=id\n"
              "  id INTEGER 9 true - true\n"
              "  name VARCHAR 40 - - -\n"
              "Orders keys=ono,line\n"
              "  ono INTEGER 9 true - true\n"
              "  line INTEGER 9 true - true\n"
              "  cust_id Customer.id - - cascade -\n"
              "  note TEXT 0 - - -\n"
              "my_t keys=-\n"
              "  a Customer.id - - set_null -\n"
              "  b Customer.id - - set_default -\n"
              "  c Customer.id - - none -\n"
              "  d Customer.id - - none -\n"
              "myxt keys=-\n"
              "  z INTEGER 9 - - -\n"
              "my_spt_data keys=-\n"
              "  x INTEGER 9 - - true\n"
              "ticket keys=n\n"
              "  n INTEGER 9 true - -\n"
              "order line keys=first name,end\n"
              "  first name VARCHAR 20 true - true\n"
              "  end UNSIGNED BIG INT 0 true - -\n"
              "  virtual INTEGER 9 - - -\n"
              "  bare  0 - - -\n"
              "  say \"hi\" INTEGER 9 - - -\n"
              "  cust order line.first name - - none -\n");
}

TEST_F(DbImportCommand, CancelFailuresAndEmptySourcesLeaveTheTextAlone) {
    std::string empty = odbc_.Database("empty.db", "CREATE VIEW v AS SELECT 1 AS x;");
    std::string model = box_.dir().Write("m.dsm", "-- keep\r\n");
    ASSERT_NE(app_->OpenDocumentFile(model), nullptr);
    // Bytes 0 to 7 select "-- keep" and leave its CR LF.
    View().Select({0, 7});

    // Cancelling the dialog imports nothing and shows no message.
    AnswerConnection(std::nullopt);
    app_->Dispatch(kIdPopulateFromDbSchema);
    EXPECT_EQ(MessageCount(), 0u);

    AnswerConnection(OdbcSandbox::Connection(empty));
    app_->Dispatch(kIdPopulateFromDbSchema);
    // An empty source reports NoTables as a message box.
    EXPECT_EQ(LastMessage(), "The data source holds no tables to import");

    AnswerConnection("DSN=missing;PWD=topsecret");
    app_->Dispatch(kIdPopulateFromDbSchema);
    // A failed connection is reported with its fixed prefix, and the password does not appear.
    EXPECT_EQ(LastMessage().rfind("Could not connect to the data source:", 0), 0u);
    EXPECT_EQ(LastMessage().find("topsecret"), std::string::npos);

    // None of the three attempts changed the text or marked the document as modified.
    EXPECT_EQ(View().Bytes(), "-- keep\r\n");
    EXPECT_FALSE(app_->MainFrame()->ActiveView()->GetDocument()->IsModified());
}

}  // namespace
