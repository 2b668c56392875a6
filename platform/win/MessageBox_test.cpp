/*
 * Exercises the message-box functions without a screen: the default-button rule, the answers given
 * with no backend, and the calls that reach a scripted backend, which records each box and answers
 * from rows, queued answers or the default button. The installed backend is shared by the whole
 * process, so each test that needs one sets it through a scoped guard that puts the previous one
 * back. The application title is shared in the same way but has no guard, so the test that sets it
 * clears it itself.
 */
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ScriptedMessageBox.h"

// The button set and the default-button number are combined in each row. MB_YESNO with
// MB_DEFBUTTON3 asks for index 2 of two buttons, so the first, IDYES, is expected.
TEST(DefaultMessageBoxAnswer, IsTheDefaultButtonOfEachStyle) {
    struct Caso {
        const char* name;
        UINT type;
        int answer;
    };
    const Caso casos[] = {
        {"ok", MB_OK, IDOK},
        {"ok, second default out of range", MB_OK | MB_DEFBUTTON2, IDOK},
        {"ok/cancel", MB_OKCANCEL, IDOK},
        {"ok/cancel, second", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"abort/retry/ignore", MB_ABORTRETRYIGNORE, IDABORT},
        {"abort/retry/ignore, second", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {"abort/retry/ignore, third", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {"yes/no/cancel", MB_YESNOCANCEL, IDYES},
        {"yes/no/cancel, third", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {"yes/no", MB_YESNO | MB_ICONQUESTION, IDYES},
        {"yes/no, second", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_SYSTEMMODAL, IDNO},
        {"yes/no, third out of range", MB_YESNO | MB_DEFBUTTON3, IDYES},
        {"retry/cancel", MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
        {"retry/cancel, second", MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultMessageBoxAnswer(c.type), c.answer);
    }
}

TEST(MessageBox, WithoutABackendAnswersTheDefaultWithoutBlocking) {
    // Installing null makes the test independent of a backend that may already be in place.
    ScopedMessageBoxBackend none(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Impressora fiscal não configurada", "Tovra ECF", MB_OK | MB_ICONERROR), IDOK);
    // MB_DEFBUTTON2 selects index 1 of Yes and No. The null caption also has to be accepted on the
    // path without a backend.
    EXPECT_EQ(MessageBoxA(nullptr, "Sair?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(MessageBox, ScriptedBackendRecordsAndAnswersInOrder) {
    auto box = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend installed(box);
    box->QueueAnswer(IDNO);
    box->QueueAnswer(IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "Confirma?", "Tovra ECF - Duplano", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Sem papel", "Tovra ECF", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(box->pendingAnswers(), 0u);
    // The queue is empty: the default button answers.
    EXPECT_EQ(MessageBoxA(nullptr, "Cancelar?", "Tovra ECF", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // The box answered by default is recorded along with the two answered from the queue, hence
    // three.
    const auto shown = box->shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Confirma?");
    EXPECT_EQ(shown[0].caption, "Tovra ECF - Duplano");
    EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].text, "Sem papel");
    EXPECT_EQ(box->last().text, "Cancelar?");
    EXPECT_EQ(box->last().type, MB_YESNO | MB_DEFBUTTON2);
}

TEST(MessageBox, ScriptedBackendGivesUpOnAQuestionAskedOverAndOver) {
    struct Caso {
        const char* name;
        UINT type;
        // The expected way out is No where the style has it, then Cancel, and OK for a box with
        // nothing else.
        int givesUp;
    };
    const Caso casos[] = {
        {"yes/no", MB_YESNO | MB_ICONQUESTION, IDNO},
        {"yes/no/cancel", MB_YESNOCANCEL, IDNO},
        {"ok/cancel", MB_OKCANCEL, IDCANCEL},
        {"retry/cancel", MB_RETRYCANCEL | MB_ICONERROR, IDCANCEL},
        {"ok", MB_OK, IDOK},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        auto box = std::make_shared<ScriptedMessageBox>();
        ScopedMessageBoxBackend installed(box);
        box->giveUpOnRepeat = 3;
        // The row matches a part of the text and, unlike a queued answer, is not used up. It gives
        // IDRETRY even to styles without a Retry button, so a row's answer cannot be mistaken for
        // a giving-up one.
        box->AnswerPart("novamente", IDRETRY);
        std::vector<std::string> givenUp;
        box->aoDesistir = [&givenUp](const std::string& text) { givenUp.push_back(text); };
        std::vector<int> answers;
        for (int i = 0; i < 6; ++i) answers.push_back(MessageBoxA(nullptr, "Tentar novamente?", "Tovra ECF", c.type));
        // Shown once and repeated twice: the row answers; the third repeat
        // and every one after it get the giving-up button, unrecorded.
        EXPECT_EQ(answers, (std::vector<int>{IDRETRY, IDRETRY, IDRETRY, c.givesUp, c.givesUp, c.givesUp}));
        // Six calls were made, but the three that were given up are not counted.
        EXPECT_EQ(box->count(), 3u);
        // The callback runs once for the whole run of repeats, not once for each answer given up.
        EXPECT_EQ(givenUp, std::vector<std::string>{"Tentar novamente?"});
        // Another box in between: the question is answered again.
        MessageBoxA(nullptr, "Sem papel", "Tovra ECF", MB_OK);
        // The different box in between ended the run of repeats, so the count starts afresh and
        // the row answers.
        EXPECT_EQ(MessageBoxA(nullptr, "Tentar novamente?", "Tovra ECF", c.type), IDRETRY);
        EXPECT_EQ(givenUp.size(), 1u);
    }
}

TEST(MessageBox, ScriptedBackendNeverGivesUpUnlessAsked) {
    auto box = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend installed(box);
    // With giveUpOnRepeat left at its default, even fifty identical questions in a row each get
    // the default button, IDYES.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(MessageBoxA(nullptr, "Confirma?", "Tovra ECF", MB_YESNO), IDYES);
    EXPECT_EQ(box->count(), 50u);
}

TEST(MessageBox, ScriptedBackendTellsEveryAnswerGiven) {
    auto box = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend installed(box);
    // With 2, the first showing and one repeat are answered and the second repeat gives up, so
    // four "Sair?" boxes leave two log entries.
    box->giveUpOnRepeat = 2;
    ScriptedMessageBox::Row apart;
    apart.part = "Aguarde";
    apart.apart = true;
    box->AddRow(apart);
    box->AnswerText("Confirma?", IDNO);
    // "Confirma?" comes first but has a row of its own, so this answer stays queued until "Sem
    // papel": rows are tried before the queue.
    box->QueueAnswer(IDRETRY);
    std::vector<std::string> log;
    box->aoResponder = [&log](const ScriptedMessageBox::Shown& shown, int answer) {
        log.push_back(shown.caption + " | " + shown.text + " -> " + std::to_string(answer));
    };
    MessageBoxA(nullptr, "Confirma?", "Tovra ECF", MB_YESNO);
    MessageBoxA(nullptr, "Sem papel", "ECF", MB_RETRYCANCEL);
    MessageBoxA(nullptr, "Aguarde", "ECF", MB_OK);
    for (int i = 0; i < 4; ++i) MessageBoxA(nullptr, "Sair?", "Tovra ECF", MB_YESNO | MB_DEFBUTTON2);
    // IDOK 1, IDCANCEL 2, IDRETRY 4, IDNO 7; the last two "Sair?" given up, untold.
    EXPECT_EQ(log, (std::vector<std::string>{"Tovra ECF | Confirma? -> 7", "ECF | Sem papel -> 4", "ECF | Aguarde -> 1",
                                             "Tovra ECF | Sair? -> 7", "Tovra ECF | Sair? -> 7"}));
}

TEST(MessageBox, TextsReachTheBackendAsCp1252AndANullCaptionIsErro) {
    auto box = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend installed(box);
    MessageBoxA(nullptr, "Não", nullptr, MB_OK);
    // MessageBoxA passes the bytes on unconverted, so this holds only if the program's literals
    // are compiled to CP1252, where the accented letter is the single byte E3.
    EXPECT_EQ(box->last().text, "N\xE3o");
    EXPECT_EQ(box->last().caption, "Erro");
}

TEST(MessageBox, ScopedBackendPutsThePreviousOneBack) {
    auto outer = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend a(outer);
    {
        auto inner = std::make_shared<ScriptedMessageBox>();
        ScopedMessageBoxBackend b(inner);
        // The pointers are compared, so it has to be the very same object and not just an equal
        // one.
        EXPECT_EQ(GetMessageBoxBackend(), inner);
    }
    EXPECT_EQ(GetMessageBoxBackend(), outer);
}

TEST(AfxMessageBox, UsesTheApplicationTitleAndTheFrameworkIcons) {
    auto box = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend installed(box);
    SetAfxAppTitle("Tovra ECF");
    box->QueueAnswer(IDYES);
    EXPECT_EQ(AfxMessageBox("Deseja sair?", MB_YESNO), IDYES);
    EXPECT_EQ(box->last().caption, "Tovra ECF");
    // The style asked for no icon, so the framework call adds the question mark to a Yes/No box;
    // the plain OK box below gets the exclamation mark instead.
    EXPECT_EQ(box->last().type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(AfxMessageBox("Aviso"), IDOK);
    EXPECT_EQ(box->last().type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(AfxMessageBox("Erro grave", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(box->last().type, MB_OK | MB_ICONERROR);   // an icon asked for is kept
    // An empty title counts as none, which brings in the fallback checked below and also leaves no
    // title behind for later tests.
    SetAfxAppTitle("");
    AfxMessageBox("Sem título");
    // This is the file name of the running executable, so renaming the test program means changing
    // this text.
    EXPECT_EQ(box->last().caption, "zt_win_test");   // the program's name
}
