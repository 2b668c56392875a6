// The customer connection's whole record of a customer, as the reports read it.
#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/ConexaoCliente.h"

namespace {

void PoeTexto(uint8_t* destino, size_t offset, const std::string& utf8, size_t largura) {
    const std::string texto = DaBase(utf8);
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

}  // namespace

HRESULT CConexaoCliente::Le(int32_t ponteiro, ZTCFRT* cliente, int32_t reservado) {
    if (!cliente || reservado != 0) return static_cast<HRESULT>(0x80040858u);
    std::memset(cliente, 0, sizeof *cliente);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string codigo, nome, documento, endereco, bairro, cidade, uf;
        long long numero = 0;
        m_base->Sessao() << "SELECT c.codigo, c.nome, c.cpf_cnpj, c.endereco, COALESCE(f.numero, 0),"
                            " COALESCE(f.bairro, ''), COALESCE(f.cidade, ''), COALESCE(u.uf, '') FROM cliente c"
                            " LEFT JOIN cliente_ficha f ON f.empresa = c.empresa AND f.cliente = c.ponteiro"
                            " LEFT JOIN cliente_uf u ON u.empresa = c.empresa AND u.cliente = c.ponteiro"
                            " WHERE c.empresa = :e AND c.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(codigo), soci::into(nome), soci::into(documento),
            soci::into(endereco), soci::into(numero), soci::into(bairro), soci::into(cidade), soci::into(uf);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        uint8_t* d = cliente->cDados;
        PoeTexto(d, kCfrtNome, nome, kCfrtTamanhoNome);
        PoeTexto(d, kCfrtCodigo, codigo, kCfrtTamanhoCodigo);
        PoeTexto(d, kCfrtCnpjCpf, documento, kCfrtTamanhoCnpjCpf);
        const int32_t n = static_cast<int32_t>(std::clamp(numero, 0LL, 0x7FFFFFFFLL));
        std::memcpy(d + kCfrtNumero, &n, sizeof n);
        PoeTexto(d, kCfrtEndereco, endereco, kCfrtTamanhoEndereco);
        PoeTexto(d, kCfrtBairro, bairro, kCfrtTamanhoBairro);
        PoeTexto(d, kCfrtCidade, cidade, kCfrtTamanhoCidade);
        PoeTexto(d, kCfrtEstado, uf, 2);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(cliente, 0, sizeof *cliente);
        return kPradexBaseIndisponivel;
    }
}
