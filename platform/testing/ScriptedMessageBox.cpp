/*
 * Stands in for real message boxes and decides what each one answers. Show runs the test's
 * callbacks outside the lock, counts repeats of the same text, and either gives up on the box or
 * hands it to Answer, which tries the rows, then the queue, then the default button. One mutex
 * guards the rows, the queue and the records; the public accessors take it themselves, while
 * Answer expects it to be held. The scope class at the end installs a backend and puts the former
 * one back.
 */
#include "platform/testing/ScriptedMessageBox.h"

#include <stdexcept>
#include <utility>

#include "platform/win/BlockInput.h"

namespace {

// An unset condition matches everything, so a row with none, as AnswerAll adds, takes each box
// that gets that far. Buttons are the low four bits of the type, so a row for MB_YESNO still
// matches when an icon flag is added.
bool Matches(const ScriptedMessageBox::Row& row, const std::string& text, const std::string& caption, UINT type) {
    if (row.text && *row.text != text) return false;
    if (row.part && text.find(*row.part) == std::string::npos && caption.find(*row.part) == std::string::npos)
        return false;
    if (row.buttons && *row.buttons != (type & 0xFu)) return false;
    if (row.type && *row.type != type) return false;
    return true;
}

// What an operator answers when he gives up on a question: No, else Cancel,
// else the only button there is.
int GiveUpAnswer(UINT type) {
    switch (type & 0xFu) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    case MB_OKCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

}  // namespace

ScriptedMessageBox::Row& ScriptedMessageBox::AddRow(Row row) {
    std::scoped_lock lock(m_mutex);
    return m_rows.emplace_back(std::move(row));
}

ScriptedMessageBox::Row& ScriptedMessageBox::AnswerText(const std::string& text, int answer) {
    Row row;
    row.text = text;
    row.answer = answer;
    return AddRow(std::move(row));
}

ScriptedMessageBox::Row& ScriptedMessageBox::AnswerPart(const std::string& part, int answer) {
    Row row;
    row.part = part;
    row.answer = answer;
    return AddRow(std::move(row));
}

ScriptedMessageBox::Row& ScriptedMessageBox::AnswerButtons(UINT buttons, int answer) {
    Row row;
    row.buttons = buttons;
    row.answer = answer;
    return AddRow(std::move(row));
}

ScriptedMessageBox::Row& ScriptedMessageBox::AnswerType(UINT type, int answer) {
    Row row;
    row.type = type;
    row.answer = answer;
    return AddRow(std::move(row));
}

ScriptedMessageBox::Row& ScriptedMessageBox::AnswerAll(int answer) {
    Row row;
    row.answer = answer;
    return AddRow(std::move(row));
}

ScriptedMessageBox::Row& ScriptedMessageBox::ThrowOn(const std::string& text) {
    Row row;
    row.text = text;
    row.throws = true;
    return AddRow(std::move(row));
}

void ScriptedMessageBox::RemoveText(const std::string& text) {
    std::scoped_lock lock(m_mutex);
    // A row without a whole-text condition is never equal to the text, so rows set by part,
    // buttons or type stay.
    std::erase_if(m_rows, [&](const Row& row) { return row.text == text; });
}

void ScriptedMessageBox::ClearRows() {
    std::scoped_lock lock(m_mutex);
    m_rows.clear();
}

void ScriptedMessageBox::QueueAnswer(int answer) {
    std::scoped_lock lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<ScriptedMessageBox::Shown> ScriptedMessageBox::shown() const {
    std::scoped_lock lock(m_mutex);
    return m_shown;
}

size_t ScriptedMessageBox::count() const {
    std::scoped_lock lock(m_mutex);
    return m_shown.size();
}

ScriptedMessageBox::Shown ScriptedMessageBox::last() const {
    std::scoped_lock lock(m_mutex);
    return m_shown.empty() ? Shown{} : m_shown.back();
}

size_t ScriptedMessageBox::pendingAnswers() const {
    std::scoped_lock lock(m_mutex);
    return m_answers.size();
}

std::string ScriptedMessageBox::Texts() const {
    std::string t;
    // Works on the copy that shown() returns; holding the mutex here as well would deadlock, as it
    // is not recursive.
    for (const auto& s : shown()) t += s.text + " | ";
    return t;
}

void ScriptedMessageBox::Clear() {
    std::scoped_lock lock(m_mutex);
    m_answers.clear();
    m_shown.clear();
    m_lastText.clear();
    m_repeats = 0;
}

int ScriptedMessageBox::Show(const std::string& text, const std::string& caption, UINT type) {
    // Runs before the lock is taken, so the callback may call back into this object; an answer it
    // queues can serve this very box.
    if (aoMostrar) aoMostrar(text, caption, type);
    const Shown box{text, caption, type, InputBlocked()};
    int answer = 0;
    bool givenUp = false, firstGiveUp = false;
    {
        std::scoped_lock lock(m_mutex);
        // A text unlike the last one counts 0, so with giveUpOnRepeat at 2 the third showing in a
        // row is the first to be given up on.
        m_repeats = text == m_lastText ? m_repeats + 1 : 0;
        m_lastText = text;
        givenUp = giveUpOnRepeat > 0 && m_repeats >= giveUpOnRepeat;
        firstGiveUp = givenUp && m_repeats == giveUpOnRepeat;
        answer = givenUp ? GiveUpAnswer(type) : Answer(box);
    }
    if (firstGiveUp && aoDesistir) aoDesistir(text);
    if (!givenUp && aoResponder) aoResponder(box, answer);
    return answer;
}

int ScriptedMessageBox::Answer(const Shown& box) {
    for (Row& row : m_rows) {
        if (!Matches(row, box.text, box.caption, box.type)) continue;
        if (row.apart)
            row.asked.push_back(box.text);
        else
            m_shown.push_back(box);
        // The box is recorded by now, so a test can still find it; the exception leaves Show
        // before aoResponder runs.
        if (row.throws) throw std::runtime_error("caixa: " + box.text);
        if (row.answers.empty()) return row.answer;
        const int answer = row.answers.front();
        row.answers.pop_front();
        return answer;
    }
    m_shown.push_back(box);
    if (m_answers.empty()) return DefaultMessageBoxAnswer(box.type);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

// The initializer saves the current backend before the body replaces it, so nested scopes unwind
// in reverse order.
ScopedMessageBoxBackend::ScopedMessageBoxBackend(std::shared_ptr<IMessageBoxBackend> backend)
    : m_previous(GetMessageBoxBackend()) {
    SetMessageBoxBackend(std::move(backend));
}

ScopedMessageBoxBackend::~ScopedMessageBoxBackend() {
    SetMessageBoxBackend(std::move(m_previous));
}
