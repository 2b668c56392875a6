#pragma once
// Where the suite's programs and data live, as the registry records them under
// HKLM "SOFTWARE\ZT Rezoruvi\". Every folder returned ends with '/' when it is
// not empty; a missing key or value gives an empty text, false or 16217.
#include <cstddef>
#include <cstdint>
#include <string>

// Message number of a folder lookup whose module, key or value is unknown.
inline constexpr int32_t kMsgDiretorioNaoEncontrado = 16217;

// Value "Path" of the module's installation key (module 23 reads module 1's).
// An empty machine name means this computer.
std::string PegaDiretorioInstalacao(int32_t modulo, const std::string& maquina = "");
int32_t PegaDiretorioInstalacaoPorSigla(const std::string& sigla, std::string& pasta);

// A company's data folder of a module (for module 23, the "NFe" folder inside
// the central module's). The second form also stores it in `pasta`.
std::string PegaDiretorioDadosEmpresa(int32_t modulo, const std::string& empresa, const std::string& maquina = "");
std::string PegaDiretorioDadosEmpresa(std::string& pasta, int32_t modulo, const std::string& empresa,
                                      const std::string& maquina = "");
bool PegaDiretorioEmpresaModulo(const std::string& sigla, const std::string& empresa, std::string& pasta);

std::string PegaDiretorioRaiz(const std::string& nomeValor, const std::string& maquina = "");
std::string PegaDiretorioMensagens(const std::string& maquina = "");
std::string PegaDiretorioRelatorios(const std::string& maquina = "");
std::string PegaDiretorioAjuda(const std::string& maquina = "");
std::string PegaDiretorioCadastros(const std::string& maquina = "");
std::string PegaDiretorioNFe(const std::string& maquina = "");
std::string PegaDiretorioImagens(const std::string& maquina = "");
std::string PegaDiretorioLocal(const std::string& maquina = "");

// The same folders of this computer into a caller buffer (cut to its size): 0 or 16217.
int32_t LeDiretorioMensagens(char* buffer, size_t tamanho);
int32_t LeDiretorioRelatorios(char* buffer, size_t tamanho);
int32_t LeDiretorioAjuda(char* buffer, size_t tamanho);
int32_t LeDiretorioCadastros(std::string& pasta);
int32_t PegaDiretorioIndice(std::string& pasta);

// The suite's version, 5.27: 527 as a number, "5.27" as text.
inline constexpr int32_t kVersaoSuiteMaior = 5;
inline constexpr int32_t kVersaoSuiteMenor = 27;
int32_t VersaoBiblioteca();
std::string VersaoBibliotecaTexto();
bool DotNet20Instalado();
bool DotNet35Instalado();
bool DotNet40Instalado();
