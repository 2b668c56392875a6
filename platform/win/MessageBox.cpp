#include "platform/win/MessageBox.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/win/BlockInput.h"
#include "platform/win/CodePage.h"
#include "platform/win/Diagnostico.h"

namespace {

constexpr UINT kTypeMask = 0x0000000Fu;
constexpr UINT kIconMask = 0x000000F0u;
constexpr UINT kDefMask = 0x00000F00u;
constexpr UINT kCancelTryContinue = 6u;
constexpr int kIdTryAgain = 10;
constexpr int kIdContinue = 11;

std::mutex& StateMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<IMessageBoxBackend>& Backend() {
    static std::shared_ptr<IMessageBoxBackend> backend;
    return backend;
}

std::string& AppTitle() {
    static std::string title;
    return title;
}

// Without a title of its own the framework names its boxes after the program.
std::string ProgramName() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<size_t>(n));
    exe.erase(0, exe.rfind('/') + 1);
    return Utf8ToCp1252(exe);
}

}  // namespace

void SetMessageBoxBackend(std::shared_ptr<IMessageBoxBackend> backend) {
    std::scoped_lock lock(StateMutex());
    Backend() = std::move(backend);
}

std::shared_ptr<IMessageBoxBackend> GetMessageBoxBackend() {
    std::scoped_lock lock(StateMutex());
    return Backend();
}

int DefaultMessageBoxAnswer(UINT type) {
    struct Buttons {
        int ids[3];
        int count;
    };
    Buttons b{{IDOK}, 1};
    switch (type & kTypeMask) {
    case MB_OKCANCEL: b = {{IDOK, IDCANCEL}, 2}; break;
    case MB_ABORTRETRYIGNORE: b = {{IDABORT, IDRETRY, IDIGNORE}, 3}; break;
    case MB_YESNOCANCEL: b = {{IDYES, IDNO, IDCANCEL}, 3}; break;
    case MB_YESNO: b = {{IDYES, IDNO}, 2}; break;
    case MB_RETRYCANCEL: b = {{IDRETRY, IDCANCEL}, 2}; break;
    case kCancelTryContinue: b = {{IDCANCEL, kIdTryAgain, kIdContinue}, 3}; break;
    default: break;
    }
    // A default button beyond the last one falls back to the first, as Windows does.
    const int index = static_cast<int>((type & kDefMask) >> 8);
    return index < b.count ? b.ids[index] : b.ids[0];
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Erro";
    // Nobody could answer a box while input is locked: the lock is let go
    // for the box and taken again after it.
    const bool bloqueada = InputBlocked();
    if (bloqueada) BlockInput(FALSE);
    struct Retrava {
        bool ativa;
        ~Retrava() {
            if (ativa) BlockInput(TRUE);
        }
    } retrava{bloqueada};
    if (auto backend = GetMessageBoxBackend()) return backend->Show(body, title, type);
    // Nobody to ask: the box goes to the log and its default button answers.
    const int answer = DefaultMessageBoxAnswer(type);
    ZtDiagnostico("MessageBox", title + ": " + body + " (answer " + std::to_string(answer) + ")");
    return answer;
}

void SetAfxAppTitle(const std::string& title) {
    std::scoped_lock lock(StateMutex());
    AppTitle() = title;
}

int AfxMessageBox(const std::string& text, UINT type, UINT helpId) {
    std::string title;
    {
        std::scoped_lock lock(StateMutex());
        title = AppTitle();
    }
    if (title.empty()) title = ProgramName();
    // The framework gives an icon to a box that asks for none.
    if ((type & kIconMask) == 0) {
        switch (type & kTypeMask) {
        case MB_OK:
        case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    return MessageBoxA(nullptr, text.c_str(), title.c_str(), type);
}
