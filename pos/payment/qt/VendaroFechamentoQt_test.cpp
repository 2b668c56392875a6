// The closing windows offscreen: the summary closing typed with keys, the
// control panel's pages and keys, and a picture of each window.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "platform/win/CodePage.h"
#include "pos/payment/qt/VendaroFechamento.h"
#include "pos/payment/testing/TesteResumido.h"

using namespace resumido_teste;

class FechamentoQt : public TesteResumido {
protected:
    template <class T>
    static T* Widget(QWidget& d, int numero) {
        return d.findChild<T*>(QString::number(numero));
    }
    static std::string TextoDe(QWidget& d, int numero) {
        return Utf8ToCp1252(Widget<QLineEdit>(d, numero)->text().toStdString());
    }
    // The window as a picture in the test's folder, and in ZT_TELAS when set
    // (how docs/screens is refreshed).
    void Foto(QWidget& janela, const std::string& nome) {
        janela.show();
        QApplication::processEvents();
        const QPixmap foto = janela.grab();
        EXPECT_FALSE(foto.isNull());
        EXPECT_TRUE(foto.save(QString::fromStdString(m_raiz.path() + nome + ".png")));
        if (const char* pasta = std::getenv("ZT_TELAS"))
            foto.save(QString::fromStdString(std::string(pasta) + "/" + nome + ".png"));
        EXPECT_TRUE(std::filesystem::exists(m_raiz.path() + nome + ".png"));
    }
};

TEST_F(FechamentoQt, ResumidoDigitadoComTeclas) {
    AbreVenda({125000});
    CVendaroFinalizaResumido dialogo(m_telaPerfil, m_controle);
    dialogo.show();
    QApplication::processEvents();
    auto* valor = Widget<QLineEdit>(dialogo, kResValor);
    ASSERT_NE(valor, nullptr);
    EXPECT_EQ(TextoDe(dialogo, kResTotalPagar), "12,50");
    valor->selectAll();
    QTest::keyClicks(valor, "1250");
    EXPECT_EQ(TextoDe(dialogo, kResValor), "12,50");
    QTest::keyClicks(valor, "d");
    EXPECT_EQ(TextoDe(dialogo, kResValor), "0,00");
    EXPECT_EQ(TextoDe(dialogo, kResDinheiro), "12,50");
    EXPECT_EQ(TextoDe(dialogo, kResFalta), "0,00");
    QTest::keyClick(&dialogo, Qt::Key_F9);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(m_telaPerfil.GetVenda().parcelas.size(), 1u);
}

TEST_F(FechamentoQt, CartaoEscolhidoNaLista) {
    CVendaroFinalizaResumidoCartoes cartoes(m_telaPerfil, m_controle);
    auto* lista = Widget<QListWidget>(cartoes, kCarListaCartoes);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("CARTAO"));
    cartoes.show();
    QApplication::processEvents();
    lista->setCurrentRow(0);
    QTest::keyClick(&cartoes, Qt::Key_F8);
    EXPECT_EQ(cartoes.result(), QDialog::Accepted);
    EXPECT_EQ(cartoes.GetFormaSelecionada(), kCartao);
}

TEST_F(FechamentoQt, PainelAbreNasParcelasETeclasMudamDePagina) {
    AbreVenda({100000});
    m_telaPerfil.GetVenda().condicaoPagamentoPadrao = 1;
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    QApplication::processEvents();
    QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
    ASSERT_NE(abas, nullptr);
    EXPECT_EQ(abas->currentIndex(), kPagParcelas);
    EXPECT_FALSE(abas->isTabEnabled(kPagCheques));
    QTest::keyClick(&painel, Qt::Key_F8);
    EXPECT_EQ(abas->currentIndex(), kPagCancelamentos);
    QTest::keyClick(&painel, Qt::Key_F7);
    EXPECT_EQ(abas->currentIndex(), kPagPrincipal);
    QTest::keyClick(&painel, Qt::Key_Escape);
    EXPECT_FALSE(painel.isVisible());
    EXPECT_EQ(painel.result(), QDialog::Rejected);
}

TEST_F(FechamentoQt, FotosDasJanelas) {
    AbreVenda({1000000, 250000});
    auto& venda = m_telaPerfil.GetVenda();
    venda.condicaoPagamentoPadrao = 1;
    venda.formaPagamentoPadrao = kCheque;
    {
        CVendaroFinalizaResumido resumido(m_telaPerfil, m_controle);
        Foto(resumido, "FinalizaResumido");
    }
    {
        CVendaroFinalizaResumidoCartoes cartoes(m_telaPerfil, m_controle);
        Foto(cartoes, "FinalizaResumidoCartoes");
    }
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    const char* nomes[] = {"TabPrincipal", "TabCancelamentos", "TabParcelas", "TabCheques"};
    painel.HabilitaPagina(kPagCheques, true);
    for (int p = 0; p < 4; ++p) {
        painel.SelecionaPagina(p);
        Foto(painel, nomes[p]);
    }
}
