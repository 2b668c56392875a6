// The program's outside reads: the session check and the report's names and
// item texts from the central database through the Pradex connections, opened
// for one report and closed after it.
#include <cstring>
#include <memory>

#include "servers/movement/ConexoesRelatorio.h"
#include "servers/movement/dav/DAVBase.h"

namespace {

// Record fields are bytes that may fill their whole width without a zero, so the length is bounded
// by the field. A zero inside the field ends the text.
std::string Texto(const uint8_t* p, size_t maximo) {
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, maximo));
}

// The report's connections with the DAV item's texts read through them.
struct ConexoesDAV : CConexoesRelatorio {
    // For a service the item's product pointer holds the service's position. A failure after the
    // first read leaves t partly filled, so the caller must drop it, as EmiteDAV does by
    // returning.
    HRESULT LeServico(const tagREG_JQ_ITENS_DAVPS& item, TextosItemDAV* t) {
        _REG_SERVICOSPS s{};
        HRESULT hr = servicos.Le(static_cast<int32_t>(item.regPosProduto.lPonteiroProduto), &s,
                                 item.iPonteiroTabelaPrecos);
        if (FAILED(hr)) return hr;
        t->codigo = Texto(s.cDados + kServicoCodigo, kServicoTamanhoCodigo);
        t->descricao = Texto(s.cDados + kServicoDescricao, kServicoTamanhoDescricao);
        uint16_t unidade = 0;
        // Copied byte by byte, because the offset into the record need not be aligned for a 16-bit
        // read.
        std::memcpy(&unidade, s.cDados + kServicoUnidade, sizeof unidade);
        // Unit 0 is a service without a unit: a blank unit, nothing to read.
        if (unidade == 0) return S_OK;
        REG_HV_UNIDADEPS u{};
        hr = produtos.LeUnidade(unidade, &u);
        if (FAILED(hr)) return hr;
        t->unidade = Texto(u.cDados + kUnidadeSigla, 11);
        return S_OK;
    }

    // Reads the product twice: the light record gives code, description, unit and grade numbers,
    // and the full one gives the three extra texts. A failure at any step is returned, and the
    // report ends with it.
    HRESULT LeProduto(const tagREG_JQ_ITENS_DAVPS& item, TextosItemDAV* t) {
        const int32_t ponteiro = static_cast<int32_t>(item.regPosProduto.lPonteiroProduto);
        _REG_PRODUTOLITEPS p{};
        HRESULT hr = produtos.LeLight(ponteiro, item.iPonteiroTabelaPrecos, &p);
        if (FAILED(hr)) return hr;
        t->codigo = Texto(p.cDados + kProdutoLiteCodigo, 19);
        t->descricao = Texto(p.cDados + kProdutoLiteDescricao, 121);
        t->unidade = Texto(p.cDados + kProdutoLiteUnidade, 11);
        const size_t gradesProduto[] = {kProdutoLiteGrade1, kProdutoLiteGrade2, kProdutoLiteGrade3};
        const uint16_t itensGrade[] = {item.regPosProduto.iPonteiroItemGrade1, item.regPosProduto.iPonteiroItemGrade2,
                                       item.regPosProduto.iPonteiroItemGrade3};
        for (int k = 0; k < 3; ++k) {
            uint16_t grade = 0;
            std::memcpy(&grade, p.cDados + gradesProduto[k], sizeof grade);
            // A grade text needs both halves, the grade from the product and the chosen entry from
            // the item. With grade 12 and entry 0 the text stays blank and nothing is read; this
            // is no error.
            if (grade == 0 || itensGrade[k] == 0) continue;
            _REG_ITENS_GRADE_PRODUTOPS g{};
            hr = grades.LeItemGrade(grade, itensGrade[k], &g);
            if (FAILED(hr)) return hr;
            t->grade[k] = Texto(g.cDados + kItemGradeDescricao, kItemGradeTamanhoDescricao);
        }
        // The full record is held on the heap by a unique_ptr, so the early return below frees it
        // too.
        auto completo = std::make_unique<_REG_PRODUTOPS>();
        std::memset(completo.get(), 0, sizeof *completo);
        hr = produtos.Le(ponteiro, completo.get(), item.iPonteiroTabelaPrecos);
        if (FAILED(hr)) return hr;
        const size_t textos[] = {kProdutoTexto1, kProdutoTexto2, kProdutoTexto3};
        for (int k = 0; k < 3; ++k) t->extras[k] = Texto(completo->cDados + textos[k], kProdutoTamanhoTexto);
        return S_OK;
    }
};

}  // namespace

// The lambdas share one slot that is empty until abre fills it. The shared_ptr keeps the slot
// alive as long as a copy of the readers exists, and copies share it too: opening one of them
// again replaces the connections that the others are using.
LeitoresDAV LeitoresDAVPadrao() {
    auto conexoes = std::make_shared<std::unique_ptr<ConexoesDAV>>();
    LeitoresDAV l;
    l.abre = [conexoes](const std::string& empresa, uint16_t usuario, int32_t sessao) {
        auto c = std::make_unique<ConexoesDAV>();
        // The new connections are opened in a local first. If that fails they are destroyed here
        // and the slot keeps what it had.
        const HRESULT hr = c->Abre(empresa, usuario, sessao);
        if (FAILED(hr)) return hr;
        *conexoes = std::move(c);
        return S_OK;
    };
    // Destroys the connections and leaves the slot empty, so a later read answers E_UNEXPECTED
    // instead of using a closed connection. Calling it twice does no harm.
    l.fecha = [conexoes] { conexoes->reset(); };
    l.nomeCliente = [conexoes](uint32_t ponteiro, std::string* nome) -> HRESULT {
        if (!*conexoes) return E_UNEXPECTED;
        auto r = std::make_unique<ZTCFRT>();
        std::memset(r.get(), 0, sizeof *r);
        const HRESULT hr = (*conexoes)->clientes.Le(static_cast<int32_t>(ponteiro), r.get(), 0);
        // The name is set on success alone; on failure the caller's string keeps what it held. The
        // three readers below follow the same rule.
        if (SUCCEEDED(hr)) *nome = Texto(r->cDados + kCfrtNome, kCfrtTamanhoNome);
        return hr;
    };
    l.nomeVendedor = [conexoes](uint16_t ponteiro, std::string* nome) -> HRESULT {
        if (!*conexoes) return E_UNEXPECTED;
        ZT_VENDEDOR v{};
        const HRESULT hr = (*conexoes)->vendedores.Le(ponteiro, &v);
        if (SUCCEEDED(hr)) *nome = Texto(v.cDados + kVendedorNome, kVendedorTamanhoNome);
        return hr;
    };
    l.nomeCondicao = [conexoes](uint16_t ponteiro, std::string* nome) -> HRESULT {
        if (!*conexoes) return E_UNEXPECTED;
        _REG_COND_PAGTOPS c{};
        const HRESULT hr = (*conexoes)->condicoes.Le(ponteiro, &c);
        if (SUCCEEDED(hr)) *nome = Texto(c.cDados + kCondicaoNome, kCondicaoTamanhoNome);
        return hr;
    };
    l.nomeFormaPgto = [conexoes](uint16_t ponteiro, std::string* nome) -> HRESULT {
        if (!*conexoes) return E_UNEXPECTED;
        tagREG_FORMA_PAGAMENTOPS r{};
        const HRESULT hr = (*conexoes)->formas.LeFormaPagamento(ponteiro, &r);
        if (SUCCEEDED(hr)) *nome = Texto(r.cDados + kFormaPagamentoNome, kFormaPagamentoTamanhoNome);
        return hr;
    };
    // The item readers pass through the same slot and give the result of the connection's method,
    // with E_UNEXPECTED before abre or after fecha.
    l.leServico = [conexoes](const tagREG_JQ_ITENS_DAVPS& item, TextosItemDAV* t) -> HRESULT {
        return *conexoes ? (*conexoes)->LeServico(item, t) : E_UNEXPECTED;
    };
    l.leProduto = [conexoes](const tagREG_JQ_ITENS_DAVPS& item, TextosItemDAV* t) -> HRESULT {
        return *conexoes ? (*conexoes)->LeProduto(item, t) : E_UNEXPECTED;
    };
    return l;
}

// Gives the check that a base uses until DefineVerificacao puts another in its place, as the tests
// do to run without a database.
VerificaSessaoDAV VerificaSessaoDAVPadrao() {
    // Opening the branch connection checks the session and the user against the company.
    return [](const std::string& empresa, uint16_t usuario, int32_t sessao) {
        // The connection serves the check alone and is closed before the answer. When the opening
        // fails, its code is the answer and Finaliza is not called.
        CConexaoFilial filial;
        const HRESULT hr = filial.Inicializa(empresa, usuario, sessao, false);
        if (SUCCEEDED(hr)) filial.Finaliza();
        return hr;
    };
}
