/*
 * Keeps the quit request and passes web addresses on to a browser. OpenURL runs each address
 * through IsWebAddress first, then gives it to the installed opener or, when that is empty, to the
 * desktop's. The quit flag and the opener are shared by the whole process, and Reset clears only
 * the flag.
 */
#include "engine/app/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "engine/core/engine_loop.h"
#include "engine/log/log.h"

extern char** environ;

namespace engine {

namespace {

bool gQuitting = false;

// Longer addresses are refused rather than handed to another program.
constexpr size_t kMaxUrlLength = 8192;

// The prefix must be given in lower case, because only the text is lowered.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Starts the desktop's opener directly (argument vector, no shell) and reaps it in the background.
bool SystemOpener(const std::string& url) {
    const char* program = "xdg-open";
    std::string arg0 = program;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warning(std::string("could not start ") + program + " to open a web address");
        return false;
    }
    // A child that has ended stays a zombie until it is waited for. Waiting on a detached thread
    // keeps the caller from blocking until the opener exits.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

Application::UrlOpener& Opener() {
    static Application::UrlOpener opener;
    return opener;
}

}  // namespace

void Application::Quit() {
    gQuitting = true;
    if (Engine* engine = Engine::Current())
        engine->RequestQuit();
}

bool Application::IsQuitting() {
    return gQuitting;
}

void Application::Reset() {
    gQuitting = false;
}

bool Application::IsWebAddress(std::string_view url) {
    if (url.size() > kMaxUrlLength)
        return false;
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    for (char c : url) {
        // Unsigned, so that bytes of 0x80 and above do not turn negative and count as control
        // characters.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '\\')
            return false;
    }
    // A host must follow the scheme.
    return rest < url.size() && url[rest] != '/' && url[rest] != '?' && url[rest] != '#';
}

bool Application::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        // Cut short and stripped of control characters, so a refused address can't flood the log
        // or break its line.
        std::string shown(url.substr(0, 200));
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        }
        Log::Warning("refused to open '" + shown + "': only http and https web addresses are opened");
        return false;
    }
    std::string address(url);
    return Opener() ? Opener()(address) : SystemOpener(address);
}

void Application::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

}  // namespace engine
