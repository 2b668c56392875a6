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

// Creates the text file when missing but keeps what it holds: stored headers find their texts by
// offset in lPosTexto, so truncating it would cut every earlier coupon off from its text.
constexpr unsigned kFlagsTextoGravacao =
    CZTArqDyn::modeCreate | CZTArqDyn::modeNoTruncate | CZTArqDyn::shareDenyWrite | CZTArqDyn::modeReadWrite;

// Opens a movement file for writing, created when missing.
bool AbreParaGravar(CZTArqEx& arquivo, const std::string& caminho, int tamanho) {
    return ZtAbreArquivoLocal(arquivo, caminho, 'G', tamanho, true) == 0;
}

// The four fixed-record coupon files, open (a file not open is not there).
struct ArquivosCupons {
    // Not owned: the pointers refer to file objects of the caller, which must outlive this struct.
    CZTArqEx* cupons;
    CZTArqEx* itens;
    CZTArqEx* parcelas;
    CZTArqEx* cheques;
    std::string caminhos[4];   // of files 1, 3, 4 and 5
};

// What is wrong in one file and the COOs at stake (0: not known).
struct DanoArquivo {
    std::string motivo;
    // Smallest and largest COO seen, both included. The range may also cover sound coupons that
    // lie between two damaged ones.
    int32_t menor = 0, maior = 0;
    bool emDiante = false;   // every coupon from `menor` on
    // Widens the range by one COO: 120 and then 118 give 118 to 120. Zero and negative numbers are
    // ignored, so a range that never got a real COO stays at 0 and is reported as unknown.
    void Coupon(int32_t coo) {
        if (coo <= 0) return;
        if (menor == 0 || coo < menor) menor = coo;
        if (coo > maior) maior = coo;
    }
};

// A file that is not open counts as 0 records, so a header that names children in it fails the
// range check and is reported as damage.
int QuantidadeSeAberto(CZTArqEx* arquivo) { return arquivo && arquivo->EstaAberto() ? ZtQuantidadeRegistros(*arquivo) : 0; }

// A file of whole records has a length divisible by the record size: with records of 100 bytes, a
// length of 350 leaves 50 and means a torn tail.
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
    // The index is the same as in ArquivosCupons::caminhos: 0 headers, 1 items, 2 instalments, 3
    // cheques.
    DanoArquivo danos[4];
    bool danificado[4] = {false, false, false, false};
    // Keeps the first reason found in a file, while the COOs of later damage go on widening its
    // range, so each file ends up as one line.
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
        // A zeroed header has lPosFisica 0 and a displaced one has another number, so neither
        // equals r, which starts at 1.
        if (a.cupons->LeRegistro(r, &cab) != 0 || cab.lPosFisica != r) {
            // The COO of a bad header cannot be read, so it is estimated as the one after the last
            // good header, or left unknown when there was none.
            marca(0, "registro que não é um cupom", ultimoCOO > 0 ? ultimoCOO + 1 : 0);
            esperaProximo = true;
            continue;
        }
        if (esperaProximo) {
            // Closes the range below the good header's COO. With good COOs 100 and 103 around two
            // bad records, the bad ones mark 101 and this line adds 102, giving 101 to 102.
            danos[0].Coupon(cab.lNumeroCupom > 1 ? cab.lNumeroCupom - 1 : 0);
            esperaProximo = false;
        }
        ultimoCOO = cab.lNumeroCupom;
        const int32_t coo = cab.lNumeroCupom;
        if (cab.iQtdItens > 0) {
            // The last child is pointer + count - 1: three items from record 5 on need records 5
            // to 7, so a file of 6 items is short.
            if (cab.lPonteiroItens < 1 || cab.lPonteiroItens + cab.iQtdItens - 1 > nItens) {
                marca(1, "itens de cupom faltando", coo);
            } else {
                for (int i = 0; i < cab.iQtdItens; ++i) {
                    REG_DPL_CX_CI item{};
                    // The item has to name this header's record number. One foreign item is enough
                    // to condemn the coupon, hence the break.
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
                // Cheques are reached through their instalments, so without these there is nothing
                // more to check for this coupon. The items were already checked above.
                continue;
            }
            for (int p = 0; p < cab.iQtdParcelas; ++p) {
                const int32_t posParcela = cab.lPonteiroParcelas + p;
                REG_DPL_CX_CP parcela{};
                if (a.parcelas->LeRegistro(posParcela, &parcela) != 0 || parcela.lPonteiroCupom != r) {
                    marca(2, "parcelas que não são do seu cupom", coo);
                    // Leaves the remaining instalments and their cheques unchecked: the coupon is
                    // already marked.
                    break;
                }
                // The cheque pointer means nothing without cheques, so it is not tested.
                if (parcela.iQtdCHQ == 0) continue;
                if (parcela.lPonteiroCHQ < 1 || parcela.lPonteiroCHQ + parcela.iQtdCHQ - 1 > nCheques) {
                    marca(3, "cheques de cupom faltando", coo);
                    continue;
                }
                for (int k = 0; k < parcela.iQtdCHQ; ++k) {
                    REG_DPL_CX_CP_CHQ cheque{};
                    // A cheque must name both its coupon and its instalment's record number,
                    // because an instalment of the same coupon could otherwise claim a neighbour's
                    // cheque.
                    if (a.cheques->LeRegistro(parcela.lPonteiroCHQ + k, &cheque) != 0 || cheque.lPonteiroCupom != r ||
                        cheque.lPonteiroParcela != posParcela) {
                        marca(3, "cheques que não são do seu cupom", coo);
                        break;
                    }
                }
            }
        }
    }
    // No good header followed the bad ones, so the range has no upper end.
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
        // The order of the cases matters: with no known COO the other texts would print 0, and an
        // open-ended range must be recognised before `maior` is looked at. A single COO 7 prints
        // as 000007.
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
    // With 12 records and no number of its own, the record is stamped 13 and `pos` is passed as 0,
    // which asks for an append; the write puts the number it landed on into `pos`, and the two are
    // compared. A record that has a number is rewritten in place.
    int pos = registro.*posFisica;
    const bool acrescenta = pos == 0;
    if (acrescenta) registro.*posFisica = ZtQuantidadeRegistros(arquivo) + 1;
    if (ZtGravaRegistroLocal(arquivo, &registro, &pos) != 0) return false;
    // The file is held for writing, so the append must land where it was counted.
    return !acrescenta || pos == registro.*posFisica;
}

// Record number of the last coupon of the ECF (0: none), -1 when the scan fails.
int32_t UltimoCupomDoECF(CZTArqEx& arquivo, int32_t ecf) {
    // Last means the highest record number in the file, not the highest COO. An unreadable record
    // ends the scan with -1, because it might be the very coupon looked for.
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
    // `maior` is raised and never lowered, so the caller can run it over several files with the
    // same variable and gets the largest CCF of all of them.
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
    // A file not yet created means no movements: success, with the counters left at zero.
    if (!ArquivoExiste(caminho)) return true;
    CZTArqEx arquivo;
    if (ZtAbreArquivoLocal(arquivo, caminho, 'L', sizeof(R), false) != 0) return false;
    const int n = ZtQuantidadeRegistros(arquivo);
    // The total is every record in the file, including those skipped below as unreadable, so it
    // can be larger than the sum of the other three counters.
    grupo[kContagemTotal] = static_cast<uint16_t>(n);
    for (int r = 1; r <= n; ++r) {
        R registro{};
        if (arquivo.LeRegistro(r, &registro) != 0) {
            // A skipped record still shows up in the total and in no other counter. Without
            // `pulaIlegivel` the counters filled so far stay, and the false answer tells that they
            // are incomplete.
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
    // 65535 records of a kind still pass, 65536 are refused. The same limit holds below for the
    // cheques of one instalment.
    if (itens.size() > kMaximo || parcelas.size() > kMaximo) return false;
    // A cheque for no instalment would be lost on the way to the file.
    std::vector<size_t> porParcela(parcelas.size(), 0);
    for (const auto& cheque : cheques) {
        // iNrParcela is the instalment's index in the list here, counted from 0: with two
        // instalments 0 and 1 are valid and 2 is refused. GravaCupomFiscal turns it into a number
        // from 1 only when it writes the cheque.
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
    // Tested before a file is opened, so a coupon that cannot be stored leaves the disk as it was.
    if (!itens || !parcelas || !cheques || !CupomFiscalGravavel(*itens, *parcelas, *cheques)) return false;

    std::string caminhoCupons, caminhoTextos, caminhoItens, caminhoParcelas, caminhoCheques;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) || !NomeArquivo(ARQ_DPL_CX_TEXTO, empresa, &caminhoTextos) ||
        !NomeArquivo(ARQ_DPL_CX_CI, empresa, &caminhoItens) || !NomeArquivo(ARQ_DPL_CX_CP, empresa, &caminhoParcelas) ||
        !NomeArquivo(ARQ_DPL_CX_CHQ, empresa, &caminhoCheques))
        return false;

    try {
        // All four files stay open for writing until the end, so the record counts taken here
        // remain valid while numbers are given out.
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
        // Damage to any stored coupon refuses the new one too, not only damage near the place
        // where it would go.
        if (!ConfereCupons(arquivos).empty()) return false;
        // A torn tail must be cut before the first append; otherwise the new records would not
        // start on a record boundary.
        for (CZTArqEx* arquivo : {&arqCupons, &arqItens, &arqParcelas, &arqCheques})
            if (ZtReparaFimArquivo(*arquivo) != 0) return false;

        // Record number 0 asks for a new coupon; any other number rewrites that coupon in place.
        const bool novo = cabecalho.lPosFisica == 0;
        // A new coupon's children are appended even when they carry a stale
        // record number: writing there would overwrite another coupon.
        const int32_t posCabecalho = novo ? ZtQuantidadeRegistros(arqCupons) + 1 : cabecalho.lPosFisica;
        cabecalho.lPosFisica = posCabecalho;
        // Pointers and counts are rebuilt from what really gets written, so old values in the
        // caller's header cannot reach the file. They stay 0 for an empty list, which the readers
        // take as no children.
        cabecalho.lPonteiroItens = 0;
        cabecalho.lPonteiroParcelas = 0;
        cabecalho.iQtdItens = 0;
        cabecalho.iQtdParcelas = 0;
        cabecalho.lPosTexto = 0;

        // A copy is taken on purpose: numbers and links are filled in without changing the
        // caller's list.
        for (REG_DPL_CX_CI item : *itens) {
            item.lPonteiroCupom = posCabecalho;
            if (novo) item.lPosFisica = 0;
            if (!GravaNaPosicao(arqItens, item, &REG_DPL_CX_CI::lPosFisica)) return false;
            // Only the first item's number is kept, and the readers walk on from it one record at
            // a time. The items of a coupon must therefore lie in consecutive records: appends
            // give that by themselves, while a rewrite depends on the numbers the items bring.
            if (cabecalho.lPonteiroItens == 0) cabecalho.lPonteiroItens = item.lPosFisica;
            ++cabecalho.iQtdItens;
        }

        for (size_t j = 0; j < parcelas->size(); ++j) {
            REG_DPL_CX_CP parcela = (*parcelas)[j];
            parcela.lPonteiroCupom = posCabecalho;
            parcela.lPonteiroCHQ = 0;
            // The cheque pointer and count are rebuilt below, like those of the header.
            parcela.iQtdCHQ = 0;
            if (novo) parcela.lPosFisica = 0;
            // The instalment's number must be known before its cheques are written.
            int posParcela = parcela.lPosFisica;
            // `posParcela` stays 0, so the write below still appends, while the record already
            // carries the number it will get. With 8 instalments in the file its cheques are
            // linked to 9.
            if (posParcela == 0) parcela.lPosFisica = ZtQuantidadeRegistros(arqParcelas) + 1;
            // The whole cheque list is scanned once for each instalment, so the cheques of one
            // instalment land side by side whatever their order in the list: cheques for
            // instalments 0, 1, 0 are stored as 0, 0, 1. The readers depend on this, since they
            // know just the first cheque and the count.
            for (REG_DPL_CX_CP_CHQ cheque : *cheques) {
                if (cheque.iNrParcela != j) continue;
                cheque.lPonteiroCupom = posCabecalho;
                cheque.lPonteiroParcela = parcela.lPosFisica;
                // Stored counting from 1, while the lists count from 0. The change is made on the
                // copy, so the comparison with j above stays right for the next instalment.
                cheque.iNrParcela = static_cast<uint16_t>(j + 1);
                if (novo) cheque.lPosFisica = 0;
                if (!GravaNaPosicao(arqCheques, cheque, &REG_DPL_CX_CP_CHQ::lPosFisica)) return false;
                if (parcela.lPonteiroCHQ == 0) parcela.lPonteiroCHQ = cheque.lPosFisica;
                ++parcela.iQtdCHQ;
            }
            const int32_t esperado = parcela.lPosFisica;
            // The cheques already name `esperado`; if the instalment landed elsewhere they would
            // point at the wrong record, so the coupon is given up before its header is written.
            if (ZtGravaRegistroLocal(arqParcelas, &parcela, &posParcela) != 0 || posParcela != esperado) return false;
            if (cabecalho.lPonteiroParcelas == 0) cabecalho.lPonteiroParcelas = parcela.lPosFisica;
            ++cabecalho.iQtdParcelas;
        }

        // An empty text leaves lPosTexto at 0, which the readers take as no text.
        if (!texto.empty()) {
            // Asked before the file is opened, because opening with these flags would already
            // create it.
            if (!ZtPodeGravarLocal()) return false;
            CZTArqDyn dyn;
            unsigned offset = 0;
            if (AbreArqDyn(caminhoTextos, &dyn, kFlagsTextoGravacao, TRUE) != 0) return false;
            if (GravaArqDyn(&dyn, texto, &offset) != 0) return false;
            // The offset of this text is its only link to the coupon, and it is known only now,
            // which is one more reason for the header to come last.
            cabecalho.lPosTexto = static_cast<int32_t>(offset);
        }

        // 0 asks for an append. The answer below is true only if the header landed on the number
        // its children already name.
        int pos = novo ? 0 : posCabecalho;
        if (ZtGravaRegistroLocal(arqCupons, &cabecalho, &pos) != 0) {
            // A header append that failed half-way is cut at once: a partial
            // last header found later is damage (a cut file), not this.
            if (novo) ZtReparaFimArquivo(arqCupons);
            return false;
        }
        return pos == posCabecalho;
    } catch (const std::exception&) {
        // Children written before the exception stay in their files, but no header points to them,
        // so the coupon does not exist for the readers.
        return false;
    }
}

// Reads the header and, when wanted, the text, without looking at the children or at lPosFisica. A
// false answer may come with the header filled, when only its text could not be read.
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
    // Record numbers run from 1 to the count: with 40 coupons, 41 is refused and the header stays
    // zeroed.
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

// Searches from the newest record back, so when a COO occurs more than once for the ECF the latest
// coupon wins. Day 0 accepts any day. The answer 0 means not found, ECF 0 or a file that cannot be
// opened, and an unreadable record is passed over.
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
    // All but the text are required. On a false answer the lists may hold the part read before the
    // failure, so their contents count only when the answer is true.
    if (!cabecalho || !itens || !parcelas || !cheques) return false;
    itens->clear();
    parcelas->clear();
    cheques->clear();
    // The text is not asked for here: it is read at the very end, once the children are known to
    // belong to the coupon.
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
        // Consecutive records from the pointer on: pointer 5 and count 3 read 5, 6 and 7.
        for (int i = 0; i < cab.iQtdItens; ++i) {
            REG_DPL_CX_CI item{};
            // An item that names another header was never this coupon's.
            if (arqItens.LeRegistro(cab.lPonteiroItens + i, &item) != 0 || item.lPonteiroCupom != registro) return false;
            item.lPonteiroCupom = cab.lPosFisica;
            // The item gets the number of the place it was read from, so GravaCupomFiscal can
            // later rewrite it there.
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
            // An instalment that names another header makes the whole coupon unreadable, as with
            // the items.
            if (arqParcelas.LeRegistro(pos, &parcela) != 0 || parcela.lPonteiroCupom != registro) return false;
            parcela.lPonteiroCupom = cab.lPosFisica;
            parcela.lPosFisica = pos;
            parcelas->push_back(parcela);
            // An instalment without cheques is complete as it is, so a coupon paid without cheques
            // does not need the cheque file at all.
            if (parcela.iQtdCHQ == 0 || parcela.lPonteiroCHQ <= 0) continue;
            // Opened at the first instalment that has cheques and then kept for the following
            // ones.
            if (!arqCheques.EstaAberto() && (ZtAbreArquivoLocal(arqCheques, caminhoCheques, 'L', sizeof(REG_DPL_CX_CP_CHQ), false) != 0 ||
                                     ZtQuantidadeRegistros(arqCheques) < 1))
                return false;
            for (int k = 0; k < parcela.iQtdCHQ; ++k) {
                REG_DPL_CX_CP_CHQ cheque{};
                // Both links are tested: the coupon's record number and the instalment's.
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
        // A text that cannot be read fails the coupon, although the header and children are
        // already in the caller's hands.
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
    // No file means no coupon was stored yet: an empty list and success.
    if (!ArquivoExiste(caminhoCupons)) return true;
    // The three child files are not opened here. The first coupon that has such children opens
    // each one, and the same object then serves the next coupons, so a long list does not reopen
    // them.
    CZTArqEx arqCupons, arqItens, arqParcelas, arqCheques;
    if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return false;
    // Gathered apart and handed over at the end: if one coupon cannot be read, the caller gets
    // false and an empty list instead of a partial one.
    T_Lista<CJQDPLDadosCupomFiscal> lidos;
    const int n = ZtQuantidadeRegistros(arqCupons);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arqCupons.LeRegistro(r, &cab) != 0) return false;
        // Zero switches a filter off: day 0 takes all days and ECF 0 all printers.
        if (dia != 0 && cab.iDataEmissao != dia) continue;
        if (ecf != 0 && cab.iPonteiroECF != ecf) continue;
        CJQDPLDadosCupomFiscal cupom;
        // The record has to be set before the next calls, because they take pointers, counts and
        // the record number from the coupon object.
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
    // A coupon without text is no failure; the text held by the object is left as it is.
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
    // Answers before the file is opened, so a record without children reads well even when the
    // child file does not exist.
    if (primeiro == 0 || quantidade == 0) return true;
    CZTArqEx local;
    CZTArqEx& arquivo = aberto ? *aberto : local;
    // A caller's file that is still closed is opened in the caller's own object, and so stays open
    // for its next call. Without one, `local` serves this call alone.
    if (!arquivo.EstaAberto()) {
        std::string caminho;
        if (!nomeArquivo(&caminho) ||
            ZtAbreArquivoLocal(arquivo, caminho, 'L', sizeof(Registro), false) != 0)
            return false;
    }
    for (int i = 0; i < quantidade; ++i) {
        Registro registro{};
        if (arquivo.LeRegistro(primeiro + i, &registro) != 0) return false;
        // `adiciona` can refuse a record, which ends the read with failure. The records handed
        // over before stay where it put them.
        if (!adiciona(registro)) return false;
    }
    return true;
}

}  // namespace

// The coupon must already have its header record, which supplies the pointer, the count and the
// record number checked below. Items from an earlier load are dropped first, and after a failure
// the object may hold only some of its items.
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
            // As for the items, an instalment linked to another header makes the coupon
            // unreadable.
            if (registro.lPonteiroCupom != cupom->GetPosFisica()) return false;
            CJQDPLDadosCupomFiscalParcela parcela;
            parcela.SetRegistro(registro);
            // Loaded before the instalment is added, so the coupon does not receive one whose
            // cheques failed.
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
            // Compared with the instalment's record number, so `parcela` must have its record set
            // before this is called. The cheque's link to the coupon is not looked at here.
            if (registro.lPonteiroParcela != parcela->GetPosFisica()) return false;
            CJQDPLDadosCupomFiscalParcelaCheque cheque;
            cheque.SetRegistro(registro);
            parcela->AdicionaCheque(cheque);
            return true;
        });
}

// Differs from the free function of the same name: it searches from the first record on, so the
// oldest coupon with the COO wins whatever its ECF, and an unreadable record on the way makes it
// fail. False with *registro at 0 means either not found or not readable.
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

// False covers both no coupon on that day and files that could not be read, so it is no proof that
// the day is empty.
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
    // Only status 0 can be cancelled: CancelaUltimoCupom sets 1 and MarcaCXEmitiuNF sets 2, and
    // either one makes the answer false.
    return arqCupons.LeRegistro(ultimo, &cab) == 0 && cab.cStatus == 0;
}

// A true answer has two meanings, told apart by *registro: 0 when the ECF has no coupon in the
// file, otherwise the number of the coupon that is now cancelled, or already was.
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
    // A failed scan must not be taken for an ECF without coupons, which is the 0 handled next as
    // success.
    if (ultimo < 0) return false;
    if (ultimo == 0) return true;
    REG_DPL_CX_CC cab{};
    if (arqCupons.LeRegistro(ultimo, &cab) != 0) return false;
    *registro = ultimo;
    // Already cancelled: nothing is written, so calling again is harmless and cEnviado keeps its
    // value.
    if (cab.cStatus == 1) return true;

    // Items are marked before the header. If the work stops half-way the header still has its old
    // status, so the next call goes through the items again and finishes.
    if (cab.iQtdItens > 0 && cab.lPonteiroItens > 0) {
        CZTArqEx arqItens;
        if (ZtAbreArquivoLocal(arqItens, caminhoItens, 'G', sizeof(REG_DPL_CX_CI), true) != 0 || ZtQuantidadeRegistros(arqItens) < 1)
            return false;
        for (int i = 0; i < cab.iQtdItens; ++i) {
            int pos = cab.lPonteiroItens + i;
            REG_DPL_CX_CI item{};
            if (arqItens.LeRegistro(pos, &item) != 0) return false;
            // Skips what an interrupted call already marked, or what was cancelled before as a
            // single item.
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
    // On success the file stays open for writing in the caller's object, and the caller writes the
    // changed header back through it.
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
    // Already marked counts as success and saves a write.
    if (cab.cEnviado == 1) return true;
    cab.cEnviado = 1;
    // The write takes its position through a pointer to int, so a local copy is passed. A number
    // other than 0 rewrites that record.
    int pos = registro;
    return ZtGravaRegistroLocal(arqCupons, &cab, &pos) == 0;
}

// The reverse of MarcaCupomEnviado: with cEnviado back at 0, ContaMovimentos counts the coupon as
// pending again, provided it has a COO and a date.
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
    // A coupon that already has status 2 is left whole, including its customer.
    if (cab.cStatus == 2) return true;
    cab.cStatus = 2;
    // The customer recorded at the sale has precedence; `cliente` only fills an empty place.
    if (cab.lPonteiroCliente == 0) cab.lPonteiroCliente = cliente;
    int pos = registro;
    return ZtGravaRegistroLocal(arqCupons, &cab, &pos) == 0;
}

std::vector<std::string> CVendaroDados::DanosArquivosCupons(const std::string& empresa) {
    // The order must match the `tamanhos` array and the indexes ConfereCupons uses: headers,
    // items, instalments, cheques.
    const uint16_t numeros[4] = {ARQ_DPL_CX_CC, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ};
    const int tamanhos[4] = {sizeof(REG_DPL_CX_CC), sizeof(REG_DPL_CX_CI), sizeof(REG_DPL_CX_CP), sizeof(REG_DPL_CX_CP_CHQ)};
    CZTArqEx abertos[4];
    ArquivosCupons arquivos{&abertos[0], &abertos[1], &abertos[2], &abertos[3], {}};
    std::vector<std::string> ilegiveis;
    for (int i = 0; i < 4; ++i) {
        if (!NomeArquivo(numeros[i], empresa, &arquivos.caminhos[i])) return {"Arquivos de movimento da empresa " + empresa + " sem nome."};
        // A missing file stays unopened and counts as 0 records. That is damage only if a header
        // names children in it, and its path is then already set for the message.
        if (!ArquivoExiste(arquivos.caminhos[i])) continue;
        if (ZtAbreArquivoLocal(abertos[i], arquivos.caminhos[i], 'L', tamanhos[i], false) != 0)
            ilegiveis.push_back("Arquivo " + arquivos.caminhos[i] + " ilegível.");
    }
    // Stops here because an unreadable child file would count as empty, and every coupon with
    // children in it would be reported as damaged.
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
    // No COO log is no damage; what was found in the coupon files is still returned.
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
        // `info` starts zeroed, so if its size cannot be read the message below says 0 bytes.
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
            // Remembers the first zeroed record while counting them all: with records 5 and 9
            // zeroed, the message tells of 2 records from 5 on.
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
// a pre-sale's).
constexpr uint8_t kLogCupomFinalizacao = 18;

}  // namespace


namespace {

// The companies whose movement files lie in `pasta` besides `empresa`.
std::set<std::string> OutrasEmpresasNaPasta(const std::string& pasta, const std::string& empresa) {
    // Local file names are made of this prefix, the company code and a suffix for the file's
    // number, so cutting both ends off a name leaves the code.
    const std::string prefixo = ParaMaiusculas("__ZT_ECF_DPL-");
    std::set<std::string> empresas;
    std::error_code ec;
    // The error-code forms are used so that a folder that cannot be listed ends the loop instead
    // of throwing. The companies found up to then are kept.
    for (std::filesystem::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        // Either file is enough to name a company; the set keeps it once when both are there.
        for (uint16_t numero : {ARQ_DPL_CX_CC, ARQ_DPL_LOGCOO}) {
            const std::string sufixo = ParaMaiusculas(kSufixosArquivosLocais[numero]);
            // The size test comes first: it requires at least one character for the company and
            // keeps the suffix position below from running past the start of the name.
            if (nome.size() <= prefixo.size() + sufixo.size() || nome.rfind(prefixo, 0) != 0 ||
                nome.compare(nome.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
                continue;
            const std::string outra = nome.substr(prefixo.size(), nome.size() - prefixo.size() - sufixo.size());
            // The name in a file is text from outside, so it must pass as a company code before
            // paths are built from it.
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
        // Value names have the form company, " ECF ", number. The search runs from the end, so a
        // company code that itself contains " ECF " is still split at the last one.
        const size_t ecfEm = nome.rfind(" ECF ");
        if (ecfEm == std::string::npos || ecfEm == 0) continue;
        // 5 is the length of " ECF ": "LOJA ECF 3" gives the company LOJA and the number 3.
        const std::string numero = nome.substr(ecfEm + 5);
        // Anything after the number, such as " anterior", fails the digit test, so other values
        // under the same key are passed over. At most five digits also means that stoi below
        // cannot overflow.
        if (numero.empty() || numero.size() > 5 ||
            !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string outra = nome.substr(0, ecfEm);
        if (IguaisSemCaixa(outra, empresa)) continue;
        const int32_t ecf = std::stoi(numero);
        // A mark counts only while its ECF is bound to the printer asked about; `serie` is
        // compared as given, so it has to come trimmed.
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
    // `ecfs` is a copy: the log pass adds to it and the coupon pass below uses the result, so the
    // log has to be read first.
    const std::string base = ConcatenaCaminho(pasta, ParaMaiusculas("__ZT_ECF_DPL-" + outra));
    const std::string caminhoLog = base + ParaMaiusculas(kSufixosArquivosLocais[ARQ_DPL_LOGCOO]);
    if (ArquivoExiste(caminhoLog)) {
        CZTArqEx arq;
        if (ZtAbreArquivoLocal(arq, caminhoLog, 'L', sizeof(REG_DPL_LOGCOO), false) == 0)
            for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
                REG_DPL_LOGCOO log{};
                // Leaves the loop but keeps what was gathered from the records before.
                if (arq.LeRegistro(r, &log) != 0) break;
                MascaraLogCOO(log);
                if (TextoAparado(TextoDoCampo(log.cNumeroSerie)) != serie) continue;
                // Any log entry with this serial ties its ECF to the printer, even if the ECF
                // record now names another one.
                ecfs.insert(log.iPonteiroECF);
                // Entries of other kinds, or with no COO or CCF, still tie the ECF above but do
                // not show that a coupon was being closed.
                if (log.cTipoOperacao == kLogCupomFinalizacao && log.lCOO != 0 && log.lCCF > 0)
                    d.porArquivos.emplace(static_cast<int32_t>(log.lCCF), outra);
            }
    }
    const std::string caminhoCupons = base + ParaMaiusculas(kSufixosArquivosLocais[ARQ_DPL_CX_CC]);
    // With no ECF tied to the printer, no coupon of this company can be attributed to it.
    if (ecfs.empty() || !ArquivoExiste(caminhoCupons)) return;
    CZTArqEx arq;
    if (ZtAbreArquivoLocal(arq, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return;
    for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arq.LeRegistro(r, &cab) != 0) break;
        // The header must stand at its own record number, the same test that ConfereCupons makes,
        // so zeroed or displaced records claim no CCF.
        if (cab.lPosFisica == r && ecfs.count(cab.iPonteiroECF) && cab.lNumeroCCF > 0)
            d.porArquivos.emplace(static_cast<int32_t>(cab.lNumeroCCF), outra);
    }
}

}  // namespace

void CVendaroDados::LeCCFsDeOutras(const std::string& empresa, const std::string& serie,
                                   const std::string& caminhoCupons, SCCFsDeOutras& d) {
    try {
        MarcasDeOutras(empresa, serie, d);
        // The other companies are looked for in the folder where this company's coupon file lies.
        const std::string pasta = std::filesystem::path(caminhoCupons).parent_path().string();
        for (const std::string& outra : OutrasEmpresasNaPasta(pasta, empresa)) {
            std::set<int32_t> ecfs;
            REG_DPL_ECF registro{};
            // The other company's ECF record gives the ECF bound to the printer now;
            // ArquivosDeOutra adds the ones its log knows.
            if (LeEmissorPorSerie(outra, serie, &registro) && registro.lPonteiroECF > 0)
                ecfs.insert(registro.lPonteiroECF);
            ArquivosDeOutra(pasta, outra, serie, ecfs, d);
        }
    } catch (const std::exception&) {
        // What cannot be read holds nothing: its CCFs stay lost.
    }
}

int32_t CVendaroDados::CCFNaBaseCentral(const std::string& empresa, int32_t ecf) {
    // 0 stands for no mark yet, which is also the value EncerraImpressoraAnterior writes for a new
    // printer.
    return static_cast<int32_t>(LeDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeMarcaCentral(empresa, ecf), 0));
}

bool CVendaroDados::MarcaCCFNaBaseCentral(const std::string& empresa, int32_t ecf, int32_t ccf) {
    // The mark only goes up here: with the mark at 50, a CCF of 48 succeeds without a write and 51
    // is written. An ECF below 1 has nothing to mark and also counts as success.
    if (ecf < 1 || ccf <= CCFNaBaseCentral(empresa, ecf)) return true;
    return GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeMarcaCentral(empresa, ecf),
                              static_cast<DWORD>(ccf)) == ERROR_SUCCESS;
}

int32_t CVendaroDados::CCFImpressoraAnterior(const std::string& empresa, int32_t ecf) {
    // Kept beside the current mark under the same name plus " anterior"; EncerraImpressoraAnterior
    // writes it when a printer is replaced.
    return static_cast<int32_t>(
        LeDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeMarcaCentral(empresa, ecf) + " anterior", 0));
}

// The answer says whether the log could be read, not whether another serial was found: true with
// an empty *outra means that there is none. `serie` must come trimmed, since only the serial from
// the log is trimmed here.
bool CVendaroDados::OutraSerieNoLogCOO(const std::string& empresa, int32_t ecf, const std::string& serie,
                                       std::string* outra) {
    outra->clear();
    std::string caminhoLog;
    if (!NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog)) return false;
    // No log holds no other serial, so this is a success with *outra empty.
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
            // Entries without a serial prove nothing about the printer and are passed over. The
            // first different serial ends the search.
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
    // The upload's own answer is not enough: the files are counted again and must hold nothing
    // pending before they may be removed. Daily summaries and operator changes hold the removal
    // back only when `tudo` is set.
    if (!enviados || !ContaMovimentos(empresa, &contagem) || contagem.iCupons[kContagemPendente] > 0 ||
        contagem.iLogCOO[kContagemPendente] > 0 ||
        (tudo && (contagem.iMapaResumo[kContagemPendente] > 0 || contagem.iTrocaOperador[kContagemPendente] > 0))) {
        *motivo = tudo ? "há cupons, registros do log de COO, Mapas Resumo ou trocas de operador que não puderam ser "
                         "enviados à base central"
                       : "há cupons ou registros do log de COO que não puderam ser enviados à base central";
        // Adds the warnings collected in m_avisosEnvio, one per line, so that the operator sees
        // what held the upload back.
        for (const std::string& aviso : m_avisosEnvio) *motivo += "\n" + aviso;
        return false;
    }
    PontoMorte(morte::TrocaMovimentosEnviados);
    // Reached only with nothing pending in either file. The results of the two removals are not
    // looked at; the loop below checks on disk that the files are really gone.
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
    // With `tudo`, pending daily summaries and operator changes also stop the closing, although
    // only the coupon files and the COO log are removed.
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
        // Has to run before EnviaERemoveMovimentos, which deletes both files. Records of other
        // ECFs are ignored.
        MaiorCCFDoECF<REG_DPL_CX_CC>(caminhoCupons, ecf, maiorCCF,
                                     [](const REG_DPL_CX_CC& cab) { return int32_t{cab.lNumeroCCF}; });
        MaiorCCFDoECF<REG_DPL_LOGCOO>(caminhoLog, ecf, maiorCCF,
                                      [](const REG_DPL_LOGCOO& log) { return int32_t{log.lCCF}; });
    } catch (const std::exception&) {
        *motivo = "os arquivos de movimento não podem ser lidos";
        return false;
    }
    // `tudo` is false here: only coupons and COO log entries have to be at the central base before
    // a printer is replaced.
    if (!EnviaERemoveMovimentos(empresa, u, l, false, motivo)) return false;
    // The earlier printer's last CCF first: a start killed between the two
    // writes keeps the old mark, which the next binding replaces again.
    const int32_t anterior = std::max({maiorCCF, CCFNaBaseCentral(empresa, ecf), CCFImpressoraAnterior(empresa, ecf)});
    // Two values are written under this name: first the earlier printer's last CCF, then the
    // current mark set back to 0. The reset is needed because MarcaCCFNaBaseCentral never lowers a
    // mark: against an old 815, a new printer's CCF of 3 would count as already marked.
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


// Returns one line for each existing file that cannot be opened for writing; an empty list means
// that none was found.
std::vector<std::string> CVendaroDados::ArquivosCuponsSemGravacao(const std::string& empresa) {
    std::vector<std::string> linhas;
    for (uint16_t numero : {ARQ_DPL_CX_CC, ARQ_DPL_CX_TEXTO, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ, ARQ_DPL_LOGCOO}) {
        std::string caminho;
        if (!NomeArquivo(numero, empresa, &caminho)) return {"Arquivos de movimento da empresa " + empresa + " sem nome."};
        if (!ArquivoExiste(caminho)) continue;
        // Opened without a create flag and closed at once, so the test neither makes a file nor
        // changes one.
        const int fd = ::open(caminho.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        // Saved at once, because building the message may itself change errno.
        const int erro = errno;
        linhas.push_back("Arquivo " + caminho + " não pode ser gravado: " + std::strerror(erro) + ".");
    }
    return linhas;
}

namespace {

// An operator's box: what it is about, a line each, and what follows;
// empty when no line.
std::string TextoComLinhas(const std::string& assunto, const std::vector<std::string>& linhas, const char* fim) {
    // No lines give an empty text, which the functions below pass on, so a caller can test the
    // result to decide whether there is anything to show. Otherwise the subject, a blank line, the
    // lines, another blank line and the closing advice follow one another.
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
    // The advice has to fit the lines of ArquivosCuponsSemGravacao: each names a file and the
    // system's reason.
    return TextoArquivosCupons("não podem ser gravados", linhas,
                               "Nenhum cupom será aberto até que possam ser gravados: confira as permissões do "
                               "arquivo e o espaço no disco. Contate seu canal.");
}

std::string TextoCuponsNaBaseCentral(const std::vector<std::string>& linhas) {
    // Informs without asking for action: the coupons are held elsewhere and sales go on.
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
    // For coupons the central base holds as sales although the printer cancelled them; sales are
    // not stopped by it.
    return TextoComLinhas("Cupons cancelados na impressora estão na base central como vendas, e os arquivos de "
                          "movimento desta empresa não guardam o cancelamento",
                          linhas,
                          "As vendas continuam. Restaure os arquivos de movimento de uma cópia de segurança que "
                          "tenha o cancelamento, ou peça ao seu canal que o registre na base central.");
}

std::string TextoDanosArquivosCupons(const std::vector<std::string>& danos) {
    // Matches GravaCupomFiscal, which refuses to store a coupon while ConfereCupons finds damage
    // in the coupon files.
    return TextoArquivosCupons("estão danificados", danos,
                               "Nenhuma venda será gravada neles: as vendas ficam suspensas até que sejam "
                               "restaurados da cópia de segurança. Contate seu canal.");
}

bool CVendaroDados::ContaMovimentos(const std::string& empresa, REG_DPL_CONTAGEM_MOVIMENTOS* contagem) {
    if (!contagem) return false;
    // Zeroed first; whatever could not be counted therefore stays at 0.
    LimpaRegistros(contagem, 1);
    // Counted into locals and copied: the record is packed, and its fields are
    // not bound to references.
    uint16_t cupons[4]{}, logCOO[4]{}, mapas[4]{}, trocas[4]{};
    // The && chain stops at the first file that fails, so the groups after it are not counted. The
    // arrays are copied all the same, and the caller has to look at the answer before trusting a
    // zero.
    const bool ok =
        ContaArquivo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC, empresa, cupons, true,
                                    [](const REG_DPL_CX_CC& r) {
                                        // The sent mark is tested first, so a sent coupon counts
                                        // as sent even without a COO or date. Of the rest, only
                                        // those with both are pending; the others are invalid and
                                        // do not hold back EnviaERemoveMovimentos.
                                        if (r.cEnviado == 1) return kContagemEnviado;
                                        if (r.lNumeroCupom > 0 && r.iDataEmissao > 0) return kContagemPendente;
                                        return kContagemInvalido;
                                    }) &&
        ContaArquivo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO, empresa, logCOO, false,
                                     [](const REG_DPL_LOGCOO& r) {
                                         if (r.cEnviado == 1) return kContagemEnviado;
                                         // An entry without a day or COO is invalid and not
                                         // pending. Unlike coupons, an unreadable log entry makes
                                         // the whole count fail.
                                         if (r.iData != 0 && r.lCOO != 0) return kContagemPendente;
                                         return kContagemInvalido;
                                     }) &&
        ContaArquivo<REG_DPL_MAPA_RESUMO>(ARQ_DPL_MAPA_RESUMO, empresa, mapas, false,
                                          [](const REG_DPL_MAPA_RESUMO& r) {
                                              if (r.cEnviado == 1) return kContagemEnviado;
                                              // A daily summary needs both a movement date and a Z
                                              // reduction counter to be pending.
                                              if (r.iDataMovimento > 0 && r.iContReducaoZ > 0) return kContagemPendente;
                                              return kContagemInvalido;
                                          }) &&
        ContaArquivo<REG_DPL_TROCA_OPERADOR>(ARQ_DPL_TROCA_OPERADOR, empresa, trocas, false,
                                             [](const REG_DPL_TROCA_OPERADOR& r) {
                                                 // Operator changes have no invalid state: whatever
                                                 // is not marked as sent is pending.
                                                 return r.cEnviado == 1 ? kContagemEnviado : kContagemPendente;
                                             });
    std::memcpy(contagem->iCupons, cupons, sizeof cupons);
    std::memcpy(contagem->iLogCOO, logCOO, sizeof logCOO);
    std::memcpy(contagem->iMapaResumo, mapas, sizeof mapas);
    std::memcpy(contagem->iTrocaOperador, trocas, sizeof trocas);
    return ok;
}
