#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// The running application: quitting and handing web addresses to the system.
class Application {
public:
    /// What receives a web address that passed the checks; returns true when it was started.
    using UrlOpener = std::function<bool(const std::string& url)>;

    /// Asks the running engine to end after the current frame (quit handlers run then). Without a
    /// running engine, only the request is recorded.
    static void Quit();
    /// True once Quit was called in this run.
    static bool IsQuitting();

    /// Opens a web address with the system's browser. Only http and https addresses with a host
    /// and without spaces or control characters are opened; anything else is refused with a
    /// warning. The browser is started directly, never through a shell. Returns true when started.
    static bool OpenURL(std::string_view url);
    /// True when OpenURL would accept the address.
    static bool IsWebAddress(std::string_view url);
    /// Replaces the opener (tests record the addresses); an empty function restores the system's.
    static void SetUrlOpener(UrlOpener opener);

    /// Forgets a quit request (a new engine run).
    static void Reset();
};

}  // namespace engine
