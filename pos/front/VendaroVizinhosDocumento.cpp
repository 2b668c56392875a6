// The fields the document's ECF reload copies into the control record from
// the master ECF record and from the logged-in user's record.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroIdentificacao.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"

namespace {

// The user's rights the control record keeps a byte of its own for.
constexpr size_t kDireitoDia = 4;      // open and close the fiscal day
constexpr size_t kDireitoCaixa = 6;    // withdrawals and supplies

// A text field copied: at most `largura` characters, the rest of the
// destination zeroed.
template <size_t N>
void CopiaTexto(char (&destino)[N], const char* origem, size_t largura) {
    std::memset(destino, 0, N);
    std::memcpy(destino, origem, strnlen(origem, std::min(largura, N)));
}

// The offsets of the fields the two copies name that the records' header
// does not check itself (the layouts' byte tables).
static_assert(offsetof(REG_DPL_MESTRE_ECF, iValor0) == 0);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iValor2) == 2);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iValor12) == 12);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cTipoDescontoMaximo) == 24);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cFlag26) == 26);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cPerguntaConsumidor) == 27);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cBalancaFrenteCaixa) == 28);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iFormaPgto) == 140);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iCondicaoPgto) == 142);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iTabPrecoProduto) == 144);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iTabPrecoServico) == 146);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cPerguntaCliente) == 148);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cPerguntaAbrirCupom) == 149);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iFimHorarioVerao) == 166);
static_assert(offsetof(REG_DPL_CONTROLE, vValor8) == 8);
static_assert(offsetof(REG_DPL_CONTROLE, iTabPrecoProduto) == 34);
static_assert(offsetof(REG_DPL_CONTROLE, iTabPrecoServico) == 36);
static_assert(offsetof(REG_DPL_CONTROLE, iFormaPgto) == 38);
static_assert(offsetof(REG_DPL_CONTROLE, iCondicaoPgto) == 40);
static_assert(offsetof(REG_DPL_CONTROLE, iValor42) == 42);
static_assert(offsetof(REG_DPL_CONTROLE, iValor44) == 44);
static_assert(offsetof(REG_DPL_CONTROLE, iValor56) == 56);
static_assert(offsetof(REG_DPL_CONTROLE, iInicioHorarioVerao) == 58);
static_assert(offsetof(REG_DPL_CONTROLE, iFimHorarioVerao) == 60);
static_assert(offsetof(REG_DPL_CONTROLE, cFechamentoResumido) == 71);
static_assert(offsetof(REG_DPL_CONTROLE, cEnterComoTab) == 1459);
static_assert(offsetof(REG_DPL_CONTROLE, cTodosDireitos) == 1460);
static_assert(offsetof(REG_DPL_CONTROLE, cPodeConfigurarImpressora) == 1462);
static_assert(offsetof(REG_DPL_CONTROLE, cPodeSangriaSuprimento) == 1463);
static_assert(offsetof(REG_DPL_CONTROLE, cPodeAbrirFecharDia) == 1464);
static_assert(offsetof(REG_DPL_CONTROLE, cPodeAlterarTabelaPreco) == 1465);
static_assert(offsetof(REG_DPL_CONTROLE, cDescontoUnitServico) == 1466);
static_assert(offsetof(REG_DPL_CONTROLE, cPerguntaCliente) == 1467);
static_assert(offsetof(REG_DPL_CONTROLE, cPerguntaAbrirCupom) == 1468);
static_assert(offsetof(REG_DPL_CONTROLE, cPerguntaConsumidor) == 1469);
static_assert(offsetof(REG_DPL_CONTROLE, cFlag1472) == 1472);
static_assert(offsetof(REG_DPL_CONTROLE, cBalancaFrenteCaixa) == 1473);
static_assert(offsetof(REG_DPL_CONTROLE, cReservado1490) == 1490);
static_assert(offsetof(REG_DPL_CONTROLE, cFlag1495) == 1495);

}  // namespace

void CopiaMestreECF(REG_DPL_CONTROLE& controle, const REG_DPL_MESTRE_ECF& mestre) {
    controle.vDescontoMaximo = mestre.vDescontoMaximo;
    controle.vValor8 = mestre.vValor16;
    controle.iTabPrecoProduto = mestre.iTabPrecoProduto;
    controle.iTabPrecoServico = mestre.iTabPrecoServico;
    controle.iFormaPgto = mestre.iFormaPgto;
    controle.iCondicaoPgto = mestre.iCondicaoPgto;
    controle.iValor42 = mestre.iValor0;
    controle.iValor44 = mestre.iValor2;
    controle.iMensagemCupom = mestre.iMensagemCupom;
    controle.iValor56 = mestre.iValor12;
    controle.iInicioHorarioVerao = mestre.iInicioHorarioVerao;
    controle.iFimHorarioVerao = mestre.iFimHorarioVerao;
    controle.cTipoDescontoMaximo = mestre.cTipoDescontoMaximo;
    controle.cFechamentoResumido = mestre.cFechamentoResumido;
    controle.cPodeAlterarTabelaPreco = mestre.cPodeAlterarTabelaPreco;
    controle.cDescontoUnitServico = mestre.cDescontoUnitServico;
    controle.cPerguntaCliente = mestre.cPerguntaCliente;
    controle.cPerguntaAbrirCupom = mestre.cPerguntaAbrirCupom;
    controle.cPerguntaConsumidor = mestre.cPerguntaConsumidor;
    controle.cFlag1472 = mestre.cFlag26;
    controle.cBalancaFrenteCaixa = mestre.cBalancaFrenteCaixa;
    controle.cPerguntaVendedor = mestre.cPerguntaVendedor;
    controle.cMostraPreVenda = mestre.cMostraPreVenda;
    controle.cFlag1495 = mestre.cFlag32;
    // The installation's customer number: a 16-bit value widened.
    controle.lCodigoCliente = mestre.iCodigoCliente;
    // A text of 16 characters, always ended: the byte after it is zeroed.
    CopiaTexto(controle.cTexto16, mestre.cTexto16, sizeof mestre.cTexto16);
    controle.cReservado1490 = 0;
}

void CopiaUsuario(REG_DPL_CONTROLE& controle, const REG_DPL_USUARIOS& usuario) {
    controle.cTodosDireitos = usuario.cTodosDireitos;
    controle.cEnterComoTab = usuario.cEnterComoTab;
    controle.cPodeAbrirFecharDia = usuario.cPermissoes[kDireitoDia];
    controle.cPodeSangriaSuprimento = usuario.cPermissoes[kDireitoCaixa];
    controle.cPodeConfigurarImpressora = usuario.cPermissoes[kDireitoConfiguraImpressora];
    // The name: at most 17 characters, always ended.
    CopiaTexto(controle.cNomeUsuario, usuario.cNome, sizeof usuario.cNome - 1);
}
