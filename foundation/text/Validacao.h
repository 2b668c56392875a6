#pragma once
// Check digits of Brazilian tax numbers, bar codes and IBGE codes, the fiscal
// code validators of the NF-e and the texts of its coded fields.
#include <cstdint>
#include <string>
#include <vector>

// Kind 1: the first check digit over the base digits (12 of a CNPJ, 9 of a
// CPF); kind 2: the second, over the base digits and the first check digit.
// Characters other than digits count as 0; a short text is read as if
// left-padded with zeros.
int32_t CalculaDigitoCNPJ(int32_t tipo, const std::string& digitos);
int32_t CalculaDigitoCPF(int32_t tipo, const std::string& digitos);

// 11 digits -> 000.000.000-00 and 14 digits -> 00.000.000/0000-00 with the
// flag (other lengths unchanged); without it the mask characters are removed.
// The buffer holds at least 19 bytes.
void FormataCPFCNPJ(char* buffer, bool aplicaMascara);
std::string AplicaMascaraPontos(const std::string& texto, const std::string& modelo);

// Writes the number and a modulus-11 check digit (the number 0 gives 00000).
void AcrescentaDigitoModulo11(int32_t numero, char* buffer);
// The number with at least 4 digits followed by its check digit.
void AcrescentaDigitoCodigo4(int32_t numero, char* buffer);
bool DigitoModulo10Confere(int32_t soma, int32_t digito, int32_t modulo);
bool TextoParaDigitos(const std::string& texto, std::vector<int32_t>& digitos, bool somenteDigitos);
// All but the last element, weights b, a, b, a, ... from the first.
int32_t SomaPonderada(const std::vector<int32_t>& digitos, int32_t pesoA, int32_t pesoB);
bool ValidaDigitoGS1Peso3(const std::string& codigo);   // EAN-8, UPC-A, DUN-14
bool ValidaDigitoGS1Peso1(const std::string& codigo);   // EAN-13

// The IBGE code of a state ("SP" -> "35") or the state of a code ("35" -> "SP"); empty when unknown.
std::string ConverteUFCodigoIBGE(const std::string& texto);
int32_t CalculaDigitoMunicipio(int32_t codigo);
bool ValidaCodigoMunicipio(const std::string& codigo, const std::string& uf, int32_t& erro);
bool ValidaCodigoPais(int32_t codigo, int32_t& erro);
bool ValidaCSTIPI(const std::string& codigo, char direcao, int32_t& erro);
bool CSTICMSSemDebito(const std::string& codigo);

// Texts of the NF-e's coded fields; an unknown code gives an empty text.
std::string TextoModalidadeTransporte(int32_t codigo);         // 0-6
std::string TextoViaTransporteInternacional(int32_t codigo);   // 1-10
std::string TextoTipoImportacao(int32_t codigo);               // 1-3
std::string TextoModalidadeFrete(int32_t codigo);              // 0, 1, 2, 9
std::string TextoPresencaComprador(char codigo);               // '0', '1', '2', '3', '9'
