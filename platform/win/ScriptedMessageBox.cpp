/*
 * Answers message boxes from a queue, first in, first out, and keeps a record of what was shown.
 * One mutex guards both lists, so boxes and checks may come from different threads. The scope
 * class swaps the current backend and restores it when destroyed, so nested scopes must end in
 * reverse order.
 */
#include "platform/win/ScriptedMessageBox.h"

#include "platform/win/BlockInput.h"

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

void ScriptedMessageBox::Clear() {
    std::scoped_lock lock(m_mutex);
    m_answers.clear();
    m_shown.clear();
}

int ScriptedMessageBox::Show(const std::string& text, const std::string& caption, UINT type) {
    // Runs before the queue is looked at, so the hook can still call QueueAnswer for this very
    // box.
    if (aoMostrar) aoMostrar(text, caption, type);
    std::scoped_lock lock(m_mutex);
    m_shown.push_back({text, caption, type, InputBlocked()});
    if (m_answers.empty()) return DefaultMessageBoxAnswer(type);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

ScopedMessageBoxBackend::ScopedMessageBoxBackend(std::shared_ptr<IMessageBoxBackend> backend)
    : m_previous(GetMessageBoxBackend()) {
    SetMessageBoxBackend(std::move(backend));
}

ScopedMessageBoxBackend::~ScopedMessageBoxBackend() {
    SetMessageBoxBackend(std::move(m_previous));
}
