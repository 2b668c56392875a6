/*
 * Checks how the suite's exceptions become HRESULTs and how CZTException finds, cuts and shows its
 * text. The HResult tests need no setup, as they use only numbers and thrown values. The Excecao
 * tests run with a temporary messages folder that is named in the registry and holds a file for
 * module 12 only. Message boxes go to a scripted backend, so a test can read back the text,
 * caption and type of each box.
 */
#include "foundation/errors/ZTException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"

namespace {

class Excecao : public ZtRootTest {
protected:
    void SetUp() override {
        const std::string pasta = m_root.path() + "Mensagens/";
        std::filesystem::create_directories(pasta);
        // The folder has to be in the registry before a test builds an exception with a number,
        // because the message lookup starts from this value.
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Mensagens", pasta), ERROR_SUCCESS);
        std::ofstream(pasta + "ZTJQMens.txt", std::ios::binary) << "16055   Arquivo não encontrado.\r\n";
    }

    // Declared before m_backend, which is initialised from it; members are built in declaration
    // order.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_backend{m_caixas};
};

// Calls ExcecaoParaHResult inside the handler, since it takes no argument and works on the
// exception being handled at that moment.
template <typename Lancador>
HRESULT Mapeia(Lancador lanca) {
    try {
        lanca();
    } catch (...) {
        return ExcecaoParaHResult();
    }
    return S_OK;
}

}  // namespace

TEST(HResult, NumerosDeMensagemEErrosDoSistema) {
    // The message number fills the low 16 bits under 0x8004: 16055 is 0x3EB7, which gives
    // 0x80043EB7.
    EXPECT_EQ(CodigoParaHResult(16055), static_cast<HRESULT>(0x80043EB7u));
    EXPECT_EQ(CodigoParaHResult(1901), static_cast<HRESULT>(0x8004076Du));
    for (int32_t n : {1, 16021, 16055, 16179, 65535}) {
        SCOPED_TRACE(n);
        EXPECT_LT(CodigoParaHResult(n), 0);
        EXPECT_TRUE(FAILED(CodigoParaHResult(n)));
    }
    EXPECT_EQ(ErroSOParaHResult(2), static_cast<HRESULT>(0x80070002u));
    // Only the low 16 bits of a system error survive: 0x12345 becomes 0x2345 under 0x8007. Zero
    // and negative values pass through unchanged, so a value that is already an HRESULT is not
    // wrapped again.
    EXPECT_EQ(ErroSOParaHResult(0x12345), static_cast<HRESULT>(0x80072345u));
    EXPECT_EQ(ErroSOParaHResult(0), 0);
    EXPECT_EQ(ErroSOParaHResult(-7), -7);
    EXPECT_EQ(ErroSOParaHResult(32), HRESULT_FROM_WIN32(32));
}

TEST(HResult, MapaDeExcecoes) {
    EXPECT_EQ(Mapeia([] { throw CZTException(16055, 12, 0); }), CodigoParaHResult(16055));
    EXPECT_EQ(Mapeia([] { throw CZTException("texto", 12, 0); }), ZT_E_EXCECAO_SEM_NUMERO);
    EXPECT_EQ(Mapeia([] { throw CZTExceptionEx(E_INVALIDARG, 1, 2, "a", "b", 3); }), E_INVALIDARG);
    EXPECT_EQ(Mapeia([] { throw int32_t{-5}; }), -5);
    // bad_alloc is also a std::exception, so the mapping must tell it apart before the general
    // case below. The same holds for filesystem_error, which keeps its system error 2.
    EXPECT_EQ(Mapeia([] { throw std::bad_alloc(); }), ZT_E_BAD_ALLOC);
    EXPECT_EQ(Mapeia([] { throw std::runtime_error("x"); }), ZT_E_STD_EXCEPTION);
    EXPECT_EQ(Mapeia([] { throw 3.5; }), ZT_E_DESCONHECIDA);
    EXPECT_EQ(Mapeia([] {
                  throw std::filesystem::filesystem_error("x", std::make_error_code(std::errc::no_such_file_or_directory));
              }),
              static_cast<HRESULT>(0x80070002u));
    // No exception is being handled here, and that has a code of its own.
    EXPECT_EQ(ExcecaoParaHResult(), ZT_E_NENHUMA_EXCECAO);
}

TEST_F(Excecao, TextoCarregadoDoArquivoDeMensagens) {
    const CZTException e(16055, 12, 0);
    EXPECT_EQ(e.GetNumero(), 16055);
    EXPECT_EQ(e.GetModulo(), 12);
    EXPECT_EQ(e.GetErroSO(), 0);
    EXPECT_EQ(e.GetTexto(), "Arquivo não encontrado.");
    EXPECT_STREQ(e.what(), "Arquivo não encontrado.");
}

TEST_F(Excecao, LancadaPorValorCapturadaPorReferencia) {
    try {
        throw CZTException(16055, 12, 2);
    } catch (const CZTException& e) {
        EXPECT_EQ(e.GetTexto(), "Arquivo não encontrado.");
        EXPECT_EQ(e.GetErroSO(), 2);
    }
}

TEST_F(Excecao, GetErrorMessageCortaNoTamanho) {
    const CZTException e("Texto bem comprido", 12, 0);
    // Ten bytes take nine characters and the closing zero, so the text is cut after "Texto bem".
    char buffer[10];
    std::memset(buffer, 'z', sizeof buffer);
    // The help context must come back as it went in.
    UINT ajuda = 77;
    EXPECT_EQ(e.GetErrorMessage(buffer, sizeof buffer, &ajuda), TRUE);
    EXPECT_STREQ(buffer, "Texto bem");
    EXPECT_EQ(ajuda, 77u);
    const CZTException semTexto(4242, 12, 0);
    EXPECT_EQ(semTexto.GetErrorMessage(buffer, sizeof buffer), FALSE);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Excecao, ReportErrorComErroDoSistema) {
    const CZTException e("Falha ao gravar", 12, 2);
    m_caixas->QueueAnswer(IDOK);
    EXPECT_EQ(e.ReportError(), IDOK);
    ASSERT_EQ(m_caixas->count(), 1u);
    const auto caixa = m_caixas->last();
    EXPECT_EQ(caixa.text, "Falha ao gravar\nErro do SO: 2 - " + PegaTextoErroSO(2));
    EXPECT_EQ(caixa.caption, PegaNomeModulo(12));
    EXPECT_EQ(caixa.type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(Excecao, ReportErrorDeNumeroSemTexto) {
    const CZTException e(4242, 12, 0);
    e.ReportError(MB_OK | MB_ICONSTOP);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Erro desconhecido encontrado. Código (4242)");
    EXPECT_EQ(m_caixas->last().type, MB_OK | MB_ICONSTOP);   // an icon given stays alone
}

TEST_F(Excecao, ArquivoDeMensagensAusenteEhAvisadoUmaVez) {
    const CZTException e(16055, 7, 0);   // no file ZT<code>Mens.txt for this module
    EXPECT_EQ(e.GetTexto(), "");
    EXPECT_EQ(e.GetTexto(), "");
    EXPECT_STREQ(e.what(), "");
    // Three reads of the text give one box, so a failed load is not tried again.
    EXPECT_EQ(m_caixas->count(), 1u);
}

TEST_F(Excecao, ErroDoSistemaSemTextoNaoGanhaSegundaLinha) {
    // 987654 has no system text, so the second line is left out entirely. MB_YESNO carries no
    // icon, so the exclamation icon is added.
    const CZTException e("Falha", 12, 987654);
    e.ReportError(MB_YESNO);
    EXPECT_EQ(m_caixas->last().text, "Falha");
    EXPECT_EQ(m_caixas->last().type, MB_YESNO | MB_ICONEXCLAMATION);
}
