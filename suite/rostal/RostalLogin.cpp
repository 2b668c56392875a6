/*
 * Signs a user in to a company and fills the caller's control record with the session and the
 * company's data. RostalAutentica first tries the session already in the record; when that does
 * not hold, it clears the session fields and asks a login backend for credentials, a limited
 * number of times. Both paths load the company's data from the central database before they write
 * the session. The backend is one pointer shared by the whole process, which RostalDefinePedeLogin
 * replaces.
 */
#include "suite/rostal/RostalLogin.h"

#include <soci/soci.h>

#include <cstring>

#include "foundation/text/Texto.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/rostal/RostalComum.h"

namespace {

// Null means no replacement is set. The pointer is never freed here, so a backend must outlive its
// use by logins.
IRostalPedeLogin* g_pedeLogin = nullptr;

IRostalPedeLogin* PedeLogin() {
    // A backend that was set wins even in a Qt build. With neither, the result is null and
    // RostalAutentica fails without asking.
    if (g_pedeLogin) return g_pedeLogin;
#ifdef ZT_ROSTAL_QT
    return RostalPedeLoginQt();
#else
    return nullptr;
#endif
}


void LimpaSessao(REG_DPL_CONTROLE* controle) {
    std::memset(controle->cCodigoEmpresa, 0, sizeof controle->cCodigoEmpresa);
    std::memset(controle->cNomeUsuario, 0, sizeof controle->cNomeUsuario);
    controle->iUsuario = 0;
    controle->lSessao = 0;
}

// COUNT gives a row even for an unknown company, so n is then 0 and the answer false.
bool EmpresaExiste(CBaseCentral& base, const std::string& empresa) {
    const std::string e = ParaBase(empresa);
    long long n = 0;
    base.Sessao() << "SELECT COUNT(*) FROM empresa WHERE codigo = :e", soci::use(e), soci::into(n);
    return n == 1;
}

// Called last, once RostalPreencheEmpresa has succeeded, so a failed load never leaves a new
// session in the record.
void PreencheSessao(const std::string& empresa, const UsuarioCentral& usuario, int32_t sessao,
                    REG_DPL_CONTROLE* controle) {
    RostalCopiaTexto(controle->cCodigoEmpresa, sizeof controle->cCodigoEmpresa, empresa);
    RostalCopiaTexto(controle->cNomeUsuario, sizeof controle->cNomeUsuario, usuario.nome);
    controle->iUsuario = static_cast<uint16_t>(usuario.codigo);
    controle->lSessao = sessao;
    controle->cTodosDireitos = usuario.todosDireitos ? 1 : 0;
    controle->cEnterComoTab = usuario.enterComoTab ? 1 : 0;
}

}  // namespace

// Returns the previous backend so a caller can put it back; null restores the default choice.
IRostalPedeLogin* RostalDefinePedeLogin(IRostalPedeLogin* backend) {
    IRostalPedeLogin* anterior = g_pedeLogin;
    g_pedeLogin = backend;
    return anterior;
}

// An unknown company returns false with the record untouched. With a branch above 0 the result
// tells whether that branch exists, and the company's fields are already written by then.
bool RostalPreencheEmpresa(CBaseCentral& base, const std::string& empresa, int filial, REG_DPL_CONTROLE* c) {
    const std::string e = ParaBase(empresa);
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << "SELECT razao_social, cnpj, inscricao, uf, endereco, numero, complemento, bairro,"
                                  " municipio, cep, telefone, fax, contato FROM empresa WHERE codigo = :e",
         soci::use(e));
    bool achou = false;
    for (const soci::row& r : linhas) {
        achou = true;
        RostalCopiaTexto(c->cRazaoSocial, sizeof c->cRazaoSocial, ZtTexto(r, 0));
        RostalCopiaTexto(c->cIdentificacao14, sizeof c->cIdentificacao14, ZtTexto(r, 1));
        RostalCopiaTexto(c->cIdentificacao8, sizeof c->cIdentificacao8, ZtTexto(r, 2));
        RostalCopiaTexto(c->cUF, sizeof c->cUF, ZtTexto(r, 3));
        RostalCopiaTexto(c->cEndereco, sizeof c->cEndereco, ZtTexto(r, 4));
        RostalCopiaTexto(c->cNumero, sizeof c->cNumero, ZtTexto(r, 5));
        RostalCopiaTexto(c->cComplemento, sizeof c->cComplemento, ZtTexto(r, 6));
        RostalCopiaTexto(c->cBairro, sizeof c->cBairro, ZtTexto(r, 7));
        RostalCopiaTexto(c->cMunicipio, sizeof c->cMunicipio, ZtTexto(r, 8));
        RostalCopiaTexto(c->cCEP, sizeof c->cCEP, ZtTexto(r, 9));
        RostalCopiaTexto(c->cTelefone, sizeof c->cTelefone, ZtTexto(r, 10));
        RostalCopiaTexto(c->cFax, sizeof c->cFax, ZtTexto(r, 11));
        RostalCopiaTexto(c->cContato, sizeof c->cContato, ZtTexto(r, 12));
    }
    if (!achou) return false;
    // The settings of the company's tills; a company without them keeps zeros.
    soci::rowset<soci::row> config =
        (base.Sessao().prepare << "SELECT chave_aliquota_servico, exige_item_grade, programa_credito_estadual,"
                                  " identifica_consumidor_sc FROM empresa_config_caixa WHERE empresa = :e",
         soci::use(e));
    // Zeroed before the loop, which makes no turn without a row; otherwise the values of a company
    // loaded earlier would remain.
    c->iChaveAliqServico = 0;
    c->cExigeItemGrade = c->cProgramaCreditoEstadual = c->cIdentificaConsumidorSC = 0;
    for (const soci::row& r : config) {
        c->iChaveAliqServico = static_cast<uint16_t>(ZtInteiro(r, 0));
        // Compared with 0 before narrowing: 256 cast straight to uint8_t would become 0, while
        // here it gives 1.
        c->cExigeItemGrade = static_cast<uint8_t>(ZtInteiro(r, 1) != 0);
        c->cProgramaCreditoEstadual = static_cast<uint8_t>(ZtInteiro(r, 2) != 0);
        c->cIdentificaConsumidorSC = static_cast<uint8_t>(ZtInteiro(r, 3) != 0);
    }
    if (filial > 0) {
        const long long f = filial;
        soci::rowset<soci::row> filiais =
            (base.Sessao().prepare << "SELECT uf FROM filial WHERE empresa = :e AND codigo = :f", soci::use(e),
             soci::use(f));
        achou = false;
        for (const soci::row& r : filiais) {
            achou = true;
            const std::string uf = ZtTexto(r, 0);
            // The branch's state replaces the company's only when filled in: company SP with a
            // blank branch stays SP, with branch RJ becomes RJ.
            if (!uf.empty()) RostalCopiaTexto(c->cUF, sizeof c->cUF, uf);
        }
    }
    return achou;
}

bool RostalAutentica(CBaseCentral& base, REG_DPL_CONTROLE* controle) {
    // Copied out first, because LimpaSessao zeroes these fields and the company code is still
    // needed to start the login data.
    const std::string empresaPedida = TextoDoCampo(controle->cCodigoEmpresa, sizeof controle->cCodigoEmpresa);
    const uint16_t usuarioPedido = controle->iUsuario;
    const int32_t sessaoPedida = controle->lSessao;

    // A launcher's session: taken as it is when the back office created it
    // for this company and user.
    if (!empresaPedida.empty() && usuarioPedido != 0 && sessaoPedida != 0 &&
        SessaoValida(base, sessaoPedida, empresaPedida, usuarioPedido)) {
        UsuarioCentral usuario;
        if (LeUsuarioEmpresa(base, empresaPedida, usuarioPedido, &usuario) &&
            RostalPreencheEmpresa(base, empresaPedida, 0, controle)) {
            PreencheSessao(empresaPedida, usuario, sessaoPedida, controle);
            return true;
        }
    }
    LimpaSessao(controle);

    IRostalPedeLogin* pede = PedeLogin();
    if (!pede) return false;
    RostalDadosLogin dados;
    dados.empresa = empresaPedida;
    std::string aviso;
    for (int tentativa = 0; tentativa < kTentativasLogin; ++tentativa) {
        // The login data outlives each attempt, so company and user carry over to the next one and
        // only the password starts empty.
        dados.senha.clear();
        if (!pede->Pede(&dados, aviso)) return false;
        UsuarioCentral usuario;
        // The same answer for an unknown company, an unknown user and a wrong
        // password, so the window tells nobody which names exist.
        const bool aceito = EmpresaExiste(base, dados.empresa) &&
                            ProcuraUsuarioEmpresa(base, dados.empresa, dados.usuario, &usuario) &&
                            ConfereSenhaCentral(base, usuario.codigo, dados.senha);
        std::fill(dados.senha.begin(), dados.senha.end(), '\0');
        if (!aceito) {
            aviso = "Empresa, usuário ou senha inválidos.";
            continue;
        }
        // A session is created only after the credentials are accepted; 0 means none was created
        // and ends the login without another attempt.
        const int32_t sessao = CriaSessao(base, dados.empresa, usuario.codigo);
        if (sessao == 0 || !RostalPreencheEmpresa(base, dados.empresa, 0, controle)) return false;
        PreencheSessao(dados.empresa, usuario, sessao, controle);
        return true;
    }
    // Reached only when every attempt was refused; a false from Pede returns earlier, without this
    // notice.
    pede->Recusado(aviso);
    return false;
}
