#pragma once
// The suite's module table: one row per product, numbered 1 to 27. Row 1 is
// the central database (HV), row 12 this point-of-sale module (JQ, "Tovra
// ECF"), row 23 the NF-e module. Titles name the installation keys.
#include <cstdint>
#include <string>

inline constexpr int32_t kModuloCentral = 1;
inline constexpr int32_t kModuloCaixa = 12;
inline constexpr int32_t kModuloNFe = 23;
inline constexpr int32_t kQuantidadeModulos = 27;

std::string PegaNomeModulo(int32_t modulo);     // the title; empty outside 1..27
std::string PegaSiglaModulo(int32_t modulo);    // the two-letter code; empty outside 1..27
int32_t PegaNumeroModulo(int32_t modulo);       // the product number; 0 outside 1..27
int32_t PegaAnoModulo(int32_t modulo);          // the year; 0 outside 1..27
// The first row whose code, product number or title matches (codes and titles
// without regard to case); -1 when none does.
int32_t PegaModuloPorSigla(const std::string& sigla);
int32_t PegaModuloPorNumero(int32_t numero);
int32_t PegaModuloPorNome(const std::string& nome);
