// Coupons in the movement files 1 to 5 and the movement summary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "foundation/files/ZTArqDyn.h"
#include "contracts/local/ArquivosDPL.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Brancos.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/ConferenciaBaseCentral.h"
#include "pos/store/LocalizaCupom.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

constexpr unsigned kFlagsTextoGravacao =
    CZTArqDyn::modeCreate | CZTArqDyn::modeNoTruncate | CZTArqDyn::shareDenyWrite | CZTArqDyn::modeReadWrite;

// Opens a movement file for writing, created when missing.
bool AbreParaGravar(CZTArqEx& arquivo, const std::string& caminho, int tamanho) {
    return ZtAbreArquivoLocal(arquivo, caminho, 'G', tamanho, true) == 0;
}

// The four fixed-record coupon files, open (a file not open is not there).
struct ArquivosCupons {
    CZTArqEx* cupons;
    CZTArqEx* itens;
    CZTArqEx* parcelas;
    CZTArqEx* cheques;
    std::string caminhos[4];   // of files 1, 3, 4 and 5
};

// What is wrong in one file and the COOs at stake (0: not known).
struct DanoArquivo {
    std::string motivo;
    int32_t menor = 0, maior = 0;
    bool emDiante = false;   // every coupon from `menor` on
    void Coupon(int32_t coo) {
        if (coo <= 0) return;
        if (menor == 0 || coo < menor) menor = coo;
        if (coo > maior) maior = coo;
    }
};

int QuantidadeSeAberto(CZTArqEx* arquivo) { return arquivo && arquivo->EstaAberto() ? ZtQuantidadeRegistros(*arquivo) : 0; }

bool RaboRasgado(CZTArqEx* arquivo) {
    if (!arquivo || !arquivo->EstaAberto()) return false;
    const int tamanho = arquivo->GetTamanhoRegistro();
    return tamanho > 0 && arquivo->GetLength() % static_cast<ULONGLONG>(tamanho) != 0;
}

// Checks that every header is whole and stands at its own record number, and
// that every child a header names lies whole in its file and names that
// header back: a header whose children were cut, zeroed or taken by another
// coupon is damage, never another coupon's data. Children no header names
// (a failed write's leftovers, a torn last child) are not looked at; a
// partial last header is damage (a header append that fails cuts its own
// tail at once). One line per damaged file.
std::vector<std::string> ConfereCupons(ArquivosCupons& a) {
    DanoArquivo danos[4];
    bool danificado[4] = {false, false, false, false};
    const auto marca = [&](int arquivo, const char* motivo, int32_t coo) {
        if (!danificado[arquivo]) danos[arquivo].motivo = motivo;
        danificado[arquivo] = true;
        danos[arquivo].Coupon(coo);
    };
    const int nItens = QuantidadeSeAberto(a.itens), nParcelas = QuantidadeSeAberto(a.parcelas),
              nCheques = QuantidadeSeAberto(a.cheques);
    const int n = QuantidadeSeAberto(a.cupons);
    int32_t ultimoCOO = 0;
    bool esperaProximo = false;   // a bad header waits for the next good one's COO
    for (int r = 1; r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (a.cupons->LeRegistro(r, &cab) != 0 || cab.lPosFisica != r) {
            marca(0, "registro que não é um cupom", ultimoCOO > 0 ? ultimoCOO + 1 : 0);
            esperaProximo = true;
            continue;
        }
        if (esperaProximo) {
            danos[0].Coupon(cab.lNumeroCupom > 1 ? cab.lNumeroCupom - 1 : 0);
            esperaProximo = false;
        }
        ultimoCOO = cab.lNumeroCupom;
        const int32_t coo = cab.lNumeroCupom;
        if (cab.iQtdItens > 0) {
            if (cab.lPonteiroItens < 1 || cab.lPonteiroItens + cab.iQtdItens - 1 > nItens) {
                marca(1, "itens de cupom faltando", coo);
            } else {
                for (int i = 0; i < cab.iQtdItens; ++i) {
                    REG_DPL_CX_CI item{};
                    if (a.itens->LeRegistro(cab.lPonteiroItens + i, &item) != 0 || item.lPonteiroCupom != r) {
                        marca(1, "itens que não são do seu cupom", coo);
                        break;
                    }
                }
            }
        }
        if (cab.iQtdParcelas > 0) {
            if (cab.lPonteiroParcelas < 1 || cab.lPonteiroParcelas + cab.iQtdParcelas - 1 > nParcelas) {
                marca(2, "parcelas de cupom faltando", coo);
                continue;
            }
            for (int p = 0; p < cab.iQtdParcelas; ++p) {
                const int32_t posParcela = cab.lPonteiroParcelas + p;
                REG_DPL_CX_CP parcela{};
                if (a.parcelas->LeRegistro(posParcela, &parcela) != 0 || parcela.lPonteiroCupom != r) {
                    marca(2, "parcelas que não são do seu cupom", coo);
                    break;
                }
                if (parcela.iQtdCHQ == 0) continue;
                if (parcela.lPonteiroCHQ < 1 || parcela.lPonteiroCHQ + parcela.iQtdCHQ - 1 > nCheques) {
                    marca(3, "cheques de cupom faltando", coo);
                    continue;
                }
                for (int k = 0; k < parcela.iQtdCHQ; ++k) {
                    REG_DPL_CX_CP_CHQ cheque{};
                    if (a.cheques->LeRegistro(parcela.lPonteiroCHQ + k, &cheque) != 0 || cheque.lPonteiroCupom != r ||
                        cheque.lPonteiroParcela != posParcela) {
                        marca(3, "cheques que não são do seu cupom", coo);
                        break;
                    }
                }
            }
        }
    }
    if (esperaProximo) danos[0].emDiante = true;
    if (RaboRasgado(a.cupons)) {
        // The cut may have taken more coupons than the one it tore.
        marca(0, "último cupom incompleto", ultimoCOO > 0 ? ultimoCOO + 1 : 0);
        danos[0].emDiante = true;
    }

    std::vector<std::string> linhas;
    for (int i = 0; i < 4; ++i) {
        if (!danificado[i]) continue;
        const DanoArquivo& d = danos[i];
        char coos[96];
        if (d.menor == 0) std::snprintf(coos, sizeof coos, "COO desconhecido");
        else if (d.emDiante) std::snprintf(coos, sizeof coos, "a partir do COO %06d", d.menor);
        else if (d.menor == d.maior) std::snprintf(coos, sizeof coos, "COO %06d", d.menor);
        else std::snprintf(coos, sizeof coos, "COO %06d a %06d", d.menor, d.maior);
        linhas.push_back("Arquivo " + a.caminhos[i] + " danificado (" + d.motivo + "): cupons em risco: " + coos + ".");
    }
    return linhas;
}

// Writes a record at its own record number, or appends it as record n + 1
// when it has none; `posFisica` holds the number it lands on, and the record
// carries it before it is written.
template <typename R>
bool GravaNaPosicao(CZTArqEx& arquivo, R& registro, int32_t R::*posFisica) {
    int pos = registro.*posFisica;
    const bool acrescenta = pos == 0;
    if (acrescenta) registro.*posFisica = ZtQuantidadeRegistros(arquivo) + 1;
    if (ZtGravaRegistroLocal(arquivo, &registro, &pos) != 0) return false;
    // The file is held for writing, so the append must land where it was counted.
    return !acrescenta || pos == registro.*posFisica;
}

// Record number of the last coupon of the ECF (0: none), -1 when the scan fails.
int32_t UltimoCupomDoECF(CZTArqEx& arquivo, int32_t ecf) {
    const int n = ZtQuantidadeRegistros(arquivo);
    int32_t ultimo = 0;
    for (int r = 1; r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arquivo.LeRegistro(r, &cab) != 0) return -1;
        if (cab.iPonteiroECF == ecf) ultimo = r;
    }
    return ultimo;
}

// Raises `maior` to the largest CCF of the ECF's records in a local file; a
// file that is not there, cannot be opened, or a record that cannot be read
// adds nothing.
template <typename R, typename F>
void MaiorCCFDoECF(const std::string& caminho, int32_t ecf, int32_t& maior, F ccf) {
    if (!ArquivoExiste(caminho)) return;
    CZTArqEx arq;
    if (ZtAbreArquivoLocal(arq, caminho, 'L', sizeof(R), false) == 0)
        for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
            R registro{};
            if (arq.LeRegistro(r, &registro) == 0 && registro.iPonteiroECF == ecf)
                maior = std::max(maior, ccf(registro));
        }
}

// Counts one movement file into its group of four counters. `classifica`
// answers the counter of a record; `pulaIlegivel` skips a record that cannot
// be read instead of failing.
template <typename R, typename F>
bool ContaArquivo(uint16_t numero, const std::string& empresa, uint16_t (&grupo)[4], bool pulaIlegivel,
                  F classifica) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(numero, empresa, &caminho)) return false;
    if (!ArquivoExiste(caminho)) return true;
    CZTArqEx arquivo;
    if (ZtAbreArquivoLocal(arquivo, caminho, 'L', sizeof(R), false) != 0) return false;
    const int n = ZtQuantidadeRegistros(arquivo);
    grupo[kContagemTotal] = static_cast<uint16_t>(n);
    for (int r = 1; r <= n; ++r) {
        R registro{};
        if (arquivo.LeRegistro(r, &registro) != 0) {
            if (pulaIlegivel) continue;
            return false;
        }
        ++grupo[classifica(registro)];
    }
    return true;
}

}  // namespace

bool CVendaroDados::CupomFiscalGravavel(const std::vector<REG_DPL_CX_CI>& itens,
                                        const std::vector<REG_DPL_CX_CP>& parcelas,
                                        const std::vector<REG_DPL_CX_CP_CHQ>& cheques) {
    constexpr size_t kMaximo = UINT16_MAX;
    if (itens.size() > kMaximo || parcelas.size() > kMaximo) return false;
    // A cheque for no instalment would be lost on the way to the file.
    std::vector<size_t> porParcela(parcelas.size(), 0);
    for (const auto& cheque : cheques) {
        if (cheque.iNrParcela >= parcelas.size()) return false;
        if (++porParcela[cheque.iNrParcela] > kMaximo) return false;
    }
    return true;
}

// Children first, header last: the header is what makes a coupon exist for
// every reader (queries, counts, upload), so until it is written a crash
// leaves only records that no header links to. See pos/store/README.md.
bool CVendaroDados::GravaCupomFiscal(const std::string& empresa, REG_DPL_CX_CC cabecalho,
                                     const std::vector<REG_DPL_CX_CI>* itens,
                                     const std::vector<REG_DPL_CX_CP>* parcelas,
                                     const std::vector<REG_DPL_CX_CP_CHQ>* cheques, const std::string& texto) {
    if (!itens || !parcelas || !cheques || !CupomFiscalGravavel(*itens, *parcelas, *cheques)) return false;

    std::string caminhoCupons, caminhoTextos, caminhoItens, caminhoParcelas, caminhoCheques;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) || !NomeArquivo(ARQ_DPL_CX_TEXTO, empresa, &caminhoTextos) ||
        !NomeArquivo(ARQ_DPL_CX_CI, empresa, &caminhoItens) || !NomeArquivo(ARQ_DPL_CX_CP, empresa, &caminhoParcelas) ||
        !NomeArquivo(ARQ_DPL_CX_CHQ, empresa, &caminhoCheques))
        return false;

    try {
        CZTArqEx arqCupons, arqItens, arqParcelas, arqCheques;
        if (!AbreParaGravar(arqCupons, caminhoCupons, sizeof(REG_DPL_CX_CC)) || !AbreParaGravar(arqItens, caminhoItens, sizeof(REG_DPL_CX_CI)) ||
            !AbreParaGravar(arqParcelas, caminhoParcelas, sizeof(REG_DPL_CX_CP)) || !AbreParaGravar(arqCheques, caminhoCheques, sizeof(REG_DPL_CX_CP_CHQ)))
            return false;
        // Nothing is written into files that do not fit their layouts: an
        // append would take record numbers a stored header still names.
        // Checked on the files held for writing, before a torn tail is cut
        // (only a tail no header names is a failed write's leftover).
        ArquivosCupons arquivos{&arqCupons, &arqItens, &arqParcelas, &arqCheques,
                                {caminhoCupons, caminhoItens, caminhoParcelas, caminhoCheques}};
        if (!ConfereCupons(arquivos).empty()) return false;
        for (CZTArqEx* arquivo : {&arqCupons, &arqItens, &arqParcelas, &arqCheques})
            if (ZtReparaFimArquivo(*arquivo) != 0) return false;

        const bool novo = cabecalho.lPosFisica == 0;
        // A new coupon's children are appended even when they carry a stale
        // record number: writing there would overwrite another coupon.
        const int32_t posCabecalho = novo ? ZtQuantidadeRegistros(arqCupons) + 1 : cabecalho.lPosFisica;
        cabecalho.lPosFisica = posCabecalho;
        cabecalho.lPonteiroItens = 0;
        cabecalho.lPonteiroParcelas = 0;
        cabecalho.iQtdItens = 0;
        cabecalho.iQtdParcelas = 0;
        cabecalho.lPosTexto = 0;

        for (REG_DPL_CX_CI item : *itens) {
            item.lPonteiroCupom = posCabecalho;
            if (novo) item.lPosFisica = 0;
            if (!GravaNaPosicao(arqItens, item, &REG_DPL_CX_CI::lPosFisica)) return false;
            if (cabecalho.lPonteiroItens == 0) cabecalho.lPonteiroItens = item.lPosFisica;
            ++cabecalho.iQtdItens;
        }

        for (size_t j = 0; j < parcelas->size(); ++j) {
            REG_DPL_CX_CP parcela = (*parcelas)[j];
            parcela.lPonteiroCupom = posCabecalho;
            parcela.lPonteiroCHQ = 0;
            parcela.iQtdCHQ = 0;
            if (novo) parcela.lPosFisica = 0;
            // The instalment's number must be known before its cheques are written.
            int posParcela = parcela.lPosFisica;
            if (posParcela == 0) parcela.lPosFisica = ZtQuantidadeRegistros(arqParcelas) + 1;
            for (REG_DPL_CX_CP_CHQ cheque : *cheques) {
                if (cheque.iNrParcela != j) continue;
                cheque.lPonteiroCupom = posCabecalho;
                cheque.lPonteiroParcela = parcela.lPosFisica;
                cheque.iNrParcela = static_cast<uint16_t>(j + 1);
                if (novo) cheque.lPosFisica = 0;
                if (!GravaNaPosicao(arqCheques, cheque, &REG_DPL_CX_CP_CHQ::lPosFisica)) return false;
                if (parcela.lPonteiroCHQ == 0) parcela.lPonteiroCHQ = cheque.lPosFisica;
                ++parcela.iQtdCHQ;
            }
            const int32_t esperado = parcela.lPosFisica;
            if (ZtGravaRegistroLocal(arqParcelas, &parcela, &posParcela) != 0 || posParcela != esperado) return false;
            if (cabecalho.lPonteiroParcelas == 0) cabecalho.lPonteiroParcelas = parcela.lPosFisica;
            ++cabecalho.iQtdParcelas;
        }

        if (!texto.empty()) {
            if (!ZtPodeGravarLocal()) return false;
            CZTArqDyn dyn;
            unsigned offset = 0;
            if (AbreArqDyn(caminhoTextos, &dyn, kFlagsTextoGravacao, TRUE) != 0) return false;
            if (GravaArqDyn(&dyn, texto, &offset) != 0) return false;
            cabecalho.lPosTexto = static_cast<int32_t>(offset);
        }

        int pos = novo ? 0 : posCabecalho;
        if (ZtGravaRegistroLocal(arqCupons, &cabecalho, &pos) != 0) {
            // A header append that failed half-way is cut at once: a partial
            // last header found later is damage (a cut file), not this.
            if (novo) ZtReparaFimArquivo(arqCupons);
            return false;
        }
        return pos == posCabecalho;
    } catch (const std::exception&) {
        return false;
    }
}

bool CVendaroDados::LeCupomFiscal(const std::string& empresa, int32_t registro, REG_DPL_CX_CC* cabecalho,
                                  std::string* texto) {
    if (!cabecalho) return false;
    LimpaRegistros(cabecalho, 1);
    if (texto) texto->clear();
    if (registro < 1) return false;
    std::string caminhoCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return false;
    CZTArqEx arqCupons;
    if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return false;
    if (registro > ZtQuantidadeRegistros(arqCupons)) return false;
    REG_DPL_CX_CC cab{};
    if (arqCupons.LeRegistro(registro, &cab) != 0) return false;
    *cabecalho = cab;
    if (texto && cab.lPosTexto != 0) {
        std::string caminhoTextos;
        if (!NomeArquivo(ARQ_DPL_CX_TEXTO, empresa, &caminhoTextos)) return false;
        if (LeArqDynArquivo(caminhoTextos, static_cast<unsigned>(cab.lPosTexto), texto) != 0) return false;
    }
    return true;
}

int32_t LocalizaCupomFiscal(const std::string& empresa, int32_t coo, uint16_t ecf, uint16_t dia) {
    if (ecf == 0) return 0;
    std::string caminhoCupons;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return 0;
    CZTArqEx arqCupons;
    if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return 0;
    for (int32_t r = ZtQuantidadeRegistros(arqCupons); r >= 1; --r) {
        REG_DPL_CX_CC cab{};
        if (arqCupons.LeRegistro(r, &cab) != 0) continue;
        if (cab.lNumeroCupom == coo && cab.iPonteiroECF == ecf && (dia == 0 || cab.iDataEmissao == dia)) return r;
    }
    return 0;
}

bool CVendaroDados::LeCupomFiscalCompleto(const std::string& empresa, int32_t registro, REG_DPL_CX_CC* cabecalho,
                                          std::vector<REG_DPL_CX_CI>* itens, std::vector<REG_DPL_CX_CP>* parcelas,
                                          std::vector<REG_DPL_CX_CP_CHQ>* cheques, std::string* texto) {
    if (!cabecalho || !itens || !parcelas || !cheques) return false;
    itens->clear();
    parcelas->clear();
    cheques->clear();
    if (!LeCupomFiscal(empresa, registro, cabecalho, nullptr)) return false;
    if (texto) texto->clear();
    const REG_DPL_CX_CC& cab = *cabecalho;
    // A record that does not stand at its own number (zeroed, or another
    // file's bytes) is no coupon.
    if (cab.lPosFisica != registro) return false;

    // A child file is needed only when the coupon has children in it: a coupon
    // without instalments reads back while the instalment file is empty.
    if (cab.iQtdItens > 0 && cab.lPonteiroItens > 0) {
        std::string caminhoItens;
        CZTArqEx arqItens;
        if (!NomeArquivo(ARQ_DPL_CX_CI, empresa, &caminhoItens) ||
            ZtAbreArquivoLocal(arqItens, caminhoItens, 'L', sizeof(REG_DPL_CX_CI), false) != 0 || ZtQuantidadeRegistros(arqItens) < 1)
            return false;
        for (int i = 0; i < cab.iQtdItens; ++i) {
            REG_DPL_CX_CI item{};
            // An item that names another header was never this coupon's.
            if (arqItens.LeRegistro(cab.lPonteiroItens + i, &item) != 0 || item.lPonteiroCupom != registro) return false;
            item.lPonteiroCupom = cab.lPosFisica;
            item.lPosFisica = cab.lPonteiroItens + i;
            itens->push_back(item);
        }
    }

    if (cab.iQtdParcelas > 0 && cab.lPonteiroParcelas > 0) {
        std::string caminhoParcelas, caminhoCheques;
        CZTArqEx arqParcelas, arqCheques;
        if (!NomeArquivo(ARQ_DPL_CX_CP, empresa, &caminhoParcelas) || !NomeArquivo(ARQ_DPL_CX_CHQ, empresa, &caminhoCheques) ||
            ZtAbreArquivoLocal(arqParcelas, caminhoParcelas, 'L', sizeof(REG_DPL_CX_CP), false) != 0 || ZtQuantidadeRegistros(arqParcelas) < 1)
            return false;
        for (int i = 0; i < cab.iQtdParcelas; ++i) {
            REG_DPL_CX_CP parcela{};
            const int32_t pos = cab.lPonteiroParcelas + i;
            if (arqParcelas.LeRegistro(pos, &parcela) != 0 || parcela.lPonteiroCupom != registro) return false;
            parcela.lPonteiroCupom = cab.lPosFisica;
            parcela.lPosFisica = pos;
            parcelas->push_back(parcela);
            if (parcela.iQtdCHQ == 0 || parcela.lPonteiroCHQ <= 0) continue;
            if (!arqCheques.EstaAberto() && (ZtAbreArquivoLocal(arqCheques, caminhoCheques, 'L', sizeof(REG_DPL_CX_CP_CHQ), false) != 0 ||
                                     ZtQuantidadeRegistros(arqCheques) < 1))
                return false;
            for (int k = 0; k < parcela.iQtdCHQ; ++k) {
                REG_DPL_CX_CP_CHQ cheque{};
                if (arqCheques.LeRegistro(parcela.lPonteiroCHQ + k, &cheque) != 0 || cheque.lPonteiroCupom != registro ||
                    cheque.lPonteiroParcela != pos)
                    return false;
                cheque.lPonteiroCupom = cab.lPosFisica;
                cheque.lPonteiroParcela = pos;
                cheque.lPosFisica = parcela.lPonteiroCHQ + k;
                cheques->push_back(cheque);
            }
        }
    }

    if (texto && cab.lPosTexto != 0) {
        std::string caminhoTextos;
        if (!NomeArquivo(ARQ_DPL_CX_TEXTO, empresa, &caminhoTextos)) return false;
        if (LeArqDynArquivo(caminhoTextos, static_cast<unsigned>(cab.lPosTexto), texto) != 0) return false;
    }
    return true;
}

bool CVendaroDados::ListaCuponsFiscais(const std::string& empresa, uint16_t dia, uint16_t ecf,
                                       T_Lista<CJQDPLDadosCupomFiscal>* cupons) {
    if (!cupons) return false;
    cupons->Limpa();
    std::string caminhoCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return false;
    if (!ArquivoExiste(caminhoCupons)) return true;
    CZTArqEx arqCupons, arqItens, arqParcelas, arqCheques;
    if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return false;
    T_Lista<CJQDPLDadosCupomFiscal> lidos;
    const int n = ZtQuantidadeRegistros(arqCupons);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arqCupons.LeRegistro(r, &cab) != 0) return false;
        if (dia != 0 && cab.iDataEmissao != dia) continue;
        if (ecf != 0 && cab.iPonteiroECF != ecf) continue;
        CJQDPLDadosCupomFiscal cupom;
        cupom.SetRegistro(cab);
        if (!LeTextoCupom(empresa, &cupom) || !LeItensCupom(empresa, &cupom, &arqItens) ||
            !LeParcelasCupom(empresa, &cupom, &arqParcelas, &arqCheques))
            return false;
        lidos.Adiciona(cupom);
    }
    *cupons = lidos;
    return true;
}

bool CVendaroDados::LeTextoCupom(const std::string& empresa, CJQDPLDadosCupomFiscal* cupom) {
    if (!cupom) return false;
    const int32_t pos = cupom->GetPosTexto();
    if (pos == 0) return true;
    std::string caminhoTextos, texto;
    if (!NomeArquivo(ARQ_DPL_CX_TEXTO, empresa, &caminhoTextos)) return false;
    if (LeArqDynArquivo(caminhoTextos, static_cast<unsigned>(pos), &texto) != 0) return false;
    cupom->SetTexto(texto);
    return true;
}

namespace {

// Reads the `quantidade` consecutive child records that start at `primeiro`
// (items, instalments or cheques), through the caller's open file or the file
// `nomeArquivo` names, opened here for reading, and hands each to `adiciona`.
template <typename Registro, typename Nome, typename Adiciona>
bool LeRegistrosFilhos(Nome nomeArquivo, CZTArqEx* aberto, int32_t primeiro, int quantidade, Adiciona adiciona) {
    if (primeiro == 0 || quantidade == 0) return true;
    CZTArqEx local;
    CZTArqEx& arquivo = aberto ? *aberto : local;
    if (!arquivo.EstaAberto()) {
        std::string caminho;
        if (!nomeArquivo(&caminho) ||
            ZtAbreArquivoLocal(arquivo, caminho, 'L', sizeof(Registro), false) != 0)
            return false;
    }
    for (int i = 0; i < quantidade; ++i) {
        Registro registro{};
        if (arquivo.LeRegistro(primeiro + i, &registro) != 0) return false;
        if (!adiciona(registro)) return false;
    }
    return true;
}

}  // namespace

bool CVendaroDados::LeItensCupom(const std::string& empresa, CJQDPLDadosCupomFiscal* cupom, CZTArqEx* arquivoItens) {
    if (!cupom) return false;
    cupom->LimpaItens();
    return LeRegistrosFilhos<REG_DPL_CX_CI>(
        [&](std::string* caminho) { return NomeArquivo(ARQ_DPL_CX_CI, empresa, caminho); }, arquivoItens, cupom->GetPonteiroItens(), cupom->GetQtdItens(),
        [&](const REG_DPL_CX_CI& registro) {
            // A child that names another header (its own was cut and its
            // number taken) is not this coupon's: the coupon is unreadable.
            if (registro.lPonteiroCupom != cupom->GetPosFisica()) return false;
            CJQDPLDadosCupomFiscalItem item;
            item.SetRegistro(registro);
            cupom->AdicionaItem(item);
            return true;
        });
}

bool CVendaroDados::LeParcelasCupom(const std::string& empresa, CJQDPLDadosCupomFiscal* cupom,
                                    CZTArqEx* arquivoParcelas, CZTArqEx* arquivoCheques) {
    if (!cupom) return false;
    cupom->LimpaParcelas();
    return LeRegistrosFilhos<REG_DPL_CX_CP>(
        [&](std::string* caminho) { return NomeArquivo(ARQ_DPL_CX_CP, empresa, caminho); }, arquivoParcelas, cupom->GetPonteiroParcelas(), cupom->GetQtdParcelas(),
        [&](const REG_DPL_CX_CP& registro) {
            if (registro.lPonteiroCupom != cupom->GetPosFisica()) return false;
            CJQDPLDadosCupomFiscalParcela parcela;
            parcela.SetRegistro(registro);
            if (!LeChequesParcela(empresa, &parcela, arquivoCheques)) return false;
            cupom->AdicionaParcela(parcela);
            return true;
        });
}

bool CVendaroDados::LeChequesParcela(const std::string& empresa, CJQDPLDadosCupomFiscalParcela* parcela,
                                     CZTArqEx* arquivoCheques) {
    if (!parcela) return false;
    parcela->LimpaCheques();
    return LeRegistrosFilhos<REG_DPL_CX_CP_CHQ>(
        [&](std::string* caminho) { return NomeArquivo(ARQ_DPL_CX_CHQ, empresa, caminho); }, arquivoCheques, parcela->GetPonteiroCHQ(), parcela->GetQtdCHQ(),
        [&](const REG_DPL_CX_CP_CHQ& registro) {
            if (registro.lPonteiroParcela != parcela->GetPosFisica()) return false;
            CJQDPLDadosCupomFiscalParcelaCheque cheque;
            cheque.SetRegistro(registro);
            parcela->AdicionaCheque(cheque);
            return true;
        });
}

bool CVendaroDados::LocalizaCupomFiscal(const std::string& empresa, int32_t coo, int32_t* registro) {
    if (!registro) return false;
    *registro = 0;
    std::string caminhoCupons;
    CZTArqEx arqCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) ||
        ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0)
        return false;
    const int n = ZtQuantidadeRegistros(arqCupons);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arqCupons.LeRegistro(r, &cab) != 0) return false;
        if (cab.lNumeroCupom == coo) {
            *registro = r;
            return true;
        }
    }
    return false;
}

bool CVendaroDados::ExisteCupomNaData(const std::string& empresa, uint16_t dia) {
    if (dia == 0) return false;
    std::string caminhoCupons;
    CZTArqEx arqCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) ||
        ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0)
        return false;
    const int n = ZtQuantidadeRegistros(arqCupons);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arqCupons.LeRegistro(r, &cab) != 0) return false;
        if (cab.iDataEmissao == dia) return true;
    }
    return false;
}

bool CVendaroDados::UltimoCupomPodeCancelar(const std::string& empresa, int32_t ecf) {
    if (ecf < 1) return false;
    std::string caminhoCupons;
    CZTArqEx arqCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) ||
        ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0 || ZtQuantidadeRegistros(arqCupons) < 1)
        return false;
    const int32_t ultimo = UltimoCupomDoECF(arqCupons, ecf);
    if (ultimo <= 0) return false;
    REG_DPL_CX_CC cab{};
    return arqCupons.LeRegistro(ultimo, &cab) == 0 && cab.cStatus == 0;
}

bool CVendaroDados::CancelaUltimoCupom(const std::string& empresa, int32_t ecf, int32_t* registro) {
    if (!registro) return false;
    *registro = 0;
    if (ecf < 1) return false;
    std::string caminhoCupons, caminhoItens;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) || !NomeArquivo(ARQ_DPL_CX_CI, empresa, &caminhoItens)) return false;
    CZTArqEx arqCupons;
    if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'G', sizeof(REG_DPL_CX_CC), true) != 0 || ZtQuantidadeRegistros(arqCupons) < 1)
        return false;
    const int32_t ultimo = UltimoCupomDoECF(arqCupons, ecf);
    if (ultimo < 0) return false;
    if (ultimo == 0) return true;
    REG_DPL_CX_CC cab{};
    if (arqCupons.LeRegistro(ultimo, &cab) != 0) return false;
    *registro = ultimo;
    if (cab.cStatus == 1) return true;

    if (cab.iQtdItens > 0 && cab.lPonteiroItens > 0) {
        CZTArqEx arqItens;
        if (ZtAbreArquivoLocal(arqItens, caminhoItens, 'G', sizeof(REG_DPL_CX_CI), true) != 0 || ZtQuantidadeRegistros(arqItens) < 1)
            return false;
        for (int i = 0; i < cab.iQtdItens; ++i) {
            int pos = cab.lPonteiroItens + i;
            REG_DPL_CX_CI item{};
            if (arqItens.LeRegistro(pos, &item) != 0) return false;
            if (item.cCancelado == 1) continue;
            item.cCancelado = 1;
            if (ZtGravaRegistroLocal(arqItens, &item, &pos) != 0) return false;
        }
    }
    cab.cStatus = 1;
    // Sent before, the coupon must go again: the central copy learns the
    // cancellation only from the next upload.
    cab.cEnviado = 0;
    int pos = ultimo;
    return ZtGravaRegistroLocal(arqCupons, &cab, &pos) == 0;
}

namespace {

// Reads header `registro` for a rewrite of one of its bytes; false when the
// number is outside the file.
bool AbreCabecalhoParaMarcar(const std::string& caminhoCupons, int32_t registro, CZTArqEx& arqCupons, REG_DPL_CX_CC& cab) {
    if (registro < 1) return false;
    if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'G', sizeof(REG_DPL_CX_CC), true) != 0) return false;
    if (registro > ZtQuantidadeRegistros(arqCupons)) return false;
    return arqCupons.LeRegistro(registro, &cab) == 0;
}

}  // namespace

bool CVendaroDados::MarcaCupomEnviado(const std::string& empresa, int32_t registro) {
    std::string caminhoCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return false;
    CZTArqEx arqCupons;
    REG_DPL_CX_CC cab{};
    if (!AbreCabecalhoParaMarcar(caminhoCupons, registro, arqCupons, cab)) return false;
    if (cab.cEnviado == 1) return true;
    cab.cEnviado = 1;
    int pos = registro;
    return ZtGravaRegistroLocal(arqCupons, &cab, &pos) == 0;
}

bool CVendaroDados::DesmarcaCupomEnviado(const std::string& empresa, int32_t registro) {
    std::string caminhoCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return false;
    CZTArqEx arqCupons;
    REG_DPL_CX_CC cab{};
    if (!AbreCabecalhoParaMarcar(caminhoCupons, registro, arqCupons, cab)) return false;
    if (cab.cEnviado == 0) return true;
    cab.cEnviado = 0;
    int pos = registro;
    return ZtGravaRegistroLocal(arqCupons, &cab, &pos) == 0;
}

bool CVendaroDados::MarcaCXEmitiuNF(const std::string& empresa, int32_t registro, int32_t cliente) {
    std::string caminhoCupons;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return false;
    CZTArqEx arqCupons;
    REG_DPL_CX_CC cab{};
    if (!AbreCabecalhoParaMarcar(caminhoCupons, registro, arqCupons, cab)) return false;
    if (cab.cStatus == 2) return true;
    cab.cStatus = 2;
    if (cab.lPonteiroCliente == 0) cab.lPonteiroCliente = cliente;
    int pos = registro;
    return ZtGravaRegistroLocal(arqCupons, &cab, &pos) == 0;
}

std::vector<std::string> CVendaroDados::DanosArquivosCupons(const std::string& empresa) {
    const uint16_t numeros[4] = {ARQ_DPL_CX_CC, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ};
    const int tamanhos[4] = {sizeof(REG_DPL_CX_CC), sizeof(REG_DPL_CX_CI), sizeof(REG_DPL_CX_CP), sizeof(REG_DPL_CX_CP_CHQ)};
    CZTArqEx abertos[4];
    ArquivosCupons arquivos{&abertos[0], &abertos[1], &abertos[2], &abertos[3], {}};
    std::vector<std::string> ilegiveis;
    for (int i = 0; i < 4; ++i) {
        if (!NomeArquivo(numeros[i], empresa, &arquivos.caminhos[i])) return {"Arquivos de movimento da empresa " + empresa + " sem nome."};
        if (!ArquivoExiste(arquivos.caminhos[i])) continue;
        if (ZtAbreArquivoLocal(abertos[i], arquivos.caminhos[i], 'L', tamanhos[i], false) != 0)
            ilegiveis.push_back("Arquivo " + arquivos.caminhos[i] + " ilegível.");
    }
    if (!ilegiveis.empty()) return ilegiveis;
    std::vector<std::string> danos;
    try {
        danos = ConfereCupons(arquivos);
    } catch (const std::exception&) {
        return {"Arquivo " + arquivos.caminhos[0] + " ilegível."};
    }
    // The COO log: every entry is stamped with its day, so a record without
    // one was zero-filled (or never written whole) and its entry is lost.
    std::string caminhoLog;
    if (!NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog)) return {"Arquivos de movimento da empresa " + empresa + " sem nome."};
    if (!ArquivoExiste(caminhoLog)) return danos;
    try {
        CZTArqEx arqLog;
        if (ZtAbreArquivoLocal(arqLog, caminhoLog, 'L', sizeof(REG_DPL_LOGCOO), false) != 0) {
            danos.push_back("Arquivo " + caminhoLog + " ilegível.");
            return danos;
        }
        // A log once made holds its zero record: shorter (cut, or emptied
        // to nothing) is no empty log, and whatever it held is lost.
        struct stat info{};
        if (::stat(caminhoLog.c_str(), &info) != 0 || info.st_size < static_cast<off_t>(sizeof(REG_DPL_LOGCOO))) {
            char texto[128];
            std::snprintf(texto, sizeof texto, " danificado (cortado: %lld bytes, menos que o registro zero de %zu).",
                          static_cast<long long>(info.st_size), sizeof(REG_DPL_LOGCOO));
            danos.push_back("Arquivo " + caminhoLog + texto);
            return danos;
        }
        const int n = ZtQuantidadeRegistros(arqLog);
        int zerados = 0, primeiro = 0;
        for (int r = 1; r <= n; ++r) {
            REG_DPL_LOGCOO log{};
            if (arqLog.LeRegistro(r, &log) != 0) {
                danos.push_back("Arquivo " + caminhoLog + " ilegível.");
                return danos;
            }
            if (log.iData != 0) continue;
            if (zerados++ == 0) primeiro = r;
        }
        if (zerados > 0) {
            char texto[128];
            std::snprintf(texto, sizeof texto, " danificado (registros zerados): %d registro(s) do log de COO a partir do %d.",
                          zerados, primeiro);
            danos.push_back("Arquivo " + caminhoLog + texto);
        }
    } catch (const std::exception&) {
        danos.push_back("Arquivo " + caminhoLog + " ilegível.");
    }
    return danos;
}

namespace {

// COO log kind written as the closing of a fiscal coupon starts (a sale's or
// a pre-sale's). From then on the coupon ends in the store: closed, or
// cancelled by the till's cancellation, which stores it too (also when the
// restart finishes either). A coupon only opened may have been cancelled
// without a record (the printer frees itself for a pre-sale, the opening is
// given up, the printer cancels it on its own): no header is owed for it.
constexpr uint8_t kLogCupomFinalizacao = 18;
// COO log kinds written once the printer opened a fiscal coupon: a sale's
// and a pre-sale's.
constexpr uint8_t kLogCupomAbertura = 5;
constexpr uint8_t kLogCupomAberturaPreVenda = 19;

// The coupons of `ecf` the central database holds with a CCF in (de, ate]:
// all of them (a CCF a replaced printer used too may come twice), or by CCF
// the first (its COO; in `situacoes`, when given, its stored status); false
// when it cannot be asked.
bool CuponsNaBaseCentral(const std::string& empresa, int32_t ecf, int32_t de, int32_t ate,
                         std::vector<SCupomCentralECF>* lidos) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!app) return false;
    const REG_DPL_CONTROLE& sessao = app->GetControle();
    CBibliotecaRostal rostal;
    const auto consulta = rostal.Entrada<RostalCuponsCentraisECFFn>("CuponsCentraisECF");
    return consulta && consulta(empresa, sessao.iUsuario, sessao.lSessao, static_cast<uint16_t>(ecf), de, ate, lidos);
}

bool CuponsNaBaseCentral(const std::string& empresa, int32_t ecf, int32_t de, int32_t ate,
                         std::map<int32_t, int32_t>* coos, std::map<int32_t, int32_t>* situacoes = nullptr) {
    std::vector<SCupomCentralECF> lidos;
    if (!CuponsNaBaseCentral(empresa, ecf, de, ate, &lidos)) return false;
    for (const SCupomCentralECF& c : lidos) {
        if (!coos->emplace(c.ccf, c.coo).second) continue;
        if (situacoes) situacoes->emplace(c.ccf, c.status);
    }
    return true;
}

// Every coupon of a run named by its own CCF: "Cupom CCF 000005",
// "Cupons CCF 000005, CCF 000006 e CCF 000007"; a long run by its ends,
// "Cupons CCF 000005 a CCF 000090".
std::string FaixaCCF(int32_t de, int32_t ate) {
    constexpr int32_t kNomeadosUmAUm = 10;
    auto ccf = [](int32_t n) {
        char texto[16];
        std::snprintf(texto, sizeof texto, "CCF %06d", static_cast<int>(n));
        return std::string(texto);
    };
    if (de == ate) return "Cupom " + ccf(de);
    if (ate - de >= kNomeadosUmAUm) return "Cupons " + ccf(de) + " a " + ccf(ate);
    std::string texto = "Cupons " + ccf(de);
    for (int32_t n = de + 1; n < ate; ++n) texto += ", " + ccf(n);
    return texto + " e " + ccf(ate);
}

// The runs of consecutive numbers in `numeros` (ascending), as (first, last).
std::vector<std::pair<int32_t, int32_t>> Faixas(const std::vector<int32_t>& numeros) {
    std::vector<std::pair<int32_t, int32_t>> faixas;
    for (int32_t n : numeros) {
        if (!faixas.empty() && faixas.back().second + 1 == n)
            faixas.back().second = n;
        else
            faixas.emplace_back(n, n);
    }
    return faixas;
}

// The ECF's coupons in file 1 (cancelled ones too: each took a CCF): their
// COOs and the greatest CCF; in `cancelados`, when given, the COOs of those
// stored cancelled. False when the file cannot be read.
bool LeCuponsDoECF(const std::string& caminhoCupons, int32_t ecf, std::set<int32_t>& coos, int32_t& maiorCCF,
                   std::set<int32_t>* cancelados = nullptr) {
    if (ArquivoExiste(caminhoCupons)) {
        CZTArqEx arqCupons;
        if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return false;
        const int n = ZtQuantidadeRegistros(arqCupons);
        for (int r = 1; r <= n; ++r) {
            REG_DPL_CX_CC cab{};
            if (arqCupons.LeRegistro(r, &cab) != 0) return false;
            if (cab.iPonteiroECF != ecf || cab.lPosFisica != r) continue;
            coos.insert(cab.lNumeroCupom);
            if (cancelados && cab.cStatus == 1) cancelados->insert(cab.lNumeroCupom);
            maiorCCF = std::max(maiorCCF, int32_t{cab.lNumeroCCF});   // a copy: the packed field may be misaligned
        }
    }
    return true;
}

// The coupons the log saw closing for the ECF, in log order, raising
// `maiorCCF` to the CCF of every entry but a coupon's opening; the openings
// go to `aberturas` (CCF to COO); `outraSerie` the first serial of another
// printer under this ECF, `semSerie` an entry with counters and no serial.
// False when the log cannot be read.
bool LeLogDoECF(const std::string& caminhoLog, int32_t ecf, const std::string& serieImpressora, int32_t& maiorCCF,
                std::vector<REG_DPL_LOGCOO>& finalizados, std::map<int32_t, int32_t>& aberturas,
                std::string& outraSerie, bool& semSerie) {
    if (ArquivoExiste(caminhoLog)) {
        CZTArqEx arqLog;
        if (ZtAbreArquivoLocal(arqLog, caminhoLog, 'L', sizeof(REG_DPL_LOGCOO), false) != 0)
            return false;
        const int n = ZtQuantidadeRegistros(arqLog);
        for (int r = 1; r <= n; ++r) {
            REG_DPL_LOGCOO log{};
            if (arqLog.LeRegistro(r, &log) != 0) return false;
            if (log.iPonteiroECF != ecf) continue;
            // An opening says the coupon was open, not how it ended: closed
            // and printed, or cancelled by the printer with no record here.
            const auto ccf = int32_t{log.lCCF};   // a copy: the packed field may be misaligned
            if ((log.cTipoOperacao == kLogCupomAbertura || log.cTipoOperacao == kLogCupomAberturaPreVenda) &&
                log.lCOO != 0 && ccf > 0)
                aberturas[ccf] = static_cast<int32_t>(log.lCOO);
            else
                maiorCCF = std::max(maiorCCF, ccf);
            // Every entry carries the serial of the printer it was read
            // from: another serial under this ECF number is another
            // printer's log, whatever its counters. An entry with
            // counters and no serial names no printer, so it cannot be
            // told to be this one's (a blanked or damaged field); one with
            // neither proves nothing either way.
            REG_DPL_LOGCOO legivel = log;
            MascaraLogCOO(legivel);
            const std::string serie = TextoAparado(TextoDoCampo(legivel.cNumeroSerie));
            if (serie.empty())
                semSerie = semSerie || log.lCOO != 0 || log.lCCF != 0;
            else if (outraSerie.empty() && serie != serieImpressora)
                outraSerie = serie;
            // Sent or not: the closing's upload removes these entries
            // before it removes the coupons' files.
            if (log.cTipoOperacao == kLogCupomFinalizacao && log.lCOO != 0) finalizados.push_back(log);
        }
    }
    return true;
}

// Why the files are not this printer's: past its counter, an entry with no
// serial, or another printer's serial.
std::string AvisoArquivosAlheios(bool alemDoContador, int32_t maiorCCF, int32_t ecf, int32_t ccfImpressora,
                                 const std::string& outraSerie, const std::string& serieImpressora) {
    char linha[400];
    if (alemDoContador)
        std::snprintf(linha, sizeof linha,
                      "Os arquivos de movimento têm o cupom CCF %06d do ECF %d, além do contador desta "
                      "impressora (CCF %06d): não foram gravados com esta impressora (são de outro caixa ou "
                      "de outra impressora) e nada deles é enviado como deste ECF: ",
                      static_cast<int>(maiorCCF), static_cast<int>(ecf), static_cast<int>(ccfImpressora));
    else if (outraSerie.empty())
        std::snprintf(linha, sizeof linha,
                      "O log de COO tem registros do ECF %d com contadores e sem número de série: não se pode "
                      "dizer que os arquivos de movimento foram gravados com esta impressora (série %s), e nada "
                      "deles é enviado como deste ECF: ",
                      static_cast<int>(ecf), serieImpressora.c_str());
    else
        std::snprintf(linha, sizeof linha,
                      "O log de COO tem registros do ECF %d lidos da impressora de série %s, não desta "
                      "(série %s): os arquivos de movimento não foram gravados com esta impressora (são de "
                      "outro caixa ou de outra impressora) e nada deles é enviado como deste ECF: ",
                      static_cast<int>(ecf), outraSerie.c_str(), serieImpressora.c_str());
    return linha;
}

// The serial of the printer a company's ECF is bound to, kept beside that
// ECF's mark: another company of the installation tells by it whether the
// mark counts this printer's CCFs.
std::string NomeSerieMarca(const std::string& empresa, int32_t ecf) {
    return NomeMarcaCentral(empresa, ecf) + " serie";
}

}  // namespace

namespace {

// The companies whose movement files lie in `pasta` besides `empresa`.
std::set<std::string> OutrasEmpresasNaPasta(const std::string& pasta, const std::string& empresa) {
    const std::string prefixo = ParaMaiusculas("__ZT_ECF_DPL-");
    std::set<std::string> empresas;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        for (uint16_t numero : {ARQ_DPL_CX_CC, ARQ_DPL_LOGCOO}) {
            const std::string sufixo = ParaMaiusculas(kSufixosArquivosLocais[numero]);
            if (nome.size() <= prefixo.size() + sufixo.size() || nome.rfind(prefixo, 0) != 0 ||
                nome.compare(nome.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
                continue;
            const std::string outra = nome.substr(prefixo.size(), nome.size() - prefixo.size() - sufixo.size());
            if (!IguaisSemCaixa(outra, empresa) && ValidaCodigoEmpresa(outra)) empresas.insert(outra);
        }
    }
    return empresas;
}

// The marks of the other companies' ECFs bound to printer `serie`.
void MarcasDeOutras(const std::string& empresa, const std::string& serie, SCCFsDeOutras& d) {
    CZTRegistry registro;
    if (registro.Abre(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais) != ERROR_SUCCESS) return;
    std::vector<std::string> nomes;
    registro.ListaValores(nomes);
    for (const std::string& nome : nomes) {
        const size_t ecfEm = nome.rfind(" ECF ");
        if (ecfEm == std::string::npos || ecfEm == 0) continue;
        const std::string numero = nome.substr(ecfEm + 5);
        if (numero.empty() || numero.size() > 5 ||
            !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string outra = nome.substr(0, ecfEm);
        if (IguaisSemCaixa(outra, empresa)) continue;
        const int32_t ecf = std::stoi(numero);
        if (TextoAparado(registro.LeTexto(NomeSerieMarca(outra, ecf), "")) != serie) continue;
        const auto marca = static_cast<int32_t>(registro.LeNumero(nome, 0));
        if (marca > 0) d.marcas.emplace_back(outra, marca);
    }
}

// What the other companies' files in `pasta` hold of printer `serie`: the
// coupons their COO log saw closing on it, and the coupons of their ECFs
// bound to it (by their log, or by `ecfsDaOutra`, their ECF records).
// Unreadable files hold nothing.
void ArquivosDeOutra(const std::string& pasta, const std::string& outra, const std::string& serie,
                     std::set<int32_t> ecfs, SCCFsDeOutras& d) {
    const std::string base = ConcatenaCaminho(pasta, ParaMaiusculas("__ZT_ECF_DPL-" + outra));
    const std::string caminhoLog = base + ParaMaiusculas(kSufixosArquivosLocais[ARQ_DPL_LOGCOO]);
    if (ArquivoExiste(caminhoLog)) {
        CZTArqEx arq;
        if (ZtAbreArquivoLocal(arq, caminhoLog, 'L', sizeof(REG_DPL_LOGCOO), false) == 0)
            for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
                REG_DPL_LOGCOO log{};
                if (arq.LeRegistro(r, &log) != 0) break;
                MascaraLogCOO(log);
                if (TextoAparado(TextoDoCampo(log.cNumeroSerie)) != serie) continue;
                ecfs.insert(log.iPonteiroECF);
                if (log.cTipoOperacao == kLogCupomFinalizacao && log.lCOO != 0 && log.lCCF > 0)
                    d.porArquivos.emplace(static_cast<int32_t>(log.lCCF), outra);
            }
    }
    const std::string caminhoCupons = base + ParaMaiusculas(kSufixosArquivosLocais[ARQ_DPL_CX_CC]);
    if (ecfs.empty() || !ArquivoExiste(caminhoCupons)) return;
    CZTArqEx arq;
    if (ZtAbreArquivoLocal(arq, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return;
    for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arq.LeRegistro(r, &cab) != 0) break;
        if (cab.lPosFisica == r && ecfs.count(cab.iPonteiroECF) && cab.lNumeroCCF > 0)
            d.porArquivos.emplace(static_cast<int32_t>(cab.lNumeroCCF), outra);
    }
}

}  // namespace

void CVendaroDados::LeCCFsDeOutras(const std::string& empresa, const std::string& serie,
                                   const std::string& caminhoCupons, SCCFsDeOutras& d) {
    try {
        MarcasDeOutras(empresa, serie, d);
        const std::string pasta = std::filesystem::path(caminhoCupons).parent_path().string();
        for (const std::string& outra : OutrasEmpresasNaPasta(pasta, empresa)) {
            std::set<int32_t> ecfs;
            REG_DPL_ECF registro{};
            if (LeEmissorPorSerie(outra, serie, &registro) && registro.lPonteiroECF > 0)
                ecfs.insert(registro.lPonteiroECF);
            ArquivosDeOutra(pasta, outra, serie, ecfs, d);
        }
    } catch (const std::exception&) {
        // What cannot be read holds nothing: its CCFs stay lost.
    }
}

int32_t CVendaroDados::CCFNaBaseCentral(const std::string& empresa, int32_t ecf) {
    return static_cast<int32_t>(LeDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeMarcaCentral(empresa, ecf), 0));
}

bool CVendaroDados::MarcaCCFNaBaseCentral(const std::string& empresa, int32_t ecf, int32_t ccf) {
    if (ecf < 1 || ccf <= CCFNaBaseCentral(empresa, ecf)) return true;
    return GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeMarcaCentral(empresa, ecf),
                              static_cast<DWORD>(ccf)) == ERROR_SUCCESS;
}

int32_t CVendaroDados::CCFImpressoraAnterior(const std::string& empresa, int32_t ecf) {
    return static_cast<int32_t>(
        LeDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeMarcaCentral(empresa, ecf) + " anterior", 0));
}

bool CVendaroDados::OutraSerieNoLogCOO(const std::string& empresa, int32_t ecf, const std::string& serie,
                                       std::string* outra) {
    outra->clear();
    std::string caminhoLog;
    if (!NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog)) return false;
    if (!ArquivoExiste(caminhoLog)) return true;
    try {
        CZTArqEx arqLog;
        if (ZtAbreArquivoLocal(arqLog, caminhoLog, 'L', sizeof(REG_DPL_LOGCOO), false) != 0) return false;
        const int n = ZtQuantidadeRegistros(arqLog);
        for (int r = 1; r <= n; ++r) {
            REG_DPL_LOGCOO log{};
            if (arqLog.LeRegistro(r, &log) != 0) return false;
            if (log.iPonteiroECF != ecf) continue;
            MascaraLogCOO(log);
            const std::string lida = TextoAparado(TextoDoCampo(log.cNumeroSerie));
            if (!lida.empty() && lida != serie) {
                *outra = lida;
                return true;
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CVendaroDados::EnviaERemoveMovimentos(const std::string& empresa, uint16_t u, int32_t l, bool tudo,
                                           std::string* motivo) {
    std::string caminhoCupons, caminhoLog;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) || !NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog)) {
        *motivo = "os arquivos de movimento da empresa " + empresa + " não têm nome";
        return false;
    }
    // Its own COO log entries are not written: each would copy the earlier
    // printer's last entry once more.
    const bool enviados = AtualizaMovimentosECF(empresa, u, l, true);
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    if (!enviados || !ContaMovimentos(empresa, &contagem) || contagem.iCupons[kContagemPendente] > 0 ||
        contagem.iLogCOO[kContagemPendente] > 0 ||
        (tudo && (contagem.iMapaResumo[kContagemPendente] > 0 || contagem.iTrocaOperador[kContagemPendente] > 0))) {
        *motivo = tudo ? "há cupons, registros do log de COO, Mapas Resumo ou trocas de operador que não puderam ser "
                         "enviados à base central"
                       : "há cupons ou registros do log de COO que não puderam ser enviados à base central";
        for (const std::string& aviso : m_avisosEnvio) *motivo += "\n" + aviso;
        return false;
    }
    PontoMorte(morte::TrocaMovimentosEnviados);
    RemoveArquivosCupons(empresa, u, l);
    PontoMorte(morte::TrocaCuponsRemovidos);
    RemoveArquivoLogCOO(empresa, u, l);
    for (const std::string& caminho : {caminhoCupons, caminhoLog})
        if (ArquivoExiste(caminho)) {
            *motivo = "o arquivo " + caminho + " não pôde ser removido";
            return false;
        }
    PontoMorte(morte::TrocaArquivosRemovidos);
    return true;
}

bool CVendaroDados::EncerraECFAnterior(const std::string& empresa, uint16_t u, int32_t l, std::string* motivo) {
    motivo->clear();
    return EnviaERemoveMovimentos(empresa, u, l, true, motivo);
}

bool CVendaroDados::EncerraImpressoraAnterior(const std::string& empresa, uint16_t u, int32_t l, int32_t ecf,
                                              int32_t ccfAnterior, std::string* motivo) {
    motivo->clear();
    // The earlier printer's last CCF as its files know it, before they go.
    int32_t maiorCCF = ccfAnterior;
    std::string caminhoCupons, caminhoLog;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) || !NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog))
        return false;
    try {
        MaiorCCFDoECF<REG_DPL_CX_CC>(caminhoCupons, ecf, maiorCCF,
                                     [](const REG_DPL_CX_CC& cab) { return int32_t{cab.lNumeroCCF}; });
        MaiorCCFDoECF<REG_DPL_LOGCOO>(caminhoLog, ecf, maiorCCF,
                                      [](const REG_DPL_LOGCOO& log) { return int32_t{log.lCCF}; });
    } catch (const std::exception&) {
        *motivo = "os arquivos de movimento não podem ser lidos";
        return false;
    }
    if (!EnviaERemoveMovimentos(empresa, u, l, false, motivo)) return false;
    // The earlier printer's last CCF first: a start killed between the two
    // writes keeps the old mark, which the next binding replaces again.
    const int32_t anterior = std::max({maiorCCF, CCFNaBaseCentral(empresa, ecf), CCFImpressoraAnterior(empresa, ecf)});
    const std::string nome = NomeMarcaCentral(empresa, ecf);
    if (GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, nome + " anterior", static_cast<DWORD>(anterior)) !=
            ERROR_SUCCESS ||
        GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, nome, 0) != ERROR_SUCCESS) {
        *motivo = "a marca dos cupons na base central não pôde ser gravada";
        return false;
    }
    // The CCFs the old mark passed with no central coupon were the old printer's.
    if (!EsqueceCCFsSemCupomCentral(empresa, ecf)) {
        *motivo = "a marca dos cupons na base central não pôde ser gravada";
        return false;
    }
    PontoMorte(morte::TrocaMarcasGravadas);
    return true;
}

namespace {

// Who holds each CCF after the floor up to the last closed one: the central
// database (`guardados`), another company of the installation (`dasOutras`,
// by company), or nobody (`faltam`); `seguido` the last CCF of the unbroken
// run from the floor that the central database or another company's mark
// holds. One printer may serve several companies of the installation, one
// after the other: a CCF another company holds is its coupon, said with the
// company, not this one's loss.
struct SDonosDosCCFs {
    std::vector<int32_t> faltam, guardados;
    std::map<std::string, std::vector<int32_t>> dasOutras;
    int32_t seguido = 0;
};

SDonosDosCCFs DonosDosCCFs(int32_t piso, int32_t ultimoFechado, const std::map<int32_t, int32_t>& centrais,
                           const std::function<const SCCFsDeOutras&()>& deOutras) {
    SDonosDosCCFs d;
    d.seguido = piso;
    bool emSeguida = true;
    for (int32_t ccf = piso + 1; ccf <= ultimoFechado; ++ccf) {
        if (centrais.count(ccf)) {
            d.guardados.push_back(ccf);
        } else {
            const SCCFsDeOutras& outras = deOutras();
            const std::string marca = outras.PorMarca(ccf);
            const auto arquivo = outras.porArquivos.find(ccf);
            if (!marca.empty()) {
                d.dasOutras[marca].push_back(ccf);
            } else if (arquivo != outras.porArquivos.end()) {
                // Still in its files, not known to be sent: the mark
                // of this company does not pass it.
                d.dasOutras[arquivo->second].push_back(ccf);
                emSeguida = false;
            } else {
                d.faltam.push_back(ccf);
                emSeguida = false;
            }
        }
        if (emSeguida) d.seguido = ccf;
    }
    return d;
}

// The lines that say who holds the CCFs: the lost ones in `linhas`; those
// the central database or another company holds in `naBaseCentral`, when
// asked for.
void DizDonosDosCCFs(const SDonosDosCCFs& d, const std::map<int32_t, int32_t>& centrais, int32_t ecf,
                     const std::string& caminhoCupons, bool consultada, std::vector<std::string>& linhas,
                     std::vector<std::string>* naBaseCentral) {
    char ecfTexto[32];
    std::snprintf(ecfTexto, sizeof ecfTexto, " do ECF %d", static_cast<int>(ecf));
    for (const auto& [de, ate] : Faixas(d.faltam)) {
        std::string linha = FaixaCCF(de, ate) + (de == ate ? " impresso pelo ECF " : " impressos pelo ECF ") +
                            std::to_string(ecf) + (de == ate ? " e ausente de " : " e ausentes de ") + caminhoCupons;
        // Asked again before every coupon: once it answers and holds
        // them, the sale goes on with no restore.
        linha += consultada ? " e da base central."
                            : " (a base central não pôde ser consultada: é consultada de novo a cada cupom "
                              "e, se os guardar, as vendas continuam).";
        linhas.push_back(linha);
    }
    if (!naBaseCentral) return;
    for (const auto& [de, ate] : Faixas(d.guardados)) {
        std::string linha = FaixaCCF(de, ate) + ecfTexto;
        if (de == ate) {
            char coo[32];
            std::snprintf(coo, sizeof coo, " (COO %06d)", static_cast<int>(centrais.at(de)));
            linha += coo;
        }
        naBaseCentral->push_back(linha + ": ausente de " + caminhoCupons + ", já está na base central.");
    }
    for (const auto& [outra, ccfs] : d.dasOutras)
        for (const auto& [de, ate] : Faixas(ccfs))
            naBaseCentral->push_back(
                FaixaCCF(de, ate) + ecfTexto +
                (outra.find(" ou ") == std::string::npos ? ": da empresa " : ": de uma das empresas ") + outra +
                " desta instalação, que " + (de == ate ? "o" : "os") +
                " guarda (esta impressora serve a mais de uma empresa desta instalação).");
}

// The check's floor once the coupons the log saw only open are weighed:
// `pisoFirme` is what the headers, the log's other entries and the mark
// give. An opening above it, down from the highest, is asked of the printer:
// a coupon it says closed was printed, so its CCF is no floor and the next
// opening down is asked; one it says cancelled took its CCF and printed
// nothing, so the floor is its CCF. One it cannot answer for keeps its CCF
// as the floor (it may be a cancelled one: the sales must not stop for good
// on it) and is named in `naoConfirmados`. The coupon open now (above
// `ultimoFechado`) is not asked and gives no floor: it is not closed yet.
// Every answer the printer gave goes to `respostas` (by CCF).
int32_t PisoDasAberturas(const std::map<int32_t, int32_t>& aberturas, int32_t pisoFirme, int32_t ultimoFechado,
                         int32_t ecf, const std::string& caminhoCupons,
                         const std::function<ECupomNaImpressora(int32_t, int32_t)>& cupomNaImpressora,
                         std::vector<std::string>* naoConfirmados, std::map<int32_t, ECupomNaImpressora>& respostas) {
    for (auto a = aberturas.rbegin(); a != aberturas.rend() && a->first > pisoFirme; ++a) {
        const auto [ccf, coo] = *a;
        if (ccf > ultimoFechado) continue;
        const ECupomNaImpressora situacao =
            cupomNaImpressora ? cupomNaImpressora(coo, ccf) : ECupomNaImpressora::semResposta;
        respostas[ccf] = situacao;
        if (situacao == ECupomNaImpressora::fechado) continue;
        if (situacao == ECupomNaImpressora::semResposta && naoConfirmados) {
            char cupom[96];
            std::snprintf(cupom, sizeof cupom, "Cupom COO %06d (CCF %06d) do ECF %d", static_cast<int>(coo),
                          static_cast<int>(ccf), static_cast<int>(ecf));
            naoConfirmados->push_back(std::string(cupom) + ": aberto no log de COO e ausente de " + caminhoCupons +
                                      ", não confirmado pela impressora (o arquivo da MFD não diz se foi "
                                      "impresso ou cancelado).");
        }
        return ccf;
    }
    return pisoFirme;
}

// The lost cancellations this installation has seen, per company and ECF,
// kept outside the movement files until the central database holds each
// coupon cancelled (or not at all): by CCF, the COO. Written as
// "CCF:COO;CCF:COO"; a malformed entry is dropped.
std::string NomeCancelamentosSemRegistro(const std::string& empresa, int32_t ecf) {
    return NomeMarcaCentral(empresa, ecf) + " cancelamentos sem registro";
}

std::map<int32_t, int32_t> LeCancelamentosSemRegistro(const std::string& empresa, int32_t ecf) {
    std::map<int32_t, int32_t> lidos;
    std::istringstream texto(
        LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeCancelamentosSemRegistro(empresa, ecf), ""));
    for (std::string item; std::getline(texto, item, ';');) {
        const size_t dois = item.find(':');
        if (dois == std::string::npos) continue;
        int32_t ccf = 0, coo = 0;
        const char* fim = item.data() + item.size();
        const auto [p1, e1] = std::from_chars(item.data(), item.data() + dois, ccf);
        const auto [p2, e2] = std::from_chars(item.data() + dois + 1, fim, coo);
        if (e1 == std::errc() && p1 == item.data() + dois && e2 == std::errc() && p2 == fim && ccf > 0 && coo > 0)
            lidos[ccf] = coo;
    }
    return lidos;
}

void GravaCancelamentosSemRegistro(const std::string& empresa, int32_t ecf, const std::map<int32_t, int32_t>& lista) {
    std::string texto;
    for (const auto& [ccf, coo] : lista)
        texto += (texto.empty() ? "" : ";") + std::to_string(ccf) + ":" + std::to_string(coo);
    const std::string nome = NomeCancelamentosSemRegistro(empresa, ecf);
    if (texto.empty())
        ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, nome);
    else
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, nome, texto);
}

std::string TextoCupom(int32_t coo, int32_t ccf, int32_t ecf) {
    char cupom[96];
    std::snprintf(cupom, sizeof cupom, "Cupom COO %06d (CCF %06d) do ECF %d", static_cast<int>(coo),
                  static_cast<int>(ccf), static_cast<int>(ecf));
    return cupom;
}

// The lost cancellations `ausentes` (those kept before, `vistos`, and any
// found now) weighed against the central database, each asked alone (a
// few coupons, never a range of the day's): one of those kept before that
// the central database no longer holds with its COO as a sale or invoice
// is dropped; unanswered, each stays. A line in `linhas` for each left,
// but one file 1 holds cancelled (`canceladosNoArquivo`, by COO: files put
// back with it, for the next upload to send), and the installation keeps
// them.
void DizCancelamentosSemRegistro(const std::string& empresa, int32_t ecf, const std::string& caminhoCupons,
                                 const std::set<int32_t>& canceladosNoArquivo, const std::map<int32_t, int32_t>& vistos,
                                 std::map<int32_t, int32_t> ausentes, std::vector<std::string>& linhas) {
    for (auto v = ausentes.begin(); v != ausentes.end();) {
        const auto [ccf, coo] = *v;
        std::vector<SCupomCentralECF> centrais;
        if (vistos.count(ccf) && CuponsNaBaseCentral(empresa, ecf, ccf - 1, ccf, &centrais) &&
            std::none_of(centrais.begin(), centrais.end(),
                         [coo](const SCupomCentralECF& c) { return c.coo == coo && c.status != 1; })) {
            v = ausentes.erase(v);
            continue;
        }
        if (canceladosNoArquivo.count(coo)) {
            ++v;
            continue;
        }
        linhas.push_back(TextoCupom(coo, ccf, ecf) + ": cancelado na impressora, mas a base central o guarda como "
                         "venda e " + caminhoCupons + " não guarda o cancelamento.");
        ++v;
    }
    if (ausentes == vistos) return;
    PontoMorte(morte::CancelamentoSemRegistroVisto);
    GravaCancelamentosSemRegistro(empresa, ecf, ausentes);
}

// The coupons the COO log saw only open, past every header and closing
// entry (`maiorCCF`) and up to the floor: the printer cancelled each one
// it says cancelled, and the till stores a cancellation it made (from the
// control panel, or of the last coupon once closed), so a file put back
// from a copy older than that cancellation has lost it. The central
// database is asked for them (one question): a coupon it holds cancelled
// is whole; one it does not hold, cancelled by the printer, is said in
// `naoConfirmados` (the printer's own cancellation leaves no record
// either, so it cannot stop the till); unanswered by the central
// database, each is asked of the printer and one cancelled there is said
// so. With `cancelamentosAusentes` given, one it holds sold or invoiced is
// asked of the printer too (unless already asked), under the mark as
// well: cancelled there, its cancellation is lost while the central
// database counts a sale; it is kept in the installation's settings and
// said in `cancelamentosAusentes` at every such check, even once a later
// coupon's header passes its opening, until the central database holds it
// cancelled (the files with the cancellation put back and sent, or the
// channel's correction). A printer that cannot answer for it is said in
// `naoConfirmados`. Central coupons up to a replaced printer's last CCF
// (`ccfAnterior`) may be that printer's: they hold none of these.
void ConfereCancelamentos(const std::string& empresa, int32_t ecf, const std::map<int32_t, int32_t>& aberturas,
                          int32_t maiorCCF, int32_t piso, int32_t ccfAnterior, const std::string& caminhoCupons,
                          const std::set<int32_t>& canceladosNoArquivo,
                          const std::function<ECupomNaImpressora(int32_t, int32_t)>& cupomNaImpressora,
                          std::map<int32_t, ECupomNaImpressora>& respostas, std::vector<std::string>* naoConfirmados,
                          std::vector<std::string>* cancelamentosAusentes) {
    std::vector<std::pair<int32_t, int32_t>> abertos;
    for (auto a = aberturas.upper_bound(maiorCCF); a != aberturas.end() && a->first <= piso; ++a)
        abertos.emplace_back(a->first, a->second);
    const std::map<int32_t, int32_t> vistos =
        cancelamentosAusentes ? LeCancelamentosSemRegistro(empresa, ecf) : std::map<int32_t, int32_t>{};
    std::map<int32_t, int32_t> ausentes = vistos;
    if (!abertos.empty()) {
        std::map<int32_t, int32_t> centrais, situacoes;
        const bool consultada = CuponsNaBaseCentral(empresa, ecf, abertos.front().first - 1, abertos.back().first,
                                                    &centrais, &situacoes);
        const auto pergunta = [&](int32_t ccf, int32_t coo) {
            const auto dada = respostas.find(ccf);
            if (dada != respostas.end()) return dada->second;
            const ECupomNaImpressora situacao =
                cupomNaImpressora ? cupomNaImpressora(coo, ccf) : ECupomNaImpressora::semResposta;
            respostas[ccf] = situacao;
            return situacao;
        };
        for (const auto& [ccf, coo] : abertos) {
            const std::string cupom = TextoCupom(coo, ccf, ecf);
            const auto central = centrais.find(ccf);
            const bool guardado =
                consultada && ccf > ccfAnterior && central != centrais.end() && central->second == coo;
            if (guardado && situacoes[ccf] == 1) {
                ausentes.erase(ccf);
                continue;
            }
            if (guardado) {
                if (!cancelamentosAusentes) continue;
                const ECupomNaImpressora situacao = pergunta(ccf, coo);
                if (situacao == ECupomNaImpressora::cancelado)
                    ausentes[ccf] = coo;
                else if (situacao == ECupomNaImpressora::semResposta && naoConfirmados && !vistos.count(ccf))
                    naoConfirmados->push_back(cupom + ": aberto no log de COO, ausente de " + caminhoCupons +
                                              " e guardado na base central como venda; não confirmado pela "
                                              "impressora (o arquivo da MFD não diz se foi cancelado depois).");
                continue;
            }
            // Not held: the printer's answer given above the mark. Unasked,
            // each is asked of the printer.
            const auto dada = respostas.find(ccf);
            const bool cancelado = consultada
                                       ? dada != respostas.end() && dada->second == ECupomNaImpressora::cancelado
                                       : pergunta(ccf, coo) == ECupomNaImpressora::cancelado;
            if (!naoConfirmados || !cancelado) continue;
            naoConfirmados->push_back(cupom +
                                      ": aberto no log de COO, cancelado na impressora, sem registro nos arquivos "
                                      "deste caixa" +
                                      (consultada ? " nem na base central (" + caminhoCupons + ")"
                                                  : " (" + caminhoCupons + "); a base central não pôde ser consultada") +
                                      ". Se o operador o cancelou, o registro do cancelamento se perdeu.");
        }
    }
    if (cancelamentosAusentes)
        DizCancelamentosSemRegistro(empresa, ecf, caminhoCupons, canceladosNoArquivo, vistos, ausentes,
                                    *cancelamentosAusentes);
}

}  // namespace

std::vector<std::string> CVendaroDados::CuponsFaltando(const std::string& empresa, int32_t ecf, int32_t ccfImpressora,
                                                       const std::string& serieImpressora, const std::string& serieVinculada,
                                                       int32_t cooAberto, std::vector<std::string>* naBaseCentral,
                                                       bool* alheios,
                                                       const std::function<ECupomNaImpressora(int32_t, int32_t)>&
                                                           cupomNaImpressora,
                                                       std::vector<std::string>* naoConfirmados,
                                                       std::vector<std::string>* cancelamentosAusentes) {
    if (alheios) *alheios = false;
    std::string caminhoCupons, caminhoLog;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) || !NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog))
        return {"Arquivos de movimento da empresa " + empresa + " sem nome."};
    if (ecf < 1) return {};
    // This company's ECF is bound to this printer: said beside its mark, for
    // the other companies' checks. Only the printer the ECF is bound to: one
    // plugged in and not bound (refused, or not bound yet) is not the
    // printer whose CCFs the mark counts.
    if (!serieImpressora.empty() && IguaisSemCaixa(serieImpressora, serieVinculada) &&
        LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSerieMarca(empresa, ecf), "") != serieImpressora)
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSerieMarca(empresa, ecf), serieImpressora);
    try {
        // The ECF's coupons in file 1 (cancelled ones too: each took a CCF).
        std::set<int32_t> coos, cancelados;
        int32_t maiorCCF = 0;
        if (!LeCuponsDoECF(caminhoCupons, ecf, coos, maiorCCF, &cancelados))
            return {"Arquivo " + caminhoCupons + " ilegível."};
        // The coupons the log saw closing, in log order.
        std::vector<REG_DPL_LOGCOO> finalizados;
        std::map<int32_t, int32_t> aberturas;
        std::string outraSerie;
        bool semSerie = false;
        if (!LeLogDoECF(caminhoLog, ecf, serieImpressora, maiorCCF, finalizados, aberturas, outraSerie, semSerie))
            return {"Arquivo " + caminhoLog + " ilegível."};
        std::vector<std::string> linhas;
        // Nothing this printer stored can be past its own counter, nor
        // carry another printer's serial: such files were written beside
        // another printer (another till under the same ECF number, or a
        // printer since replaced), whether that one printed more coupons or
        // fewer. They prove nothing of this printer's coupons, so the check
        // below takes its floor from the installation's mark and the
        // central database only.
        const int32_t maiorDeTodos = std::max(maiorCCF, aberturas.empty() ? 0 : aberturas.rbegin()->first);
        const bool alemDoContador = maiorDeTodos > ccfImpressora;
        if (alemDoContador || !outraSerie.empty() || semSerie) {
            if (alheios) *alheios = true;
            const std::string linha =
                AvisoArquivosAlheios(alemDoContador, maiorDeTodos, ecf, ccfImpressora, outraSerie, serieImpressora);
            linhas.push_back(linha + caminhoCupons + ".");
            coos.clear();
            cancelados.clear();
            finalizados.clear();
            aberturas.clear();
            maiorCCF = 0;
        }
        // A mark past every CCF this printer counted is no mark of this
        // printer's coupons (a settings store of another time): no floor.
        const int32_t marcaCentral = CCFNaBaseCentral(empresa, ecf);
        const int32_t marcaValida = marcaCentral <= ccfImpressora ? marcaCentral : 0;
        // Up to the last CCF of a printer this one replaced, the central
        // database's coupons of this ECF may be that printer's.
        const int32_t ccfAnterior = CCFImpressoraAnterior(empresa, ecf);
        // The coupons the log saw closing that file 1 lacks. One the central
        // database holds is no loss (the coupon files lost, or put back from
        // a copy older than the upload, while the log stayed): under the
        // installation's mark nothing needs asking; past it the central
        // database is asked for that CCF with that COO, and one it holds is
        // said and the sale goes on. Any other is named.
        std::vector<REG_DPL_LOGCOO> ausentes;
        std::set<uint32_t> ditos;
        int32_t ultimoAusente = 0;
        for (const REG_DPL_LOGCOO& log : finalizados) {
            const auto coo = static_cast<int32_t>(log.lCOO);
            if (coo == cooAberto || coos.count(coo) || !ditos.insert(log.lCOO).second) continue;
            ausentes.push_back(log);
            ultimoAusente = std::max(ultimoAusente, int32_t{log.lCCF});
        }
        const int32_t pisoLog = std::max(marcaValida, ccfAnterior);
        std::map<int32_t, int32_t> centraisDoLog;
        if (ultimoAusente > pisoLog && CuponsNaBaseCentral(empresa, ecf, pisoLog, ultimoAusente, &centraisDoLog)) {
            // What the central database holds from the mark on, without a
            // gap; never from a replaced printer's last CCF, whose central
            // coupons below it prove nothing of this printer's.
            int32_t seguido = pisoLog;
            while (centraisDoLog.count(seguido + 1)) ++seguido;
            if (pisoLog == marcaValida && seguido > marcaValida) MarcaCCFNaBaseCentral(empresa, ecf, seguido);
        }
        for (const REG_DPL_LOGCOO& log : ausentes) {
            const auto coo = static_cast<int32_t>(log.lCOO);
            const auto ccf = int32_t{log.lCCF};
            if (ccf > ccfAnterior && ccf <= marcaValida) continue;
            const auto central = centraisDoLog.find(ccf);
            if (ccf > 0 && central != centraisDoLog.end() && central->second == coo) {
                if (naBaseCentral) {
                    char linha[160];
                    std::snprintf(linha, sizeof linha, "Cupom CCF %06d do ECF %d (COO %06d): ausente de ",
                                  static_cast<int>(ccf), static_cast<int>(ecf), coo);
                    naBaseCentral->push_back(linha + caminhoCupons + ", já está na base central.");
                }
                continue;
            }
            char linha[160];
            std::snprintf(linha, sizeof linha, "Cupom COO %06d (CCF %06d) impresso pelo ECF %d e ausente de ", coo,
                          static_cast<int>(ccf), static_cast<int>(ecf));
            linhas.push_back(linha + caminhoCupons + ".");
        }
        // The printer's counter, less the coupon open on it now, against
        // everything that knows this ECF's coupons: the files and the log,
        // the installation's mark of what the central database holds, and,
        // past those, the central database itself. Whatever none of them
        // holds is a printed coupon lost (no files at all included).
        const int32_t ultimoFechado = ccfImpressora - (cooAberto > 0 ? 1 : 0);
        std::map<int32_t, ECupomNaImpressora> respostas;
        const int32_t piso = PisoDasAberturas(aberturas, std::max(maiorCCF, marcaValida), ultimoFechado, ecf,
                                              caminhoCupons, cupomNaImpressora, naoConfirmados, respostas);
        ConfereCancelamentos(empresa, ecf, aberturas, maiorCCF, std::min(piso, ultimoFechado), ccfAnterior,
                             caminhoCupons, cancelados, cupomNaImpressora, respostas, naoConfirmados,
                             cancelamentosAusentes);
        if (ultimoFechado > piso) {
            std::map<int32_t, int32_t> centrais;
            const bool consultada = CuponsNaBaseCentral(empresa, ecf, piso, ultimoFechado, &centrais);
            // Up to the last CCF of a printer this one replaced, the central
            // database's coupons of this ECF may be that printer's.
            for (auto c = centrais.begin(); c != centrais.end();)
                c = c->first <= ccfAnterior ? centrais.erase(c) : std::next(c);
            // This printer's CCFs other companies hold, read once, when the
            // first CCF the central database does not hold asks for them.
            SCCFsDeOutras deOutras;
            bool outrasLidas = false;
            const auto leOutras = [&]() -> const SCCFsDeOutras& {
                if (!outrasLidas && !serieImpressora.empty()) {
                    outrasLidas = true;
                    LeCCFsDeOutras(empresa, serieImpressora, caminhoCupons, deOutras);
                    // A mark past every CCF this printer counted is not
                    // a mark of this printer's coupons: it counts none.
                    std::erase_if(deOutras.marcas, [ccfImpressora](const auto& m) { return m.second > ccfImpressora; });
                }
                return deOutras;
            };
            const SDonosDosCCFs donos = DonosDosCCFs(piso, ultimoFechado, centrais, leOutras);
            DizDonosDosCCFs(donos, centrais, ecf, caminhoCupons, consultada, linhas, naBaseCentral);
            // What the central database (or another company's, for its own
            // coupons) was seen holding, from the floor up to the first coupon
            // nobody holds or another company holds only in its files.
            // Past a floor above the mark (coupons in the files, a coupon the
            // printer cancelled): what the central database lacks under it is
            // kept, so that its question at the synchronisation does not take
            // it for a coupon it lost.
            if (consultada && donos.seguido > piso) {
                AnotaCCFsSemCupomCentral(empresa, ecf, marcaValida, piso);
                MarcaCCFNaBaseCentral(empresa, ecf, donos.seguido);
            }
        }
        return linhas;
    } catch (const std::exception&) {
        return {"Arquivo " + caminhoCupons + " ilegível."};
    }
}

std::vector<std::string> CVendaroDados::CancelamentosSemRegistro(const std::string& empresa, int32_t ecf) {
    std::string caminhoCupons;
    if (ecf < 1 || !NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return {};
    const std::map<int32_t, int32_t> vistos = LeCancelamentosSemRegistro(empresa, ecf);
    std::set<int32_t> coos, cancelados;
    int32_t maiorCCF = 0;
    if (!vistos.empty()) LeCuponsDoECF(caminhoCupons, ecf, coos, maiorCCF, &cancelados);
    std::vector<std::string> linhas;
    DizCancelamentosSemRegistro(empresa, ecf, caminhoCupons, cancelados, vistos, vistos, linhas);
    return linhas;
}

std::vector<std::string> CVendaroDados::ArquivosCuponsSemGravacao(const std::string& empresa) {
    std::vector<std::string> linhas;
    for (uint16_t numero : {ARQ_DPL_CX_CC, ARQ_DPL_CX_TEXTO, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ, ARQ_DPL_LOGCOO}) {
        std::string caminho;
        if (!NomeArquivo(numero, empresa, &caminho)) return {"Arquivos de movimento da empresa " + empresa + " sem nome."};
        if (!ArquivoExiste(caminho)) continue;
        const int fd = ::open(caminho.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        const int erro = errno;
        linhas.push_back("Arquivo " + caminho + " não pode ser gravado: " + std::strerror(erro) + ".");
    }
    return linhas;
}

namespace {

// An operator's box: what it is about, a line each, and what follows;
// empty when no line.
std::string TextoComLinhas(const std::string& assunto, const std::vector<std::string>& linhas, const char* fim) {
    if (linhas.empty()) return {};
    std::string texto = assunto + ":\n\n";
    for (const std::string& linha : linhas) texto += linha + "\n";
    return texto + "\n" + fim;
}

// The operator's box over the movement files: what is wrong, a line per
// file, and what to do; empty when no line.
std::string TextoArquivosCupons(const char* oque, const std::vector<std::string>& linhas, const char* fazer) {
    return TextoComLinhas(std::string("Os arquivos de movimento desta empresa ") + oque, linhas, fazer);
}

}  // namespace

std::string TextoArquivosCuponsSemGravacao(const std::vector<std::string>& linhas) {
    return TextoArquivosCupons("não podem ser gravados", linhas,
                               "Nenhum cupom será aberto até que possam ser gravados: confira as permissões do "
                               "arquivo e o espaço no disco. Contate seu canal.");
}

std::string TextoCuponsNaBaseCentral(const std::vector<std::string>& linhas) {
    return TextoComLinhas("Cupons impressos por este ECF não estão nos arquivos de movimento desta empresa", linhas,
                          "A base central, ou a empresa que cada linha diz, já os guarda: nada foi perdido, e as "
                          "vendas continuam.");
}

std::string TextoCuponsNaoConfirmados(const std::vector<std::string>& linhas) {
    return TextoComLinhas("Cupons abertos por este ECF não estão nos arquivos de movimento desta empresa, e nem a "
                          "impressora nem a base central dizem o que falta deles",
                          linhas,
                          "As vendas continuam. Se algum deles foi impresso, ou cancelado pelo operador, restaure "
                          "os arquivos de movimento da cópia de segurança e confira a fita-detalhe. Contate seu "
                          "canal.");
}

std::string TextoCancelamentosAusentes(const std::vector<std::string>& linhas) {
    return TextoComLinhas("Cupons cancelados na impressora estão na base central como vendas, e os arquivos de "
                          "movimento desta empresa não guardam o cancelamento",
                          linhas,
                          "As vendas continuam. Restaure os arquivos de movimento de uma cópia de segurança que "
                          "tenha o cancelamento, ou peça ao seu canal que o registre na base central.");
}

std::string TextoDanosArquivosCupons(const std::vector<std::string>& danos) {
    return TextoArquivosCupons("estão danificados", danos,
                               "Nenhuma venda será gravada neles: as vendas ficam suspensas até que sejam "
                               "restaurados da cópia de segurança. Contate seu canal.");
}

bool CVendaroDados::ContaMovimentos(const std::string& empresa, REG_DPL_CONTAGEM_MOVIMENTOS* contagem) {
    if (!contagem) return false;
    LimpaRegistros(contagem, 1);
    // Counted into locals and copied: the record is packed, and its fields are
    // not bound to references.
    uint16_t cupons[4]{}, logCOO[4]{}, mapas[4]{}, trocas[4]{};
    const bool ok =
        ContaArquivo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC, empresa, cupons, true,
                                    [](const REG_DPL_CX_CC& r) {
                                        if (r.cEnviado == 1) return kContagemEnviado;
                                        if (r.lNumeroCupom > 0 && r.iDataEmissao > 0) return kContagemPendente;
                                        return kContagemInvalido;
                                    }) &&
        ContaArquivo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO, empresa, logCOO, false,
                                     [](const REG_DPL_LOGCOO& r) {
                                         if (r.cEnviado == 1) return kContagemEnviado;
                                         if (r.iData != 0 && r.lCOO != 0) return kContagemPendente;
                                         return kContagemInvalido;
                                     }) &&
        ContaArquivo<REG_DPL_MAPA_RESUMO>(ARQ_DPL_MAPA_RESUMO, empresa, mapas, false,
                                          [](const REG_DPL_MAPA_RESUMO& r) {
                                              if (r.cEnviado == 1) return kContagemEnviado;
                                              if (r.iDataMovimento > 0 && r.iContReducaoZ > 0) return kContagemPendente;
                                              return kContagemInvalido;
                                          }) &&
        ContaArquivo<REG_DPL_TROCA_OPERADOR>(ARQ_DPL_TROCA_OPERADOR, empresa, trocas, false,
                                             [](const REG_DPL_TROCA_OPERADOR& r) {
                                                 return r.cEnviado == 1 ? kContagemEnviado : kContagemPendente;
                                             });
    std::memcpy(contagem->iCupons, cupons, sizeof cupons);
    std::memcpy(contagem->iLogCOO, logCOO, sizeof logCOO);
    std::memcpy(contagem->iMapaResumo, mapas, sizeof mapas);
    std::memcpy(contagem->iTrocaOperador, trocas, sizeof trocas);
    return ok;
}
