/*
 * Holds the text of each menu command in one table and looks it up by command id. Most entries
 * have two parts split by a line break, a long prompt and then a short name; some have the prompt
 * alone. RecursoStringComando returns the whole entry and PromptStatusComando cuts it down to the
 * first part, so an id missing from the table gives an empty string from both.
 */
#include "pos/front/RecursosMenu.h"

#include <map>

#include "pos/front/VendaroDoc.h"

namespace {

// The table is built on the first call and then shared, so it does not depend on the order in
// which static objects of other source files are initialised. Callers get a const reference and
// cannot alter it. If an id were listed twice, the map would keep the first text and silently
// ignore the second.
const std::map<int, const char*>& Recursos() {
    static const std::map<int, const char*> recursos = {
        {cmd::AbrirEmpresa, "Abrir uma empresa para emissão de cupons fiscais\nAbrir Empresa"},
        {cmd::FecharEmpresa, "Fechar a empresa aberta e atualizar as movimentações\nFechar Empresa"},
        {cmd::AbrirGaveta, "Abrir a gaveta de dinheiro\nAbrir Gaveta"},
        {cmd::ConfigurarImpressoraFiscal, "Configurar a impressora fiscal\nConfigurar Impressora Fiscal"},
        {cmd::FuncoesAdministrativasTEF, "Executar as funções administrativas do TEF\nFunções Administrativas TEF"},
        {cmd::Sair, "Sair do Tovra ECF\nSair"},
        {cmd::BarraFerramentas, "Mostrar ou ocultar a barra de ferramentas\nBarra de Ferramentas"},
        {cmd::BarraStatus, "Mostrar ou ocultar a barra de status\nBarra de Status"},
        {cmd::VendaBalanca, "Vender um item pesado na balança\nVenda com Balança"},
        {cmd::InformacoesImpressora, "Consultar as informações da impressora fiscal\nInformações Impressora"},
        {cmd::CuponsFiscaisEmitidos, "Consultar os cupons fiscais emitidos\nCupons Fiscais Emitidos"},
        {cmd::MapaResumo, "Consultar e imprimir o Mapa Resumo\nMapa Resumo"},
        {cmd::LogCOO, "Consultar o log dos contadores de ordem de operação\nLog COO"},
        {cmd::AberturaDia, "Efetuar a abertura do dia\nAbertura do Dia"},
        {cmd::FechamentoDia, "Efetuar o fechamento do dia (Redução Z)\nFechamento do Dia"},
        {cmd::Sangrias, "Efetuar sangrias (retiradas de dinheiro do caixa)\nSangrias (retiradas de dinheiro do caixa)"},
        {cmd::Suprimentos,
         "Efetuar suprimentos (fornecimentos de dinheiro ao caixa)\nSuprimentos (fornecimentos de dinheiro ao caixa)"},
        {cmd::TrocaOperador, "Efetuar a troca do operador do caixa\nTroca de Operador"},
        {cmd::Sincronizar, "Sincronizar a base de dados local com a base de dados central\nSincronizar Bases de Dados"},
        {cmd::IntegracaoComercial, "Efetuar integração com Tovra Comercial\nEfetuar integração com Tovra Comercial"},
        {cmd::LeituraX, "Emitir a Leitura X\nLeitura X"},
        {cmd::LMFC, "Leitura Memória Fiscal Completa"},
        {cmd::LMFS, "Leitura Memória Fiscal Simplificada"},
        {cmd::EspelhoMFD, "Espelho MFD"},
        {cmd::ArqMFD, "Arq. MFD"},
        {cmd::TabelaProdutos, "Gerar Arquivo Eletrônico da Tabela de Produtos"},
        {cmd::Estoque, "Gerar Arquivo Eletrônico do Estoque"},
        {cmd::DAVEmitidos, "Emitir o relatório dos DAV emitidos"},
        {cmd::MovimentosECF, "Gerar arquivo eletrônico dos Movimentos por ECF"},
        {cmd::MeiosPagamento, "Emitir o relatório dos Meios de Pagamento"},
        {cmd::IdentificacaoPAFECF, "Emitir a Identificação do PAF-ECF"},
        {cmd::VendasPeriodo, "Gerar arquivo eletrônico de Vendas do Período"},
        {cmd::IndiceTecnicoProducao, "Tabela de Índices Técnicos de Produção"},
        {cmd::ParametrosConfiguracao, "Emitir o relatório dos Parâmetros de Configuração"},
        {cmd::RelatorioInformacoesImpressora,
         "Emitir o relatório de informações da impressora fiscal\nRelatório Informações Impressora"},
        {cmd::NotaPromissoria, "Emitir a nota promissória de uma venda a prazo\nNota Promissória"},
        {cmd::Sintegra, "Gerar os arquivos magnéticos do SINTEGRA\nArquivos Magnéticos - SINTEGRA"},
        {cmd::DownloadMemoriaFiscal, "Realiza o Download da Memória Fiscal nas Impressoras Térmicas "},
        {cmd::Ajuda, "Abrir a ajuda do Tovra ECF\nAjuda"},
        {cmd::ConteudoIndice, "Abrir o conteúdo e o índice da ajuda\nConteúdo e Índice"},
        {cmd::Sobre, "Mostrar as informações do programa, a versão e os direitos autorais\nSobre"},
    };
    return recursos;
}

}  // namespace

std::string RecursoStringComando(int id) {
    const auto it = Recursos().find(id);
    // The explicit empty std::string gives both branches one type; the stored const char* is
    // converted into a new string that the caller owns.
    return it == Recursos().end() ? std::string() : it->second;
}

std::string PromptStatusComando(int id) {
    const std::string recurso = RecursoStringComando(id);
    // For "Emitir a Leitura X\nLeitura X" the break is at index 18, so the first 18 characters are
    // returned. "Espelho MFD" has no break: find gives npos, and substr then takes the whole text.
    // The same path makes an empty string come back empty.
    return recurso.substr(0, recurso.find('\n'));
}
