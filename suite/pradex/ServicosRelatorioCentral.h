#pragma once
// The grid-text and order-document services over the central database: the
// grid texts are the descriptions of the grid items (grade_item), the
// document number of an order its pedido_documento row.
#include <memory>
#include <string>

#include "suite/pradex/ServicosRelatorio.h"

class CConexaoPradex;

class CServicoGradeCentral final : public IZTServicoGrade {
public:
    CServicoGradeCentral();
    ~CServicoGradeCentral() override;
    HRESULT Inicializa(const std::string& bsEmpresa, uint16_t iUsuario, int32_t lSessao) override;
    HRESULT LeTextoGrade(uint16_t iTipoGrade, uint16_t iItemGrade, REG_TEXTO_GRADEPS* pRegTexto) override;

private:
    std::unique_ptr<CConexaoPradex> m_conexao;
};

class CDocumentoPedidoCentral final : public IZTDocumentoPedido {
public:
    CDocumentoPedidoCentral();
    ~CDocumentoPedidoCentral() override;
    HRESULT Inicializa(const REG_DOCUMENTO_INICIALIZACAO& regInicializacao) override;
    // An order without a document row: kPradexNaoEncontrado.
    HRESULT LeDocumento(int32_t lChavePedido, int32_t lVersao, REG_DOCUMENTO_PEDIDOPS* pRegDocumento) override;
    HRESULT LeNumerosDocumentos(const std::vector<int32_t>& chaves,
                                std::vector<REG_NUMERO_DOCUMENTO_PEDIDO>* numeros) override;

private:
    std::unique_ptr<CConexaoPradex> m_conexao;
};

// Put the services in this process's class table.
void RegistraServicosRelatorio();
