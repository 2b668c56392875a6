#include "platform/win/Registry.h"
#include "platform/win/RegistryCheckpoint.h"
#include "platform/win/LoteRegistro.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"

extern char** environ;

// An open key: which store it lives in, which row, and what it may do. The
// predefined roots are not objects; they resolve to the hive rows 1..5 of the
// store that ZT_ROOT names at the time of the call.
struct HKEY__ {
    std::string db;
    int64_t id;
    REGSAM access;
};

namespace {

constexpr DWORD kDelete = 0x00010000u;
constexpr DWORD kMaximumAllowed = 0x02000000u;
constexpr DWORD kGenericAll = 0x10000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kGenericRead = 0x80000000u;
constexpr size_t kMaxKeyNameLen = 255;
constexpr size_t kMaxValueNameLen = 16383;
constexpr int kBusyTimeoutMs = 10000;

REGSAM NormaliseAccess(REGSAM sam) {
    if (sam & (kMaximumAllowed | kGenericAll)) sam |= KEY_ALL_ACCESS;
    if (sam & kGenericRead) sam |= KEY_READ;
    if (sam & kGenericWrite) sam |= KEY_WRITE;
    return sam;
}

// Hive rows of the store, fixed when the store is made.
int64_t HiveId(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE) return 1;
    if (key == HKEY_CURRENT_USER) return 2;
    if (key == HKEY_CLASSES_ROOT) return 3;
    if (key == HKEY_USERS) return 4;
    if (key == HKEY_CURRENT_CONFIG) return 5;
    return 0;
}

std::string CurrentDbPath() { return ZtRoot() + "registry.db"; }

// ---------------------------------------------------------------------------
// Live handles. A handle is checked against this set before it is touched, so
// a closed or made-up handle answers ERROR_INVALID_HANDLE instead of crashing.

// Never destroyed: a key may still be closed by another static's destructor at exit.
std::mutex& HandlesMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_set<const HKEY__*>& Handles() {
    static auto* s = new std::unordered_set<const HKEY__*>;
    return *s;
}

HKEY NewHandle(std::string db, int64_t id, REGSAM access) {
    auto* h = new HKEY__{std::move(db), id, access};
    std::scoped_lock lock(HandlesMutex());
    Handles().insert(h);
    return h;
}

struct Resolved {
    std::string db;
    int64_t id = 0;
    REGSAM access = 0;
};

std::optional<Resolved> Resolve(HKEY key) {
    if (int64_t hive = HiveId(key)) return Resolved{CurrentDbPath(), hive, KEY_ALL_ACCESS | kDelete};
    if (!key || IsPredefinedKey(key)) return std::nullopt;
    std::scoped_lock lock(HandlesMutex());
    if (!Handles().count(key)) return std::nullopt;
    return Resolved{key->db, key->id, key->access};
}

bool CanWrite(REGSAM access) { return access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kDelete); }

// ---------------------------------------------------------------------------
// The store. One connection per thread and database file: readers never wait
// on a mutex, and SQLite's WAL lets them run beside a writer of another process.

// Bumped in a child after fork: connections made before belong to the parent
// and must be neither used nor closed there.
std::atomic<uint64_t> g_forkGeneration{0};

uint64_t ForkGeneration() {
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { g_forkGeneration.fetch_add(1); });
        return true;
    }();
    (void)registered;
    return g_forkGeneration.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Checkpoints. A commit never copies the log into the store itself: once the
// log holds kPaginasCheckpoint pages, the commit asks this process's
// checkpointer, a thread with its own connections, which copies it (PASSIVE:
// it waits for nobody). SQLite keeps a checkpoint safe against a kill at any
// point; a commit is in the log before it returns.

constexpr int kPaginasCheckpoint = 1000;

std::mutex& ObservadorMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::function<void(const std::string&)>& Observador() {
    static auto* f = new std::function<void(const std::string&)>;
    return *f;
}

class Checkpointer {
public:
    explicit Checkpointer(uint64_t forkGen) : m_forkGen(forkGen) {}
    uint64_t forkGen() const { return m_forkGen; }
    void Pede(const std::string& path) {
        {
            std::scoped_lock lock(m_mutex);
            m_pedidos.insert(path);
        }
        m_cv.notify_one();
    }
    // Runs for the life of the process (a detached thread; never destroyed).
    void Roda() {
        for (;;) {
            std::string path;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return !m_pedidos.empty(); });
                path = *m_pedidos.begin();
                m_pedidos.erase(m_pedidos.begin());
            }
            std::function<void(const std::string&)> observador;
            {
                std::scoped_lock lock(ObservadorMutex());
                observador = Observador();
            }
            if (observador) observador(path);
            if (sqlite3* db = Conexao(path))
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }

private:
    // This thread's connection to the store at path; a replaced file is opened afresh.
    sqlite3* Conexao(const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return nullptr;
        auto it = m_conexoes.find(path);
        if (it != m_conexoes.end() && (it->second.dev != st.st_dev || it->second.ino != st.st_ino)) {
            sqlite3_close(it->second.db);
            m_conexoes.erase(it);
            it = m_conexoes.end();
        }
        if (it != m_conexoes.end()) return it->second.db;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        sqlite3_wal_autocheckpoint(db, 0);   // it checkpoints only when asked
        // A connection that has read nothing has not opened the log yet: its checkpoint would do nothing.
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        m_conexoes[path] = {db, st.st_dev, st.st_ino};
        return db;
    }

    struct Conexao_ {
        sqlite3* db;
        dev_t dev;
        ino_t ino;
    };
    uint64_t m_forkGen;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::set<std::string> m_pedidos;
    std::unordered_map<std::string, Conexao_> m_conexoes;
};

// This process's checkpointer, started on first use; a child of fork starts its own.
Checkpointer& CheckpointerDoProcesso() {
    static std::atomic<Checkpointer*> atual{nullptr};
    const uint64_t gen = ForkGeneration();
    Checkpointer* c = atual.load();
    if (c && c->forkGen() == gen) return *c;
    auto* novo = new Checkpointer(gen);
    if (!atual.compare_exchange_strong(c, novo)) {
        delete novo;
        return *atual.load();
    }
    std::thread([novo] { novo->Roda(); }).detach();
    return *novo;
}

int PedeCheckpoint(void* path, sqlite3*, const char*, int paginas) {
    if (paginas >= kPaginasCheckpoint) CheckpointerDoProcesso().Pede(*static_cast<const std::string*>(path));
    return SQLITE_OK;
}

// What a committed write changed, for the connection's remembered answers.
enum class WriteKind { Values, KeysAdded, KeysRemoved };

// An answer of a lookup: an id (keys) or a value row, with its result code.
struct ValueRow {
    std::string name;
    DWORD type = 0;
    std::string data;
};
struct CachedKey {
    LONG rc;
    int64_t id;
};
struct CachedValue {
    LONG rc;
    ValueRow row;
};

class Store {
public:
    explicit Store(std::string path) : m_path(std::move(path)), m_forkGen(ForkGeneration()) {}
    ~Store() {
        if (!Owned()) return;   // inherited through fork: the parent still owns it
        for (auto& [sql, st] : m_stmts) sqlite3_finalize(st);
        if (m_db) sqlite3_close(m_db);
        if (m_counter) munmap(m_counter, sizeof(uint64_t));
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool Open();
    const std::string& path() const { return m_path; }
    bool Owned() const { return m_forkGen == ForkGeneration(); }
    bool SameFile(const struct stat& st) const { return st.st_dev == m_dev && st.st_ino == m_ino; }
    sqlite3* db() const { return m_db; }

    sqlite3_stmt* Prepare(const char* sql) {
        auto it = m_stmts.find(sql);
        if (it != m_stmts.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) return nullptr;
        m_stmts.emplace(sql, st);
        return st;
    }
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // One statement of the transactions' control (BEGIN, SAVEPOINT, RELEASE,
    // COMMIT, ROLLBACK), prepared once per connection and stepped again: a
    // write inside a batch runs two of them, which `sqlite3_exec` would parse
    // each time.
    bool Comando(const char* sql) {
        sqlite3_stmt* st = Prepare(sql);
        if (st == nullptr) return Exec(sql);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    // Every committed write bumps the counter that all processes share; a
    // connection keeps its answers only while the counter stands still. Each
    // read transaction of SQLite costs file-lock calls, and the clock reads
    // the same value on every call.
    // A connection's own write need not cost it the key paths it remembers:
    // when no other write came between (the counter still stood where this
    // connection last saw it), the remembered key ids stay true after a
    // write of values, and the keys found stay true after keys were added
    // (the ones remembered as missing go). Values are forgotten, and so is
    // everything after keys were removed or after another write.
    void Bump(WriteKind kind) {
        if (!m_counter) return;
        const uint64_t before = std::atomic_ref<uint64_t>(*m_counter).fetch_add(1, std::memory_order_acq_rel);
        if (before != m_seen || kind == WriteKind::KeysRemoved) return;   // the next read forgets everything
        m_seen = before + 1;
        m_values.clear();
        if (kind == WriteKind::KeysAdded)
            std::erase_if(m_keys, [](const auto& e) { return e.second.rc != ERROR_SUCCESS; });
    }
    bool Caching() {
        if (!m_counter) return false;
        const uint64_t now = std::atomic_ref<uint64_t>(*m_counter).load(std::memory_order_acquire);
        constexpr size_t kMaxEntries = 1024;
        if (now != m_seen || m_keys.size() + m_values.size() > kMaxEntries) {
            m_keys.clear();
            m_values.clear();
            m_seen = now;
        }
        return true;
    }
    std::unordered_map<std::string, CachedKey>& keyCache() { return m_keys; }
    std::unordered_map<std::string, CachedValue>& valueCache() { return m_values; }

    // Batches (CLoteRegistro) open on this connection. Inside one a write is a
    // savepoint: its answers are this connection's at once, the other
    // connections see it at the outermost commit, which bumps the counter once.
    int Lote() const { return m_lote; }
    bool AbreLote() {
        if (!Comando(m_lote ? "SAVEPOINT zt_lote" : "BEGIN IMMEDIATE")) return false;
        if (m_lote++ == 0) {
            m_loteGravou = false;
            m_loteKind = WriteKind::Values;
        }
        return true;
    }
    bool ConcluiLote() {
        if (m_lote > 1) {
            --m_lote;
            if (Comando("RELEASE zt_lote")) return true;
            DesfazLote();
            return false;
        }
        m_lote = 0;
        if (Comando("COMMIT")) {
            if (m_loteGravou) Bump(m_loteKind);
            return true;
        }
        Comando("ROLLBACK");
        Forget();
        return false;
    }
    void DesfazLote() {
        if (m_lote > 1) {
            --m_lote;
            Comando("ROLLBACK TO zt_lote");
            Comando("RELEASE zt_lote");
        } else {
            m_lote = 0;
            Comando("ROLLBACK");
        }
        Forget();
    }
    // A write kept by its savepoint inside a batch: this connection's answers
    // follow it as after a commit of its own; the counter waits for the batch.
    void GravouNoLote(WriteKind kind) {
        m_loteGravou = true;
        if (kind == WriteKind::KeysRemoved || m_loteKind == WriteKind::KeysRemoved)
            m_loteKind = WriteKind::KeysRemoved;
        else if (kind == WriteKind::KeysAdded)
            m_loteKind = WriteKind::KeysAdded;
        m_values.clear();
        if (kind == WriteKind::KeysRemoved)
            m_keys.clear();
        else if (kind == WriteKind::KeysAdded)
            std::erase_if(m_keys, [](const auto& e) { return e.second.rc != ERROR_SUCCESS; });
    }
    // Writes rolled back: nothing remembered may outlive them.
    void Forget() {
        m_keys.clear();
        m_values.clear();
    }

private:
    bool MakeSchema();
    bool MapCounter();

    std::string m_path;
    uint64_t m_forkGen;
    sqlite3* m_db = nullptr;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::unordered_map<const char*, sqlite3_stmt*> m_stmts;
    uint64_t* m_counter = nullptr;
    uint64_t m_seen = 0;
    std::unordered_map<std::string, CachedKey> m_keys;
    std::unordered_map<std::string, CachedValue> m_values;
    int m_lote = 0;
    bool m_loteGravou = false;
    WriteKind m_loteKind = WriteKind::Values;
};

// The counter lives in a small file beside the store, mapped shared. Without
// it the store still works, only without remembered answers.
bool Store::MapCounter() {
    const std::string path = m_path + "-gen";
    CDescritor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.Aberto()) return false;
    struct stat st {};
    bool ok = fstat(fd.Fd(), &st) == 0;
    // A file shorter than the counter was never bumped, so growing it loses nothing.
    if (ok && st.st_size < static_cast<off_t>(sizeof(uint64_t))) ok = ftruncate(fd.Fd(), sizeof(uint64_t)) == 0;
    void* p = ok ? mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd.Fd(), 0) : MAP_FAILED;
    fd.Fecha();
    if (p == MAP_FAILED) return false;
    m_counter = static_cast<uint64_t*>(p);
    m_seen = std::atomic_ref<uint64_t>(*m_counter).load(std::memory_order_acquire);
    return true;
}

bool Store::Open() {
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Two processes making a fresh store may race for the journal switch; the
    // busy handler does not cover every path of that switch, so try a few times.
    bool wal = false;
    for (int attempt = 0; attempt < 50 && !wal; ++attempt) {
        wal = Exec("PRAGMA journal_mode=WAL");
        if (!wal) usleep(20000);
    }
    if (!wal || !Exec("PRAGMA synchronous=NORMAL") || !MakeSchema()) return false;
    // Replaces SQLite's own checkpoint at commit (see the checkpointer above).
    sqlite3_wal_hook(m_db, &PedeCheckpoint, &m_path);
    struct stat st {};
    if (stat(m_path.c_str(), &st) != 0) return false;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    MapCounter();
    return true;
}

bool Store::MakeSchema() {
    sqlite3_stmt* st = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (version >= 1) return true;
    // AUTOINCREMENT keeps ids from coming back after a delete, so a handle to a
    // deleted key can never land on a newer one.
    static const char* const kSchema =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
        " name BLOB NOT NULL, fold BLOB NOT NULL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS keys_child ON keys(parent, fold);"
        "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
        " name BLOB NOT NULL, fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS vals_name ON vals(key, fold);"
        "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES"
        " (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'), (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
        " (3, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'), (4, 0, 'HKEY_USERS', 'HKEY_USERS'),"
        " (5, 0, 'HKEY_CURRENT_CONFIG', 'HKEY_CURRENT_CONFIG');"
        "PRAGMA user_version=1;"
        "COMMIT;";
    if (Exec(kSchema)) return true;
    Exec("ROLLBACK");
    return false;
}

struct StoreCache {
    std::vector<std::unique_ptr<Store>> stores;   // most recently used first
    ~StoreCache() {
        for (auto& s : stores)
            if (s && !s->Owned()) (void)s.release();   // never close a connection of another process
    }
};

// The connection of this thread to the store at path; a store file that was
// removed or replaced since is opened afresh, and so is one inherited through fork.
Store* StoreFor(const std::string& path) {
    thread_local StoreCache cache;
    auto& v = cache.stores;
    // A batch stays on its connection to its end, whatever became of the
    // file: while the last store used holds one open, the file is not
    // looked at (each write of a batch would otherwise stat it).
    if (!v.empty() && v.front()->path() == path && v.front()->Owned() && v.front()->Lote() > 0)
        return v.front().get();
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i]->path() != path) continue;
        if (!v[i]->Owned()) {
            (void)v[i].release();
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        // A batch stays on its connection to its end, whatever became of the file.
        if ((!exists || !v[i]->SameFile(st)) && v[i]->Lote() == 0) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        if (i != 0)
            std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i),
                        v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return v.front().get();
    }
    auto store = std::make_unique<Store>(path);
    if (!store->Open()) return nullptr;
    v.insert(v.begin(), std::move(store));
    constexpr size_t kMaxStores = 4;
    // The least recently used go, never one with a batch open.
    for (size_t i = v.size(); i > 1 && v.size() > kMaxStores; --i) {
        auto& s = v[i - 1];
        if (s->Owned() && s->Lote() > 0) continue;
        if (!s->Owned()) (void)s.release();
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
    return v.front().get();
}

// A cached statement, reset and unbound when the scope ends.
class Query {
public:
    Query(Store* s, const char* sql) : m_st(s ? s->Prepare(sql) : nullptr) {}
    ~Query() {
        if (m_st) {
            sqlite3_reset(m_st);
            sqlite3_clear_bindings(m_st);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    explicit operator bool() const { return m_st != nullptr; }
    Query& Bind(int i, int64_t v) {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    Query& Bind(int i, const std::string& v) {
        sqlite3_bind_blob(m_st, i, v.data() ? v.data() : "", static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& BindBytes(int i, const BYTE* data, size_t n) {
        // A null pointer would bind SQL NULL; an empty value is a zero-length blob.
        sqlite3_bind_blob(m_st, i, data && n ? static_cast<const void*>(data) : "", static_cast<int>(n),
                          SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return sqlite3_step(m_st); }
    int64_t Int(int c) const { return sqlite3_column_int64(m_st, c); }
    std::string Text(int c) const {
        const void* p = sqlite3_column_blob(m_st, c);
        const int n = sqlite3_column_bytes(m_st, c);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }

private:
    sqlite3_stmt* m_st;
};

// A write transaction taken at once (BEGIN IMMEDIATE), so two writers never
// both read and then fail to upgrade; the busy timeout queues them instead.
// Inside a batch of the thread (CLoteRegistro) it is a savepoint of the
// batch's transaction instead: a write that fails undoes itself alone.
class WriteTx {
public:
    explicit WriteTx(Store* s)
        : m_s(s), m_lote(s && s->Lote() > 0),
          m_ok(s && s->Comando(m_lote ? "SAVEPOINT zt_escrita" : "BEGIN IMMEDIATE")) {}
    ~WriteTx() {
        if (m_ok && !m_done) Desfaz();
    }
    WriteTx(const WriteTx&) = delete;
    WriteTx& operator=(const WriteTx&) = delete;
    bool ok() const { return m_ok; }
    bool Commit(WriteKind kind = WriteKind::KeysRemoved) {
        m_done = true;
        if (m_s->Comando(m_lote ? "RELEASE zt_escrita" : "COMMIT")) {
            if (m_lote)
                m_s->GravouNoLote(kind);
            else
                m_s->Bump(kind);
            return true;
        }
        Desfaz();
        return false;
    }

private:
    void Desfaz() {
        if (!m_lote) {
            m_s->Comando("ROLLBACK");
            return;
        }
        m_s->Comando("ROLLBACK TO zt_escrita");
        m_s->Comando("RELEASE zt_escrita");
    }

    Store* m_s;
    bool m_lote;
    bool m_ok;
    bool m_done = false;
};

// ---------------------------------------------------------------------------
// Key lookups.

std::vector<std::string> SplitPath(LPCSTR subKey) {
    std::vector<std::string> parts;
    if (!subKey) return parts;
    std::string cur;
    for (const char* p = subKey; *p; ++p) {
        if (*p == '\\') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

bool KeyExists(Store* s, int64_t id) {
    Query q(s, "SELECT 1 FROM keys WHERE id=?");
    if (!q) return false;
    q.Bind(1, id);
    return q.Step() == SQLITE_ROW;
}

// The child id, 0 when missing, -1 on a store failure.
int64_t ChildId(Store* s, int64_t parent, const std::string& name) {
    Query q(s, "SELECT id FROM keys WHERE parent=? AND fold=?");
    if (!q) return -1;
    q.Bind(1, parent).Bind(2, RegFoldName(name));
    const int rc = q.Step();
    if (rc == SQLITE_ROW) return q.Int(0);
    return rc == SQLITE_DONE ? 0 : -1;
}

// Walks the path below base. On a missing component the answer tells whether
// the base itself has vanished (ERROR_KEY_DELETED) or the path is just absent.
LONG WalkKey(Store* s, int64_t base, const std::vector<std::string>& parts, int64_t* id) {
    int64_t cur = base;
    for (const auto& part : parts) {
        const int64_t next = ChildId(s, cur, part);
        if (next < 0) return ERROR_CANTREAD;
        if (next == 0) return KeyExists(s, base) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        cur = next;
    }
    if (parts.empty() && !KeyExists(s, base)) return ERROR_KEY_DELETED;
    *id = cur;
    return ERROR_SUCCESS;
}

bool Cacheable(LONG rc) { return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED; }

std::string CacheKey(int64_t id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }

// WalkKey, answered from the connection's memory while no write happened.
// Never inside a write transaction: a writer must see the rows themselves.
LONG FindKey(Store* s, int64_t base, const std::vector<std::string>& parts, int64_t* id, bool useCache) {
    if (!useCache || !s->Caching()) return WalkKey(s, base, parts, id);
    std::string ck = CacheKey(base);
    for (const auto& part : parts) {
        ck += RegFoldName(part);
        ck += '\\';
    }
    auto& cache = s->keyCache();
    if (auto it = cache.find(ck); it != cache.end()) {
        if (it->second.rc == ERROR_SUCCESS) *id = it->second.id;
        return it->second.rc;
    }
    int64_t found = 0;
    const LONG rc = WalkKey(s, base, parts, &found);
    if (Cacheable(rc)) cache.emplace(std::move(ck), CachedKey{rc, found});
    if (rc == ERROR_SUCCESS) *id = found;
    return rc;
}

// The value, or the reason there is none.
LONG QueryValue(Store* s, int64_t key, const std::string& name, ValueRow* row) {
    Query q(s, "SELECT name, type, data FROM vals WHERE key=? AND fold=?");
    if (!q) return ERROR_CANTREAD;
    q.Bind(1, key).Bind(2, RegFoldName(name));
    const int rc = q.Step();
    if (rc == SQLITE_ROW) {
        row->name = q.Text(0);
        row->type = static_cast<DWORD>(q.Int(1));
        row->data = q.Text(2);
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return ERROR_CANTREAD;
    return KeyExists(s, key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

LONG ReadValue(Store* s, int64_t key, const std::string& name, ValueRow* row) {
    if (!s->Caching()) return QueryValue(s, key, name, row);
    std::string ck = CacheKey(key) + RegFoldName(name);
    auto& cache = s->valueCache();
    if (auto it = cache.find(ck); it != cache.end()) {
        if (it->second.rc == ERROR_SUCCESS) *row = it->second.row;
        return it->second.rc;
    }
    const LONG rc = QueryValue(s, key, name, row);
    if (Cacheable(rc)) cache.emplace(std::move(ck), CachedValue{rc, rc == ERROR_SUCCESS ? *row : ValueRow{}});
    return rc;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Copies a value out with the Win32 size rules: no buffer -> the size only;
// a short buffer -> ERROR_MORE_DATA with the size needed.
LONG CopyData(const ValueRow& row, DWORD* type, BYTE* data, DWORD* cbData) {
    if (type) *type = row.type;
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    const auto size = static_cast<DWORD>(row.data.size());
    if (!cbData) return ERROR_SUCCESS;
    if (!data) {
        *cbData = size;
        return ERROR_SUCCESS;
    }
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, row.data.data(), size);
    // A string stored without its terminator still reads as a C string when
    // the buffer has room for one; the size reported stays the stored one.
    if (IsStringType(row.type) && *cbData > size && (size == 0 || row.data.back() != '\0')) data[size] = 0;
    *cbData = size;
    return ERROR_SUCCESS;
}

LONG CopyName(const std::string& name, LPSTR out, DWORD* cch) {
    if (!out || !cch) return ERROR_INVALID_PARAMETER;
    if (*cch < name.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The key and everything below it, deepest rows included.
LONG DeleteSubtree(Store* s, int64_t id, bool includeSelf) {
    Query qv(s,
             "WITH RECURSIVE t(id) AS (SELECT ? UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent=t.id)"
             " DELETE FROM vals WHERE key IN t");
    Query qk(s,
             "WITH RECURSIVE t(id) AS (SELECT ? UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent=t.id)"
             " DELETE FROM keys WHERE id IN t AND id<>?");
    if (!qv || !qk) return ERROR_CANTWRITE;
    qv.Bind(1, id);
    qk.Bind(1, id).Bind(2, includeSelf ? 0 : id);
    if (qv.Step() != SQLITE_DONE || qk.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
    return ERROR_SUCCESS;
}

void ZeroFileTime(void* lastWriteTime) {
    if (lastWriteTime) std::memset(lastWriteTime, 0, 8);
}

// This computer's name, as the local registry answers to it.
bool IsLocalMachine(LPCSTR machine) {
    if (!machine) return true;
    std::string name = machine;
    while (!name.empty() && name.front() == '\\') name.erase(name.begin());
    if (name.empty()) return true;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return false;
    const std::string full = RegFoldName(host);
    const std::string shortName = full.substr(0, full.find('.'));
    const std::string asked = RegFoldName(name);
    return asked == full || asked == shortName;
}

// The environment variable, looked up first as spelt and then without regard
// to case, as Windows' environment answers.
std::optional<std::string> EnvValue(const std::string& name) {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    const std::string want = RegFoldName(name);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        if (RegFoldName(std::string(*e, static_cast<size_t>(eq - *e))) == want) return std::string(eq + 1);
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string RegFoldName(const std::string& name) {
    std::string out = name;
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned char u = c;
        if (c >= 'a' && c <= 'z')
            u = static_cast<unsigned char>(c - 0x20);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            u = static_cast<unsigned char>(c - 0x20);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)   // š œ ž
            u = static_cast<unsigned char>(c - 0x10);
        else if (c == 0xFF)   // ÿ -> Ÿ
            u = 0x9F;
        ch = static_cast<char>(u);
    }
    return out;
}

bool IsPredefinedKey(HKEY key) {
    const auto v = reinterpret_cast<uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x80000006u;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const auto base = Resolve(key);
    if (!base) return ERROR_INVALID_HANDLE;
    const auto parts = SplitPath(subKey);
    for (const auto& p : parts)
        if (p.size() > kMaxKeyNameLen) return ERROR_INVALID_PARAMETER;
    Store* s = StoreFor(base->db);
    if (!s) return ERROR_CANTOPEN;
    int64_t id = 0;
    if (LONG rc = FindKey(s, base->id, parts, &id, true); rc != ERROR_SUCCESS) return rc;
    *result = NewHandle(base->db, id, NormaliseAccess(sam));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                     void* security, PHKEY result, DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const auto base = Resolve(key);
    if (!base) return ERROR_INVALID_HANDLE;
    const auto parts = SplitPath(subKey);
    for (const auto& p : parts)
        if (p.size() > kMaxKeyNameLen) return ERROR_INVALID_PARAMETER;
    Store* s = StoreFor(base->db);
    if (!s) return ERROR_CANTOPEN;

    // Most calls find the key already there: answer them without the write lock.
    int64_t id = 0;
    LONG rc = FindKey(s, base->id, parts, &id, true);
    bool created = false;
    if (rc == ERROR_FILE_NOT_FOUND) {
        if (!(base->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        WriteTx tx(s);
        if (!tx.ok()) return ERROR_CANTWRITE;
        if (!KeyExists(s, base->id)) return ERROR_KEY_DELETED;
        int64_t cur = base->id;
        for (const auto& part : parts) {
            int64_t next = ChildId(s, cur, part);
            if (next < 0) return ERROR_CANTWRITE;
            if (next == 0) {
                Query ins(s, "INSERT INTO keys(parent, name, fold) VALUES(?,?,?)");
                if (!ins) return ERROR_CANTWRITE;
                ins.Bind(1, cur).Bind(2, part).Bind(3, RegFoldName(part));
                if (ins.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
                next = sqlite3_last_insert_rowid(s->db());
                created = true;
            }
            cur = next;
        }
        if (!tx.Commit(WriteKind::KeysAdded)) return ERROR_CANTWRITE;
        id = cur;
        rc = ERROR_SUCCESS;
    }
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(base->db, id, NormaliseAccess(sam));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (IsPredefinedKey(key)) return ERROR_SUCCESS;
    {
        std::scoped_lock lock(HandlesMutex());
        if (!key || !Handles().erase(key)) return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData) {
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    ValueRow row;
    if (LONG rc = ReadValue(s, k->id, valueName ? valueName : "", &row); rc != ERROR_SUCCESS) return rc;
    return CopyData(row, type, data, cbData);
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData) {
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!data && cbData) return ERROR_NOACCESS;
    const std::string name = valueName ? valueName : "";
    if (name.size() > kMaxValueNameLen) return ERROR_INVALID_PARAMETER;
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    WriteTx tx(s);
    if (!tx.ok()) return ERROR_CANTWRITE;
    if (!KeyExists(s, k->id)) return ERROR_KEY_DELETED;
    // An existing value keeps its place in the enumeration and its spelling.
    Query q(s,
            "INSERT INTO vals(key, name, fold, type, data) VALUES(?,?,?,?,?)"
            " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    if (!q) return ERROR_CANTWRITE;
    q.Bind(1, k->id).Bind(2, name).Bind(3, RegFoldName(name)).Bind(4, static_cast<int64_t>(type));
    q.BindBytes(5, data, cbData);
    if (q.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
    return tx.Commit(WriteKind::Values) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* cchName, DWORD* reserved, LPSTR cls,
                   DWORD* cchClass, void* lastWriteTime) {
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    Query q(s, "SELECT name FROM keys WHERE parent=? ORDER BY id LIMIT 1 OFFSET ?");
    if (!q) return ERROR_CANTREAD;
    q.Bind(1, k->id).Bind(2, static_cast<int64_t>(index));
    const int rc = q.Step();
    if (rc == SQLITE_DONE) return KeyExists(s, k->id) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return ERROR_CANTREAD;
    if (LONG r = CopyName(q.Text(0), name, cchName); r != ERROR_SUCCESS) return r;
    if (cls && cchClass && *cchClass) cls[0] = 0;
    if (cchClass) *cchClass = 0;
    ZeroFileTime(lastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, DWORD* cchValueName, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* cbData) {
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    Query q(s, "SELECT name, type, data FROM vals WHERE key=? ORDER BY id LIMIT 1 OFFSET ?");
    if (!q) return ERROR_CANTREAD;
    q.Bind(1, k->id).Bind(2, static_cast<int64_t>(index));
    const int rc = q.Step();
    if (rc == SQLITE_DONE) return KeyExists(s, k->id) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return ERROR_CANTREAD;
    ValueRow row{q.Text(0), static_cast<DWORD>(q.Int(1)), q.Text(2)};
    if (LONG r = CopyName(row.name, valueName, cchValueName); r != ERROR_SUCCESS) return r;
    return CopyData(row, type, data, cbData);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, DWORD* cchClass, DWORD* reserved, DWORD* subKeys, DWORD* maxSubKeyLen,
                      DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                      DWORD* securityDescriptor, void* lastWriteTime) {
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    if (!KeyExists(s, k->id)) return ERROR_KEY_DELETED;
    Query qk(s, "SELECT count(*), coalesce(max(length(name)), 0) FROM keys WHERE parent=?");
    Query qv(s,
             "SELECT count(*), coalesce(max(length(name)), 0), coalesce(max(length(data)), 0) FROM vals WHERE key=?");
    if (!qk || !qv) return ERROR_CANTREAD;
    qk.Bind(1, k->id);
    qv.Bind(1, k->id);
    if (qk.Step() != SQLITE_ROW || qv.Step() != SQLITE_ROW) return ERROR_CANTREAD;
    if (cls && cchClass && *cchClass) cls[0] = 0;
    if (cchClass) *cchClass = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(qk.Int(0));
    if (maxSubKeyLen) *maxSubKeyLen = static_cast<DWORD>(qk.Int(1));
    if (maxClassLen) *maxClassLen = 0;
    if (values) *values = static_cast<DWORD>(qv.Int(0));
    if (maxValueNameLen) *maxValueNameLen = static_cast<DWORD>(qv.Int(1));
    if (maxValueLen) *maxValueLen = static_cast<DWORD>(qv.Int(2));
    if (securityDescriptor) *securityDescriptor = 0;
    ZeroFileTime(lastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!(k->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    WriteTx tx(s);
    if (!tx.ok()) return ERROR_CANTWRITE;
    if (!KeyExists(s, k->id)) return ERROR_KEY_DELETED;
    Query q(s, "DELETE FROM vals WHERE key=? AND fold=?");
    if (!q) return ERROR_CANTWRITE;
    q.Bind(1, k->id).Bind(2, RegFoldName(valueName ? valueName : ""));
    if (q.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
    if (sqlite3_changes(s->db()) == 0) return ERROR_FILE_NOT_FOUND;
    return tx.Commit(WriteKind::Values) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!CanWrite(k->access)) return ERROR_ACCESS_DENIED;
    const auto parts = SplitPath(subKey);
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    WriteTx tx(s);
    if (!tx.ok()) return ERROR_CANTWRITE;
    int64_t id = 0;
    if (LONG rc = FindKey(s, k->id, parts, &id, false); rc != ERROR_SUCCESS) return rc;
    if (id <= 5) return ERROR_ACCESS_DENIED;   // a hive is never deleted
    Query q(s, "SELECT 1 FROM keys WHERE parent=? LIMIT 1");
    if (!q) return ERROR_CANTWRITE;
    q.Bind(1, id);
    const int rc = q.Step();
    if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;   // Windows refuses a key that still has subkeys
    if (rc != SQLITE_DONE) return ERROR_CANTWRITE;
    if (LONG r = DeleteSubtree(s, id, true); r != ERROR_SUCCESS) return r;
    return tx.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) {
    const auto k = Resolve(key);
    if (!k) return ERROR_INVALID_HANDLE;
    if (!CanWrite(k->access)) return ERROR_ACCESS_DENIED;
    const auto parts = SplitPath(subKey);
    Store* s = StoreFor(k->db);
    if (!s) return ERROR_CANTOPEN;
    WriteTx tx(s);
    if (!tx.ok()) return ERROR_CANTWRITE;
    int64_t id = 0;
    if (LONG rc = FindKey(s, k->id, parts, &id, false); rc != ERROR_SUCCESS) return rc;
    // Without a subkey (or on a hive) only what lies below goes; the key itself stays.
    const bool includeSelf = !parts.empty() && id > 5;
    if (LONG r = DeleteSubtree(s, id, includeSelf); r != ERROR_SUCCESS) return r;
    return tx.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegConnectRegistryA(LPCSTR machineName, HKEY root, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!IsLocalMachine(machineName)) return ERROR_BAD_NETPATH;
    if (!HiveId(root)) return ERROR_INVALID_HANDLE;
    // The local registry hands back the root itself: it is never closed.
    *result = root;
    return ERROR_SUCCESS;
}

DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size) {
    if (!src) return 0;
    std::string out;
    for (const char* p = src; *p;) {
        if (*p == '%') {
            const char* end = std::strchr(p + 1, '%');
            if (end && end > p + 1) {
                if (auto v = EnvValue(std::string(p + 1, end))) {
                    out += *v;
                    p = end + 1;
                    continue;
                }
            }
            // An unknown name stays as written; its closing '%' may open the next one.
            out += '%';
            ++p;
            continue;
        }
        out += *p++;
    }
    const auto needed = static_cast<DWORD>(out.size() + 1);
    if (dst && size) {
        const size_t n = std::min<size_t>(out.size(), size - 1);
        std::memcpy(dst, out.data(), n);
        dst[n] = 0;
    }
    return needed;
}

CLoteRegistro::CLoteRegistro() {
    Store* s = StoreFor(CurrentDbPath());
    if (!s || !s->AbreLote()) return;
    m_store = s;
    m_aberto = true;
}

CLoteRegistro::~CLoteRegistro() {
    auto* s = static_cast<Store*>(m_store);
    // A child of fork leaves the parent's transaction alone.
    if (m_aberto && s->Owned()) s->DesfazLote();
}

bool CLoteRegistro::Conclui() {
    if (!m_aberto) return false;
    m_aberto = false;
    auto* s = static_cast<Store*>(m_store);
    return s->Owned() && s->ConcluiLote();
}

void RegSetObservadorCheckpoint(std::function<void(const std::string&)> observador) {
    std::scoped_lock lock(ObservadorMutex());
    Observador() = std::move(observador);
}
