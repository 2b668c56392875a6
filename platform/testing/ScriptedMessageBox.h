#pragma once
// The message-box double of the tests: records every box it was asked to
// show and answers it from a table of rows (the first row that matches the
// box: by its whole text, a part of its text or caption, its buttons or its
// whole type), else from a queue of answers, else with the box's default
// button. A row may keep answers of its own (then its fixed answer is the one
// given once they run out), keep the boxes it answered apart from the others,
// or throw once the box is recorded. A box asked over and over can be given
// up on, as an operator would, and every answer can be logged by the test.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

    // One row of the answer table. Every condition given must hold.
    struct Row {
        std::optional<std::string> text;   // the whole text
        std::optional<std::string> part;   // a part of the text or the caption
        std::optional<UINT> buttons;       // type & 0xF (MB_YESNO ...)
        std::optional<UINT> type;          // the whole type
        int answer = IDOK;
        std::deque<int> answers;           // answered first, one per box
        bool apart = false;                // its boxes go to `asked`, not to shown()
        bool throws = false;               // throws std::runtime_error once recorded
        std::vector<std::string> asked;    // the texts of the boxes kept apart
    };

    // Adds a row at the end of the table and gives it back (to fill its
    // queue or read what it answered).
    Row& AddRow(Row row);
    Row& AnswerText(const std::string& text, int answer);
    Row& AnswerPart(const std::string& part, int answer);
    Row& AnswerButtons(UINT buttons, int answer);
    Row& AnswerType(UINT type, int answer);
    // Every box not matched by an earlier row.
    Row& AnswerAll(int answer);
    Row& ThrowOn(const std::string& text);
    // Removes the rows that answer this whole text (references to them go).
    void RemoveText(const std::string& text);
    void ClearRows();

    // The answer of the next box still to come that no row answers.
    void QueueAnswer(int answer);
    std::vector<Shown> shown() const;
    size_t count() const;
    // The most recent box; an empty record when none was shown.
    Shown last() const;
    size_t pendingAnswers() const;
    // "text | " for every box shown, for a failure's message.
    std::string Texts() const;
    // Forgets the boxes shown, the queued answers and the repeated text (the
    // rows stay).
    void Clear();

    int Show(const std::string& text, const std::string& caption, UINT type) override;

    // Called with every box before it is recorded and answered (on the
    // showing thread, outside the lock): a test notes what else stood when
    // it showed (the wait cursor, the main window) or acts on its text.
    std::function<void(const std::string& text, const std::string& caption, UINT type)> aoMostrar;
    // Called with every box answered and its answer (on the showing thread,
    // outside the lock), rows kept apart included: a test keeps a log.
    std::function<void(const Shown& box, int answer)> aoResponder;

    // The same question over and over: from the `giveUpOnRepeat`-th time in
    // a row that a box comes back with the same text, it is answered with its
    // giving-up button (No, else Cancel, else OK), neither matched against
    // the rows nor recorded nor logged, and `aoDesistir` is told its text
    // once. 0 never gives up.
    int giveUpOnRepeat = 0;
    std::function<void(const std::string& text)> aoDesistir;

private:
    // The answer of a box not given up on, recorded; under the lock.
    int Answer(const Shown& box);

    mutable std::mutex m_mutex;
    std::string m_lastText;
    int m_repeats = 0;
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    std::deque<Row> m_rows;   // a deque: the references handed out stay valid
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
