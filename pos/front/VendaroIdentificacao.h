#pragma once
// Helpers of the printer identification and the COO log writer (the members
// themselves are on CVendaroFormViewLogica).
#include <cstdint>

// A printer total read as money (4 implied decimals): a text without a comma
// has one put before its last two characters ("12345" is 123,45).
int64_t ValorTotalImpressora(const char* texto);

#include <functional>
#include <string>

// The system holds the days from 01/01/1927 to 31/12/2026. Empty when the
// computer's date and the printer's (the clock text the printer answered,
// empty when unknown) both lie inside; otherwise the text that tells the
// operator so and what to do.
std::string TextoDatasForaDaJanela(const std::string& dataImpressora);
// Caption of that text's box.
inline constexpr const char* kLegendaDatasForaDaJanela = "Tovra ECF - Data fora do período do sistema";

// The computer's name as the shop's other tills are told of it (the host's
// name); a test stands another in its place.
std::function<std::string()>& NomeComputadorCaixa();
// This installation's identifier: 32 hexadecimal digits kept in the
// installation folder (file "identificador-caixa"), made on first use. False
// with the text that names the file when it cannot be read or made, or is
// damaged.
bool IdentificadorInstalacao(std::string* identificador, std::string* erro);
// The user permission that lets the printer be configured (and another
// till's binding of it be released).
inline constexpr uint16_t kDireitoConfiguraImpressora = 5;
