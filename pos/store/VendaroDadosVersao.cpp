// The data version of a company's movement files (file 0) and the one layout
// change it knows: coupon headers of 120 bytes (before the CCF field) become
// the current 124-byte headers, with the two discount totals recomputed from
// the items.
//
// The conversion builds the new coupon and item files in full under temporary
// names, keeps the old coupon file under a backup name (a hard link, so file 1
// never goes missing), renames the new files into place and only then stamps
// the version. A failure at any step leaves the original file 1 readable and
// the version unchanged, so the next opening converts again.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "foundation/errors/PontoMorte.h"
#include "platform/win/ArquivoTemporario.h"
#include "foundation/files/ZTArqEx.h"
#include "contracts/local/ArquivosDPL.h"
#include "foundation/registry/Caminhos.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr uint16_t kVersaoAtual = 89;
constexpr uint16_t kPrimeiroDia = 59172;   // 1 January 2010
constexpr uint16_t kUltimoDia = 65380;     // 31 December 2026

bool ChaveMesAnoValida(int32_t chave) {
    if (chave == 0) return true;
    const int mesAno = chave & 0xFFF;
    return mesAno >= 949 && mesAno <= 2148;
}

bool DiaValido(uint16_t dia) { return dia >= kPrimeiroDia && dia <= kUltimoDia; }

static_assert(offsetof(REG_DPL_CX_CC, lSeqPreVenda) == 56 && offsetof(REG_DPL_CX_CC, cReservado) == 117);

// One rule for both layouts, each record read by its own field names. The
// pre-sale sequence is tested as a month-year key too, as the current-layout
// check always did: a file that passed before still passes.
template <typename Cabecalho>
bool CupomValido(const Cabecalho& c) {
    for (int64_t valor :
         {c.vValorDescItens, c.vValorDescEspeciais, c.vValorAcrescimos, c.vValorTotal, c.vValorRecebido})
        if (valor < 0) return false;
    for (uint8_t b : c.cReservado)
        if (b != 0) return false;
    return DiaValido(c.iDataEmissao) && c.lHoraEmissao < 240000 && ChaveMesAnoValida(c.lChavePedido) &&
           ChaveMesAnoValida(c.lSeqPreVenda) && c.cStatus <= 2;
}

// Every old field keeps its name; the CCF, which the old layout did not
// have, the reserved bytes and the text position start at 0.
REG_DPL_CX_CC ConverteAntigo(const REG_DPL_CX_CC_V72& antigo) {
    REG_DPL_CX_CC novo{};
    novo.vValorDescItens = antigo.vValorDescItens;
    novo.vValorDescEspeciais = antigo.vValorDescEspeciais;
    novo.vValorAcrescimos = antigo.vValorAcrescimos;
    novo.vValorTotal = antigo.vValorTotal;
    novo.vValorRecebido = antigo.vValorRecebido;
    novo.lHoraEmissao = antigo.lHoraEmissao;
    novo.lNumeroCupom = antigo.lNumeroCupom;
    novo.lPonteiroMensagem = antigo.lPonteiroMensagem;
    novo.lSeqPreVenda = antigo.lSeqPreVenda;
    novo.lPosFisica = antigo.lPosFisica;
    novo.lPonteiroItens = antigo.lPonteiroItens;
    novo.lPonteiroParcelas = antigo.lPonteiroParcelas;
    novo.lPonteiroCliente = antigo.lPonteiroCliente;
    novo.lChavePedido = antigo.lChavePedido;
    novo.iQtdItens = antigo.iQtdItens;
    novo.iQtdParcelas = antigo.iQtdParcelas;
    novo.iDataEmissao = antigo.iDataEmissao;
    novo.iMAPreVenda = antigo.iMAPreVenda;
    novo.iPonteiroVendedor = antigo.iPonteiroVendedor;
    novo.iPonteiroECF = antigo.iPonteiroECF;
    novo.iPonteiroCondicoesPgto = antigo.iPonteiroCondicoesPgto;
    novo.cStatus = antigo.cStatus;
    novo.cEnviado = antigo.cEnviado;
    novo.cPessoaFisJur = antigo.cPessoaFisJur;
    // The 20 bytes as they stand, whatever follows the text's terminator.
    static_assert(sizeof novo.cCPF_CNPJ == sizeof antigo.cCPF_CNPJ);
    std::memcpy(novo.cCPF_CNPJ, antigo.cCPF_CNPJ, sizeof novo.cCPF_CNPJ);
    return novo;
}

bool LeArquivo(const std::string& caminho, std::string* bytes) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return false;
    bytes->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// The backup of file 1: "<name>.BKP", or, when a backup of that name is
// already there (an earlier conversion), "<name>.BKP.1", ".2" ... so that no
// backup is ever replaced. A hard link: file 1 stays where it is meanwhile.
bool CriaCopiaSeguranca(const std::string& caminho) {
    const size_t ponto = caminho.rfind('.');
    const size_t barra = caminho.rfind('/');
    const std::string base =
        (ponto != std::string::npos && (barra == std::string::npos || ponto > barra)) ? caminho.substr(0, ponto)
                                                                                    : caminho;
    for (int n = 0; n < 1000; ++n) {
        const std::string nome = base + ".BKP" + (n ? "." + std::to_string(n) : std::string());
        if (!ZtPodeGravarLocal()) return false;
        if (::link(caminho.c_str(), nome.c_str()) == 0) return true;
        if (errno == EEXIST) continue;
        // A file system without hard links: a copy does the same.
        std::string bytes;
        if (::access(nome.c_str(), F_OK) == 0) continue;
        return LeArquivo(caminho, &bytes) && GravaPorTemporario(nome, bytes);
    }
    return false;
}

}  // namespace

bool CVendaroDados::GravaVersaoDados(CZTArqEx* arquivo, uint16_t versao) {
    if (!arquivo) return false;
    REG_DPL_VERSAO registro{};
    registro.iVersao = versao;
    registro.iData = PegaDMAHoje();
    // A day outside the system's days is never stored as day 0.
    if (registro.iData == 0 || !ZtPodeGravarLocal()) return false;
    return arquivo->GravaRegistroZero(&registro, sizeof registro) == 0;
}

bool CVendaroDados::VerificaVersaoDados(const std::string& empresa) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_VERSAO, empresa, &caminho)) return false;
    if (ArquivoExiste(caminho)) {
        CZTArqEx leitura;
        REG_DPL_VERSAO registro{};
        if (ZtAbreArquivoLocal(leitura, caminho, 'L', sizeof registro, false) != 0 ||
            leitura.LeRegistro(0, &registro) != 0)
            return false;
        if (registro.iVersao == kVersaoAtual) return true;
        if (!ConverteCuponsV72(empresa)) return false;
        // A version above the current one belongs to a newer program: it stays.
        if (registro.iVersao > kVersaoAtual) return true;
    } else if (!ConverteCuponsV72(empresa)) {
        return false;
    }
    CZTArqEx arquivo;
    if (ZtAbreArquivoLocal(arquivo, caminho, 'G', sizeof(REG_DPL_VERSAO), true) != 0) return false;
    return GravaVersaoDados(&arquivo, kVersaoAtual);
}

bool CVendaroDados::ValidaArquivoCupons(const std::string& empresa) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_CX_CC, empresa, &caminho)) return false;
    CZTArqEx arquivo;
    if (ZtAbreArquivoLocal(arquivo, caminho, 'L', sizeof(REG_DPL_CX_CC), true) != 0) return false;
    if (arquivo.GetTamanhoArquivo() % static_cast<int>(sizeof(REG_DPL_CX_CC)) != 0) return false;
    const int n = arquivo.GetQuantidadeRegistros();
    for (int i = 1; i <= n; ++i) {
        REG_DPL_CX_CC cupom{};
        if (arquivo.LeRegistro(i, &cupom) != 0) return false;
        if (!CupomValido(cupom)) return false;
    }
    return true;
}

bool CVendaroDados::ConverteCuponsV72(const std::string& empresa) {
    if (ValidaArquivoCupons(empresa)) return true;
    std::string caminhoCupons, caminhoItens;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_CX_CC, empresa, &caminhoCupons) ||
        !ZtCaminhoArquivoLocal(ARQ_DPL_CX_CI, empresa, &caminhoItens))
        return false;
    std::string antigo;
    if (!LeArquivo(caminhoCupons, &antigo)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(antigo.data());
    const size_t tamanho = antigo.size();

    // Old records from record 1 up to the first that fails the old checks.
    constexpr size_t kAntigo = sizeof(REG_DPL_CX_CC_V72), kAtual = sizeof(REG_DPL_CX_CC);
    std::vector<REG_DPL_CX_CC> cupons;
    const size_t n = tamanho / kAntigo;
    size_t k = 1;
    for (; k <= n && (k + 1) * kAntigo <= tamanho; ++k) {
        REG_DPL_CX_CC_V72 antigoK;
        std::memcpy(&antigoK, bytes + k * kAntigo, kAntigo);
        if (!CupomValido(antigoK)) break;
        cupons.push_back(ConverteAntigo(antigoK));
    }
    if (cupons.empty()) return false;
    // Newer records, already in the current layout, follow them.
    for (size_t o = k * kAntigo; o < tamanho; o += kAtual) {
        if (o + kAtual > tamanho) return false;
        REG_DPL_CX_CC c;
        std::memcpy(&c, bytes + o, kAtual);
        if (!CupomValido(c)) return false;
        cupons.push_back(c);
    }

    std::string itens;
    if (!LeArquivo(caminhoItens, &itens)) itens.assign(sizeof(REG_DPL_CX_CI), '\0');
    constexpr size_t kItem = sizeof(REG_DPL_CX_CI);
    for (size_t i = 0; i < cupons.size(); ++i) {
        REG_DPL_CX_CC& c = cupons[i];
        const int32_t p = static_cast<int32_t>(i + 1);
        c.lPosFisica = p;
        int64_t descontos = 0, liquido = 0;
        for (int j = 0; j < c.iQtdItens; ++j) {
            const int64_t registro = static_cast<int64_t>(c.lPonteiroItens) + j;
            if (registro < 1 || static_cast<size_t>(registro + 1) * kItem > itens.size()) return false;
            REG_DPL_CX_CI item;
            std::memcpy(&item, itens.data() + registro * kItem, kItem);
            item.lPonteiroCupom = p;
            // Products of two 4-decimal values keep 4 decimals.
            descontos += item.vValorDescUnit * item.vQuantidade / 10000;
            liquido += (item.vValorUnitario - item.vValorDescUnit) * item.vQuantidade / 10000;
            std::memcpy(itens.data() + registro * kItem, &item, kItem);
        }
        c.vValorDescItens = descontos;
        c.vValorDescEspeciais = liquido != c.vValorTotal ? liquido - c.vValorTotal : 0;
    }
    std::string novo(kAtual, '\0');
    for (const REG_DPL_CX_CC& c : cupons) novo.append(reinterpret_cast<const char*>(&c), kAtual);

    // Both files whole under temporary names beside them (removed on any
    // failure), then the backup, then the renames.
    // Named for this process, so that the next start removes what a killed
    // conversion left (ZtConcluiGruposInterrompidos).
    const std::string dono = kMarcadorTemporarioConversao + std::to_string(::getpid());
    CArquivoTemporario temporarioItens(caminhoItens, 0600, caminhoItens + dono),
        temporarioCupons(caminhoCupons, 0600, caminhoCupons + dono);
    if (!ZtPodeGravarLocal() || !temporarioItens.Escreve(itens) || !temporarioItens.Fecha() || !ZtPodeGravarLocal() ||
        !temporarioCupons.Escreve(novo) || !temporarioCupons.Fecha())
        return false;
    PontoMorte(morte::ConversaoAntesRenomear);
    return CriaCopiaSeguranca(caminhoCupons) &&
           ZtPodeGravarLocal() && temporarioItens.Conclui() && ZtPodeGravarLocal() && temporarioCupons.Conclui();
}
