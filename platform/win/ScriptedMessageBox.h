#pragma once
// A message-box backend for tests: answers from a queue and records every box
// it was asked to show. With the queue empty a box gets its default button.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/MessageBox.h"

class ScriptedMessageBox : public IMessageBoxBackend {
public:
    struct Shown {
        std::string text;      // CP1252, as the caller gave it
        std::string caption;
        UINT type = 0;
        bool inputBlocked = false;   // input was locked while it showed
    };

    // The answer of the next box still to come (IDYES, IDNO ...).
    void QueueAnswer(int answer);
    std::vector<Shown> shown() const;
    size_t count() const;
    // The most recent box; an empty record when none was shown.
    Shown last() const;
    size_t pendingAnswers() const;
    void Clear();

    int Show(const std::string& text, const std::string& caption, UINT type) override;

    // Called with every box before it is recorded and answered (on the
    // showing thread, outside the lock): a test notes what else stood when
    // it showed (the wait cursor, the main window) or acts on its text.
    std::function<void(const std::string& text, const std::string& caption, UINT type)> aoMostrar;

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
};

// Installs a backend for a scope and puts the previous one back afterwards.
class ScopedMessageBoxBackend {
public:
    explicit ScopedMessageBoxBackend(std::shared_ptr<IMessageBoxBackend> backend);
    ~ScopedMessageBoxBackend();
    ScopedMessageBoxBackend(const ScopedMessageBoxBackend&) = delete;
    ScopedMessageBoxBackend& operator=(const ScopedMessageBoxBackend&) = delete;

private:
    std::shared_ptr<IMessageBoxBackend> m_previous;
};
