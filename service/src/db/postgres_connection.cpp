/*
 * Runs the stores' SQL on one libpq session. prepare() only translates the marks and hands out a
 * PostgresQuery; the server first hears of the statement when step() calls back into run(),
 * because the parameter types that statement_name() needs are known only after binding. Failed
 * commands surface as StorageError through checked(). Two caches serve this: m_prepared lasts as
 * long as the session, m_numbered as long as the connection object.
 */
#include "db/postgres_connection.h"

#include "db/placeholders.h"

#include <charconv>
#include <cstdlib>

namespace orvane::service::db {

namespace {

// Type ids of the parameters, as fixed in PostgreSQL's catalogue (pg_type.h).
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;
constexpr Oid kText = 25;
constexpr Oid kBytea = 17;
constexpr Oid kBool = 16;
// Zero leaves the type for the server to infer; nulls and parameters not bound yet carry it.
constexpr Oid kUnknown = 0;

// Any 64-bit number serves as the key; this one spells "orvane".
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(122476895038053)";

// A null handle means libpq could not even allocate the connection, so there is no message to ask
// it for.
std::string last_error(PGconn* connection) {
    std::string text = connection ? PQerrorMessage(connection) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The result, or StorageError with the server's message when the command failed.
PgResult checked(PgResult result, PGconn* connection, std::string_view what) {
    // libpq gives a null result when it runs out of memory or cannot send the command; that counts
    // as failure, and the message then comes from the connection.
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return result;
    std::string message = result ? PQresultErrorMessage(result.get()) : "";
    if (message.empty())
        message = last_error(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    throw StorageError(std::string(what) + ": " + message);
}

// The notices of the server (such as "already exists, skipping") are no news to anyone.
void ignore_notice(void* /*unused*/, const char* /*message*/) {}

// One execution of a statement: the bind calls fill three parallel vectors, the first step() sends
// them and receives the whole result, and later steps just move through its rows. Values bound
// after that first step have no effect. It must not outlive its connection, to which it holds
// references.
class PostgresQuery final : public Query {
  public:
    PostgresQuery(PostgresConnection& owner, const std::string& sql) : m_owner(owner), m_sql(sql) {}

    void bind_int(int index, std::int64_t value) override {
        set(index, kInt8, std::to_string(value), 0);
    }
    void bind_double(int index, double value) override {
        char buffer[32];
        // to_chars writes the shortest text that reads back as the same double, whatever the
        // locale; at most 24 characters, so the buffer suffices.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        set(index, kFloat8, std::string(buffer, written.ptr), 0);
    }
    // PostgreSQL's text cannot hold a NUL byte, and libpq would cut the value there: such a
    // value is refused whole rather than stored cut short.
    void bind_text(int index, std::string_view text) override {
        if (text.find('\0') != std::string_view::npos)
            throw StorageError("bind: text with a NUL byte cannot be stored");
        set(index, kText, std::string(text), 0);
    }
    // The null's type becomes part of the statement key, so the same SQL bound once with a number
    // and once with null is prepared twice.
    void bind_null(int index) override {
        slot(index);
        m_types[static_cast<std::size_t>(index - 1)] = kUnknown;
        m_values[static_cast<std::size_t>(index - 1)].reset();
    }
    // Format 1 sends the bytes raw with their length, so NUL bytes pass through unescaped.
    void bind_blob(int index, const void* data, std::size_t size) override {
        set(index, kBytea, std::string(static_cast<const char*>(data), size), 1);
    }

    bool step() override {
        if (!m_result) {
            std::vector<const char*> values;
            std::vector<int> lengths;
            for (const auto& value : m_values) {
                // These pointers reach into m_values, which must stay unchanged until run()
                // returns.
                values.push_back(value ? value->c_str() : nullptr);
                lengths.push_back(value ? static_cast<int>(value->size()) : 0);
            }
            m_result = m_owner.run(m_sql, m_types, values, lengths, m_formats);
            m_rows = PQntuples(m_result.get());
        }
        // m_row starts at -1, so a result of two rows yields true, true, false, and a command
        // without rows yields false at once. The column readers below need a step() that returned
        // true.
        return ++m_row < m_rows;
    }

    bool column_is_null(int column) const override {
        return PQgetisnull(m_result.get(), m_row, column) != 0;
    }
    // A boolean column reads as 1 or 0, as SQLite stores its flags.
    std::int64_t column_int(int column) const override {
        const char* text = PQgetvalue(m_result.get(), m_row, column);
        if (PQftype(m_result.get(), column) == kBool)
            return text[0] == 't' ? 1 : 0;
        // A null comes back from libpq as an empty string and reads as 0 here; column_is_null()
        // tells the two apart.
        return std::strtoll(text, nullptr, 10);
    }
    double column_double(int column) const override {
        const char* text = PQgetvalue(m_result.get(), m_row, column);
        double value = 0;
        std::from_chars(text, text + PQgetlength(m_result.get(), m_row, column), value);
        return value;
    }
    std::string column_text(int column) const override {
        return std::string(PQgetvalue(m_result.get(), m_row, column),
                           static_cast<std::size_t>(PQgetlength(m_result.get(), m_row, column)));
    }

  private:
    // Indexes start at 1 and may be bound in any order. Binding 3 first grows all three vectors to
    // size 3, and parameters 1 and 2 go out as null unless bound later.
    void slot(int index) {
        const auto size = static_cast<std::size_t>(index);
        if (m_values.size() < size) {
            m_values.resize(size);
            m_types.resize(size, kUnknown);
            m_formats.resize(size, 0);
        }
    }
    void set(int index, Oid type, std::string value, int format) {
        slot(index);
        const auto at = static_cast<std::size_t>(index - 1);
        m_types[at] = type;
        m_values[at] = std::move(value);
        m_formats[at] = format;
    }

    PostgresConnection& m_owner;
    // Refers to the text held in m_numbered, whose entries are never erased and stay in place when
    // the map grows.
    const std::string& m_sql;
    std::vector<std::optional<std::string>> m_values;
    std::vector<Oid> m_types;
    std::vector<int> m_formats;
    PgResult m_result;
    int m_rows = 0;
    int m_row = -1;
};

} // namespace

PostgresConnection::PostgresConnection(std::string conninfo) : m_conninfo(std::move(conninfo)) {
    connect();
}

void PostgresConnection::connect() {
    // The names belong to the old session; keeping them would make run() execute statements the
    // new one has never seen.
    m_prepared.clear();
    m_connection.reset(PQconnectdb(m_conninfo.c_str()));
    // A failed attempt leaves its handle in place, so broken() stays true and reopen() can be
    // tried again.
    if (!m_connection || PQstatus(m_connection.get()) != CONNECTION_OK)
        throw StorageError("cannot connect to PostgreSQL: " + last_error(m_connection.get()));
    PQsetNoticeProcessor(m_connection.get(), ignore_notice, nullptr);
}

void PostgresConnection::execute(std::string_view sql) {
    // PQexec accepts several statements separated by semicolons, which begin_migration() relies
    // on. The copy supplies the terminating NUL that a string_view lacks.
    checked(PgResult(PQexec(m_connection.get(), std::string(sql).c_str())), m_connection.get(),
            "sql");
}

Statement PostgresConnection::prepare(const std::string& sql) {
    auto found = m_numbered.find(sql);
    if (found == m_numbered.end())
        found = m_numbered.emplace(sql, to_numbered_parameters(sql)).first;
    return Statement(std::make_unique<PostgresQuery>(*this, found->second));
}

const std::string& PostgresConnection::statement_name(const std::string& sql,
                                                      const std::vector<Oid>& types) {
    // The key is the SQL, a NUL and the type ids, such as "20,25," for an integer and a text.
    // Types are fixed when a statement is prepared, so each combination needs its own.
    std::string key = sql;
    key += '\0';
    for (const auto type : types)
        key += std::to_string(type) + ',';
    if (auto found = m_prepared.find(key); found != m_prepared.end())
        return found->second;
    // Entries are added only after a successful prepare and cleared all together, so the count
    // plus one is a name not yet used in this session.
    const auto name = "s" + std::to_string(m_prepared.size() + 1);
    checked(PgResult(PQprepare(m_connection.get(), name.c_str(), sql.c_str(),
                               static_cast<int>(types.size()), types.data())),
            m_connection.get(), "prepare");
    return m_prepared.emplace(std::move(key), name).first->second;
}

PgResult PostgresConnection::run(const std::string& sql, const std::vector<Oid>& types,
                                 const std::vector<const char*>& values,
                                 const std::vector<int>& lengths, const std::vector<int>& formats) {
    const auto& name = statement_name(sql, types);
    // The final 0 asks for results as text, the form the column readers parse.
    return checked(
        PgResult(PQexecPrepared(m_connection.get(), name.c_str(), static_cast<int>(values.size()),
                                values.data(), lengths.data(), formats.data(), 0)),
        m_connection.get(), "step");
}

void PostgresConnection::begin_write() {
    execute("BEGIN");
}

void PostgresConnection::commit() {
    auto result =
        checked(PgResult(PQexec(m_connection.get(), "COMMIT")), m_connection.get(), "commit");
    // PostgreSQL answers COMMIT in a failed transaction without an error but with the tag
    // ROLLBACK, so the status alone would report a write that was not kept.
    if (std::string_view(PQcmdStatus(result.get())) != "COMMIT")
        throw StorageError("commit: the transaction had failed and was rolled back");
}

bool PostgresConnection::in_transaction() const {
    const auto status = PQtransactionStatus(m_connection.get());
    // A failed transaction still counts as open, since it has to be rolled back before the session
    // can be used again. A lost connection has unknown status and gives false.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PostgresConnection::begin_migration() {
    // The lock comes before the table, so instances starting together do not race to create it,
    // and it is held until the transaction ends. The singleton key, which can only be TRUE, limits
    // the table to one row.
    execute(std::string("BEGIN; ") + kMigrationLock +
            "; CREATE TABLE IF NOT EXISTS schema_version ("
            "singleton BOOLEAN PRIMARY KEY DEFAULT TRUE CHECK (singleton), "
            "version BIGINT NOT NULL)");
}

std::int64_t PostgresConnection::schema_version() {
    auto version = prepare("SELECT version FROM schema_version");
    // A table just created has no row, which means no step has been applied.
    return version.step() ? version.column_int(0) : 0;
}

void PostgresConnection::set_schema_version(std::int64_t version) {
    // The first call inserts the row with singleton at its default; later calls conflict on it and
    // update the version instead.
    auto update = prepare("INSERT INTO schema_version (version) VALUES (?) ON CONFLICT "
                          "(singleton) DO UPDATE SET version = excluded.version");
    update.bind_all(version).run();
}

bool PostgresConnection::broken() const {
    // This is the state libpq last noted, without asking the server, so a lost server shows only
    // after a command has failed.
    return PQstatus(m_connection.get()) != CONNECTION_OK;
}

void PostgresConnection::reopen() {
    connect();
}

} // namespace orvane::service::db
