// The registry store over SQLite, and the registry routines.
#include "core/registry/reg_proc.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/ascii.h"

namespace quillet::registry {
namespace {

// How long a statement waits for another process's lock before it fails, in milliseconds.
constexpr int kBusyTimeoutMs = 10000;
// Parent of the top-level keys. It has no row in reg_keys: SQLite numbers the rows inserted here
// from 1, so 0 cannot clash with a stored key.
constexpr int64_t kRootId = 0;

// Cuts a key path at its backslashes and drops empty parts, so "\A\\B\" gives A and B, and "" or
// "\" gives no parts, which stands for the root. The parts are views into `key`, whose text must
// outlive them.
std::vector<std::string_view> split_key(std::string_view key) {
  std::vector<std::string_view> parts;
  while (!key.empty()) {
    size_t at = key.find('\\');
    std::string_view part = key.substr(0, at);
    if (!part.empty()) parts.push_back(part);
    if (at == std::string_view::npos) break;
    key.remove_prefix(at + 1);
  }
  return parts;
}

// Creates each missing folder of path with mode 0700.
bool make_private_dirs(const std::string& path) {
  // Starts at 1 so that a leading "/" does not yield an empty name, and runs to path.size() so
  // that the last folder is made as well: "/a/b" makes "/a", then "/a/b".
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    // A folder that exists already, perhaps made by another process a moment ago, is no failure
    // and keeps its mode.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Builds the SQLite URI for a file that is only read. "%", "?" and "#" have a meaning in a URI and
// would change or cut the path, so they are escaped: "a#b" becomes "file:a%23b?immutable=1".
std::string read_only_uri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[static_cast<unsigned char>(c) >> 4];
      uri += hex[c & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

std::string set_failed(std::string_view name) { return "Failed to set data for '" + std::string(name) + "'"; }

// A prepared statement that is finalized when it leaves scope. If preparing fails, m_stmt stays
// null, the bind calls do nothing and step() returns SQLITE_ERROR, so callers can chain their
// binds and test just the result of step(). Parameters count from 1, columns from 0.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
  ~Statement() { sqlite3_finalize(m_stmt); }
  bool ok() const { return m_stmt != nullptr; }
  Statement& bind(int i, int64_t v) {
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
  }
  Statement& bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers bind temporaries such as the
    // result of ascii_lower, which are gone before step() runs.
    sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind_blob(int i, const Bytes& v) {
    // A null pointer would bind SQL NULL, which the NOT NULL data column refuses. Empty data
    // therefore passes a non-null pointer and is stored as a blob of length zero.
    sqlite3_bind_blob(m_stmt, i, v.empty() ? "" : static_cast<const void*>(v.data()), static_cast<int>(v.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
  int64_t column_int(int i) { return sqlite3_column_int64(m_stmt, i); }
  std::string column_text(int i) {
    // The text is fetched before its byte count, so the count applies to the UTF-8 form. Building
    // the string by length keeps NUL characters inside it.
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i))) : std::string();
  }
  Bytes column_blob(int i) {
    auto p = static_cast<const std::byte*>(sqlite3_column_blob(m_stmt, i));
    // SQLite returns a null pointer for a blob of length zero, which turns back into the empty
    // Bytes that bind_blob stored.
    return p ? Bytes(p, p + sqlite3_column_bytes(m_stmt, i)) : Bytes();
  }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace

// One root's database. Writes run inside BEGIN IMMEDIATE so a second process waits for the lock
// (up to the busy timeout) instead of failing half-way.
class SharedRegistry::Hive {
 public:
  // nullptr when the file cannot be opened at all; `problem` then says why.
  static std::unique_ptr<Hive> Open(const std::string& path, bool create, std::string& problem) {
    sqlite3* db = nullptr;
    bool exists = access(path.c_str(), F_OK) == 0;
    // The message belongs to the connection, so it is copied out before the close. SQLite usually
    // hands back a handle even when opening fails, and that handle has to be closed too; closing a
    // null one does nothing.
    auto fail = [&](const char* why) {
      problem = db ? sqlite3_errmsg(db) : why;
      sqlite3_close(db);
      return nullptr;
    };
    // Read-write needs a file that may be written, or a missing one that may be created. An
    // existing file without write permission takes the other branch, and a missing one without
    // `create` fails there.
    if ((exists && access(path.c_str(), W_OK) == 0) || (!exists && create)) {
      // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use one
      // hive at the same time.
      int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
      if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail("cannot open the file");
    } else {
      // A file we may not write is opened as immutable: a WAL database could not be read
      // otherwise, because reading it needs the shared-memory file beside it.
      if (!exists) return fail("the file does not exist");
      if (sqlite3_open_v2(read_only_uri(path).c_str(), &db,
                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return fail("cannot open the file");
    }
    // From here the hive owns the connection and closes it on every way out.
    auto hive = std::unique_ptr<Hive>(new Hive(db));
    // Set before the statements below, so that they too wait while another process holds the lock.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Both tests are needed: SQLite may quietly fall back to a read-only connection although
    // read-write was asked for, and the file's own permission is what access() reports.
    hive->m_writable = sqlite3_db_readonly(db, "main") == 0 && access(path.c_str(), W_OK) == 0;
    if (!hive->m_writable) hive->m_problem = "the file may not be written";
    if (hive->m_writable) {
      // With WAL, readers go on while another process writes. Together with synchronous=NORMAL, a
      // power cut may lose the latest commits but does not damage the database. The results are
      // not checked, since the store also works in another journal mode.
      sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
      // `name` keeps the spelling first given and `folded` its lower-case form. The UNIQUE pairs
      // on `folded` make names case-insensitive within their parent or key, and lookups and
      // upserts depend on them. `seq` records the order in which values were first written.
      if (sqlite3_exec(db,
                       "CREATE TABLE IF NOT EXISTS reg_keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
                       " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
                       "CREATE TABLE IF NOT EXISTS reg_values(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " key_id INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL,"
                       " data BLOB NOT NULL, UNIQUE(key_id, folded));",
                       nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A damaged file opens, but nothing can be read or written in it.
        hive->m_writable = false;
        hive->m_problem = sqlite3_errmsg(db);
      }
    }
    return hive;
  }
  // The connection closes here only if no statement is still open on it, which holds because the
  // hive's methods keep their statements as locals.
  ~Hive() { sqlite3_close(m_db); }

  bool writable() const { return m_writable; }
  // Why the hive is not writable.
  const std::string& problem() const { return m_problem; }
  // The text describes the latest call on this connection, so it has to be fetched before the next
  // one, including the ROLLBACK of a transaction that goes out of scope.
  std::string last_error() const { return sqlite3_errmsg(m_db); }

  // Transaction guard: commits when told, rolls back otherwise.
  class Transaction {
   public:
    Transaction(sqlite3* db, bool write) : m_db(db) {
      // IMMEDIATE takes the write lock at the start. A plain BEGIN that read first and wrote later
      // could fail at once if another process had written in between. For reads, plain BEGIN gives
      // several statements one common view of the data.
      m_ok = sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
      // Read transactions are never committed and end here, as do writes that return early. A
      // BEGIN that failed opened nothing, so there is nothing to roll back.
      if (m_ok && !m_done) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool ok() const { return m_ok; }
    bool commit() {
      m_done = true;
      return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

   private:
    sqlite3* m_db;
    bool m_ok = false;
    bool m_done = false;
  };
  // The guard is built directly in the caller's variable without a copy, so its destructor runs
  // once. It has to be kept in a named variable, or the transaction would end at once.
  Transaction begin(bool write) { return Transaction(m_db, write); }

  // Walks down from the root one part at a time: "Software\Foo" looks up "software" below 0, then
  // "foo" below the id just found. A path without parts returns kRootId, so the root counts as a
  // key that exists.
  std::optional<int64_t> find_key(std::string_view path) {
    int64_t id = kRootId;
    for (std::string_view part : split_key(path)) {
      Statement st(m_db, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
      st.bind(1, id).bind(2, ascii_lower(part));
      if (st.step() != SQLITE_ROW) return std::nullopt;
      id = st.column_int(0);
    }
    return id;
  }

  // Makes the missing keys along the path and returns the id of the last. It expects an open write
  // transaction: without one each insert would be committed by itself, and a failure halfway would
  // leave part of the path behind.
  std::optional<int64_t> create_key(std::string_view path) {
    int64_t id = kRootId;
    for (std::string_view part : split_key(path)) {
      // An existing key is left as it is, with its first spelling. An ignored insert does not
      // report that row's id, so the SELECT below fetches it in both cases.
      Statement insert(m_db, "INSERT OR IGNORE INTO reg_keys(parent, name, folded) VALUES(?1, ?2, ?3)");
      insert.bind(1, id).bind(2, part).bind(3, ascii_lower(part));
      if (insert.step() != SQLITE_DONE) return std::nullopt;
      Statement st(m_db, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
      st.bind(1, id).bind(2, ascii_lower(part));
      if (st.step() != SQLITE_ROW) return std::nullopt;
      id = st.column_int(0);
    }
    return id;
  }

  // nullopt means no such value, or a read that failed; a value with empty data still comes back
  // as a RegValue. The stored type number is cast without a check, so callers compare it with the
  // types they accept.
  std::optional<RegValue> read_value(int64_t key, std::string_view name) {
    Statement st(m_db, "SELECT type, data FROM reg_values WHERE key_id = ?1 AND folded = ?2");
    st.bind(1, key).bind(2, ascii_lower(name));
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return RegValue{static_cast<ValueType>(st.column_int(0)), st.column_blob(1)};
  }

  // Inserts the value or replaces its type and data in a single statement. The key id is not
  // checked here, so callers pass one that find_key returned in the same transaction.
  bool write_value(int64_t key, std::string_view name, const RegValue& value) {
    // An update keeps the value's place in the listing order.
    Statement st(m_db,
                 "INSERT INTO reg_values(key_id, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                 " ON CONFLICT(key_id, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    // On an update the first spelling stays as well: writing "BGColor" over "bgcolor" changes the
    // data, but the value is still listed as "bgcolor".
    st.bind(1, key)
        .bind(2, name)
        .bind(3, ascii_lower(name))
        .bind(4, static_cast<int64_t>(value.type))
        .bind_blob(5, value.data);
    return st.step() == SQLITE_DONE;
  }

  // True only when a row was removed. A DELETE that matches nothing also ends in SQLITE_DONE, so
  // the change count tells the two apart.
  bool delete_value(int64_t key, std::string_view name) {
    Statement st(m_db, "DELETE FROM reg_values WHERE key_id = ?1 AND folded = ?2");
    st.bind(1, key).bind(2, ascii_lower(name));
    return st.step() == SQLITE_DONE && sqlite3_changes(m_db) > 0;
  }

  // Names in their first spelling, in order of first writing. A value that is deleted and written
  // again gets a new, higher seq and moves to the end.
  std::vector<std::string> value_names(int64_t key) {
    std::vector<std::string> names;
    Statement st(m_db, "SELECT name FROM reg_values WHERE key_id = ?1 ORDER BY seq");
    st.bind(1, key);
    while (st.step() == SQLITE_ROW) names.push_back(st.column_text(0));
    return names;
  }

  // One child row is enough for the answer, hence LIMIT 1.
  bool has_subkeys(int64_t key) {
    Statement st(m_db, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
    st.bind(1, key);
    return st.step() == SQLITE_ROW;
  }

  // Deletes the key's subtree, deepest first.
  bool delete_tree(int64_t key) {
    // The ids are collected first and the inner block closes the query, so no row of reg_keys is
    // deleted while a query still reads that table, and no query stays open through the recursion.
    std::vector<int64_t> children;
    {
      Statement st(m_db, "SELECT id FROM reg_keys WHERE parent = ?1");
      st.bind(1, key);
      while (st.step() == SQLITE_ROW) children.push_back(st.column_int(0));
    }
    // The tables declare no foreign keys, so nothing is removed by cascade: children, then values,
    // then the key itself go by hand. The caller's transaction undoes the finished part when a
    // step fails.
    for (int64_t child : children)
      if (!delete_tree(child)) return false;
    Statement values(m_db, "DELETE FROM reg_values WHERE key_id = ?1");
    values.bind(1, key);
    if (values.step() != SQLITE_DONE) return false;
    Statement self(m_db, "DELETE FROM reg_keys WHERE id = ?1");
    self.bind(1, key);
    return self.step() == SQLITE_DONE;
  }

 private:
  // Takes over the connection; private, so hives come from Open alone.
  explicit Hive(sqlite3* db) : m_db(db) {}
  sqlite3* m_db;
  bool m_writable = false;
  std::string m_problem;
};

// Uses the same splitting and folding as find_key, so two paths with equal parts name the same
// stored key. KeyScope's checks rest on this: a change to how find_key reads a path has to be made
// here too.
std::vector<std::string> CanonicalKeyParts(std::string_view key) {
  std::vector<std::string> parts;
  for (std::string_view part : split_key(key)) parts.push_back(ascii_lower(part));
  return parts;
}

// Decides by the third letter, and after a "C" by the fourth, in either case: "HKLM" gives
// LocalMachine, "hkcu" gives CurrentUser. Other letters are not looked at, so a long form such as
// "HKEY_LOCAL_MACHINE" gives None because its third letter is "E".
RootKey RootKeyFromName(std::string_view name) {
  if (name.size() < 3) return RootKey::None;
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  switch (up(name[2])) {
    case 'C':
      if (name.size() < 4) return RootKey::None;
      switch (up(name[3])) {
        case 'C': return RootKey::CurrentConfig;
        case 'R': return RootKey::ClassesRoot;
        case 'U': return RootKey::CurrentUser;
        default: return RootKey::None;
      }
    case 'D': return RootKey::DynData;
    case 'L': return RootKey::LocalMachine;
    case 'P': return RootKey::PerformanceData;
    case 'U': return RootKey::Users;
    default: return RootKey::None;
  }
}

// Each root has its own database file. The names are part of the stored format: after a rename,
// existing data would no longer be found. None has no file, and hive() turns it away before a path
// is built.
std::string_view RootFileName(RootKey root) {
  switch (root) {
    case RootKey::None: return "";
    case RootKey::ClassesRoot: return "hkcr.db";
    case RootKey::CurrentUser: return "hkcu.db";
    case RootKey::LocalMachine: return "hklm.db";
    case RootKey::Users: return "hku.db";
    case RootKey::PerformanceData: return "hkpd.db";
    case RootKey::CurrentConfig: return "hkcc.db";
    case RootKey::DynData: return "hkdd.db";
  }
  return "";
}

RegistryLocations RegistryLocations::Default() {
  std::string config;
  // A relative XDG_CONFIG_HOME is ignored, since it would make the store depend on the current
  // folder. With HOME=/home/reader and no XDG_CONFIG_HOME, the user's folder is
  // /home/reader/.config/quillet/registry.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::string(home) + "/.config";
  } else {
    config = "/tmp";
  }
  return RegistryLocations{config + "/quillet/registry", "/etc/quillet/registry"};
}

SharedRegistry::SharedRegistry(RegistryLocations locations) : m_locations(std::move(locations)) {}
SharedRegistry::~SharedRegistry() = default;

SharedRegistry& SharedRegistry::Instance() {
  // Built on the first call and shared by the whole process. The locations are read from the
  // environment at that moment, so later changes to the variables have no effect.
  static SharedRegistry registry(RegistryLocations::Default());
  return registry;
}

// Opens a root's database on first use and keeps it in m_hives. Only successes are kept, so a
// failed open is tried again on the next call. A null result means that the root is None, that
// nothing is stored yet, or that opening failed, with the reason in m_open_problem.
SharedRegistry::Hive* SharedRegistry::hive(RootKey root, bool for_writing) {
  if (root == RootKey::None) return nullptr;
  auto found = m_hives.find(root);
  // A hive first opened for reading also serves writers, because Open asks for write access
  // whenever the file allows it.
  if (found != m_hives.end() && found->second) return found->second.get();
  bool user = root == RootKey::CurrentUser;
  const std::string& dir = user ? m_locations.user_dir : m_locations.system_dir;
  std::string path = dir + "/" + std::string(RootFileName(root));
  // A mere read must not leave an empty folder and database behind.
  if (user && !for_writing && access(path.c_str(), F_OK) != 0) return nullptr;  // nothing stored yet
  // Only the user's folder is created. System roots pass create=false below, so a missing system
  // file stays missing.
  if (user && !make_private_dirs(dir)) {
    m_open_problem = "cannot create the folder " + dir + " (" + std::strerror(errno) + ")";
    return nullptr;
  }
  auto opened = Hive::Open(path, user, m_open_problem);
  // Taken before the move empties `opened`. The pointer stays valid afterwards, because m_hives
  // owns the hive and an entry that holds one is not replaced here.
  Hive* raw = opened.get();
  if (opened) m_hives[root] = std::move(opened);
  return raw;
}

std::string SharedRegistry::path_of(RootKey root) const {
  const std::string& dir = root == RootKey::CurrentUser ? m_locations.user_dir : m_locations.system_dir;
  return dir + "/" + std::string(RootFileName(root));
}

// Splits a failure in two: the log, if one is set, gets the reason and the database path, while
// the caller gets just the short message.
Error SharedRegistry::failed(RootKey root, const std::string& failure, const std::string& reason) {
  if (m_failure_log) m_failure_log(make_error(ErrorCode::Io, "Registry: " + failure + ": " + reason, path_of(root)));
  return make_error(ErrorCode::Io, failure);
}

// Has three outcomes: a hive, an error, or a null pointer inside a successful result. A user root
// that cannot be written is an error. For other roots it is an expected refusal, which callers
// report as false, so they test the result first and then the pointer.
Result<SharedRegistry::Hive*> SharedRegistry::writable_hive(RootKey root, const std::string& failure) {
  Hive* h = hive(root, true);
  bool user = root == RootKey::CurrentUser;
  if (!h) return user ? Result<Hive*>(failed(root, failure, m_open_problem)) : Result<Hive*>(nullptr);
  if (!h->writable()) return user ? Result<Hive*>(failed(root, failure, h->problem())) : Result<Hive*>(nullptr);
  return h;
}

std::optional<RegValue> SharedRegistry::ReadRegValue(RootKey root, std::string_view key, std::string_view name) {
  Hive* h = hive(root, false);
  if (!h) return std::nullopt;
  // Finding the key and reading the value share one view of the data, so a key deleted by another
  // process in between cannot mix old and new state.
  auto tx = h->begin(false);
  auto id = h->find_key(key);
  if (!id) return std::nullopt;
  return h->read_value(*id, name);
}

Result<std::string> SharedRegistry::ReadRegString(RootKey root, std::string_view key, std::string_view name) {
  auto value = ReadRegValue(root, key, name);
  // Tested before the type, so a value without data reads as empty text whatever its type, just
  // like a missing one.
  if (!value || value->data.empty()) return std::string();
  if (value->type != ValueType::String && value->type != ValueType::ExpandString)
    return make_error(ErrorCode::Invalid, "Invalid data type for '" + std::string(name) + "'");
  // The text exactly as stored, NUL characters included.
  return std::string(as_text(value->data));
}

Result<bool> SharedRegistry::ReadRegBool(RootKey root, std::string_view key, std::string_view name,
                                         bool default_value) {
  auto value = ReadRegValue(root, key, name);
  if (!value) return default_value;
  // The size is tested first, and that picks the message: the text "false" with its 5 bytes is
  // "Failed to get data", while "yes" with 3 bytes is "Invalid data type".
  if (value->data.size() > 4)
    return make_error(ErrorCode::Invalid, "Failed to get data for '" + std::string(name) + "'");
  if (value->type != ValueType::DWord || value->data.size() != 4)
    return make_error(ErrorCode::Invalid, "Invalid data type for '" + std::string(name) + "'");
  return load_le<int32_t>(value->data.data()) != 0;
}

// More lenient than ReadRegBool: a missing value, a text or a DWord of the wrong size reads as 0
// without an error. Only a Binary value of more than 4 bytes is refused.
Result<int32_t> SharedRegistry::ReadRegInt(RootKey root, std::string_view key, std::string_view name) {
  auto value = ReadRegValue(root, key, name);
  if (!value) return 0;
  if (value->type == ValueType::DWord && value->data.size() == 4) return load_le<int32_t>(value->data.data());
  if (value->type == ValueType::Binary) {
    if (value->data.size() > 4)
      return make_error(ErrorCode::Invalid, "Invalid data type for '" + std::string(name) + "'");
    // A short binary value reads with its missing upper bytes as zero.
    std::byte four[4] = {};
    // Values are little-endian, so the bytes fill up from the low end: 01 02 becomes 01 02 00 00,
    // which is 513. The size test above keeps the copy inside the array.
    std::copy(value->data.begin(), value->data.end(), four);
    return load_le<int32_t>(four);
  }
  return 0;
}

// The root path, "" or "\", is present as soon as the hive can be opened.
bool SharedRegistry::RegKeyPresent(RootKey root, std::string_view key) {
  Hive* h = hive(root, false);
  if (!h) return false;
  auto tx = h->begin(false);
  return h->find_key(key).has_value();
}

bool SharedRegistry::RegValuePresent(RootKey root, std::string_view key, std::string_view name) {
  return ReadRegValue(root, key, name).has_value();
}

// Writes only below a key that exists; EnsureRegKey creates keys. False means that nothing was
// written because the key is missing or a system root may not be written. An error means that the
// store itself failed.
Result<bool> SharedRegistry::WriteRegValue(RootKey root, std::string_view key, std::string_view name,
                                           const RegValue& value) {
  const std::string failure = set_failed(name);
  auto writable = writable_hive(root, failure);
  if (!writable) return writable.error();
  Hive* h = *writable;
  if (!h) return false;
  auto tx = h->begin(true);
  if (!tx.ok()) return failed(root, failure, h->last_error());
  auto id = h->find_key(key);
  if (!id) return false;
  // Both the message and the error are built before `tx` goes out of scope, so its ROLLBACK cannot
  // replace SQLite's error text.
  if (!h->write_value(*id, name, value) || !tx.commit()) return failed(root, failure, h->last_error());
  return true;
}

Result<bool> SharedRegistry::WriteRegString(RootKey root, std::string_view key, std::string_view name,
                                            std::string_view value) {
  // The bytes are stored without a closing NUL, so ReadRegString returns the same text.
  Bytes data(as_bytes(value).begin(), as_bytes(value).end());
  return WriteRegValue(root, key, name, RegValue{ValueType::String, std::move(data)});
}

// Differs from WriteRegString only in the type stored; the text goes in as given, with nothing
// expanded.
Result<bool> SharedRegistry::WriteRegExpandString(RootKey root, std::string_view key, std::string_view name,
                                                  std::string_view value) {
  Bytes data(as_bytes(value).begin(), as_bytes(value).end());
  return WriteRegValue(root, key, name, RegValue{ValueType::ExpandString, std::move(data)});
}

Result<bool> SharedRegistry::WriteRegBool(RootKey root, std::string_view key, std::string_view name, bool value) {
  Bytes data;
  // Four bytes in a DWord is the one shape that ReadRegBool accepts.
  append_le<int32_t>(data, value ? 1 : 0);
  return WriteRegValue(root, key, name, RegValue{ValueType::DWord, std::move(data)});
}

// Stores a number but keeps the kind of an existing Binary or text value. It repeats the steps of
// WriteRegValue instead of calling it, because that call would issue BEGIN inside this
// transaction, which SQLite refuses.
Result<bool> SharedRegistry::WriteRegInt(RootKey root, std::string_view key, std::string_view name, int32_t value) {
  const std::string failure = set_failed(name);
  auto writable = writable_hive(root, failure);
  if (!writable) return writable.error();
  Hive* h = *writable;
  if (!h) return false;
  auto tx = h->begin(true);
  if (!tx.ok()) return failed(root, failure, h->last_error());
  auto id = h->find_key(key);
  if (!id) return false;
  // Read and write in one transaction so the kind seen is the kind kept.
  auto existing = h->read_value(*id, name);
  RegValue next{ValueType::DWord, {}};
  append_le<int32_t>(next.data, value);
  // A text value is left untouched, and the call still returns true; the open transaction is
  // rolled back.
  if (existing && (existing->type == ValueType::String || existing->type == ValueType::ExpandString)) return true;
  // The value becomes exactly 4 bytes long whatever its length was, so ReadRegInt can read it
  // back. Other existing kinds turn into DWord.
  if (existing && existing->type == ValueType::Binary) next.type = ValueType::Binary;
  if (!h->write_value(*id, name, next) || !tx.commit()) return failed(root, failure, h->last_error());
  return true;
}

// Unlike the value writers, this returns an error for system roots too when the key is missing and
// cannot be created.
Result<bool> SharedRegistry::EnsureRegKey(RootKey root, std::string_view key) {
  const std::string failure = "Failed to create key " + std::string(key);
  if (root == RootKey::None) return make_error(ErrorCode::Invalid, failure);
  Hive* h = hive(root, true);
  if (!h) return failed(root, failure, m_open_problem);
  {
    // Looking first means that a key which exists is reported even from a read-only hive, and
    // without taking the write lock. The block ends this transaction before the write transaction
    // begins, since SQLite does not nest them.
    auto tx = h->begin(false);
    if (h->find_key(key)) return true;
  }
  if (!h->writable()) return failed(root, failure, h->problem());
  auto tx = h->begin(true);
  // Another process may create the key between the two transactions; create_key then finds it and
  // returns its id.
  if (!tx.ok() || !h->create_key(key) || !tx.commit()) return failed(root, failure, h->last_error());
  return true;
}

// Write access is a matter of the whole database file. The key adds just the condition that it
// exists.
bool SharedRegistry::HasFullAccess(RootKey root, std::string_view key) {
  Hive* h = hive(root, false);
  return h && h->writable() && RegKeyPresent(root, key);
}

// nullopt tells a missing key or store apart from a key without values, which gives an empty list.
std::optional<std::vector<std::string>> SharedRegistry::ValueNames(RootKey root, std::string_view key) {
  Hive* h = hive(root, false);
  if (!h) return std::nullopt;
  auto tx = h->begin(false);
  auto id = h->find_key(key);
  if (!id) return std::nullopt;
  return h->value_names(*id);
}

Result<bool> SharedRegistry::DeleteValue(RootKey root, std::string_view key, std::string_view name) {
  // Nothing stored yet: nothing to delete.
  if (!hive(root, false)) return false;
  const std::string failure = "Failed to delete '" + std::string(name) + "'";
  auto writable = writable_hive(root, failure);
  if (!writable) return writable.error();
  Hive* h = *writable;
  if (!h) return false;
  auto tx = h->begin(true);
  if (!tx.ok()) return failed(root, failure, h->last_error());
  auto id = h->find_key(key);
  // Returning here rolls back, which also releases the write lock.
  if (!id || !h->delete_value(*id, name)) return false;
  if (!tx.commit()) return failed(root, failure, h->last_error());
  return true;
}

// False covers a missing key, the root, a system root that may not be written, and a key that
// still has subkeys when with_subkeys is false.
Result<bool> SharedRegistry::DeleteKey(RootKey root, std::string_view key, bool with_subkeys) {
  if (!hive(root, false)) return false;
  const std::string failure = "Failed to delete key " + std::string(key);
  auto writable = writable_hive(root, failure);
  if (!writable) return writable.error();
  Hive* h = *writable;
  if (!h) return false;
  auto tx = h->begin(true);
  if (!tx.ok()) return failed(root, failure, h->last_error());
  auto id = h->find_key(key);
  // The root itself ("" or "\") is never deleted.
  if (!id || *id == kRootId) return false;
  if (!with_subkeys && h->has_subkeys(*id)) return false;
  // The whole subtree goes in one transaction: if a step or the commit fails, the caller gets an
  // error instead of true.
  if (!h->delete_tree(*id) || !tx.commit()) return failed(root, failure, h->last_error());
  return true;
}

}  // namespace quillet::registry
