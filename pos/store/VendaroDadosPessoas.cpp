// Master-data readers of customers, sellers and users, and the user check.
#include <cstring>

#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/verificador/VerificadorSenha.h"

// ---------------------------------------------------------------- customers and sellers

bool CVendaroDados::LeCliente(const std::string& empresa, int32_t ponteiro, REG_DPL_CLIENTES* cliente) {
    int32_t registro = 0;
    return LeClientePosicao(empresa, ponteiro, cliente, &registro);
}

bool CVendaroDados::LeClientePosicao(const std::string& empresa, int32_t ponteiro, REG_DPL_CLIENTES* cliente,
                                     int32_t* registro) {
    if (!cliente || !registro) return false;
    LimpaRegistros(cliente, 1);
    *registro = 0;
    if (ponteiro < 1) return false;
    // A damaged file names nobody: its records are not trusted.
    if (!ZtDanoCadastro(ARQ_DPL_CLIENTES, empresa, sizeof(REG_DPL_CLIENTES)).empty()) return false;
    const auto casa = [ponteiro](const REG_DPL_CLIENTES& c) {
        return c.lPonteiroCliente == static_cast<uint32_t>(ponteiro);
    };
    return ZtProcuraCadastro<REG_DPL_CLIENTES>(ARQ_DPL_CLIENTES, empresa, casa, cliente, registro);
}

bool CVendaroDados::LocalizaClientePorTexto(const std::string& empresa, const std::string& codigo,
                                            REG_DPL_CLIENTES* cliente) {
    if (!cliente) return false;
    LimpaRegistros(cliente, 1);
    if (codigo.empty()) return false;
    if (!ZtDanoCadastro(ARQ_DPL_CLIENTES, empresa, sizeof(REG_DPL_CLIENTES)).empty()) return false;
    const std::string chave = ZtAparaTexto(codigo);
    const auto casa = [&chave](const REG_DPL_CLIENTES& c) { return ZtChaveTextoIgual(c.cCodigo, sizeof c.cCodigo, chave); };
    return ZtProcuraCadastro<REG_DPL_CLIENTES>(ARQ_DPL_CLIENTES, empresa, casa, cliente);
}

bool CVendaroDados::LeVendedor(const std::string& empresa, uint16_t ponteiro, REG_DPL_VENDEDORES* vendedor) {
    if (!vendedor) return false;
    LimpaRegistros(vendedor, 1);
    if (ponteiro == 0) return false;
    const auto casa = [ponteiro](const REG_DPL_VENDEDORES& v) { return v.iPonteiroVendedor == ponteiro; };
    return ZtProcuraCadastro<REG_DPL_VENDEDORES>(ARQ_DPL_VENDEDORES, empresa, casa, vendedor);
}

bool CVendaroDados::LocalizaVendedorPorTexto(const std::string& empresa, const std::string& codigo,
                                             REG_DPL_VENDEDORES* vendedor) {
    if (!vendedor) return false;
    LimpaRegistros(vendedor, 1);
    if (codigo.empty()) return false;
    const std::string chave = ZtAparaTexto(codigo);
    const auto casa = [&chave](const REG_DPL_VENDEDORES& v) {
        return ZtChaveTextoIgual(v.cCodigo, sizeof v.cCodigo, chave);
    };
    return ZtProcuraCadastro<REG_DPL_VENDEDORES>(ARQ_DPL_VENDEDORES, empresa, casa, vendedor);
}

// ---------------------------------------------------------------- users

namespace {

// The permission bytes cover numbers 0 to 32.
constexpr uint16_t kMaiorPermissao = sizeof(REG_DPL_USUARIOS::cPermissoes) - 1;

bool ProcuraUsuario(const std::string& empresa, uint16_t usuario, REG_DPL_USUARIOS* saida) {
    // The whole 32-bit code is compared: 65537 is not user 1.
    const auto casa = [usuario](const REG_DPL_USUARIOS& u) { return u.lCodigo == usuario; };
    return ZtProcuraCadastro<REG_DPL_USUARIOS>(ARQ_DPL_USUARIOS, empresa, casa, saida);
}

}  // namespace

CVendaroDados::EOrigemUsuarios CVendaroDados::CarregaUsuarios(const REG_DPL_CONTROLE& controle, std::string* motivo) {
    if (motivo) motivo->clear();
    const std::string empresa = TextoDoCampo(controle.cCodigoEmpresa, sizeof controle.cCodigoEmpresa);
    // The bridge writes the group whole or leaves the file as it was.
    if (!empresa.empty() && AtualizaCadUsuarios(empresa, controle.iUsuario, controle.lSessao))
        return EOrigemUsuarios::BaseCentral;
    // Out of reach only when the database itself cannot be opened: one that
    // opens answered, and a refusal there (the session, its user gone, the
    // users unreadable) never falls back on the copy it would overrule.
    std::string causaTexto;
    CBibliotecaRostal rostal;
    const auto causa = rostal.Entrada<RostalMotivoFalhaBaseFn>("MotivoFalhaBaseCentral");
    const bool alcancada = causa && causa(&causaTexto);
    if (motivo) {
        *motivo = causaTexto;
        if (alcancada || motivo->empty())
            *motivo = "A base central não entregou os usuários desta empresa a este caixa.";
    }
    return alcancada ? EOrigemUsuarios::Recusada : EOrigemUsuarios::CopiaLocal;
}

std::string TextoUsuariosCopiaLocal(const std::string& motivo) {
    std::string texto =
        "A base central não respondeu: o usuário e a senha foram conferidos na cópia local deste caixa, a da "
        "última sincronização. Uma senha trocada depois dela ainda não vale aqui.";
    if (!motivo.empty()) texto += "\n\n" + motivo;
    return texto;
}

bool CVendaroDados::LeUsuario(const std::string& empresa, uint16_t usuario, REG_DPL_USUARIOS* saida) {
    if (!saida) return false;
    LimpaRegistros(saida, 1);
    if (empresa.empty() || usuario == 0) return false;
    return ProcuraUsuario(empresa, usuario, saida);
}

bool CVendaroDados::UsuarioTemPermissao(const std::string& empresa, uint16_t usuario, uint16_t permissao) {
    if (usuario == 0) return false;
    REG_DPL_USUARIOS u{};
    if (!ProcuraUsuario(empresa, usuario, &u)) return false;
    if (u.cTodosDireitos != 0) return true;
    // Above the last permission byte only the all-rights byte grants.
    if (permissao > kMaiorPermissao) return false;
    return u.cPermissoes[permissao] == 1;
}

bool CVendaroDados::ValidaUsuario(const std::string& empresa, const std::string& nome, const std::string& senha,
                                  REG_DPL_USUARIOS* saida) {
    if (!saida) return false;
    LimpaRegistros(saida, 1);
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_USUARIOS, empresa, &caminho) || !ArquivoExiste(caminho)) return false;
    // No password is never a password, and an empty verifier matches nothing.
    if (senha.empty()) return false;
    const auto casa = [&nome, &senha](const REG_DPL_USUARIOS& u) {
        if (u.cSenha[0] == 0) return false;
        if (!IguaisSemCaixa(TextoDoCampo(u.cNome, sizeof u.cNome), nome)) return false;
        return ConfereSenhaUsuario(u, senha);
    };
    return ZtProcuraCadastro<REG_DPL_USUARIOS>(ARQ_DPL_USUARIOS, empresa, casa, saida);
}

bool CVendaroDados::AutorizaUsuario(const std::string& nome, const std::string& senha, REG_DPL_CONTROLE* controle,
                                    std::string* avisoCopiaLocal) {
    if (avisoCopiaLocal) avisoCopiaLocal->clear();
    if (!controle) return false;
    // Every login (the operator change, every supervisor's approval) checks
    // the users as the central database holds them now, when it answers.
    std::string motivo;
    const EOrigemUsuarios origem = CarregaUsuarios(*controle, &motivo);
    if (origem == EOrigemUsuarios::Recusada) {
        MessageBoxA(nullptr, kTextoUsuariosRecusados, "Tovra ECF", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return false;
    }
    if (origem == EOrigemUsuarios::CopiaLocal && avisoCopiaLocal) *avisoCopiaLocal = TextoUsuariosCopiaLocal(motivo);
    REG_DPL_USUARIOS u{};
    const std::string empresa = TextoDoCampo(controle->cCodigoEmpresa, sizeof controle->cCodigoEmpresa);
    if (ValidaUsuario(empresa, nome, senha, &u)) {
        std::memset(controle->cNomeUsuario, 0, sizeof controle->cNomeUsuario);
        const std::string nomeUsuario = TextoDoCampo(u.cNome, sizeof u.cNome).substr(0, 17);
        std::memcpy(controle->cNomeUsuario, nomeUsuario.data(), nomeUsuario.size());
        controle->iUsuario = static_cast<uint16_t>(u.lCodigo & 0xFFFF);
        controle->cTodosDireitos = u.cTodosDireitos;
        controle->cEnterComoTab = u.cEnterComoTab;
        return true;
    }
    // A damaged users file lets nobody in and says so: its records are not
    // trusted (ZtAbreCadastro refuses it), and "not registered" would hide why.
    const std::string dano = ZtDanoCadastro(ARQ_DPL_USUARIOS, empresa, sizeof(REG_DPL_USUARIOS));
    MessageBoxA(nullptr, dano.empty() ? "Usuário não cadastrado ou senha inválida." : dano.c_str(), "Tovra ECF",
                MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return false;
}
