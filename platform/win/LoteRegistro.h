#pragma once
// Batches of writes to the registry store (Registry.h).

// A batch of this thread's writes to the store that ZT_ROOT names: every
// write the thread makes there while the batch stands goes into one
// transaction, which `Conclui` commits once, so a process killed before it
// leaves none of them and after it all. A batch left without `Conclui`
// (an early return, an exception) rolls its writes back. Batches nest; only
// the outermost commits. While a batch stands the store's write lock is
// held: keep it around the writes alone, never around a wait for a device or
// another process (whose own writes would wait for the lock). A batch that
// could not take the lock leaves each write to commit on its own, as
// without a batch; `Conclui` then answers false.
class CLoteRegistro {
public:
    CLoteRegistro();
    ~CLoteRegistro();
    CLoteRegistro(const CLoteRegistro&) = delete;
    CLoteRegistro& operator=(const CLoteRegistro&) = delete;
    // Commits the batch (the outermost) or hands its writes to the enclosing
    // one; true when they are kept. Once only.
    bool Conclui();

private:
    void* m_store = nullptr;
    bool m_aberto = false;
};
