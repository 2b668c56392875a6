// The customer connection's whole record of a customer, as the reports read it.
#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/ConexaoCliente.h"

namespace {

// Converts the text itself before cutting it to `largura` bytes, so callers pass the database text
// as fetched and must not convert it first.
void PoeTexto(uint8_t* destino, size_t offset, const std::string& utf8, size_t largura) {
    const std::string texto = DaBase(utf8);
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

// The whole record of a customer, prepared once per connection.
struct ConsultaCliente {
    // The statement is bound to the addresses of these members, so the object must stay where it
    // was built. A new search only assigns `e` and `p` and runs `st` again.
    std::string e;
    long long p = 0;
    std::string codigo, nome, documento, endereco, bairro, cidade, uf;
    long long numero = 0;
    // In SELECT order: 0 registration, 1 contact, 2 complement, 3 postcode, 4 to 6 area codes, 7
    // to 9 phones.
    std::string x[10];
    long long representante = 0;
    // Declared last so that the members it binds are built before it and destroyed after it.
    soci::statement st;

    explicit ConsultaCliente(CBaseCentral& base)
        : st((base.Sessao().prepare
                  << "SELECT c.codigo, c.nome, c.cpf_cnpj, c.endereco, COALESCE(f.numero, 0),"
                     " COALESCE(f.bairro, ''), COALESCE(f.cidade, ''), COALESCE(u.uf, ''),"
                     " COALESCE(x.inscricao, ''), COALESCE(x.contato, ''), COALESCE(x.complemento, ''),"
                     " COALESCE(x.cep, ''), COALESCE(x.ddd1, ''), COALESCE(x.ddd2, ''), COALESCE(x.ddd3, ''),"
                     " COALESCE(x.telefone1, ''), COALESCE(x.telefone2, ''), COALESCE(x.telefone3, ''),"
                     " COALESCE(x.representante, 0) FROM cliente c"
                     " LEFT JOIN cliente_ficha f ON f.empresa = c.empresa AND f.cliente = c.ponteiro"
                     " LEFT JOIN cliente_uf u ON u.empresa = c.empresa AND u.cliente = c.ponteiro"
                     " LEFT JOIN cliente_relatorio x ON x.empresa = c.empresa AND x.cliente = c.ponteiro"
                     " WHERE c.empresa = :e AND c.ponteiro = :p",
              soci::use(e), soci::use(p), soci::into(codigo), soci::into(nome), soci::into(documento),
              soci::into(endereco), soci::into(numero), soci::into(bairro), soci::into(cidade), soci::into(uf),
              soci::into(x[0]), soci::into(x[1]), soci::into(x[2]), soci::into(x[3]), soci::into(x[4]),
              soci::into(x[5]), soci::into(x[6]), soci::into(x[7]), soci::into(x[8]), soci::into(x[9]),
              soci::into(representante))) {}
};

}  // namespace

// Searches by the customer's own pointer, not the registration pointer LeCadastro takes. It leaves
// m_ultimoCliente alone, so LeEndereco still answers for the last registration read.
HRESULT CConexaoCliente::Le(int32_t ponteiro, ZTCFRT* cliente, int32_t reservado) {
    if (!cliente || reservado != 0) return static_cast<HRESULT>(0x80040858u);
    std::memset(cliente, 0, sizeof *cliente);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        ConsultaCliente& q = Consulta<ConsultaCliente>();
        // These must be assigned before the statement runs, since it reads its parameters from the
        // members.
        q.e = ParaBase(m_empresa);
        q.p = ponteiro;
        const bool achou = m_base->LePrimeiraLinha(q.st);
        // Counted before the result is tested, so a customer not found counts as a read too.
        ContaLeituraPradex("cliente");
        if (!achou) return kPradexNaoEncontrado;
        const std::string* x = q.x;
        const std::string &codigo = q.codigo, &nome = q.nome, &documento = q.documento, &endereco = q.endereco,
                          &bairro = q.bairro, &cidade = q.cidade, &uf = q.uf;
        const long long numero = q.numero, representanteBase = q.representante;
        uint8_t* d = cliente->cDados;
        PoeTexto(d, kCfrtInscricao, x[0], 24);
        PoeTexto(d, kCfrtContato, x[1], 31);
        PoeTexto(d, kCfrtComplemento, x[2], 22);
        PoeTexto(d, kCfrtCep, x[3], 9);
        // For i = 2 the area code x[6] goes to 3034 + 16 = 3050 and the phone x[9] to 2978 + 24 =
        // 3002. Each width is one byte short of its step, which leaves a zero after each text.
        for (int i = 0; i < 3; ++i) {
            PoeTexto(d, kCfrtDdd1 + 8 * i, x[4 + i], 7);
            PoeTexto(d, kCfrtTelefone1 + 12 * i, x[7 + i], 11);
        }
        const int32_t representante = static_cast<int32_t>(representanteBase);
        std::memcpy(d + kCfrtRepresentante, &representante, sizeof representante);
        PoeTexto(d, kCfrtNome, nome, kCfrtTamanhoNome);
        PoeTexto(d, kCfrtCodigo, codigo, kCfrtTamanhoCodigo);
        PoeTexto(d, kCfrtCnpjCpf, documento, kCfrtTamanhoCnpjCpf);
        // Clamped before narrowing: -5 becomes 0, which stands for no number, and 3000000000
        // becomes 2147483647.
        const int32_t n = static_cast<int32_t>(std::clamp(numero, 0LL, 0x7FFFFFFFLL));
        std::memcpy(d + kCfrtNumero, &n, sizeof n);
        PoeTexto(d, kCfrtEndereco, endereco, kCfrtTamanhoEndereco);
        PoeTexto(d, kCfrtBairro, bairro, kCfrtTamanhoBairro);
        PoeTexto(d, kCfrtCidade, cidade, kCfrtTamanhoCidade);
        PoeTexto(d, kCfrtEstado, uf, 2);
        return S_OK;
    } catch (const std::exception&) {
        // `q` is not used after this call.
        EsqueceConsultas();
        // The failure may come when some fields are already copied, so the record is zeroed again
        // and the caller sees no half-filled customer.
        std::memset(cliente, 0, sizeof *cliente);
        return kPradexBaseIndisponivel;
    }
}
