#pragma once
// The (COO, ECF) index of the coupon header files: per process and per day
// file, the lowest position of each pair. Built by one scan of the file and
// extended by the headers appended since; tied to the file's identity
// (device, inode), rebuilt when it changes or the file shrinks. The objects of
// one process share it under one lock. A hit is only a hint: the caller reads
// that header and confirms it.
#include <cstdint>
#include <string>

class CIndiceCOO {
public:
    // The lowest position of (coo, ecf) among records 1..quantidade of the
    // header file at `caminho` (the count the record layer gives, which leaves
    // out a write that never answered), 0 for none. Returns false when the
    // file could not be read (the caller scans).
    static bool Procura(const std::string& caminho, int32_t quantidade, uint32_t coo, uint16_t ecf,
                        uint32_t* posicao);
    // Forgets what the index holds for a file (a hit that did not confirm).
    static void Esquece(const std::string& caminho);
    // How many headers the index has read since the process started (tests).
    static uint64_t CabecalhosLidos();
};
